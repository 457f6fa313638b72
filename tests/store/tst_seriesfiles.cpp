// A series in and out of files: the CSV export and import, the history as
// CSV, the report, and the series commands of the command line on a real
// database.

#include "HaughError.h"
#include "PrintedPages.h"
#include "eggs/SeriesCsv.h"
#include "SeriesReport.h"
#include "SeriesStore.h"
#include "numbers/DecimalText.h"

#include <QGuiApplication>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>
#include <unistd.h>

// Tests a measurement series going out to files and back in: the CSV export and import, the
// history as CSV, the PDF report, and the series commands run as a separate program on a SQLite
// database in a temporary directory. Most tests check a library call in this process and then the
// program's answer to the same input, comparing exit code, standard output and standard error.
// `initTestCase` sets the decimal comma and the time zone first, because many expected texts
// depend on both. The metatype declarations let QTest carry lists of eggs, history entries and
// heads in data columns.
Q_DECLARE_METATYPE(QList<EggRecord>)
Q_DECLARE_METATYPE(QList<HistoryEntry>)
Q_DECLARE_METATYPE(SeriesHead)

// A head in a failure message, field by field.
char *toString(const SeriesHead &head)
{
    // QTest calls this when a QCOMPARE of two heads fails; QVariantMap iterates in key order, so
    // the message lists the fields sorted by name, each as key=value.
    QStringList fields;
    const QVariantMap named = HistoryFields(head);
    for (auto it = named.cbegin(); it != named.cend(); ++it)
        fields << it.key() + u'=' + it.value().toString();
    return QTest::toString(fields.join(QStringLiteral("; ")));
}

namespace {

// Only the name and a fixed date are set; every other head field keeps its default, so the export
// shows the default limits 72 and 60.
SeriesHead headNamed(const QString &name)
{
    SeriesHead head;
    head.name = name;
    head.date = QDate(2026, 12, 1);
    return head;
}

// The id and the two trailing fields stay empty, so a record built here can equal one read back
// from a file once the store's own values are cleared.
EggRecord egg(int position, const QString &ident, const QString &weight, const QString &height,
              const QString &remark = {})
{
    return EggRecord{0, position, ident, weight, height, remark, {}, {}};
}

// The export's header: the egg's columns, then the head's.
const QString kExportHeader = QStringLiteral("Nr;Kennung;Gewicht (g);Eiklarhöhe (mm);HU;Klasse;Bemerkung;Messreihe;"
                                             "Datum der Messreihe;Herde/Stall;Alter der Herde (Wochen);Prüfer;"
                                             "Bemerkung der Messreihe;Grenze AA;Grenze A;Probe/Auftrag;Waage;Höhenmessgerät;UUID;UUID der Messreihe\n");

// One finished run of the program; `exitCode` stays -1 when the process did not exit normally.
struct Run {
    QByteArray out;
    QByteArray err;
    int exitCode = -1;
};

// The program without a display, standard output to `output` when given.
Run run(const QStringList &arguments, const QString &output = {})
{
    // German UTF-8 locale, so the program's messages and the system's error texts come out in
    // German, as the expected texts assume.
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
    environment.remove(QStringLiteral("DISPLAY"));
    process.setProcessEnvironment(environment);
    // With a file given, standard output goes there and `readAllStandardOutput` returns nothing.
    if (!output.isEmpty())
        process.setStandardOutputFile(output);
    process.start(QStringLiteral(HAUGH_PROGRAM), arguments);
    process.waitForFinished(120000);
    // A crash is reported as exit code -1, so it never matches an expected 0, 1 or 2.
    return Run{process.readAllStandardOutput(), process.readAllStandardError(),
               process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1};
}

// A failing QVERIFY or QCOMPARE here returns from this helper only, not from the calling test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Turns a local time on a fixed winter day, one hour ahead of UTC, into its UTC instant: berlin(9,
// 15) is 08:15 UTC, which the history writes as 09:15+01:00.
QDateTime berlin(int hour, int minute)
{
    return QDateTime(QDate(2026, 12, 1), QTime(hour, minute), Qt::UTC).addSecs(-3600);
}

} // namespace

// QtTest runs the private slots in declaration order, `initTestCase` first, and feeds each test
// slot the rows of the `_data` slot of the same name.
class TestSeriesFiles : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void seriesCommands_data();
    void seriesCommands();
    void exportReadsBackAsTheSameSeries_data();
    void exportReadsBackAsTheSameSeries();
    void exportWritesPlainNumbersAndTheShownGrade_data();
    void exportWritesPlainNumbersAndTheShownGrade();
    void importTakesTheSeriesHead_data();
    void importTakesTheSeriesHead();
    void importRefusesAndStopsAtTheFirstFault_data();
    void importRefusesAndStopsAtTheFirstFault();
    void importReadsWindows1252();
    void importOfEndlessInputStops();
    void importThatCannotAnswerSaysWhatItStored();
    void historyCsv_data();
    void historyCsv();
    void reportPagesAndText();
    void reportFromTheCommandLineListsTheChanges();
    void copyRunTwiceAddsNothingTheSecondTime();
};

void TestSeriesFiles::initTestCase()
{
    // The in-process export and evaluation write with this symbol, so an HU appears as 76,80
    // rather than 76.80.
    SetDecimalSymbol(QStringLiteral(","));
    // The history's local times, in the lab's zone.
    qputenv("TZ", "Europe/Berlin");
    // Makes the C library reread TZ, so local times in the history and the report are written with
    // the Berlin offset.
    tzset();
}

void TestSeriesFiles::seriesCommands_data()
{
    // Each row's arguments follow the database option, which the test adds in both its spellings.
    QTest::addColumn<QStringList>("arguments"); // after the database
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out"); // a part of standard output, or of the file written
    QTest::addColumn<QString>("err"); // a part of standard error

    const QString herde = QStringLiteral(HAUGH_FIXTURES "/herde7.csv");
    // The test creates three series first, which take IDs 1 to 3, so the import gets 4 and prints
    // only that number.
    QTest::newRow("import prints the new ID")
        << QStringList{"--series-import", herde, "--name", "Herde 7"} << 0 << "4\n" << "";
    // Newest ID first; the third name holds a separator and quotes, so it is quoted and its inner
    // quotes doubled, and the empty series shows a count of 0 and no mean.
    QTest::newRow("list: a header, names quoted as the export quotes them")
        << QStringList{"--series-list"} << 0
        << "ID;Bezeichnung;Datum;Anzahl;Mittelwert\n3;\" A;\"\"b\"\" \";2026-12-01;0;\n2;2026;2026-12-01;1;72,00\n"
           "1;Stall 1;2026-12-01;1;76,80\n"
        << "";
    // One egg of 60 g and 6 mm gives HU 76,80 and AA; the head's columns follow on the same row,
    // ending with the default limits 72 and 60.
    QTest::newRow("export by name, the head on the first egg's row")
        << QStringList{"--series-export", "Stall 1", "--csv", "{out}"} << 0
        << kExportHeader + "1;1;60;6;76,80;AA;;Stall 1;2026-12-01;;;;;72;60;;;;" << "";
    QTest::newRow("a number alone is a name; 70 g, 5,83 mm shows 72,00 and is AA")
        << QStringList{"--series-export", "2026", "--csv", "{out}"} << 0 << "\n1;;70;5,83;72,00;AA;;2026;" << "";
    // A leading # marks the argument as an ID, unlike the bare 2026 of the row before.
    QTest::newRow("#1 is the ID") << QStringList{"--series-export", "#1", "--csv", "{out}"} << 0 << "\n1;1;60;6;" << "";
    QTest::newRow("--id is the ID") << QStringList{"--series-report", "--id", "1", "--pdf", "{out}"} << 0 << "%PDF"
                                    << "";
    QTest::newRow("report by name") << QStringList{"--series-report", "Stall 1", "--pdf", "{out}"} << 0 << "%PDF" << "";
    QTest::newRow("--verlauf writes the history")
        << QStringList{"--series-export", "Stall 1", "--csv", "{out}", "--verlauf"} << 0
        << "Zeit;Benutzer;Aktion;Nr;Kennung;Feld;Vorher;Nachher\n" << "";
    // Exit code 1 when the series cannot be found; the message names the database after "in".
    QTest::newRow("no series of that name") << QStringList{"--series-export", "Stall 9", "--csv", "{out}"} << 1 << ""
                                            << "Keine Messreihe „Stall 9“ in ";
    QTest::newRow("a number alone names no ID") << QStringList{"--series-export", "1", "--csv", "{out}"} << 1 << ""
                                                << "Keine Messreihe „1“ in ";
    QTest::newRow("no series of that ID") << QStringList{"--series-export", "--id", "99", "--csv", "{out}"} << 1 << ""
                                          << "Keine Messreihe mit der ID 99 in ";
    // Exit code 2 with the usage text when the arguments do not fit together.
    QTest::newRow("export without its file") << QStringList{"--series-export", "#1"} << 2 << "" << "Aufruf:";
    QTest::newRow("a name and an ID") << QStringList{"--series-export", "Stall 1", "--id", "1", "--csv", "{out}"} << 2
                                      << "" << "Aufruf:";
    QTest::newRow("an ID that is no number") << QStringList{"--series-report", "--id", "x", "--pdf", "{out}"} << 2
                                             << "" << "--id";
    // The refusal of an unknown encoding names windows-1252 among the ones accepted.
    QTest::newRow("unknown encoding") << QStringList{"--series-import", herde, "--zeichensatz", "ebcdic"} << 2 << ""
                                      << "windows-1252";
}

void TestSeriesFiles::seriesCommands()
{
    // `arguments` is changed below, so it is fetched as a local copy.
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m.sqlite"));
    {
        // The store is closed when this block ends, before the program opens the same database;
        // the three series get IDs 1, 2 and 3 in this order.
        SeriesStore store(path);
        store.addEgg(store.createSeries(headNamed(QStringLiteral("Stall 1"))), egg(0, "1", "60", "6"));
        store.addEgg(store.createSeries(headNamed(QStringLiteral("2026"))), egg(0, "", "70", "5,83"));
        store.createSeries(headNamed(QStringLiteral(" A;\"b\" ")));
    }
    const QString file = dir.filePath(QStringLiteral("ausgabe"));
    // The {out} placeholder becomes the real output path in every argument.
    arguments.replaceInStrings(QStringLiteral("{out}"), file);
    // Both spellings of the database option.
    for (const QStringList &database : {QStringList{"--database", path}, QStringList{"--database=" + path}}) {
        // Removing the file keeps the second spelling's run from passing on the first run's
        // output.
        QFile::remove(file);
        const Run answer = run(database + arguments);
        QCOMPARE(answer.exitCode, exitCode);
        QFile written(file);
        // A command that wrote the file is judged by the file's contents, any other by its
        // standard output.
        const QByteArray output = written.open(QIODevice::ReadOnly) ? written.readAll() : answer.out;
        QVERIFY2(output.contains(out.toUtf8()), output.left(300).constData());
        // An empty text expected says "nothing", not "anything".
        if (err.isEmpty())
            QVERIFY2(answer.err.isEmpty(), answer.err.constData());
        else
            QVERIFY2(answer.err.contains(err.toUtf8()), answer.err.constData());
        if (arguments.first() == QStringLiteral("--series-import"))
            break; // a second import would be a second series
    }
}

void TestSeriesFiles::exportReadsBackAsTheSameSeries_data()
{
    // A null head or empty list is never fetched from the other columns; an empty `imported` means
    // the import must return the eggs exactly as given.
    QTest::addColumn<SeriesHead>("head");
    QTest::addColumn<QList<EggRecord>>("eggs");
    QTest::addColumn<QList<EggRecord>>("imported"); // empty: the same

    const SeriesHead stall = headNamed(QStringLiteral("Stall 1"));
    // The rows below put into fields what the CSV has to quote or keep as is: tabs, edge spaces,
    // quotes, separators, line ends, empty values, non-ASCII text and byte-order marks.
    QTest::newRow("a tab in a Kennung") << stall << QList<EggRecord>{egg(1, "A\t1", "62,75", "7,5")}
                                        << QList<EggRecord>{};
    QTest::newRow("spaces at the ends of fields")
        << stall << QList<EggRecord>{egg(1, " A1", "62,75", "7,5", "  rau "), egg(2, "\tA2\t", "60", "6", " ")}
        << QList<EggRecord>{};
    // Positions 1, 5, 3 are stored in position order, which the database comparison below allows
    // for by sorting.
    QTest::newRow("gaps in Nr, and out of order")
        << stall << QList<EggRecord>{egg(1, "a", "60", "6"), egg(5, "b", "61", "6"), egg(3, "c", "62", "6")}
        << QList<EggRecord>{};
    QTest::newRow("quotes and separators")
        << stall << QList<EggRecord>{egg(1, "\"A\";2", "62,75", "7,5", "Zoll 3\""), egg(2, "\"", "60", "6", "a,b;c\"\"d")}
        << QList<EggRecord>{};
    QTest::newRow("line ends") << stall << QList<EggRecord>{egg(1, "A\n1", "62,75", "7,5", "Blut\r\nfleck\rrau\n")}
                               << QList<EggRecord>{};
    QTest::newRow("empty fields") << stall << QList<EggRecord>{egg(1, "", "62,75", "7,5", ""), egg(2, "", "60", "6")}
                                  << QList<EggRecord>{};
    QTest::newRow("not ASCII") << stall << QList<EggRecord>{egg(1, "Ö-€", "62,75", "7,5", "Schale rau, ölig 🥚")}
                               << QList<EggRecord>{};
    QTest::newRow("a byte-order mark at the start of a field")
        << stall
        << QList<EggRecord>{egg(1, "\uFEFFA1", "62,75", "7,5", "\uFEFFrau"), egg(2, "\uFEFF\uFEFFB", "60", "6", "\uFEFF")}
        << QList<EggRecord>{};
    QTest::newRow("what a header or a number would be")
        << stall << QList<EggRecord>{egg(1, "Gewicht", "62,75", "7,5", "7,5"), egg(2, "HU", "60", "6", "#1")}
        << QList<EggRecord>{};
    // Units are dropped and a point becomes a comma, but no digit is lost: "7.50" becomes "7,50",
    // not "7,5".
    QTest::newRow("units dropped and points written as commas, every digit kept")
        << stall << QList<EggRecord>{egg(1, "A", "63,0 g", " 8,10 mm"), egg(2, "B", "62.4", "7.50")}
        << QList<EggRecord>{egg(1, "A", "63,0", "8,10"), egg(2, "B", "62,4", "7,50")};
    // "6x" is no weight, so the export writes it unchanged with no HU, and the import must refuse
    // the whole file.
    QTest::newRow("a measurement that breaks the rule goes out as typed")
        << stall << QList<EggRecord>{egg(1, "A", "62,75", "7,5"), egg(2, "B", "6x", "7")} << QList<EggRecord>{};

    // Most of these 30 eggs are graded otherwise by the default limits 72/60.
    QList<EggRecord> herde = ImportFile(QStringLiteral(HAUGH_FIXTURES "/herde7.csv")).eggs;
    // Numbers the fixture's eggs 1 upward, so each egg has its own Nr in the file and in the
    // store.
    for (qsizetype i = 0; i < herde.size(); ++i)
        herde[i].position = int(i + 1);
    // Head fields with separators, quotes and a line break test the quoting of the head's columns,
    // and the limits 90 and 85 regrade most eggs.
    const SeriesHead own{QStringLiteral("Herde 7"),
                         QDate(2026, 3, 14),
                         QStringLiteral("Stall 3; Nord"),
                         QStringLiteral("38"),
                         QStringLiteral("Dr. Ölmann"),
                         QStringLiteral("nach \"Umstallung\"\nBemerkung"),
                         QStringLiteral("A-2026/117; Eingang 12.3."),
                         QStringLiteral("Waage \"W1\" SN 0123456789"),
                         QStringLiteral("Höhenmesser 7"),
                         QStringLiteral("90"),
                         QStringLiteral("85"),
                         {}};
    QTest::newRow("a head of its own, limits 90/85") << own << herde << QList<EggRecord>{};
}

void TestSeriesFiles::exportReadsBackAsTheSameSeries()
{
    QFETCH(SeriesHead, head);
    QFETCH(QList<EggRecord>, eggs);
    QFETCH(QList<EggRecord>, imported);
    // An empty expectation means the import must return the eggs as they were given.
    if (imported.isEmpty())
        imported = eggs;

    const QByteArray csv = ExportCsv(head, EvaluateEggs(eggs, head.limits()));
    // The export opens with the UTF-8 byte-order mark, then the fixed header.
    QVERIFY(csv.startsWith("\xEF\xBB\xBF" + kExportHeader.toUtf8()));
    if (eggs.last().weight == QStringLiteral("6x")) {
        // The reader refuses it, naming it: nothing is read half.
        QVERIFY(csv.contains("\n2;B;6x;7;ungültig;;;"));
        QVERIFY_THROWS_EXCEPTION(EHaughError, ImportCsv(csv));
        return;
    }
    // Both the eggs and the head must come back equal from the file alone.
    const ImportedSeries read = ImportCsv(csv);
    QCOMPARE(read.eggs, imported);
    QCOMPARE(read.head, head);
    // The same HU and Klasse on every egg: the same export.
    QCOMPARE(ExportCsv(read.head, EvaluateEggs(read.eggs, read.head.limits())), csv);

    // Through the program: exported from a database, imported into another.
    QTemporaryDir dir;
    const QString from = dir.filePath(QStringLiteral("a.sqlite"));
    const QString to = dir.filePath(QStringLiteral("b.sqlite"));
    {
        // The store is closed at the end of this block so the program can open the database; the
        // series imported here gets ID 1, used as "#1" and `head(1)` below.
        SeriesStore store(from);
        store.importSeries(head, eggs);
    }
    const QString file = dir.filePath(QStringLiteral("stall.csv"));
    QCOMPARE(run({"--database", from, "--series-export", "#1", "--csv", file}).exitCode, 0);
    const Run imports = run({"--database", to, "--series-import", file});
    QVERIFY2(imports.exitCode == 0, qPrintable(imports.err));
    // The import's standard output is only the new series' ID.
    const qint64 series = imports.out.trimmed().toLongLong();
    QCOMPARE(SeriesStore(to).head(series), head);
    // The identities travel with the file: a later copy knows them again.
    QCOMPARE(SeriesStore(to).head(series).uid, SeriesStore(from).head(1).uid);
    QStringList fromUids;
    QStringList toUids;
    for (const EggRecord &record : SeriesStore(from).eggs(1))
        fromUids << record.uid;
    for (const EggRecord &record : SeriesStore(to).eggs(series))
        toUids << record.uid;
    // The egg identities arrive in the same order as in the source database.
    QCOMPARE(toUids, fromUids);
    QList<EggRecord> stored = SeriesStore(to).eggs(series);
    for (EggRecord &record : stored)
        record.id = 0, record.recorded = {};
    // The store returns eggs by position, so the expectation is sorted the same way; a stable sort
    // keeps eggs with equal positions in their given order.
    std::stable_sort(imported.begin(), imported.end(),
                     [](const EggRecord &a, const EggRecord &b) { return a.position < b.position; });
    QCOMPARE(stored, imported);
    const QString again = dir.filePath(QStringLiteral("wieder.csv"));
    QCOMPARE(run({"--database", to, "--series-export", "--id", QString::number(series), "--csv", again}).exitCode, 0);
    QFile exported(file);
    QFile reexported(again);
    QVERIFY(exported.open(QIODevice::ReadOnly) && reexported.open(QIODevice::ReadOnly));
    // Exporting the imported series gives the same bytes as the first export, identities included.
    QCOMPARE(reexported.readAll(), exported.readAll());
}

void TestSeriesFiles::exportWritesPlainNumbersAndTheShownGrade_data()
{
    QTest::addColumn<QList<EggRecord>>("eggs");
    // Each row's expected text covers the egg's columns only; the test appends the head's columns
    // itself.
    QTest::addColumn<QString>("line"); // the first egg's line, without the head

    // 63,0 g and 8,1 mm give HU 89,40, above 72, so AA.
    QTest::newRow("grams and millimetres as plain numbers")
        << QList<EggRecord>{egg(1, "A", "63,0 g", "8,1 mm")} << "1;A;63,0;8,1;89,40;AA;";
    QTest::newRow("a decimal point written as the user's comma")
        << QList<EggRecord>{egg(2, "B", "62.4", "7")} << "2;B;62,4;7;83,00;AA;";
    // The grade is taken from the rounded HU: the shown 72,00 meets the AA limit of 72 though the
    // unrounded value lies below it.
    QTest::newRow("the grade of the HU as shown: 71,996 shows 72,00, AA")
        << QList<EggRecord>{egg(1, "C", "70", "5,83")} << "1;C;70;5,83;72,00;AA;";
    // 80 g with 1 mm gives no valid HU, so the Klasse column stays empty.
    QTest::newRow("ungültig has no grade") << QList<EggRecord>{egg(1, "D", "80", "1")} << "1;D;80;1;ungültig;;";
}

void TestSeriesFiles::exportWritesPlainNumbersAndTheShownGrade()
{
    QFETCH(QList<EggRecord>, eggs);
    QFETCH(QString, line);
    const QString csv =
        QString::fromUtf8(ExportCsv(headNamed(QStringLiteral("Stall 1")), EvaluateEggs(eggs, GradeLimits{})));
    const QString written = csv.section(u'\n', 1, 1);
    QCOMPARE(written, line + QStringLiteral(";Stall 1;2026-12-01;;;;;72;60;;;;;"));

    // --batch --klasse reads the export and agrees with it.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("export.csv"));
    writeFile(file, csv.toUtf8());
    // Batch mode echoes each input row and adds its own HU and Klasse, so equality with the
    // export's HU (field 4) and Klasse (field 5) shows the two agree.
    const Run batch = run({"--batch", file, "--klasse"});
    const QStringList fields = line.split(u';');
    QCOMPARE(QString::fromUtf8(batch.out).section(u'\n', 1, 1), written + u';' + fields[4] + u';' + fields[5]);
}

void TestSeriesFiles::importTakesTheSeriesHead_data()
{
    // The file is always written as eier.csv, so with no head columns the series is named eier.
    QTest::addColumn<QByteArray>("file"); // imported as eier.csv
    QTest::addColumn<QStringList>("options");
    // A null date in the expected head stands for the day of the import, which the test checks
    // separately.
    QTest::addColumn<SeriesHead>("head"); // no date: today

    SeriesHead plain;
    plain.name = QStringLiteral("eier");
    // Without head columns the series takes the file's base name, today's date and the default
    // limits.
    QTest::newRow("no head columns: the file's name, today, 72/60")
        << QByteArray("Gewicht;Höhe\n62;7\n") << QStringList{} << plain;

    const QByteArray named = "Gewicht;Höhe;Messreihe;Datum der Messreihe\n62;7;Herde 7;2026-03-14\n";
    SeriesHead herde = headNamed(QStringLiteral("Herde 7"));
    herde.date = QDate(2026, 3, 14);
    QTest::newRow("the file's Messreihe and date") << named << QStringList{} << herde;
    SeriesHead renamed = herde;
    renamed.name = QStringLiteral("Stall 2");
    // The option's name wins over the Messreihe column.
    QTest::newRow("--name before the file's Messreihe") << named << QStringList{"--name", "Stall 2"} << renamed;

    SeriesHead german = plain;
    german.date = QDate(2026, 3, 14);
    // The dd.mm.yyyy form is read as a date just like the ISO form.
    QTest::newRow("a date as a German spreadsheet saves it")
        << QByteArray("Gewicht;Höhe;Datum der Messreihe\n62;7;14.03.2026\n") << QStringList{} << german;

    SeriesHead first = plain;
    first.examiner = QStringLiteral("Ölmann");
    first.limitAA = QStringLiteral("80");
    first.limitA = QStringLiteral("70,5");
    // The first row's head fields are empty, so the second row's values are taken and the third
    // row's ignored; "70,5" arrives without its quotes.
    QTest::newRow("the first value that is not empty, on any row")
        << QByteArray("Gewicht;Höhe;Prüfer;Grenze AA;Grenze A\n62;7;;;\n63;7;Ölmann;80;\"70,5\"\n64;7;Meier;90;85\n")
        << QStringList{} << first;

    SeriesHead remark = plain;
    remark.remark = QStringLiteral("nachgemessen");
    // The egg's Bemerkung column stays with the egg; only "Bemerkung der Messreihe" sets the
    // head's remark.
    QTest::newRow("the series' Bemerkung is not the egg's")
        << QByteArray("Gewicht;Höhe;Bemerkung;Bemerkung der Messreihe\n62;7;rau;nachgemessen\n") << QStringList{}
        << remark;
    // The two trailing rows of empty fields, one ending in CR-LF, add no egg and raise no error.
    QTest::newRow("rows of empty fields at the end, as a spreadsheet saves them, are skipped")
        << QByteArray("Gewicht;Höhe;Bemerkung\n62;7;rau\n;;\n;;\r\n") << QStringList{} << plain;
}

void TestSeriesFiles::importTakesTheSeriesHead()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, options);
    QFETCH(SeriesHead, head);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("eier.csv"));
    writeFile(path, file);
    const QString database = dir.filePath(QStringLiteral("m.sqlite"));
    // The dates before and after the run bracket it, so an import that crosses midnight still
    // passes.
    const QDate before = QDate::currentDate();
    const Run answer = run(QStringList{"--database", database, "--series-import", path} + options);
    const QDate after = QDate::currentDate();
    QCOMPARE(answer.exitCode, 0);
    const qint64 series = answer.out.trimmed().toLongLong();
    SeriesHead stored = SeriesStore(database).head(series);
    // Where today is expected, the stored date must lie in that bracket and is then cleared so the
    // rest of the head compares exactly.
    if (head.date.isNull()) {
        QVERIFY2(stored.date >= before && stored.date <= after, qPrintable(stored.date.toString(Qt::ISODate)));
        stored.date = {};
    }
    QCOMPARE(stored, head);
}

void TestSeriesFiles::importRefusesAndStopsAtTheFirstFault_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");

    QTest::newRow("empty file") << QByteArray() << "keine Eier in der Datei";
    QTest::newRow("a header and no egg") << QByteArray("Kennung;Gewicht;Höhe\n\n") << "keine Eier in der Datei";
    QTest::newRow("a broken line") << QByteArray("Gewicht;Höhe\n62;7\n-1;7\nx;7\n")
                                   << "Zeile 3: Gewicht ist keine Zahl: -1";
    // 2 << 20 is 2,097,152 bytes of '6' without a line end, twice the 1 MiB limit.
    QTest::newRow("a line longer than 1 MiB")
        << "Gewicht;Höhe\n62;7\n" + QByteArray(2 << 20, '6') << "Zeile 3: länger als 1 MiB";
    QTest::newRow("a Nr that is no position beside a Kennung")
        << QByteArray("Nr;Kennung;Gewicht;Höhe\n1;a;62;7\nA2;b;62;7\n") << "Zeile 3: Nr ist keine ganze Zahl ab 1: A2";
    QTest::newRow("a byte that is not UTF-8 after UTF-8")
        << QByteArray("Kennung;Gewicht;Höhe\nä;62;7\n\xF6;62;7\n") << "Zeile 3 ist kein gültiges UTF-8";
    QTest::newRow("columns unclear") << QByteArray("a;b;c\n1;2;3\n") << "nicht eindeutig";
    // An AA limit of 60 below an A limit of 70 is refused as a pair.
    QTest::newRow("limits that are no pair, unlike the file's grades")
        << QByteArray("Gewicht;Höhe;Grenze AA;Grenze A\n62;7;60;70\n")
        << "Grenze AA „60“ und Grenze A „70“ sind keine Klassengrenzen";
    QTest::newRow("a date of the series that is none")
        << QByteArray("Gewicht;Höhe;Datum der Messreihe\n62;7;\n62;7;31.02.2026\n")
        << "Zeile 3: Datum der Messreihe ist kein Datum: 31.02.2026";
    QTest::newRow("a NUL in a remark, as a serial logger pads")
        << QByteArray("Gewicht;Höhe;Bemerkung\n62;7;gut\n62;7;ra") + '\0' + QByteArray("u\n")
        << "Zeile 3: Bemerkung enthält das Steuerzeichen U+0000";
    QTest::newRow("a control character in the series' head")
        << QByteArray("Gewicht;Höhe;Prüfer\n62;7;Me\x1bier\n") << "Zeile 2: Prüfer enthält das Steuerzeichen U+001B";
    // EF BF BE is the UTF-8 form of the noncharacter U+FFFE.
    QTest::newRow("a noncharacter, which SQLite would read as another")
        << QByteArray("Gewicht;Höhe;Kennung\n62;7;A\xEF\xBF\xBE" "1\n") << "Zeile 2: Kennung enthält das Nichtzeichen U+FFFE";
    // The largest int as Nr is refused on its own line, before the next line with an empty Nr is
    // read.
    QTest::newRow("an Nr past the highest beside a Kennung")
        << QByteArray("Nr;Kennung;Gewicht;Höhe\n2147483647;a;62;7\n;b;62;7\n")
        << "Zeile 2: Nr 2147483647 ist größer als 1000000";
}

void TestSeriesFiles::importRefusesAndStopsAtTheFirstFault()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    // The in-process import must throw; reaching QFAIL means it accepted the file.
    try {
        ImportCsv(file);
        QFAIL("imported");
    } catch (const EHaughError &failure) {
        QVERIFY2(failure.message().contains(message), qPrintable(failure.message()));
    }

    // The program says so, with the file's name, and stores nothing.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("eier.csv"));
    writeFile(path, file);
    const QString database = dir.filePath(QStringLiteral("m.sqlite"));
    const Run answer = run({"--database", database, "--series-import", path});
    QCOMPARE(answer.exitCode, 1);
    QVERIFY(answer.out.isEmpty());
    // The program's error starts with the file's path and then carries the same message.
    QVERIFY2(answer.err.startsWith((path + QStringLiteral(" wurde nicht eingelesen: ")).toUtf8()), answer.err.constData());
    QVERIFY(answer.err.contains(message.toUtf8()));
    // A refused import does not even create the database file.
    QVERIFY(!QFile::exists(database));
}

void TestSeriesFiles::importReadsWindows1252()
{
    // As a German spreadsheet saves it: Windows-1252, CR-LF.
    const QByteArray file = "Kennung;Gewicht (g);Eiklarh\xF6he (mm);Bemerkung\r\n"
                            "\xC4-1;62,75;7,5;Schale rau, \xF6lig\r\n"
                            "\xC4-2;60;6;\x84gut\x93 \x80\r\n";
    // The expected records hold the letters and punctuation that the file's bytes stand for in
    // Windows-1252.
    const QList<EggRecord> expected{egg(0, "Ä-1", "62,75", "7,5", "Schale rau, ölig"),
                                    egg(0, "Ä-2", "60", "6", "„gut“ €")};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("herde.csv"));
    writeFile(path, file);
    QCOMPARE(ImportFile(path).eggs, expected);
    // ISO-8859-1 named: the same letters, other punctuation.
    QCOMPARE(ImportFile(path, TextEncoding::Latin1).eggs.last().remark, QStringLiteral("\u0084gut\u0093 \u0080"));

    const QString database = dir.filePath(QStringLiteral("m.sqlite"));
    // Without an option the file is read as Windows-1252 too; both imports go into the same
    // database, each as a new series found by the printed ID.
    for (const QStringList &encoding : {QStringList{}, QStringList{"--zeichensatz", "windows-1252"}}) {
        const Run answer = run(QStringList{"--database", database, "--series-import", path} + encoding);
        QCOMPARE(answer.exitCode, 0);
        QList<EggRecord> stored = SeriesStore(database).eggs(answer.out.trimmed().toLongLong());
        for (EggRecord &record : stored)
            record.id = 0, record.position = 0, record.recorded = {};
        QCOMPARE(stored, expected);
    }
    // Read as UTF-8 on request, the file is refused rather than stored wrong.
    const Run utf8 = run({"--database", database, "--series-import", path, "--zeichensatz", "UTF-8"});
    QCOMPARE(utf8.exitCode, 1);
    QVERIFY2(utf8.err.contains("Zeile 1 ist kein gültiges UTF-8"), utf8.err.constData());

    // --batch answers it in UTF-8.
    const Run batch = run({"--batch", path});
    QCOMPARE(batch.exitCode, 0);
    QCOMPARE(batch.out.split('\n').value(2), QByteArray("Ä-2;60;6;„gut“ €;76,80"));
}

void TestSeriesFiles::importOfEndlessInputStops()
{
    // A file without line ends is refused once a line is too long, not
    // read for ever into memory.
    try {
        // /dev/zero yields zero bytes without end and without a line end, so only the line limit
        // can stop the read.
        ImportFile(QStringLiteral("/dev/zero"));
        QFAIL("imported");
    } catch (const EHaughError &failure) {
        QCOMPARE(failure.message(), QStringLiteral("/dev/zero wurde nicht eingelesen: Zeile 1: länger als 1 MiB"));
    }
    QTemporaryDir dir;
    const Run answer = run({"--database", dir.filePath("m.sqlite"), "--series-import", "/dev/zero"});
    QCOMPARE(answer.exitCode, 1);
    // The program's message is the library's message with a full stop and a line end added.
    QCOMPARE(answer.err, QByteArray("/dev/zero wurde nicht eingelesen: Zeile 1: länger als 1 MiB.\n"));
}

void TestSeriesFiles::importThatCannotAnswerSaysWhatItStored()
{
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("m.sqlite"));
    // Standard output goes to /dev/full, so printing the new ID fails with a full device after the
    // series is stored.
    const Run answer = run({"--database", database, "--series-import", HAUGH_FIXTURES "/herde7.csv"},
                           QStringLiteral("/dev/full"));
    QCOMPARE(answer.exitCode, 1);
    QCOMPARE(QString::fromUtf8(answer.err),
             QStringLiteral("Messreihe 1 gespeichert; Ausgabe fehlgeschlagen: Datei kann nicht geschrieben werden: "
                            "Standardausgabe (Auf dem Gerät ist kein Speicherplatz mehr verfügbar)\n"));
    // The series stays stored despite exit code 1: all 30 fixture eggs are there.
    QCOMPARE(SeriesStore(database).eggs(1).size(), 30);
}

void TestSeriesFiles::historyCsv_data()
{
    QTest::addColumn<QList<HistoryEntry>>("entries");
    QTest::addColumn<QString>("rows"); // after the header

    // A recording has only after-values; the time is 09:15 local winter time.
    HistoryEntry recorded;
    recorded.time = berlin(9, 15);
    recorded.user = QStringLiteral("prüfer");
    recorded.series = 1;
    recorded.egg = 7;
    recorded.action = HistoryEntry::Action::EggRecorded;
    recorded.after = HistoryFields(egg(3, "A;1", "62,75", "7,5"));
    // Every field set gets a row with an empty Vorher; an empty remark gets none, and "A;1" is
    // quoted because of its separator.
    QTest::newRow("an egg recorded: one row per field set")
        << QList<HistoryEntry>{recorded}
        << "2026-12-01T09:15:00+01:00;prüfer;Ei erfasst;3;\"A;1\";Nr;;3\n"
           "2026-12-01T09:15:00+01:00;prüfer;Ei erfasst;3;\"A;1\";Kennung;;\"A;1\"\n"
           "2026-12-01T09:15:00+01:00;prüfer;Ei erfasst;3;\"A;1\";Gewicht;;62,75\n"
           "2026-12-01T09:15:00+01:00;prüfer;Ei erfasst;3;\"A;1\";Eiklarhöhe;;7,5\n";

    // Only the height and the remark differ from the recorded values, so only these two get rows.
    HistoryEntry changed = recorded;
    changed.time = berlin(10, 0);
    changed.action = HistoryEntry::Action::EggChanged;
    changed.step = HistoryStep::Undone;
    changed.before = recorded.after;
    changed.after = HistoryFields(egg(3, "A;1", "62,75", "7,9", " rau"));
    // " rau" is quoted because it starts with a space.
    QTest::newRow("a change undone: the fields changed, with Rückgängig")
        << QList<HistoryEntry>{changed}
        << "2026-12-01T10:00:00+01:00;prüfer;Ei geändert (Rückgängig);3;\"A;1\";Eiklarhöhe;7,5;7,9\n"
           "2026-12-01T10:00:00+01:00;prüfer;Ei geändert (Rückgängig);3;\"A;1\";Bemerkung;;\" rau\"\n";

    // Before and after are swapped, so the rows read 7,9 to 7,5 and " rau" to empty.
    HistoryEntry redone = changed;
    redone.step = HistoryStep::Redone;
    redone.after = recorded.after;
    redone.before = changed.after;
    QTest::newRow("a change redone: with Wiederholen")
        << QList<HistoryEntry>{redone}
        << "2026-12-01T10:00:00+01:00;prüfer;Ei geändert (Wiederholen);3;\"A;1\";Eiklarhöhe;7,9;7,5\n"
           "2026-12-01T10:00:00+01:00;prüfer;Ei geändert (Wiederholen);3;\"A;1\";Bemerkung;\" rau\";\n";

    // A deleted egg has only before-values, and its rows name it by the Nr and Kennung it had, 4
    // and B, though `egg` is 7.
    HistoryEntry deleted = recorded;
    deleted.action = HistoryEntry::Action::EggDeleted;
    deleted.before = HistoryFields(egg(4, "B", "60", "6"));
    deleted.after = {};
    HistoryEntry head;
    // 10:30 UTC in summer time is written as 12:30+02:00.
    head.time = QDateTime(QDate(2026, 7, 1), QTime(10, 30), Qt::UTC); // summer time
    head.user = QStringLiteral("labor");
    head.series = 1;
    head.action = HistoryEntry::Action::HeadChanged;
    head.before = HistoryFields(headNamed(QStringLiteral("Stall 1")));
    // The name with a line break is quoted in the Nachher column.
    head.after = HistoryFields(headNamed(QStringLiteral("Stall 1\n2")));
    QTest::newRow("a deleted egg named as it was; a head changed in summer")
        << QList<HistoryEntry>{deleted, head}
        << "2026-12-01T09:15:00+01:00;prüfer;Ei gelöscht;4;B;Nr;4;\n"
           "2026-12-01T09:15:00+01:00;prüfer;Ei gelöscht;4;B;Kennung;B;\n"
           "2026-12-01T09:15:00+01:00;prüfer;Ei gelöscht;4;B;Gewicht;60;\n"
           "2026-12-01T09:15:00+01:00;prüfer;Ei gelöscht;4;B;Eiklarhöhe;6;\n"
           "2026-07-01T12:30:00+02:00;labor;Kopf geändert;;;Bezeichnung;Stall 1;\"Stall 1\n2\"\n";

    // Equal before- and after-values still give one row, with the field columns empty.
    HistoryEntry same = head;
    same.after = same.before;
    QTest::newRow("an entry that changed no field still has its row")
        << QList<HistoryEntry>{same} << "2026-07-01T12:30:00+02:00;labor;Kopf geändert;;;;;\n";
}

void TestSeriesFiles::historyCsv()
{
    QFETCH(QList<HistoryEntry>, entries);
    QFETCH(QString, rows);
    const QByteArray csv = HistoryCsv(entries);
    // The history file starts with the byte-order mark and this header, and the rest must equal
    // the rows exactly.
    const QByteArray header = "\xEF\xBB\xBFZeit;Benutzer;Aktion;Nr;Kennung;Feld;Vorher;Nachher\n";
    QVERIFY(csv.startsWith(header));
    QCOMPARE(QString::fromUtf8(csv.sliced(header.size())), rows);
}

void TestSeriesFiles::reportPagesAndText()
{
    QList<EggRecord> eggs;
    // Weights cycle through 55 to 69 g and heights through 7,0 to 7,9 mm.
    for (int i = 1; i <= 200; ++i)
        eggs.append(egg(i, QStringLiteral("E%1").arg(i), QString::number(55 + i % 15), QStringLiteral("7,%1").arg(i % 10)));
    eggs.append(egg(201, "E201", "120", "7")); // too heavy: ungültig
    // Enough changes for more than one page of them.
    QList<HistoryEntry> changes;
    // The changes fall at 08:01 to 09:00 local time, one minute apart, and only the last one is
    // undone.
    for (int i = 1; i <= 60; ++i) {
        HistoryEntry entry;
        entry.time = berlin(8, 0).addSecs(60 * i);
        entry.user = QStringLiteral("prüfer");
        entry.series = 1;
        entry.egg = i;
        entry.action = HistoryEntry::Action::EggChanged;
        entry.step = i == 60 ? HistoryStep::Undone : HistoryStep::Done;
        entry.before = HistoryFields(eggs[i - 1]);
        EggRecord after = eggs[i - 1];
        // Egg 1's height goes from 7,1 to 8,1, as the report must show.
        after.height = QStringLiteral("8,%1").arg(i % 10);
        after.remark = QStringLiteral("nachgemessen %1").arg(i);
        entry.after = HistoryFields(after);
        changes.append(entry);
    }
    QTemporaryDir dir;
    const QString withChanges = dir.filePath(QStringLiteral("bericht.pdf"));
    const QString without = dir.filePath(QStringLiteral("ohne.pdf"));
    const QList<EvaluatedEgg> evaluated = EvaluateEggs(eggs, GradeLimits{});
    writeFile(withChanges, SeriesReportPdf(headNamed(QStringLiteral("Stall 9")), evaluated, changes));
    writeFile(without, SeriesReportPdf(headNamed(QStringLiteral("Stall 9")), evaluated, {}));

    const int pagesWithout = pdfPageCount(without);
    // 201 egg rows fill at least five pages.
    QVERIFY2(pagesWithout >= 5, qPrintable(QString::number(pagesWithout)));
    const QString plain = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), without, QStringLiteral("-")});
    QVERIFY(!plain.contains(QStringLiteral("Änderungen")));
    // The page footer counts the total, so the last page reads "Seite n von n".
    QVERIFY(plain.contains(QStringLiteral("Seite %1 von %1").arg(pagesWithout)));

    const int pages = pdfPageCount(withChanges);
    // Sixty changes add at least two pages.
    QVERIFY2(pages >= pagesWithout + 2, qPrintable(QString::number(pages)));
    const QString text = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), withChanges, QStringLiteral("-")});
    QVERIFY(text.contains(QStringLiteral("Messreihe: Stall 9")));
    QVERIFY(text.contains(QStringLiteral("Seite %1 von %1").arg(pages)));
    QVERIFY(text.contains(QStringLiteral("E200")));
    QVERIFY(text.contains(QStringLiteral("Mittelwert")));
    QVERIFY(text.contains(QStringLiteral("201 Eier, 200 gültig")));
    QVERIFY(text.contains(QStringLiteral("7,6")));
    QVERIFY(text.contains(QStringLiteral("Die Klasse folgt der HU, wie sie gezeigt wird")));
    QVERIFY(text.contains(QStringLiteral("Änderungen")));
    // Every change is listed, the first and the last.
    QVERIFY(text.contains(QStringLiteral("01.12.2026 08:01")));
    QVERIFY(text.contains(QStringLiteral("01.12.2026 09:00")));
    QVERIFY(text.contains(QStringLiteral("7,1 → 8,1")));
    QVERIFY(text.contains(QStringLiteral("→ nachgemessen 60")));
    QVERIFY(text.contains(QStringLiteral("Ei geändert (Rückgängig)")));

    // The chart's colours stay in the chart: the pages after it are black on white.
    const QString picture = dir.filePath(QStringLiteral("seite"));
    // With -singlefile and -f set to the last page, pdftoppm writes only that page, at 30 dpi, to
    // seite.png.
    runTool(QStringLiteral("pdftoppm"), {"-png", "-r", "30", "-singlefile", "-f", QString::number(pages), withChanges, picture});
    const QImage last(picture + QStringLiteral(".png"));
    QVERIFY(!last.isNull());
    for (int y = 0; y < last.height(); ++y) {
        for (int x = 0; x < last.width(); ++x) {
            const QColor colour = last.pixelColor(x, y);
            // A pixel whose red exceeds its blue by 40 or more fails the test and is named by its
            // coordinates.
            QVERIFY2(colour.red() - colour.blue() < 40, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
    }
}

void TestSeriesFiles::reportFromTheCommandLineListsTheChanges()
{
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("m.sqlite"));
    {
        SeriesStore store(database);
        const qint64 series = store.createSeries(headNamed(QStringLiteral("Stall 1")));
        const EggRecord recorded = store.addEgg(series, egg(0, "1", "60", "6"));
        EggRecord measuredAgain = recorded;
        measuredAgain.height = QStringLiteral("6,5");
        // Remeasuring the egg writes a change entry besides the recording.
        store.updateEgg(series, recorded, measuredAgain);
    }
    const QString pdf = dir.filePath(QStringLiteral("bericht.pdf"));
    QCOMPARE(run({"--database", database, "--series-report", "#1", "--pdf", pdf}).exitCode, 0);
    const QString text = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // The change after recording, as the window's report lists it.
    QVERIFY2(text.contains(QStringLiteral("Ei geändert")) && text.contains(QStringLiteral("6 → 6,5")), qPrintable(text));
    // The report lists changes after recording, not the recording itself.
    QVERIFY(!text.contains(QStringLiteral("Ei erfasst")));
    QVERIFY(text.contains(QStringLiteral("1 Ei, 1 gültig")));
}

void TestSeriesFiles::copyRunTwiceAddsNothingTheSecondTime()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("bank.sqlite"));
    const QString target = dir.filePath(QStringLiteral("labor.sqlite"));
    // Shadows the file's own `egg` helper: these eggs have no position and no Kennung.
    const auto egg = [](const char *weight, const char *height) {
        return EggRecord{0, 0, {}, QString::fromLatin1(weight), QString::fromLatin1(height), {}, {}, {}};
    };
    qint64 first = 0;
    {
        SeriesStore bench(source);
        SeriesHead head;
        head.name = QStringLiteral("Stall 3");
        head.date = QDate(2026, 12, 1);
        // `first` is the source's ID of Stall 3, used to add an egg to it later.
        first = bench.importSeries(head, {egg("60", "6"), egg("61", "6,5")});
        head.name = QStringLiteral("Stall 4");
        bench.importSeries(head, {egg("62", "7")});
    }
    // The target has a series of its own with the same name, and another head.
    {
        SeriesStore lab(target);
        SeriesHead head;
        head.name = QStringLiteral("Stall 3");
        head.date = QDate(2026, 11, 1);
        // The target's own Stall 3 has another date, so the copy must not merge into it.
        lab.importSeries(head, {egg("50", "5")});
    }
    const auto copy = [&] { return run({"--database", source, "--copy-to", target}); };
    const auto listed = [&] { return run({"--series-list", "--database", target}).out; };

    Run done = copy();
    QCOMPARE(done.exitCode, 0);
    // Two new series with three eggs in all; the run's standard output ends with the counts.
    QVERIFY2(done.out.endsWith(": 2 Messreihen neu, 3 Eier neu, 0 Eier schon vorhanden\n"), done.out.constData());
    const QByteArray once = listed();
    done = copy();
    // A second run finds all three eggs and leaves the target's list byte for byte the same.
    QVERIFY2(done.out.endsWith(": 0 Messreihen neu, 0 Eier neu, 3 Eier schon vorhanden\n"), done.out.constData());
    QCOMPARE(listed(), once);

    // An egg recorded on the bench since goes over, into the same series.
    SeriesStore(source).addEgg(first, egg("63", "8"));
    done = copy();
    QVERIFY2(done.out.endsWith(": 0 Messreihen neu, 1 Eier neu, 3 Eier schon vorhanden\n"), done.out.constData());
    SeriesStore lab(target);
    // Three series hold 5 eggs: the target's own one, then 3 and 1 copied, then the new one.
    QCOMPARE(lab.listSeries().size(), 3);
    int eggs = 0;
    for (const SeriesSummary &series : lab.listSeries())
        eggs += series.count;
    QCOMPARE(eggs, 5);

    // Two series of one head are two there too, eggs of an older file
    // without their moment are known again by their values, and two copies
    // at once agree on what is there.
    {
        SeriesStore bench(source);
        SeriesHead head;
        head.name = QStringLiteral("Stall 5");
        head.date = QDate(2026, 12, 2);
        bench.importSeries(head, {egg("64", "6")});
        // Both series share a head, yet the copy must keep them apart.
        bench.importSeries(head, {egg("65", "6"), egg("66", "6")});
    }
    {
        // A separately named connection, so the default connection is left alone.
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("alt"));
        raw.setDatabaseName(source);
        QVERIFY(raw.open());
        QSqlQuery query(raw);
        // Blanks the recorded moment of two eggs, so the copy has to recognise them by their
        // values.
        QVERIFY(query.exec(QStringLiteral("UPDATE egg SET recorded = '' WHERE weight IN ('64', '65')")));
        raw.close();
    }
    // The connection object's block has ended, so it can be removed without being in use.
    QSqlDatabase::removeDatabase(QStringLiteral("alt"));
    const QString fresh = dir.filePath(QStringLiteral("neu.sqlite"));
    // Three rounds of two copies started at once into a fresh database; every run must succeed.
    for (int round = 0; round < 3; ++round) {
        QProcess one;
        QProcess two;
        for (QProcess *copying : {&one, &two})
            copying->start(QStringLiteral(HAUGH_PROGRAM), {"--database", source, "--copy-to", fresh});
        for (QProcess *copying : {&one, &two}) {
            QVERIFY(copying->waitForFinished(120000));
            QCOMPARE(copying->exitCode(), 0);
        }
    }
    QList<int> counts;
    for (const SeriesSummary &series : SeriesStore(fresh).listSeries())
        counts << series.count;
    std::sort(counts.begin(), counts.end());
    // Four series: Stall 4 with 1 egg, the two Stall 5 series with 1 and 2, and Stall 3 with 3, so
    // no round added anything twice.
    QCOMPARE(counts, (QList<int>{1, 1, 2, 3}));

    // Into itself, or from a database that is not there: refused.
    QCOMPARE(run({"--database", target, "--copy-to", target}).exitCode, 1);
    QCOMPARE(run({"--database", dir.filePath(QStringLiteral("fehlt.sqlite")), "--copy-to", target}).exitCode, 1);
    // A missing source is refused without the file being created.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("fehlt.sqlite"))));
}

QTEST_MAIN(TestSeriesFiles)
#include "tst_seriesfiles.moc"
