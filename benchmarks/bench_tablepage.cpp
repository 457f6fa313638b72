/*
 * Benchmarks drawing one table page onto a 1920 by 1035 RGB32 image through a canvas that is bound
 * to a QPainter. It runs once for the default range and once for a wide custom range, with the
 * screen colours.
 */
#include "canvas/TPainterCanvas.h"
#include "numbers/DecimalText.h"
#include "table/DrawTable.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

Q_DECLARE_METATYPE(TableRange)

// One full drawing of a page on an image the size of the table window's page.
class BenchTablePage : public QObject {
    Q_OBJECT
private slots:
    void drawPage_data();
    void drawPage();
};

void BenchTablePage::drawPage_data()
{
    QTest::addColumn<TableRange>("range");
    QTest::newRow("default range") << DefaultRange;
    QTest::newRow("1000 x 1000") << TableRange{0, 1000, 10, 110};
}

void BenchTablePage::drawPage()
{
    QFETCH(TableRange, range);
    // The decimal symbol is set before drawing, so every printed number uses a comma.
    SetDecimalSymbol(QStringLiteral(","));
    const TablePageLook look{QStringLiteral("Times New Roman"), QStringLiteral("Arial Narrow"),
                             QImage(410, 140, QImage::Format_RGB888)};
    QImage image(1920, 1035, QImage::Format_RGB32);
    TPainterCanvas canvas;
    QBENCHMARK {
        QPainter painter(&image);
        const TPainterCanvas::Binding binding(canvas, painter);
        DrawTablePage(canvas, image.width(), image.height(), range, ScreenColours, look);
    }
}

QTEST_MAIN(BenchTablePage)
#include "bench_tablepage.moc"
