// The part that serves --table, the series commands and --wiegen, which
// draw with Qt Gui, read the series database with Qt Sql or ask the balance,
// without the widgets.
// Loaded by the front (main.cpp) with the call's arguments.

#include "Command.h"
#include "CommandLine.h"
#include "ProgramParts.h"

namespace {

int serveCommands(const QString &command, const Arguments &given, char *program)
{
    if (command == QStringLiteral("--table"))
        return RunTable(given, program);
    if (command == QStringLiteral("--copy-to"))
        return RunCopy(given);
    if (command == QStringLiteral("--wiegen"))
        return RunWeigh(given, program);
    if (command == QStringLiteral("--herden") || command == QStringLiteral("--herde") ||
        command == QStringLiteral("--sollkurve-import"))
        return RunFlock(command, given, program);
    return RunSeries(command, given, program);
}

} // namespace

int HaughCommandsPart(int argc, char **argv)
{
    const std::variant<int, ProgramPart> done = RunCommandLine(argc, argv, serveCommands);
    // The front hands on nothing else.
    return std::holds_alternative<int>(done) ? std::get<int>(done) : 2;
}
