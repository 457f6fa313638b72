#pragma once

// The HU table page, drawn on any TCanvas.
//
// Positions are table units, 1/100000 of the page width (x) or height (y);
// one column per gram from WeightFrom, one row per 0.1 mm from HeightFrom,
// each cell the HU value, values below 65 in the low colour, then the grid.

#include "Extended.h"
#include "canvas/TCanvas.h"

#include <QImage>
#include <QString>

struct TableRange {
    Extended WeightFrom = 0;
    Extended WeightTo = 0;
    Extended HeightFrom = 0;
    Extended HeightTo = 0;

    friend bool operator==(const TableRange &, const TableRange &) = default;
};

// 45 to 75 g and 2.5 to 7.5 mm.
inline constexpr TableRange DefaultRange{45, 75, 2.5L, 7.5L};

struct TableColours {
    TColor Text;     // characters of HU values of 65 and more
    TColor Grid;     // grid lines
    TColor Low;      // characters of HU values below 65
    TColor Back;     // page below the heading band, boxes of headings and low values
    TColor HighBack; // boxes of HU values of 65 and more
};

inline constexpr TableColours ActivationColours{clBlack, clBtnFace, clRed, clWhite, clBtnFace};
inline constexpr TableColours ScreenColours{clBlack, clSilver, clRed, clWhite, clWhite};
inline constexpr TableColours PrintColours{clBlack, clSilver, clGray, clWhite, clWhite};

// What the page takes from the table window besides the range: the faces of
// the title and of all other text, and the logo.
struct TablePageLook {
    QString TitleFace;
    QString TextFace;
    QImage Logo;
};

// The largest column or row count drawn: a count of 1000 steps gives 1001
// columns or rows.
inline constexpr int MaxTableCount = 1000;

// Draws the whole page. Throws EHaughError before drawing anything for
// "Division durch Null" (a count of 0), "Tabellenbereich zu groß" (a count
// above MaxTableCount, or below what 32 bits hold) and "Ungültige Gleitkommaoperation" (a difference
// beyond 64 bits); at the failing cell, leaving what was drawn, for a cell
// whose HU cannot be computed.
void DrawTablePage(TCanvas &Canvas, int PageWidth, int PageHeight, const TableRange &Range,
                   const TableColours &Colours, const TablePageLook &Look);

// Throws what DrawTablePage would throw for this page, drawing nothing: a
// print job is begun only for a page that can be drawn whole.
void CheckTablePage(int PageWidth, int PageHeight, const TableRange &Range);
