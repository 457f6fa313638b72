/*
 * Returns the default series database path after making every folder above it with mkdir, one
 * level at a time, so a failure can name the exact folder and errno's reason.
 */
#include "DefaultDatabase.h"

#include "HaughError.h"
#include "SeriesStore.h"
#include "output/SystemReason.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

QString DefaultDatabaseWithFolder()
{
    const QString path = SeriesStore::defaultPath();
    const QString folder = QFileInfo(path).absolutePath();
    // Made step by step, so that a failure names its reason.
    const QByteArray name = QFile::encodeName(folder);
    // The search starts at index 1 to skip the root's slash: "/a/b" tries "/a", then the whole
    // "/a/b" once no slash is left, and returns after that last step.
    for (qsizetype slash = name.indexOf('/', 1);; slash = name.indexOf('/', slash + 1)) {
        const QByteArray step = slash < 0 ? name : name.first(slash);
        // EEXIST counts as success, so levels that already exist pass; 0777 is still narrowed by
        // the process's umask.
        if (::mkdir(step.constData(), 0777) != 0 && errno != EEXIST)
            throw EHaughError(QStringLiteral("Messreihen können nicht gespeichert werden: %1 (der Ordner %2 kann "
                                             "nicht angelegt werden: %3)")
                                  .arg(path, QFile::decodeName(step), SystemReason(errno)));
        if (slash < 0)
            return path;
    }
}
