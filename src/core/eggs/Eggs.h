#pragma once

// A series of eggs as the store keeps it and everything else reads it: its
// head, its eggs with their measurements as typed, and the list entry of a
// series. Plain values, no storage.

#include "Extended.h"
#include "Grades.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

struct SeriesHead {
    QString name;     // Bezeichnung: flock, barn or sample
    QDate date;       // Datum
    QString flock;    // Herde/Stall
    QString ageWeeks; // Alter der Herde in Wochen, as typed
    QString examiner; // Prüfer
    QString remark;   // Bemerkung
    QString limitAA = QStringLiteral("72"); // the grade limits, as typed
    QString limitA = QStringLiteral("60");

    // The limits as numbers; 72 and 60 unless limitsValid().
    GradeLimits limits() const;
    // Both read as numbers, 0 < A < AA <= 200.
    bool limitsValid() const;
    friend bool operator==(const SeriesHead &, const SeriesHead &) = default;
};

struct EggRecord {
    qint64 id = 0;     // 0: not stored yet; never given to another egg
    int position = 0;  // Nr, from 1
    QString ident;     // Kennung
    QString weight;    // as typed
    QString height;    // as typed
    QString remark;
    QDateTime recorded; // when it was first stored (UTC); kept by edits

    friend bool operator==(const EggRecord &, const EggRecord &) = default;
};

// A series in the list: numbers, formatted by whoever shows them.
struct SeriesSummary {
    qint64 id = 0;
    QString name;
    QDate date;
    QString flock;
    QString examiner;
    QString remark;
    int count = 0;      // all its eggs
    int validCount = 0; // those with a valid HU
    std::optional<Extended> mean; // of the valid HU values
};
