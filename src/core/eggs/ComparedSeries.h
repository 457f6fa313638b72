#pragma once

// Several series set side by side: the order they are compared in, and the
// table of their statistics, one row a series, that the comparison's pages
// show, "Statistik exportieren…" saves and `Haugh --series-compare --csv`
// writes. The table is built in one place, from one list of columns, so
// that a column added there appears in the file and the command alike.

#include "eggs/Evaluation.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct ComparedSeries {
    SeriesHead head;
    QList<EvaluatedEgg> eggs;
};

// Oldest first; series of one date, and those without a date (last), in
// the order given.
QList<ComparedSeries> InDateOrder(QList<ComparedSeries> series);

// A table as texts: its header and its rows, each as long as the header.
struct TextTable {
    QStringList header;
    QList<QStringList> rows;

    // The column of that name in the header; -1 for none.
    qsizetype column(const QString &name) const { return header.indexOf(name); }
};

// The statistics of each series in date order: Messreihe, Datum,
// Herde/Stall, Alter (Wochen), Anzahl (all eggs), gültig, then of the valid
// HU values Mittelwert, Standardabweichung, Minimum and Maximum, and the
// count and share (in %) of each grade by the series' own limits, and the
// mean, SD, minimum and maximum of the valid eggs' weight and height. Figures
// as the series' statistics show them (StatisticsTable), with `separator`
// as the decimal separator, empty where a series has no valid egg; the age
// as a plain number when it is one; the date as `date` writes it.
TextTable ComparisonStatistics(const QList<ComparedSeries> &series, const QString &separator,
                               QString (*date)(const QDate &));

// The table as CSV for a spreadsheet, as the export writes one: byte-order
// mark, ";" between fields, fields quoted by CsvField, dates in ISO 8601,
// numbers with the user's decimal separator.
QByteArray ComparisonStatisticsCsv(const QList<ComparedSeries> &series);
