#include "ProgramParts.h"

#include "Command.h"
#include "output/SystemReason.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <climits>
#include <dlfcn.h>
#include <unistd.h>

int RunPart(ProgramPart part, int argc, char **argv)
{
    // Beside the front's own file, never through a search path: the same way
    // from the build tree and from an installed package, and never the part
    // of another version.
    char self[PATH_MAX];
    const ssize_t size = ::readlink("/proc/self/exe", self, sizeof self);
    if (size < 0 || size == ssize_t(sizeof self)) {
        Tell(QStringLiteral("Haugh findet seine Programmdatei nicht: /proc/self/exe (%1)\n")
                 .arg(SystemReason(size < 0 ? errno : ENAMETOOLONG)));
        return 1;
    }
    const QString front = QFile::decodeName(QByteArray(self, size));
    const bool windows = part == ProgramPart::Windows;
    const QString file = QDir::cleanPath(front.first(front.lastIndexOf(u'/') + 1) + QStringLiteral(HAUGH_PARTS) +
                                         u'/' +
                                         (windows ? QStringLiteral(HAUGH_WINDOWS_FILE)
                                                  : QStringLiteral(HAUGH_COMMANDS_FILE)));
    const QByteArray path = QFile::encodeName(file);
    const auto broken = [&file](const QString &reason) {
        Tell(QStringLiteral("Haugh ist unvollständig installiert: %1 kann nicht geladen werden (%2)\n")
                 .arg(file, reason));
        return 1;
    };
    // The loader words its failures in English: the system's reason comes
    // from opening the file, and of the loader's text only the library it
    // names, which comes first.
    if (::access(path.constData(), R_OK) != 0)
        return broken(SystemReason(errno));
    void *library = ::dlopen(path.constData(), RTLD_LAZY | RTLD_LOCAL);
    if (!library)
        return broken(QStringLiteral("die Bibliothek %1 fehlt oder passt nicht")
                          .arg(QString::fromLocal8Bit(::dlerror()).section(QStringLiteral(": "), 0, 0)));
    const auto entry =
        reinterpret_cast<PartEntry>(::dlsym(library, windows ? "HaughWindowsPart" : "HaughCommandsPart"));
    if (!entry)
        return broken(QStringLiteral("der Einsprungpunkt fehlt"));
    // Never unloaded: its objects live until the process ends.
    return entry(argc, argv);
}
