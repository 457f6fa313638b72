/*
 * Checks that TPainterCanvas, drawing through a QPainter, keeps the conventions these tests
 * assert. Rectangles and lines leave out their right and bottom edge or end point, and the pen
 * position carries over. Text fills the font cell from y down; positive font heights are cell
 * heights and negative ones character heights. System colours come from the application palette,
 * and StretchDraw scales a picture into a rectangle. Each test draws into a white image through
 * drawn() and then compares single pixels.
 */
#include "canvas/TPainterCanvas.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QTest>

namespace {

// Draws on a white image through the canvas and returns the image.
template <typename Draw>
QImage drawn(QSize size, TPainterCanvas &canvas, Draw draw)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        // The binding exists only inside this block. It is declared after the painter, so it is
        // destroyed first and the painter finishes before the image is returned.
        const TPainterCanvas::Binding binding(canvas, painter);
        draw(canvas);
    }
    return image;
}

QColor at(const QImage &image, int x, int y)
{
    return image.pixelColor(x, y);
}

// Rows from `top` down that are filled with `colour` in column x.
int filledRows(const QImage &image, int x, int top, QColor colour)
{
    int rows = 0;
    // Counting stops at the first pixel of another colour or at the image bottom. A 20-row box
    // from y 7 in a 60-high image gives 20.
    while (top + rows < image.height() && at(image, x, top + rows) == colour)
        ++rows;
    return rows;
}

} // namespace

class TestCanvas : public QObject {
    Q_OBJECT
private slots:
    void rectangleLeavesOutRightAndBottomEdges();
    void lineLeavesOutEndPointAndPenPositionCarriesOver();
    void textBoxIsTheFontCellAtY();
    void positiveHeightIsCellNegativeIsCharacters();
    void systemColoursFollowThePalette();
    void stretchDrawFillsTheRectangle();
};

void TestCanvas::rectangleLeavesOutRightAndBottomEdges()
{
    TPainterCanvas canvas;
    const QImage image = drawn(QSize(10, 10), canvas, [](TCanvas &c) {
        c.Pen.Color = clRed;
        c.Brush.Color = 0xFF0000; // blue
        c.Rectangle(2, 2, 7, 6);
    });
    // Rectangle(2, 2, 7, 6) outlines x 2..6 and y 2..5, with the brush filling the inside.
    QCOMPARE(at(image, 2, 2), QColor(Qt::red));
    QCOMPARE(at(image, 6, 2), QColor(Qt::red)); // X2 - 1
    QCOMPARE(at(image, 7, 2), QColor(Qt::white));
    QCOMPARE(at(image, 2, 5), QColor(Qt::red)); // Y2 - 1
    QCOMPARE(at(image, 2, 6), QColor(Qt::white));
    QCOMPARE(at(image, 4, 3), QColor(Qt::blue));
    QCOMPARE(at(image, 1, 1), QColor(Qt::white));
}

void TestCanvas::lineLeavesOutEndPointAndPenPositionCarriesOver()
{
    TPainterCanvas canvas;
    const QImage image = drawn(QSize(10, 10), canvas, [](TCanvas &c) {
        c.Pen.Color = clBlack;
        c.MoveTo(1, 1);
        c.LineTo(6, 1);
        c.LineTo(6, 5);
        c.MoveTo(8, 8);
        c.LineTo(8, 8); // zero length: nothing
    });
    QCOMPARE(at(image, 1, 1), QColor(Qt::black));
    QCOMPARE(at(image, 5, 1), QColor(Qt::black));
    // The second line starts where the first ended, so (6, 1) is drawn even though the first line
    // leaves out its own end point.
    QCOMPARE(at(image, 6, 1), QColor(Qt::black)); // start of the second line
    QCOMPARE(at(image, 6, 4), QColor(Qt::black));
    QCOMPARE(at(image, 6, 5), QColor(Qt::white)); // end point of the second line
    QCOMPARE(at(image, 7, 1), QColor(Qt::white));
    QCOMPARE(at(image, 8, 8), QColor(Qt::white));
    QCOMPARE(canvas.PenPos, QPoint(8, 8));
}

void TestCanvas::textBoxIsTheFontCellAtY()
{
    TPainterCanvas canvas;
    const QImage image = drawn(QSize(200, 60), canvas, [](TCanvas &c) {
        c.Font.Name = QStringLiteral("Arial Narrow");
        c.Font.Height = 20;
        c.Brush.Color = clRed;
        // Spaces draw no glyphs, so only the brush-coloured text box shows. It spans 20 rows from
        // y 7 and ends one column left of the new PenPos.x, while PenPos.y stays 7.
        c.TextOut(10, 7, QStringLiteral("    "));
    });
    QCOMPARE(at(image, 10, 6), QColor(Qt::white));
    QCOMPARE(filledRows(image, 10, 7, Qt::red), 20);
    QVERIFY(canvas.PenPos.x() > 10);
    QCOMPARE(at(image, canvas.PenPos.x() - 1, 7), QColor(Qt::red));
    QCOMPARE(at(image, canvas.PenPos.x(), 7), QColor(Qt::white));
    QCOMPARE(canvas.PenPos.y(), 7);
}

void TestCanvas::positiveHeightIsCellNegativeIsCharacters()
{
    TPainterCanvas canvas;
    // The same canvas is reused across calls, which lets the final check see the font height set
    // by the last drawing.
    const auto boxHeight = [&canvas](int height) {
        const QImage image = drawn(QSize(200, 200), canvas, [height](TCanvas &c) {
            c.Font.Name = QStringLiteral("Times New Roman");
            c.Font.Height = height;
            c.Brush.Color = clRed;
            c.TextOut(0, 0, QStringLiteral("  "));
        });
        return filledRows(image, 0, 0, Qt::red);
    };
    QCOMPARE(boxHeight(40), 40);
    // A character height leaves out the internal leading: the cell is taller.
    QVERIFY(boxHeight(-40) > 40);
    QVERIFY(boxHeight(-40) < 60);
    // Settings stay on the canvas from one drawing to the next.
    QCOMPARE(canvas.Font.Height, -40);
}

void TestCanvas::systemColoursFollowThePalette()
{
    const QPalette original = QGuiApplication::palette();
    QPalette palette = original;
    palette.setColor(QPalette::Button, QColor(10, 200, 30));
    // The palette is restored before the comparison, so a failing check cannot leave the changed
    // palette for later tests.
    QGuiApplication::setPalette(palette);

    TPainterCanvas canvas;
    const QImage image = drawn(QSize(10, 10), canvas, [](TCanvas &c) {
        c.Pen.Color = clBtnFace;
        c.Brush.Color = clBtnFace;
        c.Rectangle(0, 0, 5, 5);
    });
    QGuiApplication::setPalette(original);
    QCOMPARE(at(image, 2, 2), QColor(10, 200, 30));
}

void TestCanvas::stretchDrawFillsTheRectangle()
{
    QImage picture(2, 1, QImage::Format_RGB888);
    picture.setPixelColor(0, 0, Qt::red);
    picture.setPixelColor(1, 0, Qt::blue);
    TPainterCanvas canvas;
    const QImage image = drawn(QSize(20, 10), canvas,
                               [&picture](TCanvas &c) { c.StretchDraw(QRect(2, 2, 10, 4), picture); });
    QCOMPARE(at(image, 2, 2), QColor(Qt::red));
    QCOMPARE(at(image, 6, 5), QColor(Qt::red));
    QCOMPARE(at(image, 7, 2), QColor(Qt::blue));
    QCOMPARE(at(image, 11, 5), QColor(Qt::blue));
    QCOMPARE(at(image, 12, 2), QColor(Qt::white));
    QCOMPARE(at(image, 2, 6), QColor(Qt::white));
}

// QTEST_MAIN creates an application object, which the palette test above depends on.
QTEST_MAIN(TestCanvas)
#include "tst_canvas.moc"
