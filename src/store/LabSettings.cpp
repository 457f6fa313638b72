#include "LabSettings.h"

#include "HaughError.h"
#include "SeriesStore.h"

#include <QSettings>

namespace {

LabHead fromSettings()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("Labor"));
    return {settings.value(QStringLiteral("Name")).toString(), settings.value(QStringLiteral("Anschrift")).toString(),
            settings.value(QStringLiteral("Akkreditierung")).toString()};
}

} // namespace

LabHead LoadLabHead(const SeriesStore *store)
{
    if (store && store->isServer()) {
        const LabHead kept = store->labHead();
        if (!(kept == LabHead{}))
            return kept;
    }
    return fromSettings();
}

void SaveLabHead(const LabHead &lab, SeriesStore *store)
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("Labor"));
    settings.setValue(QStringLiteral("Name"), lab.name);
    settings.setValue(QStringLiteral("Anschrift"), lab.address);
    settings.setValue(QStringLiteral("Akkreditierung"), lab.accreditation);
    settings.endGroup();
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw EHaughError(QStringLiteral("Die Angaben des Labors können nicht gespeichert werden: %1 ist nicht "
                                         "beschreibbar")
                              .arg(settings.fileName()));
    if (store && store->isServer())
        store->setLabHead(lab);
}
