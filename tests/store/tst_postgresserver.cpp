// The PostgreSQL server that the store's tests start, used through Qt's own
// driver: logins through the socket, an outage, and notifications between
// two connections.

#include "PostgresServer.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace {

// A named QPSQL connection, removed again when it goes out of scope.
class Connection {
public:
    // Only registers the connection under `name`; each test calls open() itself. The host given is
    // the server's socket directory, so the driver reaches the server through its socket.
    // connect_timeout caps how long an open may wait while the server is down, as in the outage
    // test.
    Connection(const PostgresServer &server, const QString &name, const QString &password)
        : m_name(name)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(server.socketDir());
        db.setPort(server.port());
        db.setUserName(server.user());
        db.setPassword(password);
        db.setDatabaseName(server.databaseName());
        db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    }
    // Closes first, then unregisters. removeDatabase warns while other QSqlDatabase handles to the
    // connection still exist, so callers declare their handles after the Connection, which makes
    // the handles go out of scope first.
    ~Connection()
    {
        db().close();
        QSqlDatabase::removeDatabase(m_name);
    }
    // Each call hands out a new handle to the one registered connection without opening it (the
    // false), so the open state and lastError are shared by every handle of the same name.
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};

// Returns the first column of the first row. On a failed query or an empty result it returns a
// text starting "failed: " with the error, so a QCOMPARE prints the reason; toInt() of that text
// gives 0, which fails a comparison with 1.
QVariant answer(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql) || !query.next())
        return QStringLiteral("failed: ") + query.lastError().text();
    return query.value(0);
}

} // namespace

class TestPostgresServer : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all tests, and the one server made here serves every test. The driver check
    // comes first, so a missing plugin is reported as such and not as failing logins. The server's
    // construction is timed as a whole.
    void initTestCase()
    {
        QVERIFY2(QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")),
            "Qt's PostgreSQL driver is missing: install libqt6sql6-psql");
        QElapsedTimer clock;
        clock.start();
        m_server = std::make_unique<PostgresServer>();
        QVERIFY2(m_server->ok(), qPrintable(m_server->error()));
        qInfo("A new server answered after %lld ms (initdb, start, database)", clock.elapsed());
    }

    void logsInThroughTheSocket()
    {
        Connection connection(*m_server, QStringLiteral("socket"), m_server->password());
        QSqlDatabase db = connection.db();
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        QCOMPARE(answer(db, QStringLiteral("SELECT current_user || '@' || current_database()"))
                     .toString(),
            QStringLiteral("haugh@haugh"));
    }

    // Qt's driver takes no URL (it passes the database name on as dbname=),
    // so libpq's own client proves the URLs.
    void theUrlsReachTheServer_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("socket as host") << m_server->url();
        QTest::newRow("socket as parameter") << m_server->hostParameterUrl();
    }
    // The environment is built from scratch and holds only PGPASSWORD, so no PG variable of the
    // caller's shell can supply host, user or database: what psql reaches comes from the URL
    // alone. --no-psqlrc skips any user startup file, and --tuples-only with --no-align reduce the
    // output to the bare value and a newline, which trimmed() removes.
    void theUrlsReachTheServer()
    {
        QFETCH(QString, url);
        QProcess psql;
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PGPASSWORD"), m_server->password());
        psql.setProcessEnvironment(environment);
        psql.start(PostgresServer::binary(QStringLiteral("psql")),
            { QStringLiteral("--no-psqlrc"), QStringLiteral("--tuples-only"),
                QStringLiteral("--no-align"),
                QStringLiteral("--command=SELECT current_user || '@' || current_database()"),
                url });
        QVERIFY(psql.waitForFinished(60000));
        QVERIFY2(psql.exitCode() == 0, psql.readAllStandardError().constData());
        QCOMPARE(psql.readAllStandardOutput().trimmed(), QByteArray("haugh@haugh"));
    }

    void refusesAWrongPassword()
    {
        // Same socket and user with a password the server does not accept: the open must fail at
        // login, not later.
        Connection connection(*m_server, QStringLiteral("wrong"), QStringLiteral("Eiklar"));
        QSqlDatabase db = connection.db();
        QVERIFY(!db.open());
        QCOMPARE(db.lastError().type(), QSqlError::ConnectionError);
        QVERIFY2(db.lastError().databaseText().contains(
                     QStringLiteral("password authentication failed")),
            qPrintable(db.lastError().databaseText()));
    }

    // A connection open across an outage fails once and then reports itself
    // closed; opened again, it works.
    void servesAgainAfterAnOutage()
    {
        // Opened before the outage and kept open through it, to see how the driver handles a
        // connection whose server went away.
        Connection before(*m_server, QStringLiteral("before"), m_server->password());
        QSqlDatabase old = before.db();
        QVERIFY(old.open());

        QElapsedTimer clock;
        clock.start();
        QVERIFY2(m_server->stop(), qPrintable(m_server->error()));
        qInfo("The server stopped in %lld ms", clock.elapsed());
        {
            // In its own scope, so this connection is closed and removed before the server starts
            // again; its open fails within connect_timeout instead of waiting.
            Connection during(*m_server, QStringLiteral("during"), m_server->password());
            QVERIFY(!during.db().open());
            QCOMPARE(during.db().lastError().type(), QSqlError::ConnectionError);
        }

        clock.restart();
        QVERIFY2(m_server->start(), qPrintable(m_server->error()));
        qInfo("The server started again in %lld ms", clock.elapsed());
        {
            Connection after(*m_server, QStringLiteral("after"), m_server->password());
            QVERIFY(after.db().open());
            QCOMPARE(answer(after.db(), QStringLiteral("SELECT 1")).toInt(), 1);
        }

        // Nothing has told the driver of the outage, so the old handle still reports open. Only
        // the first query fails, after which the driver reports it closed; close() and open() then
        // make a new connection under the same name. The logged error values are printed for
        // inspection, not checked.
        QVERIFY(old.isOpen());
        QSqlQuery lost(old);
        QVERIFY(!lost.exec(QStringLiteral("SELECT 1")));
        qInfo() << "The first query after the outage:" << lost.lastError().type()
                << lost.lastError().nativeErrorCode() << lost.lastError().databaseText();
        QVERIFY(!old.isOpen());
        old.close();
        QVERIFY(old.open());
        QCOMPARE(answer(old, QStringLiteral("SELECT 1")).toInt(), 1);
    }

    // Two connections: a session gets notifications only for channels it listens on, and a NOTIFY
    // from another backend is what OtherSource reports.
    void notifiesAnotherConnection()
    {
        Connection listener(*m_server, QStringLiteral("listener"), m_server->password());
        Connection writer(*m_server, QStringLiteral("writer"), m_server->password());
        QVERIFY(listener.db().open());
        QVERIFY(writer.db().open());

        struct Heard {
            QString name;
            QSqlDriver::NotificationSource source;
            QVariant payload;
        };
        QList<Heard> heard;
        QSqlDriver *driver = listener.db().driver();
        // The lambda captures heard by reference. The driver emits notifications from the event
        // loop, so entries appear only while QTRY_VERIFY_WITH_TIMEOUT spins it.
        connect(driver, &QSqlDriver::notification, this,
            [&heard](const QString &name, QSqlDriver::NotificationSource source,
                const QVariant &payload) {
                heard.append({ name, source, payload });
            });
        // Makes the listener's session listen on the channel; without it the NOTIFY below reaches
        // nobody.
        QVERIFY(driver->subscribeToNotification(QStringLiteral("series_changed")));

        QSqlQuery notify(writer.db());
        // The payload has non-ASCII letters, so the comparison below also shows that it arrives in
        // the same encoding.
        QVERIFY(notify.exec(QStringLiteral("NOTIFY series_changed, 'Serie 7 Höhe'")));
        QTRY_VERIFY_WITH_TIMEOUT(!heard.isEmpty(), 2000);
        QCOMPARE(heard.first().name, QStringLiteral("series_changed"));
        QCOMPARE(heard.first().source, QSqlDriver::OtherSource);
        QCOMPARE(heard.first().payload.toString(), QStringLiteral("Serie 7 Höhe"));

        // The listener's own notice comes back too, marked as its own.
        heard.clear();
        QSqlQuery own(listener.db());
        // A NOTIFY from the listener's own session reaches it too, because that session listens;
        // the driver tells the two apart and reports SelfSource.
        QVERIFY(own.exec(QStringLiteral("NOTIFY series_changed")));
        QTRY_VERIFY_WITH_TIMEOUT(!heard.isEmpty(), 2000);
        QCOMPARE(heard.first().source, QSqlDriver::SelfSource);
    }

private:
    // Created in initTestCase; QTest runs no test function when that fails, so the tests
    // dereference it without a check.
    std::unique_ptr<PostgresServer> m_server;
};

// A QCoreApplication without GUI; its event loop is still needed for the driver's notifications.
QTEST_GUILESS_MAIN(TestPostgresServer)
#include "tst_postgresserver.moc"
