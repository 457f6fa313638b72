#include "Balance.h"

#include "PortHolder.h"
#include "output/SystemReason.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <utility>

#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// A line already under way when the port opened arrives within this time
// of it, even at 1200 baud; a line starting later is whole.
constexpr auto kLineTime = 250ms;
// Between requests while the balance settles: often enough to take the
// weight as it settles, seldom enough not to flood a slow balance.
constexpr auto kAskAgain = 200ms;
// Before the request that confirms a stable answer.
constexpr auto kConfirm = 50ms;
// Requests answered by unreadable lines alone, in a row, that mean the
// line is set up wrongly.
constexpr int kUnreadableInARow = 3;
// A line this soon after a request given up is its answer, not the print key.
constexpr auto kLateAnswer = 5s;

} // namespace

Balance::Balance(QObject *parent)
    : QObject(parent)
{
    m_reopen.setInterval(1s);
    connect(&m_reopen, &QTimer::timeout, this, &Balance::open);
    m_answer.setSingleShot(true);
    connect(&m_answer, &QTimer::timeout, this, [this] {
        refuse(QStringLiteral("Waage antwortet nicht (%1 s ohne Antwort an %2)")
                   .arg(QString::number(double(m_answerLimit.count()) / 1000.0), m_settings.port));
    });
    m_again.setSingleShot(true);
    connect(&m_again, &QTimer::timeout, this, &Balance::askAgain);
    connect(&m_port, &QSerialPort::readyRead, this, &Balance::read);
    connect(&m_port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        // A pulled cable shows as a read that fails; the port then stays
        // useless until it is opened again.
        if (m_port.isOpen() && (error == QSerialPort::ResourceError || error == QSerialPort::ReadError ||
                                error == QSerialPort::WriteError || error == QSerialPort::UnknownError))
            lose(portProblem());
    });
}

void Balance::use(const BalanceSettings &settings)
{
    if (m_weighing)
        refuse(QStringLiteral("Waage neu eingestellt"));
    const bool wasConnected = m_port.isOpen();
    m_reopen.stop();
    m_port.close();
    m_settings = settings;
    m_told.clear();
    m_lost = false;
    if (wasConnected)
        emit connectedChanged(false);
    if (!m_settings.port.isEmpty())
        open();
}

void Balance::open()
{
    m_port.setPortName(m_settings.port);
    errno = 0;
    if (!m_port.open(QIODevice::ReadWrite)) {
        const int systemError = errno;
        // After a loss, "wird wieder verbunden" says it all until it is back.
        if (!m_lost)
            tell(QStringLiteral("Waage an %1 nicht verbunden: %2%3")
                     .arg(m_settings.port, portProblem(systemError), retrying()));
        if (m_reconnecting)
            m_reopen.start();
        return;
    }
    if (!m_port.setBaudRate(m_settings.baud) || !m_port.setDataBits(m_settings.dataBits) ||
        !m_port.setParity(m_settings.parity) || !m_port.setStopBits(m_settings.stopBits) ||
        !m_port.setFlowControl(QSerialPort::NoFlowControl)) {
        const QString problem = portProblem();
        m_port.close();
        tell(QStringLiteral("Waage an %1 nicht verbunden: Einstellungen nicht übernommen (%2)%3")
                 .arg(m_settings.port, problem, retrying()));
        if (m_reconnecting)
            m_reopen.start();
        return;
    }
    m_reopen.stop();
    m_lost = false;
    m_port.clear(QSerialPort::Input);
    m_lines.clear();
    m_fresh = true;
    m_sinceOpen.start();
    tell(QStringLiteral("Waage verbunden: %1 (%2)").arg(m_settings.port, BalanceProtocolTitle(m_settings.protocol)));
    emit connectedChanged(true);
}

void Balance::lose(const QString &reason)
{
    m_port.close();
    m_lines.clear();
    m_lost = true;
    if (m_reconnecting)
        m_reopen.start();
    const bool weighing = std::exchange(m_weighing, false);
    m_answer.stop();
    m_again.stop();
    tell(QStringLiteral("Waage getrennt (%1): %2%3")
             .arg(m_settings.port, reason,
                  m_reconnecting ? QStringLiteral(" – wird wieder verbunden, sobald sie da ist") : QString()));
    emit connectedChanged(false);
    // Last: whoever hears it may set another port.
    if (weighing)
        emit refused(QStringLiteral("Waage getrennt (%1): %2").arg(m_settings.port, reason));
}

void Balance::weigh()
{
    if (m_settings.port.isEmpty()) {
        emit refused(QStringLiteral("Keine Waage eingestellt (Extras › Waage…)"));
        return;
    }
    if (!m_port.isOpen()) {
        emit refused(QStringLiteral("Waage an %1 nicht verbunden").arg(m_settings.port));
        return;
    }
    m_weighing = true;
    m_candidate.clear();
    m_unreadable = 0;
    m_sinceWeighing.start();
    ask();
}

void Balance::cancel()
{
    m_weighing = false;
    m_answer.stop();
    m_again.stop();
}

void Balance::ask()
{
    if (!m_weighing || !m_port.isOpen())
        return;
    // The lines read so far are not the answer. A line under way is not cut,
    // which would leave its tail to be read as a line of its own: its rest
    // is skipped up to its end.
    ++m_requests;
    m_fresh = false;
    if (m_lines.isPartway())
        m_lines.skipPartial();
    const QByteArray request = BalanceRequest(m_settings.protocol);
    if (m_port.write(request) != request.size()) {
        lose(portProblem());
        return;
    }
    m_unanswered = true;
    m_sinceRequest.start();
    m_answer.start(m_answerLimit);
}

void Balance::read()
{
    const QByteArray bytes = m_port.readAll();
    if (m_fresh) {
        m_fresh = false;
        if (std::chrono::milliseconds(m_sinceOpen.elapsed()) < kLineTime)
            m_lines.skipPartial();
    }
    const quint64 requests = m_requests;
    for (const QByteArray &line : m_lines.take(bytes)) {
        // Blank lines stand between the lines of a printout.
        if (std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\r'; }))
            continue;
        take(ParseBalanceLine(m_settings.protocol, line));
        // The lines after it came before the request just sent.
        if (!m_port.isOpen() || m_requests != requests)
            return;
    }
}

void Balance::take(const BalanceReading &reading)
{
    using Kind = BalanceReading::Kind;
    const QString problem = BalanceProblem(reading);
    const bool answersAnEarlierRequest =
        std::exchange(m_unanswered, false) && std::chrono::milliseconds(m_sinceRequest.elapsed()) < kLateAnswer;
    if (!m_weighing) {
        // Unasked: the print key or auto-print. The answer to a request
        // given up, settling lines, an empty pan and noise fill nothing and
        // tell nothing.
        if (answersAnEarlierRequest)
            return;
        if (problem.isEmpty())
            emit weighed(reading, false);
        else if (reading.kind != Kind::Stable && reading.kind != Kind::Unstable && reading.kind != Kind::Busy &&
                 reading.kind != Kind::Unreadable)
            emit refused(problem);
        return;
    }
    if (reading.kind == Kind::Unreadable) {
        // Noise, or a line of a printout around the weight: asked again
        // unless the weight follows soon.
        if (!m_again.isActive()) {
            m_againAfterUnreadable = true;
            m_again.start(kAskAgain);
        }
        return;
    }
    m_again.stop();
    m_againAfterUnreadable = false;
    m_answer.stop();
    m_unreadable = 0;
    if (problem.isEmpty()) {
        // Taken when two answers in a row agree: a line's tail, or a late
        // answer to an earlier request, is never the weight alone.
        if (reading.digits == m_candidate) {
            m_weighing = false;
            emit weighed(reading, true);
        } else {
            m_candidate = reading.digits;
            askAgainLater(QString(), kConfirm);
        }
        return;
    }
    m_candidate.clear();
    if (reading.kind == Kind::Unstable || reading.kind == Kind::Busy)
        askAgainLater(problem, kAskAgain);
    else
        refuse(problem);
}

void Balance::askAgain()
{
    if (std::exchange(m_againAfterUnreadable, false) && ++m_unreadable >= kUnreadableInARow) {
        // Line after line that cannot be read: the line's settings do not
        // match the balance's.
        refuse(QStringLiteral("Zeilen der Waage nicht lesbar – Baudrate, Datenbits, Parität und Protokoll prüfen"));
        return;
    }
    ask();
}

void Balance::askAgainLater(const QString &why, std::chrono::milliseconds pause)
{
    if (std::chrono::milliseconds(m_sinceWeighing.elapsed()) >= m_settleLimit) {
        refuse(QStringLiteral("%1 – nach %2 s kein ruhiger Wert")
                   .arg(why.isEmpty() ? QStringLiteral("Waage nicht ruhig") : why,
                        QString::number(double(m_settleLimit.count()) / 1000.0)));
        return;
    }
    if (!why.isEmpty())
        emit status(why);
    m_again.start(pause);
}

void Balance::refuse(const QString &problem)
{
    m_weighing = false;
    m_answer.stop();
    m_again.stop();
    emit refused(problem);
}

QString Balance::retrying() const
{
    return m_reconnecting ? QStringLiteral(" – neuer Versuch jede Sekunde") : QString();
}

void Balance::tell(const QString &message)
{
    if (message == m_told)
        return;
    m_told = message;
    emit status(message);
}

QString Balance::refusedPort(int systemError) const
{
    // Qt says "permission" both for a port another program holds, by a lock
    // file or opened exclusively, and for one this user may not open.
    const QString &port = m_settings.port;
    const auto held = [](const PortHolder &holder) {
        return holder.program.isEmpty()
                   ? QStringLiteral("von einem anderen Programm belegt (PID %1)").arg(holder.pid)
                   : QStringLiteral("belegt von %1 (PID %2)").arg(holder.program).arg(holder.pid);
    };
    if (const std::optional<PortHolder> locker = PortLockedBy(port))
        return held(*locker);
    if (systemError == EACCES ||
        (::access(QFile::encodeName(port).constData(), R_OK | W_OK) != 0 && errno == EACCES))
        return QStringLiteral("keine Berechtigung (Gruppe dialout?)");
    if (const std::optional<PortHolder> opener = PortOpenedBy(port))
        return held(*opener);
    if (systemError == EBUSY)
        return QStringLiteral("von einem anderen Programm belegt");
    return QStringLiteral("nicht zu öffnen (%1)").arg(m_port.errorString());
}

QString Balance::portProblem(int systemError) const
{
    switch (m_port.error()) {
    case QSerialPort::DeviceNotFoundError:
        return QStringLiteral("Anschluss nicht vorhanden");
    case QSerialPort::PermissionError:
        return refusedPort(systemError);
    case QSerialPort::OpenError:
        return QStringLiteral("schon geöffnet");
    case QSerialPort::ResourceError:
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
        return QStringLiteral("Verbindung unterbrochen");
    case QSerialPort::UnsupportedOperationError:
        return QStringLiteral("Einstellung vom Anschluss nicht unterstützt");
    default:
        return systemError != 0 ? SystemReason(systemError) : QStringLiteral("Fehler des Anschlusses");
    }
}
