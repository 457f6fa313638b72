/*
 * Collects the statistics of a sample egg by egg and turns them into German table rows.
 * SampleStatistics rounds each valid HU to its shown value, keeps an exact sum in tenths for the
 * mean while it can, passes the value to a MeasureStatistics for spread and extremes, and counts
 * its grade; invalid eggs only raise a counter. Samples built apart are joined with merge before
 * reading. The table functions format the figures and leave values empty without a valid egg.
 */
#include "stats/SampleStatistics.h"

#include "numbers/DecimalText.h"

#include <cfloat>
#include <charconv>
#include <cmath>

namespace {

// Far beyond an egg's HU, where tenths no longer sum up exactly.
constexpr Extended kLargestTenths = 1e15L;

} // namespace

void SampleStatistics::addValid(Extended unrounded)
{
    // Every figure from the HU as shown, so that whoever recomputes them
    // from the printed eggs gets the same.
    const Extended hu = ShownHaughUnit(unrounded);
    // A value shown has tenths: summed as whole numbers, the mean is exact.
    const Extended tenths = std::round(hu * 10);
    // A value counts as exact tenths only within 1e-6 of a whole tenth and below kLargestTenths;
    // once one fails, m_tenthsExact stays false and mean() falls back to Welford's mean.
    if (m_tenthsExact && std::fabs(tenths) < kLargestTenths && std::fabs(hu * 10 - tenths) < 1e-6L)
        m_tenths += static_cast<std::int64_t>(tenths);
    else
        m_tenthsExact = false;
    m_values.add(hu);
    // Indexed as gradeCount reads it: int(grade) - 1, in the order AA, A, B of m_grades.
    ++m_grades[int(GradeOfShown(hu, m_limits)) - 1];
}

void SampleStatistics::merge(const SampleStatistics &other) noexcept
{
    // Invalid eggs are added even from an other without valid values; the copy below would
    // overwrite them, so they are saved and restored.
    m_invalid += other.m_invalid;
    if (other.count() == 0)
        return;
    if (count() == 0) {
        const std::int64_t invalid = m_invalid;
        *this = other;
        m_invalid = invalid;
        return;
    }
    m_tenths += other.m_tenths;
    // The joint sum stays exact only if both were and the total is still below kLargestTenths.
    m_tenthsExact = m_tenthsExact && other.m_tenthsExact && std::fabs(Extended(m_tenths)) < kLargestTenths;
    m_values.merge(other.m_values);
    for (int g = 0; g < 3; ++g)
        m_grades[g] += other.m_grades[g];
}

Extended SampleStatistics::mean() const noexcept
{
    // One division of two exact numbers: the nearest value to the true mean,
    // which FormatTwoDecimals rounds as the decimal would be.
    if (m_tenthsExact && count() > 0)
        return Extended(m_tenths) / (10 * Extended(count()));
    return m_values.mean();
}

Extended SampleStatistics::coefficientOfVariation() const noexcept
{
    // A mean of 0 gives 0 rather than a division by zero.
    return mean() == 0 ? 0 : 100 * standardDeviation() / mean();
}

std::int64_t SampleStatistics::gradeCount(Grade grade) const noexcept
{
    return grade == Grade::None ? m_invalid : m_grades[int(grade) - 1];
}

Extended SampleStatistics::gradeShare(Grade grade) const noexcept
{
    return count() == 0 ? 0 : 100 * Extended(gradeCount(grade)) / Extended(count());
}

QString FormatTwoDecimals(Extended value, const QString &separator)
{
    // No locale, no grouping. A half (71,825) is held as the nearest binary
    // value, which may lie a unit of its last place below: the nudge away
    // from zero rounds it as the decimal, and is far too small to move
    // anything else.
    const Extended scaled = std::round(value * 100 * (1 + 16 * LDBL_EPSILON));
    char buffer[64];
    // scaled is a whole number of hundredths, so printing scaled / 100 with two decimals recovers
    // exactly those digits.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, scaled / 100,
                                         std::chars_format::fixed, 2);
    QString text = ec == std::errc() ? QString::fromLatin1(buffer, end - buffer) : QStringLiteral("0.00");
    // A tiny negative such as -0.001 rounds to -0 and would print with a sign.
    if (text == QStringLiteral("-0.00"))
        text = QStringLiteral("0.00");
    return text.replace(u'.', separator);
}

QList<StatisticsRow> StatisticsTable(const SampleStatistics &statistics, const QString &separator,
                                     std::int64_t broken)
{
    const bool any = statistics.count() > 0;
    const auto value = [&](Extended v) { return any ? FormatTwoDecimals(v, separator) : QString(); };
    // As an egg's HU is shown, so that the extremes are values its rows show.
    const auto shown = [&](Extended hu) { return any ? FormatFixed(hu, 2, separator) : QString(); };
    QList<StatisticsRow> rows{
        {QStringLiteral("Anzahl"), QString::number(statistics.count())},
        {QStringLiteral("Mittelwert"), value(statistics.mean())},
        {QStringLiteral("Standardabweichung"), value(statistics.standardDeviation())},
        {QStringLiteral("Variationskoeffizient (%)"), value(statistics.coefficientOfVariation())},
        {QStringLiteral("Minimum"), shown(statistics.minimum())},
        {QStringLiteral("Maximum"), shown(statistics.maximum())},
    };
    for (const Grade grade : {Grade::AA, Grade::A, Grade::B}) {
        rows.append({GradeText(grade), QString::number(statistics.gradeCount(grade))});
        rows.append({GradeText(grade) + QStringLiteral(" (%)"), value(statistics.gradeShare(grade))});
    }
    rows.append({QStringLiteral("ungültig"), QString::number(statistics.invalidCount())});
    // Negative, as by default, leaves the row out.
    if (broken >= 0)
        rows.append({QStringLiteral("fehlerhafte Zeilen"), QString::number(broken)});
    return rows;
}

void MeasureStatistics::add(Extended value) noexcept
{
    ++m_count;
    // Welford's step, adding 2 then 4: the mean goes 2, then 3, and m_squares 0, then 2 · (4 − 3)
    // = 2, a standard deviation of √2.
    const Extended delta = value - m_mean;
    m_mean += delta / Extended(m_count);
    m_squares += delta * (value - m_mean);
    // The first value sets both extremes, since they start at 0.
    if (m_count == 1 || value < m_minimum)
        m_minimum = value;
    if (m_count == 1 || value > m_maximum)
        m_maximum = value;
}

void MeasureStatistics::merge(const MeasureStatistics &other) noexcept
{
    if (other.m_count == 0)
        return;
    if (m_count == 0) {
        *this = other;
        return;
    }
    const Extended n = Extended(m_count + other.m_count);
    const Extended delta = other.m_mean - m_mean;
    // Chan's formula, with delta taken before the mean moves: merging {2} with {4} gives m_squares
    // 0 + 0 + 2² · 1 · 1 / 2 = 2 and mean 2 + 2 · 1 / 2 = 3, as adding them one by one does.
    m_squares += other.m_squares + delta * delta * Extended(m_count) * Extended(other.m_count) / n;
    m_mean += delta * Extended(other.m_count) / n;
    m_count += other.m_count;
    m_minimum = std::min(m_minimum, other.m_minimum);
    m_maximum = std::max(m_maximum, other.m_maximum);
}

Extended MeasureStatistics::standardDeviation() const noexcept
{
    // Rounding can leave m_squares a hair below zero; the clamp keeps sqrt from giving NaN.
    return m_count < 2 ? 0 : std::sqrt(std::max<Extended>(0, m_squares) / Extended(m_count - 1));
}

QList<StatisticsRow> MeasureStatisticsTable(const QString &measure, const MeasureStatistics &statistics,
                                            const QString &separator)
{
    const bool any = statistics.count() > 0;
    const auto value = [&](Extended v) { return any ? FormatTwoDecimals(v, separator) : QString(); };
    return {{measure + QStringLiteral(" Mittelwert"), value(statistics.mean())},
            {measure + QStringLiteral(" Standardabweichung"), value(statistics.standardDeviation())},
            {measure + QStringLiteral(" Minimum"), value(statistics.minimum())},
            {measure + QStringLiteral(" Maximum"), value(statistics.maximum())}};
}

QString EggCountText(std::int64_t eggs, std::int64_t valid)
{
    return QStringLiteral("%1 %2, %3 gültig")
        .arg(eggs)
        .arg(eggs == 1 ? QStringLiteral("Ei") : QStringLiteral("Eier"))
        .arg(valid);
}

QList<StatisticsRow> SeriesStatisticsTable(const SampleStatistics &statistics, const QString &separator)
{
    QList<StatisticsRow> rows = StatisticsTable(statistics, separator);
    // Row 0 is Anzahl; its bare valid count becomes all eggs and the valid ones.
    rows[0].value = EggCountText(statistics.count() + statistics.invalidCount(), statistics.count());
    return rows;
}

QString StatisticsRule()
{
    return QStringLiteral("Alle Kennzahlen – Mittelwert, Standardabweichung, Variationskoeffizient, Minimum, "
                          "Maximum und Klassen – folgen der HU jedes Eies, wie sie gezeigt wird "
                          "(drei gültige Stellen).");
}

QString StatisticsValue(const QList<StatisticsRow> &table, const QString &name)
{
    for (const StatisticsRow &row : table) {
        // The first row of that name wins.
        if (row.name == name)
            return row.value;
    }
    return {};
}
