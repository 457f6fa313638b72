#pragma once

// The tables both engines keep alike: their columns as the statements name
// them, how a row becomes a record, and how a database is told to be ours.

#include "eggs/Eggs.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

class QSqlQuery;

// "Haug": marks our SQLite files, and names our writers' turn on a server.
constexpr qint64 kApplicationId = 0x48617567;

// Schema 4 gave every series and egg an identity that copies keep.
constexpr int kFirstSchemaWithUid = 4;
// Its indexes, made with the tables and on upgrading.
extern const char *const kUidIndexes[3];
// Schema 4's columns added to an older schema's tables, each row given an
// identity by the engine's expression `uuid`.
QStringList UidUpgrade(const QString &uuid);

// The columns every schema of ours has had.
extern const QSet<QString> kSeriesColumnsEver;
extern const QSet<QString> kEggColumnsEver;

extern const QString kHeadColumns;
// The same read from a file of schema 5 or older: no equipment.
extern const QString kHeadColumnsBeforeEquipment;
extern const QString kSetHead;     // UPDATE series SET … WHERE id = ?
extern const QString kHeadMatches; // a head as expected
// The identity last: a file of schema 3 read as it is has none.
extern const QString kEggColumns;
extern const QString kEggColumnsWithoutUid;
extern const QString kEggMatches; // an egg as expected

QVariantList HeadValues(const SeriesHead &head);
QVariantList EggMatch(qint64 series, const EggRecord &egg);
// A time as stored: UTC, to the millisecond.
QString TimeText(const QDateTime &time);
// The egg of a row read by kEggColumns.
EggRecord EggAt(const QSqlQuery &query);

// How a database looks before anything in it is changed.
struct DatabaseKind {
    enum { Empty, Ours, Newer, Foreign } kind = Empty;
    int version = 0;
    QString tables; // of another program's, to name them
};
// Throws EHaughError for a newer or foreign database.
void RefuseUnlessOurs(const DatabaseKind &database, const QString &path);

// Schema 5 keeps each series' summary beside it, changed in the
// transaction that changes its eggs or head, so that a list costs what it
// shows and not every egg; and the target curves, by name, with the curve
// each flock follows.
constexpr int kFirstSchemaWithSummaries = 5;
// The first has the key's type as %KEY%: INTEGER in SQLite, where it is the
// row's own id, BIGINT on a server.
extern const char *const kSummaryTables[5];

// Schema 6 keeps what was sampled and with what in the head, and the lab's
// own head for every bench of a server.
constexpr int kFirstSchemaWithEquipment = 6;
extern const char *const kEquipmentUpgrade[4];

// The columns the summaries are computed from, read exactly (the engine's
// readable()): of the eggs, and of the heads.
extern const QString kSummaryEggColumns;  // series_id, weight, height
extern const QString kSummaryHeadColumns; // id, flock, limit_aa, limit_a, age_weeks

// Computes the summaries of the series (all of them when `series` is
// empty) from their eggs and heads, and stores them in place of the old
// ones, in the caller's transaction. The columns as readable() gives them.
void WriteSummaries(QSqlQuery &query, const QSet<qint64> &series, const QString &eggColumns,
                    const QString &headColumns, const QString &path);
// Whether every stored summary is what the eggs and heads give: not when
// another program changed them.
bool SummariesAgree(QSqlQuery &query, const QString &eggColumns, const QString &headColumns, const QString &path);
