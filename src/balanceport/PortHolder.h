#pragma once

// Who holds a serial port, where the system tells it: the lock file that
// Qt's serial ports and other serial programs leave (/run/lock/LCK..ttyUSB0,
// named after the port as given or after its device), or the open files of
// the processes this user may look into (/proc/PID/fd: one's own, or all of
// them as root). Another window of the same program may be the holder.

#include <QString>

#include <optional>

struct PortHolder {
    qint64 pid = 0;
    QString program; // the first word of its command line without folder, else its name; empty if hidden
};

// The living process whose lock file is there for the port.
std::optional<PortHolder> PortLockedBy(const QString &port);

// A process with the port's device open.
std::optional<PortHolder> PortOpenedBy(const QString &port);
