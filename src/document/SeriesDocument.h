#pragma once

// One open database of series, as the window edits it: the store, its own
// undo stack, and signals that say precisely what changed.
//
// Every edit is a command behind a free-standing call (recordEgg, editEgg,
// deleteEgg, importEggs, updateHead, restore…): the call performs it once,
// storing it at once, and only then pushes it, so that a failing store
// refuses the edit and no exception passes through the undo stack.
//
// Undo and redo store again, each step expecting to find what it left. When
// the store refuses a step (locked, or changed by another program since),
// nothing is changed and the whole stack is cleared: an older step would
// otherwise be replayed against a state it never knew. refused() says so.
//
// The document also watches the database: what other programs store is
// reported by changedElsewhere(), from a file within a second or two, from
// a server as soon as it tells of it.
//
// eggsChanged says that the eggs of one series changed (and so its count and
// mean); seriesChanged that a series came or went or its head changed;
// stepShown that an undo or redo acted on a series, which the window shows.

#include "SeriesStore.h"

#include <QObject>
#include <QTimer>
#include <QUndoStack>

#include <memory>

class SeriesDocument : public QObject {
    Q_OBJECT
public:
    explicit SeriesDocument(std::unique_ptr<SeriesStore> store, QObject *parent = nullptr);
    ~SeriesDocument() override;

    SeriesStore &store() noexcept { return *m_store; }
    QUndoStack &undoStack() noexcept { return m_undo; }

    // What the windows read, from the store.
    SeriesHead head(qint64 series) const { return m_store->head(series); }
    QList<EggRecord> eggs(qint64 series) const { return m_store->eggs(series); }
    bool hasSeries(qint64 series) const { return m_store->hasSeries(series); }
    QList<HistoryEntry> history(qint64 series) const { return m_store->history(series); }
    // Throws EHaughError when the file is damaged: asked before anything
    // leaves it.
    void requireSound() const { m_store->requireSound(); }
    bool isReadOnly() const noexcept { return m_store->isReadOnly(); }
    const QString &readOnlyReason() const noexcept { return m_store->readOnlyReason(); }
    // Where a file dialog for another database opens: beside this file.
    QString folder() const;
    qint64 lastHistoryId() const { return m_store->lastHistoryId(); }
    qint64 historyCount(qint64 upTo) const { return m_store->historyCount(upTo); }
    QList<HistoryEntry> historyPage(qint64 upTo, qint64 offset, int count) const
    {
        return m_store->historyPage(upTo, offset, count);
    }
    QHash<qint64, QString> seriesNames(const QSet<qint64> &series) const { return m_store->seriesNames(series); }
    QList<SeriesSummary> listSeriesHeads() const { return m_store->listSeriesHeads(); }
    std::function<QHash<qint64, SeriesSummary>()> countingElsewhere(const AlarmLimits &limits) const
    {
        return m_store->countingElsewhere(limits);
    }
    std::function<QHash<qint64, QString>()> alarmsElsewhere(const AlarmLimits &limits) const
    {
        return m_store->alarmsElsewhere(limits);
    }
    SeriesSummary summaryOf(qint64 series) const { return m_store->summaryOf(series); }
    // The file, or host[:port]/database, to show; what opens it again.
    const QString &where() const noexcept { return m_store->where(); }
    const QString &location() const noexcept { return m_store->location(); }
    // Whether `path` (a file or a server's address) is the open database.
    bool isOpenAt(const QString &path) const { return m_store->isAt(path); }
    // Opens the database at `path` to show in a window: an existing one,
    // checked whole. Throws EHaughError.
    static std::unique_ptr<SeriesStore> openStore(const QString &path);

    // The edits, each one undo step. Throw EHaughError when the store fails.
    // With `ownIdent`, a Kennung another egg of the series has is refused
    // (EIdentTaken) under the store's write lock.
    EggRecord recordEgg(qint64 series, const EggRecord &egg, bool ownIdent = false);
    void editEgg(qint64 series, const EggRecord &before, const EggRecord &after);
    void deleteEgg(qint64 series, const EggRecord &egg);
    void deleteEggs(qint64 series, const QList<EggRecord> &eggs);
    // Deletes a series with its eggs; all of it stays in the history.
    void deleteSeries(qint64 series);
    qint64 importEggs(const SeriesHead &head, const QList<EggRecord> &eggs);
    // Changes the head from `before`, as the user saw it, to `after`; the
    // keystrokes of one field in a row are one step. Throws EStoreConflict
    // when the stored head is no longer `before`.
    void updateHead(qint64 series, const SeriesHead &before, const SeriesHead &after);
    // Puts back an egg or a series as the history kept it when deleted.
    void restoreEgg(qint64 series, qint64 egg);
    void restoreSeries(qint64 series);

    // Not undoable: a new, empty series.
    qint64 createSeries(const SeriesHead &head);

    // Undo and redo, clearing the stack when the store refuses the step.
    void undo();
    void redo();

    // Looks for other programs' changes now (the watch does every second;
    // on a server that tells of them, every few seconds).
    void checkForChanges();
    // Whether the last look failed: the store cannot be reached just now.
    // Known to be out of reach, or its connection just lost: faults then go
    // to the status line, not to boxes.
    bool isUnreachable() const { return !m_unreachable.isEmpty() || m_store->isConnectionLost(); }

    // Holds the check of the whole file back while a window opens, so that
    // it does not compete with showing it; it begins when let go.
    void holdCheck(bool hold);

signals:
    void eggsChanged(qint64 series);
    void seriesChanged(qint64 series);
    // An undo or redo acted on this series (and egg, or 0); `text` says
    // what: "Rückgängig: Ei 12 erfassen".
    void stepShown(qint64 series, qint64 egg, const QString &text);
    // A step was refused and the undo stack cleared; the message says why.
    void refused(const QString &message);
    // Other programs changed these series (or made or deleted them).
    void changedElsewhere(const QSet<qint64> &series);
    // Looking for their changes failed (a server gone, a file locked away),
    // and why; said once until it works again, which reachableAgain says.
    void unreachable(const QString &reason);
    void reachableAgain();
    // The check of the whole file, made once the window stood, found it
    // damaged: the store is now read-only, and nothing may be shown from it.
    void damaged(const QString &reason);

private:
    friend class SeriesStep;
    void stepRefused(const QString &message);
    // Pushes the step, done already, that put eggs in (present) or took
    // them out.
    void pushEggStep(const QString &text, qint64 series, const QList<EggRecord> &eggs, bool present);
    void clearAfterRefusal();
    // Reads which series others changed; `told` when the server said so.
    void lookForChanges(bool told);

    std::unique_ptr<SeriesStore> m_store;
    QUndoStack m_undo;
    QString m_refusal; // of the step just run, until the stack is cleared
    QTimer m_watch{this}; // a child, so that it can be found by its name
    QTimer m_told; // what the server told of, read once its burst is in
    qint64 m_seenHistory = 0;
    QTimer m_checkWatch;
    QString m_unreachable; // why the last look for changes failed
};
