#pragma once

// The charts of a series, painted on any QPainter, so that the window, the
// print and the PDF report show the same: a histogram of the HU values
// with the grade limits marked, and HU against weight.

#include "Grades.h"
#include "stats/Histogram.h"

#include <QList>
#include <QPointF>
#include <QRectF>

class QPainter;

// `bins` from BinValues; the limits are drawn as dashed lines.
void PaintHistogram(QPainter &painter, const QRectF &area, const QList<HistogramBin> &bins,
                    const GradeLimits &limits);

// Points of (weight in g, HU).
void PaintHuOverWeight(QPainter &painter, const QRectF &area, const QList<QPointF> &points,
                       const GradeLimits &limits);
