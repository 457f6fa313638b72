#include "SeriesReport.h"

#include "HaughError.h"
#include "PageLook.h"
#include "PdfBytes.h"
#include "SeriesChart.h"
#include "TablePage.h"
#include "eggs/HistoryRows.h"
#include "numbers/DecimalText.h"

#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>

#include <span>

namespace {

// A table's columns: their headings and their shares of the width.
struct Columns {
    QStringList names;
    std::span<const qreal> shares;
};

constexpr qreal kEggShares[] = {0.07, 0.16, 0.14, 0.17, 0.12, 0.09, 0.25};
const Columns kEggColumns{{"Nr", "Kennung", "Gewicht (g)", "Eiklarhöhe (mm)", "HU", "Klasse", "Bemerkung"}, kEggShares};
constexpr qreal kChangeShares[] = {0.18, 0.10, 0.25, 0.05, 0.13, 0.29};
const Columns kChangeColumns{{"Zeit", "Benutzer", "Aktion", "Nr", "Feld", "Vorher → Nachher"}, kChangeShares};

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

// A table under its headings from `top` on, one line a row, long texts cut.
void paintTable(QPainter &painter, const Layout &layout, qreal top, const Columns &columns,
                const QList<QStringList> &rows)
{
    const auto cells = [&](const QStringList &texts, qreal y, bool bold) {
        setFont(painter, 9, bold);
        qreal x = layout.body.left();
        for (qsizetype c = 0; c < texts.size(); ++c) {
            const qreal width = layout.body.width() * columns.shares[size_t(c)];
            painter.drawText(QRectF(x, y, width - layout.mm, layout.line), Qt::AlignVCenter | Qt::AlignLeft,
                             painter.fontMetrics().elidedText(texts[c], Qt::ElideRight, int(width - 2 * layout.mm)));
            x += width;
        }
    };
    cells(columns.names, top, true);
    painter.drawLine(QPointF(layout.body.left(), top + layout.line), QPointF(layout.body.right(), top + layout.line));
    qreal y = top + layout.line;
    for (const QStringList &row : rows) {
        cells(row, y, false);
        y += layout.line;
    }
}

QStringList eggRow(const EvaluatedEgg &row)
{
    return {QString::number(row.egg.position), row.egg.ident, row.egg.weight, row.egg.height, row.hu, row.grade,
            row.egg.remark};
}

// A change: who did what when on its entry's first line, and on the first
// line of a page, so that no line stands without them.
QStringList changeRow(const HistoryRow &row, bool named)
{
    const QString time = QLocale(QLocale::German).toString(row.time, QStringLiteral("dd.MM.yyyy HH:mm"));
    return {named ? time : QString(), named ? row.user : QString(), named ? row.action : QString(),
            named ? row.nr : QString(), row.field, (row.before + QStringLiteral(" → ") + row.after).trimmed()};
}

void newPage(QPagedPaintDevice &device)
{
    if (!device.newPage())
        throw EHaughError::pageNotFinished();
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
                       const QList<EvaluatedEgg> &eggs, const QList<HistoryEntry> &changes)
{
    const Layout layout = layOut(device);
    const qsizetype afterFirst = std::max<qsizetype>(0, eggs.size() - layout.rowsFirst);
    const int tablePages = 1 + int((afterFirst + layout.rowsOther - 1) / layout.rowsOther);
    const QList<HistoryRow> changeRows = HistoryRows(changes);
    const int changeRowsPerPage = std::max(1, layout.rowsOther - 2); // under the section's title
    const int changePages = int((changeRows.size() + changeRowsPerPage - 1) / changeRowsPerPage);
    // The statistics and the chart on a page of their own, the changes after them.
    const int pages = tablePages + 1 + changePages;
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
            newPage(device);
            y = layout.body.top();
        }
        const qsizetype rows = page == 1 ? layout.rowsFirst : layout.rowsOther;
        const qsizetype to = std::min<qsizetype>(eggs.size(), next + rows);
        QList<QStringList> texts;
        for (qsizetype i = next; i < to; ++i)
            texts << eggRow(eggs[i]);
        paintTable(painter, layout, y, kEggColumns, texts);
        next = to;
        paintFooter(painter, layout, page, pages, head.name);
    }

    // The statistics, the histogram and the formula.
    newPage(device);
    y = layout.body.top();
    setFont(painter, 12, true);
    painter.drawText(QPointF(layout.body.left(), y + 6 * layout.mm), QStringLiteral("Statistik"));
    y += 10 * layout.mm;
    setFont(painter, 10);
    const SampleStatistics statistics = StatisticsOf(eggs, head.limits());
    for (const StatisticsRow &row : SeriesStatisticsTable(statistics, DecimalChar())) {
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
    painter.save(); // the chart's colours stay in the chart
    PaintHistogram(painter, chart, BinValues(values), head.limits());
    painter.restore();
    y = chart.bottom() + 8 * layout.mm;
    setFont(painter, 9);
    painter.drawText(QRectF(layout.body.left(), y, layout.body.width(), 20 * layout.mm), Qt::TextWordWrap,
                     QStringLiteral("HU = 100 · log10(h − 1,7 · w^0,37 + 7,6), h Eiklarhöhe in mm, w Eigewicht in g; "
                                    "mit der Konstanten 7,6. Werte mit drei gültigen Ziffern. Die Klasse folgt der "
                                    "HU, wie sie gezeigt wird (drei gültige Stellen)."));
    paintFooter(painter, layout, tablePages + 1, pages, head.name);

    // The changes, as many pages as they take.
    for (int page = 0; page < changePages; ++page) {
        newPage(device);
        y = layout.body.top();
        setFont(painter, 12, true);
        painter.drawText(QPointF(layout.body.left(), y + 6 * layout.mm),
                         page == 0 ? QStringLiteral("Änderungen") : QStringLiteral("Änderungen (Fortsetzung)"));
        const qsizetype from = qsizetype(page) * changeRowsPerPage;
        const qsizetype to = std::min<qsizetype>(changeRows.size(), from + changeRowsPerPage);
        QList<QStringList> texts;
        for (qsizetype i = from; i < to; ++i)
            texts << changeRow(changeRows[i], changeRows[i].first || i == from);
        paintTable(painter, layout, y + 2 * layout.line, kChangeColumns, texts);
        paintFooter(painter, layout, tablePages + 2 + page, pages, head.name);
    }
}

QByteArray SeriesReportPdf(const SeriesHead &head, const QList<EvaluatedEgg> &eggs, const QList<HistoryEntry> &changes)
{
    return PdfBytes(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)), 300,
                    QStringLiteral("Messreihe %1").arg(head.name), [&](QPdfWriter &writer) {
                        QPainter painter;
                        if (!painter.begin(&writer))
                            throw EHaughError::pageNotFinished();
                        PaintSeriesReport(painter, writer, head, eggs, changes);
                        FinishPage(painter);
                    });
}
