// Any field text: reading never fails but for an overflow, never gives a
// negative number, and writing gives a text that reads back as the value
// written.

#include "FuzzCheck.h"
#include "HaughError.h"
#include "numbers/DecimalText.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    SetDecimalSymbol(QStringLiteral(","));
    // Field texts are single-byte texts.
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString cleaned = CleanNumberText(text);
    for (const QChar c : cleaned)
        check((c >= u'0' && c <= u'9') || c == u',' || c == u'.');

    Extended value = 0;
    try {
        value = ReadDecimal(cleaned);
    } catch (const EHaughError &failure) {
        check(failure.message() == QStringLiteral("Gleitkommaüberlauf"));
        return 0;
    }
    check(value >= 0 && std::isfinite(value));

    for (int decimals = 0; decimals <= 2; ++decimals) {
        const QString written = FormatFixed(value, decimals);
        if (value < 999) { // below what rounds to 1000: the fixed form
            check(written.size() <= 7);
            check(!written.contains(u'E'));
            // Reading the text back and writing it again changes nothing.
            check(FormatFixed(ReadDecimal(CleanNumberText(written)), decimals) == written);
        }
        const QString negative = FormatFixed(-value, decimals);
        check(negative == written || negative == u'-' + written);
    }
    return 0;
}
