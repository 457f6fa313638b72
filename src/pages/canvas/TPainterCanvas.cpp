#include "canvas/TPainterCanvas.h"

#include <QGuiApplication>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPalette>
#include <QTextLayout>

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

// Ink is kept in buckets of a 128th of the page's shorter side, at least
// this many pixels: a few buckets for a table cell at any resolution.
constexpr int kSmallestInkBucket = 32;


} // namespace

TPainterCanvas::~TPainterCanvas() = default;

void TPainterCanvas::setFreshPage(QColor colour)
{
    if (!m_economy)
        return;
    m_freshColour = colour;
    m_inkRects.clear();
    m_inkLinks.clear();
    // Ink off the page is never seen: the grid covers the page alone.
    const QPaintDevice *device = m_painter ? m_painter->device() : nullptr;
    m_inkBucket = device ? std::max(kSmallestInkBucket, std::min(device->width(), device->height()) / 128)
                         : kSmallestInkBucket;
    m_inkColumns = device ? device->width() / m_inkBucket + 1 : 0;
    m_inkRows = device ? device->height() / m_inkBucket + 1 : 0;
    m_inkBuckets.fill(-1, qsizetype(m_inkColumns) * m_inkRows);
}

void TPainterCanvas::setPainter(QPainter *painter)
{
    if (m_painter)
        flushGlyphs();
    m_freshColour.reset();
    m_painter = painter;
    m_paged = m_economy && painter && painter->paintEngine() && !painter->paintEngine()->isExtended();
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
    LaidOutText entry{QStaticText(text), m_metrics->horizontalAdvance(text), {}, {}};
    entry.text.setTextFormat(Qt::PlainText);
    if (m_paged) {
        makeGlyphRuns(entry); // the static text is not drawn there
    } else {
        entry.ink = m_metrics->boundingRect(text).translated(0, m_metrics->ascent());
        entry.text.setPerformanceHint(QStaticText::AggressiveCaching);
        entry.text.prepare(QTransform(), *m_font);
    }
    return *m_fontLayouts->insert(text, std::move(entry));
}

int TPainterCanvas::drawText(int x, int y, const QString &text)
{
    if (!m_painter)
        return 0;
    applyFont();
    const LaidOutText &laid = laidOut(text);
    fill(QRect(x, y, laid.advance, m_metrics->height()), colour(Brush.Color));
    if (m_paged) {
        drawGlyphs(x, y, laid);
    } else {
        m_painter->setPen(colour(Font.Color));
        m_painter->drawStaticText(x, y, laid.text);
    }
    if (m_freshColour)
        addInk(laid.ink.translated(x, y));
    return laid.advance;
}

void TPainterCanvas::makeGlyphRuns(LaidOutText &laid)
{
    {
        QTextLayout layout(laid.text.text(), *m_font, m_painter->device());
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(1e9);
        line.setPosition(QPointF(0, 0));
        layout.endLayout();
        // Blanks leave no ink: only the glyphs that do are kept.
        for (QGlyphRun run : layout.glyphRuns()) {
            const QRawFont font = run.rawFont();
            QList<quint32> indexes;
            QList<QPointF> positions;
            for (qsizetype g = 0; g < run.glyphIndexes().size(); ++g) {
                if (font.boundingRect(run.glyphIndexes()[g]).isEmpty())
                    continue;
                indexes.append(run.glyphIndexes()[g]);
                positions.append(run.positions()[g]);
            }
            if (indexes.isEmpty())
                continue;
            run.setGlyphIndexes(indexes);
            run.setPositions(positions);
            laid.ink |= run.boundingRect().toAlignedRect();
            laid.runs.append(run);
        }
    }
}

void TPainterCanvas::drawGlyphs(int x, int y, const LaidOutText &laid)
{
    const QColor textColour = colour(Font.Color);
    const QPointF origin(x, y);
    for (const QGlyphRun &run : std::as_const(laid.runs)) {
        const QRawFont font = run.rawFont();
        if (!(font == m_pendingFont) || textColour != m_pendingColour) {
            flushGlyphs();
            m_pendingFont = font;
            m_pendingColour = textColour;
        }
        m_pendingIndexes.append(run.glyphIndexes());
        for (const QPointF &position : run.positions())
            m_pendingPositions.append(position + origin);
    }
    // Runs of bounded length keep the gathering small on huge pages.
    constexpr qsizetype kMostPendingGlyphs = 4096;
    if (m_pendingIndexes.size() >= kMostPendingGlyphs)
        flushGlyphs();
}

void TPainterCanvas::flushGlyphs()
{
    if (m_pendingIndexes.isEmpty())
        return;
    QGlyphRun run;
    run.setRawFont(m_pendingFont);
    run.setGlyphIndexes(m_pendingIndexes);
    run.setPositions(m_pendingPositions);
    m_painter->setPen(m_pendingColour);
    m_painter->drawGlyphRun(QPointF(0, 0), run);
    m_pendingIndexes.clear();
    m_pendingPositions.clear();
}

void TPainterCanvas::fill(const QRect &area, const QColor &fillColour)
{
    if (m_freshColour) {
        const bool pageColour = fillColour.rgba() == m_freshColour->rgba();
        if (pageColour && !inked(area))
            return; // the page is this colour there already
        if (!pageColour)
            addInk(area);
    }
    flushGlyphs(); // texts drawn before lie under the fill
    m_painter->fillRect(area, fillColour);
}

QRect TPainterCanvas::bucketsOf(const QRect &area) const
{
    if (area.isEmpty() || area.right() < 0 || area.bottom() < 0)
        return {};
    return QRect(0, 0, m_inkColumns, m_inkRows)
        .intersected(QRect(QPoint(std::max(0, area.left()) / m_inkBucket, std::max(0, area.top()) / m_inkBucket),
                           QPoint(area.right() / m_inkBucket, area.bottom() / m_inkBucket)));
}

bool TPainterCanvas::inked(const QRect &area) const
{
    const QRect grid = bucketsOf(area);
    for (int by = grid.top(); by <= grid.bottom(); ++by) {
        for (int bx = grid.left(); bx <= grid.right(); ++bx) {
            for (int link = m_inkBuckets[qsizetype(by) * m_inkColumns + bx]; link >= 0;
                 link = m_inkLinks[link].next) {
                if (m_inkRects[m_inkLinks[link].rect].intersects(area))
                    return true;
            }
        }
    }
    return false;
}

void TPainterCanvas::addInk(const QRect &area)
{
    // A pixel more all round: smoothing may reach beyond the outline.
    const QRect ink = area.adjusted(-1, -1, 1, 1);
    QRect grid = area.isEmpty() ? QRect() : bucketsOf(ink);
    if (grid.isEmpty())
        return;
    int rect = int(m_inkRects.size());
    // A column of texts of one width, drawn downwards, is kept as one
    // rectangle. A larger rectangle only makes more boxes drawn, never
    // fewer, so the page stays exact; huge pages stay small in memory.
    if (!m_inkRects.isEmpty()) {
        QRect &last = m_inkRects.last();
        if (last.left() == ink.left() && last.right() == ink.right() && ink.top() >= last.top() &&
            ink.top() <= last.bottom() + ink.height()) {
            const QRect before = bucketsOf(last);
            last.setBottom(std::max(last.bottom(), ink.bottom()));
            grid = bucketsOf(last);
            grid.setTop(before.bottom() + 1); // only the buckets it newly reaches
            rect = int(m_inkRects.size()) - 1;
        } else {
            m_inkRects.append(ink);
        }
    } else {
        m_inkRects.append(ink);
    }
    for (int by = grid.top(); by <= grid.bottom(); ++by) {
        for (int bx = grid.left(); bx <= grid.right(); ++bx) {
            int &head = m_inkBuckets[qsizetype(by) * m_inkColumns + bx];
            m_inkLinks.append(InkLink{rect, head});
            head = int(m_inkLinks.size()) - 1;
        }
    }
}

void TPainterCanvas::drawRectangle(int x1, int y1, int x2, int y2)
{
    if (!m_painter)
        return;
    const QRect area = QRect(QPoint(std::min(x1, x2), std::min(y1, y2)),
                             QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1));
    if (area.isEmpty())
        return;
    fill(area, colour(Brush.Color));
    if (Pen.Width <= 0)
        return;
    if (m_freshColour) {
        // The outline alone, edge by edge.
        const int w = Pen.Width;
        const QRect edges[] = {QRect(area.left(), area.top(), area.width(), w),
                               QRect(area.left(), area.bottom() - w + 1, area.width(), w),
                               QRect(area.left(), area.top(), w, area.height()),
                               QRect(area.right() - w + 1, area.top(), w, area.height())};
        const bool pageColour = colour(Pen.Color).rgba() == m_freshColour->rgba();
        if (pageColour && std::none_of(std::begin(edges), std::end(edges),
                                       [this](const QRect &edge) { return inked(edge); }))
            return; // the page is this colour there already
        if (!pageColour) {
            for (const QRect &edge : edges)
                addInk(edge);
        }
    }
    flushGlyphs();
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
    flushGlyphs();
    if (m_freshColour)
        addInk(QRect(from, last).normalized().adjusted(-Pen.Width, -Pen.Width, Pen.Width, Pen.Width));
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
    flushGlyphs();
    if (m_freshColour)
        addInk(rect);
    m_painter->drawImage(rect, picture);
}
