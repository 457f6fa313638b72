#pragma once

// The history of a series, of one of its eggs, or of the whole database:
// every change with what it was, what it became, when and by whom. An egg
// or a series deleted by mistake is found here and put back.

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableView;
class SeriesDocument;

class HistoryDialog : public QDialog {
    Q_OBJECT
public:
    // egg 0: the whole series.
    HistoryDialog(SeriesDocument &document, qint64 series, qint64 egg, QWidget *parent = nullptr);

signals:
    // An egg (0: the whole series) was put back.
    void restored(qint64 series, qint64 egg);

private:
    void reload();
    void restoreSelected();
    void updateRestore();

    SeriesDocument &m_document;
    qint64 m_series;
    qint64 m_egg;
    QTableView *m_view = nullptr;
    QCheckBox *m_everything = nullptr;
    QPushButton *m_restore = nullptr;
    QLabel *m_status = nullptr;
};
