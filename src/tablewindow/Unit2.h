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
// until "Aktualisieren" has drawn another one completely. "Print" prints the
// stored range through the window's PagePrinter.

#include "Extended.h"
#include "Fields.h"
#include "PagePrinter.h"
#include "WindowActivation.h"
#include "canvas/TPainterCanvas.h"
#include "table/DrawTable.h"

#include <QImage>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace Ui {
class TForm2;
}
class QLineEdit;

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

    // The range the window shows, and the one ReadRanges last stored.
    const TableRange &shownRange() const noexcept { return m_shownRange; }
    const TableRange &storedRange() const noexcept { return m_storedRange; }
    const QImage &page() const noexcept { return m_page; }

    // What "Print" prints with; tests put a stand-in print system in it.
    PagePrinter &pagePrinter() noexcept { return m_pagePrinter; }

    // The faces and logo the page is drawn with, from the hidden carrier
    // controls of the window's layout.
    TablePageLook pageLook() const;

    // Shows the window over the others and activates it ("Tabelle").
    void showOverOthers();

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

    std::unique_ptr<Ui::TForm2> ui;
    FieldFocus m_fieldFocus{this};
    WindowActivation m_activation{this, [this] { FormActivate(); }};
    TPainterCanvas m_canvas;
    QImage m_page;
    TableRange m_shownRange = DefaultRange;
    TableRange m_storedRange; // what ReadRanges last read from the four fields
    QSize m_outerSize;
    bool m_presenting = false;
    bool m_repaintAfterActivation = false;
    QStringList m_reportedFieldTexts; // field texts whose reading failure was shown
    TPainterCanvas m_printCanvas; // keeps its settings from one print to the next
    PagePrinter m_pagePrinter;
};

// The table window of the running program, set at start-up.
extern TForm2 *Form2;
