#pragma once

// What differs between the databases a SeriesStore runs on, behind one
// interface: opening (recognising, creating, upgrading), beginning a write,
// explaining an error, and noticing other programs' changes. SeriesStore
// runs the same statements on each; an engine is one class of its own, and
// one line in the table of engines (StoreEngine.cpp).

#include "SeriesStore.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>

class QSqlDriver;
class QSqlError;
class QSqlQuery;

class StoreEngine {
public:
    // Runs `work` in a write transaction, under the writers' turn.
    using WriteTurn = std::function<void(const std::function<void(QSqlQuery &)> &work)>;

    // The engine for a file or server address, sharing `state`.
    static std::unique_ptr<StoreEngine> forLocation(const QString &location, StoreState &state);
    // What the error of a connection of `driver` means to the user, for the
    // database at `path`; empty when its engine does not know.
    static QString reason(const QSqlError &error, const QSqlDriver *driver, const QString &path);
    // Why a connection made like the store's could not be opened.
    static QString openingReason(const QSqlDatabase &db, const QString &location);
    // A text as it is bound to a statement of `driver`, so that it is
    // stored exactly as it is.
    static QString boundText(const QString &text, const QSqlDriver *driver);

    virtual ~StoreEngine() = default;

    virtual bool isServer() const = 0;
    // The columns of a SELECT ("id, ident, …"), each read back exactly as it
    // was stored.
    virtual QString readable(const QString &columns) const { return columns; }
    // Opens the database at state.location (filling `state` in), refusing
    // one that is not ours; creates or upgrades it through `underTurn`.
    // Throws EHaughError.
    virtual void open(SeriesStore::Missing missing, SeriesStore::Access access, SeriesStore::Check check,
                      const WriteTurn &underTurn) = 0;
    // Begins a write transaction and waits for the writers' turn. Returns
    // what identifies the transaction when the answer to its commit is lost
    // (empty: nothing to ask).
    virtual QString beginWrite(QSqlQuery &query, const QString &what) = 0;
    // Just before the commit: tells other programs which series it changes.
    virtual void announce(QSqlQuery &, const QSet<qint64> & /*series*/, const QString & /*what*/) {}
    // Whether the transaction whose commit's answer was lost was committed.
    virtual bool committedAfterAll(const QString & /*transaction*/, const QString & /*what*/) { return false; }
    // History rows the store itself committed: not others' changes.
    virtual void ownRowsCommitted(qint64 /*rows*/) {}
    // Makes a lost connection again, or throws EHaughError with `what`.
    virtual void reconnectIfLost(const QString & /*what*/) {}
    virtual bool isConnectionLost() const { return false; }
    // Whether another program has committed anything since the last call.
    virtual bool changedElsewhere() = 0;
    // Tells `told` of other programs' changes as they are committed; false
    // when the engine cannot.
    virtual bool listen(std::function<void(const QSet<qint64> &series)> /*told*/) { return false; }
    // The check of the whole database, to run on another thread; empty when
    // the engine has none. Returns what it found wrong, or nothing.
    virtual std::function<QString()> wholeCheck() const { return {}; }
    // Whether that check found the kept summaries behind the eggs, in a
    // database it could not mend them in.
    virtual bool summariesStale() const { return false; }
};
