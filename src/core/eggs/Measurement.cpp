/*
 * Applies the measurement rule to UTF-8 bytes: ReadMeasurementText is the one parser, and the
 * functions after it differ in what they make of its result.
 */
#include "eggs/Measurement.h"

#include "numbers/DecimalText.h"

QByteArrayView TrimmedField(QByteArrayView text) noexcept
{
    // Only spaces and tabs are trimmed; any other whitespace is left in place and then refused as
    // a character.
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t'))
        text = text.sliced(1);
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t'))
        text.chop(1);
    return text;
}

bool ReadMeasurementText(QByteArrayView text, QByteArrayView &digits, char &decimal) noexcept
{
    text = TrimmedField(text);
    // Setting bit 0x20 lowers ASCII letters, so "MM" or "G" also count as units.
    const auto endsWithUnit = [&text](QByteArrayView unit) {
        if (text.size() < unit.size())
            return false;
        const QByteArrayView tail = text.last(unit.size());
        for (qsizetype i = 0; i < unit.size(); ++i) {
            if ((tail[i] | 0x20) != unit[i])
                return false;
        }
        return true;
    };
    // At most one unit is chopped, and the text is then trimmed again: " 63,5 G " gives "63,5"
    // with ','.
    if (endsWithUnit("mm"))
        text.chop(2);
    else if (endsWithUnit("g"))
        text.chop(1);
    text = TrimmedField(text);
    bool anyDigit = false;
    decimal = 0;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            anyDigit = true;
        } else if ((c == ',' || c == '.') && decimal == 0) {
            decimal = c;
        } else {
            return false;
        }
    }
    digits = text;
    // A digit is required, so "," or a lone unit is refused, while ".5" and "5." pass.
    return anyDigit;
}

std::optional<Extended> ReadMeasurement(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    QByteArrayView digits;
    char decimal = 0;
    if (!ReadMeasurementText(bytes, digits, decimal))
        return std::nullopt;
    return ReadDecimal(digits);
}

QString MeasurementProblem(const QString &field, const QString &text)
{
    if (text.trimmed().isEmpty())
        return field + QStringLiteral(" fehlt");
    const QByteArray bytes = text.toUtf8();
    QByteArrayView digits;
    char decimal = 0;
    if (!ReadMeasurementText(bytes, digits, decimal))
        return field + QStringLiteral(" ist keine Zahl: ") + text.trimmed();
    return {};
}

QString MeasurementWithoutUnit(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    QByteArrayView digits;
    char separator = 0;
    return ReadMeasurementText(bytes, digits, separator) ? QString::fromLatin1(digits) : text;
}

QString PlainMeasurement(const QString &text, QChar decimal)
{
    const QByteArray bytes = text.toUtf8();
    QByteArrayView digits;
    char separator = 0;
    if (!ReadMeasurementText(bytes, digits, separator))
        return text;
    // The digits are ASCII once accepted, so Latin-1 decoding keeps them exactly.
    QString plain = QString::fromLatin1(digits);
    if (separator)
        plain.replace(QLatin1Char(separator), decimal);
    return plain;
}
