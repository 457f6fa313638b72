#include "HaughUnit.h"

#include <cmath>

Extended CalcHaughUnit(Extended Weight, Extended AlbumenHeight) noexcept
{
    if (Weight <= 1 || Weight >= 120 || AlbumenHeight <= 0 || AlbumenHeight >= 20)
        return 0;

    const Extended weightTerm = std::exp(0.37L * std::log(Weight));
    const Extended x = (AlbumenHeight - 1.7L * weightTerm) + 7.6L;

    // Heavy eggs with very low albumen: the logarithm has no value, and its
    // limit is minus infinity, below every threshold. That is "no HU", an
    // answer like any other, not a failure.
    if (!(x > 0))
        return MissingHaughUnit;

    return (100 * std::log(x)) / std::log(10.0L);
}
