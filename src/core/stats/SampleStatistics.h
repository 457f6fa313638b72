#pragma once

// The statistics of a sample of eggs: count, mean, standard deviation,
// coefficient of variation, minimum and maximum of the valid HU values, the
// count per grade, and the eggs without a valid HU counted apart.
//
// Every figure comes from each egg's HU as shown (StatisticsRule). The
// values are summed up with Welford's method in Extended, which stays exact
// where the naive sum of squares cancels;
// samples gathered apart (on two threads, say) are merged exactly as if
// added one by one (Chan's formula).

#include "Extended.h"
#include "Grades.h"

#include <QList>
#include <QString>

#include <cstdint>

// Count, mean, standard deviation, minimum and maximum of values as they
// are given (Welford's method, merged by Chan's formula): the HU as shown
// in SampleStatistics, and the weight and albumen height of the valid eggs
// unrounded, as typed.
class MeasureStatistics {
public:
    void add(Extended value) noexcept;
    void merge(const MeasureStatistics &other) noexcept;

    std::int64_t count() const noexcept { return m_count; }
    Extended mean() const noexcept { return m_mean; }
    // The sample standard deviation (n - 1); 0 for fewer than two values.
    Extended standardDeviation() const noexcept;
    Extended minimum() const noexcept { return m_minimum; }
    Extended maximum() const noexcept { return m_maximum; }

private:
    std::int64_t m_count = 0;
    Extended m_mean = 0;
    Extended m_squares = 0;
    Extended m_minimum = 0;
    Extended m_maximum = 0;
};

class SampleStatistics {
public:
    explicit SampleStatistics(GradeLimits limits = {}) : m_limits(limits) {}

    // A valid HU, unrounded: it counts as ShownHaughUnit shows it.
    void addValid(Extended hu);
    void addInvalid() noexcept { ++m_invalid; }
    void merge(const SampleStatistics &other) noexcept;

    std::int64_t count() const noexcept { return m_values.count(); }
    std::int64_t invalidCount() const noexcept { return m_invalid; }
    const GradeLimits &limits() const noexcept { return m_limits; }
    Extended mean() const noexcept;
    // The sample standard deviation (n - 1); 0 for fewer than two values.
    Extended standardDeviation() const noexcept { return m_values.standardDeviation(); }
    // The standard deviation in percent of the mean; 0 without a mean.
    Extended coefficientOfVariation() const noexcept;
    Extended minimum() const noexcept { return m_values.minimum(); }
    Extended maximum() const noexcept { return m_values.maximum(); }
    std::int64_t gradeCount(Grade grade) const noexcept;
    // The share of a grade among the valid values, in percent.
    Extended gradeShare(Grade grade) const noexcept;

private:
    GradeLimits m_limits;
    MeasureStatistics m_values; // the HU as shown: Welford's, for the spread
    std::int64_t m_invalid = 0;
    std::int64_t m_tenths = 0; // the sum of the values in tenths, while each is a whole number of them
    bool m_tenthsExact = true;
    std::int64_t m_grades[3] = {0, 0, 0}; // AA, A, B
};

// A value with two decimals, rounded half away from zero (as its decimal,
// though held in binary), with the given decimal separator.
QString FormatTwoDecimals(Extended value, const QString &separator);

// The rule in the words the window's help, the report and the command
// line's help all use.
QString StatisticsRule();

// One row of a statistics table: its name and its value as text.
struct StatisticsRow {
    QString name;
    QString value;
};

// The table as the command line and the series window show it; numbers with
// the given decimal separator, values with two decimals, Minimum and Maximum
// as an egg's HU is shown (FormatFixed), shares in percent. `broken` adds
// the count of broken lines when not negative.
QList<StatisticsRow> StatisticsTable(const SampleStatistics &statistics, const QString &separator,
                                     std::int64_t broken = -1);

// All eggs of a series and the valid ones, as the window and the report
// say it: "30 Eier, 29 gültig", "1 Ei, 1 gültig".
QString EggCountText(std::int64_t eggs, std::int64_t valid);

// The table of a series, as its window and its report show it: "Anzahl"
// says all eggs and the valid ones (EggCountText).
QList<StatisticsRow> SeriesStatisticsTable(const SampleStatistics &statistics, const QString &separator);

// Mittelwert, Standardabweichung, Minimum and Maximum of a measure, each
// named after it ("Gewicht Mittelwert"); empty values without eggs.
QList<StatisticsRow> MeasureStatisticsTable(const QString &measure, const MeasureStatistics &statistics,
                                            const QString &separator);

// The value of the row of that name, or nothing.
QString StatisticsValue(const QList<StatisticsRow> &table, const QString &name);
