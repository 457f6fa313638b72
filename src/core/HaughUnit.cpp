#include "HaughUnit.h"

#include <cmath>
#include <cstdint>
#include <cstring>

Extended CalcHaughUnit(Extended Weight, Extended AlbumenHeight) noexcept
{
    if (Weight <= 1 || Weight >= 120 || AlbumenHeight <= 0 || AlbumenHeight >= 20)
        return 0;

    return CalcHaughUnitWithTerm(AlbumenHeight, HaughWeightTerm(Weight));
}

Extended HaughWeightTerm(Extended Weight) noexcept
{
    return std::exp(0.37L * std::log(Weight));
}

Extended CalcHaughUnitWithTerm(Extended AlbumenHeight, Extended WeightTerm) noexcept
{
    const Extended x = (AlbumenHeight - 1.7L * WeightTerm) + 7.6L;

    // Heavy eggs with very low albumen: the logarithm has no value, and its
    // limit is minus infinity, below every threshold. That is "no HU", an
    // answer like any other, not a failure.
    if (!(x > 0))
        return MissingHaughUnit;

    return (100 * std::log(x)) / std::log(10.0L);
}

Extended WeightTerms::of(Extended weight) noexcept
{
    // Decimal fractions repeat their bit patterns: Fibonacci hashing of the
    // mantissa spreads them, its high bits chosen.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &weight, sizeof bits);
    Entry &entry = m_entries[(bits * 0x9E3779B97F4A7C15ULL) >> (64 - kBits)];
    if (entry.weight != weight) {
        entry.weight = weight;
        entry.term = HaughWeightTerm(weight);
    }
    return entry.term;
}
