#include "CommandLine.h"

#include "Command.h"
#include "HaughError.h"
#include "SeriesStore.h"
#include "numbers/DecimalText.h"

#include <clocale>

namespace {

// The options that make a request of the command line rather than start windows.
const QStringList kOwnOptions{"--hu",           "--batch",         "--table",         "--help",
                              "-h",             "--version",       "--pdf",           "--png",
                              "--csv",          "--paper",         "--size",          "--series-import",
                              "--series-export", "--series-report", "--series-list"};

QString usageText()
{
    return QStringLiteral(
        "Aufruf:\n"
        "  Haugh                                  die Fenster des Haugh-Unit-Rechners\n"
        "  Haugh --hu GEWICHT HÖHE                die HU eines Eis, wie die Ergebniszeile sie zeigt\n"
        "  Haugh --batch [DATEI] [OPTIONEN]       jede Zeile einer Datei von Eiern (ohne DATEI oder\n"
        "                                         mit - die Standardeingabe), mit der HU als neuer Spalte\n"
        "      --spalten GEWICHT,HÖHE             die Spalten: Nummer ab 1 oder Kopfzeilentext\n"
        "                                         (sonst nach der Kopfzeile, oder die zwei Felder)\n"
        "      --trenner \";\"|tab|\",\"        das Trennzeichen (sonst \";\" oder Tab, \",\" bei\n"
        "                                         Zahlen mit Dezimalpunkt)\n"
        "      --klasse [--grenzen 72,60]         eine Spalte Klasse: AA ab 72, A ab 60, sonst B;\n"
        "                                         die Klasse folgt der HU, wie sie gezeigt wird\n"
        "      --statistik [--grenzen 72,60]      statt der Zeilen: Anzahl, Mittelwert, Streuung,\n"
        "                                         Minimum, Maximum und Klassen der gültigen Eier\n"
        "      --zeichensatz NAME                 utf-8, windows-1252, iso-8859-1 oder iso-8859-15\n"
        "                                         (sonst UTF-8, oder Windows-1252, wenn die Datei\n"
        "                                         vor anderem UTF-8 ein Byte zeigt, das keines ist)\n"
        "  Haugh --table GEWICHT_VON GEWICHT_BIS HÖHE_VON HÖHE_BIS AUSGABE\n"
        "                                         die Seite der HU-Tabelle, als AUSGABE eines von:\n"
        "      --pdf DATEI [--paper NAME]         die gedruckte Seite, quer (Papier A4, sonst z. B. Letter)\n"
        "      --png DATEI [--size BREITExHÖHE]   die Seite wie im Fenster (1920x1035)\n"
        "      --csv DATEI                        die Zahlen der Seite als Tabelle\n"
        "  Haugh --series [--database DATEI]      das Fenster Messreihen\n"
        "  Haugh [--database DATEI] --series-list die Messreihen als Tabelle mit Kopfzeile:\n"
        "                                         ID;Bezeichnung;Datum;Anzahl;Mittelwert\n"
        "  Haugh [--database DATEI] --series-import DATEI [--name NAME] [--zeichensatz NAME]\n"
        "                                         eine Datei von Eiern als neue Messreihe; zeigt ihre ID\n"
        "  Haugh [--database DATEI] --series-export MESSREIHE --csv DATEI [--verlauf]\n"
        "                                         die Eier der Messreihe als CSV, mit --verlauf\n"
        "                                         stattdessen ihre Änderungen\n"
        "  Haugh [--database DATEI] --series-report MESSREIHE --pdf DATEI\n"
        "                                         der Bericht der Messreihe als PDF\n"
        "      MESSREIHE ist die Bezeichnung, oder die ID als '#17' oder --id 17;\n"
        "      eine Zahl allein ist eine Bezeichnung\n"
        "  Haugh --help | --version\n"
        "\n"
        "Mit - als DATEI wird auf die Standardausgabe geschrieben. Zahlen werden mit dem\n"
        "Dezimaltrennzeichen der Spracheinstellung geschrieben und mit \",\" oder \".\" gelesen.\n"
        "Rückgabewert: 0 erledigt, 1 Fehler (Meldung auf der Standardfehlerausgabe), 2 falscher Aufruf.\n");
}

int failed(const QString &message)
{
    Tell(ErrorBoxText(message) + u'\n');
    return 1;
}

QString argument(char **argv, int index)
{
    return QString::fromLocal8Bit(argv[index]);
}

int dispatch(const QString &command, const QStringList &rest, const std::optional<QString> &database, char *program)
{
    if (database && !command.startsWith(QStringLiteral("--series-")))
        throw WrongUsage{QStringLiteral("--database gilt für die Messreihen")};
    if (command == QStringLiteral("--help") || command == QStringLiteral("-h")) {
        WriteOut(usageText());
        return 0;
    }
    if (command == QStringLiteral("--version")) {
        WriteOut(QStringLiteral("Haugh %1\n").arg(QStringLiteral(HAUGH_VERSION)));
        return 0;
    }
    if (command == QStringLiteral("--hu"))
        return RunHu(rest);
    if (command == QStringLiteral("--batch"))
        return RunBatch(rest);
    if (command == QStringLiteral("--table"))
        return RunTable(rest, program);
    if (command == QStringLiteral("--series-list") || command == QStringLiteral("--series-import") ||
        command == QStringLiteral("--series-export") || command == QStringLiteral("--series-report"))
        return RunSeries(command, rest, database.value_or(SeriesStore::defaultPath()), program);
    throw WrongUsage{QStringLiteral("Unbekannte Angabe: %1").arg(command)};
}

// The options Qt documents for its applications, which the windows accept
// besides the start-up requests; written with one dash or two.
const QStringList kWindowFlags{"iconic", "maximized", "reverse", "widgetcount", "nograb", "dograb",
                               "sync",   "cmap",      "series"};
const QStringList kWindowOptionsWithValue{"platform", "platformpluginpath", "platformtheme", "plugin",
                                          "qwindowgeometry", "qwindowicon", "qwindowtitle", "session",
                                          "style", "stylesheet", "display", "geometry", "name", "title",
                                          "visual", "ncols", "im", "qmljsdebugger", "database"};

// The first argument that is not for the windows, or nothing.
QString firstArgumentNotForWindows(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const QString given = argument(argv, i);
        QString name = given.startsWith(QStringLiteral("--")) ? given.sliced(2)
                       : given.startsWith(u'-')              ? given.sliced(1)
                                                             : QString();
        if (kWindowFlags.contains(name))
            continue;
        const qsizetype equals = name.indexOf(u'=');
        if (equals > 0 && kWindowOptionsWithValue.contains(name.first(equals)))
            continue;
        if (kWindowOptionsWithValue.contains(name) && i + 1 < argc) {
            ++i;
            continue;
        }
        return given;
    }
    return {};
}

// Whether a display is named at all, or a platform chosen. One that is
// named but does not answer is met as the windows start (main.cpp).
bool displayNamed(int argc, char **argv)
{
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        if (!qEnvironmentVariableIsEmpty(name))
            return true;
    }
    for (int i = 1; i < argc; ++i) {
        const QString given = argument(argv, i);
        if (given == QStringLiteral("-platform") || given == QStringLiteral("--platform") ||
            given.startsWith(QStringLiteral("-platform=")) || given.startsWith(QStringLiteral("--platform=")))
            return true;
    }
    return false;
}

} // namespace

QString DatabaseArgument(const QStringList &arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &given = arguments[i];
        if ((given == QStringLiteral("--database") || given == QStringLiteral("-database")) && i + 1 < arguments.size())
            return arguments[i + 1];
        for (const QString &prefix : {QStringLiteral("--database="), QStringLiteral("-database=")}) {
            if (given.startsWith(prefix))
                return given.sliced(prefix.size());
        }
    }
    return SeriesStore::defaultPath();
}

QString NoDisplayText()
{
    return QStringLiteral("Die Fenster brauchen eine Anzeige (DISPLAY oder WAYLAND_DISPLAY); "
                          "was ohne Anzeige geht, zeigt Haugh --help.");
}

std::optional<int> RunCommandLine(int argc, char **argv)
{
    // The system's reasons for failures come in the user's language; the
    // numeric category stays "C", so that no C function writes a comma.
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_MESSAGES, "");

    // "--database FILE" may stand before a series command.
    std::optional<QString> database;
    int start = 1;
    if (argc > 2 && argument(argv, 1) == QStringLiteral("--database")) {
        database = argument(argv, 2);
        start = 3;
    } else if (argc > 1 && argument(argv, 1).startsWith(QStringLiteral("--database="))) {
        database = argument(argv, 1).sliced(11);
        start = 2;
    }
    int first = 0;
    for (int i = start; i < argc && first == 0; ++i) {
        if (kOwnOptions.contains(argument(argv, i)))
            first = i;
    }
    if (first == 0) {
        if (const QString wrong = firstArgumentNotForWindows(argc, argv); !wrong.isEmpty()) {
            Tell(QStringLiteral("Unbekannte Angabe: %1\n\n").arg(wrong) + usageText());
            return 2;
        }
        if (!displayNamed(argc, argv)) {
            Tell(NoDisplayText() + u'\n');
            return 1;
        }
        return std::nullopt;
    }
    // Standard error carries the program's own messages; Qt's notes about
    // its environment (a missing runtime directory and the like) stay out.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            Tell(message + u'\n');
    });
    LoadDecimalChar(); // numbers are read and written as in the windows
    try {
        if (first != start)
            throw WrongUsage{QStringLiteral("Unbekannte Angabe: %1").arg(argument(argv, start))};
        QStringList rest;
        for (int i = first + 1; i < argc; ++i)
            rest << argument(argv, i);
        return dispatch(argument(argv, first), rest, database, argv[0]);
    } catch (const WrongUsage &usage) {
        Tell(usage.problem + QStringLiteral("\n\n") + usageText());
        return 2;
    } catch (const EHaughError &failure) {
        return failed(failure.message());
    } catch (const std::exception &failure) {
        return failed(QString::fromLocal8Bit(failure.what()));
    }
}
