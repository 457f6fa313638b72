#pragma once

// The program's second way in: HU values, files of eggs, table pages and
// series from the command line, without a window and without a display.
//
//   Haugh --hu GEWICHT HÖHE             the result line for two field texts
//   Haugh --batch [DATEI]               every egg of a file (or standard input)
//   Haugh --table GV GB HV HB --pdf|--png|--csv DATEI   the table page
//   Haugh [--database DATEI] --series-list|--series-import|--series-export|--series-report …
//                                       the series database
//
// Each command group has its own file (Command.h).
//
// Arguments that ask for none of this (none at all, the start-up request
// -iconic or -maximized, Qt's own options) start the windows as usual;
// anything else is a wrong use, with or without a display.

#include <QString>

#include <optional>

// Runs the command line's request, if it makes one, and returns the exit
// code: 0 done, 1 the work failed, 2 wrong usage. Returns nothing when the
// arguments are for the windows.
std::optional<int> RunCommandLine(int argc, char **argv);

// The series database the windows' arguments name, or the default one.
QString DatabaseArgument(const QStringList &arguments);

// The one line shown when the windows cannot open for want of a display.
QString NoDisplayText();
