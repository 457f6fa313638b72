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
    // Fonts, metrics and layouts depend on the device; the same surface
    // keeps them from one drawing to the next.
    m_font.reset();
    m_metrics.reset();
    QPaintDevice *device = painter ? painter->device() : nullptr;
    if (device && (device != m_device || device->logicalDpiY() != m_deviceDpi)) {
        m_layouts.clear();
        m_textsKept = 0;
        m_device = device;
        m_deviceDpi = device->logicalDpiY();
    }
    if (m_painter) {
        m_painter->setRenderHint(QPainter::Antialiasing, false);
        m_painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    }
}

QColor TPainterCanvas::colour(TColor c) const
{
    return ResolveColour(c, QGuiApplication::palette());
}

QPen TPainterCanvas::pen() const
{
    // A one-pixel pen is cosmetic: exactly one device pixel, drawn the fast way.
    return QPen(colour(Pen.Color), Pen.Width <= 1 ? 0 : Pen.Width);
}

void TPainterCanvas::applyFont()
{
    if (!m_font || m_fontName != Font.Name || m_fontHeight != Font.Height) {
        QFont font(Font.Name.left(31));
        if (Font.Height < 0)
            font.setPixelSize(-Font.Height);
        else if (Font.Height > 0)
            font.setPixelSize(pixelSizeForCell(font, Font.Height, m_painter->device()));
        m_font = font;
        m_fontName = Font.Name;
        m_fontHeight = Font.Height;
        m_painter->setFont(font);
        m_metrics.emplace(m_painter->fontMetrics());
        m_fontLayouts = &m_layouts[font.key()];
    }
}

const TPainterCanvas::LaidOutText &TPainterCanvas::laidOut(const QString &text)
{
    // Every range brings a table font of its own size: bound all fonts'
    // texts together, not each font's.
    constexpr qsizetype kMostTextsKept = 20000;
    auto found = m_fontLayouts->constFind(text);
    if (found != m_fontLayouts->constEnd())
        return *found;
    if (++m_textsKept > kMostTextsKept) {
        m_layouts.clear();
        m_fontLayouts = &m_layouts[m_font->key()];
        m_textsKept = 1;
    }
    LaidOutText entry{QStaticText(text), m_metrics->horizontalAdvance(text)};
    entry.text.setTextFormat(Qt::PlainText);
    entry.text.setPerformanceHint(QStaticText::AggressiveCaching);
    entry.text.prepare(QTransform(), *m_font);
    return *m_fontLayouts->insert(text, std::move(entry));
}

int TPainterCanvas::drawText(int x, int y, const QString &text)
{
    if (!m_painter)
        return 0;
    applyFont();
    const LaidOutText &laid = laidOut(text);
    m_painter->fillRect(QRect(x, y, laid.advance, m_metrics->height()), colour(Brush.Color));
    m_painter->setPen(colour(Font.Color));
    m_painter->drawStaticText(x, y, laid.text);
    return laid.advance;
}

void TPainterCanvas::drawRectangle(int x1, int y1, int x2, int y2)
{
    if (!m_painter)
        return;
    const QRect area = QRect(QPoint(std::min(x1, x2), std::min(y1, y2)),
                             QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1));
    if (area.isEmpty())
        return;
    m_painter->fillRect(area, colour(Brush.Color));
    if (Pen.Width <= 0)
        return;
    m_painter->setPen(pen());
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
    const int steps = std::max(std::abs(delta.x()), std::abs(delta.y()));
    const QPoint last = from + QPoint(qRound(qreal(delta.x()) * (steps - 1) / steps),
                                      qRound(qreal(delta.y()) * (steps - 1) / steps));
    if (Pen.Width <= 1 && (from.x() == last.x() || from.y() == last.y())) {
        // Grid lines: a one-pixel-wide fill is the same pixels, much faster.
        m_painter->fillRect(QRect(from, last).normalized(), colour(Pen.Color));
        return;
    }
    m_painter->setPen(pen());
    m_painter->drawLine(from, last);
}

void TPainterCanvas::drawStretched(const QRect &rect, const QImage &picture)
{
    if (!m_painter)
        return;
    m_painter->drawImage(rect, picture);
}
