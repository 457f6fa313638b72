// The rules of the program that need no window: the result caption for two
// field texts, the text a failure is shown with, the application title and
// the start-up show request.

#include "program/ApplicationTitle.h"
#include "CalculatorRules.h"
#include "HaughError.h"
#include "program/ShowMode.h"
#include "numbers/DecimalText.h"

#include <QTest>

class TestRules : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void captionForTypedTexts_data();
    void captionForTypedTexts();
    void titleFromProgramFile_data();
    void titleFromProgramFile();
    void errorTextEndsWithFullStop_data();
    void errorTextEndsWithFullStop();
    void showModeFromLauncher_data();
    void showModeFromLauncher();
};

// The comma is set once as the decimal symbol for all rows, so captions show it and typed texts
// are read with it.
void TestRules::initTestCase()
{
    SetDecimalSymbol(QStringLiteral(","));
}

void TestRules::captionForTypedTexts_data()
{
    QTest::addColumn<QString>("weight");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("caption"); // empty: a failure, caption unchanged
    QTest::addColumn<QString>("failure");

    // The caption rounds HU to three significant digits, then shows two decimals: 85,33… becomes
    // 85,30, and 113,4… in a later row becomes 113,00.
    QTest::newRow("design values") << "65,0" << "7,5" << "HU = 85,30" << "";
    // 76,839… rounds to 76,8 and is shown as 76,80.
    QTest::newRow("60 g, 6 mm") << "60" << "6" << "HU = 76,80" << "";
    QTest::newRow("45 g, 2,5 mm") << "45" << "2,5" << "HU = 49,80" << "";
    QTest::newRow("lowest weight and height") << "30" << "1" << "HU = 41,80" << "";
    QTest::newRow("above 100") << "30" << "12" << "HU = 113,00" << "";
    QTest::newRow("65 g, 12 mm") << "65" << "12" << "HU = 107,00" << "";
    QTest::newRow("just below 100 g") << "99,99" << "12" << "HU = 101,00" << "";
    QTest::newRow("HU just above 10") << "75" << "2,06" << "HU = 10,10" << "";
    // An HU below 10 is ungültig even though the formula gives a value, here 9,73…; the 10,0755…
    // of the row above is shown as 10,10.
    QTest::newRow("HU just below 10") << "75" << "2,05" << "ungültig" << "";
    QTest::newRow("negative HU") << "85" << "1,2" << "ungültig" << "";
    // The caption accepts weights from 30 g up to below 100 g and heights from 1 mm to 12 mm
    // inclusive; 29,99 g, 100 g, 0,99 mm and 12,01 mm fall outside.
    QTest::newRow("weight below 30") << "29,99" << "7,5" << "ungültig" << "";
    QTest::newRow("weight 100") << "100" << "7,5" << "ungültig" << "";
    QTest::newRow("height below 1") << "65" << "0,99" << "ungültig" << "";
    QTest::newRow("height above 12") << "65" << "12,01" << "ungültig" << "";
    QTest::newRow("empty weight") << "" << "7,5" << "ungültig" << "";
    // A letter is dropped and a point is read like the comma: 6a5 gives 65, and 7.5 gives 7,5.
    QTest::newRow("letter dropped, point accepted") << "6a5" << "7.5" << "HU = 85,30" << "";
    QTest::newRow("minus dropped") << "-65" << "7,5" << "HU = 85,30" << "";
    // In-range inputs whose logarithm has no value also show ungültig rather than raising a
    // failure.
    QTest::newRow("80 g, 1 mm: no HU") << "80" << "1" << "ungültig" << "";
    QTest::newRow("90 g, 1,2 mm: no HU") << "90" << "1,2" << "ungültig" << "";
}

void TestRules::captionForTypedTexts()
{
    QFETCH(QString, weight);
    QFETCH(QString, height);
    QFETCH(QString, caption);
    QFETCH(QString, failure);

    // No row expects a failure text, so an EHaughError from any row fails the row unless its shown
    // text is empty.
    try {
        QCOMPARE(ResultCaption(weight, height), caption);
        QVERIFY(failure.isEmpty());
    } catch (const EHaughError &raised) {
        QCOMPARE(ErrorBoxText(raised.message()), failure);
    }
}

void TestRules::titleFromProgramFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");

    // The title is the file name without its directory, cut at the first full stop, with the first
    // letter kept as typed and the rest lowered; a name that starts with a full stop leaves
    // nothing.
    QTest::newRow("cut at first full stop") << "TOOL.V2.EXE" << "Tool";
    QTest::newRow("directory dropped") << "/usr/bin/Haugh" << "Haugh";
    QTest::newRow("first letter kept as it is") << "/opt/haugh" << "haugh";
    QTest::newRow("rest lowered") << "/opt/HAUGH.bin" << "Haugh";
    // Lowering reaches letters beyond ASCII, so Ö becomes ö.
    QTest::newRow("umlaut lowered") << "EIKLARHÖHE" << "Eiklarhöhe";
    QTest::newRow("only an extension") << "/tmp/.hidden" << "";
}

void TestRules::titleFromProgramFile()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(ApplicationTitleFromPath(path), title);
}

void TestRules::errorTextEndsWithFullStop_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");

    // In these rows a full stop is added after a letter, a digit or a slash, but not after other
    // punctuation, a hyphen or a blank; an empty text stays empty.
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

void TestRules::errorTextEndsWithFullStop()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(ErrorBoxText(message), shown);
}

void TestRules::showModeFromLauncher_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("mode");
    // The mode is stored as an int, so the column needs no metatype for ShowMode.
    QTest::newRow("plain start") << QStringList{"Haugh"} << int(ShowMode::Normal);
    // The switches -iconic and -maximized select the mode; an argument such as 65 leaves it
    // Normal.
    QTest::newRow("minimised") << QStringList{"Haugh", "-iconic"} << int(ShowMode::Minimized);
    QTest::newRow("maximised") << QStringList{"Haugh", "-maximized"} << int(ShowMode::Maximized);
    QTest::newRow("other arguments ignored") << QStringList{"Haugh", "65"} << int(ShowMode::Normal);
}

void TestRules::showModeFromLauncher()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, mode);
    QCOMPARE(int(RequestedShowMode(arguments)), mode);
}

QTEST_APPLESS_MAIN(TestRules)
#include "tst_rules.moc"
