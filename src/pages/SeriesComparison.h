#pragma once

// Several series on one A4 page, for a quality manager to set flocks or
// days side by side: their heads and statistics in columns, one series a
// column, and their histograms over each other as shares of their eggs,
// each in a colour and a line pattern of its own that the legend names.
// The page has the reports' head line and footer.

#include "eggs/Evaluation.h"

#include <QByteArray>
#include <QList>

class QPagedPaintDevice;
class QPainter;

struct ComparedSeries {
    SeriesHead head;
    QList<EvaluatedEgg> eggs;
};

// Paints the comparison on the device's current page. Made for up to
// about eight series; more still fit, in narrower columns.
void PaintSeriesComparison(QPainter &painter, QPagedPaintDevice &device, const QList<ComparedSeries> &series);

// The comparison as a PDF file (A4, portrait). Throws EHaughError.
QByteArray SeriesComparisonPdf(const QList<ComparedSeries> &series);
