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

// The highest Nr of an egg: more is a typing or file fault, and would
// overflow the numbering of the eggs that follow it.
constexpr int kHighestEggNumber = 1000000;

// The first control character of a text that is to be stored, if it has
// one: everything below U+0020 and U+007F, but tab and line ends. A NUL
// (which serial loggers pad with) cannot be kept on every database, nor can
// the noncharacters U+FFFE and U+FFFF, which SQLite reads back as U+FFFD.
std::optional<QChar> ControlCharacterIn(const QString &text);
// "Bemerkung enthält das Steuerzeichen U+0000", for a refusal.
QString ControlCharacterProblem(const QString &field, QChar character);

struct SeriesHead {
    QString name;     // Bezeichnung: flock, barn or sample
    QDate date;       // Datum
    QString flock;    // Herde/Stall
    QString ageWeeks; // Alter der Herde in Wochen, as typed
    QString examiner; // Prüfer
    QString remark;   // Bemerkung
    QString sample;   // Probe/Auftrag: the lab's sample or order number
    QString balance;  // Waage: the balance weighed with, with its serial number
    QString gauge;    // Höhenmessgerät: the height gauge measured with
    QString limitAA = QStringLiteral("72"); // the grade limits, as typed
    QString limitA = QStringLiteral("60");
    // Who the series is, made once where it was recorded and kept by every
    // copy, export and import; empty until stored. Not part of what the
    // head says, so it is no field of an edit and no part of comparing.
    QString uid;

    // The limits as numbers; 72 and 60 unless limitsValid().
    GradeLimits limits() const;
    // Both read as numbers, 0 < A < AA <= 200.
    bool limitsValid() const;
    friend bool operator==(const SeriesHead &a, const SeriesHead &b)
    {
        return a.name == b.name && a.date == b.date && a.flock == b.flock && a.ageWeeks == b.ageWeeks &&
               a.examiner == b.examiner && a.remark == b.remark && a.sample == b.sample && a.balance == b.balance &&
               a.gauge == b.gauge && a.limitAA == b.limitAA && a.limitA == b.limitA;
    }
};

// The lab's own head on its reports: every page's head line names the lab,
// the first page shows all of it.
struct LabHead {
    QString name;
    QString address; // lines as typed
    QString accreditation;
    bool operator==(const LabHead &) const = default;
};

struct EggRecord {
    qint64 id = 0;     // 0: not stored yet; never given to another egg
    int position = 0;  // Nr, from 1
    QString ident;     // Kennung
    QString weight;    // as typed
    QString height;    // as typed
    QString remark;
    QDateTime recorded; // when it was first stored (UTC); kept by edits
    QString uid;        // who the egg is, as the series' uid; empty until stored

    // By what the record says: the uid never changes while the id stands.
    friend bool operator==(const EggRecord &a, const EggRecord &b)
    {
        return a.id == b.id && a.position == b.position && a.ident == b.ident && a.weight == b.weight &&
               a.height == b.height && a.remark == b.remark && a.recorded == b.recorded;
    }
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
    QString alarm = {};           // of its flock, when it has one: what the alarm says
};
