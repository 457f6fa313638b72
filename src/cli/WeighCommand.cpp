// --wiegen: one stable reading from the lab balance, printed as the series
// window would store it ("62,75"), for scripts. No display and no window.

#include "Command.h"

#include "Balance.h"
#include "numbers/DecimalText.h"

#include <QCoreApplication>
#include <QTimer>

using namespace std::chrono_literals;

namespace {

// An absent option returns otherwise. A value that is not an integer or not in allowed throws,
// listing the choices: "--datenbits 6" gives "--datenbits 6: möglich sind 7, 8".
int numberArgument(const Arguments &given, const char *name, const QList<int> &allowed, int otherwise)
{
    const std::optional<QString> text = given.value(name);
    if (!text)
        return otherwise;
    bool ok = false;
    const int value = text->toInt(&ok);
    if (!ok || !allowed.contains(value)) {
        QStringList names;
        for (const int known : allowed)
            names << QString::number(known);
        throw WrongUsage{QStringLiteral("%1 %2: möglich sind %3").arg(QLatin1String(name), *text,
                                                                          names.join(QStringLiteral(", ")))};
    }
    return value;
}

// Exactly one operand, the port, and a known --protokoll are required. Every other setting falls
// back to BalanceSettings' own defaults.
BalanceSettings settingsGiven(const Arguments &given)
{
    if (given.operands().size() != 1)
        throw WrongUsage{QStringLiteral("--wiegen braucht den Anschluss der Waage, z. B. /dev/ttyUSB0")};
    const std::optional<QString> protocolName = given.value("--protokoll");
    if (!protocolName)
        throw WrongUsage{QStringLiteral("--wiegen braucht --protokoll")};
    const std::optional<BalanceProtocol> protocol = BalanceProtocolNamed(*protocolName);
    if (!protocol)
        throw WrongUsage{
            QStringLiteral("Unbekanntes Protokoll: %1 (bekannt: mt-sics, sbi, and, ohaus)").arg(*protocolName)};
    BalanceSettings settings;
    settings.port = given.operands().first();
    settings.protocol = *protocol;
    // The defaults passed in are read from a fresh BalanceSettings, so the line's defaults are
    // defined in that one place.
    settings.baud = numberArgument(given, "--baud", BalanceBaudRates(), settings.baud);
    settings.dataBits = QSerialPort::DataBits(numberArgument(given, "--datenbits", {7, 8}, settings.dataBits));
    // Only 2 selects TwoStop; the allowed default 1 selects OneStop.
    settings.stopBits = numberArgument(given, "--stoppbits", {1, 2}, 1) == 2 ? QSerialPort::TwoStop
                                                                            : QSerialPort::OneStop;
    // Parity is touched only when --paritaet is given, and an unknown name throws instead of
    // keeping the default.
    if (const std::optional<QString> parity = given.value("--paritaet")) {
        const std::optional<QSerialPort::Parity> named = ParityNamed(*parity);
        if (!named)
            throw WrongUsage{
                QStringLiteral("--paritaet %1: möglich sind keine, gerade, ungerade").arg(*parity)};
        settings.parity = *named;
    }
    return settings;
}

} // namespace

// The settings are parsed before QCoreApplication exists, so a wrong call fails without starting
// Qt. argc and argv must outlive the application, because Qt keeps references to them.
int RunWeigh(const Arguments &given, char *program)
{
    const BalanceSettings settings = settingsGiven(given);
    int argc = 1;
    char *argv[] = {program, nullptr};
    QCoreApplication application(argc, argv);
    Balance balance;
    balance.setAnswerLimit(3s);
    balance.setReconnecting(false);
    QString status;
    // Keeps the last status message, so a connection that fails in use() can be reported with its
    // reason.
    QObject::connect(&balance, &Balance::status, &balance, [&status](const QString &message) { status = message; });
    balance.use(settings);
    if (!balance.isConnected()) {
        Tell(status + u'\n');
        return 1;
    }
    // The answer is written once the loop has ended, so that a failed write
    // is reported like any other.
    std::optional<QString> weight;
    QString problem;
    // Only readings flagged as asked set the weight and end the loop; any other reading is passed
    // over.
    QObject::connect(&balance, &Balance::weighed, &application, [&](const BalanceReading &reading, bool asked) {
        if (!asked)
            return;
        weight = StoredWeight(reading, DecimalChar().front());
        application.quit();
    });
    // A refusal ends the loop only when the balance is no longer weighing; otherwise the loop
    // keeps waiting.
    QObject::connect(&balance, &Balance::refused, &application, [&](const QString &refusal) {
        if (!balance.isWeighing()) {
            problem = refusal;
            application.quit();
        }
    });
    // Posted with delay 0 so that weigh() runs once exec() has started, letting its signals be
    // handled inside the loop.
    QTimer::singleShot(0, &balance, &Balance::weigh);
    application.exec();
    // No weight means the loop ended without an asked reading, and the recorded problem goes to
    // stderr with exit code 1.
    if (!weight) {
        Tell(problem + u'\n');
        return 1;
    }
    WriteOut(*weight + u'\n');
    return 0;
}
