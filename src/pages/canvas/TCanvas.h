#pragma once

// The drawing surface the table page is drawn on.
//
// TCanvas keeps the font, pen, brush and pen position, which persist from
// one drawing to the next, and defines what each operation does; a subclass
// puts the pixels somewhere: TPainterCanvas on a QPainter (window surface,
// image, printer), a recording canvas in the tests.

#include "canvas/Colour.h"

#include <QPoint>
#include <QRect>
#include <QString>

class QImage;

struct TFont {
    QString Name;                // only the first 31 characters count
    int Height = 0;              // > 0 cell height, < 0 character height, 0 default size
    TColor Color = clWindowText;
};

struct TPen {
    TColor Color = clBlack;
    int Width = 1;
};

struct TBrush {
    TColor Color = clWhite; // always solid
};

class TCanvas {
public:
    virtual ~TCanvas() = default;

    TFont Font;
    TPen Pen;
    TBrush Brush;
    QPoint PenPos;

    // Text on one line, the top of its character cell at Y, on an opaque box
    // of the brush colour as wide as its advance and as high as the cell.
    void TextOut(int X, int Y, const QString &Text);
    // Fills with the brush, outlines with the pen; covers X1 .. X2-1, Y1 .. Y2-1.
    void Rectangle(int X1, int Y1, int X2, int Y2);
    void MoveTo(int X, int Y) { PenPos = QPoint(X, Y); }
    // A line from the pen position, its end point left out.
    void LineTo(int X, int Y);
    // The whole picture scaled to fill Rect exactly, without smoothing.
    void StretchDraw(const QRect &Rect, const QImage &Picture);

protected:
    // Returns the advance width of the text drawn.
    virtual int drawText(int x, int y, const QString &text) = 0;
    virtual void drawRectangle(int x1, int y1, int x2, int y2) = 0;
    virtual void drawLine(QPoint from, QPoint to) = 0;
    virtual void drawStretched(const QRect &rect, const QImage &picture) = 0;
};
