/*
 * Builds the flock report and paints it onto a paged device. FlockChartOf turns the rows, a target
 * curve and an earlier flock's rows into chart points. PaintFlockReport reads the rows in the
 * order given and fills page 1 with the title, fields, legend, chart and as many alarms as fit,
 * then spreads the rows over table pages of fixed-height rows. The page count is worked out before
 * anything is painted, so every footer can give the total. FlockReportPdf runs the painting into
 * an in-memory A4 PDF at 300 dpi.
 */
#include "FlockReport.h"

#include "HaughError.h"
#include "PdfBytes.h"
#include "ReportFrame.h"
#include "TablePage.h"
#include "eggs/Measurement.h"
#include "numbers/DecimalText.h"
#include "stats/SampleStatistics.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

namespace {

// Heights in millimetres.
constexpr qreal kRow = 5;
constexpr qreal kHeading = 9; // two lines
constexpr qreal kChart = 105;

// The columns' shares of the width; numbers stand right. The headings as
// the table's, broken where a column is narrow.
const qreal kShares[] = {0.075, 0.085, 0.12, 0.065, 0.07, 0.1, 0.055, 0.05, 0.05, 0.07, 0.07, 0.16};
// The twelve headings match kShares by index; without a target curve paintRow lays out only the
// first nine, so the three that need a curve must stay last.
const char *const kHeadings[] = {"Alter\n(Wochen)", "Datum",    "Messreihe", "Anzahl", "Mittel-\nwert",
                                 "Standard-\nabweichung", "AA (%)", "A (%)", "B (%)", "Sollwert",
                                 "Abwei-\nchung", "Alarm"};

// A plain function giving ReportDateText's result, passed to FlockRowTexts as the way a row writes
// its date.
QString reportDate(const QDate &date)
{
    return ReportDateText(date);
}

void black(QPainter &painter)
{
    // A pen of width 0 is Qt's cosmetic pen, one device pixel wide at any resolution; clearing the
    // brush keeps later shapes unfilled.
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
}

// Each column's width is its share divided by the sum of the shares in use, so the columns always
// fill the body width. With a curve the 12 shares sum to 0.97, and on the 175 mm A4 body the date
// column is 175 × 0.085 / 0.97 ≈ 15.3 mm wide. Without a curve only 9 columns (sum 0.67) are laid
// out. Texts beyond the column count are ignored, and a shorter list leaves the last columns
// empty.
void paintRow(QPainter &painter, const ReportGeometry &geometry, qreal top, qreal height, const QStringList &texts,
              bool withCurve)
{
    const QFontMetricsF metrics(painter.font());
    const qreal mm = geometry.mm;
    const int columns = withCurve ? 12 : 9;
    qreal total = 0;
    for (int c = 0; c < columns; ++c)
        total += kShares[c];
    qreal x = geometry.body.left();
    for (int c = 0; c < columns && c < texts.size(); ++c) {
        const qreal width = geometry.body.width() * kShares[c] / total;
        // Columns 1, 2 and 11 are left-aligned 0.5 mm in; every other column holds a number and is
        // right-aligned 1.5 mm short of its right edge.
        const bool text = c == 1 || c == 2 || c == 11;
        // Headings break over two lines; a cell that is still too long is
        // cut, which only a long series name is.
        QStringList lines = texts[c].split(u'\n');
        for (QString &line : lines)
            line = metrics.elidedText(line, Qt::ElideRight, width - 1.5 * mm);
        // Centres the block of lines vertically. The first baseline is top + (height − lines ×
        // line height) / 2 + ascent, and each further line sits one line height lower.
        const qreal first = top + (height - metrics.height() * qreal(lines.size())) / 2 + metrics.ascent();
        for (qsizetype l = 0; l < lines.size(); ++l) {
            const qreal left =
                text ? x + (c > 0 ? 0.5 * mm : 0) : x + width - 1.5 * mm - metrics.horizontalAdvance(lines[l]);
            painter.drawText(QPointF(left, first + metrics.height() * qreal(l)), lines[l]);
        }
        x += width;
    }
}

} // namespace

// Only rows with both an age and a mean become points, so the chart can have fewer samples than
// there are rows. A curve point is kept only when both of its values read. The grade limits are
// taken from the last row, which is the latest when the rows come by age; with no rows the limits
// stay as FlockChart sets them.
FlockChart FlockChartOf(const QList<FlockRow> &rows, const TargetCurve *curve, const QList<FlockRow> &earlier,
                        const QString &earlierName)
{
    const auto points = [](const QList<FlockRow> &from) {
        QList<FlockChartPoint> list;
        for (const FlockRow &row : from) {
            if (const std::optional<Extended> age = row.sample.age(); age && row.sample.mean)
                list.append({qreal(*age), qreal(*row.sample.mean), qreal(row.sample.deviation), row.alarmed()});
        }
        return list;
    };
    FlockChart chart;
    chart.samples = points(rows);
    chart.earlier = points(earlier);
    chart.earlierName = earlierName;
    if (curve) {
        for (const CurvePoint &point : curve->points) {
            const std::optional<Extended> age = ReadAge(point.age);
            const std::optional<Extended> hu = ReadAge(point.hu);
            if (age && hu)
                chart.target.append(QPointF(qreal(*age), qreal(*hu)));
        }
    }
    if (!rows.isEmpty())
        chart.limits = rows.last().sample.limits;
    return chart;
}

// The painter must already be begun on the device. Page 1 is painted first, then each table page
// is started through NewReportPage. Each page's frame is painted after its content.
void PaintFlockReport(QPainter &painter, QPagedPaintDevice &device, const FlockReportContent &content)
{
    const ReportGeometry geometry = ReportGeometryOf(device);
    const qreal mm = geometry.mm;
    const QRectF &body = geometry.body;
    // Whether a curve is named decides the table's 12 or 9 columns and the "Sollkurve" field; the
    // chart's legend goes by whether the chart holds target points.
    const bool withCurve = !content.curveName.isEmpty();
    // The alarmed rows are collected once and feed the legend entry, the heading's count and the
    // list on page 1.
    QList<FlockRow> alarms;
    for (const FlockRow &row : content.rows) {
        if (row.alarmed())
            alarms << row;
    }
    // Page 1 is the summary; the table's rows fill the pages after it.
    const qreal tableRoom = geometry.content.height() - kHeading * mm - 8 * mm;
    // Rows per page, never fewer than one. On A4 the content is 297 − 24 − 21 = 252 mm; less 9 and
    // 8 mm that leaves 235 mm, which holds 47 rows of 5 mm.
    const qsizetype perPage = std::max<qsizetype>(1, qsizetype(tableRoom / (kRow * mm)));
    const qsizetype rows = std::max<qsizetype>(1, content.rows.size());
    // Page 1 plus the table pages, rounded up. Rows count as at least one, so a flock without
    // samples still gets a table page with its note. For example, 100 rows at 47 per page give 1 +
    // 3 = 4 pages.
    const int pages = int(1 + (rows + perPage - 1) / perPage);
    // Starts invalid; with no rows it stays so, and the head line's date is then empty.
    QDate latest;
    for (const FlockRow &row : content.rows)
        latest = std::max(latest, row.sample.date);
    // Built once, because the head line and footer read the same on every page.
    const ReportFrameTexts frame{ReportTitle(content.lab, QStringLiteral("Herde %1").arg(content.flock)), ReportDateText(latest),
                                 QStringLiteral("Verlauf der Herde %1").arg(content.flock)};

    // Page 1.
    qreal y = geometry.content.top();
    black(painter);
    SetReportFont(painter, 15, true);
    const QFontMetricsF titleMetrics(painter.font());
    painter.drawText(QPointF(body.left(), y + titleMetrics.ascent()),
                     titleMetrics.elidedText(QStringLiteral("Verlauf der Herde: %1").arg(content.flock),
                                             Qt::ElideRight, body.width()));
    y += 10 * mm;
    SetReportFont(painter, 10);
    // One separator for the limits on page 1, the alarm texts and the table, so all numbers use
    // the same decimal sign.
    const QString separator = DecimalChar();
    QStringList aged;
    // Only rows with a readable age count. The first and last of these give the range, which is
    // "from–to" when the rows come by age.
    for (const FlockRow &row : content.rows) {
        if (row.sample.age())
            aged << row.sample.ageWeeks.trimmed();
    }
    const QString ages = aged.isEmpty()        ? QString()
                         : aged.size() == 1 ? aged.first()
                                            : QStringLiteral("%1 bis %2").arg(aged.first(), aged.last());
    const QList<std::pair<QString, QString>> fields{
        {QStringLiteral("Proben"), QString::number(content.rows.size())},
        {QStringLiteral("Alter (Wochen)"), ages},
        {QStringLiteral("Sollkurve"), withCurve ? content.curveName : QStringLiteral("keine")},
        {QStringLiteral("Alarm"),
         QStringLiteral("„unter Soll“ mehr als %1 HU unter der Sollkurve, „Abfall“ mehr als %2 HU unter der "
                        "vorigen Probe")
             .arg(FormatTwoDecimals(content.limits.belowTarget, separator),
                  FormatTwoDecimals(content.limits.fall, separator))}};
    const QFontMetricsF metrics(painter.font());
    // Each name stands at the left and its value wraps in a column 35 mm in. y advances by the
    // wrapped height plus 1 mm, and by at least 5 mm, so a long alarm text pushes the fields below
    // it down.
    for (const auto &[name, value] : fields) {
        painter.drawText(QPointF(body.left(), y + 4 * mm), name + u':');
        const QRectF room(body.left() + 35 * mm, y, body.width() - 35 * mm, 10 * mm);
        const QRectF used = metrics.boundingRect(room, Qt::TextWordWrap, value);
        // Shifts the value's box so that its first baseline meets the name's baseline at y + 4 mm.
        painter.drawText(room.adjusted(0, 4 * mm - metrics.ascent(), 0, 0), Qt::TextWordWrap, value);
        y += std::max(5 * mm, used.height() + 1 * mm);
    }
    y += 4 * mm;
    SetReportFont(painter, 11, true);
    painter.drawText(QPointF(body.left(), y + 5.5 * mm), QStringLiteral("Mittelwert der HU über dem Alter"));
    y += 8 * mm;
    // The legend: what each line is.
    SetReportFont(painter, 8);
    {
        const QFontMetricsF small(painter.font());
        qreal x = body.left();
        QList<std::pair<FlockChartPart, QString>> legend{{FlockChartPart::Mean, QStringLiteral("Mittelwert")},
                                                         {FlockChartPart::Band, QStringLiteral("± 1 Standardabweichung")}};
        if (!content.chart.target.isEmpty())
            legend.append({FlockChartPart::Target, QStringLiteral("Sollkurve %1").arg(content.curveName)});
        if (!content.chart.earlier.isEmpty())
            legend.append({FlockChartPart::Earlier, content.chart.earlierName});
        if (!alarms.isEmpty())
            legend.append({FlockChartPart::Alarm, QStringLiteral("Alarm")});
        for (const auto &[part, text] : legend) {
            PaintFlockLegendSample(painter, QRectF(x, y, 8 * mm, 4 * mm), part);
            black(painter);
            // Centres the text vertically on the middle of its 4 mm sample.
            painter.drawText(QPointF(x + 9.5 * mm, y + 2 * mm + (small.ascent() - small.descent()) / 2), text);
            x += 9.5 * mm + small.horizontalAdvance(text) + 5 * mm;
        }
        y += 6 * mm;
    }
    SetReportFont(painter, 8);
    // The chart is painted in the 8 pt font, because PaintFlockChart sizes its ticks, labels,
    // marks and line widths from the painter's font.
    PaintFlockChart(painter, QRectF(body.left(), y, body.width(), kChart * mm), content.chart);
    y += kChart * mm + 5 * mm;
    black(painter);
    SetReportFont(painter, 11, true);
    painter.drawText(QPointF(body.left(), y + 5.5 * mm),
                     alarms.isEmpty() ? QStringLiteral("Keine Alarme") : QStringLiteral("Alarme (%1)").arg(alarms.size()));
    y += 8 * mm;
    SetReportFont(painter, 9);
    const QFontMetricsF alarmMetrics(painter.font());
    // Each alarm whole, wrapped, as many as the page holds; the table has them all.
    const qreal last = geometry.content.bottom() - alarmMetrics.height() * 1.5;
    for (qsizetype i = 0; i < alarms.size(); ++i) {
        const FlockRow &row = alarms[i];
        const QString text = QStringLiteral("%1 Wochen, %2, %3: %4")
                                 .arg(row.sample.ageWeeks.trimmed(), ReportDateText(row.sample.date), row.sample.name,
                                      AlarmMessage(row, separator).section(QStringLiteral(": "), 1));
        const QRectF room(body.left(), y, body.width(), geometry.content.bottom() - y);
        const QRectF needed = alarmMetrics.boundingRect(room, Qt::TextWordWrap, text);
        // An alarm that would pass `last` is not drawn; the note counts it and all alarms after
        // it. With 7 alarms and room for 4, i is 4 and the note says "3 weitere".
        if (y + needed.height() > last) {
            painter.drawText(QPointF(body.left(), y + alarmMetrics.ascent()),
                             QStringLiteral("… und %1 weitere, in der Tabelle der Proben").arg(alarms.size() - i));
            break;
        }
        painter.drawText(room, Qt::TextWordWrap, text);
        y += needed.height() + 1 * mm;
    }
    // The frame is painted after the page's content, so the head line and footer lie on top of it.
    PaintReportFrame(painter, geometry, frame, 1, pages);

    // The table.
    for (int page = 2; page <= pages; ++page) {
        // Starts each table page; throws if the device refuses a new page.
        NewReportPage(device);
        qreal top = geometry.content.top();
        black(painter);
        SetReportFont(painter, 11, true);
        painter.drawText(QPointF(body.left(), top + 5.5 * mm),
                         page == 2 ? QStringLiteral("Proben") : QStringLiteral("Proben (Fortsetzung)"));
        top += 8 * mm;
        SetReportFont(painter, 7.5, true);
        QStringList headings;
        for (const char *heading : kHeadings)
            headings << QString::fromUtf8(heading);
        paintRow(painter, geometry, top, kHeading * mm, headings, withCurve);
        top += kHeading * mm;
        painter.drawLine(QPointF(body.left(), top), QPointF(body.right(), top));
        SetReportFont(painter, 7.5);
        // The slice of rows for this page: page 2 starts at row 0, page 3 at perPage, and the last
        // page stops at the row count.
        const qsizetype from = (page - 2) * perPage;
        const qsizetype to = std::min<qsizetype>(content.rows.size(), from + perPage);
        // With no rows, from and to are both 0, so only the note is drawn.
        if (content.rows.isEmpty())
            painter.drawText(QPointF(body.left(), top + 3.5 * mm), QStringLiteral("Keine Proben."));
        for (qsizetype i = from; i < to; ++i) {
            // Every second row of a page is shaded, counted from the page's own first row. The
            // fill comes before the text so that the text lies on it.
            if ((i - from) % 2 == 1)
                painter.fillRect(QRectF(body.left(), top, body.width(), kRow * mm), QColor(0xF0, 0xF0, 0xF0));
            const FlockRow &row = content.rows[i];
            // Alarmed rows are drawn in red. The pen is set for every row because paintRow draws
            // with the current pen.
            painter.setPen(row.alarmed() ? QColor(0xB0, 0x00, 0x00) : QColor(Qt::black));
            paintRow(painter, geometry, top, kRow * mm, FlockRowTexts(row, withCurve, separator, reportDate), withCurve);
            top += kRow * mm;
        }
        PaintReportFrame(painter, geometry, frame, page, pages);
    }
}

// The page margins are zero because ReportGeometryOf sets all margins itself from the full A4
// sheet. A painter that cannot begin on the writer throws before anything is drawn.
QByteArray FlockReportPdf(const FlockReportContent &content)
{
    return PdfBytes(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)), 300,
                    QStringLiteral("Herde %1").arg(content.flock), [&](QPdfWriter &writer) {
                        QPainter painter;
                        if (!painter.begin(&writer))
                            throw EHaughError::pageNotFinished();
                        PaintFlockReport(painter, writer, content);
                        FinishPage(painter);
                    });
}
