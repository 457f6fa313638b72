/*
 * Turns decimal text into Extended values and writes them back with three significant digits.
 * Reading keeps the digits as a whole number and divides once by a power of ten, using exact
 * powers where it can. Writing takes 18 significant digits from std::to_chars, rounds them half
 * away from zero, and then lays out a plain or scientific form. The separator that FormatFixed
 * writes lives in one variable for the whole process; SetDecimalSymbol and LoadDecimalChar set it.
 */
#include "numbers/DecimalText.h"

#include "HaughError.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

QString g_decimalChar = QStringLiteral(".");

bool isSeparator(QChar c) noexcept
{
    return c == u'.' || c == u',';
}

bool isDigit(QChar c) noexcept
{
    // Only ASCII digits; QChar::isDigit would also accept digits of other scripts.
    return c >= u'0' && c <= u'9';
}

// Powers of ten up to 10^27 are exact in Extended (5^27 < 2^64), so dividing
// by them gives the nearest value to the decimal text written.
constexpr int kExactPowers = 27;

Extended exactPowerOfTen(int exponent)
{
    Extended power = 1;
    for (int i = 0; i < exponent; ++i)
        power *= 10;
    return power;
}

// D / 10^F without overflowing the divisor: a text with thousands of decimals
// still reads close to its value instead of collapsing to 0.
Extended divideByPowerOfTen(Extended value, qsizetype exponent)
{
    if (exponent <= kExactPowers)
        return value / exactPowerOfTen(static_cast<int>(exponent));
    constexpr int kLargestFinite = std::numeric_limits<Extended>::max_exponent10;
    // Divides in steps of the largest finite power of ten, so no divisor becomes infinite.
    while (exponent > kLargestFinite) {
        value /= std::pow(10.0L, static_cast<Extended>(kLargestFinite));
        exponent -= kLargestFinite;
    }
    return value / std::pow(10.0L, static_cast<Extended>(exponent));
}

// Significant decimal digits of a magnitude (no leading zero) and the
// exponent E with magnitude = 0.d1d2d3... * 10^E.
struct DigitString {
    std::string digits;
    int exponent = 0;
};

// The 18 significant digits that all further rounding works on. Zero and
// values below the normal range give the empty string.
DigitString eighteenDigits(Extended magnitude)
{
    DigitString result;
    // The negated test also sends NaN to the empty result; subnormals come out as zero.
    if (!(magnitude >= std::numeric_limits<Extended>::min()))
        return result;
    // "d.ddddddddddddddddde+NNNN"; to_chars ignores the C library's locale.
    char buffer[64];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 17);
    (void)ec; // 64 characters always hold 18 digits and an exponent
    const std::string text(buffer, end);
    const auto e = text.find('e');
    // The 18 digits without the point; the exponent is raised by one for the form 0.d1d2…, so 85.2
    // gives "852…" and 2.
    result.digits = text.substr(0, 1) + text.substr(2, e - 2);
    result.exponent = std::stoi(text.substr(e + 1)) + 1;
    return result;
}

QString zeroText(int decimals, const QString &separator)
{
    QString text = QStringLiteral("0");
    if (decimals > 0)
        text += separator + QString(decimals, u'0');
    return text;
}

} // namespace

QString CleanNumberText(const QString &text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if (isDigit(c) || isSeparator(c))
            kept += c;
    }
    return kept;
}

namespace {

char16_t codeOf(QChar c) noexcept
{
    return c.unicode();
}

char16_t codeOf(char c) noexcept
{
    return static_cast<unsigned char>(c);
}

template <typename Text>
Extended readDecimal(const Text &cleaned)
{
    Extended whole = 0;
    qsizetype decimals = 0;
    bool seenSeparator = false;
    for (const auto character : cleaned) {
        // Bytes are taken as unsigned, so bytes above 0x7F are skipped rather than read as
        // negative codes.
        const char16_t c = codeOf(character);
        if (c == u'.' || c == u',') {
            if (seenSeparator)
                return whole; // the second separator ends the text; the first is ignored
            seenSeparator = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            continue;
        whole = whole * 10 + int(c - u'0');
        if (std::isinf(whole))
            throw EHaughError::overflow();
        if (seenSeparator)
            ++decimals;
    }
    return divideByPowerOfTen(whole, decimals);
}

} // namespace

Extended ReadDecimal(const QString &cleaned)
{
    return readDecimal(cleaned);
}

Extended ReadDecimal(QByteArrayView cleaned)
{
    return readDecimal(cleaned);
}

Extended ReadField(const QString &text)
{
    return ReadDecimal(CleanNumberText(text));
}

QString FormatFixed(Extended value, int decimals)
{
    return FormatFixed(value, decimals, g_decimalChar);
}

QString FormatFixed(Extended value, int decimals, const QString &separator)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");

    DigitString significant = eighteenDigits(std::fabs(value));
    std::string &digits = significant.digits;
    int &exponent = significant.exponent;
    if (digits.empty())
        return zeroText(decimals, separator);

    // The number of significant digits the requested decimals reach, capped at three: 85.234 with
    // two decimals reaches four, is cut to "852", and becomes "85,20".
    int kept = exponent + decimals;
    // Below half of the last decimal: 0.004 with two decimals gives "0,00".
    if (kept < 0)
        return zeroText(decimals, separator);
    kept = std::min(kept, 3);

    // Since kept ≤ 3 and there are 18 digits, the digit after the cut always exists; kept = 0 with
    // 0.005 rounds up to "1", raising the exponent, which gives "0,01".
    const bool roundUp = digits[kept] >= '5';
    digits.resize(kept);
    if (roundUp) {
        int i = kept - 1;
        while (i >= 0 && digits[i] == '9')
            digits[i--] = '0';
        if (i >= 0) {
            ++digits[i];
        } else {
            // All nines carried over: 999.6 becomes "1" with exponent 4 and so is written as
            // "1E03".
            digits = "1";
            ++exponent;
        }
    }
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    if (digits.empty())
        return zeroText(decimals, separator);

    QString text;
    // The sign is added only after rounding to zero has returned, so −0.001 is written "0,00"
    // without a minus.
    if (std::signbit(value))
        text += u'-';

    if (exponent > 3) {
        text += QChar(digits[0]);
        if (digits.size() > 1)
            text += separator + QString::fromLatin1(digits.substr(1));
        // The exponent after "E" is padded with zeros to `decimals` digits: 1234 with two decimals
        // gives "1,23E03".
        text += u'E' + QStringLiteral("%1").arg(exponent - 1, decimals, 10, QChar(u'0'));
        return text;
    }

    const auto digitAt = [&digits](int i) {
        return i < static_cast<int>(digits.size()) ? QChar(digits[i]) : QChar(u'0');
    };
    if (exponent <= 0) {
        text += u'0';
    } else {
        for (int i = 0; i < exponent; ++i)
            text += digitAt(i);
    }
    if (decimals > 0) {
        text += separator;
        // Zeros between the separator and the first significant digit, capped by the number of
        // decimals.
        const int leadingZeros = exponent < 0 ? std::min(-exponent, decimals) : 0;
        text += QString(leadingZeros, u'0');
        int next = std::max(exponent, 0);
        for (int i = leadingZeros; i < decimals; ++i)
            text += digitAt(next++);
    }
    return text;
}

const QString &DecimalChar() noexcept
{
    return g_decimalChar;
}

QString DecimalCharFromSymbol(const QString &symbol)
{
    // A symbol of several characters falls back to "."; an empty one stays empty, and then
    // FormatFixed writes no separator.
    return symbol.size() > 1 ? QStringLiteral(".") : symbol;
}

void SetDecimalSymbol(const QString &symbol)
{
    g_decimalChar = DecimalCharFromSymbol(symbol);
}

void LoadDecimalChar()
{
    SetDecimalSymbol(QLocale::system().decimalPoint());
}
