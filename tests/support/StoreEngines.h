#pragma once

// The two places a store test runs on: a fresh SQLite file in a temporary
// folder, or a fresh database on the one PostgreSQL server that the test
// program starts (startServer(), in initTestCase). Tables of cases gain an
// "engine" column with addEngineRows(); the test asks freshDatabase().
//
// The server's password travels as PGPASSWORD, as in a lab, so that the
// store and the programs the test starts read it the way libpq does.

#include "PostgresServer.h"
#include "ServerAddress.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace StoreEngines {

inline std::unique_ptr<PostgresServer> &server()
{
    static std::unique_ptr<PostgresServer> running;
    return running;
}

inline QString startServer()
{
    server() = std::make_unique<PostgresServer>();
    if (!server()->ok())
        return server()->error();
    qputenv("PGPASSWORD", server()->password().toUtf8());
    return {};
}

inline void stopServer() { server().reset(); }

inline const QStringList &engines()
{
    static const QStringList names{QStringLiteral("sqlite"), QStringLiteral("postgresql")};
    return names;
}

// Each row that `rows` adds, once for every engine, prefixed with its name.
inline void addEngineRows(const std::function<void(const QString &engine, const QString &prefix)> &rows)
{
    for (const QString &engine : engines())
        rows(engine, engine + QStringLiteral(": "));
}

// A table with the engine alone.
inline void addEngineColumn()
{
    QTest::addColumn<QString>("engine");
    for (const QString &engine : engines())
        QTest::newRow(qPrintable(engine)) << engine;
}

// A connection of the test's own to the database at `location`, removed
// again at the end of the scope.
class RawConnection {
public:
    explicit RawConnection(const QString &location, const QString &name = QStringLiteral("raw")) : m_name(name)
    {
        QSqlDatabase db;
        if (IsServerAddress(location)) {
            const ServerAddress address = ParseServerAddress(location);
            db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
            db.setHostName(address.host);
            db.setPort(address.port);
            db.setUserName(address.user);
            db.setDatabaseName(address.database);
        } else {
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
            db.setDatabaseName(location);
        }
        if (!db.open())
            qFatal("%s", qPrintable(db.lastError().text()));
    }
    ~RawConnection()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    RawConnection(const RawConnection &) = delete;
    RawConnection &operator=(const RawConnection &) = delete;

    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    // Runs the statement; false with the reason when it fails.
    bool run(const QString &statement, QString *reason = nullptr) const
    {
        QSqlQuery query(db());
        const bool done = query.exec(statement);
        if (!done && reason)
            *reason = query.lastError().text();
        return done;
    }

private:
    QString m_name;
};

// A database nobody has used: a file in `dir`, or a new database on the
// server, whose address is returned. Lock waits there are short, so that a
// test of a locked database does not wait the store's usual time.
inline QString freshDatabase(const QString &engine, const QTemporaryDir &dir)
{
    if (engine == QStringLiteral("sqlite"))
        return dir.filePath(QStringLiteral("m.sqlite"));
    static int made = 0;
    const QString name = QStringLiteral("messreihen%1").arg(++made);
    if (!server()->createDatabase(name))
        qFatal("%s", qPrintable(server()->error()));
    {
        RawConnection administrator(server()->url(QStringLiteral("postgres")), QStringLiteral("administrator"));
        QString reason;
        if (!administrator.run(QStringLiteral("ALTER DATABASE %1 SET lock_timeout = '300ms'").arg(name), &reason))
            qFatal("%s", qPrintable(reason));
    }
    return server()->url(name);
}

} // namespace StoreEngines
