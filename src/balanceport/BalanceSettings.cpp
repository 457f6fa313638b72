/*
 * Reads and writes the balance's line settings as QSettings keys under "Waage/". load() starts
 * from the struct's defaults and replaces a value only when the stored one reads and is allowed.
 * save() writes all six values, syncs, then reloads them from the file and compares, so a write
 * that did not land throws. Parity is stored by its German name in both directions.
 */
#include "BalanceSettings.h"

#include "HaughError.h"

#include <QSettings>

namespace {

const QString kGroup = QStringLiteral("Waage/");

} // namespace

std::optional<QSerialPort::Parity> ParityNamed(const QString &name)
{
    // Names match exactly and by case: "Gerade" or "none" give nullopt, and load() then keeps
    // NoParity.
    if (name == QLatin1String("keine"))
        return QSerialPort::NoParity;
    if (name == QLatin1String("gerade"))
        return QSerialPort::EvenParity;
    if (name == QLatin1String("ungerade"))
        return QSerialPort::OddParity;
    return std::nullopt;
}

QString ParityName(QSerialPort::Parity parity)
{
    // Any other parity, such as mark or space, is written as "keine"; it then reads back as
    // NoParity, so save()'s check differs and throws.
    switch (parity) {
    case QSerialPort::EvenParity:
        return QStringLiteral("gerade");
    case QSerialPort::OddParity:
        return QStringLiteral("ungerade");
    default:
        return QStringLiteral("keine");
    }
}

QList<qint32> BalanceBaudRates()
{
    return {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
}

BalanceSettings BalanceSettings::load(QSettings &settings)
{
    BalanceSettings loaded;
    loaded.port = settings.value(kGroup + QStringLiteral("anschluss")).toString();
    bool ok = false;
    // A missing key gives an invalid QVariant, so ok is false and the default stays; 4800 is
    // taken, while 300 keeps 9600 because it is not in BalanceBaudRates().
    const int baud = settings.value(kGroup + QStringLiteral("baud")).toInt(&ok);
    if (ok && BalanceBaudRates().contains(baud))
        loaded.baud = baud;
    const int dataBits = settings.value(kGroup + QStringLiteral("datenbits")).toInt(&ok);
    // Only 7 or 8 are taken, so 5 keeps Data8.
    if (ok && (dataBits == 7 || dataBits == 8))
        loaded.dataBits = QSerialPort::DataBits(dataBits);
    if (const auto parity = ParityNamed(settings.value(kGroup + QStringLiteral("paritaet")).toString()))
        loaded.parity = *parity;
    const int stopBits = settings.value(kGroup + QStringLiteral("stoppbits")).toInt(&ok);
    if (ok && (stopBits == 1 || stopBits == 2))
        loaded.stopBits = stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop;
    if (const auto protocol = BalanceProtocolNamed(settings.value(kGroup + QStringLiteral("protokoll")).toString()))
        loaded.protocol = *protocol;
    return loaded;
}

void BalanceSettings::save(QSettings &settings) const
{
    settings.setValue(kGroup + QStringLiteral("anschluss"), port);
    settings.setValue(kGroup + QStringLiteral("baud"), baud);
    settings.setValue(kGroup + QStringLiteral("datenbits"), int(dataBits));
    settings.setValue(kGroup + QStringLiteral("paritaet"), ParityName(parity));
    settings.setValue(kGroup + QStringLiteral("stoppbits"), stopBits == QSerialPort::TwoStop ? 2 : 1);
    settings.setValue(kGroup + QStringLiteral("protokoll"), BalanceProtocolName(protocol));
    settings.sync();
    // Read back from the file itself: without an organization name, Qt
    // reports every sync as failed, written or not.
    QSettings written(settings.fileName(), QSettings::IniFormat);
    // The comparison uses the defaulted operator==, so any value load() would not take back also
    // throws; for example, a baud of 300 reads back as 9600.
    if (load(written) != *this)
        throw EHaughError(QStringLiteral("Einstellungen der Waage nicht gespeichert: %1 ist nicht beschreibbar")
                              .arg(settings.fileName()));
}
