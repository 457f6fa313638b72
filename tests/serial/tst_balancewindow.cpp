// The "Messreihen" window weighing with a balance: a simulated balance of
// each protocol on a pseudo-terminal, the window's entry row, and a real
// database file. The settings live in a folder of the test's own
// (XDG_CONFIG_HOME), so that no other window test meets this balance.

#include "Balance.h"
#include "BalanceSettings.h"
#include "HaughTestMain.h"
#include "ModalBoxes.h"
#include "SeriesModels.h"
#include "SeriesWindow.h"
#include "SimulatedBalance.h"
#include "numbers/DecimalText.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

class TestBalanceWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void weighsIntoTheEntryRow_data();
    void weighsIntoTheEntryRow();
    void printKeyFillsTheWeightBeingTyped();
    void movingOnLeavesTheEntryRowAlone_data();
    void movingOnLeavesTheEntryRowAlone();
    void pulledCableIsToldInTheStatusLineAndSurvived();
    void settingsAreTestedAndKept();

private:
    void openWindow(const BalanceSettings &settings)
    {
        QSettings stored;
        settings.save(stored);
        m_window = std::make_unique<SeriesWindow>(std::make_unique<SeriesStore>(m_dir->filePath("m.sqlite")));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        SeriesHead head;
        head.name = QStringLiteral("Waage");
        m_window->showSeries(m_window->document().importEggs(head, {}));
        field("Gewicht")->setFocus();
    }
    void openWindowOn(const SimulatedBalance &balance, BalanceProtocol protocol)
    {
        BalanceSettings settings;
        settings.port = balance.link();
        settings.protocol = protocol;
        openWindow(settings);
    }
    QLineEdit *field(const char *name) const
    {
        for (QLineEdit *edit : m_window->findChildren<QLineEdit *>()) {
            if (edit->accessibleName() == QString::fromUtf8(name))
                return edit;
        }
        qFatal("no field %s", name);
    }
    QString label(const char *name) const
    {
        for (QLabel *label : m_window->findChildren<QLabel *>()) {
            if (label->accessibleName() == QLatin1String(name))
                return label->text();
        }
        return {};
    }
    QString link() const { return m_dir->filePath(QStringLiteral("waage")); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SeriesWindow> m_window;
};

void TestBalanceWindow::init()
{
    SetDecimalSymbol(QStringLiteral(","));
    QSettings().clear();
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestBalanceWindow::cleanup()
{
    m_window.reset();
    m_dir.reset();
    QSettings().clear();
}

void TestBalanceWindow::weighsIntoTheEntryRow_data()
{
    QTest::addColumn<BalanceProtocol>("protocol");
    QTest::addColumn<QByteArrayList>("replies");
    QTest::addColumn<QString>("status"); // after the weighing
    QTest::addColumn<bool>("taken");

    for (const BalanceProtocol protocol : BalanceProtocols()) {
        const BalanceLinesOf lines = BalanceLinesOf::protocol(protocol);
        const QString name = BalanceProtocolName(protocol);
        QTest::newRow(qPrintable(name + QStringLiteral(" settling, then stable")))
            << protocol << QByteArrayList{lines.unstable, lines.unstable, lines.stable}
            << "Gewicht von der Waage: 62,75 g" << true;
        QTest::newRow(qPrintable(name + QStringLiteral(" overload")))
            << protocol << QByteArrayList{lines.overload} << "Waage überlastet" << false;
        QTest::newRow(qPrintable(name + QStringLiteral(" kilograms")))
            << protocol << QByteArrayList{lines.kilograms} << "Waage meldet kg statt g" << false;
    }
}

// F2 in the weight: the stable weight goes in as the balance sent it, and
// the height is next, as after a weight typed with Enter; a refused reading
// leaves the weight typed and says why.
void TestBalanceWindow::weighsIntoTheEntryRow()
{
    QFETCH(BalanceProtocol, protocol);
    QFETCH(QByteArrayList, replies);
    QFETCH(QString, status);
    QFETCH(bool, taken);

    SimulatedBalance balance(link(), protocol);
    balance.answer(replies);
    openWindowOn(balance, protocol);
    ModalBoxes boxes;
    QTest::keyClicks(field("Gewicht"), QStringLiteral("61"));
    QTest::keyClick(field("Gewicht"), Qt::Key_F2);
    QTRY_COMPARE(label("Status"), status);
    QVERIFY(boxes.seen().empty());
    if (!taken) {
        QCOMPARE(field("Gewicht")->text(), QStringLiteral("61"));
        QCOMPARE(QApplication::focusWidget(), field("Gewicht"));
        return;
    }
    QCOMPARE(field("Gewicht")->text(), QStringLiteral("62,75"));
    QCOMPARE(QApplication::focusWidget(), field("Eiklarhöhe"));
    QTest::keyClicks(field("Eiklarhöhe"), QStringLiteral("7,5"));
    QTest::keyClick(field("Eiklarhöhe"), Qt::Key_Return);
    // Stored as the balance's digits with the window's separator.
    const QList<EggRecord> eggs = SeriesStore(m_dir->filePath("m.sqlite")).eggs(m_window->currentSeries());
    QCOMPARE(eggs.size(), 1);
    QCOMPARE(eggs.first().weight, QStringLiteral("62,75"));
    QCOMPARE(eggs.first().height, QStringLiteral("7,5"));
    QCOMPARE(balance.requests(), 4);

    // In the eggs, F2 edits the cell, as in every table, and weighs nothing.
    QTableView *table = nullptr;
    for (QTableView *each : m_window->findChildren<QTableView *>()) {
        if (each->accessibleName() == QStringLiteral("Eier"))
            table = each;
    }
    QTRY_COMPARE(table->model()->rowCount(), 1);
    table->setFocus();
    table->setCurrentIndex(table->model()->index(0, EggTableModel::Gewicht));
    QTest::keyClick(table, Qt::Key_F2);
    QTRY_VERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()) &&
                table->isAncestorOf(QApplication::focusWidget()));
    // A weighing asked for afterwards is the fifth request on the line: one
    // sent by the F2 above would have come before it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    field("Gewicht")->setFocus();
    QTest::keyClick(field("Gewicht"), Qt::Key_F2);
    QTRY_COMPARE(field("Gewicht")->text(), QStringLiteral("62,75"));
    QCOMPARE(balance.requests(), 6); // asked, and asked again to confirm
}

// A balance's print key or auto-print fills the weight while it is typed,
// and leaves it once the height is next.
void TestBalanceWindow::printKeyFillsTheWeightBeingTyped()
{
    SimulatedBalance balance(link(), BalanceProtocol::Ohaus);
    openWindowOn(balance, BalanceProtocol::Ohaus);
    QTest::qWait(300); // past the time a line under way at opening takes
    balance.send("    62.75 g\r\n");
    QTRY_COMPARE(field("Gewicht")->text(), QStringLiteral("62,75"));
    QCOMPARE(QApplication::focusWidget(), field("Eiklarhöhe"));
    QSignalSpy weighed(m_window->findChild<Balance *>(), &Balance::weighed);
    balance.send("    63.10 g\r\n");
    QTRY_COMPARE(weighed.size(), 1); // read, and passed over
    QCOMPARE(field("Gewicht")->text(), QStringLiteral("62,75"));
    QVERIFY(field("Eiklarhöhe")->text().isEmpty());
}

void TestBalanceWindow::movingOnLeavesTheEntryRowAlone_data()
{
    QTest::addColumn<QString>("move");
    QTest::newRow("a weight typed") << "type";
    QTest::newRow("a weight typed and deleted") << "type and delete";
    QTest::newRow("another series shown") << "series";
    QTest::newRow("another window active") << "window";
}

// A weighing asked for with F2 whose answer comes after the user has moved
// on: the answer is not put anywhere.
void TestBalanceWindow::movingOnLeavesTheEntryRowAlone()
{
    QFETCH(QString, move);
    SimulatedBalance balance(link(), BalanceProtocol::MtSics);
    balance.setDelay(std::chrono::milliseconds(500));
    balance.answer({BalanceLinesOf::protocol(BalanceProtocol::MtSics).stable});
    openWindowOn(balance, BalanceProtocol::MtSics);
    QWidget other;
    SeriesHead head;
    head.name = QStringLiteral("Andere");
    const qint64 otherSeries = m_window->document().importEggs(head, {});
    QTest::keyClick(field("Gewicht"), Qt::Key_F2);
    QString expected;
    if (move == QStringLiteral("type")) {
        QTest::keyClicks(field("Gewicht"), QStringLiteral("6"));
        expected = QStringLiteral("6");
    } else if (move == QStringLiteral("type and delete")) {
        QTest::keyClicks(field("Gewicht"), QStringLiteral("6"));
        QTest::keyClick(field("Gewicht"), Qt::Key_Backspace);
    } else if (move == QStringLiteral("series")) {
        m_window->showSeries(otherSeries);
    } else {
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
    }
    // The late answer is seen to come (the balance counts it as it writes
    // it) and to be read: a weighing still under way takes it and its
    // confirmation as a reading; one given up passes it over, and an
    // overload sent after it, which fills nothing, is read after it.
    Balance *line = m_window->findChild<Balance *>();
    QSignalSpy weighed(line, &Balance::weighed);
    QSignalSpy refused(line, &Balance::refused);
    QTRY_COMPARE_WITH_TIMEOUT(balance.requests(), 1, 5000);
    if (line->isWeighing()) {
        QTRY_COMPARE_WITH_TIMEOUT(weighed.size(), 1, 5000);
        QVERIFY(weighed.first().last().toBool()); // the answer to the F2 above
    } else {
        balance.send(BalanceLinesOf::protocol(BalanceProtocol::MtSics).overload);
        QTRY_COMPARE(refused.size(), 1);
    }
    QCOMPARE(field("Gewicht")->text(), expected);
    QVERIFY(field("Eiklarhöhe")->text().isEmpty());
    QVERIFY(m_window->focusWidget() != field("Eiklarhöhe"));
    // The print key, pressed while another window is active, fills nothing.
    if (move == QStringLiteral("window")) {
        const qsizetype before = weighed.size();
        balance.send("S S     63.10 g\r\n");
        QTRY_COMPARE(weighed.size(), before + 1);
        QCOMPARE(field("Gewicht")->text(), QString());
    }
}

// Pulled and plugged in again twice: told in the status line and the
// balance's label, never in a box, and weighing again once it is back.
void TestBalanceWindow::pulledCableIsToldInTheStatusLineAndSurvived()
{
    SimulatedBalance balance(link(), BalanceProtocol::MtSics);
    balance.answer({BalanceLinesOf::protocol(BalanceProtocol::MtSics).stable});
    openWindowOn(balance, BalanceProtocol::MtSics);
    ModalBoxes boxes;
    QCOMPARE(label("Waage"), QStringLiteral("Waage: %1").arg(link()));
    for (int round = 0; round < 2; ++round) {
        balance.hangUp();
        QTRY_COMPARE(label("Waage"), QStringLiteral("Waage getrennt"));
        QVERIFY2(label("Status").startsWith(QStringLiteral("Waage getrennt")), qPrintable(label("Status")));
        QTest::keyClick(field("Gewicht"), Qt::Key_F2);
        QCOMPARE(label("Status"), QStringLiteral("Waage an %1 nicht verbunden").arg(link()));
        QTest::qWait(2200); // tried again, and not told again
        QCOMPARE(label("Status"), QStringLiteral("Waage an %1 nicht verbunden").arg(link()));

        balance.plugIn();
        QTRY_COMPARE_WITH_TIMEOUT(label("Waage"), QStringLiteral("Waage: %1").arg(link()), 5000);
        field("Gewicht")->setFocus();
        QTest::keyClick(field("Gewicht"), Qt::Key_F2);
        QTRY_COMPARE(field("Gewicht")->text(), QStringLiteral("62,75"));
        field("Gewicht")->clear();
    }
    QVERIFY(boxes.seen().empty());
}

// Extras › Waage…: the port and protocol chosen and tested in the dialog,
// kept for the next start, and used at once.
void TestBalanceWindow::settingsAreTestedAndKept()
{
    SimulatedBalance balance(link(), BalanceProtocol::AndGf);
    balance.answer({BalanceLinesOf::protocol(BalanceProtocol::AndGf).stable});
    openWindow({});
    QTest::keyClick(field("Gewicht"), Qt::Key_F2);
    QCOMPARE(label("Status"), QStringLiteral("Keine Waage eingestellt (Extras › Waage…)"));

    QString tested;
    QTimer::singleShot(0, this, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        const auto choice = [dialog](const char *name) {
            for (QComboBox *box : dialog->findChildren<QComboBox *>()) {
                if (box->accessibleName() == QLatin1String(name))
                    return box;
            }
            qFatal("no choice %s", name);
        };
        QComboBox *port = choice("Anschluss");
        choice("Protokoll")->setCurrentText(QStringLiteral("A&D"));
        choice("Baudrate")->setCurrentText(QStringLiteral("2400"));
        QPushButton *test = nullptr;
        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
            if (button->text().remove(u'&') == QStringLiteral("Testen"))
                test = button;
        }
        QLabel *result = nullptr;
        for (QLabel *each : dialog->findChildren<QLabel *>()) {
            if (each->accessibleName() == QStringLiteral("Testergebnis"))
                result = each;
        }
        // A port that is not there says so, and the next one is tried.
        port->lineEdit()->selectAll();
        QTest::keyClicks(port->lineEdit(), QStringLiteral("/dev/serial/by-id/usb-Waage_Labor_0123456789-if00-port0"));
        test->click();
        QTRY_VERIFY(result->text().contains(QStringLiteral("Anschluss nicht vorhanden")));
        port->lineEdit()->selectAll();
        QTest::keyClicks(port->lineEdit(), link());
        test->click();
        QTRY_VERIFY(result->text().startsWith(QStringLiteral("Waage antwortet")));
        tested = result->text();
        // The window's status line keeps nothing of the tests (the missing port).
        QVERIFY2(!label("Status").contains(QStringLiteral("nicht vorhanden")), qPrintable(label("Status")));
        // Enter in the typed port takes it, and the dialog with it.
        QTest::keyClick(port->lineEdit(), Qt::Key_Return);
        QVERIFY(!dialog->isVisible());
    });
    for (QAction *action : m_window->findChildren<QAction *>()) {
        if (action->text() == QStringLiteral("W&aage…"))
            action->trigger();
    }
    QCOMPARE(tested, QStringLiteral("Waage antwortet: 62,75 g"));
    QCOMPARE(balance.requests(), 2);

    QSettings stored;
    QCOMPARE(stored.value(QStringLiteral("Waage/anschluss")).toString(), link());
    QCOMPARE(stored.value(QStringLiteral("Waage/protokoll")).toString(), QStringLiteral("and"));
    QCOMPARE(stored.value(QStringLiteral("Waage/baud")).toInt(), 2400);
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QCOMPARE(label("Waage"), QStringLiteral("Waage: %1").arg(link()));
    field("Gewicht")->setFocus();
    QTest::keyClick(field("Gewicht"), Qt::Key_F2);
    QTRY_COMPARE(field("Gewicht")->text(), QStringLiteral("62,75"));
}

HAUGH_TEST_MAIN(TestBalanceWindow)
#include "tst_balancewindow.moc"
