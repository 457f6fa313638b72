#include "SeriesDocument.h"

#include "HaughError.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QUndoCommand>

#include <functional>

// A stored change with its two directions. The first redo comes from the
// document's call, which has done it already.
class SeriesStep : public QUndoCommand {
public:
    SeriesStep(SeriesDocument &document, const QString &text, qint64 series, qint64 egg,
                  std::function<void(HistoryStep)> forward, std::function<void(HistoryStep)> backward)
        : QUndoCommand(text), m_document(document), m_series(series), m_egg(egg), m_forward(std::move(forward)),
          m_backward(std::move(backward))
    {
    }

    void redo() override
    {
        if (std::exchange(m_done, false))
            return;
        run(m_forward, HistoryStep::Redone, QStringLiteral("Wiederholen"));
    }
    void undo() override { run(m_backward, HistoryStep::Undone, QStringLiteral("Rückgängig")); }

protected:
    // Nothing was changed; the steps around this one no longer fit what is
    // stored, so the document clears them all.
    void refuse(const QString &direction, const EHaughError &failure)
    {
        m_document.stepRefused(
            QStringLiteral("%1 nicht möglich: %2 – der Verlauf wurde geleert").arg(direction, failure.message()));
    }

    SeriesDocument &m_document;
    qint64 m_series;

private:
    void run(const std::function<void(HistoryStep)> &change, HistoryStep step, const QString &direction)
    {
        try {
            change(step);
            emit m_document.stepShown(m_series, m_egg, direction + QStringLiteral(": ") + text());
        } catch (const EHaughError &failure) {
            refuse(direction, failure);
        }
    }

    qint64 m_egg;
    std::function<void(HistoryStep)> m_forward;
    std::function<void(HistoryStep)> m_backward;
    bool m_done = true;
};

namespace {

// The head fields that differ, by name.
QStringList differingFields(const SeriesHead &before, const SeriesHead &after)
{
    QStringList fields;
    for (const FieldChange &change : ChangedFields(HistoryEntry{0, {}, {}, 1, 0, HistoryEntry::Action::HeadChanged,
                                                                HistoryStep::Done, HistoryFields(before), HistoryFields(after)}))
        fields << change.field;
    return fields;
}

// A change of a head: typing on in the same field is the same step.
class HeadStep : public SeriesStep {
public:
    HeadStep(SeriesDocument &document, qint64 series, const SeriesHead &before, const SeriesHead &after)
        : SeriesStep(document, textOf(before, after), series, 0, {}, {}), m_before(before), m_after(after)
    {
    }

    int id() const override { return 1; }
    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *next = static_cast<const HeadStep *>(other);
        if (next->m_series != m_series || next->m_before != m_after ||
            differingFields(next->m_before, next->m_after) != differingFields(m_before, m_after))
            return false;
        m_after = next->m_after;
        setObsolete(m_after == m_before);
        return true;
    }

    void redo() override
    {
        if (!std::exchange(m_first, false))
            apply(m_before, m_after, HistoryStep::Redone, QStringLiteral("Wiederholen"));
    }
    void undo() override { apply(m_after, m_before, HistoryStep::Undone, QStringLiteral("Rückgängig")); }

private:
    static QString textOf(const SeriesHead &before, const SeriesHead &after)
    {
        const QStringList fields = differingFields(before, after);
        return fields.size() == 1 ? fields.first() + QStringLiteral(" ändern") : QStringLiteral("Kopf ändern");
    }

    void apply(const SeriesHead &from, const SeriesHead &to, HistoryStep step, const QString &direction)
    {
        try {
            m_document.store().updateHead(m_series, from, to, step);
            emit m_document.seriesChanged(m_series);
            emit m_document.stepShown(m_series, 0, direction + QStringLiteral(": ") + text());
        } catch (const EHaughError &failure) {
            refuse(direction, failure);
        }
    }

    SeriesHead m_before;
    SeriesHead m_after;
    bool m_first = true;
};

} // namespace

SeriesDocument::SeriesDocument(std::unique_ptr<SeriesStore> store, QObject *parent)
    : QObject(parent), m_store(std::move(store))
{
    // Listened to before the state is noted, so that no change falls
    // between the two.
    m_told.setSingleShot(true);
    connect(&m_told, &QTimer::timeout, this, [this] { lookForChanges(true); });
    m_store->onChangesElsewhere([this](const QSet<qint64> &) { m_told.start(0); });
    m_store->changedElsewhere(); // notes the file's state as it is now
    m_seenHistory = m_store->lastHistoryId();
    // A server that tells of every change is still asked every second: for
    // the changes of programs that announce nothing (an older Haugh on
    // another bench, a change made by hand), and to notice a restart, whose
    // lost session no longer tells anything until it is made again.
    m_watch.setObjectName(QStringLiteral("Nachsehen"));
    m_watch.setInterval(1000);
    connect(&m_watch, &QTimer::timeout, this, &SeriesDocument::checkForChanges);
    m_watch.start();
    // The file is checked whole as soon as the window stands, not while it
    // opens; what it finds is told at once.
    m_checkWatch.setInterval(20);
    connect(&m_checkWatch, &QTimer::timeout, this, [this] {
        m_store->beginCheck();
        const std::optional<QString> result = m_store->checkResult();
        if (!result)
            return;
        m_checkWatch.stop();
        if (!result->isEmpty()) {
            m_watch.stop(); // nothing more is read from it
            m_undo.clear(); // nor stored
            emit damaged(*result);
        }
    });
    m_checkWatch.start();
}

void SeriesDocument::holdCheck(bool hold)
{
    if (hold)
        m_checkWatch.stop();
    else if (!m_checkWatch.isActive() && !m_store->checkResult())
        m_checkWatch.start();
}

SeriesDocument::~SeriesDocument()
{
    m_store->onChangesElsewhere({});
}

void SeriesDocument::checkForChanges()
{
    lookForChanges(false);
}

void SeriesDocument::lookForChanges(bool told)
{
    QElapsedTimer look;
    look.start();
    try {
        const bool changed = told || m_store->changedElsewhere();
        m_watch.setInterval(1000);
        if (!std::exchange(m_unreachable, QString()).isEmpty())
            emit reachableAgain();
        if (!changed)
            return;
        const QSet<qint64> series = m_store->seriesChangedSince(m_seenHistory);
        if (!series.isEmpty())
            emit changedElsewhere(series);
    } catch (const EHaughError &failure) {
        // Looked for again in a second; said once, not every second. A look
        // that waited long for an answer (a network that drops everything)
        // held the window up: the next comes after a pause.
        m_watch.setInterval(look.elapsed() > 500 ? 10000 : 1000);
        if (std::exchange(m_unreachable, failure.message()) != failure.message())
            emit unreachable(failure.message());
    }
}

void SeriesDocument::stepRefused(const QString &message)
{
    m_refusal = message;
    // The stack is in the middle of the step: cleared once it returns.
    QTimer::singleShot(0, this, &SeriesDocument::clearAfterRefusal);
}

void SeriesDocument::clearAfterRefusal()
{
    if (m_refusal.isEmpty())
        return;
    m_undo.clear();
    emit refused(std::exchange(m_refusal, {}));
}

void SeriesDocument::undo()
{
    m_undo.undo();
    clearAfterRefusal();
}

void SeriesDocument::redo()
{
    m_undo.redo();
    clearAfterRefusal();
}

void SeriesDocument::pushEggStep(const QString &text, qint64 series, const QList<EggRecord> &eggs, bool present)
{
    const std::function<void(HistoryStep)> put = [this, series, eggs](HistoryStep step) {
        m_store->addEggs(series, eggs, step);
        emit eggsChanged(series);
    };
    const std::function<void(HistoryStep)> take = [this, series, eggs](HistoryStep step) {
        m_store->deleteEggs(series, eggs, step);
        emit eggsChanged(series);
    };
    // A step of one egg selects it when undone or redone.
    const qint64 shown = eggs.size() == 1 ? eggs.first().id : 0;
    m_undo.push(new SeriesStep(*this, text, series, shown, present ? put : take, present ? take : put));
    emit eggsChanged(series);
}

EggRecord SeriesDocument::recordEgg(qint64 series, const EggRecord &egg, bool ownIdent)
{
    const EggRecord stored = ownIdent ? m_store->addEggWithOwnIdent(series, egg) : m_store->addEgg(series, egg);
    pushEggStep(tr("Ei %1 erfassen").arg(stored.position), series, {stored}, true);
    return stored;
}

void SeriesDocument::editEgg(qint64 series, const EggRecord &before, const EggRecord &after)
{
    m_store->updateEgg(series, before, after);
    const auto apply = [this, series](const EggRecord &from, const EggRecord &to) {
        return [this, series, from, to](HistoryStep step) {
            m_store->updateEgg(series, from, to, step);
            emit eggsChanged(series);
        };
    };
    m_undo.push(new SeriesStep(*this, tr("Ei %1 ändern").arg(after.position), series, after.id,
                                  apply(before, after), apply(after, before)));
    emit eggsChanged(series);
}

void SeriesDocument::deleteEgg(qint64 series, const EggRecord &egg)
{
    deleteEggs(series, {egg});
}

void SeriesDocument::deleteEggs(qint64 series, const QList<EggRecord> &eggs)
{
    if (eggs.isEmpty())
        return;
    m_store->deleteEggs(series, eggs);
    pushEggStep(eggs.size() == 1 ? tr("Ei %1 löschen").arg(eggs.first().position)
                                 : tr("%1 Eier löschen").arg(eggs.size()),
                series, eggs, false);
}

void SeriesDocument::restoreEgg(qint64 series, qint64 egg)
{
    const EggRecord stored = m_store->addEgg(series, m_store->deletedEgg(egg));
    pushEggStep(tr("Ei %1 wiederherstellen").arg(stored.position), series, {stored}, true);
}

namespace {

// A whole series put in (an import, or a deleted one put back) and taken out
// again: undo takes out only what the step put in, head and eggs; what
// another program changed in it since makes the step refuse.
std::unique_ptr<SeriesStep> wholeSeriesStep(SeriesDocument &document, const QString &text, qint64 series,
                                                  const SeriesHead &head, const QList<EggRecord> &eggs, bool present)
{
    const std::function<void(HistoryStep)> put = [&document, series, head, eggs](HistoryStep step) {
        document.store().importSeries(head, eggs, series, step);
        emit document.seriesChanged(series);
    };
    const std::function<void(HistoryStep)> take = [&document, series, head, eggs](HistoryStep step) {
        document.store().deleteSeries(series, head, eggs, step);
        emit document.seriesChanged(series);
    };
    return std::make_unique<SeriesStep>(document, text, series, 0, present ? put : take, present ? take : put);
}

} // namespace

qint64 SeriesDocument::importEggs(const SeriesHead &head, const QList<EggRecord> &eggs)
{
    const qint64 series = m_store->importSeries(head, eggs);
    m_undo.push(
        wholeSeriesStep(*this, tr("Messreihe %1 einlesen").arg(head.name), series, head, m_store->eggs(series), true)
            .release());
    emit seriesChanged(series);
    return series;
}

void SeriesDocument::restoreSeries(qint64 series)
{
    const SeriesStore::DeletedSeries deleted = m_store->deletedSeries(series);
    m_store->importSeries(deleted.head, deleted.eggs, series);
    m_undo.push(
        wholeSeriesStep(*this, tr("Messreihe %1 wiederherstellen").arg(deleted.head.name), series, deleted.head,
                           m_store->eggs(series), true)
            .release());
    emit seriesChanged(series);
}

void SeriesDocument::deleteSeries(qint64 series)
{
    const SeriesHead head = m_store->head(series);
    const QList<EggRecord> eggs = m_store->eggs(series);
    m_store->deleteSeries(series, head, eggs);
    m_undo.push(
        wholeSeriesStep(*this, tr("Messreihe %1 löschen").arg(head.name), series, head, eggs, false).release());
    emit seriesChanged(series);
}

void SeriesDocument::updateHead(qint64 series, const SeriesHead &before, const SeriesHead &after)
{
    m_store->updateHead(series, before, after);
    m_undo.push(new HeadStep(*this, series, before, after));
    emit seriesChanged(series);
}

qint64 SeriesDocument::createSeries(const SeriesHead &head)
{
    const qint64 series = m_store->createSeries(head);
    emit seriesChanged(series);
    return series;
}

QString SeriesDocument::folder() const
{
    return m_store->isServer() ? QDir::homePath() : QFileInfo(m_store->where()).absolutePath();
}

std::unique_ptr<SeriesStore> SeriesDocument::openStore(const QString &path)
{
    return std::make_unique<SeriesStore>(path, SeriesStore::Missing::Refuse);
}
