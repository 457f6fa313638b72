#pragma once

// The figures of a box plot of HU values: the median, the quartiles, the
// whiskers and the outliers, so that series of any size are set side by
// side by where their eggs lie rather than by a mean alone.
//
// Quartiles are interpolated between the sorted values (position
// (n - 1) · p from 0), as spreadsheets' QUARTILE.INC and R's default do, so
// that a lab checking a figure by hand gets the same. The whiskers reach
// the most extreme values within 1.5 interquartile ranges of the box;
// values beyond are outliers. Every value counts as shown (StatisticsRule).

#include "Extended.h"

#include <QList>

struct BoxPlotFigures {
    qsizetype count = 0; // the values counted; the rest is 0 without any
    Extended lowerQuartile = 0;
    Extended median = 0;
    Extended upperQuartile = 0;
    Extended lowerWhisker = 0; // the lowest value that is no outlier
    Extended upperWhisker = 0; // the highest
    QList<Extended> outliers;  // ascending

    friend bool operator==(const BoxPlotFigures &, const BoxPlotFigures &) = default;
};

// The figures of the valid HU values given, in any order, each taken as
// ShownHaughUnit shows it; values that are no number are left out.
BoxPlotFigures BoxPlotOf(const QList<Extended> &values);

// The value at share p (0 to 1) of ascending values, interpolated as above;
// 0 for none.
Extended QuantileOfSorted(const QList<Extended> &sorted, Extended p) noexcept;
