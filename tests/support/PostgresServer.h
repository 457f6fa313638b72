#pragma once

// A real PostgreSQL 15 server of its own for a test: a new cluster in a
// temporary folder, reached only through a Unix socket in that folder, with
// a superuser who must give a password. The constructor returns once the
// server answers; the destructor stops it and removes the folder.
//
//     PostgresServer server;
//     QVERIFY2(server.ok(), qPrintable(server.error()));
//     db.setHostName(server.socketDir()); db.setPort(server.port()); ...
//
// PostgreSQL refuses to run as root: as root, the server and its tools run
// as the user `postgres` (from the Debian package), which owns the folder.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <memory>

#include <pwd.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

// Each step has a limit, and together they stay well inside Qt Test's
// 300 s for one test function, so that a hang fails with the log's tail.
class PostgresServer {
public:
    PostgresServer()
    {
        if (!QFile::exists(binary(QStringLiteral("postgres")))) {
            fail(QStringLiteral("%1 is missing: install the Debian package postgresql-15")
                     .arg(binary(QStringLiteral("postgres"))));
            return;
        }
        if (geteuid() == 0) {
            const passwd *account = getpwnam("postgres");
            if (!account) {
                fail(QStringLiteral("PostgreSQL does not run as root, and there is no user "
                                    "postgres to run it (it comes with postgresql-15)"));
                return;
            }
            m_runAs = QStringList { QStringLiteral("--reuid=%1").arg(account->pw_uid),
                QStringLiteral("--regid=%1").arg(account->pw_gid), QStringLiteral("--clear-groups"),
                QStringLiteral("--") };
            m_uid = account->pw_uid;
            m_gid = account->pw_gid;
        }
        // The user `postgres` must reach the folder, and a socket's path is
        // limited to 107 bytes: root and long TMPDIRs use /tmp.
        QString base = QDir::tempPath();
        if (geteuid() == 0 || base.size() > 60)
            base = QStringLiteral("/tmp");
        m_folder = std::make_unique<QTemporaryDir>(base + QStringLiteral("/haugh-pg-XXXXXX"));
        if (!m_folder->isValid()) {
            fail(
                QStringLiteral("No temporary folder in %1: %2").arg(base, m_folder->errorString()));
            return;
        }
        if (m_uid != uid_t(-1)
            && chown(QFile::encodeName(socketDir()).constData(), m_uid, m_gid) != 0) {
            fail(QStringLiteral("Cannot give %1 to the user postgres").arg(socketDir()));
            return;
        }
        watchForCrash();

        // initdb reads the password from a file, which is gone before the
        // server starts.
        const QString passwordFile = path(QStringLiteral("password"));
        {
            QFile file(passwordFile);
            if (!file.open(QIODevice::WriteOnly) || file.write(m_password.toUtf8() + '\n') < 0) {
                fail(QStringLiteral("Cannot write %1").arg(passwordFile));
                return;
            }
        }
        if (m_uid != uid_t(-1)
            && chown(QFile::encodeName(passwordFile).constData(), m_uid, m_gid) != 0) {
            fail(QStringLiteral("Cannot give %1 to the user postgres").arg(passwordFile));
            return;
        }
        // Socket logins need the password, so that a wrong one is refused.
        // The locale is fixed so that the lab's own settings do not matter,
        // and messages are in English.
        const bool made = runAsServer(QStringLiteral("initdb"),
            { QStringLiteral("--pgdata=") + dataDir(), QStringLiteral("--username=") + m_user,
                QStringLiteral("--pwfile=") + passwordFile, QStringLiteral("--encoding=UTF8"),
                QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--lc-messages=C"),
                QStringLiteral("--auth-local=scram-sha-256"),
                QStringLiteral("--auth-host=scram-sha-256"), QStringLiteral("--no-sync"),
                QStringLiteral("--no-instructions") },
            60);
        QFile::remove(passwordFile);
        if (!made)
            return;

        // No TCP at all: several servers, and a lab's own, never meet. A test
        // server need not survive a power cut, so it does not wait for the disk.
        QFile conf(dataDir() + QStringLiteral("/postgresql.conf"));
        if (!conf.open(QIODevice::Append)
            || conf.write(QStringLiteral("\nport = %1\nlisten_addresses = ''\n"
                                         "unix_socket_directories = '%2'\nfsync = off\n")
                              .arg(QString::number(m_port), socketDir())
                              .toUtf8())
                < 0) {
            fail(QStringLiteral("Cannot write %1").arg(conf.fileName()));
            return;
        }
        conf.close();

        if (!start())
            return;
        if (!createDatabase(m_database))
            return;
        m_ok = true;
    }

    ~PostgresServer()
    {
        if (m_folder && m_folder->isValid()) {
            if (isRunning() && !stop()) {
                // The folder goes anyway; the server must not outlive it.
                const pid_t pid = serverPid();
                if (pid > 0)
                    ::kill(pid, SIGQUIT);
                waitUntilEnded(pid, 30);
            }
        }
    }

    PostgresServer(const PostgresServer &) = delete;
    PostgresServer &operator=(const PostgresServer &) = delete;

    // True when the constructor's server runs and its database exists.
    bool ok() const { return m_ok; }
    // What failed last, with the server log's tail when there is one.
    QString error() const { return m_error; }

    QString socketDir() const { return m_folder ? m_folder->path() : QString(); }
    int port() const { return m_port; }
    QString user() const { return m_user; }
    QString password() const { return m_password; }
    QString databaseName() const { return m_database; }

    // libpq's URI with the socket folder as host, e.g.
    // postgresql://haugh@%2Ftmp%2Fhaugh-pg-AbC123:5432/haugh
    // (QUrl calls this host invalid; it parses hostParameterUrl()).
    QString url(const QString &database = {}) const
    {
        return QStringLiteral("postgresql://") + encoded(m_user) + u'@' + encoded(socketDir())
            + u':' + QString::number(m_port) + u'/'
            + encoded(database.isEmpty() ? m_database : database);
    }
    // The same with the socket folder as a parameter, e.g.
    // postgresql://haugh@/haugh?host=%2Ftmp%2Fhaugh-pg-AbC123&port=5432
    QString hostParameterUrl(const QString &database = {}) const
    {
        return QStringLiteral("postgresql://") + encoded(m_user) + QStringLiteral("@/")
            + encoded(database.isEmpty() ? m_database : database) + QStringLiteral("?host=")
            + encoded(socketDir()) + QStringLiteral("&port=") + QString::number(m_port);
    }

    bool createDatabase(const QString &name)
    {
        return runClient(
            QStringLiteral("createdb"), { QStringLiteral("--maintenance-db=postgres"), name });
    }

    // Starts the stopped server and returns once it answers a query.
    bool start()
    {
        // pg_ctl -w returns when the server says it is ready; the query then
        // proves that a login with the password works.
        return runAsServer(QStringLiteral("pg_ctl"),
                   { QStringLiteral("start"), QStringLiteral("--pgdata=") + dataDir(),
                       QStringLiteral("--log=") + logFile(), QStringLiteral("--wait"),
                       QStringLiteral("--timeout=60") },
                   70)
            && runClient(QStringLiteral("psql"),
                { QStringLiteral("--no-psqlrc"), QStringLiteral("--dbname=postgres"),
                    QStringLiteral("--command=SELECT 1") });
    }

    // Stops the server as an administrator would ("fast": open connections
    // are ended) and returns once its main process has ended.
    bool stop()
    {
        const pid_t pid = serverPid();
        if (!runAsServer(QStringLiteral("pg_ctl"),
                { QStringLiteral("stop"), QStringLiteral("--pgdata=") + dataDir(),
                    QStringLiteral("--mode=fast"), QStringLiteral("--wait"),
                    QStringLiteral("--timeout=60") },
                70))
            return false;
        if (!waitUntilEnded(pid, 30)) {
            fail(QStringLiteral("The server's process %1 still runs after pg_ctl stop").arg(pid));
            return false;
        }
        return true;
    }

    bool isRunning() const { return QFile::exists(dataDir() + QStringLiteral("/postmaster.pid")); }

    QString logTail(int lines = 30) const
    {
        QFile file(logFile());
        if (!m_folder || !file.open(QIODevice::ReadOnly))
            return {};
        QStringList all = QString::fromUtf8(file.readAll()).split(u'\n');
        while (!all.isEmpty() && all.constLast().isEmpty())
            all.removeLast();
        return all.mid(qMax(0, all.size() - lines)).join(u'\n');
    }

    // A program of PostgreSQL 15, such as psql.
    static QString binary(const QString &name)
    {
        return QStringLiteral("/usr/lib/postgresql/15/bin/") + name;
    }

private:
    static QString encoded(const QString &text)
    {
        return QString::fromLatin1(QUrl::toPercentEncoding(text));
    }
    QString path(const QString &name) const { return socketDir() + u'/' + name; }
    QString dataDir() const { return path(QStringLiteral("data")); }
    QString logFile() const { return path(QStringLiteral("server.log")); }

    void fail(const QString &what)
    {
        m_error = what;
        const QString tail = logTail();
        if (!tail.isEmpty())
            m_error += QStringLiteral("\nThe server's log ends with:\n") + tail;
    }

    // The tools see none of the caller's PG* settings, and the same locale
    // everywhere.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        environment.insert(QStringLiteral("HOME"), socketDir());
        environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
        return environment;
    }

    // initdb and pg_ctl, as the user `postgres` when this is root.
    bool runAsServer(const QString &tool, const QStringList &arguments, int seconds)
    {
        if (m_runAs.isEmpty())
            return run(binary(tool), arguments, environment(), seconds);
        return run(QStringLiteral("setpriv"), m_runAs + QStringList(binary(tool)) + arguments,
            environment(), seconds);
    }

    // A client tool, logged in as the superuser with the password.
    bool runClient(const QString &tool, const QStringList &arguments)
    {
        QProcessEnvironment environment = this->environment();
        environment.insert(QStringLiteral("PGHOST"), socketDir());
        environment.insert(QStringLiteral("PGPORT"), QString::number(m_port));
        environment.insert(QStringLiteral("PGUSER"), m_user);
        environment.insert(QStringLiteral("PGPASSWORD"), m_password);
        environment.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("20"));
        return run(binary(tool), arguments, environment, 30);
    }

    bool run(const QString &program, const QStringList &arguments,
        const QProcessEnvironment &environment, int seconds)
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(socketDir());
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(program, arguments);
        const QString call = (QStringList(program) + arguments).join(u' ');
        if (!process.waitForFinished(seconds * 1000)) {
            process.kill();
            process.waitForFinished(5000);
            fail(QStringLiteral("%1 did not end within %2 s: %3")
                     .arg(call, QString::number(seconds),
                         QString::fromLocal8Bit(process.readAll()).trimmed()));
            return false;
        }
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            const QString how = process.exitStatus() == QProcess::NormalExit
                ? QStringLiteral("exit code %1").arg(process.exitCode())
                : process.errorString();
            fail(QStringLiteral("%1 failed (%2): %3")
                     .arg(call, how, QString::fromLocal8Bit(process.readAll()).trimmed()));
            return false;
        }
        return true;
    }

    pid_t serverPid() const
    {
        QFile file(dataDir() + QStringLiteral("/postmaster.pid"));
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        return pid_t(file.readLine().trimmed().toLong());
    }

    // Ended, or a zombie whose parent (not this process) has not reaped it.
    static bool waitUntilEnded(pid_t pid, int seconds)
    {
        if (pid <= 0)
            return true;
        const QDeadlineTimer deadline(seconds * 1000);
        const QString stat = QStringLiteral("/proc/%1/stat").arg(pid);
        for (;;) {
            QFile file(stat);
            if (!file.open(QIODevice::ReadOnly))
                return true;
            const QByteArray line = file.readAll();
            const qsizetype close = line.lastIndexOf(')');
            if (close < 0 || line.mid(close + 2, 1) == "Z")
                return true;
            if (deadline.hasExpired())
                return false;
            QThread::msleep(10);
        }
    }

    // Should this process die without its destructor, a small shell ends
    // the server and removes the folder, so crashed runs leave nothing.
    void watchForCrash()
    {
        QProcess watch;
        watch.setProgram(QStringLiteral("/bin/sh"));
        watch.setArguments({ QStringLiteral("-c"),
            // A zombie counts as ended: its parent may be slow to reap it.
            QStringLiteral(
                "alive() { s=$(sed -n 's/.*) \\(.\\).*/\\1/p' \"/proc/$1/stat\" 2>/dev/null); "
                "[ -n \"$s\" ] && [ \"$s\" != Z ]; }\n"
                "while alive \"$1\"; do sleep 1; done\n"
                "[ -d \"$2\" ] || exit 0\n"
                "pid=$(head -n 1 \"$2/data/postmaster.pid\" 2>/dev/null) && kill -QUIT \"$pid\" "
                "&&\n"
                "for i in $(seq 30); do alive \"$pid\" || break; sleep 1; done\n"
                "rm -rf \"$2\""),
            QStringLiteral("haugh-pg-watch"), QString::number(getpid()), socketDir() });
        watch.setStandardInputFile(QProcess::nullDevice());
        watch.setStandardOutputFile(QProcess::nullDevice());
        watch.setStandardErrorFile(QProcess::nullDevice());
        watch.startDetached();
    }

    std::unique_ptr<QTemporaryDir> m_folder;
    QStringList m_runAs;
    uid_t m_uid = uid_t(-1);
    gid_t m_gid = gid_t(-1);
    const QString m_user = QStringLiteral("haugh");
    // Quotes, a backslash, a space and an umlaut: the driver must pass any
    // password through.
    const QString m_password = QStringLiteral("Eiklar 'Höhe' \\ 7");
    const QString m_database = QStringLiteral("haugh");
    const int m_port = 5432;
    bool m_ok = false;
    QString m_error;
};
