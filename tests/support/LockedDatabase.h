#pragma once

// Another program holding a series database for writing while `work` runs,
// as a second lab computer would: an SQLite file in an exclusive
// transaction, or on a server the turn that the store's writers take.

#include "StoreEngines.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

template <typename Work>
void whileLocked(const QString &location, Work work)
{
    StoreEngines::RawConnection other(location, QStringLiteral("other"));
    const bool server = IsServerAddress(location);
    // The number is the store's own ("Haug").
    QVERIFY(other.run(server ? QStringLiteral("SELECT pg_advisory_lock(1214346599)") : QStringLiteral("BEGIN EXCLUSIVE")));
    work();
    QVERIFY(other.run(server ? QStringLiteral("SELECT pg_advisory_unlock(1214346599)") : QStringLiteral("ROLLBACK")));
}
