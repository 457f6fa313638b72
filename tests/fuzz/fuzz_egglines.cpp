// Any bytes as a file of eggs: every line gets exactly one answer line, which
// begins with the line itself (without its CR) and holds no line end, and
// only a line without two fields is reported as broken.

#include "FuzzCheck.h"
#include "batch/EggLines.h"
#include "numbers/DecimalText.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    SetDecimalSymbol(QStringLiteral(","));
    EggLines lines;
    QByteArrayView rest(reinterpret_cast<const char *>(data), qsizetype(size));
    for (;;) {
        const qsizetype end = rest.indexOf('\n');
        QByteArrayView line = end < 0 ? rest : rest.first(end);
        QByteArray out;
        const QString broken = lines.answer(line, out);
        if (line.endsWith('\r'))
            line.chop(1);
        check(out.startsWith(line));
        check(!out.contains('\n'));
        if (!broken.isEmpty())
            check(out.endsWith(broken.toUtf8()));
        if (end < 0)
            break;
        rest = rest.sliced(end + 1);
    }
    return 0;
}
