/*
 * Builds the texts that the page paints and that the CSV export writes. Both take their numbers
 * from WeightAt, HeightAt and CalcHaughUnit, so the page and the file show the same values.
 */
#include "table/TableTexts.h"

#include "HaughUnit.h"
#include "numbers/DecimalText.h"

#include <algorithm>

QString ColumnHeaderText(const TableRange &range, int j)
{
    return FormatFixed(WeightAt(range, j), 0) + u'g';
}

QString RowHeaderText(const TableRange &range, int i)
{
    return FormatFixed(HeightAt(range, i), 1) + QStringLiteral(" mm");
}

Extended CellHaughUnit(const TableRange &range, int j, int i)
{
    return CalcHaughUnit(WeightAt(range, j), HeightAt(range, i));
}

QString CellText(Extended hu)
{
    if (!HasHaughUnit(hu))
        return {};
    // The leading blank is for the page. TableCsv drops it with mid(1), and an empty text stays
    // empty.
    return u' ' + FormatFixed(hu, 1);
}

QByteArray TableCsv(const TablePageLayout &layout, const TableRange &range)
{
    // Plain numbers in the headers, so that a spreadsheet can look them up;
    // the units stand in the corner.
    const int columns = std::max(0, layout.ColCount + 1);
    const int rows = std::max(0, layout.RowCount + 1);
    QString csv = QStringLiteral("Höhe (mm) / Gewicht (g)");
    for (int j = 0; j < columns; ++j)
        csv += u';' + FormatFixed(WeightAt(range, j), 0);
    csv += u'\n';
    for (int i = 0; i < rows; ++i) {
        csv += FormatFixed(HeightAt(range, i), 1);
        for (int j = 0; j < columns; ++j)
            csv += u';' + CellText(CellHaughUnit(range, j, i)).mid(1); // without the leading blank
        csv += u'\n';
    }
    // Encoded in UTF-8, which keeps the umlaut in the corner text.
    return csv.toUtf8();
}
