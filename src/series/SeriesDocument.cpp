/*
 * Keeps a series store and an undo stack in step. Each undoable edit first runs against the store,
 * then pushes a SeriesCommand holding closures for both directions, then emits the signal for what
 * changed. QUndoStack::push calls redo at once, and the command skips that first call because the
 * edit is already stored; later redos and undos call the store again. A store failure during undo
 * or redo marks the command obsolete and is reported through the document's failed signal instead
 * of being thrown. createSeries and updateHead write straight to the store and push nothing.
 */
#include "SeriesDocument.h"

#include "HaughError.h"

#include <QUndoCommand>

#include <functional>

// A stored change with its two directions. The first redo comes from the
// document's call, which has done it already.
class SeriesCommand : public QUndoCommand {
public:
    SeriesCommand(SeriesDocument &document, const QString &text, std::function<void()> forward,
                  std::function<void()> backward)
        : QUndoCommand(text), m_document(document), m_forward(std::move(forward)), m_backward(std::move(backward))
    {
    }

    void redo() override
    {
        // m_done starts true, so exchange returns true only on the first call, which is the push's
        // redo. That call does nothing, and every later redo runs forward.
        if (std::exchange(m_done, false))
            return;
        run(m_forward);
    }
    void undo() override { run(m_backward); }

private:
    void run(const std::function<void()> &step)
    {
        try {
            step();
        } catch (const EHaughError &failure) {
            // The store did not follow: the stack drops the step rather
            // than disagree with what is stored.
            setObsolete(true);
            emit m_document.failed(failure.message());
        }
    }

    SeriesDocument &m_document;
    std::function<void()> m_forward;
    std::function<void()> m_backward;
    bool m_done = true;
};

SeriesDocument::SeriesDocument(std::unique_ptr<SeriesStore> store, QObject *parent)
    : QObject(parent), m_store(std::move(store))
{
}

SeriesDocument::~SeriesDocument() = default;

EggRecord SeriesDocument::recordEgg(qint64 series, const EggRecord &egg)
{
    // The store comes first: if addEgg throws, nothing is pushed and the exception reaches the
    // caller. The closures capture the record the store returned, not the one passed in.
    const EggRecord stored = m_store->addEgg(series, egg);
    m_undo.push(new SeriesCommand(
        *this, tr("Ei %1 erfassen").arg(stored.position),
        [this, series, stored] {
            // Redo adds the returned record again and undo deletes it by stored.id, so both
            // directions rely on that id.
            m_store->addEgg(series, stored);
            emit eggsChanged(series);
        },
        [this, series, stored] {
            m_store->deleteEgg(stored.id);
            emit eggsChanged(series);
        }));
    emit eggsChanged(series);
    return stored;
}

void SeriesDocument::editEgg(qint64 series, const EggRecord &before, const EggRecord &after)
{
    // The update is stored before the push, so a failing update leaves the undo stack untouched.
    m_store->updateEgg(after);
    // apply makes a closure that writes one version of the egg: forward writes after, and backward
    // writes before, the fields as the caller had them.
    const auto apply = [this, series](const EggRecord &egg) {
        return [this, series, egg] {
            m_store->updateEgg(egg);
            emit eggsChanged(series);
        };
    };
    m_undo.push(new SeriesCommand(*this, tr("Ei %1 ändern").arg(after.position), apply(after), apply(before)));
    emit eggsChanged(series);
}

void SeriesDocument::deleteEgg(qint64 series, const EggRecord &egg)
{
    // Undo adds the egg back from this copy, taken before it is deleted.
    m_store->deleteEgg(egg.id);
    m_undo.push(new SeriesCommand(
        *this, tr("Ei %1 löschen").arg(egg.position),
        [this, series, egg] {
            m_store->deleteEgg(egg.id);
            emit eggsChanged(series);
        },
        [this, series, egg] {
            m_store->addEgg(series, egg);
            emit eggsChanged(series);
        }));
    emit eggsChanged(series);
}

qint64 SeriesDocument::importEggs(const SeriesHead &head, const QList<EggRecord> &eggs)
{
    const qint64 series = m_store->importSeries(head, eggs);
    // Put back with the same ids on redo, so that later steps still find them.
    const QList<EggRecord> stored = m_store->eggs(series);
    m_undo.push(new SeriesCommand(
        *this, tr("Messreihe %1 einlesen").arg(head.name),
        [this, head, stored, series] {
            m_store->importSeries(head, stored, series);
            emit seriesListChanged();
        },
        [this, series] {
            m_store->deleteSeries(series);
            emit seriesListChanged();
        }));
    emit seriesListChanged();
    return series;
}

qint64 SeriesDocument::createSeries(const SeriesHead &head)
{
    const qint64 series = m_store->createSeries(head);
    emit seriesListChanged();
    return series;
}

void SeriesDocument::updateHead(qint64 series, const SeriesHead &head)
{
    m_store->updateHead(series, head);
    emit seriesListChanged();
}
