/*
 * Builds a series' report on a paged device and as a PDF. The report has a first-page summary
 * (head fields, lab line, remark, statistics and grade tables, histogram, HU-over-weight chart,
 * signature boxes), then the egg table, a footnote with the formula and grade limits, and the
 * change table if any changes remain. PaintSeriesReport first runs a Planner over these pieces,
 * producing a Plan: pages, each listing Pieces with their top and row range. Only then does it
 * paint page by page, so every frame can state the page count. Summary measures its height with
 * the same font settings and steps it paints with, so heights() and paint() must stay in step.
 */
#include "SeriesReport.h"

#include "HaughError.h"
#include "PdfBytes.h"
#include "ReportFrame.h"
#include "SeriesChart.h"
#include "TablePage.h"
#include "eggs/HistoryRows.h"
#include "eggs/Measurement.h"
#include "numbers/DecimalText.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>

#include <cmath>
#include <span>

namespace {

// A table's column: its heading, its share of the width and where its texts stand.
struct Column {
    // The heading painted in bold above the column.
    QString name;
    // Fraction of the body width. Each list's shares add up to 1.00, so the last column ends at
    // the body's right edge.
    qreal share;
    bool right; // numbers stand right, so that their places line up
};

// Seven columns in the order of the seven texts eggRow returns.
const Column kEggColumns[] = {{QStringLiteral("Nr"), 0.07, true},
                              {QStringLiteral("Kennung"), 0.15, false},
                              {QStringLiteral("Gewicht (g)"), 0.13, true},
                              {QStringLiteral("Eiklarhöhe (mm)"), 0.18, true},
                              {QStringLiteral("HU"), 0.10, true},
                              {QStringLiteral("Klasse"), 0.09, false},
                              {QStringLiteral("Bemerkung"), 0.28, false}};
// Six columns in the order of the six texts changeRow returns; all are left-aligned, Nr included.
const Column kChangeColumns[] = {{QStringLiteral("Zeit"), 0.21, false},       {QStringLiteral("Benutzer"), 0.10, false},
                                 {QStringLiteral("Aktion"), 0.25, false},     {QStringLiteral("Nr"), 0.05, false},
                                 {QStringLiteral("Feld"), 0.12, false},
                                 {QStringLiteral("Vorher → Nachher"), 0.27, false}};

// Heights in millimetres.
constexpr qreal kRow = 5;      // a table row
// All of these are multiplied by geometry.mm wherever they are used. Planner and paintTable share
// them, so a row takes the height it was planned with.
constexpr qreal kHeading = 6;  // a table's headings
constexpr qreal kTitle = 8;    // a section's title
constexpr qreal kGap = 5;      // between sections
// Only an upper cap: Summary::heights shrinks both charts below it when the page has less room.
constexpr qreal kChart = 74;   // a chart under its title, at most

// Built once, on first use, and shared by every footnote.
const QString &formulaText()
{
    static const QString text =
        QStringLiteral("HU = 100 · log10(h − 1,7 · w^0,37 + 7,6), h Eiklarhöhe in mm, w Eigewicht in g; mit der "
                       "Konstanten 7,6. Werte mit drei gültigen Ziffern. Die Klasse folgt der HU, wie sie gezeigt "
                       "wird (drei gültige Stellen).");
    return text;
}

// Fills in the AA limit first, then the A limit, each through FormatTwoDecimals with the report's
// decimal character.
QString limitsText(const GradeLimits &limits)
{
    return QStringLiteral("AA ab %1, A ab %2, sonst B")
        .arg(FormatTwoDecimals(limits.AA, DecimalChar()), FormatTwoDecimals(limits.A, DecimalChar()));
}

// A zero-width pen and no brush. Painting routines call this first, so a pen or brush left by a
// chart does not carry into text, rules or boxes.
void black(QPainter &painter)
{
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
}

// What a page holds, in order from its top.
struct Piece {
    // Summary and Footnote are single blocks; Eggs and Changes are table slices that use from and
    // to.
    enum class Kind { Summary, Eggs, Footnote, Changes };
    Kind kind = Kind::Summary;
    // In device units, set by Planner::place from its running y.
    qreal top = 0;
    // Half-open row range [from, to) of the table's full row list; both 0 for a block.
    qsizetype from = 0; // rows of a table
    qsizetype to = 0;
    // Whether the slice draws the section title above its headings and rows.
    bool titled = false;   // the section's title above the table
    // True for every slice after the first one of a table.
    bool continued = false; // the section began on an earlier page
};
using Plan = QList<QList<Piece>>;

// Lays the pieces out page after page, before anything is painted, so that
// every page knows how many there are.
class Planner {
public:
    // The running y starts at the content's top, on the one page m_plan holds from the start.
    explicit Planner(const ReportGeometry &geometry) : m_geometry(geometry), m_y(geometry.content.top()) {}

    // Converts millimetres to device units with the geometry's scale.
    qreal mm(qreal millimetres) const { return millimetres * m_geometry.mm; }
    // Space left down to the content's bottom. It can go negative after place() sets down
    // something taller than the room.
    qreal room() const { return m_geometry.content.bottom() - m_y; }
    // True only right after newPage() or at the start, when nothing has advanced y yet.
    bool atTop() const { return m_y <= m_geometry.content.top(); }
    // Later place() calls append to this new, empty page.
    void newPage()
    {
        m_plan.append(QList<Piece>());
        m_y = m_geometry.content.top();
    }
    // No gap at a page's top, so a section moved to a new page starts flush with the content.
    void gap()
    {
        if (!atTop())
            m_y += mm(kGap);
    }
    // Does not check the room; deciding on a page break is up to the caller.
    void place(Piece piece, qreal height)
    {
        piece.top = m_y;
        m_plan.last().append(piece);
        m_y += height;
    }
    // A table over as many pages as it takes; it starts here when at least
    // `least` of its rows fit under its title, else on a new page.
    void placeTable(Piece::Kind kind, qsizetype rows, qsizetype least, bool titleOnEveryPage)
    {
        // The gap comes before the break check, so it counts against the room here.
        gap();
        // Counts at least one row even for an empty table, because an empty egg table still shows
        // a one-line note.
        const auto height = [&](qsizetype count, bool titled) {
            return (titled ? mm(kTitle) : 0) + mm(kHeading) + qreal(std::max<qsizetype>(1, count)) * mm(kRow);
        };
        // Eggs pass least = all their rows, so the table stays here only if it fits whole; changes
        // pass 3. A table starting at a page's top is never moved.
        if (!atTop() && height(std::min(rows, least), true) > room())
            newPage();
        qsizetype next = 0;
        bool first = true;
        // A do-while, so a table with zero rows still gets one piece (from = to = 0) for its note.
        do {
            // Only the first slice has a title unless the caller asks for it on every page.
            const bool titled = first || titleOnEveryPage;
            // Height left for rows once this slice's title and headings are taken off.
            const qreal under = room() - (titled ? mm(kTitle) : 0) - mm(kHeading);
            // Whole rows that fit, at least one so the loop always advances. The 1e-6 keeps an
            // exact fit from rounding down: 40 mm of room over 5 mm rows gives 8, not 7.
            const qsizetype fit = std::max<qsizetype>(1, qsizetype(under / mm(kRow) + 1e-6));
            // Clamped, so the last slice ends at the table's last row.
            const qsizetype to = std::min(rows, next + fit);
            place(Piece{kind, 0, next, to, titled, !first}, height(to - next, titled));
            next = to;
            first = false;
            // Breaks only while rows remain, so the next section can follow on the table's last
            // page.
            if (next < rows)
                newPage();
        } while (next < rows);
    }
    // A block that is taller than a whole page is still placed, starting at a page's top.
    void placeBlock(Piece::Kind kind, qreal height)
    {
        gap();
        if (!atTop() && height > room())
            newPage();
        place(Piece{kind, 0, 0, 0, false, false}, height);
    }
    // Returns a copy; the Planner is not used after this.
    Plan plan() const { return m_plan; }

private:
    // Held by reference, so the geometry must outlive the Planner; PaintSeriesReport keeps both as
    // locals.
    const ReportGeometry &m_geometry;
    // Starts with one empty page, so place() always has a last() page to append to.
    Plan m_plan = Plan(1); // the first page
    qreal m_y;
};

// A table's rows from `top` on, under its headings; long texts cut.
void paintTable(QPainter &painter, const ReportGeometry &geometry, qreal top, std::span<const Column> columns,
                const QList<QStringList> &rows)
{
    const qreal mm = geometry.mm;
    const qreal left = geometry.body.left();
    const qreal width = geometry.body.width();
    // Paints one row's texts. The baseline formula centres the text's ascent-to-descent span in
    // the row height.
    const auto cells = [&](const QStringList &texts, qreal rowTop, qreal height, const QFontMetricsF &metrics) {
        const qreal baseline = rowTop + (height + metrics.ascent() - metrics.descent()) / 2;
        // A single text is a note spanning the table, such as the empty egg table's message; it
        // ignores the columns.
        if (texts.size() == 1) { // a note across the table
            painter.drawText(QPointF(left, baseline), metrics.elidedText(texts[0], Qt::ElideRight, width));
            return;
        }
        qreal x = left;
        // Stops at whichever runs out first, texts or columns, so a short row leaves its last
        // columns blank.
        for (qsizetype c = 0; c < texts.size() && c < qsizetype(columns.size()); ++c) {
            const Column &column = columns[size_t(c)];
            const qreal columnWidth = width * column.share;
            // Leaves 3 mm of each column free, so neighbouring texts never touch.
            const qreal room = columnWidth - 3 * mm;
            QString text = texts[c];
            qreal textWidth = metrics.horizontalAdvance(text);
            if (textWidth > room) {
                text = metrics.elidedText(text, Qt::ElideRight, room);
                textWidth = metrics.horizontalAdvance(text);
            }
            // Right-aligned texts end 2 mm before the column's right edge. Left-aligned texts are
            // indented 1 mm, except the first column, which starts at the body's left edge.
            const qreal textLeft = column.right ? x + columnWidth - 2 * mm - textWidth : x + (c > 0 ? mm : 0);
            painter.drawText(QPointF(textLeft, baseline), text);
            x += columnWidth;
        }
    };
    black(painter);
    // Headings are bold. The bold font's metrics are handed to cells, so the widths and cuts match
    // what is drawn.
    SetReportFont(painter, 9, true);
    QStringList names;
    for (const Column &column : columns)
        names << column.name;
    cells(names, top, kHeading * mm, QFontMetricsF(painter.font()));
    qreal y = top + kHeading * mm;
    // A rule under the headings, across the body width.
    painter.drawLine(QPointF(left, y), QPointF(left + width, y));
    SetReportFont(painter, 9);
    const QFontMetricsF metrics(painter.font());
    // Every other row shaded, so that the eye keeps to a long row.
    for (qsizetype r = 1; r < rows.size(); r += 2)
        painter.fillRect(QRectF(left, y + qreal(r) * kRow * mm, width, kRow * mm), QColor(0xF0, 0xF0, 0xF0));
    // Each row advances y by one kRow, the same step the Planner counted.
    for (const QStringList &row : rows) {
        cells(row, y, kRow * mm, metrics);
        y += kRow * mm;
    }
}

// The baseline sits 5.5 mm below the top, inside the kTitle height the Planner reserves.
void paintTitle(QPainter &painter, qreal left, qreal top, qreal mm, const QString &title)
{
    black(painter);
    SetReportFont(painter, 11, true);
    painter.drawText(QPointF(left, top + 5.5 * mm), title);
}

// Places the title at the body's left edge.
void paintTitle(QPainter &painter, const ReportGeometry &geometry, qreal top, const QString &title)
{
    paintTitle(painter, geometry.body.left(), top, geometry.mm, title);
}

// HU and grade are already texts here; weight and height go through MeasurementWithoutUnit because
// the unit stands in the heading.
QStringList eggRow(const EvaluatedEgg &row)
{
    return {QString::number(row.egg.position), row.egg.ident, MeasurementWithoutUnit(row.egg.weight),
            MeasurementWithoutUnit(row.egg.height), row.hu, row.grade, row.egg.remark};
}

// A change: who did what when on its entry's first line, and on the first
// line of a page, so that no line stands without them.
QStringList changeRow(const HistoryRow &row, bool named)
{
    // A fixed German pattern with seconds, the same whatever the system locale.
    const QString time = QLocale(QLocale::German).toString(row.time, QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    // When not named, the first four columns stay empty, so an entry's further lines show only the
    // field and its values. trimmed drops the space left over when a shown value is empty.
    return {named ? time : QString(), named ? row.user : QString(), named ? row.action : QString(),
            named ? row.nr : QString(), row.field,
            (ShownHistoryValue(row.field, row.before) + QStringLiteral(" → ") + ShownHistoryValue(row.field, row.after))
                .trimmed()};
}


// Everything about the series: what the head says, the statistics, the
// grades and both charts; the first page holds it whole.
struct Summary {
    // All three are references: a Summary must not outlive the head, eggs or lab it was built
    // from.
    const SeriesHead &head;
    const QList<EvaluatedEgg> &eggs;
    const LabHead &lab;

    // Each line takes 5 mm in heights() and paint().
    static constexpr int kRemarkLines = 3; // at most; a longer remark is cut
    // In millimetres: the height of each signature box and of its row in the summary.
    static constexpr qreal kSignature = 24; // the signature block's height

    struct Field {
        QString name;
        QString value;
    };
    // What was sampled on the left, with what on the right, row by row.
    QList<Field> leftFields() const
    {
        return {{QStringLiteral("Datum"), ReportDateText(head.date)},
                {QStringLiteral("Herde/Stall"), head.flock},
                {QStringLiteral("Alter (Wochen)"), head.ageWeeks},
                {QStringLiteral("Prüfer"), head.examiner}};
    }
    QList<Field> rightFields() const
    {
        return {{QStringLiteral("Probe/Auftrag"), head.sample},
                {QStringLiteral("Waage"), head.balance},
                {QStringLiteral("Höhenmessgerät"), head.gauge}};
    }
    // The lab line is shown, and counted in heights(), only if the lab's name is not blank.
    bool hasLab() const { return !lab.name.trimmed().isEmpty(); }
    // "Labor Nord · Hauptstraße 1, 12345 Musterstadt · Akkreditierung D-PL-1"
    QString labLine() const
    {
        // The name comes first; the address and the accreditation are added only when they are not
        // blank. Newlines in the address become ", ".
        QStringList parts{lab.name.simplified()};
        const QString address = QString(lab.address).replace(u'\n', QStringLiteral(", ")).simplified();
        if (!address.isEmpty())
            parts << address;
        if (!lab.accreditation.trimmed().isEmpty())
            parts << QStringLiteral("Akkreditierung %1").arg(lab.accreditation.simplified());
        return parts.join(QStringLiteral(" · "));
    }
    // The day the last egg was recorded, for whoever examined the series;
    // the series' own date where no egg says when.
    QDate lastEggDay() const
    {
        // Keeps the latest valid recorded time and skips invalid ones.
        QDateTime last;
        for (const EvaluatedEgg &egg : eggs) {
            if (egg.egg.recorded.isValid() && (!last.isValid() || egg.egg.recorded > last))
                last = egg.egg.recorded;
        }
        // Converts to local time before taking the date, so the day matches the local clock.
        return last.isValid() ? last.toLocalTime().date() : head.date;
    }

    // Offsets in millimetres from the body's left edge: value column at 30, right field names at
    // 88, their values at 119.
    static qreal valueLeft(const ReportGeometry &geometry) { return geometry.body.left() + 30 * geometry.mm; }
    static qreal rightLeft(const ReportGeometry &geometry) { return geometry.body.left() + 88 * geometry.mm; }
    static qreal rightValueLeft(const ReportGeometry &geometry) { return geometry.body.left() + 119 * geometry.mm; }

    // The remark word-wrapped into at most kRemarkLines, the last cut with "…".
    QStringList remarkLines(QPainter &painter, const ReportGeometry &geometry) const
    {
        // Sets the painter's font to 10 pt as a side effect; paint() relies on the same size for
        // its fields.
        SetReportFont(painter, 10);
        const QFontMetricsF metrics(painter.font());
        const qreal width = geometry.body.right() - valueLeft(geometry);
        QStringList lines;
        for (const QString &paragraph : head.remark.split(u'\n')) {
            QString line;
            // Greedy wrap: a word moves to a new line only if the current line already holds a
            // word. One word wider than the column stays alone and is elided below.
            for (const QString &word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
                const QString longer = line.isEmpty() ? word : line + u' ' + word;
                if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
                    lines << line;
                    line = word;
                } else {
                    line = longer;
                }
            }
            // Each paragraph gives at least one line, so an empty remark still yields one empty
            // line and the Bemerkung row always takes 5 mm.
            lines << line;
        }
        // Five wrapped lines, for example, become three, with " …" added to the third.
        if (lines.size() > kRemarkLines) {
            lines.resize(kRemarkLines);
            lines.last() += QStringLiteral(" …");
        }
        for (QString &line : lines)
            line = metrics.elidedText(line, Qt::ElideRight, width);
        return lines;
    }

    // The head's and the statistics' heights; the charts take what is left, up to kChart each.
    struct Heights {
        qreal fixed = 0;
        qreal chart = 0;
    };
    Heights heights(QPainter &painter, const ReportGeometry &geometry) const
    {
        const qreal mm = geometry.mm;
        Heights heights;
        // E.g. without a lab line and with one remark line: 10 + (4 + 1)·5 + 5 + 38 + 2·(5 + 7) +
        // 5 + 24 = 131 mm.
        heights.fixed = 10 * mm + (hasLab() ? 5 * mm : 0) +
                        qreal(leftFields().size() + remarkLines(painter, geometry).size()) * 5 * mm + kGap * mm +
                        38 * mm + 2 * (kGap * mm + 7 * mm) + kGap * mm + kSignature * mm;
        // The charts split what the fixed parts leave. With 277 mm of content, for instance, (277
        // − 131)/2 = 73 mm, just under the 74 mm cap.
        heights.chart = std::min(kChart * mm, (geometry.content.height() - heights.fixed) / 2);
        return heights;
    }

    qreal height(QPainter &painter, const ReportGeometry &geometry) const
    {
        const Heights both = heights(painter, geometry);
        // The height the Planner reserves. paint() advances y by exactly these parts, in this
        // order.
        return both.fixed + 2 * both.chart;
    }

    void paint(QPainter &painter, const ReportGeometry &geometry) const
    {
        const qreal mm = geometry.mm;
        const QRectF &body = geometry.body;
        // Recomputed with the same painter, so the charts get the height that was planned.
        const qreal chart = heights(painter, geometry).chart;
        // Always starts at the content's top: the summary is the first piece of the first page, so
        // its planned top is not used.
        qreal y = geometry.content.top();
        black(painter);
        SetReportFont(painter, 15, true);
        const QFontMetricsF titleMetrics(painter.font());
        // The baseline is one ascent below the top, so the title's top touches the content's top.
        painter.drawText(QPointF(body.left(), y + titleMetrics.ascent()),
                         titleMetrics.elidedText(QStringLiteral("Messreihe: %1").arg(head.name), Qt::ElideRight,
                                                 body.width()));
        y += 10 * mm;
        if (hasLab()) {
            SetReportFont(painter, 9);
            const QFontMetricsF labMetrics(painter.font());
            painter.drawText(QPointF(body.left(), y + 2 * mm),
                             labMetrics.elidedText(labLine(), Qt::ElideRight, body.width()));
            y += 5 * mm;
        }

        // Called before setting the font, since remarkLines sets it to 10 pt itself.
        const QStringList remark = remarkLines(painter, geometry);
        SetReportFont(painter, 10);
        const QFontMetricsF metrics(painter.font());
        // Both columns start at the same y. Newlines in a value become spaces, and each value is
        // cut at its column's right edge; the left column stops 3 mm short of the right column's
        // names.
        const auto column = [&](const QList<Field> &fields, qreal nameLeft, qreal valueLeft, qreal right) {
            qreal rowY = y;
            for (const Field &field : fields) {
                painter.drawText(QPointF(nameLeft, rowY + 4 * mm), field.name + u':');
                painter.drawText(QPointF(valueLeft, rowY + 4 * mm),
                                 metrics.elidedText(QString(field.value).replace(u'\n', u' '), Qt::ElideRight,
                                                    right - valueLeft));
                rowY += 5 * mm;
            }
        };
        column(leftFields(), body.left(), valueLeft(geometry), rightLeft(geometry) - 3 * mm);
        column(rightFields(), rightLeft(geometry), rightValueLeft(geometry), body.right());
        // Advances by the left column's four rows, the taller of the two.
        y += qreal(leftFields().size()) * 5 * mm;
        // The label shares its baseline with the first remark line.
        painter.drawText(QPointF(body.left(), y + 4 * mm), QStringLiteral("Bemerkung:"));
        for (const QString &line : remark) {
            painter.drawText(QPointF(valueLeft(geometry), y + 4 * mm), line);
            y += 5 * mm;
        }
        y += kGap * mm;

        paintStatistics(painter, geometry, y);
        y += 38 * mm + kGap * mm;

        const auto [values, points] = PointsOf(eggs);
        // Shown in the title with three significant digits; the '.' becomes the report's decimal
        // character.
        const Extended width = GradeAlignedBinWidth(values, head.limits());
        paintTitle(painter, geometry, y,
                   QStringLiteral("Verteilung der HU (Säulen zu je %1 HU)")
                       .arg(QString::number(double(width), 'g', 3).replace(u'.', DecimalChar())));
        // 8 pt for the chart's own texts, set just before it paints.
        SetReportFont(painter, 8);
        PaintHistogram(painter, QRectF(body.left(), y + 7 * mm, body.width(), chart), GradeAlignedBins(values, head.limits()),
                       head.limits());
        y += 7 * mm + chart + kGap * mm;
        // Singular for one valid egg, plural otherwise, zero included.
        paintTitle(painter, geometry, y,
                   points.size() == 1 ? QStringLiteral("HU über dem Eigewicht (1 gültiges Ei)")
                                      : QStringLiteral("HU über dem Eigewicht (%1 gültige Eier)").arg(points.size()));
        SetReportFont(painter, 8);
        PaintHuOverWeight(painter, QRectF(body.left(), y + 7 * mm, body.width(), chart), points, head.limits());
        y += 7 * mm + chart + kGap * mm;
        paintSignatures(painter, geometry, y);
    }

    // Who examined the series and when, and room for whoever releases it.
    void paintSignatures(QPainter &painter, const ReportGeometry &geometry, qreal top) const
    {
        const qreal mm = geometry.mm;
        // Two equal boxes across the body, 10 mm apart.
        const qreal width = (geometry.body.width() - 10 * mm) / 2;
        const auto block = [&](qreal left, const QString &title, const QString &name, const QString &date) {
            black(painter);
            painter.drawRect(QRectF(left, top, width, kSignature * mm));
            SetReportFont(painter, 10, true);
            painter.drawText(QPointF(left + 2 * mm, top + 5.5 * mm), title);
            SetReportFont(painter, 9);
            const QFontMetricsF metrics(painter.font());
            const qreal valueLeft = left + 24 * mm;
            const auto line = [&](qreal baseline, const QString &label, const QString &value) {
                painter.drawText(QPointF(left + 2 * mm, baseline), label);
                // An empty value gets a line to write on instead of text; the signature line is
                // always empty.
                if (value.isEmpty())
                    painter.drawLine(QPointF(valueLeft, baseline + 0.5 * mm),
                                     QPointF(left + width - 3 * mm, baseline + 0.5 * mm));
                else
                    painter.drawText(QPointF(valueLeft, baseline),
                                     metrics.elidedText(value, Qt::ElideRight, left + width - 3 * mm - valueLeft));
            };
            // Baselines at 11, 16 and 22 mm inside the 24 mm box.
            line(top + 11 * mm, QStringLiteral("Name:"), name);
            line(top + 16 * mm, QStringLiteral("Datum:"), date);
            line(top + 22 * mm, QStringLiteral("Unterschrift:"), {});
        };
        // Filled in with the examiner and the day of the last recorded egg; the release box stays
        // blank for handwriting.
        block(geometry.body.left(), QStringLiteral("Geprüft"), head.examiner.simplified(),
              ReportDateText(lastEggDay()));
        block(geometry.body.left() + width + 10 * mm, QStringLiteral("Freigegeben"), {}, {});
    }

    // The statistics at the left, the grades with their shares at the right.
    void paintStatistics(QPainter &painter, const ReportGeometry &geometry, qreal top) const
    {
        const qreal mm = geometry.mm;
        const qreal left = geometry.body.left();
        // The HU figures, looked up by row name through StatisticsValue.
        const QList<StatisticsRow> table = SeriesStatisticsTable(StatisticsOf(eggs, head.limits()), DecimalChar());
        const SeriesMeasures measures = MeasuresOf(eggs);
        // The weight and height tables are built with an empty name. Their lookups below put a
        // space before each row name.
        const QList<StatisticsRow> weight = MeasureStatisticsTable(QString(), measures.weight, DecimalChar());
        const QList<StatisticsRow> height = MeasureStatisticsTable(QString(), measures.height, DecimalChar());
        paintTitle(painter, geometry, top, QStringLiteral("Statistik"));
        // Right-aligns text to end at x. It measures with the painter's current font, so bold
        // headings and regular values are each measured correctly.
        const auto right = [&](qreal x, qreal baseline, const QString &text) {
            painter.drawText(QPointF(x - QFontMetricsF(painter.font()).horizontalAdvance(text), baseline), text);
        };
        // The HU's figures, and beside them those of the weight and the
        // height of the same (valid) eggs.
        const qreal columns[3] = {left + 58 * mm, left + 78 * mm, left + 96 * mm};
        // Starts 8 mm below the top, leaving room for the section title.
        qreal y = top + 8 * mm;
        SetReportFont(painter, 9, true);
        right(columns[0], y + 4 * mm, QStringLiteral("HU"));
        right(columns[1], y + 4 * mm, QStringLiteral("Gewicht (g)"));
        right(columns[2], y + 4 * mm, QStringLiteral("Höhe (mm)"));
        painter.drawLine(QPointF(left, y + 5 * mm), QPointF(columns[2], y + 5 * mm));
        y += 5 * mm;
        SetReportFont(painter, 9);
        const QString count = StatisticsValue(table, QStringLiteral("Anzahl"));
        painter.drawText(QPointF(left, y + 4 * mm), QStringLiteral("Anzahl"));
        // The count stands once, ending at the right edge of the three figure columns.
        right(columns[2], y + 4 * mm, count);
        y += 5 * mm;
        for (const QString &name : {QStringLiteral("Mittelwert"), QStringLiteral("Standardabweichung"),
                                    QStringLiteral("Minimum"), QStringLiteral("Maximum"),
                                    QStringLiteral("Variationskoeffizient (%)")}) {
            painter.drawText(QPointF(left, y + 4 * mm), name);
            right(columns[0], y + 4 * mm, StatisticsValue(table, name));
            right(columns[1], y + 4 * mm, StatisticsValue(weight, QLatin1Char(' ') + name));
            right(columns[2], y + 4 * mm, StatisticsValue(height, QLatin1Char(' ') + name));
            y += 5 * mm;
        }

        // The grades table starts 101 mm from the left, to the right of the three figure columns.
        const qreal grades = left + 101 * mm;
        paintTitle(painter, grades, top, mm, QStringLiteral("Klassen"));
        SetReportFont(painter, 10);
        const GradeLimits limits = head.limits();
        const QString aa = FormatTwoDecimals(limits.AA, DecimalChar());
        const QString a = FormatTwoDecimals(limits.A, DecimalChar());
        const QStringList heading{QStringLiteral("Klasse"), QStringLiteral("HU"), QStringLiteral("Anzahl"),
                                  QStringLiteral("Anteil (%)")};
        // The A row spans from the A limit up to, but excluding, the AA limit. The invalid row has
        // no HU range and no share.
        const QList<QStringList> rows{
            {QStringLiteral("AA"), QStringLiteral("ab %1").arg(aa), StatisticsValue(table, QStringLiteral("AA")),
             StatisticsValue(table, QStringLiteral("AA (%)"))},
            {QStringLiteral("A"), QStringLiteral("%1 bis unter %2").arg(a, aa), StatisticsValue(table, QStringLiteral("A")),
             StatisticsValue(table, QStringLiteral("A (%)"))},
            {QStringLiteral("B"), QStringLiteral("unter %1").arg(a), StatisticsValue(table, QStringLiteral("B")),
             StatisticsValue(table, QStringLiteral("B (%)"))},
            {QStringLiteral("ungültig"), QString(), StatisticsValue(table, QStringLiteral("ungültig")), QString()}};
        // Reset to the statistics' first row, so both tables start level.
        y = top + 8 * mm;
        // Grade and range are left-aligned at 0 and 13 mm; count and share end at 56 and 74 mm.
        const auto row = [&](const QStringList &texts) {
            painter.drawText(QPointF(grades, y + 4 * mm), texts[0]);
            painter.drawText(QPointF(grades + 13 * mm, y + 4 * mm), texts[1]);
            right(grades + 56 * mm, y + 4 * mm, texts[2]);
            right(grades + 74 * mm, y + 4 * mm, texts[3]);
            y += 5 * mm;
        };
        SetReportFont(painter, 9, true);
        row(heading);
        // A rule under the headings, then 1 mm more before the first grade.
        painter.drawLine(QPointF(grades, y + 0.5 * mm), QPointF(grades + 74 * mm, y + 0.5 * mm));
        y += 1 * mm;
        SetReportFont(painter, 9);
        for (const QStringList &texts : rows)
            row(texts);
    }
};

// A 50 mm rule, then word-wrapped text in a 20 mm box, the same 20 mm the Planner reserves for
// this block.
void paintFootnote(QPainter &painter, const ReportGeometry &geometry, qreal top, const GradeLimits &limits)
{
    const qreal mm = geometry.mm;
    black(painter);
    painter.drawLine(QPointF(geometry.body.left(), top), QPointF(geometry.body.left() + 50 * mm, top));
    SetReportFont(painter, 9);
    painter.drawText(QRectF(geometry.body.left(), top + 1.5 * mm, geometry.body.width(), 20 * mm), Qt::TextWordWrap,
                     formulaText() + QStringLiteral(" Klassen: ") + limitsText(limits) + QStringLiteral(". ") +
                         StatisticsRule());
}

} // namespace

void PaintSeriesReport(QPainter &painter, QPagedPaintDevice &device, const SeriesHead &head,
                       const QList<EvaluatedEgg> &eggs, const QList<HistoryEntry> &changes, const LabHead &lab)
{
    // The changes come without their undone steps and are turned into display rows once, for both
    // planning and painting.
    const ReportGeometry geometry = ReportGeometryOf(device);
    const QList<HistoryRow> changeRows = HistoryRows(WithoutUndoneSteps(changes));

    Planner planner(geometry);
    const Summary summary{head, eggs, lab};
    // Placed without a room check, as the first piece of the first page.
    planner.place(Piece{Piece::Kind::Summary, 0, 0, 0, false, false}, summary.height(painter, geometry));
    // The table after the summary only when it fits there whole.
    planner.placeTable(Piece::Kind::Eggs, eggs.size(), std::max<qsizetype>(1, eggs.size()), false);
    planner.placeBlock(Piece::Kind::Footnote, 20 * geometry.mm);
    // The changes section appears only if rows remain; a slice needs room for at least three rows,
    // and its title is repeated on every page.
    if (!changeRows.isEmpty())
        planner.placeTable(Piece::Kind::Changes, changeRows.size(), 3, true);
    const Plan plan = planner.plan();

    // The same date text appears in the head line and, if it is not empty, in the footer text.
    const QString date = ReportDateText(head.date);
    const ReportFrameTexts frame{ReportTitle(lab, QStringLiteral("Messreihe %1").arg(head.name)), date,
                                 date.isEmpty() ? QStringLiteral("Messreihe %1").arg(head.name)
                                                : QStringLiteral("Messreihe %1, %2").arg(head.name, date)};
    for (qsizetype page = 0; page < plan.size(); ++page) {
        // The first page is the device's current page; a new page starts only before each later
        // one.
        if (page > 0)
            NewReportPage(device);
        for (const Piece &piece : plan[page]) {
            switch (piece.kind) {
            case Piece::Kind::Summary:
                summary.paint(painter, geometry);
                break;
            case Piece::Kind::Eggs: {
                // Only the first slice is titled, because eggs do not repeat their title.
                qreal top = piece.top;
                if (piece.titled) {
                    paintTitle(painter, geometry, top, QStringLiteral("Eier"));
                    top += kTitle * geometry.mm;
                }
                QList<QStringList> rows;
                for (qsizetype i = piece.from; i < piece.to; ++i)
                    rows << eggRow(eggs[i]);
                // An empty list plans one piece with from = to = 0; here it becomes the note row.
                if (eggs.isEmpty())
                    rows << QStringList{QStringLiteral("Keine Eier erfasst.")};
                paintTable(painter, geometry, top, kEggColumns, rows);
                break;
            }
            case Piece::Kind::Footnote:
                paintFootnote(painter, geometry, piece.top, head.limits());
                break;
            case Piece::Kind::Changes: {
                paintTitle(painter, geometry, piece.top,
                           piece.continued ? QStringLiteral("Änderungen (Fortsetzung)")
                                           : QStringLiteral("Änderungen"));
                QList<QStringList> rows;
                for (qsizetype i = piece.from; i < piece.to; ++i)
                    rows << changeRow(changeRows[i], changeRows[i].first || i == piece.from);
                // Change slices are always titled, so the table always starts one kTitle below the
                // piece's top.
                paintTable(painter, geometry, piece.top + kTitle * geometry.mm, kChangeColumns, rows);
                break;
            }
            }
        }
        // Painted last on each page, with the 1-based page number and the total from the plan.
        PaintReportFrame(painter, geometry, frame, int(page + 1), int(plan.size()));
    }
}

QByteArray SeriesReportPdf(const SeriesHead &head, const QList<EvaluatedEgg> &eggs, const QList<HistoryEntry> &changes,
                           const LabHead &lab)
{
    // An A4 portrait layout without margins, with the series' name as the document title.
    return PdfBytes(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)), 300,
                    QStringLiteral("Messreihe %1").arg(head.name), [&](QPdfWriter &writer) {
                        QPainter painter;
                        // A painter that cannot begin on the writer ends the export with
                        // EHaughError::pageNotFinished.
                        if (!painter.begin(&writer))
                            throw EHaughError::pageNotFinished();
                        PaintSeriesReport(painter, writer, head, eggs, changes, lab);
                        // Runs after the last page has been painted.
                        FinishPage(painter);
                    });
}
