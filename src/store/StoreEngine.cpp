#include "StoreEngine.h"

#include "PostgresEngine.h"
#include "SqliteEngine.h"

#include <QSqlDriver>

namespace {

struct EngineKind {
    const char *driver; // Qt's driver of its connections
    QSqlDriver::DbmsType dbms; // as the driver tells it
    bool (*serves)(const QString &location);
    std::unique_ptr<StoreEngine> (*make)(StoreState &state);
    QString (*reason)(const QSqlError &error, const QSqlDriver *driver, const QString &path);
    QString (*openingReason)(const QSqlDatabase &db, const QString &location);
    QString (*boundText)(const QString &text);
};

// The engines: the first that serves a location opens it.
const EngineKind kEngines[] = {
    {"QPSQL", QSqlDriver::PostgreSQL, PostgresEngine::serves, PostgresEngine::make, PostgresEngine::reason, PostgresEngine::openingReason,
     PostgresEngine::boundText},
    {"QSQLITE", QSqlDriver::SQLite, SqliteEngine::serves, SqliteEngine::make, SqliteEngine::reason, SqliteEngine::openingReason,
     SqliteEngine::boundText},
};

const EngineKind *kindOf(const QString &driverName)
{
    for (const EngineKind &kind : kEngines) {
        if (driverName == QLatin1StringView(kind.driver))
            return &kind;
    }
    return nullptr;
}

} // namespace

QSqlDatabase StoreState::db() const
{
    return QSqlDatabase::database(connection);
}

std::unique_ptr<StoreEngine> StoreEngine::forLocation(const QString &location, StoreState &state)
{
    for (const EngineKind &kind : kEngines) {
        if (kind.serves(location))
            return kind.make(state);
    }
    return nullptr; // the last serves every location
}

QString StoreEngine::reason(const QSqlError &error, const QSqlDriver *driver, const QString &path)
{
    for (const EngineKind &kind : kEngines) {
        if (driver && driver->dbmsType() == kind.dbms)
            return kind.reason(error, driver, path);
    }
    return {};
}

QString StoreEngine::openingReason(const QSqlDatabase &db, const QString &location)
{
    const EngineKind *kind = kindOf(db.driverName());
    return kind ? kind->openingReason(db, location) : QString();
}

QString StoreEngine::boundText(const QString &text, const QSqlDriver *driver)
{
    for (const EngineKind &kind : kEngines) {
        if (driver && driver->dbmsType() == kind.dbms)
            return kind.boundText(text);
    }
    return text;
}
