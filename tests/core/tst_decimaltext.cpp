/*
 * Checks the decimal-text helpers. CleanNumberText cuts a field down to its digits and separators,
 * ReadDecimal turns that text into a long double, and FormatFixed writes a value with a given
 * number of decimals using the symbol last passed to SetDecimalSymbol. The symbol is global state,
 * so init puts the comma back before every test function, and followsLocaleSymbol sets it again
 * for each row. The file also pins the overflow boundary, which raises EHaughError, and shows that
 * formatting and reading do not follow the C library's locale.
 */
#include "HaughError.h"
#include "numbers/DecimalText.h"

#include <QTest>

#include <clocale>
#include <cstdio>

// Registers long double so it can be a QTest data column.
Q_DECLARE_METATYPE(long double)

class TestDecimalText : public QObject {
    Q_OBJECT
private slots:
    // This runs before every test function, not only once, because followsLocaleSymbol and
    // ignoresGermanCLibraryLocale change the global symbol and later rows expect the comma again.
    void init() { SetDecimalSymbol(QStringLiteral(",")); }

    void readsFieldText_data();
    void readsFieldText();
    void formatsFixed_data();
    void formatsFixed();
    void followsLocaleSymbol_data();
    void followsLocaleSymbol();
    void overflowBoundary();
    void ignoresGermanCLibraryLocale();
};

void TestDecimalText::readsFieldText_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("cleaned");
    QTest::addColumn<long double>("number");

    // Text with no digits cleans to an empty string, and the empty string reads as 0.
    QTest::newRow("empty") << "" << "" << 0.0L;
    QTest::newRow("letters only") << "abc" << "" << 0.0L;
    QTest::newRow("comma") << "62,75" << "62,75" << 62.75L;
    QTest::newRow("unit dropped") << "6,5 g" << "6,5" << 6.5L;
    // Cleaning keeps only digits, points and commas, so a minus sign, an exponent letter or a
    // slash vanish and the digits around them join: "1e3" becomes "13" and reads 13.
    QTest::newRow("minus dropped") << "-5" << "5" << 5.0L;
    QTest::newRow("exponent letter dropped") << "1e3" << "13" << 13.0L;
    QTest::newRow("slash dropped") << "1/2" << "12" << 12.0L;
    QTest::newRow("lone point") << "." << "." << 0.0L;
    QTest::newRow("trailing point") << "12." << "12." << 12.0L;
    // A lone separator or an edge separator still reads: "." is 0, "12." is 12 and ",5" is 0.5.
    QTest::newRow("leading comma") << ",5" << ",5" << 0.5L;
    QTest::newRow("leading zeros") << "0012" << "0012" << 12.0L;
    // The second separator ends the number, and the digits before it count as one whole number:
    // "1.2.3" reads 12, "1..5" reads 1, "1.234,5" reads 1234 and "12,34,56" reads 1234.
    QTest::newRow("second point ends the number") << "1.2.3" << "1.2.3" << 12.0L;
    QTest::newRow("double point") << "1..5" << "1..5" << 1.0L;
    QTest::newRow("grouped thousands") << "1.234,5" << "1.234,5" << 1234.0L;
    QTest::newRow("two commas") << "12,34,56" << "12,34,56" << 1234.0L;
    // The exponent letter is dropped, so "1,23E03" reads as the plain decimal 1.2303.
    QTest::newRow("scientific text") << "1,23E03" << "1,2303" << 1.2303L;
    // Characters outside ASCII are dropped, the middle dot included, so "6·5" reads 65.
    QTest::newRow("non-ASCII dropped") << "6\u00B75 \u00E4\u20AC" << "65" << 65.0L;
    QTest::newRow("19 digits and 27 decimals are exact")
        << "0.000000001234567890123456789" << "0.000000001234567890123456789"
        << 0.000000001234567890123456789L;
    // Thousands of decimals still read close to their value.
    QTest::newRow("5000 decimals") << "0." + QString(4999, u'0') + "1"
                                   << "0." + QString(4999, u'0') + "1" << 0.0L;
    // Thousands of trailing zeros must not move 0.1 beyond the relative tolerance.
    QTest::newRow("0.1 with 4000 zeros after it") << "0.1" + QString(4000, u'0')
                                                  << "0.1" + QString(4000, u'0') << 0.1L;
}

void TestDecimalText::readsFieldText()
{
    QFETCH(QString, field);
    QFETCH(QString, cleaned);
    QFETCH(long double, number);

    QCOMPARE(CleanNumberText(field), cleaned);
    const long double read = ReadDecimal(CleanNumberText(field));
    // Passes on an exact match or on a relative error of at most 1e-18; the failure message shows
    // what was read, at two decimals.
    QVERIFY2(read == number || std::fabs(read - number) <= 1e-18L * number,
             qPrintable(FormatFixed(read, 2)));
}

void TestDecimalText::formatsFixed_data()
{
    QTest::addColumn<long double>("value");
    QTest::addColumn<QString>("n0");
    QTest::addColumn<QString>("n1");
    QTest::addColumn<QString>("n2");

    // Negative zero, and negative values that round to zero, are written without a minus: -0.004
    // gives "0,00", but -0.005 gives "-0,01".
    QTest::newRow("0") << 0.0L << "0" << "0,0" << "0,00";
    QTest::newRow("-0") << -0.0L << "0" << "0,0" << "0,00";
    QTest::newRow("0.004") << 0.004L << "0" << "0,0" << "0,00";
    QTest::newRow("0.005") << 0.005L << "0" << "0,0" << "0,01";
    QTest::newRow("-0.004") << -0.004L << "0" << "0,0" << "0,00";
    QTest::newRow("-0.005") << -0.005L << "0" << "0,0" << "-0,01";
    QTest::newRow("0.0123") << 0.0123L << "0" << "0,0" << "0,01";
    // The value is cut to three significant digits first and only then written with the asked
    // decimals: 0.456 gives "0,5" at one decimal and "0,46" at two.
    QTest::newRow("0.456") << 0.456L << "0" << "0,5" << "0,46";
    QTest::newRow("0.5") << 0.5L << "1" << "0,5" << "0,50";
    QTest::newRow("-0.5") << -0.5L << "-1" << "-0,5" << "-0,50";
    QTest::newRow("1.005") << 1.005L << "1" << "1,0" << "1,01";
    QTest::newRow("2.45") << 2.45L << "2" << "2,5" << "2,45";
    QTest::newRow("2.55") << 2.55L << "3" << "2,6" << "2,55";
    QTest::newRow("5.678") << 5.678L << "6" << "5,7" << "5,68";
    // 12.345 keeps three significant digits, 12.3, so two decimals give "12,30" and not "12,35";
    // 62.75 likewise gives "62,80".
    QTest::newRow("12.345") << 12.345L << "12" << "12,3" << "12,30";
    QTest::newRow("-12.345") << -12.345L << "-12" << "-12,3" << "-12,30";
    QTest::newRow("62.75") << 62.75L << "63" << "62,8" << "62,80";
    QTest::newRow("85.234") << 85.234L << "85" << "85,2" << "85,20";
    QTest::newRow("85.25") << 85.25L << "85" << "85,3" << "85,30";
    QTest::newRow("99.94") << 99.94L << "100" << "99,9" << "99,90";
    // 99.95 rounds to three digits as 100, so every width writes 100 with zeros after the
    // separator.
    QTest::newRow("99.95") << 99.95L << "100" << "100,0" << "100,00";
    QTest::newRow("141.3") << 141.3L << "141" << "141,0" << "141,00";
    QTest::newRow("999.4") << 999.4L << "999" << "999,0" << "999,00";
    // From 999.5 the three-digit value reaches 1000 and the exponent form begins: the mantissa
    // drops its trailing zeros, and at two decimals the exponent is padded to two digits ("1E03").
    QTest::newRow("999.5") << 999.5L << "1E3" << "1E3" << "1E03";
    QTest::newRow("-999.96") << -999.96L << "-1E3" << "-1E3" << "-1E03";
    QTest::newRow("1009") << 1009.0L << "1,01E3" << "1,01E3" << "1,01E03";
    QTest::newRow("1200") << 1200.0L << "1,2E3" << "1,2E3" << "1,2E03";
    QTest::newRow("1234") << 1234.0L << "1,23E3" << "1,23E3" << "1,23E03";
    // 1195 rounds to the three digits 1.20, and the trailing zero is dropped, giving "1,2E3".
    QTest::newRow("1195 rounds to 1,2E3") << 1195.0L << "1,2E3" << "1,2E3" << "1,2E03";
    QTest::newRow("1.5e6") << 1.5e6L << "1,5E6" << "1,5E6" << "1,5E06";
    QTest::newRow("1e10") << 1e10L << "1E10" << "1E10" << "1E10";
    // The smallest subnormal writes as zero at every width.
    QTest::newRow("subnormal") << std::numeric_limits<long double>::denorm_min() << "0" << "0,0"
                               << "0,00";
    // The largest long double is about 1.19e4932; its exponent already has four digits, so no
    // padding shows.
    QTest::newRow("largest") << std::numeric_limits<long double>::max() << "1,19E4932"
                             << "1,19E4932" << "1,19E4932";
    // Infinities and NaN are written as these fixed words at every width, whatever the symbol.
    QTest::newRow("infinity") << std::numeric_limits<long double>::infinity() << "INF" << "INF"
                              << "INF";
    QTest::newRow("-infinity") << -std::numeric_limits<long double>::infinity() << "-INF"
                               << "-INF" << "-INF";
    QTest::newRow("nan") << std::numeric_limits<long double>::quiet_NaN() << "NAN" << "NAN"
                         << "NAN";
}

void TestDecimalText::formatsFixed()
{
    QFETCH(long double, value);
    QFETCH(QString, n0);
    QFETCH(QString, n1);
    QFETCH(QString, n2);

    // Each row's value is written at 0, 1 and 2 decimals.
    QCOMPARE(FormatFixed(value, 0), n0);
    QCOMPARE(FormatFixed(value, 1), n1);
    QCOMPARE(FormatFixed(value, 2), n2);
}

void TestDecimalText::followsLocaleSymbol_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("decimalChar");
    QTest::addColumn<long double>("value");
    QTest::addColumn<QString>("written");
    QTest::addColumn<long double>("readBack");

    // Each row sets a symbol, checks which separator DecimalChar reports, writes at two decimals,
    // and reads the written text back.
    QTest::newRow("point") << "." << "." << 85.234L << "85.20" << 85.2L;
    QTest::newRow("comma") << "," << "," << 62.75L << "62,80" << 62.8L;
    // The middle dot is written, but cleaning drops non-ASCII, so "85·20" reads back as 8520.
    QTest::newRow("middle dot loses the separator on reading")
        << "\u00B7" << "\u00B7" << 85.234L << "85\u00B720" << 8520.0L;
    // A symbol of more than one character falls back to the point.
    QTest::newRow("two characters give the point") << ",," << "." << 85.234L << "85.20" << 85.2L;
    QTest::newRow("empty writes no separator") << "" << "" << 85.234L << "8520" << 8520.0L;
    // Scientific text does not survive the round trip: "1.23E03" cleans to "1.2303".
    QTest::newRow("scientific with point") << "." << "." << 1234.0L << "1.23E03" << 1.2303L;
}

void TestDecimalText::followsLocaleSymbol()
{
    QFETCH(QString, symbol);
    QFETCH(QString, decimalChar);
    QFETCH(long double, value);
    QFETCH(QString, written);
    QFETCH(long double, readBack);

    SetDecimalSymbol(symbol);
    QCOMPARE(DecimalChar(), decimalChar);
    QCOMPARE(FormatFixed(value, 2), written);
    // Reading goes through CleanNumberText, as a field from the window would.
    QCOMPARE(ReadDecimal(CleanNumberText(written)), readBack);
}

void TestDecimalText::overflowBoundary()
{
    // 4932 nines is about 1e4932, still below the long double maximum; rounded to three
    // significant digits it writes as "1E4932".
    const long double largest = ReadDecimal(QString(4932, u'9'));
    QCOMPARE(FormatFixed(largest, 2), QStringLiteral("1E4932"));

    // The separator does not help: all digits form one whole number first.
    for (const QString &text : {QString(4933, u'9'), QString(2000, u'9') + "," + QString(2933, u'9'),
                                "1" + QString(4935, u'0')}) {
        try {
            ReadDecimal(text);
            // Reached only if ReadDecimal returned instead of throwing.
            QFAIL("no overflow");
        } catch (const EHaughError &failure) {
            // The exact German message is part of the contract.
            QCOMPARE(failure.message(), QStringLiteral("Gleitkommaüberlauf"));
        }
    }
}

void TestDecimalText::ignoresGermanCLibraryLocale()
{
    // A German desktop's C library writes and reads a comma; the fields must
    // not follow it.
    QVERIFY2(std::setlocale(LC_ALL, "de_DE.UTF-8"), "de_DE.UTF-8 is not installed");
    char printed[16];
    // Shows that the locale really took effect, so the checks below test something.
    std::snprintf(printed, sizeof printed, "%.1f", 2.5);
    QCOMPARE(QString::fromLatin1(printed), QStringLiteral("2,5"));

    // With the point as symbol, FormatFixed writes a point even though the C library would write a
    // comma.
    SetDecimalSymbol(QStringLiteral("."));
    QCOMPARE(FormatFixed(85.234L, 2), QStringLiteral("85.20"));
    QCOMPARE(FormatFixed(1234.0L, 2), QStringLiteral("1.23E03"));
    QCOMPARE(ReadDecimal(QStringLiteral("62.75")), 62.75L);
    // Reading accepts a comma as the separator while the symbol is the point.
    QCOMPARE(ReadDecimal(QStringLiteral("62,75")), 62.75L);
    // Restores the C locale so that later code in the process is not affected.
    std::setlocale(LC_ALL, "C");
}

// The tests need no QApplication, only an event-free main.
QTEST_APPLESS_MAIN(TestDecimalText)
#include "tst_decimaltext.moc"
