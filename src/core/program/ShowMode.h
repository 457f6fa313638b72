#pragma once

#include <QStringList>

// How whoever started the program asked for its main window to be shown.
// X11 has no show state passed to a program, so the request arrives as the
// X toolkit's conventional option: "-iconic" (minimised, as a launcher set to
// start minimised passes it) or "-maximized". The program reads no other
// argument.
enum class ShowMode { Normal, Minimized, Maximized };

ShowMode RequestedShowMode(const QStringList &arguments);
