#include "stats/Histogram.h"

#include "Grades.h"

#include <algorithm>
#include <cmath>

namespace {

// How many bins run from the bin of `low` to that of `high`.
Extended binCount(Extended low, Extended high, Extended width)
{
    return std::floor(high / width) - std::floor(low / width) + 1;
}

} // namespace

Extended HistogramBinWidth(const QList<Extended> &values)
{
    if (values.isEmpty())
        return 10;
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    const Extended most = std::max<Extended>(10, std::sqrt(Extended(values.size())));
    for (const Extended width : {Extended(2), Extended(5)}) {
        if (binCount(*low, *high, width) <= most)
            return width;
    }
    return 10;
}

namespace {

// Bins of `width` with an edge at `origin`.
QList<HistogramBin> binsFrom(const QList<Extended> &unrounded, Extended width, Extended origin)
{
    if (unrounded.isEmpty() || !(width > 0))
        return {};
    // Placed by the value as shown, as the grade is: an egg shown as 72,00
    // and graded AA is never drawn left of the AA line.
    QList<Extended> values;
    values.reserve(unrounded.size());
    for (const Extended value : unrounded)
        values.append(ShownHaughUnit(value));
    // A value on an edge belongs to the bin above it, however the width's
    // division rounds.
    const auto index = [&](Extended value) { return std::floor((value - origin) / width + 1e-9L); };
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    const Extended first = index(*low);
    // A sample is a few hundred eggs; a wild value must not make millions of bins.
    const qsizetype count = qsizetype(std::min<Extended>(index(*high) - first + 1, 1000));
    QList<HistogramBin> bins(count);
    for (qsizetype i = 0; i < count; ++i)
        bins[i] = HistogramBin{origin + (first + Extended(i)) * width, origin + (first + Extended(i) + 1) * width, 0};
    for (const Extended value : values) {
        const qsizetype at = std::min<qsizetype>(qsizetype(index(value) - first), count - 1);
        ++bins[at].count;
    }
    return bins;
}

} // namespace

QList<HistogramBin> BinValues(const QList<Extended> &values, Extended width)
{
    return binsFrom(values, width, 0);
}

Extended GradeAlignedBinWidth(const QList<Extended> &values, const GradeLimits &limits)
{
    const Extended wanted = HistogramBinWidth(values);
    const Extended distance = limits.AA - limits.A;
    // Limits closer than half a bin cannot both be edges of readable bins:
    // then A is an edge, and the bins keep their width.
    if (!(distance >= wanted / 2))
        return wanted;
    return distance / std::max<Extended>(1, std::round(distance / wanted));
}

QList<HistogramBin> GradeAlignedBins(const QList<Extended> &values, const GradeLimits &limits)
{
    return binsFrom(values, GradeAlignedBinWidth(values, limits), limits.A);
}

QList<HistogramBin> BinValues(const QList<Extended> &values)
{
    return BinValues(values, HistogramBinWidth(values));
}
