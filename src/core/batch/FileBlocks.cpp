/*
 * Reads a file or standard input through one reused buffer of 1 << 18 bytes (256 KiB), calling
 * `take` with each chunk that `read` returns until end of file. A chunk shorter than the buffer is
 * flagged as a pause. Failures in opening or reading become EHaughError, and the scope guard
 * closes an opened file on every exit, including when `take` throws; standard input is never
 * closed.
 */
#include "batch/FileBlocks.h"

#include "HaughError.h"
#include "output/Output.h"

#include <QByteArray>
#include <QFile>
#include <QScopeGuard>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

QString StandardInputName()
{
    return QStringLiteral("Standardeingabe");
}

void ReadBlocks(const QString &path, const std::function<void(QByteArrayView block, bool paused)> &take)
{
    const bool standardInput = path.isEmpty() || path == QStringLiteral("-");
    const QString name = standardInput ? StandardInputName() : path;
    const int input = standardInput ? STDIN_FILENO : ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (input < 0)
        throw EHaughError::cannotRead(name, SystemReason(errno));
    const auto closeInput = qScopeGuard([&] {
        if (!standardInput)
            ::close(input);
    });
    QByteArray block(1 << 18, Qt::Uninitialized);
    for (;;) {
        const ssize_t read = ::read(input, block.data(), size_t(block.size()));
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            throw EHaughError::cannotRead(name, SystemReason(errno));
        if (read == 0)
            return;
        // The view is cut to `read` bytes, so a short read never passes on stale bytes left in the
        // buffer by an earlier, longer one.
        take(QByteArrayView(block.constData(), read), read < block.size());
    }
}
