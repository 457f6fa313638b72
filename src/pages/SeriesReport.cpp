#include "SeriesReport.h"

#include "HaughError.h"
#include "PageLook.h"
#include "SeriesChart.h"
#include "TablePage.h"
#include "numbers/DecimalText.h"

#include <QBuffer>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

namespace {

const char *const kColumns[] = {"Nr", "Kennung", "Gewicht (g)", "Eiklarhöhe (mm)", "HU", "Klasse", "Bemerkung"};
const qreal kColumnShare[] = {0.07, 0.16, 0.14, 0.17, 0.12, 0.09, 0.25};

struct Layout {
    qreal mm = 1;      // device pixels per millimetre
    QRectF body;       // inside the margins
    qreal line = 0;    // the height of a table row
    int rowsFirst = 0; // egg rows on the first page, under the head
    int rowsOther = 0; // on the pages after it
};

Layout layOut(const QPagedPaintDevice &device)
{
    Layout layout;
    layout.mm = device.logicalDpiY() / 25.4;
    layout.body = QRectF(20 * layout.mm, 15 * layout.mm, device.width() - 35 * layout.mm,
                         device.height() - 30 * layout.mm);
    layout.line = 6 * layout.mm;
    const qreal headHeight = 62 * layout.mm;
    const qreal footer = 10 * layout.mm;
    layout.rowsFirst = std::max(1, int((layout.body.height() - headHeight - footer) / layout.line) - 1);
    layout.rowsOther = std::max(1, int((layout.body.height() - footer) / layout.line) - 1);
    return layout;
}

void setFont(QPainter &painter, qreal points, bool bold = false)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(bold);
    painter.setFont(font);
}

qreal paintTableRows(QPainter &painter, const Layout &layout, qreal top, const QList<EvaluatedEgg> &eggs,
                     qsizetype from, qsizetype to)
{
    const auto cells = [&](const QStringList &texts, qreal y, bool bold) {
        setFont(painter, 9, bold);
        qreal x = layout.body.left();
        for (int c = 0; c < 7; ++c) {
            const qreal width = layout.body.width() * kColumnShare[c];
            painter.drawText(QRectF(x, y, width - layout.mm, layout.line), Qt::AlignVCenter | Qt::AlignLeft,
                             painter.fontMetrics().elidedText(texts[c], Qt::ElideRight, int(width - 2 * layout.mm)));
            x += width;
        }
    };
    QStringList header;
    for (const char *name : kColumns)
        header << QString::fromUtf8(name);
    cells(header, top, true);
    painter.drawLine(QPointF(layout.body.left(), top + layout.line), QPointF(layout.body.right(), top + layout.line));
    qreal y = top + layout.line;
    for (qsizetype i = from; i < to; ++i) {
        const EvaluatedEgg &row = eggs[i];
        cells({QString::number(row.egg.position), row.egg.ident, row.egg.weight, row.egg.height, row.hu, row.grade,
               row.egg.remark},
              y, false);
        y += layout.line;
    }
    return y;
}

void paintFooter(QPainter &painter, const Layout &layout, int page, int pages, const QString &name)
{
    setFont(painter, 8);
    const QRectF footer(layout.body.left(), layout.body.bottom() - 6 * layout.mm, layout.body.width(), 6 * layout.mm);
    painter.drawText(footer, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Messreihe %1").arg(name));
    painter.drawText(footer, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Seite %1 von %2").arg(page).arg(pages));
}

} // namespace

void PaintSeriesReport(QPainter &painter, QPagedPaintDevice &device, const SeriesHead &head,
                       const QList<EvaluatedEgg> &eggs)
{
    const Layout layout = layOut(device);
    const qsizetype afterFirst = std::max<qsizetype>(0, eggs.size() - layout.rowsFirst);
    const int tablePages = 1 + int((afterFirst + layout.rowsOther - 1) / layout.rowsOther);
    const int pages = tablePages + 1; // the statistics and the chart on a page of their own
    painter.setPen(QPen(Qt::black, 0));

    // The head.
    setFont(painter, 16, true);
    qreal y = layout.body.top();
    painter.drawText(QRectF(layout.body.left(), y, layout.body.width(), 10 * layout.mm), Qt::AlignLeft | Qt::AlignTop,
                     QStringLiteral("Messreihe: %1").arg(head.name));
    y += 12 * layout.mm;
    setFont(painter, 10);
    const QList<QPair<QString, QString>> fields{
        {QStringLiteral("Datum"), QLocale(QLocale::German).toString(head.date, QStringLiteral("dd.MM.yyyy"))},
        {QStringLiteral("Herde/Stall"), head.flock},
        {QStringLiteral("Alter der Herde (Wochen)"), head.ageWeeks},
        {QStringLiteral("Prüfer"), head.examiner},
        {QStringLiteral("Bemerkung"), head.remark},
        {QStringLiteral("Klassengrenzen"), QStringLiteral("AA ab %1, A ab %2, sonst B")
                                               .arg(FormatTwoDecimals(head.limits().AA, DecimalChar()),
                                                    FormatTwoDecimals(head.limits().A, DecimalChar()))}};
    for (const auto &[name, value] : fields) {
        painter.drawText(QPointF(layout.body.left(), y + 5 * layout.mm), name + u':');
        painter.drawText(QPointF(layout.body.left() + 55 * layout.mm, y + 5 * layout.mm), value);
        y += 7 * layout.mm;
    }
    y = layout.body.top() + 62 * layout.mm;

    // The egg table, page by page.
    qsizetype next = 0;
    for (int page = 1; page <= tablePages; ++page) {
        if (page > 1) {
            if (!device.newPage())
                throw EHaughError::pageNotFinished();
            y = layout.body.top();
        }
        const qsizetype rows = page == 1 ? layout.rowsFirst : layout.rowsOther;
        const qsizetype to = std::min<qsizetype>(eggs.size(), next + rows);
        paintTableRows(painter, layout, y, eggs, next, to);
        next = to;
        paintFooter(painter, layout, page, pages, head.name);
    }

    // The statistics, the histogram and the formula.
    if (!device.newPage())
        throw EHaughError::pageNotFinished();
    y = layout.body.top();
    setFont(painter, 12, true);
    painter.drawText(QPointF(layout.body.left(), y + 6 * layout.mm), QStringLiteral("Statistik"));
    y += 10 * layout.mm;
    setFont(painter, 10);
    const SampleStatistics statistics = StatisticsOf(eggs, head.limits());
    for (const StatisticsRow &row : StatisticsTable(statistics, DecimalChar())) {
        painter.drawText(QPointF(layout.body.left(), y + 5 * layout.mm), row.name);
        painter.drawText(QPointF(layout.body.left() + 70 * layout.mm, y + 5 * layout.mm), row.value);
        y += 6 * layout.mm;
    }
    y += 5 * layout.mm;
    QList<Extended> values;
    for (const EvaluatedEgg &egg : eggs) {
        if (egg.valid)
            values << egg.value;
    }
    setFont(painter, 8);
    const QRectF chart(layout.body.left(), y, layout.body.width(), 70 * layout.mm);
    PaintHistogram(painter, chart, BinValues(values), head.limits());
    y = chart.bottom() + 8 * layout.mm;
    setFont(painter, 9);
    painter.drawText(QRectF(layout.body.left(), y, layout.body.width(), 20 * layout.mm), Qt::TextWordWrap,
                     QStringLiteral("HU = 100 · log10(h − 1,7 · w^0,37 + 7,6), h Eiklarhöhe in mm, w Eigewicht in g; "
                                    "mit der Konstanten 7,6. Werte mit drei gültigen Ziffern; Klassen an der "
                                    "ungerundeten HU."));
    paintFooter(painter, layout, pages, pages, head.name);
}

QByteArray SeriesReportPdf(const SeriesHead &head, const QList<EvaluatedEgg> &eggs)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setCreator(QStringLiteral("Haugh"));
    writer.setTitle(QStringLiteral("Messreihe %1").arg(head.name));
    writer.setResolution(300);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&writer))
        throw EHaughError::pageNotFinished();
    PaintSeriesReport(painter, writer, head, eggs);
    FinishPage(painter);
    return bytes;
}
