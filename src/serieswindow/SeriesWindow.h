#pragma once

// The "Messreihen" window: where a lab records whole series of eggs.
//
// On the left the list of series (SeriesListModel) with a search field; on
// the right the chosen series: its head, its eggs (EggTableModel, editable
// in place), the entry row, the statistics and the charts. Everything goes
// through the window's SeriesDocument, whose undo stack covers recording,
// editing, deleting and importing. The window asks for the calculator and
// the table window by signals; main connects them.

#include "PagePrinter.h"
#include "SeriesDocument.h"

#include <QFileDialog>
#include <QWidget>

#include <functional>
#include <memory>

class EggTableModel;
class SeriesFilterModel;
class QDateEdit;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class SeriesChartView;
class SeriesListModel;

class SeriesWindow : public QWidget {
    Q_OBJECT
public:
    explicit SeriesWindow(std::unique_ptr<SeriesStore> store, QWidget *parent = nullptr);
    ~SeriesWindow() override;

    SeriesDocument &document() noexcept { return *m_document; }
    qint64 currentSeries() const noexcept { return m_series; }
    void showSeries(qint64 series);
    PagePrinter &pagePrinter() noexcept { return m_printer; }

signals:
    void calculatorRequested();
    void tableRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    void newSeries();
    void recordEgg();
    void deleteEgg();
    void storeHead();
    SeriesHead typedHead() const;
    void showHead(const SeriesHead &head);
    void refresh();
    void refreshElsewhere(const QSet<qint64> &series);
    void showStep(qint64 series, qint64 egg, const QString &text);
    void selectEgg(qint64 egg);
    void showHistory(qint64 egg);
    // Marks a field whose text is refused, with the reason in the status line.
    void refuseField(QLineEdit *field, const QString &reason);
    void refreshStatistics();
    void exportSeries();
    void importSeries();
    void printReport();
    void saveReportPdf();
    // A file chosen in the dialog, never the open database; empty: none.
    QString chooseFile(QFileDialog::AcceptMode mode, const QString &title, const QString &suggested,
                       const QString &filter);
    // Asks where, then saves what `bytes` makes of the shown series.
    void saveSeriesFile(const QString &title, const QString &suffix, const QString &filter,
                        const std::function<QByteArray()> &bytes);
    void showStatus(const QString &message);
    static QString nextIdent(const QString &last, int count);
    // The Kennung after the last egg shown; the field given one; the field
    // following the eggs while it holds what was given.
    QString identAfterLastEgg() const;
    void proposeIdent(const QString &ident);
    void followIdent();

    std::unique_ptr<SeriesDocument> m_document;
    SeriesListModel *m_listModel = nullptr;
    SeriesFilterModel *m_filterModel = nullptr;
    EggTableModel *m_eggModel = nullptr;
    qint64 m_series = 0;
    bool m_loadingHead = false;
    // The head as last shown: a change is stored only over this, so that
    // another program's change since is never overwritten unseen.
    SeriesHead m_shownHead;
    QString m_proposedIdent; // the Kennung put in the field, not typed
    QString m_lastRecordFailure; // shown in a box already

    QLineEdit *m_search = nullptr;
    QTableView *m_list = nullptr;
    QLineEdit *m_name = nullptr;
    QDateEdit *m_date = nullptr;
    QLineEdit *m_flock = nullptr;
    QLineEdit *m_age = nullptr;
    QLineEdit *m_examiner = nullptr;
    QLineEdit *m_remark = nullptr;
    QLineEdit *m_limitAA = nullptr;
    QLineEdit *m_limitA = nullptr;
    QTableView *m_eggs = nullptr;
    QLineEdit *m_ident = nullptr;
    QLineEdit *m_weight = nullptr;
    QLineEdit *m_height = nullptr;
    QFormLayout *m_statisticsForm = nullptr;
    QList<QLabel *> m_statisticsValues;
    SeriesChartView *m_chart = nullptr;
    QLabel *m_status = nullptr;
    QList<QWidget *> m_editing; // disabled when the store is read-only
    PagePrinter m_printer{QPageLayout::Portrait};
};
