#pragma once

// How the balance is reached: its port, the line's settings and its
// protocol. The window keeps them in QSettings; the command line takes them
// as options.

#include "balance/BalanceReading.h"

#include <QSerialPort>
#include <QString>

class QSettings;

struct BalanceSettings {
    QString port; // "/dev/ttyUSB0"; empty: no balance
    qint32 baud = 9600;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    BalanceProtocol protocol = BalanceProtocol::MtSics;

    // From the group "Waage"; each value that is missing or unreadable
    // stays as above.
    static BalanceSettings load(QSettings &settings);
    // Throws EHaughError when they cannot be written.
    void save(QSettings &settings) const;

    bool operator==(const BalanceSettings &) const = default;
};

// The parity as the settings and the command line name it: "keine",
// "gerade", "ungerade"; nothing for another name.
std::optional<QSerialPort::Parity> ParityNamed(const QString &name);
QString ParityName(QSerialPort::Parity parity);

// The baud rates balances offer.
QList<qint32> BalanceBaudRates();
