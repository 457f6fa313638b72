#pragma once

// The one rule for a stored measurement (an egg's weight or albumen height):
// digits with at most one "," or ".", with spaces around them and a unit
// ("g", "mm") after them allowed. The batch reader, the import, the series
// window and the store's evaluation all read measurements by it; the
// calculator window keeps its own, lenient keystroke rule.

#include "Extended.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

// The text without the spaces and tabs around it.
QByteArrayView TrimmedField(QByteArrayView text) noexcept;

// Reads `text` by the rule. On success, `digits` is the number's own
// characters (no spaces, no unit) and `decimal` its separator, or 0.
bool ReadMeasurementText(QByteArrayView text, QByteArrayView &digits, char &decimal) noexcept;

// The value of a measurement text, or nothing when it breaks the rule.
// Throws what ReadDecimal throws for digits beyond Extended.
std::optional<Extended> ReadMeasurement(const QString &text);

// Why a measurement text is refused, naming the field ("Gewicht",
// "Eiklarhöhe"): "Gewicht fehlt", "Gewicht ist keine Zahl: -62"; empty when
// it is a measurement.
QString MeasurementProblem(const QString &field, const QString &text);

// The measurement as a plain number for a spreadsheet: its digits with
// `decimal` as the separator, without spaces or unit, every digit kept
// ("63,0 g" gives "63,0"). A text that breaks the rule comes back as it is.
QString PlainMeasurement(const QString &text, QChar decimal);

// The measurement as shown under a heading that names its unit: as typed,
// its own separator kept, without the spaces and the unit ("63,0 g" gives
// "63,0"). A text that breaks the rule is shown as it is.
QString MeasurementWithoutUnit(const QString &text);
