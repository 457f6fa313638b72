#pragma once

// Decimal text fields: the only way numbers enter and leave texts.
//
// A field's text is read with CleanNumberText, then ReadDecimal; every number
// shown is written with FormatFixed, using the process-wide DecimalChar.

#include "Extended.h"

#include <QByteArrayView>
#include <QString>

// Keeps only "0"-"9", "," and "." of the text, in their order.
QString CleanNumberText(const QString &text);

// Reads a cleaned text as a decimal number; "," and "." both count as the
// separator. Never negative; an empty or digit-free text gives 0. A second
// separator ends the reading and the first is then ignored (1.2.3 gives 12).
// Throws EHaughError "Gleitkommaüberlauf" when the digits exceed Extended.
Extended ReadDecimal(const QString &cleaned);
// The same for a cleaned text of bytes.
Extended ReadDecimal(QByteArrayView cleaned);

// A field's value: CleanNumberText, then ReadDecimal.
Extended ReadField(const QString &text);

// Writes value rounded half away from zero to `decimals` places, keeping at
// most three significant digits (85.234 gives 85,20); magnitudes that round
// to 1000 or more come out in the scientific form (1234 gives 1,23E03).
QString FormatFixed(Extended value, int decimals);
// The same with the given separator instead of DecimalChar.
QString FormatFixed(Extended value, int decimals, const QString &separator);

// The separator FormatFixed writes: empty or one character.
const QString &DecimalChar() noexcept;

// The separator a locale's decimal symbol gives: its only character, "."
// when it has several characters, nothing when it is empty.
QString DecimalCharFromSymbol(const QString &symbol);

// Loads DecimalChar from the user's locale. Never fails.
void LoadDecimalChar();

// For tests and for LoadDecimalChar: sets DecimalChar from a locale symbol.
void SetDecimalSymbol(const QString &symbol);
