#pragma once

// Series in one SQLite file: its tables, recognising a file as ours, the
// whole-file check, WAL with full synchronisation, backups before an
// upgrade, read-only files and folders, and data_version for others'
// changes.

#include "StoreEngine.h"
#include "StoreSchema.h"

#include <atomic>
#include <memory>

class SqliteEngine : public StoreEngine {
public:
    explicit SqliteEngine(StoreState &state) : m_state(state) {}

    static bool serves(const QString &location);
    static std::unique_ptr<StoreEngine> make(StoreState &state);
    static QString reason(const QSqlError &error, const QSqlDriver *driver, const QString &path);
    static QString openingReason(const QSqlDatabase &db, const QString &location);
    static QString boundText(const QString &text);

    bool isServer() const override { return false; }
    void open(SeriesStore::Missing missing, SeriesStore::Access access, SeriesStore::Check check,
              const WriteTurn &underTurn) override;
    QString beginWrite(QSqlQuery &query, const QString &what) override;
    bool changedElsewhere() override;
    std::function<QString()> wholeCheck() const override;
    bool summariesStale() const override { return *m_stale; }

private:
    // The connection, read-only where the file or folder cannot be written.
    void openConnection(SeriesStore::Access access);
    // What the file is, in one snapshot; throws unless it is ours.
    DatabaseKind recognise(QSqlQuery &query);
    // Created or upgraded under the writers' turn, when it is not current.
    void makeCurrent(QSqlQuery &query, DatabaseKind &kind, const WriteTurn &underTurn);
    // The write-ahead log, foreign keys and the wait for a busy file.
    void keepLog(QSqlQuery &query);
    void create(QSqlQuery &query);
    void upgrade(QSqlQuery &query, int from);
    void rebuild(QSqlQuery &query, int from); // of schemas 1 and 2
    QString backUp(int from);

    StoreState &m_state;
    qint64 m_dataVersion = -1;
    // Set by the whole check when the kept summaries are not what the eggs
    // give and the file may not be changed: they are counted instead.
    std::shared_ptr<std::atomic_bool> m_stale = std::make_shared<std::atomic_bool>(false);
};
