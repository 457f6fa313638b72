#pragma once

// The program's second way in: HU values, files of eggs, table pages and
// series from the command line, without a window and without a display.
//
//   Haugh --hu GEWICHT HÖHE             the result line for two field texts
//   Haugh --batch [DATEI]               every egg of a file (or standard input)
//   Haugh --table GV GB HV HB --pdf|--png|--csv DATEI   the table page
//   Haugh --series-list|--series-import|--series-export|--series-report|--series-compare …
//         [--database DATEI]
//                                       the series database
//
// The command may stand anywhere among its options (Syntax.h has them all);
// each command group has its own file (Command.h). A wrong call is answered
// with the one usage line that fits, not the whole help.
//
// Arguments that ask for none of this (none at all, the start-up request
// -iconic or -maximized, --series, Qt's own options) start the windows;
// anything else is a wrong use, with or without a display.

#include "Syntax.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

class Arguments;

// How a program serves --table and the series commands.
using CommandsPart = int (*)(const QString &command, const Arguments &given, char *program);

// Runs the arguments' request when this program serves it, and returns its
// exit code: 0 done, 1 the work failed, 2 wrong usage. Otherwise returns the
// part that serves it: the windows, or the commands program for --table
// and the series commands unless `commands` serves them here.
std::variant<int, ProgramPart> RunCommandLine(int argc, char **argv, CommandsPart commands = nullptr);

// The series database the windows' arguments name, if they name one.
std::optional<QString> DatabaseArgument(const QStringList &arguments);

// The one line shown when the windows cannot open for want of a display.
QString NoDisplayText();
