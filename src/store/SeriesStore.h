#pragma once

// The series of eggs, stored for good: one SQLite database through Qt SQL,
// one named connection per open store.
//
// Measurements are kept as the texts typed; every HU is computed from them
// when needed, in Extended, never stored. Every change is one transaction,
// committed before the call returns; the database runs in WAL mode with
// full synchronisation, so that nothing confirmed is lost to a crash or a
// power cut. The schema's version is PRAGMA user_version: an older file is
// backed up and upgraded, a newer one refused.
//
// Every failure throws EHaughError with a message that says what failed and
// why: a locked, read-only, damaged or full database. A file that cannot be
// written is opened read-only where it can be read.

#include "eggs/Eggs.h"
#include "eggs/History.h"

#include <QList>
#include <QString>

#include <optional>

class QSqlQuery;

class SeriesStore {
public:
    static constexpr int SchemaVersion = 2;

    // Opens or creates the database at path. Throws EHaughError.
    explicit SeriesStore(const QString &path);
    ~SeriesStore();
    SeriesStore(const SeriesStore &) = delete;
    SeriesStore &operator=(const SeriesStore &) = delete;

    const QString &path() const noexcept { return m_path; }
    // Opened read-only: the file or its folder cannot be written.
    bool isReadOnly() const noexcept { return m_readOnly; }
    // Why it is read-only, for the status line.
    const QString &readOnlyReason() const noexcept { return m_readOnlyReason; }

    // The series, newest first (by date, then by creation), whose name,
    // flock or date contains the filter.
    QList<SeriesSummary> listSeries(const QString &filter = {}) const;
    // The count and mean of one series, after its eggs changed.
    SeriesSummary summaryOf(qint64 series) const;
    // The newest series of that exact name.
    std::optional<qint64> findSeriesNamed(const QString &name) const;
    bool hasSeries(qint64 series) const;
    // What happened to a series and its eggs, oldest first.
    QList<HistoryEntry> history(qint64 series) const;

    qint64 createSeries(const SeriesHead &head);
    SeriesHead head(qint64 series) const;
    void updateHead(qint64 series, const SeriesHead &head);
    void deleteSeries(qint64 series);

    QList<EggRecord> eggs(qint64 series) const;
    // Stores a new egg (its id and, when 0, its position are assigned) or
    // puts back a deleted one with its id and position.
    EggRecord addEgg(qint64 series, EggRecord egg);
    void updateEgg(const EggRecord &egg);
    void deleteEgg(qint64 egg);
    // A new series with its eggs, in one transaction; with an id (and eggs
    // with theirs), the same series put back.
    qint64 importSeries(const SeriesHead &head, const QList<EggRecord> &eggs, qint64 id = 0);

    // The default database in the user's data folder.
    static QString defaultPath();

private:
    template <typename Work>
    auto write(const QString &what, Work work);
    void open();
    void upgrade(int from);
    qint64 insertSeries(QSqlQuery &query, const SeriesHead &head, qint64 id);

    QString m_path;
    QString m_connection;
    bool m_readOnly = false;
    QString m_readOnlyReason;
};
