// Any bytes as a line from a lab balance, under each protocol: the parser
// never crashes, and only a stable reading in grams above zero gives a weight, whose
// text is the reading's digits with the separator exchanged and no other
// character. Cut into lines as the serial line is, the same holds.

#include "FuzzCheck.h"
#include "balance/BalanceLines.h"
#include "balance/BalanceReading.h"

#include <QByteArrayView>
#include <QRegularExpression>

#include <cstdint>

namespace {

void checkLine(QByteArrayView line)
{
    for (const BalanceProtocol protocol : BalanceProtocols()) {
        const BalanceReading reading = ParseBalanceLine(protocol, line);
        const QString stored = StoredWeight(reading, u',');
        const bool taken = reading.kind == BalanceReading::Kind::Stable && reading.unit == QStringLiteral("g") &&
                           !reading.digits.startsWith(u'-') &&
                           reading.digits.contains(QRegularExpression(QStringLiteral("[1-9]")));
        check(stored.isEmpty() != taken);
        check(BalanceProblem(reading).isEmpty() == taken);
        if (taken) {
            check(!reading.digits.isEmpty());
            QString expected = reading.digits;
            expected.replace(u'.', u',');
            check(stored == expected);
            for (const QChar c : stored)
                check(c.isDigit() || c == u',' || c == u'-');
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    checkLine(bytes);
    // The same bytes as they come off the line, in two reads: every line
    // cut from them is one the parser survives, and none holds an LF or
    // outgrows the longest a balance sends.
    BalanceLines cutter;
    QList<QByteArray> lines = cutter.take(bytes.first(bytes.size() / 2));
    lines << cutter.take(bytes.sliced(bytes.size() / 2));
    for (const QByteArray &line : std::as_const(lines)) {
        check(!line.contains('\n') && line.size() <= BalanceLines::kLongest);
        checkLine(line);
    }
    return 0;
}
