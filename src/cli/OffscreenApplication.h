#pragma once

#include <QGuiApplication>

// The pages program's Qt application on the offscreen platform: the pages
// get the windows' fonts and pictures without a display and without widgets.
class OffscreenApplication {
public:
    explicit OffscreenApplication(char *program);

private:
    int m_argc = 1;
    char *m_argv[2];
    QGuiApplication m_application;
};
