#include "SeriesStore.h"

#include "StoreEngine.h"
#include "StoreSchema.h"
#include "StoreSql.h"

#include <QSqlQuery>

// A series of another store copied in: found again by its identity, or for
// copies made before identities, by the eggs both hold; only what is new
// added, and what differs told rather than overwritten.

namespace {

// How an egg copied before identities were kept is known again in another
// store: by the moment it was recorded and its values, or, for an egg of an
// older file without that moment, by its Kennung and values. Counted, so
// that two equal eggs are two.
QString timeKey(const EggRecord &egg)
{
    return QStringList{egg.recorded.toString(Qt::ISODateWithMs), egg.weight, egg.height}.join(QChar(0x1F));
}

QString contentKey(const EggRecord &egg)
{
    return QStringList{egg.ident, egg.weight, egg.height, egg.remark}.join(QChar(0x1F));
}

// The same egg changed on one side since: its moment and its Nr.
QString placeKey(const EggRecord &egg)
{
    return QStringList{egg.recorded.toString(Qt::ISODateWithMs), QString::number(egg.position)}.join(QChar(0x1F));
}

struct EggKeys {
    QHash<QString, int> byTime;
    QHash<QString, int> byContent;
    QMultiHash<QString, EggRecord> byPlace;

    explicit EggKeys(const QList<EggRecord> &eggs)
    {
        for (const EggRecord &egg : eggs) {
            if (egg.recorded.isValid()) {
                ++byTime[timeKey(egg)];
                byPlace.insert(placeKey(egg), egg);
            }
            ++byContent[contentKey(egg)];
        }
    }
    // Takes the egg's match, if there is one left.
    bool take(const EggRecord &egg)
    {
        QHash<QString, int> &keys = egg.recorded.isValid() ? byTime : byContent;
        const QString key = egg.recorded.isValid() ? timeKey(egg) : contentKey(egg);
        const auto found = keys.find(key);
        if (found == keys.end() || *found == 0)
            return false;
        --*found;
        if (egg.recorded.isValid()) {
            const QString at = placeKey(egg);
            for (auto place = byPlace.find(at); place != byPlace.end() && place.key() == at; ++place) {
                if (place->weight == egg.weight && place->height == egg.height) {
                    byPlace.erase(place);
                    break;
                }
            }
        }
        return true;
    }
    // The egg of the same moment and Nr whose values changed on one side.
    std::optional<EggRecord> takeChanged(const EggRecord &egg)
    {
        if (!egg.recorded.isValid())
            return std::nullopt;
        const auto place = byPlace.find(placeKey(egg));
        if (place == byPlace.end())
            return std::nullopt;
        const EggRecord there = *place;
        byPlace.erase(place);
        --byTime[timeKey(there)];
        return there;
    }
};

QString differenceText(const QString &where, const QString &field, const QString &there, const QString &here)
{
    return QStringLiteral("%1: %2 auf dem Ziel „%3“, hier „%4“ – nicht überschrieben").arg(where, field, there, here);
}

} // namespace

qint64 SeriesStore::twinOf(QSqlQuery &q, const SeriesHead &head, const QList<EggRecord> &eggs,
                           const QSet<qint64> &taken)
{
    // Never by the head, which either side may change: by the identity, or
    // for a copy made before there were identities, by an egg both hold.
    // The first series a statement finds that this copy has not matched and
    // whose row `fits`.
    const auto untaken = [&](const QString &sql, const QVariantList &values,
                             const std::function<bool()> &fits = {}) -> qint64 {
        exec(q, sql, values, kCannotWrite, m_state.path);
        while (nextRow(q, m_state.path)) {
            if (!taken.contains(q.value(0).toLongLong()) && (!fits || fits()))
                return q.value(0).toLongLong();
        }
        return 0;
    };
    if (!head.uid.isEmpty()) {
        if (const qint64 twin = untaken(QStringLiteral("SELECT id FROM series WHERE uid = ? AND uid <> ''"), {head.uid}))
            return twin;
    }
    // The eggs a few hundred at a time: a new series of thousands of eggs
    // finds none, in few statements.
    QVariantList uids;
    QHash<QString, QSet<QString>> valuesAt; // moment of recording → weight and height
    for (const EggRecord &egg : eggs) {
        if (!egg.uid.isEmpty())
            uids << egg.uid;
        if (egg.recorded.isValid())
            valuesAt[TimeText(egg.recorded)].insert(egg.weight + QChar(0x1F) + egg.height);
    }
    QVariantList moments;
    for (auto it = valuesAt.cbegin(); it != valuesAt.cend(); ++it)
        moments << it.key();
    constexpr qsizetype kBatch = 500;
    const auto marks = [](qsizetype count) { return QStringList(count, QStringLiteral("?")).join(u','); };
    for (qsizetype from = 0; from < uids.size(); from += kBatch) {
        const QVariantList batch = uids.mid(from, kBatch);
        if (const qint64 twin = untaken(
                QStringLiteral("SELECT series_id FROM egg WHERE uid <> '' AND uid IN (%1)").arg(marks(batch.size())), batch))
            return twin;
    }
    for (qsizetype from = 0; from < moments.size(); from += kBatch) {
        const QVariantList batch = moments.mid(from, kBatch);
        const qint64 twin = untaken(
            QStringLiteral("SELECT %1 FROM egg WHERE recorded IN (%2)")
                .arg(m_engine->readable(QStringLiteral("series_id, recorded, weight, height")), marks(batch.size())),
            batch, [&] {
                return valuesAt.value(q.value(1).toString())
                    .contains(q.value(2).toString() + QChar(0x1F) + q.value(3).toString());
            });
        if (twin != 0)
            return twin;
    }
    // Series without eggs on one side share none: one of the same head, as
    // copies of older files were found.
    exec(q, QStringLiteral("SELECT id FROM series WHERE name = ? ORDER BY id"), {head.name}, kCannotWrite, m_state.path);
    QList<qint64> sameName;
    while (nextRow(q, m_state.path))
        sameName << q.value(0).toLongLong();
    for (const qint64 candidate : std::as_const(sameName)) {
        if (!taken.contains(candidate) && this->head(candidate) == head && (eggs.isEmpty() || this->eggs(candidate).isEmpty()))
            return candidate;
    }
    return 0;
}

void SeriesStore::copyHeadIn(QSqlQuery &q, const SeriesHead &head, const QString &where, CopiedIn &copied)
{
    // The head: what only this side filled in goes over; where both say
    // something else, the target's stays and the difference is told.
    const SeriesHead there = this->head(copied.series);
    const QVariantMap theirs = HistoryFields(there);
    QVariantMap merged = theirs;
    const QVariantMap ours = HistoryFields(head);
    for (auto it = ours.cbegin(); it != ours.cend(); ++it) {
        const QString mine = it.value().toString();
        const QString target = theirs.value(it.key()).toString();
        if (it.key() == QStringLiteral("UUID") || mine == target || mine.isEmpty())
            continue;
        if (target.isEmpty())
            merged[it.key()] = mine;
        else
            copied.differences << differenceText(where, it.key(), target, mine);
    }
    const SeriesHead result = HeadFromHistory(merged);
    if (result != there) {
        refuseControlCharacters(merged);
        exec(q, kSetHead, HeadValues(result) + QVariantList{copied.series}, kCannotWrite, m_state.path);
        appendHistory(q, copied.series, 0, HistoryEntry::Action::HeadChanged, HistoryStep::Done, HistoryFields(there),
             HistoryFields(result));
    }
}

SeriesStore::CopiedIn SeriesStore::copySeriesIn(const SeriesHead &head, const QList<EggRecord> &eggs,
                                                const QSet<qint64> &taken)
{
    // Under the write lock, so that two copies at once agree on the twin.
    return write(kCannotWrite, [&](QSqlQuery &q) {
        CopiedIn copied;
        const QString where = QStringLiteral("Messreihe „%1“").arg(head.name);
        copied.series = twinOf(q, head, eggs, taken);
        if (copied.series == 0) {
            QList<EggRecord> fresh = eggs;
            for (EggRecord &egg : fresh)
                egg.id = 0;
            copied.series = insertSeriesWithEggs(q, head, fresh, 0, HistoryStep::Done);
            copied.created = true;
            copied.added = int(fresh.size());
            return copied;
        }

        copyHeadIn(q, head, where, copied);

        // The eggs: by their identity, or as copies made before there were
        // identities, by their moment and values. One changed on either side
        // is the same egg: the target's values stay, and the difference is told.
        const QList<EggRecord> present = this->eggs(copied.series);
        QHash<QString, EggRecord> byUid;
        QSet<QString> ownUids;
        for (const EggRecord &egg : eggs)
            ownUids.insert(egg.uid);
        QList<EggRecord> unmatched;
        for (const EggRecord &egg : present) {
            if (!egg.uid.isEmpty() && ownUids.contains(egg.uid))
                byUid.insert(egg.uid, egg);
            else
                unmatched << egg;
        }
        EggKeys keys(unmatched);
        const auto tellDifferences = [&](const EggRecord &target, const EggRecord &here) {
            const QString eggWhere = QStringLiteral("%1, Ei Nr. %2").arg(where).arg(target.position);
            for (const FieldChange &change : ChangedFields(HistoryEntry{
                     0, {}, {}, 1, 1, HistoryEntry::Action::EggChanged, HistoryStep::Done, HistoryFields(target), HistoryFields(here)})) {
                if (change.field != QStringLiteral("Erfasst"))
                    copied.differences << differenceText(eggWhere, change.field, change.before, change.after);
            }
        };
        for (EggRecord egg : eggs) {
            if (const auto found = byUid.constFind(egg.uid); !egg.uid.isEmpty() && found != byUid.cend()) {
                ++copied.present;
                tellDifferences(*found, egg);
                continue;
            }
            if (keys.take(egg)) {
                ++copied.present;
                continue;
            }
            // Copied before identities, and changed on one side since.
            if (const std::optional<EggRecord> changed = keys.takeChanged(egg)) {
                ++copied.present;
                tellDifferences(*changed, egg);
                continue;
            }
            egg.id = 0; // this store gives its own
            const EggRecord stored = insertEgg(q, copied.series, egg, HistoryStep::Done);
            appendHistory(q, copied.series, stored.id, HistoryEntry::Action::EggRecorded, HistoryStep::Done, {}, HistoryFields(stored));
            ++copied.added;
        }
        return copied;
    });
}

