#include "SeriesChart.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The frame of a chart: the plot area inside its labels.
QRectF plotArea(const QPainter &painter, const QRectF &area)
{
    const QFontMetricsF metrics(painter.font());
    const qreal left = metrics.horizontalAdvance(QStringLiteral("000")) + metrics.height() * 0.5;
    const qreal bottom = metrics.height() * 1.4;
    return area.adjusted(left, metrics.height() * 0.5, -metrics.height() * 0.5, -bottom);
}

void paintFrame(QPainter &painter, const QRectF &plot)
{
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(plot);
}

void paintLimit(QPainter &painter, qreal x, const QRectF &plot, const QString &label)
{
    if (x < plot.left() || x > plot.right())
        return;
    QPen dashed(QColor(0x80, 0x00, 0x00), 0, Qt::DashLine);
    painter.setPen(dashed);
    painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    painter.drawText(QPointF(x + 2, plot.top() + QFontMetricsF(painter.font()).ascent()), label);
}

QString number(qreal value)
{
    return QString::number(value, 'f', 0);
}

} // namespace

void PaintHistogram(QPainter &painter, const QRectF &area, const QList<HistogramBin> &bins, const GradeLimits &limits)
{
    const QRectF plot = plotArea(painter, area);
    paintFrame(painter, plot);
    if (bins.isEmpty())
        return;
    const qreal from = qreal(std::min<Extended>(bins.first().from, limits.A - 5));
    const qreal to = qreal(std::max<Extended>(bins.last().to, limits.AA + 5));
    const int most = std::max_element(bins.begin(), bins.end(), [](const auto &a, const auto &b) {
                         return a.count < b.count;
                     })->count;
    const auto xOf = [&](qreal hu) { return plot.left() + (hu - from) / (to - from) * plot.width(); };
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(QColor(0xB0, 0xC4, 0xDE));
    for (const HistogramBin &bin : bins) {
        const qreal height = plot.height() * bin.count / std::max(1, most);
        painter.drawRect(QRectF(QPointF(xOf(qreal(bin.from)), plot.bottom() - height),
                                QPointF(xOf(qreal(bin.to)), plot.bottom())));
    }
    const QFontMetricsF metrics(painter.font());
    painter.setPen(Qt::black);
    for (qreal tick = std::ceil(from / 10) * 10; tick <= to; tick += 10)
        painter.drawText(QPointF(xOf(tick) - metrics.horizontalAdvance(number(tick)) / 2, area.bottom() - metrics.descent()),
                         number(tick));
    painter.drawText(QPointF(area.left(), plot.top() + metrics.ascent()), QString::number(most));
    paintLimit(painter, xOf(qreal(limits.AA)), plot, QStringLiteral("AA"));
    paintLimit(painter, xOf(qreal(limits.A)), plot, QStringLiteral("A"));
}

void PaintHuOverWeight(QPainter &painter, const QRectF &area, const QList<QPointF> &points, const GradeLimits &limits)
{
    const QRectF plot = plotArea(painter, area);
    paintFrame(painter, plot);
    if (points.isEmpty())
        return;
    qreal minWeight = points.first().x(), maxWeight = minWeight;
    qreal minHu = qreal(limits.A) - 10, maxHu = qreal(limits.AA) + 10;
    for (const QPointF &p : points) {
        minWeight = std::min(minWeight, p.x());
        maxWeight = std::max(maxWeight, p.x());
        minHu = std::min(minHu, p.y());
        maxHu = std::max(maxHu, p.y());
    }
    minWeight = std::floor(minWeight) - 1;
    maxWeight = std::ceil(maxWeight) + 1;
    const auto at = [&](qreal weight, qreal hu) {
        return QPointF(plot.left() + (weight - minWeight) / (maxWeight - minWeight) * plot.width(),
                       plot.bottom() - (hu - minHu) / (maxHu - minHu) * plot.height());
    };
    QPen dashed(QColor(0x80, 0x00, 0x00), 0, Qt::DashLine);
    painter.setPen(dashed);
    for (const Extended limit : {limits.AA, limits.A})
        painter.drawLine(at(minWeight, qreal(limit)), at(maxWeight, qreal(limit)));
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(QColor(0x30, 0x50, 0x90));
    const qreal radius = std::max<qreal>(1.5, plot.width() / 250);
    for (const QPointF &p : points)
        painter.drawEllipse(at(p.x(), p.y()), radius, radius);
    const QFontMetricsF metrics(painter.font());
    painter.setPen(Qt::black);
    painter.drawText(QPointF(plot.left(), area.bottom() - metrics.descent()), number(minWeight) + QStringLiteral(" g"));
    const QString heavy = number(maxWeight) + QStringLiteral(" g");
    painter.drawText(QPointF(plot.right() - metrics.horizontalAdvance(heavy), area.bottom() - metrics.descent()), heavy);
    painter.drawText(QPointF(area.left(), plot.top() + metrics.ascent()), number(maxHu));
    painter.drawText(QPointF(area.left(), plot.bottom()), number(minHu));
}
