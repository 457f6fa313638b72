#pragma once

#include "canvas/TCanvas.h"

#include <QFont>
#include <QFontMetrics>

#include <optional>

class QPainter;

// TCanvas on a QPainter. The canvas object lives as long as its surface and
// keeps its settings; the painter is lent for each drawing with setPainter.
// System colours are taken from the application's palette when drawn.
class TPainterCanvas : public TCanvas {
public:
    void setPainter(QPainter *painter);

protected:
    int drawText(int x, int y, const QString &text) override;
    void drawRectangle(int x1, int y1, int x2, int y2) override;
    void drawLine(QPoint from, QPoint to) override;
    void drawStretched(const QRect &rect, const QImage &picture) override;

private:
    QColor colour(TColor c) const;
    void applyFont();

    QPainter *m_painter = nullptr;
    // The Qt font for Font.Name and Font.Height, made again only when they change.
    QString m_fontName;
    int m_fontHeight = 0;
    std::optional<QFont> m_font;
};
