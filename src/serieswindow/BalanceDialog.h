#pragma once

// "Waage…": which port the balance is on, the line's settings and its
// protocol, with a button that weighs once to show they fit. It tests with
// the window's own Balance, set to what is chosen; whoever opened the
// dialog sets it back when it is cancelled.

#include "Balance.h"

#include <QDialog>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QPushButton;

class BalanceDialog : public QDialog {
    Q_OBJECT
public:
    explicit BalanceDialog(Balance &balance, QWidget *parent = nullptr);

    BalanceSettings settings() const;

private:
    QDialogButtonBox *layOut(QPushButton *findButton);
    void listenToBalance();
    void findPorts(const QString &chosen);
    void showHint();
    void test();
    void showResult(const QString &text);
    void testEnded(const QString &result);

    QComboBox *m_port = nullptr;
    QComboBox *m_baud = nullptr;
    QComboBox *m_dataBits = nullptr;
    QComboBox *m_parity = nullptr;
    QComboBox *m_stopBits = nullptr;
    QComboBox *m_protocol = nullptr;
    QLabel *m_hint = nullptr;
    QLabel *m_result = nullptr;
    QPushButton *m_test = nullptr;
    Balance &m_balance;
    bool m_testing = false;
};
