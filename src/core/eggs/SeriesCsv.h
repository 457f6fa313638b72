#pragma once

// A series in and out of files: the CSV export that spreadsheets open and
// `Haugh --batch` reads back, and the import of a file of eggs by the batch
// reader's column rules.

#include "eggs/Evaluation.h"

#include <QByteArray>
#include <QList>
#include <QString>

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
