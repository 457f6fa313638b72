#pragma once

// Several series side by side on A4 pages, for a quality manager to set
// flocks or days against each other, readable at any number of them: the
// series in order of date, oldest first, each named in full (wrapped over
// lines, never cut); their statistics in one column each while a few fit
// the page's width, else in one row each; then a box plot of each series'
// valid HU on one shared axis with the grade limits, over as many pages as
// the series need. The table's figures are those of the statistics export
// (ComparisonStatistics). Every page has the reports' head line and footer
// with "Seite N von M"; the pages are laid out before the first is painted.

#include "eggs/ComparedSeries.h"

#include <QByteArray>
#include <QList>

class QPagedPaintDevice;
class QPainter;

// Paints the comparison from the device's current page on, starting new
// pages on it.
void PaintSeriesComparison(QPainter &painter, QPagedPaintDevice &device, const QList<ComparedSeries> &series,
                           const LabHead &lab = {});

// The comparison as a PDF file (A4, portrait). Throws EHaughError.
QByteArray SeriesComparisonPdf(const QList<ComparedSeries> &series, const LabHead &lab = {});
