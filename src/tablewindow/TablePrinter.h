#pragma once

// Printing the table page: the program's one printer, with the canvas that
// keeps its settings from one job to the next, the print dialog (behind the
// PrintSystem seam) and the state of the job. The page is the same drawing
// the window shows, in the print colours, on one landscape page.

#include "PrintSystem.h"
#include "canvas/TPainterCanvas.h"
#include "table/DrawTable.h"

#include <functional>
#include <memory>

class QPrinter;
class QWidget;

class TablePrinter {
public:
    TablePrinter();
    ~TablePrinter();

    // Tests put a stand-in for the person at the print dialog here.
    void setPrintSystem(PrintSystem printSystem) { m_printSystem = std::move(printSystem); }

    // The program's printer, made on first use; it keeps the chosen printer
    // and its settings from one print to the next.
    QPrinter &printer();

    // Runs the print dialog over parent and, when the user confirms, prints
    // the range that takeRange gives as the job begins. Throws EHaughError
    // for every failure; a page that cannot be drawn whole prints nothing.
    void print(QWidget *parent, const std::function<TableRange()> &takeRange, const TablePageLook &look);

    // Prints one page of the range on a printer set up for it, through
    // canvas. The page is laid out and its range checked before the job
    // begins, since a printing system cannot take back a begun page.
    static void printPage(QPrinter &printer, TPainterCanvas &canvas, const TableRange &range,
                          const TablePageLook &look);

private:
    PrintSystem m_printSystem = PrintSystem::platform();
    std::unique_ptr<QPrinter> m_printer;
    TPainterCanvas m_canvas;
    bool m_printing = false;
};
