// --copy-to: every series of one store into another, for example a bench's
// file into the lab's shared database. What the target has already is
// skipped (SeriesStore::copySeriesIn), so that a copy run twice adds
// nothing the second time. A series the target cannot take is named, and
// the others are copied all the same. The target curves and the curve each
// flock follows go along; where the target has another curve of the name,
// or its flock follows another, the target's stays and the difference is
// told, as for a head.

#include "Command.h"

#include "HaughError.h"
#include "SeriesStore.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>

int RunCopy(const Arguments &given)
{
    if (given.operands().size() != 1)
        throw WrongUsage{QStringLiteral("--copy-to braucht die Datenbank, in die kopiert wird")};
    const QString source = given.value("--database").value_or(SeriesStore::defaultPath());
    const QString targetPath = given.operands().first();
    const SeriesStore from(source, SeriesStore::Missing::Refuse, SeriesStore::Check::First, SeriesStore::Access::Read);
    SeriesStore target(targetPath);
    if (target.isAt(from.location()))
        throw EHaughError(QStringLiteral("%1 ist Quelle und Ziel zugleich").arg(from.where()));

    // Oldest first, each series in one transaction of the target's: a copy
    // stopped halfway is finished by the next, and two at once agree.
    int newSeries = 0;
    int newEggs = 0;
    int presentEggs = 0;
    int refused = 0;
    QSet<qint64> taken;
    QList<SeriesSummary> sources = from.listSeriesHeads();
    std::reverse(sources.begin(), sources.end());
    for (const SeriesSummary &series : std::as_const(sources)) {
        const SeriesHead head = from.head(series.id);
        SeriesStore::CopiedIn copied;
        try {
            copied = target.copySeriesIn(head, from.eggs(series.id), taken);
        } catch (const EHaughError &failure) {
            // What the target cannot take (a text it cannot hold) stops this
            // series alone.
            Tell(QStringLiteral("Messreihe „%1“ (ID %2) nicht kopiert: %3\n")
                           .arg(head.name)
                           .arg(series.id)
                           .arg(failure.message()));
            ++refused;
            continue;
        }
        for (const QString &difference : std::as_const(copied.differences))
            Tell(difference + u'\n');
        taken.insert(copied.series);
        newSeries += copied.created ? 1 : 0;
        newEggs += copied.added;
        presentEggs += copied.present;
    }
    int newCurves = 0;
    int refusedCurves = 0;
    for (const QString &name : from.curveNames()) {
        const std::optional<TargetCurve> curve = from.curve(name);
        try {
            newCurves += curve && target.saveCurve(*curve, false) ? 1 : 0;
        } catch (const EStoreConflict &) {
            Tell(QStringLiteral("Sollkurve „%1“: auf dem Ziel mit anderen Punkten; sie bleibt dort, wie sie ist\n").arg(name));
        } catch (const EHaughError &failure) {
            Tell(QStringLiteral("Sollkurve „%1“ nicht kopiert: %2\n").arg(name, failure.message()));
            ++refusedCurves;
        }
    }
    for (const FlockSummary &flock : from.listFlocks()) {
        const QString followed = from.curveOfFlock(flock.flock);
        const QString there = target.curveOfFlock(flock.flock);
        if (followed.isEmpty() || followed == there)
            continue;
        if (there.isEmpty())
            target.setCurveOfFlock(flock.flock, followed);
        else
            Tell(QStringLiteral("Herde „%1“: folgt auf dem Ziel der Sollkurve „%2“, hier „%3“; das Ziel bleibt\n")
                     .arg(flock.flock, there, followed));
    }
    WriteOut(QStringLiteral("%1: %2 Messreihen neu, %3 Eier neu, %4 Eier schon vorhanden%5%6%7\n")
                 .arg(target.where())
                 .arg(newSeries)
                 .arg(newEggs)
                 .arg(presentEggs)
                 .arg(newCurves > 0 ? QStringLiteral(", %1 Sollkurven neu").arg(newCurves) : QString())
                 .arg(refused > 0 ? QStringLiteral(", %1 Messreihen nicht kopiert").arg(refused) : QString())
                 .arg(refusedCurves > 0 ? QStringLiteral(", %1 Sollkurven nicht kopiert").arg(refusedCurves) : QString()));
    return refused + refusedCurves > 0 ? 1 : 0;
}
