#pragma once

// The two parts of the program the front loads on demand: libraries with one
// entry each, called like main() with the call's arguments.

#include "Syntax.h"

#include <QtGlobal>

extern "C" {
using PartEntry = int (*)(int argc, char **argv);
// --table and the series commands: Qt Gui and Qt Sql.
Q_DECL_EXPORT int HaughCommandsPart(int argc, char **argv);
// The windows: Qt Widgets and Qt PrintSupport besides.
Q_DECL_EXPORT int HaughWindowsPart(int argc, char **argv);
}

// Loads the part's library from the parts' folder beside the front's own
// file and runs it in this process, so that standard input, output and
// error, the process and the exit code stay the call's. When the part cannot
// be loaded, says so in German and returns 1.
int RunPart(ProgramPart part, int argc, char **argv);
