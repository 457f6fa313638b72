#pragma once

// Dates as a German lab writes them: "10.12.2026", always with four-digit
// years, so that no reader guesses the century.

#include <QDate>
#include <QString>

// "10.12.2026"; empty for no date.
QString ShownDate(const QDate &date);

// A typed date: "d.M.yyyy" or "d.M.yy" (20yy), with spaces around it
// allowed. An invalid date when the text is none.
QDate ReadTypedDate(const QString &text);
