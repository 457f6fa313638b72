#include "SeriesStore.h"

#include "StoreEngine.h"
#include "StoreSql.h"

#include "eggs/Evaluation.h"
#include "stats/SampleStatistics.h"

#include <QSqlQuery>

// The list of series with their counts and means, read from every egg's
// texts as typed.

namespace {

// A series' count and mean, egg by egg: every egg counts, the valid ones
// make the mean.
struct Counting {
    int count = 0;
    SampleStatistics statistics;

    void add(const QString &weight, const QString &height)
    {
        ++count;
        if (const std::optional<Extended> hu = ValidHaughUnit(weight, height))
            statistics.addValid(*hu);
    }
    void into(SeriesSummary &summary) const
    {
        summary.count = count;
        summary.validCount = int(statistics.count());
        summary.mean = statistics.count() > 0 ? std::optional<Extended>(statistics.mean()) : std::nullopt;
    }
};

// Counts and means of every series that has eggs, from the texts typed.
QHash<qint64, SeriesSummary> countEggs(QSqlQuery &query, const QString &columns, const QString &path)
{
    query.setForwardOnly(true);
    exec(query, QStringLiteral("SELECT %1 FROM egg").arg(columns), {}, kCannotRead, path);
    QHash<qint64, Counting> countings;
    while (query.next())
        countings[query.value(0).toLongLong()].add(query.value(1).toString(), query.value(2).toString());
    readToTheEnd(query, path);
    QHash<qint64, SeriesSummary> counts;
    for (auto it = countings.cbegin(); it != countings.cend(); ++it)
        it->into(counts[it.key()]);
    return counts;
}

} // namespace

QString SeriesStore::countedColumns() const
{
    return m_engine->readable(QStringLiteral("series_id, weight, height"));
}

QList<SeriesSummary> SeriesStore::listSeriesHeads() const
{
    QSqlQuery query(m_state.db());
    query.setForwardOnly(true);
    exec(query,
         QStringLiteral("SELECT %1 FROM series ORDER BY date DESC, id DESC")
             .arg(m_engine->readable(QStringLiteral("id, name, date, flock, examiner, remark"))),
         {}, kCannotRead, m_state.path);
    QList<SeriesSummary> list;
    while (query.next()) {
        list.append(SeriesSummary{query.value(0).toLongLong(), query.value(1).toString(),
                                  QDate::fromString(query.value(2).toString(), Qt::ISODate), query.value(3).toString(),
                                  query.value(4).toString(), query.value(5).toString(), 0, 0, {}});
    }
    readToTheEnd(query, m_state.path);
    return list;
}

QList<SeriesSummary> SeriesStore::listSeries() const
{
    QList<SeriesSummary> list = listSeriesHeads();
    QSqlQuery query(m_state.db());
    const QHash<qint64, SeriesSummary> counts = countEggs(query, countedColumns(), m_state.path);
    for (SeriesSummary &series : list) {
        const SeriesSummary count = counts.value(series.id);
        series.count = count.count;
        series.validCount = count.validCount;
        series.mean = count.mean;
    }
    return list;
}

std::function<QHash<qint64, SeriesSummary>()> SeriesStore::countingElsewhere() const
{
    return [settings = ConnectionSettings::of(m_state.db()), columns = countedColumns(), path = m_state.path,
            location = m_state.location] {
        const SideConnection side(settings, QStringLiteral("zaehlung"));
        QSqlDatabase db = side.db();
        if (!db.open())
            fail(kCannotRead, path, StoreEngine::openingReason(db, location));
        QSqlQuery query(db);
        return countEggs(query, columns, path);
    };
}

SeriesSummary SeriesStore::summaryOf(qint64 series) const
{
    const SeriesHead head = this->head(series);
    SeriesSummary summary{series, head.name, head.date, head.flock, head.examiner, head.remark, 0, 0, {}};
    Counting counting;
    for (const EggRecord &egg : eggs(series))
        counting.add(egg.weight, egg.height);
    counting.into(summary);
    return summary;
}
