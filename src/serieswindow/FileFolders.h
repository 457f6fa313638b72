#pragma once

// Where the file dialogs open: in the folder a file was last chosen in,
// else in the user's documents; never in whatever folder the program
// happened to be started from.

#include <QString>

// `suggested` (a file name, or nothing) in that folder; an absolute path
// stays as it is.
QString FileDialogStart(const QString &suggested = {});
// The folder of a file just chosen, for the next dialog.
void RememberFileFolder(const QString &path);
