/*
 * Reads, checks and writes target curves, puts a flock's samples in order of age, and sets each
 * one against the curve and against the sample before it. Comparisons use hundredths as the table
 * prints them (Hundredths), against limits taken unrounded (beyond), so the flags EvaluateFlock
 * sets and the figures AlarmMessage gives agree with the printed numbers. FlockColumns and
 * FlockRowTexts give the same columns in the same order, which both the view and FlockCsv use.
 */
#include "flock/Flock.h"

#include "HaughError.h"
#include "batch/EggLines.h"
#include "eggs/Measurement.h"
#include "eggs/SeriesCsv.h"
#include "stats/SampleStatistics.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

QString FlockKey(const QString &flock)
{
    return flock.trimmed().toCaseFolded();
}

namespace {

// A value as the table shows it, in hundredths: what is compared is what
// the table says, to the digit.
long long Hundredths(Extended value)
{
    // The small factor lifts a product that lies a few units in the last place below a
    // half-hundredth, as the binary form of a decimal like 75.205 can, so llround rounds it up as
    // the written decimal would.
    return std::llround(value * 100 * (1 + 16 * LDBL_EPSILON));
}

// Whether hundredths lie beyond a limit as given (not rounded), a limit
// that came through a double ("5,01") counting as its decimal.
bool beyond(long long hundredths, Extended limit)
{
    // Strictly beyond: with the limit 5, a difference of 500 hundredths is not marked and 501 is;
    // the 1e-6 keeps a limit of 5.01 held as 500.99999… from counting as 500.
    return Extended(hundredths) > limit * 100 + 1e-6L;
}

struct ReadPoint {
    Extended age;
    Extended hu;
};

// Points whose age or HU cannot be read are dropped without a message; the HU goes through ReadAge
// too, since it is read the same way.
QList<ReadPoint> readPoints(const QList<CurvePoint> &points)
{
    QList<ReadPoint> read;
    for (const CurvePoint &point : points) {
        const std::optional<Extended> age = ReadAge(point.age);
        const std::optional<Extended> hu = ReadAge(point.hu);
        if (age && hu)
            read.append({*age, *hu});
    }
    return read;
}

} // namespace

void TargetCurve::requireValid() const
{
    if (name.trimmed().isEmpty())
        throw EHaughError(QStringLiteral("die Sollkurve hat keinen Namen"));
    if (points.isEmpty())
        throw EHaughError(QStringLiteral("die Sollkurve „%1“ hat keine Punkte").arg(name));
    std::optional<Extended> before;
    for (int i = 0; i < points.size(); ++i) {
        const QString which = QStringLiteral("Punkt %1 der Sollkurve „%2“").arg(i + 1).arg(name);
        // Each point's age and HU are checked as measurement fields before the age is read, so the
        // read below runs only on text that MeasurementProblem accepted.
        for (const auto &[field, text] : {std::pair{QStringLiteral("Alter"), points[i].age},
                                          std::pair{QStringLiteral("HU"), points[i].hu}}) {
            if (const QString problem = MeasurementProblem(field, text); !problem.isEmpty())
                throw EHaughError(which + QStringLiteral(": ") + problem);
        }
        const Extended age = *ReadMeasurement(points[i].age);
        // Ages must rise strictly; an equal age is refused as well, which keeps every interval in
        // valueAt longer than zero.
        if (before && age <= *before)
            throw EHaughError(which + QStringLiteral(": das Alter %1 steigt nicht über das des Punkts davor").arg(points[i].age));
        before = age;
    }
}

std::optional<Extended> TargetCurve::valueAt(Extended age) const
{
    // The points are read again on every call.
    const QList<ReadPoint> read = readPoints(points);
    for (int i = 0; i < read.size(); ++i) {
        if (age == read[i].age)
            return read[i].hu;
        // Linear between neighbouring read points: from (20, 90) to (40, 80), the age 30 gives 90
        // + (−10)·10/20 = 85. Outside the first and last age, nothing.
        if (i > 0 && read[i - 1].age < age && age < read[i].age) {
            const ReadPoint &a = read[i - 1];
            const ReadPoint &b = read[i];
            return a.hu + (b.hu - a.hu) * (age - a.age) / (b.age - a.age);
        }
    }
    return std::nullopt;
}

TargetCurve ReadCurveCsv(const QByteArray &file, const QString &name)
{
    TargetCurve curve{name, {}};
    EggFileOptions options;
    options.weightColumn = QStringLiteral("Alter"); // "Alter (Wochen)": units in brackets are passed over
    options.heightColumn = QStringLiteral("HU");
    // Only the texts of the two found columns are kept, as typed; a row too short for a column
    // gives an empty text, which requireValid then refuses.
    options.rows = [&curve](qint64, const QStringList &fields, int age, int hu, const QStringList &) {
        curve.points.append({fields.value(age), fields.value(hu)});
    };
    EggLines lines(options);
    // EggLines writes its pass-through output here; a curve has no use for it.
    QByteArray ignored;
    try {
        lines.read(file, ignored);
        lines.finish(ignored);
    } catch (const EggFileUnclear &unclear) {
        throw EHaughError(unclear.problem);
    }
    // The first broken line is reported, and the whole file is refused.
    if (const QStringList broken = lines.takeBroken(); !broken.isEmpty())
        throw EHaughError(broken.first());
    if (curve.points.isEmpty())
        throw EHaughError(QStringLiteral("keine Punkte in der Datei (Spalten „Alter (Wochen)“ und „HU“)"));
    // The curve is checked only after the whole file has been read, so a wrong point is reported
    // by its number in the curve, not by its line.
    curve.requireValid();
    return curve;
}

QByteArray CurveCsv(const TargetCurve &curve)
{
    // The header's "Alter (Wochen)" is found again by ReadCurveCsv's "Alter" column, so this
    // output reads back as the same curve.
    QString text = CsvLine({QStringLiteral("Alter (Wochen)"), QStringLiteral("HU")});
    for (const CurvePoint &point : curve.points)
        text += CsvLine({point.age, point.hu});
    return text.toUtf8();
}

std::optional<Extended> ReadAge(const QString &text) noexcept
{
    try {
        return ReadMeasurement(text);
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<Extended> FlockSample::age() const
{
    return ReadAge(ageWeeks);
}

void SortFlockSamples(QList<FlockSample> &samples)
{
    // Stable, so samples equal in age, date and series keep the order they came in.
    std::stable_sort(samples.begin(), samples.end(), [](const FlockSample &a, const FlockSample &b) {
        const std::optional<Extended> ageA = a.age();
        const std::optional<Extended> ageB = b.age();
        // Samples with an age come before those without one; among themselves they go by age, then
        // date, then series id.
        if (ageA.has_value() != ageB.has_value())
            return ageA.has_value();
        if (ageA && *ageA != *ageB)
            return *ageA < *ageB;
        if (a.date != b.date)
            return a.date < b.date;
        return a.series < b.series;
    });
}

QString FlockRow::alarmText() const
{
    QStringList reasons;
    if (belowTarget)
        reasons << QStringLiteral("unter Soll");
    if (fell)
        reasons << QStringLiteral("Abfall");
    return reasons.join(QStringLiteral(", "));
}

QList<FlockRow> EvaluateFlock(QList<FlockSample> samples, const TargetCurve *curve, const AlarmLimits &limits)
{
    // The samples are taken by value, so the caller's list is not reordered.
    SortFlockSamples(samples);
    QList<FlockRow> rows;
    std::optional<Extended> previous;
    for (FlockSample &sample : samples) {
        FlockRow row;
        row.sample = std::move(sample);
        if (const std::optional<Extended> age = row.sample.age(); age && curve)
            row.target = curve->valueAt(*age);
        if (const std::optional<Extended> mean = row.sample.mean) {
            // Compared as shown, so that what the table says and what is
            // marked agree to the digit.
            const long long shown = Hundredths(*mean);
            if (row.target) {
                // The deviation is the mean minus the target, in whole hundredths: a mean of 75.20
                // and a target of 86.20 give below = 1100, a deviation of −11.00, and an alarm
                // under the limit 5.
                const long long below = Hundredths(*row.target) - shown;
                row.deviation = Extended(-below) / 100;
                row.belowTarget = beyond(below, limits.belowTarget);
            }
            // `previous` changes only on samples with a mean, so a sample without one is skipped
            // when the next one is compared.
            row.previous = previous;
            // With a previous mean of 81.30 and 75.20 now, the fall is 610 hundredths, beyond 500,
            // so the row is marked.
            if (previous)
                row.fell = beyond(Hundredths(*previous) - shown, limits.fall);
            previous = mean;
        }
        rows.append(std::move(row));
    }
    return rows;
}

QString AlarmMessage(const FlockRow &row, const QString &separator)
{
    const auto two = [&separator](Extended value) { return FormatTwoDecimals(value, separator); };
    // A row without a mean shows 0 here; such a row is never alarmed, so the message is empty
    // anyway.
    const QString head = QStringLiteral("Herde %1: Mittelwert %2").arg(row.sample.flock.trimmed(), two(row.sample.mean.value_or(0)));
    QStringList parts;
    if (row.belowTarget)
        parts << QStringLiteral("liegt %1 unter Soll (%2)").arg(two(-*row.deviation), two(*row.target));
    if (row.fell)
        parts << QStringLiteral("fiel um %1 gegenüber der vorigen Probe (%2)")
                     .arg(two(Extended(Hundredths(*row.previous) - Hundredths(*row.sample.mean)) / 100), two(*row.previous));
    return parts.isEmpty() ? QString() : head + QStringLiteral(" ") + parts.join(QStringLiteral(" und "));
}

QStringList FlockColumns(bool withCurve)
{
    QStringList columns{QStringLiteral("Alter (Wochen)"),
                        QStringLiteral("Datum"),
                        QStringLiteral("Messreihe"),
                        QStringLiteral("Anzahl"),
                        QStringLiteral("Mittelwert"),
                        QStringLiteral("Standardabweichung"),
                        QStringLiteral("AA (%)"),
                        QStringLiteral("A (%)"),
                        QStringLiteral("B (%)")};
    if (withCurve)
        columns << QStringLiteral("Sollwert") << QStringLiteral("Abweichung") << QStringLiteral("Alarm");
    return columns;
}

QStringList FlockRowTexts(const FlockRow &row, bool withCurve, const QString &separator, QString (*date)(const QDate &))
{
    const FlockSample &sample = row.sample;
    const auto two = [&separator](const std::optional<Extended> &value) {
        return value ? FormatTwoDecimals(*value, separator) : QString();
    };
    const bool any = sample.mean.has_value();
    // An age that cannot be read is shown as typed (trimmed) rather than left empty; the texts
    // follow FlockColumns' order.
    QStringList texts{sample.age() ? PlainMeasurement(sample.ageWeeks, separator.at(0)) : sample.ageWeeks.trimmed(),
                      date(sample.date),
                      sample.name,
                      QString::number(sample.validCount),
                      two(sample.mean),
                      any ? two(sample.deviation) : QString(),
                      any ? two(sample.shares[0]) : QString(),
                      any ? two(sample.shares[1]) : QString(),
                      any ? two(sample.shares[2]) : QString()};
    if (withCurve)
        texts << two(row.target) << two(row.deviation) << row.alarmText();
    return texts;
}

namespace {

QString isoDate(const QDate &date)
{
    return date.toString(Qt::ISODate);
}

} // namespace

QByteArray FlockCsv(const QList<FlockRow> &rows, bool withCurve, const QString &separator)
{
    // UTF-8 without a byte-order mark, unlike ExportCsv.
    QString text = CsvLine(FlockColumns(withCurve));
    for (const FlockRow &row : rows)
        text += CsvLine(FlockRowTexts(row, withCurve, separator, isoDate));
    return text.toUtf8();
}
