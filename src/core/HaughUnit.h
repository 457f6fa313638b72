#pragma once

// The Haugh unit core.
//
// HaughUnit       CalcHaughUnit: the formula, its bounds and its two failures.
// numbers/        DecimalText: how field texts become numbers and numbers texts.
// CalculatorRules the calculator's evaluation of its two field texts.
// ApplicationTitle the title shown on message boxes, from the program's file name.
//
// Nothing here knows of windows; the calculator and the table windows call in.

#include "Extended.h"

#include <limits>

// The HU of an egg that has none: minus infinity, the limit of the formula.
inline constexpr Extended MissingHaughUnit = -std::numeric_limits<Extended>::infinity();

// Whether hu is a value, rather than MissingHaughUnit.
constexpr bool HasHaughUnit(Extended hu) noexcept
{
    return hu > MissingHaughUnit;
}

// HU = 100 * log10(h - 1.7 * w^0.37 + 7.6), each step rounded in Extended.
// Returns exactly 0 outside 1 < Weight < 120 and 0 < AlbumenHeight < 20.
// Returns MissingHaughUnit where the logarithm's argument is not positive.
// Never throws.
Extended CalcHaughUnit(Extended Weight, Extended AlbumenHeight) noexcept;

// The formula in its two steps, for callers that meet the same weight
// often: the weight term w^0.37, then the HU of a height with it. Within
// the bounds, CalcHaughUnitWithTerm(h, HaughWeightTerm(w)) is exactly
// CalcHaughUnit(w, h).
Extended HaughWeightTerm(Extended Weight) noexcept;
Extended CalcHaughUnitWithTerm(Extended AlbumenHeight, Extended WeightTerm) noexcept;

// The weight terms of recently met weights, for files of many eggs.
class WeightTerms {
public:
    Extended of(Extended weight) noexcept;

private:
    struct Entry {
        Extended weight = -1;
        Extended term = 0;
    };
    static constexpr int kBits = 13;
    static constexpr int kSize = 1 << kBits;
    Entry m_entries[kSize];
};
