/*
 * Writes and reads the history table. appendHistory runs on the caller's write query and also
 * notes the row in m_pendingOwnRows and its series in m_pendingSeries; refreshSummaries later
 * recomputes the summaries of those series. Every read goes through readHistory, which puts a
 * WHERE and an ORDER text around one SELECT and turns each row into a HistoryEntry, with the
 * before and after fields kept as compact JSON text. Deleted series and eggs are rebuilt from
 * their deletion rows, and seriesChangedSince walks ids forward from a cursor the caller keeps.
 */
#include "SeriesStore.h"

#include "StoreEngine.h"
#include "StoreSchema.h"
#include "StoreSql.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>

// The history: a row for every change, written in the change's own
// transaction, only ever appended to, and read back for the window's
// "Verlauf", the report, undoing a deletion and others' changes.

namespace {

// An empty map is stored as empty text, not "{}". fieldsOf turns empty or unparsable text back
// into an empty map, since the document is then not an object.
QString json(const QVariantMap &fields)
{
    return fields.isEmpty() ? QString()
                            : QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(fields)).toJson(QJsonDocument::Compact));
}

QVariantMap fieldsOf(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object().toVariantMap();
}

} // namespace

void SeriesStore::appendHistory(QSqlQuery &query, qint64 series, qint64 egg, HistoryEntry::Action action, HistoryStep step,
                       const QVariantMap &before, const QVariantMap &after)
{
    // The time goes in as TimeText, UTC to the millisecond, which is the form readHistory parses
    // back.
    exec(query,
         QStringLiteral("INSERT INTO history (time, \"user\", series_id, egg_id, action, undo, before, after) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
         {TimeText(QDateTime::currentDateTimeUtc()), m_state.user, series, egg, int(action), int(step), json(before),
          json(after)},
         kCannotWrite, m_state.path);
    ++m_pendingOwnRows;
    m_pendingSeries.insert(series);
}

QList<HistoryEntry> SeriesStore::readHistory(const QString &where, const QVariantList &values,
                                             const QString &order) const
{
    QSqlQuery query(m_state.db());
    query.setForwardOnly(true);
    exec(query,
         QStringLiteral("SELECT id, time, \"user\", series_id, egg_id, action, undo, before, after FROM history ") + where +
             u' ' + order,
         values, kCannotRead, m_state.path);
    QList<HistoryEntry> entries;
    while (query.next()) {
        HistoryEntry entry;
        entry.id = query.value(0).toLongLong();
        entry.time = QDateTime::fromString(query.value(1).toString(), Qt::ISODateWithMs);
        entry.user = query.value(2).toString();
        entry.series = query.value(3).toLongLong();
        entry.egg = query.value(4).toLongLong();
        entry.action = HistoryEntry::Action(query.value(5).toInt());
        entry.step = HistoryStepOf(query.value(6).toInt());
        entry.before = fieldsOf(query.value(7).toString());
        entry.after = fieldsOf(query.value(8).toString());
        entries.append(entry);
    }
    readToTheEnd(query, m_state.path);
    return entries;
}

QList<HistoryEntry> SeriesStore::history(qint64 series) const
{
    return readHistory(QStringLiteral("WHERE series_id = ?"), {series});
}

QList<HistoryEntry> SeriesStore::wholeHistory() const
{
    return readHistory({}, {});
}

qint64 SeriesStore::historyCount(qint64 upTo) const
{
    QSqlQuery query(m_state.db());
    exec(query, QStringLiteral("SELECT count(*) FROM history WHERE id <= ?"), {upTo}, kCannotRead, m_state.path);
    // Together with historyPage this pages a fixed snapshot: rows appended after upTo was taken
    // fall outside both the count and the pages.
    return nextRow(query, m_state.path) ? query.value(0).toLongLong() : 0;
}

QList<HistoryEntry> SeriesStore::historyPage(qint64 upTo, qint64 offset, int count) const
{
    // Newest first among ids up to upTo. For example, upTo 120, offset 50 and count 25 give the
    // 51st to 75th rows counting down from 120.
    return readHistory(QStringLiteral("WHERE id <= ?"), {upTo},
                       QStringLiteral("ORDER BY id DESC LIMIT %1 OFFSET %2").arg(count).arg(offset));
}

QHash<qint64, QString> SeriesStore::seriesNames(const QSet<qint64> &series) const
{
    QHash<qint64, QString> names;
    QSqlQuery query(m_state.db());
    // One lookup per id. An id found neither in series nor in its history is left out of the
    // result.
    for (const qint64 id : series) {
        exec(query, QStringLiteral("SELECT %1 FROM series WHERE id = ?").arg(m_engine->readable(QStringLiteral("name"))),
             {id}, kCannotRead, m_state.path);
        if (nextRow(query, m_state.path)) {
            names.insert(id, query.value(0).toString());
            continue;
        }
        // Releases this statement before readHistory runs another on the same connection.
        query.finish();
        const QList<HistoryEntry> last =
            readHistory(QStringLiteral("WHERE series_id = ? AND egg_id = 0"), {id}, QStringLiteral("ORDER BY id DESC LIMIT 1"));
        // The series' last own row (egg_id 0) names it: its after fields, or its before fields
        // when after is empty.
        if (!last.isEmpty())
            names.insert(id, HeadFromHistory(last[0].after.isEmpty() ? last[0].before : last[0].after).name);
    }
    return names;
}

SeriesStore::DeletedSeries SeriesStore::deletedSeries(qint64 series) const
{
    const QList<HistoryEntry> entries = readHistory(
        QStringLiteral("WHERE series_id = ? AND egg_id = 0 AND action = ?"), {series, int(HistoryEntry::Action::SeriesDeleted)});
    if (entries.isEmpty())
        fail(kCannotRead, m_state.path, QStringLiteral("Messreihe %1 wurde nie gelöscht").arg(series));
    DeletedSeries deleted{HeadFromHistory(entries.last().before), {}};
    // The before fields' "Eier" text is a comma list of egg ids, each rebuilt from its own
    // deletion row. "12,15" gives eggs 12 and 15, and an empty text gives none.
    for (const QString &id : entries.last().before.value(QStringLiteral("Eier")).toString().split(u',', Qt::SkipEmptyParts))
        deleted.eggs.append(deletedEgg(id.toLongLong()));
    return deleted;
}

EggRecord SeriesStore::deletedEgg(qint64 egg) const
{
    const QList<HistoryEntry> entries =
        readHistory(QStringLiteral("WHERE egg_id = ? AND action = ?"), {egg, int(HistoryEntry::Action::EggDeleted)});
    if (entries.isEmpty())
        fail(kCannotRead, m_state.path, QStringLiteral("Ei %1 wurde nie gelöscht").arg(egg));
    EggRecord record = EggFromHistory(entries.last().before);
    // The id is the one asked for, whatever the stored fields hold.
    record.id = egg;
    return record;
}

qint64 SeriesStore::lastHistoryId() const
{
    QSqlQuery query(m_state.db());
    // coalesce gives 0 for an empty table, so a cursor starting there later sees every row.
    exec(query, QStringLiteral("SELECT coalesce(max(id), 0) FROM history"), {}, kCannotRead, m_state.path);
    return nextRow(query, m_state.path) ? query.value(0).toLongLong() : 0;
}

QSet<qint64> SeriesStore::seriesChangedSince(qint64 &since) const
{
    // One statement, one snapshot: what is committed meanwhile comes next time.
    QSqlQuery query(m_state.db());
    query.setForwardOnly(true);
    exec(query, QStringLiteral("SELECT series_id, id FROM history WHERE id > ?"), {since}, kCannotRead, m_state.path);
    QSet<qint64> series;
    while (query.next()) {
        series.insert(query.value(0).toLongLong());
        // `since` is advanced to the greatest id read. From 40, with rows 41 and 42 of series 3
        // and row 43 of series 7, it returns {3, 7} and leaves `since` at 43; with no new rows it
        // stays as it was.
        since = std::max(since, query.value(1).toLongLong());
    }
    readToTheEnd(query, m_state.path);
    return series;
}
