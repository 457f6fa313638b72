#pragma once

// Grades of eggs by their HU: AA from the upper limit on, A from the lower
// limit on, B below it, on the unrounded value. An egg without a valid HU
// ("ungültig") has no grade.

#include "Extended.h"

#include <QString>

enum class Grade { None, AA, A, B };

struct GradeLimits {
    Extended AA = 72; // AA from here on
    Extended A = 60;  // A from here on, up to AA

    friend bool operator==(const GradeLimits &, const GradeLimits &) = default;
};

// The grade of a valid HU.
constexpr Grade GradeOf(Extended hu, const GradeLimits &limits) noexcept
{
    if (hu >= limits.AA)
        return Grade::AA;
    if (hu >= limits.A)
        return Grade::A;
    return Grade::B;
}

// "AA", "A", "B", or empty for no grade.
QString GradeText(Grade grade);
