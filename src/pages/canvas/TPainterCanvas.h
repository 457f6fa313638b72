#pragma once

#include "canvas/TCanvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QPen>
#include <QStaticText>

#include <optional>

class QPainter;

// TCanvas on a QPainter. The canvas object lives as long as its surface and
// keeps its settings; a painter is lent to it for each drawing (Binding).
// System colours are taken from the application's palette when drawn.
class TPainterCanvas : public TCanvas {
public:
    void setPainter(QPainter *painter);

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
    };
    const LaidOutText &laidOut(const QString &text);
    QHash<QString, QHash<QString, LaidOutText>> m_layouts;
    QPaintDevice *m_device = nullptr;
    int m_deviceDpi = 0;
    QHash<QString, LaidOutText> *m_fontLayouts = nullptr;
    qsizetype m_textsKept = 0;
};
