#include "Unit2.h"

#include "ui_Unit2.h"

#include "BusyCursor.h"
#include "DesignFonts.h"
#include "ErrorHandler.h"
#include "HaughError.h"
#include "TablePage.h"
#include "WindowStyle.h"
#include "numbers/DecimalText.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>
#include <QScreen>

TForm2 *Form2 = nullptr;

namespace {

void readRangeField(QLineEdit *field, Extended &stored, int decimals)
{
    stored = ReadField(field->text());
    SetFieldText(field, FormatFixed(stored, decimals));
}

} // namespace

TForm2::TForm2(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::TForm2>())
{
    ui->setupUi(this);
    ShowCloseBoxOnly(this);
    // Closing hides the window; only the calculator window ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    ApplyDesignFonts(this);
    ui->Label1->hide();
    ui->Label2->hide();
    ui->Image2->hide();

    // The bottom row paints itself completely, so that the caret blinking or
    // a button's hover never repaints (and so re-reads) the page behind it;
    // it fills in the window's white, on which the captions stand.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    for (QWidget *control : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        control->setAutoFillBackground(true);

    connect(ui->BT_Exit, &QPushButton::clicked, this, Guarded([this] { BT_ExitClick(); }));
    connect(ui->Bt_print, &QPushButton::clicked, this, Guarded([this] { Bt_printClick(); }));
    connect(ui->bt_aktualisieren, &QPushButton::clicked, this,
            Guarded([this] { bt_aktualisierenClick(); }));
    m_fieldFocus.addField(ui->Ed_weight_von, [this] { Ed_weight_vonExit(); });
    m_fieldFocus.addField(ui->ed_weight_bis, [this] { ed_weight_bisExit(); });
    m_fieldFocus.addField(ui->Ed_albumen_height_von);
    m_fieldFocus.addField(ui->Ed_albumen_height_bis);

    FormCreate();
}

TForm2::~TForm2() = default;

void TForm2::FormCreate()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        SizeToWorkArea(screen->availableGeometry());
}

void TForm2::SizeToWorkArea(const QRect &workArea)
{
    const int outerHeight = workArea.height() - 5;
    m_outerSize = QSize(workArea.width(), outerHeight);
    move(workArea.topLeft()); // the outer position
    fitOuterSize();

    // Buttons and fields share a top; the captions stand 5 pixels lower.
    for (QWidget *control : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        control->move(control->x(), outerHeight - (qobject_cast<QLabel *>(control) ? 65 : 70));
}

void TForm2::fitOuterSize()
{
    const QSize frame = frameGeometry().size() - size();
    if (!m_outerSize.isEmpty() && size() + frame != m_outerSize)
        setFixedSize(m_outerSize - frame);
}

void TForm2::showEvent(QShowEvent *event)
{
    // Keep the outer size that FormCreate chose, with the frame known so
    // far; moveEvent mends it once a window manager has framed the window.
    fitOuterSize();
    m_repaintAfterActivation = true;
    QWidget::showEvent(event);
}

void TForm2::moveEvent(QMoveEvent *event)
{
    // A window manager frames the window after it is shown and then moves
    // it into the frame: only now is the frame's size known.
    fitOuterSize();
    QWidget::moveEvent(event);
}

void TForm2::resizeEvent(QResizeEvent *event)
{
    fitPageToWindow();
    QWidget::resizeEvent(event);
}

void TForm2::fitPageToWindow()
{
    // The page has the screen's own pixels, so that it stays sharp on a
    // scaled screen; it is drawn in the window's coordinates all the same.
    const qreal ratio = devicePixelRatioF();
    if (m_page.deviceIndependentSize() != QSizeF(size()) || m_page.devicePixelRatio() != ratio) {
        m_page = QImage(size() * ratio, QImage::Format_RGB32);
        m_page.setDevicePixelRatio(ratio);
        m_page.fill(Qt::white);
    }
}

QSize TForm2::pageSize() const
{
    return frameGeometry().size();
}

TablePageLook TForm2::pageLook() const
{
    return TablePageLook{ui->Label1->font().family(), ui->Label2->font().family(),
                         ui->Image2->pixmap().toImage()};
}

void TForm2::showOverOthers()
{
    show();
    raise();
    activateWindow();
}

void TForm2::ReadRanges()
{
    readRangeField(ui->Ed_weight_von, m_storedRange.WeightFrom, 0);
    readRangeField(ui->ed_weight_bis, m_storedRange.WeightTo, 0);
    readRangeField(ui->Ed_albumen_height_von, m_storedRange.HeightFrom, 2);
    readRangeField(ui->Ed_albumen_height_bis, m_storedRange.HeightTo, 1);
}

void TForm2::readRangesReportingOnce()
{
    try {
        ReadRanges();
        m_reportedFieldTexts.clear();
    } catch (const EHaughError &failure) {
        // Shown once per offending text, after the drawing, so that the
        // repaint behind the message box does not raise it again.
        const QStringList texts{ui->Ed_weight_von->text(), ui->ed_weight_bis->text(),
                                ui->Ed_albumen_height_von->text(), ui->Ed_albumen_height_bis->text()};
        if (texts != m_reportedFieldTexts) {
            m_reportedFieldTexts = texts;
            QMetaObject::invokeMethod(
                this, [message = failure.message()] { HandleException(message); }, Qt::QueuedConnection);
        }
    }
}

void TForm2::DrawTable(TCanvas &Canvas, int PageWidth, int PageHeight, const TableRange &Range,
                       const TableColours &Colours, RangeFailures failures)
{
    if (failures == RangeFailures::ReportOnce)
        readRangesReportingOnce();
    else
        ReadRanges();
    const TablePageLayout layout = LayOutTablePage(PageWidth, PageHeight, Range);
    const BusyCursor busy(layout.CellCount() >= LongDrawingCells);
    PaintTablePage(Canvas, layout, Range, Colours, pageLook());
}

template <typename Draw>
void TForm2::drawOnPage(const QRegion &clip, Draw draw)
{
    fitPageToWindow();
    QPainter painter(&m_page);
    if (!clip.isEmpty())
        painter.setClipRegion(clip);
    const TPainterCanvas::Binding binding(m_canvas, painter);
    draw();
}

void TForm2::presentPage()
{
    m_presenting = true;
    repaint();
    m_presenting = false;
}

void TForm2::paintEvent(QPaintEvent *event)
{
    if (!m_presenting)
        Guarded([this, event] { FormPaint(event->region()); })();
    QPainter painter(this);
    const QRect area = event->rect();
    const qreal ratio = m_page.devicePixelRatio();
    painter.drawImage(QRectF(area), m_page,
                      QRectF(area.topLeft() * ratio, QSizeF(area.size()) * ratio));
}

void TForm2::FormPaint(const QRegion &damaged)
{
    const QSize outer = pageSize();
    drawOnPage(damaged, [&] {
        DrawTable(m_canvas, outer.width(), outer.height(), m_shownRange, ScreenColours,
                  RangeFailures::ReportOnce);
    });
}

void TForm2::FormActivate()
{
    const QSize outer = pageSize();
    try {
        drawOnPage({}, [&] {
            DrawTable(m_canvas, outer.width(), outer.height(), m_shownRange, ActivationColours,
                      RangeFailures::ReportOnce);
        });
    } catch (...) {
        presentPage();
        throw;
    }
    presentPage();
    // The window's first display paints the page in the screen colours
    // after its activation drawing.
    if (m_repaintAfterActivation) {
        m_repaintAfterActivation = false;
        update();
    }
}

void TForm2::Ed_weight_vonExit()
{
    ReadRanges();
}

void TForm2::ed_weight_bisExit()
{
    ReadRanges();
}

void TForm2::bt_aktualisierenClick()
{
    ReadRanges();
    const QSize outer = pageSize();
    try {
        drawOnPage({}, [&] {
            DrawTable(m_canvas, outer.width(), outer.height(), m_shownRange, ScreenColours,
                      RangeFailures::ReportOnce);
        });
        const TableRange entered = m_storedRange;
        drawOnPage({}, [&] {
            DrawTable(m_canvas, outer.width(), outer.height(), entered, ScreenColours);
        });
        m_shownRange = entered;
    } catch (...) {
        presentPage();
        throw;
    }
    presentPage();
}

void TForm2::BT_ExitClick()
{
    close();
}

void TForm2::Bt_printClick()
{
    TableRange range;
    TablePageLayout layout;
    m_pagePrinter.print(this, PrintedPages{
        [&](QPrinter &printer) {
            // The stored range as the job begins; reading the fields then,
            // as every drawing of the page does, stores what the next print
            // uses.
            range = m_storedRange;
            ReadRanges();
            layout = LayOutTablePageOn(printer, range);
        },
        [&](QPainter &painter, QPrinter &) {
            PaintTablePageWith(painter, m_printCanvas, layout, range, PrintColours, pageLook());
        }});
}
