#include "SeriesComparison.h"

#include "HaughError.h"
#include "PdfBytes.h"
#include "ReportFrame.h"
#include "SeriesChart.h"
#include "TablePage.h"
#include "numbers/DecimalText.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>

namespace {

// The dates the series span: "01.11.2026 – 01.12.2026", or the one date.
QString datesText(const QList<ComparedSeries> &series)
{
    QDate first, last;
    for (const ComparedSeries &one : series) {
        if (!one.head.date.isValid())
            continue;
        if (!first.isValid() || one.head.date < first)
            first = one.head.date;
        if (!last.isValid() || one.head.date > last)
            last = one.head.date;
    }
    if (first == last)
        return ReportDateText(first);
    return ReportDateText(first) + QStringLiteral(" – ") + ReportDateText(last);
}

// A short stretch of curve i's line, as the chart draws it.
void paintLineSample(QPainter &painter, const QPointF &from, qreal length, int index, qreal width)
{
    painter.save();
    painter.setPen(ComparisonPen(index, width));
    painter.drawLine(from, from + QPointF(length, 0));
    painter.restore();
}

} // namespace

void PaintSeriesComparison(QPainter &painter, QPagedPaintDevice &device, const QList<ComparedSeries> &series)
{
    const ReportGeometry geometry = ReportGeometryOf(device);
    const qreal mm = geometry.mm;
    const QRectF &body = geometry.body;
    const int count = int(series.size());
    QStringList names;
    for (const ComparedSeries &one : series)
        names << one.head.name;
    const QString dates = datesText(series);
    const QString title = count == 1 ? QStringLiteral("Vergleich von 1 Messreihe")
                                     : QStringLiteral("Vergleich von %1 Messreihen").arg(count);
    const ReportFrameTexts frame{title, dates,
                                 QStringLiteral("Vergleich: %1").arg(names.join(QStringLiteral(", ")))};

    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    qreal y = geometry.content.top();
    SetReportFont(painter, 15, true);
    painter.drawText(QPointF(body.left(), y + QFontMetricsF(painter.font()).ascent()),
                     QStringLiteral("Vergleich der Messreihen"));
    y += 11 * mm;

    // The table: one row a figure, one column a series, under a sample of its line.
    const qreal labelWidth = 46 * mm;
    const qreal columnWidth = (body.width() - labelWidth) / std::max(1, count);
    const qreal points = count <= 5 ? 9 : count <= 8 ? 8 : 7;
    const qreal row = points * 0.55 * mm;
    const qreal lineWidth = 0.5 * mm;
    // The counts as two plain numbers, which fit a narrow column.
    QList<QList<StatisticsRow>> tables;
    for (const ComparedSeries &one : series) {
        const SampleStatistics statistics = StatisticsOf(one.eggs, one.head.limits());
        tables << StatisticsTable(statistics, DecimalChar());
        tables.last().append({QStringLiteral("Eier"), QString::number(one.eggs.size())});
    }
    const auto cell = [&](qreal x, qreal top, qreal width, const QString &text, bool right) {
        const QFontMetricsF metrics(painter.font());
        const QString shown = metrics.elidedText(text, Qt::ElideRight, width - 2 * mm);
        const qreal left = right ? x + width - 1.5 * mm - metrics.horizontalAdvance(shown) : x + 0.5 * mm;
        painter.drawText(QPointF(left, top + (row + metrics.ascent() - metrics.descent()) / 2), shown);
    };
    const qreal sample = std::min(columnWidth - 3 * mm, 14 * mm);
    for (int c = 0; c < count; ++c)
        paintLineSample(painter,
                        QPointF(body.left() + labelWidth + (c + 1) * columnWidth - 1.5 * mm - sample, y + 1.5 * mm),
                        sample, c, lineWidth);
    y += 3 * mm;
    SetReportFont(painter, points, true);
    cell(body.left(), y, labelWidth, QStringLiteral("Messreihe"), false);
    for (int c = 0; c < count; ++c)
        cell(body.left() + labelWidth + c * columnWidth, y, columnWidth, series[c].head.name, true);
    y += row;
    painter.drawLine(QPointF(body.left(), y), QPointF(body.right(), y));
    SetReportFont(painter, points);
    const auto headRow = [&](const QString &name, const auto &valueOfSeries) {
        cell(body.left(), y, labelWidth, name, false);
        for (int c = 0; c < count; ++c)
            cell(body.left() + labelWidth + c * columnWidth, y, columnWidth, valueOfSeries(series[c]), true);
        y += row;
    };
    headRow(QStringLiteral("Datum"), [](const ComparedSeries &one) { return ReportDateText(one.head.date); });
    headRow(QStringLiteral("Herde/Stall"), [](const ComparedSeries &one) { return one.head.flock; });
    headRow(QStringLiteral("Prüfer"), [](const ComparedSeries &one) { return one.head.examiner; });
    headRow(QStringLiteral("Klassengrenzen AA / A"), [](const ComparedSeries &one) {
        return FormatTwoDecimals(one.head.limits().AA, DecimalChar()) + QStringLiteral(" / ") +
               FormatTwoDecimals(one.head.limits().A, DecimalChar());
    });
    painter.drawLine(QPointF(body.left(), y), QPointF(body.right(), y));
    int shaded = 0;
    for (const QString &name :
         {QStringLiteral("Eier"), QStringLiteral("Anzahl"), QStringLiteral("Mittelwert"),
          QStringLiteral("Standardabweichung"), QStringLiteral("Variationskoeffizient (%)"), QStringLiteral("Minimum"),
          QStringLiteral("Maximum"), QStringLiteral("AA (%)"), QStringLiteral("A (%)"), QStringLiteral("B (%)")}) {
        if (shaded++ % 2 == 1)
            painter.fillRect(QRectF(body.left(), y, body.width(), row), QColor(0xF0, 0xF0, 0xF0));
        cell(body.left(), y, labelWidth, name == QStringLiteral("Anzahl") ? QStringLiteral("davon gültig") : name,
             false);
        for (int c = 0; c < count; ++c)
            cell(body.left() + labelWidth + c * columnWidth, y, columnWidth, StatisticsValue(tables[c], name), true);
        y += row;
    }
    y += 6 * mm;

    // The histograms, binned alike, so that their bars stand on the same edges.
    QList<Extended> all;
    QList<QList<Extended>> values;
    for (const ComparedSeries &one : series) {
        values << PointsOf(one.eggs).values;
        all << values.last();
    }
    const Extended width = HistogramBinWidth(all);
    SetReportFont(painter, 11, true);
    painter.drawText(QPointF(body.left(), y + 5.5 * mm),
                     QStringLiteral("Verteilung der HU (Anteile je %1 HU)").arg(double(width)));
    y += 8 * mm;
    QList<HistogramCurve> curves;
    for (int c = 0; c < count; ++c)
        curves << HistogramCurve{BinValues(values[c], width), series[c].head.limits()};
    // The legend under the chart: one series a line, two when they are many.
    const int legendColumns = count <= 4 ? 1 : 2;
    const int legendLines = (count + legendColumns - 1) / legendColumns;
    const qreal legendHeight = legendLines * 5 * mm + 3 * mm;
    const qreal chartHeight = std::max<qreal>(40 * mm, geometry.content.bottom() - y - legendHeight);
    SetReportFont(painter, 8);
    const QRectF chart(body.left(), y, body.width(), chartHeight);
    PaintHistogramComparison(painter, chart, curves);
    y = chart.bottom() + 3 * mm;

    SetReportFont(painter, 9);
    painter.setPen(QPen(Qt::black, 0));
    const QFontMetricsF metrics(painter.font());
    for (int c = 0; c < count; ++c) {
        const qreal x = body.left() + (c % legendColumns) * body.width() / legendColumns;
        const qreal top = y + (c / legendColumns) * 5 * mm;
        paintLineSample(painter, QPointF(x, top + 2.5 * mm), 12 * mm, c, lineWidth);
        const ComparedSeries &one = series[c];
        const QString date = ReportDateText(one.head.date);
        const QString text = QStringLiteral("%1%2 (%3)")
                                 .arg(one.head.name, date.isEmpty() ? QString() : QStringLiteral(", ") + date,
                                      EggCountText(one.eggs.size(), values[c].size()));
        painter.drawText(QPointF(x + 14 * mm, top + 2.5 * mm + (metrics.ascent() - metrics.descent()) / 2),
                         metrics.elidedText(text, Qt::ElideRight, body.width() / legendColumns - 16 * mm));
    }
    PaintReportFrame(painter, geometry, frame, 1, 1);
}

QByteArray SeriesComparisonPdf(const QList<ComparedSeries> &series)
{
    return PdfBytes(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)), 300,
                    QStringLiteral("Vergleich der Messreihen"), [&](QPdfWriter &writer) {
                        QPainter painter;
                        if (!painter.begin(&writer))
                            throw EHaughError::pageNotFinished();
                        PaintSeriesComparison(painter, writer, series);
                        FinishPage(painter);
                    });
}
