/*
 * Holds the command line's calls as data and answers questions about them. Each command has a
 * static array of the options it accepts, a usage line and the program part that serves it. Every
 * lookup scans kCommands in table order: CommandNamed finds a command, TakesValueSomewhere and
 * CommandsKnowing ask about an option across all commands, and NamesOf turns a found list into
 * message text. WrongCallText pairs a problem with one usage line. HelpText is written out by hand
 * rather than built from the table. All of it is constexpr data with static storage, so the spans
 * and pointers handed out stay valid for the whole run.
 */
#include "Syntax.h"

#include <QStringList>

#include <algorithm>

namespace {

// Each array lists the options of one command. takesValue true means the option needs a value;
// false means a plain flag such as --klasse. One name may appear under several commands:
// --zeichensatz is listed for both --batch and --series-import, so CommandsKnowing returns both.
constexpr Option kBatch[] = {{"--spalten", true},   {"--trenner", true},   {"--klasse", false},
                             {"--grenzen", true},   {"--statistik", false}, {"--zeichensatz", true}};
// --paper and --size are accepted here whatever the output is. RunTable then refuses --paper
// without --pdf and --size without --png, so these pairings are not encoded in the table.
constexpr Option kTable[] = {{"--pdf", true}, {"--png", true}, {"--csv", true}, {"--paper", true}, {"--size", true}};
constexpr Option kList[] = {{"--database", true}};
constexpr Option kImport[] = {{"--database", true}, {"--name", true}, {"--zeichensatz", true}};
// --verlauf is a flag, while --id takes a value: the series id, given instead of the MESSREIHE
// operand.
constexpr Option kExport[] = {{"--database", true}, {"--csv", true}, {"--id", true}, {"--verlauf", false}};
constexpr Option kReport[] = {{"--database", true}, {"--pdf", true}, {"--id", true}};
constexpr Option kCompare[] = {{"--database", true}, {"--pdf", true}, {"--csv", true}, {"--id", true}};
constexpr Option kCopy[] = {{"--database", true}};
constexpr Option kUpgrade[] = {{"--database", true}};
constexpr Option kFlocks[] = {{"--database", true}};
constexpr Option kFlock[] = {{"--database", true},     {"--sollkurve", true}, {"--alarm-soll", true},
                             {"--alarm-abfall", true}, {"--csv", true},       {"--pdf", true}};
constexpr Option kCurveImport[] = {{"--database", true}, {"--name", true}, {"--ersetzen", false}};
// No --database here, unlike the series commands. CommandsKnowing("--database") therefore never
// lists --wiegen.
constexpr Option kWeigh[] = {{"--protokoll", true}, {"--baud", true}, {"--datenbits", true}, {"--paritaet", true},
                             {"--stoppbits", true}};

// The order of this table is the order CommandsKnowing returns and NamesOf prints. --hu and
// --version have an empty option span ({}), so knows() finds no option for them. The part field
// decides which program serves a call: --hu, --batch and --version need only the front, and every
// other listed command needs the commands program.
constexpr CommandSyntax kCommands[] = {
    {"--hu", {}, "--hu GEWICHT HÖHE", ProgramPart::Front},
    {"--batch", kBatch,
     "--batch [DATEI] [--spalten GEWICHT,HÖHE] [--trenner ZEICHEN] [--klasse | --statistik] [--grenzen AA,A] "
     "[--zeichensatz NAME]",
     ProgramPart::Front},
    {"--table", kTable,
     "--table GEWICHT_VON GEWICHT_BIS HÖHE_VON HÖHE_BIS --pdf DATEI [--paper NAME] | --png DATEI "
     "[--size BREITExHÖHE] | --csv DATEI",
     ProgramPart::Commands},
    {"--series-list", kList, "--series-list [--database DATEI]", ProgramPart::Commands},
    {"--series-import", kImport, "--series-import DATEI [--name NAME] [--zeichensatz NAME] [--database DATEI]",
     ProgramPart::Commands},
    {"--series-export", kExport, "--series-export MESSREIHE --csv DATEI [--verlauf] [--database DATEI]",
     ProgramPart::Commands},
    {"--series-report", kReport, "--series-report MESSREIHE --pdf DATEI [--database DATEI]", ProgramPart::Commands},
    {"--series-compare", kCompare, "--series-compare MESSREIHE… --pdf DATEI|--csv DATEI [--database DATEI]",
     ProgramPart::Commands},
    {"--copy-to", kCopy, "--copy-to ZIEL [--database QUELLE]", ProgramPart::Commands},
    {"--series-upgrade", kUpgrade, "--series-upgrade [--database DATEI]", ProgramPart::Commands},
    {"--herden", kFlocks, "--herden [--database DATEI]", ProgramPart::Commands},
    {"--herde", kFlock,
     "--herde NAME [--sollkurve NAME] [--alarm-soll HU] [--alarm-abfall HU] --csv DATEI|--pdf DATEI "
     "[--database DATEI]",
     ProgramPart::Commands},
    {"--sollkurve-import", kCurveImport, "--sollkurve-import DATEI --name NAME [--ersetzen] [--database DATEI]",
     ProgramPart::Commands},
    {"--wiegen", kWeigh,
     "--wiegen ANSCHLUSS --protokoll mt-sics|sbi|and|ohaus [--baud N] [--datenbits 7|8] "
     "[--paritaet keine|gerade|ungerade] [--stoppbits 1|2]",
     ProgramPart::Commands},
    {"--version", {}, "--version", ProgramPart::Front},
};

// withValue false matches any listed option; withValue true matches only options marked
// takesValue. For example, "--klasse" under --batch gives true without withValue and false with
// it. The names are compared exactly and case-sensitively as Latin-1, so "--CSV" or "--csv=x"
// match nothing.
bool knows(const CommandSyntax &command, const QString &option, bool withValue)
{
    return std::any_of(command.options.begin(), command.options.end(), [&](const Option &known) {
        return option == QLatin1String(known.name) && (!withValue || known.takesValue);
    });
}

} // namespace

// The span covers the whole static array, so callers can keep it.
std::span<const CommandSyntax> Commands() noexcept
{
    return kCommands;
}

// The match is exact and case-sensitive, and the first hit wins. The returned pointer points into
// the static table; nullptr means no command of that name, as for "--help" or "--series", which
// are not in the table.
const CommandSyntax *CommandNamed(const QString &name) noexcept
{
    const auto found = std::find_if(std::begin(kCommands), std::end(kCommands),
                                    [&name](const CommandSyntax &command) { return name == QLatin1String(command.name); });
    return found == std::end(kCommands) ? nullptr : &*found;
}

// The answer does not depend on which command is being called. An option that takes a value under
// any one command counts as taking one: "--csv" gives true, "--verlauf" gives false, and an
// unknown name gives false.
bool TakesValueSomewhere(const QString &option) noexcept
{
    return std::any_of(std::begin(kCommands), std::end(kCommands),
                       [&option](const CommandSyntax &command) { return knows(command, option, true); });
}

// takesValue is ignored here. Any command listing the name counts, and an unknown option gives an
// empty list. For example, "--pdf" gives --table, --series-report, --series-compare and --herde,
// in that order.
QList<const CommandSyntax *> CommandsKnowing(const QString &option)
{
    QList<const CommandSyntax *> knowing;
    for (const CommandSyntax &command : kCommands) {
        if (knows(command, option, false))
            knowing << &command;
    }
    return knowing;
}

// The given order is kept: [--table, --herde] becomes "--table, --herde". An empty list gives an
// empty string.
QString NamesOf(const QList<const CommandSyntax *> &commands)
{
    QStringList names;
    for (const CommandSyntax *command : commands)
        names << QLatin1String(command->name);
    return names.join(QStringLiteral(", "));
}

// The usage line when no command was named, i.e. the windows program. --series is served there and
// appears in no table entry.
const char *WindowsCall() noexcept
{
    return "[--series [--database DATEI]] [-iconic | -maximized]";
}

// A null command falls back to WindowsCall. With the --series-list entry and problem P, the result
// is "P\nAufruf: Haugh --series-list [--database DATEI]\nHaugh --help zeigt alle Aufrufe\n". The
// usage lines are decoded as UTF-8 because they contain "Ö" and "…". Both placeholders are filled
// in a single arg call, so a "%1" inside the problem text is not substituted again.
QString WrongCallText(const QString &problem, const CommandSyntax *command)
{
    return QStringLiteral("%1\nAufruf: Haugh %2\nHaugh --help zeigt alle Aufrufe\n")
        .arg(problem, QString::fromUtf8(command ? command->call : WindowsCall()));
}

// The text is independent of kCommands, so a changed option or usage line must be edited in both
// places. It is the only place that describes --help, --series and the exit codes 0, 1 and 2.
QString HelpText()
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
        "                                         Minimum, Maximum und Klassen der gültigen Eier,\n"
        "                                         jeweils aus der HU, wie sie gezeigt wird\n"
        "      --zeichensatz NAME                 utf-8, windows-1252, iso-8859-1 oder iso-8859-15\n"
        "                                         (sonst UTF-8, oder Windows-1252, wenn die Datei\n"
        "                                         vor anderem UTF-8 ein Byte zeigt, das keines ist)\n"
        "  Haugh --table GEWICHT_VON GEWICHT_BIS HÖHE_VON HÖHE_BIS AUSGABE\n"
        "                                         die Seite der HU-Tabelle, als AUSGABE eines von:\n"
        "      --pdf DATEI [--paper NAME]         die gedruckte Seite, quer (Papier A4, sonst z. B. Letter)\n"
        "      --png DATEI [--size BREITExHÖHE]   die Seite wie im Fenster (1920x1035)\n"
        "      --csv DATEI                        die Zahlen der Seite als Tabelle\n"
        "  Haugh --series [--database DATEI]      das Fenster Messreihen\n"
        "  Haugh --series-list [--database DATEI] die Messreihen als Tabelle mit Kopfzeile:\n"
        "                                         ID;Bezeichnung;Datum;Anzahl;Mittelwert\n"
        "  Haugh --series-import DATEI [--name NAME] [--zeichensatz NAME] [--database DATEI]\n"
        "                                         eine Datei von Eiern als neue Messreihe; zeigt ihre ID\n"
        "  Haugh --series-export MESSREIHE --csv DATEI [--verlauf] [--database DATEI]\n"
        "                                         die Eier der Messreihe als CSV, mit --verlauf\n"
        "                                         stattdessen ihre Änderungen\n"
        "  Haugh --series-report MESSREIHE --pdf DATEI [--database DATEI]\n"
        "                                         der Bericht der Messreihe als PDF\n"
        "  Haugh --series-compare MESSREIHE… --pdf DATEI|--csv DATEI [--database DATEI]\n"
        "                                         die Messreihen nach Datum verglichen: als PDF ihre\n"
        "                                         Statistik und ihre Box-Plots, als CSV ihre Statistik\n"
        "                                         (eine Zeile je Messreihe, wie „Statistik exportieren…“)\n"
        "  Haugh --copy-to ZIEL [--database QUELLE]\n"
        "                                         alle Messreihen in eine andere Datenbank; was\n"
        "                                         dort schon ist, wird übersprungen\n"
        "  Haugh --series-upgrade [--database DATEI]\n"
        "                                         eine Datenbank einer älteren Version auf den\n"
        "                                         neuen Stand bringen (mit Sicherung daneben)\n"
        "  Haugh --herden [--database DATEI]      die Herden (gleiche Herde/Stall, ohne Groß- und\n"
        "                                         Kleinschreibung und Leerzeichen am Rand): Herde/Stall;\n"
        "                                         Proben;Erstes Alter (Wochen);Letztes Alter (Wochen);\n"
        "                                         Letztes Datum\n"
        "  Haugh --herde NAME [--sollkurve NAME] [--alarm-soll HU] [--alarm-abfall HU]\n"
        "        --csv DATEI|--pdf DATEI [--database DATEI]\n"
        "                                         die Proben der Herde nach Alter, gegen ihre\n"
        "                                         Sollkurve (oder die genannte): als Tabelle oder\n"
        "                                         als Bericht; Alarm „unter Soll“ und „Abfall“ ab\n"
        "                                         mehr als 5 HU (sonst wie angegeben)\n"
        "  Haugh --sollkurve-import DATEI --name NAME [--ersetzen] [--database DATEI]\n"
        "                                         eine Sollkurve aus einer Datei mit den Spalten\n"
        "                                         „Alter (Wochen)“ und „HU“; eine gleichnamige wird\n"
        "                                         nur mit --ersetzen ersetzt\n"
        "  Haugh --wiegen ANSCHLUSS --protokoll mt-sics|sbi|and|ohaus [OPTIONEN]\n"
        "                                         ein ruhiger Wert der Waage in Gramm, wie das\n"
        "                                         Fenster Messreihen ihn speichert (z. B. 62,75)\n"
        "      --baud N [--datenbits 7|8] [--paritaet keine|gerade|ungerade] [--stoppbits 1|2]\n"
        "                                         die Einstellungen der Leitung (sonst 9600, 8,\n"
        "                                         keine, 1); ohne Antwort in 3 s Rückgabewert 1\n"
        "      MESSREIHE ist die Bezeichnung, oder die ID als '#17' oder --id 17;\n"
        "      eine Zahl allein ist eine Bezeichnung; tragen mehrere Messreihen die\n"
        "      Bezeichnung, wird keine gewählt, und die Meldung nennt ihre IDs\n"
        "  Haugh --help | --version\n"
        "\n"
        "Die Angaben stehen in beliebiger Reihenfolge; OPTION=WERT gilt wie OPTION WERT.\n"
        "Mit - als DATEI wird auf die Standardausgabe geschrieben. Zahlen werden mit dem\n"
        "Dezimaltrennzeichen der Spracheinstellung geschrieben und mit \",\" oder \".\" gelesen.\n"
        "Rückgabewert: 0 erledigt, 1 Fehler (Meldung auf der Standardfehlerausgabe), 2 falscher Aufruf.\n");
}
