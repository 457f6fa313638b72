/*
 * Looks for either option anywhere in the arguments; when both are given, -iconic wins.
 */
#include "program/ShowMode.h"

ShowMode RequestedShowMode(const QStringList &arguments)
{
    if (arguments.contains(QStringLiteral("-iconic")))
        return ShowMode::Minimized;
    if (arguments.contains(QStringLiteral("-maximized")))
        return ShowMode::Maximized;
    return ShowMode::Normal;
}
