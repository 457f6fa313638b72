#pragma once

// The history of a database: every egg recorded, changed, deleted or put
// back, every head changed, every series made, imported or deleted, with
// what it was, what it became, when and by whom. Rows are only ever added;
// an undo is one more row like any other.

#include "eggs/Eggs.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

// How a change came about. Stored as its number: an older program reads
// any but 0 as "by Rückgängig or Wiederholen".
enum class HistoryStep { Done = 0, Undone = 1, Redone = 2 };
// The step a stored number names; one not known is taken as undone.
HistoryStep HistoryStepOf(int stored) noexcept;

struct HistoryEntry {
    enum class Action {
        EggRecorded,    // Ei erfasst (also an egg put back by redo or undo)
        EggChanged,     // Ei geändert
        EggDeleted,     // Ei gelöscht
        HeadChanged,    // Kopf geändert
        SeriesCreated,  // Messreihe angelegt
        SeriesImported, // Messreihe eingelesen
        SeriesDeleted,  // Messreihe gelöscht
        CurveSaved,     // Sollkurve gespeichert: Name and Punkte; series 0
        CurveDeleted,   // Sollkurve gelöscht
        FlockCurveChosen, // Sollkurve der Herde: Herde and Sollkurve
    };

    qint64 id = 0;    // the history row, rising
    QDateTime time;   // UTC
    QString user;     // the login name
    qint64 series = 0;
    qint64 egg = 0;   // 0: about the series itself
    Action action = Action::EggChanged;
    HistoryStep step = HistoryStep::Done;
    // The fields as they were and as they became, by their German names;
    // empty where there was or is nothing (recorded, deleted).
    QVariantMap before;
    QVariantMap after;
};

// "Ei erfasst", "Kopf geändert", …
QString HistoryActionText(HistoryEntry::Action action);
// What follows the action's text: "", " (Rückgängig)" or " (Wiederholen)".
QString HistoryStepText(HistoryStep step);
// A field's value as a reader sees it: a moment ("Erfasst") in local time
// as dd.MM.yyyy HH:mm:ss, a date as dd.MM.yyyy, any other as it is.
QString ShownHistoryValue(const QString &field, const QString &value);

// The changes a reader of a report needs: a step undone and its undo (or
// an undo and its redo) leave nothing, so an undone step and its redo are
// what they left, once. The history itself keeps every row.
QList<HistoryEntry> WithoutUndoneSteps(const QList<HistoryEntry> &changes);

// The fields of an egg or a head, by the names the history shows.
QVariantMap HistoryFields(const EggRecord &egg);
QVariantMap HistoryFields(const SeriesHead &head);
// The egg or head the fields describe (for putting back a deleted one).
EggRecord EggFromHistory(const QVariantMap &fields);
SeriesHead HeadFromHistory(const QVariantMap &fields);

// What changed a series after its eggs were first recorded: every entry but
// the making of the series and the first recording of an egg (an egg put
// back by an undo is a change like any other).
QList<HistoryEntry> ChangesAfterRecording(const QList<HistoryEntry> &history);

// One field that an entry changed, or set (recorded) or cleared (deleted).
struct FieldChange {
    QString field;
    QString before;
    QString after;
};
// The fields that differ between before and after, in the order the
// window shows them.
QList<FieldChange> ChangedFields(const HistoryEntry &entry);
