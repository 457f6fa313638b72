/*
 * Builds the series list, the flock list and the samples the alarms are judged on, each by one of
 * two paths. The first reads series_summary when the store keeps summaries; the second uses
 * countSeries, which reads every head and egg and feeds one Counting per series. WriteSummaries
 * and SummariesAgree both go through Counting::row, so a stored row and a fresh count compare text
 * for text. readSamples serves both the flock views and readAlarms. countingElsewhere and
 * alarmsElsewhere wrap the static readers in closures that open their own connection, so they can
 * run off the store's thread.
 */
#include "SeriesStore.h"

#include "StoreEngine.h"
#include "StoreSchema.h"
#include "StoreSql.h"

#include "eggs/Evaluation.h"
#include "eggs/Measurement.h"
#include "numbers/DecimalText.h"
#include "stats/SampleStatistics.h"

#include <QMap>
#include <QSqlQuery>

#include <cmath>

// The list of series with their counts and means, and the flocks: read from
// the summaries kept beside the series (schema 5), or, in an older file read
// as it stands or one another program changed under them, counted from
// every egg's texts as typed.

namespace {

// A number kept exactly, whatever the locale: its 64 bits of mantissa and
// its exponent as whole numbers ("13835058055282163712p7" for 96). No
// library's decimal conversion of long double is involved, which reads the
// locale on every call.
QString exactText(Extended value)
{
    int exponent = 0;
    const Extended mantissa = std::frexp(std::fabs(value), &exponent); // in [0.5, 1), or 0
    // Scaling by 2^64 makes the mantissa a whole number below 2^64. For example, 1 gives mantissa
    // 0.5 and exponent 1, so bits is 9223372036854775808 and the text is "9223372036854775808p1";
    // 0 gives "0p0".
    const auto bits = static_cast<quint64>(std::ldexp(mantissa, 64));
    return QStringLiteral("%1%2p%3").arg(value < 0 ? QStringLiteral("-") : QString()).arg(bits).arg(exponent);
}

std::optional<Extended> exactValue(const QString &text)
{
    const qsizetype p = text.indexOf(u'p');
    // A text without a p, such as the empty text row() stores when no egg is valid, gives no
    // value.
    if (p < 0)
        return std::nullopt;
    const bool negative = text.startsWith(u'-');
    bool bitsRead = false;
    bool exponentRead = false;
    const quint64 bits = text.mid(negative ? 1 : 0, p - (negative ? 1 : 0)).toULongLong(&bitsRead);
    const int exponent = text.mid(p + 1).toInt(&exponentRead);
    if (!bitsRead || !exponentRead)
        return std::nullopt;
    // This undoes exactText: 2^63 times 2^(1 − 64) gives back 1.
    const Extended value = std::ldexp(static_cast<Extended>(bits), exponent - 64);
    return negative ? -value : value;
}

// A series' summary, egg by egg: every egg counts, the valid ones make the
// statistics, by the series' own limits.
struct Counting {
    QString flockKey;
    std::optional<double> age; // in weeks, when the head's is a number
    // Counts every egg, valid or not; the valid count is kept by the statistics.
    int count = 0;
    SampleStatistics statistics;

    void add(const QString &weight, const QString &height)
    {
        ++count;
        // Only an egg with a valid Haugh unit adds a value; the others count as invalid in the
        // statistics.
        if (const std::optional<Extended> hu = ValidHaughUnit(weight, height))
            statistics.addValid(*hu);
        else
            statistics.addInvalid();
    }
    // The row as series_summary keeps it, after series_id.
    QVariantList row() const
    {
        // Without a valid egg, mean and deviation are stored as empty text, which exactValue reads
        // as no value.
        const bool any = statistics.count() > 0;
        // The order follows the INSERT's columns after series_id, and SummariesAgree also compares
        // the values position by position.
        return {flockKey,
                count,
                int(statistics.count()),
                any ? exactText(statistics.mean()) : QStringLiteral(""), // empty, not NULL
                any ? exactText(statistics.standardDeviation()) : QStringLiteral(""),
                int(statistics.gradeCount(Grade::AA)),
                int(statistics.gradeCount(Grade::A)),
                int(statistics.gradeCount(Grade::B)),
                age ? QVariant(*age) : QVariant(QMetaType::fromType<double>())}; // NULL without
    }
};

QString placeholders(qsizetype count)
{
    // For a count of 3 this gives "?,?,?".
    QStringList marks(count, QStringLiteral("?"));
    return marks.join(u',');
}

// The countings of the series (all when empty), from their heads and eggs.
QMap<qint64, Counting> countSeries(QSqlQuery &query, const QSet<qint64> &series, const QString &eggColumns,
                                   const QString &headColumns, const QString &path)
{
    QVariantList ids;
    for (qint64 id : series)
        ids << id;
    query.setForwardOnly(true);
    // An empty set gives no WHERE, so every series is counted.
    exec(query,
         QStringLiteral("SELECT %1 FROM series%2")
             .arg(headColumns, ids.isEmpty() ? QString() : QStringLiteral(" WHERE id IN (%1)").arg(placeholders(ids.size()))),
         ids, kCannotRead, path);
    QMap<qint64, Counting> countings;
    while (query.next()) {
        SeriesHead head;
        head.limitAA = query.value(2).toString();
        head.limitA = query.value(3).toString();
        // The heads are read first so that every listed series has a Counting, even one with no
        // eggs.
        Counting &counting = countings[query.value(0).toLongLong()];
        counting.flockKey = FlockKey(query.value(1).toString());
        // The statistics grade by this series' own limits, built from its two limit texts.
        counting.statistics = SampleStatistics(head.limits());
        if (const std::optional<Extended> age = ReadAge(query.value(4).toString()))
            counting.age = double(*age);
    }
    readToTheEnd(query, path);
    // The same query is reused; exec finishes the head read before running this one.
    exec(query,
         QStringLiteral("SELECT %1 FROM egg%2")
             .arg(eggColumns,
                  ids.isEmpty() ? QString() : QStringLiteral(" WHERE series_id IN (%1)").arg(placeholders(ids.size()))),
         ids, kCannotRead, path);
    while (query.next()) {
        const auto counting = countings.find(query.value(0).toLongLong());
        // Eggs whose series was not among the heads read are skipped.
        if (counting != countings.end())
            counting->add(query.value(1).toString(), query.value(2).toString());
    }
    readToTheEnd(query, path);
    return countings;
}

SeriesSummary summaryOfRow(const QSqlQuery &query, int from, SeriesSummary summary)
{
    // `from` is where the count columns start: 6 in listSeries, 1 in readCounts and 0 in
    // summaryOf. A missing summary row reads as NULLs, which give 0, 0 and no mean.
    summary.count = query.value(from).toInt();
    summary.validCount = query.value(from + 1).toInt();
    summary.mean = exactValue(query.value(from + 2).toString());
    return summary;
}

// The head of a sample, from a row of id, name, date, flock and age.
FlockSample sampleHead(const QSqlQuery &query)
{
    FlockSample sample;
    // Positions 0 to 6 follow the order of SampleReading's heads column list.
    sample.series = query.value(0).toLongLong();
    sample.name = query.value(1).toString();
    sample.date = QDate::fromString(query.value(2).toString(), Qt::ISODate);
    sample.flock = query.value(3).toString();
    sample.ageWeeks = query.value(4).toString();
    SeriesHead head;
    head.limitAA = query.value(5).toString();
    head.limitA = query.value(6).toString();
    sample.limits = head.limits();
    return sample;
}

void fillSample(FlockSample &sample, const Counting &counting)
{
    sample.count = counting.count;
    sample.validCount = int(counting.statistics.count());
    // With no valid egg, mean, deviation and shares stay at their defaults. The shares are indexed
    // by the grade's value less one, the same slots readSamples fills from aa, a and b.
    if (sample.validCount > 0) {
        sample.mean = counting.statistics.mean();
        sample.deviation = counting.statistics.standardDeviation();
        for (const Grade grade : {Grade::AA, Grade::A, Grade::B})
            sample.shares[int(grade) - 1] = counting.statistics.gradeShare(grade);
    }
}

} // namespace

void WriteSummaries(QSqlQuery &query, const QSet<qint64> &series, const QString &eggColumns,
                    const QString &headColumns, const QString &path)
{
    // The counts are taken before the old rows are deleted. A series in the set whose head is gone
    // loses its row and gets none back, so {4, 9} with series 9 deleted leaves only the row of 4.
    const QMap<qint64, Counting> countings = countSeries(query, series, eggColumns, headColumns, path);
    QVariantList ids;
    for (qint64 id : series)
        ids << id;
    exec(query,
         QStringLiteral("DELETE FROM series_summary%1")
             .arg(ids.isEmpty() ? QString() : QStringLiteral(" WHERE series_id IN (%1)").arg(placeholders(ids.size()))),
         ids, kCannotWrite, path);
    // Prepared once, then bound by index for each series.
    if (!query.prepare(QStringLiteral("INSERT INTO series_summary (series_id, flock_key, egg_count, valid_count, "
                                      "mean, deviation, aa, a, b, age) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")))
        fail(kCannotWrite, path, reasonOf(query, path));
    for (auto it = countings.cbegin(); it != countings.cend(); ++it) {
        // series_id and the nine values of row() fill the ten placeholders.
        const QVariantList row = QVariantList{it.key()} + it->row();
        for (int i = 0; i < row.size(); ++i)
            query.bindValue(i, row[i]);
        if (!query.exec())
            fail(kCannotWrite, path, reasonOf(query, path));
    }
}

bool SummariesAgree(QSqlQuery &query, const QString &eggColumns, const QString &headColumns, const QString &path)
{
    const QMap<qint64, Counting> countings = countSeries(query, {}, eggColumns, headColumns, path);
    exec(query,
         QStringLiteral("SELECT series_id, flock_key, egg_count, valid_count, mean, deviation, aa, a, b, age "
                        "FROM series_summary"),
         {}, kCannotRead, path);
    qsizetype rows = 0;
    bool agree = true;
    while (query.next()) {
        ++rows;
        const auto counting = countings.constFind(query.value(0).toLongLong());
        // A stored summary of a series without a head disagrees.
        if (counting == countings.cend()) {
            agree = false;
            continue;
        }
        const QVariantList expected = counting->row();
        // The first eight values are compared as text against columns 1 to 8. Age, the last value,
        // is compared as a number, and a NULL age matches only a series with no age.
        for (int i = 0; i + 1 < expected.size(); ++i)
            agree = agree && query.value(i + 1).toString() == expected[i].toString();
        const QVariant age = query.value(int(expected.size()));
        agree = agree && (age.isNull() ? !counting->age : counting->age && age.toDouble() == *counting->age);
    }
    readToTheEnd(query, path);
    // A series with no stored row leaves rows short, so ten heads and nine matching rows still
    // disagree.
    return agree && rows == countings.size();
}

QString SeriesStore::summaryColumns(const QString &columns) const
{
    return m_engine->readable(columns);
}

QList<SeriesSummary> SeriesStore::listSeriesHeads() const
{
    QSqlQuery query(m_state.db());
    query.setForwardOnly(true);
    // Reads head columns only; the counts stay zero for the caller to fill.
    exec(query,
         QStringLiteral("SELECT %1 FROM series").arg(m_engine->readable(QStringLiteral("id, name, date, flock, examiner, remark"))),
         {}, kCannotRead, m_state.path);
    QList<SeriesSummary> list;
    while (query.next()) {
        list.append(SeriesSummary{query.value(0).toLongLong(), query.value(1).toString(),
                                  QDate::fromString(query.value(2).toString(), Qt::ISODate), query.value(3).toString(),
                                  query.value(4).toString(), query.value(5).toString(), 0, 0, {}});
    }
    readToTheEnd(query, m_state.path);
    // Newest first, by date, then by creation: sorted here, which is
    // quicker than the table read in the date's order.
    std::sort(list.begin(), list.end(), [](const SeriesSummary &a, const SeriesSummary &b) {
        return a.date != b.date ? a.date > b.date : a.id > b.id;
    });
    return list;
}

QList<SeriesSummary> SeriesStore::listSeries() const
{
    if (!m_state.summariesKept()) { // counted from every egg
        QList<SeriesSummary> list = listSeriesHeads();
        QSqlQuery query(m_state.db());
        // kept is false here, so readCounts counts every egg of every series.
        const QHash<qint64, SeriesSummary> counts = readCounts(query, false, summaryColumns(kSummaryEggColumns),
                                                               summaryColumns(kSummaryHeadColumns), m_state.path);
        for (SeriesSummary &series : list) {
            // A series absent from the counts gets a default summary: zero counts and no mean.
            const SeriesSummary count = counts.value(series.id);
            series.count = count.count;
            series.validCount = count.validCount;
            series.mean = count.mean;
        }
        return list;
    }
    QSqlQuery query(m_state.db());
    query.setForwardOnly(true);
    // The LEFT JOIN keeps a series without a summary row, with zero counts. Here the database
    // sorts the rows newest first.
    exec(query,
         QStringLiteral("SELECT %1, m.egg_count, m.valid_count, m.mean FROM series s "
                        "LEFT JOIN series_summary m ON m.series_id = s.id ORDER BY s.date DESC, s.id DESC")
             .arg(m_engine->readable(QStringLiteral("s.id, s.name, s.date, s.flock, s.examiner, s.remark"))),
         {}, kCannotRead, m_state.path);
    QList<SeriesSummary> list;
    while (query.next()) {
        list.append(summaryOfRow(query, 6,
                                 SeriesSummary{query.value(0).toLongLong(), query.value(1).toString(),
                                               QDate::fromString(query.value(2).toString(), Qt::ISODate),
                                               query.value(3).toString(), query.value(4).toString(),
                                               query.value(5).toString(), 0, 0, {}}));
    }
    readToTheEnd(query, m_state.path);
    return list;
}

QHash<qint64, SeriesSummary> SeriesStore::readCounts(QSqlQuery &query, bool kept, const QString &eggColumns,
                                                     const QString &headColumns, const QString &path)
{
    QHash<qint64, SeriesSummary> counts;
    if (!kept) {
        // Static, and given its columns and path, so that it can run on a connection of another
        // thread.
        const QMap<qint64, Counting> countings = countSeries(query, {}, eggColumns, headColumns, path);
        for (auto it = countings.cbegin(); it != countings.cend(); ++it) {
            SeriesSummary &summary = counts[it.key()];
            summary.count = it->count;
            summary.validCount = int(it->statistics.count());
            if (summary.validCount > 0)
                summary.mean = it->statistics.mean();
        }
        return counts;
    }
    query.setForwardOnly(true);
    exec(query, QStringLiteral("SELECT series_id, egg_count, valid_count, mean FROM series_summary"), {}, kCannotRead,
         path);
    while (query.next())
        counts.insert(query.value(0).toLongLong(), summaryOfRow(query, 1, SeriesSummary{}));
    readToTheEnd(query, path);
    return counts;
}

std::function<QHash<qint64, SeriesSummary>()> SeriesStore::countingElsewhere(const AlarmLimits &limits) const
{
    // Everything the closure needs is captured by value and nothing of the store, so it can run on
    // another thread after this returns.
    return [settings = ConnectionSettings::of(m_state.db()), how = sampleReading(), limits,
            location = m_state.location] {
        // Declared before db and query, so those are destroyed first, before the SideConnection
        // removes the connection.
        const SideConnection side(settings, QStringLiteral("zaehlung"));
        QSqlDatabase db = side.db();
        // A failure to open is explained by the engine of the new connection's driver.
        if (!db.open())
            fail(kCannotRead, how.path, StoreEngine::openingReason(db, location));
        QSqlQuery query(db);
        QHash<qint64, SeriesSummary> counts = readCounts(query, how.kept, how.eggColumns, how.headColumns, how.path);
        const QHash<qint64, FlockRow> alarms = readAlarms(query, how, limits);
        // An alarm for a series missing from the counts adds an entry that holds only the alarm.
        for (auto alarm = alarms.cbegin(); alarm != alarms.cend(); ++alarm)
            counts[alarm.key()].alarm = AlarmMessage(*alarm, DecimalChar());
        return counts;
    };
}

std::function<QHash<qint64, QString>()> SeriesStore::alarmsElsewhere(const AlarmLimits &limits) const
{
    return [settings = ConnectionSettings::of(m_state.db()), how = sampleReading(), limits,
            location = m_state.location] {
        const SideConnection side(settings, QStringLiteral("alarme"));
        QSqlDatabase db = side.db();
        if (!db.open())
            fail(kCannotRead, how.path, StoreEngine::openingReason(db, location));
        QSqlQuery query(db);
        QHash<qint64, QString> said;
        const QHash<qint64, FlockRow> alarms = readAlarms(query, how, limits);
        for (auto alarm = alarms.cbegin(); alarm != alarms.cend(); ++alarm)
            said.insert(alarm.key(), AlarmMessage(*alarm, DecimalChar()));
        return said;
    };
}

SeriesSummary SeriesStore::summaryOf(qint64 series) const
{
    const SeriesHead head = this->head(series);
    SeriesSummary summary{series, head.name, head.date, head.flock, head.examiner, head.remark, 0, 0, {}};
    QSqlQuery query(m_state.db());
    if (m_state.summariesKept()) {
        exec(query, QStringLiteral("SELECT egg_count, valid_count, mean FROM series_summary WHERE series_id = ?"),
             {series}, kCannotRead, m_state.path);
        // Without a summary row the counts stay zero.
        if (nextRow(query, m_state.path))
            summary = summaryOfRow(query, 0, summary);
        return summary;
    }
    const QMap<qint64, Counting> countings = countSeries(query, {series}, summaryColumns(kSummaryEggColumns),
                                                         summaryColumns(kSummaryHeadColumns), m_state.path);
    // A series without a head gets no counting, so it keeps zero counts.
    if (const auto counting = countings.constFind(series); counting != countings.cend()) {
        summary.count = counting->count;
        summary.validCount = int(counting->statistics.count());
        if (summary.validCount > 0)
            summary.mean = counting->statistics.mean();
    }
    return summary;
}

SeriesStore::SampleReading SeriesStore::sampleReading() const
{
    // The second field, hasSummaries, is what readAlarms checks before it reads curves; the curve
    // tables come with the summary tables in kSummaryTables, even when summariesKept is false.
    return SampleReading{m_state.summariesKept(), m_state.hasSummaries,
                         m_engine->readable(QStringLiteral("s.id, s.name, s.date, s.flock, s.age_weeks, s.limit_aa, s.limit_a")),
                         summaryColumns(kSummaryEggColumns), summaryColumns(kSummaryHeadColumns),
                         m_engine->readable(QStringLiteral("name")), m_state.path};
}

QList<FlockSample> SeriesStore::readSamples(QSqlQuery &query, const SampleReading &how, const QString &flockKey)
{
    // Every series, or those of one flock: by the kept summaries' key, or
    // without them by reading every head.
    query.setForwardOnly(true);
    QList<FlockSample> samples;
    if (how.kept) {
        // A null flockKey means every series; any other key, even an empty one, filters by it. The
        // inner JOIN leaves out any series without a summary row.
        exec(query,
             QStringLiteral("SELECT %1, m.flock_key, m.egg_count, m.valid_count, m.mean, m.deviation, m.aa, m.a, m.b "
                            "FROM series s JOIN series_summary m ON m.series_id = s.id%2")
                 .arg(how.heads, flockKey.isNull() ? QString() : QStringLiteral(" WHERE m.flock_key = ?")),
             flockKey.isNull() ? QVariantList{} : QVariantList{flockKey}, kCannotRead, how.path);
        while (query.next()) {
            FlockSample sample = sampleHead(query);
            // Columns 0 to 6 are the head, 7 is the key, and 8 to 14 are the counts, mean,
            // deviation and grade counts.
            sample.count = query.value(8).toInt();
            sample.validCount = query.value(9).toInt();
            sample.mean = exactValue(query.value(10).toString());
            sample.deviation = exactValue(query.value(11).toString()).value_or(0);
            for (int grade = 0; grade < 3; ++grade) {
                // Grade counts become percentages of the valid eggs: 30 AA eggs of 40 valid give
                // 75.
                sample.shares[grade] =
                    sample.validCount > 0 ? Extended(query.value(12 + grade).toInt()) * 100 / sample.validCount : 0;
            }
            samples.append(sample);
        }
        readToTheEnd(query, how.path);
        return samples;
    }
    // Without kept summaries, every head is read and filtered here by the key of its flock column.
    exec(query, QStringLiteral("SELECT %1 FROM series s").arg(how.heads), {}, kCannotRead, how.path);
    while (query.next()) {
        if (!flockKey.isNull() && FlockKey(query.value(3).toString()) != flockKey)
            continue;
        samples.append(sampleHead(query));
    }
    readToTheEnd(query, how.path);
    QSet<qint64> ids;
    for (const FlockSample &sample : std::as_const(samples))
        ids.insert(sample.series);
    if (ids.isEmpty())
        return samples;
    // Without a key, every series is counted in one pass with no IN list; with a key, only the ids
    // found are counted.
    const QMap<qint64, Counting> countings =
        countSeries(query, flockKey.isNull() ? QSet<qint64>{} : ids, how.eggColumns, how.headColumns, how.path);
    // A series with no counting gets a default one, so its counts are zero.
    for (FlockSample &sample : samples)
        fillSample(sample, countings.value(sample.series));
    return samples;
}

QHash<qint64, FlockRow> SeriesStore::readAlarms(QSqlQuery &query, const SampleReading &how, const AlarmLimits &limits)
{
    // Every flock against the curve it follows, all read at once.
    QHash<QString, QString> followed;
    QHash<QString, TargetCurve> curves;
    if (how.curves) {
        query.setForwardOnly(true);
        // Curves are read only where their tables exist.
        exec(query, QStringLiteral("SELECT flock_key, curve FROM flock_curve"), {}, kCannotRead, how.path);
        while (query.next())
            followed.insert(query.value(0).toString(), query.value(1).toString());
        readToTheEnd(query, how.path);
        exec(query, QStringLiteral("SELECT %1, points FROM curve").arg(how.curveName), {}, kCannotRead, how.path);
        while (query.next()) {
            try {
                const QString name = query.value(0).toString();
                curves.insert(name, ReadCurveCsv(query.value(1).toString().toUtf8(), name));
            } catch (const EHaughError &) {
                // A curve that cannot be read sets no target; the view says why.
            }
        }
        readToTheEnd(query, how.path);
    }
    QHash<QString, QList<FlockSample>> flocks;
    for (FlockSample &sample : readSamples(query, how, QString())) {
        // Series with an empty flock key belong to no flock and are left out.
        if (const QString key = FlockKey(sample.flock); !key.isEmpty())
            flocks[key].append(std::move(sample));
    }
    QHash<qint64, FlockRow> alarmed;
    for (auto flock = flocks.cbegin(); flock != flocks.cend(); ++flock) {
        const auto curve = curves.constFind(followed.value(flock.key()));
        // A flock following no known curve is evaluated with a null curve.
        for (const FlockRow &row : EvaluateFlock(*flock, curve == curves.cend() ? nullptr : &*curve, limits)) {
            // Only alarmed rows are kept, keyed by series.
            if (row.alarmed())
                alarmed.insert(row.sample.series, row);
        }
    }
    return alarmed;
}

QList<FlockSample> SeriesStore::samplesWhere(const QString &flockKey) const
{
    QSqlQuery query(m_state.db());
    return readSamples(query, sampleReading(), flockKey);
}

QList<FlockSample> SeriesStore::flockSamples(const QString &flock) const
{
    return samplesWhere(FlockKey(flock));
}

QHash<QString, QList<FlockSample>> SeriesStore::allFlocks() const
{
    QHash<QString, QList<FlockSample>> flocks;
    for (FlockSample &sample : samplesWhere(QString())) {
        if (const QString key = FlockKey(sample.flock); !key.isEmpty())
            flocks[key].append(std::move(sample));
    }
    return flocks;
}

namespace {

// An age as the list of flocks shows it: the number read, with the
// locale's separator ("20,5" for "20,50").
QString AgeText(Extended age)
{
    // Fifteen significant digits in 'g' format drop trailing zeros, so 20.0 gives "20".
    return QString::number(double(age), 'g', 15).replace(u'.', DecimalChar());
}

} // namespace

QList<FlockSummary> SeriesStore::listFlocks() const
{
    if (!m_state.summariesKept()) { // an older file, read as it stands
        QList<FlockSummary> list;
        for (QList<FlockSample> samples : allFlocks()) {
            // Sorted first so that firstAge takes the first sample with an age in this order and
            // latestAge the last. The latest sample is chosen separately, by date and then by id.
            SortFlockSamples(samples);
            FlockSummary flock;
            flock.samples = int(samples.size());
            // A group holds at least one sample, since allFlocks makes a group only by appending a
            // sample to it.
            const FlockSample *latest = &samples.first();
            for (const FlockSample &sample : std::as_const(samples)) {
                if (sample.date > latest->date || (sample.date == latest->date && sample.series > latest->series))
                    latest = &sample;
                if (sample.age()) {
                    if (flock.firstAge.isEmpty())
                        flock.firstAge = sample.ageWeeks.trimmed();
                    flock.latestAge = sample.ageWeeks.trimmed();
                }
            }
            flock.flock = latest->flock.trimmed();
            flock.latestDate = latest->date;
            list.append(flock);
        }
        sortFlocks(list);
        return list;
    }
    // Counted by the database, each flock named as its latest sample names
    // it (the greatest of date, id and name, in one text): 500 rows come
    // back, not every series.
    QSqlQuery query(m_state.db());
    query.setForwardOnly(true);
    // Ids are raised by 10^12 so that all ids below that have 13 digits and compare as text the
    // way they compare as numbers: id 42 gives 1000000000042, above the 1000000000009 of id 9. SQL
    // leaves NULL ages out of min and max.
    exec(query,
         QStringLiteral("SELECT count(*), min(m.age), max(m.age), max(s.date || '#' || (1000000000000 + s.id) || '#' "
                        "|| s.flock) FROM series_summary m JOIN series s ON s.id = m.series_id "
                        "WHERE m.flock_key <> '' GROUP BY m.flock_key"),
         {}, kCannotRead, m_state.path);
    const auto age = [](const QVariant &value) {
        return value.isNull() ? QString() : AgeText(Extended(value.toDouble()));
    };
    QList<FlockSummary> list;
    while (query.next()) {
        const QString latest = query.value(3).toString();
        // section(u'#', 2) runs to the end of the text, so a flock name that holds # is kept
        // whole; the date is section 0.
        list.append(FlockSummary{latest.section(u'#', 2).trimmed(), query.value(0).toInt(), age(query.value(1)),
                                 age(query.value(2)), QDate::fromString(latest.section(u'#', 0, 0), Qt::ISODate)});
    }
    readToTheEnd(query, m_state.path);
    sortFlocks(list);
    return list;
}

void SeriesStore::sortFlocks(QList<FlockSummary> &flocks)
{
    std::sort(flocks.begin(), flocks.end(), [](const FlockSummary &a, const FlockSummary &b) {
        // Sorts by the locale's collation, not by code points.
        return QString::localeAwareCompare(a.flock, b.flock) < 0;
    });
}

void SeriesStore::refreshSummaries(QSqlQuery &query)
{
    // Copied so that removing 0 leaves m_pendingSeries itself unchanged.
    QSet<qint64> series = m_pendingSeries;
    series.remove(0); // rows of curves
    // Writing depends on the summary tables existing, not on summariesKept.
    if (m_state.hasSummaries && !series.isEmpty())
        WriteSummaries(query, series, summaryColumns(kSummaryEggColumns), summaryColumns(kSummaryHeadColumns),
                       m_state.path);
}

void SeriesStore::recountSummaries()
{
    if (!m_state.hasSummaries)
        return;
    write(kCannotWrite, [&](QSqlQuery &query) {
        // An empty set recounts and replaces the summary of every series, in one write
        // transaction.
        WriteSummaries(query, {}, summaryColumns(kSummaryEggColumns), summaryColumns(kSummaryHeadColumns), m_state.path);
        return true;
    });
}
