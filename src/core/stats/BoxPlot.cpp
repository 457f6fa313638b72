/*
 * Sorts the shown, finite HU values once and reads quartiles, whiskers and outliers from that
 * sorted list; QuantileOfSorted serves the box and any caller holding sorted values.
 */
#include "stats/BoxPlot.h"

#include "Grades.h"

#include <algorithm>
#include <cmath>

Extended QuantileOfSorted(const QList<Extended> &sorted, Extended p) noexcept
{
    if (sorted.isEmpty())
        return 0;
    // Example: four values and p = 0.5 give at = 1.5, halfway between sorted[1] and sorted[2].
    const Extended at = Extended(sorted.size() - 1) * std::clamp<Extended>(p, 0, 1);
    const auto below = qsizetype(std::floor(at));
    const Extended part = at - Extended(below);
    // A p of 1 puts below at the last index, where no next value exists.
    if (below + 1 >= sorted.size() || part == 0)
        return sorted[below];
    return sorted[below] + part * (sorted[below + 1] - sorted[below]);
}

BoxPlotFigures BoxPlotOf(const QList<Extended> &values)
{
    QList<Extended> sorted;
    sorted.reserve(values.size());
    for (const Extended value : values) {
        // NaN would break the ordering std::sort needs, so it is dropped first.
        if (std::isfinite(value))
            sorted.append(ShownHaughUnit(value));
    }
    std::sort(sorted.begin(), sorted.end());
    BoxPlotFigures figures;
    figures.count = sorted.size();
    if (sorted.isEmpty())
        return figures;
    figures.lowerQuartile = QuantileOfSorted(sorted, 0.25L);
    figures.median = QuantileOfSorted(sorted, 0.5L);
    figures.upperQuartile = QuantileOfSorted(sorted, 0.75L);
    const Extended reach = 1.5L * (figures.upperQuartile - figures.lowerQuartile);
    const Extended lowest = figures.lowerQuartile - reach;
    const Extended highest = figures.upperQuartile + reach;
    // The box lies between values, so some value is always inside the fences.
    figures.lowerWhisker = *std::lower_bound(sorted.begin(), sorted.end(), lowest);
    // The last value not above the upper fence.
    figures.upperWhisker = *(std::upper_bound(sorted.begin(), sorted.end(), highest) - 1);
    for (const Extended value : sorted) {
        if (value < lowest || value > highest)
            figures.outliers.append(value);
    }
    return figures;
}
