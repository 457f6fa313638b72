/*
 * Lays out and paints what every report page shares. ReportGeometryOf turns the device's size and
 * resolution into a millimetre scale and into the body and content rectangles, which both
 * PaintReportFrame and the reports' own painting use. The other functions give the font, title,
 * program and date texts, and start new pages.
 */
#include "ReportFrame.h"

#include "program/ApplicationTitle.h"
#include "HaughError.h"

#include <QDate>
#include <QFontMetricsF>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>

ReportGeometry ReportGeometryOf(const QPagedPaintDevice &device)
{
    ReportGeometry geometry;
    // Device pixels per millimetre, taken from the vertical logical resolution: at 300 dpi that is
    // 300 / 25.4 ≈ 11.8.
    geometry.mm = device.logicalDpiY() / 25.4;
    const qreal mm = geometry.mm;
    // The margins are 20 mm at the left, 12 mm at the top and bottom, and 15 mm at the right,
    // because a width of device width less 35 mm that starts at 20 mm ends 15 mm from the edge.
    geometry.body = QRectF(20 * mm, 12 * mm, device.width() - 35 * mm, device.height() - 24 * mm);
    // Leaves 10 mm under the body's top for the head line (baseline at 5 mm, rule at 7 mm) and 11
    // mm above its bottom for the footer (rule 7 mm up, baseline 2 mm up).
    geometry.content = geometry.body.adjusted(0, 10 * mm, 0, -11 * mm);
    return geometry;
}

QString ReportProgramText()
{
    return QStringLiteral("Haugh %1").arg(HaughVersion());
}

QString ReportTitle(const LabHead &lab, const QString &title)
{
    const QString name = lab.name.simplified();
    // simplified collapses whitespace, so a name of only spaces counts as no name.
    return name.isEmpty() ? title : QStringLiteral("%1 – %2").arg(name, title);
}

void SetReportFont(QPainter &painter, qreal points, bool bold)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(bold);
    painter.setFont(font);
}

void PaintReportFrame(QPainter &painter, const ReportGeometry &geometry, const ReportFrameTexts &texts, int page,
                      int pages)
{
    const qreal mm = geometry.mm;
    const QRectF &body = geometry.body;
    // Saved and restored so that the caller's pen and font survive the frame.
    painter.save();
    painter.setPen(QPen(Qt::black, 0.2 * mm));
    painter.setBrush(Qt::NoBrush);

    SetReportFont(painter, 9);
    const QFontMetricsF head(painter.font());
    const qreal headBaseline = body.top() + 5 * mm;
    const qreal dateWidth = head.horizontalAdvance(texts.date);
    painter.drawText(QPointF(body.left(), headBaseline),
                     head.elidedText(texts.title, Qt::ElideRight, body.width() - dateWidth - 5 * mm));
    painter.drawText(QPointF(body.right() - dateWidth, headBaseline), texts.date);
    painter.drawLine(QPointF(body.left(), body.top() + 7 * mm), QPointF(body.right(), body.top() + 7 * mm));

    SetReportFont(painter, 8);
    const QFontMetricsF foot(painter.font());
    const qreal footBaseline = body.bottom() - 2 * mm;
    painter.drawLine(QPointF(body.left(), body.bottom() - 7 * mm), QPointF(body.right(), body.bottom() - 7 * mm));
    const QString number = QStringLiteral("Seite %1 von %2").arg(page).arg(pages);
    const QString program = ReportProgramText();
    const qreal numberWidth = foot.horizontalAdvance(number);
    const qreal programWidth = foot.horizontalAdvance(program);
    painter.drawText(QPointF(body.right() - numberWidth, footBaseline), number);
    painter.drawText(QPointF(body.center().x() - programWidth / 2, footBaseline), program);
    painter.drawText(QPointF(body.left(), footBaseline),
                     foot.elidedText(texts.about, Qt::ElideRight, body.width() / 2 - programWidth / 2 - 3 * mm));
    painter.restore();
}

void NewReportPage(QPagedPaintDevice &device)
{
    if (!device.newPage())
        throw EHaughError::pageNotFinished();
}

QString ReportDateText(const QDate &date)
{
    // German day.month.year; an invalid date gives an empty string.
    return date.isValid() ? QLocale(QLocale::German).toString(date, QStringLiteral("dd.MM.yyyy")) : QString();
}
