#include "WeighingControl.h"

#include "Balance.h"
#include "BalanceDialog.h"
#include "PaneFields.h"
#include "numbers/DecimalText.h"

#include <QLabel>
#include <QLineEdit>
#include <QSettings>

WeighingControl::WeighingControl(QWidget *window, QLineEdit *weight, QLabel *link,
                                 std::function<qint64()> shownSeries)
    : QObject(window), m_window(window), m_weight(weight), m_link(link), m_shownSeries(std::move(shownSeries)),
      m_balance(new Balance(this))
{
    // The dialog's tests tell their answers in the dialog; the status line
    // keeps none of them ("Waage nicht ruhig" after a good test).
    connect(m_balance, &Balance::status, this, [this](const QString &message) {
        if (!m_choosing)
            emit status(message);
    });
    connect(m_balance, &Balance::refused, this, [this](const QString &problem) {
        if (!m_balance->isWeighing())
            m_asking.reset();
        if (!m_choosing)
            emit status(problem);
    });
    connect(m_balance, &Balance::connectedChanged, this, &WeighingControl::showLink);
    connect(m_balance, &Balance::weighed, this, &WeighingControl::take);
    // Whoever moves on from the weight no longer waits for the balance.
    connect(m_weight, &QLineEdit::textEdited, this, [this] { stop(); });
}

void WeighingControl::start()
{
    QSettings settings;
    m_balance->use(BalanceSettings::load(settings));
    showLink();
}

void WeighingControl::choose()
{
    stop();
    const BalanceSettings before = m_balance->settings();
    // The dialog tests with the window's own connection, so that the port
    // is never let go for another program to take meanwhile.
    BalanceDialog dialog(*m_balance, m_window);
    m_choosing = true;
    const bool chosen = dialog.exec() == QDialog::Accepted;
    m_choosing = false;
    const BalanceSettings after = chosen ? dialog.settings() : before;
    if (!(m_balance->settings() == after))
        m_balance->use(after);
    showLink();
    // What the dialog's tests told may be of another port.
    emit status(after.port.isEmpty() ? QStringLiteral("Keine Waage eingestellt") : m_balance->linkStatus());
    if (chosen) {
        QSettings settings;
        after.save(settings);
    }
}

void WeighingControl::weigh()
{
    if (!m_weight->isEnabled())
        return;
    m_weight->setFocus();
    m_asking = Asking{m_shownSeries(), m_weight->text()};
    emit status(QStringLiteral("Wiegen …"));
    m_balance->weigh();
}

void WeighingControl::stop()
{
    if (!m_asking)
        return;
    m_asking.reset();
    m_balance->cancel();
    emit status(QStringLiteral("Wiegen abgebrochen"));
}

void WeighingControl::take(const BalanceReading &reading, bool asked)
{
    // Taken only where the weight is being typed, in the active window. Asked
    // for, it is the answer to this window's F2 for the series and weight
    // still shown; unasked (print key, auto-print), it fills an empty or
    // wholly selected weight, never one being typed.
    const bool typing = m_weight->isEnabled() && m_window->isActiveWindow() && m_window->focusWidget() == m_weight;
    bool taken = false;
    if (asked) {
        if (!m_asking)
            return; // the balance's dialog asked
        const Asking asking = *std::exchange(m_asking, std::nullopt);
        taken = typing && asking.series == m_shownSeries() && asking.weight == m_weight->text();
    } else {
        taken = typing && (m_weight->text().isEmpty() || m_weight->selectedText() == m_weight->text());
    }
    if (!taken)
        return;
    m_weight->setText(StoredWeight(reading, DecimalChar().front()));
    UnmarkField(m_weight);
    // As if typed and Enter pressed.
    emit m_weight->returnPressed();
    emit status(QStringLiteral("Gewicht von der Waage: %1 g").arg(m_weight->text()));
}

void WeighingControl::showLink()
{
    const BalanceSettings &settings = m_balance->settings();
    m_link->setVisible(!settings.port.isEmpty());
    m_link->setText(m_balance->isConnected() ? QStringLiteral("Waage: %1").arg(settings.port)
                                             : QStringLiteral("Waage getrennt"));
    m_link->setToolTip(QStringLiteral("%1 an %2, %3 Baud").arg(BalanceProtocolTitle(settings.protocol), settings.port,
                                                               QString::number(settings.baud)));
    m_link->setAccessibleDescription(m_link->text());
}
