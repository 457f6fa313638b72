#pragma once

// The charts of a series, painted on any QPainter, so that the window, the
// print and the PDF report show the same: a histogram of the HU values
// with the grade limits marked, HU against weight, and the histograms of
// several series over each other for their comparison, and the box plots
// of several series on one HU axis.
//
// Each chart fits itself into `area` in the painter's font: axis titles
// with units, ticks with labels on both axes, the grade limits as dashed
// lines named "AA 72", "A 60". Nothing is drawn outside the frame of the
// plot but the labels around it. The painter's pen, brush and clipping are
// left as they were. Each returns the frame of its plot.

#include "Grades.h"
#include "stats/BoxPlot.h"
#include "stats/Histogram.h"

#include <QList>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

// `bins` from BinValues; the limits are drawn as dashed lines.
QRectF PaintHistogram(QPainter &painter, const QRectF &area, const QList<HistogramBin> &bins,
                      const GradeLimits &limits);

// Points of (weight in g, HU). Marks get smaller and translucent as they
// grow many, so that thousands of eggs show where they crowd.
QRectF PaintHuOverWeight(QPainter &painter, const QRectF &area, const QList<QPointF> &points,
                         const GradeLimits &limits);

// One series' bins in a comparison; all of them binned with one width.
struct HistogramCurve {
    QList<HistogramBin> bins;
    GradeLimits limits;
};

// The share of each bin (percent of the series' values) as an outline,
// curve i drawn with ComparisonPen(i), so that series of different sizes
// compare; every distinct limit of the curves is marked.
QRectF PaintHistogramComparison(QPainter &painter, const QRectF &area, const QList<HistogramCurve> &curves);

// The pen of curve `index`: a colour and a dash pattern of its own, so that
// the curves stay apart on a black-and-white print too.
QPen ComparisonPen(int index, qreal width);

// A flock over its life: the mean HU of each sample over the hens' age,
// the spread (± one standard deviation) as a band around it, the target
// curve, the grade limits as named lines, the alarms marked, and an earlier
// flock of the same house laid over it by age.
struct FlockChartPoint {
    qreal age = 0;
    qreal mean = 0;
    qreal deviation = 0;
    bool alarmed = false;
};
struct FlockChart {
    QList<FlockChartPoint> samples; // by age
    QList<QPointF> target;          // the curve's points (age, HU)
    QList<FlockChartPoint> earlier; // an earlier flock, or none
    QString earlierName;
    GradeLimits limits;
};
QRectF PaintFlockChart(QPainter &painter, const QRectF &area, const FlockChart &chart);
// What the chart's line and marks of the current flock, the target, the
// earlier flock and an alarm look like, for a legend.
enum class FlockChartPart { Mean, Band, Target, Earlier, Alarm };
void PaintFlockLegendSample(QPainter &painter, const QRectF &area, FlockChartPart part);

// Box plots of several series, one a row, on one horizontal HU axis: the
// box from the lower to the upper quartile with the median across it, the
// whiskers, the outliers as rings. Each row has its label at the left,
// wrapped over as many lines as it needs, and a count at the right; its
// own grade limits are dashed across it, named above the frame. A comparison
// too long for one page is painted in parts that share one HU range.
struct BoxPlotRow {
    QString label;
    QString count; // "n = 29"
    BoxPlotFigures figures;
    GradeLimits limits;
};
struct HuRange {
    qreal low = 0;
    qreal high = 0;
};
// The range that shows every row's values and limits, with room around them.
HuRange BoxPlotRangeOf(const QList<BoxPlotRow> &rows);
// The height each row takes in a chart `width` wide, in the painter's font.
QList<qreal> BoxPlotRowHeights(const QPainter &painter, qreal width, const QList<BoxPlotRow> &rows);
// The height the chart takes besides its rows: the limits' names and the axis.
qreal BoxPlotFrameHeight(const QPainter &painter);
// Paints the rows in `area`, from its top, on the range given; rows share
// what room the area has beyond their heights.
QRectF PaintBoxPlots(QPainter &painter, const QRectF &area, const QList<BoxPlotRow> &rows, const HuRange &range);
