#pragma once

#include "canvas/TCanvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QPen>
#include <QRawFont>
#include <QStaticText>

#include <optional>

class QPainter;

// TCanvas on a QPainter. The canvas object lives as long as its surface and
// keeps its settings; a painter is lent to it for each drawing (Binding).
// System colours are taken from the application's palette when drawn.
//
// On a fresh page (setFreshPage) the canvas knows the page's colour: a box
// or rectangle of that colour over an area nothing has been drawn on yet
// changes no pixel and is left out, and on a paged device (PDF, printer)
// texts of one colour are drawn together as one glyph run. A page drawn
// that way is the same page in far fewer bytes.
class TPainterCanvas : public TCanvas {
public:
    ~TPainterCanvas() override;
    void setPainter(QPainter *painter);

    // Declares the page under the next painter fresh, all of `colour`, up
    // to the painter's release.
    void setFreshPage(QColor colour);

    // Without economy every box is filled and every text drawn on its own,
    // as a reference for the economical page (on by default).
    void setEconomy(bool economy) noexcept { m_economy = economy; }

    // Lends a painter to the canvas for the lifetime of the binding.
    class Binding {
    public:
        Binding(TPainterCanvas &canvas, QPainter &painter) : m_canvas(canvas)
        {
            m_canvas.setPainter(&painter);
        }
        ~Binding() { m_canvas.setPainter(nullptr); }
        Binding(const Binding &) = delete;
        Binding &operator=(const Binding &) = delete;

    private:
        TPainterCanvas &m_canvas;
    };

protected:
    int drawText(int x, int y, const QString &text) override;
    void drawRectangle(int x1, int y1, int x2, int y2) override;
    void drawLine(QPoint from, QPoint to) override;
    void drawStretched(const QRect &rect, const QImage &picture) override;

private:
    QColor colour(TColor c) const;
    QPen pen() const;
    void applyFont();

    // Fills the area unless it is of the fresh page's colour with nothing
    // drawn under it; records what it draws.
    void fill(const QRect &area, const QColor &fillColour);
    // Ink: the areas of a fresh page drawn on, in buckets of a coarse grid.
    bool inked(const QRect &area) const;
    QRect bucketsOf(const QRect &area) const; // the grid's buckets the area touches
    void addInk(const QRect &area);
    struct LaidOutText;
    void makeGlyphRuns(LaidOutText &laid);
    void drawGlyphs(int x, int y, const LaidOutText &laid);
    void flushGlyphs();

    QPainter *m_painter = nullptr;
    // The Qt font and its metrics for Font.Name and Font.Height on the
    // painter's device, made again only when one of them changes.
    QString m_fontName;
    int m_fontHeight = 0;
    std::optional<QFont> m_font;
    std::optional<QFontMetrics> m_metrics;

    // Laid-out texts per font: a page repeats its texts from one drawing to
    // the next, and laying out is most of the cost of drawing a text.
    struct LaidOutText {
        QStaticText text;
        int advance = 0;
        QRect ink;             // relative to the text's top left
        QList<QGlyphRun> runs; // for paged devices only
    };
    const LaidOutText &laidOut(const QString &text);
    QHash<QString, QHash<QString, LaidOutText>> m_layouts;
    QPaintDevice *m_device = nullptr;
    int m_deviceDpi = 0;
    QHash<QString, LaidOutText> *m_fontLayouts = nullptr;
    qsizetype m_textsKept = 0;

    // Ink on a fresh page: each rectangle drawn, listed in every bucket of
    // a coarse grid over the page that it touches (linked through indexes,
    // so that recording costs no allocation of its own).
    std::optional<QColor> m_freshColour;
    struct InkLink {
        int rect;
        int next;
    };
    QList<QRect> m_inkRects;
    QList<InkLink> m_inkLinks;
    QList<int> m_inkBuckets; // first link of each bucket, -1 for none
    int m_inkBucket = 1; // pixels a side
    int m_inkColumns = 0;
    int m_inkRows = 0;

    // Paged devices lay a static text out again at every drawing: they get
    // the kept glyph runs instead, gathered while the colour stays.
    bool m_paged = false;
    bool m_economy = true;
    QRawFont m_pendingFont;
    QColor m_pendingColour;
    QList<quint32> m_pendingIndexes;
    QList<QPointF> m_pendingPositions;
};
