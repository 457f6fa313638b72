/*
 * Checks CalcHaughUnit, which gives the Haugh unit 100·log10(h − 1.7·w^0.37 + 7.6) for an egg
 * weight w in grams and an albumen height h in millimetres. It is checked against worked values
 * and against its two kinds of no-result. Inputs outside the open ranges 1 < w < 120 and 0 < h <
 * 20 must give exactly 0 without the formula being tried. Inputs inside those ranges whose
 * logarithm argument is zero or negative must give MissingHaughUnit, which HasHaughUnit rejects.
 */
#include "HaughError.h"
#include "HaughUnit.h"

#include <QTest>

#include <cmath>

// QTest data columns only take registered metatypes, and long double is not one by default, so it
// is declared here for the tables below.
Q_DECLARE_METATYPE(long double)

class TestHaughUnit : public QObject {
    Q_OBJECT
private slots:
    void workedValues_data();
    void workedValues();
    void noHaughUnitWhereTheLogarithmHasNone_data();
    void noHaughUnitWhereTheLogarithmHasNone();
};

void TestHaughUnit::workedValues_data()
{
    QTest::addColumn<long double>("weight");
    QTest::addColumn<long double>("height");
    QTest::addColumn<long double>("expected");

    QTest::newRow("45 g, 2.5 mm") << 45.0L << 2.5L << 49.797335L;
    QTest::newRow("45 g, 7.5 mm") << 45.0L << 7.5L << 91.102731L;
    QTest::newRow("75 g, 2.5 mm") << 75.0L << 2.5L << 23.073390L;
    QTest::newRow("75 g, 7.5 mm") << 75.0L << 7.5L << 82.614713L;
    QTest::newRow("65 g, 7.5 mm") << 65.0L << 7.5L << 85.334811L;
    // Worked: 60^0.37 ≈ 4.549, and times 1.7 that is ≈ 7.733; then 6 − 7.733 + 7.6 ≈ 5.867, and
    // 100·log10(5.867) ≈ 76.84.
    QTest::newRow("60 g, 6 mm") << 60.0L << 6.0L << 76.839385L;
    QTest::newRow("light egg, high albumen") << 30.0L << 12.0L << 113.405297L;
    QTest::newRow("30 g, 1 mm") << 30.0L << 1.0L << 41.765558L;
    QTest::newRow("99.99 g, 12 mm") << 99.99L << 12.0L << 101.106908L;
    QTest::newRow("just below 65 at 45 g") << 45.0L << 3.8L << 64.812134L;
    QTest::newRow("just above 65 at 45 g") << 45.0L << 3.9L << 65.777798L;
    QTest::newRow("just below 65 at 60 g") << 60.0L << 4.6L << 64.998674L;
    QTest::newRow("just above 65 at 60 g") << 60.0L << 4.7L << 65.960244L;
    QTest::newRow("75 g, 5.2 mm") << 75.0L << 5.2L << 64.356280L;
    QTest::newRow("75 g, 5.3 mm") << 75.0L << 5.3L << 65.332019L;
    QTest::newRow("just below 10") << 75.0L << 2.05L << 9.729754L;
    QTest::newRow("just above 10") << 75.0L << 2.06L << 10.075500L;
    // 85^0.37 times 1.7 ≈ 8.797 leaves an argument of only about 0.003, so the logarithm exists
    // but lies far below zero, at about −252.
    QTest::newRow("argument below 1: negative HU") << 85.0L << 1.2L << -252.092412L;
    QTest::newRow("weight just above 1") << 1.0001L << 5.0L << 103.742399L;
    QTest::newRow("weight just below 120") << 119.99L << 5.0L << 41.600031L;
    QTest::newRow("height just below 20") << 60.0L << 19.99L << 129.790706L;
    // The range ends themselves are excluded: 1 g, 120 g, 0 mm and 20 mm each give exactly 0.
    QTest::newRow("weight 1 is out") << 1.0L << 5.0L << 0.0L;
    QTest::newRow("weight 120 is out") << 120.0L << 5.0L << 0.0L;
    QTest::newRow("height 0 is out") << 60.0L << 0.0L << 0.0L;
    QTest::newRow("height 20 is out") << 60.0L << 20.0L << 0.0L;
    // The bounds are tested before the formula: no failure outside them.
    QTest::newRow("heavy and flat but out of bounds") << 150.0L << 0.5L << 0.0L;
}

void TestHaughUnit::workedValues()
{
    QFETCH(long double, weight);
    QFETCH(long double, height);
    QFETCH(long double, expected);

    const long double hu = CalcHaughUnit(weight, height);
    // Zero marks the out-of-range rows. Every other row must come within 5e-7, half a unit in the
    // sixth decimal of the expected values, and a failure prints the result to nine decimals.
    if (expected == 0)
        QCOMPARE(hu, 0.0L); // exactly 0, not merely small
    else
        QVERIFY2(std::fabs(hu - expected) < 5e-7L, qPrintable(QString::number(double(hu), 'f', 9)));
}

void TestHaughUnit::noHaughUnitWhereTheLogarithmHasNone_data()
{
    QTest::addColumn<long double>("weight");
    QTest::addColumn<long double>("height");

    // Here 80^0.37 times 1.7 ≈ 8.602, so 1 − 8.602 + 7.6 ≈ −0.002; the argument is negative while
    // both inputs are in range, hence MissingHaughUnit rather than 0.
    QTest::newRow("80 g, 1 mm") << 80.0L << 1.0L;
    QTest::newRow("85 g, 1 mm (typing 10 mm)") << 85.0L << 1.0L;
    QTest::newRow("90 g, 1 mm") << 90.0L << 1.0L;
    QTest::newRow("119 g, 2 mm") << 119.0L << 2.0L;
    QTest::newRow("60 g, 0.001 mm") << 60.0L << 0.001L;

    // An albumen height that makes the argument exactly 0 in Extended.
    const long double weight = 100;
    const long double height = 1.7L * std::exp(0.37L * std::log(weight)) - 7.6L;
    // The same sum, evaluated again, must come out exactly zero; a rounding remainder would turn
    // this row into a tiny positive or negative argument instead.
    QVERIFY((height - 1.7L * std::exp(0.37L * std::log(weight))) + 7.6L == 0);
    QTest::newRow("argument exactly 0") << weight << height;
}

void TestHaughUnit::noHaughUnitWhereTheLogarithmHasNone()
{
    QFETCH(long double, weight);
    QFETCH(long double, height);

    const long double hu = CalcHaughUnit(weight, height);
    QCOMPARE(hu, MissingHaughUnit);
    QVERIFY(!HasHaughUnit(hu));
    QVERIFY(hu < 10); // below the calculator's "ungültig" threshold
}

QTEST_APPLESS_MAIN(TestHaughUnit)
#include "tst_haughunit.moc"
