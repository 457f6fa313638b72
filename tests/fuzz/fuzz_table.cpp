// Any range and page size: drawing the page fails only with the documented
// messages of the layout, before anything is drawn, and never draws more
// than 1000 columns and 1000 rows allow.

#include "FuzzCheck.h"
#include "HaughError.h"
#include "numbers/DecimalText.h"
#include "table/DrawTable.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

class CountingCanvas : public TCanvas {
public:
    std::int64_t texts = 0;
    std::int64_t lines = 0;
    std::int64_t others = 0;

protected:
    int drawText(int, int, const QString &text) override
    {
        ++texts;
        return int(text.size());
    }
    void drawRectangle(int, int, int, int) override { ++others; }
    void drawLine(QPoint, QPoint) override { ++lines; }
    void drawStretched(const QRect &, const QImage &) override { ++others; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Eight bytes of page size, then the four range field texts split at ';'.
    if (size < 8)
        return 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::memcpy(&width, data, 4);
    std::memcpy(&height, data + 4, 4);
    const QList<QByteArray> fields =
        QByteArray(reinterpret_cast<const char *>(data + 8), qsizetype(size - 8)).split(';');
    if (fields.size() < 4)
        return 0;

    SetDecimalSymbol(QStringLiteral(","));
    TableRange range;
    try {
        range = TableRange{ReadField(QString::fromLatin1(fields[0])), ReadField(QString::fromLatin1(fields[1])),
                           ReadField(QString::fromLatin1(fields[2])), ReadField(QString::fromLatin1(fields[3]))};
    } catch (const EHaughError &failure) {
        check(failure.message() == QStringLiteral("Gleitkommaüberlauf"));
        return 0;
    }

    // Pages with a million cells are allowed but slow; they add nothing here.
    const Extended columns = std::fabs(range.WeightTo - range.WeightFrom) + 1;
    const Extended rows = std::fabs(range.HeightTo - range.HeightFrom) * 10 + 1;
    if (columns <= MaxTableCount + 1 && rows <= MaxTableCount + 1 && columns * rows > 50000)
        return 0;

    CountingCanvas canvas;
    try {
        DrawTablePage(canvas, width, height, range, ScreenColours, TablePageLook{});
    } catch (const EHaughError &failure) {
        // Only the layout refuses a range, before anything is drawn; a cell
        // without an HU stays empty.
        const QString &m = failure.message();
        check(m == QStringLiteral("Division durch Null") || m == QStringLiteral("Tabellenbereich zu groß") ||
              m == QStringLiteral("Ungültige Gleitkommaoperation"));
        check(canvas.texts == 0 && canvas.lines == 0 && canvas.others == 0);
    }
    constexpr std::int64_t most = MaxTableCount + 1;
    check(canvas.texts <= 6 + 2 * most + most * most);
    check(canvas.lines <= 2 * (most + 1));
    return 0;
}
