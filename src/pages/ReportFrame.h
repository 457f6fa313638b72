#pragma once

// What every page of the series reports shares (the report of one series
// and the comparison of several): A4 portrait with its margins, the head
// line at the top, the footer at the bottom, the faces and sizes of text.
//
// The head line names the series and its date; the footer repeats them and
// adds the program with its version and "Seite N von M", in black on every
// page, so that a page sent on alone still says where it belongs.

#include "eggs/Eggs.h"

#include <QRectF>
#include <QString>

class QDate;
class QPagedPaintDevice;
class QPainter;

struct ReportGeometry {
    qreal mm = 1;     // device pixels per millimetre
    QRectF body;      // inside the margins
    QRectF content;   // between the head line and the footer
};

ReportGeometry ReportGeometryOf(const QPagedPaintDevice &device);

// "Haugh 0.2": the program that made the page.
QString ReportProgramText();

// The texts of the head line and the footer, the same on every page.
struct ReportFrameTexts {
    QString title; // the head line's left, e.g. "Messreihe Stall 3"
    QString date;  // the head line's right, e.g. "01.12.2026"
    QString about; // the footer's left, e.g. "Messreihe Stall 3, 01.12.2026"
};

// The head line's left: the lab's name before the title where it has one.
QString ReportTitle(const LabHead &lab, const QString &title);

// Paints the head line and the footer of page `page` of `pages`, in black.
void PaintReportFrame(QPainter &painter, const ReportGeometry &geometry, const ReportFrameTexts &texts, int page,
                      int pages);

// The reports' face (Arial) at a size in points.
void SetReportFont(QPainter &painter, qreal points, bool bold = false);

// Starts the next page; throws EHaughError when the device refuses it.
void NewReportPage(QPagedPaintDevice &device);

// A date as the reports write it, "01.12.2026"; empty for no date.
QString ReportDateText(const QDate &date);
