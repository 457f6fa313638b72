/*
 * Reads and writes the lab head. Loading prefers a head that a server database keeps and otherwise
 * falls back to the user's settings group "Labor". Saving checks all three texts first, then
 * writes the server database, then always the settings, and throws EHaughError at the first step
 * that fails.
 */
#include "LabSettings.h"

#include "HaughError.h"
#include "SeriesStore.h"

#include <QSettings>

namespace {

LabHead fromSettings()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("Labor"));
    // A key that is missing reads as an empty text, so a user who never saved anything gets an
    // empty head.
    return {settings.value(QStringLiteral("Name")).toString(), settings.value(QStringLiteral("Anschrift")).toString(),
            settings.value(QStringLiteral("Akkreditierung")).toString()};
}

} // namespace

LabHead LoadLabHead(const SeriesStore *store)
{
    if (store && store->isServer()) {
        try {
            const LabHead kept = store->labHead();
            // A head equal to a default LabHead counts as none kept, and the settings are read
            // instead.
            if (!(kept == LabHead{}))
                return kept;
        } catch (const EHaughError &) {
            // A login without the right to read it prints the bench's own.
        }
    }
    return fromSettings();
}

void SaveLabHead(const LabHead &lab, SeriesStore *store)
{
    // All three texts are checked before anything is written, so a single control character leaves
    // both the database and the settings unchanged.
    for (const auto &[field, text] : {std::pair{QStringLiteral("Name des Labors"), lab.name},
                                      std::pair{QStringLiteral("Anschrift des Labors"), lab.address},
                                      std::pair{QStringLiteral("Akkreditierungsnummer"), lab.accreditation}}) {
        if (const std::optional<QChar> control = ControlCharacterIn(text))
            throw EHaughError(QStringLiteral("Die Angaben des Labors werden nicht gespeichert: %1")
                                  .arg(ControlCharacterProblem(field, *control)));
    }
    // The database first: where it refuses, nothing is changed.
    if (store && store->isServer()) {
        // A read-only store is refused by name here, before setLabHead is tried, and the message
        // gives the store's own reason.
        if (store->isReadOnly())
            throw EHaughError(QStringLiteral("Die Angaben des Labors werden nicht gespeichert: die Datenbank auf dem "
                                             "Server ist nur zum Lesen geöffnet (%1)")
                                  .arg(store->readOnlyReason()));
        store->setLabHead(lab);
    }
    QSettings settings;
    settings.beginGroup(QStringLiteral("Labor"));
    settings.setValue(QStringLiteral("Name"), lab.name);
    settings.setValue(QStringLiteral("Anschrift"), lab.address);
    settings.setValue(QStringLiteral("Akkreditierung"), lab.accreditation);
    settings.endGroup();
    // Forces the write now, so that status() reports a file that cannot be written while the
    // caller can still show it. On a server the database already holds the new head by then.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw EHaughError(QStringLiteral("Die Angaben des Labors können nicht gespeichert werden: %1 ist nicht "
                                         "beschreibbar")
                              .arg(settings.fileName()));
}
