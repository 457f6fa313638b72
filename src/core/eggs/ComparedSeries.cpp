/*
 * Builds the comparison table of several series from one static list of columns, each a header
 * name and a function from a Source to the cell text. ComparisonStatistics sorts the series by
 * date. For each series it computes the HU statistics by the series' own grade limits and the
 * weight and height statistics of its valid eggs, bundles these in a Source and asks every column
 * for its text. ComparisonStatisticsCsv fixes ISO dates and the user's decimal character and
 * writes the same table as UTF-8 CSV.
 */
#include "eggs/ComparedSeries.h"

#include "eggs/Measurement.h"
#include "eggs/SeriesCsv.h"
#include "flock/Flock.h"
#include "numbers/DecimalText.h"

#include <algorithm>
#include <functional>

namespace {

// What a column's texts are made of: the series and its statistics' own table.
struct Source {
    // Source holds only references. Each one is built from locals and used within one pass of
    // ComparisonStatistics' loop, so what it refers to outlives it.
    const ComparedSeries &series;
    const QList<StatisticsRow> &statistics;
    const QList<StatisticsRow> &measures; // of the weight and the height
    const QString &separator;
    // The date writer the caller passes in, used by the Datum column.
    QString (*date)(const QDate &);
};

struct Column {
    QString name;
    std::function<QString(const Source &)> text;
};

std::function<QString(const Source &)> figure(const QString &name)
{
    // The cell is looked up by row name in the series' statistics table, so a column's header and
    // the row it reads may differ: gültig reads Anzahl.
    return [name](const Source &source) { return StatisticsValue(source.statistics, name); };
}

std::function<QString(const Source &)> measure(const QString &name)
{
    // As figure, but looked up in the table of weight and height figures.
    return [name](const Source &source) { return StatisticsValue(source.measures, name); };
}

// One row a column: a new figure is one more row here.
const QList<Column> &columns()
{
    // Built once on first use and shared by the header and every row, so both always have the same
    // columns in the same order.
    static const QList<Column> all{
        {QStringLiteral("Messreihe"), [](const Source &s) { return s.series.head.name; }},
        {QStringLiteral("Datum"), [](const Source &s) { return s.date(s.series.head.date); }},
        {QStringLiteral("Herde/Stall"), [](const Source &s) { return s.series.head.flock; }},
        {QStringLiteral("Alter (Wochen)"),
         [](const Source &s) {
             const QString &age = s.series.head.ageWeeks;
             // An age that reads as a number is written with the first character of the separator,
             // or a dot when the separator is empty; any other text is kept, trimmed.
             return ReadAge(age) ? PlainMeasurement(age, s.separator.isEmpty() ? u'.' : s.separator.front())
                                 : age.trimmed();
         }},
        {QStringLiteral("Anzahl"), [](const Source &s) { return QString::number(s.series.eggs.size()); }},
        {QStringLiteral("gültig"), figure(QStringLiteral("Anzahl"))},
        {QStringLiteral("Mittelwert"), figure(QStringLiteral("Mittelwert"))},
        {QStringLiteral("Standardabweichung"), figure(QStringLiteral("Standardabweichung"))},
        {QStringLiteral("Minimum"), figure(QStringLiteral("Minimum"))},
        {QStringLiteral("Maximum"), figure(QStringLiteral("Maximum"))},
        {QStringLiteral("AA"), figure(QStringLiteral("AA"))},
        {QStringLiteral("A"), figure(QStringLiteral("A"))},
        {QStringLiteral("B"), figure(QStringLiteral("B"))},
        {QStringLiteral("AA (%)"), figure(QStringLiteral("AA (%)"))},
        {QStringLiteral("A (%)"), figure(QStringLiteral("A (%)"))},
        {QStringLiteral("B (%)"), figure(QStringLiteral("B (%)"))},
    };
    // Adds eight columns after the grade shares: four figures for the weight, then four for the
    // height. Each is named and looked up the same way, for example "Gewicht Mittelwert".
    static const QList<Column> withMeasures = [] {
        QList<Column> columns = all;
        for (const QString &what : {QStringLiteral("Gewicht"), QStringLiteral("Eiklarhöhe")}) {
            for (const QString &figureName : {QStringLiteral("Mittelwert"), QStringLiteral("Standardabweichung"),
                                              QStringLiteral("Minimum"), QStringLiteral("Maximum")}) {
                const QString name = what + u' ' + figureName;
                columns.append({name, measure(name)});
            }
        }
        return columns;
    }();
    return withMeasures;
    return all;
}

QString isoDate(const QDate &date)
{
    return date.toString(Qt::ISODate);
}

} // namespace

QList<ComparedSeries> InDateOrder(QList<ComparedSeries> series)
{
    // A dated series sorts before an undated one whatever the dates, and stable_sort keeps ties in
    // the order given. The list is taken by value, so the caller's list keeps its order.
    std::stable_sort(series.begin(), series.end(), [](const ComparedSeries &a, const ComparedSeries &b) {
        if (a.head.date.isValid() != b.head.date.isValid())
            return a.head.date.isValid();
        return a.head.date < b.head.date;
    });
    return series;
}

TextTable ComparisonStatistics(const QList<ComparedSeries> &series, const QString &separator,
                               QString (*date)(const QDate &))
{
    TextTable table;
    for (const Column &column : columns())
        table.header << column.name;
    for (const ComparedSeries &one : InDateOrder(series)) {
        // Each series is graded by its own limits, which fall back to the defaults when its typed
        // limits are invalid.
        const QList<StatisticsRow> statistics = StatisticsTable(StatisticsOf(one.eggs, one.head.limits()), separator);
        // Weight and height figures come from valid eggs only, as MeasuresOf keeps them.
        const SeriesMeasures measures = MeasuresOf(one.eggs);
        const QList<StatisticsRow> measured =
            MeasureStatisticsTable(QStringLiteral("Gewicht"), measures.weight, separator) +
            MeasureStatisticsTable(QStringLiteral("Eiklarhöhe"), measures.height, separator);
        const Source source{one, statistics, measured, separator, date};
        QStringList row;
        for (const Column &column : columns())
            row << column.text(source);
        table.rows << row;
    }
    return table;
}

QByteArray ComparisonStatisticsCsv(const QList<ComparedSeries> &series)
{
    const TextTable table = ComparisonStatistics(series, DecimalChar(), isoDate);
    // The leading U+FEFF becomes the UTF-8 byte-order mark once toUtf8 encodes the text.
    QString csv = u'\uFEFF' + CsvLine(table.header);
    for (const QStringList &row : table.rows)
        csv += CsvLine(row);
    return csv.toUtf8();
}
