/*
 * Each canvas operation draws through a subclass hook; TextOut and LineTo also move PenPos,
 * TextOut to just past the drawn text's advance.
 */
#include "canvas/TCanvas.h"

void TCanvas::TextOut(int X, int Y, const QString &Text)
{
    const int width = drawText(X, Y, Text);
    PenPos = QPoint(X + width, Y);
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2)
{
    drawRectangle(X1, Y1, X2, Y2);
}

void TCanvas::LineTo(int X, int Y)
{
    drawLine(PenPos, QPoint(X, Y));
    PenPos = QPoint(X, Y);
}

void TCanvas::StretchDraw(const QRect &Rect, const QImage &Picture)
{
    drawStretched(Rect, Picture);
}
