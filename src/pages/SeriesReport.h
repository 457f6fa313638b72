#pragma once

// The report of one series on paper or in a PDF: the head, the egg table over
// as many pages as it needs with a page number on each, the statistics and
// the histogram, the formula with its constant 7.6 and the grade rule, and,
// when there are any, the changes, one line per changed field (time, user,
// action, Nr, field, before → after) over as many pages as they need.

#include "eggs/Evaluation.h"
#include "eggs/History.h"

#include <QByteArray>

class QPagedPaintDevice;
class QPainter;

// Paints the report on a paged device, starting new pages on it.
void PaintSeriesReport(QPainter &painter, QPagedPaintDevice &device, const SeriesHead &head,
                       const QList<EvaluatedEgg> &eggs, const QList<HistoryEntry> &changes = {});

// The report as a PDF file (A4, portrait). Throws EHaughError.
QByteArray SeriesReportPdf(const SeriesHead &head, const QList<EvaluatedEgg> &eggs,
                           const QList<HistoryEntry> &changes = {});
