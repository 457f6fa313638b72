#pragma once

// The table's texts as data: what the page writes in its headers and cells,
// for the painting and for the table's numbers as a file alike.

#include "table/TableLayout.h"

#include <QByteArray>
#include <QString>

// The header of column j: its weight in whole grams and "g".
QString ColumnHeaderText(const TableRange &range, int j);
// The header of row i: its height with one decimal and " mm".
QString RowHeaderText(const TableRange &range, int i);
// The HU of column j and row i.
Extended CellHaughUnit(const TableRange &range, int j, int i);
// A cell's HU with one decimal, after a blank; empty for an egg without one.
QString CellText(Extended hu);

// The table of a layout as lines of ";"-separated fields, in UTF-8: the
// corner names the units, then the weights; each row its height, then the
// cells, empty for an egg without an HU.
QByteArray TableCsv(const TablePageLayout &layout, const TableRange &range);
