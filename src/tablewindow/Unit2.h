#pragma once

// The table window: the HU table page over the whole work area, with the
// range fields and buttons along its bottom edge.
//
// The page lives on a persistent image, m_page, drawn through m_canvas (a
// TPainterCanvas that keeps its settings between drawings) and shown by the
// paint event. Activation and "Aktualisieren" draw on the image and show it
// at once; a repaint draws the damaged area first, then shows it. Every
// drawing starts with ReadRanges, which reads, stores and rewrites the four
// range fields. The window shows one range at a time: the default range
// until "Aktualisieren" has drawn another one completely. "Print" draws the
// stored range on the program's one printer, through a canvas of its own.

#include "Extended.h"
#include "Fields.h"
#include "PrintSystem.h"
#include "canvas/TPainterCanvas.h"
#include "table/DrawTable.h"

#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace Ui {
class TForm2;
}
class QLineEdit;
class QPrinter;
class QWindow;

class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(QWidget *parent = nullptr);
    ~TForm2() override;

    void ReadRanges();

    // Reads the range fields, then draws the page. How a failure of the
    // reading travels depends on the caller: handlers the user started
    // report every failure; repaints and activations report it once.
    enum class RangeFailures { Raise, ReportOnce };
    void DrawTable(TCanvas &Canvas, int PageWidth, int PageHeight, const TableRange &Range,
                   const TableColours &Colours, RangeFailures failures = RangeFailures::Raise);

    // Places the window over a work area (outer bounds) and the bottom row
    // of controls along its lower edge.
    void SizeToWorkArea(const QRect &workArea);

    // The range the window shows.
    const TableRange &shownRange() const noexcept { return m_shownRange; }
    const QImage &page() const noexcept { return m_page; }

    // The print system "Print" uses; tests put a stand-in here.
    void setPrintSystem(PrintSystem printSystem) { m_printSystem = std::move(printSystem); }
    // The program's printer, made on first use; it keeps the chosen printer
    // and its settings from one "Print" to the next.
    QPrinter &Printer();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    void FormActivate();
    void FormPaint(const QRegion &damaged);
    void Ed_weight_vonExit();
    void ed_weight_bisExit();
    void bt_aktualisierenClick();
    void BT_ExitClick();
    void Bt_printClick();

    void focusWindowChanged(QWindow *now);
    void readRangesReportingOnce();
    // Draws on the page image through the canvas, limited to `clip` when given.
    template <typename Draw>
    void drawOnPage(const QRegion &clip, Draw draw);
    // Sizes the window so that its outer size, frame included, is m_outerSize.
    void fitOuterSize();
    void fitPageToWindow();
    // Shows the page image at once, without a drawing.
    void presentPage();
    QSize pageSize() const;
    TablePageLook pageLook() const;

    std::unique_ptr<Ui::TForm2> ui;
    FieldFocus m_fieldFocus{this};
    TPainterCanvas m_canvas;
    QImage m_page;
    TableRange m_shownRange = DefaultRange;
    QSize m_outerSize;
    bool m_presenting = false;
    bool m_repaintAfterActivation = false;
    QStringList m_reportedFieldTexts; // field texts whose reading failure was shown
    QPointer<QWindow> m_focusWindowBefore;

    PrintSystem m_printSystem = PrintSystem::platform();
    std::unique_ptr<QPrinter> m_printer;
    TPainterCanvas m_printerCanvas;
    bool m_printing = false;
};

// The table window of the running program, set at start-up.
extern TForm2 *Form2;

// The stored range: what ReadRanges last read from the four fields.
extern Extended WeightFrom;
extern Extended WeightTo;
extern Extended HeightFrom;
extern Extended HeightTo;
