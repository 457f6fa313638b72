/*
 * Reads and writes the lab's header settings, the named target curves and the curve chosen for
 * each flock. Readers give empty results when the state flags say the tables are absent, while
 * writers fail with a message naming the file. Curve and flock-curve changes run inside write():
 * they re-read the stored row first, return false without touching anything when it already
 * matches, and otherwise change the row and log before and after fields. Curves are kept as CSV
 * text made by CurveCsv and parsed back by ReadCurveCsv.
 */
#include "SeriesStore.h"

#include "StoreEngine.h"
#include "StoreSchema.h"
#include "StoreSql.h"

#include <QSqlQuery>

// The target curves, kept by name, and the curve each flock follows. Their
// changes go into the history as a head's do, under series 0.

namespace {

// A history entry holds the whole curve, its name and all points as CSV text, so an entry alone
// shows what was saved or deleted.
QVariantMap curveFields(const TargetCurve &curve)
{
    return {{QStringLiteral("Name"), curve.name}, {QStringLiteral("Punkte"), QString::fromUtf8(CurveCsv(curve))}};
}

// Callers pass m_state.hasSummaries as kept, so a file without the curve tables fails with
// kCannotWrite rather than failing partway through a statement.
void requireCurves(bool kept, const QString &path)
{
    if (!kept)
        fail(kCannotWrite, path,
             QStringLiteral("sie hat ein älteres Format ohne Sollkurven; beim Öffnen mit Schreibrecht wird sie "
                            "aktualisiert"));
}

} // namespace

LabHead SeriesStore::labHead() const
{
    LabHead lab;
    // A file without the equipment tables gives an all-empty lab head rather than an error, so it
    // can still be read.
    if (!m_state.hasEquipment)
        return lab;
    QSqlQuery query(m_state.db());
    query.setForwardOnly(true);
    exec(query, QStringLiteral("SELECT %1 FROM lab_setting").arg(m_engine->readable(QStringLiteral("name, value"))), {},
         kCannotRead, m_state.path);
    // Settings are name/value rows: unknown names are ignored, and a name found twice keeps its
    // last value.
    while (query.next()) {
        const QString name = query.value(0).toString();
        const QString value = query.value(1).toString();
        if (name == QStringLiteral("name"))
            lab.name = value;
        else if (name == QStringLiteral("address"))
            lab.address = value;
        else if (name == QStringLiteral("accreditation"))
            lab.accreditation = value;
    }
    readToTheEnd(query, m_state.path);
    return lab;
}

void SeriesStore::setLabHead(const LabHead &lab)
{
    // Control characters are refused before the format check and before the write begins.
    refuseControlCharacters({{QStringLiteral("Name des Labors"), lab.name},
                             {QStringLiteral("Anschrift des Labors"), lab.address},
                             {QStringLiteral("Akkreditierungsnummer"), lab.accreditation}});
    if (!m_state.hasEquipment)
        fail(kCannotWrite, m_state.path,
             QStringLiteral("sie hat ein älteres Format; beim Öffnen mit Schreibrecht wird sie aktualisiert"));
    write(kCannotWrite, [&](QSqlQuery &query) {
        // The settings are replaced wholesale, so after success the table holds exactly these
        // three rows, empty values included.
        exec(query, QStringLiteral("DELETE FROM lab_setting"), {}, kCannotWrite, m_state.path);
        for (const auto &[name, value] : {std::pair{QStringLiteral("name"), lab.name},
                                          std::pair{QStringLiteral("address"), lab.address},
                                          std::pair{QStringLiteral("accreditation"), lab.accreditation}})
            exec(query, QStringLiteral("INSERT INTO lab_setting (name, value) VALUES (?, ?)"), {name, value},
                 kCannotWrite, m_state.path);
        return 0;
    });
}

QStringList SeriesStore::curveNames() const
{
    QStringList names;
    // Without the curve tables the list is empty, as it is for a file with no curves.
    if (!m_state.hasSummaries)
        return names;
    QSqlQuery query(m_state.db());
    query.setForwardOnly(true);
    exec(query, QStringLiteral("SELECT %1 FROM curve").arg(m_engine->readable(QStringLiteral("name"))), {}, kCannotRead,
         m_state.path);
    while (query.next())
        names << query.value(0).toString();
    readToTheEnd(query, m_state.path);
    // The names are ordered by the current locale's collation, not by code point.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return QString::localeAwareCompare(a, b) < 0; });
    return names;
}

std::optional<TargetCurve> SeriesStore::curve(const QString &name) const
{
    if (!m_state.hasSummaries)
        return std::nullopt;
    QSqlQuery query(m_state.db());
    exec(query, QStringLiteral("SELECT points FROM curve WHERE name = ?"), {name}, kCannotRead, m_state.path);
    // A missing name gives nullopt, the same as a file without curves.
    if (!nextRow(query, m_state.path))
        return std::nullopt;
    // Stored points that fail to parse are reported as an unreadable file naming the curve, not as
    // the bare parse error.
    try {
        return ReadCurveCsv(query.value(0).toString().toUtf8(), name);
    } catch (const EHaughError &failure) {
        fail(kCannotRead, m_state.path, QStringLiteral("die Sollkurve „%1“ ist nicht lesbar: %2").arg(name, failure.message()));
    }
}

bool SeriesStore::saveCurve(const TargetCurve &curve, bool replace, const TargetCurve *expected)
{
    // Validation comes first, so an invalid curve never reaches the write.
    curve.requireValid();
    refuseControlCharacters({{QStringLiteral("Name der Sollkurve"), curve.name}});
    requireCurves(m_state.hasSummaries, m_state.path);
    return write(kCannotWrite, [&](QSqlQuery &query) {
        // The stored curve is read inside the write, so the checks below and the change see the
        // same state.
        exec(query, QStringLiteral("SELECT points FROM curve WHERE name = ?"), {curve.name}, kCannotWrite, m_state.path);
        std::optional<TargetCurve> before;
        if (nextRow(query, m_state.path))
            before = ReadCurveCsv(query.value(0).toString().toUtf8(), curve.name);
        // The SELECT is finished before the same query object runs the UPDATE or INSERT.
        query.finish();
        // expected is the curve an editor started from. Any difference fails, including a curve
        // deleted or created since, because nullopt never equals a curve.
        if (expected && before != *expected)
            throw EStoreConflict(QStringLiteral("Die Sollkurve „%1“ wurde inzwischen von einem anderen Programm "
                                                "geändert; bitte „Bearbeiten…“ neu öffnen.")
                                     .arg(curve.name));
        // An unchanged curve writes nothing and adds no history.
        if (before == curve)
            return false;
        // With replace false, an existing name is a conflict, never an overwrite.
        if (before && !replace)
            throw EStoreConflict(QStringLiteral("Eine Sollkurve „%1“ gibt es schon.").arg(curve.name));
        const QString points = QString::fromUtf8(CurveCsv(curve));
        if (before)
            exec(query, QStringLiteral("UPDATE curve SET points = ? WHERE name = ?"), {points, curve.name}, kCannotWrite,
                 m_state.path);
        else
            exec(query, QStringLiteral("INSERT INTO curve (name, points) VALUES (?, ?)"), {curve.name, points},
                 kCannotWrite, m_state.path);
        // A new curve has empty before fields, so the history shows it as created.
        appendHistory(query, 0, 0, HistoryEntry::Action::CurveSaved, HistoryStep::Done,
                      before ? curveFields(*before) : QVariantMap{}, curveFields(curve));
        return true;
    });
}

void SeriesStore::deleteCurve(const QString &name)
{
    requireCurves(m_state.hasSummaries, m_state.path);
    write(kCannotWrite, [&](QSqlQuery &query) {
        // Reading through curve() makes a curve already gone a conflict, and stored points that
        // cannot be parsed fail here, before anything is deleted.
        const std::optional<TargetCurve> before = curve(name);
        if (!before)
            throw EStoreConflict(QStringLiteral("Die Sollkurve „%1“ gibt es nicht mehr.").arg(name));
        exec(query, QStringLiteral("DELETE FROM curve WHERE name = ?"), {name}, kCannotWrite, m_state.path);
        appendHistory(query, 0, 0, HistoryEntry::Action::CurveDeleted, HistoryStep::Done, curveFields(*before), {});
        return true;
    });
}

QString SeriesStore::curveOfFlock(const QString &flock) const
{
    if (!m_state.hasSummaries)
        return {};
    QSqlQuery query(m_state.db());
    exec(query, QStringLiteral("SELECT curve FROM flock_curve WHERE flock_key = ?"),
         {FlockKey(flock)}, kCannotRead, m_state.path);
    // No row means no curve has been chosen, given as an empty string.
    return nextRow(query, m_state.path) ? query.value(0).toString() : QString();
}

void SeriesStore::setCurveOfFlock(const QString &flock, const QString &curveName)
{
    requireCurves(m_state.hasSummaries, m_state.path);
    // The row is keyed by FlockKey(flock), not by the flock text itself. An empty key cannot be
    // stored.
    const QString key = FlockKey(flock);
    if (key.isEmpty())
        fail(kCannotWrite, m_state.path, QStringLiteral("die Messreihen haben keine Herde/Stall"));
    write(kCannotWrite, [&](QSqlQuery &query) {
        exec(query, QStringLiteral("SELECT curve FROM flock_curve WHERE flock_key = ?"), {key}, kCannotWrite, m_state.path);
        const QString before = nextRow(query, m_state.path) ? query.value(0).toString() : QString();
        query.finish();
        // Choosing the same curve again, or clearing an empty choice, returns false without any
        // history.
        if (before == curveName)
            return false;
        // Delete then insert, so an empty curveName only clears the choice and leaves no row.
        exec(query, QStringLiteral("DELETE FROM flock_curve WHERE flock_key = ?"), {key}, kCannotWrite, m_state.path);
        if (!curveName.isEmpty())
            exec(query, QStringLiteral("INSERT INTO flock_curve (flock_key, curve) VALUES (?, ?)"), {key, curveName},
                 kCannotWrite, m_state.path);
        // No curve gives empty fields, so clearing or a first choice shows as fields removed or
        // added. The flock is logged trimmed.
        const auto fields = [&flock](const QString &name) {
            return name.isEmpty() ? QVariantMap{}
                                  : QVariantMap{{QStringLiteral("Herde/Stall"), flock.trimmed()},
                                                {QStringLiteral("Sollkurve"), name}};
        };
        appendHistory(query, 0, 0, HistoryEntry::Action::FlockCurveChosen, HistoryStep::Done, fields(before),
                      fields(curveName));
        return true;
    });
}
