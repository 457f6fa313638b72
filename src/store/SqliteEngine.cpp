#include "SqliteEngine.h"

#include "StoreSchema.h"
#include "StoreSql.h"

#include "output/SystemReason.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSaveFile>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const kSchema[] = {
    "CREATE TABLE series (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, date TEXT NOT NULL, "
    "flock TEXT NOT NULL DEFAULT '', age_weeks TEXT NOT NULL DEFAULT '', examiner TEXT NOT NULL DEFAULT '', "
    "remark TEXT NOT NULL DEFAULT '', limit_aa TEXT NOT NULL DEFAULT '72', limit_a TEXT NOT NULL DEFAULT '60', "
    "uid TEXT NOT NULL DEFAULT '')",
    "CREATE TABLE egg (id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "series_id INTEGER NOT NULL REFERENCES series(id) ON DELETE CASCADE, position INTEGER NOT NULL, "
    "ident TEXT NOT NULL DEFAULT '', weight TEXT NOT NULL, height TEXT NOT NULL, remark TEXT NOT NULL DEFAULT '', "
    "recorded TEXT NOT NULL DEFAULT '', uid TEXT NOT NULL DEFAULT '')",
    "CREATE INDEX egg_by_series ON egg(series_id, position)",
    // No reference to the series: the history outlives what it tells of.
    "CREATE TABLE history (id INTEGER PRIMARY KEY AUTOINCREMENT, time TEXT NOT NULL, user TEXT NOT NULL, "
    "series_id INTEGER NOT NULL, egg_id INTEGER NOT NULL DEFAULT 0, action INTEGER NOT NULL, "
    "undo INTEGER NOT NULL DEFAULT 0, before TEXT NOT NULL DEFAULT '', after TEXT NOT NULL DEFAULT '')",
    "CREATE INDEX history_by_series ON history(series_id, id)",
    "CREATE INDEX history_by_egg ON history(egg_id, id)",
    "CREATE TRIGGER history_kept BEFORE UPDATE ON history "
    "BEGIN SELECT RAISE(ABORT, 'der Verlauf wird nie geändert'); END",
    "CREATE TRIGGER history_not_shortened BEFORE DELETE ON history "
    "BEGIN SELECT RAISE(ABORT, 'der Verlauf wird nie gekürzt'); END",
};

const QSet<QString> kOwnTables{"series", "egg", "history", "sqlite_sequence", "series_summary", "curve", "flock_curve"};

const QString kReadOnly = QStringLiteral("die Datenbank ist nur lesbar");

const QString kSqliteUuid = QStringLiteral(
    "lower(hex(randomblob(4)) || '-' || hex(randomblob(2)) || '-4' || substr(hex(randomblob(2)), 2) || '-' || "
    "substr('89ab', 1 + (random() & 3), 1) || substr(hex(randomblob(2)), 2) || '-' || hex(randomblob(6)))");

// "Read only" for a file its user may write: what stands in the way.
QString whyReadOnly(const QString &path)
{
    const QByteArray file = QFile::encodeName(path);
    if (::access(file.constData(), W_OK) != 0)
        return kReadOnly;
    for (const char *side : {"-wal", "-shm"}) {
        const QByteArray beside = file + side;
        if (::access(beside.constData(), F_OK) == 0 && ::access(beside.constData(), W_OK) != 0)
            return QStringLiteral("die Datei %1 neben der Datenbank gehört einem anderen Benutzer oder ist nicht "
                                  "beschreibbar")
                .arg(QFileInfo(QFile::decodeName(beside)).fileName());
    }
    if (::access(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), W_OK) != 0)
        return QStringLiteral("der Ordner der Datenbank ist nicht beschreibbar");
    return kReadOnly;
}

// What SQLite's result code means to the user.
QString sqliteReason(const QSqlError &error, const QString &path)
{
    const int code = error.nativeErrorCode().toInt() & 0xFF; // the primary code
    switch (code) {
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
        return QStringLiteral("die Datenbank ist von einem anderen Programm gesperrt");
    case 8: // SQLITE_READONLY
        return whyReadOnly(path);
    case 11: // SQLITE_CORRUPT
    case 26: // SQLITE_NOTADB
        return QStringLiteral("die Datei ist beschädigt oder keine Datenbank");
    case 13: // SQLITE_FULL
        return QStringLiteral("kein Speicherplatz mehr");
    case 14: // SQLITE_CANTOPEN
        return QStringLiteral("die Datei kann nicht geöffnet werden");
    default:
        return {};
    }
}

QSet<QString> columnsOf(QSqlQuery &query, const QString &table, const QString &path)
{
    exec(query, QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}, kCannotRead, path);
    QSet<QString> columns;
    while (query.next())
        columns.insert(query.value(0).toString());
    readToTheEnd(query, path);
    return columns;
}

DatabaseKind classify(QSqlQuery &query, const QString &path)
{
    DatabaseKind file;
    exec(query, QStringLiteral("PRAGMA user_version"), {}, kCannotRead, path);
    file.version = nextRow(query, path) ? query.value(0).toInt() : 0;
    exec(query, QStringLiteral("PRAGMA application_id"), {}, kCannotRead, path);
    const qint64 application = nextRow(query, path) ? query.value(0).toLongLong() : 0;
    exec(query, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"), {}, kCannotRead,
         path);
    QSet<QString> tables;
    QStringList names;
    while (query.next()) {
        tables.insert(query.value(0).toString());
        names << query.value(0).toString();
    }
    readToTheEnd(query, path);
    file.tables = names.join(QStringLiteral(", "));
    const bool ourNames = tables.contains(QStringLiteral("series")) && tables.contains(QStringLiteral("egg"));
    // Tables of our names are ours only with our columns.
    const bool ourTables = ourNames && columnsOf(query, QStringLiteral("series"), path).contains(kSeriesColumnsEver) &&
                           columnsOf(query, QStringLiteral("egg"), path).contains(kEggColumnsEver);
    if (application != 0 && application != kApplicationId)
        file.kind = DatabaseKind::Foreign;
    else if (tables.isEmpty() && file.version == 0)
        file.kind = DatabaseKind::Empty;
    else if (file.version > SeriesStore::SchemaVersion && (ourNames || application == kApplicationId))
        file.kind = DatabaseKind::Newer;
    // Tables of others beside ours (a lab's own, for its reports) are
    // left alone in a file that carries our mark.
    else if (file.version >= 1 && file.version <= SeriesStore::SchemaVersion && ourTables &&
             (kOwnTables.contains(tables) || application == kApplicationId))
        file.kind = DatabaseKind::Ours;
    else
        file.kind = DatabaseKind::Foreign;
    return file;
}

// An egg whose series is missing: the file is damaged. Looked for before
// anything is changed, so that an upgrade never commits a file that is
// refused afterwards.
void RefuseOrphans(QSqlQuery &query, const QString &path)
{
    exec(query, QStringLiteral("SELECT 1 FROM egg WHERE series_id NOT IN (SELECT id FROM series) LIMIT 1"), {},
         kCannotRead, path);
    if (nextRow(query, path))
        fail(kCannotRead, path, QStringLiteral("Eier ohne ihre Messreihe gefunden; die Datei ist beschädigt"));
    query.finish();
}

// The first bytes of every SQLite database.
bool looksLikeSqlite(const QString &path, QString &reason)
{
    // Read directly, so that the reason of a failure is the system's own.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        reason = SystemReason(errno);
        return false;
    }
    QByteArray start(16, Qt::Uninitialized);
    ssize_t read = 0;
    do
        read = ::read(descriptor, start.data(), size_t(start.size()));
    while (read < 0 && errno == EINTR);
    const int error = errno;
    ::close(descriptor);
    if (read < 0) {
        reason = SystemReason(error);
        return false;
    }
    if (read == 0)
        return true; // a new, empty file
    if (start.first(read) != QByteArrayLiteral("SQLite format 3\0")) {
        reason = QStringLiteral("die Datei ist beschädigt oder keine SQLite-Datenbank");
        return false;
    }
    return true;
}

// What is known of a file without reading it: its identity, size and
// times, and its log's.
QString fileState(const QString &path, std::int64_t &newest)
{
    QStringList parts;
    for (const QString &file : {path, path + QStringLiteral("-wal")}) {
        struct stat status {};
        // An empty log holds no change: a reader makes one, and takes it
        // away again on closing.
        if (::stat(QFile::encodeName(file).constData(), &status) != 0 || (file != path && status.st_size == 0)) {
            parts << QStringLiteral("-");
            continue;
        }
        const std::int64_t modified = std::int64_t(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
        const std::int64_t changed = std::int64_t(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
        newest = std::max({newest, modified, changed});
        parts << QStringLiteral("%1:%2:%3:%4:%5")
                     .arg(quint64(status.st_dev))
                     .arg(quint64(status.st_ino))
                     .arg(qint64(status.st_size))
                     .arg(modified)
                     .arg(changed);
    }
    return parts.join(u' ');
}

// Where this user keeps what the last whole check of a file saw: in the
// cache, never beside the file, which whoever only reads leaves untouched.
QString checkRecord(const QString &path)
{
    const QByteArray name = QCryptographicHash::hash(QFileInfo(path).absoluteFilePath().toUtf8(),
                                                     QCryptographicHash::Sha256)
                                .toHex();
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/haugh/geprueft/") + QString::fromLatin1(name);
}

bool checkedUnchanged(const QString &path)
{
    QFile record(checkRecord(path));
    if (!record.open(QIODevice::ReadOnly))
        return false;
    std::int64_t newest = 0;
    return QString::fromUtf8(record.readLine(4096)).trimmed() == fileState(path, newest);
}

// Remembers the state seen before a check that found the file sound. A
// change within the file system's tick of it would not show in its times:
// a file changed in the last seconds is checked again next time.
std::int64_t nanosecondsNow()
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// `seen` is when the state was read, before the check began.
void rememberChecked(const QString &path, const QString &state, std::int64_t newest, std::int64_t seen)
{
    if (seen - newest < 2000000000LL)
        return;
    const QString file = checkRecord(path);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile record(file);
    // Only a cache: when it cannot be kept, the next command checks again.
    if (record.open(QIODevice::WriteOnly) && record.write(state.toUtf8() + '\n') > 0)
        record.commit();
}

// Every summary counted again from the eggs, in one transaction; false
// when another program holds the file or it cannot be written.
bool mendSummaries(const QSqlDatabase &db, const QString &path)
{
    QSqlQuery query(db);
    try {
        exec(query, QStringLiteral("BEGIN IMMEDIATE"), {}, kCannotWrite, path);
        WriteSummaries(query, {}, kSummaryEggColumns, kSummaryHeadColumns, path);
        exec(query, QStringLiteral("COMMIT"), {}, kCannotWrite, path);
        return true;
    } catch (const EHaughError &) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return false;
    }
}

// Not every damaged page makes a read fail: some only make it shorter, and a
// stale index answers with fewer eggs. The whole file is checked, indexes
// against their tables, on a connection of its own (so that it may run on
// another thread), so that no answer is counted from part of it; and so are
// the kept summaries against the eggs, mended when the file may be changed,
// else counted (`stale`). Empty when the file is sound.
QString wholeFileProblem(const ConnectionSettings &settings, const QString &path, bool summaries, bool mayMend,
                         std::atomic_bool &stale)
{
    std::int64_t newest = 0;
    const QString state = fileState(path, newest);
    const std::int64_t seen = nanosecondsNow();
    const SideConnection side(settings, QStringLiteral("pruefung"));
    QSqlDatabase db = side.db();
    if (!db.open())
        return reasonOf(db, path);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("PRAGMA integrity_check(1)")) || !query.next())
        return reasonOf(query, path);
    if (query.value(0).toString() != QStringLiteral("ok"))
        return QStringLiteral("die Datei ist beschädigt; bitte eine Sicherung verwenden");
    query.finish();
    if (!query.exec(QStringLiteral("PRAGMA foreign_key_check")))
        return reasonOf(query, path);
    if (query.next())
        return QStringLiteral("Eier ohne ihre Messreihe gefunden; die Datei ist beschädigt");
    query.finish();
    if (summaries) {
        bool agree = false;
        try {
            agree = SummariesAgree(query, kSummaryEggColumns, kSummaryHeadColumns, path);
        } catch (const EHaughError &failure) {
            return failure.message();
        }
        if (!agree) {
            // Counted from the eggs until they are mended: now, where this
            // program may write and no other holds the file, else next time.
            stale = !mayMend || !mendSummaries(db, path);
            return {}; // changed: checked again next time
        }
    }
    rememberChecked(path, state, newest, seen);
    return {};
}

} // namespace

bool SqliteEngine::serves(const QString &)
{
    return true;
}

std::unique_ptr<StoreEngine> SqliteEngine::make(StoreState &state)
{
    return std::make_unique<SqliteEngine>(state);
}

QString SqliteEngine::reason(const QSqlError &error, const QSqlDriver *, const QString &path)
{
    return sqliteReason(error, path);
}

QString SqliteEngine::boundText(const QString &text)
{
    // SQLite takes a leading U+FEFF or U+FFFE of the UTF-16 it is handed for
    // a byte-order mark and drops it (U+FFFE turning the rest into other
    // characters): one mark of its own goes first, and the text's own stays.
    if (text.startsWith(QChar(0xFEFF)) || text.startsWith(QChar(0xFFFE)))
        return QChar(0xFEFF) + text;
    return text;
}

QString SqliteEngine::openingReason(const QSqlDatabase &db, const QString &location)
{
    return reasonOf(db, location);
}

void SqliteEngine::open(SeriesStore::Missing missing, SeriesStore::Access access, SeriesStore::Check check,
                        const WriteTurn &underTurn)
{
    m_state.path = m_state.location;
    if (missing == SeriesStore::Missing::Refuse && !QFileInfo::exists(m_state.path))
        fail(kCannotRead, m_state.path, QStringLiteral("die Datei gibt es nicht"));
    m_state.user = SeriesStore::userName();
    openConnection(access);
    QSqlQuery query(m_state.db());
    DatabaseKind kind = recognise(query);
    m_state.hasUid = kind.version >= kFirstSchemaWithUid;
    m_state.hasSummaries = kind.version >= kFirstSchemaWithSummaries;
    m_state.hasEquipment = kind.version >= kFirstSchemaWithEquipment;
    // Not every damaged page makes a read fail: some only make it shorter,
    // and a stale index answers with fewer eggs. The whole file is checked
    // once, indexes against their tables, so that no answer is ever counted
    // from part of it.
    if (kind.kind != DatabaseKind::Empty) {
        if (check == SeriesStore::Check::Meanwhile && kind.kind == DatabaseKind::Ours && kind.version == SeriesStore::SchemaVersion) {
            // Begun once the window stands; nothing is changed before it is
            // done: write() waits for it, or makes it.
            m_state.checkPending = true;
        } else if (access == SeriesStore::Access::Read && kind.kind == DatabaseKind::Ours &&
                   checkedUnchanged(m_state.path)) {
            // Checked whole before, and not changed since: whoever only
            // reads pays for what is read, not for the whole file.
        } else if (const QString problem = wholeCheck()(); !problem.isEmpty()) {
            fail(kCannotRead, m_state.path, problem);
        } else if (*m_stale) {
            m_state.summariesStale = true;
        }
    }
    if (m_state.readOnly) {
        if (kind.kind == DatabaseKind::Empty)
            fail(kCannotRead, m_state.path, QStringLiteral("sie ist leer und kann nur lesbar nicht angelegt werden"));
        // Schema 3 is read as it is; what came before lacks what is read.
        if (kind.version < 3)
            fail(kCannotRead, m_state.path,
                 QStringLiteral("sie hat ein älteres Format (Schema %1) und wird beim Lesen nicht geändert; "
                                "„Haugh --series-upgrade --database DATEI“ aktualisiert sie, mit Sicherung")
                     .arg(kind.version));
        return;
    }

    exec(query, QStringLiteral("PRAGMA synchronous=FULL"), {}, kCannotWrite, m_state.path);
    makeCurrent(query, kind, underTurn);
    keepLog(query);
}

void SqliteEngine::openConnection(SeriesStore::Access access)
{
    using Access = SeriesStore::Access;
    if (m_state.path.isEmpty()) // SQLite would make a database that is gone on closing
        fail(kCannotWrite, m_state.path, QStringLiteral("kein Dateiname"));
    const QFileInfo file(m_state.path);
    if (!file.exists() && !QFileInfo(file.absolutePath()).isDir())
        fail(kCannotWrite, m_state.path, QStringLiteral("den Ordner %1 gibt es nicht").arg(file.absolutePath()));
    QString reason;
    if (file.exists() && !looksLikeSqlite(m_state.path, reason))
        fail(kCannotRead, m_state.path, reason);

    // WAL needs its side files beside the database: both must be writable.
    const QFileInfo folder(file.absolutePath());
    const bool mayWrite = file.isWritable() && folder.isWritable();
    bool immutable = false;
    if (file.exists() && (access == Access::Read || !mayWrite)) {
        m_state.readOnly = true;
        m_state.readOnlyReason = access == Access::Read  ? QStringLiteral("nur zum Lesen geöffnet")
                           : folder.isWritable() ? QStringLiteral("die Datei ist schreibgeschützt")
                                                 : QStringLiteral("der Ordner ist schreibgeschützt");
        // Whoever may write reads through a connection that may: it makes
        // the log and its index as a writer would and takes them away on
        // closing. Whoever may not leaves nothing beside the file, or the
        // owner could no longer write: while a program that writes has the
        // file open, its index is there and is read as it is, changes
        // included; without it the file is read as it stands (immutable).
        // A log without its index (its writer was killed) cannot be read so.
        const QFileInfo log(m_state.path + QStringLiteral("-wal"));
        const bool index = QFileInfo::exists(m_state.path + QStringLiteral("-shm"));
        if (!mayWrite && !index && log.exists() && log.size() > 0)
            fail(kCannotRead, m_state.path,
                 QStringLiteral("ihr Protokoll %1 ist nicht abgeschlossen; nur lesend ist sie erst lesbar, wenn sie "
                                "einmal mit Schreibrecht geöffnet wurde")
                     .arg(log.fileName()));
        immutable = !index && !mayWrite;
        if (immutable)
            m_state.readOnlyReason += QStringLiteral("; Änderungen anderer Programme erscheinen erst beim nächsten Öffnen");
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_state.connection);
    if (!db.isValid())
        fail(kCannotRead, m_state.path, QStringLiteral("der SQLite-Treiber von Qt fehlt (libqt6sql6-sqlite)"));
    if (immutable) {
        db.setDatabaseName(QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded) +
                           QStringLiteral("?immutable=1"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
    } else {
        db.setDatabaseName(m_state.path);
        // Long enough for another program's upgrade or import to finish.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000") +
                             (m_state.readOnly && !mayWrite ? QStringLiteral(";QSQLITE_OPEN_READONLY") : QString()));
    }
    if (!db.open())
        fail(kCannotRead, m_state.path, reasonOf(db, m_state.path));
    // Whoever only reads gets room for the pages of a list of many series
    // and their summaries (taken only as they are read): with SQLite's 2 MB,
    // reading 20,000 series and their summaries reads most pages twice.
    if (access == Access::Read)
        QSqlQuery(db).exec(QStringLiteral("PRAGMA cache_size = -32768"));
}

DatabaseKind SqliteEngine::recognise(QSqlQuery &query)
{
    // One snapshot: a file another program is creating is seen before or
    // after, never half made.
    exec(query, QStringLiteral("BEGIN"), {}, kCannotRead, m_state.path);
    DatabaseKind kind;
    try {
        kind = classify(query, m_state.path);
        // An older file is checked before it is upgraded; one at the present
        // schema by its foreign keys, below.
        if (kind.kind == DatabaseKind::Ours && kind.version < SeriesStore::SchemaVersion)
            RefuseOrphans(query, m_state.path);
    } catch (...) {
        QSqlQuery(m_state.db()).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
    exec(query, QStringLiteral("COMMIT"), {}, kCannotRead, m_state.path);
    RefuseUnlessOurs(kind, m_state.path);
    return kind;
}

void SqliteEngine::makeCurrent(QSqlQuery &query, DatabaseKind &kind, const WriteTurn &underTurn)
{
    if (kind.kind == DatabaseKind::Ours && kind.version == SeriesStore::SchemaVersion)
        return;
    // Decided again under the write lock: another program may have
    // created or upgraded the file in the meantime. Foreign keys stay
    // off while tables are rebuilt, or dropping one would empty another.
    // Every check that can refuse the file comes before its backup and
    // upgrade, so that an upgrade is made on a sound file or not at all.
    exec(query, QStringLiteral("PRAGMA foreign_keys=OFF"), {}, kCannotWrite, m_state.path);
    QString backup;
    try {
        underTurn([&](QSqlQuery &q) {
            kind = classify(q, m_state.path);
            RefuseUnlessOurs(kind, m_state.path);
            if (kind.kind == DatabaseKind::Empty) {
                create(q);
            } else if (kind.version < SeriesStore::SchemaVersion) {
                RefuseOrphans(q, m_state.path);
                backup = backUp(kind.version); // a copy of the file as it was comes first
                upgrade(q, kind.version);
            }
        });
    } catch (...) {
        // An upgrade that fails changes nothing: its own copy goes again,
        // so that trying again does not pile up copies. Earlier ones stay.
        if (!backup.isEmpty())
            QFile::remove(backup);
        throw;
    }
    m_state.hasUid = true;
    m_state.hasSummaries = true;
    m_state.hasEquipment = true;
    m_state.backup = backup;
}

void SqliteEngine::keepLog(QSqlQuery &query)
{
    // Switched to its log only once it is ours at the present schema: a
    // file refused or an upgrade that fails is left as it was.
    // Two programs switching one file at once meet in a lock that SQLite
    // answers with "busy" at once rather than wait for: try again.
    for (int attempt = 0;; ++attempt) {
        try {
            exec(query, QStringLiteral("PRAGMA journal_mode=WAL"), {}, kCannotWrite, m_state.path);
            break;
        } catch (const EHaughError &) {
            if ((query.lastError().nativeErrorCode().toInt() & 0xFF) != 5 || attempt >= 100)
                throw;
            QThread::msleep(50);
        }
    }
    const QString mode = nextRow(query, m_state.path) ? query.value(0).toString().toLower() : QString();
    query.finish();
    if (mode != QStringLiteral("wal"))
        fail(kCannotWrite, m_state.path,
             QStringLiteral("die Datei kann nicht mit Write-Ahead-Log geführt werden (Modus „%1“), etwa auf einem "
                            "Netzlaufwerk; bitte eine lokale Datei wählen")
                 .arg(mode));
    exec(query, QStringLiteral("PRAGMA foreign_keys=ON"), {}, kCannotWrite, m_state.path);
    // Opening waits out another program's upgrade; an edit waits less, for
    // the window waits with it.
    exec(query, QStringLiteral("PRAGMA busy_timeout = 3000"), {}, kCannotWrite, m_state.path);
    // Eggs without their series are looked for with the whole file.
}

void SqliteEngine::create(QSqlQuery &query)
{
    for (const char *statement : kSchema)
        exec(query, QString::fromLatin1(statement), {}, kCannotWrite, m_state.path);
    for (const char *index : kUidIndexes)
        exec(query, QString::fromLatin1(index), {}, kCannotWrite, m_state.path);
    for (const char *table : kSummaryTables)
        exec(query, QString::fromLatin1(table).replace(QStringLiteral("%KEY%"), QStringLiteral("INTEGER")), {}, kCannotWrite, m_state.path);
    for (const char *statement : kEquipmentUpgrade)
        exec(query, QString::fromLatin1(statement), {}, kCannotWrite, m_state.path);
    exec(query, QStringLiteral("PRAGMA application_id = %1").arg(kApplicationId), {}, kCannotWrite, m_state.path);
    exec(query, QStringLiteral("PRAGMA user_version = %1").arg(SeriesStore::SchemaVersion), {}, kCannotWrite,
         m_state.path);
}

QString SqliteEngine::backUp(int from)
{
    // Read by a second connection while this one holds the write lock: the
    // copy is exactly what is upgraded, and no other program can change
    // the file between the two.
    // Made empty first with the file's own mode, for VACUUM INTO would
    // make it readable by all; never over an earlier backup.
    struct stat original {};
    if (::stat(QFile::encodeName(m_state.path).constData(), &original) != 0) {
        const int error = errno;
        fail(kCannotWrite, m_state.path, QStringLiteral("vor dem Aktualisieren: ") + SystemReason(error));
    }
    const mode_t mode = original.st_mode & 07777;
    QString backup;
    for (int n = 1;; ++n) {
        backup = n == 1 ? m_state.path + QStringLiteral(".schema%1.bak").arg(from)
                        : m_state.path + QStringLiteral(".schema%1.%2.bak").arg(from).arg(n);
        const int made = ::open(QFile::encodeName(backup).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (made >= 0) {
            // Its owner too, where the upgrade runs as another user (root);
            // otherwise the owner could not read their own backup.
            if (::geteuid() == 0)
                (void)!::fchown(made, original.st_uid, original.st_gid);
            const bool kept = ::fchmod(made, mode) == 0;
            const int error = errno;
            ::close(made);
            if (!kept) {
                QFile::remove(backup);
                fail(kCannotWrite, m_state.path,
                     QStringLiteral("die Sicherung %1 vor dem Aktualisieren misslang: %2").arg(backup, SystemReason(error)));
            }
            break;
        }
        if (const int error = errno; error != EEXIST)
            fail(kCannotWrite, m_state.path,
                 QStringLiteral("die Sicherung %1 vor dem Aktualisieren misslang: %2").arg(backup, SystemReason(error)));
    }
    QString failure;
    {
        ConnectionSettings settings = ConnectionSettings::of(m_state.db());
        settings.options = QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000");
        const SideConnection side(settings, QStringLiteral("sicherung"));
        QSqlDatabase db = side.db();
        if (!db.open()) {
            failure = reasonOf(db, m_state.path);
        } else {
            QSqlQuery query(db);
            query.prepare(QStringLiteral("VACUUM INTO ?"));
            query.addBindValue(backup);
            if (!query.exec())
                failure = reasonOf(query, m_state.path);
        }
    }
    if (!failure.isEmpty()) {
        QFile::remove(backup);
        fail(kCannotWrite, m_state.path,
             QStringLiteral("die Sicherung %1 vor dem Aktualisieren misslang: %2").arg(backup, failure));
    }
    return backup;
}

void SqliteEngine::upgrade(QSqlQuery &query, int from)
{
    const auto run = [&](const QString &sql) { exec(query, sql, {}, kCannotWrite, m_state.path); };
    if (from == 3) {
        for (const QString &statement : UidUpgrade(kSqliteUuid))
            run(statement);
    } else if (from < 3) {
        rebuild(query, from);
    }
    // Schema 5: the summaries, counted once from every egg; schema 6: the
    // equipment. A file rebuilt above has both already.
    if (from >= 3) {
        if (from < kFirstSchemaWithSummaries) {
            for (const char *table : kSummaryTables)
                run(QString::fromLatin1(table).replace(QStringLiteral("%KEY%"), QStringLiteral("INTEGER")));
        }
        for (const char *statement : kEquipmentUpgrade)
            run(QString::fromLatin1(statement));
    }
    if (from < kFirstSchemaWithSummaries)
        WriteSummaries(query, {}, kSummaryEggColumns, kSummaryHeadColumns, m_state.path);
    run(QStringLiteral("PRAGMA user_version = %1").arg(SeriesStore::SchemaVersion));
}

void SqliteEngine::rebuild(QSqlQuery &query, int from)
{
    const auto run = [&](const QString &sql) { exec(query, sql, {}, kCannotWrite, m_state.path); };
    // Schema 3 never hands an id out twice (AUTOINCREMENT), keeps when
    // each egg was recorded, and keeps a history: the tables are rebuilt,
    // as schema 4's with their identities.
    run(QStringLiteral("DROP INDEX IF EXISTS egg_series"));
    run(QStringLiteral("ALTER TABLE egg RENAME TO egg_before"));
    run(QStringLiteral("ALTER TABLE series RENAME TO series_before"));
    create(query);
    // Schema 1 had no grade limits of its own.
    // Texts that older files left empty (NULL) come over as empty texts.
    run(QStringLiteral("INSERT INTO series (id, name, date, flock, age_weeks, examiner, remark, limit_aa, limit_a, "
                       "uid) SELECT id, coalesce(name, ''), coalesce(date, ''), "
                       "coalesce(flock, ''), coalesce(age_weeks, ''), coalesce(examiner, ''), coalesce(remark, ''), %1, "
                       "%2 FROM series_before")
            .arg(from < 2 ? QStringLiteral("'72', '60'")
                          : QStringLiteral("coalesce(limit_aa, '72'), coalesce(limit_a, '60')"),
                 kSqliteUuid));
    run(QStringLiteral("INSERT INTO egg (id, series_id, position, ident, weight, height, remark, uid) "
                       "SELECT id, series_id, coalesce(position, id), coalesce(ident, ''), coalesce(weight, ''), "
                       "coalesce(height, ''), coalesce(remark, ''), %1 FROM egg_before")
            .arg(kSqliteUuid));
    run(QStringLiteral("DROP TABLE egg_before"));
    run(QStringLiteral("DROP TABLE series_before"));
}

QString SqliteEngine::beginWrite(QSqlQuery &query, const QString &what)
{
    // IMMEDIATE takes the write lock at once, so that another writer makes
    // it wait its busy time instead of failing halfway.
    exec(query, QStringLiteral("BEGIN IMMEDIATE"), {}, what, m_state.path);
    return {};
}

bool SqliteEngine::changedElsewhere()
{
    QSqlQuery query(m_state.db());
    exec(query, QStringLiteral("PRAGMA data_version"), {}, kCannotRead, m_state.path);
    const qint64 version = nextRow(query, m_state.path) ? query.value(0).toLongLong() : 0;
    const qint64 before = std::exchange(m_dataVersion, version);
    return before >= 0 && before != version;
}

std::function<QString()> SqliteEngine::wholeCheck() const
{
    return [settings = ConnectionSettings::of(m_state.db()), path = m_state.path, summaries = m_state.hasSummaries,
            mayMend = !m_state.readOnly, stale = m_stale] {
        return wholeFileProblem(settings, path, summaries, mayMend, *stale);
    };
}
