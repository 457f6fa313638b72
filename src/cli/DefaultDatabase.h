#pragma once

#include <QString>

// The default series database (SeriesStore::defaultPath()), its folder made
// when missing: that folder is the program's own, in the user's data folder,
// and is missing until the first series. A folder the user names is never
// made (SeriesStore). Throws EHaughError naming the folder and the reason.
QString DefaultDatabaseWithFolder();
