#pragma once

// Series in one database on a PostgreSQL server that many benches share:
// its tables, the session's settings, the writers' turn (an advisory lock),
// commits whose answer was lost, reconnecting, LISTEN/NOTIFY for others'
// changes, and the reasons of a refused login by SQLSTATE and libpq's
// status.

#include "StoreEngine.h"

#include <QDeadlineTimer>

class PostgresEngine : public StoreEngine {
public:
    explicit PostgresEngine(StoreState &state) : m_state(state) {}

    static bool serves(const QString &location);
    static std::unique_ptr<StoreEngine> make(StoreState &state);
    static QString reason(const QSqlError &error, const QSqlDriver *driver, const QString &path);
    static QString openingReason(const QSqlDatabase &db, const QString &location);
    static QString boundText(const QString &text) { return text; }

    bool isServer() const override { return true; }
    QString readable(const QString &columns) const override;
    void open(SeriesStore::Missing missing, SeriesStore::Access access, SeriesStore::Check check,
              const WriteTurn &underTurn) override;
    QString beginWrite(QSqlQuery &query, const QString &what) override;
    void announce(QSqlQuery &query, const QSet<qint64> &series, const QString &what) override;
    bool committedAfterAll(const QString &transaction, const QString &what) override;
    void ownRowsCommitted(qint64 rows) override { m_ownRows += rows; }
    void reconnectIfLost(const QString &what) override;
    bool isConnectionLost() const override;
    bool changedElsewhere() override;
    bool listen(std::function<void(const QSet<qint64> &series)> told) override;

private:
    void create(QSqlQuery &query);
    void setUpSession(QSqlQuery &query, const QString &what);
    bool historyGrewElsewhere();

    StoreState &m_state;
    // The newest history row seen by changedElsewhere(), and the rows this
    // store has written since.
    qint64 m_polledHistory = -1;
    qint64 m_ownRows = 0;
    std::function<void(const QSet<qint64> &)> m_told;
    bool m_listening = false;
    // A refused user or password, and until when it is not tried again.
    QString m_loginRefusal;
    QDeadlineTimer m_loginRefused;
};
