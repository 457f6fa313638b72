/*
 * Defines the statements and column lists both engines share, and the helpers that turn records
 * into bound values. The lists and the value helpers must keep one order: HeadValues gives the
 * eleven values kSetHead and kHeadMatches expect (kSetHead takes the id after them), EggMatch
 * gives the seven of kEggMatches, and EggAt reads by position what kEggColumns selects. UidUpgrade
 * and the upgrade arrays hold the statements that bring an older database to a newer schema.
 */
#include "StoreSchema.h"

#include "SeriesStore.h"
#include "StoreSql.h"

#include <QSqlQuery>

// Unique only where there is one, so that a program of the last version
// still running on the file, which stores rows without, collides with
// nothing.
const char *const kUidIndexes[3] = {
    "CREATE UNIQUE INDEX series_by_uid ON series(uid) WHERE uid <> ''",
    "CREATE UNIQUE INDEX egg_by_uid ON egg(uid) WHERE uid <> ''",
    "CREATE INDEX egg_by_recorded ON egg(recorded)",
};

// mean and deviation hold the exact text StoreSummaries writes, which is empty when no egg is
// valid; age is NULL when the head's age is no number.
const char *const kSummaryTables[5] = {
    "CREATE TABLE series_summary (series_id %KEY% PRIMARY KEY REFERENCES series(id) ON DELETE CASCADE, "
    "flock_key TEXT NOT NULL, egg_count INTEGER NOT NULL, valid_count INTEGER NOT NULL, mean TEXT NOT NULL, "
    "deviation TEXT NOT NULL, aa INTEGER NOT NULL, a INTEGER NOT NULL, b INTEGER NOT NULL, age DOUBLE PRECISION)",
    "CREATE INDEX summary_by_flock ON series_summary(flock_key)",
    // A curve's points as the CSV file it is imported from, the texts as typed.
    "CREATE TABLE curve (name TEXT PRIMARY KEY, points TEXT NOT NULL)",
    "CREATE TABLE flock_curve (flock_key TEXT PRIMARY KEY, curve TEXT NOT NULL)",
    // The list's order, newest first, read without sorting every series.
    "CREATE INDEX series_by_date ON series(date, id)",
};

// Read by position: countSeries takes the egg's series, weight and height as 0 to 2, and the
// head's id, flock, limits and age as 0 to 4.
const QString kSummaryEggColumns = QStringLiteral("series_id, weight, height");
const QString kSummaryHeadColumns = QStringLiteral("id, flock, limit_aa, limit_a, age_weeks");

QStringList UidUpgrade(const QString &uuid)
{
    QStringList statements;
    // The uuid text is spliced in as an SQL expression, not bound, so the database evaluates it in
    // the UPDATE.
    for (const char *table : {"series", "egg"}) {
        statements << QStringLiteral("ALTER TABLE %1 ADD COLUMN uid TEXT NOT NULL DEFAULT ''").arg(table)
                   << QStringLiteral("UPDATE %1 SET uid = %2").arg(table, uuid);
    }
    // The indexes come last, after every row has its uid: two tables times two statements, then
    // three indexes, seven statements in all.
    for (const char *index : kUidIndexes)
        statements << QString::fromLatin1(index);
    return statements;
}

const QSet<QString> kSeriesColumnsEver{"id", "name", "date", "flock", "age_weeks", "examiner", "remark"};
const QSet<QString> kEggColumnsEver{"id", "series_id", "position", "ident", "weight", "height", "remark"};

const QString kHeadColumns =
    QStringLiteral("name, date, flock, age_weeks, examiner, remark, sample, balance, gauge, limit_aa, limit_a");
// Empty literals fill the places of the equipment columns, so the row keeps kHeadColumns' eleven
// positions.
const QString kHeadColumnsBeforeEquipment =
    QStringLiteral("name, date, flock, age_weeks, examiner, remark, '', '', '', limit_aa, limit_a");
const QString kSetHead =
    QStringLiteral("UPDATE series SET name = ?, date = ?, flock = ?, age_weeks = ?, examiner = ?, remark = ?, "
                   "sample = ?, balance = ?, gauge = ?, limit_aa = ?, limit_a = ? WHERE id = ?");
const QString kHeadMatches =
    QStringLiteral("name = ? AND date = ? AND flock = ? AND age_weeks = ? AND examiner = ? AND remark = ? AND "
                   "sample = ? AND balance = ? AND gauge = ? AND limit_aa = ? AND limit_a = ?");
// The '' defaults give existing rows the same empty texts that kHeadColumnsBeforeEquipment reads
// from an older file.
const char *const kEquipmentUpgrade[4] = {
    "ALTER TABLE series ADD COLUMN sample TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE series ADD COLUMN balance TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE series ADD COLUMN gauge TEXT NOT NULL DEFAULT ''",
    // The lab's own head, the same on every bench of a server.
    "CREATE TABLE lab_setting (name TEXT PRIMARY KEY, value TEXT NOT NULL)",
};
const QString kEggColumns = QStringLiteral("id, position, ident, weight, height, remark, recorded, uid");
// The '' keeps EggAt's eighth position filled.
const QString kEggColumnsWithoutUid = QStringLiteral("id, position, ident, weight, height, remark, recorded, ''");
const QString kEggMatches =
    QStringLiteral("id = ? AND series_id = ? AND position = ? AND ident = ? AND weight = ? AND height = ? AND remark = ?");

QVariantList HeadValues(const SeriesHead &head)
{
    // The date goes in as ISO text, the form the lists read back with Qt::ISODate.
    return {head.name,     head.date.toString(Qt::ISODate), head.flock,  head.ageWeeks, head.examiner, head.remark,
            head.sample,   head.balance,                    head.gauge, head.limitAA,  head.limitA};
}

QVariantList EggMatch(qint64 series, const EggRecord &egg)
{
    return {egg.id, series, egg.position, egg.ident, egg.weight, egg.height, egg.remark};
}

QString TimeText(const QDateTime &time)
{
    // An invalid time gives empty text, which parses back to an invalid QDateTime.
    return time.isValid() ? time.toUTC().toString(Qt::ISODateWithMs) : QString();
}

EggRecord EggAt(const QSqlQuery &query)
{
    return EggRecord{query.value(0).toLongLong(), query.value(1).toInt(),    query.value(2).toString(),
                     query.value(3).toString(),   query.value(4).toString(), query.value(5).toString(),
                     QDateTime::fromString(query.value(6).toString(), Qt::ISODateWithMs), query.value(7).toString()};
}

void RefuseUnlessOurs(const DatabaseKind &database, const QString &path)
{
    // Empty and Ours pass. A newer database names both schema versions; a foreign one names its
    // tables when any were found.
    if (database.kind == DatabaseKind::Newer)
        fail(kCannotRead, path,
             QStringLiteral("sie stammt von einer neueren Version von Haugh (Schema %1, diese kennt %2)")
                 .arg(database.version)
                 .arg(SeriesStore::SchemaVersion));
    if (database.kind == DatabaseKind::Foreign)
        fail(kCannotRead, path,
             database.tables.isEmpty()
                 ? QStringLiteral("sie ist keine Datenbank von Haugh")
                 : QStringLiteral("sie ist keine Datenbank von Haugh (Tabellen: %1)").arg(database.tables));
}
