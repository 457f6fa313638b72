#pragma once

#include <QWidget>

// A caption bar with the system menu and the close box only: no minimise or
// maximise box, as both windows have.
inline void ShowCloseBoxOnly(QWidget *window)
{
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}
