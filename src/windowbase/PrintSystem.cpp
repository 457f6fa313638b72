/*
 * Builds the platform's PrintSystem: the default printer name from QPrinterInfo, and a modal print
 * dialog with printing to file, selection, page range and current page turned off.
 */
#include "PrintSystem.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

PrintSystem PrintSystem::platform()
{
    return PrintSystem{
        [] { return QPrinterInfo::defaultPrinterName(); },
        [](QPrinter &printer, QWidget *parent) {
            QPrintDialog dialog(&printer, parent);
            dialog.setObjectName(QStringLiteral("PrintDialog1"));
            dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
            dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
            dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
            dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
            // Only an accepted dialog counts as confirmed.
            return dialog.exec() == QDialog::Accepted;
        },
    };
}
