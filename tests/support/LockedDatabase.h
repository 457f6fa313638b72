#pragma once

// Another program holding an SQLite database for writing while `work` runs,
// as a second lab computer would.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

template <typename Work>
void whileLocked(const QString &path, Work work)
{
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(path);
        QVERIFY(other.open());
        QSqlQuery hold(other);
        QVERIFY(hold.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        work();
        QVERIFY(hold.exec(QStringLiteral("ROLLBACK")));
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
}
