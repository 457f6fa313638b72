#pragma once

// The report of one series on paper or in a PDF: the head, the egg table over
// as many pages as it needs with a page number on each, the statistics and
// the histogram, and the formula with its constant 7.6.

#include "eggs/Evaluation.h"

#include <QByteArray>

class QPagedPaintDevice;
class QPainter;

// Paints the report on a paged device, starting new pages on it.
void PaintSeriesReport(QPainter &painter, QPagedPaintDevice &device, const SeriesHead &head,
                       const QList<EvaluatedEgg> &eggs);

// The report as a PDF file (A4, portrait). Throws EHaughError.
QByteArray SeriesReportPdf(const SeriesHead &head, const QList<EvaluatedEgg> &eggs);
