/*
 * Keeps the databases opened last as a string list in QSettings, newest first, and rebuilds the
 * Recent menu from it each time the menu opens. remember moves a path to the front, and choosing
 * an entry hands its path on through `chosen`.
 */
#include "RecentDatabases.h"

#include "ServerAddress.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>

namespace {

const QString kKey = QStringLiteral("Messreihen/zuletzt");
// Paths beyond the eighth are dropped by remember.
constexpr int kCount = 8;

} // namespace

RecentDatabases::RecentDatabases(QMenu *menu, QObject *parent) : QObject(parent), m_menu(menu)
{
    // Built each time the menu opens, so the list and whether each file still exists are current
    // then.
    connect(m_menu, &QMenu::aboutToShow, this, &RecentDatabases::fill);
}

QStringList RecentDatabases::list()
{
    return QSettings().value(kKey).toStringList();
}

void RecentDatabases::remember(const QString &path)
{
    // A server's address is kept as given; it holds no password.
    const QString absolute = IsServerAddress(path) ? path : QFileInfo(path).absoluteFilePath();
    QStringList recent = list();
    // Removing it first means a path opened again moves to the front instead of being listed
    // twice.
    recent.removeAll(absolute);
    recent.prepend(absolute);
    while (recent.size() > kCount)
        recent.removeLast();
    QSettings().setValue(kKey, recent);
}

void RecentDatabases::fill()
{
    m_menu->clear();
    const QStringList recent = list();
    for (qsizetype i = 0; i < recent.size(); ++i) {
        const QString path = recent[i];
        QAction *entry = m_menu->addAction(
            QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(path).replace(u'&', QStringLiteral("&&"))));
        // A file no longer there stays listed but cannot be chosen; a server address is always
        // enabled.
        entry->setEnabled(IsServerAddress(path) || QFileInfo::exists(path));
        // The path is captured by value, so each entry emits its own path.
        connect(entry, &QAction::triggered, this, [this, path] { emit chosen(path); });
    }
    if (recent.isEmpty())
        m_menu->addAction(QStringLiteral("(keine)"))->setEnabled(false);
}
