/*
 * Checks DrawTablePage and LayOutTablePage by drawing onto a RecordingCanvas, which logs each
 * drawing call as one text line ("StretchDraw", "Rectangle", "TextOut", "Line") with its
 * positions, font and colours. The tests compare the exact log of the default page on a
 * screen-sized page, spot positions on a paper-sized page, check cell colours against the HU
 * threshold, and count headers, cells and grid lines for odd and reversed ranges. Refused ranges
 * must raise EHaughError before any call reaches the canvas. The helpers in the anonymous
 * namespace sort the log into cells, headers and grid lines by matching text patterns.
 */
#include "HaughError.h"
#include "RecordingCanvas.h"
#include "numbers/DecimalText.h"
#include "table/DrawTable.h"

#include <QTest>

#include <algorithm>

// Registers long double and TableRange so both can be QTest data columns.
Q_DECLARE_METATYPE(long double)

Q_DECLARE_METATYPE(TableRange)

namespace {

// The logo image is 410×140; its size shows up at the end of the StretchDraw line, which is always
// drawn first.
const TablePageLook kLook{QStringLiteral("Times New Roman"), QStringLiteral("Arial Narrow"),
                          QImage(410, 140, QImage::Format_RGB888)};

// Keeps the order of the log, so callers can index the first and last matches.
QStringList linesStartingWith(const QStringList &lines, const QString &prefix)
{
    QStringList found;
    for (const QString &line : lines) {
        if (line.startsWith(prefix))
            found << line;
    }
    return found;
}

// Cell texts begin with a blank; header texts do not.
bool isCell(const QString &line)
{
    // A cell's text is written with a leading blank (for example " 49,8"), so the quote is
    // followed by a space; header texts begin right after the quote.
    return line.startsWith(QStringLiteral("TextOut")) && line.contains(QStringLiteral("\" "));
}

QStringList cells(const QStringList &lines)
{
    QStringList found;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(found), isCell);
    return found;
}

// The title (Times New Roman) and the letterhead (font height 17) are left out. Height 17 holds
// only on the screen-sized page, which is the only page this helper is used on.
QStringList headers(const QStringList &lines)
{
    QStringList found;
    for (const QString &line : linesStartingWith(lines, QStringLiteral("TextOut"))) {
        if (!isCell(line) && !line.contains(QStringLiteral("Times New Roman")) &&
            !line.contains(QStringLiteral("/17 ")))
            found << line;
    }
    return found;
}

QString rowText(int tenths)
{
    // Turns tenths of a millimetre into a row header: 25 gives "2,5 mm". The comma matches the
    // symbol set in init.
    return QStringLiteral("%1,%2 mm").arg(tenths / 10).arg(tenths % 10);
}

} // namespace

class TestDrawTable : public QObject {
    Q_OBJECT
private slots:
    // The cell and header texts checked here use the comma.
    void init() { SetDecimalSymbol(QStringLiteral(",")); }

    void drawsDefaultPageOnScreenSize();
    void drawsDefaultPageOnPaperSize();
    void colorsCellsByThreshold_data();
    void colorsCellsByThreshold();
    void countsFollowTheRange_data();
    void countsFollowTheRange();
    void refusesBeforeDrawing_data();
    void refusesBeforeDrawing();
    void cellsWithoutHuStayEmpty();
    void layoutOfRangeOnPage_data();
    void layoutOfRangeOnPage();
};

void TestDrawTable::drawsDefaultPageOnScreenSize()
{
    RecordingCanvas canvas;
    canvas.Font.Color = clRed; // what a previous drawing's last cell may leave behind
    // The default range on a 1920×1035 page, with screen colours.
    DrawTablePage(canvas, 1920, 1035, DefaultRange, ScreenColours, kLook);

    // The expected log runs in this order: the stretched logo, the white background from y 87
    // down, the title, five letterhead lines, 31 weight headers, 51 height headers, and then the
    // grid.
    QStringList expected{
        QStringLiteral("StretchDraw 1 10 248 92 410x140"),
        QStringLiteral("Rectangle 0 87 1920 1035 pen $FFFFFF/1 brush $FFFFFF"),
        RecordingCanvas::textLine(633, 10, "Times New Roman", 62, clWindowText, clWhite,
                                  "Haugh-Unit-Tabelle"),
    };
    const int letterheadY[] = {5, 20, 36, 51, 67};
    for (int line = 0; line < 5; ++line)
        expected << RecordingCanvas::textLine(1344, letterheadY[line], "Arial Narrow", 17,
                                              clWindowText, clWhite, QString());
    // Weight headers run from 45 g to 75 g, 56 px apart, starting at x 115.
    for (int j = 0; j <= 30; ++j)
        expected << RecordingCanvas::textLine(115 + 56 * j, 103, "Arial Narrow", 15, clWindowText,
                                              clWhite, QString::number(45 + j) + "g");
    // Height headers run from 2,5 mm to 7,5 mm, 15 px apart, starting at y 118.
    for (int i = 0; i <= 50; ++i)
        expected << RecordingCanvas::textLine(19, 118 + 15 * i, "Arial Narrow", 15, clWindowText,
                                              clWhite, rowText(25 + i));

    // Cells are pulled out and checked separately, so the remaining log can be compared whole.
    QStringList drawn = canvas.lines;
    const QStringList drawnCells = cells(drawn);
    drawn.erase(std::remove_if(drawn.begin(), drawn.end(), isCell), drawn.end());
    // The letterhead texts are the maker's; their places and font are the page's.
    for (int line = 3; line < 8; ++line)
        drawn[line] = drawn[line].left(drawn[line].indexOf(u'"')) + "\"\"";

    // 32 vertical lines, one more than the 31 columns, bound the cells from x 103 to x 1839 and
    // run from y 93 to y 883.
    for (int k = 0; k <= 31; ++k)
        expected << RecordingCanvas::lineLine(103 + 56 * k, 93, 103 + 56 * k, 883, clSilver);
    // 52 horizontal lines, m = 1 to 52, lie at y 118 to 883, one more than the 51 rows.
    for (int m = 1; m <= 52; ++m)
        expected << RecordingCanvas::lineLine(19, 103 + 15 * m, 1839, 103 + 15 * m, clSilver);
    QCOMPARE(drawn, expected);

    // Cells run column by column, top to bottom.
    QCOMPARE(drawnCells.size(), 31 * 51);
    // The cell for column j and row i is at index j*51+i, column-major. It sits 6 px left of its
    // column header (109 against 115) and at its row header's y.
    for (int j = 0; j <= 30; ++j) {
        for (int i = 0; i <= 50; ++i) {
            const QString prefix = QStringLiteral("TextOut %1 %2 Arial Narrow/15 ")
                                       .arg(109 + 56 * j)
                                       .arg(118 + 15 * i);
            QVERIFY2(drawnCells[j * 51 + i].startsWith(prefix), qPrintable(drawnCells[j * 51 + i]));
        }
    }
    // On screen colours, cells at or above the threshold have black text; 920 of the 1581 cells do
    // for the default range.
    const auto high = std::count_if(drawnCells.begin(), drawnCells.end(), [](const QString &line) {
        return line.contains(QStringLiteral(" $000000 on "));
    });
    QCOMPARE(high, 920);
}

void TestDrawTable::drawsDefaultPageOnPaperSize()
{
    RecordingCanvas canvas;
    // The same range on a 6814×4760 page with print colours scales every position and font.
    DrawTablePage(canvas, 6814, 4760, DefaultRange, PrintColours, kLook);
    const QStringList &lines = canvas.lines;

    QCOMPARE(lines[0], QStringLiteral("StretchDraw 6 47 885 340 410x140"));
    QVERIFY(lines[2].startsWith(QStringLiteral("TextOut 2248 47 Times New Roman/285 ")));
    const int letterheadY[] = {23, 95, 166, 238, 309};
    for (int line = 0; line < 5; ++line) {
        QVERIFY(lines[3 + line].startsWith(
            QStringLiteral("TextOut 4769 %1 Arial Narrow/80 ").arg(letterheadY[line])));
    }
    QVERIFY(lines[8].startsWith(QStringLiteral("TextOut ")));
    QVERIFY(lines[8].contains(QStringLiteral("Arial Narrow/75 ")));

    const QStringList grid = linesStartingWith(lines, QStringLiteral("Line"));
    // The grid has the same 32 + 52 lines as on the screen; only their positions scale.
    QCOMPARE(grid.size(), 32 + 52);
    // The first and last verticals and horizontals fix the grid's corners: x 367 to 6660 and y 428
    // to 4376, with the first row line at 551 and rows starting at x 68.
    QCOMPARE(grid.first(), RecordingCanvas::lineLine(367, 428, 367, 4376, clSilver));
    QCOMPARE(grid[31], RecordingCanvas::lineLine(6660, 428, 6660, 4376, clSilver));
    QCOMPARE(grid[32], RecordingCanvas::lineLine(68, 551, 6660, 551, clSilver));
    QCOMPARE(grid.last(), RecordingCanvas::lineLine(68, 4376, 6660, 4376, clSilver));

    // Values below 65 come out grey on paper.
    const QStringList drawnCells = cells(lines);
    // The first cell is 45 g at 2,5 mm, with HU 49,8.
    QVERIFY(drawnCells.first().endsWith(QStringLiteral("$808080 on $FFFFFF \" 49,8\"")));
}

void TestDrawTable::colorsCellsByThreshold_data()
{
    QTest::addColumn<long double>("weight");
    QTest::addColumn<long double>("height");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("high");

    // Each row is one egg: its weight and height, the cell text it must show, and whether it
    // counts as high with activation colours.
    QTest::newRow("45 g, 2.5 mm") << 45.0L << 2.5L << " 49,8" << false;
    QTest::newRow("75 g, 7.5 mm") << 75.0L << 7.5L << " 82,6" << true;
    // The threshold is judged on the unrounded HU: 64.987 and 65.042 both show 65,0, but only the
    // second is high.
    QTest::newRow("64.987 is written 65,0 but low") << 52.0L << 4.2L << " 65,0" << false;
    QTest::newRow("65.042 is written 65,0 and high") << 50.0L << 4.1L << " 65,0" << true;
    QTest::newRow("three significant digits") << 45.0L << 9.5L << " 101,0" << true;
    // A weight out of bounds shows 0,0 and is low.
    QTest::newRow("out of bounds gives 0") << 130.0L << 5.0L << " 0,0" << false;
}

void TestDrawTable::colorsCellsByThreshold()
{
    QFETCH(long double, weight);
    QFETCH(long double, height);
    QFETCH(QString, text);
    QFETCH(bool, high);

    // A small range with the cell of interest first.
    RecordingCanvas canvas;
    // A range one step wide in each direction puts the egg of interest in the first cell.
    DrawTablePage(canvas, 1920, 1035, TableRange{weight, weight + 1, height, height + 1},
                  ActivationColours, kLook);
    const QString cell = cells(canvas.lines).first();
    QVERIFY2(cell.endsWith('"' + text + '"'), qPrintable(cell));
    // With activation colours, high cells are black on the button face and low ones are $0000FF on
    // white.
    const QString colours = high ? QStringLiteral(" $000000 on clBtnFace ")
                                 : QStringLiteral(" $0000FF on $FFFFFF ");
    QVERIFY2(cell.contains(colours), qPrintable(cell));
}

void TestDrawTable::countsFollowTheRange_data()
{
    QTest::addColumn<long double>("weightFrom");
    QTest::addColumn<long double>("weightTo");
    QTest::addColumn<QString>("heightFrom");
    QTest::addColumn<QString>("heightTo");
    QTest::addColumn<int>("columnHeaders");
    QTest::addColumn<int>("rowHeaders");
    QTest::addColumn<int>("verticalLines");
    QTest::addColumn<int>("horizontalLines");
    QTest::addColumn<int>("fontHeight");
    QTest::addColumn<QString>("lastLine");

    // "5,7" read as a long double lands just below 5.7, so one row fewer is drawn than the nominal
    // 33: 32 rows ending at 5,6 mm. The same happens for 2,0 to 5,2, which ends at 5,1 mm.
    QTest::newRow("5.7 reads just below, 31 rows") << 45.0L << 75.0L << "2,5" << "5,7" << 31 << 32
                                                   << 32 << 33 << 25 << "";
    QTest::newRow("2.0 to 5.2, 31 rows") << 45.0L << 75.0L << "2,0" << "5,2" << 31 << 32 << 32 << 33
                                         << 25 << "";
    // Six columns and eleven rows give font height 81, and the last horizontal line runs to x
    // 2167, past the page width of 1920.
    QTest::newRow("few columns run off the page")
        << 60.0L << 65.0L << "5,0" << "6,0" << 6 << 11 << 7 << 12 << 81
        << RecordingCanvas::lineLine(19, 1075, 2167, 1075, clSilver);
    // Reversed weights draw no weight headers, cells or vertical lines, but all 51 height headers
    // and 52 horizontal lines, with a negative font height.
    QTest::newRow("reversed weights") << 75.0L << 45.0L << "2,5" << "7,5" << 0 << 51 << 0 << 52
                                      << -29 << RecordingCanvas::lineLine(19, 883, 1785, 883, clSilver);
    QTest::newRow("1001 g reversed, no cells") << 1001.0L << 0.0L << "2,5" << "7,5" << 0 << 51 << 0
                                               << 52 << -1
                                               << RecordingCanvas::lineLine(19, 883, 2103, 883, clSilver);
    // A column width from a 2e9 g reversed span still fits in 32 bits; the horizontal line ends at
    // x 2000000102.
    QTest::newRow("reversed within 32 bits") << 2e9L << 0.0L << "2,5" << "7,5" << 0 << 51 << 0 << 52
                                             << 0 << RecordingCanvas::lineLine(19, 883, 2000000102, 883, clSilver);
    // A column count of -1 still leaves one vertical line, at x 103.
    QTest::newRow("column count -1") << 75.0L << 74.0L << "2,5" << "7,5" << 0 << 51 << 1 << 52
                                     << -864 << RecordingCanvas::lineLine(19, 883, 103, 883, clSilver);
    // Reversed heights draw no rows and no horizontal lines; the 32 verticals run down to y 919.
    QTest::newRow("reversed heights") << 45.0L << 75.0L << "7,5" << "2,5" << 31 << 0 << 32 << 0
                                      << -17
                                      << RecordingCanvas::lineLine(1839, 93, 1839, 919, clSilver);
    // 800 steps of 0.1 mm give 801 rows of height 0, so font height is 0 and every horizontal line
    // lies at y 103.
    QTest::newRow("row height 0") << 45.0L << 75.0L << "2,5" << "82,5" << 31 << 801 << 32 << 802 << 0
                                  << RecordingCanvas::lineLine(19, 103, 1839, 103, clSilver);
}

void TestDrawTable::countsFollowTheRange()
{
    QFETCH(long double, weightFrom);
    QFETCH(long double, weightTo);
    QFETCH(QString, heightFrom);
    QFETCH(QString, heightTo);
    QFETCH(int, columnHeaders);
    QFETCH(int, rowHeaders);
    QFETCH(int, verticalLines);
    QFETCH(int, horizontalLines);
    QFETCH(int, fontHeight);
    QFETCH(QString, lastLine);

    RecordingCanvas canvas;
    // The heights come through ReadDecimal, so the rows see the same rounding as a typed field.
    DrawTablePage(canvas, 1920, 1035,
                  TableRange{weightFrom, weightTo, ReadDecimal(heightFrom), ReadDecimal(heightTo)},
                  ScreenColours, kLook);

    const QStringList heads = headers(canvas.lines);
    const auto rows = std::count_if(heads.begin(), heads.end(),
                                    [](const QString &l) { return l.endsWith(" mm\""); });
    QCOMPARE(int(heads.size() - rows), columnHeaders);
    QCOMPARE(int(rows), rowHeaders);
    // Each column meets each row in exactly one cell.
    QCOMPARE(int(cells(canvas.lines).size()), columnHeaders * rowHeaders);
    for (const QString &head : heads)
        QVERIFY2(head.contains(QStringLiteral("Arial Narrow/%1 ").arg(fontHeight)), qPrintable(head));
    // With 32 rows, the last header shows where the truncated end landed.
    if (rowHeaders == 32)
        QVERIFY(heads.last().endsWith(QStringLiteral("\"5,6 mm\"")) ||
                heads.last().endsWith(QStringLiteral("\"5,1 mm\"")));

    const QStringList grid = linesStartingWith(canvas.lines, QStringLiteral("Line"));
    QCOMPARE(int(grid.size()), verticalLines + horizontalLines);
    const auto vertical = std::count_if(grid.begin(), grid.end(), [](const QString &l) {
        // A line entry is "Line x1 y1 x2 y2 colour"; equal x values mark a vertical line.
        const QStringList f = l.split(u' ');
        return f[1] == f[3];
    });
    QCOMPARE(int(vertical), verticalLines);
    if (!lastLine.isEmpty())
        QCOMPARE(grid.last(), lastLine);
}

void TestDrawTable::refusesBeforeDrawing_data()
{
    QTest::addColumn<long double>("weightFrom");
    QTest::addColumn<long double>("weightTo");
    QTest::addColumn<long double>("heightFrom");
    QTest::addColumn<long double>("heightTo");
    QTest::addColumn<QString>("message");

    // A weight span under 1 g or a height span under 0.1 mm is reported as a division by zero.
    const QString zero = QStringLiteral("Division durch Null");
    const QString tooLarge = QStringLiteral("Tabellenbereich zu groß");
    QTest::newRow("weight span under 1 g") << 45.0L << 45.5L << 2.5L << 7.5L << zero;
    QTest::newRow("equal weights") << 60.0L << 60.0L << 2.5L << 7.5L << zero;
    QTest::newRow("height span under 0.1 mm") << 45.0L << 75.0L << 2.5L << 2.55L << zero;
    // 1001 columns or rows are too many; the layout test shows that 1000 steps still lay out.
    QTest::newRow("1001 columns") << 0.0L << 1001.0L << 2.5L << 7.5L << tooLarge;
    QTest::newRow("1001 rows") << 45.0L << 75.0L << 0.0L << 100.1L << tooLarge;
    // A span beyond the 64-bit range gives the invalid-operation message; beyond 32 bits, in
    // either direction, it is "too large". The 2e9 reversed span in countsFollowTheRange is still
    // drawn.
    QTest::newRow("difference beyond 64 bits")
        << 0.0L << 1e19L << 2.5L << 7.5L << QStringLiteral("Ungültige Gleitkommaoperation");
    QTest::newRow("difference beyond 32 bits") << 0.0L << 5e9L << 2.5L << 7.5L << tooLarge;
    QTest::newRow("reversed beyond 32 bits") << 5e9L << 0.0L << 2.5L << 7.5L << tooLarge;
}

void TestDrawTable::refusesBeforeDrawing()
{
    QFETCH(long double, weightFrom);
    QFETCH(long double, weightTo);
    QFETCH(long double, heightFrom);
    QFETCH(long double, heightTo);
    QFETCH(QString, message);

    RecordingCanvas canvas;
    try {
        DrawTablePage(canvas, 1920, 1035, TableRange{weightFrom, weightTo, heightFrom, heightTo},
                      ScreenColours, kLook);
        QFAIL("the range was drawn");
    } catch (const EHaughError &failure) {
        QCOMPARE(failure.message(), message);
    }
    // The range is checked before the first canvas call, so a refusal leaves the log empty.
    QVERIFY(canvas.lines.isEmpty());
}

void TestDrawTable::cellsWithoutHuStayEmpty()
{
    // 45 to 75 g at 0.5 to 2 mm: from 69 g at 0.5 mm on, heavy eggs with
    // low albumen have no HU.
    RecordingCanvas canvas;
    DrawTablePage(canvas, 1920, 1035, TableRange{45, 75, 0.5L, 2.0L}, ScreenColours, kLook);
    const QStringList drawnCells = cells(canvas.lines);
    // 31 columns by 16 rows (0,5 to 2,0 mm) gives 496 cells, of which 15 have no HU and get no
    // text call.
    QCOMPARE(drawnCells.size(), 31 * 16 - 15);
    for (const QString &cell : drawnCells)
        QVERIFY2(!cell.contains(u'E') && !cell.contains(QStringLiteral("inf")), qPrintable(cell));
    // The whole page is drawn: every header, then the grid.
    QCOMPARE(linesStartingWith(canvas.lines, QStringLiteral("TextOut")).size(), 6 + 31 + 16 + drawnCells.size());
    QCOMPARE(linesStartingWith(canvas.lines, QStringLiteral("Line")).size(), 32 + 17);
    // The grid is drawn after all texts.
    QCOMPARE(canvas.lines.last().left(4), QStringLiteral("Line"));
}

void TestDrawTable::layoutOfRangeOnPage_data()
{
    QTest::addColumn<QSize>("page");
    QTest::addColumn<TableRange>("range");
    QTest::addColumn<QList<int>>("layout"); // counts, column width, row height, font height

    const QSize screen(1920, 1035);
    const QSize paper(13699, 9583);
    // Counts are steps, one fewer than the columns and rows drawn: 30 and 50 for the default
    // range, which draws 31 by 51.
    QTest::newRow("default range on screen") << screen << DefaultRange << QList<int>{30, 50, 56, 15, 15};
    QTest::newRow("default range on paper") << paper << DefaultRange << QList<int>{30, 50, 409, 152, 152};
    QTest::newRow("few cells, font from rows")
        << screen << TableRange{60, 65, 5, 6} << QList<int>{5, 10, 344, 81, 81};
    // 100 columns of width 16 make the font come from the columns (8) rather than from the rows
    // (15).
    QTest::newRow("many columns, font from columns")
        << screen << TableRange{45, 145, 2.5L, 7.5L} << QList<int>{100, 50, 16, 15, 8};
    // 1000 steps across 1920 px leave a column width of 0 and a font height of 0.
    QTest::newRow("1000 steps, 1001 columns")
        << screen << TableRange{0, 1000, 2.5L, 7.5L} << QList<int>{1000, 50, 0, 15, 0};
    QTest::newRow("rows thinner than a pixel")
        << screen << TableRange{45, 75, 2.5L, 82.5L} << QList<int>{30, 800, 56, 0, 0};
    // Reversed weights give negative counts, column width and font height, which drawing then
    // turns into zero columns.
    QTest::newRow("reversed weights")
        << screen << TableRange{75, 45, 2.5L, 7.5L} << QList<int>{-30, 50, -58, 15, -29};
}

void TestDrawTable::layoutOfRangeOnPage()
{
    QFETCH(QSize, page);
    QFETCH(TableRange, range);
    QFETCH(QList<int>, layout);

    // LayOutTablePage computes the layout without a canvas and passes the page size through
    // unchanged.
    const TablePageLayout laidOut = LayOutTablePage(page.width(), page.height(), range);
    QCOMPARE((QList<int>{laidOut.ColCount, laidOut.RowCount, laidOut.ColWidth, laidOut.RowHeight,
                         laidOut.FontHeight}),
             layout);
    QCOMPARE(laidOut.PageWidth, page.width());
    QCOMPARE(laidOut.PageHeight, page.height());
}

QTEST_APPLESS_MAIN(TestDrawTable)
#include "tst_drawtable.moc"
