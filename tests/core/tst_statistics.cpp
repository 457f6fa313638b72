// Grades, the statistics of a sample and the binning of the chart, as
// tables of cases.

#include "stats/Histogram.h"
#include "stats/SampleStatistics.h"

#include <QTest>

#include <algorithm>
#include <cmath>

// Checks grading, sample statistics, merging and histogram binning through Qt data-driven tests.
// Each _data slot fills a table of rows, and its partner slot fetches one row at a time and
// compares the code's answer with it. The rows show that an HU value is rounded to one decimal
// before it is graded, counted or binned, and that the statistics tables are compared as formatted
// strings with a comma separator. The metatype declarations let QTest carry GradeLimits, Grade,
// value lists and bin lists in its columns.
Q_DECLARE_METATYPE(GradeLimits)
Q_DECLARE_METATYPE(Grade)

using Values = QList<Extended>;
Q_DECLARE_METATYPE(Values)
using Bins = QList<HistogramBin>;
Q_DECLARE_METATYPE(Bins)

class TestStatistics : public QObject {
    Q_OBJECT
private slots:
    void gradeOnTheShownValue_data();
    void gradeOnTheShownValue();
    void statisticsTable_data();
    void statisticsTable();
    void mergedHalvesAreTheWhole();
    void measureTable_data();
    void measureTable();
    void binning_data();
    void binning();
    void binWidth_data();
    void binWidth();
    void gradeLimitsAreBinEdges_data();
    void gradeLimitsAreBinEdges();
};

void TestStatistics::gradeOnTheShownValue_data()
{
    QTest::addColumn<Extended>("hu");
    QTest::addColumn<GradeLimits>("limits");
    QTest::addColumn<Grade>("grade");

    // Default-constructed limits; the rows show AA starting at 72 and A at 60.
    const GradeLimits usda;
    QTest::newRow("exactly 72") << Extended(72) << usda << Grade::AA;
    QTest::newRow("just below 72, shown as 72,00") << 71.999L << usda << Grade::AA;
    // 71.95 rounds up to 72.0 and grades AA, while 71.949 rounds down to 71.9 and grades A, so the
    // rounded value decides at the edge.
    QTest::newRow("71,95 shown as 72,00") << 71.95L << usda << Grade::AA;
    QTest::newRow("71,949 shown as 71,90") << 71.949L << usda << Grade::A;
    QTest::newRow("exactly 60") << Extended(60) << usda << Grade::A;
    QTest::newRow("59,9999 shown as 60,00") << 59.9999L << usda << Grade::A;
    QTest::newRow("59,94 shown as 59,90") << 59.94L << usda << Grade::B;
    // In the braces the first limit is AA and the second A. Here 71.86 rounds to 71.9, which meets
    // the AA limit of 71.9.
    QTest::newRow("own limit with a decimal") << 71.86L << GradeLimits{71.9L, 60} << Grade::AA;
    QTest::newRow("far above") << Extended(101) << usda << Grade::AA;
    // 80 lies between A at 75 and AA at 85, so it grades A.
    QTest::newRow("own limits") << Extended(80) << GradeLimits{85, 75} << Grade::A;
}

void TestStatistics::gradeOnTheShownValue()
{
    QFETCH(Extended, hu);
    QFETCH(GradeLimits, limits);
    QFETCH(Grade, grade);
    QCOMPARE(GradeOf(hu, limits), grade);
}

void TestStatistics::statisticsTable_data()
{
    QTest::addColumn<Values>("values");
    QTest::addColumn<int>("invalid");
    QTest::addColumn<QStringList>("table"); // the values of the rows, in order

    // The figures work out positionally: 72, 60, 59.5 and 90 give a mean of 281.5/4 = 70.375,
    // shown as 70,38. The sample SD is sqrt(613.6875/3) = 14.30, and 14.30/70.375 = 20.32 percent.
    // Then come the minimum and maximum, count and percent for AA (72 and 90), A (60) and B
    // (59.5), and last the invalid count.
    QTest::newRow("a sample") << Values{72, 60, 59.5L, 90} << 1
                              << QStringList{"4", "70,38", "14,30", "20,32", "59,50", "90,00", "2", "50,00", "1",
                                             "25,00", "1", "25,00", "1"};
    // A single value gives zero spread, shown as 0,00, rather than an empty cell.
    QTest::newRow("one egg: no spread") << Values{85.3L} << 0
                                        << QStringList{"1", "85,30", "0,00", "0,00", "85,30", "85,30", "1", "100,00",
                                                       "0", "0,00", "0", "0,00", "0"};
    // 71,96 and 60,114 show as 72,00 and 60,10: every figure follows them.
    QTest::newRow("every figure from the HU as shown")
        << Values{71.96L, 60.114L} << 0
        << QStringList{"2", "66,05", "8,41", "12,74", "60,10", "72,00", "1", "50,00", "1", "50,00", "0", "0,00", "0"};
    // 87.82 enters as 87.8, so the mean and both extremes read 87,80.
    QTest::newRow("one egg: its mean is its HU as shown")
        << Values{87.82L} << 0
        << QStringList{"1", "87,80", "0,00", "0,00", "87,80", "87,80", "1", "100,00", "0", "0,00", "0", "0,00", "0"};
    // With no valid value, every figure that needs one is an empty string, while the counts read 0
    // and the last cell counts the three invalid entries.
    QTest::newRow("only ungültig") << Values{} << 3
                                   << QStringList{"0", "", "", "", "", "", "0", "", "0", "", "0", "", "3"};
    // Values far from 0 with a small spread: the naive sum of squares loses
    // it. The extremes are written as such an HU would be shown.
    QTest::newRow("large values, small spread")
        << Values{1e9L + 1, 1e9L + 2, 1e9L + 3} << 0
        << QStringList{"3", "1000000002,00", "1,00", "0,00", "1E09", "1E09", "3", "100,00", "0",
                       "0,00", "0", "0,00", "0"};
}

void TestStatistics::statisticsTable()
{
    QFETCH(Values, values);
    QFETCH(int, invalid);
    QFETCH(QStringList, table);

    // Valid values and invalid entries go through separate calls. Only the value column of the
    // table, built with a comma separator, is compared.
    SampleStatistics statistics;
    for (const Extended value : values)
        statistics.addValid(value);
    for (int i = 0; i < invalid; ++i)
        statistics.addInvalid();
    QStringList shown;
    for (const StatisticsRow &row : StatisticsTable(statistics, QStringLiteral(",")))
        shown << row.value;
    QCOMPARE(shown, table);
}

void TestStatistics::mergedHalvesAreTheWhole()
{
    SampleStatistics whole;
    SampleStatistics first;
    SampleStatistics second;
    // i * 37 % 101 visits values in a scrambled order, so neither part is sorted; for example i =
    // 3 gives 111 % 101 = 10, which yields 50 + 10/3 = 53.33.
    for (int i = 0; i < 1000; ++i) {
        const Extended value = 50 + (i * 37 % 101) / 3.0L;
        whole.addValid(value);
        (i < 400 ? first : second).addValid(value);
    }
    // Merging the 600 later values into the first 400 must reproduce the whole. Count, minimum and
    // AA count must match exactly; mean and SD allow a 1e-15 difference because sums combined in
    // parts need not round as sums built one by one.
    first.merge(second);
    QCOMPARE(first.count(), whole.count());
    QVERIFY(std::fabs(first.mean() - whole.mean()) < 1e-15L);
    QVERIFY(std::fabs(first.standardDeviation() - whole.standardDeviation()) < 1e-15L);
    QCOMPARE(first.minimum(), whole.minimum());
    QCOMPARE(first.gradeCount(Grade::AA), whole.gradeCount(Grade::AA));
}

void TestStatistics::measureTable_data()
{
    QTest::addColumn<Values>("values");
    QTest::addColumn<QStringList>("table"); // Mittelwert, Standardabweichung, Minimum, Maximum

    // Unrounded, as typed: 61,375 is 61,38, the SD of 62,75 and 60 is 1,944…
    QTest::newRow("two weights") << Values{62.75L, 60} << QStringList{"61,38", "1,94", "60,00", "62,75"};
    // One value gives an SD of 0,00, not an empty cell.
    QTest::newRow("one: no spread") << Values{6.25L} << QStringList{"6,25", "0,00", "6,25", "6,25"};
    QTest::newRow("none") << Values{} << QStringList{"", "", "", ""};
    // Unlike the statistics table, which writes these extremes as 1E09, this table writes minimum
    // and maximum with all their digits.
    QTest::newRow("large values, small spread")
        << Values{1e9L + 1, 1e9L + 2, 1e9L + 3} << QStringList{"1000000002,00", "1,00", "1000000001,00", "1000000003,00"};
}

void TestStatistics::measureTable()
{
    QFETCH(Values, values);
    QFETCH(QStringList, table);

    MeasureStatistics whole;
    MeasureStatistics first;
    MeasureStatistics second;
    // Even indices go to second and odd ones to first, so one value leaves first empty and the
    // merge starts from nothing.
    for (qsizetype i = 0; i < values.size(); ++i) {
        whole.add(values[i]);
        (i % 2 ? first : second).add(values[i]);
    }
    first.merge(second);
    // The directly built and the merged statistics must give the same strings. Each row name is
    // the given prefix, a space and the figure's name.
    for (const MeasureStatistics &statistics : {whole, first}) {
        QStringList shown;
        QStringList names;
        for (const StatisticsRow &row : MeasureStatisticsTable(QStringLiteral("Gewicht"), statistics, QStringLiteral(","))) {
            shown << row.value;
            names << row.name;
        }
        QCOMPARE(shown, table);
        QCOMPARE(names, (QStringList{"Gewicht Mittelwert", "Gewicht Standardabweichung", "Gewicht Minimum",
                                     "Gewicht Maximum"}));
    }
}

void TestStatistics::binning_data()
{
    QTest::addColumn<Values>("values");
    QTest::addColumn<Extended>("width");
    QTest::addColumn<Bins>("bins");

    QTest::newRow("none") << Values{} << Extended(5) << Bins{};
    // Bins start on a multiple of the width, so 72 falls in [70, 75).
    QTest::newRow("one value") << Values{72} << Extended(5) << Bins{{70, 75, 1}};
    // Each bin includes its lower edge and excludes its upper one: 60 and 64.94 share [60, 65),
    // and 65 opens the next bin.
    QTest::newRow("a limit is the start of its bin")
        << Values{60, 64.94L, 65, 72} << Extended(5) << Bins{{60, 65, 2}, {65, 70, 1}, {70, 75, 1}};
    // Every bin from the one holding the minimum to the one holding the maximum is listed,
    // including those with a count of zero.
    QTest::newRow("empty bins between")
        << Values{41, 58} << Extended(5) << Bins{{40, 45, 1}, {45, 50, 0}, {50, 55, 0}, {55, 60, 1}};
    // 59.94 rounds to 59.9 and 71.94 to 71.9, so each lands just below a limit, and each limit
    // opens its own bin.
    QTest::newRow("2 HU: both usual limits are edges")
        << Values{59.94L, 60, 71.94L, 72} << Extended(2)
        << Bins{{58, 60, 1}, {60, 62, 1}, {62, 64, 0}, {64, 66, 0}, {66, 68, 0}, {68, 70, 0}, {70, 72, 1}, {72, 74, 1}};
    QTest::newRow("placed as shown and graded: 71,956 is 72,00, AA")
        << Values{71.956L, 71.94L} << Extended(2) << Bins{{70, 72, 1}, {72, 74, 1}};
    // 99.9 stays in [90, 100), while 100 opens [100, 110).
    QTest::newRow("10 HU") << Values{55, 100, 99.9L} << Extended(10)
                           << Bins{{50, 60, 1}, {60, 70, 0}, {70, 80, 0}, {80, 90, 0}, {90, 100, 1}, {100, 110, 1}};
}

void TestStatistics::binning()
{
    QFETCH(Values, values);
    QFETCH(Extended, width);
    QFETCH(Bins, bins);
    QCOMPARE(BinValues(values, width), bins);
}

// n values evenly from `low` to `high`.
static Values spread(int n, Extended low, Extended high)
{
    Values values;
    // The divisor is held at 1 or more, so n = 1 yields just low instead of dividing by zero; for
    // example, spread(3, 0, 10) gives 0, 5 and 10.
    for (int i = 0; i < n; ++i)
        values << low + (high - low) * Extended(i) / Extended(std::max(1, n - 1));
    return values;
}

void TestStatistics::binWidth_data()
{
    QTest::addColumn<Values>("values");
    QTest::addColumn<Extended>("width");

    // The width depends on the count and the range of the values; with none it is 10, and with one
    // value it is 2.
    QTest::newRow("no values") << Values{} << Extended(10);
    QTest::newRow("one value") << Values{85.3L} << Extended(2);
    QTest::newRow("a few close together: 2 HU") << spread(12, 70, 86) << Extended(2);
    QTest::newRow("30 eggs over 44 HU: 5 HU") << spread(30, 56, 100) << Extended(5);
    QTest::newRow("30 eggs over 60 HU: 10 HU") << spread(30, 40, 100) << Extended(10);
    QTest::newRow("200 eggs over 40 HU: 5 HU") << spread(200, 55, 95) << Extended(5);
    QTest::newRow("5000 eggs over 40 HU: 2 HU") << spread(5000, 55, 95) << Extended(2);
    // A range of 180 still gets width 10, which takes 19 bins from 10 to 200.
    QTest::newRow("wider than 10 HU bins can cover: 10 HU") << spread(20, 10, 190) << Extended(10);
}

void TestStatistics::binWidth()
{
    QFETCH(Values, values);
    QFETCH(Extended, width);
    // Called without a width, BinValues uses this chosen width.
    QCOMPARE(HistogramBinWidth(values), width);
    // The bins drawn by default are that wide and start on a multiple of it.
    const Bins bins = BinValues(values);
    // Bins exist exactly when values do. Each bin starts on a multiple of the width, and the
    // counts add up to the number of values.
    QCOMPARE(bins.isEmpty(), values.isEmpty());
    for (const HistogramBin &bin : bins) {
        QCOMPARE(bin.to - bin.from, width);
        QCOMPARE(std::fmod(bin.from, width), Extended(0));
    }
    int counted = 0;
    for (const HistogramBin &bin : bins)
        counted += bin.count;
    QCOMPARE(counted, int(values.size()));
}

void TestStatistics::gradeLimitsAreBinEdges_data()
{
    QTest::addColumn<Values>("values");
    QTest::addColumn<GradeLimits>("limits");
    QTest::addColumn<Extended>("width");

    // The width divides the distance of 12 between the limits, so both limits fall on edges: about
    // 5 becomes 6, 2 stays 2, and 10 becomes 12.
    QTest::newRow("72 and 60, about 5 HU wanted: 6") << spread(30, 56, 100) << GradeLimits{72, 60} << Extended(6);
    QTest::newRow("72 and 60, 2 HU wanted: 2") << spread(12, 70, 86) << GradeLimits{72, 60} << Extended(2);
    QTest::newRow("72 and 60, 10 HU wanted: 12") << spread(30, 40, 100) << GradeLimits{72, 60} << Extended(12);
    // 72.5 - 60 = 12.5 in three parts gives 4.17, and 75 - 62 = 13 gives 4.33; both are near the 5
    // this spread gets without limits.
    QTest::newRow("72,5 and 60") << spread(30, 56, 100) << GradeLimits{72.5L, 60} << 12.5L / 3;
    QTest::newRow("75 and 62") << spread(30, 56, 100) << GradeLimits{75, 62} << 13.0L / 3;
    // Too close for both: the bins keep their width, A is an edge.
    QTest::newRow("60,01 and 60") << spread(10, 63, 96) << GradeLimits{60.01L, 60} << Extended(5);
    // Although all values coincide, the width is 2, which divides the 12 between the limits.
    QTest::newRow("all eggs on one value") << Values{72, 72, 72} << GradeLimits{72, 60} << Extended(2);
}

void TestStatistics::gradeLimitsAreBinEdges()
{
    QFETCH(Values, values);
    QFETCH(GradeLimits, limits);
    QFETCH(Extended, width);
    // A tolerance is used because widths such as 12.5/3 are not exact in floating point.
    QVERIFY(std::fabs(GradeAlignedBinWidth(values, limits) - width) < 1e-12L);
    const Bins bins = GradeAlignedBins(values, limits);
    int counted = 0;
    for (const HistogramBin &bin : bins) {
        counted += bin.count;
        // No bin holds eggs of two grades.
        for (const Extended limit : {limits.A, limits.AA}) {
            // A limit straddles a bin only when it lies strictly inside it. The 1e-9 slack keeps a
            // limit that lands on an edge after rounding from counting as inside.
            const bool straddles = bin.from + 1e-9L < limit && limit < bin.to - 1e-9L;
            // The only straddle allowed is AA, when the limits are closer together than the width.
            QVERIFY2(!straddles || (limit == limits.AA && limits.AA - limits.A < width),
                     qPrintable(QStringLiteral("[%1, %2) holds %3").arg(double(bin.from)).arg(double(bin.to)).arg(double(limit))));
        }
    }
    QCOMPARE(counted, int(values.size()));
    // At most 60 bins are allowed.
    QVERIFY(bins.size() <= 60);
}

QTEST_APPLESS_MAIN(TestStatistics)
#include "tst_statistics.moc"
