#pragma once

// What printing needs from the platform, behind a seam so that a test can
// stand in for the person at the print dialog.

#include <QString>

#include <functional>

class QPrinter;
class QWidget;

struct PrintSystem {
    // The system's default printer; empty when there is none.
    std::function<QString()> defaultPrinterName;
    // Runs the print dialog for the printer, modal over parent; true when
    // the user confirms, with the choices then in the printer.
    std::function<bool(QPrinter &printer, QWidget *parent)> runDialog;

    // The real print system: CUPS through Qt and Qt's print dialog, which
    // offers no page range, no selection and no printing to a file.
    static PrintSystem platform();
};
