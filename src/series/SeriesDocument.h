#pragma once

// One open database of series, as the window edits it: the store, its own
// undo stack, and signals that say precisely what changed.
//
// Every edit is a command behind a free-standing call (recordEgg, editEgg,
// deleteEgg, importEggs): the call performs it once, storing it at once,
// and only then pushes it, so that a failing store refuses the edit and no
// exception passes through the undo stack. Undo and redo store again; a
// failure there is reported through failed(), and the stack drops that step.
//
// eggsChanged says that the eggs of one series changed (and so its count and
// mean); seriesListChanged that series came or went or their heads changed.

#include "SeriesStore.h"

#include <QObject>
#include <QUndoStack>

#include <memory>

class SeriesDocument : public QObject {
    Q_OBJECT
public:
    explicit SeriesDocument(std::unique_ptr<SeriesStore> store, QObject *parent = nullptr);
    ~SeriesDocument() override;

    SeriesStore &store() noexcept { return *m_store; }
    QUndoStack &undoStack() noexcept { return m_undo; }

    // The edits, each one undo step. Throw EHaughError when the store fails.
    EggRecord recordEgg(qint64 series, const EggRecord &egg);
    void editEgg(qint64 series, const EggRecord &before, const EggRecord &after);
    void deleteEgg(qint64 series, const EggRecord &egg);
    qint64 importEggs(const SeriesHead &head, const QList<EggRecord> &eggs);

    // Not undoable: the head of a series and new series.
    qint64 createSeries(const SeriesHead &head);
    void updateHead(qint64 series, const SeriesHead &head);

signals:
    void eggsChanged(qint64 series);
    void seriesListChanged();
    void failed(const QString &message);

private:
    friend class SeriesCommand;
    std::unique_ptr<SeriesStore> m_store;
    QUndoStack m_undo;
};
