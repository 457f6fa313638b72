#include "numbers/HuText.h"

#include "numbers/DecimalText.h"

#include <cmath>

void AppendHuText(Extended hu, char separator, QByteArray &out)
{
    if (separator != 0 && hu >= 10 && hu < 999) {
        // Three significant digits before the point: 85.27 gives 852.7.
        // In double, which is exact enough away from a tie and far cheaper.
        const bool twoDigits = hu < 100;
        const double scaled = twoDigits ? double(hu) * 10 : double(hu);
        const int whole = int(scaled); // positive: truncation is the floor
        const double fraction = scaled - whole;
        // The exact path rounds the value's 18 significant digits; far from
        // a tie both round alike.
        if (std::fabs(fraction - 0.5) > 1e-9) {
            const int n = whole + (fraction > 0.5 ? 1 : 0);
            if (n < 1000) {
                const char digits[3] = {char('0' + n / 100), char('0' + n / 10 % 10), char('0' + n % 10)};
                if (twoDigits) {
                    const char text[5] = {digits[0], digits[1], separator, digits[2], '0'};
                    out.append(text, 5);
                } else {
                    const char text[6] = {digits[0], digits[1], digits[2], separator, '0', '0'};
                    out.append(text, 6);
                }
                return;
            }
        }
    }
    out.append(FormatFixed(hu, 2, separator ? QString(QLatin1Char(separator)) : QString()).toUtf8());
}
