// The program used from the command line, as a script would: the real
// executable, run without a display, its output, messages and exit codes.
// The table page it writes is compared with what the drawing and the table
// window make of the same range.

#include "HaughTestMain.h"
#include "PrintedPages.h"
#include "SimulatedBalance.h"
#include "Windows.h"
#include "numbers/DecimalText.h"

#include <QPrinter>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One finished run: both output streams in full and the exit code, which run sets to -1 when Qt
// reports that the process did not exit normally, as after a crash.
struct Run {
    QByteArray out;
    QByteArray err;
    int exitCode = -1;
};

// How the program is run besides its arguments.
struct Setting {
    // Every run sets LC_ALL to this; the German locale makes the program write decimal commas and
    // the C locale points, as huAnswersAsTheResultLine shows.
    QString locale = QStringLiteral("de_DE.UTF-8");
    QString inputFile;        // standard input, when given
    QByteArray input;         // written to standard input, when no file is given
    QString outputFile;       // standard output, when given
    QString platform;         // a display platform, when given
    // Matters only when the test runs as root: run then starts the program through setpriv, as a
    // user for whom the permission bits of a folder or device count.
    bool unprivileged = false; // as a user without root's rights
    // The executable started; missingPartIsNamed points it at a lone copy of the program in a
    // temporary folder.
    QString program = QStringLiteral(HAUGH_PROGRAM);
    QStringList environment;  // NAME=VALUE besides
};

// Runs the program with the arguments, with no display unless one is given.
Run run(const QStringList &arguments, const Setting &setting = {})
{
    // Starts from the test's own environment and removes every display variable, so the program
    // sees no display unless setting.platform names one; LC_ALL overrides every other locale
    // variable, so the answers do not depend on the machine running the test.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("LC_ALL"), setting.locale);
    if (!setting.platform.isEmpty())
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), setting.platform);
    // Each entry is split at its first '=': the name before it, the whole rest as the value, so
    // LD_DEBUG=files sets LD_DEBUG to files and a value holding '=' stays whole.
    for (const QString &variable : setting.environment)
        environment.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!setting.inputFile.isEmpty())
        process.setStandardInputFile(setting.inputFile);
    if (!setting.outputFile.isEmpty())
        process.setStandardOutputFile(setting.outputFile);
    QString program = setting.program;
    QStringList all = arguments;
    // setpriv drops to the given user and group and clears the supplementary groups before it
    // starts the program with the same arguments, which is why the program's path stands after
    // setpriv's own options.
    if (setting.unprivileged && ::geteuid() == 0) {
        // root writes into read-only folders: run as nobody instead.
        all = QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", program} + arguments;
        program = QStringLiteral("setpriv");
    }
    process.start(program, all);
    // Without an input file the given bytes, possibly none, are written and the channel closed, so
    // a program reading standard input to its end meets the end at once and never waits for more.
    if (setting.inputFile.isEmpty()) {
        process.write(setting.input);
        process.closeWriteChannel();
    }
    // Waits at most two minutes; whatever the process wrote up to then is read either way, and the
    // result of the wait is not checked here.
    process.waitForFinished(120000);
    return Run{process.readAllStandardOutput(), process.readAllStandardError(),
               process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1};
}

// For the tests that change only the locale; every other setting keeps its default.
Run run(const QStringList &arguments, const QString &locale)
{
    Setting setting;
    setting.locale = locale;
    return run(arguments, setting);
}

// The German reason for a full device, in parentheses, exactly as the program appends it to its
// write failures; the tests build whole messages from it.
const QByteArray kNoSpace = "(Auf dem Gerät ist kein Speicherplatz mehr verfügbar)";

const QString kFixtures = QStringLiteral(HAUGH_FIXTURES);

// --table with the weights from 45 to 75 g and the heights from 2,5 to 7,5 mm;
// pngIsTheTableWindowsPage relies on this being the range the table window shows by default.
const QStringList kRange{"--table", "45", "75", "2,5", "7,5"};

// Every "{dir}" in the arguments or a text replaced by the folder.
QStringList inFolder(QStringList arguments, const QString &folder)
{
    // The list is taken by value, so the caller's list stays unchanged; each element has every
    // {dir} replaced.
    return arguments.replaceInStrings(QStringLiteral("{dir}"), folder);
}

QString inFolder(QString text, const QString &folder)
{
    return text.replace(QStringLiteral("{dir}"), folder);
}

// A file of eggs the series commands import, with the series' name and date.
QString eggsOfSeries(const QString &folder, const QString &file, const QString &name, const QString &date)
{
    // The file holds a header, an egg of 62,75 g and 7,5 mm carrying the series name and date, and
    // an egg of 60 g and 6 mm with both left empty; opening for writing truncates, so reusing one
    // file name for several imports leaves only the newest series in it.
    const QString path = folder + u'/' + file;
    QFile eggs(path);
    // A file the fixture cannot write ends the whole test program through qFatal instead of
    // failing a single row.
    if (!eggs.open(QIODevice::WriteOnly) ||
        eggs.write(QStringLiteral("Gewicht;Eiklarhöhe;Messreihe;Datum der Messreihe\n62,75;7,5;%1;%2\n60;6;;\n")
                       .arg(name, date)
                       .toUtf8()) < 0)
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The entries of a folder, hidden ones included.
QStringList entriesOf(const QString &folder)
{
    // Hidden and system entries are listed as well, so a leftover dot file or other stray entry
    // would show in the comparison.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void huAnswersAsTheResultLine_data();
    void huAnswersAsTheResultLine();
    void wrongUsageExitsWithTwo_data();
    void wrongUsageExitsWithTwo();
    void helpIsAnsweredWhereverItStands_data();
    void helpIsAnsweredWhereverItStands();
    void optionsComeInAnyOrder_data();
    void optionsComeInAnyOrder();
    void readingNeverMakesADatabaseNorImportAFolder_data();
    void readingNeverMakesADatabaseNorImportAFolder();
    void nameOfSeveralSeriesNamesNone_data();
    void nameOfSeveralSeriesNamesNone();
    void seriesAreComparedOldestFirst_data();
    void seriesAreComparedOldestFirst();
    void systemReasonsAreGermanInAnyLocale_data();
    void systemReasonsAreGermanInAnyLocale();
    void callsLoadOnlyTheLibrariesTheyUse_data();
    void callsLoadOnlyTheLibrariesTheyUse();
    void missingPartIsNamed_data();
    void missingPartIsNamed();
    void windowsWithoutDisplayExplainOnce_data();
    void windowsWithoutDisplayExplainOnce();
    void failedWritesFailWithTheReason_data();
    void failedWritesFailWithTheReason();
    void deviceTargetStaysDevice();
    void linksAreWrittenThrough_data();
    void linksAreWrittenThrough();
    void savedFileAndItsFolderAreSynced();
    void largestSizeIsDrawn();
    void batchAnswersLineByLine_data();
    void batchAnswersLineByLine();
    void batchAnswersEggsAsTheyCome();
    void batchAnswersEveryLine_data();
    void batchAnswersEveryLine();
    void csvHoldsTheNumbersOfThePage_data();
    void csvHoldsTheNumbersOfThePage();
    void pngIsTheTableWindowsPage();
    void pdfIsThePrintedPage();
    void failureLeavesNoFile_data();
    void failureLeavesNoFile();
    void weighPrintsTheWeightAsStored_data();
    void weighPrintsTheWeightAsStored();
};

void TestCommandLine::huAnswersAsTheResultLine_data()
{
    QTest::addColumn<QString>("weight");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::addColumn<int>("exitCode");

    const QString de = QStringLiteral("de_DE.UTF-8");
    // 62,75 g and 7,5 mm answer HU = 86,00, written with the locale's comma and two decimals, with
    // nothing on standard error.
    QTest::newRow("comma") << "62,75" << "7,5" << de << "HU = 86,00\n" << "" << 0;
    // A point is read as the decimal separator even in the German locale, but the answer still
    // uses the locale's comma.
    QTest::newRow("point read too") << "62.75" << "7.5" << de << "HU = 86,00\n" << "" << 0;
    QTest::newRow("point written in C locale") << "62,75" << "7,5" << "C" << "HU = 86.00\n" << "" << 0;
    // The bounds of the input: 30 g and 1 mm are accepted, while 29,99 g, 100 g and 12,01 mm are
    // not; 99,99 g counts as typed and is not rounded up to 100.
    QTest::newRow("lowest weight and height") << "30" << "1" << de << "HU = 41,80\n" << "" << 0;
    QTest::newRow("99,99 as typed, not normalised to 100") << "99,99" << "12" << de << "HU = 101,00\n" << "" << 0;
    // Invalid input is a normal answer: ungültig on standard output, nothing on standard error and
    // exit code 0.
    QTest::newRow("29,99 as typed, not normalised to 30") << "29,99" << "7,5" << de << "ungültig\n" << "" << 0;
    QTest::newRow("weight 100") << "100" << "7,5" << de << "ungültig\n" << "" << 0;
    QTest::newRow("height above 12") << "65" << "12,01" << de << "ungültig\n" << "" << 0;
    // These two rows place the lower bound of the HU: 2,05 mm at 75 g gives a value under 10 and
    // is ungültig, while 2,06 mm gives 10,10.
    QTest::newRow("HU just below 10") << "75" << "2,05" << de << "ungültig\n" << "" << 0;
    QTest::newRow("HU just above 10") << "75" << "2,06" << de << "HU = 10,10\n" << "" << 0;
    // Heavy eggs at the lowest height have no HU at all and are answered ungültig like input out
    // of range.
    QTest::newRow("80 g, 1 mm: no HU") << "80" << "1" << de << "ungültig\n" << "" << 0;
    QTest::newRow("95 g, 1 mm: no HU") << "95" << "1" << de << "ungültig\n" << "" << 0;
    // Five thousand nines overflow the reading of the number; this is the one failing row, with
    // nothing on standard output, the German message on standard error and exit code 1.
    QTest::newRow("too many digits") << QString(5000, u'9') << "7,5" << de << ""
                                     << "Gleitkommaüberlauf.\n" << 1;
}

void TestCommandLine::huAnswersAsTheResultLine()
{
    QFETCH(QString, weight);
    QFETCH(QString, height);
    QFETCH(QString, locale);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(int, exitCode);

    // Output, error text and exit code are each compared exactly, so an extra newline or trailing
    // space fails the row.
    const Run answer = run({QStringLiteral("--hu"), weight, height}, locale);
    QCOMPARE(QString::fromUtf8(answer.out), out);
    QCOMPARE(QString::fromUtf8(answer.err), err);
    QCOMPARE(answer.exitCode, exitCode);
}

// Each row is a call that must be refused as wrong usage; fits names the command whose usage line
// must follow the problem.
void TestCommandLine::wrongUsageExitsWithTwo_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("fits"); // the command whose usage line is shown; empty: the windows'

    QTest::newRow("--hu with one number") << QStringList{"--hu", "62"} << "--hu";
    QTest::newRow("--batch with two files") << QStringList{"--batch", "a", "b"} << "--batch";
    // kRange alone gives a range but no output file, which --table refuses.
    QTest::newRow("--table without output") << kRange << "--table";
    QTest::newRow("--wiegen without protocol") << QStringList{"--wiegen", "/dev/ttyUSB0"} << "--wiegen";
    QTest::newRow("--wiegen, unknown protocol")
        << QStringList{"--wiegen", "/dev/ttyUSB0", "--protokoll", "sics"} << "--wiegen";
    QTest::newRow("--wiegen, baud no balance has")
        << QStringList{"--wiegen", "/dev/ttyUSB0", "--protokoll", "sbi", "--baud", "1234"} << "--wiegen";
    QTest::newRow("--table with two outputs") << kRange + QStringList{"--png", "a.png", "--csv", "a.csv"} << "--table";
    QTest::newRow("unknown paper") << kRange + QStringList{"--pdf", "a.pdf", "--paper", "Serviette"} << "--table";
    QTest::newRow("bad size") << kRange + QStringList{"--png", "a.png", "--size", "1920"} << "--table";
    // Three numbers around --hu, which takes two: the extra one makes the call wrong, and the
    // usage line of --hu is shown.
    QTest::newRow("three numbers around --hu") << QStringList{"65", "--hu", "1", "2"} << "--hu";
    QTest::newRow("misspelt option") << QStringList{"--bach", "x"} << "";
    QTest::newRow("option in the wrong case") << QStringList{"--HU", "62", "7"} << "";
    // Qt's own options such as -style and -iconic pass, but -foo is unknown, so the windows' usage
    // line is shown.
    QTest::newRow("unknown option among Qt's") << QStringList{"-style", "fusion", "-iconic", "-foo"} << "";
    QTest::newRow("a Qt option without its value") << QStringList{"-platform"} << "";
    QTest::newRow("--paper with --png") << kRange + QStringList{"--png", "a.png", "--paper", "A4"} << "--table";
    QTest::newRow("--size with --pdf") << kRange + QStringList{"--pdf", "a.pdf", "--size", "800x600"} << "--table";
    QTest::newRow("an output without its file") << kRange + QStringList{"--csv"} << "--table";
    // 20001 is one above the largest side accepted; largestSizeIsDrawn draws an image of 20000 by
    // 20.
    QTest::newRow("size 20001") << kRange + QStringList{"--png", "a.png", "--size", "20001x10"} << "--table";
    // The same option given twice is refused even with two valid values, instead of the later one
    // winning.
    QTest::newRow("an option given twice") << QStringList{"--batch", "--trenner", ";", "--trenner", "tab"}
                                           << "--batch";
    QTest::newRow("unknown encoding") << QStringList{"--batch", "a", "--zeichensatz", "ebcdic"} << "--batch";
    QTest::newRow("--zeichensatz without its name") << QStringList{"--batch", "a", "--zeichensatz"} << "--batch";
    QTest::newRow("a flag with a value") << QStringList{"--batch", "a", "--klasse=ja"} << "--batch";
    // --database belongs to the series commands, so with --table it is a usage error and the
    // table's usage line is shown.
    QTest::newRow("--database for the table") << QStringList{"--database", "m.sqlite"} + kRange + QStringList{"--csv", "-"}
                                              << "--table";
    // With two commands, the first one given names the usage line.
    QTest::newRow("two commands") << QStringList{"--hu", "62", "7", "--batch"} << "--hu";
    QTest::newRow("an option of the table without --table") << QStringList{"--csv", "-"} << "--table";
    // --id belongs to the series commands; the line shown is that of --series-export.
    QTest::newRow("--id without a series command") << QStringList{"--id", "3"} << "--series-export";
    QTest::newRow("--verlauf for the report")
        << QStringList{"--series-report", "#1", "--pdf", "b.pdf", "--verlauf"} << "--series-report";
    // The missing output file is found before the nonexistent database is looked at, so the call
    // ends as wrong usage with exit code 2, not as a failed read.
    QTest::newRow("export without its file, before the database is looked at")
        << QStringList{"--series-export", "#1", "--database", "/fehlt/m.sqlite"} << "--series-export";
    QTest::newRow("export of a name and an ID") << QStringList{"--series-export", "a", "--id", "1", "--csv", "-"}
                                                << "--series-export";
    QTest::newRow("import without its file") << QStringList{"--series-import"} << "--series-import";
    QTest::newRow("comparison of no series") << QStringList{"--series-compare", "--csv", "-"} << "--series-compare";
    QTest::newRow("comparison without output") << QStringList{"--series-compare", "a", "b"} << "--series-compare";
    QTest::newRow("comparison to two outputs")
        << QStringList{"--series-compare", "a", "--pdf", "a.pdf", "--csv", "-"} << "--series-compare";
    QTest::newRow("--version with more") << QStringList{"--version", "x"} << "--version";
}

// Runs each refused call twice, without a display and with the offscreen platform, and expects the
// same three lines on standard error and nothing on standard output both times.
void TestCommandLine::wrongUsageExitsWithTwo()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, fits);
    // With no display, and with one: no window opens either way.
    Setting withDisplay;
    withDisplay.platform = QStringLiteral("offscreen");
    for (const Setting &setting : {Setting{}, withDisplay}) {
        const Run answer = run(arguments, setting);
        QCOMPARE(answer.exitCode, 2);
        QVERIFY(answer.out.isEmpty());
        // The problem, the one usage line that fits, and where all are.
        const QStringList lines = QString::fromUtf8(answer.err).split(u'\n');
        QVERIFY2(lines.size() == 4 && lines[3].isEmpty(), answer.err.constData());
        QVERIFY2(!lines[0].isEmpty(), answer.err.constData());
        // An empty fits means the line of the windows' call, which begins "Aufruf: Haugh
        // [--series".
        const QString usage = QStringLiteral("Aufruf: Haugh ") + (fits.isEmpty() ? QStringLiteral("[--series") : fits);
        // The usage line may go on with the command's options, hence the check for a following
        // space and not equality alone.
        QVERIFY2(lines[1] == usage || lines[1].startsWith(usage + u' '), answer.err.constData());
        QCOMPARE(lines[2], QStringLiteral("Haugh --help zeigt alle Aufrufe"));
    }
}

void TestCommandLine::helpIsAnsweredWhereverItStands_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("--help") << QStringList{"--help"};
    QTest::newRow("-h") << QStringList{"-h"};
    // --help wins over a command and its options: it is answered with exit code 0 wherever it
    // stands.
    QTest::newRow("after a command") << QStringList{"--hu", "--help"};
    QTest::newRow("among a command's options") << QStringList{"--series-list", "--help", "--database", "x"};
}

void TestCommandLine::helpIsAnsweredWhereverItStands()
{
    QFETCH(QStringList, arguments);
    const Run help = run(arguments);
    QCOMPARE(help.exitCode, 0);
    QVERIFY(help.err.isEmpty());
    // The help on standard output must name the call of every command, the series commands
    // included, while standard error stays empty.
    for (const char *call : {"Aufruf:", "Haugh --hu", "Haugh --batch", "Haugh --table", "Haugh --series-list",
                             "Haugh --series-import", "Haugh --series-export", "Haugh --series-report",
                             "Haugh --series-compare"})
        QVERIFY2(help.out.contains(call), call);
    // --version answers with one line of the program name and the version the build gives it.
    QCOMPARE(run({QStringLiteral("--version")}).out, QByteArray("Haugh " HAUGH_VERSION "\n"));
}

void TestCommandLine::optionsComeInAnyOrder_data()
{
    QTest::addColumn<QStringList>("usual");    // {dir} the folder: m.sqlite with "Stall 1", eier.csv
    QTest::addColumn<QStringList>("reordered"); // answers the same

    // Each row pairs a usual call with the same call reordered; both runs must answer byte for
    // byte alike.
    const QStringList database{"--database", "{dir}/m.sqlite"};
    QTest::newRow("--database after the series command")
        << database + QStringList{"--series-list"} << QStringList{"--series-list"} + database;
    QTest::newRow("--database=")
        << database + QStringList{"--series-list"} << QStringList{"--series-list", "--database={dir}/m.sqlite"};
    QTest::newRow("export: the command last, the name after the output")
        << database + QStringList{"--series-export", "Stall 1", "--csv", "-"}
        << QStringList{"--csv", "-", "Stall 1"} + database + QStringList{"--series-export"};
    // #1 and --id 1 both name the series with ID 1, and --csv=- attaches the value to its option.
    QTest::newRow("export by --id before the command")
        << database + QStringList{"--series-export", "#1", "--csv", "-", "--verlauf"}
        << QStringList{"--verlauf", "--id", "1", "--series-export", "--csv=-"} + database;
    QTest::newRow("the output before the range")
        << kRange + QStringList{"--csv", "-"} << QStringList{"--csv", "-"} + kRange;
    QTest::newRow("--csv=") << kRange + QStringList{"--csv", "-"} << kRange + QStringList{"--csv=-"};
    // The file argument of --batch may stand anywhere, even with the command last.
    QTest::newRow("--batch after its options")
        << QStringList{"--batch", "{dir}/eier.csv", "--klasse", "--grenzen", "80,70"}
        << QStringList{"--grenzen", "80,70", "--klasse", "{dir}/eier.csv", "--batch"};
}

void TestCommandLine::optionsComeInAnyOrder()
{
    QFETCH(QStringList, usual);
    QFETCH(QStringList, reordered);

    QTemporaryDir dir;
    const QString eggs = eggsOfSeries(dir.path(), QStringLiteral("eier.csv"), QStringLiteral("Stall 1"),
                                      QStringLiteral("2026-12-05"));
    // The single import gives the folder's database one series; its ID, 1, is what the import
    // prints.
    QCOMPARE(run({"--series-import", eggs, "--database", dir.filePath("m.sqlite")}).out, QByteArray("1\n"));

    // The usual call must succeed with some output before it can serve as the expected answer.
    const Run expected = run(inFolder(usual, dir.path()));
    QCOMPARE(expected.exitCode, 0);
    QVERIFY(!expected.out.isEmpty());
    const Run answer = run(inFolder(reordered, dir.path()));
    QCOMPARE(QString::fromUtf8(answer.err), QString());
    QCOMPARE(answer.exitCode, 0);
    QCOMPARE(answer.out, expected.out);
}

void TestCommandLine::readingNeverMakesADatabaseNorImportAFolder_data()
{
    QTest::addColumn<QStringList>("arguments"); // {dir} an empty folder besides eier.csv
    QTest::addColumn<QString>("message");

    // The read commands report a database that is not there with its path and reason and exit with
    // 1 instead of creating it.
    const QString missingFile =
        QStringLiteral("Messreihen können nicht gelesen werden: {dir}/m.sqlite (die Datei gibt es nicht)\n");
    QTest::newRow("list") << QStringList{"--series-list", "--database", "{dir}/m.sqlite"} << missingFile;
    QTest::newRow("export")
        << QStringList{"--series-export", "Stall 1", "--csv", "{dir}/e.csv", "--database", "{dir}/m.sqlite"}
        << missingFile;
    QTest::newRow("history")
        << QStringList{"--series-export", "#1", "--csv", "-", "--verlauf", "--database", "{dir}/m.sqlite"}
        << missingFile;
    QTest::newRow("report") << QStringList{"--series-report", "--id", "1", "--pdf", "{dir}/b.pdf", "--database",
                                           "{dir}/m.sqlite"}
                            << missingFile;
    QTest::newRow("comparison") << QStringList{"--series-compare", "#1", "Stall 2", "--csv", "{dir}/v.csv",
                                               "--database", "{dir}/m.sqlite"}
                                << missingFile;
    // An import makes the database file but not its folder; with two levels missing, the message
    // names the folder the file would be in, {dir}/a/b, though {dir}/a is missing too.
    QTest::newRow("import into a missing folder")
        << QStringList{"--series-import", "{dir}/eier.csv", "--database", "{dir}/neu/m.sqlite"}
        << QStringLiteral("Messreihen können nicht gespeichert werden: {dir}/neu/m.sqlite (den Ordner {dir}/neu "
                          "gibt es nicht)\n");
    QTest::newRow("import into a missing folder of a missing folder")
        << QStringList{"--series-import", "{dir}/eier.csv", "--database", "{dir}/a/b/m.sqlite"}
        << QStringLiteral("Messreihen können nicht gespeichert werden: {dir}/a/b/m.sqlite (den Ordner {dir}/a/b "
                          "gibt es nicht)\n");
}

void TestCommandLine::readingNeverMakesADatabaseNorImportAFolder()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    QTemporaryDir dir;
    eggsOfSeries(dir.path(), QStringLiteral("eier.csv"), QStringLiteral("Stall 1"), QStringLiteral("2026-12-05"));
    const Run answer = run(inFolder(arguments, dir.path()));
    QCOMPARE(QString::fromUtf8(answer.err), inFolder(message, dir.path()));
    QCOMPARE(answer.exitCode, 1);
    QVERIFY(answer.out.isEmpty());
    // Afterwards the folder holds only eier.csv: no database, no new folder and no leftover
    // temporary file.
    QCOMPARE(entriesOf(dir.path()), QStringList{"eier.csv"});
}

void TestCommandLine::nameOfSeveralSeriesNamesNone_data()
{
    QTest::addColumn<QStringList>("asked"); // how the export names the series
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("answer"); // a part of standard output, or standard error

    // Series 1 is dated 5 December, 2 and 3 on the 1st: 1 is the newest,
    // then 3, made after 2 on the same day.
    const QString ambiguous =
        QStringLiteral("Messreihe „Stall 1“ in {dir}/m.sqlite ist mehrdeutig: 1, 3, 2; eine davon mit '#ID' oder "
                       "--id ID nennen.\n");
    QTest::newRow("a name three series share") << QStringList{"Stall 1"} << 1 << ambiguous;
    // Series 2 and 3 are both "Stall 1" of the same date, so an ID row checks only the name and
    // date in the exported CSV.
    QTest::newRow("'#2' names by ID") << QStringList{"#2"} << 0 << "Stall 1;2026-12-01";
    QTest::newRow("--id 3 names by ID") << QStringList{"--id", "3"} << 0 << "Stall 1;2026-12-01";
    QTest::newRow("a name of one series") << QStringList{"Stall 2"} << 0 << "Stall 2;2026-12-03";
}

void TestCommandLine::nameOfSeveralSeriesNamesNone()
{
    QFETCH(QStringList, asked);
    QFETCH(int, exitCode);
    QFETCH(QString, answer);

    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("m.sqlite"));
    // Four imports of one rewritten eier.csv; the IDs 1 to 4 that the rows use follow the order of
    // import.
    for (const auto &[name, date] : {std::pair{"Stall 1", "2026-12-05"}, std::pair{"Stall 1", "2026-12-01"},
                                     std::pair{"Stall 1", "2026-12-01"}, std::pair{"Stall 2", "2026-12-03"}}) {
        const QString eggs = eggsOfSeries(dir.path(), QStringLiteral("eier.csv"), QString::fromUtf8(name),
                                          QString::fromUtf8(date));
        QCOMPARE(run({"--series-import", eggs, "--database", database}).exitCode, 0);
    }
    // The naming rules must hold for the export and the report alike; the report writes a PDF to
    // bericht.pdf instead of standard output.
    for (const char *command : {"--series-export", "--series-report"}) {
        const QStringList output = QByteArrayView(command) == "--series-export"
                                       ? QStringList{"--csv", "-"}
                                       : QStringList{"--pdf", dir.filePath(QStringLiteral("bericht.pdf"))};
        const Run exported = run(QStringList{command, "--database", database} + asked + output);
        QCOMPARE(exported.exitCode, exitCode);
        // Success is checked by content only for the export's CSV; a successful report is checked
        // by its exit code alone.
        if (exitCode != 0)
            QCOMPARE(QString::fromUtf8(exported.err), inFolder(answer, dir.path()));
        else if (output.first() == QStringLiteral("--csv"))
            QVERIFY2(exported.out.contains(answer.toUtf8()), exported.out.constData());
    }
}

void TestCommandLine::seriesAreComparedOldestFirst_data()
{
    QTest::addColumn<QStringList>("asked"); // the series and the output
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("answer"); // standard output, standard error, or a part of the PDF's text

    // Series 1 is "Stall 1" of 5 December, 2 "Stall 1" of the 1st, 3 "Stall 2" of the 3rd.
    const QString header = QStringLiteral("\uFEFFMessreihe;Datum;Herde/Stall;Alter (Wochen);Anzahl;gültig;Mittelwert;"
                                          "Standardabweichung;Minimum;Maximum;AA;A;B;AA (%);A (%);B (%);"
                                          "Gewicht Mittelwert;Gewicht Standardabweichung;Gewicht Minimum;"
                                          "Gewicht Maximum;Eiklarhöhe Mittelwert;Eiklarhöhe Standardabweichung;"
                                          "Eiklarhöhe Minimum;Eiklarhöhe Maximum\n");
    // The figures of the two eggs of each series: HU 86,00 and 76,80, both valid and AA, mean
    // 81,40; the standard deviations divide by n − 1, so 9,20 / √2 gives 6,51 for the HU and 1,50
    // / √2 gives 1,06 for the heights; the weights average 61,375, written 61,38. Herd and age
    // stay empty.
    const QString figures = QStringLiteral(";;;2;2;81,40;6,51;76,80;86,00;2;0;0;100,00;0,00;0,00;"
                                           "61,38;1,94;60,00;62,75;6,75;1,06;6,00;7,50\n");
    // Series 3, "Stall 2", comes first though named last, because its date is earlier than that of
    // series 1: the rows follow the dates, oldest first.
    QTest::newRow("table by ID and name, in order of date")
        << QStringList{"#1", "Stall 2", "--csv", "-"} << 0
        << header + "Stall 2;2026-12-03" + figures + "Stall 1;2026-12-05" + figures;
    // #3 and Stall 2 name the same series, which gives a single row.
    QTest::newRow("a series named twice is one row")
        << QStringList{"#3", "--csv", "-", "Stall 2"} << 0 << header + "Stall 2;2026-12-03" + figures;
    // Three series make one PDF page, headed with their count; the page number is checked as well.
    QTest::newRow("pages") << QStringList{"#1", "#2", "Stall 2", "--pdf", "{dir}/v.pdf"} << 0
                           << "Vergleich von 3 Messreihen";
    QTest::newRow("an unknown name") << QStringList{"#1", "Stall 9", "--pdf", "{dir}/v.pdf"} << 1
                                     << "Keine Messreihe „Stall 9“ in {dir}/m.sqlite.\n";
    QTest::newRow("an unknown ID") << QStringList{"#9", "#1", "--csv", "-"} << 1
                                   << "Keine Messreihe mit der ID 9 in {dir}/m.sqlite.\n";
    // Two series share the name Stall 1, so the name is ambiguous and their IDs are listed, 1
    // before 2, the newer first.
    QTest::newRow("a name two series share")
        << QStringList{"Stall 1", "Stall 2", "--csv", "-"} << 1
        << "Messreihe „Stall 1“ in {dir}/m.sqlite ist mehrdeutig: 1, 2; eine davon mit '#ID' oder --id ID nennen.\n";
    // An output into a folder that is not there fails with the system's reason in German.
    QTest::newRow("a failed write") << QStringList{"#1", "#3", "--csv", "{dir}/fehlt/v.csv"} << 1
                                    << "Datei kann nicht geschrieben werden: {dir}/fehlt/v.csv (Datei oder "
                                       "Verzeichnis nicht gefunden)\n";
}

void TestCommandLine::seriesAreComparedOldestFirst()
{
    QFETCH(QStringList, asked);
    QFETCH(int, exitCode);
    QFETCH(QString, answer);

    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("m.sqlite"));
    for (const auto &[name, date] : {std::pair{"Stall 1", "2026-12-05"}, std::pair{"Stall 1", "2026-12-01"},
                                     std::pair{"Stall 2", "2026-12-03"}}) {
        const QString eggs = eggsOfSeries(dir.path(), QStringLiteral("eier.csv"), QString::fromUtf8(name),
                                          QString::fromUtf8(date));
        // Three imports in this order give IDs 1 to 3, so series 3 is Stall 2.
        QCOMPARE(run({"--series-import", eggs, "--database", database}).exitCode, 0);
    }
    const Run compared = run(QStringList{"--series-compare", "--database", database} + inFolder(asked, dir.path()));
    QCOMPARE(compared.exitCode, exitCode);
    // A failing comparison must leave its German message on standard error and no PDF behind.
    if (exitCode != 0) {
        QCOMPARE(QString::fromUtf8(compared.err), inFolder(answer, dir.path()));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("v.pdf"))));
    } else if (asked.contains(QStringLiteral("--pdf"))) {
        const QString pdf = dir.filePath(QStringLiteral("v.pdf"));
        QCOMPARE(pdfPageCount(pdf), 1);
        // pdftotext writes the text of the PDF to standard output when the output is "-".
        const QString text = runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY2(text.contains(answer) && text.contains(QStringLiteral("Seite 1 von 1")), qPrintable(text));
    } else {
        QCOMPARE(compared.out, answer.toUtf8()); // the byte-order mark included
        QVERIFY(compared.err.isEmpty());
    }
}

void TestCommandLine::systemReasonsAreGermanInAnyLocale_data()
{
    QTest::addColumn<QStringList>("arguments"); // {dir} a folder
    QTest::addColumn<QString>("output");        // standard output, when given
    QTest::addColumn<QString>("message");

    QTest::newRow("output into a missing folder")
        << kRange + QStringList{"--csv", "{dir}/fehlt/seite.csv"} << ""
        << "Datei kann nicht geschrieben werden: {dir}/fehlt/seite.csv (Datei oder Verzeichnis nicht gefunden)\n";
    QTest::newRow("a folder as output") << kRange + QStringList{"--csv", "{dir}"} << ""
                                        << "Datei kann nicht geschrieben werden: {dir} (Ist ein Verzeichnis)\n";
    // Standard output is redirected to /dev/full, where every write fails for lack of space; the
    // message names the target as Standardausgabe.
    QTest::newRow("a full device") << QStringList{"--hu", "62", "7"} << "/dev/full"
                                   << QString::fromUtf8("Datei kann nicht geschrieben werden: Standardausgabe " +
                                                        kNoSpace + "\n");
    QTest::newRow("a missing input") << QStringList{"--batch", "{dir}/fehlt.csv"} << ""
                                     << "Datei kann nicht gelesen werden: {dir}/fehlt.csv (Datei oder Verzeichnis "
                                        "nicht gefunden)\n";
    QTest::newRow("a folder as input") << QStringList{"--batch", "{dir}"} << ""
                                       << "Datei kann nicht gelesen werden: {dir} (Ist ein Verzeichnis)\n";
    QTest::newRow("a missing file to import")
        << QStringList{"--series-import", "{dir}/fehlt.csv", "--database", "{dir}/m.sqlite"} << ""
        << "Datei kann nicht gelesen werden: {dir}/fehlt.csv (Datei oder Verzeichnis nicht gefunden)\n";
    QTest::newRow("a folder as database") << QStringList{"--series-list", "--database", "{dir}"} << ""
                                          << "Messreihen können nicht gelesen werden: {dir} (Ist ein Verzeichnis)\n";
}

void TestCommandLine::systemReasonsAreGermanInAnyLocale()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    QFETCH(QString, message);

    QTemporaryDir dir;
    // Each failure runs under the German, English and C locales; the reason in parentheses must be
    // the same German text every time.
    for (const char *locale : {"de_DE.UTF-8", "en_US.UTF-8", "C"}) {
        Setting setting;
        setting.locale = QString::fromLatin1(locale);
        setting.outputFile = output;
        const Run answer = run(inFolder(arguments, dir.path()), setting);
        QCOMPARE(QString::fromUtf8(answer.err), inFolder(message, dir.path()));
        QCOMPARE(answer.exitCode, 1);
    }
}

void TestCommandLine::callsLoadOnlyTheLibrariesTheyUse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("notLoaded");

    // A script's call per egg or sample, and the help, start with Qt Core alone.
    const QStringList coreAlone{"libQt6Gui", "libQt6Widgets", "libQt6PrintSupport", "libQt6Sql", "libQt6SerialPort"};
    QTest::newRow("--hu") << QStringList{"--hu", "62", "7"} << coreAlone;
    QTest::newRow("--batch") << QStringList{"--batch", "-"} << coreAlone;
    QTest::newRow("--help") << QStringList{"--help"} << coreAlone;
    QTest::newRow("a misspelt command") << QStringList{"--bach", "-"} << coreAlone;
    // Pages and series: no widgets, no printing system.
    const QStringList noWidgets{"libQt6Widgets", "libQt6PrintSupport"};
    // Drawing pages, reading series and weighing may load Qt's GUI, SQL and serial port libraries,
    // but never Widgets or PrintSupport.
    QTest::newRow("--table") << kRange + QStringList{"--png", "-"} << noWidgets;
    QTest::newRow("--series-list") << QStringList{"--series-list", "--database", "/fehlt/m.sqlite"} << noWidgets;
    QTest::newRow("--wiegen") << QStringList{"--wiegen", "/fehlt/tty", "--protokoll", "sbi"} << noWidgets;
}

void TestCommandLine::callsLoadOnlyTheLibrariesTheyUse()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, notLoaded);

    Setting loader;
    // LD_DEBUG=files makes the GNU dynamic loader write a "file=" line to standard error for each
    // library it loads.
    loader.environment << QStringLiteral("LD_DEBUG=files");
    const Run answer = run(arguments, loader);
    // Without the loader's lines for Qt Core, the absence checks below would pass for any program,
    // so their presence is checked first.
    QVERIFY2(answer.err.contains("file=libQt6Core.so"), "the loader names no library it loads");
    for (const QString &library : notLoaded)
        QVERIFY2(!answer.err.contains("file=" + library.toUtf8()), qPrintable(library));
}

void TestCommandLine::missingPartIsNamed_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("part");
    // The table and series commands need haugh-commands.so, the windows haugh-windows.so; each row
    // names the part whose absence it expects to be reported.
    QTest::newRow("--table") << kRange + QStringList{"--csv", "-"} << "haugh-commands.so";
    QTest::newRow("a series command") << QStringList{"--series-list"} << "haugh-commands.so";
    QTest::newRow("the windows") << QStringList{} << "haugh-windows.so";
}

void TestCommandLine::missingPartIsNamed()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, part);

    // The front alone, as a package would be that lost its parts.
    QTemporaryDir dir;
    // Only the executable is copied into bin/ of an empty folder, so none of its parts lies where
    // it looks for them.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("bin")));
    Setting alone;
    alone.program = dir.filePath(QStringLiteral("bin/Haugh"));
    // With a display platform given, the windows' row fails on its missing part and not for lack
    // of a display.
    alone.platform = QStringLiteral("offscreen");
    QVERIFY(QFile::copy(QStringLiteral(HAUGH_PROGRAM), alone.program));
    const Run answer = run(arguments, alone);
    QCOMPARE(answer.exitCode, 1);
    QVERIFY(answer.out.isEmpty());
    const QString err = QString::fromUtf8(answer.err);
    // One line: the folder's path at the start, then the missing part and the German reason at the
    // end.
    QVERIFY2(err.startsWith(QStringLiteral("Haugh ist unvollständig installiert: %1/").arg(dir.path())) &&
                 err.endsWith(QStringLiteral("/%1 kann nicht geladen werden (Datei oder Verzeichnis nicht "
                                             "gefunden)\n")
                                  .arg(part)) &&
                 err.count(u'\n') == 1,
             qPrintable(err));
    // What the front serves itself still works.
    QCOMPARE(run({"--hu", "62,75", "7,5"}, alone).out, QByteArray("HU = 86,00\n"));
}

void TestCommandLine::windowsWithoutDisplayExplainOnce_data()
{
    QTest::addColumn<QString>("display"); // empty: none named
    QTest::newRow("no display named") << "";
    QTest::newRow("a display that does not answer") << ":97";
}

void TestCommandLine::windowsWithoutDisplayExplainOnce()
{
    QFETCH(QString, display);
    // The same cleared environment as run builds, with DISPLAY set only for the row that names a
    // display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    if (!display.isEmpty())
        environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(HAUGH_PROGRAM), QStringList{});
    // Starting the windows without a usable display must end on its own with exit code 1 and one
    // line on standard error that mentions the display and points to Haugh --help.
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(err.count(u'\n'), 1);
    QVERIFY2(err.contains(QStringLiteral("Anzeige")) && err.contains(QStringLiteral("Haugh --help")), qPrintable(err));
}

void TestCommandLine::failedWritesFailWithTheReason_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("target"); // how the message names it

    const QStringList range{"--table", "45", "75", "2,5", "7,5"};
    // Every command that writes to standard output, each named in the message as Standardausgabe;
    // the last row writes to /dev/full by name.
    QTest::newRow("--hu") << QStringList{"--hu", "62", "7"} << QByteArray("Standardausgabe");
    QTest::newRow("--batch") << QStringList{"--batch", "-"} << QByteArray("Standardausgabe");
    QTest::newRow("--help") << QStringList{"--help"} << QByteArray("Standardausgabe");
    QTest::newRow("--csv -") << range + QStringList{"--csv", "-"} << QByteArray("Standardausgabe");
    QTest::newRow("--pdf -") << range + QStringList{"--pdf", "-"} << QByteArray("Standardausgabe");
    QTest::newRow("--png -") << range + QStringList{"--png", "-"} << QByteArray("Standardausgabe");
    QTest::newRow("--csv to a full device") << range + QStringList{"--csv", "/dev/full"} << QByteArray("/dev/full");
}

void TestCommandLine::failedWritesFailWithTheReason()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, target);

    Setting full;
    full.outputFile = QStringLiteral("/dev/full");
    // Input for the --batch row, which reads standard input.
    full.input = "62,75;7,5\n";
    const Run answer = run(arguments, full);
    QCOMPARE(answer.exitCode, 1);
    // The whole message: "Datei kann nicht geschrieben werden: ", the target, a space and the
    // reason for a full device.
    QCOMPARE(answer.err, "Datei kann nicht geschrieben werden: " + target + " " + kNoSpace + "\n");

    // A folder that cannot be written to, and one that is not there.
    QTemporaryDir dir;
    // The folder loses every write bit; as root that would not stop a write, so the program runs
    // unprivileged.
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                  QFileDevice::ReadOther | QFileDevice::ExeOther));
    Setting unprivileged;
    unprivileged.unprivileged = true;
    const QString inReadOnly = dir.filePath(QStringLiteral("seite.csv"));
    const Run readOnly = run({"--table", "45", "75", "2,5", "7,5", "--csv", inReadOnly}, unprivileged);
    QCOMPARE(readOnly.exitCode, 1);
    QCOMPARE(QString::fromUtf8(readOnly.err),
             QStringLiteral("Datei kann nicht geschrieben werden: %1 (Keine Berechtigung)\n").arg(inReadOnly));
    // The refused write must leave nothing in the folder, not even a temporary file.
    QVERIFY(QDir(dir.path()).isEmpty());
    // Write access comes back so that the temporary folder can be removed at the end of the test.
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner));
}

void TestCommandLine::deviceTargetStaysDevice()
{
    const QStringList range{"--table", "45", "75", "2,5", "7,5", "--csv"};
    // The page through standard output, the reference for what the FIFO must receive.
    const QByteArray page = run(range + QStringList{"-"}).out;
    QVERIFY(!page.isEmpty());

    // A link to a device: the device is written to, and both stay as they were.
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("null"));
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), link));
    // Writing through a link to /dev/null must leave the link pointing at /dev/null and /dev/null
    // a character device; replacing either with a new file would fail these checks.
    QCOMPARE(run(range + QStringList{link}).exitCode, 0);
    QCOMPARE(QFileInfo(link).symLinkTarget(), QStringLiteral("/dev/null"));
    struct stat status {};
    QCOMPARE(::stat("/dev/null", &status), 0);
    QVERIFY(S_ISCHR(status.st_mode));

    // A FIFO with a reader gets the page and stays a FIFO.
    const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("fifo")));
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    // The reader is opened first and without blocking: opening a FIFO for writing waits until a
    // reader exists, so the program's open would otherwise wait.
    const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    QCOMPARE(run(range + QStringList{QFile::decodeName(fifo)}).exitCode, 0);
    // One byte more than the page, so anything written beyond the page would show in the count
    // read.
    QByteArray received(page.size() + 1, Qt::Uninitialized);
    QCOMPARE(::read(reader, received.data(), size_t(received.size())), ssize_t(page.size()));
    received.truncate(page.size());
    ::close(reader);
    QCOMPARE(received, page);
    QCOMPARE(::stat(fifo.constData(), &status), 0);
    // The FIFO must still be a FIFO, not a regular file put in its place.
    QVERIFY(S_ISFIFO(status.st_mode));
}

void TestCommandLine::linksAreWrittenThrough_data()
{
    QTest::addColumn<QStringList>("links"); // "link>where it points", made in this order; {dir} the folder
    QTest::addColumn<QString>("target");    // the name written to
    QTest::addColumn<QString>("saved");     // where the page must land
    QTest::addColumn<bool>("existing");     // whether that file was there before

    QTest::newRow("link to a file") << QStringList{"l>f"} << "l" << "f" << true;
    // A link to a file that is not there yet: the page is created at the link's target in sub, and
    // the link stays.
    QTest::newRow("dangling link creates its target") << QStringList{"l>sub/neu.csv"} << "l" << "sub/neu.csv" << false;
    QTest::newRow("dangling absolute link") << QStringList{"l>{dir}/neu.csv"} << "l" << "neu.csv" << false;
    // Relative targets resolve from the link's own folder: a points to sub/b, which points to
    // ../f, that is f in the test folder.
    QTest::newRow("chain of relative links") << QStringList{"a>sub/b", "sub/b>../f"} << "a" << "f" << true;
    // s/l goes through s to sub/l, whose target f resolves from sub, so the page lands in sub/f.
    QTest::newRow("link in a folder reached through a link")
        << QStringList{"s>sub", "sub/l>f"} << "s/l" << "sub/f" << true;
}

void TestCommandLine::linksAreWrittenThrough()
{
    QFETCH(QStringList, links);
    QFETCH(QString, target);
    QFETCH(QString, saved);
    QFETCH(bool, existing);

    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    for (const QString &link : links) {
        // The part before '>' is the link's path in the folder, the part after it what the link
        // points to, made absolute where it holds {dir}.
        const QStringList parts = QString(link).replace(QStringLiteral("{dir}"), dir.path()).split(u'>');
        QCOMPARE(::symlink(QFile::encodeName(parts[1]).constData(), QFile::encodeName(dir.filePath(parts[0])).constData()), 0);
    }
    // An existing target gets other content and mode 0640, to check that the page replaces the
    // content and keeps the mode.
    if (existing) {
        QFile old(dir.filePath(saved));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("alt\n");
        old.close();
        QCOMPARE(::chmod(QFile::encodeName(old.fileName()).constData(), 0640), 0);
    }
    const QStringList range{"--table", "45", "75", "2,5", "7,5", "--csv"};
    const Run answer = run(range + QStringList{dir.filePath(target)});
    QCOMPARE(answer.exitCode, 0);

    QFile page(dir.filePath(saved));
    QVERIFY(page.open(QIODevice::ReadOnly));
    QCOMPARE(page.readAll(), run(range + QStringList{"-"}).out);
    struct stat status {};
    // lstat does not follow links: the saved path must itself be a regular file.
    QCOMPARE(::lstat(QFile::encodeName(page.fileName()).constData(), &status), 0);
    QVERIFY(S_ISREG(status.st_mode));
    if (existing)
        QCOMPARE(status.st_mode & 0777, 0640u);
    // Every link is still the link it was, and nothing else was left.
    for (const QString &link : links) {
        const QStringList parts = QString(link).replace(QStringLiteral("{dir}"), dir.path()).split(u'>');
        // Each link is read back with readlink into a 4096-byte buffer and must still hold its
        // original target text.
        QByteArray pointsTo(4096, Qt::Uninitialized);
        const ssize_t size = ::readlink(QFile::encodeName(dir.filePath(parts[0])).constData(), pointsTo.data(), 4096);
        QCOMPARE(QFile::decodeName(pointsTo.left(size)), parts[1]);
    }
    // No path anywhere under the folder, sub included, may contain "/.", so no hidden temporary
    // file is left.
    QDirIterator all(dir.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                     QDirIterator::Subdirectories);
    while (all.hasNext())
        QVERIFY2(!all.next().contains(QStringLiteral("/.")), qPrintable(all.filePath()));
}

void TestCommandLine::savedFileAndItsFolderAreSynced()
{
    // The rename is followed by a sync of the folder it happened in.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("seite.csv"));
    QProcess trace;
    // LeakSanitizer cannot run under a tracer.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    trace.setProcessEnvironment(environment);
    // strace follows forks and threads with -f, records only openat, rename and fsync, and writes
    // its log to the trace file in the folder.
    trace.start(QStringLiteral("strace"), {"-f", "-e", "trace=openat,rename,fsync", "-o", dir.filePath("trace"),
                                           HAUGH_PROGRAM, "--table", "45", "75", "2,5", "7,5", "--csv", file});
    QVERIFY(trace.waitForFinished(120000));
    // strace ends with the program's own code: only its own refusal to
    // trace (a container without ptrace) skips.
    const QByteArray traceErrors = trace.readAllStandardError();
    if (traceErrors.startsWith("strace: ") && traceErrors.contains("ptrace"))
        QSKIP("strace cannot follow the program here");
    // Any other strace message, or a failing program, fails the test instead of skipping it.
    QVERIFY2(trace.exitStatus() == QProcess::NormalExit && trace.exitCode() == 0, traceErrors.constData());
    QFile log(dir.filePath(QStringLiteral("trace")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString calls = QString::fromLocal8Bit(log.readAll());
    // The saved file's folder opened read-only as a directory; the group captures the descriptor,
    // such as 5 in openat(AT_FDCWD, "/tmp/x", O_RDONLY|O_CLOEXEC|O_DIRECTORY) = 5.
    const QRegularExpression folderOpened(
        QStringLiteral("openat\\(AT_FDCWD, \"%1\", O_RDONLY\\|O_CLOEXEC\\|O_DIRECTORY\\) = (\\d+)")
            .arg(QRegularExpression::escape(dir.path())));
    const QRegularExpressionMatch opened = folderOpened.match(calls);
    QVERIFY2(opened.hasMatch(), qPrintable(calls.right(2000)));
    // The first rename in the log must come after that open.
    const qsizetype renamed = calls.indexOf(QStringLiteral("rename("));
    QVERIFY(renamed > opened.capturedEnd());
    // strace pads before the '=', hence the ' +'; with descriptor 5, a line like fsync(5)     = 0
    // must follow the rename.
    const QRegularExpression folderSynced(QStringLiteral("fsync\\(%1\\) += 0").arg(opened.captured(1)));
    QVERIFY(calls.indexOf(folderSynced, renamed) > renamed);
}

void TestCommandLine::largestSizeIsDrawn()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("streifen.png"));
    // A strip of 20000 by 20 is drawn and saved at exactly that size, the largest side accepted.
    const Run answer = run({"--table", "45", "75", "2,5", "7,5", "--png", file, "--size", "20000x20"});
    QCOMPARE(answer.exitCode, 0);
    QCOMPARE(QImage(file).size(), QSize(20000, 20));
}

void TestCommandLine::batchAnswersLineByLine_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<int>("exitCode");

    // The rules themselves are tested in the core; these rows show the options.
    QTest::newRow("lab file: ID first, remark after, grades")
        << QStringList{"--klasse"} << QByteArray("Ei-Nr;Gewicht (g);Eiklarhöhe (mm);Bemerkung\n17;62,75;7,5;rau\n")
        << QByteArray("Ei-Nr;Gewicht (g);Eiklarhöhe (mm);Bemerkung;HU;Klasse\n17;62,75;7,5;rau;86,00;AA\n") << 0;
    // With the limits 90 and 85, an HU of 86,00 falls below the first and is graded A.
    QTest::newRow("own grade limits") << QStringList{"--klasse", "--grenzen", "90,85"} << QByteArray("62,75;7,5\n")
                                      << QByteArray("62,75;7,5;86,00;A\n") << 0;
    // --spalten 3,2 takes the weight from column 3 and the height from column 2; the HU is
    // appended after the last column.
    QTest::newRow("columns by number") << QStringList{"--spalten", "3,2"} << QByteArray("x;7,5;62,75\n")
                                       << QByteArray("x;7,5;62,75;86,00\n") << 0;
    // A comma between fields and points in the numbers: the answer keeps the input's style, 86.00
    // with a point after a comma, although the locale is German.
    QTest::newRow("comma separated, decimal points") << QStringList{} << QByteArray("62.75,7.5\n")
                                                     << QByteArray("62.75,7.5,86.00\n") << 0;
    // With a tab as the separator, 62,75;x is one field and no number: that line gets its error in
    // place of the HU and the run exits with 1, while the line before is answered.
    QTest::newRow("separator given") << QStringList{"--trenner", "tab"} << QByteArray("60\t6\n62,75;x\t7,5\n")
                                     << QByteArray("60\t6\t76,80\n62,75;x\t7,5\tZeile 2: Gewicht ist keine Zahl: 62,75;x\n")
                                     << 1;
    // 62,7 could be one number or two fields separated by a comma: the call is refused with exit
    // code 2 and, as checked below, a message naming --trenner.
    QTest::newRow("unclear separator: wrong use") << QStringList{} << QByteArray("62,7\n") << QByteArray() << 2;
    // The third egg, 80 g and 1 mm, has no HU, so the count is 2 and the mean 86,00; only the
    // beginning of the output is compared.
    QTest::newRow("statistics") << QStringList{"--statistik"} << QByteArray("62,75;7,5\n62,75;7,5\n80;1\n")
                                << QByteArray("Anzahl;2\nMittelwert;86,00\n") << 0;
    // The computed 71,96 is written 72,00, and the grade is taken from the shown value, so the egg
    // is AA.
    QTest::newRow("the grade follows the HU as shown: 71,96 shows 72,00, AA")
        << QStringList{"--klasse"} << QByteArray("70;5,83\n") << QByteArray("70;5,83;72,00;AA\n") << 0;
    // A single egg: deviation and variation 0,00, minimum and maximum both the shown 72,00, and
    // its grade counted from that value.
    QTest::newRow("statistics: every figure from the HU as shown")
        << QStringList{"--statistik"} << QByteArray("70;5,83\n")
        << QByteArray("Anzahl;1\nMittelwert;72,00\nStandardabweichung;0,00\nVariationskoeffizient (%);0,00\n"
                      "Minimum;72,00\nMaximum;72,00\nAA;1\nAA (%);100,00\nA;0\n") << 0;
    // Bytes that are not UTF-8 are read as Windows-1252, and the answer, header and remark
    // included, is written in UTF-8.
    QTest::newRow("Windows-1252 guessed, answered in UTF-8")
        << QStringList{} << QByteArray("Gewicht;Eiklarh\xF6he;Bemerkung\n62,75;7,5;\xF6lig\n")
        << QByteArray("Gewicht;Eiklarhöhe;Bemerkung;HU\n62,75;7,5;ölig;86,00\n") << 0;
    // With ISO-8859-15 named, the remark's byte comes out as the character in the expected output,
    // again in UTF-8.
    QTest::newRow("encoding given") << QStringList{"--zeichensatz", "ISO-8859-15"}
                                    << QByteArray("Gewicht;Eiklarh\xF6he;Bemerkung\n62,75;7,5;\xA4\n")
                                    << QByteArray("Gewicht;Eiklarhöhe;Bemerkung;HU\n62,75;7,5;€;86,00\n") << 0;

    // 5 bytes a line: lines cross every read block's end.
    const int count = 60000;
    QTest::newRow("lines across the read blocks")
        << QStringList{} << QByteArray("60;6\n").repeated(count) << QByteArray("60;6;76,80\n").repeated(count) << 0;
}

void TestCommandLine::batchAnswersLineByLine()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);
    QFETCH(int, exitCode);
    Setting piped;
    piped.input = input;
    const Run answer = run(QStringList{"--batch", "-"} + options, piped);
    QCOMPARE(answer.exitCode, exitCode);
    // startsWith lets the output go on beyond the expected part; an expected empty output must be
    // wholly empty.
    if (output.isEmpty())
        QVERIFY2(answer.out.isEmpty(), answer.out.left(200).constData());
    else
        QVERIFY2(answer.out.startsWith(output), answer.out.left(200).constData());
    if (exitCode == 0)
        QVERIFY2(answer.err.isEmpty(), answer.err.left(200).constData());
    // Wrong usage here must name the option that settles the separator, along with the usage line.
    if (exitCode == 2)
        QVERIFY(answer.err.contains("--trenner") && answer.err.contains("Aufruf:"));
}

void TestCommandLine::batchAnswersEggsAsTheyCome()
{
    // A logger writes one egg and waits: its answer comes before the next.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(HAUGH_PROGRAM), {QStringLiteral("--batch"), QStringLiteral("-")});
    QVERIFY(process.waitForStarted());
    // The header and one egg are written and the channel is left open, so the answer must come
    // while the program still waits for more input.
    process.write("Gewicht;Höhe\n62,75;7,5\n");
    QByteArray seen;
    QElapsedTimer clock;
    clock.start();
    // Reads until the HU appears, for at most 60 s.
    while (!seen.contains("86,00") && clock.elapsed() < 60000 && process.waitForReadyRead(60000))
        seen += process.readAllStandardOutput();
    // The header comes back with an HU column appended.
    QCOMPARE(seen, QByteArray("Gewicht;Höhe;HU\n62,75;7,5;86,00\n"));
    process.write("60;6\n");
    // Closing the channel gives the program the end of its input, after which it answers the last
    // egg and exits with 0.
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.readAllStandardOutput(), QByteArray("60;6;76,80\n"));
    QCOMPARE(process.exitCode(), 0);
}

void TestCommandLine::batchAnswersEveryLine_data()
{
    QTest::addColumn<bool>("standardInput");
    QTest::newRow("file") << false;
    QTest::newRow("standard input") << true;
}

void TestCommandLine::batchAnswersEveryLine()
{
    QFETCH(bool, standardInput);
    const QString eggs = kFixtures + QStringLiteral("/eggs.txt");
    Setting fromFile;
    fromFile.inputFile = eggs;
    // The same fixture, once through standard input and once by name, must give the same expected
    // output.
    const Run answer = standardInput ? run({QStringLiteral("--batch"), QStringLiteral("-")}, fromFile)
                                     : run({QStringLiteral("--batch"), eggs});
    QFile expected(kFixtures + QStringLiteral("/eggs.expected"));
    QVERIFY(expected.open(QIODevice::ReadOnly));
    QCOMPARE(answer.out, expected.readAll());
    // Two broken lines: each named on standard error, and the work failed.
    QCOMPARE(QString::fromUtf8(answer.err),
             QStringLiteral("Zeile 10: Eiklarhöhe fehlt\n"
                            "Zeile 11: Gewicht ist keine Zahl: 6\uFFFD5 g\n"));
    // The two broken lines make the whole run end with exit code 1.
    QCOMPARE(answer.exitCode, 1);

    // A file of plain numbers in the locale's separator comes back exactly
    // as the program before the column rules answered it.
    QFile plainExpected(kFixtures + QStringLiteral("/eggs-plain.expected"));
    QVERIFY(plainExpected.open(QIODevice::ReadOnly));
    QCOMPARE(run({QStringLiteral("--batch"), kFixtures + QStringLiteral("/eggs-plain.txt")}).out,
             plainExpected.readAll());
}

void TestCommandLine::csvHoldsTheNumbersOfThePage_data()
{
    QTest::addColumn<QStringList>("range");
    QTest::addColumn<QString>("csv");

    // Weights run across in steps of 1 g and heights down in steps of 0,1 mm, each cell the HU
    // with one decimal.
    QTest::newRow("small range")
        << QStringList{"50", "52", "3,0", "3,2"}
        << "Höhe (mm) / Gewicht (g);50;51;52\n"
           "3,0;52,8;52,1;51,4\n"
           "3,1;54,0;53,4;52,7\n"
           "3,2;55,3;54,6;54,0\n";
    // In binary floating point 3.3 − 3.0 comes out just below 0.3, so the steps of 0,1 mm count 2
    // after truncation and the last row is 3,2.
    QTest::newRow("points read; 3.3 - 3.0 truncates to 2 steps")
        << QStringList{"50", "52", "3.0", "3.3"}
        << "Höhe (mm) / Gewicht (g);50;51;52\n"
           "3,0;52,8;52,1;51,4\n"
           "3,1;54,0;53,4;52,7\n"
           "3,2;55,3;54,6;54,0\n";
    // Cells whose egg has no HU stay empty between the separators; negative values are written as
    // they come, such as -118,0.
    QTest::newRow("eggs without HU: empty cells")
        << QStringList{"60", "62", "0,1", "0,3"}
        << "Höhe (mm) / Gewicht (g);60;61;62\n"
           "0,1;;;\n"
           "0,2;-118,0;-172,0;\n"
           "0,3;-77,8;-92,4;-114,0\n";
    // With the from-weight above the to-weight there are no columns at all, only the header cell
    // and one head per height.
    QTest::newRow("reversed weights: no cells")
        << QStringList{"75", "45", "2,5", "2,7"} << "Höhe (mm) / Gewicht (g)\n2,5\n2,6\n2,7\n";
}

void TestCommandLine::csvHoldsTheNumbersOfThePage()
{
    QFETCH(QStringList, range);
    QFETCH(QString, csv);

    const Run answer = run(QStringList{"--table"} + range + QStringList{"--csv", "-"});
    QCOMPARE(answer.exitCode, 0);
    QVERIFY(answer.err.isEmpty());
    QCOMPARE(QString::fromUtf8(answer.out), csv);

    // The calculator's whole range, heavy eggs with low albumen included.
    const Run whole = run({"--table", "30", "99", "1", "12", "--csv", "-"});
    QCOMPARE(whole.exitCode, 0);
    const QList<QByteArray> lines = whole.out.split('\n');
    QCOMPARE(lines.size(), 1 + 111 + 1);
    // The row of 1,0 mm ends in three empty cells: the three heaviest weights, 97 to 99 g, have no
    // HU there.
    QVERIFY(lines[1].endsWith(";;;"));
}

void TestCommandLine::pngIsTheTableWindowsPage()
{
    // The table window as "Tabelle" shows it, with the default range.
    SetDecimalSymbol(QStringLiteral(","));
    ProgramWindows windows;
    windows.form1->show();
    QVERIFY(QTest::qWaitForWindowActive(windows.form1.get()));
    // Clicking Button3 of the first window must make the table window active.
    QTest::mouseClick(windows.form1->findChild<QPushButton *>("Button3"), Qt::LeftButton);
    QVERIFY(QTest::qWaitForWindowActive(windows.form2.get()));
    // Lets pending events run so that the page drawn on activation is in place before it is read.
    QCoreApplication::processEvents();
    const QImage shown = windows.form2->page();
    // Offscreen windows have no frame, so the window's whole size is the page's; that size is then
    // asked of the command line.
    QCOMPARE(windows.form2->frameGeometry().size(), shown.size()); // no frame offscreen

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("seite.png"));
    const QString size = QStringLiteral("%1x%2").arg(shown.width()).arg(shown.height());
    const Run answer = run({"--table", "45", "75", "2,5", "7,5", "--png", file, "--size", size});
    QCOMPARE(answer.exitCode, 0);
    QVERIFY(answer.err.isEmpty());
    // The PNG, converted to 32-bit RGB, must equal the window's page image.
    QCOMPARE(QImage(file).convertToFormat(QImage::Format_RGB32), shown);
}

void TestCommandLine::pdfIsThePrintedPage()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("seite.pdf"));
    const Run answer = run({"--table", "45", "75", "2,5", "7,5", "--pdf", file});
    QCOMPARE(answer.exitCode, 0);
    QVERIFY(answer.err.isEmpty());

    // The default page set-up of a PDF printer: A4, landscape, 1200 dpi.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    // The offset of the printable area from the paper's corner in device pixels, where drawing on
    // a printed page begins.
    const QPoint origin = printer.pageRect(QPrinter::DevicePixel).topLeft().toPoint() -
                          printer.paperRect(QPrinter::DevicePixel).topLeft().toPoint();
    // The PDF is checked against the printer's page size in device pixels and the default range,
    // the same range as kRange.
    verifyPrintedPage(PrintedPage{file, origin, false}, QSize(printer.width(), printer.height()),
                      DefaultRange);
    // PDF sizes are in points: A4 landscape is 842 × 595, Letter landscape 792 × 612.
    QCOMPARE(pdfPageSize(file).toSize(), QSize(842, 595));

    const QString letter = dir.filePath(QStringLiteral("letter.pdf"));
    QCOMPARE(run({"--table", "45", "75", "2,5", "7,5", "--pdf", letter, "--paper", "Letter"}).exitCode, 0);
    QCOMPARE(pdfPageSize(letter).toSize(), QSize(792, 612));
}

void TestCommandLine::failureLeavesNoFile_data()
{
    QTest::addColumn<QStringList>("range");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("message");

    // Equal from- and to-weights end in a division by zero, heights from 0 to 101 mm in too many
    // rows; each fails for every output type.
    const QStringList equal{"60", "60", "2,5", "7,5"};
    const QStringList tooManyRows{"45", "75", "0", "101"};
    for (const QString output : {"--pdf", "--png", "--csv"}) {
        QTest::addRow("equal weights %s", qPrintable(output)) << equal << output << "Division durch Null.\n";
        QTest::addRow("too many rows %s", qPrintable(output))
            << tooManyRows << output << "Tabellenbereich zu groß.\n";
    }
    // Too many digits in the from-weight overflow the reading of the number, as in the --hu test.
    QTest::newRow("too many digits") << QStringList{QString(5000, u'9'), "75", "2,5", "7,5"} << "--csv"
                                     << "Gleitkommaüberlauf.\n";
}

void TestCommandLine::failureLeavesNoFile()
{
    QFETCH(QStringList, range);
    QFETCH(QString, output);
    QFETCH(QString, message);

    QTemporaryDir dir;
    const Run answer = run(QStringList{"--table"} + range + QStringList{output, dir.filePath("seite")});
    QCOMPARE(QString::fromUtf8(answer.err), message);
    QCOMPARE(answer.exitCode, 1);
    QVERIFY(answer.out.isEmpty());
    // Neither the file named seite nor any temporary file beside it may be left.
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());

    // Written to standard output too, the failure must come before any byte of the page reaches
    // it.
    const Run toStandardOutput = run(QStringList{"--table"} + range + QStringList{output, "-"});
    QCOMPARE(toStandardOutput.exitCode, 1);
    QVERIFY(toStandardOutput.out.isEmpty());

    // A good range into a missing folder fails at the write, with the write message.
    const Run unwritable = run({"--table", "45", "75", "2,5", "7,5", output, dir.filePath("fehlt/seite")});
    QCOMPARE(unwritable.exitCode, 1);
    QVERIFY(unwritable.err.startsWith("Datei kann nicht geschrieben werden: "));
}


void TestCommandLine::weighPrintsTheWeightAsStored_data()
{
    QTest::addColumn<BalanceProtocol>("protocol");
    QTest::addColumn<QByteArrayList>("replies");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err"); // how it begins
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("port"); // plugged, missing, held (by another program), denied (to this user)

    const QString de = QStringLiteral("de_DE.UTF-8");
    // Each protocol's balance first reports an unstable and then a stable weight; only the stable
    // 62,75 g is printed.
    for (const BalanceProtocol protocol : BalanceProtocols()) {
        const BalanceLinesOf lines = BalanceLinesOf::protocol(protocol);
        QTest::newRow(qPrintable(BalanceProtocolName(protocol) + QStringLiteral(" settling, then stable")))
            << protocol << QByteArrayList{lines.unstable, lines.stable} << de << "62,75\n" << "" << 0 << "plugged";
    }
    const BalanceLinesOf sics = BalanceLinesOf::protocol(BalanceProtocol::MtSics);
    // Under the English locale the same weight is written with a point.
    QTest::newRow("the user's separator") << BalanceProtocol::MtSics << QByteArrayList{sics.stable}
                                          << QStringLiteral("en_US.UTF-8") << "62.75\n" << "" << 0 << "plugged";
    QTest::newRow("overload") << BalanceProtocol::MtSics << QByteArrayList{sics.overload} << de << ""
                              << "Waage überlastet\n" << 1 << "plugged";
    QTest::newRow("another unit") << BalanceProtocol::MtSics << QByteArrayList{sics.kilograms} << de << ""
                                  << "Waage meldet kg statt g\n" << 1 << "plugged";
    // An empty reply leaves the balance silent; like every err here, the message is compared by
    // its beginning only.
    QTest::newRow("silence") << BalanceProtocol::MtSics << QByteArrayList{QByteArray()} << de << ""
                             << "Waage antwortet nicht (3 s ohne Antwort" << 1 << "plugged";
    // No balance is simulated for this row, so the path is not there at all.
    QTest::newRow("no such port") << BalanceProtocol::Sbi << QByteArrayList{} << de << ""
                                  << "Waage an {dir}/waage nicht verbunden: Anschluss nicht vorhanden\n" << 1 << "missing";
    // A weight below zero asks the user to tare.
    QTest::newRow("below zero") << BalanceProtocol::MtSics << QByteArrayList{"S S    -62.75 g\r\n"} << de << ""
                                << "Waage zeigt -62.75 g – bitte tarieren\n" << 1 << "plugged";
    // Qt calls both a lack of permission; only the second is one.
    QTest::newRow("port held by another program")
        << BalanceProtocol::MtSics << QByteArrayList{QByteArray()} << de << ""
        << "Waage an {dir}/waage nicht verbunden: belegt von Haugh (PID {pid})\n" << 1 << "held";
    QTest::newRow("port not the user's") << BalanceProtocol::MtSics << QByteArrayList{sics.stable} << de << ""
                                         << "Waage an {dir}/waage nicht verbunden: keine Berechtigung (Gruppe dialout?)\n"
                                         << 1 << "denied";
}

// A script's weighing: the stable reading as the window stores it, or why
// not, with no display.
void TestCommandLine::weighPrintsTheWeightAsStored()
{
    QFETCH(BalanceProtocol, protocol);
    QFETCH(QByteArrayList, replies);
    QFETCH(QString, locale);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(int, exitCode);
    QFETCH(QString, port);

    QTemporaryDir folder;
    const QString link = folder.filePath(QStringLiteral("waage"));
    const QStringList arguments{"--wiegen", link, "--protokoll", BalanceProtocolName(protocol)};
    // The simulated balance sits at the link path for every row but the missing one.
    std::optional<SimulatedBalance> balance;
    if (port != QStringLiteral("missing")) {
        balance.emplace(link, protocol);
        balance->answer(replies);
    }
    Setting setting;
    setting.locale = locale;
    // Another weighing holds the port while its silent balance keeps it
    // waiting for an answer.
    QProcess holder;
    if (port == QStringLiteral("held")) {
        holder.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        // The holder is a second weighing with the same arguments whose balance never answers, so
        // it keeps the port open.
        holder.start(QStringLiteral(HAUGH_PROGRAM), arguments);
        // Once the balance has seen a request, the holder has opened the port; its process ID goes
        // into the expected message.
        QTRY_VERIFY_WITH_TIMEOUT(balance->requests() > 0, 10000);
        err.replace(QStringLiteral("{pid}"), QString::number(holder.processId()));
    }
    if (port == QStringLiteral("denied")) {
        // The device is root's (root:tty, 0620) as root opened it; nobody
        // is not in its group. Another user takes its own away.
        QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                         QFile::ExeGroup | QFile::ExeOther));
        if (::geteuid() != 0)
            QVERIFY(::chmod(QFile::encodeName(QFileInfo(link).canonicalFilePath()).constData(), 0) == 0);
        setting.unprivileged = true;
    }
    const Run answer = run(arguments, setting);
    QCOMPARE(QString::fromUtf8(answer.out), out);
    // An empty err means standard error must be empty; otherwise it must begin with the row's
    // text, {dir} replaced.
    QVERIFY2(err.isEmpty() ? answer.err.isEmpty() : QString::fromUtf8(answer.err).startsWith(inFolder(err, folder.path())),
             answer.err.constData());
    QCOMPARE(answer.exitCode, exitCode);
    // A holder still running is waited for, up to 10 s, before the balance and the folder are
    // destroyed at the end of the test.
    if (holder.state() != QProcess::NotRunning)
        QVERIFY(holder.waitForFinished(10000));
}

HAUGH_TEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
