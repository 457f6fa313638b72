#pragma once

// The calls of the command line in one table: each command, the options it
// knows and its usage line, and which of the program's parts serves it. The
// parser, the messages for a wrong call and the help text all read it.

#include <QList>
#include <QString>

#include <span>

// Haugh is one command in three programs, so that a call loads only the
// libraries it uses (src/app): the front serves what needs Qt Core alone,
// the commands program what draws or reads the series database, the windows
// program the rest.
enum class ProgramPart { Front, Commands, Windows };

struct Option {
    const char *name;
    bool takesValue;
};

struct CommandSyntax {
    const char *name;              // "--hu"
    std::span<const Option> options;
    const char *call;              // the usage line after "Haugh "
    ProgramPart part;
};

// Every command but --help, which is served wherever it stands.
std::span<const CommandSyntax> Commands() noexcept;
// The command of that exact name, or none.
const CommandSyntax *CommandNamed(const QString &name) noexcept;
// Whether any command knows the option as one that takes a value.
bool TakesValueSomewhere(const QString &option) noexcept;
// The commands that know the option, in the table's order.
QList<const CommandSyntax *> CommandsKnowing(const QString &option);
// Their names: "--table, --series-export".
QString NamesOf(const QList<const CommandSyntax *> &commands);

// The usage line of the windows: the call without a command.
const char *WindowsCall() noexcept;

// The text of a wrong call: the problem, the one usage line that fits (the
// command's, or the windows' when there is none) and where to read more.
QString WrongCallText(const QString &problem, const CommandSyntax *command);

// The text of --help: every call.
QString HelpText();
