#pragma once

// What every statement of the store goes through, whichever engine runs it:
// running it with its values, reading its rows to the end, and failing with
// a message that says what failed, where and why.

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

class QSqlDriver;
class QSqlError;
class QSqlQuery;

extern const QString kCannotRead;  // "Messreihen können nicht gelesen werden"
extern const QString kCannotWrite; // "… gespeichert werden"

// Throws EHaughError: "what: path (reason)".
[[noreturn]] void fail(const QString &what, const QString &path, const QString &reason);

// Runs the statement with its values bound in order; fails with `what`.
void exec(QSqlQuery &query, const QString &sql, const QVariantList &values, const QString &what,
          const QString &path);

// A read that stopped on an error is no shorter answer: a damaged page
// must not pass as fewer eggs.
void readToTheEnd(const QSqlQuery &query, const QString &path);
// The next row, or none; an error is neither.
bool nextRow(QSqlQuery &query, const QString &path);
// An update or delete that met no row changed nothing: throws
// EStoreConflict saying `what` moved.
void changedOne(const QSqlQuery &query, const QString &what);

// Why a statement or connection failed, as its engine explains it to the
// user, for the database at `path`.
QString reasonOf(const QSqlQuery &query, const QString &path = {});
QString reasonOf(const QSqlDatabase &db, const QString &path = {});

// How a connection is made, to make another like it, on any thread.
struct ConnectionSettings {
    QString driver;
    QString database;
    QString options;
    QString host;
    int port = -1;
    QString user;

    static ConnectionSettings of(const QSqlDatabase &db);
};

// A connection of its own beside the store's, made on the thread that uses
// it, closed and removed again at the end of the scope.
class SideConnection {
public:
    // Added, not yet opened; `purpose` names it.
    SideConnection(const ConnectionSettings &settings, const QString &purpose);
    ~SideConnection();
    SideConnection(const SideConnection &) = delete;
    SideConnection &operator=(const SideConnection &) = delete;

    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};
