#pragma once

// A file read block by block in constant memory, as its bytes come.

#include <QByteArrayView>
#include <QString>

#include <functional>

// The name standard input is called by in messages.
QString StandardInputName();

// Reads the file at path (standard input for "-" or an empty path) to its
// end, handing each block to `take` with whether the input paused: a short
// read, as from a logger or `tail -f`, after which what is answered should
// go out. `take` may stop the reading by throwing. Throws EHaughError
// "Datei kann nicht gelesen werden" when the file cannot be read.
void ReadBlocks(const QString &path, const std::function<void(QByteArrayView block, bool paused)> &take);
