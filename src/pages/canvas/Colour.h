#pragma once

#include <QColor>

#include <cstdint>

class QPalette;

// A colour as the page drawing names it: an RGB value written $00BBGGRR, or
// a reference to a system colour ($FF0000nn) that takes the palette's colour
// at the moment it is drawn.
using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clBtnFace = 0xFF00000F;
inline constexpr TColor clWindowText = 0xFF000008;

QColor ResolveColour(TColor colour, const QPalette &palette);
