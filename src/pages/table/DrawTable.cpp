/*
 * Draws the HU table page onto a TCanvas in a fixed order: the logo, the background below the
 * heading band, the title and letterhead, the column and row headers, each cell's value, and last
 * the grid. DrawTablePage lays the range out first, and PaintTablePage places everything in table
 * units through the layout's ScaleX and ScaleY. Pen, brush and font stay on the canvas from one
 * step to the next, so each step sets the colours and font it needs before it draws.
 */
#include "table/DrawTable.h"

#include "HaughUnit.h"
#include "program/Maker.h"
#include "table/TableTexts.h"

#include <cstdint>

void DrawTablePage(TCanvas &Canvas, int PageWidth, int PageHeight, const TableRange &Range,
                   const TableColours &Colours, const TablePageLook &Look)
{
    // The layout is made before anything is drawn, so a range that LayOutTablePage throws on
    // leaves the canvas untouched.
    PaintTablePage(Canvas, LayOutTablePage(PageWidth, PageHeight, Range), Range, Colours, Look);
}

void PaintTablePage(TCanvas &Canvas, const TablePageLayout &Layout, const TableRange &Range,
                    const TableColours &Colours, const TablePageLook &Look)
{
    const auto ScaleX = [&Layout](std::int64_t a) { return Layout.ScaleX(a); };
    const auto ScaleY = [&Layout](std::int64_t a) { return Layout.ScaleY(a); };
    const int ColCount = Layout.ColCount;
    const int RowCount = Layout.RowCount;
    const int ColWidth = Layout.ColWidth;
    const int RowHeight = Layout.RowHeight;

    // Index terms are added in 64 bits and wrap to 32, as positions do.
    const auto columnX = [&](int base, std::int64_t j) {
        // With a page 1000 pixels wide and the default range, ColWidth is 29, so column 2's header
        // starts at 60 + 2 * 29 = 118.
        return static_cast<std::int32_t>(ScaleX(base) + j * ColWidth);
    };
    const auto rowY = [&](std::int64_t rows) {
        // Row i is drawn at rowY(i + 1), because rowY(0) is the line of the column headers.
        return static_cast<std::int32_t>(ScaleY(10000) + rows * RowHeight);
    };

    // Both the logo's width (12900) and its height (4300) are scaled by the page width, so the box
    // keeps a 3:1 shape on a page of any height.
    Canvas.StretchDraw(QRect(QPoint(ScaleX(100), ScaleY(1000)),
                             QPoint(ScaleX(100) + ScaleX(12900) - 1, ScaleY(1000) + ScaleX(4300) - 1)),
                       Look.Logo);

    Canvas.Pen.Color = Colours.Back;
    Canvas.Brush.Color = Colours.Back;
    // Covers everything from 8500 units down to the page's bottom right in Back, with both pen and
    // brush, as the ground for headers, cells and grid.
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

    Canvas.Font.Height = Layout.FontHeight;

    // Counts are inclusive, so there are ColCount + 1 columns; a negative count draws no headers.
    for (int j = 0; j <= ColCount; ++j)
        Canvas.TextOut(columnX(6000, j), ScaleY(10000), ColumnHeaderText(Range, j));
    for (int i = 0; i <= RowCount; ++i)
        Canvas.TextOut(ScaleX(1000), rowY(i + 1), RowHeaderText(Range, i));

    Canvas.Font.Color = Colours.Text;
    for (int j = 0; j <= ColCount; ++j) {
        for (int i = 0; i <= RowCount; ++i) {
            const Extended hu = CellHaughUnit(Range, j, i);
            if (!HasHaughUnit(hu))
                continue; // an empty cell: no text, no box
            // Both colours are set for every cell, because the previous cell's colours stay on the
            // canvas. For example, 64.9 is drawn in Low on Back, and 65.0 in Text on HighBack.
            Canvas.Brush.Color = Colours.Back;
            Canvas.Font.Color = Colours.Low;
            if (hu >= 65) {
                Canvas.Font.Color = Colours.Text;
                Canvas.Brush.Color = Colours.HighBack;
            }
            Canvas.TextOut(columnX(5700, j), rowY(i + 1), CellText(hu));
        }
    }

    // The grid comes last so that its lines lie over the cells' boxes.
    Canvas.Pen.Color = Colours.Grid;
    Canvas.Pen.Width = 1;
    // There are ColCount + 2 vertical lines: one left of each column and one after the last.
    for (int k = 0; k <= ColCount + 1; ++k) {
        Canvas.MoveTo(columnX(5400, k), ScaleY(9000));
        Canvas.LineTo(columnX(5400, k), rowY(std::int64_t(RowCount) + 2));
    }
    // Horizontal lines start at rowY(1), under the column headers, and end at rowY(RowCount + 2),
    // under the last row.
    for (int m = 1; m <= RowCount + 2; ++m) {
        Canvas.MoveTo(ScaleX(1000), rowY(m));
        Canvas.LineTo(columnX(5400, std::int64_t(ColCount) + 1), rowY(m));
    }
}
