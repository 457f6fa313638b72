#pragma once

// The lab balance in the series window: F2 asks it for the weight being
// typed, and its print key or auto-print fills an empty weight. A reading
// is taken only in the active window, into its weight field, for the
// series and weight that were shown when it was asked for. Its link is
// shown beside the status line; what it says goes to the status line.

#include <QObject>

#include <functional>
#include <optional>

class Balance;
struct BalanceReading;
class QLabel;
class QLineEdit;
class QWidget;

class WeighingControl : public QObject {
    Q_OBJECT
public:
    // `shownSeries` tells the series shown now.
    WeighingControl(QWidget *window, QLineEdit *weight, QLabel *link, std::function<qint64()> shownSeries);

    // Opens the balance of the settings; what it says first is told.
    void start();
    // Asks the balance for the weight, into the weight field.
    void weigh();
    // Gives up a weighing asked for: whoever asked has moved on.
    void stop();
    // Extras › Waage…: the dialog, and its settings kept and used.
    void choose();

signals:
    void status(const QString &message);

private:
    void take(const BalanceReading &reading, bool asked);
    void showLink();

    QWidget *m_window;
    bool m_choosing = false; // the balance dialog is open
    QLineEdit *m_weight;
    QLabel *m_link;
    std::function<qint64()> m_shownSeries;
    Balance *m_balance;
    // The weighing this window asked for: the series shown and the weight
    // typed then; its answer is taken only while both are as they were.
    struct Asking {
        qint64 series;
        QString weight;
    };
    std::optional<Asking> m_asking;
};
