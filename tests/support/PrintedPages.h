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
