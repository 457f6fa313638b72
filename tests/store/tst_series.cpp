// The series store on a real SQLite file, the document's undo stack, the
// files in and out, and the report: what a lab's data goes through.

#include "HaughError.h"
#include "LockedDatabase.h"
#include "PrintedPages.h"
#include "SeriesDocument.h"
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

#include <unistd.h>

namespace {

// Runs SQL on the file through a connection of its own.
void sql(const QString &path, const QStringList &statements)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        for (const QString &statement : statements)
            QVERIFY2(query.exec(statement), qPrintable(statement));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
}

SeriesHead headNamed(const QString &name)
{
    SeriesHead head;
    head.name = name;
    head.date = QDate(2026, 12, 1);
    return head;
}

QString failureOf(const std::function<void()> &work)
{
    try {
        work();
    } catch (const EHaughError &failure) {
        return failure.message();
    }
    return {};
}

} // namespace

class TestSeries : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { SetDecimalSymbol(QStringLiteral(",")); }
    void storedForGoodAsTyped();
    void olderFileIsBackedUpAndUpgraded();
    void newerOrDamagedFileIsRefused();
    void lockedDatabaseSaysSoAndLosesNothing();
    void readOnlyDatabaseIsReadOnly();
    void undoAndRedoEveryEdit();
    void redoneImportKeepsLaterSteps();
    void refusedUndoDropsTheStep();
};

void TestSeries::storedForGoodAsTyped()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m.sqlite"));
    qint64 series = 0;
    {
        SeriesStore store(path);
        series = store.createSeries(headNamed(QStringLiteral("Stall 3")));
        store.addEgg(series, EggRecord{0, 0, QStringLiteral("A1"), QStringLiteral("62.750"), QStringLiteral("7,5"), {}, {}});
    }
    SeriesStore again(path);
    const QList<EggRecord> eggs = again.eggs(series);
    QCOMPARE(eggs.size(), 1);
    QCOMPARE(eggs[0].weight, QStringLiteral("62.750")); // as typed, not normalised
    QCOMPARE(eggs[0].position, 1);
    const QList<SeriesSummary> list = again.listSeries();
    QCOMPARE(list.size(), 1);
    QCOMPARE(list[0].count, 1);
    QCOMPARE(FormatTwoDecimals(*list[0].mean, DecimalChar()), QStringLiteral("85,96"));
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
    SeriesStore store(path);
    QCOMPARE(store.head(1).limitAA, QStringLiteral("72"));
    QCOMPARE(store.eggs(1).size(), 1);
    QVERIFY(QFile::exists(path + QStringLiteral(".schema1.bak")));
    store.updateHead(1, SeriesHead{QStringLiteral("Alt"), QDate(2025, 5, 1), {}, {}, {}, {}, QStringLiteral("70"),
                                   QStringLiteral("55")});
    QCOMPARE(store.head(1).limits(), (GradeLimits{70, 55}));
}

void TestSeries::newerOrDamagedFileIsRefused()
{
    QTemporaryDir dir;
    const QString newer = dir.filePath(QStringLiteral("neu.sqlite"));
    sql(newer, {QStringLiteral("CREATE TABLE x (a)"), QStringLiteral("PRAGMA user_version = 9")});
    QVERIFY(failureOf([&] { SeriesStore store(newer); }).contains(QStringLiteral("neueren Version")));

    const QString damaged = dir.filePath(QStringLiteral("kaputt.sqlite"));
    QFile file(damaged);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    const QString message = failureOf([&] { SeriesStore store(damaged); });
    QVERIFY2(message.contains(QStringLiteral("beschädigt")), qPrintable(message));
}

void TestSeries::lockedDatabaseSaysSoAndLosesNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m.sqlite"));
    SeriesStore store(path);
    const qint64 series = store.createSeries(headNamed(QStringLiteral("Gesperrt")));
    store.addEgg(series, EggRecord{0, 0, QStringLiteral("1"), QStringLiteral("60"), QStringLiteral("6"), {}, {}});
    whileLocked(path, [&] {
        const QString message = failureOf([&] {
            store.addEgg(series, EggRecord{0, 0, QStringLiteral("2"), QStringLiteral("61"), QStringLiteral("6"), {}, {}});
        });
        QVERIFY2(message.contains(QStringLiteral("gesperrt")), qPrintable(message));
    });
    QCOMPARE(store.eggs(series).size(), 1); // the first egg is there, and only it
    store.addEgg(series, EggRecord{0, 0, QStringLiteral("2"), QStringLiteral("61"), QStringLiteral("6"), {}, {}});
    QCOMPARE(store.eggs(series).size(), 2);
}

void TestSeries::readOnlyDatabaseIsReadOnly()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m.sqlite"));
    {
        SeriesStore store(path);
        const qint64 series = store.createSeries(headNamed(QStringLiteral("Nur lesen")));
        store.addEgg(series, EggRecord{0, 0, QStringLiteral("1"), QStringLiteral("60"), QStringLiteral("6"), {}, {}});
    }
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                  QFileDevice::ExeOther));
    // root writes anywhere: the program runs as nobody then.
    QProcess process;
    QStringList arguments{"--database", path, "--series-import", QStringLiteral(HAUGH_FIXTURES "/herde7.csv")};
    QString program = QStringLiteral(HAUGH_PROGRAM);
    if (::geteuid() == 0) {
        arguments = QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", program} + arguments;
        program = QStringLiteral("setpriv");
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
    environment.insert(QStringLiteral("HOME"), dir.path());
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    QVERIFY(process.waitForFinished(60000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitCode(), 1);
    QVERIFY2(err.contains(QStringLiteral("nur lesbar")), qPrintable(err));

    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    SeriesStore store(path);
    QCOMPARE(store.listSeries().size(), 1); // nothing lost, nothing added
}

void TestSeries::undoAndRedoEveryEdit()
{
    QTemporaryDir dir;
    SeriesDocument document(std::make_unique<SeriesStore>(dir.filePath(QStringLiteral("m.sqlite"))));
    SeriesStore &store = document.store();
    const qint64 series = document.createSeries(headNamed(QStringLiteral("Undo")));
    const auto weights = [&] {
        QStringList texts;
        for (const EggRecord &egg : store.eggs(series))
            texts << egg.weight;
        return texts;
    };
    EggRecord recorded[3];
    for (int i = 0; i < 3; ++i)
        recorded[i] = document.recordEgg(series, EggRecord{0, 0, QString::number(i + 1), QString::number(60 + i),
                                                           QStringLiteral("7"), {}, {}});
    QUndoStack &undo = document.undoStack();
    QCOMPARE(undo.count(), 3);
    undo.undo();
    QCOMPARE(weights(), (QStringList{"60", "61"}));
    undo.redo();
    QCOMPARE(weights(), (QStringList{"60", "61", "62"}));

    EggRecord edited = recorded[1];
    edited.weight = QStringLiteral("65,5");
    document.editEgg(series, recorded[1], edited);
    QCOMPARE(weights(), (QStringList{"60", "65,5", "62"}));
    undo.undo();
    QCOMPARE(weights(), (QStringList{"60", "61", "62"}));
    undo.redo();

    document.deleteEgg(series, edited);
    QCOMPARE(weights(), (QStringList{"60", "62"}));
    undo.undo(); // back with its id and place
    QCOMPARE(store.eggs(series)[1], edited);

    const qint64 imported = document.importEggs(headNamed(QStringLiteral("Eingelesen")),
                                                {EggRecord{0, 1, {}, QStringLiteral("60"), QStringLiteral("6"), {}, {}},
                                                 EggRecord{0, 2, {}, QStringLiteral("61"), QStringLiteral("6"), {}, {}}});
    QCOMPARE(store.eggs(imported).size(), 2);
    QCOMPARE(store.listSeries().size(), 2);
    undo.undo(); // one import is one step
    QCOMPARE(store.listSeries().size(), 1);
}

void TestSeries::redoneImportKeepsLaterSteps()
{
    QTemporaryDir dir;
    SeriesDocument document(std::make_unique<SeriesStore>(dir.filePath(QStringLiteral("m.sqlite"))));
    const qint64 series = document.importEggs(headNamed(QStringLiteral("Import")),
                                              {EggRecord{0, 1, {}, QStringLiteral("60"), QStringLiteral("6"), {}, {}}});
    document.recordEgg(series, EggRecord{0, 0, {}, QStringLiteral("61"), QStringLiteral("6"), {}, {}});
    const QList<EggRecord> before = document.store().eggs(series);
    QUndoStack &undo = document.undoStack();
    undo.undo();
    undo.undo();
    QVERIFY(document.store().listSeries().isEmpty());
    undo.redo();
    undo.redo(); // the recorded egg finds its series again
    QCOMPARE(document.store().eggs(series), before);
}

void TestSeries::refusedUndoDropsTheStep()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m.sqlite"));
    SeriesDocument document(std::make_unique<SeriesStore>(path));
    const qint64 series = document.createSeries(headNamed(QStringLiteral("Sperre")));
    document.recordEgg(series, EggRecord{0, 0, {}, QStringLiteral("60"), QStringLiteral("6"), {}, {}});
    QStringList failures;
    connect(&document, &SeriesDocument::failed, this, [&failures](const QString &message) { failures << message; });
    whileLocked(path, [&] { document.undoStack().undo(); });
    QCOMPARE(failures.size(), 1);
    QVERIFY2(failures[0].contains(QStringLiteral("gesperrt")), qPrintable(failures[0]));
    // The egg is still stored, and no step is left that disagrees with it.
    QCOMPARE(document.store().eggs(series).size(), 1);
    QCOMPARE(document.undoStack().count(), 0);
}

QTEST_MAIN(TestSeries)
#include "tst_series.moc"
