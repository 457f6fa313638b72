#pragma once

// Where a series database on a PostgreSQL server is, from the address a lab
// types after --database:
//
//     postgresql://USER@HOST[:PORT]/DATABASE
//     postgresql://USER@%2Fpath%2Fto%2Fsocket/DATABASE
//     postgresql://USER@/DATABASE?host=/path/to/socket&port=5432
//
// Qt's driver takes the parts, not the address, and QUrl refuses a socket
// folder as host, so the address is taken apart here. A password never
// stands in it: libpq reads it from ~/.pgpass or PGPASSWORD, where neither
// the process list nor the list of databases opened last shows it.

#include <QString>

struct ServerAddress {
    QString user; // empty: libpq's own default, the login name
    QString host; // a name, an address, or a socket folder (begins with /)
    int port = 0; // 0: libpq's default
    QString database;
    QString options; // further libpq settings, for QSqlDatabase::setConnectOptions

    // What the window and the messages show: host[:port]/database.
    QString shown() const;
};

// Whether the text names a server rather than a file.
bool IsServerAddress(const QString &text) noexcept;

// Throws EHaughError saying what is wrong with the address.
ServerAddress ParseServerAddress(const QString &text);
