#pragma once

// Where the program keeps its settings: Qt's QSettings under the names given
// here, ~/.config/Haugh/Haugh.conf (or under XDG_CONFIG_HOME), the same for
// the windows and the command line. Earlier versions named no organisation,
// so Qt kept them in ~/.config/Unknown Organization/Haugh.conf.

#include <QStandardPaths>
#include <QString>

// Names the program to Qt, before anything reads a setting.
void NameProgram();

struct SettingsMove {
    enum class Outcome { Nothing, Moved, Failed };
    Outcome outcome = Outcome::Nothing;
    QString message; // for standard error, German; empty when all went well
};

// Moves the settings of earlier versions, once: when the program's settings
// file in `configFolder` holds none and the former one is there, every key
// is copied and the copy written and checked; only then is the former file
// removed. When the copy fails, the former file stays as it was.
SettingsMove MoveFormerSettings(
    const QString &configFolder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
