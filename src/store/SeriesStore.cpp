#include "SeriesStore.h"

#include "eggs/Evaluation.h"
#include "output/SystemReason.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <QUuid>
#include <QVariant>

#include <atomic>
#include <cerrno>
#include <functional>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

namespace {

// "Haug": tells our files from other programs' SQLite files.
constexpr qint64 kApplicationId = 0x48617567;

const char *const kSchema[] = {
    "CREATE TABLE series (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, date TEXT NOT NULL, "
    "flock TEXT NOT NULL DEFAULT '', age_weeks TEXT NOT NULL DEFAULT '', examiner TEXT NOT NULL DEFAULT '', "
    "remark TEXT NOT NULL DEFAULT '', limit_aa TEXT NOT NULL DEFAULT '72', limit_a TEXT NOT NULL DEFAULT '60')",
    "CREATE TABLE egg (id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "series_id INTEGER NOT NULL REFERENCES series(id) ON DELETE CASCADE, position INTEGER NOT NULL, "
    "ident TEXT NOT NULL DEFAULT '', weight TEXT NOT NULL, height TEXT NOT NULL, remark TEXT NOT NULL DEFAULT '', "
    "recorded TEXT NOT NULL DEFAULT '')",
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

const QSet<QString> kOwnTables{"series", "egg", "history", "sqlite_sequence"};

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
const QString kCannotRead = QStringLiteral("Messreihen können nicht gelesen werden");

// A read that stopped on an error is no shorter answer: a damaged page
// must not pass as fewer eggs.
void readToTheEnd(const QSqlQuery &query, const QString &path)
{
    if (query.lastError().isValid())
        fail(kCannotRead, path, reasonOf(query.lastError()));
}

// The next row, or none; an error is neither.
bool nextRow(QSqlQuery &query, const QString &path)
{
    if (query.next())
        return true;
    readToTheEnd(query, path);
    return false;
}

// An update or delete that met no row changed nothing: the egg or head is
// gone, or is no longer what the change expected.
void changedOne(const QSqlQuery &query, const QString &what)
{
    if (query.numRowsAffected() != 1)
        throw EStoreConflict(QStringLiteral("Die Änderung wurde nicht gespeichert: %1").arg(what));
}

const QString kEggMoved = QStringLiteral("das Ei wurde inzwischen geändert oder gelöscht");
const QString kHeadMoved = QStringLiteral("die Messreihe wurde inzwischen geändert oder gelöscht");

QVariantList headValues(const SeriesHead &head)
{
    return {head.name,     head.date.toString(Qt::ISODate), head.flock,   head.ageWeeks,
            head.examiner, head.remark,                     head.limitAA, head.limitA};
}

const QString kHeadColumns = QStringLiteral("name, date, flock, age_weeks, examiner, remark, limit_aa, limit_a");
const QString kHeadMatches = QStringLiteral("name = ? AND date = ? AND flock = ? AND age_weeks = ? AND examiner = ? "
                                            "AND remark = ? AND limit_aa = ? AND limit_a = ?");
const QString kEggColumns = QStringLiteral("id, position, ident, weight, height, remark, recorded");
const QString kEggMatches =
    QStringLiteral("id = ? AND series_id = ? AND position = ? AND ident = ? AND weight = ? AND height = ? AND remark = ?");

QVariantList eggMatch(qint64 series, const EggRecord &egg)
{
    return {egg.id, series, egg.position, egg.ident, egg.weight, egg.height, egg.remark};
}

QString timeText(const QDateTime &time)
{
    return time.isValid() ? time.toUTC().toString(Qt::ISODateWithMs) : QString();
}

EggRecord eggAt(const QSqlQuery &query)
{
    return EggRecord{query.value(0).toLongLong(), query.value(1).toInt(),    query.value(2).toString(),
                     query.value(3).toString(),   query.value(4).toString(), query.value(5).toString(),
                     QDateTime::fromString(query.value(6).toString(), Qt::ISODateWithMs)};
}

QString json(const QVariantMap &fields)
{
    return fields.isEmpty() ? QString()
                            : QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(fields)).toJson(QJsonDocument::Compact));
}

QVariantMap fieldsOf(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object().toVariantMap();
}

// How a file looks before anything in it is changed.
struct FileKind {
    enum { Empty, Ours, Newer, Foreign } kind = Empty;
    int version = 0;
    QString tables;
};

QSet<QString> columnsOf(QSqlQuery &query, const QString &table, const QString &path)
{
    exec(query, QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}, kCannotRead, path);
    QSet<QString> columns;
    while (query.next())
        columns.insert(query.value(0).toString());
    readToTheEnd(query, path);
    return columns;
}

// The columns every schema of ours has had.
const QSet<QString> kSeriesColumnsEver{"id", "name", "date", "flock", "age_weeks", "examiner", "remark"};
const QSet<QString> kEggColumnsEver{"id", "series_id", "position", "ident", "weight", "height", "remark"};

FileKind classify(QSqlQuery &query, const QString &path)
{
    FileKind file;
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
        file.kind = FileKind::Foreign;
    else if (tables.isEmpty() && file.version == 0)
        file.kind = FileKind::Empty;
    else if (file.version > SeriesStore::SchemaVersion && (ourNames || application == kApplicationId))
        file.kind = FileKind::Newer;
    else if (file.version >= 1 && file.version <= SeriesStore::SchemaVersion && ourTables && kOwnTables.contains(tables))
        file.kind = FileKind::Ours;
    else
        file.kind = FileKind::Foreign;
    return file;
}

void refuse(const FileKind &file, const QString &path)
{
    if (file.kind == FileKind::Newer)
        fail(kCannotRead, path,
             QStringLiteral("sie stammt von einer neueren Version von Haugh (Schema %1, diese kennt %2)")
                 .arg(file.version)
                 .arg(SeriesStore::SchemaVersion));
    if (file.kind == FileKind::Foreign)
        fail(kCannotRead, path,
             file.tables.isEmpty()
                 ? QStringLiteral("sie ist keine Datenbank von Haugh")
                 : QStringLiteral("sie ist keine Datenbank von Haugh (Tabellen: %1)").arg(file.tables));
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

} // namespace

QString SeriesStore::defaultPath()
{
    // Named in full: the command line runs without an application object.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Haugh/messreihen.sqlite");
}

QString SeriesStore::userName()
{
    static const QString name = [] {
        if (const passwd *user = ::getpwuid(::geteuid()); user && user->pw_name && *user->pw_name)
            return QString::fromLocal8Bit(user->pw_name);
        const QString fromEnvironment = qEnvironmentVariable("USER");
        return fromEnvironment.isEmpty() ? QStringLiteral("uid %1").arg(::geteuid()) : fromEnvironment;
    }();
    return name;
}

namespace {

// Not every damaged page makes a read fail: some only make it shorter, and a
// stale index answers with fewer eggs. The whole file is checked, indexes
// against their tables, on a connection of its own (so that it may run on
// another thread), so that no answer is counted from part of it. Empty when
// the file is sound.
QString wholeFileProblem(const QString &name, const QString &options)
{
    static std::atomic<int> checks = 0;
    const QString connection = QStringLiteral("messreihen-pruefung-%1").arg(++checks);
    QString problem;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(name);
        db.setConnectOptions(options);
        if (!db.open()) {
            problem = reasonOf(db.lastError());
        } else {
            QSqlQuery query(db);
            query.setForwardOnly(true);
            if (!query.exec(QStringLiteral("PRAGMA integrity_check(1)")) || !query.next())
                problem = reasonOf(query.lastError());
            else if (query.value(0).toString() != QStringLiteral("ok"))
                problem = QStringLiteral("die Datei ist beschädigt; bitte eine Sicherung verwenden");
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return problem;
}

} // namespace

void SeriesStore::beginCheck()
{
    if (!std::exchange(m_checkPending, false))
        return;
    const QSqlDatabase db = QSqlDatabase::database(m_connection);
    m_verdict = std::async(std::launch::async, wholeFileProblem, db.databaseName(), db.connectOptions());
}

void SeriesStore::awaitCheck()
{
    beginCheck();
    if (!m_verdict.valid())
        return;
    m_damage = m_verdict.get();
    if (!m_damage.isEmpty()) {
        m_readOnly = true;
        m_readOnlyReason = m_damage;
    }
}

std::optional<QString> SeriesStore::checkResult()
{
    if (m_verdict.valid() && m_verdict.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        awaitCheck();
    if (m_checkPending || m_verdict.valid())
        return std::nullopt;
    return m_damage;
}

void SeriesStore::requireSound()
{
    awaitCheck();
    if (!m_damage.isEmpty())
        fail(kCannotRead, m_path, m_damage);
}

SeriesStore::SeriesStore(const QString &path, Missing missing, Check check)
    : m_path(path), m_connection(QStringLiteral("messreihen-") + QUuid::createUuid().toString(QUuid::WithoutBraces)),
      m_check(check)
{
    try {
        if (missing == Missing::Refuse && !QFileInfo::exists(path))
            fail(kCannotRead, path, QStringLiteral("die Datei gibt es nicht"));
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
    awaitCheck();
    if (m_readOnly)
        fail(what, m_path, QStringLiteral("nur lesbar geöffnet: ") + m_readOnlyReason);
    // IMMEDIATE takes the write lock at once, so that another writer makes
    // it wait its busy time instead of failing halfway.
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    QSqlQuery query(db);
    exec(query, QStringLiteral("BEGIN IMMEDIATE"), {}, what, m_path);
    try {
        auto result = work(query);
        query.finish();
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
    if (!file.exists() && !QFileInfo(file.absolutePath()).isDir())
        fail(kCannotWrite, m_path, QStringLiteral("den Ordner %1 gibt es nicht").arg(file.absolutePath()));
    QString reason;
    if (file.exists() && !looksLikeSqlite(m_path, reason))
        fail(kCannotRead, m_path, reason);

    // WAL needs its side files beside the database: both must be writable.
    const QFileInfo folder(file.absolutePath());
    bool immutable = false;
    if (file.exists() && (!file.isWritable() || !folder.isWritable())) {
        m_readOnly = true;
        m_readOnlyReason = folder.isWritable() ? QStringLiteral("die Datei ist schreibgeschützt")
                                               : QStringLiteral("der Ordner ist schreibgeschützt");
        // In a folder it cannot write, SQLite cannot make the index of the
        // log. While a program that may write has the file open, its index
        // is there and is read as usual, changes included; otherwise the
        // file is read as it stands, and the status says that changes made
        // meanwhile appear only when it is opened again.
        const QFileInfo log(m_path + QStringLiteral("-wal"));
        immutable = !folder.isWritable() && !QFileInfo::exists(m_path + QStringLiteral("-shm")) &&
                    !(log.exists() && log.size() > 0);
        if (immutable)
            m_readOnlyReason += QStringLiteral("; Änderungen anderer Programme erscheinen erst beim nächsten Öffnen");
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    if (!db.isValid())
        fail(kCannotRead, m_path, QStringLiteral("der SQLite-Treiber von Qt fehlt (libqt6sql6-sqlite)"));
    if (immutable) {
        db.setDatabaseName(QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded) +
                           QStringLiteral("?immutable=1"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
    } else {
        db.setDatabaseName(m_path);
        // Long enough for another program's upgrade or import to finish.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000") +
                             (m_readOnly ? QStringLiteral(";QSQLITE_OPEN_READONLY") : QString()));
    }
    if (!db.open())
        fail(kCannotRead, m_path, reasonOf(db.lastError()));

    QSqlQuery query(db);
    // One snapshot: a file another program is creating is seen before or
    // after, never half made.
    exec(query, QStringLiteral("BEGIN"), {}, kCannotRead, m_path);
    FileKind kind;
    try {
        kind = classify(query, m_path);
    } catch (...) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
    exec(query, QStringLiteral("COMMIT"), {}, kCannotRead, m_path);
    refuse(kind, m_path);
    // Not every damaged page makes a read fail: some only make it shorter,
    // and a stale index answers with fewer eggs. The whole file is checked
    // once, indexes against their tables, so that no answer is ever counted
    // from part of it.
    if (kind.kind != FileKind::Empty) {
        if (m_check == Check::Meanwhile && kind.kind == FileKind::Ours && kind.version == SchemaVersion) {
            // Begun once the window stands; nothing is changed before it is
            // done: write() waits for it, or makes it.
            m_checkPending = true;
        } else if (const QString problem = wholeFileProblem(db.databaseName(), db.connectOptions());
                   !problem.isEmpty()) {
            fail(kCannotRead, m_path, problem);
        }
    }
    if (m_readOnly) {
        if (kind.kind == FileKind::Empty)
            fail(kCannotRead, m_path, QStringLiteral("sie ist leer und kann nur lesbar nicht angelegt werden"));
        if (kind.version < SchemaVersion)
            fail(kCannotRead, m_path, QStringLiteral("sie ist älter und kann nur lesbar nicht aktualisiert werden"));
        return;
    }

    exec(query, QStringLiteral("PRAGMA synchronous=FULL"), {}, kCannotWrite, m_path);
    if (kind.kind != FileKind::Ours || kind.version < SchemaVersion) {
        // Decided again under the write lock: another program may have
        // created or upgraded the file in the meantime. Foreign keys stay
        // off while tables are rebuilt, or dropping one would empty another.
        exec(query, QStringLiteral("PRAGMA foreign_keys=OFF"), {}, kCannotWrite, m_path);
        QString backup;
        try {
            write(kCannotWrite, [&](QSqlQuery &q) {
                kind = classify(q, m_path);
                refuse(kind, m_path);
                if (kind.kind == FileKind::Empty)
                    create(q);
                else if (kind.version < SchemaVersion) {
                    backup = backUp(kind.version); // a copy of the file as it was comes first
                    upgrade(q, kind.version);
                }
                return 0;
            });
        } catch (...) {
            // An upgrade that fails changes nothing: its own copy goes again,
            // so that trying again does not pile up copies. Earlier ones stay.
            if (!backup.isEmpty())
                QFile::remove(backup);
            throw;
        }
    }
    // Switched to its log only once it is ours at the present schema: a
    // file refused or an upgrade that fails is left as it was.
    // Two programs switching one file at once meet in a lock that SQLite
    // answers with "busy" at once rather than wait for: try again.
    for (int attempt = 0;; ++attempt) {
        try {
            exec(query, QStringLiteral("PRAGMA journal_mode=WAL"), {}, kCannotWrite, m_path);
            break;
        } catch (const EHaughError &) {
            if ((query.lastError().nativeErrorCode().toInt() & 0xFF) != 5 || attempt >= 100)
                throw;
            QThread::msleep(50);
        }
    }
    const QString mode = nextRow(query, m_path) ? query.value(0).toString().toLower() : QString();
    query.finish();
    if (mode != QStringLiteral("wal"))
        fail(kCannotWrite, m_path,
             QStringLiteral("die Datei kann nicht mit Write-Ahead-Log geführt werden (Modus „%1“), etwa auf einem "
                            "Netzlaufwerk; bitte eine lokale Datei wählen")
                 .arg(mode));
    exec(query, QStringLiteral("PRAGMA foreign_keys=ON"), {}, kCannotWrite, m_path);
    // Opening waits out another program's upgrade; an edit waits less, for
    // the window waits with it.
    exec(query, QStringLiteral("PRAGMA busy_timeout = 3000"), {}, kCannotWrite, m_path);
    exec(query, QStringLiteral("PRAGMA foreign_key_check"), {}, kCannotRead, m_path);
    if (nextRow(query, m_path))
        fail(kCannotRead, m_path, QStringLiteral("Eier ohne ihre Messreihe gefunden; die Datei ist beschädigt"));
    query.finish();
}

void SeriesStore::create(QSqlQuery &query)
{
    for (const char *statement : kSchema)
        exec(query, QString::fromLatin1(statement), {}, kCannotWrite, m_path);
    exec(query, QStringLiteral("PRAGMA application_id = %1").arg(kApplicationId), {}, kCannotWrite, m_path);
    exec(query, QStringLiteral("PRAGMA user_version = %1").arg(SchemaVersion), {}, kCannotWrite, m_path);
}

QString SeriesStore::backUp(int from)
{
    // Read by a second connection while this one holds the write lock: the
    // copy is exactly what is upgraded, and no other program can change
    // the file between the two.
    QString backup = m_path + QStringLiteral(".schema%1.bak").arg(from);
    for (int n = 2; QFileInfo::exists(backup); ++n)
        backup = m_path + QStringLiteral(".schema%1.%2.bak").arg(from).arg(n);
    const QString connection = m_connection + QStringLiteral("-backup");
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(m_path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            failure = reasonOf(db.lastError());
        } else {
            QSqlQuery query(db);
            query.prepare(QStringLiteral("VACUUM INTO ?"));
            query.addBindValue(backup);
            if (!query.exec())
                failure = reasonOf(query.lastError());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    if (!failure.isEmpty())
        fail(kCannotWrite, m_path,
             QStringLiteral("die Sicherung %1 vor dem Aktualisieren misslang: %2").arg(backup, failure));
    return backup;
}

void SeriesStore::upgrade(QSqlQuery &query, int from)
{
    const auto run = [&](const QString &sql) { exec(query, sql, {}, kCannotWrite, m_path); };
    // Schema 3 never hands an id out twice (AUTOINCREMENT), keeps when
    // each egg was recorded, and keeps a history: the tables are rebuilt.
    run(QStringLiteral("DROP INDEX IF EXISTS egg_series"));
    run(QStringLiteral("ALTER TABLE egg RENAME TO egg_before"));
    run(QStringLiteral("ALTER TABLE series RENAME TO series_before"));
    create(query);
    // Schema 1 had no grade limits of its own.
    // Texts that older files left empty (NULL) come over as empty texts.
    run(QStringLiteral("INSERT INTO series (id, %1) SELECT id, coalesce(name, ''), coalesce(date, ''), "
                       "coalesce(flock, ''), coalesce(age_weeks, ''), coalesce(examiner, ''), coalesce(remark, ''), %2 "
                       "FROM series_before")
            .arg(kHeadColumns, from < 2 ? QStringLiteral("'72', '60'")
                                        : QStringLiteral("coalesce(limit_aa, '72'), coalesce(limit_a, '60')")));
    run(QStringLiteral("INSERT INTO egg (id, series_id, position, ident, weight, height, remark) "
                       "SELECT id, series_id, coalesce(position, id), coalesce(ident, ''), coalesce(weight, ''), "
                       "coalesce(height, ''), coalesce(remark, '') FROM egg_before"));
    run(QStringLiteral("DROP TABLE egg_before"));
    run(QStringLiteral("DROP TABLE series_before"));
}

namespace {

// Counts and means of every series that has eggs, from the texts typed, in
// Extended.
QHash<qint64, SeriesSummary> countEggs(QSqlQuery &query, const QString &path)
{
    query.setForwardOnly(true);
    exec(query, QStringLiteral("SELECT series_id, weight, height FROM egg"), {}, kCannotRead, path);
    QHash<qint64, SeriesSummary> counts;
    QHash<qint64, SampleStatistics> statistics;
    while (query.next()) {
        const qint64 series = query.value(0).toLongLong();
        SeriesSummary &count = counts[series];
        ++count.count;
        if (const std::optional<Extended> hu = ValidHaughUnit(query.value(1).toString(), query.value(2).toString()))
            statistics[series].addValid(*hu);
    }
    readToTheEnd(query, path);
    for (auto it = statistics.cbegin(); it != statistics.cend(); ++it) {
        counts[it.key()].validCount = int(it->count());
        counts[it.key()].mean = it->mean();
    }
    return counts;
}

} // namespace

QList<SeriesSummary> SeriesStore::listSeriesHeads() const
{
    QSqlQuery query(QSqlDatabase::database(m_connection));
    query.setForwardOnly(true);
    exec(query,
         QStringLiteral("SELECT id, name, date, flock, examiner, remark FROM series ORDER BY date DESC, id DESC"), {},
         kCannotRead, m_path);
    QList<SeriesSummary> list;
    while (query.next()) {
        list.append(SeriesSummary{query.value(0).toLongLong(), query.value(1).toString(),
                                  QDate::fromString(query.value(2).toString(), Qt::ISODate), query.value(3).toString(),
                                  query.value(4).toString(), query.value(5).toString(), 0, 0, {}});
    }
    readToTheEnd(query, m_path);
    return list;
}

QList<SeriesSummary> SeriesStore::listSeries() const
{
    QList<SeriesSummary> list = listSeriesHeads();
    QSqlQuery query(QSqlDatabase::database(m_connection));
    const QHash<qint64, SeriesSummary> counts = countEggs(query, m_path);
    for (SeriesSummary &series : list) {
        const SeriesSummary count = counts.value(series.id);
        series.count = count.count;
        series.validCount = count.validCount;
        series.mean = count.mean;
    }
    return list;
}

std::function<QHash<qint64, SeriesSummary>()> SeriesStore::countingElsewhere() const
{
    const QSqlDatabase db = QSqlDatabase::database(m_connection);
    return [name = db.databaseName(), options = db.connectOptions(), path = m_path] {
        static std::atomic<int> countings = 0;
        const QString connection = QStringLiteral("messreihen-zaehlung-%1").arg(++countings);
        QHash<qint64, SeriesSummary> counts;
        try {
            QSqlDatabase own = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            own.setDatabaseName(name);
            own.setConnectOptions(options);
            if (!own.open())
                fail(kCannotRead, path, reasonOf(own.lastError()));
            QSqlQuery query(own);
            counts = countEggs(query, path);
        } catch (...) {
            QSqlDatabase::removeDatabase(connection);
            throw;
        }
        QSqlDatabase::removeDatabase(connection);
        return counts;
    };
}

SeriesSummary SeriesStore::summaryOf(qint64 series) const
{
    const SeriesHead head = this->head(series);
    SeriesSummary summary{series, head.name, head.date, head.flock, head.examiner, head.remark, 0, 0, {}};
    SampleStatistics statistics;
    for (const EggRecord &egg : eggs(series)) {
        ++summary.count;
        if (const std::optional<Extended> hu = ValidHaughUnit(egg.weight, egg.height))
            statistics.addValid(*hu);
    }
    summary.validCount = int(statistics.count());
    if (statistics.count() > 0)
        summary.mean = statistics.mean();
    return summary;
}

QList<qint64> SeriesStore::seriesNamed(const QString &name) const
{
    QSqlQuery query(QSqlDatabase::database(m_connection));
    exec(query, QStringLiteral("SELECT id FROM series WHERE name = ? ORDER BY date DESC, id DESC"), {name}, kCannotRead,
         m_path);
    QList<qint64> named;
    while (nextRow(query, m_path))
        named << query.value(0).toLongLong();
    return named;
}

bool SeriesStore::hasSeries(qint64 series) const
{
    QSqlQuery query(QSqlDatabase::database(m_connection));
    exec(query, QStringLiteral("SELECT 1 FROM series WHERE id = ?"), {series}, kCannotRead, m_path);
    return nextRow(query, m_path);
}

SeriesHead SeriesStore::head(qint64 series) const
{
    QSqlQuery query(QSqlDatabase::database(m_connection));
    exec(query, QStringLiteral("SELECT %1 FROM series WHERE id = ?").arg(kHeadColumns), {series}, kCannotRead, m_path);
    if (!nextRow(query, m_path))
        fail(kCannotRead, m_path, QStringLiteral("keine Messreihe %1").arg(series));
    return SeriesHead{query.value(0).toString(), QDate::fromString(query.value(1).toString(), Qt::ISODate),
                      query.value(2).toString(),  query.value(3).toString(),
                      query.value(4).toString(),  query.value(5).toString(),
                      query.value(6).toString(),  query.value(7).toString()};
}

QList<EggRecord> SeriesStore::eggs(qint64 series) const
{
    QSqlQuery query(QSqlDatabase::database(m_connection));
    query.setForwardOnly(true);
    exec(query, QStringLiteral("SELECT %1 FROM egg WHERE series_id = ? ORDER BY position, id").arg(kEggColumns),
         {series}, kCannotRead, m_path);
    QList<EggRecord> eggs;
    while (query.next())
        eggs.append(eggAt(query));
    readToTheEnd(query, m_path);
    return eggs;
}

void SeriesStore::note(QSqlQuery &query, qint64 series, qint64 egg, HistoryEntry::Action action, bool undo,
                       const QVariantMap &before, const QVariantMap &after)
{
    exec(query,
         QStringLiteral("INSERT INTO history (time, user, series_id, egg_id, action, undo, before, after) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
         {timeText(QDateTime::currentDateTimeUtc()), userName(), series, egg, int(action), undo ? 1 : 0, json(before),
          json(after)},
         kCannotWrite, m_path);
}

qint64 SeriesStore::createSeries(const SeriesHead &head)
{
    return write(kCannotWrite, [&](QSqlQuery &q) {
        const qint64 series = insertSeries(q, head, 0);
        note(q, series, 0, HistoryEntry::Action::SeriesCreated, false, {}, HistoryFields(head));
        return series;
    });
}

void SeriesStore::updateHead(qint64 series, const SeriesHead &expected, const SeriesHead &head, bool undo)
{
    write(kCannotWrite, [&](QSqlQuery &q) {
        exec(q,
             QStringLiteral("UPDATE series SET name = ?, date = ?, flock = ?, age_weeks = ?, examiner = ?, "
                            "remark = ?, limit_aa = ?, limit_a = ? WHERE id = ? AND ") +
                 kHeadMatches,
             headValues(head) + QVariantList{series} + headValues(expected), kCannotWrite, m_path);
        changedOne(q, kHeadMoved);
        note(q, series, 0, HistoryEntry::Action::HeadChanged, undo, HistoryFields(expected), HistoryFields(head));
        return 0;
    });
}

void SeriesStore::deleteSeries(qint64 series, const SeriesHead &expectedHead, const QList<EggRecord> &expected,
                               bool undo)
{
    write(kCannotWrite, [&](QSqlQuery &q) {
        if (!hasSeries(series) || head(series) != expectedHead || eggs(series) != expected)
            throw EStoreConflict(QStringLiteral("Die Änderung wurde nicht gespeichert: %1").arg(kHeadMoved));
        QStringList ids;
        for (const EggRecord &egg : expected) {
            exec(q, QStringLiteral("DELETE FROM egg WHERE ") + kEggMatches, eggMatch(series, egg), kCannotWrite, m_path);
            changedOne(q, kEggMoved);
            note(q, series, egg.id, HistoryEntry::Action::EggDeleted, undo, HistoryFields(egg), {});
            ids << QString::number(egg.id);
        }
        const SeriesHead before = head(series);
        exec(q, QStringLiteral("DELETE FROM series WHERE id = ?"), {series}, kCannotWrite, m_path);
        changedOne(q, kHeadMoved);
        QVariantMap fields = HistoryFields(before);
        fields.insert(QStringLiteral("Eier"), ids.join(u','));
        note(q, series, 0, HistoryEntry::Action::SeriesDeleted, undo, fields, {});
        return 0;
    });
}

EggRecord SeriesStore::insertEgg(QSqlQuery &query, qint64 series, EggRecord egg)
{
    if (egg.position <= 0) {
        exec(query, QStringLiteral("SELECT coalesce(max(position), 0) + 1 FROM egg WHERE series_id = ?"), {series},
             kCannotWrite, m_path);
        egg.position = nextRow(query, m_path) ? query.value(0).toInt() : 1;
    }
    if (!egg.recorded.isValid() && egg.id == 0)
        egg.recorded = QDateTime::currentDateTimeUtc();
    // An id given back is the same egg returning; a plain insert would fail
    // on one in use, so no other egg is ever overwritten.
    exec(query,
         QStringLiteral("INSERT INTO egg (id, series_id, position, ident, weight, height, remark, recorded) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
         {egg.id > 0 ? QVariant(egg.id) : QVariant(), series, egg.position, egg.ident, egg.weight, egg.height,
          egg.remark, timeText(egg.recorded)},
         kCannotWrite, m_path);
    egg.id = query.lastInsertId().toLongLong();
    return egg;
}

EggRecord SeriesStore::addEgg(qint64 series, EggRecord egg, bool undo)
{
    return addEggs(series, {egg}, undo).first();
}

QList<EggRecord> SeriesStore::addEggs(qint64 series, const QList<EggRecord> &eggs, bool undo)
{
    return write(kCannotWrite, [&](QSqlQuery &q) {
        if (!hasSeries(series))
            throw EStoreConflict(QStringLiteral("Das Ei wurde nicht gespeichert: die Messreihe gibt es nicht mehr"));
        QList<EggRecord> stored;
        for (const EggRecord &egg : eggs) {
            if (egg.id > 0) {
                exec(q, QStringLiteral("SELECT 1 FROM egg WHERE id = ?"), {egg.id}, kCannotWrite, m_path);
                if (nextRow(q, m_path))
                    throw EStoreConflict(QStringLiteral("Das Ei wurde nicht gespeichert: es ist schon gespeichert"));
            }
            stored.append(insertEgg(q, series, egg));
            note(q, series, stored.last().id, HistoryEntry::Action::EggRecorded, undo, {}, HistoryFields(stored.last()));
        }
        return stored;
    });
}

void SeriesStore::updateEgg(qint64 series, const EggRecord &expected, const EggRecord &egg, bool undo)
{
    write(kCannotWrite, [&](QSqlQuery &q) {
        exec(q,
             QStringLiteral("UPDATE egg SET position = ?, ident = ?, weight = ?, height = ?, remark = ? WHERE ") +
                 kEggMatches,
             QVariantList{egg.position, egg.ident, egg.weight, egg.height, egg.remark} + eggMatch(series, expected),
             kCannotWrite, m_path);
        changedOne(q, kEggMoved);
        EggRecord after = egg;
        after.recorded = expected.recorded;
        note(q, series, expected.id, HistoryEntry::Action::EggChanged, undo, HistoryFields(expected),
             HistoryFields(after));
        return 0;
    });
}

void SeriesStore::deleteEgg(qint64 series, const EggRecord &expected, bool undo)
{
    deleteEggs(series, {expected}, undo);
}

void SeriesStore::deleteEggs(qint64 series, const QList<EggRecord> &expected, bool undo)
{
    write(kCannotWrite, [&](QSqlQuery &q) {
        for (const EggRecord &egg : expected) {
            exec(q, QStringLiteral("DELETE FROM egg WHERE ") + kEggMatches, eggMatch(series, egg), kCannotWrite,
                 m_path);
            changedOne(q, kEggMoved);
            note(q, series, egg.id, HistoryEntry::Action::EggDeleted, undo, HistoryFields(egg), {});
        }
        return 0;
    });
}

qint64 SeriesStore::importSeries(const SeriesHead &head, const QList<EggRecord> &eggs, qint64 id, bool undo)
{
    return write(kCannotWrite, [&](QSqlQuery &q) {
        const qint64 series = insertSeries(q, head, id);
        note(q, series, 0, HistoryEntry::Action::SeriesImported, undo, {}, HistoryFields(head));
        int position = 0;
        for (EggRecord egg : eggs) {
            if (egg.position <= 0)
                egg.position = position + 1;
            position = std::max(position + 1, egg.position);
            const EggRecord stored = insertEgg(q, series, egg);
            note(q, series, stored.id, HistoryEntry::Action::EggRecorded, undo, {}, HistoryFields(stored));
        }
        return series;
    });
}

qint64 SeriesStore::insertSeries(QSqlQuery &query, const SeriesHead &head, qint64 id)
{
    exec(query, QStringLiteral("INSERT INTO series (id, %1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)").arg(kHeadColumns),
         QVariantList{id > 0 ? QVariant(id) : QVariant()} + headValues(head), kCannotWrite, m_path);
    return query.lastInsertId().toLongLong();
}

QList<HistoryEntry> SeriesStore::readHistory(const QString &where, const QVariantList &values) const
{
    QSqlQuery query(QSqlDatabase::database(m_connection));
    query.setForwardOnly(true);
    exec(query,
         QStringLiteral("SELECT id, time, user, series_id, egg_id, action, undo, before, after FROM history ") + where +
             QStringLiteral(" ORDER BY id"),
         values, kCannotRead, m_path);
    QList<HistoryEntry> entries;
    while (query.next()) {
        HistoryEntry entry;
        entry.id = query.value(0).toLongLong();
        entry.time = QDateTime::fromString(query.value(1).toString(), Qt::ISODateWithMs);
        entry.user = query.value(2).toString();
        entry.series = query.value(3).toLongLong();
        entry.egg = query.value(4).toLongLong();
        entry.action = HistoryEntry::Action(query.value(5).toInt());
        entry.undo = query.value(6).toInt() != 0;
        entry.before = fieldsOf(query.value(7).toString());
        entry.after = fieldsOf(query.value(8).toString());
        entries.append(entry);
    }
    readToTheEnd(query, m_path);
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

SeriesStore::DeletedSeries SeriesStore::deletedSeries(qint64 series) const
{
    const QList<HistoryEntry> entries = readHistory(
        QStringLiteral("WHERE series_id = ? AND egg_id = 0 AND action = ?"), {series, int(HistoryEntry::Action::SeriesDeleted)});
    if (entries.isEmpty())
        fail(kCannotRead, m_path, QStringLiteral("Messreihe %1 wurde nie gelöscht").arg(series));
    DeletedSeries deleted{HeadFromHistory(entries.last().before), {}};
    for (const QString &id : entries.last().before.value(QStringLiteral("Eier")).toString().split(u',', Qt::SkipEmptyParts))
        deleted.eggs.append(deletedEgg(id.toLongLong()));
    return deleted;
}

EggRecord SeriesStore::deletedEgg(qint64 egg) const
{
    const QList<HistoryEntry> entries =
        readHistory(QStringLiteral("WHERE egg_id = ? AND action = ?"), {egg, int(HistoryEntry::Action::EggDeleted)});
    if (entries.isEmpty())
        fail(kCannotRead, m_path, QStringLiteral("Ei %1 wurde nie gelöscht").arg(egg));
    EggRecord record = EggFromHistory(entries.last().before);
    record.id = egg;
    return record;
}

bool SeriesStore::changedElsewhere() const
{
    QSqlQuery query(QSqlDatabase::database(m_connection));
    exec(query, QStringLiteral("PRAGMA data_version"), {}, kCannotRead, m_path);
    const qint64 version = nextRow(query, m_path) ? query.value(0).toLongLong() : 0;
    const qint64 before = std::exchange(m_dataVersion, version);
    return before >= 0 && before != version;
}

qint64 SeriesStore::lastHistoryId() const
{
    QSqlQuery query(QSqlDatabase::database(m_connection));
    exec(query, QStringLiteral("SELECT coalesce(max(id), 0) FROM history"), {}, kCannotRead, m_path);
    return nextRow(query, m_path) ? query.value(0).toLongLong() : 0;
}

QSet<qint64> SeriesStore::seriesChangedSince(qint64 &since) const
{
    // One statement, one snapshot: what is committed meanwhile comes next time.
    QSqlQuery query(QSqlDatabase::database(m_connection));
    query.setForwardOnly(true);
    exec(query, QStringLiteral("SELECT series_id, id FROM history WHERE id > ?"), {since}, kCannotRead, m_path);
    QSet<qint64> series;
    while (query.next()) {
        series.insert(query.value(0).toLongLong());
        since = std::max(since, query.value(1).toLongLong());
    }
    readToTheEnd(query, m_path);
    return series;
}
