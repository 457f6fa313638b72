// The series store on real SQLite files and on a real PostgreSQL server,
// and the document's undo stack: what a lab's data goes through, with other
// programs on the same database. What only a file has (its first bytes,
// backups, damaged pages, read-only folders) is tested on files alone.

#include "HaughError.h"
#include "HaughProgram.h"
#include "LockedDatabase.h"
#include "SeriesDocument.h"
#include "SeriesStore.h"
#include "StoreEngines.h"
#include "numbers/DecimalText.h"
#include "stats/SampleStatistics.h"

#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTest>

#include <unistd.h>

using StoreEngines::addEngineColumn;
using StoreEngines::addEngineRows;
using StoreEngines::freshDatabase;
using StoreEngines::RawConnection;

namespace {

// Runs SQL on the file through a connection of its own.
void sql(const QString &path, const QStringList &statements)
{
    {
        // Each call registers a connection named "raw", runs the statements in order and removes
        // it again. The inner scope ends db and query first, since removeDatabase warns while
        // handles remain. SQLite creates a missing file on open, so this also builds new files in
        // a given schema or with foreign tables.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        for (const QString &statement : statements)
            QVERIFY2(query.exec(statement), qPrintable(statement));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
}

// The fixed date reappears in the program's list output, "2026-12-01", in the read-only rows.
SeriesHead headNamed(const QString &name)
{
    SeriesHead head;
    head.name = name;
    head.date = QDate(2026, 12, 1);
    return head;
}

// Runs work and returns the message of an EHaughError it throws, or an empty text when it throws
// none; other exceptions pass through. Tests wrap constructors in it as well, since a store that
// cannot open throws from its constructor.
QString failureOf(const std::function<void()> &work)
{
    try {
        work();
    } catch (const EHaughError &failure) {
        return failure.message();
    }
    return {};
}

// Every egg made here has zeros as its first two fields and "7" as its fifth, so tests tell such
// eggs apart by weight and ident alone.
EggRecord egg(const QString &weight, const QString &ident = {})
{
    return EggRecord{0, 0, ident, weight, QStringLiteral("7"), {}, {}, {}};
}

// Weights in the order eggs() returns them; tests compare these ordered lists, so the order is
// part of what they check.
QStringList weightsOf(const SeriesStore &store, qint64 series)
{
    QStringList texts;
    for (const EggRecord &stored : store.eggs(series))
        texts << stored.weight;
    return texts;
}

using Run = ProgramRun;

// The program, as a user without the right to write (root writes anywhere).
Run runProgram(const QStringList &arguments, bool unprivileged, const QString &home)
{
    // Root may write into read-only folders, so when a test asks for an unprivileged run and this
    // process has effective user id 0, RunHaugh receives 65534 in place of 0.
    return RunHaugh(arguments, home, unprivileged && ::geteuid() == 0 ? 65534 : 0);
}

QByteArray contentOf(const QString &path)
{
    // Empty when the file is missing or unreadable, so comparing before and after also catches a
    // file that disappears.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A file in schema 2: tables with grade limit columns and a cascading foreign key, one series
// "Alt", two eggs of which the one at position 2 is deleted again, so series 1 keeps only the egg
// weighing 60, and user_version 2. Tests use it as an older file to upgrade, and with an extra
// table as a foreign one.
const char *const kSchema2[] = {
    "CREATE TABLE series (id INTEGER PRIMARY KEY, name TEXT NOT NULL, date TEXT NOT NULL, "
    "flock TEXT NOT NULL DEFAULT '', age_weeks TEXT NOT NULL DEFAULT '', examiner TEXT NOT NULL DEFAULT '', "
    "remark TEXT NOT NULL DEFAULT '', limit_aa TEXT NOT NULL DEFAULT '72', limit_a TEXT NOT NULL DEFAULT '60')",
    "CREATE TABLE egg (id INTEGER PRIMARY KEY, series_id INTEGER NOT NULL REFERENCES series(id) ON DELETE CASCADE, "
    "position INTEGER NOT NULL, ident TEXT NOT NULL DEFAULT '', weight TEXT NOT NULL, height TEXT NOT NULL, "
    "remark TEXT NOT NULL DEFAULT '')",
    "CREATE INDEX egg_series ON egg(series_id, position)",
    "INSERT INTO series (name, date) VALUES ('Alt', '2025-05-01')",
    "INSERT INTO egg (series_id, position, weight, height) VALUES (1, 1, '60', '6')",
    "INSERT INTO egg (series_id, position, weight, height) VALUES (1, 2, '61', '6')",
    "DELETE FROM egg WHERE position = 2",
    "PRAGMA user_version = 2",
};

QStringList schema2()
{
    // The statements as QStrings, one per array entry, for sql() and for QTest rows.
    QStringList statements;
    for (const char *statement : kSchema2)
        statements << QString::fromLatin1(statement);
    return statements;
}

} // namespace

class TestSeries : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The comma as decimal symbol holds for every test, as in values like "7,5"; one server is
        // started for all PostgreSQL rows, and an empty failure text means it is up.
        SetDecimalSymbol(QStringLiteral(","));
        const QString failure = StoreEngines::startServer();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
    void cleanupTestCase() { StoreEngines::stopServer(); }
    // Each test whose data is addEngineColumn() runs once per engine, fetched as "engine"; the
    // tests compare it with "sqlite" and "postgresql".
    void storedForGoodAsTyped_data() { addEngineColumn(); }
    void storedForGoodAsTyped();
    void olderFileIsBackedUpAndUpgraded();
    void foreignFilesAreRefusedUntouched_data();
    void foreignFilesAreRefusedUntouched();
    void twoProgramsOpenOneFileAtOnce_data();
    void twoProgramsOpenOneFileAtOnce();
    void lockedDatabaseSaysSoAndLosesNothing_data() { addEngineColumn(); }
    void lockedDatabaseSaysSoAndLosesNothing();
    void damagedPagesAreNoShorterAnswer();
    void readOnlyFolderIsReadable_data();
    void readOnlyFolderIsReadable();
    void undoNeverChangesAConfirmedEgg_data();
    void undoNeverChangesAConfirmedEgg();
    void importUndoTakesOutOnlyWhatItPutIn_data() { addEngineColumn(); }
    void importUndoTakesOutOnlyWhatItPutIn();
    void headKeystrokesAreOneStep_data() { addEngineColumn(); }
    void headKeystrokesAreOneStep();
    void historyKeepsEveryStepAndRestores_data() { addEngineColumn(); }
    void historyKeepsEveryStepAndRestores();
    void changesOfOtherProgramsAreSeen_data() { addEngineColumn(); }
    void changesOfOtherProgramsAreSeen();
    void aServerTellsOfChangesAtOnce();
    void twoBenchesRecordIntoOneSeries_data() { addEngineColumn(); }
    void twoBenchesRecordIntoOneSeries();
    void eggNumbersStayUniqueInEveryPath_data() { addEngineColumn(); }
    void eggNumbersStayUniqueInEveryPath();
    void foreignServerDatabasesAreRefusedUntouched_data();
    void foreignServerDatabasesAreRefusedUntouched();
    void refusedLoginsSayWhy_data();
    void refusedLoginsSayWhy();
    void theProgramWorksOnAServer();
    void undoNeverGivesAKennungTwice_data() { addEngineColumn(); }
    void undoNeverGivesAKennungTwice();
    void eggSentAgainIsStoredOnce_data() { addEngineColumn(); }
    void eggSentAgainIsStoredOnce();
    void serverGoneAndBackLosesNothing();
};

void TestSeries::storedForGoodAsTyped()
{
    QFETCH(QString, engine);
    QTemporaryDir dir;
    const QString path = freshDatabase(engine, dir);
    qint64 series = 0;
    // One millisecond before now, so an egg stamped within the same millisecond still counts as
    // after it.
    const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1);
    {
        // This store lives only in its scope, so everything below is read back through a new store
        // after the first is gone.
        SeriesStore store(path);
        series = store.createSeries(headNamed(QStringLiteral("Stall 3")));
        store.addEgg(series, EggRecord{0, 0, QStringLiteral("A1"), QStringLiteral("62.750"), QStringLiteral("7,5"), {}, {}, {}});
        store.addEgg(series, EggRecord{0, 0, QStringLiteral("A2"), QStringLiteral("-62"), QStringLiteral("7,5"), {}, {}, {}});
        // What SQLite takes for a byte-order mark at the start of a text is
        // a character like any other here.
        store.addEgg(series, EggRecord{0, 0, QStringLiteral("\uFEFFA3"), QStringLiteral("60"), QStringLiteral("6"),
                                       QStringLiteral("\uFEFF\uFEFFrau"), {}, {}});
        SeriesHead head = store.head(series);
        const SeriesHead was = head;
        head.remark = QStringLiteral("\uFEFFBemerkung");
        // updateHead gets the head it replaces as well as the new one.
        store.updateHead(series, was, head);
    }
    SeriesStore again(path);
    const QList<EggRecord> eggs = again.eggs(series);
    QCOMPARE(eggs.size(), 3);
    QCOMPARE(eggs[2].ident, QStringLiteral("\uFEFFA3"));
    QCOMPARE(eggs[2].remark, QStringLiteral("\uFEFF\uFEFFrau"));
    QCOMPARE(again.head(series).remark, QStringLiteral("\uFEFFBemerkung"));
    {
        // Stored as it is, not a mark more: another program reads the same.
        const RawConnection raw(path, QStringLiteral("exact"));
        // length() counts characters: 3 for the ident (mark, "A", "3") and 5 for the remark (two
        // marks and "rau"), so no mark was dropped or added on the way in.
        QSqlQuery exact(raw.db());
        QVERIFY(exact.exec(QStringLiteral("SELECT length(ident), length(remark) FROM egg WHERE position = 3")) &&
                exact.next());
        QCOMPARE(exact.value(0).toInt(), 3);
        QCOMPARE(exact.value(1).toInt(), 5);
    }
    QCOMPARE(eggs[0].weight, QStringLiteral("62.750")); // as typed, not normalised
    QCOMPARE(eggs[0].position, 1);
    // The stamp lies between the moment before the store opened and now.
    QVERIFY(eggs[0].recorded >= before && eggs[0].recorded <= QDateTime::currentDateTimeUtc());
    // An egg stored before the strict rule is kept as it is, but not counted.
    const QList<SeriesSummary> list = again.listSeries();
    // Three eggs stored, two counted as valid, in the list and in the summary alike.
    QCOMPARE(list.size(), 1);
    QCOMPARE(list[0].count, 3);
    QCOMPARE(list[0].validCount, 2);
    QCOMPARE(again.summaryOf(series).validCount, 2);
    // countingElsewhere() returns a function; its result, keyed by series id, reports all 3 stored
    // eggs, not the 2 valid ones.
    QCOMPARE(again.countingElsewhere()().value(series).count, 3);
    // isServer() is true only on the postgresql rows, and location() returns the path exactly as
    // it was given.
    QCOMPARE(again.isServer(), engine == QStringLiteral("postgresql"));
    QVERIFY(!again.where().contains(QStringLiteral("postgresql:"))); // shown as server/database
    QCOMPARE(again.location(), path);
    // On a file, a separate connection must still open it and run a statement after the store has
    // closed; only the success of the exec is checked.
    if (!again.isServer())
        sql(path, {QStringLiteral("PRAGMA journal_mode")});
}

void TestSeries::olderFileIsBackedUpAndUpgraded()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("alt.sqlite"));
    // Schema 1: the series had no grade limits of their own.
    sql(path, {"CREATE TABLE series (id INTEGER PRIMARY KEY, name TEXT NOT NULL, date TEXT NOT NULL, "
               "flock TEXT NOT NULL DEFAULT '', age_weeks TEXT NOT NULL DEFAULT '', examiner TEXT NOT NULL DEFAULT '', "
               "remark TEXT NOT NULL DEFAULT '')",
               "CREATE TABLE egg (id INTEGER PRIMARY KEY, series_id INTEGER NOT NULL, position INTEGER NOT NULL, "
               "ident TEXT NOT NULL DEFAULT '', weight TEXT NOT NULL, height TEXT NOT NULL, remark TEXT NOT NULL DEFAULT '')",
               "INSERT INTO series (name, date) VALUES ('Alt', '2025-05-01')",
               "INSERT INTO egg (series_id, position, weight, height) VALUES (1, 1, '60', '6')",
               "PRAGMA user_version = 1"});
    // A backup from an earlier upgrade is never overwritten.
    const QString earlier = path + QStringLiteral(".schema1.bak");
    {
        QFile file(earlier);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("earlier");
    }
    // Opening upgrades the file: the new limit column reads "72" on the old series, its egg is
    // kept, the earlier backup is untouched and the backup of this upgrade goes to the next free
    // name, ".schema1.2.bak".
    SeriesStore store(path);
    QCOMPARE(store.head(1).limitAA, QStringLiteral("72"));
    QCOMPARE(store.eggs(1).size(), 1);
    QCOMPARE(contentOf(earlier), QByteArray("earlier"));
    const QString backup = path + QStringLiteral(".schema1.2.bak");
    // It starts with SQLite's file header and a query on its egg table runs: a full copy made
    // before the upgrade.
    QVERIFY(contentOf(backup).startsWith("SQLite format 3"));
    sql(backup, {QStringLiteral("SELECT weight FROM egg")}); // a whole database, as it was
    // After the upgrade the series' own limits can be written and read back as numbers: "70" and
    // "55" become {70, 55}.
    store.updateHead(1, store.head(1),
                     SeriesHead{QStringLiteral("Alt"), QDate(2025, 5, 1), {}, {}, {}, {}, {}, {}, {},
                                QStringLiteral("70"), QStringLiteral("55"), {}});
    QCOMPARE(store.head(1).limits(), (GradeLimits{70, 55}));
}

void TestSeries::foreignFilesAreRefusedUntouched_data()
{
    // Each row builds a file by SQL or, when its first entry starts with "bytes:", by writing the
    // text after that prefix as the file's bytes, and names a part of the expected refusal. Table
    // names in the message are sorted, as "egg, kunden, series" shows. A higher user_version,
    // unknown tables, our table names with other columns, an unknown user_version or
    // application_id on their own, and non-SQLite bytes are each refused.
    QTest::addColumn<QStringList>("statements"); // SQL that makes the file, or its bytes after "bytes:"
    QTest::addColumn<QString>("message");

    QTest::newRow("newer Haugh") << QStringList{"CREATE TABLE series (a)", "CREATE TABLE egg (a)",
                                                 "PRAGMA user_version = 9"}
                                 << "neueren Version";
    QTest::newRow("other tables") << QStringList{"CREATE TABLE kunden (name)", "INSERT INTO kunden VALUES ('x')"}
                                  << "keine Datenbank von Haugh (Tabellen: kunden)";
    QTest::newRow("ours and others") << (schema2() << "CREATE TABLE kunden (name)") << "Tabellen: egg, kunden, series";
    QTest::newRow("our names, other columns") << QStringList{"CREATE TABLE series (id, title)",
                                                             "CREATE TABLE egg (id, colour)", "PRAGMA user_version = 3"}
                                              << "keine Datenbank von Haugh";
    QTest::newRow("foreign user_version") << QStringList{"PRAGMA user_version = 77"} << "keine Datenbank von Haugh";
    QTest::newRow("foreign application") << QStringList{"PRAGMA application_id = 1234", "CREATE TABLE series (a)"}
                                         << "keine Datenbank von Haugh";
    QTest::newRow("not SQLite") << QStringList{"bytes:Kennung;Gewicht\n1;62\n"} << "keine SQLite-Datenbank";
    QTest::newRow("damaged") << QStringList{"bytes:" + QString(4096, u'x')} << "beschädigt";
}

void TestSeries::foreignFilesAreRefusedUntouched()
{
    QFETCH(QStringList, statements);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fremd.sqlite"));
    if (statements.first().startsWith(QStringLiteral("bytes:"))) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // sliced(6) drops the six characters of "bytes:".
        file.write(statements.first().sliced(6).toUtf8());
    } else {
        sql(path, statements);
    }
    // Read before the attempt and compared byte for byte after it, with no -wal file allowed: the
    // refusal comes before any write.
    const QByteArray before = contentOf(path);
    // The store is only constructed; its constructor throws the refusal, which failureOf catches.
    const QString failure = failureOf([&] { SeriesStore store(path); });
    QVERIFY2(failure.contains(message), qPrintable(failure));
    QCOMPARE(contentOf(path), before); // not even switched to WAL
    QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
}

void TestSeries::twoProgramsOpenOneFileAtOnce_data()
{
    // Rows give the engine, SQL for the file before each round (only SQLite rows have any) and how
    // many rounds to run, since a race between two processes shows only on some rounds.
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QStringList>("statements"); // the file before; empty: no file
    QTest::addColumn<int>("rounds");

    QTest::newRow("new file") << "sqlite" << QStringList{} << 50;
    QTest::newRow("schema 2") << "sqlite" << schema2() << 50;
    // A new database each round takes the server longer than a new file.
    QTest::newRow("new server database") << "postgresql" << QStringList{} << 15;
}

void TestSeries::twoProgramsOpenOneFileAtOnce()
{
    QFETCH(QString, engine);
    QFETCH(QStringList, statements);
    QFETCH(int, rounds);
    // Both decide "create" or "upgrade" only under the write lock, so that
    // neither fails nor deletes what the other made.
    for (int round = 0; round < rounds; ++round) {
        // A new database every round, so each round races on creating or upgrading afresh.
        QTemporaryDir dir;
        const QString path = freshDatabase(engine, dir);
        if (!statements.isEmpty())
            sql(path, statements);
        QProcess first;
        QProcess second;
        // Both processes start before either is waited for, so they run at the same time. LC_ALL
        // is German for the program's texts, and DISPLAY is removed so neither process reaches a
        // display.
        for (QProcess *process : {&first, &second}) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
            environment.remove(QStringLiteral("DISPLAY"));
            process->setProcessEnvironment(environment);
            process->start(QStringLiteral(HAUGH_PROGRAM),
                           {"--database", path, "--series-import", QStringLiteral(HAUGH_FIXTURES "/herde7.csv")});
        }
        for (QProcess *process : {&first, &second}) {
            QVERIFY2(process->waitForFinished(60000), qPrintable(process->errorString()));
            QVERIFY2(process->exitCode() == 0, process->readAllStandardError().constData());
        }
        SeriesStore store(path);
        // Each import adds one series: 2 on a new database, 3 with schema 2's series "Alt", whose
        // one egg must survive the upgrade. One ".schema2.bak" and no ".schema2.2.bak" show that
        // only one process upgraded, since a second upgrade would have to take the next backup
        // name.
        QCOMPARE(store.listSeries().size(), statements.isEmpty() ? 2 : 3);
        if (!statements.isEmpty()) {
            QCOMPARE(weightsOf(store, 1), QStringList{"60"});
            QVERIFY(contentOf(path + QStringLiteral(".schema2.bak")).startsWith("SQLite format 3"));
            QVERIFY(!QFile::exists(path + QStringLiteral(".schema2.2.bak"))); // upgraded once
        }
    }
}

void TestSeries::lockedDatabaseSaysSoAndLosesNothing()
{
    QFETCH(QString, engine);
    QTemporaryDir dir;
    const QString path = freshDatabase(engine, dir);
    SeriesStore store(path);
    const qint64 series = store.createSeries(headNamed(QStringLiteral("Gesperrt")));
    store.addEgg(series, egg(QStringLiteral("60")));
    // whileLocked runs the lambda while the database is held locked elsewhere; addEgg must fail
    // with a message naming the lock instead of losing the egg.
    whileLocked(path, [&] {
        const QString message = failureOf([&] { store.addEgg(series, egg(QStringLiteral("61"))); });
        QVERIFY2(message.contains(QStringLiteral("gesperrt")), qPrintable(message));
    });
    QCOMPARE(weightsOf(store, series), QStringList{"60"}); // the first egg is there, and only it
    // The same store works again once the lock is gone.
    store.addEgg(series, egg(QStringLiteral("61")));
    QCOMPARE(weightsOf(store, series), (QStringList{"60", "61"}));
}

void TestSeries::damagedPagesAreNoShorterAnswer()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m.sqlite"));
    {
        SeriesStore store(path);
        QList<EggRecord> eggs;
        // Thirty eggs, weights 55 to 84, so the egg table has a page of cells worth damaging.
        for (int i = 0; i < 30; ++i)
            eggs << egg(QString::number(55 + i));
        store.importSeries(headNamed(QStringLiteral("Kaputt")), eggs);
    } // the last connection folds the log into the file
    // The egg table's root page number, read from sqlite_master through a separate connection.
    qint64 root = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'egg'")) && query.next());
        root = query.value(0).toLongLong();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    // The cell pointers of the eggs' page overwritten, as a bad sector would.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Pages are numbered from 1 and 4096 bytes are taken as the page size, so page n starts at (n
    // − 1) × 4096; root 3 starts at 8192. On a leaf page the header takes 8 bytes, after which the
    // 2-byte cell pointers begin, so the 32 bytes written overwrite the first 16 pointers with
    // 0xFFFF.
    QVERIFY(file.seek((root - 1) * 4096 + 8));
    QCOMPARE(file.write(QByteArray(32, '\xFF')), qint64(32));
    file.close();

    // Refused on opening or on reading, never answered with fewer eggs.
    const QString failure = failureOf([&] {
        SeriesStore store(path);
        store.listSeries();
        store.eggs(1);
    });
    QVERIFY2(failure.contains(QStringLiteral("beschädigt")), qPrintable(failure));
    const Run run = runProgram({"--database", path, "--series-list"}, false, dir.path());
    // The program's list command on the same file ends with exit code 1.
    QCOMPARE(run.exitCode, 1);

    // Checked while a window opens (unless opening finds it already): it is
    // told, nothing is stored, and nothing is reported from it.
    std::unique_ptr<SeriesDocument> document;
    QString told;
    // With Check::Meanwhile the store may open before its check ends; if it throws anyway, the
    // damage was found on opening, and that ends the test.
    const QString opened = failureOf([&] {
        document = std::make_unique<SeriesDocument>(
            std::make_unique<SeriesStore>(path, SeriesStore::Missing::Refuse, SeriesStore::Check::Meanwhile));
    });
    if (!document) {
        QVERIFY2(opened.contains(QStringLiteral("beschädigt")), qPrintable(opened));
        return;
    }
    // told is set by the damaged signal, which arrives through the event loop; the QTRY below
    // spins it for up to three seconds.
    connect(document.get(), &SeriesDocument::damaged, this, [&told](const QString &reason) { told = reason; });
    // Recording an egg and requireSound() are each refused with the damage named, after which the
    // store is read-only.
    for (const auto &step : std::initializer_list<std::function<void()>>{
             [&] { document->recordEgg(1, egg(QStringLiteral("60"))); }, [&] { document->store().requireSound(); }}) {
        const QString refused = failureOf(step);
        QVERIFY2(refused.contains(QStringLiteral("beschädigt")), qPrintable(refused));
    }
    QVERIFY(document->store().isReadOnly());
    QTRY_VERIFY_WITH_TIMEOUT(told.contains(QStringLiteral("beschädigt")), 3000);
}

void TestSeries::readOnlyFolderIsReadable_data()
{
    // command follows "--database path"; expected is looked for in standard output when the exit
    // code is 0, otherwise in standard error. Listing and exporting work without write access,
    // while importing fails with exit code 1.
    QTest::addColumn<QStringList>("command"); // after --database
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("expected"); // in standard output, or in standard error on failure

    QTest::newRow("list") << QStringList{"--series-list"} << 0 << "Nur lesen;2026-12-01;1;";
    QTest::newRow("export") << QStringList{"--series-export", "Nur lesen", "--csv", "-"} << 0 << "60;6;76,80;AA";
    QTest::newRow("import refused") << QStringList{"--series-import", QStringLiteral(HAUGH_FIXTURES "/herde7.csv")}
                                    << 1 << "nur lesbar geöffnet: der Ordner ist schreibgeschützt";
}

void TestSeries::readOnlyFolderIsReadable()
{
    QFETCH(QStringList, command);
    QFETCH(int, exitCode);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("archiv"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/m.sqlite");
    {
        // The file is made while the folder is still writable.
        SeriesStore store(path);
        const qint64 series = store.createSeries(headNamed(QStringLiteral("Nur lesen")));
        store.addEgg(series, EggRecord{0, 0, QStringLiteral("1"), QStringLiteral("60"), QStringLiteral("6"), {}, {}, {}});
    }
    const auto readable = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const auto enterable = QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    // The file gets read permission only and the folder read and enter without write; the
    // temporary directory keeps its owner's write, and the folder gets its owner's write back
    // before the end.
    QVERIFY(QFile::setPermissions(path, readable));
    QVERIFY(QFile::setPermissions(folder, readable | enterable));
    QVERIFY(QFile::setPermissions(dir.path(), readable | enterable | QFileDevice::WriteOwner));
    // Unprivileged: when the test runs as root, the program runs as another user, because root
    // ignores these permissions.
    const Run run = runProgram(QStringList{"--database", path} + command, true, dir.path());
    QVERIFY2(run.exitCode == exitCode, qPrintable(run.err));
    QVERIFY2((exitCode == 0 ? run.out : run.err).contains(expected), qPrintable(run.out + run.err));
    // The program read the file without creating SQLite's shared-memory file next to it.
    QVERIFY(!QFile::exists(path + QStringLiteral("-shm")));

    // With the owner's write back a store opens the file again and finds the one series, neither
    // lost nor added by the run.
    QVERIFY(QFile::setPermissions(folder, readable | enterable | QFileDevice::WriteOwner));
    SeriesStore store(path);
    QCOMPARE(store.listSeries().size(), 1); // nothing lost, nothing added
}

void TestSeries::undoNeverChangesAConfirmedEgg_data()
{
    // Steps on series A: "record W", "edit W" (the last egg recorded),
    // "delete" (the last egg recorded), "delete all" (every egg of A, one
    // step), "delete series" (A itself), "undo", "redo", "locked undo",
    // "locked redo" (refused: another program holds the file), "other W"
    // (another program records W in series B).
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("weightsA");
    QTest::addColumn<QStringList>("weightsB");
    QTest::addColumn<int>("refusals");

    // addEngineRows calls the lambda once per engine with a prefix for the row names, so each
    // scenario runs on both engines.
    addEngineRows([](const QString &engine, const QString &prefix) {
        // Trace: 60 is recorded and deleted, 61 recorded; the locked undo is refused and clears
        // the history, so the two plain undos find nothing and 61 stays.
        QTest::addRow("%srefused undo clears the older steps", qPrintable(prefix)) << engine
            << QStringList{"record 60", "delete", "record 61", "locked undo", "undo", "undo"} << QStringList{"61"}
            << QStringList{} << 1;
        // The locked undo of the edit is refused and empties the stack, so neither the undo nor
        // the redo after it moves 65 back to 60.
        QTest::addRow("%srefused undo of an edit", qPrintable(prefix)) << engine
            << QStringList{"record 60", "edit 65", "locked undo", "undo", "redo"} << QStringList{"65"} << QStringList{}
            << 1;
        // After the undo removes 61 the locked redo is refused and clears the redo step as well,
        // so the final redo does nothing and only 60 remains.
        QTest::addRow("%srefused redo", qPrintable(prefix)) << engine << QStringList{"record 60", "record 61", "undo", "locked redo", "redo"}
                                      << QStringList{"60"} << QStringList{} << 1;
        // The other program's egg in B changes nothing here: the first undo brings 60 back, the
        // second removes it, the redo records it again.
        QTest::addRow("%sanother program's egg after a delete", qPrintable(prefix)) << engine
            << QStringList{"record 60", "delete", "other 70", "undo", "undo", "redo"} << QStringList{"60"}
            << QStringList{"70"} << 0;
        // Both undos act on A alone: the edit goes back to 60, then the recorded egg goes; B keeps
        // both of the other program's eggs.
        QTest::addRow("%sanother program's egg, undo of an edit", qPrintable(prefix)) << engine
            << QStringList{"other 70", "record 60", "edit 65", "other 71", "undo", "undo"} << QStringList{}
            << QStringList{"70", "71"} << 0;
        QTest::addRow("%sseveral eggs deleted are one step", qPrintable(prefix)) << engine
            << QStringList{"record 60", "record 61", "record 62", "delete all", "undo"} << QStringList{"60", "61", "62"}
            << QStringList{} << 0;
        // The locked undo would bring two eggs back; refused, it brings neither, and with the
        // history cleared the next undo brings none either.
        QTest::addRow("%sseveral eggs come back all or none", qPrintable(prefix)) << engine
            << QStringList{"record 60", "record 61", "delete all", "locked undo", "undo"} << QStringList{}
            << QStringList{} << 1;
        QTest::addRow("%sa deleted series comes back with its eggs", qPrintable(prefix)) << engine
            << QStringList{"record 60", "record 61", "delete series", "undo"} << QStringList{"60", "61"} << QStringList{}
            << 0;
        QTest::addRow("%sa series deleted again by redo", qPrintable(prefix)) << engine
            << QStringList{"record 60", "delete series", "undo", "redo"} << QStringList{} << QStringList{} << 0;
    });
}

void TestSeries::undoNeverChangesAConfirmedEgg()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, weightsA);
    QFETCH(QStringList, weightsB);
    QFETCH(int, refusals);
    QFETCH(QString, engine);

    QTemporaryDir dir;
    const QString path = freshDatabase(engine, dir);
    SeriesDocument document(std::make_unique<SeriesStore>(path));
    // A second store on the same database plays another program: what it records in B is never a
    // step of the document.
    SeriesStore other(path);
    const qint64 a = document.createSeries(headNamed(QStringLiteral("A")));
    const qint64 b = other.createSeries(headNamed(QStringLiteral("B")));
    QStringList refused;
    connect(&document, &SeriesDocument::refused, this, [&refused](const QString &message) { refused << message; });
    // last follows the egg most recently recorded or edited, so "edit" and "delete" act on it; an
    // edit passes the old egg and the new one.
    EggRecord last;
    for (const QString &step : steps) {
        // The last word of a step is its value, "60" in "record 60"; for "undo" or "delete" it is
        // the word itself and goes unused.
        const QString value = step.section(u' ', -1);
        if (step.startsWith(QStringLiteral("record"))) {
            last = document.recordEgg(a, egg(value));
        } else if (step.startsWith(QStringLiteral("edit"))) {
            EggRecord edited = last;
            edited.weight = value;
            document.editEgg(a, last, edited);
            last = edited;
        } else if (step == QStringLiteral("delete")) {
            document.deleteEgg(a, last);
        } else if (step == QStringLiteral("delete all")) {
            document.deleteEggs(a, document.store().eggs(a));
        } else if (step == QStringLiteral("delete series")) {
            document.deleteSeries(a);
        } else if (step.startsWith(QStringLiteral("other"))) {
            other.addEgg(b, egg(value));
        } else if (step.startsWith(QStringLiteral("locked"))) {
            // The undo or redo runs while another program holds the database locked, where it is
            // expected to be refused.
            whileLocked(path, [&] { step.endsWith(QStringLiteral("undo")) ? document.undo() : document.redo(); });
        } else {
            step == QStringLiteral("undo") ? document.undo() : document.redo();
        }
    }
    QCOMPARE(weightsOf(document.store(), a), weightsA);
    QCOMPARE(weightsOf(document.store(), b), weightsB);
    // Refusals come through the refused signal; the first must contain "nicht möglich" and
    // "gesperrt" and end with "der Verlauf wurde geleert".
    QCOMPARE(refused.size(), refusals);
    if (refusals > 0) {
        QVERIFY2(refused[0].contains(QStringLiteral("nicht möglich")) && refused[0].contains(QStringLiteral("gesperrt")) &&
                     refused[0].endsWith(QStringLiteral("der Verlauf wurde geleert")),
                 qPrintable(refused[0]));
    }
}

void TestSeries::importUndoTakesOutOnlyWhatItPutIn()
{
    QFETCH(QString, engine);
    QTemporaryDir dir;
    const QString path = freshDatabase(engine, dir);
    SeriesDocument document(std::make_unique<SeriesStore>(path));
    SeriesStore &store = document.store();
    // The import is one step of the document, the recorded egg another.
    const qint64 series = document.importEggs(headNamed(QStringLiteral("Import")), {egg(QStringLiteral("60"))});
    document.recordEgg(series, egg(QStringLiteral("61")));
    // Renamed by another program after the import: no step of this one.
    SeriesStore other(path);
    SeriesHead renamed = store.head(series);
    renamed.name = QStringLiteral("Herde 7");
    renamed.examiner = QStringLiteral("K. Huhn");
    // The head it replaces is read from the document's store, so the other store's change applies
    // to exactly that head.
    other.updateHead(series, store.head(series), renamed);
    QStringList refused;
    connect(&document, &SeriesDocument::refused, this, [&refused](const QString &message) { refused << message; });
    document.undo(); // the egg
    document.undo(); // the import: refused, the other program's head stays
    QCOMPARE(refused.size(), 1);
    QCOMPARE(store.head(series), renamed);
    QCOMPARE(weightsOf(store, series), QStringList{"60"});
    // The refusal leaves the stack empty, so nothing further can be undone.
    QCOMPARE(document.undoStack().count(), 0);
}

void TestSeries::headKeystrokesAreOneStep()
{
    QFETCH(QString, engine);
    QTemporaryDir dir;
    SeriesDocument document(std::make_unique<SeriesStore>(freshDatabase(engine, dir)));
    const qint64 series = document.importEggs(headNamed(QStringLiteral("H")), {egg(QStringLiteral("60"))});
    SeriesHead head = document.store().head(series);
    // Three name edits in a row, each building on the last, merge into one step; the examiner
    // change after them is a step of its own.
    for (const QString &name : {QStringLiteral("He"), QStringLiteral("Her"), QStringLiteral("Herde")}) {
        SeriesHead next = head;
        next.name = name;
        document.updateHead(series, head, next);
        head = next;
    }
    SeriesHead examined = head;
    examined.examiner = QStringLiteral("K");
    document.updateHead(series, head, examined);
    QCOMPARE(document.undoStack().count(), 3); // import, Bezeichnung, Prüfer
    // text(1) is the merged name step, between the import at 0 and the examiner step at 2.
    QCOMPARE(document.undoStack().text(1), QStringLiteral("Bezeichnung ändern"));
    document.undo();
    document.undo();
    QCOMPARE(document.store().head(series).name, QStringLiteral("H"));
    document.undo(); // the import, with the head as it is now
    QVERIFY(!document.store().hasSeries(series));
    // Redoing the import brings the series back as imported, named "H"; the next two redos apply
    // the name step and the examiner step again.
    document.redo();
    QCOMPARE(document.store().head(series).name, QStringLiteral("H"));
    document.redo();
    document.redo();
    QCOMPARE(document.store().head(series), examined);
    QCOMPARE(weightsOf(document.store(), series), QStringList{"60"});
}

void TestSeries::historyKeepsEveryStepAndRestores()
{
    QFETCH(QString, engine);
    QTemporaryDir dir;
    const QString path = freshDatabase(engine, dir);
    SeriesDocument document(std::make_unique<SeriesStore>(path));
    SeriesStore &store = document.store();
    const qint64 series = document.createSeries(headNamed(QStringLiteral("Verlauf")));
    const EggRecord recorded = document.recordEgg(series, egg(QStringLiteral("60"), QStringLiteral("E1")));
    EggRecord edited = recorded;
    edited.weight = QStringLiteral("65");
    document.editEgg(series, recorded, edited);
    document.deleteEgg(series, edited);
    // Four steps and an undo: the undo of the delete records the egg again, the fifth history
    // entry, marked Undone.
    document.undo();

    using Action = HistoryEntry::Action;
    QList<HistoryEntry> history = store.history(series);
    QCOMPARE(history.size(), 5);
    const QList<Action> actions{Action::SeriesCreated, Action::EggRecorded, Action::EggChanged, Action::EggDeleted,
                                Action::EggRecorded};
    for (qsizetype i = 0; i < history.size(); ++i) {
        QCOMPARE(history[i].action, actions[i]);
        // The login name on a file, the database user on a server.
        QCOMPARE(history[i].user, engine == QStringLiteral("sqlite") ? SeriesStore::userName()
                                                                     : StoreEngines::server()->user());
        QVERIFY(history[i].time.isValid());
    }
    QCOMPARE(history[4].step, HistoryStep::Undone);
    // ChangedFields lists only fields whose values differ: the weight, 60 before and 65 after.
    const QList<FieldChange> change = ChangedFields(history[2]);
    QCOMPARE(change.size(), 1);
    QCOMPARE(change[0].field, QStringLiteral("Gewicht"));
    QCOMPARE(change[0].before, QStringLiteral("60"));
    QCOMPARE(change[0].after, QStringLiteral("65"));
    // A delete keeps the egg's last values in before and leaves after empty.
    QCOMPARE(history[3].before.value(QStringLiteral("Gewicht")).toString(), QStringLiteral("65"));
    QVERIFY(history[3].after.isEmpty());
    // A redo is told apart from an undo, and the report leaves out the pair.
    document.redo();
    history = store.history(series);
    QCOMPARE(history.size(), 6);
    QCOMPARE(history[5].action, Action::EggDeleted);
    QCOMPARE(history[5].step, HistoryStep::Redone);
    // Of the six entries, the two filters leave two, the second being the redone delete.
    const QList<HistoryEntry> left = WithoutUndoneSteps(ChangesAfterRecording(history));
    QCOMPARE(left.size(), 2);
    QCOMPARE(left[1].step, HistoryStep::Redone);
    // Undoing the delete again puts the egg back for the deletion below.
    document.undo();

    // Deleted by mistake, then found in the history and put back whole.
    document.deleteEgg(series, store.eggs(series).first());
    // With the stack cleared, the history is the only way back.
    document.undoStack().clear();
    QVERIFY(store.eggs(series).isEmpty());
    // Restored by the id it had when recorded, the egg returns with its last values, including the
    // edited weight 65.
    document.restoreEgg(series, recorded.id);
    QCOMPARE(store.eggs(series), QList<EggRecord>{edited});

    // A whole series, deleted by an undone import, comes back with its eggs.
    const qint64 imported = document.importEggs(headNamed(QStringLiteral("Weg")), {egg(QStringLiteral("61"))});
    const QList<EggRecord> importedEggs = store.eggs(imported);
    document.undo();
    document.undoStack().clear();
    document.restoreSeries(imported);
    QCOMPARE(store.head(imported).name, QStringLiteral("Weg"));
    QCOMPARE(store.eggs(imported), importedEggs);

    // Nobody edits or shortens the history, not even through SQL.
    {
        // Update, delete and, on PostgreSQL, TRUNCATE are each refused by the database itself on a
        // raw connection, with a reason naming the history.
        const RawConnection raw(path);
        QStringList statements{QStringLiteral("UPDATE history SET \"user\" = 'x'"),
                               QStringLiteral("DELETE FROM history")};
        if (engine == QStringLiteral("postgresql"))
            statements << QStringLiteral("TRUNCATE history");
        for (const QString &statement : statements) {
            QString reason;
            QVERIFY2(!raw.run(statement, &reason), qPrintable(statement));
            QVERIFY2(reason.contains(QStringLiteral("Verlauf")), qPrintable(reason));
        }
    }
    // Nine entries: the six above, the undo of the delete, the delete and the restore; the
    // import's entries belong to the other series.
    QCOMPARE(store.history(series).size(), 9);
}

void TestSeries::changesOfOtherProgramsAreSeen()
{
    QFETCH(QString, engine);
    QTemporaryDir dir;
    const QString path = freshDatabase(engine, dir);
    SeriesDocument document(std::make_unique<SeriesStore>(path));
    const qint64 mine = document.createSeries(headNamed(QStringLiteral("Meine")));
    QList<QSet<qint64>> seen;
    connect(&document, &SeriesDocument::changedElsewhere, this, [&seen](const QSet<qint64> &series) { seen << series; });
    document.recordEgg(mine, egg(QStringLiteral("60")));
    // checkForChanges looks at once, and the document's own egg is not reported.
    document.checkForChanges();
    QVERIFY(seen.isEmpty()); // its own changes are no news

    // The other store adds to the document's series and makes a new one; both arrive in a single
    // report within five seconds, from the document's timer, without a call here.
    SeriesStore other(path);
    other.addEgg(mine, egg(QStringLiteral("61")));
    const qint64 theirs = other.importSeries(headNamed(QStringLiteral("Ihre")), {egg(QStringLiteral("62"))});
    QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 1, 5000); // the document's own watch
    QVERIFY(seen[0].contains(mine) && seen[0].contains(theirs));
}

void TestSeries::aServerTellsOfChangesAtOnce()
{
    QTemporaryDir dir;
    const QString path = freshDatabase(QStringLiteral("postgresql"), dir);
    SeriesDocument document(std::make_unique<SeriesStore>(path));
    const qint64 mine = document.createSeries(headNamed(QStringLiteral("Meine")));
    // Nothing is asked: what arrives, the server told.
    auto *watch = document.findChild<QTimer *>(QStringLiteral("Nachsehen"));
    QVERIFY(watch);
    watch->stop();
    QList<QSet<qint64>> seen;
    connect(&document, &SeriesDocument::changedElsewhere, this, [&seen](const QSet<qint64> &series) { seen << series; });

    SeriesStore other(path);
    QList<QSet<qint64>> toldOther;
    // onChangesElsewhere registers a callback for the other store and returns true here, on a
    // server.
    QVERIFY(other.onChangesElsewhere([&toldOther](const QSet<qint64> &series) { toldOther << series; }));
    other.addEgg(mine, egg(QStringLiteral("61")));
    // Exactly one report, holding only the document's series, which the other store's egg went
    // into.
    QTRY_COMPARE_WITH_TIMEOUT(seen, QList<QSet<qint64>>{{mine}}, 5000);

    // Each is told of the other's changes, not of its own: the other's egg
    // came first, yet it hears of the document's series first.
    const qint64 second = document.createSeries(headNamed(QStringLiteral("Zweite")));
    const qint64 theirs = other.importSeries(headNamed(QStringLiteral("Ihre")), {egg(QStringLiteral("62"))});
    QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 2, 5000);
    QVERIFY(seen[1].contains(theirs));
    QTRY_VERIFY_WITH_TIMEOUT(!toldOther.isEmpty(), 5000);
    // The other store's first report is only the document's second series; its own import is left
    // out.
    QCOMPARE(toldOther.first(), QSet<qint64>{second});
}

// Another bench, as the child mode of this program: records `count` eggs
// into the series, one at a time, each in a transaction of its own. An egg
// refused while the other holds the database too long (a busy machine) is
// sent again with its moment, as the window sends it.
// A bench "=1" or "=2" numbers its eggs as the window proposes a Kennung:
// one past the highest stored, looked at again when the store says it is
// taken. Its weights are its own: the same values at the same moment with
// the same Kennung would be one egg sent again.
static int recordEggs(const QString &location, qint64 series, int count, const QString &bench)
{
    // A bench name with a leading "=" proposes Kennungen itself; the other benches leave numbering
    // to addEgg.
    const bool proposed = bench.startsWith(u'=');
    // One past the highest numeric ident; toInt() makes any other ident 0, so a series without
    // numeric idents starts at "1".
    const auto nextOf = [](const QList<EggRecord> &eggs) {
        int highest = 0;
        for (const EggRecord &stored : eggs)
            highest = std::max(highest, stored.ident.toInt());
        return QString::number(highest + 1);
    };
    try {
        SeriesStore store(location, SeriesStore::Missing::Refuse);
        for (int i = 0; i < count; ++i) {
            // The weight is "6", then i mod 10, then for a proposing bench a comma and its last
            // character: bench "=2", egg 13 gives "63,2", bench "A" gives "63". The ident is bench
            // name and number, "A13", replaced for proposing benches.
            EggRecord typed = egg(QStringLiteral("6%1%2").arg(i % 10).arg(proposed ? u',' + bench.back() : QString()),
                                  bench + QString::number(i));
            // Stamped once per egg, before the attempts, so an egg sent again carries the same
            // moment.
            typed.recorded = QDateTime::currentDateTimeUtc();
            // attempt counts every failed try of this egg, a taken ident as well as a lock.
            for (int attempt = 0;; ++attempt) {
                try {
                    if (proposed) {
                        // Looked up again on every attempt, so a taken Kennung is followed by the
                        // next free one.
                        typed.ident = nextOf(store.eggs(series));
                        store.addEggWithOwnIdent(series, typed);
                    } else {
                        store.addEgg(series, typed);
                    }
                    break;
                } catch (const EIdentTaken &) {
                    // Another bench was quicker: the next one.
                } catch (const EHaughError &failure) {
                    // Only a lock is waited out, up to 50 waits of 100 ms; any other failure, or a
                    // lock on the attempt after those, ends the bench.
                    if (attempt >= 50 || !failure.message().contains(QStringLiteral("gesperrt")))
                        throw;
                    QThread::msleep(100);
                }
            }
        }
    } catch (const EHaughError &failure) {
        // The bench ends with exit code 1 and the message on standard error, which the parent's
        // forwarded channels show.
        qCritical("%s", qPrintable(failure.message()));
        return 1;
    }
    return 0;
}

void TestSeries::twoBenchesRecordIntoOneSeries()
{
    QFETCH(QString, engine);
    QTemporaryDir dir;
    const QString path = freshDatabase(engine, dir);
    // A temporary store makes the series and is gone at the end of the line, so only the two
    // processes hold the database while they record.
    const qint64 series = SeriesStore(path).createSeries(headNamed(QStringLiteral("Zwei Plätze")));
    constexpr int kEach = 500;
    QProcess first;
    QProcess second;
    for (QProcess *process : {&first, &second}) {
        // The children's output goes to the test's own, so a bench's failure message is seen.
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        // The children are this test program in its --record-eggs mode (see main), as benches "A"
        // and "B".
        process->start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--record-eggs"), path, QString::number(series), QString::number(kEach),
                        process == &first ? QStringLiteral("A") : QStringLiteral("B")});
    }
    for (QProcess *process : {&first, &second}) {
        QVERIFY2(process->waitForFinished(240000), qPrintable(process->errorString()));
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(process->exitCode(), 0);
    }
    const SeriesStore store(path);
    const QList<EggRecord> eggs = store.eggs(series);
    QSet<QString> idents;
    QSet<int> numbers;
    for (const EggRecord &stored : eggs) {
        idents.insert(stored.ident);
        numbers.insert(stored.position);
    }
    // 1000 eggs with 1000 distinct idents and 1000 distinct positions whose highest is 1000: no
    // number was given twice and, counting from 1, none was skipped.
    QCOMPARE(eggs.size(), 2 * kEach);
    QCOMPARE(idents.size(), 2 * kEach); // none lost, none twice
    QCOMPARE(numbers.size(), 2 * kEach);
    QCOMPARE(*std::max_element(numbers.cbegin(), numbers.cend()), 2 * kEach);
    // One entry for creating the series and one per egg: no egg sent again after a lock left a
    // second entry.
    QCOMPARE(store.history(series).size(), 1 + 2 * kEach);

    // Both numbering by the proposed Kennung: each Kennung once.
    const qint64 shared = SeriesStore(path).createSeries(headNamed(QStringLiteral("Eine Zählung")));
    constexpr int kShared = 100;
    // The same QProcess objects start again, their channel mode set above still in force. Benches
    // "=1" and "=2" both propose idents, so each ident may be raced for.
    for (QProcess *process : {&first, &second}) {
        process->start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--record-eggs"), path, QString::number(shared), QString::number(kShared),
                        process == &first ? QStringLiteral("=1") : QStringLiteral("=2")});
    }
    for (QProcess *process : {&first, &second}) {
        QVERIFY2(process->waitForFinished(240000), qPrintable(process->errorString()));
        QCOMPARE(process->exitCode(), 0);
    }
    QSet<QString> sharedIdents;
    for (const EggRecord &stored : store.eggs(shared))
        sharedIdents.insert(stored.ident);
    QCOMPARE(store.eggs(shared).size(), 2 * kShared);
    // 200 eggs with 200 distinct idents: no taken Kennung was stored twice.
    QCOMPARE(sharedIdents.size(), 2 * kShared);
}

void TestSeries::eggNumbersStayUniqueInEveryPath()
{
    QFETCH(QString, engine);
    QTemporaryDir dir;
    const QString path = freshDatabase(engine, dir);
    SeriesDocument document(std::make_unique<SeriesStore>(path));
    SeriesStore &store = document.store();
    SeriesStore other(path);
    const auto numbersOf = [&store](qint64 series) {
        QList<int> numbers;
        for (const EggRecord &stored : store.eggs(series))
            numbers << stored.position;
        return numbers;
    };

    // A file's numbers given twice, or missing, become the next free ones.
    EggRecord third = egg(QStringLiteral("62"));
    third.position = 3;
    EggRecord again = egg(QStringLiteral("63"));
    again.position = 3;
    const qint64 imported = document.importEggs(headNamed(QStringLiteral("Datei")),
                                                {third, egg(QStringLiteral("64")), again});
    QCOMPARE(numbersOf(imported), (QList<int>{3, 4, 5}));

    // An egg deleted, its number taken by another bench: the undo is
    // refused; restored from the history, it gets the next free number.
    const qint64 series = document.createSeries(headNamed(QStringLiteral("Nummern")));
    document.recordEgg(series, egg(QStringLiteral("60")));
    const EggRecord second = document.recordEgg(series, egg(QStringLiteral("61")));
    document.deleteEgg(series, second);
    other.addEgg(series, egg(QStringLiteral("70")));
    QStringList refused;
    connect(&document, &SeriesDocument::refused, this, [&refused](const QString &message) { refused << message; });
    document.undo();
    QCOMPARE(refused.size(), 1);
    QVERIFY2(refused[0].contains(QStringLiteral("Nummer 2")), qPrintable(refused[0]));
    // Restored from the history, 61 gets the next free number, 3; eggs come back in number order,
    // so the weights read 60, 70, 61.
    document.restoreEgg(series, second.id);
    QCOMPARE(weightsOf(store, series), (QStringList{"60", "70", "61"}));
    QCOMPARE(numbersOf(series), (QList<int>{1, 2, 3}));

    // An egg moved onto another's number changes nothing.
    const EggRecord first = store.eggs(series).first();
    EggRecord moved = first;
    moved.position = 2;
    // Moving the first egg onto number 2, held by 70, throws with the number named and changes no
    // number.
    const QString failure = failureOf([&] { store.updateEgg(series, first, moved); });
    QVERIFY2(failure.contains(QStringLiteral("Nummer 2")), qPrintable(failure));
    QCOMPARE(numbersOf(series), (QList<int>{1, 2, 3}));
}

void TestSeries::foreignServerDatabasesAreRefusedUntouched_data()
{
    // ours says whether the store first makes its own tables before the statements change the
    // database; the last two rows alter the version kept in haugh_schema, to a higher one or to
    // none.
    QTest::addColumn<bool>("ours"); // the statements run on a database of ours
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("message");

    QTest::newRow("other tables") << false << QStringList{"CREATE TABLE kunden (name TEXT)",
                                                         "INSERT INTO kunden VALUES ('x')"}
                                  << "keine Datenbank von Haugh (Tabellen: kunden)";
    QTest::newRow("our names, other columns")
        << false
        << QStringList{"CREATE TABLE series (id INTEGER, title TEXT)", "CREATE TABLE egg (id INTEGER, colour TEXT)"}
        << "keine Datenbank von Haugh";
    QTest::newRow("newer Haugh") << true << QStringList{"UPDATE haugh_schema SET version = 9"} << "neueren Version";
    QTest::newRow("no version") << true << QStringList{"DELETE FROM haugh_schema"} << "keine Datenbank von Haugh";
}

void TestSeries::foreignServerDatabasesAreRefusedUntouched()
{
    QFETCH(bool, ours);
    QFETCH(QStringList, statements);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString location = freshDatabase(QStringLiteral("postgresql"), dir);
    // A store made only to create its tables, then dropped.
    if (ours)
        SeriesStore(location).createSeries(headNamed(QStringLiteral("Unsere")));
    // A raw connection on the same database runs the statements, each of which must succeed.
    const RawConnection raw(location);
    for (const QString &statement : statements) {
        QString reason;
        QVERIFY2(raw.run(statement, &reason), qPrintable(reason));
    }
    // Every column of every table in the public schema as "table.column", sorted; compared before
    // and after to show that the refusals changed nothing.
    const auto contents = [&raw] {
        QSqlQuery query(raw.db());
        query.exec(QStringLiteral("SELECT table_name, column_name FROM information_schema.columns "
                                  "WHERE table_schema = 'public' ORDER BY 1, 2"));
        QStringList columns;
        while (query.next())
            columns << query.value(0).toString() + u'.' + query.value(1).toString();
        return columns;
    };
    const QStringList before = contents();
    // Refused whether missing tables may be created or not: Create must not turn a foreign
    // database into one of ours.
    for (const SeriesStore::Missing missing : {SeriesStore::Missing::Create, SeriesStore::Missing::Refuse}) {
        const QString failure = failureOf([&] { SeriesStore store(location, missing); });
        QVERIFY2(failure.contains(message), qPrintable(failure));
    }
    QCOMPARE(contents(), before);
}

void TestSeries::refusedLoginsSayWhy_data()
{
    // The server speaks the language it is set to, and the test's libpq
    // German: the reason must not depend on either.
    QTest::addColumn<QString>("language");
    // An empty user or database means the test's own; password "right" leaves PGPASSWORD as it is,
    // an empty one removes it, any other replaces it. Four cases in each of two server languages
    // make eight rows.
    QTest::addColumn<QString>("user"); // empty: the test's own
    QTest::addColumn<QString>("database"); // empty: the test's own
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QString>("reason");

    const QString wrong = QStringLiteral("Anmeldung am Server fehlgeschlagen: Benutzer oder Passwort falsch (das "
                                         "Passwort kommt aus ~/.pgpass oder PGPASSWORD)");
    for (const char *language : {"C", "de_DE.UTF-8"}) {
        const auto row = [language](const char *name) -> QTestData & {
            return QTest::addRow("%s, %s", language, name) << QString::fromLatin1(language);
        };
        row("wrong password") << QString() << QString() << QByteArray("Eiweiß") << wrong;
        // The server does not tell whether the user exists.
        row("unknown user") << "niemand" << QString() << QByteArray("right") << wrong;
        row("no password") << QString() << QString() << QByteArray()
                           << "Anmeldung am Server fehlgeschlagen: kein Passwort (es gehört in ~/.pgpass oder "
                              "PGPASSWORD)";
        row("missing database") << QString() << "gibtsnicht" << QByteArray("right")
                                << "die Datenbank „gibtsnicht“ gibt es auf dem Server nicht; sie wird mit createdb "
                                   "oder psql angelegt";
    }
}

void TestSeries::refusedLoginsSayWhy()
{
    QFETCH(QString, language);
    QFETCH(QString, user);
    QFETCH(QString, database);
    QFETCH(QByteArray, password);
    QFETCH(QString, reason);
    PostgresServer *server = StoreEngines::server().get();
    // speak sets the server's message language for new sessions: ALTER SYSTEM writes the setting
    // and pg_reload_conf() asks the server to read it, which it does later, so fresh sessions are
    // polled for up to 30 s until SHOW reports the value. Its checks return only from the lambda,
    // hence the currentTestFailed() check after the first call.
    const auto speak = [server](const QString &messages) {
        {
            // Connects to the "postgres" database, not to the test's own.
            const RawConnection raw(server->url(QStringLiteral("postgres")), QStringLiteral("language"));
            QString problem;
            QVERIFY2(raw.run(QStringLiteral("ALTER SYSTEM SET lc_messages = '%1'").arg(messages), &problem) &&
                         raw.run(QStringLiteral("SELECT pg_reload_conf()"), &problem),
                     qPrintable(problem));
        }
        // The server reads its settings again when it gets to it: a new
        // session shows when it has.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const RawConnection raw(server->url(QStringLiteral("postgres")), QStringLiteral("language"));
                QSqlQuery query(raw.db());
                return query.exec(QStringLiteral("SHOW lc_messages")) && query.next() &&
                       query.value(0).toString() == messages;
            }(),
            30000);
    };
    speak(language);
    if (QTest::currentTestFailed())
        return;
    {
        // The server's own texts are in that language: its translations are
        // there, so the rows in German do test German.
        const RawConnection raw(server->url(QStringLiteral("postgres")), QStringLiteral("language"));
        QSqlQuery query(raw.db());
        // Division by zero fails with a server text in the set language, English for C, German
        // otherwise.
        QVERIFY(!query.exec(QStringLiteral("SELECT 1/0")));
        const QString expected = language == QStringLiteral("C") ? QStringLiteral("division by zero")
                                                                 : QStringLiteral("Division durch null");
        QVERIFY2(query.lastError().databaseText().contains(expected, Qt::CaseInsensitive),
                 qPrintable(query.lastError().databaseText()));
    }
    // The real password is kept, to be put back and to be looked for in the message.
    const QByteArray right = qgetenv("PGPASSWORD");
    if (password != "right") {
        if (password.isEmpty())
            qunsetenv("PGPASSWORD");
        else
            qputenv("PGPASSWORD", password);
    }
    QString location = server->url(database);
    if (!user.isEmpty())
        location.replace(QStringLiteral("postgresql://") + server->user() + u'@',
                         QStringLiteral("postgresql://") + user + u'@');
    const QString failure = failureOf([&] { SeriesStore store(location); });
    // Environment and language are restored before any check below, so a failing check cannot
    // leave them changed for the rows after it.
    qputenv("PGPASSWORD", right);
    speak(QStringLiteral("C"));
    // The message starts with the store's fixed text and ends with the reason in parentheses,
    // whatever language the server and libpq used.
    QVERIFY2(failure.startsWith(QStringLiteral("Messreihen können nicht gelesen werden: ")), qPrintable(failure));
    QVERIFY2(failure.endsWith(u'(' + reason + u')'), qPrintable(failure));
    QVERIFY2(!failure.contains(QString::fromUtf8(right)), qPrintable(failure));
}

void TestSeries::theProgramWorksOnAServer()
{
    QTemporaryDir dir;
    const QString location = freshDatabase(QStringLiteral("postgresql"), dir);
    // Only reading makes no tables in an empty database.
    const Run listed = runProgram({"--database", location, "--series-list"}, false, dir.path());
    QCOMPARE(listed.exitCode, 1);
    QVERIFY2(listed.err.contains(QStringLiteral("noch keine Messreihen")), qPrintable(listed.err));
    {
        // Still no table in the public schema after the failed list.
        const RawConnection raw(location);
        QSqlQuery query(raw.db());
        QVERIFY(query.exec(QStringLiteral("SELECT count(*) FROM information_schema.tables "
                                          "WHERE table_schema = 'public'")) &&
                query.next());
        QCOMPARE(query.value(0).toInt(), 0);
    }
    // Imported through the program, then exported by "#" and the import's printed output; the CSV
    // must contain "Blutfleck" from the fixture.
    const Run imported = runProgram({"--series-import", QStringLiteral(HAUGH_FIXTURES "/herde7.csv"), "--database",
                                     location},
                                    false, dir.path());
    QVERIFY2(imported.exitCode == 0, qPrintable(imported.err));
    const Run exported = runProgram({"--database=" + location, "--series-export", "#" + imported.out.trimmed(),
                                     "--csv", "-"},
                                    false, dir.path());
    QVERIFY2(exported.exitCode == 0 && exported.out.contains(QStringLiteral("Blutfleck")),
             qPrintable(exported.out + exported.err));

    // A bench's file copied to the server, twice: nothing doubled.
    const QString bench = dir.filePath(QStringLiteral("bank.sqlite"));
    // A file database filled by the program under the name "Bank 2".
    QCOMPARE(runProgram({"--series-import", QStringLiteral(HAUGH_FIXTURES "/herde7.csv"), "--name", "Bank 2",
                         "--database", bench},
                        false, dir.path())
                 .exitCode,
             0);
    // Copied twice: the first copy adds the series and its 30 eggs, the second finds all 30 there
    // already and adds nothing.
    for (const char *expected : {": 1 Messreihen neu, 30 Eier neu, 0 Eier schon vorhanden\n",
                                 ": 0 Messreihen neu, 0 Eier neu, 30 Eier schon vorhanden\n"}) {
        const Run copied = runProgram({"--database", bench, "--copy-to", location}, false, dir.path());
        QVERIFY2(copied.exitCode == 0 && copied.out.endsWith(QString::fromUtf8(expected)),
                 qPrintable(copied.out + copied.err));
    }
    // Two series on the server, the imported one and "Bank 2", which holds its 30 eggs once.
    SeriesStore server(location);
    QCOMPARE(server.listSeries().size(), 2);
    QCOMPARE(server.eggs(server.seriesNamed(QStringLiteral("Bank 2")).value(0)).size(), 30);
}

void TestSeries::eggSentAgainIsStoredOnce()
{
    // The answer to a stored egg lost on the way: the same egg, sent again
    // with its moment, is the one stored, not a second.
    QFETCH(QString, engine);
    QTemporaryDir dir;
    SeriesStore store(freshDatabase(engine, dir));
    const qint64 series = store.createSeries(headNamed(QStringLiteral("Wieder")));
    EggRecord sent = egg(QStringLiteral("60"), QStringLiteral("1"));
    // A fixed moment with milliseconds, so both sends carry the very same stamp.
    sent.recorded = QDateTime(QDate(2026, 12, 13), QTime(8, 30, 1, 250), Qt::UTC);
    const EggRecord first = store.addEgg(series, sent);
    // The second send returns the stored egg's id and stores nothing new.
    const EggRecord again = store.addEgg(series, sent);
    QCOMPARE(again.id, first.id);
    QCOMPARE(store.eggs(series).size(), 1);
    // Another egg of the same moment with other values is another egg.
    sent.weight = QStringLiteral("61");
    QVERIFY(store.addEgg(series, sent).id != first.id);
    QCOMPARE(store.eggs(series).size(), 2);
}

void TestSeries::undoNeverGivesAKennungTwice()
{
    QFETCH(QString, engine);
    QTemporaryDir dir;
    const QString path = freshDatabase(engine, dir);
    SeriesDocument document(std::make_unique<SeriesStore>(path));
    QStringList refused;
    connect(&document, &SeriesDocument::refused, this, [&refused](const QString &message) { refused << message; });
    const qint64 series = document.createSeries(headNamed(QStringLiteral("Kennungen")));
    // Two eggs of one Kennung, as a lab's file may bring them, come back
    // together; one whose Kennung another bench took meanwhile does not.
    document.deleteEggs(series, {document.recordEgg(series, egg(QStringLiteral("60"), QStringLiteral("A"))),
                                 document.recordEgg(series, egg(QStringLiteral("61"), QStringLiteral("A")))});
    document.undo();
    QCOMPARE(weightsOf(document.store(), series), (QStringList{"60", "61"}));
    // Egg "7" is recorded and deleted in one line; a separate store then takes ident 7 with
    // addEggWithOwnIdent, so the undo finds the Kennung used and is refused, leaving the other
    // store's 63.
    document.deleteEgg(series, document.recordEgg(series, egg(QStringLiteral("62"), QStringLiteral("7"))));
    SeriesStore(path).addEggWithOwnIdent(series, egg(QStringLiteral("63"), QStringLiteral("7")));
    document.undo();
    // Events are processed before the refusals are counted, so a signal queued by the undo is
    // counted as well.
    QCoreApplication::processEvents();
    QCOMPARE(weightsOf(document.store(), series), (QStringList{"60", "61", "63"}));
    QCOMPARE(refused.size(), 1);
    QVERIFY2(refused.first().contains(QStringLiteral("die Kennung 7 hat inzwischen Ei Nr.")), qPrintable(refused.first()));
}

void TestSeries::serverGoneAndBackLosesNothing()
{
    QTemporaryDir dir;
    const QString location = freshDatabase(QStringLiteral("postgresql"), dir);
    SeriesDocument document(std::make_unique<SeriesStore>(location));
    QStringList said;
    // Both signals append to said, so its order shows the sequence of reports.
    connect(&document, &SeriesDocument::unreachable, this, [&said](const QString &why) { said << why; });
    connect(&document, &SeriesDocument::reachableAgain, this, [&said] { said << QStringLiteral("wieder da"); });
    const qint64 series = document.createSeries(headNamed(QStringLiteral("Ausfall")));
    document.recordEgg(series, egg(QStringLiteral("60")));

    PostgresServer &server = *StoreEngines::server();
    server.stop();
    // logTail shows the server's log when the stop did not take.
    QVERIFY2(!server.isRunning(), qPrintable(server.logTail()));
    EggRecord typed = egg(QStringLiteral("61"));
    // Stamped once, so the sends after the restart are the same egg.
    typed.recorded = QDateTime::currentDateTimeUtc();
    // Told by libpq's status, not by its texts, which follow the desktop's
    // language: a stopped server is never a failed login.
    const QString gone = QStringLiteral("der Server antwortet nicht (gestoppt, oder das Netz ist unterbrochen)");
    const QString failure = failureOf([&] { document.recordEgg(series, typed); });
    // Either text is accepted: one for a connection found broken, one for a server that does not
    // answer.
    QVERIFY2(failure.contains(QStringLiteral("die Verbindung zum Server ist abgebrochen")) || failure.contains(gone),
             qPrintable(failure));
    // Said once while it is gone, however often it is looked for.
    for (int i = 0; i < 3; ++i)
        document.checkForChanges();
    QCOMPARE(said.size(), 1);
    QVERIFY2(said.first().contains(gone), qPrintable(said.first()));

    server.start();
    QVERIFY2(server.isRunning(), qPrintable(server.error()));
    // The first look after the restart reports the server back.
    document.checkForChanges();
    QCOMPARE(said.last(), QStringLiteral("wieder da"));
    // Sent twice with the same moment: stored once, after the 60 from before the outage.
    document.recordEgg(series, typed);
    document.recordEgg(series, typed); // its answer lost: sent once more
    QCOMPARE(weightsOf(document.store(), series), (QStringList{"60", "61"}));

    // The server tells of others' changes again, without the slow look.
    document.findChild<QTimer *>(QStringLiteral("Nachsehen"))->stop();
    QSet<qint64> told;
    connect(&document, &SeriesDocument::changedElsewhere, this, [&told](const QSet<qint64> &changed) { told += changed; });
    SeriesStore(location).addEgg(series, egg(QStringLiteral("62")));
    QTRY_VERIFY_WITH_TIMEOUT(told.contains(series), 5000);

    // Restarted while nobody asks: the lost channel is found and listened to
    // again by the first regular look, not one after it.
    server.stop();
    QVERIFY2(server.start(), qPrintable(server.error()));
    told.clear();
    document.findChild<QTimer *>(QStringLiteral("Nachsehen"))->start();
    SeriesStore(location).addEgg(series, egg(QStringLiteral("63")));
    QTRY_VERIFY_WITH_TIMEOUT(told.contains(series), 3000);
}

int main(int argc, char *argv[])
{
    // Six arguments beginning with --record-eggs make this process a bench for
    // twoBenchesRecordIntoOneSeries: location, series id, count and bench name, with the same
    // comma decimal symbol as the tests. Any other command line runs the tests.
    if (argc == 6 && qstrcmp(argv[1], "--record-eggs") == 0) {
        QCoreApplication application(argc, argv);
        SetDecimalSymbol(QStringLiteral(","));
        return recordEggs(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toLongLong(), QByteArray(argv[4]).toInt(),
                          QString::fromLocal8Bit(argv[5]));
    }
    // QTEST_MAIN_SETUP makes the application object the tests need before qExec runs them with the
    // given arguments.
    QTEST_MAIN_SETUP()
    TestSeries test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_series.moc"
