// The balance on a real serial line: a pseudo-terminal with a simulated
// balance of each protocol at its other end.

#include "Balance.h"
#include "SimulatedBalance.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// What one weighing ended with: the weight as stored, or the refusal, and
// every status told on the way.
struct Outcome {
    // The weight as StoredWeight writes it with a comma, or empty when the weighing was refused.
    QString weight;
    QString refusal;
    QStringList statuses;
};

// Collects one weighing. The lambdas write into locals of this call, so all three connections are
// removed before returning. The wait's result is ignored: a timeout leaves both weight and refusal
// empty, and the caller's compares fail on that.
Outcome weighOnce(Balance &balance, std::chrono::milliseconds within = 15s)
{
    Outcome outcome;
    bool done = false;
    QMetaObject::Connection weighed = QObject::connect(&balance, &Balance::weighed, [&](const BalanceReading &r, bool) {
        outcome.weight = StoredWeight(r, u',');
        done = true;
    });
    QMetaObject::Connection refused = QObject::connect(&balance, &Balance::refused, [&](const QString &problem) {
        outcome.refusal = problem;
        done = true;
    });
    QMetaObject::Connection told =
        QObject::connect(&balance, &Balance::status, [&](const QString &message) { outcome.statuses << message; });
    balance.weigh();
    [[maybe_unused]] const bool ended = QTest::qWaitFor([&] { return done; }, int(within.count()));
    QObject::disconnect(weighed);
    QObject::disconnect(refused);
    QObject::disconnect(told);
    return outcome;
}

} // namespace

class TestBalance : public QObject {
    Q_OBJECT
private slots:
    void init();
    void weighs_data();
    void weighs();
    void takesWhatTheBalanceSendsByItself();
    void lateAnswerIsNotTakenForTheNextRequest();
    void survivesPullingTheCable();
    void waitsForAPortPluggedInLater();

private:
    BalanceSettings settingsFor(const SimulatedBalance &simulated, BalanceProtocol protocol) const;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestBalance::init()
{
    // Each test gets a new temporary directory, so the "waage" link path never clashes with an
    // earlier test's.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Only the port and the protocol are set; everything else keeps BalanceSettings' defaults.
BalanceSettings TestBalance::settingsFor(const SimulatedBalance &simulated, BalanceProtocol protocol) const
{
    BalanceSettings settings;
    settings.port = simulated.link();
    settings.protocol = protocol;
    return settings;
}

void TestBalance::weighs_data()
{
    QTest::addColumn<BalanceProtocol>("protocol");
    QTest::addColumn<QByteArrayList>("replies");
    QTest::addColumn<QString>("weight");
    QTest::addColumn<QString>("refusal"); // how it begins
    QTest::addColumn<QString>("status");  // told on the way
    QTest::addColumn<int>("requests");

    // A stable weight counts when two answers in a row agree.
    for (const BalanceProtocol protocol : BalanceProtocols()) {
        const BalanceLinesOf lines = BalanceLinesOf::protocol(protocol);
        const QByteArray name = BalanceProtocolName(protocol).toLatin1();
        const auto row = [&name](const char *what) -> QTestData & {
            return QTest::newRow((name + ' ' + what).constData());
        };
        row("stable") << protocol << QByteArrayList{lines.stable} << "62,75" << "" << "" << 2;
        row("settles") << protocol << QByteArrayList{lines.unstable, lines.unstable, lines.unstable, lines.stable}
                       << "62,75" << "" << "Waage nicht ruhig" << 5;
        row("overload") << protocol << QByteArrayList{lines.overload} << "" << "Waage überlastet" << "" << 1;
        row("kilograms") << protocol << QByteArrayList{lines.kilograms} << "" << "Waage meldet kg statt g" << ""
                         << 1;
        row("garbage, then a line") << protocol << QByteArrayList{"\x80\xff\x01 #~ grbl\r\n", lines.stable}
                                    << "62,75" << "" << "" << 3;
        // The tail of a line sent as the request went out, then the answer.
        row("a line's tail first") << protocol << QByteArrayList{lines.stable.sliced(7) + lines.stable, lines.stable}
                                   << "62,75" << "" << "" << -1;
        // An empty reply leaves the request unanswered until the refusal.
        row("silence") << protocol << QByteArrayList{QByteArray()} << ""
                       << "Waage antwortet nicht (2 s ohne Antwort" << "" << 1;
    }
    QTest::newRow("mt-sics busy while taring")
        << BalanceProtocol::MtSics << QByteArrayList{"S I\r\n", "S S     62.75 g\r\n"} << "62,75" << ""
        << "Waage beschäftigt" << 3;
    QTest::newRow("mt-sics error") << BalanceProtocol::MtSics << QByteArrayList{"ES\r\n"} << ""
                                   << "Waage meldet Fehler ES" << "" << 1;
    QTest::newRow("mt-sics empty pan") << BalanceProtocol::MtSics << QByteArrayList{"S S      0.00 g\r\n"} << ""
                                       << "Waage zeigt 0.00 g – kein Ei auf der Waage" << "" << 1;
    QTest::newRow("ohaus printout around the weight")
        << BalanceProtocol::Ohaus << QByteArrayList{"\r\n12/13/2026\r\nBal ID 7\r\n    62.75 g\r\n\r\n\r\n"}
        << "62,75" << "" << "" << 2;
    // Stable answers alternate 62.75 and 62.76, so no two in a row ever agree. weighOnce's 15 s
    // default outlasts the 10 s the refusal names.
    QByteArrayList flickering;
    for (int i = 0; i < 400; ++i)
        flickering << (i % 2 ? "S S     62.76 g\r\n" : "S S     62.75 g\r\n");
    QTest::newRow("stable answers that never agree") << BalanceProtocol::MtSics << flickering << ""
                                                     << "Waage nicht ruhig – nach 10 s kein ruhiger Wert" << "" << -1;
    QTest::newRow("the line set up wrongly") << BalanceProtocol::AndGf << QByteArrayList{"\xf3\x9a\x11\xe0\r\n"}
                                             << "" << "Zeilen der Waage nicht lesbar" << "" << 3;
}

void TestBalance::weighs()
{
    QFETCH(BalanceProtocol, protocol);
    QFETCH(QByteArrayList, replies);
    QFETCH(QString, weight);
    QFETCH(QString, refusal);
    QFETCH(QString, status);
    QFETCH(int, requests);

    SimulatedBalance simulated(m_dir->filePath(QStringLiteral("waage")), protocol);
    simulated.answer(replies);
    Balance balance;
    balance.use(settingsFor(simulated, protocol));
    // use() has opened the port already when it returns.
    QVERIFY(balance.isConnected());
    const Outcome outcome = weighOnce(balance);
    QCOMPARE(outcome.weight, weight);
    QVERIFY2(refusal.isEmpty() ? outcome.refusal.isEmpty() : outcome.refusal.startsWith(refusal),
             qPrintable(outcome.refusal));
    if (!status.isEmpty())
        QVERIFY2(outcome.statuses.contains(status), qPrintable(outcome.statuses.join(u'|')));
    if (requests >= 0)
        QCOMPARE(simulated.requests(), requests);
    // Whatever the outcome, no weighing may still be running afterwards.
    QVERIFY(!balance.isWeighing());
}

void TestBalance::takesWhatTheBalanceSendsByItself()
{
    SimulatedBalance simulated(m_dir->filePath(QStringLiteral("waage")), BalanceProtocol::AndGf);
    Balance balance;
    balance.use(settingsFor(simulated, BalanceProtocol::AndGf));
    QSignalSpy weighed(&balance, &Balance::weighed);
    QSignalSpy refused(&balance, &Balance::refused);
    QTest::qWait(300); // past the time a line under way at opening takes
    // Settling lines are passed over; the stable one and a refusal count.
    simulated.send("US,+00061.10  g\r\nST,+00062.75  g\r\n");
    QTRY_COMPARE(weighed.size(), 1);
    QCOMPARE(StoredWeight(weighed.first().first().value<BalanceReading>(), u','), QStringLiteral("62,75"));
    QCOMPARE(weighed.first().last().toBool(), false);
    simulated.send("OL,+9999999  g\r\n");
    QTRY_COMPARE(refused.size(), 1);
    QCOMPARE(refused.first().first().toString(), QStringLiteral("Waage überlastet"));
    // Zero requests prove both results came from lines the balance sent unasked.
    QCOMPARE(simulated.requests(), 0);
}

// An answer that comes after the request was given up answers that
// request, not the next one.
void TestBalance::lateAnswerIsNotTakenForTheNextRequest()
{
    SimulatedBalance simulated(m_dir->filePath(QStringLiteral("waage")), BalanceProtocol::MtSics);
    // A 400 ms delay against a 300 ms limit makes the first weighing time out. The late 61.00 must
    // then not answer the second weighing, which gets 64.40.
    simulated.setDelay(400ms);
    simulated.answer({"S S     61.00 g\r\n", "S S     64.40 g\r\n"});
    Balance balance;
    balance.use(settingsFor(simulated, BalanceProtocol::MtSics));
    balance.setAnswerLimit(300ms);
    QVERIFY(weighOnce(balance).refusal.startsWith(QStringLiteral("Waage antwortet nicht")));
    balance.setAnswerLimit(2s);
    QCOMPARE(weighOnce(balance).weight, QStringLiteral("64,40"));
}

void TestBalance::survivesPullingTheCable()
{
    const BalanceProtocol protocol = BalanceProtocol::MtSics;
    SimulatedBalance simulated(m_dir->filePath(QStringLiteral("waage")), protocol);
    Balance balance;
    balance.use(settingsFor(simulated, protocol));
    QSignalSpy connected(&balance, &Balance::connectedChanged);
    QSignalSpy statuses(&balance, &Balance::status);

    // Pulled while the balance is asked: the weighing ends, and says why.
    simulated.answer({QByteArray()});
    bool refusedWhilePulled = false;
    QObject::connect(&balance, &Balance::refused, &balance, [&](const QString &problem) {
        refusedWhilePulled = problem.startsWith(QStringLiteral("Waage getrennt"));
    });
    balance.weigh();
    // The cable is pulled only after the request has reached the simulated balance.
    QTRY_COMPARE(simulated.requests(), 1);
    simulated.hangUp();
    QTRY_VERIFY(!balance.isConnected());
    QVERIFY(refusedWhilePulled);
    QCOMPARE(connected.first().first().toBool(), false);
    QCOMPARE(statuses.last().first().toString(),
             QStringLiteral("Waage getrennt (%1): Verbindung unterbrochen – wird wieder verbunden, sobald sie da ist")
                 .arg(simulated.link()));
    // While unplugged, a weighing is refused at once and names the port.
    QCOMPARE(weighOnce(balance).refusal, QStringLiteral("Waage an %1 nicht verbunden").arg(simulated.link()));

    // Plugged in again: opened again by itself, and weighing as before.
    simulated.answer({BalanceLinesOf::protocol(protocol).stable});
    simulated.plugIn();
    QTRY_VERIFY_WITH_TIMEOUT(balance.isConnected(), 5000);
    QVERIFY(statuses.last().first().toString().startsWith(QStringLiteral("Waage verbunden")));
    QCOMPARE(weighOnce(balance).weight, QStringLiteral("62,75"));

    // Once more, for a port that fails a second time.
    simulated.hangUp();
    QTRY_VERIFY(!balance.isConnected());
    simulated.plugIn();
    QTRY_VERIFY_WITH_TIMEOUT(balance.isConnected(), 5000);
    QCOMPARE(weighOnce(balance).weight, QStringLiteral("62,75"));
}

void TestBalance::waitsForAPortPluggedInLater()
{
    const QString link = m_dir->filePath(QStringLiteral("waage"));
    BalanceSettings settings;
    settings.port = link;
    Balance balance;
    QSignalSpy statuses(&balance, &Balance::status);
    balance.use(settings);
    // use() keeps the settings even when the port does not exist yet.
    QVERIFY(!balance.isConnected());
    QCOMPARE(statuses.size(), 1);
    QVERIFY2(statuses.first().first().toString().contains(QStringLiteral("Anschluss nicht vorhanden")),
             qPrintable(statuses.first().first().toString()));
    // Told once, not at each try.
    QTest::qWait(2500);
    QCOMPARE(statuses.size(), 1);
    // The port appears only now, at the same path; the balance must find it by itself within 5 s.
    SimulatedBalance simulated(link, BalanceProtocol::MtSics);
    simulated.answer({BalanceLinesOf::protocol(BalanceProtocol::MtSics).stable});
    QTRY_VERIFY_WITH_TIMEOUT(balance.isConnected(), 5000);
    QCOMPARE(weighOnce(balance).weight, QStringLiteral("62,75"));
}

// No widgets are used, so the test runs with a QCoreApplication.
QTEST_GUILESS_MAIN(TestBalance)
#include "tst_balance.moc"
