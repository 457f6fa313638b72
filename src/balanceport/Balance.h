#pragma once

// The lab balance on its serial line, asked and heard by events only: the
// window never waits for it.
//
// weigh() asks for a reading and asks again while the balance settles,
// until two stable answers in grams agree (weighed) or the reading is
// refused (refused: overload, another unit, an error, an empty pan, no
// answer, not settling, lines that cannot be read). A balance that sends by
// itself, from its print key or by auto-print, gives weighed and refused the
// same way, unasked. A pulled cable, or a port that is not there yet, is
// reported once by status() and tried again each second until it is back. A
// line that cannot be read now and then is dropped.

#include "BalanceSettings.h"
#include "balance/BalanceLines.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSerialPort>
#include <QTimer>

#include <chrono>

class Balance : public QObject {
    Q_OBJECT
public:
    explicit Balance(QObject *parent = nullptr);

    // Closes the port in use and opens the one set; none when its port is
    // empty.
    void use(const BalanceSettings &settings);
    const BalanceSettings &settings() const noexcept { return m_settings; }
    bool isConnected() const { return m_port.isOpen(); }
    // The last status of the line ("Waage verbunden: …", "Waage getrennt …").
    const QString &linkStatus() const noexcept { return m_told; }
    // How long one answer may take.
    void setAnswerLimit(std::chrono::milliseconds limit) { m_answerLimit = limit; }
    // Whether a port that fails is tried again each second (the window) or
    // given up at once (a script's single weighing).
    void setReconnecting(bool reconnecting) { m_reconnecting = reconnecting; }

    // Asks for one stable reading: weighed or refused follows.
    void weigh();
    // Ends a weighing without an answer: whoever asked has moved on.
    void cancel();
    bool isWeighing() const noexcept { return m_weighing; }

signals:
    // A stable reading in grams; `asked` when weigh() asked for it.
    void weighed(const BalanceReading &reading, bool asked);
    // Why a reading is not taken, in German; ends a weighing.
    void refused(const QString &problem);
    // What the line is doing, for a status line: "Waage nicht ruhig",
    // "Waage getrennt …", "Waage verbunden: /dev/ttyUSB0".
    void status(const QString &message);
    void connectedChanged(bool connected);

private:
    void open();
    void lose(const QString &reason);
    void read();
    void take(const BalanceReading &reading);
    void ask();
    void askAgain();
    // Asks again after `pause`, telling `why` unless it is empty, or gives
    // up once the balance has had its time to settle.
    void askAgainLater(const QString &why, std::chrono::milliseconds pause);
    void refuse(const QString &problem);
    void tell(const QString &message);
    // Why the port failed, in German; `systemError` is errno where the
    // failing call was the program's own.
    QString portProblem(int systemError = 0) const;
    // Why the port may not be opened: held by another program (named where
    // the system tells it), or not this user's to open.
    QString refusedPort(int systemError) const;
    QString retrying() const;

    BalanceSettings m_settings;
    QSerialPort m_port;
    BalanceLines m_lines;
    QTimer m_reopen;   // each second while the port cannot be opened
    QTimer m_answer;   // the answer to the last request is late
    QTimer m_again;    // the next request while the balance settles
    QElapsedTimer m_sinceOpen;
    QElapsedTimer m_sinceWeighing;
    QElapsedTimer m_sinceRequest;
    quint64 m_requests = 0; // requests sent
    bool m_unanswered = false; // the last request has had no line yet
    bool m_againAfterUnreadable = false; // m_again runs for an unreadable answer
    bool m_fresh = false; // nothing read since the port opened
    bool m_weighing = false;
    bool m_reconnecting = true;
    QString m_candidate; // a stable answer waiting for the next to agree
    int m_unreadable = 0; // requests answered by unreadable lines alone, in a row
    bool m_lost = false; // since the port failed, until it is open again
    std::chrono::milliseconds m_answerLimit{2000};
    const std::chrono::milliseconds m_settleLimit{10000}; // asked again and again while it settles
    QString m_told; // the link's last status, told once
};
