/*
 * Registers the compiled-in haugh resource once and builds the table page's look with its logo.
 */
#include "PageLook.h"

#include <QString>

static void registerHaughResource()
{
    Q_INIT_RESOURCE(haugh);
}

void RegisterPictures()
{
    // A function-local static runs its initialiser only once.
    static const bool registered = (registerHaughResource(), true);
    (void)registered;
}

TablePageLook DesignPageLook()
{
    RegisterPictures();
    return TablePageLook{QStringLiteral("Times New Roman"), QStringLiteral("Arial Narrow"),
                         QImage(QStringLiteral(":/resources/logo.bmp"))};
}
