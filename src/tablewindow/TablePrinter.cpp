/*
 * Prints the table page. print refuses a second job or a missing default printer, runs the dialog
 * on the lazily made printer, turns it to landscape and takes the range, then printPage lays out
 * and paints one page through the shared canvas. m_printing blocks a new job until the scope guard
 * clears it, even when painting throws.
 */
#include "TablePrinter.h"

#include "BusyCursor.h"
#include "HaughError.h"

#include <QPainter>
#include <QPrinter>
#include <QScopeGuard>

TablePrinter::TablePrinter() = default;
TablePrinter::~TablePrinter() = default;

QPrinter &TablePrinter::printer()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

void TablePrinter::print(QWidget *parent, const std::function<TableRange()> &takeRange,
                         const TablePageLook &look)
{
    if (m_printing)
        throw EHaughError::printerBusy();
    if (m_printSystem.defaultPrinterName().isEmpty())
        throw EHaughError::noDefaultPrinter();
    QPrinter &chosen = printer();
    if (!m_printSystem.runDialog(chosen, parent))
        return;
    if (!chosen.setPageOrientation(QPageLayout::Landscape))
        throw EHaughError::printerCannotTurn();

    // takeRange is called only after the dialog and the turn to landscape succeed, so a cancelled
    // dialog never calls it.
    const TableRange range = takeRange();
    m_printing = true;
    const auto jobEnded = qScopeGuard([this] { m_printing = false; });
    printPage(chosen, m_canvas, range, look);
}

void TablePrinter::printPage(QPrinter &printer, TPainterCanvas &canvas, const TableRange &range,
                             const TablePageLook &look)
{
    const BusyCursor busy;
    const int pageHeight = printer.height();
    const int pageWidth = printer.width();
    // Laying out happens before painter.begin, so anything it throws comes before the printer
    // begins a page.
    const TablePageLayout layout = LayOutTablePage(pageWidth, pageHeight, range);

    QPainter painter;
    if (!painter.begin(&printer))
        throw EHaughError::invalidPrinter();
    {
        // The binding ends inside this block, before painter.end finishes the page.
        const TPainterCanvas::Binding binding(canvas, painter);
        PaintTablePage(canvas, layout, range, PrintColours, look);
    }
    // A failed end or a printer in its Error state both count as an unfinished page.
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        throw EHaughError::pageNotFinished();
}
