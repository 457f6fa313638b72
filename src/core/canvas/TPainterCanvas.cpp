/*
 * Draws the TCanvas operations with a borrowed QPainter, and each call does nothing while no
 * painter is set. Text, rectangles and lines use the inherited Font, Brush and Pen settings, whose
 * colours are resolved from the application palette at the moment of drawing. The Qt font is
 * cached and rebuilt only when the font name or height changes or a new painter is set, since its
 * pixel size comes from the device's metrics.
 */
#include "canvas/TPainterCanvas.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cstdlib>

namespace {

int cellHeightAt(QFont font, int pixelSize, QPaintDevice *device)
{
    font.setPixelSize(pixelSize);
    return QFontMetrics(font, device).height();
}

// The largest pixel size whose cell (ascent plus descent) is at most
// `cellHeight` pixels: the estimate from the face's proportions, corrected
// by the rounding of the real metrics.
int pixelSizeForCell(const QFont &font, int cellHeight, QPaintDevice *device)
{
    constexpr int reference = 1000;
    const int referenceCell = std::max(1, cellHeightAt(font, reference, device));
    // Example: if size 1000 gives a 1150 px cell and 23 px is wanted, the estimate is 23 * 1000 /
    // 1150 = 20. The loops then step it down while it is too tall and up while one more still
    // fits.
    int size = std::max(1, int(qint64(cellHeight) * reference / referenceCell));
    while (size > 1 && cellHeightAt(font, size, device) > cellHeight)
        --size;
    while (cellHeightAt(font, size + 1, device) <= cellHeight)
        ++size;
    return size;
}

} // namespace

void TPainterCanvas::setPainter(QPainter *painter)
{
    m_painter = painter;
    m_font.reset(); // metrics depend on the device
    if (m_painter) {
        // Antialiasing and smooth scaling are turned off on each painter lent, so edges and
        // stretched pictures are drawn aliased.
        m_painter->setRenderHint(QPainter::Antialiasing, false);
        m_painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    }
}

QColor TPainterCanvas::colour(TColor c) const
{
    return ResolveColour(c, QGuiApplication::palette());
}

void TPainterCanvas::applyFont()
{
    if (!m_font || m_fontName != Font.Name || m_fontHeight != Font.Height) {
        QFont font(Font.Name.left(31));
        // A negative height is a pixel size as it stands, a positive one is the full cell height
        // to fit, and zero leaves Qt's default size.
        if (Font.Height < 0)
            font.setPixelSize(-Font.Height);
        else if (Font.Height > 0)
            font.setPixelSize(pixelSizeForCell(font, Font.Height, m_painter->device()));
        m_font = font;
        m_fontName = Font.Name;
        m_fontHeight = Font.Height;
    }
    m_painter->setFont(*m_font);
}

int TPainterCanvas::drawText(int x, int y, const QString &text)
{
    if (!m_painter)
        return 0;
    applyFont();
    const QFontMetrics metrics = m_painter->fontMetrics();
    const int width = metrics.horizontalAdvance(text);
    // The cell behind the text is filled with the brush colour first. Drawing at y plus the ascent
    // makes y the top of the cell.
    m_painter->fillRect(QRect(x, y, width, metrics.height()), colour(Brush.Color));
    m_painter->setPen(colour(Font.Color));
    m_painter->drawText(x, y + metrics.ascent(), text);
    return width;
}

void TPainterCanvas::drawRectangle(int x1, int y1, int x2, int y2)
{
    if (!m_painter)
        return;
    // Corners may come in any order and the far edges are exclusive: (10, 10, 20, 15) fills 10 by
    // 5 pixels from (10, 10) to (19, 14), and equal coordinates give an empty area.
    const QRect area = QRect(QPoint(std::min(x1, x2), std::min(y1, y2)),
                             QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1));
    if (area.isEmpty())
        return;
    m_painter->fillRect(area, colour(Brush.Color));
    if (Pen.Width <= 0)
        return;
    m_painter->setPen(QPen(colour(Pen.Color), Pen.Width));
    m_painter->setBrush(Qt::NoBrush);
    // An aliased outline of QRect(x, y, w, h) covers x .. x + w.
    m_painter->drawRect(area.adjusted(0, 0, -1, -1));
}

void TPainterCanvas::drawLine(QPoint from, QPoint to)
{
    if (!m_painter || from == to)
        return;
    // Stop one step short along the longer axis: the end point is not drawn.
    const QPoint delta = to - from;
    // The early return for equal points keeps steps above zero here. Example: (0, 0) to (10, 4)
    // gives 10 steps, and the line ends at (9, 4).
    const int steps = std::max(std::abs(delta.x()), std::abs(delta.y()));
    const QPoint last = from + QPoint(qRound(qreal(delta.x()) * (steps - 1) / steps),
                                      qRound(qreal(delta.y()) * (steps - 1) / steps));
    // Pen widths below 1 are drawn as 1.
    m_painter->setPen(QPen(colour(Pen.Color), std::max(Pen.Width, 1)));
    m_painter->drawLine(from, last);
}

void TPainterCanvas::drawStretched(const QRect &rect, const QImage &picture)
{
    if (!m_painter)
        return;
    // The picture is scaled to fill rect, without the smoothing that setPainter turned off.
    m_painter->drawImage(rect, picture);
}
