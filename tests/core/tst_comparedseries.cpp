// Series set side by side in the core: the figures of a box plot as tables
// of cases, and the statistics table that the window's export and the
// command line write, one row a series in order of date.

#include "eggs/ComparedSeries.h"
#include "numbers/DecimalText.h"
#include "stats/BoxPlot.h"

#include <QTest>

using Values = QList<Extended>;
Q_DECLARE_METATYPE(Values)

namespace {

// Eggs whose weight and height are given; the HU follows from them.
QList<EvaluatedEgg> eggsOf(const QList<std::pair<const char *, const char *>> &measures, const GradeLimits &limits)
{
    QList<EggRecord> records;
    for (const auto &[weight, height] : measures)
        records.append(EggRecord{
            0, int(records.size() + 1), {}, QString::fromUtf8(weight), QString::fromUtf8(height), {}, {}, {}});
    return EvaluateEggs(records, limits);
}

SeriesHead headOf(const QString &name, const QDate &date)
{
    SeriesHead head;
    head.name = name;
    head.date = date;
    return head;
}

} // namespace

class TestComparedSeries : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { SetDecimalSymbol(QStringLiteral(",")); }
    void boxPlotFigures_data();
    void boxPlotFigures();
    void statisticsTableOneRowASeriesOldestFirst();
};

void TestComparedSeries::boxPlotFigures_data()
{
    QTest::addColumn<Values>("values");
    QTest::addColumn<Values>("box"); // lower quartile, median, upper quartile, lower and upper whisker
    QTest::addColumn<Values>("outliers");

    QTest::newRow("none") << Values{} << Values{0, 0, 0, 0, 0} << Values{};
    QTest::newRow("one") << Values{81.3L} << Values{81.3L, 81.3L, 81.3L, 81.3L, 81.3L} << Values{};
    QTest::newRow("two: quartiles between them") << Values{70, 80} << Values{72.5L, 75, 77.5L, 70, 80} << Values{};
    QTest::newRow("odd count, given unsorted")
        << Values{90, 60, 80, 70, 100} << Values{70, 80, 90, 60, 100} << Values{};
    QTest::newRow("even count, interpolated") << Values{60, 70, 80, 90} << Values{67.5L, 75, 82.5L, 60, 90} << Values{};
    // Quartiles 71,5 and 74,5: the fences lie at 67 and 79.
    QTest::newRow("outliers on both sides")
        << Values{50, 71, 72, 73, 74, 75, 99} << Values{71.5L, 73, 74.5L, 71, 75} << Values{50, 99};
    QTest::newRow("a value on the fence is no outlier")
        << Values{69, 72, 72, 74, 74, 77} << Values{72, 73, 74, 69, 77} << Values{};
    QTest::newRow("just beyond the fences")
        << Values{68.9L, 72, 72, 74, 74, 77.1L} << Values{72, 73, 74, 72, 74} << Values{68.9L, 77.1L};
    QTest::newRow("all alike") << Values{75, 75, 75} << Values{75, 75, 75, 75, 75} << Values{};
    QTest::newRow("each as shown: 71,95 counts as 72")
        << Values{71.95L, 72.04L} << Values{72, 72, 72, 72, 72} << Values{};
    QTest::newRow("no number left out") << Values{std::numeric_limits<Extended>::quiet_NaN(), 70, 80}
                                        << Values{72.5L, 75, 77.5L, 70, 80} << Values{};
}

void TestComparedSeries::boxPlotFigures()
{
    QFETCH(Values, values);
    QFETCH(Values, box);
    QFETCH(Values, outliers);
    const BoxPlotFigures figures = BoxPlotOf(values);
    const Values got{figures.lowerQuartile, figures.median, figures.upperQuartile, figures.lowerWhisker,
                     figures.upperWhisker};
    for (qsizetype i = 0; i < box.size(); ++i)
        QVERIFY2(std::abs(got[i] - box[i]) < 1e-12L,
                 qPrintable(QStringLiteral("figure %1: %2, not %3").arg(i).arg(double(got[i])).arg(double(box[i]))));
    QCOMPARE(figures.outliers, outliers);
    QCOMPARE(figures.count,
             qsizetype(std::count_if(values.begin(), values.end(), [](Extended v) { return std::isfinite(v); })));
}

void TestComparedSeries::statisticsTableOneRowASeriesOldestFirst()
{
    SeriesHead later = headOf(QStringLiteral("Stall 3; Nord"), QDate(2026, 12, 1));
    later.flock = QStringLiteral("Herde 7");
    later.ageWeeks = QStringLiteral(" 42.5 ");
    later.limitAA = QStringLiteral("80");
    SeriesHead earlier = headOf(QStringLiteral("Stall 1"), QDate(2026, 11, 3));
    earlier.ageWeeks = QStringLiteral("etwa 40");
    const SeriesHead undated = headOf(QStringLiteral("ohne Datum"), QDate());
    const QList<ComparedSeries> series{
        {undated, eggsOf({{"150", "7"}}, undated.limits())}, // no valid egg
        {later, eggsOf({{"62,75", "7,5"}, {"60", "6"}, {"x", "6"}}, later.limits())},
        {earlier, eggsOf({{"62,75", "7,5"}}, earlier.limits())},
    };
    const QByteArray csv = ComparisonStatisticsCsv(series);
    QCOMPARE(QString::fromUtf8(csv).split(u'\n'),
             QStringList({"\uFEFFMessreihe;Datum;Herde/Stall;Alter (Wochen);Anzahl;gültig;Mittelwert;"
                          "Standardabweichung;Minimum;Maximum;AA;A;B;AA (%);A (%);B (%);Gewicht Mittelwert;"
                          "Gewicht Standardabweichung;Gewicht Minimum;Gewicht Maximum;Eiklarhöhe Mittelwert;"
                          "Eiklarhöhe Standardabweichung;Eiklarhöhe Minimum;Eiklarhöhe Maximum",
                          "Stall 1;2026-11-03;;etwa 40;1;1;86,00;0,00;86,00;86,00;1;0;0;100,00;0,00;0,00;"
                          "62,75;0,00;62,75;62,75;7,50;0,00;7,50;7,50",
                          "\"Stall 3; Nord\";2026-12-01;Herde "
                          "7;42,5;3;2;81,40;6,51;76,80;86,00;1;1;0;50,00;50,00;"
                          "0,00;61,38;1,94;60,00;62,75;6,75;1,06;6,00;7,50",
                          "ohne Datum;;;;1;0;;;;;0;0;0;;;;;;;;;;;", ""}));
}

QTEST_GUILESS_MAIN(TestComparedSeries)
#include "tst_comparedseries.moc"
