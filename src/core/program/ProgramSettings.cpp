#include "ProgramSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

void NameProgram()
{
    // The folder is the program's; the domain is its maker's, as in the
    // desktop entry's name (example.ovalis.Haugh).
    QCoreApplication::setOrganizationName(QStringLiteral("Haugh"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("ovalis.example"));
    QCoreApplication::setApplicationName(QStringLiteral("Haugh"));
}

SettingsMove MoveFormerSettings(const QString &configFolder)
{
    const QString fileName = QCoreApplication::applicationName() + QStringLiteral(".conf");
    const QString formerPath = configFolder + QStringLiteral("/Unknown Organization/") + fileName;
    // Every start asks, so this is one look at the disk when there is
    // nothing to move.
    if (!QFileInfo::exists(formerPath))
        return {};
    const QString presentPath = configFolder + u'/' + QCoreApplication::organizationName() + u'/' + fileName;
    QSettings present(presentPath, QSettings::NativeFormat);
    if (!present.allKeys().isEmpty())
        return {}; // moved already, or set anew: the present settings count
    const QSettings former(formerPath, QSettings::NativeFormat);
    const QStringList keys = former.allKeys();
    if (former.status() != QSettings::NoError || keys.isEmpty())
        return {};
    for (const QString &key : keys)
        present.setValue(key, former.value(key));
    present.sync();
    if (present.status() != QSettings::NoError || !QFileInfo::exists(presentPath))
        return {SettingsMove::Outcome::Failed,
                QStringLiteral("Einstellungen nicht übernommen: %1 kann nicht geschrieben werden; sie bleiben in %2")
                    .arg(presentPath, formerPath)};
    if (!QFile::remove(formerPath))
        return {SettingsMove::Outcome::Moved,
                QStringLiteral("Einstellungen nach %1 übernommen; %2 kann nicht gelöscht werden")
                    .arg(presentPath, formerPath)};
    // Only when nothing else is left in it.
    QDir().rmdir(QFileInfo(formerPath).absolutePath());
    return {SettingsMove::Outcome::Moved, {}};
}
