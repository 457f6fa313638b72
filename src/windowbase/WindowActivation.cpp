/*
 * Watches the program's focus window and runs the handler, under the error handler, when the focus
 * enters the window from another non-dialog window of the program.
 */
#include "WindowActivation.h"

#include "ErrorHandler.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>
#include <QWindow>

WindowActivation::WindowActivation(QWidget *window, std::function<void()> handler)
    : m_window(window), m_handler(std::move(handler))
{
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &WindowActivation::focusWindowChanged);
}

WindowActivation::~WindowActivation()
{
    disconnect(qApp, &QGuiApplication::focusWindowChanged, this, nullptr);
}

void WindowActivation::focusWindowChanged(QWindow *now)
{
    QWindow *before = m_focusWindowBefore;
    m_focusWindowBefore = now;
    // A null before means no window of the program had the focus, as when another program had it.
    if (!now || now != m_window->windowHandle() || !before || before == now)
        return;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->windowHandle() == before && !qobject_cast<QDialog *>(window)) {
            Guarded(m_handler)();
            return;
        }
    }
}
