/*
 * Shows a failure in an application-modal critical box over the active window; the exception
 * overload takes EHaughError's own message, or else what(), and passes it to the text overload.
 */
#include "ErrorHandler.h"

#include "HaughApplication.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

void HandleException(const QString &message)
{
    try {
        // A widget still grabbing the mouse would keep the clicks away from the box's OK button.
        if (QWidget *grabber = QWidget::mouseGrabber())
            grabber->releaseMouse();
        QMessageBox box(QMessageBox::Critical, HaughApplication::title(), ErrorBoxText(message),
                        QMessageBox::Ok, QApplication::activeWindow());
        box.setWindowModality(Qt::ApplicationModal);
        box.exec();
    } catch (...) {
        // Nothing is left to report a failure of the report itself to.
    }
}

void HandleException(const std::exception &failure)
{
    if (const auto *own = dynamic_cast<const EHaughError *>(&failure))
        HandleException(own->message());
    else
        HandleException(QString::fromLocal8Bit(failure.what()));
}
