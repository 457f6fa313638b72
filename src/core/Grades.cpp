#include "Grades.h"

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
