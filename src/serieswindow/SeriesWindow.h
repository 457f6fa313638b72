#pragma once

// The "Messreihen" window: where a lab records whole series of eggs.
//
// A main window with menus, a tool bar and a status bar. On the left the
// list of series (SeriesListModel, filtered by SeriesFilterModel) with a
// search field; in the middle the chosen series: its head, its eggs
// (EggTableModel, editable in place) and the entry row; on the right its
// statistics over its charts. Everything goes through the window's
// SeriesDocument, whose undo stack covers recording, editing, deleting and
// importing; the Bearbeiten menu shows what the next undo will do.
//
// What is typed in the entry row stays with its series when another one is
// shown. A head typed in an empty window becomes the head of the series the
// first egg makes. The window asks for the calculator and the table window
// by signals; main connects them.

#include "PagePrinter.h"
#include "SeriesDocument.h"

#include <QFileDialog>
#include <QHash>
#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>

class Balance;
struct BalanceReading;
struct ComparedSeries;
class EggTableModel;
class SeriesFilterModel;
class QAction;
class QFormLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QTableView;
class QToolBar;
class QToolButton;
class SeriesChartView;
class SeriesListModel;

class SeriesWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit SeriesWindow(std::unique_ptr<SeriesStore> store, QWidget *parent = nullptr);
    ~SeriesWindow() override;

    SeriesDocument &document() noexcept { return *m_document; }
    qint64 currentSeries() const noexcept { return m_series; }
    void showSeries(qint64 series);
    PagePrinter &pagePrinter() noexcept { return m_printer; }

    // Opens another database in this window; the open one stays when it
    // cannot be opened. Throws EHaughError.
    void openDatabase(const QString &path);
    // The databases opened last, newest first.
    static QStringList recentDatabases();

signals:
    void calculatorRequested();
    void tableRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What is typed in the entry row and not yet recorded.
    struct Entry {
        QString ident;
        QString weight;
        QString height;
        QString proposedIdent;
    };

    void buildLayout();
    void buildActions();
    void attachDocument(std::unique_ptr<SeriesStore> store);
    void rememberDatabase(const QString &path);
    void fillRecentMenu();
    void newSeries();
    qint64 createSeries(SeriesHead head);
    void recordEgg();
    void deleteEggs();
    void deleteSeries();
    void storeHead();
    // The date typed, refused where it cannot be read; true when it can.
    bool acceptDate();
    SeriesHead typedHead() const;
    void showHead(const SeriesHead &head);
    void refresh();
    void refreshElsewhere(const QSet<qint64> &series);
    void showStep(qint64 series, qint64 egg, const QString &text);
    void selectEgg(qint64 egg);
    void showHistory(qint64 egg);
    void selectInList(qint64 series);
    void keepEntry();
    void restoreEntry();
    // Marks a field whose text is refused, with the reason in the status line.
    void refuseField(QLineEdit *field, const QString &reason);
    void markField(QLineEdit *field, const QString &reason);
    void refreshStatistics();
    void exportSeries();
    void importSeries();
    void printReport();
    void previewReport();
    void saveReportPdf();
    QList<ComparedSeries> comparedSeries() const;
    void compareSeries();
    void saveComparisonPdf();
    void showFormula();
    void showAbout();
    void chooseDatabase();
    QList<qint64> selectedSeries() const;
    // A file chosen in the dialog, never the open database; empty: none.
    QString chooseFile(QFileDialog::AcceptMode mode, const QString &title, const QString &suggested,
                       const QString &filter);
    // Asks where, then saves what `bytes` makes of the shown series.
    void saveSeriesFile(const QString &title, const QString &suffix, const QString &filter,
                        const std::function<QByteArray()> &bytes);
    PrintedPages reportPages();
    void showStatus(const QString &message);
    // The Kennung after the eggs shown; the field given one; the field
    // following the eggs while it holds what was given.
    QString identAfterEggs(const QList<EggRecord> &extra = {}) const;
    void proposeIdent(const QString &ident);
    void followIdent();
    void setEditable(bool editable);
    // The balance: its settings, a weighing asked for, a reading taken.
    void setUpBalance();
    void chooseBalance();
    void weigh();
    void stopWeighing();
    void takeWeight(const BalanceReading &reading, bool asked);
    void showBalanceLink();

    std::unique_ptr<SeriesDocument> m_document;
    SeriesListModel *m_listModel = nullptr;
    SeriesFilterModel *m_filterModel = nullptr;
    EggTableModel *m_eggModel = nullptr;
    qint64 m_series = 0;
    bool m_loadingHead = false;
    bool m_mergingHead = false; // the merge's question is open: a focus leaving a field asks nothing again
    // The head as last shown: a change is stored only over this, so that
    // another program's change since is never overwritten unseen.
    SeriesHead m_shownHead;
    QString m_proposedIdent; // the Kennung put in the field, not typed
    QString m_lastRecordFailure; // shown in a box already
    std::optional<EggRecord> m_unsent; // the egg whose storing failed, with its moment
    qint64 m_unsentSeries = 0;
    QHash<qint64, Entry> m_entries; // typed in other series' entry rows

    QSplitter *m_splitter = nullptr;
    QSplitter *m_sideSplitter = nullptr;
    QLineEdit *m_search = nullptr;
    QTableView *m_list = nullptr;
    QLabel *m_filteredOut = nullptr; // says that the search hides the shown series
    bool m_filtering = false;        // the search moves the list's current row, not the user
    QLineEdit *m_name = nullptr;
    QLineEdit *m_date = nullptr;
    QToolButton *m_datePicker = nullptr;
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
    QLabel *m_where = nullptr;
    QLabel *m_balanceLink = nullptr;
    Balance *m_balance = nullptr;
    // The weighing this window asked for: the series shown and the weight
    // typed then; its answer is taken only while both are as they were.
    struct Weighing {
        qint64 series;
        QString weight;
    };
    std::optional<Weighing> m_weighingFor;
    QMenu *m_editMenu = nullptr;
    QMenu *m_recentMenu = nullptr;
    QToolBar *m_toolBar = nullptr;
    QAction *m_undoAction = nullptr;
    QAction *m_redoAction = nullptr;
    QAction *m_undoPlace = nullptr; // where the undo actions go in the menu and tool bar
    QAction *m_toolUndoPlace = nullptr;
    QList<QWidget *> m_editing;  // disabled when the store is read-only
    QList<QAction *> m_changing; // the same for actions
    PagePrinter m_printer{QPageLayout::Portrait};
};
