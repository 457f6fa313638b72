#pragma once

// The program's printer: one per window that prints, keeping the chosen
// printer and its settings from one print to the next.
//
// It runs the print dialog (behind the PrintSystem seam) and the job with
// the busy cursor; what is printed comes from a PrintedPages, which checks
// what it must before the job begins and then paints on the printer. The
// same PrintedPages paints a preview.

#include "PrintSystem.h"

#include <QPageLayout>

#include <functional>
#include <memory>

class QPainter;
class QPrinter;
class QWidget;

struct PrintedPages {
    // Called once the user confirmed, before the job begins, with the
    // printer set up; throws to print nothing.
    std::function<void(QPrinter &printer)> check;
    // Paints every page; starts each page after the first with
    // printer.newPage().
    std::function<void(QPainter &painter, QPrinter &printer)> paint;
};

class PagePrinter {
public:
    explicit PagePrinter(QPageLayout::Orientation orientation = QPageLayout::Landscape);
    ~PagePrinter();

    // Tests put a stand-in for the person at the print dialog here.
    void setPrintSystem(PrintSystem printSystem) { m_printSystem = std::move(printSystem); }

    // Whether printing needs a default printer (the table window's rule);
    // without that rule the dialog offers every printer.
    void setNeedsDefaultPrinter(bool needs) { m_needsDefault = needs; }

    // Made on first use, at the printer's high resolution.
    QPrinter &printer();

    // Runs the print dialog over parent and, when the user confirms, prints
    // the pages in the printer's orientation. Throws EHaughError for every
    // failure: a job already running, no default printer where one is
    // needed, a printer that cannot turn the page or cannot be drawn on, a
    // page it did not take.
    // Returns whether it printed: false when the user cancelled.
    bool print(QWidget *parent, const PrintedPages &pages);

    // Shows the pages in the print preview over parent.
    void preview(QWidget *parent, const PrintedPages &pages);

private:
    QPageLayout::Orientation m_orientation;
    PrintSystem m_printSystem = PrintSystem::platform();
    std::unique_ptr<QPrinter> m_printer;
    bool m_printing = false;
    bool m_needsDefault = true;
};
