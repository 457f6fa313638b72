#pragma once

// The layout of the HU table page: how a range falls onto a page of a given
// size, apart from any painting. Positions are table units, 1/100000 of the
// page width (x) or height (y), turned into device pixels by ScaleX and
// ScaleY; one column per gram from WeightFrom, one row per 0.1 mm from
// HeightFrom.

#include "Extended.h"

#include <cstdint>

struct TableRange {
    Extended WeightFrom = 0;
    Extended WeightTo = 0;
    Extended HeightFrom = 0;
    Extended HeightTo = 0;

    friend bool operator==(const TableRange &, const TableRange &) = default;
};

// 45 to 75 g and 2.5 to 7.5 mm.
inline constexpr TableRange DefaultRange{45, 75, 2.5L, 7.5L};

// The largest column or row count drawn: a count of 1000 steps gives 1001
// columns or rows.
inline constexpr int MaxTableCount = 1000;

// Pages with this many cells take a noticeable time to draw (about 50 ms on
// screen, far more on paper): the program shows that it is working.
inline constexpr std::int64_t LongDrawingCells = 100000;

struct TablePageLayout {
    int PageWidth = 0;  // device pixels
    int PageHeight = 0; // device pixels
    int ColCount = 0;   // index of the last column; negative: no columns
    int RowCount = 0;   // index of the last row; negative: no rows
    int ColWidth = 0;   // device pixels
    int RowHeight = 0;  // device pixels
    int FontHeight = 0; // of headers and cells, in the canvas's font height

    // Table units to device pixels, truncated toward zero.
    int ScaleX(std::int64_t a) const noexcept;
    int ScaleY(std::int64_t a) const noexcept;
    // The cells of the page, 0 for a reversed range.
    std::int64_t CellCount() const noexcept;

    friend bool operator==(const TablePageLayout &, const TablePageLayout &) = default;
};

// The weight of column j and the albumen height of row i.
Extended WeightAt(const TableRange &range, int j);
Extended HeightAt(const TableRange &range, int i);

// Lays out the range on the page. Throws EHaughError "Division durch Null"
// (a count of 0), "Tabellenbereich zu groß" (a count above MaxTableCount, or
// below what 32 bits hold) and "Ungültige Gleitkommaoperation" (a difference
// beyond 64 bits).
TablePageLayout LayOutTablePage(int PageWidth, int PageHeight, const TableRange &Range);
