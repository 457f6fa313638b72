/*
 * Puts an HU table page on a paint device: RenderTablePage lays the range out for the device,
 * begins a painter, paints through the canvas and ends, each step checked.
 */
#include "TablePage.h"

#include "HaughError.h"

#include <QPaintDevice>
#include <QPainter>

TablePageLayout LayOutTablePageOn(const QPaintDevice &device, const TableRange &range)
{
    return LayOutTablePage(device.width(), device.height(), range);
}

void PaintTablePageWith(QPainter &painter, TPainterCanvas &canvas, const TablePageLayout &layout,
                        const TableRange &range, const TableColours &colours, const TablePageLook &look)
{
    const TPainterCanvas::Binding binding(canvas, painter);
    canvas.setFreshPage(Qt::white); // a new sheet or image, white
    PaintTablePage(canvas, layout, range, colours, look);
}

void FinishPage(QPainter &painter)
{
    // A false end means the device did not finish the page: same error as a refused begin.
    if (!painter.end())
        throw EHaughError::pageNotFinished();
}

void RenderTablePage(QPaintDevice &device, TPainterCanvas &canvas, const TableRange &range,
                     const TableColours &colours, const TablePageLook &look)
{
    // Laid out before begin, so a range failure throws with no page begun on the device.
    const TablePageLayout layout = LayOutTablePageOn(device, range);
    QPainter painter;
    if (!painter.begin(&device))
        throw EHaughError::pageNotFinished();
    PaintTablePageWith(painter, canvas, layout, range, colours, look);
    FinishPage(painter);
}
