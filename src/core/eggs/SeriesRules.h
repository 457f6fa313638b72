#pragma once

// Rules of a series that hold wherever it is edited: the Kennung proposed
// for the next egg, and a head that the user and another program changed
// at once.

#include "eggs/Eggs.h"

#include <QList>
#include <QString>
#include <QStringList>

// The Kennung after the given eggs': the highest ending in a number,
// counted up ("A-09" gives "A-10"); the next number when none ends in one.
QString NextIdent(const QList<EggRecord> &eggs);

// A head the user changed from `shown` to `typed`, while another program
// stored `stored` meanwhile. Each side's changes stay; a field both changed,
// to different texts, is a clash.
struct HeadMerge {
    SeriesHead mine;     // the stored head with every field the user changed
    SeriesHead theirs;   // the same, but where they clash the stored text
    SeriesHead base;     // the stored head with the shown texts where the user changed a field
    QStringList clashes; // the fields' names, as the history names them
};
HeadMerge MergeHeads(const SeriesHead &shown, const SeriesHead &typed, const SeriesHead &stored);
