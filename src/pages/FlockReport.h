#pragma once

// The report of a flock over its life, on paper or in a PDF, A4 portrait,
// in the look of the series report: page 1 holds the flock, its target
// curve, the alarm limits, the chart and the alarms; the table of samples
// follows over as many pages as it needs, its headings on each. Every page
// has the head line and the footer ("Seite N von M").

#include "SeriesChart.h"
#include "eggs/Eggs.h"
#include "flock/Flock.h"

#include <QByteArray>

class QPagedPaintDevice;
class QPainter;

struct FlockReportContent {
    QString flock;
    QString curveName; // empty: none
    AlarmLimits limits;
    QList<FlockRow> rows; // by age
    FlockChart chart;
    LabHead lab; // named in every page's head line
};

// The chart of the rows (those with an age and a mean), the curve's points
// and an earlier flock's rows, by the grade limits of the latest sample.
FlockChart FlockChartOf(const QList<FlockRow> &rows, const TargetCurve *curve, const QList<FlockRow> &earlier = {},
                        const QString &earlierName = {});

void PaintFlockReport(QPainter &painter, QPagedPaintDevice &device, const FlockReportContent &content);
// The report as a PDF file. Throws EHaughError.
QByteArray FlockReportPdf(const FlockReportContent &content);
