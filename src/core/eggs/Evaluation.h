#pragma once

// Stored eggs evaluated: the one place where the texts typed become an HU
// and a grade. The series window, the export, the report, the store's list
// and the command line all show what this gives.
//
// A measurement is read by the strict rule (Measurement.h); an egg whose
// text breaks it is "ungültig", has no grade and counts among the invalid
// eggs, as does one outside the calculator's ranges.

#include "eggs/Eggs.h"
#include "stats/SampleStatistics.h"

#include <QList>
#include <QPointF>

// One egg as shown: its texts, the HU as the calculator shows it ("86,00"
// or "ungültig"), the grade, and the unrounded HU when it has one.
struct EvaluatedEgg {
    EggRecord egg;
    QString hu;
    QString grade;
    bool valid = false;
    Extended value = 0;  // the unrounded HU
    Extended weight = 0; // the weight read
    Extended height = 0; // the albumen height read
    QString reason;      // why it has no HU ("Gewicht außerhalb 30 bis unter 100 g"); empty when valid
};

EvaluatedEgg EvaluateEgg(const EggRecord &egg, const GradeLimits &limits);
QList<EvaluatedEgg> EvaluateEggs(const QList<EggRecord> &eggs, const GradeLimits &limits);
SampleStatistics StatisticsOf(const QList<EvaluatedEgg> &eggs, const GradeLimits &limits);

// The weights and albumen heights of the valid eggs, those the HU's
// statistics count.
struct SeriesMeasures {
    MeasureStatistics weight;
    MeasureStatistics height;
};
SeriesMeasures MeasuresOf(const QList<EvaluatedEgg> &eggs);
// "62,35 ± 3,10 (58,00 bis 66,00)": mean ± SD (minimum to maximum); empty without eggs.
QString MeasureSummaryText(const MeasureStatistics &statistics, const QString &separator);

// A weight or height that can be read but lies outside the formula's
// range, as the entry row asks about it before storing: "Eiklarhöhe 625 mm
// außerhalb 1 bis 12 mm"; no text when both lie inside or either cannot be
// read.
struct RangeProblem {
    QString text;
    bool weight = false; // the weight's, else the height's
};
RangeProblem OutsideRange(const QString &weight, const QString &height);

// What a series' charts show: the HU of each valid egg, and each valid egg
// as a point of weight (x) and HU (y), in the order of the eggs.
struct SeriesPoints {
    QList<Extended> values;
    QList<QPointF> points;
};
SeriesPoints PointsOf(const QList<EvaluatedEgg> &eggs);

// The HU of two stored texts when it is valid, else nothing.
std::optional<Extended> ValidHaughUnit(const QString &weight, const QString &height);
