// A flock over its life: the target curve's value by age, the order of the
// samples, and the alarms "unter Soll" and "Abfall".

#include "HaughError.h"
#include "flock/Flock.h"

#include <QTest>

// The declaration lets std::optional<Extended> be used as a QTest data column.
Q_DECLARE_METATYPE(std::optional<Extended>)

namespace {

// Ages and HU are held as text, the HU of 40 weeks with a decimal comma. The four points span 20
// to 80 weeks.
const TargetCurve kCurve{QStringLiteral("Braun Boden"),
                         {{"20", "90"}, {"40", "86,5"}, {"60", "80"}, {"80", "74"}}};

FlockSample sample(const QString &age, std::optional<Extended> mean, int valid = 30)
{
    FlockSample s;
    // The series number is age + 1. An empty or non-integer age such as "30,5" reads as 0, giving
    // series 1 and the date 2026-01-01.
    s.series = age.toInt() + 1;
    s.name = QStringLiteral("Probe ") + age;
    s.flock = QStringLiteral("Stall 3");
    s.ageWeeks = age;
    s.date = QDate(2026, 1, 1).addDays(age.toInt() * 7);
    s.count = valid;
    // A sample with no mean counts no valid eggs.
    s.validCount = mean ? valid : 0;
    s.mean = mean;
    return s;
}

} // namespace

class TestFlock : public QObject {
    Q_OBJECT
private slots:
    void curveValueByAge_data();
    void curveValueByAge();
    void brokenCurvesAreRefused_data();
    void brokenCurvesAreRefused();
    void curveFileReadsLikeEggFiles();
    void samplesInOrderOfAgeThenDate();
    void alarms_data();
    void alarms();
    void sameFlockIgnoresCaseAndEnds();
};

void TestFlock::curveValueByAge_data()
{
    QTest::addColumn<double>("age");
    QTest::addColumn<std::optional<Extended>>("expected");
    QTest::newRow("on the first point") << 20.0 << std::optional<Extended>(90);
    QTest::newRow("on an inner point") << 40.0 << std::optional<Extended>(86.5L);
    QTest::newRow("on the last point") << 80.0 << std::optional<Extended>(74);
    // Halfway from (20, 90) to (40, 86,5): 90 − 0,5 · 3,5 = 88,25.
    QTest::newRow("halfway") << 30.0 << std::optional<Extended>(88.25L);
    // A quarter from (60, 80) to (80, 74): 80 − 0,25 · 6 = 78,5.
    QTest::newRow("a quarter on") << 65.0 << std::optional<Extended>(78.5L);
    // Outside the first and last point there is no value, with no extrapolation.
    QTest::newRow("before the first") << 19.9 << std::optional<Extended>();
    QTest::newRow("after the last") << 80.5 << std::optional<Extended>();
}

void TestFlock::curveValueByAge()
{
    QFETCH(double, age);
    QFETCH(std::optional<Extended>, expected);
    const std::optional<Extended> value = kCurve.valueAt(Extended(age));
    QCOMPARE(value.has_value(), expected.has_value());
    // The value is compared within 1e-12 rather than exactly, because interpolation is done in
    // Extended arithmetic.
    if (expected)
        QVERIFY2(std::abs(*value - *expected) < 1e-12L, qPrintable(QString::number(double(*value))));
}

void TestFlock::brokenCurvesAreRefused_data()
{
    QTest::addColumn<QList<CurvePoint>>("points");
    QTest::addColumn<QString>("problem");
    QTest::newRow("no points") << QList<CurvePoint>{} << "keine Punkte";
    // The message only needs to contain the text. Points are counted from 1, so the second point
    // is "Punkt 2".
    QTest::newRow("age not a number") << QList<CurvePoint>{{"20", "90"}, {"x", "80"}} << "Punkt 2";
    QTest::newRow("HU missing") << QList<CurvePoint>{{"20", ""}} << "HU fehlt";
    QTest::newRow("ages not rising") << QList<CurvePoint>{{"30", "90"}, {"30", "80"}} << "steigt nicht";
}

void TestFlock::brokenCurvesAreRefused()
{
    QFETCH(QList<CurvePoint>, points);
    QFETCH(QString, problem);
    try {
        TargetCurve{QStringLiteral("K"), points}.requireValid();
        // This line is reached only if requireValid accepted the curve without throwing.
        QFAIL("accepted");
    } catch (const EHaughError &failure) {
        QVERIFY2(failure.message().contains(problem), qPrintable(failure.message()));
    }
}

void TestFlock::curveFileReadsLikeEggFiles()
{
    // Columns by their header, in any order, with units and either separator.
    const TargetCurve curve = ReadCurveCsv("Bemerkung;HU;Alter (Wochen)\nStart;90,0;20\n;86.5 ;40\n", "Braun");
    // The "Bemerkung" column is ignored, and values stay text as written but trimmed: "86.5 "
    // becomes "86.5".
    QCOMPARE(curve.points, (QList<CurvePoint>{{"20", "90,0"}, {"40", "86.5"}}));
    // Written out, it reads back as the same curve.
    QCOMPARE(ReadCurveCsv(CurveCsv(curve), "Braun"), curve);
    // Each file must throw: ages that fall (20, then 10), a file with no HU column, and a negative
    // HU.
    for (const QByteArray &broken : {QByteArray("Alter (Wochen);HU\n20;90\n10;80\n"), QByteArray("Alter;Wert\n20;90\n"),
                                     QByteArray("Alter (Wochen);HU\n20;-90\n")}) {
        QVERIFY_THROWS_EXCEPTION(EHaughError, ReadCurveCsv(broken, "K"));
    }
}

void TestFlock::samplesInOrderOfAgeThenDate()
{
    // "30,5" sorts numerically between 20 and 40. The dates from sample() are 2026-01-01 plus 7
    // days per whole week, so 20 gives 2026-05-21.
    QList<FlockSample> samples{sample("40", 80), sample("", 80), sample("20", 85), sample("30,5", 84)};
    samples[1].date = QDate(2025, 1, 1);
    FlockSample late = sample("", 70);
    late.date = QDate(2027, 1, 1);
    samples.prepend(late);
    SortFlockSamples(samples);
    QStringList order;
    for (const FlockSample &s : samples)
        order << s.ageWeeks + QLatin1Char('@') + s.date.toString(Qt::ISODate);
    // Samples without an age come last, ordered by date, even though the 2027 one was prepended
    // first.
    QCOMPARE(order, (QStringList{"20@2026-05-21", "30,5@2026-01-01", "40@2026-10-08", "@2025-01-01", "@2027-01-01"}));
}

void TestFlock::alarms_data()
{
    QTest::addColumn<QList<FlockSample>>("samples");
    QTest::addColumn<bool>("withCurve");
    QTest::addColumn<QStringList>("expected"); // each row's alarm
    QTest::addColumn<QString>("message");      // of the last row
    QTest::addColumn<double>("below");         // the limit under the curve
    using S = QList<FlockSample>;
    // Target 90 and 88,25 lie 1 and 2,25 above the means, and the fall of 3 is under 5, so there
    // is no alarm.
    QTest::newRow("neither") << S{sample("20", 89), sample("30", 86)} << true << QStringList{"", ""} << "" << 5.0;
    // 88,25 − 83,24 = 5,01 exceeds the limit of 5. The message shows two decimals with a comma.
    QTest::newRow("below target") << S{sample("30", 83.24L)} << true << QStringList{"unter Soll"}
                                  << "Herde Stall 3: Mittelwert 83,24 liegt 5,01 unter Soll (88,25)" << 5.0;
    // A gap of exactly 5,00 is no alarm, so the difference must exceed the limit.
    QTest::newRow("exactly the limit below is no alarm") << S{sample("30", 83.25L)} << true << QStringList{""} << "" << 5.0;
    // 83,246 is compared as the shown 83,25, which is exactly 5 below 88,25.
    QTest::newRow("as shown: 83,246 is 83,25") << S{sample("30", 83.246L)} << true << QStringList{""} << "" << 5.0;
    // 91 to 86 falls exactly 5, so there is no alarm. 86 to 80,9 falls 5,10, an alarm, while 80,9
    // is above the target of 80.
    QTest::newRow("fall from the previous")
        << S{sample("20", 91), sample("40", 86), sample("60", 80.9L)} << true << QStringList{"", "", "Abfall"}
        << "Herde Stall 3: Mittelwert 80,90 fiel um 5,10 gegenüber der vorigen Probe (86,00)" << 5.0;
    // Both alarms are listed with ", " and joined in the message by "und".
    QTest::newRow("both") << S{sample("20", 89), sample("60", 74.2L)} << true << QStringList{"", "unter Soll, Abfall"}
                          << "Herde Stall 3: Mittelwert 74,20 liegt 5,80 unter Soll (80,00) und fiel um 14,80 gegenüber "
                             "der vorigen Probe (89,00)" << 5.0;
    // Without a curve there is no target, so only the fall is checked.
    QTest::newRow("a fall without a curve") << S{sample("20", 89), sample("60", 75.2L)} << false
                                            << QStringList{"", "Abfall"}
                                            << "Herde Stall 3: Mittelwert 75,20 fiel um 13,80 gegenüber der vorigen "
                                               "Probe (89,00)" << 5.0;
    // The sample without a mean gets no alarm, and the next one falls from 89, not from it. With a
    // limit of 3, 86,5 − 83 = 3,5 is under target.
    QTest::newRow("a sample without eggs is skipped")
        << S{sample("20", 89), sample("30", std::nullopt), sample("40", 83)} << true
        << QStringList{"", "", "unter Soll, Abfall"}
        << "Herde Stall 3: Mittelwert 83,00 liegt 3,50 unter Soll (86,50) und fiel um 6,00 gegenüber der vorigen "
           "Probe (89,00)" << 3.0;
    // The first sample has no previous one, so only the target check applies: 90 − 80 = 10.
    QTest::newRow("one sample") << S{sample("20", 80)} << true << QStringList{"unter Soll"}
                                << "Herde Stall 3: Mittelwert 80,00 liegt 10,00 unter Soll (90,00)" << 5.0;
    // Age 90 lies past the curve, so there is no target and no alarm.
    QTest::newRow("outside the curve") << S{sample("90", 60)} << true << QStringList{""} << "" << 5.0;
    // 5,01 exceeds 5,005, so the limit is used unrounded.
    QTest::newRow("the limit as given, not rounded") << S{sample("30", 83.24L)} << true << QStringList{"unter Soll"}
                                                     << "Herde Stall 3: Mittelwert 83,24 liegt 5,01 unter Soll (88,25)"
                                                     << 5.005;
    // 5,01 does not exceed a limit of 5,01.
    QTest::newRow("a limit of the view's own") << S{sample("30", 83.24L)} << true << QStringList{""} << "" << 5.01;
}

void TestFlock::alarms()
{
    QFETCH(QList<FlockSample>, samples);
    QFETCH(bool, withCurve);
    QFETCH(QStringList, expected);
    QFETCH(QString, message);
    QFETCH(double, below);
    AlarmLimits limits;
    limits.belowTarget = Extended(below);
    // The fall limit is 5 in every row; only the limit below target comes from the data.
    limits.fall = 5;
    const QList<FlockRow> rows = EvaluateFlock(samples, withCurve ? &kCurve : nullptr, limits);
    QStringList alarms;
    for (const FlockRow &row : rows)
        alarms << row.alarmText();
    QCOMPARE(alarms, expected);
    // The message is checked only for the last row, with "," as the decimal symbol.
    QCOMPARE(AlarmMessage(rows.last(), QStringLiteral(",")), message);
}

void TestFlock::sameFlockIgnoresCaseAndEnds()
{
    // Surrounding spaces and letter case do not change the key.
    QCOMPARE(FlockKey(QStringLiteral("  Stall 3 ")), FlockKey(QStringLiteral("STALL 3")));
    // Inner spaces are not collapsed, so a double space makes a different flock.
    QVERIFY(FlockKey(QStringLiteral("Stall 3")) != FlockKey(QStringLiteral("Stall  3")));
    // Case is also ignored for umlauts.
    QCOMPARE(FlockKey(QStringLiteral("Hühner Ö")), FlockKey(QStringLiteral("HÜHNER ö")));
}

QTEST_APPLESS_MAIN(TestFlock)
#include "tst_flock.moc"
