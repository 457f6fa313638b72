// The table page rendered on a fresh page: the boxes it leaves out and the
// texts it draws together change no pixel, on an image and in a PDF.

#include "PrintedPages.h"
#include "TablePage.h"
#include "numbers/DecimalText.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QTest>

// Lets QTest carry TableRange values in a data column.
Q_DECLARE_METATYPE(TableRange)

namespace {

// The same look, two font family names and a 410 by 140 image, goes to every render, so the
// compared pages differ only in economy mode.
const TablePageLook kLook{QStringLiteral("Times New Roman"), QStringLiteral("Arial Narrow"),
                          QImage(410, 140, QImage::Format_RGB888)};

// Renders the page into an in-memory PDF at 300 dpi, on landscape A4 without margins, in print
// colours.
QByteArray pdfOf(const TableRange &range, bool economy)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(300);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
    TPainterCanvas canvas;
    canvas.setEconomy(economy);
    RenderTablePage(writer, canvas, range, PrintColours, kLook);
    return bytes;
}

// Rasterises the PDF with pdftoppm at 300 dpi with text and vector antialiasing off, so pixels are
// compared without smoothing. With -singlefile the output is the given stem plus .png.
QImage rendered(const QByteArray &pdf)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("seite.pdf")));
    file.open(QIODevice::WriteOnly);
    file.write(pdf);
    file.close();
    const QString out = dir.filePath(QStringLiteral("seite"));
    runTool(QStringLiteral("pdftoppm"), {"-png", "-r", "300", "-aa", "no", "-aaVector", "no", "-singlefile",
                                         file.fileName(), out});
    // Both rasterised pages are converted to the same format so that QCOMPARE compares only
    // pixels.
    return QImage(out + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

QImage imageOf(const TableRange &range, bool economy)
{
    // The screen render starts from a white 1920 by 1035 image and uses screen colours.
    QImage image(1920, 1035, QImage::Format_RGB32);
    image.fill(Qt::white);
    TPainterCanvas canvas;
    canvas.setEconomy(economy);
    RenderTablePage(image, canvas, range, ScreenColours, kLook);
    return image;
}

} // namespace

class TestTablePage : public QObject {
    Q_OBJECT
private slots:
    // Every render in this test writes numbers with a comma as decimal separator.
    void initTestCase() { SetDecimalSymbol(QStringLiteral(",")); }
    void economicalPageIsTheSamePage_data();
    void economicalPageIsTheSamePage();
};

void TestTablePage::economicalPageIsTheSamePage_data()
{
    QTest::addColumn<TableRange>("range");
    QTest::newRow("default range") << DefaultRange;
    // Narrow columns: texts reach into the next cell, whose box covers them.
    QTest::newRow("texts wider than their cells") << TableRange{0, 300, 0, 30};
    QTest::newRow("negative values and cells without HU") << TableRange{60, 119, 0, 3};
}

void TestTablePage::economicalPageIsTheSamePage()
{
    QFETCH(TableRange, range);

    // Economy mode must change no pixel, either on screen or in the rasterised PDF, and the
    // economical PDF may be no larger in bytes.
    const QImage image = imageOf(range, true);
    QCOMPARE(image, imageOf(range, false));

    const QByteArray economical = pdfOf(range, true);
    const QByteArray reference = pdfOf(range, false);
    const QImage page = rendered(economical);
    QVERIFY(!page.isNull());
    QCOMPARE(page, rendered(reference));
    QVERIFY2(economical.size() <= reference.size(),
             qPrintable(QStringLiteral("%1 > %2 bytes").arg(economical.size()).arg(reference.size())));
}

QTEST_MAIN(TestTablePage)
#include "tst_tablepage.moc"
