/*
 * Shows the series window's two Hilfe dialogs: the Haugh-unit formula with its input ranges, the
 * given limits for AA and A at two decimals and the statistics rule, and the about box with the
 * program's version and maker. Both are modal and return once closed.
 */
#include "SeriesHelp.h"

#include "program/ApplicationTitle.h"
#include "program/Maker.h"
#include "numbers/DecimalText.h"
#include "stats/SampleStatistics.h"

#include <QMessageBox>

void ShowFormula(QWidget *parent, const GradeLimits &limits)
{
    // The statistics rule is HTML-escaped because it is placed into rich text, so any angle
    // bracket or ampersand in it shows as typed.
    const QString text =
        QStringLiteral("<p><b>HU = 100 · log<sub>10</sub>(h − 1,7 · w<sup>0,37</sup> + 7,6)</b></p>"
                       "<p>h: Höhe des dicken Eiklars in mm, w: Gewicht des Eies in g. Berechnet für "
                       "30 g ≤ w &lt; 100 g und 1 mm ≤ h ≤ 12 mm; ein HU von 10 oder weniger gilt als ungültig.</p>"
                       "<p>Klassen dieser Messreihe: AA ab %1, A ab %2, B darunter.</p><p>%3</p>")
            .arg(FormatFixed(limits.AA, 2), FormatFixed(limits.A, 2), StatisticsRule().toHtmlEscaped());
    QMessageBox box(QMessageBox::Information, QStringLiteral("Formel und Klassengrenzen"), text, QMessageBox::Ok,
                    parent);
    // Set explicitly so the bold, subscript and superscript tags render rather than being left to
    // QMessageBox's automatic detection.
    box.setTextFormat(Qt::RichText);
    box.exec();
}

void ShowAbout(QWidget *parent)
{
    QMessageBox::about(parent, QStringLiteral("Über Haugh"),
                       QStringLiteral("<p><b>Haugh %1</b></p><p>Haugh-Einheiten für Labore der Eiqualität: "
                                      "Rechner, HU-Tabelle und Messreihen.</p><p>%2<br>%3</p>")
                           .arg(HaughVersion(), Maker().name, Maker().web.toLower()));
}
