// The command Haugh: the front of the program.
//
// It links Qt Core alone, so that the calls a script makes once per egg or
// per sample (--hu, --batch) and --help start in the time Qt Core takes. It
// serves those itself and answers wrong calls; for everything else it loads
// the part that serves it (ProgramParts.h): --table and the series commands
// (CommandsPart.cpp, Qt Gui and Qt Sql) or the windows (WindowsPart.cpp).

#include "Command.h"
#include "CommandLine.h"
#include "ProgramParts.h"
#include "program/ProgramSettings.h"

int main(int argc, char **argv)
{
    // Here, before any call is served, so that the windows and every command
    // keep their settings in one place.
    NameProgram();
    if (const SettingsMove moved = MoveFormerSettings(); !moved.message.isEmpty())
        Tell(moved.message + u'\n');
    const std::variant<int, ProgramPart> done = RunCommandLine(argc, argv);
    if (const int *exitCode = std::get_if<int>(&done))
        return *exitCode;
    return RunPart(std::get<ProgramPart>(done), argc, argv);
}
