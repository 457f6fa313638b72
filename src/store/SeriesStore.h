#pragma once

// The series of eggs, stored for good: one SQLite file, or one database on
// a PostgreSQL server that many benches share (a postgresql:// address, see
// ServerAddress.h), through Qt SQL, one named connection per open store.
// Both run the same statements; what differs is each engine's own
// (StoreEngine.h): the tables' definitions, opening, how a write begins,
// the reasons of errors, and how others' changes are noticed.
//
// Measurements are kept as the texts typed; every HU is computed from them
// when needed (eggs/Evaluation.h), never stored. Every change is one
// transaction, committed before the call returns, together with its rows
// in the history, which is only ever appended to. The database runs in WAL
// mode with full synchronisation, so that nothing confirmed is lost to a
// crash or a power cut.
//
// Ids of series and eggs are never handed out twice. Besides its id, every
// series and egg has an identity (a UUID) made once where it was recorded,
// which copies, exports and imports keep: that, never the head, tells a
// series copied before from a new one. Every change of an egg
// or a head names the series and the values it expects to find: when
// another program (or a step of an undo stack that no longer fits) meets
// something else, nothing is changed and EStoreConflict says so.
//
// A file is recognised and checked whole before anything in it is changed:
// a newer, foreign or damaged one is refused. Creating and upgrading are
// decided under the write lock, so that two programs opening one file at
// once agree; an upgrade first backs the file up beside itself, never over
// an earlier backup, with the file's own mode. A file that cannot be
// written, or is opened only to read, is opened read-only, and nothing is
// made beside it: without another program's log index it is read as it
// stands (immutable).
//
// On a server, a commit whose answer is lost is asked after by its
// transaction before it is said to have failed: made once, and said so.
// Writers take turns as on a file (write()), so that two
// benches recording into one series never give one number to two eggs; the
// history names the server's user. Its tables are made under the same turn,
// and a database with tables of others is refused untouched.
//
// Every failure throws EHaughError with a message that says what failed and
// why: a locked, read-only, damaged or full database, a refused login.

#include "HaughError.h"
#include "eggs/Eggs.h"
#include "eggs/History.h"
#include "flock/Flock.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <utility>

class QSqlDatabase;
class QSqlQuery;
class StoreEngine;

// What a store and its engine (StoreEngine.h) know of the open database.
struct StoreState {
    QString location;   // as given: opens it again
    QString path;       // to show: the file, or host[:port]/database
    QString connection; // Qt's name of the store's connection
    QString user;       // whom the history names
    bool readOnly = false;
    QString readOnlyReason;
    bool hasUid = true; // false for a file of schema 3 only read
    // false for an older file only read: no summaries, curves or flocks' curves
    bool hasSummaries = true;
    bool hasEquipment = true;
    // The summaries are behind the eggs (another program changed them) and
    // could not be mended: they are counted from the eggs meanwhile.
    bool summariesStale = false;
    bool summariesKept() const { return hasSummaries && !summariesStale; }
    QString backup;     // made before an upgrade on opening
    bool checkPending = false; // a whole-file check still to be made

    QSqlDatabase db() const;
};

// What was to be changed is not as expected: changed or deleted meanwhile.
class EStoreConflict : public EHaughError {
public:
    using EHaughError::EHaughError;
};

// A Kennung that another egg of the series has, the egg `holder` (its Nr).
class EIdentTaken : public EStoreConflict {
public:
    EIdentTaken(const QString &ident, int holder);
};

class SeriesStore {
public:
    static constexpr int SchemaVersion = 6;

    enum class Missing { Create, Refuse };
    // What the opener does with it. Whoever only reads never changes the
    // file or anything beside it: an older one is read as it is (schema 3)
    // or refused with the way to upgrade it, and no log is made.
    enum class Access { Change, Read };
    // When the whole file is checked: before the constructor returns, or,
    // for a file already at the present schema, meanwhile on a connection
    // of its own, so that a window shows at once. The first change waits
    // for that check; checkResult() tells what it found.
    enum class Check { First, Meanwhile };
    // Opens the database at path, or creates it there when it is missing
    // and `missing` allows; a missing folder is never made, for a mistyped
    // folder would hide the series where nobody looks. Throws EHaughError.
    explicit SeriesStore(const QString &path, Missing missing = Missing::Create, Check check = Check::First,
                         Access access = Access::Change);
    ~SeriesStore();
    SeriesStore(const SeriesStore &) = delete;
    SeriesStore &operator=(const SeriesStore &) = delete;

    // The file, or for a server host[:port]/database, to show.
    const QString &where() const noexcept { return m_state.path; }
    // Whether `location` (a file or a server's address) is this database.
    bool isAt(const QString &location) const;
    // What opens it again: the file or the server's address as given.
    const QString &location() const noexcept { return m_state.location; }
    bool isServer() const noexcept;
    // Opened read-only: only to read, or the file or its folder cannot be
    // written.
    bool isReadOnly() const noexcept { return m_state.readOnly; }
    // Whether the server's connection is lost (libpq's own status): the
    // next use makes it again, or says the server is out of reach.
    bool isConnectionLost() const;
    // The copy made before an upgrade on opening; empty when there was none.
    const QString &backup() const noexcept { return m_state.backup; }
    // Why it is read-only, for the status line.
    const QString &readOnlyReason() const noexcept { return m_state.readOnlyReason; }
    // Begins the check made meanwhile, if it is still to be made.
    void beginCheck();
    // What the check made meanwhile found wrong with the file, once it has
    // finished (empty: nothing); nothing while it is still to be made or
    // runs. A damaged file is then read-only.
    std::optional<QString> checkResult();
    // Waits for that check; throws EHaughError when the file is damaged.
    // What is reported or exported from the file asks this first.
    void requireSound();

    // The series, newest first (by date, then by creation), with their
    // counts and means.
    QList<SeriesSummary> listSeries() const;
    // The same without the counts and means, which take reading every egg.
    QList<SeriesSummary> listSeriesHeads() const;
    // What reads every series' count and mean (by id; series without eggs
    // are missing), and the alarm of each sample of a flock by `limits`, on
    // a connection of its own, so that it may run on another thread.
    // Throws EHaughError.
    std::function<QHash<qint64, SeriesSummary>()> countingElsewhere(const AlarmLimits &limits = {}) const;
    // The count and mean of one series, after its eggs changed.
    SeriesSummary summaryOf(qint64 series) const;
    // The series of that exact name, newest first: more than one when the
    // name alone does not say which.
    QList<qint64> seriesNamed(const QString &name) const;
    bool hasSeries(qint64 series) const;

    // The flocks: every "Herde/Stall" that series have, the same flock
    // compared as FlockKey() does.
    QList<FlockSummary> listFlocks() const;
    // The samples of a flock, as their series' statistics show them
    // (unsorted); none for an unknown flock.
    QList<FlockSample> flockSamples(const QString &flock) const;
    // Every flock's samples, by FlockKey().
    QHash<QString, QList<FlockSample>> allFlocks() const;

    // The target curves, by name (sorted), and one of them.
    // The lab's head kept in the database, for every bench of a server
    // alike; empty in an older one only read.
    LabHead labHead() const;
    void setLabHead(const LabHead &lab);

    QStringList curveNames() const;
    std::optional<TargetCurve> curve(const QString &name) const;
    // Stores a valid curve under its name; one of that name is replaced
    // only when `replace` (else EStoreConflict), and, given what it was
    // read as, only when it is still that. False when it was stored so
    // already.
    bool saveCurve(const TargetCurve &curve, bool replace, const TargetCurve *expected = nullptr);
    void deleteCurve(const QString &name);
    // The curve a flock follows: empty for none. The flock keeps the name
    // even when the curve is deleted.
    QString curveOfFlock(const QString &flock) const;
    void setCurveOfFlock(const QString &flock, const QString &curve);
    // Counts every series' summary again from its eggs, as when the
    // database is upgraded: after eggs came in past the program.
    void recountSummaries();
    // Every sample with an alarm, each flock against the curve it follows,
    // by its series, said as the status line says it; read on a connection
    // of its own so that it may run on another thread. Throws EHaughError.
    std::function<QHash<qint64, QString>()> alarmsElsewhere(const AlarmLimits &limits) const;

    SeriesHead head(qint64 series) const;
    QList<EggRecord> eggs(qint64 series) const;

    // The changes. `step` says those made by undoing or redoing a step.
    qint64 createSeries(const SeriesHead &head);
    // Changes the head from `expected` to `head`.
    void updateHead(qint64 series, const SeriesHead &expected, const SeriesHead &head, HistoryStep step = HistoryStep::Done);
    // Deletes a series whose head and eggs are as expected, keeping all of
    // it in the history.
    void deleteSeries(qint64 series, const SeriesHead &expectedHead, const QList<EggRecord> &expectedEggs,
                      HistoryStep step = HistoryStep::Done);
    // Stores a new egg (its id, time and, when 0, its position are
    // assigned), or puts back one deleted before, with its id. A new egg
    // given its time of recording is stored once: sent again with the same
    // time and texts, the one stored is returned.
    EggRecord addEgg(qint64 series, EggRecord egg, HistoryStep step = HistoryStep::Done);
    // The same for several eggs, all or none.
    QList<EggRecord> addEggs(qint64 series, const QList<EggRecord> &eggs, HistoryStep step = HistoryStep::Done);
    // A new egg, as addEgg, whose Kennung (when it has one) no other egg of
    // the series has: decided under the write lock with the storing, so that
    // two benches never give one Kennung twice. Throws EIdentTaken.
    EggRecord addEggWithOwnIdent(qint64 series, const EggRecord &egg);
    // Changes an egg of the series from `expected` to `egg`.
    void updateEgg(qint64 series, const EggRecord &expected, const EggRecord &egg, HistoryStep step = HistoryStep::Done);
    // Deletes an egg of the series that is still `expected`.
    void deleteEgg(qint64 series, const EggRecord &expected, HistoryStep step = HistoryStep::Done);
    // Deletes several eggs of the series, all or none.
    void deleteEggs(qint64 series, const QList<EggRecord> &expected, HistoryStep step = HistoryStep::Done);
    // A new series with its eggs, in one transaction; with an id (and eggs
    // with theirs), the same series put back. Returns the series' id.
    qint64 importSeries(const SeriesHead &head, const QList<EggRecord> &eggs, qint64 id = 0, HistoryStep step = HistoryStep::Done);
    // A series of another store copied in, in one transaction: into its
    // twin here (not in `taken`: the series of the same identity, or for
    // copies made before identities, the one holding some of its eggs, or
    // of the same head where one side has none), adding the eggs it lacks,
    // or as a new series. A head field filled only there is filled here;
    // where both sides differ, this store's value stays and the difference
    // is told, as for an egg changed on either side.
    struct CopiedIn {
        qint64 series = 0;
        bool created = false;
        int added = 0;
        int present = 0;
        QStringList differences; // "Messreihe „Stall 3“: Prüfer auf dem Ziel „Weber“, hier „Meier“ – …"
    };
    CopiedIn copySeriesIn(const SeriesHead &head, const QList<EggRecord> &eggs, const QSet<qint64> &taken);

    // The history, oldest first: of one series and its eggs, or of all.
    QList<HistoryEntry> history(qint64 series) const;
    QList<HistoryEntry> wholeHistory() const;
    // The whole history up to the row `upTo` (lastHistoryId() when it was
    // opened, so that what others add meanwhile moves no row), a page at a
    // time, newest first, for a view that reads only the rows it shows.
    qint64 historyCount(qint64 upTo) const;
    QList<HistoryEntry> historyPage(qint64 upTo, qint64 offset, int count) const;
    // Each series' name: as it is now, or, for one deleted, as the history
    // last names it.
    QHash<qint64, QString> seriesNames(const QSet<qint64> &series) const;
    // The last deletion of a series, as kept in the history: its head, and
    // its eggs as they were.
    struct DeletedSeries {
        SeriesHead head;
        QList<EggRecord> eggs;
    };
    DeletedSeries deletedSeries(qint64 series) const;
    // The egg as it was when it was last deleted.
    EggRecord deletedEgg(qint64 egg) const;

    // Whether another program has committed anything since the last call;
    // cheap enough to ask every second.
    bool changedElsewhere() const;
    // On a server, every change is announced to the others when it is
    // committed. From now on, `told` hears of other programs' changes (the
    // series they concern) as the event loop delivers them; its own are not
    // told. False when nothing will be told (a file, or a server that
    // refused to listen): then only asking changedElsewhere() sees them.
    bool onChangesElsewhere(std::function<void(const QSet<qint64> &series)> told);
    // The newest history row; the series with rows after `since`, which
    // moves on to the newest row read.
    qint64 lastHistoryId() const;
    QSet<qint64> seriesChangedSince(qint64 &since) const;

    // The default database in the user's data folder.
    static QString defaultPath();
    // The same, its folder made when missing: that folder is the program's
    // own and is missing until the first series. A folder the user names is
    // never made. Throws EHaughError naming the folder and the reason.
    static QString defaultPathWithFolder();
    // Who changes things in a file, as the history names them: the login name.
    static QString userName();
    // Who the history names for this store's changes: the login name, or on
    // a server the database user.
    const QString &historyUser() const noexcept { return m_state.user; }

private:
    // Runs `work` as one transaction under the writers' turn, committed
    // before it returns; throws EHaughError or EStoreConflict.
    void writeTurn(const QString &what, const std::function<void(QSqlQuery &)> &work);
    template <typename Work>
    auto write(const QString &what, Work work)
    {
        decltype(work(std::declval<QSqlQuery &>())) result{};
        writeTurn(what, [&](QSqlQuery &query) { result = work(query); });
        return result;
    }
    qint64 twinOf(QSqlQuery &query, const SeriesHead &head, const QList<EggRecord> &eggs, const QSet<qint64> &taken);
    // The head of a copy into its twin: what only the copy filled in goes
    // over; where both differ, the twin's stays and the difference is told.
    void copyHeadIn(QSqlQuery &query, const SeriesHead &head, const QString &where, CopiedIn &copied);
    QString eggColumns() const;
    QString summaryColumns(const QString &columns) const; // as the engine reads them exactly
    static QHash<qint64, SeriesSummary> readCounts(QSqlQuery &query, bool kept, const QString &eggColumns,
                                                   const QString &headColumns, const QString &path);
    // How samples are read, on any connection of this database.
    struct SampleReading {
        bool kept;   // the summaries, or else every egg
        bool curves; // the database keeps curves
        QString heads;
        QString eggColumns;
        QString headColumns;
        QString curveName;
        QString path;
    };
    SampleReading sampleReading() const;
    static QList<FlockSample> readSamples(QSqlQuery &query, const SampleReading &how, const QString &flockKey);
    static QHash<qint64, FlockRow> readAlarms(QSqlQuery &query, const SampleReading &how, const AlarmLimits &limits);
    QList<FlockSample> samplesWhere(const QString &flockKey) const; // null: all
    static void sortFlocks(QList<FlockSummary> &flocks);
    // The kept summaries of the series the write changed, in its transaction.
    void refreshSummaries(QSqlQuery &query);
    QString freeUid(QSqlQuery &query, const QString &table, const QString &wanted);
    void refuseControlCharacters(const QVariantMap &fields) const;
    void refuseNumber(int position) const;
    qint64 insertSeries(QSqlQuery &query, const SeriesHead &head, qint64 id);
    qint64 insertSeriesWithEggs(QSqlQuery &query, const SeriesHead &head, const QList<EggRecord> &eggs, qint64 id,
                                HistoryStep step);
    EggRecord insertEgg(QSqlQuery &query, qint64 series, EggRecord egg, HistoryStep step);
    QList<EggRecord> insertEggs(QSqlQuery &query, qint64 series, const QList<EggRecord> &eggs, HistoryStep step,
                                bool ownIdent);
    // Appends the change's row to the history, in the change's transaction.
    void appendHistory(QSqlQuery &query, qint64 series, qint64 egg, HistoryEntry::Action action, HistoryStep step,
              const QVariantMap &before, const QVariantMap &after);
    QList<HistoryEntry> readHistory(const QString &where, const QVariantList &values,
                                    const QString &order = QStringLiteral("ORDER BY id")) const;
    void awaitCheck();

    StoreState m_state;
    std::unique_ptr<StoreEngine> m_engine;
    std::future<QString> m_verdict; // of the check made meanwhile
    QString m_damage;
    qint64 m_pendingOwnRows = 0; // of the write not yet committed
    QSet<qint64> m_pendingSeries; // changed by the write not yet committed
};
