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

// HU = 100 * log10(h - 1.7 * w^0.37 + 7.6), each step rounded in Extended.
// Returns exactly 0 outside 1 < Weight < 120 and 0 < AlbumenHeight < 20.
// Throws EHaughError: "Ungültige Gleitkommaoperation" when the logarithm's
// argument is negative, "Gleitkommadivision durch Null" when it is zero.
Extended CalcHaughUnit(Extended Weight, Extended AlbumenHeight);
