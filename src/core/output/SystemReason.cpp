/*
 * Turns an errno number into a German reason for error messages: common numbers get a fixed
 * wording, any other its symbolic name, or the bare number when the C library knows no name.
 */
#include "output/SystemReason.h"

#include <cerrno>
#include <cstring>

QString SystemReason(int error)
{
    // Each case returns at once, so only numbers not listed here leave the switch.
    switch (error) {
    case ENOENT:
        return QStringLiteral("Datei oder Verzeichnis nicht gefunden");
    case EACCES:
        return QStringLiteral("Keine Berechtigung");
    case EPERM:
        return QStringLiteral("Die Operation ist nicht erlaubt");
    case ENOSPC:
        return QStringLiteral("Auf dem Gerät ist kein Speicherplatz mehr verfügbar");
    case EDQUOT:
        return QStringLiteral("Der zugewiesene Plattenplatz (Quota) ist überschritten");
    case EISDIR:
        return QStringLiteral("Ist ein Verzeichnis");
    case ENOTDIR:
        return QStringLiteral("Ist kein Verzeichnis");
    case EROFS:
        return QStringLiteral("Das Dateisystem ist nur lesbar");
    case EEXIST:
        return QStringLiteral("Die Datei existiert bereits");
    case ENOTEMPTY:
        return QStringLiteral("Das Verzeichnis ist nicht leer");
    case ELOOP:
        return QStringLiteral("Zu viele Ebenen aus symbolischen Links");
    case ENAMETOOLONG:
        return QStringLiteral("Der Dateiname ist zu lang");
    case EFBIG:
        return QStringLiteral("Die Datei ist zu groß");
    case EIO:
        return QStringLiteral("Eingabe-/Ausgabefehler");
    case EBUSY:
        return QStringLiteral("Das Gerät oder die Ressource ist belegt");
    case ETXTBSY:
        return QStringLiteral("Das Programm kann nicht ausgeführt oder verändert werden (busy)");
    case EMFILE:
        return QStringLiteral("Zu viele offene Dateien");
    case ENFILE:
        return QStringLiteral("Zu viele offene Dateien im System");
    case ENOMEM:
        return QStringLiteral("Nicht genügend Hauptspeicher verfügbar");
    case EPIPE:
        return QStringLiteral("Datenübergabe unterbrochen (broken pipe)");
    case EXDEV:
        return QStringLiteral("Ungültiger Link über Gerätegrenzen hinweg");
    case ENXIO:
        return QStringLiteral("Kein passendes Gerät bzw. keine passende Adresse gefunden");
    case ENODEV:
        return QStringLiteral("Kein passendes Gerät gefunden");
    case ESTALE:
        return QStringLiteral("Veraltete Dateizugriffsnummer (file handle)");
    case EAGAIN:
        return QStringLiteral("Die Ressource ist zur Zeit nicht verfügbar");
    case EINVAL:
        return QStringLiteral("Das Argument ist ungültig");
    case ENOEXEC:
        return QStringLiteral("Fehler im Format der Programmdatei");
    // EPROTO and every other number not listed falls through to the symbolic name below.
    default:
        break;
    }
    // strerrorname_np, a GNU C library call, gives the symbol itself rather than a translated
    // text, so the fallback never slips into another language; it gives null for a number it does
    // not know, and 9999 then reads "Systemfehler 9999".
    const char *symbol = ::strerrorname_np(error);
    return symbol ? QStringLiteral("Systemfehler %1").arg(QLatin1String(symbol))
                  : QStringLiteral("Systemfehler %1").arg(error);
}
