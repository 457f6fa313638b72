#pragma once

#include <limits>

// The measurement type: weights, albumen heights and HU values. Every result
// the program shows depends on the rounding of the 80-bit format.
using Extended = long double;

static_assert(std::numeric_limits<Extended>::digits == 64,
              "Extended must be the 80-bit format with a 64-bit mantissa");
