#pragma once

// A series in and out of files: the CSV export that spreadsheets open and
// `Haugh --batch` reads back, the import of a file of eggs by the batch
// reader's column rules, and the history as CSV.
//
// The export reads back as the same series: every field that the reader
// would not give back as it stands is quoted (CsvField), the positions go
// out as "Nr" and come back from it, the measurements go out as plain
// numbers with every digit typed, and the head goes out in columns of its
// own after the egg's, which `Haugh --batch` passes through.

#include "batch/TextDecoder.h"
#include "eggs/Evaluation.h"
#include "eggs/History.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// One field of a ";"-separated line as the batch reader gives it back
// exactly: in quotes (a quote doubled) when it holds ";", a quote, a line
// end or a tab, or begins or ends with a space; as it is otherwise.
QString CsvField(const QString &text);
// The fields so, ";" between them and "\n" after them.
QString CsvLine(const QStringList &fields);

// The export: byte-order mark, a header, then Nr, Kennung, Gewicht,
// Eiklarhöhe, HU, Klasse and Bemerkung per egg, ";"-separated. Weight and
// height are plain numbers with the user's decimal separator and no unit
// (PlainMeasurement); HU and grade as the window shows them, by the head's
// limits. After them the head's columns, filled on the first egg's row:
// Messreihe, Datum der Messreihe (ISO 8601), Herde/Stall, Alter der Herde
// (Wochen), Prüfer, Bemerkung der Messreihe, Grenze AA, Grenze A. Last the
// identities: UUID (the egg's, on every row) and UUID der Messreihe.
QByteArray ExportCsv(const SeriesHead &head, const QList<EvaluatedEgg> &eggs);

// A file of eggs as read, with what it says of its series: the first value
// of each of the export's head columns that is not empty.
struct ImportedSeries {
    // The file's head: no name and no date where it has none; the limits
    // 72/60 unless it has a valid pair of them. A date is read as ISO 8601
    // or as German spreadsheets write it ("01.12.2026").
    SeriesHead head;
    QList<EggRecord> eggs;

    // The head to store: named `name` where the file names no series,
    // dated today where it has no date.
    SeriesHead headOr(const QString &name) const;
};

// A file of eggs read by the batch reader's rules, as it streams in.
// Kennung and Bemerkung columns and the head's are found by their header
// names; a column "Nr" gives the positions (an empty one follows the one
// before), and is the Kennung too when there is no other; an Nr above
// kHighestEggNumber is refused. Rows of empty fields are skipped. A text
// with a control character (ControlCharacterIn) is refused. Reading stops at
// the first broken line, over-long line, byte that is not text in the file's
// encoding or date that is none, and throws EHaughError naming it, or what
// is unclear, or "keine Eier in der Datei": nothing is imported then.
ImportedSeries ImportCsv(QByteArrayView file, TextEncoding encoding = TextEncoding::Guess);
// The same, read from a file block by block ("-": standard input); the
// message names the file.
ImportedSeries ImportFile(const QString &path, TextEncoding encoding = TextEncoding::Guess);

// The history as CSV for a spreadsheet: byte-order mark, a header, then one
// row per changed field: Zeit (ISO 8601, local time with its offset),
// Benutzer, Aktion, Nr, Kennung, Feld, Vorher, Nachher.
QByteArray HistoryCsv(const QList<HistoryEntry> &entries);
