// --copy-to: every series of one store into another, for example a bench's
// file into the lab's shared database. A series is the same in both when
// its head is; an egg is the same when its time of recording and its two
// measurements are. What the target has already is skipped, so that a copy
// run twice adds nothing the second time.

#include "Command.h"

#include "DefaultDatabase.h"
#include "HaughError.h"
#include "SeriesStore.h"

#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace {

using EggKey = QString;

EggKey keyOf(const EggRecord &egg)
{
    // A unit separator cannot be typed into a field.
    return QStringList{egg.recorded.toString(Qt::ISODateWithMs), egg.weight, egg.height}.join(QChar(0x1F));
}

struct Copied {
    int newSeries = 0;
    int newEggs = 0;
    int presentEggs = 0;
};

// The eggs of one series into its twin in the target, in one transaction.
void copyInto(SeriesStore &target, qint64 twin, const QList<EggRecord> &eggs, Copied &copied)
{
    QSet<EggKey> present;
    QSet<int> positions;
    for (const EggRecord &egg : target.eggs(twin)) {
        present.insert(keyOf(egg));
        positions.insert(egg.position);
    }
    QList<EggRecord> missing;
    for (EggRecord egg : eggs) {
        if (present.contains(keyOf(egg))) {
            ++copied.presentEggs;
            continue;
        }
        egg.id = 0; // the target gives its own ids
        if (positions.contains(egg.position))
            egg.position = 0; // after the eggs there
        else
            positions.insert(egg.position);
        missing << egg;
    }
    if (!missing.isEmpty())
        target.addEggs(twin, missing);
    copied.newEggs += int(missing.size());
}

} // namespace

int RunCopy(const Arguments &given)
{
    if (given.operands().size() != 1)
        throw WrongUsage{QStringLiteral("--copy-to braucht die Datenbank, in die kopiert wird")};
    const QString source = given.value("--database").value_or(SeriesStore::defaultPath());
    const QString targetPath = given.operands().first();
    const SeriesStore from(source, SeriesStore::Missing::Refuse);
    SeriesStore target(targetPath);
    const QString sameFile = QFileInfo(from.path()).canonicalFilePath();
    if (target.path() == from.path() || (!sameFile.isEmpty() && sameFile == QFileInfo(target.path()).canonicalFilePath()))
        throw EHaughError(QStringLiteral("%1 ist Quelle und Ziel zugleich").arg(from.path()));

    // The target's series by head, oldest first, so that a head found twice
    // takes the first copy.
    QList<SeriesSummary> targets = target.listSeriesHeads();
    std::reverse(targets.begin(), targets.end());
    QList<std::pair<SeriesHead, qint64>> heads;
    for (const SeriesSummary &series : std::as_const(targets))
        heads.append({target.head(series.id), series.id});

    Copied copied;
    QList<SeriesSummary> sources = from.listSeriesHeads();
    std::reverse(sources.begin(), sources.end());
    for (const SeriesSummary &series : std::as_const(sources)) {
        const SeriesHead head = from.head(series.id);
        const QList<EggRecord> eggs = from.eggs(series.id);
        const auto twin = std::find_if(heads.cbegin(), heads.cend(),
                                       [&head](const std::pair<SeriesHead, qint64> &other) { return other.first == head; });
        if (twin != heads.cend()) {
            copyInto(target, twin->second, eggs, copied);
            continue;
        }
        QList<EggRecord> fresh = eggs;
        for (EggRecord &egg : fresh)
            egg.id = 0;
        heads.append({head, target.importSeries(head, fresh)});
        ++copied.newSeries;
        copied.newEggs += int(fresh.size());
    }
    WriteOut(QStringLiteral("%1: %2 Messreihen neu, %3 Eier neu, %4 Eier schon vorhanden\n")
                 .arg(target.path())
                 .arg(copied.newSeries)
                 .arg(copied.newEggs)
                 .arg(copied.presentEggs));
    return 0;
}
