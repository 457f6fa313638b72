#include "output/Output.h"

#include "HaughError.h"

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void failWriting(const QString &name, int error)
{
    throw EHaughError::cannotWrite(name, SystemReason(error));
}

void closeChecked(int descriptor, const QString &name)
{
    // A failing close can be the first news of a failed write (NFS, quota).
    if (::close(descriptor) != 0 && errno != EINTR)
        failWriting(name, errno);
}

// Writes to a device, a FIFO or a socket in place.
void writeInPlace(QByteArrayView bytes, const QString &target, const QByteArray &path)
{
    const int descriptor = ::open(path.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        failWriting(target, errno);
    auto closer = qScopeGuard([descriptor] { ::close(descriptor); });
    WriteAll(descriptor, bytes, target);
    closer.dismiss();
    closeChecked(descriptor, target);
}

// Saves a regular file whole or not at all, beside `path`, which is no
// symbolic link. The folder is synced after the rename, so that the new
// name survives a power cut as well as the new bytes.
void saveWhole(QByteArrayView bytes, const QString &target, const QByteArray &path, const struct stat *existing)
{
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.first(slash);
    // Opened first: a folder that cannot be synced leaves the old file as it was.
    const int folderDescriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderDescriptor < 0)
        failWriting(target, errno);
    auto closeFolder = qScopeGuard([folderDescriptor] { ::close(folderDescriptor); });
    // A new file gets the permissions the user's umask gives any new file:
    // the kernel applies it to the mode of an exclusive create.
    QByteArray temporary;
    int descriptor = -1;
    for (int attempt = 0; descriptor < 0; ++attempt) {
        temporary = path.first(slash + 1) + '.' + path.sliced(slash + 1) + '.' +
                    QByteArray::number(QRandomGenerator::system()->generate64(), 36);
        descriptor = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0 && (errno != EEXIST || attempt > 100))
            failWriting(target, errno);
    }
    bool done = false;
    auto cleanUp = qScopeGuard([&] {
        if (!done)
            ::unlink(temporary.constData());
    });
    {
        auto closer = qScopeGuard([descriptor] { ::close(descriptor); });
        // The saved file keeps the permissions the old one had.
        if (existing && ::fchmod(descriptor, existing->st_mode & 07777) != 0)
            failWriting(target, errno);
        WriteAll(descriptor, bytes, target);
        if (::fsync(descriptor) != 0)
            failWriting(target, errno);
        closer.dismiss();
    }
    closeChecked(descriptor, target);
    if (::rename(temporary.constData(), path.constData()) != 0)
        failWriting(target, errno);
    done = true;
    if (::fsync(folderDescriptor) != 0)
        failWriting(target, errno);
    closeFolder.dismiss();
    closeChecked(folderDescriptor, target);
}

// The path a chain of symbolic links ends in, which need not exist: a link
// is written through, never replaced.
QByteArray linkedPath(QByteArray path, const QString &target)
{
    for (int links = 0;; ++links) {
        struct stat status {};
        if (::lstat(path.constData(), &status) != 0) {
            if (errno == ENOENT)
                return path;
            failWriting(target, errno);
        }
        if (!S_ISLNK(status.st_mode))
            return path;
        if (links == 40) // as the kernel counts
            failWriting(target, ELOOP);
        QByteArray linked(PATH_MAX, Qt::Uninitialized);
        const ssize_t size = ::readlink(path.constData(), linked.data(), size_t(linked.size()));
        if (size < 0)
            failWriting(target, errno);
        linked.truncate(size);
        const qsizetype slash = path.lastIndexOf('/');
        path = linked.startsWith('/') || slash < 0 ? linked : path.first(slash + 1) + linked;
    }
}

} // namespace

QString StandardOutputName()
{
    return QStringLiteral("Standardausgabe");
}

void WriteAll(int descriptor, QByteArrayView bytes, const QString &name)
{
    const char *data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(descriptor, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            failWriting(name, errno);
        }
        data += written;
        left -= written;
    }
}

void SaveOutput(QByteArrayView bytes, const QString &target)
{
    if (target == QStringLiteral("-")) {
        WriteAll(STDOUT_FILENO, bytes, StandardOutputName());
        return;
    }
    const QByteArray path = linkedPath(QFile::encodeName(target), target);
    struct stat status {};
    if (::stat(path.constData(), &status) == 0) {
        if (S_ISREG(status.st_mode))
            saveWhole(bytes, target, path, &status);
        else
            writeInPlace(bytes, target, path);
        return;
    }
    if (errno != ENOENT)
        failWriting(target, errno);
    saveWhole(bytes, target, path, nullptr);
}
