// The "Messreihen" window on a real database file: recording by typing with
// Enter, as a gauge does, undo, and a database that refuses a write.

#include "HaughTestMain.h"
#include "LockedDatabase.h"
#include "ModalBoxes.h"
#include "SeriesModels.h"
#include "SeriesWindow.h"
#include "numbers/DecimalText.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QDateEdit>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

class TestSeriesWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void enterRecordsEggsAsTyped();
    void undoAndRedoFromTheKeyboard();
    void refusedWriteKeepsTheTypedValues();
    void refusedNumbersAreMarkedNotStored_data();
    void refusedNumbersAreMarkedNotStored();
    void undoShowsTheSeriesItChanges();
    void otherProgramsChangesAppear();
    void headChangedElsewhereIsNotOverwritten();
    void readOnlyFolderOpensReadOnly();
    void dateIsStoredWhenComplete();
    void fileDialogLeavesTheDatabaseLocked();

private:
    QLineEdit *named(const QString &name) const
    {
        for (QLineEdit *edit : m_window->findChildren<QLineEdit *>()) {
            if (edit->accessibleName() == name)
                return edit;
        }
        return nullptr;
    }
    QString cell(int row, int column) const
    {
        for (QTableView *view : m_window->findChildren<QTableView *>()) {
            if (view->accessibleName() == QStringLiteral("Eier"))
                return view->model()->index(row, column).data().toString();
        }
        return {};
    }
    QString statistic(const QString &name) const
    {
        for (QLabel *label : m_window->findChildren<QLabel *>()) {
            if (label->accessibleDescription() == name)
                return label->text();
        }
        return {};
    }
    void typeEgg(const QString &weight, const QString &height)
    {
        QTest::keyClicks(named(QStringLiteral("Gewicht")), weight);
        QTest::keyClick(named(QStringLiteral("Gewicht")), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), named(QStringLiteral("Eiklarhöhe")));
        QTest::keyClicks(named(QStringLiteral("Eiklarhöhe")), height);
        QTest::keyClick(named(QStringLiteral("Eiklarhöhe")), Qt::Key_Return);
        QCoreApplication::processEvents(); // the table and statistics follow the store
    }

    QString status() const
    {
        for (QLabel *label : m_window->findChildren<QLabel *>()) {
            if (label->accessibleName() == QStringLiteral("Status"))
                return label->text();
        }
        return {};
    }
    QTableView *view(const QString &name) const
    {
        for (QTableView *table : m_window->findChildren<QTableView *>()) {
            if (table->accessibleName() == name)
                return table;
        }
        return nullptr;
    }
    void click(const QString &text)
    {
        for (QPushButton *button : m_window->findChildren<QPushButton *>()) {
            if (button->text() == text)
                button->click();
        }
    }
    QString path() const { return m_dir->filePath(QStringLiteral("m.sqlite")); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SeriesWindow> m_window;
};

void TestSeriesWindow::init()
{
    SetDecimalSymbol(QStringLiteral(","));
    m_dir = std::make_unique<QTemporaryDir>();
    m_window = std::make_unique<SeriesWindow>(std::make_unique<SeriesStore>(m_dir->filePath(QStringLiteral("m.sqlite"))));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    for (QPushButton *button : m_window->findChildren<QPushButton *>()) {
        if (button->text() == QStringLiteral("Neue Messreihe"))
            button->click();
    }
    QVERIFY(m_window->currentSeries() > 0);
    named(QStringLiteral("Gewicht"))->setFocus();
}

void TestSeriesWindow::cleanup()
{
    m_window.reset();
    m_dir.reset();
}

void TestSeriesWindow::enterRecordsEggsAsTyped()
{
    typeEgg(QStringLiteral("62,75"), QStringLiteral("7,5"));
    typeEgg(QStringLiteral("60.0"), QStringLiteral("5"));
    typeEgg(QStringLiteral("85"), QStringLiteral("1"));

    QCOMPARE(cell(0, EggTableModel::Gewicht), QStringLiteral("62,75"));
    QCOMPARE(cell(1, EggTableModel::Gewicht), QStringLiteral("60.0")); // as typed
    QCOMPARE(cell(0, EggTableModel::HU), QStringLiteral("86,00"));
    QCOMPARE(cell(1, EggTableModel::Klasse), QStringLiteral("A"));
    QCOMPARE(cell(2, EggTableModel::HU), QStringLiteral("ungültig"));
    QCOMPARE(cell(2, EggTableModel::Kennung), QStringLiteral("3"));
    QCOMPARE(statistic(QStringLiteral("Anzahl")), QStringLiteral("3 Eier, 2 gültig"));
    QCOMPARE(statistic(QStringLiteral("ungültig")), QStringLiteral("1"));
    QVERIFY(named(QStringLiteral("Gewicht"))->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), named(QStringLiteral("Gewicht")));

    // Stored at once: another opening of the file finds all three.
    SeriesStore other(m_dir->filePath(QStringLiteral("m.sqlite")));
    QCOMPARE(other.eggs(m_window->currentSeries()).size(), 3);
}

void TestSeriesWindow::undoAndRedoFromTheKeyboard()
{
    typeEgg(QStringLiteral("62,75"), QStringLiteral("7,5"));
    typeEgg(QStringLiteral("60"), QStringLiteral("6"));
    QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    QCOMPARE(m_window->document().store().eggs(m_window->currentSeries()).size(), 1);
    QCOMPARE(statistic(QStringLiteral("Anzahl")), QStringLiteral("1 Ei, 1 gültig"));
    QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(m_window->document().store().eggs(m_window->currentSeries()).size(), 2);
}

void TestSeriesWindow::refusedWriteKeepsTheTypedValues()
{
    whileLocked(m_dir->filePath(QStringLiteral("m.sqlite")), [&] {
        ModalBoxes boxes;
        typeEgg(QStringLiteral("62,75"), QStringLiteral("7,5"));
        QCOMPARE(boxes.seen().size(), size_t(1));
        QVERIFY2(boxes.seen()[0].text.contains(QStringLiteral("gesperrt")), qPrintable(boxes.seen()[0].text));
        QCOMPARE(named(QStringLiteral("Gewicht"))->text(), QStringLiteral("62,75"));
        QCOMPARE(named(QStringLiteral("Eiklarhöhe"))->text(), QStringLiteral("7,5"));
        // Sent again: the same fault goes to the status line, not to a box.
        QTest::keyClick(named(QStringLiteral("Eiklarhöhe")), Qt::Key_Return);
        QCOMPARE(boxes.seen().size(), size_t(1));
        bool inStatus = false;
        for (QLabel *label : m_window->findChildren<QLabel *>())
            inStatus |= label->accessibleName() == QStringLiteral("Status") && label->text().contains(QStringLiteral("gesperrt"));
        QVERIFY(inStatus);
    });
    // Once the other program lets go, Enter records the egg kept in the fields.
    QTest::keyClick(named(QStringLiteral("Eiklarhöhe")), Qt::Key_Return);
    QCOMPARE(m_window->document().store().eggs(m_window->currentSeries()).size(), 1);
}

void TestSeriesWindow::refusedNumbersAreMarkedNotStored_data()
{
    QTest::addColumn<QString>("weight");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("reason");

    QTest::newRow("minus") << "-62" << "7,5" << "Gewicht" << "Gewicht ist keine Zahl: -62";
    QTest::newRow("a space inside") << "6 2,75" << "7,5" << "Gewicht" << "Gewicht ist keine Zahl: 6 2,75";
    QTest::newRow("two separators") << "62,75" << "7,5,1" << "Eiklarhöhe" << "Eiklarhöhe ist keine Zahl: 7,5,1";
    QTest::newRow("another unit") << "62,75" << "7,5 cm" << "Eiklarhöhe" << "Eiklarhöhe ist keine Zahl: 7,5 cm";
    QTest::newRow("no height") << "62,75" << "" << "Eiklarhöhe" << "Eiklarhöhe fehlt";
}

void TestSeriesWindow::refusedNumbersAreMarkedNotStored()
{
    QFETCH(QString, weight);
    QFETCH(QString, height);
    QFETCH(QString, field);
    QFETCH(QString, reason);
    ModalBoxes boxes;
    typeEgg(weight, height);
    QVERIFY(boxes.seen().empty()); // said in the status line, where it is typed
    QCOMPARE(status(), reason);
    QCOMPARE(named(field)->accessibleDescription(), reason);
    QCOMPARE(QApplication::focusWidget(), named(field));
    QVERIFY(m_window->document().store().eggs(m_window->currentSeries()).isEmpty());
    QCOMPARE(named(QStringLiteral("Gewicht"))->text(), weight); // nothing typed is lost

    // The cell editor follows the same rule.
    named(QStringLiteral("Gewicht"))->clear();
    named(QStringLiteral("Eiklarhöhe"))->clear();
    named(QStringLiteral("Gewicht"))->setFocus();
    typeEgg(QStringLiteral("62,75"), QStringLiteral("7,5"));
    QAbstractItemModel *eggs = view(QStringLiteral("Eier"))->model();
    QVERIFY(!eggs->setData(eggs->index(0, EggTableModel::Gewicht), QStringLiteral("-62")));
    QCOMPARE(status(), QStringLiteral("Gewicht ist keine Zahl: -62"));
    QCOMPARE(m_window->document().store().eggs(m_window->currentSeries())[0].weight, QStringLiteral("62,75"));
}

void TestSeriesWindow::undoShowsTheSeriesItChanges()
{
    const qint64 first = m_window->currentSeries();
    typeEgg(QStringLiteral("62,75"), QStringLiteral("7,5"));
    click(QStringLiteral("Neue Messreihe"));
    QVERIFY(m_window->currentSeries() != first);
    // In the empty entry row Ctrl+Z is the series' undo, not the field's.
    named(QStringLiteral("Gewicht"))->setFocus();
    QTest::keyClick(named(QStringLiteral("Gewicht")), Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    QVERIFY(named(QStringLiteral("Gewicht"))->text().isEmpty());
    QCOMPARE(m_window->currentSeries(), first);
    QCOMPARE(status(), QStringLiteral("Rückgängig: Ei 1 erfassen"));
    QCOMPARE(named(QStringLiteral("Kennung"))->text(), QStringLiteral("1")); // the undone egg's again
    QCOMPARE(view(QStringLiteral("Eier"))->model()->rowCount(), 0);
    QTest::keyClick(named(QStringLiteral("Gewicht")), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCoreApplication::processEvents();
    QCOMPARE(status(), QStringLiteral("Wiederholen: Ei 1 erfassen"));
    QCOMPARE(view(QStringLiteral("Eier"))->currentIndex().row(), 0); // the egg it brought back

    // Refused under another program's lock: said once, and nothing older is
    // replayed afterwards.
    whileLocked(path(), [&] {
        QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier);
        QCoreApplication::processEvents();
    });
    QVERIFY2(status().startsWith(QStringLiteral("Rückgängig nicht möglich:")) &&
                 status().endsWith(QStringLiteral("der Verlauf wurde geleert.")),
             qPrintable(status()));
    QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_window->document().store().eggs(first).size(), 1);
}

void TestSeriesWindow::otherProgramsChangesAppear()
{
    const qint64 shown = m_window->currentSeries();
    typeEgg(QStringLiteral("62,75"), QStringLiteral("7,5"));
    view(QStringLiteral("Eier"))->selectRow(0);
    QTest::keyClicks(named(QStringLiteral("Gewicht")), QStringLiteral("61"));

    SeriesStore other(path());
    other.addEgg(shown, EggRecord{0, 0, QStringLiteral("2"), QStringLiteral("60"), QStringLiteral("6"), {}, {}});
    SeriesHead head;
    head.name = QStringLiteral("Von nebenan");
    head.date = QDate(2026, 12, 12);
    other.importSeries(head, {EggRecord{0, 1, {}, QStringLiteral("60"), QStringLiteral("6"), {}, {}}});
    // Seen by the window's own watch, within two seconds.
    QTRY_COMPARE_WITH_TIMEOUT(view(QStringLiteral("Eier"))->model()->rowCount(), 2, 3000);
    QCOMPARE(statistic(QStringLiteral("Anzahl")), QStringLiteral("2 Eier, 2 gültig"));
    QCOMPARE(view(QStringLiteral("Messreihen"))->model()->rowCount(), 2);
    QCOMPARE(named(QStringLiteral("Gewicht"))->text(), QStringLiteral("61")); // the entry row stays
    QCOMPARE(view(QStringLiteral("Eier"))->currentIndex().row(), 0);          // and the selection
    QCOMPARE(named(QStringLiteral("Kennung"))->text(), QStringLiteral("3")); // after the other's "2"
    QCOMPARE(m_window->currentSeries(), shown);
}

void TestSeriesWindow::headChangedElsewhereIsNotOverwritten()
{
    const qint64 series = m_window->currentSeries();
    SeriesStore other(path());
    // The other program changes another field: both changes stay, unasked.
    SeriesHead theirs = other.head(series);
    theirs.examiner = QStringLiteral("Dort");
    other.updateHead(series, other.head(series), theirs);
    ModalBoxes boxes;
    named(QStringLiteral("Bezeichnung"))->setText(QStringLiteral("Hier"));
    emit named(QStringLiteral("Bezeichnung"))->editingFinished();
    QVERIFY(boxes.seen().empty());
    QCOMPARE(other.head(series).name, QStringLiteral("Hier"));
    QCOMPARE(other.head(series).examiner, QStringLiteral("Dort"));
    QCOMPARE(named(QStringLiteral("Prüfer"))->text(), QStringLiteral("Dort"));

    // Both change the same field: the user chooses, first the other's value,
    // then their own.
    for (const bool mine : {false, true}) {
        SeriesHead renamed = other.head(series);
        renamed.name = QStringLiteral("Dort %1").arg(mine);
        other.updateHead(series, other.head(series), renamed);
        QString asked;
        QTimer::singleShot(0, this, [&asked, mine] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            asked = box->informativeText();
            for (QAbstractButton *button : box->buttons()) {
                if (button->text() == (mine ? QStringLiteral("Meine Eingabe speichern") : QStringLiteral("Die andere übernehmen")))
                    button->click();
            }
        });
        named(QStringLiteral("Bezeichnung"))->setText(QStringLiteral("Hier %1").arg(mine));
        emit named(QStringLiteral("Bezeichnung"))->editingFinished();
        QCOMPARE(asked, QStringLiteral("Bezeichnung: dort „Dort %1“, hier „Hier %1“").arg(mine));
        const QString kept = mine ? QStringLiteral("Hier 1") : QStringLiteral("Dort 0");
        QCOMPARE(other.head(series).name, kept);
        QCOMPARE(named(QStringLiteral("Bezeichnung"))->text(), kept);
    }
}

void TestSeriesWindow::readOnlyFolderOpensReadOnly()
{
    // As a user who cannot write the folder: root could, so the test runs
    // itself again as nobody for the window's part.
    if (const QString given = qEnvironmentVariable("HAUGH_READ_ONLY_DATABASE"); !given.isEmpty()) {
        SeriesWindow window(std::make_unique<SeriesStore>(given));
        window.show();
        QVERIFY(window.document().store().isReadOnly());
        for (QTableView *table : window.findChildren<QTableView *>()) {
            if (table->accessibleName() == QStringLiteral("Eier"))
                QCOMPARE(table->model()->rowCount(), 1);
        }
        for (QLineEdit *edit : window.findChildren<QLineEdit *>()) {
            if (edit->accessibleName() == QStringLiteral("Gewicht"))
                QVERIFY(!edit->isEnabled());
        }
        QVERIFY(!QFile::exists(given + QStringLiteral("-shm")));
        return;
    }
    QTemporaryDir dir;
    const auto open = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther |
                      QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    QVERIFY(QFile::setPermissions(dir.path(), open | QFileDevice::WriteOwner));
    const QString folder = dir.filePath(QStringLiteral("archiv"));
    QVERIFY(QDir().mkpath(folder));
    const QString database = folder + QStringLiteral("/m.sqlite");
    {
        SeriesStore store(database);
        SeriesHead head;
        head.name = QStringLiteral("Archiv");
        head.date = QDate(2026, 1, 5);
        store.importSeries(head, {EggRecord{0, 1, {}, QStringLiteral("60"), QStringLiteral("6"), {}, {}}});
    }
    QVERIFY(QFile::setPermissions(database, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    QVERIFY(QFile::setPermissions(folder, open));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HAUGH_READ_ONLY_DATABASE"), database);
    environment.insert(QStringLiteral("HOME"), dir.path());
    child.setProcessEnvironment(environment);
    const QStringList arguments{QCoreApplication::applicationFilePath(), QStringLiteral("readOnlyFolderOpensReadOnly")};
    if (::geteuid() == 0)
        child.start(QStringLiteral("setpriv"),
                    QStringList{"--reuid=65534", "--regid=65534", "--clear-groups"} + arguments);
    else
        child.start(arguments.first(), arguments.mid(1));
    QVERIFY(child.waitForFinished(120000));
    QVERIFY2(child.exitCode() == 0, child.readAllStandardOutput().constData());
    QVERIFY(QFile::setPermissions(folder, open | QFileDevice::WriteOwner));
}

void TestSeriesWindow::dateIsStoredWhenComplete()
{
    const qint64 first = m_window->currentSeries();
    click(QStringLiteral("Neue Messreihe"));
    const qint64 second = m_window->currentSeries();
    auto *date = m_window->findChild<QDateEdit *>();
    const QDate was = date->date();
    date->setFocus();
    // Each step of a date being typed moves the series in the list; none of
    // them is stored, and the window stays on its series.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(date, Qt::Key_Down);
    QCOMPARE(m_window->document().store().head(second).date, was);
    QCOMPARE(m_window->currentSeries(), second);
    named(QStringLiteral("Bezeichnung"))->setFocus(); // leaving the field completes it
    QCOMPARE(m_window->document().store().head(second).date, date->date());
    QVERIFY(date->date() != was);
    QCOMPARE(m_window->document().store().head(first).date, was);
    QCOMPARE(m_window->currentSeries(), second);
}

void TestSeriesWindow::fileDialogLeavesTheDatabaseLocked()
{
    typeEgg(QStringLiteral("62,75"), QStringLiteral("7,5"));
    QVERIFY(QFile::exists(path() + QStringLiteral("-wal")));
    // The import's dialog in the database's own folder, open a while.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    QTimer closer;
    int ticks = 0;
    connect(&closer, &QTimer::timeout, this, [&ticks] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (dialog && ++ticks > 10)
            dialog->reject();
    });
    closer.start(100);
    click(QStringLiteral("Einlesen…"));
    QDir::setCurrent(before);
    QVERIFY(ticks > 10);
    // Another program comes and goes: it must still see this window's hold
    // on the file, and leave its log in place.
    QProcess other;
    other.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import sqlite3, sys\nc = sqlite3.connect(sys.argv[1])\n"
                                "c.execute('SELECT count(*) FROM egg').fetchall()\nc.close()"),
                 path()});
    QVERIFY(other.waitForFinished(30000));
    QCOMPARE(other.exitCode(), 0);
    QVERIFY(QFile::exists(path() + QStringLiteral("-wal")));
}

HAUGH_TEST_MAIN(TestSeriesWindow)
#include "tst_serieswindow.moc"
