/*
 * Maps a TColor to a QColor: clBtnFace and clWindowText from the palette, anything else from its
 * low three bytes, red lowest.
 */
#include "canvas/Colour.h"

#include <QPalette>

QColor ResolveColour(TColor colour, const QPalette &palette)
{
    switch (colour) {
    case clBtnFace:
        return palette.color(QPalette::Button);
    case clWindowText:
        return palette.color(QPalette::WindowText);
    default:
        return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
    }
}
