#include "CalculatorRules.h"

#include "HaughUnit.h"
#include "numbers/DecimalText.h"

QString ResultCaption(const QString &weightText, const QString &heightText)
{
    const Extended weight = ReadField(weightText);
    const Extended height = ReadField(heightText);

    Extended hu = 0;
    if (!(weight < 30 || height < 1 || height > 12 || weight >= 100))
        hu = CalcHaughUnit(weight, height);

    if (hu <= 10)
        return QStringLiteral("ungültig");
    return QStringLiteral("HU = ") + FormatFixed(hu, 2);
}

QString NormalizedFieldText(const QString &text)
{
    return FormatFixed(ReadField(text), 2);
}
