#pragma once

// The calculator's evaluation, applied to the texts of its two fields.

#include "Extended.h"
#include "HaughUnit.h"

#include <QString>

// The caption of the result label for a weight and an albumen-height text:
// "HU = " and the value with 2 decimals, or "ungültig" when the weight is
// outside 30 <= w < 100, the height outside 1 <= h <= 12 or HU is 10 or less.
// An egg without an HU (MissingHaughUnit) is "ungültig" too.
// Throws what ReadDecimal throws.
QString ResultCaption(const QString &weightText, const QString &heightText);

// The HU the result line shows for a weight and a height: the HU, or 0
// outside the accepted ranges; it is shown only when IsShownHaughUnit.
Extended ResultHaughUnit(Extended weight, Extended height) noexcept;
// The same, with the weight term taken from `terms`.
Extended ResultHaughUnit(Extended weight, Extended height, WeightTerms &terms) noexcept;
constexpr bool IsShownHaughUnit(Extended hu) noexcept
{
    return hu > 10;
}

// The normalised form a field is rewritten to when the user leaves it.
QString NormalizedFieldText(const QString &text);
