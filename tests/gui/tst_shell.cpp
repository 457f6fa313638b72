#include "ApplicationTitle.h"
#include "ErrorHandler.h"
#include "HaughError.h"
#include "HaughTestMain.h"
#include "ModalBoxes.h"
#include "ShowMode.h"
#include "Unit1.h"
#include "numbers/DecimalText.h"

#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>

#include <stdexcept>

class TestShell : public QObject {
    Q_OBJECT
private slots:
    void titleFromProgramFile_data();
    void titleFromProgramFile();
    void errorTextEndsWithFullStop_data();
    void errorTextEndsWithFullStop();
    void guardedHandlerShowsFailureAndReturns_data();
    void guardedHandlerShowsFailureAndReturns();
    void separatorFollowsEnvironmentLocale();
    void localeChangeReloadsSeparator();
    void standardDialogsSpeakGerman();
    void fontNamesResolveToMetricCompatibleFaces_data();
    void fontNamesResolveToMetricCompatibleFaces();
    void showModeFromLauncher_data();
    void showModeFromLauncher();
};

void TestShell::titleFromProgramFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");

    QTest::newRow("cut at first full stop") << "TOOL.V2.EXE" << "Tool";
    QTest::newRow("directory dropped") << "/usr/bin/Haugh" << "Haugh";
    QTest::newRow("first letter kept as it is") << "/opt/haugh" << "haugh";
    QTest::newRow("rest lowered") << "/opt/HAUGH.bin" << "Haugh";
    QTest::newRow("umlaut lowered") << "EIKLARHÖHE" << "Eiklarhöhe";
    QTest::newRow("only an extension") << "/tmp/.hidden" << "";
}

void TestShell::titleFromProgramFile()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(ApplicationTitleFromPath(path), title);
}

void TestShell::errorTextEndsWithFullStop_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");

    QTest::newRow("letter") << "Division durch Null" << "Division durch Null.";
    QTest::newRow("digit") << "Fehler 1" << "Fehler 1.";
    QTest::newRow("slash, just above the full stop") << "a/" << "a/.";
    QTest::newRow("full stop") << "Fertig." << "Fertig.";
    QTest::newRow("exclamation mark") << "Halt!" << "Halt!";
    QTest::newRow("bracket") << "(x)" << "(x)";
    QTest::newRow("hyphen") << "x-" << "x-";
    QTest::newRow("blank") << "x " << "x ";
    QTest::newRow("empty") << "" << "";
}

void TestShell::errorTextEndsWithFullStop()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(ErrorBoxText(message), shown);
}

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
    auto handler = Guarded([kind] {
        if (kind == 0)
            throw EHaughError::divByZero();
        if (kind == 1)
            throw std::runtime_error("kaputt");
        throw 42;
    });
    handler();
    after = true; // the program goes on after the box

    QVERIFY(after);
    QCOMPARE(boxes.seen().size(), size_t(1));
    QCOMPARE(boxes.seen()[0].text, shown);
    QCOMPARE(boxes.seen()[0].title, HaughApplication::title());
    QCOMPARE(boxes.seen()[0].icon, QMessageBox::Critical);
    QCOMPARE(boxes.seen()[0].buttonCount, 1);
}

void TestShell::separatorFollowsEnvironmentLocale()
{
    // ctest runs this test once with a comma and once with a point locale.
    const bool german = qEnvironmentVariable("LC_ALL").startsWith(QStringLiteral("de"));
    const QString separator = german ? QStringLiteral(",") : QStringLiteral(".");
    QCOMPARE(DecimalChar(), separator);

    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(form.findChild<QLineEdit *>("Edit1"), Qt::Key_Tab);
    QCOMPARE(form.findChild<QLineEdit *>("Edit1")->text(), "65" + separator + "00");
    QCOMPARE(form.findChild<QLabel *>("Label1")->text(), "HU = 85" + separator + "30");
}

void TestShell::localeChangeReloadsSeparator()
{
    const QString loaded = DecimalChar();
    SetDecimalSymbol(QStringLiteral("x"));
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(qApp, &change);
    QCOMPARE(DecimalChar(), loaded);
}

void TestShell::standardDialogsSpeakGerman()
{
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
    QCOMPARE(QFontInfo(QFont(requested)).family(), resolved);
}

void TestShell::showModeFromLauncher_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("mode");
    QTest::newRow("plain start") << QStringList{"Haugh"} << int(ShowMode::Normal);
    QTest::newRow("minimised") << QStringList{"Haugh", "-iconic"} << int(ShowMode::Minimized);
    QTest::newRow("maximised") << QStringList{"Haugh", "-maximized"} << int(ShowMode::Maximized);
    QTest::newRow("other arguments ignored") << QStringList{"Haugh", "65"} << int(ShowMode::Normal);
}

void TestShell::showModeFromLauncher()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, mode);
    QCOMPARE(int(RequestedShowMode(arguments)), mode);
}

HAUGH_TEST_MAIN(TestShell)
#include "tst_shell.moc"
