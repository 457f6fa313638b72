// The addresses of series databases on a PostgreSQL server, taken apart
// into what Qt's driver takes: the forms libpq knows, and what is refused.

#include "HaughError.h"
#include "ServerAddress.h"

#include <QTest>

class TestServerAddress : public QObject {
    Q_OBJECT
private slots:
    void addressesAreTakenApart_data();
    void addressesAreTakenApart();
    void wrongAddressesSayWhy_data();
    void wrongAddressesSayWhy();
};

void TestServerAddress::addressesAreTakenApart_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("shown");

    QTest::newRow("host and port") << "postgresql://labor@eidb.example:5433/haugh" << "labor" << "eidb.example" << 5433
                                   << "haugh" << "connect_timeout=10" << "eidb.example:5433/haugh";
    QTest::newRow("host alone") << "postgresql://labor@eidb/haugh" << "labor" << "eidb" << 0 << "haugh"
                                << "connect_timeout=10" << "eidb/haugh";
    QTest::newRow("short scheme") << "postgres://labor@eidb/haugh" << "labor" << "eidb" << 0 << "haugh"
                                  << "connect_timeout=10" << "eidb/haugh";
    QTest::newRow("socket as host") << "postgresql://labor@%2Fvar%2Frun%2Fpostgresql:5432/haugh" << "labor"
                                    << "/var/run/postgresql" << 5432 << "haugh" << "connect_timeout=10"
                                    << "/var/run/postgresql:5432/haugh";
    QTest::newRow("socket as parameter") << "postgresql://labor@/haugh?host=%2Ftmp%2Fpg&port=5432" << "labor"
                                         << "/tmp/pg" << 5432 << "haugh" << "connect_timeout=10"
                                         << "/tmp/pg:5432/haugh";
    QTest::newRow("unencoded socket parameter") << "postgresql://labor@/haugh?host=/tmp/pg" << "labor" << "/tmp/pg"
                                                << 0 << "haugh" << "connect_timeout=10" << "/tmp/pg/haugh";
    QTest::newRow("no user") << "postgresql://eidb/haugh" << "" << "eidb" << 0 << "haugh" << "connect_timeout=10"
                             << "eidb/haugh";
    QTest::newRow("IPv6") << "postgresql://labor@[::1]:5432/haugh" << "labor" << "::1" << 5432 << "haugh"
                          << "connect_timeout=10" << "[::1]:5432/haugh";
    QTest::newRow("encoded names") << "postgresql://m%C3%BCller@eidb/eier%20labor" << "müller" << "eidb" << 0
                                   << "eier labor" << "connect_timeout=10" << "eidb/eier labor";
    QTest::newRow("further settings") << "postgresql://labor@eidb/haugh?sslmode=require&connect_timeout=3"
                                      << "labor" << "eidb" << 0 << "haugh" << "sslmode=require;connect_timeout=3"
                                      << "eidb/haugh";
}

void TestServerAddress::addressesAreTakenApart()
{
    QFETCH(QString, text);
    QVERIFY(IsServerAddress(text));
    const ServerAddress address = ParseServerAddress(text);
    QTEST(address.user, "user");
    QTEST(address.host, "host");
    QTEST(address.port, "port");
    QTEST(address.database, "database");
    QTEST(address.options, "options");
    QTEST(address.shown(), "shown");
}

void TestServerAddress::wrongAddressesSayWhy_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason");

    QTest::newRow("password") << "postgresql://labor:geheim@eidb/haugh" << "Passwort gehört nicht in die Adresse";
    QTest::newRow("password with a slash") << "postgresql://labor:ge/heim@eidb/haugh" << "ist ungültig";
    QTest::newRow("password with an at") << "postgresql://labor:ge@heim@eidb/haugh" << "ist ungültig";
    QTest::newRow("password with a question mark") << "postgresql://labor:geheim?x@eidb/haugh" << "ist ungültig";
    QTest::newRow("password with a hash") << "postgresql://labor:ge#heim/x@eidb/haugh" << "ist ungültig";
    QTest::newRow("password parameter, its name escaped") << "postgresql://labor@eidb/haugh?pass%77ord=geheim"
                                                          << "Passwort gehört nicht in die Adresse";
    QTest::newRow("password parameter") << "postgresql://labor@eidb/haugh?password=geheim"
                                        << "Passwort gehört nicht in die Adresse";
    QTest::newRow("password of a client key") << "postgresql://labor@eidb/haugh?sslpassword=geheim"
                                              << "Passwort gehört nicht in die Adresse";
    QTest::newRow("password after an escaped colon") << "postgresql://labor%3Ageheim@eidb/haugh"
                                                     << "Passwort gehört nicht in die Adresse";
    QTest::newRow("no database") << "postgresql://labor@eidb" << "nennt keine Datenbank";
    QTest::newRow("empty database") << "postgresql://labor@eidb/" << "nennt keine Datenbank";
    QTest::newRow("port not a number") << "postgresql://labor@eidb:fünf/haugh" << "„fünf“ ist kein Port";
    QTest::newRow("port too large") << "postgresql://labor@eidb:70000/haugh" << "„70000“ ist kein Port";
    QTest::newRow("several hosts") << "postgresql://labor@a,b/haugh" << "mehrere Server";
    QTest::newRow("setting with a space") << "postgresql://labor@eidb/haugh?options=-c%20x%3D1"
                                          << "die Angabe „options“ ist ungültig";
    QTest::newRow("open bracket") << "postgresql://labor@[::1/haugh" << "Klammer";
}

void TestServerAddress::wrongAddressesSayWhy()
{
    QFETCH(QString, text);
    QFETCH(QString, reason);
    QString message;
    try {
        ParseServerAddress(text);
    } catch (const EHaughError &failure) {
        message = failure.message();
    }
    QVERIFY2(message.startsWith(QStringLiteral("Die Adresse der Datenbank ist ungültig: ")), qPrintable(message));
    QVERIFY2(message.contains(reason), qPrintable(message));
    // A password never shows, not even a part of one.
    QVERIFY2(!message.contains(QStringLiteral("geheim")) && !message.contains(QStringLiteral("heim")) &&
                 !message.contains(QStringLiteral("„ge")),
             qPrintable(message));
}

QTEST_GUILESS_MAIN(TestServerAddress)
#include "tst_serveraddress.moc"
