#include "HaughUnit.h"

#include "HaughError.h"

#include <cmath>

Extended CalcHaughUnit(Extended Weight, Extended AlbumenHeight)
{
    if (Weight <= 1 || Weight >= 120 || AlbumenHeight <= 0 || AlbumenHeight >= 20)
        return 0;

    const Extended weightTerm = std::exp(0.37L * std::log(Weight));
    const Extended x = (AlbumenHeight - 1.7L * weightTerm) + 7.6L;

    // The program runs with no floating-point traps, so the two failures of
    // the logarithm are raised here rather than turned into NaN or -inf.
    if (x < 0)
        throw EHaughError::invalidOperation();
    if (x == 0)
        throw EHaughError::zeroDivide();

    return (100 * std::log(x)) / std::log(10.0L);
}
