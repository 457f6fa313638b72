#pragma once

// The HU table page, drawn on any TCanvas: the logo, title and letterhead,
// the headers, each cell's HU value (values below 65 in the low colour),
// then the grid, all placed by the page's layout (TableLayout.h).

#include "canvas/TCanvas.h"
#include "table/TableLayout.h"

#include <QImage>
#include <QString>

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

// Paints the whole page of a layout. A cell of an egg without an HU stays
// empty. Never fails: every failure of a range is the layout's.
void PaintTablePage(TCanvas &Canvas, const TablePageLayout &Layout, const TableRange &Range,
                    const TableColours &Colours, const TablePageLook &Look);

// Lays out the range on the page, then paints it; a failure of the layout
// draws nothing.
void DrawTablePage(TCanvas &Canvas, int PageWidth, int PageHeight, const TableRange &Range,
                   const TableColours &Colours, const TablePageLook &Look);
