#pragma once

// A series in and out of files: the CSV export that spreadsheets open and
// `Haugh --batch` reads back, the import of a file of eggs by the batch
// reader's column rules, and the evaluated rows that the window, the export
// and the report share.

#include "SeriesStore.h"
#include "stats/SampleStatistics.h"

#include <QByteArray>
#include <QList>
#include <QString>

// One egg as shown: its texts, the HU as the calculator shows it ("86,00"
// or "ungültig"), the grade, and the unrounded HU when it has one.
struct EvaluatedEgg {
    EggRecord egg;
    QString hu;
    QString grade;
    bool valid = false;
    Extended value = 0;
    Extended weight = 0;
};

QList<EvaluatedEgg> EvaluateEggs(const QList<EggRecord> &eggs, const GradeLimits &limits);
SampleStatistics StatisticsOf(const QList<EvaluatedEgg> &eggs, const GradeLimits &limits);

// The export: byte-order mark, a header, then Kennung, Gewicht, Eiklarhöhe,
// HU, Klasse and Bemerkung per egg, ";"-separated, fields quoted where they
// hold a separator or a quote.
QByteArray ExportCsv(const QList<EvaluatedEgg> &eggs);

// The eggs of a file, read by the batch reader's rules; the Kennung and
// Bemerkung columns are found by their header names. Throws EHaughError
// naming the broken lines, or what is unclear: nothing is imported then.
QList<EggRecord> ImportCsv(const QByteArray &file);
// The same, read from a file; throws EHaughError when it cannot be read.
QList<EggRecord> ImportFile(const QString &path);
