/*
 * Makes each EHaughError with its fixed German message, and gives the text a failure is shown
 * with. Every named failure goes through the one constructor, which also keeps a UTF-8 copy for
 * what().
 */
#include "HaughError.h"

#include <utility>

EHaughError::EHaughError(QString message)
    : m_message(std::move(message)), m_utf8(m_message.toUtf8())
{
}

EHaughError EHaughError::invalidOperation()
{
    return EHaughError(QStringLiteral("Ungültige Gleitkommaoperation"));
}

EHaughError EHaughError::overflow()
{
    return EHaughError(QStringLiteral("Gleitkommaüberlauf"));
}

EHaughError EHaughError::divByZero()
{
    return EHaughError(QStringLiteral("Division durch Null"));
}

EHaughError EHaughError::tableTooLarge()
{
    return EHaughError(QStringLiteral("Tabellenbereich zu groß"));
}

EHaughError EHaughError::unknown()
{
    return EHaughError(QStringLiteral("Unbekannter Fehler"));
}

EHaughError EHaughError::printerBusy()
{
    return EHaughError(QStringLiteral("Druckvorgang läuft"));
}

EHaughError EHaughError::noDefaultPrinter()
{
    return EHaughError(QStringLiteral("Zur Zeit ist kein Standard-Drucker gewählt"));
}

EHaughError EHaughError::printerCannotTurn()
{
    return EHaughError(QStringLiteral("Operation auf ausgewähltem Drucker nicht verfügbar"));
}

EHaughError EHaughError::invalidPrinter()
{
    return EHaughError(QStringLiteral("Ausgewählter Drucker ist ungültig"));
}

EHaughError EHaughError::pageNotFinished()
{
    return EHaughError(QStringLiteral("Die Seite konnte nicht fertig gezeichnet werden"));
}

EHaughError EHaughError::cannotRead(const QString &path, const QString &reason)
{
    // arg(path, reason) fills both places in one pass, so a path that holds "%2" is not filled
    // again.
    return EHaughError(QStringLiteral("Datei kann nicht gelesen werden: %1 (%2)").arg(path, reason));
}

EHaughError EHaughError::cannotWrite(const QString &path, const QString &reason)
{
    return EHaughError(QStringLiteral("Datei kann nicht geschrieben werden: %1 (%2)").arg(path, reason));
}

QString ErrorBoxText(const QString &message)
{
    // Compares code values: "Division durch Null" ends in 'l', which comes after '.', and gets
    // one. A message ending in ")" or "." gets none, and an empty one stays empty.
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}
