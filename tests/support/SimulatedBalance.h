#pragma once

// A lab balance at the far end of a pseudo-terminal: what the program opens
// as the balance's port is a link to the terminal's other end, as a udev
// link names a USB balance, and the link goes while the cable is pulled.
// The balance answers each request line with the next reply given, in two
// writes so that every line arrives split, after a delay if one is set; the
// last reply repeats; an empty reply is silence. hangUp() pulls the cable,
// plugIn() puts in a new one under the same link. It runs on a thread of
// its own, so that the program under test may wait in its own loop or be
// another process.

#include "balance/BalanceReading.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

// The lines a balance of each protocol sends for the same cases.
struct BalanceLinesOf {
    QByteArray stable;   // 62.75 g
    QByteArray unstable; // settling
    QByteArray overload;
    QByteArray kilograms;

    static BalanceLinesOf protocol(BalanceProtocol protocol)
    {
        switch (protocol) {
        case BalanceProtocol::MtSics:
            return {"S S     62.75 g\r\n", "S D     62.80 g\r\n", "S +\r\n", "S S   0.06275 kg\r\n"};
        case BalanceProtocol::Sbi:
            return {"+    62.75 g  \r\n", "+    62.80    \r\n", "      High    \r\n", "+  0.06275 kg \r\n"};
        case BalanceProtocol::AndGf:
            return {"ST,+00062.75  g\r\n", "US,+00062.80  g\r\n", "OL,+9999999  g\r\n", "ST,+0.06275 kg\r\n"};
        case BalanceProtocol::Ohaus:
            return {"    62.75 g\r\n", "    62.80 g ?\r\n", "OL\r\n", "   0.0628 kg\r\n"};
        }
        return {};
    }
};

// The command each protocol's balance answers with one weighing, as its
// manual gives it: written here, not taken from the program, so that a
// wrong command makes the balance stay silent.
inline QByteArray WeighCommandOf(BalanceProtocol protocol)
{
    switch (protocol) {
    case BalanceProtocol::MtSics:
        return QByteArrayLiteral("SI"); // send the weight at once, stable or not
    case BalanceProtocol::Sbi:
        return QByteArrayLiteral("\x1bP"); // ESC P: print
    case BalanceProtocol::AndGf:
        return QByteArrayLiteral("Q"); // output the data once
    case BalanceProtocol::Ohaus:
        return QByteArrayLiteral("IP"); // print at once
    }
    return {};
}

class SimulatedBalance {
public:
    // `link`: the path the program is given as the port.
    SimulatedBalance(const QString &link, BalanceProtocol protocol)
        : m_link(link)
        , m_request(WeighCommandOf(protocol))
    {
        plugIn();
    }
    ~SimulatedBalance()
    {
        hangUp();
        QFile::remove(m_link);
    }
    SimulatedBalance(const SimulatedBalance &) = delete;
    SimulatedBalance &operator=(const SimulatedBalance &) = delete;

    const QString &link() const { return m_link; }

    void answer(const QByteArrayList &replies)
    {
        const std::lock_guard lock(m_mutex);
        m_replies = replies;
    }
    // Sent unasked, as the print key or auto-print sends.
    void send(const QByteArray &bytes)
    {
        const std::lock_guard lock(m_mutex);
        writeAll(bytes);
    }
    int requests() const { return m_requests; }
    // How long each answer takes to begin.
    void setDelay(std::chrono::milliseconds delay) { m_delay = delay; }

    void hangUp()
    {
        if (m_master < 0)
            return;
        m_stop = true;
        m_thread.join();
        // The port goes with the cable, as a USB balance's does: a link left
        // behind could lead to a terminal number given out again meanwhile.
        QFile::remove(m_link);
        ::close(m_master);
        ::close(m_slave);
        m_master = m_slave = -1;
    }

    void plugIn()
    {
        if (m_master >= 0)
            return;
        char name[256] = {};
        if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
            qFatal("openpty: %s", strerror(errno));
        termios raw{};
        ::tcgetattr(m_slave, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(m_slave, TCSANOW, &raw);
        // The link changes in one step, as udev's does.
        const QString fresh = m_link + QStringLiteral(".neu");
        QFile::remove(fresh);
        if (!QFile::link(QString::fromLocal8Bit(name), fresh) || ::rename(qPrintable(fresh), qPrintable(m_link)) != 0)
            qFatal("link to %s failed", name);
        m_stop = false;
        m_thread = std::thread([this] { serve(); });
    }

private:
    void serve()
    {
        QByteArray pending;
        while (!m_stop) {
            pollfd watched{m_master, POLLIN, 0};
            if (::poll(&watched, 1, 20) <= 0 || !(watched.revents & POLLIN))
                continue;
            char bytes[256];
            const ssize_t got = ::read(m_master, bytes, sizeof bytes);
            if (got <= 0)
                continue;
            pending.append(bytes, got);
            qsizetype end;
            while ((end = pending.indexOf('\n')) >= 0) {
                const QByteArray line = pending.first(end).trimmed();
                pending.remove(0, end + 1);
                if (line == m_request)
                    reply();
            }
        }
    }

    void reply()
    {
        std::this_thread::sleep_for(m_delay.load());
        const std::lock_guard lock(m_mutex);
        const int index = m_requests++;
        if (m_replies.isEmpty())
            return;
        const QByteArray bytes = m_replies.at(std::min<qsizetype>(index, m_replies.size() - 1));
        const qsizetype half = bytes.size() / 2;
        writeAll(bytes.first(half));
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        writeAll(bytes.sliced(half));
    }

    void writeAll(QByteArrayView bytes)
    {
        while (!bytes.isEmpty() && m_master >= 0) {
            const ssize_t written = ::write(m_master, bytes.data(), size_t(bytes.size()));
            if (written <= 0)
                return;
            bytes = bytes.sliced(written);
        }
    }

    QString m_link;
    QByteArray m_request;
    int m_master = -1;
    int m_slave = -1;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_requests{0};
    std::atomic<std::chrono::milliseconds> m_delay{std::chrono::milliseconds(0)};
    std::mutex m_mutex;
    QByteArrayList m_replies;
};
