/*
 * Decides what a run of the program does. findCommand picks out the command word and --help,
 * skipping any value that follows a value-taking option. Without a command, the arguments must all
 * be window options and a display or platform must be named, and the windows are handed back. With
 * a command, its arguments are parsed here; they are then either handed to the commands program or
 * run through runHere. WrongUsage ends with the command's usage line and exit code 2, and any
 * other failure ends with exit code 1.
 */
#include "CommandLine.h"

#include "program/ApplicationTitle.h"
#include "Command.h"
#include "HaughError.h"
#include "numbers/DecimalText.h"

#include <algorithm>

namespace {

// The command found among the arguments, and all other arguments in order.
struct CommandCall {
    // Null when no argument names a command.
    const CommandSyntax *command = nullptr; // none: the windows
    QStringList rest;
    // Only the first extra command is kept; any non-empty value turns the call into the two-calls
    // error.
    QString second; // another command given besides
    bool help = false;
};

// The value of an option is never taken for a command, nor for --help.
CommandCall findCommand(const QStringList &arguments)
{
    CommandCall call;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // Help is noted wherever it stands and is served before anything else, even beside a
        // command or a wrong argument.
        if (argument == QStringLiteral("--help") || argument == QStringLiteral("-h")) {
            call.help = true;
            continue;
        }
        if (const CommandSyntax *command = CommandNamed(argument)) {
            if (!call.command)
                call.command = command;
            else if (call.second.isEmpty())
                call.second = argument;
            continue;
        }
        call.rest << argument;
        // The value is skipped with its option, so in "--csv --hu" the text "--hu" stays the value
        // of --csv and is not taken for a command.
        if (TakesValueSomewhere(argument) && i + 1 < arguments.size())
            call.rest << arguments[++i];
    }
    return call;
}

// The options Qt documents for its applications, which the windows accept
// besides the start-up requests; written with one dash or two.
const QStringList kWindowFlags{"iconic", "maximized", "reverse", "widgetcount", "nograb", "dograb",
                               "sync",   "cmap",      "series"};
// "database" is among them because the windows take --database (see DatabaseArgument).
const QStringList kWindowOptionsWithValue{"platform", "platformpluginpath", "platformtheme", "plugin",
                                          "qwindowgeometry", "qwindowicon", "qwindowtitle", "session",
                                          "style", "stylesheet", "display", "geometry", "name", "title",
                                          "visual", "ncols", "im", "qmljsdebugger", "database"};

QString optionName(const QString &given)
{
    // "--style" and "-style" both give "style"; an argument without a dash gives an empty name,
    // which matches no list and so ends as an unknown argument.
    return given.startsWith(QStringLiteral("--")) ? given.sliced(2)
           : given.startsWith(u'-')              ? given.sliced(1)
                                                 : QString();
}

// What is wrong with arguments meant for the windows, or nothing.
std::optional<WrongUsage> notForWindows(const QStringList &arguments, const CommandSyntax *&fitting)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &given = arguments[i];
        const QString name = optionName(given);
        if (kWindowFlags.contains(name))
            continue;
        // The "name=value" form, e.g. "-style=fusion", is accepted when the part before "=" takes
        // a value.
        const qsizetype equals = name.indexOf(u'=');
        if (equals > 0 && kWindowOptionsWithValue.contains(name.first(equals)))
            continue;
        if (kWindowOptionsWithValue.contains(name)) {
            // The following argument is consumed as the value; if none is left, the option is
            // refused.
            if (++i < arguments.size())
                continue;
            return WrongUsage{QStringLiteral("%1 braucht einen Wert").arg(given)};
        }
        // An option of a command without the command: that command's line.
        const QList<const CommandSyntax *> knowing = CommandsKnowing(given.section(u'=', 0, 0));
        if (!knowing.isEmpty()) {
            fitting = knowing.first();
            return WrongUsage{QStringLiteral("%1 gilt nur für %2").arg(given.section(u'=', 0, 0), NamesOf(knowing))};
        }
        return WrongUsage{QStringLiteral("Unbekannte Angabe: %1").arg(given)};
    }
    return std::nullopt;
}

// Whether a display is named at all, or a platform chosen. One that is
// named but does not answer is met as the windows start.
bool displayNamed(const QStringList &arguments)
{
    // Any non-empty variable counts; whether the display actually answers is not checked here.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        if (!qEnvironmentVariableIsEmpty(name))
            return true;
    }
    // A -platform or --platform=… argument also counts as a chosen platform.
    return std::any_of(arguments.begin(), arguments.end(), [](const QString &given) {
        return optionName(given) == QStringLiteral("platform") ||
               optionName(given).startsWith(QStringLiteral("platform="));
    });
}

int failed(const QString &message)
{
    // Every failed run of a command ends with exit code 1 and the message in the same box text.
    Tell(ErrorBoxText(message) + u'\n');
    return 1;
}

int runHere(const CommandCall &call, const Arguments &given, CommandsPart commands, char *program)
{
    // Standard error carries the program's own messages; Qt's notes about
    // its environment (a missing runtime directory and the like) stay out.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            Tell(message + u'\n');
    });
    // Loaded before the command runs, so every number it reads or writes uses the same decimal
    // character.
    LoadDecimalChar(); // numbers are read and written as in the windows
    const QString command = QLatin1String(call.command->name);
    if (command == QStringLiteral("--hu"))
        return RunHu(given);
    if (command == QStringLiteral("--batch"))
        return RunBatch(given);
    if (command == QStringLiteral("--version")) {
        // --version takes no operands; the first one given is named as unknown.
        if (!given.operands().isEmpty())
            throw WrongUsage{QStringLiteral("Unbekannte Angabe: %1").arg(given.operands().first())};
        WriteOut(QStringLiteral("Haugh %1\n").arg(HaughVersion()));
        return 0;
    }
    return commands(command, given, program);
}

} // namespace

std::optional<QString> DatabaseArgument(const QStringList &arguments)
{
    // Index 0 is skipped, so the list is expected to start with the program itself. The first
    // --database that has a value wins. A bare --database in the last position is passed over and
    // the search goes on.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &given = arguments[i];
        if ((given == QStringLiteral("--database") || given == QStringLiteral("-database")) && i + 1 < arguments.size())
            return arguments[i + 1];
        for (const QString &prefix : {QStringLiteral("--database="), QStringLiteral("-database=")}) {
            if (given.startsWith(prefix))
                return given.sliced(prefix.size());
        }
    }
    return std::nullopt;
}

QString NoDisplayText()
{
    return QStringLiteral("Die Fenster brauchen eine Anzeige (DISPLAY oder WAYLAND_DISPLAY); "
                          "was ohne Anzeige geht, zeigt Haugh --help.");
}

std::variant<int, ProgramPart> RunCommandLine(int argc, char **argv, CommandsPart commands)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Done outside the try, because the catch for WrongUsage needs call.command to choose the
    // usage line.
    const CommandCall call = findCommand(arguments);
    try {
        // Help is answered before the command or the window arguments are checked.
        if (call.help) {
            WriteOut(HelpText());
            return 0;
        }
        if (!call.command) {
            const CommandSyntax *fitting = nullptr;
            // The first argument that is not a window option ends the run with exit code 2;
            // fitting is set only when a command knows that argument.
            if (const std::optional<WrongUsage> wrong = notForWindows(arguments, fitting)) {
                Tell(WrongCallText(wrong->problem, fitting));
                return 2;
            }
            // Exit code 1, not 2: the call is right, but the windows cannot open.
            if (!displayNamed(arguments)) {
                Tell(NoDisplayText() + u'\n');
                return 1;
            }
            return ProgramPart::Windows;
        }
        // Checked before the arguments are parsed, so "--hu --batch" is reported as two calls
        // rather than as a stray operand.
        if (!call.second.isEmpty())
            throw WrongUsage{QStringLiteral("%1 und %2 sind zwei Aufrufe; einer auf einmal")
                                 .arg(QLatin1String(call.command->name), call.second)};
        // Parsed even when another program will serve the command, so a wrong call is answered
        // here with exit code 2.
        const Arguments given(call.rest, *call.command);
        if (call.command->part == ProgramPart::Commands && !commands)
            return ProgramPart::Commands;
        // argv[0] is passed on for commands that build an offscreen application for their pages.
        return runHere(call, given, commands, argv[0]);
    } catch (const WrongUsage &usage) {
        Tell(WrongCallText(usage.problem, call.command));
        return 2;
    } catch (const EHaughError &failure) {
        // The handlers go from the narrowest type to the widest; std::exception catches what
        // remains, with its text decoded from the local encoding.
        return failed(failure.message());
    } catch (const std::exception &failure) {
        return failed(QString::fromLocal8Bit(failure.what()));
    }
}
