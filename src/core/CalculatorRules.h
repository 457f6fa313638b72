#pragma once

// The calculator's evaluation, applied to the texts of its two fields.

#include "Extended.h"

#include <QString>

// The caption of the result label for a weight and an albumen-height text:
// "HU = " and the value with 2 decimals, or "ungültig" when the weight is
// outside 30 <= w < 100, the height outside 1 <= h <= 12 or HU is 10 or less.
// An egg without an HU (MissingHaughUnit) is "ungültig" too.
// Throws what ReadDecimal throws.
QString ResultCaption(const QString &weightText, const QString &heightText);

// The normalised form a field is rewritten to when the user leaves it.
QString NormalizedFieldText(const QString &text);
