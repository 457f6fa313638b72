/*
 * Drives the calculator window through Qt Test with real key, mouse and focus events. init builds
 * fresh ProgramWindows for every test function and shows form1, and cleanup destroys them, so no
 * field text or focus carries over between tests. Tests type into Edit1 and Edit2 and read the
 * result caption in Label1. Message boxes raised by failing evaluations are recorded by a
 * ModalBoxes object created just before the event under test. setQuietly lets a test stage both
 * fields without running the change handler, so only the event being tested evaluates.
 */
#include "HaughTestMain.h"
#include "ModalBoxes.h"
#include "Windows.h"
#include "numbers/DecimalText.h"

#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

#include <memory>

// Each slot runs between init and cleanup on a newly built form whose focus starts in Edit1.
class TestCalculatorWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void startsWithDesignTextsAndNoResult();
    void showsCaptionForTypedTexts_data();
    void showsCaptionForTypedTexts();
    void normalizesBothFieldsOnLeaving_data();
    void normalizesBothFieldsOnLeaving();
    void tabMovesBetweenFieldsOnly();
    void clickIntoFieldPlacesCursor();
    void buttonClickRunsFieldExitFirst();
    void leavingFailingFieldsShowsOneBoxPerEvaluation();
    void typingThroughEggsWithoutHuLosesNoKeystroke();
    void sameTextRaisesNoChange();
    void overlongDigitsShowOverflow();
    void exitButtonAndCloseBoxEndEventLoop_data();
    void exitButtonAndCloseBoxEndEventLoop();
    void layoutMatchesDesign();

private:
    // Looks widgets up by object name on every call, so each lookup finds the current form built
    // in init.
    QLineEdit *edit(const char *name) const { return m_form->findChild<QLineEdit *>(name); }
    QLabel *label(const char *name) const { return m_form->findChild<QLabel *>(name); }
    QPushButton *button(const char *name) const { return m_form->findChild<QPushButton *>(name); }
    // The blocker stops the change signal, so no evaluation runs and no box appears while a test
    // prepares a field.
    void setQuietly(QLineEdit *field, const QString &text)
    {
        const QSignalBlocker blocker(field);
        field->setText(text);
    }

    // m_windows owns every window, and m_form only points into it.
    std::unique_ptr<ProgramWindows> m_windows;
    TForm1 *m_form = nullptr;
};

// The decimal comma is set before the windows are built, so texts such as "65,0" read as the
// expected values. Waiting for activation makes sure Edit1 has focus before any key is sent.
void TestCalculatorWindow::init()
{
    SetDecimalSymbol(QStringLiteral(","));
    m_windows = std::make_unique<ProgramWindows>();
    m_form = m_windows->form1.get();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form));
}

void TestCalculatorWindow::cleanup()
{
    // Cleared before the reset, so the pointer never outlives the form it points to.
    m_form = nullptr;
    m_windows.reset();
}

void TestCalculatorWindow::startsWithDesignTextsAndNoResult()
{
    QCOMPARE(edit("Edit1")->text(), QStringLiteral("65,0"));
    QCOMPARE(edit("Edit2")->text(), QStringLiteral("7,5"));
    QCOMPARE(label("Label1")->text(), QStringLiteral("HU = "));

    // The first focus selects the whole text, so typing replaces it.
    QCOMPARE(QApplication::focusWidget(), edit("Edit1"));
    // Focus that arrives at startup selects the whole text, so the next key replaces it.
    QCOMPARE(edit("Edit1")->selectedText(), QStringLiteral("65,0"));
    QTest::keyClicks(edit("Edit1"), QStringLiteral("6"));
    QCOMPARE(edit("Edit1")->text(), QStringLiteral("6"));
    // A weight of 6 with the design height gives no HU. Typing 5 next gives 65 and the design
    // result 85,30.
    QCOMPARE(label("Label1")->text(), QStringLiteral("ungültig"));
    QTest::keyClicks(edit("Edit1"), QStringLiteral("5"));
    QCOMPARE(label("Label1")->text(), QStringLiteral("HU = 85,30"));
}

void TestCalculatorWindow::showsCaptionForTypedTexts_data()
{
    QTest::addColumn<QString>("weight");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("caption"); // empty: a failure, caption unchanged
    QTest::addColumn<QString>("failure");

    // The rules themselves are tested in the core; these rows show the wiring.
    QTest::newRow("design values") << "65,0" << "7,5" << "HU = 85,30" << "";
    // With 75 and 2,05 the HU falls just below 10, and the caption reads "ungültig".
    QTest::newRow("HU just below 10") << "75" << "2,05" << "ungültig" << "";
    // The letter is dropped and the point is taken as the decimal mark, so these texts give the
    // same result as the design values.
    QTest::newRow("letter dropped, point accepted") << "6a5" << "7.5" << "HU = 85,30" << "";
    QTest::newRow("80 g, 1 mm: no HU") << "80" << "1" << "ungültig" << "";
}

void TestCalculatorWindow::showsCaptionForTypedTexts()
{
    QFETCH(QString, weight);
    QFETCH(QString, height);
    QFETCH(QString, caption);
    QFETCH(QString, failure);

    // Edit1 is staged as "#" so that setting the weight is always a real change and raises exactly
    // one evaluation. "vorher" shows whether the caption was rewritten.
    setQuietly(edit("Edit1"), QStringLiteral("#"));
    setQuietly(edit("Edit2"), height);
    label("Label1")->setText(QStringLiteral("vorher"));

    // Only the boxes shown after this point are checked below.
    ModalBoxes boxes;
    edit("Edit1")->setText(weight); // a text set by the program raises the change event too

    if (failure.isEmpty()) {
        QCOMPARE(label("Label1")->text(), caption);
        QVERIFY(boxes.seen().empty());
    } else {
        QCOMPARE(label("Label1")->text(), QStringLiteral("vorher"));
        QCOMPARE(boxes.seen().size(), size_t(1));
        QCOMPARE(boxes.seen()[0].text, failure);
        QCOMPARE(boxes.seen()[0].title, HaughApplication::title());
        QCOMPARE(boxes.seen()[0].icon, QMessageBox::Critical);
        QCOMPARE(boxes.seen()[0].buttonCount, 1);
        QCOMPARE(edit("Edit1")->text(), weight); // the typed text stays
    }
}

void TestCalculatorWindow::normalizesBothFieldsOnLeaving_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("normalized");
    QTest::addColumn<QString>("caption");

    QTest::newRow("65,0") << "65,0" << "65,00" << "HU = 85,30";
    QTest::newRow("empty") << "" << "0,00" << "ungültig";
    QTest::newRow("letter dropped") << "6a5" << "65,00" << "HU = 85,30";
    // Leaving the field rounds to two decimals. For example, 62,47 becomes 62,50, and the caption
    // then comes from the rounded value.
    QTest::newRow("three digits kept") << "62,47" << "62,50" << "HU = 86,00";
    // Rounding can change the verdict: 29,99 becomes 30,00 and turns valid, while 99,99 becomes
    // 100,00 and turns invalid.
    QTest::newRow("29,99 becomes valid") << "29,99" << "30,00" << "HU = 96,00";
    QTest::newRow("99,99 becomes invalid") << "99,99" << "100,00" << "ungültig";
}

void TestCalculatorWindow::normalizesBothFieldsOnLeaving()
{
    QFETCH(QString, typed);
    QFETCH(QString, normalized);
    QFETCH(QString, caption);

    edit("Edit1")->setText(typed);
    // Tab leaves Edit1, and that exit rewrites both fields. This is why Edit2 also changes from
    // "7,5" to "7,50".
    QTest::keyClick(edit("Edit1"), Qt::Key_Tab);

    QCOMPARE(QApplication::focusWidget(), edit("Edit2"));
    QCOMPARE(edit("Edit1")->text(), normalized);
    QCOMPARE(edit("Edit2")->text(), QStringLiteral("7,50"));
    QCOMPARE(label("Label1")->text(), caption);
}

void TestCalculatorWindow::tabMovesBetweenFieldsOnly()
{
    // Edit2 is staged without an evaluation. Leaving Edit1 then rounds Edit2 from 7,456 to 7,46,
    // and focus enters Edit2 with that text selected.
    setQuietly(edit("Edit2"), QStringLiteral("7,456"));
    QTest::keyClick(edit("Edit1"), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), edit("Edit2"));
    QCOMPARE(edit("Edit2")->text(), QStringLiteral("7,46"));
    QCOMPARE(edit("Edit2")->selectedText(), QStringLiteral("7,46"));

    // 12,01 gives no HU. Leaving the field rounds it to 12,00, which gives HU 107,00, so the
    // caption is computed again after rounding.
    edit("Edit2")->setText(QStringLiteral("12,01"));
    QCOMPARE(label("Label1")->text(), QStringLiteral("ungültig"));
    QTest::keyClick(edit("Edit2"), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), edit("Edit1"));
    QCOMPARE(edit("Edit2")->text(), QStringLiteral("12,00"));
    QCOMPARE(label("Label1")->text(), QStringLiteral("HU = 107,00"));

    // Backtab from either field never stops on a button, because both buttons take focus by click
    // only.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QVERIFY(QApplication::focusWidget() == edit("Edit1") ||
                QApplication::focusWidget() == edit("Edit2"));
    }
}

void TestCalculatorWindow::clickIntoFieldPlacesCursor()
{
    // A click places the cursor without selecting text, unlike focus that arrives by Tab.
    QTest::mouseClick(edit("Edit2"), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), edit("Edit2"));
    QVERIFY(edit("Edit2")->selectedText().isEmpty());
    QCOMPARE(edit("Edit1")->text(), QStringLiteral("65,00")); // leaving by click normalises
}

void TestCalculatorWindow::buttonClickRunsFieldExitFirst()
{
    // Clicking the button moves focus to it, so Edit1's exit rounds 62,47 to 62,50 before the
    // button acts. The caption matches the table row for 62,47.
    edit("Edit1")->setText(QStringLiteral("62,47"));
    QTest::mouseClick(button("Button3"), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), button("Button3"));
    QCOMPARE(edit("Edit1")->text(), QStringLiteral("62,50"));
    QCOMPARE(edit("Edit2")->text(), QStringLiteral("7,50"));
    QCOMPARE(label("Label1")->text(), QStringLiteral("HU = 86,00"));
}

void TestCalculatorWindow::leavingFailingFieldsShowsOneBoxPerEvaluation()
{
    setQuietly(edit("Edit1"), QStringLiteral("80"));
    // 4933 nines in Edit2 make every evaluation fail with an overflow, as
    // overlongDigitsShowOverflow shows for Edit1.
    setQuietly(edit("Edit2"), QString(4933, u'9'));
    label("Label1")->setText(QStringLiteral("vorher"));

    ModalBoxes boxes;
    QTest::keyClick(edit("Edit1"), Qt::Key_Tab);

    // Rewriting Edit1 raises its change event, whose evaluation fails on
    // Edit2; then rewriting Edit2 fails and ends the exit event.
    QCOMPARE(boxes.seen().size(), size_t(2));
    for (const SeenBox &box : boxes.seen())
        QCOMPARE(box.text, QStringLiteral("Gleitkommaüberlauf."));
    // Edit1 is rewritten, but Edit2 keeps its digits and the caption keeps its staged text.
    QCOMPARE(edit("Edit1")->text(), QStringLiteral("80,00"));
    QCOMPARE(edit("Edit2")->text(), QString(4933, u'9'));
    QCOMPARE(label("Label1")->text(), QStringLiteral("vorher"));
}

void TestCalculatorWindow::typingThroughEggsWithoutHuLosesNoKeystroke()
{
    // Focus moves first, because leaving Edit1 rewrites both fields and would undo the texts
    // staged next.
    edit("Edit2")->setFocus(); // leaving Edit1 first rewrites both fields
    setQuietly(edit("Edit1"), QStringLiteral("85"));
    setQuietly(edit("Edit2"), QString());

    ModalBoxes boxes;
    // The intermediate text "1" gives no HU but raises no box. The following 0 still arrives,
    // giving 10 and HU 94,50.
    QTest::keyClick(edit("Edit2"), Qt::Key_1);
    QCOMPARE(label("Label1")->text(), QStringLiteral("ungültig")); // 85 g, 1 mm has no HU
    QTest::keyClick(edit("Edit2"), Qt::Key_0);
    QVERIFY(boxes.seen().empty());
    QCOMPARE(edit("Edit2")->text(), QStringLiteral("10"));
    QCOMPARE(label("Label1")->text(), QStringLiteral("HU = 94,50"));
}

void TestCalculatorWindow::sameTextRaisesNoChange()
{
    label("Label1")->setText(QStringLiteral("vorher"));
    // Setting the text a field already has must not run an evaluation, so the caption keeps its
    // staged text.
    edit("Edit1")->setText(edit("Edit1")->text());
    QCOMPARE(label("Label1")->text(), QStringLiteral("vorher"));
}

void TestCalculatorWindow::overlongDigitsShowOverflow()
{
    label("Label1")->setText(QStringLiteral("vorher"));
    ModalBoxes boxes;
    // 4933 nines overflow and show one box while the caption stays. 4932 nines still parse and
    // give "ungültig", so the limit lies between the two.
    edit("Edit1")->setText(QString(4933, u'9'));
    QCOMPARE(boxes.seen().size(), size_t(1));
    QCOMPARE(boxes.seen()[0].text, QStringLiteral("Gleitkommaüberlauf."));
    QCOMPARE(label("Label1")->text(), QStringLiteral("vorher"));

    edit("Edit1")->setText(QString(4932, u'9'));
    QCOMPARE(label("Label1")->text(), QStringLiteral("ungültig"));
}

void TestCalculatorWindow::exitButtonAndCloseBoxEndEventLoop_data()
{
    QTest::addColumn<bool>("byButton");
    QTest::newRow("Exit button") << true;
    QTest::newRow("close box") << false;
}

void TestCalculatorWindow::exitButtonAndCloseBoxEndEventLoop()
{
    QFETCH(bool, byButton);
    // The action is queued with a zero delay, so it runs only once exec below has started the
    // event loop.
    QTimer::singleShot(0, m_form, [this, byButton] {
        if (byButton)
            QTest::mouseClick(button("Button1"), Qt::LeftButton);
        else
            m_form->close();
    });
    // If the loop is not ended, the watchdog ends it with 1 after ten seconds, and the QCOMPARE on
    // exec then fails.
    QTimer watchdog; // a failure here must not hang the suite
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, qApp, [] { QApplication::exit(1); });
    watchdog.start(10000);
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!m_form->isVisible());
}

void TestCalculatorWindow::layoutMatchesDesign()
{
    // Minimum and maximum size are equal, so the window cannot be resized. It offers only a close
    // box.
    QCOMPARE(m_form->size(), QSize(682, 325));
    QCOMPARE(m_form->minimumSize(), m_form->maximumSize());
    const Qt::WindowFlags flags = m_form->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));

    // Buddies let each label's mnemonic move focus to its field.
    QCOMPARE(label("Label2")->buddy(), edit("Edit1"));
    QCOMPARE(label("Label3")->buddy(), edit("Edit2"));
    QVERIFY(label("Label1")->accessibleName().isEmpty());
    QCOMPARE(button("Button1")->focusPolicy(), Qt::ClickFocus);
    QCOMPARE(button("Button3")->focusPolicy(), Qt::ClickFocus);

    // Design font heights are character heights in pixels at 96 dpi.
    QCOMPARE(QFontInfo(label("Label2")->font()).pixelSize(), 24);
    QCOMPARE(QFontInfo(label("Label6")->font()).family(), QStringLiteral("Liberation Serif"));
    QCOMPARE(QFontInfo(label("Label6")->font()).pixelSize(), 60);
    QCOMPARE(QFontInfo(label("Label13")->font()).pixelSize(), 11);

    // Labels size themselves to their text, keeping left and top.
    QLabel *result = label("Label1");
    // Setting Edit1 rewrites the caption. The label must keep its position and grow to fit the new
    // text.
    const QPoint topLeft = result->pos();
    edit("Edit1")->setText(QStringLiteral("65"));
    QCOMPARE(result->pos(), topLeft);
    QVERIFY(result->width() >= result->fontMetrics().horizontalAdvance(result->text()));
}

// The test class is declared in this .cpp, so its moc output is included right after.
HAUGH_TEST_MAIN(TestCalculatorWindow)
#include "tst_calculatorwindow.moc"
