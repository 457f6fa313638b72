#pragma once

// The lab's head as every program of this user reads it: from the database
// where it is on a server, so that every bench prints the same; else, and
// while a server keeps none, from the user's settings (group "Labor").

#include "eggs/Eggs.h"

class SeriesStore;

LabHead LoadLabHead(const SeriesStore *store);
// Kept in the settings, and on a server in the database too, that first.
// Throws EHaughError, naming what failed, before anything is changed when a
// text holds a control character or the server's database is open only to
// read, and when either cannot be written.
void SaveLabHead(const LabHead &lab, SeriesStore *store);
