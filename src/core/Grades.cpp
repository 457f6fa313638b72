#include "Grades.h"

#include "numbers/DecimalText.h"
#include "numbers/HuText.h"

#include <QByteArray>

#include <cmath>

Extended ShownHaughUnit(Extended hu)
{
    // The very digits the screen shows, read back, so that the two can
    // never disagree at a limit.
    if (!(hu > 0) || !std::isfinite(hu))
        return hu;
    thread_local QByteArray text;
    text.resize(0);
    AppendHuText(hu, '.', text);
    if (text.contains('E'))
        return hu; // no number of an egg; graded as it is
    return ReadDecimal(QByteArrayView(text));
}

Grade GradeOf(Extended hu, const GradeLimits &limits)
{
    return GradeOfShown(ShownHaughUnit(hu), limits);
}

Grade GradeOfShown(Extended shown, const GradeLimits &limits) noexcept
{
    if (shown >= limits.AA)
        return Grade::AA;
    if (shown >= limits.A)
        return Grade::A;
    return Grade::B;
}

QString GradeText(Grade grade)
{
    switch (grade) {
    case Grade::AA:
        return QStringLiteral("AA");
    case Grade::A:
        return QStringLiteral("A");
    case Grade::B:
        return QStringLiteral("B");
    case Grade::None:
        break;
    }
    return {};
}
