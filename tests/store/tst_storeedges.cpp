// The store where something comes in from the side: a copy after either
// side changed, another login that only reads, an answer lost after the
// server committed, an older file, texts and numbers a file should never
// have held, and a lab's own objects beside our tables. On a real SQLite
// file and on a real PostgreSQL server, through the program where a user
// would meet it.

#include "HaughError.h"
#include "HaughProgram.h"
#include "LabSettings.h"
#include "SeriesDocument.h"
#include "SeriesStore.h"
#include "StoreEngines.h"
#include "numbers/DecimalText.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

using StoreEngines::addEngineRows;
using StoreEngines::freshDatabase;
using StoreEngines::RawConnection;

namespace {

using Run = ProgramRun;

// The program; as another user (a uid) where given.
Run run(const QStringList &arguments, uid_t user = 0)
{
    return RunHaugh(arguments, QDir::tempPath(), user);
}

SeriesHead headNamed(const QString &name)
{
    SeriesHead head;
    head.name = name;
    head.date = QDate(2026, 12, 1);
    return head;
}

EggRecord egg(const QString &weight, const QString &height = QStringLiteral("7"))
{
    return EggRecord{0, 0, {}, weight, height, {}, {}, {}};
}

QList<EggRecord> eggs(int count)
{
    QList<EggRecord> list;
    for (int i = 0; i < count; ++i)
        list << egg(QString::number(55 + i % 15), QStringLiteral("%1,%2").arg(5 + i % 4).arg(i % 10));
    return list;
}

QByteArray hashOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                          : QByteArray();
}

void sql(const QString &location, const QStringList &statements)
{
    const RawConnection raw(location);
    for (const QString &statement : statements) {
        QString reason;
        QVERIFY2(raw.run(statement, &reason), qPrintable(statement + u' ' + reason));
    }
}

// A file of schema 3 as the last version left it: ours without identities.
void makeSchema3(const QString &path)
{
    {
        SeriesStore store(path);
        const qint64 series = store.importSeries(headNamed(QStringLiteral("Alt")), eggs(2));
        store.addEgg(series, egg(QStringLiteral("61")));
    }
    sql(path, {"DROP TABLE lab_setting", "ALTER TABLE series DROP COLUMN sample", "ALTER TABLE series DROP COLUMN balance",
               "ALTER TABLE series DROP COLUMN gauge",
               "DROP TABLE series_summary", "DROP TABLE curve", "DROP TABLE flock_curve", "DROP INDEX series_by_date",
               "DROP INDEX series_by_uid", "DROP INDEX egg_by_uid", "DROP INDEX egg_by_recorded",
               "ALTER TABLE series DROP COLUMN uid", "ALTER TABLE egg DROP COLUMN uid", "PRAGMA user_version = 3"});
}

// Schema 2: no history, no moments of recording; `orphan` adds an egg whose
// series is gone.
void makeSchema2(const QString &path, bool orphan)
{
    QStringList statements{
        "CREATE TABLE series (id INTEGER PRIMARY KEY, name TEXT NOT NULL, date TEXT NOT NULL, "
        "flock TEXT NOT NULL DEFAULT '', age_weeks TEXT NOT NULL DEFAULT '', examiner TEXT NOT NULL DEFAULT '', "
        "remark TEXT NOT NULL DEFAULT '', limit_aa TEXT NOT NULL DEFAULT '72', limit_a TEXT NOT NULL DEFAULT '60')",
        "CREATE TABLE egg (id INTEGER PRIMARY KEY, series_id INTEGER NOT NULL, position INTEGER NOT NULL, "
        "ident TEXT NOT NULL DEFAULT '', weight TEXT NOT NULL, height TEXT NOT NULL, remark TEXT NOT NULL DEFAULT '')",
        "INSERT INTO series (name, date) VALUES ('Alt', '2025-05-01')",
        "INSERT INTO egg (series_id, position, weight, height) VALUES (1, 1, '60', '6')",
        "PRAGMA user_version = 2"};
    if (orphan)
        statements << "INSERT INTO egg (series_id, position, weight, height) VALUES (7, 1, '61', '6')";
    sql(path, statements);
}

// The proxy's next line, once it is whole.
QByteArray lineOf(QProcess &process)
{
    while (!process.canReadLine() && process.waitForReadyRead(30000)) {
    }
    return process.readLine();
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

class TestStoreEdges : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        SetDecimalSymbol(QStringLiteral(","));
        const QString failure = StoreEngines::startServer();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
    void cleanupTestCase() { StoreEngines::stopServer(); }
    void copyKnowsASeriesByItsIdentity_data();
    void copyKnowsASeriesByItsIdentity();
    void copyNamesWhatTheTargetCannotTakeAndGoesOn_data() { StoreEngines::addEngineColumn(); }
    void copyNamesWhatTheTargetCannotTakeAndGoesOn();
    void objectsOfTheLabBesideOursAreLeftAlone_data() { StoreEngines::addEngineColumn(); }
    void objectsOfTheLabBesideOursAreLeftAlone();
    void olderFilesAreOnlyReadByCommandsThatRead_data();
    void olderFilesAreOnlyReadByCommandsThatRead();
    void anotherLoginThatReadsLeavesNothingBehind_data();
    void anotherLoginThatReadsLeavesNothingBehind();
    void logFilesOfAnotherLoginAreNamed();
    void theHistoryOfADeletedSeriesIsReachedByItsId();
    void equipmentAndTheLabHeadComeWithSchema6_data() { StoreEngines::addEngineColumn(); }
    void equipmentAndTheLabHeadComeWithSchema6();
    void aCommitWhoseAnswerIsLostIsToldAsMade_data();
    void aCommitWhoseAnswerIsLostIsToldAsMade();
};

void TestStoreEdges::copyKnowsASeriesByItsIdentity_data()
{
    // A bench imports 30 eggs and copies them to the target; then each side
    // changes what the row says, the bench records one egg more, and the
    // bench copies again: one series with 31 eggs, every time.
    QTest::addColumn<QString>("engine"); // the target's
    QTest::addColumn<QString>("benchExaminer"); // typed on the bench after the first copy
    QTest::addColumn<QString>("targetExaminer"); // typed on the target after the first copy
    QTest::addColumn<QString>("targetRemark");
    QTest::addColumn<bool>("benchEditsAnEgg"); // the first egg's weight 55 → 65 on the bench
    QTest::addColumn<bool>("copiedBeforeIdentities"); // both sides got their identities apart
    QTest::addColumn<QString>("examiner"); // on the target at the end
    QTest::addColumn<QString>("err"); // the copy's standard error, whole

    addEngineRows([](const QString &engine, const QString &prefix) {
        const auto row = [&](const char *name) -> QTestData & {
            return QTest::addRow("%s%s", qPrintable(prefix), name) << engine;
        };
        row("Prüfer filled on the bench goes over") << "Meier" << "" << "" << false << false << "Meier" << "";
        row("Bemerkung changed on the target stays") << "" << "" << "dort geändert" << false << false << "" << "";
        row("Prüfer changed on both sides: the target's stays, said")
            << "Meier" << "Weber" << "" << false << false << "Weber"
            << "Messreihe „Stall 3“: Prüfer auf dem Ziel „Weber“, hier „Meier“ – nicht überschrieben\n";
        row("an egg changed on the bench is no second egg")
            << "" << "" << "" << true << false << ""
            << "Messreihe „Stall 3“, Ei Nr. 1: Gewicht auf dem Ziel „55“, hier „65“ – nicht überschrieben\n";
        row("copied before there were identities: known by the eggs both hold")
            << "Meier" << "" << "" << false << true << "Meier" << "";
        row("copied before there were identities, an egg changed since: by its moment and Nr, said")
            << "" << "" << "" << true << true << ""
            << "Messreihe „Stall 3“, Ei Nr. 1: Gewicht auf dem Ziel „55“, hier „65“ – nicht überschrieben\n";
    });
}

void TestStoreEdges::copyKnowsASeriesByItsIdentity()
{
    QFETCH(QString, engine);
    QFETCH(QString, benchExaminer);
    QFETCH(QString, targetExaminer);
    QFETCH(QString, targetRemark);
    QFETCH(bool, benchEditsAnEgg);
    QFETCH(bool, copiedBeforeIdentities);
    QFETCH(QString, examiner);
    QFETCH(QString, err);

    QTemporaryDir dir;
    const QString bench = dir.filePath(QStringLiteral("bank.sqlite"));
    const QString target = freshDatabase(engine, dir);
    qint64 series = 0;
    {
        SeriesStore store(bench);
        series = store.importSeries(headNamed(QStringLiteral("Stall 3")), eggs(30));
    }
    Run copy = run({"--database", bench, "--copy-to", target});
    QVERIFY2(copy.exitCode == 0, qPrintable(copy.err));
    if (copiedBeforeIdentities)
        sql(target, {"UPDATE series SET uid = 'a' || uid", "UPDATE egg SET uid = 'a' || uid"});
    {
        SeriesStore store(bench);
        SeriesHead head = store.head(series);
        if (!benchExaminer.isEmpty()) {
            SeriesHead changed = head;
            changed.examiner = benchExaminer;
            store.updateHead(series, head, changed);
        }
        if (benchEditsAnEgg) {
            const EggRecord first = store.eggs(series).first();
            EggRecord edited = first;
            edited.weight = QStringLiteral("65");
            store.updateEgg(series, first, edited);
        }
        store.addEgg(series, egg(QStringLiteral("70")));
    }
    {
        SeriesStore store(target);
        const qint64 there = store.listSeriesHeads().first().id;
        const SeriesHead head = store.head(there);
        SeriesHead changed = head;
        if (!targetExaminer.isEmpty())
            changed.examiner = targetExaminer;
        if (!targetRemark.isEmpty())
            changed.remark = targetRemark;
        if (changed != head)
            store.updateHead(there, head, changed);
    }

    copy = run({"--database", bench, "--copy-to", target});
    QCOMPARE(copy.err, err);
    QCOMPARE(copy.exitCode, 0);
    QVERIFY2(copy.out.endsWith(QStringLiteral(": 0 Messreihen neu, 1 Eier neu, 30 Eier schon vorhanden\n")),
             qPrintable(copy.out));
    SeriesStore store(target);
    const QList<SeriesSummary> list = store.listSeries();
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().count, 31);
    const SeriesHead head = store.head(list.first().id);
    QCOMPARE(head.examiner, examiner);
    QCOMPARE(head.remark, targetRemark);
    if (benchEditsAnEgg)
        QCOMPARE(store.eggs(list.first().id).first().weight, QStringLiteral("55"));
    // And a third copy finds everything there.
    copy = run({"--database", bench, "--copy-to", target});
    QVERIFY2(copy.out.endsWith(QStringLiteral(": 0 Messreihen neu, 0 Eier neu, 31 Eier schon vorhanden\n")),
             qPrintable(copy.out));
}

void TestStoreEdges::copyNamesWhatTheTargetCannotTakeAndGoesOn()
{
    QFETCH(QString, engine);
    QTemporaryDir dir;
    const QString bench = dir.filePath(QStringLiteral("bank.sqlite"));
    {
        SeriesStore store(bench);
        store.importSeries(headNamed(QStringLiteral("A")), eggs(2));
        store.importSeries(headNamed(QStringLiteral("B")), eggs(2));
        store.importSeries(headNamed(QStringLiteral("C")), eggs(2));
    }
    // As a file stored before texts were checked: a NUL from a serial logger.
    sql(bench, {"UPDATE series SET remark = 'Waage' || char(0) || 'log' WHERE name = 'B'"});
    const QString target = freshDatabase(engine, dir);
    const Run copy = run({"--database", bench, "--copy-to", target});
    QCOMPARE(copy.exitCode, 1);
    QVERIFY2(copy.err.startsWith(QStringLiteral("Messreihe „B“ (ID 2) nicht kopiert: ")), qPrintable(copy.err));
    QVERIFY2(copy.err.endsWith(QStringLiteral("(Bemerkung enthält das Steuerzeichen U+0000)\n")), qPrintable(copy.err));
    QVERIFY2(copy.out.endsWith(QStringLiteral(": 2 Messreihen neu, 4 Eier neu, 0 Eier schon vorhanden, 1 Messreihen "
                                              "nicht kopiert\n")),
             qPrintable(copy.out));
    QStringList names;
    for (const SeriesSummary &series : SeriesStore(target).listSeriesHeads())
        names << series.name;
    QCOMPARE(names, (QStringList{"C", "A"}));

    // Deleted and put back (an undo), it is as it was: only new texts are
    // checked.
    SeriesStore store(bench);
    const SeriesHead kept = store.head(2);
    const QList<EggRecord> keptEggs = store.eggs(2);
    store.deleteSeries(2, kept, keptEggs);
    store.importSeries(kept, keptEggs, 2, HistoryStep::Undone);
    QCOMPARE(store.head(2).remark, kept.remark);
}

void TestStoreEdges::objectsOfTheLabBesideOursAreLeftAlone()
{
    QFETCH(QString, engine);
    QTemporaryDir dir;
    const QString location = freshDatabase(engine, dir);
    SeriesStore(location).createSeries(headNamed(QStringLiteral("Stall 1")));
    sql(location, {"CREATE VIEW lab_report AS SELECT name, date FROM series",
                   "CREATE TABLE lab_notes (note TEXT)", "INSERT INTO lab_notes VALUES ('Audit')"});
    {
        SeriesStore store(location);
        store.addEgg(store.listSeriesHeads().first().id, egg(QStringLiteral("62")));
    }
    const Run list = run({"--database", location, "--series-list"});
    QVERIFY2(list.exitCode == 0, qPrintable(list.err));
    QVERIFY2(list.out.contains(QStringLiteral(";Stall 1;2026-12-01;1;")), qPrintable(list.out));
    const RawConnection raw(location, QStringLiteral("check"));
    QSqlQuery query(raw.db());
    QVERIFY(query.exec(QStringLiteral("SELECT (SELECT count(*) FROM lab_report), (SELECT note FROM lab_notes)")));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), 1);
    QCOMPARE(query.value(1).toString(), QStringLiteral("Audit"));
}

void TestStoreEdges::olderFilesAreOnlyReadByCommandsThatRead_data()
{
    QTest::addColumn<int>("schema");
    QTest::addColumn<bool>("orphan");
    QTest::addColumn<QStringList>("command"); // after --database
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("expected"); // in standard output, or standard error on failure
    QTest::addColumn<bool>("changes"); // the file is upgraded, with a backup of its mode

    QTest::newRow("schema 3 is listed as it is") << 3 << false << QStringList{"--series-list"} << 0
                                                 << "1;Alt;2026-12-01;3;" << false;
    QTest::newRow("schema 3 is exported as it is")
        << 3 << false << QStringList{"--series-export", "Alt", "--csv", "-"} << 0 << "\n3;;61;7;" << false;
    QTest::newRow("schema 3 is reported as it is")
        << 3 << false << QStringList{"--series-report", "Alt", "--pdf", "-"} << 0 << "%PDF" << false;
    QTest::newRow("schema 2 is refused with the command that upgrades it")
        << 2 << false << QStringList{"--series-list"} << 1
        << "sie hat ein älteres Format (Schema 2) und wird beim Lesen nicht geändert; „Haugh --series-upgrade" << false;
    QTest::newRow("an egg without its series: refused before anything changes")
        << 2 << true << QStringList{"--series-upgrade"} << 1 << "Eier ohne ihre Messreihe gefunden" << false;
    QTest::newRow("upgraded on request, the backup as private as the file")
        << 2 << false << QStringList{"--series-upgrade"} << 0 << " aktualisiert; die Sicherung davor: " << true;
    QTest::newRow("schema 3 upgraded on request") << 3 << false << QStringList{"--series-upgrade"} << 0
                                                  << " aktualisiert; die Sicherung davor: " << true;
}

void TestStoreEdges::olderFilesAreOnlyReadByCommandsThatRead()
{
    QFETCH(int, schema);
    QFETCH(bool, orphan);
    QFETCH(QStringList, command);
    QFETCH(int, exitCode);
    QFETCH(QString, expected);
    QFETCH(bool, changes);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("alt.sqlite"));
    if (schema == 3)
        makeSchema3(path);
    else
        makeSchema2(path, orphan);
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0600) == 0);
    const QByteArray before = hashOf(path);
    const QStringList filesBefore = filesIn(dir.path());

    const Run answer = run(QStringList{"--database", path} + command);
    QVERIFY2(answer.exitCode == exitCode, qPrintable(answer.err));
    QVERIFY2((exitCode == 0 ? answer.out : answer.err).contains(expected), qPrintable(answer.out + answer.err));
    if (exitCode != 0)
        QVERIFY(answer.out.isEmpty());
    if (!changes) {
        QCOMPARE(hashOf(path), before);
        QCOMPARE(filesIn(dir.path()), filesBefore);
        return;
    }
    const QString backup = path + QStringLiteral(".schema%1.bak").arg(schema);
    QVERIFY2(answer.out.endsWith(backup + u'\n'), qPrintable(answer.out));
    struct stat status {};
    QVERIFY(::stat(QFile::encodeName(backup).constData(), &status) == 0);
    QCOMPARE(status.st_mode & 0777, mode_t(0600));
    // The upgraded file has every row, each with an identity.
    SeriesStore store(path);
    for (const SeriesSummary &series : store.listSeries()) {
        QVERIFY(!store.head(series.id).uid.isEmpty());
        for (const EggRecord &stored : store.eggs(series.id))
            QVERIFY(!stored.uid.isEmpty());
    }
    QCOMPARE(run({"--database", path, "--series-upgrade"}).out, path + QStringLiteral(" ist auf dem neuesten Stand\n"));
}

void TestStoreEdges::anotherLoginThatReadsLeavesNothingBehind_data()
{
    QTest::addColumn<QStringList>("command"); // the reader's, after --database

    QTest::newRow("list") << QStringList{"--series-list"};
    QTest::newRow("export") << QStringList{"--series-export", "Stall 3", "--csv", "-"};
    QTest::newRow("import, refused") << QStringList{"--series-import", QStringLiteral(HAUGH_FIXTURES "/herde7.csv")};
}

void TestStoreEdges::anotherLoginThatReadsLeavesNothingBehind()
{
    QFETCH(QStringList, command);
    if (::geteuid() != 0)
        QSKIP("needs root to act as two other users");
    // The owner (daemon) and a reader (nobody) share a sticky folder, as
    // /tmp or a lab's share is.
    constexpr uid_t owner = 1;
    constexpr uid_t reader = 65534;
    QTemporaryDir dir;
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    const QString shared = dir.filePath(QStringLiteral("geteilt"));
    QVERIFY(QDir().mkpath(shared));
    QVERIFY(::chmod(QFile::encodeName(shared).constData(), 01777) == 0);
    const QString path = shared + QStringLiteral("/lab.sqlite");
    const QString herde = QStringLiteral(HAUGH_FIXTURES "/herde7.csv");
    Run owned = run({"--database", path, "--series-import", herde, "--name", "Stall 3"}, owner);
    QVERIFY2(owned.exitCode == 0, qPrintable(owned.err));
    const QStringList files = filesIn(shared);

    const Run read = run(QStringList{"--database", path} + command, reader);
    if (command.first() == QStringLiteral("--series-import")) {
        QCOMPARE(read.exitCode, 1);
        QVERIFY2(read.err.contains(QStringLiteral("die Datei ist schreibgeschützt")), qPrintable(read.err));
    } else {
        QVERIFY2(read.exitCode == 0, qPrintable(read.err));
        QVERIFY2(read.out.contains(QStringLiteral("Stall 3")) || read.out.contains(QStringLiteral("62,0;7,9")),
                 qPrintable(read.out));
    }
    QCOMPARE(filesIn(shared), files); // no log, no index of the reader's

    owned = run({"--database", path, "--series-import", herde, "--name", "Stall 4"}, owner);
    QVERIFY2(owned.exitCode == 0, qPrintable(owned.err));
    QCOMPARE(owned.out, QStringLiteral("2\n"));
}

void TestStoreEdges::logFilesOfAnotherLoginAreNamed()
{
    if (::geteuid() != 0)
        QSKIP("needs root to act as two other users");
    // Left by an older version run by another login: the owner may write the
    // file, and is told what stands in the way, not "nur lesbar".
    constexpr uid_t owner = 1;
    QTemporaryDir dir;
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 01777) == 0);
    const QString path = dir.filePath(QStringLiteral("lab.sqlite"));
    const QString herde = QStringLiteral(HAUGH_FIXTURES "/herde7.csv");
    const Run owned = run({"--database", path, "--series-import", herde, "--name", "Stall 3"}, owner);
    QVERIFY2(owned.exitCode == 0, qPrintable(owned.err));
    for (const auto &[side, size] : {std::pair{"-wal", 0}, std::pair{"-shm", 32768}}) {
        QFile file(path + QLatin1String(side));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(size));
        file.close();
        QVERIFY(::chown(QFile::encodeName(file.fileName()).constData(), 65534, 65534) == 0);
        QVERIFY(::chmod(QFile::encodeName(file.fileName()).constData(), 0644) == 0);
    }
    const Run refused = run({"--database", path, "--series-import", herde, "--name", "Stall 4"}, owner);
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains(QStringLiteral("die Datei lab.sqlite-wal neben der Datenbank gehört einem anderen "
                                                 "Benutzer oder ist nicht beschreibbar")),
             qPrintable(refused.err));
}

void TestStoreEdges::theHistoryOfADeletedSeriesIsReachedByItsId()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m.sqlite"));
    {
        SeriesStore store(path);
        const qint64 series = store.importSeries(headNamed(QStringLiteral("Stall 1")), eggs(1));
        store.deleteSeries(series, store.head(series), store.eggs(series));
    }
    const Run history = run({"--database", path, "--series-export", "--id", "1", "--verlauf", "--csv", "-"});
    QCOMPARE(history.err, QString());
    QCOMPARE(history.exitCode, 0);
    QVERIFY2(history.out.contains(QStringLiteral(";Messreihe gelöscht;")), qPrintable(history.out));
    // Its eggs, though, are gone: the export of the series itself says so.
    const Run eggs = run({"--database", path, "--series-export", "--id", "1", "--csv", "-"});
    QCOMPARE(eggs.exitCode, 1);
    QVERIFY2(eggs.err.contains(QStringLiteral("Keine Messreihe mit der ID 1")), qPrintable(eggs.err));
}

void TestStoreEdges::equipmentAndTheLabHeadComeWithSchema6()
{
    QFETCH(QString, engine);
    QTemporaryDir dir;
    const QString location = freshDatabase(engine, dir);
    const bool server = engine == QStringLiteral("postgresql");
    qint64 series = 0;
    {
        SeriesStore store(location);
        series = store.importSeries(headNamed(QStringLiteral("Stall 5")), eggs(2));
    }
    // As schema 5 left it: no equipment, no lab head.
    sql(location, {"DROP TABLE lab_setting", "ALTER TABLE series DROP COLUMN sample",
                   "ALTER TABLE series DROP COLUMN balance", "ALTER TABLE series DROP COLUMN gauge",
                   server ? "UPDATE haugh_schema SET version = 5" : "PRAGMA user_version = 5"});
    {
        // Read as it stands by whoever only reads.
        const SeriesStore reader(location, SeriesStore::Missing::Refuse, SeriesStore::Check::First,
                                 SeriesStore::Access::Read);
        QCOMPARE(reader.head(series).name, QStringLiteral("Stall 5"));
        QVERIFY(reader.head(series).sample.isEmpty());
        QCOMPARE(reader.labHead(), LabHead{});
    }
    const LabHead lab{QStringLiteral("Labor Nord; Prüfstelle"), QStringLiteral("Hauptstraße 1\n12345 Musterstadt"),
                      QStringLiteral("D-PL-00000-01-00")};
    {
        SeriesStore store(location); // upgraded
        const SeriesHead before = store.head(series);
        SeriesHead head = before;
        head.sample = QStringLiteral("A-2026-117");
        head.balance = QStringLiteral("Waage 0123456789");
        head.gauge = QStringLiteral("Höhenmesser 7");
        store.updateHead(series, before, head);
        store.setLabHead(lab);
        // A head changed meanwhile by its equipment alone is not overwritten.
        SeriesHead other = before;
        other.remark = QStringLiteral("anders");
        QVERIFY_THROWS_EXCEPTION(EStoreConflict, store.updateHead(series, before, other));
    }
    SeriesStore store(location, SeriesStore::Missing::Refuse, SeriesStore::Check::First,
                                 SeriesStore::Access::Read);
    const SeriesHead head = store.head(series);
    QCOMPARE(head.sample, QStringLiteral("A-2026-117"));
    QCOMPARE(head.balance, QStringLiteral("Waage 0123456789"));
    QCOMPARE(head.gauge, QStringLiteral("Höhenmesser 7"));
    QCOMPARE(store.labHead(), lab);
    // A control character is refused before anything is written, as is a
    // server's database opened only to read.
    SeriesStore writer(location);
    QVERIFY_THROWS_EXCEPTION(EHaughError, SaveLabHead({QStringLiteral("Labor\x1b"), {}, {}}, &writer));
    QCOMPARE(writer.labHead(), lab);
    if (server)
        QVERIFY_THROWS_EXCEPTION(EHaughError, SaveLabHead(LabHead{}, &store));
    QCOMPARE(LoadLabHead(&store), server ? lab : LoadLabHead(nullptr));
    // Told in the history as every change of a head, and exported with it.
    const QList<HistoryEntry> history = store.history(series);
    QCOMPARE(history.last().after.value(QStringLiteral("Probe/Auftrag")).toString(), QStringLiteral("A-2026-117"));
    const Run exported = run({"--database", location, "--series-export", QStringLiteral("#%1").arg(series), "--csv", "-"});
    QVERIFY2(exported.exitCode == 0, qPrintable(exported.err));
    QVERIFY2(exported.out.section(u'\n', 0, 0).contains(QStringLiteral("Probe/Auftrag;Waage;Höhenmessgerät")),
             qPrintable(exported.out));
    QVERIFY2(exported.out.section(u'\n', 1, 1).contains(QStringLiteral("A-2026-117;Waage 0123456789;Höhenmesser 7")),
             qPrintable(exported.out));
}

void TestStoreEdges::aCommitWhoseAnswerIsLostIsToldAsMade_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("an import") << "import";
    QTest::newRow("the undo of a recorded egg") << "undo";
}

void TestStoreEdges::aCommitWhoseAnswerIsLostIsToldAsMade()
{
    QFETCH(QString, change);
    QTemporaryDir dir;
    const QString direct = freshDatabase(QStringLiteral("postgresql"), dir);
    qint64 series = 0;
    EggRecord recorded;
    {
        SeriesStore store(direct);
        series = store.createSeries(headNamed(QStringLiteral("Stall 1")));
    }
    // The program reaches the server through a proxy in a folder of its own.
    const ServerAddress address = ParseServerAddress(direct);
    QTemporaryDir proxyDir;
    QVERIFY(::chmod(QFile::encodeName(proxyDir.path()).constData(), 0755) == 0);
    const QString socketName = QStringLiteral("/.s.PGSQL.%1").arg(address.port);
    QProcess proxy;
    proxy.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral(HAUGH_SUPPORT "/commit_proxy.py"), proxyDir.path() + socketName,
                 address.host + socketName, change == QStringLiteral("import") ? "INSERT INTO series" : "DELETE FROM egg"});
    QCOMPARE(lineOf(proxy), QByteArray("ready\n"));
    QString through = direct;
    through.replace(QString::fromUtf8(QUrl::toPercentEncoding(address.host)),
                    QString::fromUtf8(QUrl::toPercentEncoding(proxyDir.path())));
    QVERIFY(through != direct);

    if (change == QStringLiteral("import")) {
        const Run imported =
            run({"--database", through, "--series-import", QStringLiteral(HAUGH_FIXTURES "/herde7.csv")});
        QCOMPARE(lineOf(proxy), QByteArray("lost\n"));
        QCOMPARE(imported.err, QString());
        QCOMPARE(imported.exitCode, 0);
        const QList<SeriesSummary> list = SeriesStore(direct).listSeries();
        QCOMPARE(list.size(), 2); // once, not twice, and said as stored
        QCOMPARE(imported.out, QStringLiteral("%1\n").arg(list.first().id));
        QCOMPARE(list.first().count, 30);
    } else {
        SeriesDocument document(std::make_unique<SeriesStore>(through));
        QStringList refusals;
        connect(&document, &SeriesDocument::refused, this, [&](const QString &message) { refusals << message; });
        document.recordEgg(series, egg(QStringLiteral("62")));
        document.undo();
        QCOMPARE(lineOf(proxy), QByteArray("lost\n"));
        QCOMPARE(refusals, QStringList{});
        QVERIFY(document.undoStack().canRedo());
        QCOMPARE(SeriesStore(direct).eggs(series), QList<EggRecord>{});
        document.redo(); // the connection made again serves the next step
        QCOMPARE(refusals, QStringList{});
        QCOMPARE(SeriesStore(direct).eggs(series).size(), 1);
    }
    proxy.kill();
    proxy.waitForFinished();
}

QTEST_MAIN(TestStoreEdges)
#include "tst_storeedges.moc"
