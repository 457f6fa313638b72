#pragma once

// The history of a series as a table, one row per field an entry changed:
// what the history CSV and the report's "Änderungen" show.

#include "eggs/History.h"

#include <QDateTime>
#include <QList>
#include <QString>

struct HistoryRow {
    QDateTime time; // local time
    QString user;
    QString action; // "Ei geändert", with " (Rückgängig)" or " (Wiederholen)"
    QString nr;     // the egg's Nr and Kennung; empty for the head
    QString ident;
    QString field; // empty for an entry that changed no field
    QString before;
    QString after;
    bool first = false; // the first row of its entry
};

QList<HistoryRow> HistoryRows(const QList<HistoryEntry> &entries);
