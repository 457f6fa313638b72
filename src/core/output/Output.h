#pragma once

// Output that never destroys and never lies.
//
// Every byte the command line writes goes through here, and every write is
// checked, the final one and the close included. A failure throws
// EHaughError "Datei kann nicht geschrieben werden: NAME (REASON)", the
// reason in German (SystemReason.h).
//
// A regular file (or a new one) is saved whole or not at all: the bytes go
// to a temporary file beside it, which replaces it only once complete and
// synced, and the folder is synced after the rename, so that the saved file
// survives a power cut. Any other target (a device, a FIFO, a socket) is
// written directly and never replaced: `--csv /dev/null` stays a device. A
// symbolic link, dangling or not, is written where its chain of links ends
// and stays a link.

#include "output/SystemReason.h"

#include <QByteArrayView>
#include <QString>

// The name standard output is called by in messages.
QString StandardOutputName();

// Writes all of bytes to the open file descriptor, through interruptions
// and partial writes. Throws EHaughError naming `name` on failure.
void WriteAll(int descriptor, QByteArrayView bytes, const QString &name);

// Writes bytes to target: "-" is standard output; otherwise as described
// above. Throws EHaughError on failure, leaving a regular target untouched.
void SaveOutput(QByteArrayView bytes, const QString &target);
