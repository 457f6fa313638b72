#pragma once

// The databases opened last, newest first, kept in the settings, and the
// menu that offers them again.

#include <QObject>
#include <QStringList>

class QMenu;

class RecentDatabases : public QObject {
    Q_OBJECT
public:
    // Fills `menu` each time it opens.
    explicit RecentDatabases(QMenu *menu, QObject *parent = nullptr);

    static QStringList list();
    // Puts the file (made absolute) or server address first.
    static void remember(const QString &path);

signals:
    void chosen(const QString &path);

private:
    void fill();

    QMenu *m_menu;
};
