// The "Messreihen" window on a real database file: recording by typing with
// Enter, as a gauge does, undo, and a database that refuses a write.

#include "HaughTestMain.h"
#include "LockedDatabase.h"
#include "ModalBoxes.h"
#include "PrintedPages.h"
#include "StoreEngines.h"
#include "SeriesModels.h"
#include "SeriesWindow.h"
#include "numbers/DecimalText.h"

#include <QSignalSpy>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QHeaderView>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSplitter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

// Drives the egg measurement window through its own widgets, finding fields, tables and labels by
// accessible name or description and typing into them with QTest key events. It then checks both
// what the window shows and what a second SeriesStore, opened on the same SQLite file, reads back.
// Each test function gets a fresh temporary folder, a window on m.sqlite in it and one new series
// made by clicking "Neue Messreihe", and loses all of them again afterwards, so no test sees
// another's data, layout or remembered database. Other writers are played by extra SeriesStore
// objects, whileLocked, a Python child process or a stopped PostgreSQL server. Modal questions are
// caught by ModalBoxes or by single-shot timers that run inside the dialog's own event loop.
class TestSeriesWindow : public QObject {
    Q_OBJECT
private slots:
    void flockAlarmIsSaidOnceWhenItsEggIsRecorded();
    // QtTest calls init before every test function and cleanup after it, whatever their place in
    // this list, so the flock test declared above them is wrapped the same way as all the others.
    void init();
    void cleanup();
    void enterRecordsEggsAsTyped();
    void undoAndRedoFromTheKeyboard();
    void refusedWriteKeepsTheTypedValues();
    // Each _data slot fills the table that QFETCH reads in the test of the same name; the test
    // then runs once per row, and each row gets its own init and cleanup.
    void refusedNumbersAreMarkedNotStored_data();
    void refusedNumbersAreMarkedNotStored();
    void undoShowsTheSeriesItChanges();
    void otherProgramsChangesAppear();
    void headChangedElsewhereIsNotOverwritten();
    void readOnlyFolderOpensReadOnly();
    void datesAreReadAsALabWritesThem_data();
    void datesAreReadAsALabWritesThem();
    void fileDialogLeavesTheDatabaseLocked();
    void headTypedBeforeTheFirstEggIsItsSeries();
    void entryStaysWithItsSeries();
    void failedRecordLeavesNothingStale();
    void identFollowsTheHighestPresent();
    void secondBenchNeverGivesAKennungTwice_data();
    void secondBenchNeverGivesAKennungTwice();
    void proposedKennungThatCannotMoveOnIsRefused();
    void eggOutsideTheRangesIsStoredWithItsReason_data();
    void eggOutsideTheRangesIsStoredWithItsReason();
    void rangeQuestionAndRemarkInTheEntryRow();
    void menuShortcutsWorkFromEveryField_data();
    void menuShortcutsWorkFromEveryField();
    void closingAsksAboutAnEggTyped();
    void deletingSelectedEggsIsOneStep();
    void deletingASeriesFromTheList();
    void searchFindsAnyHeadFieldAndTheDate_data();
    void searchFindsAnyHeadFieldAndTheDate();
    void listMarksExactlyTheShownSeries();
    void menusSayWhatTheyDo();
    void keyboardRunsFromTheHeadToTheEntryRow();
    void twelveEggsShowOnALaptopScreen_data();
    void twelveEggsShowOnALaptopScreen();
    void layoutAndDatabaseAreRemembered();
    void reportPrintsThroughThePrintDialog();
    void chosenSeriesAreCompared();
    void damagedFileShowsNothingOfIt();
    void serverGoneKeepsTheEggTypedAndStoresItOnce();

private:
    // Returns the first line edit whose accessible name matches exactly, or nullptr. Callers
    // dereference the result at once, so a misspelt or renamed field crashes the test run instead
    // of failing one check.
    QLineEdit *named(const QString &name) const
    {
        for (QLineEdit *edit : m_window->findChildren<QLineEdit *>()) {
            if (edit->accessibleName() == name)
                return edit;
        }
        return nullptr;
    }
    // Reads the display text of one cell in the table named "Eier". With no such table, or an
    // index outside the model, the invalid index gives an empty string, which fails the comparison
    // rather than crashing.
    QString cell(int row, int column) const
    {
        for (QTableView *view : m_window->findChildren<QTableView *>()) {
            if (view->accessibleName() == QStringLiteral("Eier"))
                return view->model()->index(row, column).data().toString();
        }
        return {};
    }
    // Statistic labels are found by accessible description, not by accessible name as in the other
    // helpers; an unknown description gives an empty string.
    QString statistic(const QString &name) const
    {
        for (QLabel *label : m_window->findChildren<QLabel *>()) {
            if (label->accessibleDescription() == name)
                return label->text();
        }
        return {};
    }
    // Plays a gauge's input: the weight and Enter, which must hand the focus to the height field,
    // then the height and Enter, which records. A failing QCOMPARE inside returns only from this
    // helper, so the calling test goes on and fails at its own next check.
    void typeEgg(const QString &weight, const QString &height)
    {
        QTest::keyClicks(named(QStringLiteral("Gewicht")), weight);
        QTest::keyClick(named(QStringLiteral("Gewicht")), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), named(QStringLiteral("Eiklarhöhe")));
        QTest::keyClicks(named(QStringLiteral("Eiklarhöhe")), height);
        QTest::keyClick(named(QStringLiteral("Eiklarhöhe")), Qt::Key_Return);
        QCoreApplication::processEvents(); // the table and statistics follow the store
    }

    // A server stopped or stopping, in our words, never a failed login.
    static bool serverGoneSaid(const QString &status)
    {
        // A status that mentions Anmeldung never counts as a lost server, even when it also
        // carries one of the three server phrases.
        return !status.contains(QStringLiteral("Anmeldung")) &&
               (status.contains(QStringLiteral("der Server antwortet nicht")) ||
                status.contains(QStringLiteral("die Verbindung zum Server ist abgebrochen")) ||
                status.contains(QStringLiteral("der Server hält gerade an")));
    }
    // The entry row's question, while it is shown.
    QString rowQuestion() const
    {
        // Only the first label named "Rückfrage" is looked at; a hidden one reads as an empty
        // string, so "no question" and "question hidden" look the same to callers.
        for (QLabel *label : m_window->findChildren<QLabel *>()) {
            if (label->accessibleName() == QStringLiteral("Rückfrage"))
                return label->isVisible() ? label->text() : QString();
        }
        // A missing label gives this marker text rather than an empty string, so a check that
        // expects no question cannot pass merely because the label does not exist.
        return QStringLiteral("(no question label)");
    }
    // The status line is the label named "Status"; its text is returned whether or not the label
    // is visible.
    QString status() const
    {
        for (QLabel *label : m_window->findChildren<QLabel *>()) {
            if (label->accessibleName() == QStringLiteral("Status"))
                return label->text();
        }
        return {};
    }
    // nullptr when no table has that accessible name; callers use the result without checking.
    QTableView *view(const QString &name) const
    {
        for (QTableView *table : m_window->findChildren<QTableView *>()) {
            if (table->accessibleName() == name)
                return table;
        }
        return nullptr;
    }
    // A button, or a menu entry by its text without the accelerator.
    void click(const QString &text)
    {
        // Push buttons are tried before actions, so when a button and a menu entry share a text,
        // the button is the one clicked.
        for (QPushButton *button : m_window->findChildren<QPushButton *>()) {
            if (button->text() == text)
                return button->click();
        }
        // No button matched: the action lookup either finds one or ends the whole run.
        action(text)->trigger();
    }
    QAction *action(const QString &text) const
    {
        for (QAction *each : m_window->findChildren<QAction *>()) {
            // Accelerator ampersands are stripped before comparing, so a menu text such as
            // "&Datei" is found as "Datei".
            if (each->text().remove(u'&') == text)
                return each;
        }
        // qFatal aborts the whole test program, not only the current test, when no action carries
        // the text.
        qFatal("no action %s", qPrintable(text));
    }
    // Creates an eggless series through the document, as an import would, so the window's list
    // learns of it the usual way; returns the new series id.
    qint64 addSeries(const QString &name, const QDate &date, const QString &examiner = {},
                              const QString &remark = {})
    {
        SeriesHead head;
        head.name = name;
        head.date = date;
        head.examiner = examiner;
        head.remark = remark;
        return m_window->document().importEggs(head, {});
    }
    // The database file of each test's window; extra stores open the same path to play a second
    // program.
    QString path() const { return m_dir->filePath(QStringLiteral("m.sqlite")); }

    // Held by pointer so cleanup can destroy the window, and with it its connection, before the
    // folder and its file are removed.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Some tests replace the window with one on another file or engine. Assigning a new one builds
    // it before the old one is destroyed, so tests that need the file released first call reset().
    std::unique_ptr<SeriesWindow> m_window;
};

void TestSeriesWindow::flockAlarmIsSaidOnceWhenItsEggIsRecorded()
{
    // A flock against its curve: the egg that pulls its sample under the
    // curve says so in the status line, once, and marks it in the list.
    SeriesDocument &document = m_window->document();
    // The younger sample gives the flock its earlier mean: two identical eggs of 60 g and 8,1 mm,
    // which the expected message puts at 90,10.
    SeriesHead young;
    young.name = QStringLiteral("Stall 3 KW 20");
    young.date = QDate(2026, 5, 1);
    young.flock = QStringLiteral("Stall 3");
    young.ageWeeks = QStringLiteral("20");
    document.importEggs(young, {EggRecord{0, 0, {}, QStringLiteral("60"), QStringLiteral("8,1"), {}, {}, {}},
                                EggRecord{0, 0, {}, QStringLiteral("60"), QStringLiteral("8,1"), {}, {}, {}}});
    // A target curve of two points, 92 at week 18 and 80 at week 60. A straight line between them
    // at week 30 gives 92 − 12 × 12 / 42 = 88,57, the target the message below names.
    document.store().saveCurve(TargetCurve{QStringLiteral("Braun"), {{"18", "92"}, {"60", "80"}}}, false);
    // The flock is linked in lower case while the heads say "Stall 3", so the alarm expected below
    // relies on flock names matching regardless of case.
    document.store().setCurveOfFlock(QStringLiteral("stall 3"), QStringLiteral("Braun"));
    // The older series copies the younger head, flock included, so both samples belong to one
    // flock and the new mean is compared with the earlier one.
    SeriesHead older = young;
    older.name = QStringLiteral("Stall 3 KW 30");
    older.date = QDate(2026, 7, 10);
    older.ageWeeks = QStringLiteral("30");
    const qint64 series = document.importEggs(older, {});
    // Shown and focused by hand, as a user would, because typeEgg starts typing in the weight
    // field.
    m_window->showSeries(series);
    named(QStringLiteral("Gewicht"))->setFocus();

    typeEgg(QStringLiteral("60"), QStringLiteral("7,6")); // 87,31 against 88,57: no alarm
    QVERIFY2(!status().contains(QStringLiteral("Herde")), qPrintable(status()));
    // The mean of 87,31 and the new egg is 70,00, so that egg counts 52,69. Then 88,57 − 70,00 =
    // 18,57 below target, and 90,10 − 70,00 = 20,10 down from the earlier sample.
    typeEgg(QStringLiteral("60"), QStringLiteral("3,5")); // the mean falls to 70,00
    QVERIFY2(status().contains(QStringLiteral("Herde Stall 3: Mittelwert 70,00 liegt 18,57 unter Soll (88,57) und "
                                              "fiel um 20,10 gegenüber der vorigen Probe (90,10)")),
             qPrintable(status()));
    // The list model is read directly for its decoration and tooltip roles, which the view shows
    // only as an icon and a hover text.
    SeriesListModel *list = m_window->findChild<SeriesListModel *>();
    QVERIFY(list);
    const QModelIndex name = list->index(list->rowOf(series), SeriesListModel::Name);
    // A non-null icon in the decoration role is the list's mark on the series in alarm.
    QVERIFY(!name.data(Qt::DecorationRole).value<QIcon>().isNull());
    QVERIFY(name.data(Qt::ToolTipRole).toString().startsWith(QStringLiteral("Herde Stall 3: Mittelwert 70,00")));
    // A third egg of the same values gives (87,31 + 52,69 + 52,69) / 3 = 64,23. That is still
    // under target, so the status stays silent while the tooltip follows the new mean.
    typeEgg(QStringLiteral("60"), QStringLiteral("3,5")); // still under: not said again
    QVERIFY2(!status().contains(QStringLiteral("Herde")), qPrintable(status()));
    QVERIFY2(name.data(Qt::ToolTipRole).toString().startsWith(QStringLiteral("Herde Stall 3: Mittelwert 64,23")),
             qPrintable(name.data(Qt::ToolTipRole).toString()));
}

void TestSeriesWindow::init()
{
    // With the comma as decimal symbol, "62,75" reads as a number, and tables and statistics print
    // values such as "86,00"; the expectations in every test below assume this.
    SetDecimalSymbol(QStringLiteral(","));
    QSettings().remove(QStringLiteral("Messreihen")); // no layout or database from another test
    // A new temporary folder for each test. The window owns its store on m.sqlite inside it, a
    // file that does not exist yet, so the store creates it.
    m_dir = std::make_unique<QTemporaryDir>();
    m_window = std::make_unique<SeriesWindow>(std::make_unique<SeriesStore>(m_dir->filePath(QStringLiteral("m.sqlite"))));
    m_window->show();
    // Key events and focus checks need the window active; without it QTest keys would reach no
    // focused widget.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // Every test starts with one series made through the button, which is why currentSeries must
    // be a positive id here.
    for (QPushButton *button : m_window->findChildren<QPushButton *>()) {
        if (button->text() == QStringLiteral("Neue Messreihe"))
            button->click();
    }
    QVERIFY(m_window->currentSeries() > 0);
    // Focus starts in the weight field, where typeEgg types first.
    named(QStringLiteral("Gewicht"))->setFocus();
}

void TestSeriesWindow::cleanup()
{
    // The window goes before the folder, so its database connection is closed before the file and
    // its -wal companion are deleted.
    m_window.reset();
    m_dir.reset();
    // Settings written while the window closed are wiped too, so the next init starts with the
    // default layout and no recent database.
    QSettings().remove(QStringLiteral("Messreihen"));
}

void TestSeriesWindow::enterRecordsEggsAsTyped()
{
    // Three eggs: one with a comma decimal, one with a point decimal, and one the window is
    // expected to mark ungültig.
    typeEgg(QStringLiteral("62,75"), QStringLiteral("7,5"));
    typeEgg(QStringLiteral("60.0"), QStringLiteral("5"));
    typeEgg(QStringLiteral("85"), QStringLiteral("1"));

    QCOMPARE(cell(0, EggTableModel::Gewicht), QStringLiteral("62,75"));
    QCOMPARE(cell(1, EggTableModel::Gewicht), QStringLiteral("60.0")); // as typed
    // HU is printed with two decimals and the comma; the weight column keeps the text as typed.
    QCOMPARE(cell(0, EggTableModel::HU), QStringLiteral("86,00"));
    QCOMPARE(cell(1, EggTableModel::Klasse), QStringLiteral("A"));
    QCOMPARE(cell(2, EggTableModel::HU), QStringLiteral("ungültig"));
    // The Kennung is proposed by counting on, so the third egg gets "3" without anything typed
    // into that field.
    QCOMPARE(cell(2, EggTableModel::Kennung), QStringLiteral("3"));
    // Only the two valid eggs count as gültig; the invalid one is counted in its own statistic.
    QCOMPARE(statistic(QStringLiteral("Anzahl")), QStringLiteral("3 Eier, 2 gültig"));
    QCOMPARE(statistic(QStringLiteral("ungültig")), QStringLiteral("1"));
    // After recording, the weight field is empty again and holds the focus, ready for the next
    // egg.
    QVERIFY(named(QStringLiteral("Gewicht"))->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), named(QStringLiteral("Gewicht")));

    // Stored at once: another opening of the file finds all three.
    SeriesStore other(m_dir->filePath(QStringLiteral("m.sqlite")));
    // A separate store sees all three eggs, so each Enter wrote through to the file.
    QCOMPARE(other.eggs(m_window->currentSeries()).size(), 3);
}

void TestSeriesWindow::undoAndRedoFromTheKeyboard()
{
    typeEgg(QStringLiteral("62,75"), QStringLiteral("7,5"));
    typeEgg(QStringLiteral("60"), QStringLiteral("6"));
    // Ctrl+Z sent to the window itself, with every field empty, undoes the last recorded egg in
    // the database, not only in the view.
    QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    QCOMPARE(m_window->document().store().eggs(m_window->currentSeries()).size(), 1);
    QCOMPARE(statistic(QStringLiteral("Anzahl")), QStringLiteral("1 Ei, 1 gültig"));
    // Ctrl+Shift+Z is redo, and the egg is back in the store.
    QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(m_window->document().store().eggs(m_window->currentSeries()).size(), 2);
}

void TestSeriesWindow::refusedWriteKeepsTheTypedValues()
{
    // whileLocked holds the file while the lambda runs, so the window's write inside it is
    // expected to be refused with a message naming the lock.
    whileLocked(m_dir->filePath(QStringLiteral("m.sqlite")), [&] {
        ModalBoxes boxes;
        typeEgg(QStringLiteral("62,75"), QStringLiteral("7,5"));
        // The first refusal is told in a modal box, which ModalBoxes catches; exactly one box is
        // expected.
        QCOMPARE(boxes.seen().size(), size_t(1));
        QVERIFY2(boxes.seen()[0].text.contains(QStringLiteral("gesperrt")), qPrintable(boxes.seen()[0].text));
        // Both values stay in the entry row, so the user can send the same egg again.
        QCOMPARE(named(QStringLiteral("Gewicht"))->text(), QStringLiteral("62,75"));
        QCOMPARE(named(QStringLiteral("Eiklarhöhe"))->text(), QStringLiteral("7,5"));
        // Sent again: the same fault goes to the status line, not to a box.
        QTest::keyClick(named(QStringLiteral("Eiklarhöhe")), Qt::Key_Return);
        QCOMPARE(boxes.seen().size(), size_t(1));
        // Any label named Status whose text contains "gesperrt" counts as the message having
        // reached the status line.
        bool inStatus = false;
        for (QLabel *label : m_window->findChildren<QLabel *>())
            inStatus |= label->accessibleName() == QStringLiteral("Status") && label->text().contains(QStringLiteral("gesperrt"));
        QVERIFY(inStatus);
    });
    // Meanwhile another program's egg comes in: the egg waiting to be sent
    // again keeps its Kennung (and so its moment), which a store that kept
    // it already would know it by.
    SeriesStore(path()).addEgg(m_window->currentSeries(),
                               EggRecord{0, 0, QStringLiteral("1"), QStringLiteral("70"), QStringLiteral("6"), {}, {}, {}});
    // After the lock, a separate store adds an egg with Kennung "1" to the same series; the
    // window's watch on the file must show it within five seconds.
    QTRY_COMPARE_WITH_TIMEOUT(view(QStringLiteral("Eier"))->model()->rowCount(), 1, 5000);
    // The entry row still proposes "1", the Kennung the refused egg was given, although another
    // egg now carries it.
    QCOMPARE(named(QStringLiteral("Kennung"))->text(), QStringLiteral("1"));
    // Once the other program lets go, Enter records the egg kept in the fields.
    QTest::keyClick(named(QStringLiteral("Eiklarhöhe")), Qt::Key_Return);
    // Two eggs in the store afterwards: the other program's and the one kept in the fields.
    QCOMPARE(m_window->document().store().eggs(m_window->currentSeries()).size(), 2);
}

void TestSeriesWindow::refusedNumbersAreMarkedNotStored_data()
{
    // Each row gives the values typed, the field that must refuse, and the exact status text
    // expected.
    QTest::addColumn<QString>("weight");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("reason");

    // A minus sign, a space inside, a second separator and a unit are each refused as not a
    // number; the reason names the field and repeats exactly what was typed.
    QTest::newRow("minus") << "-62" << "7,5" << "Gewicht" << "Gewicht ist keine Zahl: -62";
    QTest::newRow("a space inside") << "6 2,75" << "7,5" << "Gewicht" << "Gewicht ist keine Zahl: 6 2,75";
    QTest::newRow("two separators") << "62,75" << "7,5,1" << "Eiklarhöhe" << "Eiklarhöhe ist keine Zahl: 7,5,1";
    QTest::newRow("another unit") << "62,75" << "7,5 cm" << "Eiklarhöhe" << "Eiklarhöhe ist keine Zahl: 7,5 cm";
    // An empty height is told as missing rather than as not a number.
    QTest::newRow("no height") << "62,75" << "" << "Eiklarhöhe" << "Eiklarhöhe fehlt";
}

void TestSeriesWindow::refusedNumbersAreMarkedNotStored()
{
    QFETCH(QString, weight);
    QFETCH(QString, height);
    QFETCH(QString, field);
    QFETCH(QString, reason);
    ModalBoxes boxes;
    // The weight field, kept in a variable because its mark and focus are checked after leaving
    // it.
    QLineEdit *typed = named(QStringLiteral("Gewicht"));
    QTest::keyClicks(typed, weight);
    QTest::keyClick(typed, Qt::Key_Return);
    // Height rows get past the weight's Enter and are refused on the height's Enter.
    if (field == QStringLiteral("Eiklarhöhe")) {
        QTest::keyClicks(named(QStringLiteral("Eiklarhöhe")), height);
        QTest::keyClick(named(QStringLiteral("Eiklarhöhe")), Qt::Key_Return);
    } else {
        // A weight is refused on Enter, before a height is typed; left for
        // another field, it is marked and the user goes on.
        QCOMPARE(status(), reason);
        QCOMPARE(QApplication::focusWidget(), typed);
        // Style and description are wiped after Enter, so the mark checked after Tab must come
        // from leaving the field, not from the Enter before it.
        typed->setStyleSheet({});
        typed->setAccessibleDescription({});
        // Tab must move on: a refused weight does not keep the focus from the user.
        QTest::keyClick(typed, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != typed);
        QCOMPARE(typed->accessibleDescription(), reason);
        QTest::keyClicks(named(QStringLiteral("Eiklarhöhe")), height);
        QTest::keyClick(named(QStringLiteral("Eiklarhöhe")), Qt::Key_Return);
    }
    QCoreApplication::processEvents();
    QVERIFY(boxes.seen().empty()); // said in the status line, where it is typed
    QCOMPARE(status(), reason);
    // The refusing field carries the reason as its accessible description and keeps the focus, in
    // both the weight and the height rows.
    QCOMPARE(named(field)->accessibleDescription(), reason);
    QCOMPARE(QApplication::focusWidget(), named(field));
    // Nothing reached the store for any row.
    QVERIFY(m_window->document().store().eggs(m_window->currentSeries()).isEmpty());
    QCOMPARE(named(QStringLiteral("Gewicht"))->text(), weight); // nothing typed is lost

    // The cell editor follows the same rule.
    named(QStringLiteral("Gewicht"))->clear();
    // Both fields emptied and the weight focused, so typeEgg starts from a clean row and the first
    // egg stores.
    named(QStringLiteral("Eiklarhöhe"))->clear();
    named(QStringLiteral("Gewicht"))->setFocus();
    typeEgg(QStringLiteral("62,75"), QStringLiteral("7,5"));
    QAbstractItemModel *eggs = view(QStringLiteral("Eier"))->model();
    // setData on the table model is the route a cell editor takes; false means refused, and the
    // status line gets the same reason text as the entry row.
    QVERIFY(!eggs->setData(eggs->index(0, EggTableModel::Gewicht), QStringLiteral("-62")));
    QCOMPARE(status(), QStringLiteral("Gewicht ist keine Zahl: -62"));
    // The stored weight is still the one typed, unchanged by the refused edit.
    QCOMPARE(m_window->document().store().eggs(m_window->currentSeries())[0].weight, QStringLiteral("62,75"));
}

void TestSeriesWindow::undoShowsTheSeriesItChanges()
{
    const qint64 first = m_window->currentSeries();
    typeEgg(QStringLiteral("62,75"), QStringLiteral("7,5"));
    // A second series is made and shown, so the undo below must switch back to the first to show
    // what it changes.
    click(QStringLiteral("Neue Messreihe"));
    QVERIFY(m_window->currentSeries() != first);
    // In the empty entry row Ctrl+Z is the series' undo, not the field's.
    named(QStringLiteral("Gewicht"))->setFocus();
    // Ctrl+Z is sent to the empty weight field itself, not to the window, so the field must pass
    // it on.
    QTest::keyClick(named(QStringLiteral("Gewicht")), Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    QVERIFY(named(QStringLiteral("Gewicht"))->text().isEmpty());
    // Undo brought the first series back into view.
    QCOMPARE(m_window->currentSeries(), first);
    // The status names the step undone, with the egg's number.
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
        // Undo tried while another program holds the lock; the expected status says it failed and
        // that the history was emptied.
        QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier);
        QCoreApplication::processEvents();
    });
    // Only the start and the end of the status are fixed; the reason between them is not checked.
    QVERIFY2(status().startsWith(QStringLiteral("Rückgängig nicht möglich:")) &&
                 status().endsWith(QStringLiteral("der Verlauf wurde geleert.")),
             qPrintable(status()));
    // A second Ctrl+Z finds no history left, so the first series keeps its one egg.
    QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_window->document().store().eggs(first).size(), 1);
}

void TestSeriesWindow::otherProgramsChangesAppear()
{
    const qint64 shown = m_window->currentSeries();
    typeEgg(QStringLiteral("62,75"), QStringLiteral("7,5"));
    // An egg selected and a weight typed but not recorded, both of which must survive the refresh.
    view(QStringLiteral("Eier"))->selectRow(0);
    QTest::keyClicks(named(QStringLiteral("Gewicht")), QStringLiteral("61"));

    SeriesStore other(path());
    // Kennung "2" is given by the other program, the one the window would have proposed next.
    other.addEgg(shown, EggRecord{0, 0, QStringLiteral("2"), QStringLiteral("60"), QStringLiteral("6"), {}, {}, {}});
    SeriesHead head;
    head.name = QStringLiteral("Von nebenan");
    head.date = QDate(2026, 12, 12);
    // A whole series imported elsewhere, which must appear in the list.
    other.importSeries(head, {EggRecord{0, 1, {}, QStringLiteral("60"), QStringLiteral("6"), {}, {}, {}}});
    // Seen by the window's own watch, within two seconds.
    QTRY_COMPARE_WITH_TIMEOUT(view(QStringLiteral("Eier"))->model()->rowCount(), 2, 3000);
    QCOMPARE(statistic(QStringLiteral("Anzahl")), QStringLiteral("2 Eier, 2 gültig"));
    // Two series listed: the one from init and the imported one.
    QCOMPARE(view(QStringLiteral("Messreihen"))->model()->rowCount(), 2);
    QCOMPARE(named(QStringLiteral("Gewicht"))->text(), QStringLiteral("61")); // the entry row stays
    QCOMPARE(view(QStringLiteral("Eier"))->currentIndex().row(), 0);          // and the selection
    QCOMPARE(named(QStringLiteral("Kennung"))->text(), QStringLiteral("3")); // after the other's "2"
    // The refresh does not switch away from the series shown.
    QCOMPARE(m_window->currentSeries(), shown);
}

void TestSeriesWindow::headChangedElsewhereIsNotOverwritten()
{
    const qint64 series = m_window->currentSeries();
    SeriesStore other(path());
    // The other program changes another field: both changes stay, unasked.
    SeriesHead theirs = other.head(series);
    // The other program changes only the examiner.
    theirs.examiner = QStringLiteral("Dort");
    // updateHead gets the head as read and the head wanted. The examiner changed there and the
    // name changed here touch different fields, so both are kept without a question.
    other.updateHead(series, other.head(series), theirs);
    ModalBoxes boxes;
    named(QStringLiteral("Bezeichnung"))->setText(QStringLiteral("Hier"));
    // editingFinished is emitted by hand, as the line edit does on Enter or losing focus, to
    // commit the typed name.
    emit named(QStringLiteral("Bezeichnung"))->editingFinished();
    QVERIFY(boxes.seen().empty());
    QCOMPARE(other.head(series).name, QStringLiteral("Hier"));
    QCOMPARE(other.head(series).examiner, QStringLiteral("Dort"));
    // After the merge the window shows the other program's examiner.
    QCOMPARE(named(QStringLiteral("Prüfer"))->text(), QStringLiteral("Dort"));

    // Both change the same field: the user chooses, first the other's value,
    // then their own.
    for (const bool mine : {false, true}) {
        // Each round first changes the name in the store, so the name typed below clashes with it
        // in the same field.
        SeriesHead renamed = other.head(series);
        // The bool goes into the text as 0 or 1, giving "Dort 0" in the first round and "Dort 1"
        // in the second.
        renamed.name = QStringLiteral("Dort %1").arg(mine);
        other.updateHead(series, other.head(series), renamed);
        QString asked;
        int questions = 0;
        // Queued with zero delay, this lambda runs inside the question box's own event loop once
        // the box is shown, so it can read and answer it. The captured references stay valid
        // because the box is answered before the emit below returns.
        QTimer::singleShot(0, this, [this, &asked, &questions, mine] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            ++questions;
            // The field loses its focus to the question, and says it is
            // finished once more: that asks nothing a second time.
            QTimer::singleShot(0, this, [box, &questions] {
                // If the repeated editingFinished opened a second box, that box's event loop runs
                // this timer, which counts and rejects it so the test cannot hang.
                if (QWidget *second = QApplication::activeModalWidget(); second && second != box) {
                    ++questions;
                    qobject_cast<QMessageBox *>(second)->reject();
                }
            });
            emit named(QStringLiteral("Bezeichnung"))->editingFinished();
            QCoreApplication::processEvents();
            // Read after the repeat, so it is still the first box's text.
            asked = box->informativeText();
            for (QAbstractButton *button : box->buttons()) {
                // The button clicked decides whose name is kept.
                if (button->text() == (mine ? QStringLiteral("Meine Eingabe speichern") : QStringLiteral("Die andere übernehmen")))
                    button->click();
            }
        });
        named(QStringLiteral("Bezeichnung"))->setText(QStringLiteral("Hier %1").arg(mine));
        emit named(QStringLiteral("Bezeichnung"))->editingFinished();
        // The question names the field, then the other program's value, then the user's, in German
        // quotation marks.
        QCOMPARE(asked, QStringLiteral("Bezeichnung: dort „Dort %1“, hier „Hier %1“").arg(mine));
        // Exactly one question: the repeated editingFinished asked nothing.
        QCOMPARE(questions, 1);
        // Keeping theirs leaves "Dort 0"; keeping mine writes "Hier 1" to the file and leaves it
        // in the field.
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
        // In the child process the variable holds the database path, and only this window part
        // runs.
        SeriesWindow window(std::make_unique<SeriesStore>(given));
        window.show();
        // The store finds it cannot write and opens read-only.
        QVERIFY(window.document().store().isReadOnly());
        // The archive's one egg is shown.
        for (QTableView *table : window.findChildren<QTableView *>()) {
            if (table->accessibleName() == QStringLiteral("Eier"))
                QCOMPARE(table->model()->rowCount(), 1);
        }
        // Entry is disabled, since nothing typed could be stored.
        for (QLineEdit *edit : window.findChildren<QLineEdit *>()) {
            if (edit->accessibleName() == QStringLiteral("Gewicht"))
                QVERIFY(!edit->isEnabled());
        }
        // Opening read-only leaves no -shm file beside the database.
        QVERIFY(!QFile::exists(given + QStringLiteral("-shm")));
        // The list's counts come from another thread, and from the file as it stands.
        QTableView *list = nullptr;
        for (QTableView *table : window.findChildren<QTableView *>()) {
            if (table->accessibleName() == QStringLiteral("Messreihen"))
                list = table;
        }
        // QTRY_COMPARE keeps polling until the count arrives from the other thread.
        QTRY_COMPARE(list->model()->index(0, SeriesListModel::Count).data().toString(), QStringLiteral("1 Ei, 1 gültig"));
        // The child's work ends here; what follows runs in the parent only.
        return;
    }
    // The parent builds the archive in its own temporary folder.
    QTemporaryDir dir;
    // Read and enter for everyone, without write: the folder mode used below.
    const auto open = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther |
                      QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    // The outer folder stays writable by its owner, so it can be cleaned up.
    QVERIFY(QFile::setPermissions(dir.path(), open | QFileDevice::WriteOwner));
    const QString folder = dir.filePath(QStringLiteral("archiv"));
    QVERIFY(QDir().mkpath(folder));
    const QString database = folder + QStringLiteral("/m.sqlite");
    {
        // The store is closed at the end of this block, before the permissions are taken away.
        SeriesStore store(database);
        SeriesHead head;
        head.name = QStringLiteral("Archiv");
        head.date = QDate(2026, 1, 5);
        store.importSeries(head, {EggRecord{0, 1, {}, QStringLiteral("60"), QStringLiteral("6"), {}, {}, {}}});
    }
    // The database file becomes read-only for everyone.
    QVERIFY(QFile::setPermissions(database, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    // The archive folder loses write too, so no companion file can be created beside the database.
    QVERIFY(QFile::setPermissions(folder, open));
    // The child runs this same test program with this test's name as argument, which QtTest takes
    // as the only function to run.
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HAUGH_READ_ONLY_DATABASE"), database);
    environment.insert(QStringLiteral("HOME"), dir.path());
    child.setProcessEnvironment(environment);
    const QStringList arguments{QCoreApplication::applicationFilePath(), QStringLiteral("readOnlyFolderOpensReadOnly")};
    // Root passes permission checks, so a child running as root could write. Under euid 0 the
    // child is therefore started through setpriv with other real and effective ids and no
    // supplementary groups.
    if (::geteuid() == 0)
        child.start(QStringLiteral("setpriv"),
                    QStringList{"--reuid=65534", "--regid=65534", "--clear-groups"} + arguments);
    else
        child.start(arguments.first(), arguments.mid(1));
    // Two minutes at most for the child to finish.
    QVERIFY(child.waitForFinished(120000));
    // On failure, the child's standard output becomes the failure message.
    QVERIFY2(child.exitCode() == 0, child.readAllStandardOutput().constData());
    // Write is given back, so QTemporaryDir can remove the folder and its contents when dir goes
    // out of scope.
    QVERIFY(QFile::setPermissions(folder, open | QFileDevice::WriteOwner));
}

void TestSeriesWindow::datesAreReadAsALabWritesThem_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("stored"); // invalid: refused, the date stays
    QTest::addColumn<QString>("shown");

    QTest::newRow("four-digit year") << "10.12.2026" << QDate(2026, 12, 10) << "10.12.2026";
    // A two-digit year is read as 20xx, and the date is shown again in full with leading zeros.
    QTest::newRow("two-digit year") << "5.11.26" << QDate(2026, 11, 5) << "05.11.2026";
    QTest::newRow("spaces") << " 1.2.2025 " << QDate(2025, 2, 1) << "01.02.2025";
    // A day that does not exist, a month-first order and a three-digit year are refused; the text
    // stays as typed.
    QTest::newRow("no such day") << "31.2.2026" << QDate() << "31.2.2026";
    QTest::newRow("American") << "12/10/2026" << QDate() << "12/10/2026";
    QTest::newRow("three-digit year") << "1.1.202" << QDate() << "1.1.202";
}

void TestSeriesWindow::datesAreReadAsALabWritesThem()
{
    QFETCH(QString, typed);
    QFETCH(QDate, stored);
    QFETCH(QString, shown);
    const qint64 series = m_window->currentSeries();
    // The date before typing, which refused input must leave in place.
    const QDate was = m_window->document().store().head(series).date;
    QLineEdit *date = named(QStringLiteral("Datum"));
    date->setFocus();
    // Selected first, so the typed text replaces the date rather than adding to it.
    date->selectAll();
    QTest::keyClicks(date, typed);
    // Nothing is stored while the date is typed, and Shift+Tab completes it.
    QCOMPARE(m_window->document().store().head(series).date, was);
    // Key_Backtab with Shift is what Shift+Tab sends; leaving the field commits the date.
    QTest::keyClick(date, Qt::Key_Backtab, Qt::ShiftModifier);
    // A valid date is stored; for an invalid one the stored date is unchanged.
    QCOMPARE(m_window->document().store().head(series).date, stored.isValid() ? stored : was);
    QCOMPARE(date->text(), shown);
    if (!stored.isValid()) {
        // A refusal is told in the status line, and the focus stays in the date field.
        QVERIFY2(status().startsWith(QStringLiteral("Datum nicht lesbar")), qPrintable(status()));
        QCOMPARE(QApplication::focusWidget(), date); // refused where it is typed
    }
}

void TestSeriesWindow::fileDialogLeavesTheDatabaseLocked()
{
    typeEgg(QStringLiteral("62,75"), QStringLiteral("7,5"));
    // A -wal file beside the database shows it runs in write-ahead-log mode with a write already
    // done.
    QVERIFY(QFile::exists(path() + QStringLiteral("-wal")));
    // The import's dialog in the database's own folder, open a while.
    const QString before = QDir::currentPath();
    // The working folder becomes the database's, so the file dialog opens there.
    QVERIFY(QDir::setCurrent(m_dir->path()));
    QTimer closer;
    int ticks = 0;
    // Each 100 ms tick with a modal dialog up is counted; after more than ten, about a second, the
    // dialog is rejected.
    connect(&closer, &QTimer::timeout, this, [&ticks] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (dialog && ++ticks > 10)
            dialog->reject();
    });
    closer.start(100);
    // click blocks in the dialog's event loop until the timer rejects it.
    click(QStringLiteral("Importieren…"));
    QDir::setCurrent(before);
    // More than ten ticks proves the dialog stayed open that long.
    QVERIFY(ticks > 10);
    // Another program comes and goes: it must still see this window's hold
    // on the file, and leave its log in place.
    QProcess other;
    // A Python sqlite3 child opens the file, reads the egg table and closes. In SQLite the last
    // connection to close checkpoints the log and deletes the -wal file, so finding it afterwards
    // shows the window still holds its connection.
    other.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import sqlite3, sys\nc = sqlite3.connect(sys.argv[1])\n"
                                "c.execute('SELECT count(*) FROM egg').fetchall()\nc.close()"),
                 path()});
    // Thirty seconds at most for the child; it must end with exit code 0.
    QVERIFY(other.waitForFinished(30000));
    QCOMPARE(other.exitCode(), 0);
    QVERIFY(QFile::exists(path() + QStringLiteral("-wal")));
}

void TestSeriesWindow::headTypedBeforeTheFirstEggIsItsSeries()
{
    // An empty database: the window shows no series.
    m_window.reset();
    // With the file removed, the new store creates an empty database with no series.
    QFile::remove(path());
    m_window = std::make_unique<SeriesWindow>(std::make_unique<SeriesStore>(path()));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // No series yet, so currentSeries is 0.
    QCOMPARE(m_window->currentSeries(), 0);
    // Head fields typed before any series exists; each field is selected first so its text is
    // replaced, and the date uses a two-digit year.
    for (const auto &[name, text] : {std::pair{"Bezeichnung", "Herde 7, Stall 2"}, std::pair{"Herde/Stall", "Stall 2"},
                                     std::pair{"Prüfer", "K. Brandt"}, std::pair{"Datum", "8.12.26"}}) {
        named(QString::fromUtf8(name))->setFocus();
        named(QString::fromUtf8(name))->selectAll();
        QTest::keyClicks(named(QString::fromUtf8(name)), QString::fromUtf8(text));
    }
    named(QStringLiteral("Gewicht"))->setFocus();
    // The first egg creates the series and stores with it the head typed so far.
    typeEgg(QStringLiteral("62,75"), QStringLiteral("7,5"));

    const QList<SeriesSummary> all = m_window->document().store().listSeries();
    // Typing the head and recording the first egg together make a single series.
    QCOMPARE(all.size(), 1);
    const SeriesHead head = m_window->document().store().head(all.first().id);
    QCOMPARE(head.name, QStringLiteral("Herde 7, Stall 2"));
    QCOMPARE(head.flock, QStringLiteral("Stall 2"));
    QCOMPARE(head.examiner, QStringLiteral("K. Brandt"));
    QCOMPARE(head.date, QDate(2026, 12, 8));
    QCOMPARE(m_window->document().store().eggs(all.first().id).size(), 1);
    QCOMPARE(named(QStringLiteral("Bezeichnung"))->text(), head.name);
}

void TestSeriesWindow::entryStaysWithItsSeries()
{
    const qint64 first = m_window->currentSeries();
    typeEgg(QStringLiteral("62,75"), QStringLiteral("7,5"));
    // A weight typed but not sent before switching series.
    QTest::keyClicks(named(QStringLiteral("Gewicht")), QStringLiteral("61"));
    click(QStringLiteral("Neue Messreihe"));
    const qint64 second = m_window->currentSeries();
    // Not carried over: the new series' entry row is empty.
    QVERIFY(named(QStringLiteral("Gewicht"))->text().isEmpty());
    // The Kennung count starts again at 1 in the new series.
    QCOMPARE(named(QStringLiteral("Kennung"))->text(), QStringLiteral("1"));
    named(QStringLiteral("Gewicht"))->setFocus();
    typeEgg(QStringLiteral("55"), QStringLiteral("6"));
    // Back in the first series, its unsent weight and its next Kennung return with it.
    m_window->showSeries(first);
    QCOMPARE(named(QStringLiteral("Gewicht"))->text(), QStringLiteral("61"));
    QCOMPARE(named(QStringLiteral("Kennung"))->text(), QStringLiteral("2"));
    // Enter on the restored weight, then a height and Enter, records the egg into the first series
    // and not into the one shown before.
    QTest::keyClick(named(QStringLiteral("Gewicht")), Qt::Key_Return);
    QTest::keyClicks(named(QStringLiteral("Eiklarhöhe")), QStringLiteral("6,5"));
    QTest::keyClick(named(QStringLiteral("Eiklarhöhe")), Qt::Key_Return);
    QCOMPARE(m_window->document().store().eggs(first).size(), 2);
    QCOMPARE(m_window->document().store().eggs(first).last().weight, QStringLiteral("61"));
    // The second series keeps only its own egg.
    QCOMPARE(m_window->document().store().eggs(second).size(), 1);
}

void TestSeriesWindow::failedRecordLeavesNothingStale()
{
    // Enter with no weight, then a height and Enter, as a gauge sends it.
    QTest::keyClick(named(QStringLiteral("Gewicht")), Qt::Key_Return);
    QTest::keyClicks(named(QStringLiteral("Eiklarhöhe")), QStringLiteral("7,5"));
    QTest::keyClick(named(QStringLiteral("Eiklarhöhe")), Qt::Key_Return);
    // The height's Enter is refused for the empty weight, and the focus goes back to the weight.
    QCOMPARE(status(), QStringLiteral("Gewicht fehlt"));
    QCOMPARE(QApplication::focusWidget(), named(QStringLiteral("Gewicht")));
    QVERIFY(m_window->document().store().eggs(m_window->currentSeries()).isEmpty());
    // The next egg's height replaces the one left over.
    typeEgg(QStringLiteral("60"), QStringLiteral("7,6"));
    const QList<EggRecord> eggs = m_window->document().store().eggs(m_window->currentSeries());
    QCOMPARE(eggs.size(), 1);
    // typeEgg types "7,6" into the height field that still held "7,5"; storing "7,6" shows the old
    // text was replaced on entering the field, not appended to.
    QCOMPARE(eggs.first().height, QStringLiteral("7,6"));
}

void TestSeriesWindow::identFollowsTheHighestPresent()
{
    // Four eggs get Kennungen 1 to 4, so 5 is proposed.
    for (int i = 0; i < 4; ++i)
        typeEgg(QStringLiteral("60"), QStringLiteral("6"));
    QCOMPARE(named(QStringLiteral("Kennung"))->text(), QStringLiteral("5"));
    QTableView *eggs = view(QStringLiteral("Eier"));
    eggs->setFocus();
    eggs->selectRow(3);
    // Deleting row 3, Kennung 4, brings the proposal back to 4.
    QTest::keyClick(eggs, Qt::Key_Delete);
    QCoreApplication::processEvents();
    QCOMPARE(named(QStringLiteral("Kennung"))->text(), QStringLiteral("4"));
    // Deleted from the middle: the highest present still counts.
    eggs->selectRow(1);
    QTest::keyClick(eggs, Qt::Key_Delete);
    QCoreApplication::processEvents();
    // Left are 1 and 3; the highest, 3, still gives 4.
    QCOMPARE(named(QStringLiteral("Kennung"))->text(), QStringLiteral("4"));
    QAbstractItemModel *model = eggs->model();
    // Row 1 now holds Kennung 3. Renamed to "A-09", the proposal becomes "A-10": the trailing
    // number is counted on, keeping its prefix and its two digits.
    QVERIFY(model->setData(model->index(1, EggTableModel::Kennung), QStringLiteral("A-09")));
    QCoreApplication::processEvents();
    QCOMPARE(named(QStringLiteral("Kennung"))->text(), QStringLiteral("A-10"));
}

void TestSeriesWindow::secondBenchNeverGivesAKennungTwice_data()
{
    QTest::addColumn<QString>("typed");  // the Kennung typed, or empty to keep the proposed "2"
    QTest::addColumn<QString>("theirs"); // the Kennung the other bench records
    QTest::addColumn<QString>("stored"); // the Kennung of the egg stored here; empty: refused
    QTest::newRow("a proposed Kennung follows the other bench, and says so") << "" << "2" << "3";
    QTest::newRow("a typed Kennung another egg has now is refused") << "A7" << "A7" << "";
    QTest::newRow("a typed Kennung nobody has is stored") << "7" << "2" << "7";
}

void TestSeriesWindow::secondBenchNeverGivesAKennungTwice()
{
    QFETCH(QString, typed);
    QFETCH(QString, theirs);
    QFETCH(QString, stored);
    // The first egg takes Kennung 1, so "2" is proposed.
    typeEgg(QStringLiteral("60"), QStringLiteral("6"));
    const qint64 series = m_window->currentSeries();
    QCOMPARE(named(QStringLiteral("Kennung"))->text(), QStringLiteral("2"));
    // A typed Kennung replaces the proposal.
    if (!typed.isEmpty())
        named(QStringLiteral("Kennung"))->setText(typed);
    // The other bench records just before Enter here: before this window's
    // watch has seen it.
    SeriesStore other(path());
    // The other bench's egg goes straight into the file through its own store.
    other.addEgg(series, EggRecord{0, 0, theirs, QStringLiteral("61"), QStringLiteral("6"), {}, {}, {}});
    typeEgg(QStringLiteral("62"), QStringLiteral("7"));

    QStringList idents;
    for (const EggRecord &egg : other.eggs(series))
        idents << egg.ident;
    if (stored.isEmpty()) {
        // Refused: only the two earlier eggs are stored, and the status names the egg number that
        // already holds the Kennung.
        QCOMPARE(idents, (QStringList{"1", theirs}));
        QCOMPARE(status(), QStringLiteral("Kennung „A7“ hat schon Ei Nr. 2 dieser Messreihe"));
        // The focus goes to the Kennung field, where the clash is to be resolved.
        QCOMPARE(QApplication::focusWidget(), named(QStringLiteral("Kennung")));
        QCOMPARE(named(QStringLiteral("Gewicht"))->text(), QStringLiteral("62")); // nothing typed is lost
    } else {
        QCOMPARE(idents, (QStringList{"1", theirs, stored}));
        // Only a proposed Kennung that was moved on is told; a free typed one is stored as it is,
        // and its status is not checked.
        if (typed.isEmpty())
            QCOMPARE(status(), QStringLiteral("Kennung 2 ist inzwischen vergeben: das Ei wurde als 3 erfasst"));
    }
}

void TestSeriesWindow::proposedKennungThatCannotMoveOnIsRefused()
{
    // Past 15 digits a Kennung is not counted on: the proposal is one taken,
    // and Enter says so in its field rather than trying for ever.
    SeriesHead head;
    head.name = QStringLiteral("Lange Kennungen");
    // Two eggs: the largest 15-digit Kennung and the 16-digit one after it.
    const qint64 series = m_window->document().importEggs(
        head, {EggRecord{0, 0, QStringLiteral("999999999999999"), QStringLiteral("60"), QStringLiteral("6"), {}, {}, {}},
               EggRecord{0, 0, QStringLiteral("1000000000000000"), QStringLiteral("60"), QStringLiteral("6"), {}, {}, {}}});
    m_window->showSeries(series);
    named(QStringLiteral("Gewicht"))->setFocus();
    // The proposal does not count past the 16-digit Kennung; it offers that Kennung itself, which
    // egg 2 already has.
    QCOMPARE(named(QStringLiteral("Kennung"))->text(), QStringLiteral("1000000000000000"));
    typeEgg(QStringLiteral("61"), QStringLiteral("7"));
    // Enter is refused at once with the usual clash message, instead of searching for a free
    // number.
    QCOMPARE(status(), QStringLiteral("Kennung „1000000000000000“ hat schon Ei Nr. 2 dieser Messreihe"));
    QCOMPARE(QApplication::focusWidget(), named(QStringLiteral("Kennung")));
    // Nothing stored: the series still has its two imported eggs.
    QCOMPARE(m_window->document().store().eggs(series).size(), 2);
}

void TestSeriesWindow::eggOutsideTheRangesIsStoredWithItsReason_data()
{
    QTest::addColumn<QString>("weight");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("question"); // asked once in the entry row

    // The weight must be at least 30 g and below 100 g, so 100 itself is outside; the height must
    // be 1 to 12 mm.
    QTest::newRow("heavy") << "150" << "7" << "Gewicht außerhalb 30 bis unter 100 g"
                           << "Gewicht 150 g außerhalb 30 bis unter 100 g";
    QTest::newRow("100 g") << "100" << "7" << "Gewicht außerhalb 30 bis unter 100 g"
                           << "Gewicht 100 g außerhalb 30 bis unter 100 g";
    QTest::newRow("flat") << "60" << "0,5" << "Eiklarhöhe außerhalb 1 bis 12 mm"
                          << "Eiklarhöhe 0,5 mm außerhalb 1 bis 12 mm";
    // An egg inside both ranges whose HU is 10 or less is stored invalid at once, with no question
    // asked.
    QTest::newRow("HU of 10 or less") << "99" << "1" << "HU 10 oder weniger" << "";
}

void TestSeriesWindow::eggOutsideTheRangesIsStoredWithItsReason()
{
    QFETCH(QString, weight);
    QFETCH(QString, height);
    QFETCH(QString, reason);
    QFETCH(QString, question);
    ModalBoxes boxes;
    typeEgg(weight, height);
    // Out of range: nothing is stored until the question in the row is answered.
    if (!question.isEmpty()) {
        // Asked in the row, never in a box; Enter answers "store it anyway".
        QVERIFY(m_window->document().store().eggs(m_window->currentSeries()).isEmpty());
        QCOMPARE(rowQuestion(), question + QStringLiteral(" – Enter speichert trotzdem, Esc korrigiert"));
        // Enter on whatever holds the focus answers the question with "store anyway".
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QVERIFY(rowQuestion().isEmpty());
    }
    QVERIFY(boxes.seen().empty());
    // Stored either way, with the reason in the status after the egg number.
    QCOMPARE(m_window->document().store().eggs(m_window->currentSeries()).size(), 1);
    QCOMPARE(status(), QStringLiteral("Ei 1: ") + reason);
    QAbstractItemModel *model = view(QStringLiteral("Eier"))->model();
    // The HU cell shows "ungültig", and its tooltip gives the reason.
    QCOMPARE(model->index(0, EggTableModel::HU).data().toString(), QStringLiteral("ungültig"));
    QCOMPARE(model->index(0, EggTableModel::HU).data(Qt::ToolTipRole).toString(), reason);
}

void TestSeriesWindow::rangeQuestionAndRemarkInTheEntryRow()
{
    // "625" meant as 6,25: Esc takes the user back to the height, nothing stored.
    typeEgg(QStringLiteral("62"), QStringLiteral("625"));
    // The question gives the value and the range, and which key does what.
    QCOMPARE(rowQuestion(),
             QStringLiteral("Eiklarhöhe 625 mm außerhalb 1 bis 12 mm – Enter speichert trotzdem, Esc korrigiert"));
    // Esc dismisses the question without storing, returns to the height and selects its value, so
    // the correction typed next replaces it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(rowQuestion().isEmpty());
    QCOMPARE(QApplication::focusWidget(), named(QStringLiteral("Eiklarhöhe")));
    QCOMPARE(named(QStringLiteral("Eiklarhöhe"))->selectedText(), QStringLiteral("625"));
    // The corrected height and a remark typed after it: Enter in the remark records.
    QTest::keyClicks(named(QStringLiteral("Eiklarhöhe")), QStringLiteral("6,25"));
    // Tab goes from the height to the egg's remark.
    QTest::keyClick(named(QStringLiteral("Eiklarhöhe")), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), named(QStringLiteral("Bemerkung zum Ei")));
    QTest::keyClicks(named(QStringLiteral("Bemerkung zum Ei")), QStringLiteral("Blutfleck"));
    // Enter in the remark records the egg with the corrected height and the remark, then clears
    // the remark and returns to the weight.
    QTest::keyClick(named(QStringLiteral("Bemerkung zum Ei")), Qt::Key_Return);
    const QList<EggRecord> stored = m_window->document().store().eggs(m_window->currentSeries());
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored[0].height, QStringLiteral("6,25"));
    QCOMPARE(stored[0].remark, QStringLiteral("Blutfleck"));
    QVERIFY(named(QStringLiteral("Bemerkung zum Ei"))->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), named(QStringLiteral("Gewicht")));
    // Another value typed after a question asks again, of that value.
    typeEgg(QStringLiteral("62"), QStringLiteral("625"));
    // Typing "0" at the end turns 625 into 6250, and the question about 625 disappears at once.
    QTest::keyClicks(named(QStringLiteral("Eiklarhöhe")), QStringLiteral("0"));
    QVERIFY(rowQuestion().isEmpty());
    // Enter asks again, now of 6250, and still stores nothing; the one stored egg is the earlier
    // one.
    QTest::keyClick(named(QStringLiteral("Eiklarhöhe")), Qt::Key_Return);
    QVERIFY(rowQuestion().startsWith(QStringLiteral("Eiklarhöhe 6250 mm")));
    QCOMPARE(m_window->document().store().eggs(m_window->currentSeries()).size(), 1);
}

void TestSeriesWindow::menuShortcutsWorkFromEveryField_data()
{
    QTest::addColumn<QString>("field");
    // Every text field of the window, in the head, the entry row and the search, becomes a row.
    for (const char *field : {"Gewicht", "Eiklarhöhe", "Bemerkung zum Ei", "Kennung", "Bezeichnung", "Bemerkung",
                              "Probe/Auftrag", "Suche"})
        QTest::newRow(field) << QString::fromUtf8(field);
}

void TestSeriesWindow::menuShortcutsWorkFromEveryField()
{
    QFETCH(QString, field);
    // Recorded first, so undo is enabled and its shortcut counts.
    typeEgg(QStringLiteral("62"), QStringLiteral("6")); // something to undo
    QLineEdit *edit = named(field);
    QVERIFY(edit);
    int tried = 0;
    // Only the window's own direct actions; those without a shortcut, with a widget-only shortcut
    // or disabled are skipped.
    for (QAction *action : m_window->findChildren<QAction *>(Qt::FindDirectChildrenOnly)) {
        if (action->shortcuts().isEmpty() || action->shortcutContext() == Qt::WidgetShortcut || !action->isEnabled())
            continue;
        // What it does is not the point here, and some of it asks in a box.
        action->disconnect(SIGNAL(triggered(bool)));
        for (const QKeySequence &keys : action->shortcuts()) {
            edit->setFocus();
            QSignalSpy triggered(action, &QAction::triggered);
            // Only the first key combination of each sequence is sent, so a multi-stroke sequence
            // is tested by its first stroke alone.
            const QKeyCombination combination = keys[0];
            QTest::keyClick(edit, combination.key(), combination.keyboardModifiers());
            // Exactly one trigger: the line edit must neither swallow the keys nor let them fire
            // twice.
            QVERIFY2(triggered.size() == 1, qPrintable(QStringLiteral("%1 (%2) from %3")
                                                           .arg(action->text(), keys.toString(), field)));
            ++tried;
        }
    }
    // More than 15 presses tried, so the loop cannot pass by skipping everything.
    QVERIFY(tried > 15);
}

void TestSeriesWindow::closingAsksAboutAnEggTyped()
{
    // A weight typed but not recorded.
    QTest::keyClicks(named(QStringLiteral("Gewicht")), QStringLiteral("62,5"));
    {
        // Cancelled: the window and the weight stay.
        ModalBoxes boxes(QStringLiteral("Abbrechen"));
        // Ctrl+W closes; the box appears once, asks about the egg not yet recorded, and is
        // answered with Abbrechen.
        QTest::keyClick(named(QStringLiteral("Gewicht")), Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(boxes.seen().size(), size_t(1));
        QVERIFY(boxes.seen()[0].text.contains(QStringLiteral("noch nicht erfasst")));
        QVERIFY(m_window->isVisible());
        QCOMPARE(named(QStringLiteral("Gewicht"))->text(), QStringLiteral("62,5"));
    }
    // Answered with "Verwerfen und schließen", close() succeeds after one box.
    ModalBoxes boxes(QStringLiteral("Verwerfen und schließen"));
    QVERIFY(m_window->close());
    QCOMPARE(boxes.seen().size(), size_t(1));
}

void TestSeriesWindow::deletingSelectedEggsIsOneStep()
{
    // Five eggs, 61 to 65 g.
    for (const char *weight : {"61", "62", "63", "64", "65"})
        typeEgg(QString::fromLatin1(weight), QStringLiteral("6"));
    QTableView *eggs = view(QStringLiteral("Eier"));
    eggs->setFocus();
    eggs->selectRow(1);
    // Shift+Down twice from row 1 extends the selection to rows 1 to 3, the eggs of 62, 63 and 64
    // g.
    QTest::keyClick(eggs->viewport(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(eggs->viewport(), Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(eggs->selectionModel()->selectedRows().size(), 3);
    QTest::keyClick(eggs, Qt::Key_Delete);
    QCoreApplication::processEvents();
    const auto weights = [this] {
        QStringList found;
        for (const EggRecord &egg : m_window->document().store().eggs(m_window->currentSeries()))
            found << egg.weight;
        return found;
    };
    // Only the first and last egg remain.
    QCOMPARE(weights(), (QStringList{"61", "65"}));
    QCOMPARE(status(), QStringLiteral("3 Eier gelöscht"));
    // The selection moves on to the row after them.
    QCOMPARE(eggs->selectionModel()->selectedRows().size(), 1);
    // Row 1 now holds 65, the egg after the deleted ones.
    QCOMPARE(eggs->currentIndex().row(), 1);
    // The undo entry names the whole deletion as one step.
    QCOMPARE(action(QStringLiteral("Rückgängig: 3 Eier löschen"))->isEnabled(), true);
    // One Ctrl+Z puts all three back in their places.
    QTest::keyClick(eggs, Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    QCOMPARE(weights(), (QStringList{"61", "62", "63", "64", "65"}));
}

void TestSeriesWindow::deletingASeriesFromTheList()
{
    const qint64 first = m_window->currentSeries();
    // Read before deleting, because the undo entry names the series.
    const QString name = m_window->document().store().head(first).name;
    typeEgg(QStringLiteral("62,75"), QStringLiteral("7,5"));
    typeEgg(QStringLiteral("60"), QStringLiteral("6"));
    click(QStringLiteral("Neue Messreihe"));
    const qint64 second = m_window->currentSeries();
    // The first series is shown again, so Delete in the list deletes it.
    m_window->showSeries(first);
    QTableView *list = view(QStringLiteral("Messreihen"));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Delete);
    QCoreApplication::processEvents();
    QVERIFY(!m_window->document().store().hasSeries(first));
    QCOMPARE(list->model()->rowCount(), 1);
    // The window moves on to the remaining series.
    QCOMPARE(m_window->currentSeries(), second);
    // One step back brings the series with its eggs, and the history keeps it.
    QVERIFY(action(QStringLiteral("Rückgängig: Messreihe %1 löschen").arg(name))->isEnabled());
    QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    QVERIFY(m_window->document().store().hasSeries(first));
    QCOMPARE(m_window->document().store().eggs(first).size(), 2);
    QCOMPARE(m_window->currentSeries(), first);
    bool deletionKept = false;
    // The store's history for the restored series still holds the deletion entry.
    for (const HistoryEntry &entry : m_window->document().store().history(first))
        deletionKept |= entry.action == HistoryEntry::Action::SeriesDeleted;
    QVERIFY(deletionKept);

    // With no series left, Verlauf… opens on the whole database, where a
    // deleted series is restored from.
    for (const qint64 series : {first, second}) {
        // Both series deleted in turn, leaving the list empty.
        m_window->showSeries(series);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Delete);
        QCoreApplication::processEvents();
    }
    QCOMPARE(list->model()->rowCount(), 0);
    int rows = -1;
    bool whole = false;
    QString newest; // the first row: the deletion of the last series, named
    // Queued, this runs inside the history dialog's event loop once the dialog is open.
    QTimer::singleShot(0, this, [&] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            // The dialog's first table and checkbox are the ones read.
            QTableView *table = dialog->findChild<QTableView *>();
            rows = table->model()->rowCount();
            // The checkbox, checked, means the dialog shows the whole database.
            whole = dialog->findChild<QCheckBox *>()->isChecked();
            // Columns 2 and 3 of the first row are expected to hold the series name and the action
            // text.
            newest = table->model()->index(0, 2).data().toString() + u'|' + table->model()->index(0, 3).data().toString();
            // Put back from there.
            table->setCurrentIndex(table->model()->index(0, 0));
            for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
                if (button->text() == QStringLiteral("Wiederherstellen"))
                    button->click();
            }
            // Rejected after the restore, so the trigger call returns.
            dialog->reject();
        }
    });
    action(QStringLiteral("Verlauf…"))->trigger();
    QCoreApplication::processEvents();
    QVERIFY(whole);
    QVERIFY(rows > 0);
    // The newest entry is the deletion of the second series, the last one deleted, and restoring
    // it brought it back.
    QCOMPARE(newest, m_window->document().store().head(second).name + QStringLiteral("|Messreihe gelöscht"));
    QVERIFY(m_window->document().store().hasSeries(second));
}

void TestSeriesWindow::searchFindsAnyHeadFieldAndTheDate_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("found");

    QTest::newRow("name") << "Stall" << QStringList{"Stall 4"};
    // A lower-case search finds the examiner, so matching ignores case.
    QTest::newRow("examiner") << "brandt" << QStringList{"Stall 4"};
    QTest::newRow("remark") << "Schmutz" << QStringList{"Freiland"};
    // Day and month match the date as the list prints it.
    QTest::newRow("day and month") << "26.08" << QStringList{"Stall 4"};
    QTest::newRow("date as shown") << "26.08.2023" << QStringList{"Stall 4"};
    // The year alone finds the series of that year.
    QTest::newRow("year") << "2024" << QStringList{"Freiland"};
    // No match leaves the list empty.
    QTest::newRow("nothing") << "Boden" << QStringList{};
}

void TestSeriesWindow::searchFindsAnyHeadFieldAndTheDate()
{
    QFETCH(QString, search);
    QFETCH(QStringList, found);
    // The series from init is deleted, so only the two below are searched.
    m_window->document().deleteSeries(m_window->currentSeries());
    addSeries(QStringLiteral("Stall 4"), QDate(2023, 8, 26), QStringLiteral("K. Brandt"));
    addSeries(QStringLiteral("Freiland"), QDate(2024, 3, 1), {}, QStringLiteral("Schmutzeier aussortiert"));
    // setText filters the list at once, without Enter.
    named(QStringLiteral("Suche"))->setText(search);
    QAbstractItemModel *list = view(QStringLiteral("Messreihen"))->model();
    QStringList names;
    for (int row = 0; row < list->rowCount(); ++row)
        names << list->index(row, SeriesListModel::Name).data().toString();
    QCOMPARE(names, found);
    if (!found.isEmpty() && search == QStringLiteral("brandt"))
        QCOMPARE(list->index(0, SeriesListModel::Date).data().toString(), QStringLiteral("26.08.2023"));
}

void TestSeriesWindow::listMarksExactlyTheShownSeries()
{
    QTableView *list = view(QStringLiteral("Messreihen"));
    // Names of the selected list rows, read through the selection model.
    const auto marked = [list] {
        QStringList names;
        for (const QModelIndex &row : list->selectionModel()->selectedRows(SeriesListModel::Name))
            names << row.data().toString();
        return names;
    };
    // The label that tells the shown series is hidden by the filter.
    QLabel *filteredOut = nullptr;
    for (QLabel *label : m_window->findChildren<QLabel *>()) {
        if (label->accessibleName() == QStringLiteral("Gezeigte Messreihe ist ausgefiltert"))
            filteredOut = label;
    }
    QVERIFY(filteredOut);
    // Forty series, Stall 1 to Stall 40, on successive days.
    for (int i = 1; i <= 40; ++i)
        addSeries(QStringLiteral("Stall %1").arg(i), QDate(2026, 1, 1).addDays(i));
    // Making a row current in the list shows that series.
    const auto show = [&](const QString &name) {
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            if (list->model()->index(row, SeriesListModel::Name).data().toString() == name)
                list->setCurrentIndex(list->model()->index(row, 0));
        }
    };
    // "Stall 3" matches Stall 3 and Stall 30 to 39.
    named(QStringLiteral("Suche"))->setText(QStringLiteral("Stall 3"));
    show(QStringLiteral("Stall 30"));
    const qint64 shown = m_window->currentSeries();
    QCOMPARE(named(QStringLiteral("Bezeichnung"))->text(), QStringLiteral("Stall 30"));

    // Hidden by the search, typed letter by letter, while other rows stay:
    // nothing marked, the list says so, the head stays.
    named(QStringLiteral("Suche"))->clear();
    // Typed letter by letter, the search passes through "Stall 3", where Stall 30 is still listed,
    // before "Stall 33" hides it while its own row stays.
    QTest::keyClicks(named(QStringLiteral("Suche")), QStringLiteral("Stall 33"));
    QCOMPARE(m_window->currentSeries(), shown);
    QVERIFY(marked().isEmpty());
    // "Stall 4" matches Stall 4 and Stall 40, neither of them the series shown.
    named(QStringLiteral("Suche"))->setText(QStringLiteral("Stall 4"));
    QVERIFY(marked().isEmpty());
    QVERIFY(filteredOut->isVisibleTo(m_window.get()));
    QCOMPARE(m_window->currentSeries(), shown);
    QCOMPARE(named(QStringLiteral("Bezeichnung"))->text(), QStringLiteral("Stall 30"));

    // Shown again: exactly its row is marked, and in view.
    named(QStringLiteral("Suche"))->clear();
    QCOMPARE(marked(), QStringList{"Stall 30"});
    QVERIFY(!filteredOut->isVisibleTo(m_window.get()));
    const int row = list->selectionModel()->selectedRows().first().row();
    // The marked row lies wholly inside the viewport.
    QVERIFY(list->viewport()->rect().contains(list->visualRect(list->model()->index(row, 0))));

    // A new series after a search: only it is marked.
    named(QStringLiteral("Suche"))->setText(QStringLiteral("Stall 3"));
    // Through the menu action this time, not the button.
    action(QStringLiteral("Neue Messreihe"))->trigger();
    QVERIFY(m_window->currentSeries() != shown);
    // Only the new series is marked, and it shows in the list under the filter still set.
    QCOMPARE(marked(), QStringList{named(QStringLiteral("Bezeichnung"))->text()});
}

void TestSeriesWindow::menusSayWhatTheyDo()
{
    QStringList menus;
    for (QAction *menu : m_window->menuBar()->actions())
        menus << menu->text().remove(u'&');
    // Exactly four menus, in this order.
    QCOMPARE(menus, (QStringList{"Datei", "Bearbeiten", "Extras", "Hilfe"}));
    // Each of these entries must have a shortcut.
    for (const char *text : {"Datenbank öffnen…", "Neue Messreihe", "Importieren…", "Exportieren…", "Bericht drucken…",
                             "Bericht als PDF…", "Schließen", "Ei löschen", "Messreihe löschen", "Verlauf…"})
        QVERIFY2(!action(QString::fromUtf8(text))->shortcut().isEmpty(), text);

    // The undo entry names the step it will undo, whatever the focus.
    typeEgg(QStringLiteral("62,75"), QStringLiteral("7,5"));
    QVERIFY(action(QStringLiteral("Rückgängig: Ei 1 erfassen"))->isEnabled());
    QTest::keyClicks(named(QStringLiteral("Gewicht")), QStringLiteral("6"));
    // While a field has text, Ctrl+Z is the field's.
    QTest::keyClick(named(QStringLiteral("Gewicht")), Qt::Key_Z, Qt::ControlModifier);
    // The field's own undo removed the 6; the stored egg is untouched.
    QVERIFY(named(QStringLiteral("Gewicht"))->text().isEmpty());
    QCOMPARE(m_window->document().store().eggs(m_window->currentSeries()).size(), 1);
    // Through the menu entry, the series' undo removes the egg, and redo then names the same step.
    action(QStringLiteral("Rückgängig: Ei 1 erfassen"))->trigger();
    QCoreApplication::processEvents();
    QVERIFY(m_window->document().store().eggs(m_window->currentSeries()).isEmpty());
    QVERIFY(action(QStringLiteral("Wiederholen: Ei 1 erfassen"))->isEnabled());
}

void TestSeriesWindow::keyboardRunsFromTheHeadToTheEntryRow()
{
    QStringList visited;
    named(QStringLiteral("Bezeichnung"))->setFocus();
    // Fifteen Tabs from Bezeichnung visit the head fields, then the entry row, in this order.
    for (int i = 0; i < 15; ++i) {
        visited << QApplication::focusWidget()->accessibleName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(visited, (QStringList{"Bezeichnung", "Datum", "Herde/Stall", "Alter der Herde in Wochen", "Prüfer",
                                   "Grenze AA", "Grenze A", "Probe/Auftrag", "Waage", "Bemerkung", "Höhenmessgerät",
                                   "Kennung", "Gewicht", "Eiklarhöhe", "Bemerkung zum Ei"}));
    // Return presses a focused button, as Space does.
    const qint64 before = m_window->currentSeries();
    // Return on a focused push button clicks it, which makes a new series.
    for (QPushButton *button : m_window->findChildren<QPushButton *>()) {
        if (button->text() == QStringLiteral("Neue Messreihe")) {
            button->setFocus();
            QTest::keyClick(button, Qt::Key_Return);
        }
    }
    QVERIFY(m_window->currentSeries() != before);
}

void TestSeriesWindow::twelveEggsShowOnALaptopScreen_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("rows"); // eggs in sight at least
    QTest::newRow("1366 × 768") << QSize(1366, 768) << 12;
    // On the smallest screen at least four rows must show.
    QTest::newRow("a bench laptop, 1024 × 600") << QSize(1024, 600) << 4;
}

void TestSeriesWindow::twelveEggsShowOnALaptopScreen()
{
    QFETCH(QSize, screen);
    QFETCH(int, rows);
    // Twenty eggs through the document, so the table needs scrolling.
    for (int i = 0; i < 20; ++i)
        m_window->document().recordEgg(m_window->currentSeries(),
                                       EggRecord{0, 0, {}, QStringLiteral("60"), QStringLiteral("6"), {}, {}, {}});
    QCoreApplication::processEvents();
    // The screen less a panel and the window's title bar.
    const QSize window(screen.width(), screen.height() - 32 - 28);
    // The window gets the screen less 60 pixels: 708 high on 1366 × 768, 540 on 1024 × 600. On
    // failure the message gives the size actually needed.
    QVERIFY2(m_window->minimumSizeHint().width() <= window.width() &&
                 m_window->minimumSizeHint().height() <= window.height(),
             qPrintable(QStringLiteral("at least %1 × %2")
                            .arg(m_window->minimumSizeHint().width())
                            .arg(m_window->minimumSizeHint().height())));
    // Resized to that size, which must stick unless the layout forces the window larger.
    m_window->resize(window);
    QCoreApplication::processEvents();
    QCOMPARE(m_window->size(), window);
    QTableView *eggs = view(QStringLiteral("Eier"));
    // Whole rows in sight: viewport height divided by the default row height, rounded down.
    const int rowHeight = eggs->verticalHeader()->defaultSectionSize();
    QVERIFY2(eggs->viewport()->height() / rowHeight >= rows,
             qPrintable(QStringLiteral("%1 rows").arg(eggs->viewport()->height() / rowHeight)));
    // The egg just recorded is wholly in sight, and so is the entry row.
    typeEgg(QStringLiteral("61"), QStringLiteral("6"));
    QCoreApplication::processEvents();
    // The last row's rectangle, which must lie wholly inside the viewport after recording.
    const QRect last = eggs->visualRect(eggs->model()->index(eggs->model()->rowCount() - 1, 0));
    QVERIFY2(eggs->viewport()->rect().contains(last), qPrintable(QStringLiteral("row at %1..%2 of %3")
                                                                   .arg(last.top())
                                                                   .arg(last.bottom())
                                                                   .arg(eggs->viewport()->height())));
    QLineEdit *height = named(QStringLiteral("Eiklarhöhe"));
    // The height field's rectangle in window coordinates must lie inside the window.
    const QRect entry(height->mapTo(m_window.get(), QPoint(0, 0)), height->size());
    QVERIFY(m_window->rect().contains(entry));
}

void TestSeriesWindow::layoutAndDatabaseAreRemembered()
{
    m_window->resize(1100, 700);
    QCoreApplication::processEvents();
    auto *splitter = m_window->findChild<QSplitter *>(QStringLiteral("Aufteilung"));
    // Three panes sized; sizes() is read back, since the splitter may adjust the asked values.
    splitter->setSizes({250, 600, 230});
    const QList<int> sizes = splitter->sizes();
    const QString second = m_dir->filePath(QStringLiteral("zweite.sqlite"));
    // Constructing the store alone creates the second file, as another program would.
    SeriesStore{second}; // made by another program
    {
        // A weight typed for a series of this file is not carried into the
        // other one: asked, and kept when the answer is no.
        ModalBoxes boxes;
        // A weight typed into this file's series before switching.
        QTest::keyClicks(named(QStringLiteral("Gewicht")), QStringLiteral("62"));
        // With a weight typed, the switch asks; the box is answered no, so the old file stays open
        // and the weight is kept.
        m_window->openDatabase(second);
        QCOMPARE(boxes.seen().size(), size_t(1));
        QCOMPARE(m_window->document().store().where(), path());
        QCOMPARE(named(QStringLiteral("Gewicht"))->text(), QStringLiteral("62"));
        // Cleared, so the second switch has nothing to ask about.
        named(QStringLiteral("Gewicht"))->clear();
    }
    m_window->openDatabase(second);
    QCOMPARE(m_window->document().store().where(), second);
    // The recent list, newest first: the second file, then the first.
    QCOMPARE(SeriesWindow::recentDatabases().value(0), second);
    QCOMPARE(SeriesWindow::recentDatabases().value(1), path());
    m_window->close();
    // A new window on the first file restores the splitter sizes and the window size saved on
    // close.
    SeriesWindow again(std::make_unique<SeriesStore>(path()));
    again.show();
    QCOMPARE(again.findChild<QSplitter *>(QStringLiteral("Aufteilung"))->sizes(), sizes);
    QCOMPARE(again.size(), QSize(1100, 700));

    // A file that cannot be opened leaves the open one.
    ModalBoxes boxes;
    // Opening a missing file throws EHaughError, keeps the open store and does not create the
    // file.
    QVERIFY_THROWS_EXCEPTION(EHaughError, again.openDatabase(m_dir->filePath(QStringLiteral("fehlt.sqlite"))));
    QCOMPARE(again.document().store().where(), path());
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("fehlt.sqlite"))));
}

void TestSeriesWindow::reportPrintsThroughThePrintDialog()
{
    // Without the variable set to "1", the test is skipped.
    if (qEnvironmentVariable("HAUGH_CUPS") != QStringLiteral("1"))
        QSKIP("needs the CUPS server that ./test starts");
    // Thirty eggs, weights 60 to 69 g and heights 4,5 to 9,5 mm, enough for a report of at least
    // two pages.
    for (int i = 0; i < 30; ++i)
        typeEgg(QStringLiteral("6%1").arg(i % 10), QStringLiteral("%1,5").arg(4 + i % 6));
    const QSet<QString> before = printedFiles();
    QString offered;
    QTimer poll;
    // Every 50 ms: if a print dialog is up, note the printer it offers and accept it.
    connect(&poll, &QTimer::timeout, this, [&offered] {
        auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        offered = dialog->printer()->printerName();
        dialog->accept();
    });
    poll.start(50);
    ModalBoxes boxes;
    // Cancelled in the dialog: nothing printed, and nothing said to be.
    PrintSystem cancelling = PrintSystem::platform();
    // A print system whose dialog always reports cancel; the status must stay empty.
    cancelling.runDialog = [](QPrinter &, QWidget *) { return false; };
    m_window->pagePrinter().setPrintSystem(cancelling);
    click(QStringLiteral("Bericht drucken…"));
    QVERIFY(status().isEmpty());
    // Back to the platform's print system, whose dialog the poll accepts.
    m_window->pagePrinter().setPrintSystem(PrintSystem::platform());
    click(QStringLiteral("Bericht drucken…"));
    poll.stop();
    QVERIFY(boxes.seen().empty());
    // The printer offered is the one named "PDF".
    QCOMPARE(offered, QStringLiteral("PDF"));
    // Files printed since the snapshot before: exactly one, of at least two pages.
    const QStringList printed = newPrintedFiles(before);
    QCOMPARE(printed.size(), 1);
    QVERIFY(pdfPageCount(printed.first()) >= 2);
    QVERIFY2(status().startsWith(QStringLiteral("Bericht gedruckt")), qPrintable(status()));
}

void TestSeriesWindow::chosenSeriesAreCompared()
{
    typeEgg(QStringLiteral("62,75"), QStringLiteral("7,5"));
    // A second series with one egg, so there are two to compare.
    m_window->document().importEggs(SeriesHead{QStringLiteral("Stall Nord"), QDate(2026, 3, 1), {}, {}, {}, {}, {}, {}, {}, {}, {}, {}},
                                    {EggRecord{0, 1, {}, QStringLiteral("60"), QStringLiteral("6"), {}, {}, {}}});
    QCoreApplication::processEvents();
    {
        // One series is no comparison: said, nothing asked.
        ModalBoxes boxes;
        // With only one series chosen, the window says more are needed and asks nothing.
        click(QStringLiteral("Vergleich als PDF…"));
        QCOMPARE(boxes.seen().size(), size_t(1));
        QVERIFY(boxes.seen()[0].text.contains(QStringLiteral("mehrere Messreihen")));
    }
    // Both series selected.
    view(QStringLiteral("Messreihen"))->selectAll();
    QCOMPARE(view(QStringLiteral("Messreihen"))->selectionModel()->selectedRows().size(), 2);
    // After 200 ms the file dialog is up; it is pointed at the test folder and accepted with its
    // proposed file name.
    QTimer::singleShot(200, this, [this] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->setDirectory(m_dir->path());
        QMetaObject::invokeMethod(dialog, "accept");
    });
    click(QStringLiteral("Vergleich als PDF…"));
    const QString pdf = m_dir->filePath(QStringLiteral("Vergleich.pdf"));
    // The status names Vergleich.pdf in the test folder, so the proposed name was used.
    QCOMPARE(status(), QStringLiteral("Gespeichert: ") + pdf);
    QCOMPARE(pdfPageCount(pdf), 1);
    // The PDF's text, read with pdftotext, must contain both series names.
    const QString text = runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY2(text.contains(QStringLiteral("Stall Nord")) && text.contains(m_window->document().store().head(m_window->currentSeries()).name),
             qPrintable(text));

    // Their statistics as one table, a row each, the older first.
    QTimer::singleShot(200, this, [this] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->setDirectory(m_dir->path());
        QMetaObject::invokeMethod(dialog, "accept");
    });
    click(QStringLiteral("Statistik exportieren…"));
    const QString csv = m_dir->filePath(QStringLiteral("Statistik.csv"));
    QCOMPARE(status(), QStringLiteral("Gespeichert: ") + csv);
    QFile table(csv);
    QVERIFY(table.open(QIODevice::ReadOnly));
    // One header line and a row for each of the two series.
    const QStringList rows = QString::fromUtf8(table.readAll()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(rows.size(), 3);
    // Stall Nord, the older series, comes first with its date in ISO form and its one valid egg.
    QVERIFY2(rows[1].startsWith(QStringLiteral("Stall Nord;2026-03-01;;;1;1;76,80;")), qPrintable(rows[1]));
    // The series from init, with its single egg of 62,75 g and 7,5 mm, HU 86,00 as in the entry
    // test.
    QVERIFY2(rows[2].contains(QStringLiteral(";1;1;86,00;0,00;86,00;86,00;1;0;0;100,00;0,00;0,00")), qPrintable(rows[2]));
}

void TestSeriesWindow::damagedFileShowsNothingOfIt()
{
    // Seven eggs, so the table and its index hold rows.
    for (int i = 0; i < 7; ++i)
        typeEgg(QStringLiteral("6%1").arg(i), QStringLiteral("7"));
    // The window is gone before the schema is edited, so no other connection holds the file.
    m_window.reset();
    // An index that no longer fits its table: reads answer with part of it.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("damage"));
        db.setDatabaseName(path());
        QVERIFY(db.open());
        QSqlQuery query(db);
        // writable_schema lets the index definition in sqlite_master be rewritten; the entries
        // stored for the index no longer fit its new column order.
        QVERIFY(query.exec(QStringLiteral("PRAGMA writable_schema=ON")));
        QVERIFY(query.exec(QStringLiteral("UPDATE sqlite_master SET sql = 'CREATE INDEX egg_by_series ON "
                                          "egg(position, series_id)' WHERE name = 'egg_by_series'")));
        db.close();
    }
    // removeDatabase comes after the block, once the QSqlDatabase object is destroyed; Qt warns
    // when a connection name is removed while still in use.
    QSqlDatabase::removeDatabase(QStringLiteral("damage"));

    // Opened in place of a sound one: refused, the sound one stays.
    const QString sound = m_dir->filePath(QStringLiteral("gesund.sqlite"));
    // A window on a sound file, created here.
    m_window = std::make_unique<SeriesWindow>(std::make_unique<SeriesStore>(sound));
    // Opening the damaged file is refused with EHaughError, and the sound file stays open.
    QVERIFY_THROWS_EXCEPTION(EHaughError, m_window->openDatabase(path()));
    QCOMPARE(m_window->document().store().where(), sound);

    // Opened as the program opens it: checked once the window stands, and
    // then nothing of it stays shown, nor can be reported.
    ModalBoxes boxes;
    // With Check::Meanwhile the window stands before the check ends, so the damage is awaited in
    // the status line.
    m_window = std::make_unique<SeriesWindow>(
        std::make_unique<SeriesStore>(path(), SeriesStore::Missing::Refuse, SeriesStore::Check::Meanwhile));
    m_window->show();
    QTRY_VERIFY_WITH_TIMEOUT(status().contains(QStringLiteral("beschädigt")), 5000);
    // Neither table shows anything of the damaged file, and entry is disabled; one box was shown.
    QCOMPARE(view(QStringLiteral("Messreihen"))->model()->rowCount(), 0);
    QCOMPARE(view(QStringLiteral("Eier"))->model()->rowCount(), 0);
    QVERIFY(!named(QStringLiteral("Gewicht"))->isEnabled());
    QCOMPARE(boxes.seen().size(), size_t(1));
}

void TestSeriesWindow::serverGoneKeepsTheEggTypedAndStoresItOnce()
{
    // An empty string means the server started; any other text is the failure.
    const QString failure = StoreEngines::startServer();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // The guard stops the server however the test returns, even after a failed check.
    const auto stopServer = qScopeGuard([] { StoreEngines::stopServer(); });
    // The running server, stopped and started again below.
    PostgresServer &server = *StoreEngines::server();
    // A new PostgreSQL database for this test.
    const QString location = StoreEngines::freshDatabase(QStringLiteral("postgresql"), *m_dir);
    // Missing::Create: the store sets up the empty database on first open.
    m_window = std::make_unique<SeriesWindow>(
        std::make_unique<SeriesStore>(location, SeriesStore::Missing::Create, SeriesStore::Check::Meanwhile));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    click(QStringLiteral("Neue Messreihe"));
    const qint64 series = m_window->currentSeries();
    named(QStringLiteral("Gewicht"))->setFocus();
    // The first egg is stored while the server runs.
    typeEgg(QStringLiteral("60"), QStringLiteral("6"));

    // The server goes away under the open connection.
    server.stop();
    ModalBoxes boxes;
    // Recorded before the regular look has seen it gone: the first failure
    // of the cut connection goes to the status line, in our words, too.
    typeEgg(QStringLiteral("61"), QStringLiteral("7"));
    QVERIFY(boxes.seen().empty());
    // The message must read as a server gone, not as a login failure.
    QVERIFY2(serverGoneSaid(status()), qPrintable(status()));
    // Ctrl+A and Delete empty both fields by keyboard, so the next typeEgg types into empty
    // fields.
    QTest::keyClick(named(QStringLiteral("Gewicht")), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(named(QStringLiteral("Gewicht")), Qt::Key_Delete);
    QTest::keyClick(named(QStringLiteral("Eiklarhöhe")), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(named(QStringLiteral("Eiklarhöhe")), Qt::Key_Delete);
    named(QStringLiteral("Gewicht"))->setFocus();
    // The status line says it, once; the egg stays typed however often it is sent.
    QTRY_VERIFY_WITH_TIMEOUT(status().startsWith(QStringLiteral("Datenbank nicht erreichbar")), 10000);
    // A stopped server, not a failed login, in any language of the desktop.
    QVERIFY2(serverGoneSaid(status()), qPrintable(status()));
    // Typed again and sent four times in all while the server is down; each send fails and keeps
    // the values.
    typeEgg(QStringLiteral("61"), QStringLiteral("7"));
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(named(QStringLiteral("Eiklarhöhe")), Qt::Key_Return);
    QVERIFY(boxes.seen().empty());
    QCOMPARE(named(QStringLiteral("Gewicht"))->text(), QStringLiteral("61"));
    QCOMPARE(named(QStringLiteral("Eiklarhöhe"))->text(), QStringLiteral("7"));

    // The server starts again; on failure its error text is the message.
    QVERIFY2(server.start(), qPrintable(server.error()));
    // The window's own look notices the server back and says so.
    QTRY_COMPARE_WITH_TIMEOUT(status(), QStringLiteral("Datenbank wieder erreichbar"), 10000);
    // One Enter now records the kept egg and empties the row.
    QTest::keyClick(named(QStringLiteral("Eiklarhöhe")), Qt::Key_Return);
    QVERIFY(named(QStringLiteral("Gewicht"))->text().isEmpty());
    QStringList weights;
    for (const EggRecord &egg : m_window->document().store().eggs(series))
        weights << egg.weight;
    // Only 60 and 61: none of the failed sends left a copy in the database.
    QCOMPARE(weights, (QStringList{"60", "61"}));
    m_window.reset(); // before the server goes
}

HAUGH_TEST_MAIN(TestSeriesWindow)
#include "tst_serieswindow.moc"

