#pragma once

// The activation event of a window: the keyboard focus passing into it from
// another window of the program. Coming back from another program or from
// one of the program's dialogs is no activation. The handler runs under the
// general error handler.

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;
class QWindow;

class WindowActivation : public QObject {
public:
    WindowActivation(QWidget *window, std::function<void()> handler);
    ~WindowActivation() override;

private:
    void focusWindowChanged(QWindow *now);

    QWidget *m_window;
    std::function<void()> m_handler;
    QPointer<QWindow> m_focusWindowBefore;
};
