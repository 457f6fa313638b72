/*
 * Derives the window title from the program path and returns the build's version string.
 */
#include "program/ApplicationTitle.h"

QString ApplicationTitleFromPath(const QString &programPath)
{
    QString name = programPath.mid(programPath.lastIndexOf(u'/') + 1);
    name = name.left(name.indexOf(u'.')); // indexOf -1 keeps the whole name
    // ".haugh" cuts to nothing.
    if (name.isEmpty())
        return name;
    return name.left(1) + name.mid(1).toLower();
}

QString HaughVersion()
{
    return QStringLiteral(HAUGH_VERSION);
}
