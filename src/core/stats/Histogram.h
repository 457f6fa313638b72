#pragma once

// Binning HU values for the series chart: bins of a fixed width aligned to
// its multiples ([40, 45), [45, 50), ...), from the bin of the smallest
// value to that of the largest. Pure, so that it is tested as a table and
// drawn the same on screen, in print and in PDF.

#include "Extended.h"
#include "Grades.h"

#include <QList>

struct HistogramBin {
    Extended from = 0; // inclusive
    Extended to = 0;   // exclusive
    int count = 0;

    friend bool operator==(const HistogramBin &, const HistogramBin &) = default;
};

// The width a reader expects of the bins of these values: the narrowest of
// 2, 5 and 10 HU that gives at most max(10, √n) bins, else 10 HU. A few
// eggs get wide bins with something in them, thousands fine ones.
Extended HistogramBinWidth(const QList<Extended> &values);

// No bins for no values; width must be positive. Each value is placed by
// the HU as shown (two decimals), as its grade is.
QList<HistogramBin> BinValues(const QList<Extended> &values, Extended width);
// With the width HistogramBinWidth chooses.
QList<HistogramBin> BinValues(const QList<Extended> &values);

// The bins a series' chart shows: the grade limits are bin edges, so that
// no bin holds eggs of two grades. The distance between the limits is cut
// into as many equal bins as comes nearest the width HistogramBinWidth
// chooses (72 and 60: 2, 6 or 12 HU), and the bins start from limit A.
// Limits closer than half that width keep it, with only A as an edge.
Extended GradeAlignedBinWidth(const QList<Extended> &values, const GradeLimits &limits);
QList<HistogramBin> GradeAlignedBins(const QList<Extended> &values, const GradeLimits &limits);
