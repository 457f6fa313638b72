#pragma once

#include <QString>

// The application title from the program file's path: the file name cut at
// its first full stop, every letter after the first in lower case
// ("C:/x/TOOL.V2.EXE" gives "Tool").
QString ApplicationTitleFromPath(const QString &programPath);

// The program's version, as "--version", the About box and every report
// say it ("0.2").
QString HaughVersion();
