/*
 * Paints a report that compares several measurement series over as many pages as needed: a
 * statistics table, one box plot row per series on a shared HU range, and an explanatory note.
 * PaintSeriesComparison reorders the series with InDateOrder and builds the table: a column per
 * series for up to kMostColumns series, otherwise a row per series. It then measures the box plot
 * rows and the wrapped note. A Planner lays every piece out page by page before anything is
 * painted, so each page's frame can show the total page count. The paint loop then walks that
 * plan, setting the font each piece was measured in. SeriesComparisonPdf runs this on an A4
 * portrait PDF writer with zero margins.
 */
#include "SeriesComparison.h"

#include "HaughError.h"
#include "PdfBytes.h"
#include "ReportFrame.h"
#include "SeriesChart.h"
#include "TablePage.h"
#include "WrappedText.h"
#include "numbers/DecimalText.h"
#include "stats/BoxPlot.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <numeric>

namespace {

// Series that still get a column each at a readable width; more get a row each.
constexpr int kMostColumns = 5;

// Heights and widths in millimetres, sizes of text in points.
constexpr qreal kPageTitle = 11; // "Vergleich der Messreihen"
constexpr qreal kTitle = 8;      // a section's title
constexpr qreal kGap = 5;        // between sections
constexpr qreal kPad = 1.2;      // around a cell's text
constexpr qreal kFewRows = 14;   // a row of the chart of a few series
constexpr qreal kChartPoints = 8;
constexpr qreal kNotePoints = 8;

// The dates the series span: "01.11.2026 – 01.12.2026", or the one date.
QString datesText(const QList<ComparedSeries> &series)
{
    // Both start invalid. Series without a valid date are skipped, so they neither widen nor
    // narrow the span.
    QDate first, last;
    for (const ComparedSeries &one : series) {
        if (!one.head.date.isValid())
            continue;
        if (!first.isValid() || one.head.date < first)
            first = one.head.date;
        if (!last.isValid() || one.head.date > last)
            last = one.head.date;
    }
    // One date, or all series on the same day, gives the single date instead of a range with equal
    // ends.
    if (first == last)
        return ReportDateText(first);
    return ReportDateText(first) + QStringLiteral(" – ") + ReportDateText(last);
}

QString limitsText(const GradeLimits &limits)
{
    // AA first, then A, each with two decimals and the report's decimal character, joined by " /
    // ".
    return FormatTwoDecimals(limits.AA, DecimalChar()) + QStringLiteral(" / ") +
           FormatTwoDecimals(limits.A, DecimalChar());
}

bool sameLimits(const QList<ComparedSeries> &series)
{
    // The lambda runs only for existing elements, so an empty list gives true without calling
    // first().
    return std::all_of(series.begin(), series.end(),
                       [&](const ComparedSeries &one) { return one.head.limits() == series.first().head.limits(); });
}

// A series as the table's heading and the chart's label name it: its place and its name.
QString numbered(qsizetype index, const QString &name)
{
    // The index is zero-based and shown one-based: index 0 with name "Stall 3" gives "1. Stall 3".
    return QStringLiteral("%1. %2").arg(index + 1).arg(name);
}

// A row of a table: each cell's lines, and the height of the most.
struct TableLine {
    // One entry per column, in the same order as Table::widths and Table::right.
    QList<QStringList> cells;
    qreal height = 0;
    // paintTable draws a horizontal rule under this row when set.
    bool ruleAfter = false;
};

// The table as laid out for the page: every text wrapped into its column,
// so that nothing is cut.
struct Table {
    qreal points = 8;
    QList<qreal> widths;
    QList<bool> right; // numbers stand right, so that their places line up
    TableLine heading;
    QList<TableLine> rows;
};

// Wraps each text into its column; the row is as high as its longest cell.
TableLine tableLine(const QStringList &texts, const Table &table, const QFontMetricsF &metrics, qreal mm)
{
    TableLine line;
    // Starts at 1, so a row whose cells are all empty still gets one line of height.
    qsizetype most = 1;
    for (qsizetype c = 0; c < texts.size(); ++c) {
        // Each text wraps to its column's width less kPad on both sides; `texts` must have no more
        // entries than `table.widths`.
        line.cells << WrappedLines(texts[c], metrics, table.widths[c] - 2 * kPad * mm);
        most = std::max(most, line.cells.last().size());
    }
    // Padding is 1.2 × kPad = 1.44 mm in all. paintCells sets the first baseline 0.6 × kPad below
    // the top, so the padding splits evenly above and below. Example: three lines give 3 line
    // heights + 1.44 mm.
    line.height = qreal(most) * metrics.height() + 1.2 * kPad * mm;
    return line;
}

// A few series: one column each under its name, one row a figure.
Table columnsTable(QPainter &painter, const ReportGeometry &geometry, const QList<ComparedSeries> &series,
                   const TextTable &statistics)
{
    const qreal mm = geometry.mm;
    Table table;
    table.points = 9;
    // The label column is fixed at 48 mm and the series share the rest equally. With a 180 mm body
    // and 3 series, each gets (180 − 48) / 3 = 44 mm. The max(1, …) keeps an empty list from
    // dividing by zero.
    const qreal labelWidth = 48 * mm;
    const qreal column = (geometry.body.width() - labelWidth) / qreal(std::max<qsizetype>(1, series.size()));
    table.widths << labelWidth;
    table.right << false;
    for (qsizetype s = 0; s < series.size(); ++s) {
        table.widths << column;
        table.right << true;
    }
    // The heading is wrapped with bold metrics because paintTable paints it bold; the rows below
    // use the regular font.
    SetReportFont(painter, table.points, true);
    QStringList names{QStringLiteral("Messreihe")};
    for (qsizetype s = 0; s < series.size(); ++s)
        names << numbered(s, series[s].head.name);
    table.heading = tableLine(names, table, QFontMetricsF(painter.font()), mm);
    table.heading.ruleAfter = true;

    SetReportFont(painter, table.points);
    const QFontMetricsF metrics(painter.font());
    // Builds one figure row: its label, then one text per series in the current series order.
    const auto add = [&](const QString &label, const auto &valueOf, bool ruleAfter = false) {
        QStringList texts{label};
        for (qsizetype s = 0; s < series.size(); ++s)
            texts << valueOf(s);
        table.rows << tableLine(texts, table, metrics, mm);
        table.rows.last().ruleAfter = ruleAfter;
    };
    // The column is looked up once per figure. The returned lambda keeps that index by value and
    // reads statistics.rows[s], which relies on the statistics rows having the same order as
    // `series`.
    const auto figure = [&](const QString &name) {
        const qsizetype at = statistics.column(name);
        return [&statistics, at](qsizetype s) { return statistics.rows[s][at]; };
    };
    add(QStringLiteral("Datum"), figure(QStringLiteral("Datum")));
    add(QStringLiteral("Herde/Stall"), figure(QStringLiteral("Herde/Stall")));
    add(QStringLiteral("Alter der Herde (Wochen)"), figure(QStringLiteral("Alter (Wochen)")));
    // The examiner and, below, the limits come from each series' head rather than from the
    // statistics table.
    add(QStringLiteral("Prüfer"), [&](qsizetype s) { return series[s].head.examiner; });
    // The rule after this row separates the series' details from the counts and figures that
    // follow.
    add(
        QStringLiteral("Klassengrenzen AA / A"), [&](qsizetype s) { return limitsText(series[s].head.limits()); },
        true);
    add(QStringLiteral("Eier"), figure(QStringLiteral("Anzahl")));
    add(QStringLiteral("davon gültig"), figure(QStringLiteral("gültig")));
    for (const char *name : {"Mittelwert", "Standardabweichung", "Minimum", "Maximum"})
        add(QString::fromUtf8(name), figure(QString::fromUtf8(name)));
    for (const QString &grade : {QStringLiteral("AA"), QStringLiteral("A"), QStringLiteral("B")})
        add(QStringLiteral("Eier %1").arg(grade), figure(grade));
    for (const QString &grade : {QStringLiteral("AA"), QStringLiteral("A"), QStringLiteral("B")})
        add(QStringLiteral("Anteil %1 (%)").arg(grade), figure(grade + QStringLiteral(" (%)")));
    return table;
}

// A row's column: its heading (with its own line breaks), where its texts
// come from, and whether it takes what room is left.
struct RowColumn {
    QString heading;
    // An empty source selects the branch below: "Nr" gets the series number, anything else gets
    // the limits.
    QString source; // the statistics' column; empty for Nr and the limits
    bool right;
    // Flexible columns get no width of their own and share what the fixed columns leave.
    bool flexible;
};

// Many series: one row each, one column a figure. The names and the flocks
// take the room the figures leave, in as many lines as they need.
Table rowsTable(QPainter &painter, const ReportGeometry &geometry, const QList<ComparedSeries> &series,
                const TextTable &statistics)
{
    const qreal mm = geometry.mm;
    // The order matters: the width code below writes table.widths[1] and table.widths[3] by index,
    // so the name and flock columns must stay at these two places.
    QList<RowColumn> columns{{QStringLiteral("Nr"), {}, true, false},
                             {QStringLiteral("Messreihe"), QStringLiteral("Messreihe"), false, true},
                             {QStringLiteral("Datum"), QStringLiteral("Datum"), false, false},
                             {QStringLiteral("Herde/\nStall"), QStringLiteral("Herde/Stall"), false, true},
                             {QStringLiteral("Alter\n(Wochen)"), QStringLiteral("Alter (Wochen)"), true, false},
                             {QStringLiteral("Eier"), QStringLiteral("Anzahl"), true, false},
                             {QStringLiteral("gültig"), QStringLiteral("gültig"), true, false},
                             {QStringLiteral("Mittel-\nwert"), QStringLiteral("Mittelwert"), true, false},
                             {QStringLiteral("Standard-\nabw."), QStringLiteral("Standardabweichung"), true, false},
                             {QStringLiteral("Mini-\nmum"), QStringLiteral("Minimum"), true, false},
                             {QStringLiteral("Maxi-\nmum"), QStringLiteral("Maximum"), true, false},
                             {QStringLiteral("AA\n(%)"), QStringLiteral("AA (%)"), true, false},
                             {QStringLiteral("A\n(%)"), QStringLiteral("A (%)"), true, false},
                             {QStringLiteral("B\n(%)"), QStringLiteral("B (%)"), true, false}};
    // The limits column appears only when the series differ. With shared limits, noteText states
    // them once instead.
    const bool ownLimits = !sameLimits(series);
    if (ownLimits)
        columns.append({QStringLiteral("Grenzen\nAA / A"), {}, true, false});
    QList<QStringList> texts;
    for (qsizetype s = 0; s < series.size(); ++s) {
        QStringList row;
        for (const RowColumn &column : columns) {
            if (!column.source.isEmpty())
                row << statistics.rows[s][statistics.column(column.source)];
            else if (column.heading == QStringLiteral("Nr"))
                row << QString::number(s + 1);
            else
                row << limitsText(series[s].head.limits());
        }
        texts << row;
    }
    QStringList headings;
    for (const RowColumn &column : columns)
        headings << column.heading;

    // Smaller text only when the names would get too narrow a column.
    Table table;
    // Tries smaller text sizes until the name column gets at least 32 mm. At 6.5 points it stops
    // whatever the width, so the last size is always kept.
    for (const qreal points : {8.0, 7.5, 7.0, 6.5}) {
        table = Table{};
        table.points = points;
        SetReportFont(painter, points, true);
        const QFontMetricsF bold(painter.font());
        SetReportFont(painter, points);
        const QFontMetricsF metrics(painter.font());
        // A column's natural width is its widest heading line in bold or its widest unwrapped cell
        // in regular text, plus padding on both sides.
        const auto natural = [&](qsizetype c) {
            qreal widest = 0;
            for (const QString &line : headings[c].split(u'\n'))
                widest = std::max(widest, bold.horizontalAdvance(line));
            for (const QStringList &row : std::as_const(texts))
                widest = std::max(widest, metrics.horizontalAdvance(row[c]));
            return widest + 2 * kPad * mm;
        };
        qreal fixed = 0;
        for (qsizetype c = 0; c < columns.size(); ++c) {
            // A figure is never wider than this; a long text typed as an age wraps.
            table.widths << (columns[c].flexible ? 0 : std::min(natural(c), 20 * mm));
            table.right << columns[c].right;
            fixed += table.widths.last();
        }
        const qreal rest = geometry.body.width() - fixed;
        // The flock column takes its natural width, but at most 40 % of the remaining room, and
        // the names take the rest. Example: 80 mm left and a flock that needs 45 mm give 32 mm to
        // the flock and 48 mm to the names.
        const qreal flock = std::min(natural(3), rest * 0.4);
        table.widths[1] = rest - flock;
        table.widths[3] = flock;
        if (table.widths[1] >= 32 * mm || points == 6.5)
            break;
    }
    // The heading and rows are wrapped only after the final size and widths are chosen, each in
    // the font it is painted in.
    SetReportFont(painter, table.points, true);
    table.heading = tableLine(headings, table, QFontMetricsF(painter.font()), mm);
    table.heading.ruleAfter = true;
    SetReportFont(painter, table.points);
    const QFontMetricsF metrics(painter.font());
    for (const QStringList &row : std::as_const(texts))
        table.rows << tableLine(row, table, metrics, mm);
    return table;
}

void paintCells(QPainter &painter, const Table &table, const TableLine &line, qreal left, qreal top, qreal mm)
{
    const QFontMetricsF metrics(painter.font());
    qreal x = left;
    for (qsizetype c = 0; c < line.cells.size(); ++c) {
        // Each cell starts its lines at the same baseline, 0.6 × kPad below the row's top,
        // whatever the other cells hold.
        qreal baseline = top + 0.6 * kPad * mm + metrics.ascent();
        for (const QString &text : line.cells[c]) {
            // Right-aligned text ends kPad before the column's right edge; other text begins kPad
            // after its left edge.
            const qreal textLeft =
                table.right[c] ? x + table.widths[c] - kPad * mm - metrics.horizontalAdvance(text) : x + kPad * mm;
            painter.drawText(QPointF(textLeft, baseline), text);
            baseline += metrics.height();
        }
        // The next column starts at the sum of the widths, even when a text is wider than its
        // column.
        x += table.widths[c];
    }
}

// The heading and rows [from, to) of the table, from `top`.
void paintTable(QPainter &painter, const ReportGeometry &geometry, const Table &table, qreal top, qsizetype from,
                qsizetype to)
{
    const qreal mm = geometry.mm;
    const qreal left = geometry.body.left();
    // Rules and shading span the sum of the column widths rather than the full body.
    const qreal right = left + std::accumulate(table.widths.begin(), table.widths.end(), qreal(0));
    // Qt treats a pen width of 0 as a cosmetic one-pixel line.
    painter.setPen(QPen(Qt::black, 0));
    SetReportFont(painter, table.points, true);
    // The heading is painted on every part, so a table continued on a later page has its heading
    // again.
    paintCells(painter, table, table.heading, left, top, mm);
    qreal y = top + table.heading.height;
    painter.drawLine(QPointF(left, y), QPointF(right, y));
    SetReportFont(painter, table.points);
    for (qsizetype r = from; r < to; ++r) {
        const TableLine &line = table.rows[r];
        // Every other row shaded, so that the eye keeps to a long row.
        if (r % 2 == 1)
            painter.fillRect(QRectF(left, y, right - left, line.height), QColor(0xF0, 0xF0, 0xF0));
        paintCells(painter, table, line, left, y, mm);
        y += line.height;
        if (line.ruleAfter)
            painter.drawLine(QPointF(left, y), QPointF(right, y));
    }
}

void paintTitle(QPainter &painter, const ReportGeometry &geometry, qreal top, const QString &title)
{
    painter.setPen(QPen(Qt::black, 0));
    SetReportFont(painter, 11, true);
    // The baseline is 5.5 mm below the top, inside the kTitle space the planner reserves above
    // each section.
    painter.drawText(QPointF(geometry.body.left(), top + 5.5 * geometry.mm), title);
}

QString continued(const QString &title, bool isContinued)
{
    return isContinued ? title + QStringLiteral(" (Fortsetzung)") : title;
}

// What a page holds, in order from its top.
struct Piece {
    enum class Kind { Title, Table, Chart, Note };
    Kind kind = Kind::Title;
    // Set by Planner::place in device units; the paint loop draws the piece from there.
    qreal top = 0;
    // A half-open range [from, to) of rows, used only by Table and Chart pieces.
    qsizetype from = 0; // rows of the table or the chart
    qsizetype to = 0;
    bool continued = false; // the section began on an earlier page
};
using Plan = QList<QList<Piece>>;

// Lays the pieces out page after page before anything is painted, so that
// every page knows how many there are.
class Planner {
public:
    // The geometry is held by reference, so it must outlive the Planner. Placement begins at the
    // content area's top.
    explicit Planner(const ReportGeometry &geometry) : m_geometry(geometry), m_y(geometry.content.top()) {}

    // The height left on the current page. It can be negative after an oversized piece has been
    // placed.
    qreal room() const { return m_geometry.content.bottom() - m_y; }
    // Appends to the current, last page and moves down by `height` without checking the room;
    // callers decide on page breaks first.
    void place(Piece piece, qreal height)
    {
        piece.top = m_y;
        m_plan.last().append(piece);
        m_y += height;
    }
    void gap() { m_y += kGap * m_geometry.mm; }
    void newPage()
    {
        m_plan.append(QList<Piece>());
        m_y = m_geometry.content.top();
    }
    // Rows of the given heights under a part's own head of `above`, over as
    // many pages as they need; the first part begins here when `least` rows
    // fit under it, else on a new page.
    void placeRows(Piece::Kind kind, const QList<qreal> &heights, qreal above, qsizetype least)
    {
        // From `from`, adds rows while they fit under `above`. Example: room 100, above 20,
        // heights 30, 30, 30 give used 50, then 80; the third would reach 110, so to = 2. At least
        // one row is returned even if none fits, so the loop below always advances.
        const auto fitting = [&](qsizetype from) {
            qreal used = above;
            qsizetype to = from;
            while (to < heights.size() && used + heights[to] <= room())
                used += heights[to++];
            return std::make_pair(std::max(to, from + 1), used);
        };
        // Starts on a new page when fewer than min(least, rows) fit here. With least equal to the
        // row count, the whole block must fit or it moves.
        if (fitting(0).first < std::min(least, heights.size()))
            newPage();
        qsizetype from = 0;
        do {
            const auto [to, used] = fitting(from);
            // The height is at least the head plus the first row, so a row taller than the page
            // still moves the position on. Any part after the first is marked continued.
            place(Piece{kind, 0, from, to, from > 0}, std::max(used, above + heights[from]));
            from = to;
            // A new page only when rows remain, so the next piece can follow on the same page as
            // the last part.
            if (from < heights.size())
                newPage();
        } while (from < heights.size());
    }
    void placeBlock(Piece::Kind kind, qreal height)
    {
        // A block that doesn't fit the remaining room moves to a new page whole.
        if (height > room())
            newPage();
        place(Piece{kind, 0, 0, 0, false}, height);
    }
    Plan plan() const { return m_plan; }

private:
    const ReportGeometry &m_geometry;
    // The plan begins with one empty page, so place can always append to last().
    Plan m_plan = Plan(1);
    qreal m_y;
};

QString noteText(bool limitsShared, const GradeLimits &limits)
{
    QString text = QStringLiteral("Je Messreihe die HU der gültigen Eier: der Kasten reicht vom "
                                  "ersten bis zum dritten Quartil, der Strich "
                                  "darin ist der Median; die Linien reichen bis zum äußersten Wert "
                                  "innerhalb des 1,5-fachen Quartilsabstands, "
                                  "Werte darüber hinaus sind als Ringe eingetragen; n ist die Zahl "
                                  "der gültigen Eier. Gestrichelt die "
                                  "Klassengrenzen jeder Messreihe.");
    // With shared limits the grade thresholds are spelled out here, since the table then has no
    // limits column.
    if (limitsShared)
        text += QStringLiteral(" Klassen: AA ab %1, A ab %2, sonst B.")
                    .arg(FormatTwoDecimals(limits.AA, DecimalChar()), FormatTwoDecimals(limits.A, DecimalChar()));
    return text + u' ' + StatisticsRule();
}

} // namespace

void PaintSeriesComparison(QPainter &painter, QPagedPaintDevice &device, const QList<ComparedSeries> &given,
                           const LabHead &lab)
{
    const ReportGeometry geometry = ReportGeometryOf(device);
    const qreal mm = geometry.mm;
    const QRectF &body = geometry.body;
    // Every later index refers to this order: table columns or rows, the numbering, the box rows
    // and the statistics rows.
    const QList<ComparedSeries> series = InDateOrder(given);
    const qsizetype count = series.size();
    // Built from the reordered series, so statistics.rows[s] belongs to series[s].
    const TextTable statistics = ComparisonStatistics(series, DecimalChar(), ReportDateText);
    const Table table = count <= kMostColumns ? columnsTable(painter, geometry, series, statistics)
                                              : rowsTable(painter, geometry, series, statistics);
    // With no series, limitsShared is false and the default limits are never stated in the note.
    const bool limitsShared = count > 0 && sameLimits(series);
    const GradeLimits limits = count > 0 ? series.first().head.limits() : GradeLimits{};

    QList<BoxPlotRow> boxes;
    for (qsizetype s = 0; s < count; ++s) {
        const ComparedSeries &one = series[s];
        // The "n = …" label shows figures.count, the number of values the figures were computed
        // from.
        const BoxPlotFigures figures = BoxPlotOf(PointsOf(one.eggs).values);
        boxes.append(
            {numbered(s, one.head.name), QStringLiteral("n = %1").arg(figures.count), figures, one.head.limits()});
    }
    // One range for all rows, so chart parts on different pages share the same HU axis.
    const HuRange range = BoxPlotRangeOf(boxes);
    // The heights are measured in the chart font. The paint loop sets the same font before
    // painting, otherwise the planned space and the painted rows would differ.
    SetReportFont(painter, kChartPoints);
    QList<qreal> boxHeights = BoxPlotRowHeights(painter, body.width(), boxes);
    // A few series get tall rows, so that their boxes are read at a glance.
    if (count <= kMostColumns) {
        for (qreal &height : boxHeights)
            height = std::max(height, kFewRows * mm);
    }
    // The head of each chart part: its section title plus the limits' names and the axis.
    const qreal chartAbove = kTitle * mm + BoxPlotFrameHeight(painter);
    SetReportFont(painter, kNotePoints);
    const QFontMetricsF noteMetrics(painter.font());
    // The note wraps to the body width in the note font. Its block is its lines' height plus 2 mm.
    const QStringList note = WrappedLines(noteText(limitsShared, limits), noteMetrics, body.width());

    Planner planner(geometry);
    // The page title takes kPageTitle mm at the top of the first page only.
    planner.place(Piece{Piece::Kind::Title, 0, 0, 0, false}, kPageTitle * mm);
    QList<qreal> tableHeights;
    for (const TableLine &line : table.rows)
        tableHeights << line.height;
    // The columns' table is one block: its rows are the figures, not the series.
    planner.placeRows(Piece::Kind::Table, tableHeights, kTitle * mm + table.heading.height,
                      count <= kMostColumns ? tableHeights.size() : 3);
    if (count > 0) {
        planner.gap();
        planner.placeRows(Piece::Kind::Chart, boxHeights, chartAbove, std::min<qsizetype>(count, 5));
    }
    // The gap comes before the note even when no chart was placed.
    planner.gap();
    planner.placeBlock(Piece::Kind::Note, qreal(note.size()) * noteMetrics.height() + 2 * mm);
    // The plan is complete before any painting, so every frame knows the total page count.
    const Plan plan = planner.plan();

    const QString title = count == 1 ? QStringLiteral("Vergleich von 1 Messreihe")
                                     : QStringLiteral("Vergleich von %1 Messreihen").arg(count);
    const QString dates = datesText(series);
    // The third text combines the title and the dates, or is the title alone when there are no
    // dates.
    const ReportFrameTexts frame{ReportTitle(lab, title), dates,
                                 dates.isEmpty() ? title : title + QStringLiteral(", ") + dates};
    for (qsizetype page = 0; page < plan.size(); ++page) {
        // The first page already exists on the device; every later page is opened before its
        // pieces are painted.
        if (page > 0)
            NewReportPage(device);
        for (const Piece &piece : plan[page]) {
            switch (piece.kind) {
            case Piece::Kind::Title: {
                painter.setPen(QPen(Qt::black, 0));
                SetReportFont(painter, 15, true);
                // The baseline sits one ascent of the 15 pt bold font below the piece's top.
                painter.drawText(QPointF(body.left(), piece.top + QFontMetricsF(painter.font()).ascent()),
                                 QStringLiteral("Vergleich der Messreihen"));
                break;
            }
            case Piece::Kind::Table:
                paintTitle(painter, geometry, piece.top,
                           continued(QStringLiteral("Statistik der HU"), piece.continued));
                // The table begins below its section title; paintTable repaints the heading for
                // each part.
                paintTable(painter, geometry, table, piece.top + kTitle * mm, piece.from, piece.to);
                break;
            case Piece::Kind::Chart: {
                paintTitle(painter, geometry, piece.top,
                           continued(QStringLiteral("Verteilung der HU"), piece.continued));
                SetReportFont(painter, kChartPoints);
                const QList<BoxPlotRow> part = boxes.mid(piece.from, piece.to - piece.from);
                // The height is rebuilt as in planning: the frame height in the chart font plus
                // this part's row heights.
                qreal height = BoxPlotFrameHeight(painter);
                for (qsizetype r = piece.from; r < piece.to; ++r)
                    height += boxHeights[r];
                PaintBoxPlots(painter, QRectF(body.left(), piece.top + kTitle * mm, body.width(), height), part, range);
                break;
            }
            case Piece::Kind::Note: {
                painter.setPen(QPen(Qt::black, 0));
                SetReportFont(painter, kNotePoints);
                // Uses the metrics measured when the note was wrapped; the font is set to the same
                // size first.
                qreal baseline = piece.top + noteMetrics.ascent();
                for (const QString &line : note) {
                    painter.drawText(QPointF(body.left(), baseline), line);
                    baseline += noteMetrics.height();
                }
                break;
            }
            }
        }
        // The frame is painted after the page's pieces, with a one-based page number and the
        // total.
        PaintReportFrame(painter, geometry, frame, int(page + 1), int(plan.size()));
    }
}

QByteArray SeriesComparisonPdf(const QList<ComparedSeries> &series, const LabHead &lab)
{
    return PdfBytes(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)), 300,
                    QStringLiteral("Vergleich der Messreihen"), [&](QPdfWriter &writer) {
                        QPainter painter;
                        if (!painter.begin(&writer))
                            throw EHaughError::pageNotFinished();
                        PaintSeriesComparison(painter, writer, series, lab);
                        // Called after all pages are painted.
                        FinishPage(painter);
                    });
}
