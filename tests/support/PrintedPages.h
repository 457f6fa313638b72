#pragma once

// Reading printed pages back: the PDF files a print produced, rendered with
// pdftoppm at the printer's 1200 dpi, without smoothing, in the device
// coordinates the page was drawn in.

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include "RecordingCanvas.h"
#include "table/DrawTable.h"

inline QString runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

inline int pdfPageCount(const QString &pdf)
{
    const QString info = runTool(QStringLiteral("pdfinfo"), {pdf});
    for (const QString &line : info.split(u'\n')) {
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    }
    return 0;
}

// The page's size in points, as pdfinfo reports it.
inline QSizeF pdfPageSize(const QString &pdf)
{
    const QString info = runTool(QStringLiteral("pdfinfo"), {pdf});
    for (const QString &line : info.split(u'\n')) {
        if (line.startsWith(QStringLiteral("Page size:"))) {
            const QStringList parts = line.mid(10).simplified().split(u' ');
            return QSizeF(parts[0].toDouble(), parts[2].toDouble());
        }
    }
    return {};
}

struct PrintedPage {
    QString pdf;
    QPoint origin;        // the printable area's top left on the sheet, device pixels
    bool rotated = false; // a landscape page stored on a portrait sheet

    // The device-pixel rectangle `area` of the page, as printed.
    QImage render(const QRect &area) const
    {
        const double sheetHeight = pdfPageSize(pdf).height() * 1200 / 72;
        QRect crop = area.translated(origin);
        if (rotated) // device x runs up the sheet, device y across it
            crop = QRect(crop.top(), qRound(sheetHeight) - 1 - crop.right(), crop.height(), crop.width());
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("crop"));
        runTool(QStringLiteral("pdftoppm"),
                {"-png", "-r", "1200", "-aa", "no", "-aaVector", "no", "-singlefile", "-x",
                 QString::number(crop.x()), "-y", QString::number(crop.y()), "-W",
                 QString::number(crop.width()), "-H", QString::number(crop.height()), pdf, out});
        QImage image(out + QStringLiteral(".png"));
        if (rotated)
            image = image.transformed(QTransform().rotate(90));
        return image.convertToFormat(QImage::Format_RGB32);
    }
};

// Positions along a one-pixel strip where the colour stands.
inline QList<int> positionsOf(const QImage &strip, QColor colour)
{
    QList<int> found;
    const bool horizontal = strip.width() > strip.height();
    const int length = horizontal ? strip.width() : strip.height();
    for (int i = 0; i < length; ++i) {
        const QColor c = horizontal ? strip.pixelColor(i, 0) : strip.pixelColor(0, i);
        if (c == colour && (found.isEmpty() || found.last() != i - 1))
            found << i;
    }
    return found;
}

// Every found position lies within `tolerance` of the expected one.
inline bool sameLines(const QList<int> &found, const QList<int> &expected, int tolerance)
{
    if (found.size() != expected.size())
        return false;
    for (qsizetype i = 0; i < found.size(); ++i) {
        if (std::abs(found[i] - expected[i]) > tolerance)
            return false;
    }
    return true;
}

// The PDF files the cups-pdf queue has written for this user.
inline QSet<QString> printedFiles()
{
    const QDir dir(QDir::homePath() + QStringLiteral("/PDF"));
    QSet<QString> files;
    for (const QFileInfo &info : dir.entryInfoList({QStringLiteral("*.pdf")}, QDir::Files))
        files.insert(info.absoluteFilePath());
    return files;
}

// Waits until the print queue is empty and returns the files written since
// `before`, each complete.
inline QStringList newPrintedFiles(const QSet<QString> &before, int settleMs = 1500)
{
    QElapsedTimer clock;
    clock.start();
    QSet<QString> fresh;
    qint64 lastSizes = -1;
    int stableRounds = 0;
    while (clock.elapsed() < 30000) {
        QTest::qWait(100);
        if (!runTool(QStringLiteral("lpstat"), {"-o"}).trimmed().isEmpty())
            continue;
        fresh = printedFiles() - before;
        qint64 sizes = 0;
        for (const QString &file : fresh)
            sizes += QFileInfo(file).size();
        stableRounds = (sizes == lastSizes && (fresh.isEmpty() || sizes > 0)) ? stableRounds + 1 : 0;
        lastSizes = sizes;
        if (stableRounds * 100 >= settleMs)
            break;
    }
    return QStringList(fresh.begin(), fresh.end());
}

// Where DrawTable puts the grid on a page of this size, and the strips of
// the page that cross it: one along the header band for the vertical lines,
// one just left of the first vertical line for the horizontal lines.
struct ExpectedGrid {
    QList<int> verticalX;
    QList<int> horizontalY;
    QRect acrossColumns;
    QRect acrossRows;
    QRect firstCell;
};

inline ExpectedGrid expectedGrid(QSize page, const TableRange &range)
{
    RecordingCanvas canvas;
    DrawTablePage(canvas, page.width(), page.height(), range, PrintColours,
                  TablePageLook{"Times New Roman", "Arial Narrow", QImage(410, 140, QImage::Format_RGB888)});
    ExpectedGrid grid;
    int top = 0;
    for (const QString &line : canvas.lines) {
        const QStringList f = line.split(u' ');
        if (f[0] == QStringLiteral("Line") && f[1] == f[3]) {
            grid.verticalX << f[1].toInt();
            top = f[2].toInt();
        } else if (f[0] == QStringLiteral("Line")) {
            grid.horizontalY << f[2].toInt();
        } else if (f[0] == QStringLiteral("TextOut") && grid.firstCell.isNull() &&
                   line.endsWith(QStringLiteral(" 49,8\""))) {
            grid.firstCell = QRect(f[1].toInt(), f[2].toInt(), page.width() / 40, page.height() / 60);
        }
    }
    grid.acrossColumns = QRect(0, top + 10, page.width(), 1);
    grid.acrossRows = QRect(grid.verticalX.first() - 5, 0, 1, page.height());
    return grid;
}

// One landscape page of the range, in the print colours: its grid within 3
// device pixels of where the drawing puts it, grey low values, nothing red.
inline void verifyPrintedPage(const PrintedPage &page, QSize pageSize, const TableRange &range)
{
    QCOMPARE(pdfPageCount(page.pdf), 1);
    const QSizeF sheet = pdfPageSize(page.pdf);
    QVERIFY2(page.rotated ? sheet.height() > sheet.width() : sheet.width() > sheet.height(),
             "not a landscape page");

    const ExpectedGrid grid = expectedGrid(pageSize, range);
    const QColor silver(0xC0, 0xC0, 0xC0);
    const QList<int> columns = positionsOf(page.render(grid.acrossColumns), silver);
    QVERIFY2(sameLines(columns, grid.verticalX, 3),
             qPrintable(QStringLiteral("vertical lines at %1").arg(QString::number(columns.size()))));
    const QList<int> rows = positionsOf(page.render(grid.acrossRows), silver);
    QVERIFY2(sameLines(rows, grid.horizontalY, 3),
             qPrintable(QStringLiteral("horizontal lines: %1").arg(QString::number(rows.size()))));

    // 45 g at 2.5 mm is below 65: grey on paper, nothing red.
    const QImage cell = page.render(grid.firstCell);
    int grey = 0;
    for (int y = 0; y < cell.height(); ++y) {
        for (int x = 0; x < cell.width(); ++x) {
            const QColor c = cell.pixelColor(x, y);
            QVERIFY(c.red() == c.green() && c.green() == c.blue());
            grey += c == QColor(0x80, 0x80, 0x80);
        }
    }
    QVERIFY(grey > 50);
}
