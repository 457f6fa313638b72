#pragma once

// Writing a shown HU value fast, for files of millions of eggs.

#include "Extended.h"

#include <QByteArray>

// Appends FormatFixed(hu, 2) with the separator `separator` (0: none), byte
// for byte:
// directly for the three significant digits of values from 10 to under
// 1000, through FormatFixed only near a tie, where the direct rounding and
// the exact one could differ.
void AppendHuText(Extended hu, char separator, QByteArray &out);
