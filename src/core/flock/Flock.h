#pragma once

// A flock over its life: its samples (series with the same "Herde/Stall")
// in order of the hens' age, set against a target curve, and the alarms a
// lab reads as an early sign of disease or of a fault in feed, water or
// storage.
//
// The same flock is the same text in "Herde/Stall", compared as the series
// list's search compares: case and the spaces at the ends ignored.

#include "Extended.h"
#include "Grades.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The flock's key: its text without the spaces at its ends, case folded.
QString FlockKey(const QString &flock);

// A point of a target curve, as typed.
struct CurvePoint {
    QString age; // Alter (Wochen)
    QString hu;
    friend bool operator==(const CurvePoint &, const CurvePoint &) = default;
};

// The HU expected of a breed or housing by the hens' age. Between two
// points the value is linear; before the first and after the last there is
// no target.
struct TargetCurve {
    QString name;
    QList<CurvePoint> points;

    // Every point read, the ages rising; throws EHaughError naming the
    // first point that is not.
    void requireValid() const;
    // The target at that age, if the curve has one there. Points that
    // cannot be read are left out.
    std::optional<Extended> valueAt(Extended age) const;
    friend bool operator==(const TargetCurve &, const TargetCurve &) = default;
};

// A curve read from a CSV file: "Alter (Wochen);HU", by the column and
// number rules of the egg files. Throws EHaughError naming the line.
TargetCurve ReadCurveCsv(const QByteArray &file, const QString &name);
// The curve as such a file.
QByteArray CurveCsv(const TargetCurve &curve);

// One sample of a flock, as its series' own statistics show it.
struct FlockSample {
    qint64 series = 0;
    QString name;
    QDate date;
    QString flock;    // as typed in its head
    QString ageWeeks; // as typed
    int count = 0;    // all its eggs
    int validCount = 0;
    std::optional<Extended> mean;
    Extended deviation = 0; // the standard deviation
    Extended shares[3] = {0, 0, 0}; // AA, A, B in percent of the valid eggs
    GradeLimits limits;             // the series' own

    // The age read, when it is a number.
    std::optional<Extended> age() const;
};

// An age in weeks as typed, read as a measurement is; nothing when it is
// none (also for digits beyond what a number holds).
std::optional<Extended> ReadAge(const QString &text) noexcept;

// The samples in order of age; those without an age after them, by date.
void SortFlockSamples(QList<FlockSample> &samples);

// How far a sample may fall before it is marked, in HU.
struct AlarmLimits {
    Extended belowTarget = 5; // under the curve
    Extended fall = 5;        // from the flock's previous sample
};

// A sample set against the curve and the one before it.
struct FlockRow {
    FlockSample sample;
    std::optional<Extended> target;    // Sollwert
    std::optional<Extended> deviation; // Abweichung: mean minus target
    std::optional<Extended> previous;  // the mean of the previous sample with one
    bool belowTarget = false;          // "unter Soll"
    bool fell = false;                 // "Abfall"

    bool alarmed() const noexcept { return belowTarget || fell; }
    // "unter Soll", "Abfall", "unter Soll, Abfall" or empty.
    QString alarmText() const;
};

// The sorted samples set against the curve (none: no target) and each
// other. A sample without a valid egg has no mean and raises no alarm, and
// the next sample is compared with the last one that had a mean.
QList<FlockRow> EvaluateFlock(QList<FlockSample> samples, const TargetCurve *curve, const AlarmLimits &limits);

// What the status line says of an alarmed row, with the given decimal
// separator: "Herde Stall 3: Mittelwert 75,20 liegt 11,00 unter Soll
// (86,20)", and for a fall "… Mittelwert 75,20 fiel um 6,10 gegenüber der
// vorigen Probe (81,30)".
QString AlarmMessage(const FlockRow &row, const QString &separator);

// A flock in the list of flocks.
struct FlockSummary {
    QString flock;    // as its latest sample's head has it
    int samples = 0;
    QString firstAge; // as typed, of its youngest and oldest sample with one
    QString latestAge;
    QDate latestDate;
};

// The flock's table, as the view, the report and the command line show it:
// "Alter (Wochen)", "Datum", "Messreihe", "Anzahl" (valid eggs),
// "Mittelwert", "Standardabweichung", "AA (%)", "A (%)", "B (%)", and with a
// curve "Sollwert", "Abweichung", "Alarm".
QStringList FlockColumns(bool withCurve);
// A row's texts: numbers as plain numbers with `separator`, figures with
// two decimals, the date as `date` writes it; empty where there is none.
QStringList FlockRowTexts(const FlockRow &row, bool withCurve, const QString &separator, QString (*date)(const QDate &));
// The table as CSV (";"), dates in ISO 8601.
QByteArray FlockCsv(const QList<FlockRow> &rows, bool withCurve, const QString &separator);
