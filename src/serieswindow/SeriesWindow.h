#pragma once

// The "Messreihen" window: where a lab records whole series of eggs.
//
// A main window with menus, a tool bar and a status bar (SeriesActions).
// On the left the list of series with its search (SeriesListPane); in the
// middle the shown series: its head (HeadForm), its eggs (EggTableModel,
// editable in place) and the entry row (EntryRow); on the right its
// statistics over its charts (StatisticsPane). Files, reports and
// comparisons are SeriesFileActions', the balance WeighingControl's. Every
// pane goes through the window's SeriesDocument, whose undo stack covers
// recording, editing, deleting and importing; the Bearbeiten menu shows
// what the next undo will do. The window builds the panes, swaps the
// document, follows its signals and keeps its settings.
//
// What is typed in the entry row stays with its series when another one is
// shown. A head typed in an empty window becomes the head of the series the
// first egg makes. The window asks for the calculator and the table window
// by signals; main connects them.

#include "PagePrinter.h"
#include "SeriesDocument.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <memory>

class EggTableModel;
class FlockView;
class EntryRow;
class HeadForm;
class QLabel;
class QSplitter;
class QTableView;
class SeriesActions;
class SeriesFileActions;
class SeriesListPane;
class StatisticsPane;
class WeighingControl;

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
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    // What the panes and the document tell, and what the window does then.
    void followPanes();
    void followEggTable();
    void followDocument();
    void buildActions();
    void attachDocument(std::unique_ptr<SeriesStore> store);
    void newSeries();
    qint64 createSeries(SeriesHead head);
    void deleteEggs();
    void deleteSeries();
    void refresh();
    void refreshElsewhere(const QSet<qint64> &series);
    void showStep(qint64 series, qint64 egg, const QString &text);
    void selectEgg(qint64 egg);
    void showHistory(qint64 egg);
    void refreshStatistics();
    void chooseDatabase();
    void showStatus(const QString &message);
    void setEditable(bool editable);
    // "Verlauf der Herde", opened once and raised again; on the shown
    // series' flock.
    void showFlocks();
    // What the status line says when the egg just recorded put its sample
    // under an alarm it did not have before; empty otherwise.
    QString newAlarm(qint64 series);
    std::unique_ptr<SeriesDocument> m_document;
    EggTableModel *m_eggModel = nullptr;
    qint64 m_series = 0;

    QSplitter *m_splitter = nullptr;
    StatisticsPane *m_statistics = nullptr; // over the charts
    SeriesListPane *m_seriesList = nullptr;
    HeadForm *m_head = nullptr;
    QTableView *m_eggs = nullptr;
    EntryRow *m_entry = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_where = nullptr;
    QLabel *m_balanceLink = nullptr;
    WeighingControl *m_weighing = nullptr;
    SeriesFileActions *m_files = nullptr;
    SeriesActions *m_actions = nullptr;
    QList<QWidget *> m_editing;  // disabled when the store is read-only
    PagePrinter m_printer{QPageLayout::Portrait};
    QPointer<FlockView> m_flockView;
    bool m_exposed = false; // the window has been on the screen
    QTimer m_flocksDue; // changes come in bursts: the flocks follow once
};
