/*
 * Tests the application shell's behaviour around the windows. Guarded turns a callable into a
 * handler that catches whatever it throws, shows exactly one critical box and lets the caller go
 * on. WindowActivation is driven by emitting focusWindowChanged by hand, so each row is one focus
 * move onto the watched window. Other tests check the decimal separator against the environment
 * locale and its reload on a LocaleChange event, Qt's German dialog texts, and which font families
 * common names resolve to. Message boxes are read back through seen() of a ModalBoxes that lives
 * during the call.
 */
#include "ErrorHandler.h"
#include "HaughError.h"
#include "HaughTestMain.h"
#include "ModalBoxes.h"
#include "WindowActivation.h"
#include "Unit1.h"
#include "numbers/DecimalText.h"

#include <QDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>

#include <stdexcept>

class TestShell : public QObject {
    Q_OBJECT
private slots:
    void guardedHandlerShowsFailureAndReturns_data();
    void guardedHandlerShowsFailureAndReturns();
    void activationIsFocusFromAnotherWindow_data();
    void activationIsFocusFromAnotherWindow();
    void separatorFollowsEnvironmentLocale();
    void localeChangeReloadsSeparator();
    void standardDialogsSpeakGerman();
    void fontNamesResolveToMetricCompatibleFaces_data();
    void fontNamesResolveToMetricCompatibleFaces();
};

// kind chooses what the guarded lambda throws: 0 the program's own error, 1 a std::exception, 2 a
// plain int. Row 1 expects the what() text with a full stop added, as in "kaputt" shown as
// "kaputt.".
void TestShell::guardedHandlerShowsFailureAndReturns_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("shown");
    QTest::newRow("own failure") << 0 << "Division durch Null.";
    QTest::newRow("standard exception") << 1 << "kaputt.";
    QTest::newRow("anything else") << 2 << "Unbekannter Fehler.";
}

void TestShell::guardedHandlerShowsFailureAndReturns()
{
    QFETCH(int, kind);
    QFETCH(QString, shown);

    bool after = false;
    ModalBoxes boxes;
    // Guarded only wraps the lambda; nothing is thrown until handler() is called.
    auto handler = Guarded([kind] {
        if (kind == 0)
            throw EHaughError::divByZero();
        if (kind == 1)
            throw std::runtime_error("kaputt");
        throw 42;
    });
    // If the exception escaped here, the test would end before after is set, so QVERIFY(after)
    // proves the handler swallowed it.
    handler();
    after = true; // the program goes on after the box

    QVERIFY(after);
    // One box per failure, with the application's title, the critical icon and a single button,
    // whatever was thrown.
    QCOMPARE(boxes.seen().size(), size_t(1));
    QCOMPARE(boxes.seen()[0].text, shown);
    QCOMPARE(boxes.seen()[0].title, HaughApplication::title());
    QCOMPARE(boxes.seen()[0].icon, QMessageBox::Critical);
    QCOMPARE(boxes.seen()[0].buttonCount, 1);
}

void TestShell::activationIsFocusFromAnotherWindow_data()
{
    // Only "window", focus coming from another plain top-level widget of the program, counts as an
    // activation. Focus from a dialog, from outside (null) or from the window itself does not.
    QTest::addColumn<QString>("before"); // where the focus comes from
    QTest::addColumn<bool>("activation");
    QTest::newRow("another window") << "window" << true;
    QTest::newRow("a dialog of the program") << "dialog" << false;
    QTest::newRow("another program") << "none" << false;
    QTest::newRow("the window itself") << "itself" << false;
}

void TestShell::activationIsFocusFromAnotherWindow()
{
    QFETCH(QString, before);
    QFETCH(bool, activation);

    QWidget window;
    QWidget other;
    QDialog dialog;
    // winId() gives each widget a native window now; without it windowHandle() returns null, and
    // the "window", "dialog" and "itself" rows would all look like focus from outside.
    for (QWidget *w : {&window, &other, static_cast<QWidget *>(&dialog)})
        w->winId(); // each gets its platform window
    int activations = 0;
    const WindowActivation watched(&window, [&activations] { ++activations; });

    // The focus changes as the platform reports them.
    QWindow *from = before == QStringLiteral("window")   ? other.windowHandle()
                    : before == QStringLiteral("dialog") ? dialog.windowHandle()
                    : before == QStringLiteral("itself") ? window.windowHandle()
                                                         : nullptr;
    // Two emits make one transition: first the previous focus window, then the watched window.
    emit qApp->focusWindowChanged(from);
    emit qApp->focusWindowChanged(window.windowHandle());
    QCOMPARE(activations, activation ? 1 : 0);
}

void TestShell::separatorFollowsEnvironmentLocale()
{
    // ctest runs this test once with a comma and once with a point locale.
    const bool german = qEnvironmentVariable("LC_ALL").startsWith(QStringLiteral("de"));
    const QString separator = german ? QStringLiteral(",") : QStringLiteral(".");
    // DecimalChar() must already match LC_ALL before any window is created.
    QCOMPARE(DecimalChar(), separator);

    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // Leaving Edit1 with Tab makes the form rewrite its text with two decimals and refresh Label1,
    // both with the locale's separator.
    QTest::keyClick(form.findChild<QLineEdit *>("Edit1"), Qt::Key_Tab);
    QCOMPARE(form.findChild<QLineEdit *>("Edit1")->text(), "65" + separator + "00");
    QCOMPARE(form.findChild<QLabel *>("Label1")->text(), "HU = 85" + separator + "30");
}

void TestShell::localeChangeReloadsSeparator()
{
    const QString loaded = DecimalChar();
    // "x" is set by hand so that the LocaleChange event can be seen to replace it. sendEvent is
    // synchronous, so the compare can follow at once.
    SetDecimalSymbol(QStringLiteral("x"));
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(qApp, &change);
    QCOMPARE(DecimalChar(), loaded);
}

void TestShell::standardDialogsSpeakGerman()
{
    // Looking up Qt's own "QPlatformTheme" context checks that Qt's translations are installed,
    // not only the program's.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
}

void TestShell::fontNamesResolveToMetricCompatibleFaces_data()
{
    QTest::addColumn<QString>("requested");
    QTest::addColumn<QString>("resolved");
    QTest::newRow("Times New Roman") << "Times New Roman" << "Liberation Serif";
    QTest::newRow("Arial Narrow") << "Arial Narrow" << "Liberation Sans Narrow";
    QTest::newRow("MS Sans Serif") << "MS Sans Serif" << "Liberation Sans";
}

void TestShell::fontNamesResolveToMetricCompatibleFaces()
{
    QFETCH(QString, requested);
    QFETCH(QString, resolved);
    // QFontInfo reports the family actually matched, so this checks the substitution and not the
    // requested name.
    QCOMPARE(QFontInfo(QFont(requested)).family(), resolved);
}

HAUGH_TEST_MAIN(TestShell)
#include "tst_shell.moc"
