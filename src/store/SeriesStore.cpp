#include "SeriesStore.h"

#include "eggs/Evaluation.h"
#include "HaughError.h"
#include "numbers/DecimalText.h"
#include "stats/SampleStatistics.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>
#include <QVariant>

namespace {

const char *const kSchema[] = {
    "CREATE TABLE series (id INTEGER PRIMARY KEY, name TEXT NOT NULL, date TEXT NOT NULL, "
    "flock TEXT NOT NULL DEFAULT '', age_weeks TEXT NOT NULL DEFAULT '', examiner TEXT NOT NULL DEFAULT '', "
    "remark TEXT NOT NULL DEFAULT '', limit_aa TEXT NOT NULL DEFAULT '72', limit_a TEXT NOT NULL DEFAULT '60')",
    "CREATE TABLE egg (id INTEGER PRIMARY KEY, series_id INTEGER NOT NULL REFERENCES series(id) ON DELETE CASCADE, "
    "position INTEGER NOT NULL, ident TEXT NOT NULL DEFAULT '', weight TEXT NOT NULL, height TEXT NOT NULL, "
    "remark TEXT NOT NULL DEFAULT '')",
    "CREATE INDEX egg_series ON egg(series_id, position)",
};

// What SQLite's result code means to the user.
QString reasonOf(const QSqlError &error)
{
    const int code = error.nativeErrorCode().toInt() & 0xFF; // the primary code
    switch (code) {
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
        return QStringLiteral("die Datenbank ist von einem anderen Programm gesperrt");
    case 8: // SQLITE_READONLY
        return QStringLiteral("die Datenbank ist nur lesbar");
    case 11: // SQLITE_CORRUPT
    case 26: // SQLITE_NOTADB
        return QStringLiteral("die Datei ist beschädigt oder keine Datenbank");
    case 13: // SQLITE_FULL
        return QStringLiteral("kein Speicherplatz mehr");
    case 14: // SQLITE_CANTOPEN
        return QStringLiteral("die Datei kann nicht geöffnet werden");
    default:
        break;
    }
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return text.isEmpty() ? QStringLiteral("unbekannter Fehler") : text;
}

[[noreturn]] void fail(const QString &what, const QString &path, const QString &reason)
{
    throw EHaughError(QStringLiteral("%1: %2 (%3)").arg(what, path, reason));
}

// An update or delete that met no row changed nothing: saying so keeps an
// edit of something gone from passing as done.
void changedOne(const QSqlQuery &query, const QString &gone)
{
    if (query.numRowsAffected() != 1)
        throw EHaughError(QStringLiteral("Die Änderung wurde nicht gespeichert: %1").arg(gone));
}

void exec(QSqlQuery &query, const QString &sql, const QVariantList &values, const QString &what,
          const QString &path)
{
    query.finish(); // a statement left reading would hold up the commit
    if (!query.prepare(sql))
        fail(what, path, reasonOf(query.lastError()));
    for (const QVariant &value : values) {
        // A null text would be stored as NULL; the columns hold texts.
        const bool nullText = value.typeId() == QMetaType::QString && value.toString().isNull();
        query.addBindValue(nullText ? QVariant(QStringLiteral("")) : value);
    }
    if (!query.exec())
        fail(what, path, reasonOf(query.lastError()));
}

const QString kCannotWrite = QStringLiteral("Messreihen können nicht gespeichert werden");

void countEgg(SampleStatistics &statistics, const QString &weight, const QString &height)
{
    if (const std::optional<Extended> hu = ValidHaughUnit(weight, height))
        statistics.addValid(*hu);
    else
        statistics.addInvalid();
}

void summarize(const SampleStatistics &statistics, SeriesSummary &summary)
{
    summary.count = int(statistics.count() + statistics.invalidCount());
    summary.validCount = int(statistics.count());
    summary.mean = statistics.count() > 0 ? std::optional<Extended>(statistics.mean()) : std::nullopt;
}
const QString kCannotRead = QStringLiteral("Messreihen können nicht gelesen werden");

} // namespace

QString SeriesStore::defaultPath()
{
    // Named in full: the command line runs without an application object.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Haugh/messreihen.sqlite");
}

SeriesStore::SeriesStore(const QString &path)
    : m_path(path), m_connection(QStringLiteral("messreihen-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    try {
        open();
    } catch (...) {
        QSqlDatabase::removeDatabase(m_connection);
        throw;
    }
}

SeriesStore::~SeriesStore()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

template <typename Work>
auto SeriesStore::write(const QString &what, Work work)
{
    if (m_readOnly)
        fail(what, m_path, QStringLiteral("nur lesbar geöffnet: ") + m_readOnlyReason);
    // IMMEDIATE takes the write lock at once, so that another writer makes
    // it wait its busy time instead of failing halfway.
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    QSqlQuery query(db);
    exec(query, QStringLiteral("BEGIN IMMEDIATE"), {}, what, m_path);
    try {
        auto result = work(query);
        exec(query, QStringLiteral("COMMIT"), {}, what, m_path);
        return result;
    } catch (...) {
        QSqlQuery rollback(db);
        rollback.exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

void SeriesStore::open()
{
    if (m_path.isEmpty()) // SQLite would make a database that is gone on closing
        fail(kCannotWrite, m_path, QStringLiteral("kein Dateiname"));
    const QFileInfo file(m_path);
    if (!file.exists() && !QDir().mkpath(file.absolutePath()))
        fail(kCannotWrite, m_path, QStringLiteral("der Ordner kann nicht angelegt werden"));
    // WAL needs its side files beside the database: both must be writable.
    const QFileInfo folder(file.absolutePath());
    if (file.exists() && (!file.isWritable() || !folder.isWritable())) {
        m_readOnly = true;
        m_readOnlyReason = file.isWritable() ? QStringLiteral("der Ordner ist schreibgeschützt")
                                             : QStringLiteral("die Datei ist schreibgeschützt");
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    if (!db.isValid())
        fail(kCannotRead, m_path, QStringLiteral("der SQLite-Treiber von Qt fehlt (libqt6sql6-sqlite)"));
    db.setDatabaseName(m_path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=3000") +
                         (m_readOnly ? QStringLiteral(";QSQLITE_OPEN_READONLY") : QString()));
    if (!db.open())
        fail(kCannotRead, m_path, reasonOf(db.lastError()));

    QSqlQuery query(db);
    exec(query, QStringLiteral("PRAGMA user_version"), {}, kCannotRead, m_path);
    const int version = query.next() ? query.value(0).toInt() : 0;
    exec(query, QStringLiteral("SELECT count(*) FROM sqlite_master"), {}, kCannotRead, m_path);
    const bool empty = query.next() && query.value(0).toInt() == 0;
    query.finish();
    if (version > SchemaVersion)
        fail(kCannotRead, m_path,
             QStringLiteral("sie stammt von einer neueren Version von Haugh (Schema %1, diese kennt %2)")
                 .arg(version)
                 .arg(SchemaVersion));
    if (m_readOnly) {
        if (version < SchemaVersion && !empty)
            fail(kCannotRead, m_path, QStringLiteral("sie ist älter und kann nur lesbar nicht aktualisiert werden"));
        return;
    }
    exec(query, QStringLiteral("PRAGMA journal_mode=WAL"), {}, kCannotWrite, m_path);
    exec(query, QStringLiteral("PRAGMA synchronous=FULL"), {}, kCannotWrite, m_path);
    exec(query, QStringLiteral("PRAGMA foreign_keys=ON"), {}, kCannotWrite, m_path);
    if (empty) {
        write(kCannotWrite, [&](QSqlQuery &q) {
            for (const char *statement : kSchema)
                exec(q, QString::fromLatin1(statement), {}, kCannotWrite, m_path);
            exec(q, QStringLiteral("PRAGMA user_version = %1").arg(SchemaVersion), {}, kCannotWrite, m_path);
            return 0;
        });
    } else if (version < SchemaVersion) {
        upgrade(version);
    }
}

void SeriesStore::upgrade(int from)
{
    // A copy of the file as it was comes first: an upgrade cut short leaves
    // the user's data behind in it.
    QSqlQuery query(QSqlDatabase::database(m_connection));
    exec(query, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"), {}, kCannotWrite, m_path);
    // A checkpoint held up by another program would leave data out of the copy.
    if (!query.next() || query.value(0).toInt() != 0)
        fail(kCannotWrite, m_path, QStringLiteral("die Datenbank ist von einem anderen Programm gesperrt"));
    query.finish();
    const QString backup = m_path + QStringLiteral(".schema%1.bak").arg(from);
    QFile::remove(backup);
    QFile original(m_path);
    if (!original.copy(backup))
        fail(kCannotWrite, m_path, QStringLiteral("die Sicherung %1 vor dem Aktualisieren misslang: %2")
                                       .arg(backup, original.errorString()));
    write(kCannotWrite, [&](QSqlQuery &q) {
        if (from < 2) { // schema 1 had no grade limits of its own
            exec(q, QStringLiteral("ALTER TABLE series ADD COLUMN limit_aa TEXT NOT NULL DEFAULT '72'"), {},
                 kCannotWrite, m_path);
            exec(q, QStringLiteral("ALTER TABLE series ADD COLUMN limit_a TEXT NOT NULL DEFAULT '60'"), {},
                 kCannotWrite, m_path);
        }
        exec(q, QStringLiteral("PRAGMA user_version = %1").arg(SchemaVersion), {}, kCannotWrite, m_path);
        return 0;
    });
}

QList<SeriesSummary> SeriesStore::listSeries(const QString &filter) const
{
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    exec(query,
         QStringLiteral("SELECT id, name, date FROM series WHERE ? = '' OR instr(lower(name), lower(?)) > 0 "
                        "OR instr(lower(flock), lower(?)) > 0 OR instr(date, ?) > 0 ORDER BY date DESC, id DESC"),
         {filter, filter, filter, filter}, kCannotRead, m_path);
    QList<SeriesSummary> list;
    QHash<qint64, qsizetype> at;
    while (query.next()) {
        at.insert(query.value(0).toLongLong(), list.size());
        list.append(SeriesSummary{query.value(0).toLongLong(), query.value(1).toString(),
                                  QDate::fromString(query.value(2).toString(), Qt::ISODate), {}, 0, 0, {}});
    }
    // Counts and means from the texts typed, in Extended.
    exec(query, QStringLiteral("SELECT series_id, weight, height FROM egg"), {}, kCannotRead, m_path);
    QHash<qint64, SampleStatistics> statistics;
    while (query.next()) {
        const auto found = at.constFind(query.value(0).toLongLong());
        if (found != at.constEnd())
            countEgg(statistics[*found], query.value(1).toString(), query.value(2).toString());
    }
    for (auto it = statistics.cbegin(); it != statistics.cend(); ++it)
        summarize(*it, list[it.key()]);
    return list;
}

SeriesSummary SeriesStore::summaryOf(qint64 series) const
{
    const SeriesHead head = this->head(series);
    SeriesSummary summary{series, head.name, head.date, head.flock, 0, 0, {}};
    SampleStatistics statistics;
    for (const EggRecord &egg : eggs(series))
        countEgg(statistics, egg.weight, egg.height);
    summarize(statistics, summary);
    return summary;
}

std::optional<qint64> SeriesStore::findSeriesNamed(const QString &name) const
{
    QSqlQuery query(QSqlDatabase::database(m_connection));
    exec(query, QStringLiteral("SELECT id FROM series WHERE name = ? ORDER BY date DESC, id DESC"), {name}, kCannotRead,
         m_path);
    if (query.next())
        return query.value(0).toLongLong();
    return std::nullopt;
}

bool SeriesStore::hasSeries(qint64 series) const
{
    QSqlQuery query(QSqlDatabase::database(m_connection));
    exec(query, QStringLiteral("SELECT 1 FROM series WHERE id = ?"), {series}, kCannotRead, m_path);
    return query.next();
}

QList<HistoryEntry> SeriesStore::history(qint64) const
{
    return {};
}

qint64 SeriesStore::createSeries(const SeriesHead &head)
{
    return write(kCannotWrite, [&](QSqlQuery &q) { return insertSeries(q, head, 0); });
}

SeriesHead SeriesStore::head(qint64 series) const
{
    QSqlQuery query(QSqlDatabase::database(m_connection));
    exec(query, QStringLiteral("SELECT name, date, flock, age_weeks, examiner, remark, limit_aa, limit_a FROM series "
                               "WHERE id = ?"),
         {series}, kCannotRead, m_path);
    if (!query.next())
        fail(kCannotRead, m_path, QStringLiteral("keine Messreihe %1").arg(series));
    return SeriesHead{query.value(0).toString(), QDate::fromString(query.value(1).toString(), Qt::ISODate),
                      query.value(2).toString(),  query.value(3).toString(),
                      query.value(4).toString(),  query.value(5).toString(),
                      query.value(6).toString(),  query.value(7).toString()};
}

void SeriesStore::updateHead(qint64 series, const SeriesHead &head)
{
    write(kCannotWrite, [&](QSqlQuery &q) {
        exec(q, QStringLiteral("UPDATE series SET name = ?, date = ?, flock = ?, age_weeks = ?, examiner = ?, "
                               "remark = ?, limit_aa = ?, limit_a = ? WHERE id = ?"),
             {head.name, head.date.toString(Qt::ISODate), head.flock, head.ageWeeks, head.examiner, head.remark,
              head.limitAA, head.limitA, series},
             kCannotWrite, m_path);
        changedOne(q, QStringLiteral("die Messreihe gibt es nicht mehr"));
        return 0;
    });
}

void SeriesStore::deleteSeries(qint64 series)
{
    write(kCannotWrite, [&](QSqlQuery &q) {
        exec(q, QStringLiteral("DELETE FROM series WHERE id = ?"), {series}, kCannotWrite, m_path);
        changedOne(q, QStringLiteral("die Messreihe gibt es nicht mehr"));
        return 0;
    });
}

QList<EggRecord> SeriesStore::eggs(qint64 series) const
{
    QSqlQuery query(QSqlDatabase::database(m_connection));
    query.setForwardOnly(true);
    exec(query, QStringLiteral("SELECT id, position, ident, weight, height, remark FROM egg WHERE series_id = ? "
                               "ORDER BY position, id"),
         {series}, kCannotRead, m_path);
    QList<EggRecord> eggs;
    while (query.next())
        eggs.append(EggRecord{query.value(0).toLongLong(), query.value(1).toInt(), query.value(2).toString(),
                              query.value(3).toString(), query.value(4).toString(), query.value(5).toString(), {}});
    return eggs;
}

EggRecord SeriesStore::addEgg(qint64 series, EggRecord egg)
{
    return write(kCannotWrite, [&](QSqlQuery &q) {
        if (egg.position <= 0) {
            exec(q, QStringLiteral("SELECT coalesce(max(position), 0) + 1 FROM egg WHERE series_id = ?"), {series},
                 kCannotWrite, m_path);
            egg.position = q.next() ? q.value(0).toInt() : 1;
        }
        exec(q, QStringLiteral("INSERT INTO egg (id, series_id, position, ident, weight, height, remark) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?)"),
             {egg.id > 0 ? QVariant(egg.id) : QVariant(), series, egg.position, egg.ident, egg.weight, egg.height,
              egg.remark},
             kCannotWrite, m_path);
        egg.id = q.lastInsertId().toLongLong();
        return egg;
    });
}

void SeriesStore::updateEgg(const EggRecord &egg)
{
    write(kCannotWrite, [&](QSqlQuery &q) {
        exec(q, QStringLiteral("UPDATE egg SET position = ?, ident = ?, weight = ?, height = ?, remark = ? WHERE id = ?"),
             {egg.position, egg.ident, egg.weight, egg.height, egg.remark, egg.id}, kCannotWrite, m_path);
        changedOne(q, QStringLiteral("das Ei gibt es nicht mehr"));
        return 0;
    });
}

void SeriesStore::deleteEgg(qint64 egg)
{
    write(kCannotWrite, [&](QSqlQuery &q) {
        exec(q, QStringLiteral("DELETE FROM egg WHERE id = ?"), {egg}, kCannotWrite, m_path);
        changedOne(q, QStringLiteral("das Ei gibt es nicht mehr"));
        return 0;
    });
}

qint64 SeriesStore::importSeries(const SeriesHead &head, const QList<EggRecord> &eggs, qint64 id)
{
    return write(kCannotWrite, [&](QSqlQuery &q) {
        const qint64 series = insertSeries(q, head, id);
        int position = 0;
        for (const EggRecord &egg : eggs) {
            exec(q, QStringLiteral("INSERT INTO egg (id, series_id, position, ident, weight, height, remark) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                 {egg.id > 0 ? QVariant(egg.id) : QVariant(), series, egg.position > 0 ? egg.position : position + 1,
                  egg.ident, egg.weight, egg.height, egg.remark},
                 kCannotWrite, m_path);
            position = std::max(position + 1, egg.position);
        }
        return series;
    });
}

qint64 SeriesStore::insertSeries(QSqlQuery &query, const SeriesHead &head, qint64 id)
{
    exec(query, QStringLiteral("INSERT INTO series (id, name, date, flock, age_weeks, examiner, remark, limit_aa, limit_a) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
         {id > 0 ? QVariant(id) : QVariant(), head.name, head.date.toString(Qt::ISODate), head.flock, head.ageWeeks,
          head.examiner, head.remark, head.limitAA, head.limitA},
         kCannotWrite, m_path);
    return query.lastInsertId().toLongLong();
}
