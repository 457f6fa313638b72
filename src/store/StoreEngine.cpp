/*
 * Picks the engine for a store from one table of function pointers, in the table's order.
 * forLocation asks each entry's serves and makes the first that accepts the location, so the
 * PostgreSQL entry is tried before SQLite. The static helpers instead find the entry by the
 * driver's dbmsType; without a matching driver they give an empty reason or the text unchanged.
 */
#include "StoreEngine.h"

#include "PostgresEngine.h"
#include "SqliteEngine.h"

#include <QSqlDriver>

namespace {

struct EngineKind {
    QSqlDriver::DbmsType dbms; // as its connections' driver tells it
    bool (*serves)(const QString &location);
    std::unique_ptr<StoreEngine> (*make)(StoreState &state);
    QString (*reason)(const QSqlError &error, const QSqlDriver *driver, const QString &path);
    QString (*openingReason)(const QSqlDatabase &db, const QString &location);
    QString (*boundText)(const QString &text);
};

// The engines: the first that serves a location opens it.
const EngineKind kEngines[] = {
    {QSqlDriver::PostgreSQL, PostgresEngine::serves, PostgresEngine::make, PostgresEngine::reason, PostgresEngine::openingReason,
     PostgresEngine::boundText},
    {QSqlDriver::SQLite, SqliteEngine::serves, SqliteEngine::make, SqliteEngine::reason, SqliteEngine::openingReason,
     SqliteEngine::boundText},
};

// Returns null for a null driver or for one of no listed type, and each caller turns that into its
// own fallback.
const EngineKind *kindOf(const QSqlDriver *driver)
{
    for (const EngineKind &kind : kEngines) {
        if (driver && driver->dbmsType() == kind.dbms)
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
    const EngineKind *kind = kindOf(driver);
    // An empty reason lets reasonOf fall back to the driver's own error text.
    return kind ? kind->reason(error, driver, path) : QString();
}

QString StoreEngine::openingReason(const QSqlDatabase &db, const QString &location)
{
    const EngineKind *kind = kindOf(db.driver());
    return kind ? kind->openingReason(db, location) : QString();
}

QString StoreEngine::boundText(const QString &text, const QSqlDriver *driver)
{
    const EngineKind *kind = kindOf(driver);
    return kind ? kind->boundText(text) : text;
}
