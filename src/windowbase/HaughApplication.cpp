#include "HaughApplication.h"

#include "program/ApplicationTitle.h"
#include "PageLook.h"
#include "numbers/DecimalText.h"

#include <QFont>
#include <QIcon>
#include <QLibraryInfo>

HaughApplication::HaughApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    RegisterPictures();
    LoadDecimalChar();

    // The interface is German whatever the user's language, the standard
    // dialogs included; only the decimal separator follows the locale.
    if (m_qtTranslator.load(QStringLiteral("qtbase_de"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(&m_qtTranslator);

    // The layouts are measured in this face; Liberation Sans has its metrics.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));

    setWindowIcon(QIcon(QStringLiteral(":/resources/icon.bmp")));
    // Lets the desktop match the windows to the installed desktop entry.
    setDesktopFileName(QStringLiteral("example.ovalis.Haugh"));
}

QString HaughApplication::title()
{
    return ApplicationTitleFromPath(applicationFilePath());
}

bool HaughApplication::event(QEvent *event)
{
    if (event->type() == QEvent::LocaleChange)
        LoadDecimalChar(); // never fails
    return QApplication::event(event);
}
