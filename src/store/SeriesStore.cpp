/*
 * Keeps series and their eggs in an SQL database, through a StoreEngine chosen by the location,
 * which is a file or a server. Reads run plain queries on the connection named in m_state.
 * writeTurn runs a piece of work as one transaction: it waits for the background check, refuses a
 * read-only store, lets the engine begin the write, refreshes the summaries, announces the changed
 * series, then commits or rolls back. Each change matches the values the caller expects and adds a
 * history row, so a step whose rows have changed since then fails instead of overwriting them.
 */
#include "SeriesStore.h"

#include "ServerAddress.h"
#include "StoreEngine.h"
#include "StoreSchema.h"
#include "StoreSql.h"

#include "output/SystemReason.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>

#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reasons given to changedOne after an UPDATE or DELETE whose WHERE also matches the values the
// caller expected.
const QString kEggMoved = QStringLiteral("das Ei wurde inzwischen geändert oder gelöscht");
const QString kHeadMoved = QStringLiteral("die Messreihe wurde inzwischen geändert oder gelöscht");

// The fields whose text changes: only those are checked, so that an old
// text can still be kept while another field changes.
QVariantMap changedFields(const QVariantMap &before, const QVariantMap &after)
{
    // For example, before {Name: A, Ort: B} and after {Name: A, Ort: C} give {Ort: C}. A key found
    // only in before is left out, since only the keys of after are walked.
    QVariantMap changed;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (before.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    }
    return changed;
}

} // namespace

QString SeriesStore::defaultPath()
{
    // Named in full: the command line runs without an application object.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Haugh/messreihen.sqlite");
}

QString SeriesStore::defaultPathWithFolder()
{
    const QString path = defaultPath();
    const QString folder = QFileInfo(path).absolutePath();
    // Made step by step, so that a failure names its reason.
    const QByteArray name = QFile::encodeName(folder);
    // Tries each prefix that ends before a slash, starting after the leading one, and last the
    // whole folder. For /home/u/.local/share/Haugh it tries /home, then /home/u, and so on. EEXIST
    // counts as made, so folders that are already there are passed over.
    for (qsizetype slash = name.indexOf('/', 1);; slash = name.indexOf('/', slash + 1)) {
        const QByteArray step = slash < 0 ? name : name.first(slash);
        // The mode 0777 is narrowed by the process's umask. On any other error, fail names the
        // step that could not be made and the system's reason.
        if (::mkdir(step.constData(), 0777) != 0 && errno != EEXIST)
            fail(kCannotWrite, path,
                 QStringLiteral("der Ordner %1 kann nicht angelegt werden: %2")
                     .arg(QFile::decodeName(step), SystemReason(errno)));
        if (slash < 0)
            return path;
    }
}

QString SeriesStore::userName()
{
    // Worked out once per process, as a function-local static, and then reused. The order is the
    // effective user's account name, else USER, else "uid N".
    static const QString name = [] {
        if (const passwd *user = ::getpwuid(::geteuid()); user && user->pw_name && *user->pw_name)
            return QString::fromLocal8Bit(user->pw_name);
        const QString fromEnvironment = qEnvironmentVariable("USER");
        return fromEnvironment.isEmpty() ? QStringLiteral("uid %1").arg(::geteuid()) : fromEnvironment;
    }();
    return name;
}

void SeriesStore::beginCheck()
{
    // std::exchange clears the flag, so a second call returns at once and the check starts at most
    // once for each time the flag is set.
    if (!std::exchange(m_state.checkPending, false))
        return;
    // An engine without a whole check gives an empty function. No future is made then, and
    // m_verdict stays invalid.
    if (const std::function<QString()> check = m_engine->wholeCheck())
        m_verdict = std::async(std::launch::async, check);
}

void SeriesStore::awaitCheck()
{
    beginCheck();
    if (!m_verdict.valid())
        return;
    // get() blocks until the check is done and leaves the future invalid, so later calls stop at
    // the valid() test.
    m_damage = m_verdict.get();
    if (m_engine->summariesStale())
        m_state.summariesStale = true;
    // A non-empty verdict makes the store read-only with the verdict as its reason, and every
    // later writeTurn refuses on that.
    if (!m_damage.isEmpty()) {
        m_state.readOnly = true;
        m_state.readOnlyReason = m_damage;
    }
}

std::optional<QString> SeriesStore::checkResult()
{
    // Polls without waiting: a check that has finished is taken in here. One that is pending or
    // still running gives nullopt, and a finished one gives the damage text, which is empty when
    // nothing was found.
    if (m_verdict.valid() && m_verdict.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        awaitCheck();
    if (m_state.checkPending || m_verdict.valid())
        return std::nullopt;
    return m_damage;
}

void SeriesStore::requireSound()
{
    // Waits for the check if it is running, and fails with kCannotRead when it found damage.
    awaitCheck();
    if (!m_damage.isEmpty())
        fail(kCannotRead, m_state.path, m_damage);
}

void SeriesStore::writeTurn(const QString &what, const std::function<void(QSqlQuery &)> &work)
{
    // The verdict has to come first, since a damaged store becomes read-only only once it is taken
    // in.
    awaitCheck();
    if (m_state.readOnly)
        fail(what, m_state.path, QStringLiteral("nur lesbar geöffnet: ") + m_state.readOnlyReason);
    m_engine->reconnectIfLost(what);
    QSqlDatabase db = m_state.db();
    QSqlQuery query(db);
    // Filled by this turn's work, so they are cleared here; a turn that failed before leaves
    // nothing counted.
    m_pendingOwnRows = 0;
    m_pendingSeries.clear();
    try {
        // On a server, what to ask about when the commit's answer is lost.
        const QString transaction = m_engine->beginWrite(query, what);
        work(query);
        // The summaries and the announcement run inside the same transaction, so they commit or
        // roll back together with the work.
        refreshSummaries(query);
        m_engine->announce(query, m_pendingSeries, what);
        // Releases the query's pending result before COMMIT runs on the same query.
        query.finish();
        try {
            exec(query, QStringLiteral("COMMIT"), {}, what, m_state.path);
        } catch (const EHaughError &) {
            // Said as failed only when it did fail: a server may have
            // committed before its answer was lost.
            if (transaction.isEmpty() || !m_engine->committedAfterAll(transaction, what))
                throw;
        }
        // Only a commit held as done adds its rows to the engine's own count, which tells the
        // history rows this store wrote from other stores' rows.
        m_engine->ownRowsCommitted(std::exchange(m_pendingOwnRows, 0));
    } catch (...) {
        // Any exception, including a COMMIT judged failed, rolls back on a fresh query and is
        // thrown again. The result of the ROLLBACK itself is not looked at.
        QSqlQuery rollback(db);
        rollback.exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

SeriesStore::SeriesStore(const QString &path, Missing missing, Check check, Access access)
{
    m_state.location = path;
    m_state.path = path;
    // Each store gets a connection name of its own, so two stores open at once never share one Qt
    // connection.
    m_state.connection = QStringLiteral("messreihen-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_engine = StoreEngine::forLocation(path, m_state);
    try {
        // The engine writes during opening through writeTurn, with the same check, read-only
        // refusal and transaction as every other change.
        m_engine->open(missing, access, check,
                       [this](const std::function<void(QSqlQuery &)> &work) { writeTurn(kCannotWrite, work); });
    } catch (...) {
        // Opening failed: the connection name is removed so that it does not stay registered with
        // Qt.
        QSqlDatabase::removeDatabase(m_state.connection);
        throw;
    }
}

SeriesStore::~SeriesStore()
{
    {
        // The handle lives in its own block, so it is gone before removeDatabase runs, which
        // expects no handle to still use the connection.
        QSqlDatabase db = QSqlDatabase::database(m_state.connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_state.connection);
}

bool SeriesStore::isAt(const QString &location) const
{
    // A server's database by its host, port, name and user, however the
    // address is written: another login is another opening. An address that
    // cannot be read is none.
    if (IsServerAddress(location)) {
        if (!isServer())
            return false;
        try {
            const ServerAddress asked = ParseServerAddress(location);
            const ServerAddress open = ParseServerAddress(m_state.location);
            // Compared by the shown form and the user. The same host, port and name with another
            // user is another opening.
            return asked.shown() == open.shown() && asked.user == open.user;
        } catch (const EHaughError &) {
            return false;
        }
    }
    const QString file = QFileInfo(location).canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist, so a path to a missing file never
    // matches, and a server store never matches a file.
    return !isServer() && !file.isEmpty() && file == QFileInfo(m_state.location).canonicalFilePath();
}

bool SeriesStore::isServer() const noexcept
{
    return m_engine->isServer();
}

QList<qint64> SeriesStore::seriesNamed(const QString &name) const
{
    QSqlQuery query(m_state.db());
    // Newest date first, and among equal dates the higher id first.
    exec(query, QStringLiteral("SELECT id FROM series WHERE name = ? ORDER BY date DESC, id DESC"), {name}, kCannotRead,
         m_state.path);
    QList<qint64> named;
    while (nextRow(query, m_state.path))
        named << query.value(0).toLongLong();
    return named;
}

bool SeriesStore::hasSeries(qint64 series) const
{
    QSqlQuery query(m_state.db());
    exec(query, QStringLiteral("SELECT 1 FROM series WHERE id = ?"), {series}, kCannotRead, m_state.path);
    return nextRow(query, m_state.path);
}

SeriesHead SeriesStore::head(qint64 series) const
{
    QSqlQuery query(m_state.db());
    // The columns follow the age of the schema. Without equipment columns the older column list is
    // read, and without a uid column the uid reads as an empty text.
    exec(query,
         QStringLiteral("SELECT %1, %2 FROM series WHERE id = ?")
             .arg(m_engine->readable(m_state.hasEquipment ? kHeadColumns : kHeadColumnsBeforeEquipment),
                  m_state.hasUid ? "uid" : "''"),
         {series}, kCannotRead, m_state.path);
    if (!nextRow(query, m_state.path))
        fail(kCannotRead, m_state.path, QStringLiteral("keine Messreihe %1").arg(series));
    // Twelve values taken by position. A date that is not ISO text gives an invalid QDate.
    return SeriesHead{query.value(0).toString(), QDate::fromString(query.value(1).toString(), Qt::ISODate),
                      query.value(2).toString(),  query.value(3).toString(),
                      query.value(4).toString(),  query.value(5).toString(),
                      query.value(6).toString(),  query.value(7).toString(),
                      query.value(8).toString(),  query.value(9).toString(),
                      query.value(10).toString(), query.value(11).toString()};
}

QList<EggRecord> SeriesStore::eggs(qint64 series) const
{
    QSqlQuery query(m_state.db());
    query.setForwardOnly(true);
    exec(query, QStringLiteral("SELECT %1 FROM egg WHERE series_id = ? ORDER BY position, id").arg(eggColumns()),
         {series}, kCannotRead, m_state.path);
    QList<EggRecord> eggs;
    while (query.next())
        eggs.append(EggAt(query));
    readToTheEnd(query, m_state.path);
    return eggs;
}

qint64 SeriesStore::createSeries(const SeriesHead &head)
{
    return write(kCannotWrite, [&](QSqlQuery &q) {
        const qint64 series = insertSeries(q, head, 0);
        // Egg id 0 marks the history row as the series' own.
        appendHistory(q, series, 0, HistoryEntry::Action::SeriesCreated, HistoryStep::Done, {}, HistoryFields(head));
        return series;
    });
}

void SeriesStore::updateHead(qint64 series, const SeriesHead &expected, const SeriesHead &head, HistoryStep step)
{
    refuseControlCharacters(changedFields(HistoryFields(expected), HistoryFields(head)));
    write(kCannotWrite, [&](QSqlQuery &q) {
        // The WHERE matches the expected head as well as the id, so a head changed meanwhile by
        // another store matches no row, and changedOne refuses with kHeadMoved.
        exec(q, kSetHead + QStringLiteral(" AND ") + kHeadMatches,
             HeadValues(head) + QVariantList{series} + HeadValues(expected), kCannotWrite, m_state.path);
        changedOne(q, kHeadMoved);
        appendHistory(q, series, 0, HistoryEntry::Action::HeadChanged, step, HistoryFields(expected), HistoryFields(head));
        return 0;
    });
}

void SeriesStore::deleteSeries(qint64 series, const SeriesHead &expectedHead, const QList<EggRecord> &expected,
                               HistoryStep step)
{
    write(kCannotWrite, [&](QSqlQuery &q) {
        // The whole series is compared before anything is deleted: it still exists, and its head
        // and every egg equal what the caller saw. The throw happens inside the work, so writeTurn
        // rolls back.
        if (!hasSeries(series) || head(series) != expectedHead || eggs(series) != expected)
            throw EStoreConflict(QStringLiteral("Die Änderung wurde nicht gespeichert: %1").arg(kHeadMoved));
        QStringList ids;
        for (const EggRecord &egg : expected) {
            // Each egg is deleted by its expected values, so one changed meanwhile matches no row
            // and stops the whole deletion.
            exec(q, QStringLiteral("DELETE FROM egg WHERE ") + kEggMatches, EggMatch(series, egg), kCannotWrite, m_state.path);
            changedOne(q, kEggMoved);
            appendHistory(q, series, egg.id, HistoryEntry::Action::EggDeleted, step, HistoryFields(egg), {});
            ids << QString::number(egg.id);
        }
        const SeriesHead before = head(series);
        exec(q, QStringLiteral("DELETE FROM series WHERE id = ?"), {series}, kCannotWrite, m_state.path);
        changedOne(q, kHeadMoved);
        QVariantMap fields = HistoryFields(before);
        // The history of the series' deletion lists the ids of its deleted eggs, for example
        // "12,13,15".
        fields.insert(QStringLiteral("Eier"), ids.join(u','));
        appendHistory(q, series, 0, HistoryEntry::Action::SeriesDeleted, step, fields, {});
        return 0;
    });
}

EggRecord SeriesStore::insertEgg(QSqlQuery &query, qint64 series, EggRecord egg, HistoryStep step)
{
    // An egg put back is as it was; a new one's texts are checked.
    if (step == HistoryStep::Done && egg.id == 0)
        refuseControlCharacters(HistoryFields(egg));
    // Only numbers above kHighestEggNumber are refused here; zero and below get the next free
    // number further on.
    refuseNumber(egg.position);
    // A number is never given to two eggs of a series. An egg put back whose
    // number another took meanwhile: an undo no longer fits and changes
    // nothing; one restored from the history gets the next free number.
    if (egg.position > 0) {
        exec(query, QStringLiteral("SELECT 1 FROM egg WHERE series_id = ? AND position = ?"), {series, egg.position},
             kCannotWrite, m_state.path);
        // For example, with Nr 1, 2 and 5 in the series, an egg with Nr 2 stored as Done becomes
        // Nr 6, while an undo or redo throws EStoreConflict.
        if (nextRow(query, m_state.path)) {
            if (step != HistoryStep::Done)
                throw EStoreConflict(QStringLiteral("Das Ei wurde nicht gespeichert: die Nummer %1 ist inzwischen "
                                                    "an ein anderes Ei vergeben")
                                         .arg(egg.position));
            egg.position = 0;
        }
    }
    if (egg.position <= 0) {
        // coalesce gives 0 for a series without eggs, so the first egg becomes Nr 1.
        exec(query, QStringLiteral("SELECT coalesce(max(position), 0) + 1 FROM egg WHERE series_id = ?"), {series},
             kCannotWrite, m_state.path);
        egg.position = nextRow(query, m_state.path) ? query.value(0).toInt() : 1;
    }
    // Only a new egg without a recording time gets the time now, in UTC, and the egg returned
    // carries it.
    if (!egg.recorded.isValid() && egg.id == 0)
        egg.recorded = QDateTime::currentDateTimeUtc();
    egg.uid = freeUid(query, QStringLiteral("egg"), egg.uid);
    // An id given back is the same egg returning; a plain insert would fail
    // on one in use, so no other egg is ever overwritten.
    const QVariantList values{series,     egg.position, egg.ident, egg.weight, egg.height,
                              egg.remark, TimeText(egg.recorded), egg.uid};
    if (egg.id > 0)
        exec(query,
             QStringLiteral("INSERT INTO egg (id, series_id, position, ident, weight, height, remark, recorded, uid) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id"),
             QVariantList{egg.id} + values, kCannotWrite, m_state.path);
    else
        exec(query,
             QStringLiteral("INSERT INTO egg (series_id, position, ident, weight, height, remark, recorded, uid) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?) RETURNING id"),
             values, kCannotWrite, m_state.path);
    if (!nextRow(query, m_state.path))
        fail(kCannotWrite, m_state.path, QStringLiteral("das Ei bekam keine Nummer"));
    // The id comes from RETURNING, so file and server engines read it the same way. finish() frees
    // the query for the caller's next statement.
    egg.id = query.value(0).toLongLong();
    query.finish();
    return egg;
}

EggRecord SeriesStore::addEgg(qint64 series, EggRecord egg, HistoryStep step)
{
    // A single egg goes through the same path as several, and first() is the egg that was stored
    // or found.
    return addEggs(series, {egg}, step).first();
}

EIdentTaken::EIdentTaken(const QString &ident, int holder)
    : EStoreConflict(QStringLiteral("Kennung „%1“ hat schon Ei Nr. %2 dieser Messreihe").arg(ident).arg(holder))
{
}

QList<EggRecord> SeriesStore::addEggs(qint64 series, const QList<EggRecord> &eggs, HistoryStep step)
{
    return write(kCannotWrite, [&](QSqlQuery &q) { return insertEggs(q, series, eggs, step, false); });
}

EggRecord SeriesStore::addEggWithOwnIdent(qint64 series, const EggRecord &egg)
{
    return write(kCannotWrite, [&](QSqlQuery &q) { return insertEggs(q, series, {egg}, HistoryStep::Done, true); })
        .first();
}

QList<EggRecord> SeriesStore::insertEggs(QSqlQuery &q, qint64 series, const QList<EggRecord> &eggs, HistoryStep step,
                                         bool ownIdent)
{
    if (!hasSeries(series))
        throw EStoreConflict(QStringLiteral("Das Ei wurde nicht gespeichert: die Messreihe gibt es nicht mehr"));
    // Eggs put back by an undo or redo: one whose Kennung another egg took
    // meanwhile no longer fits, and the step changes nothing. Looked at
    // before any goes in, so that eggs of one Kennung put back together
    // stay as they were.
    // The Nr of another egg of the series with this Kennung, or 0.
    const auto holderOf = [&](const QString &ident) {
        if (ident.isEmpty())
            return 0;
        // Runs on the work's own query, which is why each caller reads its result before the next
        // statement.
        exec(q, QStringLiteral("SELECT position FROM egg WHERE series_id = ? AND ident = ? LIMIT 1"), {series, ident},
             kCannotWrite, m_state.path);
        return nextRow(q, m_state.path) ? q.value(0).toInt() : 0;
    };
    // For an undo or redo, every Kennung is looked at before any egg goes in, so no egg of the
    // list is stored when one of them no longer fits.
    if (step != HistoryStep::Done) {
        for (const EggRecord &egg : eggs) {
            if (const int holder = holderOf(egg.ident))
                throw EStoreConflict(QStringLiteral("Das Ei wurde nicht gespeichert: die Kennung %1 hat inzwischen "
                                                    "Ei Nr. %2")
                                         .arg(egg.ident)
                                         .arg(holder));
        }
    }
    QList<EggRecord> stored;
    for (const EggRecord &egg : eggs) {
        if (egg.id > 0) {
            exec(q, QStringLiteral("SELECT 1 FROM egg WHERE id = ?"), {egg.id}, kCannotWrite, m_state.path);
            // An id given back that is already there is refused, so a step repeated never stores
            // the same egg twice.
            if (nextRow(q, m_state.path))
                throw EStoreConflict(QStringLiteral("Das Ei wurde nicht gespeichert: es ist schon gespeichert"));
        } else if (egg.recorded.isValid()) {
            // Sent again after the answer was lost (a server gone while it
            // committed): the egg of that moment is there already, and is
            // not stored twice.
            exec(q,
                 QStringLiteral("SELECT %1 FROM egg WHERE series_id = ? AND recorded = ? AND ident = ? AND "
                                "weight = ? AND height = ? AND remark = ?")
                     .arg(eggColumns()),
                 {series, TimeText(egg.recorded), egg.ident, egg.weight, egg.height, egg.remark}, kCannotWrite,
                 m_state.path);
            // The egg found is returned in place of a new one, and no second history row is added
            // for it.
            if (nextRow(q, m_state.path)) {
                stored.append(EggAt(q));
                continue;
            }
        }
        // Checked for each egg after the earlier ones went in, so two eggs with one Kennung in one
        // list make the second throw EIdentTaken.
        if (ownIdent) {
            if (const int holder = holderOf(egg.ident))
                throw EIdentTaken(egg.ident, holder);
        }
        stored.append(insertEgg(q, series, egg, step));
        appendHistory(q, series, stored.last().id, HistoryEntry::Action::EggRecorded, step, {}, HistoryFields(stored.last()));
    }
    return stored;
}

void SeriesStore::updateEgg(qint64 series, const EggRecord &expected, const EggRecord &egg, HistoryStep step)
{
    refuseControlCharacters(changedFields(HistoryFields(expected), HistoryFields(egg)));
    refuseNumber(egg.position);
    write(kCannotWrite, [&](QSqlQuery &q) {
        // Only a number that changes is looked up; an egg that keeps its own number does not
        // collide with itself.
        if (egg.position != expected.position) {
            exec(q, QStringLiteral("SELECT 1 FROM egg WHERE series_id = ? AND position = ?"), {series, egg.position},
                 kCannotWrite, m_state.path);
            if (nextRow(q, m_state.path))
                throw EStoreConflict(QStringLiteral("Die Änderung wurde nicht gespeichert: die Nummer %1 hat schon "
                                                    "ein anderes Ei")
                                         .arg(egg.position));
        }
        exec(q,
             QStringLiteral("UPDATE egg SET position = ?, ident = ?, weight = ?, height = ?, remark = ? WHERE ") +
                 kEggMatches,
             QVariantList{egg.position, egg.ident, egg.weight, egg.height, egg.remark} + EggMatch(series, expected),
             kCannotWrite, m_state.path);
        changedOne(q, kEggMoved);
        // The UPDATE leaves the recording time alone, so the history shows the stored time and not
        // the one the caller's egg carried.
        EggRecord after = egg;
        after.recorded = expected.recorded;
        appendHistory(q, series, expected.id, HistoryEntry::Action::EggChanged, step, HistoryFields(expected),
             HistoryFields(after));
        return 0;
    });
}

void SeriesStore::deleteEgg(qint64 series, const EggRecord &expected, HistoryStep step)
{
    deleteEggs(series, {expected}, step);
}

void SeriesStore::deleteEggs(qint64 series, const QList<EggRecord> &expected, HistoryStep step)
{
    write(kCannotWrite, [&](QSqlQuery &q) {
        // All eggs are deleted in one transaction, so a conflict on any of them rolls back the
        // deletion of all.
        for (const EggRecord &egg : expected) {
            exec(q, QStringLiteral("DELETE FROM egg WHERE ") + kEggMatches, EggMatch(series, egg), kCannotWrite,
                 m_state.path);
            changedOne(q, kEggMoved);
            appendHistory(q, series, egg.id, HistoryEntry::Action::EggDeleted, step, HistoryFields(egg), {});
        }
        return 0;
    });
}

qint64 SeriesStore::importSeries(const SeriesHead &head, const QList<EggRecord> &eggs, qint64 id, HistoryStep step)
{
    return write(kCannotWrite, [&](QSqlQuery &q) { return insertSeriesWithEggs(q, head, eggs, id, step); });
}

qint64 SeriesStore::insertSeriesWithEggs(QSqlQuery &q, const SeriesHead &head, const QList<EggRecord> &eggs, qint64 id,
                                         HistoryStep step)
{
    const qint64 series = insertSeries(q, head, id);
    appendHistory(q, series, 0, HistoryEntry::Action::SeriesImported, step, {}, HistoryFields(head));
    // A number missing, or given twice in a file, becomes the next after
    // the highest so far.
    int position = 0;
    QSet<int> used;
    for (EggRecord egg : eggs) {
        if (egg.position <= 0 || used.contains(egg.position))
            egg.position = position + 1;
        position = std::max(position + 1, egg.position);
        used.insert(egg.position);
        const EggRecord stored = insertEgg(q, series, egg, step);
        appendHistory(q, series, stored.id, HistoryEntry::Action::EggRecorded, step, {}, HistoryFields(stored));
    }
    return series;
}

qint64 SeriesStore::insertSeries(QSqlQuery &query, const SeriesHead &head, qint64 id)
{
    // The id is named only when one is put back: a server's identity column
    // takes no NULL for "the next". RETURNING serves both engines, for a
    // server has no last insert id. A series put back is as it was; a new
    // one's texts are checked.
    if (id == 0)
        refuseControlCharacters(HistoryFields(head));
    const QString uid = freeUid(query, QStringLiteral("series"), head.uid);
    if (id > 0)
        exec(query,
             QStringLiteral("INSERT INTO series (id, %1, uid) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id")
                 .arg(kHeadColumns),
             QVariantList{id} + HeadValues(head) + QVariantList{uid}, kCannotWrite, m_state.path);
    else
        exec(query,
             QStringLiteral("INSERT INTO series (%1, uid) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id")
                 .arg(kHeadColumns),
             HeadValues(head) + QVariantList{uid}, kCannotWrite, m_state.path);
    if (!nextRow(query, m_state.path))
        fail(kCannotWrite, m_state.path, QStringLiteral("die Messreihe bekam keine Nummer"));
    const qint64 stored = query.value(0).toLongLong();
    query.finish();
    return stored;
}

QString SeriesStore::eggColumns() const
{
    // Schemas without a uid column read the egg columns without it.
    return m_engine->readable(m_state.hasUid ? kEggColumns : kEggColumnsWithoutUid);
}

QString SeriesStore::freeUid(QSqlQuery &query, const QString &table, const QString &wanted)
{
    // The identity a copy or file brings is kept, unless it is no identity
    // or is taken here: a file imported twice gives a second series. A new
    // one is new everywhere.
    if (wanted.isEmpty())
        return QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Only the plain form without braces is kept. A uid in braces or in capitals differs from that
    // text and is replaced by a new one.
    if (const QUuid uuid = QUuid::fromString(wanted); !uuid.isNull() && uuid.toString(QUuid::WithoutBraces) == wanted) {
        exec(query, QStringLiteral("SELECT 1 FROM %1 WHERE uid = ? AND uid <> ''").arg(table), {wanted}, kCannotWrite, m_state.path);
        const bool taken = nextRow(query, m_state.path);
        // Frees the query before the INSERT that the caller runs next on it.
        query.finish();
        if (!taken)
            return wanted;
    }
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

void SeriesStore::refuseControlCharacters(const QVariantMap &fields) const
{
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        if (const std::optional<QChar> control = ControlCharacterIn(it.value().toString()))
            fail(kCannotWrite, m_state.path, ControlCharacterProblem(it.key(), *control));
    }
}

void SeriesStore::refuseNumber(int position) const
{
    // Only an upper bound is checked; zero or a negative number stands for "the next free".
    if (position > kHighestEggNumber)
        fail(kCannotWrite, m_state.path, QStringLiteral("Nr %1 ist größer als %2").arg(position).arg(kHighestEggNumber));
}

bool SeriesStore::isConnectionLost() const
{
    return m_engine->isConnectionLost();
}

bool SeriesStore::changedElsewhere() const
{
    // A connection that was lost is restored before asking, so the question is not answered by the
    // dead connection.
    m_engine->reconnectIfLost(kCannotRead);
    return m_engine->changedElsewhere();
}

bool SeriesStore::onChangesElsewhere(std::function<void(const QSet<qint64> &series)> told)
{
    return m_engine->listen(std::move(told));
}
