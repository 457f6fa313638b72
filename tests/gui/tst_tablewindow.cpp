/*
 * Tests the table window, form2 of ProgramWindows, which form1's Button3 opens. It has four range
 * fields, Aktualisieren, print and Exit buttons, and a drawn page. storedRange() is the range last
 * read from the fields, and shownRange() the range last drawn without failure. Each test gets
 * fresh windows with "," as the separator from init(), and cleanup() destroys them. Pages are
 * checked pixel for pixel against expectedPage(), which draws the same ranges with DrawTablePage
 * onto a white image. ModalBoxes collects the failure boxes so they do not block.
 */
#include "HaughTestMain.h"
#include "ModalBoxes.h"
#include "PageLook.h"
#include "Windows.h"
#include "numbers/DecimalText.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyleHints>

// QTest::addColumn and QFETCH need long double registered as a metatype for the shown weight
// columns.
Q_DECLARE_METATYPE(long double)

namespace {

// The page as a fresh canvas draws the given ranges, one over the other.
QImage expectedPage(QSize client, QSize outer, std::initializer_list<TableRange> ranges,
                    const TableColours &colours)
{
    // The image has the window's client size, the size page() is compared at, while DrawTablePage
    // gets the outer frame width and height.
    QImage image(client, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The faces and the logo are given here directly, so any change in the window's page look
    // shows up as a pixel difference.
    const TablePageLook look{QStringLiteral("Times New Roman"), QStringLiteral("Arial Narrow"),
                             QImage(QStringLiteral(":/resources/logo.bmp"))};
    {
        QPainter painter(&image);
        TPainterCanvas canvas;
        const TPainterCanvas::Binding binding(canvas, painter);
        // Later ranges are drawn over earlier ones without clearing. {DefaultRange, entered} is
        // the default page with an entered range painted on top.
        for (const TableRange &range : ranges)
            DrawTablePage(canvas, outer.width(), outer.height(), range, colours, look);
    }
    return image;
}

} // namespace

class TestTableWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void createdHiddenWithDesignTexts();
    void carrierControlsAgreeWithPageLook();
    void tabelleShowsDefaultPageInScreenColours();
    void aktualisierenShowsEnteredRangeAndRepaintKeepsIt();
    void activationFromCalculatorUsesActivationColours();
    void exitHidesAndTabelleBringsBackAsLeft();
    void rangeFieldsAreReadAndRewritten_data();
    void rangeFieldsAreReadAndRewritten();
    void eggsWithoutHuLeaveEmptyCells();
    void failingRangeKeepsShownPage_data();
    void failingRangeKeepsShownPage();
    void overflowingFieldIsReportedOncePerText();
    void typingIsNotRewrittenByCaretBlink();
    void captionsStandOnWhite();
    void longDrawingShowsBusyCursor();
    void sizesToWorkArea();
    void controlsInTabOrderWithAccessibleNames();

private:
    QLineEdit *field(const char *name) const { return m_windows->form2->findChild<QLineEdit *>(name); }
    QPushButton *button(const char *name) const
    {
        return m_windows->form2->findChild<QPushButton *>(name);
    }
    // processEvents() lets the first paint happen, so page() holds the default page before any
    // test compares or edits it.
    void openTable()
    {
        QTest::mouseClick(m_windows->form1->findChild<QPushButton *>("Button3"), Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowActive(m_windows->form2.get()));
        QCoreApplication::processEvents(); // the first repaint
    }
    // Only the texts are set; nothing is read until a redraw, Aktualisieren or an activation.
    void enterRange(const QString &from, const QString &to, const QString &heightFrom,
                    const QString &heightTo)
    {
        field("Ed_weight_von")->setText(from);
        field("ed_weight_bis")->setText(to);
        field("Ed_albumen_height_von")->setText(heightFrom);
        field("Ed_albumen_height_bis")->setText(heightTo);
    }
    QStringList fieldTexts() const
    {
        return {field("Ed_weight_von")->text(), field("ed_weight_bis")->text(),
                field("Ed_albumen_height_von")->text(), field("Ed_albumen_height_bis")->text()};
    }
    // This uses form2's current size and frame, so it only matches once the window is shown and
    // laid out.
    QImage expected(std::initializer_list<TableRange> ranges, const TableColours &colours) const
    {
        return expectedPage(m_windows->form2->size(), m_windows->form2->frameGeometry().size(), ranges,
                            colours);
    }

    std::unique_ptr<ProgramWindows> m_windows;
};

void TestTableWindow::init()
{
    // The separator is set before the windows exist, so their texts use "," whatever the
    // environment locale.
    SetDecimalSymbol(QStringLiteral(","));
    m_windows = std::make_unique<ProgramWindows>();
    m_windows->form1->show();
    QVERIFY(QTest::qWaitForWindowActive(m_windows->form1.get()));
}

void TestTableWindow::cleanup()
{
    m_windows.reset();
}

void TestTableWindow::createdHiddenWithDesignTexts()
{
    QVERIFY(!m_windows->form2->isVisible());
    // Before the first opening the fields hold the design texts unformatted, and no range has been
    // read yet, so WeightTo is still 0.
    QCOMPARE(fieldTexts(), (QStringList{"45", "75", "2,5", "7,5"}));
    QCOMPARE(m_windows->form2->storedRange().WeightTo, 0.0L);
}

void TestTableWindow::carrierControlsAgreeWithPageLook()
{
    // The layout's hidden controls are the design record of the page look
    // that the printer and the command line take from the pages module.
    const TablePageLook window = m_windows->form2->pageLook();
    const TablePageLook design = DesignPageLook();
    QCOMPARE(window.TitleFace, design.TitleFace);
    QCOMPARE(window.TextFace, design.TextFace);
    QVERIFY(!design.Logo.isNull());
    QCOMPARE(window.Logo.convertToFormat(QImage::Format_RGB32), design.Logo.convertToFormat(QImage::Format_RGB32));
}

void TestTableWindow::tabelleShowsDefaultPageInScreenColours()
{
    openTable();
    // Opening reads and rewrites the fields: weights get no decimals, height-from two, height-to
    // one, so "2,5" becomes "2,50" and "7,5" stays.
    QCOMPARE(fieldTexts(), (QStringList{"45", "75", "2,50", "7,5"}));
    QVERIFY(m_windows->form2->storedRange() == DefaultRange);
    QCOMPARE(m_windows->form2->page(), expected({DefaultRange}, ScreenColours));
}

void TestTableWindow::aktualisierenShowsEnteredRangeAndRepaintKeepsIt()
{
    openTable();
    enterRange("50", "60", "3", "5");
    QTest::mouseClick(button("bt_aktualisieren"), Qt::LeftButton);

    // "3" and "5" follow the same formats and come back as "3,00" and "5,0".
    QCOMPARE(fieldTexts(), (QStringList{"50", "60", "3,00", "5,0"}));
    const TableRange entered{50, 60, 3, 5};
    QVERIFY(m_windows->form2->shownRange() == entered);
    const QImage shown = m_windows->form2->page();
    QCOMPARE(shown, expected({DefaultRange, entered}, ScreenColours));

    // A repaint of the whole window draws the range it shows, not the default.
    m_windows->form2->repaint();
    QCOMPARE(m_windows->form2->page(), shown);
}

void TestTableWindow::activationFromCalculatorUsesActivationColours()
{
    openTable();
    // Going to form1 and back makes form2's activation come from the calculator window, which
    // draws with ActivationColours.
    m_windows->form1->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_windows->form1.get()));
    field("Ed_albumen_height_bis")->setText(QStringLiteral("7,49"));
    m_windows->form2->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_windows->form2.get()));

    QCOMPARE(m_windows->form2->page(), expected({DefaultRange}, ActivationColours));
    // The activation's drawing read the field, though it was never left.
    QCOMPARE(field("Ed_albumen_height_bis")->text(), QStringLiteral("7,5"));
    // The field shows 7,49 rounded to one decimal, but the stored range keeps the value as read,
    // 7.49.
    QCOMPARE(m_windows->form2->storedRange().HeightTo, 7.49L);
}

void TestTableWindow::exitHidesAndTabelleBringsBackAsLeft()
{
    openTable();
    enterRange("50", "60", "3", "5");
    QTest::mouseClick(button("bt_aktualisieren"), Qt::LeftButton);
    // This edit is never read. Reopening must keep it as typed while the shown range stays 50 to
    // 60.
    field("ed_weight_bis")->setText(QStringLiteral("61"));
    QTest::mouseClick(button("BT_Exit"), Qt::LeftButton);
    QVERIFY(!m_windows->form2->isVisible());
    QVERIFY(m_windows->form1->isVisible());

    openTable();
    QVERIFY(m_windows->form2->isVisible());
    QCOMPARE(fieldTexts(), (QStringList{"50", "61", "3,00", "5,0"}));
    QVERIFY((m_windows->form2->shownRange() == TableRange{50, 60, 3, 5}));
}

void TestTableWindow::rangeFieldsAreReadAndRewritten_data()
{
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QStringList>("rewritten");
    QTest::addColumn<long double>("shownWeightFrom");
    QTest::addColumn<long double>("shownWeightTo");
    QTest::addColumn<bool>("box"); // the drawing fails with a message box

    // Each row gives the four typed texts, their rewritten forms and the weights read. "45,6"
    // becomes 46 in both the field and the stored range. Empty fields read as 0, and the 0 to 0
    // height range cannot be drawn.
    QTest::newRow("rounded lowest weight is drawn rounded")
        << QStringList{"45,6", "75", "2,5", "7,5"} << QStringList{"46", "75", "2,50", "7,5"} << 46.0L
        << 75.0L << false;
    QTest::newRow("1000 becomes 1E3, then 13") << QStringList{"10", "1000", "2,5", "7,5"}
                                               << QStringList{"10", "13", "2,50", "7,5"} << 10.0L
                                               << 13.0L << false;
    QTest::newRow("empty fields: an empty height range, a box")
        << QStringList{"", "5", "", ""} << QStringList{"0", "5", "0,00", "0,0"} << 0.0L << 5.0L << true;
}

void TestTableWindow::rangeFieldsAreReadAndRewritten()
{
    QFETCH(QStringList, typed);
    QFETCH(QStringList, rewritten);
    QFETCH(long double, shownWeightFrom);
    QFETCH(long double, shownWeightTo);
    QFETCH(bool, box);

    openTable();
    enterRange(typed[0], typed[1], typed[2], typed[3]);
    ModalBoxes boxes; // an empty height range fails to draw; the fields are rewritten all the same
    QTest::mouseClick(button("bt_aktualisieren"), Qt::LeftButton);
    QCOMPARE(fieldTexts(), rewritten);
    QCOMPARE(m_windows->form2->storedRange().WeightFrom, shownWeightFrom);
    QCOMPARE(m_windows->form2->storedRange().WeightTo, shownWeightTo);
    QCOMPARE(!boxes.seen().empty(), box);
    // shownRange() is checked only when drawing worked, because a failed drawing leaves the
    // earlier range shown.
    if (!box)
        QCOMPARE(m_windows->form2->shownRange().WeightFrom, shownWeightFrom);
}

void TestTableWindow::eggsWithoutHuLeaveEmptyCells()
{
    // The calculator's whole range: heavy eggs with low albumen have no HU.
    openTable();
    // Weights 30 to 99 and heights 1 to 12 draw without a box, even though some cells have no HU.
    enterRange("30", "99", "1", "12");
    ModalBoxes boxes;
    QTest::mouseClick(button("bt_aktualisieren"), Qt::LeftButton);
    QVERIFY(boxes.seen().empty());
    const TableRange entered{30, 99, 1, 12};
    QVERIFY(m_windows->form2->shownRange() == entered);
    QCOMPARE(m_windows->form2->page(), expected({DefaultRange, entered}, ScreenColours));
}

void TestTableWindow::failingRangeKeepsShownPage_data()
{
    QTest::addColumn<QStringList>("range");
    QTest::addColumn<QString>("message");
    // Equal weights divide by zero. Heights 0 to 101 give more rows than the table accepts.
    QTest::newRow("equal weights") << QStringList{"60", "60", "2,5", "7,5"} << "Division durch Null.";
    QTest::newRow("too many rows") << QStringList{"45", "75", "0", "101"}
                                      << "Tabellenbereich zu groß.";
}

void TestTableWindow::failingRangeKeepsShownPage()
{
    QFETCH(QStringList, range);
    QFETCH(QString, message);

    openTable();
    const QImage before = m_windows->form2->page();
    enterRange(range[0], range[1], range[2], range[3]);
    ModalBoxes boxes;
    QTest::mouseClick(button("bt_aktualisieren"), Qt::LeftButton);
    QCOMPARE(boxes.seen().size(), size_t(1));
    QCOMPARE(boxes.seen()[0].text, message);
    QCOMPARE(boxes.seen()[0].title, HaughApplication::title());
    QVERIFY(m_windows->form2->shownRange() == DefaultRange);

    // A later repaint shows the default page again and raises nothing.
    m_windows->form2->repaint();
    QCoreApplication::processEvents();
    QCOMPARE(boxes.seen().size(), size_t(1));
    // The repaint leaves out what the opaque bottom row covers.
    const QRect visible(0, 0, before.width(), button("BT_Exit")->y());
    QCOMPARE(m_windows->form2->page().copy(visible), before.copy(visible));
}

void TestTableWindow::overflowingFieldIsReportedOncePerText()
{
    openTable();
    ModalBoxes boxes;
    // The same overflowing text read on three repaints gives one box; a longer text is new and
    // gives a second box. Each Aktualisieren click reports again, so two clicks bring the count to
    // four.
    field("ed_weight_bis")->setText(QString(4933, u'9'));
    for (int i = 0; i < 3; ++i) {
        m_windows->form2->repaint();
        QCoreApplication::processEvents();
    }
    QCOMPARE(boxes.seen().size(), size_t(1));
    QCOMPARE(boxes.seen()[0].text, QStringLiteral("Gleitkommaüberlauf."));
    // After the overflow the page is still the default range drawn in screen colours.
    QCOMPARE(m_windows->form2->page(), expected({DefaultRange}, ScreenColours));

    // Another offending text is reported again, and so is every "Aktualisieren".
    field("ed_weight_bis")->setText(QString(4934, u'9'));
    m_windows->form2->repaint();
    QCoreApplication::processEvents();
    QCOMPARE(boxes.seen().size(), size_t(2));
    QTest::mouseClick(button("bt_aktualisieren"), Qt::LeftButton);
    QTest::mouseClick(button("bt_aktualisieren"), Qt::LeftButton);
    QCOMPARE(boxes.seen().size(), size_t(4));
}

void TestTableWindow::typingIsNotRewrittenByCaretBlink()
{
    openTable();
    // The click puts the caret in the field, so the caret blinks while the test waits.
    QTest::mouseClick(field("Ed_albumen_height_von"), Qt::LeftButton);
    field("Ed_albumen_height_von")->setText(QStringLiteral("3,456"));
    // Waiting one flash time and a margin lets at least one blink repaint happen; the text must
    // stay as typed, with three decimals.
    QTest::qWait(QGuiApplication::styleHints()->cursorFlashTime() + 200);
    QCOMPARE(field("Ed_albumen_height_von")->text(), QStringLiteral("3,456"));
}

void TestTableWindow::captionsStandOnWhite()
{
    openTable();
    for (const char *name : {"Label3", "Label4", "Label5", "Label8"}) {
        const QImage caption = m_windows->form2->findChild<QLabel *>(name)->grab().toImage();
        // Top-left and bottom-right pixels stand for each caption's background.
        QCOMPARE(caption.pixelColor(0, 0), QColor(Qt::white));
        QCOMPARE(caption.pixelColor(caption.width() - 1, caption.height() - 1), QColor(Qt::white));
    }
}

void TestTableWindow::longDrawingShowsBusyCursor()
{
    // Notes whether the busy cursor shows while the cells are drawn.
    class CursorCanvas : public TCanvas {
    public:
        bool busy = false;

    protected:
        int drawText(int, int, const QString &) override
        {
            const QCursor *cursor = QGuiApplication::overrideCursor();
            busy = busy || (cursor && cursor->shape() == Qt::WaitCursor);
            return 0;
        }
        void drawRectangle(int, int, int, int) override {}
        void drawLine(QPoint, QPoint) override {}
        void drawStretched(const QRect &, const QImage &) override {}
    };

    CursorCanvas small;
    // The default range draws without the busy cursor, the large range with it. Afterwards no
    // override cursor may remain.
    m_windows->form2->DrawTable(small, 1920, 1035, DefaultRange, ScreenColours);
    QVERIFY(!small.busy);
    CursorCanvas large; // 1001 x 101 cells, all beyond the HU's weight bounds
    m_windows->form2->DrawTable(large, 1920, 1035, TableRange{120, 1120, 2.5L, 12.5L}, ScreenColours);
    QVERIFY(large.busy);
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestTableWindow::sizesToWorkArea()
{
    TForm2 &form = *m_windows->form2;
    // A 1024×738 work area gives a frame at the origin, 1024×733. The bottom controls stand at y
    // 663 and the captions 5 lower, at 668.
    form.SizeToWorkArea(QRect(0, 0, 1024, 738));
    QCOMPARE(form.frameGeometry().topLeft(), QPoint(0, 0));
    QCOMPARE(form.frameGeometry().size(), QSize(1024, 733));
    for (const char *name : {"BT_Exit", "Bt_print", "bt_aktualisieren"})
        QCOMPARE(button(name)->y(), 663);
    for (const char *name : {"Ed_weight_von", "ed_weight_bis", "Ed_albumen_height_von", "Ed_albumen_height_bis"})
        QCOMPARE(field(name)->y(), 663);
    for (const char *name : {"Label3", "Label4", "Label5", "Label8"})
        QCOMPARE(form.findChild<QLabel *>(name)->y(), 668);
}

void TestTableWindow::controlsInTabOrderWithAccessibleNames()
{
    openTable();
    // Focus starts on BT_Exit. Tab then goes to print, then alternates weight and height fields:
    // both "von" fields before both "bis" fields, then Aktualisieren.
    QCOMPARE(QApplication::focusWidget(), button("BT_Exit"));
    const QList<QWidget *> order{button("BT_Exit"), button("Bt_print"), field("Ed_weight_von"),
                                 field("Ed_albumen_height_von"), field("ed_weight_bis"),
                                 field("Ed_albumen_height_bis"), button("bt_aktualisieren")};
    // Each Tab goes from the current focus widget, so a break in the chain fails at the first
    // wrong step.
    for (qsizetype i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), order[i]);
    }
    QCOMPARE(field("Ed_weight_von")->accessibleName(), QStringLiteral("Gewicht von"));
    QCOMPARE(field("ed_weight_bis")->accessibleName(), QStringLiteral("Gewicht bis"));
    QCOMPARE(field("Ed_albumen_height_von")->accessibleName(), QStringLiteral("Eiklarhöhe von"));
    QCOMPARE(field("Ed_albumen_height_bis")->accessibleName(), QStringLiteral("Eiklarhöhe bis"));
}

HAUGH_TEST_MAIN(TestTableWindow)
#include "tst_tablewindow.moc"
