/*
 * Writes dates as dd.MM.yyyy and reads typed day.month.year dates, checking each part by hand
 * before QDate checks the calendar date.
 */
#include "eggs/Dates.h"

#include <QStringList>

QString ShownDate(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QDate ReadTypedDate(const QString &text)
{
    const QStringList parts = text.trimmed().split(u'.');
    if (parts.size() != 3)
        return {};
    int numbers[3] = {};
    for (int i = 0; i < 3; ++i) {
        const QString &part = parts[i];
        const qsizetype most = i == 2 ? 4 : 2;
        // Day and month take one or two digits and the year up to four. Only ASCII digits pass, so
        // "3. 7.2026" is refused for its space.
        if (part.isEmpty() || part.size() > most)
            return {};
        for (const QChar c : part) {
            if (c < u'0' || c > u'9')
                return {};
        }
        numbers[i] = part.toInt();
    }
    int year = numbers[2];
    // Example: " 3.7.26 " becomes 3 July 2026. One- and three-digit years are refused.
    if (parts[2].size() == 2)
        year += 2000; // a lab records this century's eggs
    else if (parts[2].size() != 4)
        return {};
    return QDate(year, numbers[1], numbers[0]); // invalid for 31.2.
}
