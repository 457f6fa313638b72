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
#include <QTemporaryDir>

class TestSeriesWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void enterRecordsEggsAsTyped();
    void undoAndRedoFromTheKeyboard();
    void refusedWriteKeepsTheTypedValues();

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
    QCOMPARE(statistic(QStringLiteral("Anzahl")), QStringLiteral("2"));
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
    QCOMPARE(statistic(QStringLiteral("Anzahl")), QStringLiteral("1"));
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

HAUGH_TEST_MAIN(TestSeriesWindow)
#include "tst_serieswindow.moc"
