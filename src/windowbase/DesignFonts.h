#pragma once

class QWidget;

// The layouts give font sizes as design heights in pixels at 96 dots per
// inch in the dynamic property "fontHeight": a negative height is the height
// of the characters without internal leading. This applies them to root and
// every widget below it, scaled to the screen's density, and sizes text
// labels to their captions.
void ApplyDesignFonts(QWidget *root);

// A label sizes itself to its text, keeping its left and top edges.
void FitLabelToText(QWidget *label);
