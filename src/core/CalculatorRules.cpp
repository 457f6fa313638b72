/*
 * Turns the calculator's two field texts into the result caption and the normalised field text,
 * sharing one range check with both ResultHaughUnit overloads.
 */
#include "CalculatorRules.h"

#include "HaughUnit.h"
#include "numbers/DecimalText.h"

QString ResultCaption(const QString &weightText, const QString &heightText)
{
    const Extended hu = ResultHaughUnit(ReadField(weightText), ReadField(heightText));
    if (!IsShownHaughUnit(hu))
        return QStringLiteral("ungültig");
    return QStringLiteral("HU = ") + FormatFixed(hu, 2);
}

namespace {

// Weight must lie in 30 <= w < 100 and height in 1 <= h <= 12. For example, weight 100 gives 0,
// which IsShownHaughUnit rejects.
bool accepted(Extended weight, Extended height) noexcept
{
    return !(weight < 30 || height < 1 || height > 12 || weight >= 100);
}

} // namespace

Extended ResultHaughUnit(Extended weight, Extended height) noexcept
{
    return accepted(weight, height) ? CalcHaughUnit(weight, height) : 0;
}

Extended ResultHaughUnit(Extended weight, Extended height, WeightTerms &terms) noexcept
{
    // Within the accepted ranges CalcHaughUnit's own bounds always hold.
    return accepted(weight, height) ? CalcHaughUnitWithTerm(height, terms.of(weight)) : 0;
}

// The text is read as a number and rewritten with two decimals, so a field left empty or malformed
// fails as ReadField does.
QString NormalizedFieldText(const QString &text)
{
    return FormatFixed(ReadField(text), 2);
}
