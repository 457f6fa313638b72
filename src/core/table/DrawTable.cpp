/*
 * Draws the Haugh-unit table page on a canvas and offers a dry run of the same drawing.
 * DrawTablePage first derives the column and row counts from the range and checks them, then
 * derives the cell size from those counts. It then draws the logo, background, title, letterhead,
 * weight and height headings, the HU value of each cell, and finally the grid. CheckTablePage
 * sends the identical drawing to a canvas that discards everything, so every throw happens without
 * any output.
 */
#include "table/DrawTable.h"

#include "HaughError.h"
#include "HaughUnit.h"
#include "Maker.h"
#include "numbers/DecimalText.h"

#include <cstdint>
#include <limits>

namespace {

// Positions are 32-bit; a product beyond that wraps rather than being
// undefined, and only draws outside the page.
int position(std::int64_t value)
{
    return static_cast<std::int32_t>(value);
}

std::int64_t truncateToInt64(Extended value)
{
    if (!(value >= -0x1p63L && value < 0x1p63L))
        throw EHaughError::invalidOperation();
    return static_cast<std::int64_t>(value);
}

// A reversed range has no cells and costs nothing, so only a count above
// the limit, or one that a 32-bit count cannot hold, is refused.
int checkedCount(std::int64_t count)
{
    if (count > MaxTableCount || count < std::numeric_limits<std::int32_t>::min())
        throw EHaughError::tableTooLarge();
    return static_cast<int>(count);
}

class NullCanvas : public TCanvas {
protected:
    int drawText(int, int, const QString &) override { return 0; }
    void drawRectangle(int, int, int, int) override {}
    void drawLine(QPoint, QPoint) override {}
    void drawStretched(const QRect &, const QImage &) override {}
};

// The counts can be negative, which gives a negative quotient truncated toward zero.
int divide(int dividend, int divisor)
{
    if (divisor == 0)
        throw EHaughError::divByZero();
    return dividend / divisor; // truncates toward zero
}

} // namespace

void DrawTablePage(TCanvas &Canvas, int PageWidth, int PageHeight, const TableRange &Range,
                   const TableColours &Colours, const TablePageLook &Look)
{
    // Maps table units to pixels: with PageWidth 2000, 33000 becomes 33000*2000/100000 = 660.
    const auto ScaleX = [PageWidth](std::int64_t a) { return position(a * PageWidth / 100000); };
    const auto ScaleY = [PageHeight](std::int64_t a) { return position(a * PageHeight / 100000); };
    const auto WeightAt = [&Range](int j) -> Extended { return j + Range.WeightFrom; };
    const auto HeightAt = [&Range](int i) -> Extended {
        const Extended step = i * 0.1L;
        return step + Range.HeightFrom;
    };

    // With DefaultRange, 75 - 45 gives ColCount 30 (31 columns, j = 0..30), and (7.5 - 2.5)*10
    // gives RowCount 50 (51 rows).
    const Extended weightSpan = Range.WeightTo - Range.WeightFrom;
    const int ColCount = checkedCount(truncateToInt64(weightSpan));
    const Extended heightSpan = Range.HeightTo - Range.HeightFrom;
    const Extended heightSteps = heightSpan * 10;
    const int RowCount = checkedCount(truncateToInt64(heightSteps));

    // Both counts are checked and divided before anything is drawn, so a refused range leaves the
    // canvas untouched. At 2000x3000 pixels with the default range: 90000/30 = 3000, so ColWidth =
    // 60-1 = 59; 80000/50 = 1600, so RowHeight = 48-1 = 47.
    const int ColWidth = ScaleX(divide(90000, ColCount)) - 1;
    const int RowHeight = ScaleY(divide(80000, RowCount)) - 1;

    const auto columnX = [&](int base, std::int64_t j) { return position(ScaleX(base) + j * ColWidth); };
    const auto rowY = [&](std::int64_t rows) { return position(ScaleY(10000) + rows * RowHeight); };

    Canvas.StretchDraw(QRect(QPoint(ScaleX(100), ScaleY(1000)),
                             QPoint(ScaleX(100) + ScaleX(12900) - 1, ScaleY(1000) + ScaleX(4300) - 1)),
                       Look.Logo);

    Canvas.Pen.Color = Colours.Back;
    Canvas.Brush.Color = Colours.Back;
    Canvas.Rectangle(ScaleX(0), ScaleY(8500), ScaleX(100000), ScaleY(100000));

    // Headings always in the window-text colour, whatever the last cell of
    // the previous drawing left on the canvas.
    Canvas.Font.Color = clWindowText;
    Canvas.Font.Name = Look.TitleFace;
    Canvas.Font.Height = ScaleY(6000);
    Canvas.TextOut(ScaleX(33000), ScaleY(1000), QStringLiteral("Haugh-Unit-Tabelle"));

    Canvas.Font.Name = Look.TextFace;
    Canvas.Font.Height = ScaleY(1700);
    const int letterheadY[] = {500, 2000, 3500, 5000, 6500};
    for (int line = 0; line < 5; ++line)
        Canvas.TextOut(ScaleX(70000), ScaleY(letterheadY[line]), Letterhead()[line]);

    // Text fits the row unless it would be wider than half a column: with 47 and 59, 94 > 59 gives
    // height 29. Doubling is done in 64 bits so it cannot overflow.
    Canvas.Font.Height = RowHeight;
    if (2 * std::int64_t(RowHeight) > ColWidth)
        Canvas.Font.Height = ColWidth / 2;

    for (int j = 0; j <= ColCount; ++j)
        Canvas.TextOut(columnX(6000, j), ScaleY(10000), FormatFixed(WeightAt(j), 0) + u'g');
    // Height labels start at rowY(1), one row below the weight headings at ScaleY(10000).
    for (int i = 0; i <= RowCount; ++i)
        Canvas.TextOut(ScaleX(1000), rowY(i + 1), FormatFixed(HeightAt(i), 1) + QStringLiteral(" mm"));

    Canvas.Font.Color = Colours.Text;
    for (int j = 0; j <= ColCount; ++j) {
        for (int i = 0; i <= RowCount; ++i) {
            const Extended hu = CalcHaughUnit(WeightAt(j), HeightAt(i));
            // Both colours are reset for every cell, so a high cell's box colour never carries
            // into the next low cell.
            Canvas.Brush.Color = Colours.Back;
            Canvas.Font.Color = Colours.Low;
            if (hu >= 65) {
                Canvas.Font.Color = Colours.Text;
                Canvas.Brush.Color = Colours.HighBack;
            }
            Canvas.TextOut(columnX(5700, j), rowY(i + 1), u' ' + FormatFixed(hu, 1));
        }
    }

    Canvas.Pen.Color = Colours.Grid;
    Canvas.Pen.Width = 1;
    // There are ColCount + 2 vertical lines, one left of each column and one after the last. The
    // horizontal lines run from rowY(1) to rowY(RowCount + 2), the bottom of the last row.
    for (int k = 0; k <= ColCount + 1; ++k) {
        Canvas.MoveTo(columnX(5400, k), ScaleY(9000));
        Canvas.LineTo(columnX(5400, k), rowY(std::int64_t(RowCount) + 2));
    }
    for (int m = 1; m <= RowCount + 2; ++m) {
        Canvas.MoveTo(ScaleX(1000), rowY(m));
        Canvas.LineTo(columnX(5400, std::int64_t(ColCount) + 1), rowY(m));
    }
}

void CheckTablePage(int PageWidth, int PageHeight, const TableRange &Range)
{
    NullCanvas canvas;
    // Uses print colours and an empty look, since nothing is shown; the throws depend only on the
    // page size and the range.
    DrawTablePage(canvas, PageWidth, PageHeight, Range, PrintColours, TablePageLook{});
}
