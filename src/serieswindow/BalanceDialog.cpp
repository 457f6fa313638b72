/*
 * Sets a serial balance's port, line settings and protocol, with a test that weighs once. The
 * boxes are made, set from the balance's current settings, laid out, then connected; settings()
 * reads them back into a BalanceSettings. A test applies the chosen settings to the balance only
 * when they differ, sets m_testing and asks for one weighing. The balance's status, weighed and
 * refused signals report on or end the test while m_testing holds. Readings the balance sends
 * unasked are shown at any time, so pressing its print key shows whether the link works.
 */
#include "BalanceDialog.h"

#include "numbers/DecimalText.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QVBoxLayout>

namespace {

QComboBox *choice(QWidget *parent, const QString &name)
{
    // The accessible name gives the box a name of its own, apart from its form label.
    auto *box = new QComboBox(parent);
    box->setAccessibleName(name);
    return box;
}

void choose(QComboBox *box, const QVariant &value)
{
    // A value not listed leaves the box on its current entry. For example, a stored baud rate
    // missing from BalanceBaudRates leaves the first rate shown.
    const int index = box->findData(value);
    if (index >= 0)
        box->setCurrentIndex(index);
}

} // namespace

BalanceDialog::BalanceDialog(Balance &balance, QWidget *parent)
    : QDialog(parent)
    , m_balance(balance)
{
    const BalanceSettings current = balance.settings();
    setWindowTitle(QStringLiteral("Waage"));
    m_port = choice(this, QStringLiteral("Anschluss"));
    // A port not listed is typed: a link of /dev/serial/by-id keeps its
    // name whichever USB socket the balance is plugged into.
    m_port->setEditable(true);
    // Enter takes what is typed; it adds no entry without a port behind it.
    m_port->setInsertPolicy(QComboBox::NoInsert);
    m_port->setMinimumContentsLength(28);
    m_port->setToolTip(QStringLiteral("Der Anschluss der Waage, z. B. /dev/ttyUSB0 oder /dev/serial/by-id/…"));
    auto *findButton = new QPushButton(QStringLiteral("Neu suchen"), this);
    // Not auto-default, so that Enter does not press this button when it has had focus.
    findButton->setAutoDefault(false);
    m_baud = choice(this, QStringLiteral("Baudrate"));
    for (const qint32 baud : BalanceBaudRates())
        m_baud->addItem(QString::number(baud), baud);
    m_dataBits = choice(this, QStringLiteral("Datenbits"));
    // Each entry keeps its enum as an int, which choose() compares and settings() converts back.
    m_dataBits->addItem(QStringLiteral("7"), int(QSerialPort::Data7));
    m_dataBits->addItem(QStringLiteral("8"), int(QSerialPort::Data8));
    m_parity = choice(this, QStringLiteral("Parität"));
    for (const QSerialPort::Parity parity : {QSerialPort::NoParity, QSerialPort::EvenParity, QSerialPort::OddParity})
        m_parity->addItem(ParityName(parity), int(parity));
    m_stopBits = choice(this, QStringLiteral("Stoppbits"));
    m_stopBits->addItem(QStringLiteral("1"), int(QSerialPort::OneStop));
    m_stopBits->addItem(QStringLiteral("2"), int(QSerialPort::TwoStop));
    m_protocol = choice(this, QStringLiteral("Protokoll"));
    for (const BalanceProtocol protocol : BalanceProtocols())
        m_protocol->addItem(BalanceProtocolTitle(protocol), int(protocol));
    m_hint = new QLabel(this);
    m_hint->setWordWrap(true);
    m_test = new QPushButton(QStringLiteral("&Testen"), this);
    m_test->setAutoDefault(false);
    m_test->setToolTip(QStringLiteral("Einmal wiegen mit diesen Einstellungen"));
    m_result = new QLabel(this);
    m_result->setAccessibleName(QStringLiteral("Testergebnis"));
    m_result->setWordWrap(true);
    m_result->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // Ports are listed before a port is chosen, and the protocol is chosen before showHint reads
    // it.
    findPorts(current.port);
    choose(m_baud, current.baud);
    choose(m_dataBits, int(current.dataBits));
    choose(m_parity, int(current.parity));
    choose(m_stopBits, int(current.stopBits));
    choose(m_protocol, int(current.protocol));
    showHint();

    QDialogButtonBox *buttons = layOut(findButton);

    // Rescanning passes the current choice, so a selected or typed port survives the new list.
    connect(findButton, &QPushButton::clicked, this, [this] { findPorts(settings().port); });
    connect(m_protocol, &QComboBox::currentIndexChanged, this, &BalanceDialog::showHint);
    connect(m_test, &QPushButton::clicked, this, &BalanceDialog::test);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    listenToBalance();
}

QDialogButtonBox *BalanceDialog::layOut(QPushButton *findButton)
{
    auto *portRow = new QHBoxLayout;
    portRow->addWidget(m_port, 1);
    portRow->addWidget(findButton);
    auto *form = new QFormLayout;
    // The port row is a layout, so its label is made here with m_port as its buddy, letting the &A
    // shortcut reach the box.
    auto *portLabel = new QLabel(QStringLiteral("&Anschluss"), this);
    portLabel->setBuddy(m_port);
    form->addRow(portLabel, portRow);
    form->addRow(QStringLiteral("&Baudrate"), m_baud);
    form->addRow(QStringLiteral("&Datenbits"), m_dataBits);
    form->addRow(QStringLiteral("&Parität"), m_parity);
    form->addRow(QStringLiteral("&Stoppbits"), m_stopBits);
    form->addRow(QStringLiteral("Pr&otokoll"), m_protocol);
    form->addRow(QString(), m_hint);
    auto *testRow = new QHBoxLayout;
    testRow->addWidget(m_test);
    testRow->addWidget(m_result, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(testRow);
    layout->addStretch(1);
    layout->addWidget(buttons);
    setMinimumWidth(520);
    return buttons;
}

// The tests' answers, and the print key pressed to try it.
void BalanceDialog::listenToBalance()
{
    connect(&m_balance, &Balance::status, this, [this](const QString &message) {
        // Status messages are shown only while a test runs.
        if (m_testing)
            showResult(message);
    });
    connect(&m_balance, &Balance::weighed, this, [this](const BalanceReading &reading, bool asked) {
        const QString weight = StoredWeight(reading, DecimalChar().front());
        // asked tells a reply to weigh() apart from a reading the balance sends by itself. An
        // asked reply outside a test is ignored.
        if (asked && m_testing)
            testEnded(QStringLiteral("Waage antwortet: %1 g").arg(weight));
        else if (!asked)
            showResult(QStringLiteral("Waage sendet: %1 g").arg(weight)); // its print key, pressed to try
    });
    connect(&m_balance, &Balance::refused, this, [this](const QString &problem) {
        // A refusal ends the test only once the balance is no longer weighing.
        if (m_testing && !m_balance.isWeighing())
            testEnded(problem);
    });
}

BalanceSettings BalanceDialog::settings() const
{
    BalanceSettings chosen;
    // Text that matches an entry yields that entry's data: its system location, or an empty port
    // for "(keine Waage)". Any other text is taken as typed, trimmed.
    const int listed = m_port->findText(m_port->currentText());
    chosen.port = listed >= 0 ? m_port->itemData(listed).toString() : m_port->currentText().trimmed();
    chosen.baud = m_baud->currentData().toInt();
    chosen.dataBits = QSerialPort::DataBits(m_dataBits->currentData().toInt());
    chosen.parity = QSerialPort::Parity(m_parity->currentData().toInt());
    chosen.stopBits = QSerialPort::StopBits(m_stopBits->currentData().toInt());
    chosen.protocol = BalanceProtocol(m_protocol->currentData().toInt());
    return chosen;
}

void BalanceDialog::findPorts(const QString &chosen)
{
    m_port->clear();
    // The first entry holds an empty port, which test() refuses.
    m_port->addItem(QStringLiteral("(keine Waage)"), QString());
    for (const QSerialPortInfo &port : QSerialPortInfo::availablePorts()) {
        // simplified() removes the blank left by an empty part; when both parts are empty, only
        // the location is shown.
        const QString about = QStringList{port.manufacturer(), port.description()}.join(u' ').simplified();
        m_port->addItem(about.isEmpty() ? port.systemLocation()
                                        : QStringLiteral("%1 – %2").arg(port.systemLocation(), about),
                        port.systemLocation());
    }
    // A location not in the list, such as a typed by-id link, is kept as edit text.
    const int index = m_port->findData(chosen);
    if (index >= 0)
        m_port->setCurrentIndex(index);
    else
        m_port->setEditText(chosen);
}

void BalanceDialog::showHint()
{
    m_hint->setText(BalanceSetUpHint(BalanceProtocol(m_protocol->currentData().toInt())));
}

void BalanceDialog::test()
{
    const BalanceSettings chosen = settings();
    if (chosen.port.isEmpty()) {
        showResult(QStringLiteral("Kein Anschluss gewählt"));
        return;
    }
    // Stays disabled until testEnded.
    m_test->setEnabled(false);
    showResult(QStringLiteral("Wiegen …"));
    if (!(m_balance.settings() == chosen))
        m_balance.use(chosen); // ends a test still running, as the settings it had are gone
    // From here, the balance's status, weighed and refused signals count toward this test.
    m_testing = true;
    if (!m_balance.isConnected()) {
        // Without a connection no weighing is asked for: the link status ends the test at once.
        testEnded(m_balance.linkStatus());
        return;
    }
    m_balance.weigh();
}

void BalanceDialog::showResult(const QString &text)
{
    m_result->setText(text);
    m_result->setAccessibleDescription(text); // read out, as its name is "Testergebnis"
    // Grows with a long result instead of squeezing the hint.
    const int needed = layout()->totalHeightForWidth(width());
    if (needed > height())
        resize(width(), needed);
}

void BalanceDialog::testEnded(const QString &result)
{
    // Cleared before the result is shown, so later signals no longer end this test.
    m_testing = false;
    showResult(result);
    m_test->setEnabled(true);
}
