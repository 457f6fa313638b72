#pragma once

// The report of one series on paper or in a PDF, A4 portrait, to be filed,
// signed and sent on: the first page holds the summary (the lab, the head
// with what was sampled and with what, the statistics of HU, weight and
// height, the grades with their shares, the histogram and HU over weight)
// and the signature block ("Geprüft", "Freigegeben"); the egg
// table follows over as many pages as it needs, its headings on each; then
// the formula with its constant 7.6 and the grade rule, and, when there are
// any, the changes, one line per changed field (time, user, action, Nr,
// field, before → after). Every page has the same head line and footer
// (ReportFrame.h): the series, its date, the program and "Seite N von M".
// The pages are laid out before the first is painted, so that M is known.

#include "eggs/Evaluation.h"
#include "eggs/History.h"

#include <QByteArray>

class QPagedPaintDevice;
class QPainter;

// Paints the report on a paged device, starting new pages on it.
void PaintSeriesReport(QPainter &painter, QPagedPaintDevice &device, const SeriesHead &head,
                       const QList<EvaluatedEgg> &eggs, const QList<HistoryEntry> &changes = {},
                       const LabHead &lab = {});

// The report as a PDF file (A4, portrait). Throws EHaughError.
QByteArray SeriesReportPdf(const SeriesHead &head, const QList<EvaluatedEgg> &eggs,
                           const QList<HistoryEntry> &changes = {}, const LabHead &lab = {});
