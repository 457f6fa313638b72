#pragma once

// The HU table page on any paint device: an image, a PDF writer, a printer.
//
// The page is laid out for the device's size and the range checked before
// any painting begins, since a printer or a file cannot take back a begun
// page; the end of the painting is checked too.

#include "canvas/TPainterCanvas.h"
#include "table/DrawTable.h"

class QPaintDevice;
class QPainter;

// Lays the range out on the device's page. Throws the range's failures.
TablePageLayout LayOutTablePageOn(const QPaintDevice &device, const TableRange &range);

// Paints a laid-out page through the canvas with the painter, on a fresh
// white page.
void PaintTablePageWith(QPainter &painter, TPainterCanvas &canvas, const TablePageLayout &layout,
                        const TableRange &range, const TableColours &colours, const TablePageLook &look);

// Lays out, begins, paints and ends a page on the device. Throws the
// range's failures before beginning, and EHaughError "Die Seite konnte nicht
// fertig gezeichnet werden" when the device refuses the page.
void RenderTablePage(QPaintDevice &device, TPainterCanvas &canvas, const TableRange &range,
                     const TableColours &colours, const TablePageLook &look);

// Ends a painting, checked.
void FinishPage(QPainter &painter);
