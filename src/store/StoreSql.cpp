/*
 * Every statement of the store runs through exec, which binds its values and, on any error, throws
 * EHaughError through fail with the reason taken from reasonOf. nextRow and readToTheEnd treat an
 * error seen while reading as a failure, not as the end of the rows. SideConnection adds a
 * connection under a name of its own, from settings copied out of the store's connection.
 */
#include "StoreSql.h"

#include "SeriesStore.h"
#include "StoreEngine.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

const QString kCannotRead = QStringLiteral("Messreihen können nicht gelesen werden");
const QString kCannotWrite = QStringLiteral("Messreihen können nicht gespeichert werden");

void fail(const QString &what, const QString &path, const QString &reason)
{
    throw EHaughError(QStringLiteral("%1: %2 (%3)").arg(what, path, reason));
}

void exec(QSqlQuery &query, const QString &sql, const QVariantList &values, const QString &what,
          const QString &path)
{
    query.finish(); // a statement left reading would hold up the commit
    // Without values, run as it stands: PostgreSQL prepares no DDL, BEGIN or
    // COMMIT.
    if (values.isEmpty()) {
        if (!query.exec(sql))
            fail(what, path, reasonOf(query, path));
        return;
    }
    if (!query.prepare(sql))
        fail(what, path, reasonOf(query, path));
    for (const QVariant &value : values) {
        // Only texts pass through the engine's boundText; numbers and other values are bound as
        // they are.
        if (value.typeId() != QMetaType::QString) {
            query.addBindValue(value);
            continue;
        }
        // A null text would be stored as NULL; the columns hold texts.
        const QString text = value.toString().isNull() ? QStringLiteral("") : value.toString();
        query.addBindValue(StoreEngine::boundText(text, query.driver()));
    }
    if (!query.exec())
        fail(what, path, reasonOf(query, path));
}

void readToTheEnd(const QSqlQuery &query, const QString &path)
{
    if (query.lastError().isValid())
        fail(kCannotRead, path, reasonOf(query, path));
}

bool nextRow(QSqlQuery &query, const QString &path)
{
    if (query.next())
        return true;
    readToTheEnd(query, path);
    return false;
}

void changedOne(const QSqlQuery &query, const QString &what)
{
    // Any count other than one throws, zero as much as two.
    if (query.numRowsAffected() != 1)
        throw EStoreConflict(QStringLiteral("Die Änderung wurde nicht gespeichert: %1").arg(what));
}

namespace {

QString reasonOf(const QSqlError &error, const QSqlDriver *driver, const QString &path)
{
    // The engine's explanation comes first, then the database's own text, then Qt's, then a fixed
    // phrase when all of these are empty.
    const QString known = StoreEngine::reason(error, driver, path);
    if (!known.isEmpty())
        return known;
    const QString text = (error.databaseText().isEmpty() ? error.text() : error.databaseText()).trimmed();
    return text.isEmpty() ? QStringLiteral("unbekannter Fehler") : text;
}

} // namespace

QString reasonOf(const QSqlQuery &query, const QString &path)
{
    return reasonOf(query.lastError(), query.driver(), path);
}

QString reasonOf(const QSqlDatabase &db, const QString &path)
{
    return reasonOf(db.lastError(), db.driver(), path);
}

ConnectionSettings ConnectionSettings::of(const QSqlDatabase &db)
{
    return {db.driverName(), db.databaseName(), db.connectOptions(), db.hostName(), db.port(), db.userName()};
}

SideConnection::SideConnection(const ConnectionSettings &settings, const QString &purpose)
{
    static std::atomic<int> made = 0;
    // The counter is atomic because connections are made on several threads, and it keeps names
    // unique: if the third connection made is for counting, it is "messreihen-zaehlung-3".
    m_name = QStringLiteral("messreihen-%1-%2").arg(purpose).arg(++made);
    QSqlDatabase db = QSqlDatabase::addDatabase(settings.driver, m_name);
    db.setDatabaseName(settings.database);
    db.setConnectOptions(settings.options);
    db.setHostName(settings.host);
    db.setPort(settings.port);
    db.setUserName(settings.user);
}

SideConnection::~SideConnection()
{
    // database(name, false) does not open a closed connection. Copies of the QSqlDatabase must be
    // gone before removeDatabase, or Qt warns.
    QSqlDatabase::database(m_name, false).close();
    QSqlDatabase::removeDatabase(m_name);
}
