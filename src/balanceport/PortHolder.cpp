/*
 * Finds the process holding a serial port in two ways. It checks lock files in the usual lock
 * folders, named after the port as given and after the device it resolves to, whose first line
 * holds a pid that must still be alive. It also scans /proc for an open descriptor on the same
 * character device. Both ways name the holder from /proc/PID/cmdline, falling back to comm.
 */
#include "PortHolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Where serial programs keep their locks, in the order Qt's serial port
// looks (/var/lock is /run/lock on Debian).
const QStringList &lockFolders()
{
    // The order matters: the first lock file that names a living process wins.
    static const QStringList folders{QStringLiteral("/var/lock"),      QStringLiteral("/etc/locks"),
                                     QStringLiteral("/var/spool/locks"), QStringLiteral("/var/spool/uucp"),
                                     QStringLiteral("/tmp"),           QStringLiteral("/var/lock/lockdev"),
                                     QStringLiteral("/run/lock")};
    return folders;
}

// "/dev/ttyUSB0" gives "LCK..ttyUSB0", "/dev/pts/3" "LCK..pts_3", a link
// outside /dev its whole path with "_" for "/", as Qt names them.
QString lockName(const QString &port)
{
    // "/dev/pts/3" becomes "pts/3", then "LCK..pts_3"; a path outside /dev keeps its leading "/",
    // which becomes "_".
    QString name = port.startsWith(QStringLiteral("/dev/")) ? port.sliced(5) : port;
    return QStringLiteral("LCK..") + name.replace(u'/', u'_');
}

QStringList lockFiles(const QString &port)
{
    QStringList names{lockName(port)};
    // canonicalFilePath() resolves links and is empty for a path that does not exist, so then only
    // the given name is tried.
    const QString device = QFileInfo(port).canonicalFilePath();
    if (!device.isEmpty() && device != port)
        names << lockName(device);
    QStringList files;
    for (const QString &folder : lockFolders())
        for (const QString &name : names)
            files << folder + u'/' + name;
    return files;
}

bool alive(qint64 pid)
{
    // Signal 0 sends nothing and only tests for the process; EPERM still means it exists, under
    // another user. The check on pid rejects the 0 an unreadable lock gives.
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// The pid a lock file names: Qt writes it as the first line, UUCP-style
// programs as ten digits padded with spaces.
qint64 lockingPid(const QString &file)
{
    QFile lock(file);
    if (!lock.open(QIODevice::ReadOnly))
        return 0;
    bool ok = false;
    // Trimming removes UUCP padding: "      1234\n" gives 1234, and text that is not a number
    // gives 0.
    const qint64 pid = lock.readLine(64).trimmed().toLongLong(&ok);
    return ok ? pid : 0;
}

QString programOf(qint64 pid)
{
    const QString proc = QStringLiteral("/proc/%1/").arg(pid);
    QFile commandLine(proc + QStringLiteral("cmdline"));
    if (commandLine.open(QIODevice::ReadOnly)) {
        // The arguments are separated by NUL, so the first part is the program path;
        // "/usr/bin/minicom" gives "minicom". An empty first part falls through to comm.
        const QByteArray first = commandLine.read(4096).split('\0').first();
        if (!first.isEmpty())
            return QFileInfo(QFile::decodeName(first)).fileName();
    }
    QFile name(proc + QStringLiteral("comm"));
    if (name.open(QIODevice::ReadOnly))
        return QString::fromLocal8Bit(name.readAll().trimmed());
    return {};
}

} // namespace

std::optional<PortHolder> PortOpenedBy(const QString &port)
{
    struct stat device {};
    // stat() follows links, so a link to the device is compared by the device it points to.
    if (::stat(QFile::encodeName(port).constData(), &device) != 0 || !S_ISCHR(device.st_mode))
        return std::nullopt;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString &entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isProcess = false;
        const qint64 pid = entry.toLongLong(&isProcess);
        if (!isProcess)
            continue;
        const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
        for (const QString &fd : QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            struct stat opened {};
            // stat() on /proc/PID/fd/N follows the descriptor to the opened file, and st_rdev
            // matches the same device under any path; fd folders this user may not read list
            // nothing.
            if (::stat(QFile::encodeName(fds + u'/' + fd).constData(), &opened) == 0 &&
                S_ISCHR(opened.st_mode) && opened.st_rdev == device.st_rdev)
                return PortHolder{pid, programOf(pid)};
        }
    }
    return std::nullopt;
}

std::optional<PortHolder> PortLockedBy(const QString &port)
{
    for (const QString &file : lockFiles(port)) {
        const qint64 pid = lockingPid(file);
        // A lock left by a process that has ended is passed over for the next file.
        if (alive(pid))
            return PortHolder{pid, programOf(pid)};
    }
    return std::nullopt;
}
