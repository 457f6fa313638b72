/*
 * Converts egg and head records to field maps keyed by the German names below, and back again, for
 * an entry's before and after. It also reads those maps for display: ChangedFields compares them
 * field by field in list order, and ShownHistoryValue formats the two date fields.
 * WithoutUndoneSteps and ChangesAfterRecording filter entry lists for reports.
 */
#include "eggs/History.h"

#include <algorithm>

namespace {

// The order here is the order ChangedFields lists an egg's changes in; index 5 is the moment
// ShownHistoryValue formats.
const QStringList kEggFields{"Nr", "Kennung", "Gewicht", "Eiklarhöhe", "Bemerkung", "Erfasst"};
// Index 1 is the date ShownHistoryValue formats; 6 and 7 are the limits HeadFromHistory reads with
// a fallback.
const QStringList kHeadFields{"Bezeichnung", "Datum",    "Herde/Stall", "Alter (Wochen)", "Prüfer",
                              "Bemerkung",   "Grenze AA", "Grenze A",    "Probe/Auftrag",  "Waage",
                              "Höhenmessgerät"};
// Kept so that a series or egg put back is the same one again; never shown
// as a change, for it never changes.
const QString kUid = QStringLiteral("UUID");

} // namespace

// Only 0 and 2 have their own step; 1 and any other number, negative or larger, give Undone.
HistoryStep HistoryStepOf(int stored) noexcept
{
    switch (stored) {
    case 0:
        return HistoryStep::Done;
    case 2:
        return HistoryStep::Redone;
    default:
        return HistoryStep::Undone;
    }
}

QString HistoryActionText(HistoryEntry::Action action)
{
    switch (action) {
    case HistoryEntry::Action::EggRecorded:
        return QStringLiteral("Ei erfasst");
    case HistoryEntry::Action::EggChanged:
        return QStringLiteral("Ei geändert");
    case HistoryEntry::Action::EggDeleted:
        return QStringLiteral("Ei gelöscht");
    case HistoryEntry::Action::HeadChanged:
        return QStringLiteral("Kopf geändert");
    case HistoryEntry::Action::SeriesCreated:
        return QStringLiteral("Messreihe angelegt");
    case HistoryEntry::Action::SeriesImported:
        return QStringLiteral("Messreihe eingelesen");
    case HistoryEntry::Action::SeriesDeleted:
        return QStringLiteral("Messreihe gelöscht");
    case HistoryEntry::Action::CurveSaved:
        return QStringLiteral("Sollkurve gespeichert");
    case HistoryEntry::Action::CurveDeleted:
        return QStringLiteral("Sollkurve gelöscht");
    case HistoryEntry::Action::FlockCurveChosen:
        return QStringLiteral("Sollkurve der Herde gewählt");
    }
    return {};
}

QString HistoryStepText(HistoryStep step)
{
    switch (step) {
    case HistoryStep::Done:
        break;
    case HistoryStep::Undone:
        return QStringLiteral(" (Rückgängig)");
    case HistoryStep::Redone:
        return QStringLiteral(" (Wiederholen)");
    }
    return {};
}

QString ShownHistoryValue(const QString &field, const QString &value)
{
    // A value that does not parse as ISO, an empty one included, falls through and is shown
    // unchanged.
    if (field == kEggFields[5]) {
        const QDateTime moment = QDateTime::fromString(value, Qt::ISODateWithMs);
        if (moment.isValid())
            return moment.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    } else if (field == kHeadFields[1]) {
        const QDate date = QDate::fromString(value, Qt::ISODate);
        if (date.isValid())
            return date.toString(QStringLiteral("dd.MM.yyyy"));
    }
    return value;
}

QList<HistoryEntry> WithoutUndoneSteps(const QList<HistoryEntry> &changes)
{
    // An undo cancels the last change left of the same egg (or of the same
    // series' head) when it is that user's step, done or redone, and turns
    // exactly that back; a redo cancels an undo so. A change done by hand
    // is never cancelled by a redo.
    QList<HistoryEntry> left;
    // For one egg, Done A→B followed by Undone B→A leaves nothing, because the undo meets the Done
    // entry last, by the same user, with the values swapped; a later Redone A→B finds no such
    // entry and is kept once.
    for (const HistoryEntry &entry : changes) {
        if (entry.step != HistoryStep::Done) {
            // Only the latest kept entry of this series and egg (0 for the head) is a candidate.
            auto last = std::find_if(left.rbegin(), left.rend(), [&entry](const HistoryEntry &kept) {
                return kept.series == entry.series && kept.egg == entry.egg;
            });
            // An undo matches a Done or Redone entry, and a redo matches only an Undone one.
            const bool itsStep = last != left.rend() && last->user == entry.user &&
                                 (entry.step == HistoryStep::Redone) == (last->step == HistoryStep::Undone);
            // An undo that does not restore exactly the values the last change replaced is kept as
            // a change of its own.
            if (itsStep && last->before == entry.after && last->after == entry.before) {
                // next(last).base() is the forward iterator to the element last points at; the
                // current entry is dropped too.
                left.erase(std::next(last).base());
                continue;
            }
        }
        left.append(entry);
    }
    return left;
}

// Every value is a string, with the moment in UTC ISO with milliseconds; the UUID key is in
// neither list, so ChangedFields never reports it.
QVariantMap HistoryFields(const EggRecord &egg)
{
    return {{kEggFields[0], QString::number(egg.position)},
            {kEggFields[1], egg.ident},
            {kEggFields[2], egg.weight},
            {kEggFields[3], egg.height},
            {kEggFields[4], egg.remark},
            {kEggFields[5], egg.recorded.toUTC().toString(Qt::ISODateWithMs)},
            {kUid, egg.uid}};
}

QVariantMap HistoryFields(const SeriesHead &head)
{
    return {{kHeadFields[0], head.name},     {kHeadFields[1], head.date.toString(Qt::ISODate)},
            {kHeadFields[2], head.flock},    {kHeadFields[3], head.ageWeeks},
            {kHeadFields[4], head.examiner}, {kHeadFields[5], head.remark},
            {kHeadFields[6], head.limitAA},  {kHeadFields[7], head.limitA},
            {kHeadFields[8], head.sample},   {kHeadFields[9], head.balance},
            {kHeadFields[10], head.gauge},   {kUid, head.uid}};
}

// A missing key reads as empty text; a Nr that is not a whole number gives 0, and an unparsable
// moment gives an invalid QDateTime.
EggRecord EggFromHistory(const QVariantMap &fields)
{
    EggRecord egg;
    egg.position = fields.value(kEggFields[0]).toString().toInt();
    egg.ident = fields.value(kEggFields[1]).toString();
    egg.weight = fields.value(kEggFields[2]).toString();
    egg.height = fields.value(kEggFields[3]).toString();
    egg.remark = fields.value(kEggFields[4]).toString();
    egg.recorded = QDateTime::fromString(fields.value(kEggFields[5]).toString(), Qt::ISODateWithMs);
    egg.uid = fields.value(kUid).toString();
    return egg;
}

SeriesHead HeadFromHistory(const QVariantMap &fields)
{
    SeriesHead head;
    head.name = fields.value(kHeadFields[0]).toString();
    head.date = QDate::fromString(fields.value(kHeadFields[1]).toString(), Qt::ISODate);
    head.flock = fields.value(kHeadFields[2]).toString();
    head.ageWeeks = fields.value(kHeadFields[3]).toString();
    head.examiner = fields.value(kHeadFields[4]).toString();
    head.remark = fields.value(kHeadFields[5]).toString();
    // Only the limits fall back to a fresh head's values when their key is absent; a key that is
    // present but empty stays empty.
    head.limitAA = fields.value(kHeadFields[6], head.limitAA).toString();
    head.limitA = fields.value(kHeadFields[7], head.limitA).toString();
    head.sample = fields.value(kHeadFields[8]).toString();
    head.balance = fields.value(kHeadFields[9]).toString();
    head.gauge = fields.value(kHeadFields[10]).toString();
    head.uid = fields.value(kUid).toString();
    return head;
}

QList<FieldChange> ChangedFields(const HistoryEntry &entry)
{
    const bool aboutEgg = entry.egg != 0;
    QList<FieldChange> changes;
    for (const QString &field : aboutEgg ? kEggFields : kHeadFields) {
        // Missing keys read as empty, so a recorded egg lists each non-empty field with an empty
        // before.
        const QString before = entry.before.value(field).toString();
        const QString after = entry.after.value(field).toString();
        if (before != after)
            changes.append(FieldChange{field, before, after});
    }
    return changes;
}

QList<HistoryEntry> ChangesAfterRecording(const QList<HistoryEntry> &history)
{
    QList<HistoryEntry> changes;
    for (const HistoryEntry &entry : history) {
        // Only Done making steps are dropped; an egg put back by undo or redo stays.
        const bool making = entry.action == HistoryEntry::Action::SeriesCreated ||
                            entry.action == HistoryEntry::Action::SeriesImported ||
                            entry.action == HistoryEntry::Action::EggRecorded;
        if (!making || entry.step != HistoryStep::Done)
            changes.append(entry);
    }
    return changes;
}
