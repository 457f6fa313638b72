#pragma once

#include <QCursor>
#include <QGuiApplication>

// Shows the busy cursor over the program while it lives, for work that
// takes a noticeable time on the user-interface thread. It processes no
// events, so nothing else runs during the work.
class BusyCursor {
public:
    explicit BusyCursor(bool busy = true) : m_busy(busy)
    {
        if (m_busy)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~BusyCursor()
    {
        if (m_busy)
            QGuiApplication::restoreOverrideCursor();
    }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

private:
    bool m_busy;
};
