/*
 * Turns TCanvas drawing calls into space-separated text lines in `lines`, which a test can split
 * by field. The static textLine and lineLine build the same text for given values, so expected
 * lines can be written without drawing. Colours print as clBtnFace, clWindowText or a hex value.
 */
#pragma once

// A canvas that writes each operation as one text line, with the settings
// it draws with, so that a test can compare a whole page.

#include "canvas/TCanvas.h"

#include <QImage>
#include <QStringList>

inline QString colourName(TColor c)
{
    switch (c) {
    case clBtnFace:
        return QStringLiteral("clBtnFace");
    case clWindowText:
        return QStringLiteral("clWindowText");
    default:
        // Any other colour becomes "$" and at least six uppercase hex digits, zero-padded;
        // 0xC0C0C0 gives "$C0C0C0".
        return QStringLiteral("$%1").arg(c, 6, 16, QChar(u'0')).toUpper();
    }
}

class RecordingCanvas : public TCanvas {
public:
    QStringList lines;

    static QString textLine(int x, int y, const QString &face, int height, TColor colour,
                            TColor brush, const QString &text)
    {
        // Face and height are joined by "/", and the text comes last in quotes, so a line can be
        // matched by its ending.
        return QStringLiteral("TextOut %1 %2 %3/%4 %5 on %6 \"%7\"")
            .arg(x)
            .arg(y)
            .arg(face)
            .arg(height)
            .arg(colourName(colour), colourName(brush), text);
    }
    static QString lineLine(int x0, int y0, int x1, int y1, TColor pen)
    {
        // The pen width is always written as 1, so this matches drawLine's output only for a
        // one-pixel pen.
        return QStringLiteral("Line %1 %2 %3 %4 %5/1").arg(x0).arg(y0).arg(x1).arg(y1).arg(colourName(pen));
    }

protected:
    int drawText(int x, int y, const QString &text) override
    {
        lines << textLine(x, y, Font.Name, Font.Height, Font.Color, Brush.Color, text);
        // The returned width is the text's length in UTF-16 units, not a measured width.
        return int(text.size());
    }
    void drawRectangle(int x1, int y1, int x2, int y2) override
    {
        lines << QStringLiteral("Rectangle %1 %2 %3 %4 pen %5/%6 brush %7")
                     .arg(x1)
                     .arg(y1)
                     .arg(x2)
                     .arg(y2)
                     .arg(colourName(Pen.Color))
                     .arg(Pen.Width)
                     .arg(colourName(Brush.Color));
    }
    void drawLine(QPoint from, QPoint to) override
    {
        lines << QStringLiteral("Line %1 %2 %3 %4 %5/%6")
                     .arg(from.x())
                     .arg(from.y())
                     .arg(to.x())
                     .arg(to.y())
                     .arg(colourName(Pen.Color))
                     .arg(Pen.Width);
    }
    void drawStretched(const QRect &rect, const QImage &picture) override
    {
        // Right and bottom are written one past the last pixel, because QRect's right() and
        // bottom() are inclusive.
        lines << QStringLiteral("StretchDraw %1 %2 %3 %4 %5x%6")
                     .arg(rect.left())
                     .arg(rect.top())
                     .arg(rect.right() + 1)
                     .arg(rect.bottom() + 1)
                     .arg(picture.width())
                     .arg(picture.height());
    }
};
