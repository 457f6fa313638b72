#include "stats/Histogram.h"

#include <algorithm>
#include <cmath>

QList<HistogramBin> BinValues(const QList<Extended> &values, Extended width)
{
    if (values.isEmpty() || !(width > 0))
        return {};
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    const Extended first = std::floor(*low / width);
    const Extended last = std::floor(*high / width);
    // A sample is a few hundred eggs; a wild value must not make millions of bins.
    const qsizetype count = qsizetype(std::min<Extended>(last - first + 1, 1000));
    QList<HistogramBin> bins(count);
    for (qsizetype i = 0; i < count; ++i)
        bins[i] = HistogramBin{(first + Extended(i)) * width, (first + Extended(i) + 1) * width, 0};
    for (const Extended value : values) {
        const qsizetype at = std::min<qsizetype>(qsizetype(std::floor(value / width) - first), count - 1);
        ++bins[at].count;
    }
    return bins;
}
