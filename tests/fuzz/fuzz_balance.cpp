// Any bytes as a line from a lab balance, under each protocol: the parser
// never crashes, and only a stable reading in grams gives a weight, whose
// text is the reading's digits with the separator exchanged and no other
// character.

#include "FuzzCheck.h"
#include "balance/BalanceReading.h"

#include <QByteArrayView>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView line(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const BalanceProtocol protocol :
         {BalanceProtocol::MtSics, BalanceProtocol::Sbi, BalanceProtocol::AndGf, BalanceProtocol::Ohaus}) {
        const BalanceReading reading = ParseBalanceLine(protocol, line);
        const QString stored = StoredWeight(reading, u',');
        const bool taken = reading.kind == BalanceReading::Kind::Stable && reading.unit == QStringLiteral("g");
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
    return 0;
}
