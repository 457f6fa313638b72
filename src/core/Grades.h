#pragma once

// Grades of eggs by their HU: AA from the upper limit on, A from the lower
// limit on, B below it, on the value as shown (three significant digits),
// so that "72,00" is never graded below 72. An egg without a valid HU
// ("ungültig") has no grade.

#include "Extended.h"

#include <QString>

enum class Grade { None, AA, A, B };

struct GradeLimits {
    Extended AA = 72; // AA from here on
    Extended A = 60;  // A from here on, up to AA

    friend bool operator==(const GradeLimits &, const GradeLimits &) = default;
};

// The HU as shown: rounded to FormatFixed(hu, 2)'s digits, read back.
Extended ShownHaughUnit(Extended hu);

// The grade of a valid HU, taken from its value as shown.
Grade GradeOf(Extended hu, const GradeLimits &limits);
// The same for a value that is ShownHaughUnit already.
Grade GradeOfShown(Extended shown, const GradeLimits &limits) noexcept;

// "AA", "A", "B", or empty for no grade.
QString GradeText(Grade grade);
