/*
 * Prints or previews a PrintedPages on one printer, made at high resolution on first use and
 * keeping the user's choices between calls. print refuses a second job and, where required, a
 * missing default printer, runs the dialog, turns the page, and then calls check before the
 * painter begins the job and paint inside it.
 */
#include "PagePrinter.h"

#include "BusyCursor.h"
#include "ErrorHandler.h"
#include "HaughError.h"

#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScopeGuard>

PagePrinter::PagePrinter(QPageLayout::Orientation orientation) : m_orientation(orientation) {}
PagePrinter::~PagePrinter() = default;

QPrinter &PagePrinter::printer()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

bool PagePrinter::print(QWidget *parent, const PrintedPages &pages)
{
    if (m_printing)
        throw EHaughError::printerBusy();
    if (m_needsDefault && m_printSystem.defaultPrinterName().isEmpty())
        throw EHaughError::noDefaultPrinter();
    QPrinter &chosen = printer();
    if (!m_printSystem.runDialog(chosen, parent))
        return false;
    if (!chosen.setPageOrientation(m_orientation))
        throw EHaughError::printerCannotTurn();

    m_printing = true;
    // Clears the busy flag on every way out, a throw from check or paint included.
    const auto jobEnded = qScopeGuard([this] { m_printing = false; });
    const BusyCursor busy;
    // A printing system cannot take back a begun page: check first.
    pages.check(chosen);
    QPainter painter;
    if (!painter.begin(&chosen))
        throw EHaughError::invalidPrinter();
    pages.paint(painter, chosen);
    // A job the painter could not end, or a printer left in its error state, counts as a page not
    // taken.
    if (!painter.end() || chosen.printerState() == QPrinter::Error)
        throw EHaughError::pageNotFinished();
    return true;
}

void PagePrinter::preview(QWidget *parent, const PrintedPages &pages)
{
    QPrinter &chosen = printer();
    chosen.setPageOrientation(m_orientation);
    QPrintPreviewDialog dialog(&chosen, parent);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&pages](QPrinter *target) {
                         // Guarded keeps a throw from check or paint out of Qt's preview code and
                         // shows it in the error box instead.
                         Guarded([&pages, target] {
                             pages.check(*target);
                             QPainter painter(target);
                             pages.paint(painter, *target);
                         })();
                     });
    dialog.exec();
}
