/*
 * Evaluates eggs from their typed weight and height. Each record is read, its Haugh unit computed
 * and graded, or a German reason stored for why it is invalid. The list functions build on
 * EvaluateEgg's valid flag: MeasuresOf and PointsOf take only valid eggs, and StatisticsOf counts
 * the invalid ones without a value. ValidHaughUnit and OutsideRange repeat parts of the same
 * decision without building a row. EHaughError from reading is caught here and becomes an invalid
 * or empty result. The file also checks texts for control characters before they are stored.
 */
#include "eggs/Evaluation.h"

#include "CalculatorRules.h"
#include "HaughError.h"
#include "eggs/Measurement.h"
#include "numbers/DecimalText.h"

std::optional<QChar> ControlCharacterIn(const QString &text)
{
    for (const QChar c : text) {
        const bool lineOrTab = c == u'\t' || c == u'\n' || c == u'\r';
        // Checked per UTF-16 unit: tab, line feed and carriage return pass, while every other unit
        // below 0x20, DEL and the two units from 0xFFFE up are returned.
        if ((c.unicode() < 0x20 && !lineOrTab) || c.unicode() == 0x7F || c.unicode() >= 0xFFFE)
            return c;
    }
    return std::nullopt;
}

QString ControlCharacterProblem(const QString &field, QChar character)
{
    // The code is upper-case hex padded to four digits: an escape character in Bemerkung gives
    // "Bemerkung enthält das Steuerzeichen U+001B".
    return QStringLiteral("%1 enthält das %2 U+%3")
        .arg(field, character.unicode() >= 0xFFFE ? QStringLiteral("Nichtzeichen") : QStringLiteral("Steuerzeichen"),
             QString::number(character.unicode(), 16).toUpper().rightJustified(4, u'0'));
}

bool SeriesHead::limitsValid() const
{
    try {
        // ReadField throws for text it cannot read, which counts as invalid. "72" and "60" pass;
        // "60" and "72" do not, since AA must exceed A.
        const GradeLimits read{ReadField(limitAA), ReadField(limitA)};
        return read.A > 0 && read.AA > read.A && read.AA <= 200;
    } catch (const EHaughError &) {
        return false;
    }
}

GradeLimits SeriesHead::limits() const
{
    // The limits are read a second time here; an invalid pair gives a default-constructed
    // GradeLimits.
    return limitsValid() ? GradeLimits{ReadField(limitAA), ReadField(limitA)} : GradeLimits{};
}

namespace {

// The formula's ranges, as the calculator's rule has them.
bool weightOutside(Extended weight)
{
    // 30 g counts as inside and 100 g as outside; for the height, both 1 and 12 mm are inside.
    return weight < 30 || weight >= 100;
}

bool heightOutside(Extended height)
{
    return height < 1 || height > 12;
}

} // namespace

EvaluatedEgg EvaluateEgg(const EggRecord &egg, const GradeLimits &limits)
{
    // Every row starts as invalid, so each early return and the catch below leave it marked
    // ungültig.
    EvaluatedEgg row{egg, QStringLiteral("ungültig"), {}, false, 0, 0, 0, {}};
    try {
        const std::optional<Extended> weight = ReadMeasurement(egg.weight);
        const std::optional<Extended> height = ReadMeasurement(egg.height);
        if (!weight || !height) {
            // When both measures are unreadable, the weight's problem is named.
            row.reason = !weight ? MeasurementProblem(QStringLiteral("Gewicht"), egg.weight)
                                 : MeasurementProblem(QStringLiteral("Eiklarhöhe"), egg.height);
            return row;
        }
        row.weight = *weight;
        row.height = *height;
        const Extended hu = ResultHaughUnit(*weight, *height);
        if (IsShownHaughUnit(hu)) {
            row.valid = true;
            row.value = hu;
            row.hu = FormatFixed(hu, 2);
            row.grade = GradeText(GradeOf(hu, limits));
        } else if (weightOutside(*weight)) {
            row.reason = QStringLiteral("Gewicht außerhalb 30 bis unter 100 g");
        } else if (heightOutside(*height)) {
            row.reason = QStringLiteral("Eiklarhöhe außerhalb 1 bis 12 mm");
        } else {
            row.reason = QStringLiteral("HU 10 oder weniger");
        }
    } catch (const EHaughError &failure) {
        // The error text stands both in the HU column and as the reason.
        row.hu = ErrorBoxText(failure.message());
        row.reason = row.hu;
    }
    return row;
}

RangeProblem OutsideRange(const QString &weight, const QString &height)
{
    try {
        const std::optional<Extended> w = ReadMeasurement(weight);
        const std::optional<Extended> h = ReadMeasurement(height);
        // Unreadable measures and read errors give an empty result. The flag is true for a weight
        // problem and false for a height one, and the weight is checked first.
        if (!w || !h)
            return {};
        if (weightOutside(*w))
            return {QStringLiteral("Gewicht %1 g außerhalb 30 bis unter 100 g").arg(weight.trimmed()), true};
        if (heightOutside(*h))
            return {QStringLiteral("Eiklarhöhe %1 mm außerhalb 1 bis 12 mm").arg(height.trimmed()), false};
    } catch (const EHaughError &) {
    }
    return {};
}

SeriesMeasures MeasuresOf(const QList<EvaluatedEgg> &eggs)
{
    SeriesMeasures measures;
    for (const EvaluatedEgg &egg : eggs) {
        // Only valid eggs count, so these figures cover the same eggs as the valid HU statistics.
        if (!egg.valid)
            continue;
        measures.weight.add(egg.weight);
        measures.height.add(egg.height);
    }
    return measures;
}

QString MeasureSummaryText(const MeasureStatistics &statistics, const QString &separator)
{
    // Written as mean ± deviation (minimum bis maximum), each with two decimals; empty when no egg
    // was counted.
    if (statistics.count() == 0)
        return {};
    return QStringLiteral("%1 ± %2 (%3 bis %4)")
        .arg(FormatTwoDecimals(statistics.mean(), separator),
             FormatTwoDecimals(statistics.standardDeviation(), separator),
             FormatTwoDecimals(statistics.minimum(), separator), FormatTwoDecimals(statistics.maximum(), separator));
}

QList<EvaluatedEgg> EvaluateEggs(const QList<EggRecord> &eggs, const GradeLimits &limits)
{
    QList<EvaluatedEgg> evaluated;
    evaluated.reserve(eggs.size());
    // One row per record, in the records' order.
    for (const EggRecord &egg : eggs)
        evaluated.append(EvaluateEgg(egg, limits));
    return evaluated;
}

SampleStatistics StatisticsOf(const QList<EvaluatedEgg> &eggs, const GradeLimits &limits)
{
    SampleStatistics statistics(limits);
    for (const EvaluatedEgg &egg : eggs) {
        // Invalid eggs still count, without a value.
        if (egg.valid)
            statistics.addValid(egg.value);
        else
            statistics.addInvalid();
    }
    return statistics;
}

std::optional<Extended> ValidHaughUnit(const QString &weight, const QString &height)
{
    // As EvaluateEgg decides it, without the texts it writes: the list of
    // all series asks this for every egg of the database.
    try {
        const std::optional<Extended> w = ReadMeasurement(weight);
        const std::optional<Extended> h = ReadMeasurement(height);
        if (!w || !h)
            return std::nullopt;
        const Extended hu = ResultHaughUnit(*w, *h);
        // Unreadable, failing or unshown results all give nullopt, the same cases in which
        // EvaluateEgg marks a row invalid.
        return IsShownHaughUnit(hu) ? std::optional<Extended>(hu) : std::nullopt;
    } catch (const EHaughError &) {
        return std::nullopt;
    }
}

SeriesPoints PointsOf(const QList<EvaluatedEgg> &eggs)
{
    SeriesPoints shown;
    for (const EvaluatedEgg &egg : eggs) {
        // values and points grow together, so index i in both is the same valid egg, plotted with
        // its weight on x and its HU on y.
        if (egg.valid) {
            shown.values << egg.value;
            shown.points << QPointF(double(egg.weight), double(egg.value));
        }
    }
    return shown;
}
