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

QList<HistogramBin> BinValues(const QList<Extended> &unrounded, Extended width)
{
    if (unrounded.isEmpty() || !(width > 0))
        return {};
    // Placed by the value as shown, as the grade is: an egg shown as 72,00
    // and graded AA is never drawn left of the AA line.
    QList<Extended> values;
    values.reserve(unrounded.size());
    for (const Extended value : unrounded)
        values.append(ShownHaughUnit(value));
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    const Extended first = std::floor(*low / width);
    // A sample is a few hundred eggs; a wild value must not make millions of bins.
    const qsizetype count = qsizetype(std::min<Extended>(binCount(*low, *high, width), 1000));
    QList<HistogramBin> bins(count);
    for (qsizetype i = 0; i < count; ++i)
        bins[i] = HistogramBin{(first + Extended(i)) * width, (first + Extended(i) + 1) * width, 0};
    for (const Extended value : values) {
        const qsizetype at = std::min<qsizetype>(qsizetype(std::floor(value / width) - first), count - 1);
        ++bins[at].count;
    }
    return bins;
}

QList<HistogramBin> BinValues(const QList<Extended> &values)
{
    return BinValues(values, HistogramBinWidth(values));
}
