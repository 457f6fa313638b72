/*
 * Picks the starting path for file dialogs from a folder kept in QSettings, falling back to
 * Documents and then home, and stores the folder of each file chosen.
 */
#include "FileFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

const QString kLastFolder = QStringLiteral("Dateien/zuletzt");

} // namespace

QString FileDialogStart(const QString &suggested)
{
    if (QFileInfo(suggested).isAbsolute())
        return suggested;
    QString folder = QSettings().value(kLastFolder).toString();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QFileInfo(folder).isDir())
        folder = QDir::homePath();
    // An empty suggestion gives the folder itself; a name is joined onto it.
    return suggested.isEmpty() ? folder : QDir(folder).filePath(suggested);
}

void RememberFileFolder(const QString &path)
{
    QSettings().setValue(kLastFolder, QFileInfo(path).absolutePath());
}
