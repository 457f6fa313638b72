// Flocks over their life in the store, on a real SQLite file and a real
// PostgreSQL server: the flocks and their samples as each series' own
// statistics show them, through every change; target curves and the curve
// a flock follows, with their history; the kept summaries when another
// program changed the eggs under them; and the flock commands.

#include "HaughError.h"
#include "HaughProgram.h"
#include "SeriesStore.h"
#include "StoreEngines.h"
#include "eggs/Evaluation.h"
#include "numbers/DecimalText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using StoreEngines::freshDatabase;
using StoreEngines::RawConnection;

namespace {

// Builds the head of a sample: its age stays text as typed, for example "40,5", and its date lies
// `day` days after one fixed first day, so a larger `day` makes a later sample.
SeriesHead head(const QString &name, const QString &flock, const QString &age, int day)
{
    SeriesHead head;
    head.name = name;
    head.flock = flock;
    head.ageWeeks = age;
    head.date = QDate(2026, 3, 1).addDays(day);
    return head;
}

// An egg with only a weight and a height; every other field is left zero or empty.
EggRecord egg(const QString &weight, const QString &height)
{
    return EggRecord{0, 0, {}, weight, height, {}, {}, {}};
}

// Heights are kept as given, decimal comma and all, while weights cycle through 55 to 66: the
// first egg weighs 55 and the third 57. The thirteenth starts again at 55 because `i % 12` wraps.
QList<EggRecord> eggs(std::initializer_list<const char *> heights)
{
    QList<EggRecord> list;
    int i = 0;
    for (const char *height : heights)
        list << egg(QString::number(55 + (i++ % 12)), QString::fromLatin1(height));
    return list;
}

// Figures are compared as text with two decimals, so a summary kept by the store and statistics
// counted here agree when they round alike.
QString two(Extended value)
{
    return FormatTwoDecimals(value, QStringLiteral(","));
}

// Every figure of every sample of the flock is what its series' own
// statistics show.
void requireSamplesAsTheirSeriesShow(const SeriesStore &store, const QString &flock)
{
    // Each sample is checked against its series as read back now, so a stale kept summary fails
    // the test.
    for (const FlockSample &sample : store.flockSamples(flock)) {
        const SeriesHead seriesHead = store.head(sample.series);
        // The series may spell the flock otherwise, as " stall 3 " or "STALL 3" do; only the keys
        // must be equal.
        QCOMPARE(FlockKey(seriesHead.flock), FlockKey(flock));
        // Each series is graded by its own limits, so a change of limits must show in its sample.
        const QList<EvaluatedEgg> evaluated = EvaluateEggs(store.eggs(sample.series), seriesHead.limits());
        const SampleStatistics statistics = StatisticsOf(evaluated, seriesHead.limits());
        QCOMPARE(sample.count, int(evaluated.size()));
        QCOMPARE(sample.validCount, int(statistics.count()));
        // A sample has a mean exactly when some egg counts in the statistics; without one, the
        // deviation and shares are not compared.
        QCOMPARE(sample.mean.has_value(), statistics.count() > 0);
        if (!sample.mean)
            continue;
        QCOMPARE(two(*sample.mean), two(statistics.mean()));
        QCOMPARE(two(sample.deviation), two(statistics.standardDeviation()));
        // The shares hold one figure for each grade, at the grade's number less one.
        for (const Grade grade : {Grade::AA, Grade::A, Grade::B})
            QCOMPARE(two(sample.shares[int(grade) - 1]), two(statistics.gradeShare(grade)));
        QCOMPARE(sample.limits, seriesHead.limits());
    }
}

// Runs the program with the system's temporary folder as its second argument.
// `readersCheckOnlyAChangedFile` passes its own folder instead, so that the records written there
// can be seen.
ProgramRun run(const QStringList &arguments)
{
    return RunHaugh(arguments, QDir::tempPath());
}

} // namespace

class TestFlocks : public QObject {
    Q_OBJECT
private slots:
    // The decimal comma and the server hold for every test below. A failure text from starting the
    // server fails the whole run.
    void initTestCase()
    {
        SetDecimalSymbol(QStringLiteral(","));
        const QString failure = StoreEngines::startServer();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
    void cleanupTestCase() { StoreEngines::stopServer(); }
    // Each engine row runs the same test once on SQLite and once on the server.
    void flocksFollowEveryChange_data() { StoreEngines::addEngineColumn(); }
    void flocksFollowEveryChange();
    void curvesAndTheirHistory_data() { StoreEngines::addEngineColumn(); }
    void curvesAndTheirHistory();
    void summariesLeftBehindByOthersAreNotShown_data() { StoreEngines::addEngineColumn(); }
    void summariesLeftBehindByOthersAreNotShown();
    void readersCheckOnlyAChangedFile();
    void summariesBehindALockedFileAreCounted();
    void copyTakesCurvesAlong();
    void flockCommands_data();
    void flockCommands();
    void flockReportHasItsPages();
};

void TestFlocks::flocksFollowEveryChange()
{
    QFETCH(QString, engine);
    QTemporaryDir dir;
    SeriesStore store(freshDatabase(engine, dir));
    // Three spellings of one flock, which must count as one flock of three samples.
    const qint64 young = store.importSeries(head("KW 20", "Stall 3", "20", 0), eggs({"8,1", "7,9", "8,4", "9"}));
    const qint64 middle = store.importSeries(head("KW 30", " stall 3 ", "30", 70), eggs({"7,1", "6,9", "x", "7,5"}));
    const qint64 old = store.importSeries(head("KW 40", "STALL 3", "40", 140), eggs({"5,1", "4,4", "6,1"}));
    store.importSeries(head("Anderer", "Stall 4", "22", 3), eggs({"8"}));
    // A series without a flock, and without eggs, makes no flock, so the list below has two.
    store.createSeries(head("Ohne Herde", "", "", 5));

    QList<FlockSummary> flocks = store.listFlocks();
    QCOMPARE(flocks.size(), 2);
    // Named as the sample at day 140 spells it, since that sample is the latest.
    QCOMPARE(flocks[0].flock, QStringLiteral("STALL 3")); // as its latest sample names it
    QCOMPARE(flocks[0].samples, 3);
    QCOMPARE(flocks[0].firstAge, QStringLiteral("20"));
    QCOMPARE(flocks[0].latestAge, QStringLiteral("40"));
    QCOMPARE(flocks[0].latestDate, QDate(2026, 3, 1).addDays(140));
    QCOMPARE(flocks[1].flock, QStringLiteral("Stall 4"));
    // Asked for in yet another spelling, it finds the same three samples.
    QCOMPARE(store.flockSamples(QStringLiteral("Stall 3")).size(), 3);
    requireSamplesAsTheirSeriesShow(store, QStringLiteral("Stall 3"));

    // Every kind of change: the samples follow in the change's transaction.
    const EggRecord added = store.addEgg(old, egg(QStringLiteral("60"), QStringLiteral("9,5")));
    requireSamplesAsTheirSeriesShow(store, QStringLiteral("Stall 3"));
    EggRecord changed = added;
    changed.height = QStringLiteral("3,0");
    store.updateEgg(old, added, changed);
    requireSamplesAsTheirSeriesShow(store, QStringLiteral("Stall 3"));
    store.deleteEgg(old, changed);
    requireSamplesAsTheirSeriesShow(store, QStringLiteral("Stall 3"));
    // Other limits grade the same eggs otherwise.
    SeriesHead stricter = store.head(young);
    stricter.limitAA = QStringLiteral("88");
    stricter.limitA = QStringLiteral("80");
    store.updateHead(young, store.head(young), stricter);
    requireSamplesAsTheirSeriesShow(store, QStringLiteral("Stall 3"));
    // A sample moved to another flock leaves this one.
    SeriesHead moved = store.head(middle);
    moved.flock = QStringLiteral("Stall 4");
    store.updateHead(middle, store.head(middle), moved);
    // Stall 4 now holds its own sample and the moved one, so two, asked for in lower case.
    QCOMPARE(store.flockSamples(QStringLiteral("Stall 3")).size(), 2);
    QCOMPARE(store.flockSamples(QStringLiteral("stall 4")).size(), 2);
    requireSamplesAsTheirSeriesShow(store, QStringLiteral("Stall 4"));
    store.deleteSeries(old, store.head(old), store.eggs(old));
    // Only the young sample is left in Stall 3. A flock nobody named gives an empty list, not an
    // error.
    QCOMPARE(store.flockSamples(QStringLiteral("Stall 3")).size(), 1);
    QVERIFY(store.flockSamples(QStringLiteral("Stall 9")).isEmpty());

    // The list of series reads the same counts and means.
    for (const SeriesSummary &series : store.listSeries()) {
        const SeriesSummary one = store.summaryOf(series.id);
        QCOMPARE(series.count, one.count);
        QCOMPARE(series.validCount, one.validCount);
        QCOMPARE(series.mean.has_value(), one.mean.has_value());
    }
}

void TestFlocks::curvesAndTheirHistory()
{
    QFETCH(QString, engine);
    QTemporaryDir dir;
    SeriesStore store(freshDatabase(engine, dir));
    store.importSeries(head("KW 20", "Stall 3", "20", 0), eggs({"8"}));
    // Points are pairs of age in weeks and HU, kept as text with decimal commas.
    const TargetCurve brown{QStringLiteral("Braun Boden"), {{"18", "92"}, {"40", "86,5"}, {"80", "74"}}};
    QVERIFY(store.saveCurve(brown, false));
    // Saving a curve stored so already reports that nothing changed, and writes no history.
    QVERIFY(!store.saveCurve(brown, false)); // stored so already: nothing to do
    TargetCurve steeper = brown;
    steeper.points[2].hu = QStringLiteral("70");
    // Other points under a taken name are refused unless replacing is asked, and the stored curve
    // stays as it was.
    QVERIFY_THROWS_EXCEPTION(EStoreConflict, store.saveCurve(steeper, false));
    QCOMPARE(store.curve(brown.name), brown);
    QVERIFY(store.saveCurve(steeper, true));
    QCOMPARE(store.curve(brown.name), steeper);
    // A curve without points is refused outright, replacing or not.
    QVERIFY_THROWS_EXCEPTION(EHaughError, store.saveCurve(TargetCurve{QStringLiteral("Leer"), {}}, false));
    QVERIFY(store.saveCurve(TargetCurve{QStringLiteral("Weiß Käfig"), {{"20", "90"}, {"70", "76"}}}, false));
    QCOMPARE(store.curveNames(), (QStringList{"Braun Boden", "Weiß Käfig"}));

    // Set with a leading space and in lower case, then read back in upper case: flock names match
    // by key.
    store.setCurveOfFlock(QStringLiteral(" stall 3"), brown.name);
    QCOMPARE(store.curveOfFlock(QStringLiteral("STALL 3")), brown.name);
    QVERIFY(store.curveOfFlock(QStringLiteral("Stall 4")).isEmpty());
    store.deleteCurve(QStringLiteral("Weiß Käfig"));
    QVERIFY(!store.curve(QStringLiteral("Weiß Käfig")));
    // Deleting a curve that is gone is a conflict, not a silent success.
    QVERIFY_THROWS_EXCEPTION(EStoreConflict, store.deleteCurve(QStringLiteral("Weiß Käfig")));

    // Every change of a curve is in the history, as a head's is.
    QStringList told;
    // History entries with series 0 belong to curves. Each becomes action, old name, ">", new name
    // and chosen curve. Choosing the flock's curve has no name on either side, so it reads
    // "Sollkurve der Herde gewählt >Braun Boden".
    for (const HistoryEntry &entry : store.wholeHistory()) {
        if (entry.series != 0)
            continue;
        told << HistoryActionText(entry.action) + u' ' + entry.before.value(QStringLiteral("Name")).toString() + u'>' +
                    entry.after.value(QStringLiteral("Name")).toString() +
                    entry.after.value(QStringLiteral("Sollkurve")).toString();
        QCOMPARE(entry.user, store.historyUser());
    }
    // Five entries: the refused saves and the unchanged save left none.
    QCOMPARE(told, (QStringList{"Sollkurve gespeichert >Braun Boden", "Sollkurve gespeichert Braun Boden>Braun Boden",
                                "Sollkurve gespeichert >Weiß Käfig", "Sollkurve der Herde gewählt >Braun Boden",
                                "Sollkurve gelöscht Weiß Käfig>"}));
    QList<HistoryEntry> curves;
    for (const HistoryEntry &entry : store.wholeHistory()) {
        if (entry.series == 0)
            curves << entry;
    }
    // The second curve entry is the replacement. Its points read as "age;HU", so the last point
    // goes from 80;74 to 80;70.
    const HistoryEntry replaced = curves[1];
    QVERIFY(replaced.before.value(QStringLiteral("Punkte")).toString().contains(QStringLiteral("80;74")));
    QVERIFY(replaced.after.value(QStringLiteral("Punkte")).toString().contains(QStringLiteral("80;70")));
}

void TestFlocks::summariesLeftBehindByOthersAreNotShown()
{
    // Another program (a lab's script, a database tool) changes an egg and
    // leaves the kept summary behind: no command shows the old mean.
    QFETCH(QString, engine);
    // Only a file can be changed behind the program's back in this test; the server row is
    // skipped.
    if (engine != QStringLiteral("sqlite"))
        QSKIP("a server's tables are changed by this program alone; its lab views read, they do not write");
    QTemporaryDir dir;
    const QString database = freshDatabase(engine, dir);
    {
        SeriesStore store(database);
        store.importSeries(head("KW 20", "Stall 3", "20", 0), eggs({"8", "8"}));
    }
    const ProgramRun before = run({"--database", database, "--series-list"});
    // The list shows the series with its two eggs before the change.
    QVERIFY2(before.out.contains(QStringLiteral(";2;")), qPrintable(before.out + before.err));
    {
        const RawConnection raw(database);
        // Changes the first egg's height outside the store, so the kept summary no longer fits the
        // eggs.
        QVERIFY(raw.run(QStringLiteral("UPDATE egg SET height = '4' WHERE position = 1")));
    }
    SeriesHead shown = head("KW 20", "Stall 3", "20", 0);
    // The expected mean comes from the eggs as they now are: weights 55 and 56, as `eggs` gives
    // them, and heights 4 and 8.
    const QList<EvaluatedEgg> changed = EvaluateEggs({egg("55", "4"), egg("56", "8")}, shown.limits());
    const QString mean = two(StatisticsOf(changed, shown.limits()).mean());
    // A second round shows that the figures stay right after a store opened to write has mended
    // the file.
    for (int round = 0; round < 2; ++round) {
        const ProgramRun list = run({"--database", database, "--series-list"});
        QVERIFY2(list.out.contains(u';' + mean), qPrintable(list.out + list.err + mean));
        const ProgramRun flock = run({"--database", database, "--herde", "Stall 3", "--csv", "-"});
        QVERIFY2(flock.out.contains(u';' + mean + u';'), qPrintable(flock.out + flock.err));
        // Opened to write, the file's summaries are mended; read again.
        SeriesStore mended(database);
        // The only series imported has id 1.
        QCOMPARE(two(*mended.summaryOf(1).mean), mean);
    }
}

void TestFlocks::readersCheckOnlyAChangedFile()
{
    // A file checked whole and sound, and not changed since, is not checked
    // again by a command that only reads; the record is the reader's own,
    // never beside the file. A series without an age is as sound as any.
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("m.sqlite"));
    {
        SeriesStore store(database);
        store.importSeries(head("Ohne Alter", "Stall 3", "", 0), eggs({"8", "7"}));
        store.importSeries(head("KW 30", "Stall 3", "30", 5), eggs({"6"}));
    }
    // The records lie under the folder given to the program as its second argument, not beside the
    // database.
    const QDir records(dir.filePath(QStringLiteral(".cache/haugh/geprueft")));
    const auto list = [&] { return RunHaugh({"--database", database, "--series-list"}, dir.path()); };
    QCOMPARE(list().exitCode, 0);
    // The first run meets a file written within the last two seconds, so it keeps no record.
    QVERIFY2(records.isEmpty(), "a file changed in the last 2 s is checked again next time");
    QTest::qWait(2100);
    // Taken after the wait and before the next run, so any write by the runs below would show.
    const QDateTime written = QFileInfo(database).lastModified();
    QCOMPARE(list().exitCode, 0);
    QCOMPARE(records.entryList(QDir::Files).size(), 1);
    // Nothing is left beside the file: no record and no other file named like it.
    QCOMPARE(QDir(dir.path()).entryList({"m.sqlite*"}, QDir::Files), QStringList{"m.sqlite"});
    // Opened to write, a sound file's summaries are left as they are.
    QCOMPARE(RunHaugh({"--database", database, "--series-upgrade"}, dir.path()).exitCode, 0);
    // The upgrade finds the file sound and leaves it unwritten, so its modification time stays.
    QCOMPARE(QFileInfo(database).lastModified(), written);
}

void TestFlocks::summariesBehindALockedFileAreCounted()
{
    // Summaries another program left behind, in a file another program
    // holds the write lock of: counted from the eggs, never called damage.
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("m.sqlite"));
    {
        SeriesStore store(database);
        store.importSeries(head("KW 20", "Stall 3", "20", 0), eggs({"8", "8"}));
    }
    // The raw connection stays open to the end, holding the lock taken below.
    const RawConnection raw(database);
    // Runs outside any transaction, so it is committed before the lock is taken.
    QVERIFY(raw.run(QStringLiteral("UPDATE egg SET height = '4' WHERE position = 1")));
    // Takes the write lock, so the store opened next cannot mend the summaries and must count from
    // the eggs.
    QVERIFY(raw.run(QStringLiteral("BEGIN IMMEDIATE")));
    const SeriesStore store(database, SeriesStore::Missing::Refuse, SeriesStore::Check::First);
    const SeriesHead shown = store.head(1);
    // The mean is counted from the eggs as the store reads them, with the changed height.
    const QString mean = two(StatisticsOf(EvaluateEggs(store.eggs(1), shown.limits()), shown.limits()).mean());
    QCOMPARE(two(*store.listSeries().first().mean), mean);
    QCOMPARE(two(*store.flockSamples(QStringLiteral("Stall 3")).first().mean), mean);
    // Ends the lock-holding transaction. It holds no change, because the update was committed
    // before it began.
    QVERIFY(raw.run(QStringLiteral("ROLLBACK")));
}

void TestFlocks::copyTakesCurvesAlong()
{
    QTemporaryDir dir;
    const QString from = dir.filePath(QStringLiteral("bank.sqlite"));
    const QString to = dir.filePath(QStringLiteral("labor.sqlite"));
    const TargetCurve brown{QStringLiteral("Braun"), {{"18", "92"}, {"80", "74"}}};
    {
        SeriesStore store(from);
        store.importSeries(head("KW 20", "Stall 3", "20", 0), eggs({"8"}));
        store.saveCurve(brown, false);
        store.setCurveOfFlock(QStringLiteral("Stall 3"), brown.name);
    }
    // The first copy brings the series, its egg, the curve and the flock's choice of curve.
    ProgramRun copied = run({"--database", from, "--copy-to", to});
    QCOMPARE(copied.exitCode, 0);
    QVERIFY2(copied.out.endsWith(QStringLiteral(": 1 Messreihen neu, 1 Eier neu, 0 Eier schon vorhanden, 1 Sollkurven neu\n")),
             qPrintable(copied.out));
    {
        SeriesStore store(to);
        QCOMPARE(store.curve(brown.name), brown);
        QCOMPARE(store.curveOfFlock(QStringLiteral("stall 3")), brown.name);
        TargetCurve flatter = brown;
        flatter.points.last().hu = QStringLiteral("78");
        // The target now has its own points for the same name.
        store.saveCurve(flatter, true);
    }
    // Where the target has its own, it stays, and the difference is told.
    copied = run({"--database", from, "--copy-to", to});
    QCOMPARE(copied.exitCode, 0);
    // The second copy still succeeds and tells the difference on standard error, keeping the
    // target's 78.
    QVERIFY2(copied.err.contains(QStringLiteral("Sollkurve „Braun“: auf dem Ziel mit anderen Punkten")), qPrintable(copied.err));
    QCOMPARE(SeriesStore(to).curve(brown.name)->points.last().hu, QStringLiteral("78"));
}

void TestFlocks::flockCommands_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("expected"); // in standard output, or else in standard error
    // Stall 3's latest age is "40,5" and its latest date is 80 days after the first, as set up in
    // `flockCommands`.
    QTest::newRow("the flocks") << QStringList{"--herden"} << 0
                                << "Herde/Stall;Proben;Erstes Alter (Wochen);Letztes Alter (Wochen);Letztes Datum\n"
                                   "Stall 3;3;20;40,5;2026-05-20\nStall 4;1;30;30;2026-03-04\n";
    // The flock is named with a leading space and in lower case, and still found. The row is
    // checked only up to the count.
    QTest::newRow("a flock without a curve")
        << QStringList{"--herde", " stall 4", "--csv", "-"} << 0
        << "Alter (Wochen);Datum;Messreihe;Anzahl;Mittelwert;Standardabweichung;AA (%);A (%);B (%)\n"
           "30;2026-03-04;KW 30;1;";
    // With its own curve, Stall 3's last sample, heights 5 and 5,5, is reported both below target
    // and dropping.
    QTest::newRow("its own curve, a drop") << QStringList{"--herde", "Stall 3", "--csv", "-"} << 0 << "unter Soll, Abfall\n";
    // Limits of 50 leave the last row's alarm column empty, so the output ends with ";\n".
    QTest::newRow("a wider limit") << QStringList{"--herde", "Stall 3", "--alarm-soll", "50", "--alarm-abfall", "50",
                                                  "--csv", "-"}
                                   << 0 << ";\n";
    QTest::newRow("a curve named") << QStringList{"--herde", "Stall 4", "--sollkurve", "Braun", "--csv", "-"} << 0
                                   << ";Sollwert;Abweichung;Alarm\n";
    QTest::newRow("unknown flock") << QStringList{"--herde", "Stall 9", "--csv", "-"} << 1 << "Keine Herde „Stall 9“";
    QTest::newRow("unknown curve") << QStringList{"--herde", "Stall 3", "--sollkurve", "Grün", "--csv", "-"} << 1
                                   << "Keine Sollkurve „Grün“";
    // Wrong usage ends with code 2; a flock or curve not found ends with code 1.
    QTest::newRow("no output") << QStringList{"--herde", "Stall 3"} << 2 << "--csv DATEI oder --pdf DATEI";
    QTest::newRow("a limit that is no number") << QStringList{"--herde", "Stall 3", "--alarm-abfall", "viel", "--csv", "-"}
                                               << 2 << "nicht „viel“";
    // "CURVE" and "BROKEN" stand for the curve files written in `flockCommands`.
    QTest::newRow("a curve name taken") << QStringList{"--sollkurve-import", "CURVE", "--name", "Braun"} << 1
                                        << "gibt es in";
    QTest::newRow("replaced") << QStringList{"--sollkurve-import", "CURVE", "--name", "Braun", "--ersetzen"} << 0 << "";
    // The broken file's second point goes back in age, from 18 to 10, and is named in the message.
    QTest::newRow("a broken curve") << QStringList{"--sollkurve-import", "BROKEN", "--name", "Neu"} << 1 << "Punkt 2";
    QTest::newRow("without a name") << QStringList{"--sollkurve-import", "CURVE"} << 2 << "--name NAME";
}

void TestFlocks::flockCommands()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("m.sqlite"));
    {
        // Three samples of Stall 3 with the curve Braun chosen for it, and one of Stall 4 without
        // a curve.
        SeriesStore store(database);
        store.importSeries(head("KW 20", "Stall 3", "20", 0), eggs({"8,5", "8,3"}));
        store.importSeries(head("KW 30", "Stall 3", "30", 35), eggs({"8", "8,2"}));
        store.importSeries(head("KW 40", "Stall 3", "40,5", 80), eggs({"5", "5,5"}));
        store.importSeries(head("KW 30", "Stall 4", "30", 3), eggs({"7"}));
        const TargetCurve curve{QStringLiteral("Braun"), {{"18", "92"}, {"60", "82"}}};
        store.saveCurve(curve, false);
        store.setCurveOfFlock(QStringLiteral("Stall 3"), curve.name);
    }
    QFile curve(dir.filePath(QStringLiteral("k.csv")));
    // The importable curve ends at 60 weeks with HU 80, not the stored 82, so replacing shows in
    // the last point.
    QVERIFY(curve.open(QIODevice::WriteOnly) && curve.write("Alter (Wochen);HU\n18;92\n60;80\n") > 0);
    curve.close();
    QFile broken(dir.filePath(QStringLiteral("b.csv")));
    QVERIFY(broken.open(QIODevice::WriteOnly) && broken.write("Alter (Wochen);HU\n18;92\n10;80\n") > 0);
    broken.close();
    arguments.replaceInStrings(QStringLiteral("CURVE"), curve.fileName());
    arguments.replaceInStrings(QStringLiteral("BROKEN"), broken.fileName());
    const ProgramRun answer = run(QStringList{"--database", database} + arguments);
    QCOMPARE(answer.exitCode, exitCode);
    // A successful run is checked on standard output and a failed one on standard error. An empty
    // expected text always matches.
    QVERIFY2((exitCode == 0 ? answer.out : answer.err).contains(expected), qPrintable(answer.out + answer.err));
    if (arguments.contains(QStringLiteral("--ersetzen"))) {
        const SeriesStore store(database);
        // After `--ersetzen` the stored Braun has the imported last point.
        QCOMPARE(store.curve(QStringLiteral("Braun"))->points.last().hu, QStringLiteral("80"));
    }
}

void TestFlocks::flockReportHasItsPages()
{
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("m.sqlite"));
    {
        SeriesStore store(database);
        // A flock sampled weekly for 80 weeks: the table runs over pages.
        for (int week = 18; week < 98; ++week)
            store.importSeries(head(QStringLiteral("KW %1").arg(week), "Stall 3", QString::number(week), week * 7),
                               eggs({"8", "7,5", "6,9"}));
        store.saveCurve(TargetCurve{QStringLiteral("Braun"), {{"18", "92"}, {"100", "72"}}}, false);
    }
    const QString pdf = dir.filePath(QStringLiteral("herde.pdf"));
    const ProgramRun answer = run({"--database", database, "--herde", "Stall 3", "--sollkurve", "Braun", "--pdf", pdf});
    QCOMPARE(answer.exitCode, 0);
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    // Counts page objects followed by a newline, a return or a space, so "/Type /Pages" is not
    // counted. Eighty rows fill three pages.
    QCOMPARE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 3);
}

// The flock commands run as separate programs, so this test needs no window.
QTEST_GUILESS_MAIN(TestFlocks)
#include "tst_flocks.moc"
