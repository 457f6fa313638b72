/*
 * Flattens entries into rows, one per field ChangedFields reports, repeating the entry's time,
 * user, action and egg naming on each row.
 */
#include "eggs/HistoryRows.h"

QList<HistoryRow> HistoryRows(const QList<HistoryEntry> &entries)
{
    QList<HistoryRow> rows;
    for (const HistoryEntry &entry : entries) {
        HistoryRow row;
        row.time = entry.time.toLocalTime();
        row.user = entry.user;
        row.action = HistoryActionText(entry.action);
        row.action += HistoryStepText(entry.step);
        if (entry.egg != 0) { // a deleted egg is named as it was
            // When after is empty, as after a deletion, the Nr and Kennung come from before.
            const QVariantMap &egg = entry.after.isEmpty() ? entry.before : entry.after;
            row.nr = egg.value(QStringLiteral("Nr")).toString();
            row.ident = egg.value(QStringLiteral("Kennung")).toString();
        }
        row.first = true;
        const QList<FieldChange> changes = ChangedFields(entry);
        // An entry with no differing field still gets one row with an empty field, so it stays in
        // the table.
        if (changes.isEmpty())
            rows.append(row);
        for (const FieldChange &change : changes) {
            row.field = change.field;
            row.before = change.before;
            row.after = change.after;
            rows.append(row);
            row.first = false;
        }
    }
    return rows;
}
