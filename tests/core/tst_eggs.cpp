// Stored eggs read by the one rule for measurements and evaluated in one
// place: what the window, the export, the report and the store all show.

#include "eggs/Evaluation.h"
#include "eggs/Measurement.h"
#include "numbers/DecimalText.h"

#include <QTest>

class TestEggs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { SetDecimalSymbol(QStringLiteral(",")); }
    void measurementRule_data();
    void measurementRule();
    void evaluatedAsShown_data();
    void evaluatedAsShown();
};

void TestEggs::measurementRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("problem"); // empty: a measurement
    QTest::addColumn<QString>("plain");   // for a spreadsheet, with ","

    QTest::newRow("comma") << "62,75" << "" << "62,75";
    QTest::newRow("point") << "62.4" << "" << "62,4";
    QTest::newRow("unit g, digits kept") << "63,0 g" << "" << "63,0";
    QTest::newRow("unit mm") << "8,1 mm" << "" << "8,1";
    QTest::newRow("spaces around") << "  60  " << "" << "60";
    QTest::newRow("minus") << "-62" << "Gewicht ist keine Zahl: -62" << "-62";
    QTest::newRow("space inside") << "6 2,75" << "Gewicht ist keine Zahl: 6 2,75" << "6 2,75";
    QTest::newRow("two separators") << "1.2.3" << "Gewicht ist keine Zahl: 1.2.3" << "1.2.3";
    QTest::newRow("another unit") << "62 kg" << "Gewicht ist keine Zahl: 62 kg" << "62 kg";
    QTest::newRow("no digit") << "," << "Gewicht ist keine Zahl: ," << ",";
    QTest::newRow("empty") << "" << "Gewicht fehlt" << "";
}

void TestEggs::measurementRule()
{
    QFETCH(QString, text);
    QFETCH(QString, problem);
    QFETCH(QString, plain);
    QCOMPARE(MeasurementProblem(QStringLiteral("Gewicht"), text), problem);
    QCOMPARE(ReadMeasurement(text).has_value(), problem.isEmpty());
    QCOMPARE(PlainMeasurement(text, u','), plain);
}

void TestEggs::evaluatedAsShown_data()
{
    QTest::addColumn<QString>("weight");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("hu");
    QTest::addColumn<QString>("grade");

    QTest::newRow("shown 72,00 is AA") << "70" << "5,83" << "72,00" << "AA";
    QTest::newRow("with units") << "62,75 g" << "7,5 mm" << "86,00" << "AA";
    QTest::newRow("minus is not 62") << "-62" << "7,5" << "ungültig" << "";
    QTest::newRow("space inside is not 62,75") << "6 2,75" << "7,5" << "ungültig" << "";
    QTest::newRow("outside the ranges") << "85" << "1" << "ungültig" << "";
}

void TestEggs::evaluatedAsShown()
{
    QFETCH(QString, weight);
    QFETCH(QString, height);
    QFETCH(QString, hu);
    QFETCH(QString, grade);
    const EvaluatedEgg egg = EvaluateEgg(EggRecord{0, 1, {}, weight, height, {}, {}, {}}, GradeLimits{});
    QCOMPARE(egg.hu, hu);
    QCOMPARE(egg.grade, grade);
    QCOMPARE(egg.valid, !grade.isEmpty());
    // Counted only when valid; all eggs count towards the number.
    const SampleStatistics statistics = StatisticsOf({egg}, GradeLimits{});
    QCOMPARE(statistics.count(), egg.valid ? 1 : 0);
    QCOMPARE(statistics.invalidCount(), egg.valid ? 0 : 1);
    QCOMPARE(statistics.gradeCount(Grade::AA), grade == QStringLiteral("AA") ? 1 : 0);
    QCOMPARE(ValidHaughUnit(weight, height).has_value(), egg.valid);
}

QTEST_APPLESS_MAIN(TestEggs)
#include "tst_eggs.moc"
