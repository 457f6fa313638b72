#include "SeriesWindow.h"

#include "EntryRow.h"
#include "ErrorHandler.h"
#include "PaneFields.h"
#include "HaughError.h"
#include "HeadForm.h"
#include "FlockView.h"

#include <QWindow>
#include "numbers/DecimalText.h"
#include "HistoryDialog.h"
#include "RecentDatabases.h"
#include "SeriesActions.h"
#include "SeriesFileActions.h"
#include "SeriesHelp.h"
#include "SeriesListPane.h"
#include "SeriesModels.h"
#include "SettingsDialog.h"
#include "StatisticsPane.h"
#include "WeighingControl.h"
#include "eggs/Dates.h"
#include "eggs/Measurement.h"
#include "eggs/SeriesRules.h"
#include "BalanceSettings.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include <optional>
#include <utility>

namespace {

const QString kSettings = QStringLiteral("Messreihen/");
// The equipment of the last series, proposed for the next.
const QString kLastBalanceKey = QStringLiteral("Messreihe/Waage");
const QString kLastGaugeKey = QStringLiteral("Messreihe/Höhenmessgerät");

} // namespace

SeriesWindow::SeriesWindow(std::unique_ptr<SeriesStore> store, QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Messreihen"));
    setObjectName(QStringLiteral("SeriesWindow"));
    m_printer.setNeedsDefaultPrinter(false);
    m_flocksDue.setSingleShot(true);
    m_flocksDue.setInterval(300);
    connect(&m_flocksDue, &QTimer::timeout, this, Guarded([this] {
                if (!m_document || !m_document->store().checkResult().value_or(QString()).isEmpty())
                    return; // a damaged file shows nothing
                m_seriesList->model()->refreshAlarms();
                if (m_flockView)
                    m_flockView->reload();
            }));
    buildLayout();
    m_files = new SeriesFileActions(
        this, m_printer, [this]() -> SeriesDocument & { return *m_document; },
        [this] { return SeriesFileActions::Shown{m_series, m_head->typedHead().name, m_eggModel->eggs()}; },
        [this] { return m_seriesList->chosen(); });
    connect(m_files, &SeriesFileActions::status, this, &SeriesWindow::showStatus);
    connect(m_files, &SeriesFileActions::imported, this,
            [this](qint64 series) { Guarded([this, series] { showSeries(series); })(); });
    buildActions();
    attachDocument(std::move(store));
    // After the document, whose opening clears the status line: the
    // balance's first word stands.
    m_weighing = new WeighingControl(this, m_entry->weightField(), m_balanceLink, [this] { return m_series; });
    connect(m_weighing, &WeighingControl::status, this, &SeriesWindow::showStatus);
    m_weighing->start();

    QSettings settings;
    if (!restoreGeometry(settings.value(kSettings + QStringLiteral("geometry")).toByteArray())) {
        // A laptop's screen is filled; a larger one gets a window of its own size.
        const QSize wanted(1280, 860);
        const QSize room = screen()->availableGeometry().size();
        resize(wanted.boundedTo(room));
        if (room.width() < wanted.width() || room.height() < wanted.height())
            setWindowState(Qt::WindowMaximized);
    }
    restoreState(settings.value(kSettings + QStringLiteral("state")).toByteArray());
    m_splitter->restoreState(settings.value(kSettings + QStringLiteral("splitter")).toByteArray());
    m_statistics->restoreState(settings.value(kSettings + QStringLiteral("sideSplitter")).toByteArray());
}

SeriesWindow::~SeriesWindow()
{
    // Fields losing the focus while the window goes would store into it,
    // and its panes would tell it.
    m_head->setSeries(nullptr, 0);
    for (QObject *pane : std::initializer_list<QObject *>{m_head, m_entry, m_weighing, m_files})
        pane->disconnect();
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        edit->disconnect();
}

void SeriesWindow::attachDocument(std::unique_ptr<SeriesStore> store)
{
    auto document = std::make_unique<SeriesDocument>(std::move(store));
    auto *listModel = new SeriesListModel(*document, this);
    auto *filterModel = new SeriesFilterModel(this);
    filterModel->setSourceModel(listModel);
    filterModel->setSearchText(m_seriesList->searchText());
    auto *eggModel = new EggTableModel(*document, this);

    // From here on nothing throws: the window changes over whole.
    m_series = 0;
    m_head->setSeries(nullptr, 0);
    m_entry->setDocument(document.get());
    m_seriesList->setModels(listModel, filterModel);
    m_eggs->setModel(eggModel);
    delete std::exchange(m_eggModel, eggModel);
    m_document = std::move(document);
    m_eggs->horizontalHeader()->setSectionResizeMode(EggTableModel::Bemerkung, QHeaderView::Stretch);

    // The whole file's check and the counts wait until the window is on the
    // screen: on 2 cores they would slow its showing down.
    if (!m_exposed) {
        m_document->holdCheck(true);
        listModel->holdCounting(true);
    }
    followDocument();
    connect(m_eggModel, &EggTableModel::editRefused, this, [this](const QString &reason) { showStatus(reason); });
    connect(m_seriesList->model(), &SeriesListModel::countingFailed, this, [this](const QString &reason) {
        showStatus(QStringLiteral("Anzahl und Mittelwert der Messreihen nicht gelesen: %1").arg(ErrorBoxText(reason)));
    });

    // The undo actions of this document's stack, where the last ones were.
    m_actions->useUndoStack(m_document->undoStack());

    m_where->setText(QDir::toNativeSeparators(m_document->where()));
    m_where->setToolTip(m_where->text());
    m_where->setAccessibleDescription(m_where->text());
    setEditable(!m_document->isReadOnly());
    showStatus(m_document->isReadOnly()
                   ? QStringLiteral("Nur lesbar: %1 (%2)").arg(m_document->where(), m_document->readOnlyReason())
                   : QString());
    RecentDatabases::remember(m_document->location());
    showSeries(m_seriesList->model()->rowCount() > 0 ? m_seriesList->model()->seriesAt(0) : 0);
    if (m_flockView)
        m_flockView->close(); // of the database before
}

void SeriesWindow::followDocument()
{
    // Any change may move a flock's alarms, a curve's (series 0) too.
    for (const auto signal : {&SeriesDocument::eggsChanged, &SeriesDocument::seriesChanged})
        connect(m_document.get(), signal, &m_flocksDue, [this] { m_flocksDue.start(); });
    connect(m_document.get(), &SeriesDocument::changedElsewhere, &m_flocksDue, [this] { m_flocksDue.start(); });
    // Queued: an edit comes from a delegate's commit, which must end before
    // its model is read anew.
    connect(
        m_document.get(), &SeriesDocument::eggsChanged, this,
        [this](qint64 series) {
            Guarded([this, series] {
                m_seriesList->model()->refreshSeries(series);
                if (series == m_series)
                    refresh();
            })();
        },
        Qt::QueuedConnection);
    connect(m_document.get(), &SeriesDocument::seriesChanged, this, [this](qint64 series) {
        Guarded([this, series] {
            m_seriesList->model()->refreshSeries(series);
            if (series == m_series && !m_document->hasSeries(series))
                showSeries(m_seriesList->model()->seriesAt(0)); // the shown series is gone
            else if (series == m_series) {
                const GradeLimits limits = m_head->shownHead().limits();
                m_head->showHead(m_document->head(series));
                if (!(m_head->shownHead().limits() == limits)) {
                    m_eggModel->showSeries(m_series, m_head->shownHead().limits());
                    refreshStatistics();
                }
            }
        })();
    });
    connect(m_document.get(), &SeriesDocument::refused, this, [this](const QString &message) {
        // Repeated faults of the store go to the status line, not to boxes.
        showStatus(ErrorBoxText(message));
    });
    connect(m_document.get(), &SeriesDocument::stepShown, this,
            [this](qint64 series, qint64 egg, const QString &text) {
                Guarded([this, series, egg, text] { showStep(series, egg, text); })();
            });
    connect(m_document.get(), &SeriesDocument::changedElsewhere, this, [this](const QSet<qint64> &series) {
        Guarded([this, series] { refreshElsewhere(series); })();
    });
    // A store that cannot be reached says so in the status line, once, and
    // again when it is back: never a box a second.
    connect(m_document.get(), &SeriesDocument::unreachable, this, [this](const QString &reason) {
        showStatus(QStringLiteral("Datenbank nicht erreichbar – Eingaben bleiben stehen: %1").arg(ErrorBoxText(reason)));
    });
    connect(m_document.get(), &SeriesDocument::reachableAgain, this, [this] {
        showStatus(QStringLiteral("Datenbank wieder erreichbar"));
        // What others stored meanwhile was not seen: everything read again,
        // what is typed kept.
        Guarded([this] {
            const qint64 shown = m_series;
            m_seriesList->model()->reload();
            if (shown)
                refreshElsewhere({shown});
            m_seriesList->markShown(m_series);
        })();
    });
    connect(m_document.get(), &SeriesDocument::damaged, this, [this](const QString &reason) {
        // What was read from it may be part of it only: nothing stays shown.
        setEditable(false);
        m_entry->forget();
        m_series = 0;
        m_head->setSeries(m_document.get(), 0);
        m_seriesList->model()->clear();
        showSeries(0);
        const QString message =
            QStringLiteral("%1 ist beschädigt: %2").arg(QDir::toNativeSeparators(m_document->where()), reason);
        showStatus(message);
        HandleException(message);
    });
}

void SeriesWindow::setEditable(bool editable)
{
    for (QWidget *widget : std::as_const(m_editing))
        widget->setEnabled(editable);
    m_actions->setEditable(editable);
}

void SeriesWindow::buildLayout()
{
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("Aufteilung"));
    m_splitter->setChildrenCollapsible(false);
    setCentralWidget(m_splitter);

    m_status = new QLabel(this);
    m_status->setAccessibleName(QStringLiteral("Status"));
    m_where = new QLabel(this);
    m_where->setAccessibleName(QStringLiteral("Datenbank"));
    m_balanceLink = new QLabel(this);
    m_balanceLink->setAccessibleName(QStringLiteral("Waage"));
    m_balanceLink->hide();
    statusBar()->addWidget(m_status, 1);
    statusBar()->addPermanentWidget(m_balanceLink);
    statusBar()->addPermanentWidget(m_where);

    // The list of series.
    m_seriesList = new SeriesListPane(m_splitter);

    // The chosen series: head, eggs, entry row.
    auto *seriesSide = new QWidget(m_splitter);
    auto *seriesLayout = new QVBoxLayout(seriesSide);
    seriesLayout->setContentsMargins(4, 4, 4, 4);
    m_head = new HeadForm(seriesSide);
    m_eggs = new QTableView(seriesSide);
    m_eggs->setAccessibleName(QStringLiteral("Eier"));
    m_eggs->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_eggs->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_eggs->verticalHeader()->hide();
    m_eggs->setWordWrap(false);
    // Numbers as wide as the rows in sight need, the remark the rest.
    m_eggs->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_eggs->horizontalHeader()->setResizeContentsPrecision(0);
    // Rows as high as the text needs: a laptop screen shows a dozen eggs.
    m_eggs->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_eggs->setContextMenuPolicy(Qt::CustomContextMenu);

    m_entry = new EntryRow(
        [this] {
            QList<EggRecord> eggs;
            for (const EvaluatedEgg &egg : m_eggModel->eggs())
                eggs << egg.egg;
            return eggs;
        },
        [this] { return createSeries(m_head->typedNewHead()); }, seriesSide);
    seriesLayout->addWidget(m_head);
    seriesLayout->addWidget(m_eggs, 1);
    seriesLayout->addWidget(m_entry);

    // Statistics over the charts, beside the eggs.
    m_statistics = new StatisticsPane(m_splitter);

    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 3);
    m_splitter->setStretchFactor(2, 2);
    m_splitter->setSizes({430, 560, 340});

    // From the head straight to the entry row.
    const QList<QWidget *> order = m_head->tabOrder() + m_entry->tabOrder() + QList<QWidget *>{m_eggs};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    followPanes();
    followEggTable();
}

void SeriesWindow::followPanes()
{
    m_editing << m_seriesList->newButton();
    connect(m_seriesList->newButton(), &QPushButton::clicked, this, Guarded([this] { newSeries(); }));
    connect(m_seriesList, &SeriesListPane::seriesChosen, this, [this](qint64 series) {
        Guarded([this, series] {
            try {
                showSeries(series);
            } catch (const EHaughError &failure) {
                // Out of reach: said in the status line, not in a box a click.
                if (!m_document->isUnreachable())
                    throw;
                showStatus(ErrorBoxText(failure.message()));
            }
        })();
    });

    m_editing << m_head->editing();
    connect(m_head, &HeadForm::status, this, &SeriesWindow::showStatus);
    connect(m_head, &HeadForm::stored, this, [this](const SeriesHead &head) {
        m_eggModel->showSeries(m_series, head.limits());
        refreshStatistics();
        // The next series is weighed and measured with the same, until typed otherwise.
        QSettings settings;
        for (const auto &[key, value] : {std::pair{kLastBalanceKey, head.balance}, std::pair{kLastGaugeKey, head.gauge}}) {
            if (!value.trimmed().isEmpty())
                settings.setValue(key, value);
        }
    });

    m_editing << m_entry->editing();
    connect(m_entry, &EntryRow::status, this, &SeriesWindow::showStatus);
    connect(m_entry, &EntryRow::weighRequested, this, Guarded([this] { m_weighing->weigh(); }));
    connect(m_entry, &EntryRow::weightLeft, this, [this] {
        if (m_weighing)
            m_weighing->stop();
    });
    connect(m_entry, &EntryRow::recorded, this, [this](const EggRecord &stored, const QString &movedOn) {
        // Once the new row is laid out: wholly in view, not cut at the bottom.
        m_eggs->scrollToBottom();
        QTimer::singleShot(0, m_eggs, [this] { m_eggs->scrollToBottom(); });
        QString alarm;
        try {
            alarm = newAlarm(m_series);
        } catch (const EHaughError &failure) {
            alarm = ErrorBoxText(failure.message()); // stored all the same; the marks follow
        }
        // Stored, since it belongs to the sample; the user hears why it has no HU.
        const EvaluatedEgg evaluated = EvaluateEgg(stored, m_head->shownHead().limits());
        QStringList said;
        if (!movedOn.isEmpty())
            said << movedOn;
        if (!evaluated.reason.isEmpty())
            said << QStringLiteral("Ei %1: %2").arg(stored.position).arg(evaluated.reason);
        if (!alarm.isEmpty())
            said << alarm;
        showStatus(said.join(QStringLiteral("; ")));
    });
}

void SeriesWindow::followEggTable()
{
    m_eggs->installEventFilter(this);
    connect(m_eggs, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        const QModelIndex index = m_eggs->indexAt(at);
        if (!index.isValid())
            return;
        QMenu menu(this);
        const qint64 egg = m_eggModel->eggs()[index.row()].egg.id;
        connect(menu.addAction(QStringLiteral("Verlauf…")), &QAction::triggered, this,
                Guarded([this, egg] { showHistory(egg); }));
        if (!m_document->isReadOnly()) {
            const int selected = int(m_eggs->selectionModel()->selectedRows().size());
            connect(menu.addAction(selected > 1 ? QStringLiteral("%1 Eier löschen").arg(selected)
                                                : QStringLiteral("Ei löschen")),
                    &QAction::triggered, this, Guarded([this] { deleteEggs(); }));
        }
        menu.exec(m_eggs->viewport()->mapToGlobal(at));
    });
}

void SeriesWindow::buildActions()
{
    m_actions = new SeriesActions(this);
    const auto run = [this](QAction *action, auto &&work) {
        connect(action, &QAction::triggered, this, Guarded(std::forward<decltype(work)>(work)));
    };
    run(m_actions->openDatabase, [this] { chooseDatabase(); });
    auto *recent = new RecentDatabases(m_actions->recent, this);
    connect(recent, &RecentDatabases::chosen, this, [this](const QString &path) {
        Guarded([this, path] {
            m_head->store();
            openDatabase(path);
        })();
    });
    run(m_actions->newSeries, [this] { newSeries(); });
    run(m_actions->importEggs, [this] { m_files->importSeries(); });
    run(m_actions->exportSeries, [this] { m_files->exportSeries(); });
    run(m_actions->printReport, [this] { m_files->printReport(); });
    run(m_actions->previewReport, [this] { m_files->previewReport(); });
    run(m_actions->reportPdf, [this] { m_files->saveReportPdf(); });
    run(m_actions->compare, [this] { m_files->compareSeries(); });
    run(m_actions->comparisonPdf, [this] { m_files->saveComparisonPdf(); });
    run(m_actions->statisticsCsv, [this] { m_files->exportStatistics(); });
    run(m_actions->close, [this] { close(); });
    run(m_actions->deleteEggs, [this] { deleteEggs(); });
    m_eggs->addAction(m_actions->deleteEggs);
    run(m_actions->deleteSeries, [this] { deleteSeries(); });
    m_seriesList->view()->addAction(m_actions->deleteSeries);
    run(m_actions->history, [this] { showHistory(0); });
    run(m_actions->find, [this] { m_seriesList->focusSearch(); });
    run(m_actions->calculator, [this] { emit calculatorRequested(); });
    run(m_actions->table, [this] { emit tableRequested(); });
    run(m_actions->weigh, [this] { m_weighing->weigh(); });
    run(m_actions->balance, [this] { m_weighing->choose(); });
    run(m_actions->flocks, [this] { showFlocks(); });
    run(m_actions->settings, [this] {
        SettingsDialog dialog(&m_document->store(), this);
        dialog.exec();
    });
    run(m_actions->formula, [this] { ShowFormula(this, m_head->shownHead().limits()); });
    run(m_actions->about, [this] { ShowAbout(this); });
}

void SeriesWindow::showSeries(qint64 series)
{
    m_entry->switchTo(series);
    m_series = series;
    m_head->setSeries(m_document.get(), series);
    const SeriesHead head = series ? m_document->head(series) : SeriesHead{};
    m_head->showHead(head);
    m_eggModel->showSeries(series, head.limits());
    m_seriesList->markShown(series);
    refreshStatistics();
    m_eggs->scrollToBottom();
    QTimer::singleShot(0, m_eggs, [this] { m_eggs->scrollToBottom(); }); // once laid out: the last egg whole
    m_entry->settle();
}

void SeriesWindow::refreshElsewhere(const QSet<qint64> &series)
{
    for (const qint64 changed : series) {
        if (changed) // 0: a curve
            m_seriesList->model()->refreshSeries(changed);
    }
    if (!m_series || !series.contains(m_series))
        return;
    if (!m_document->hasSeries(m_series)) {
        showStatus(QStringLiteral("Die Messreihe wurde von einem anderen Programm gelöscht."));
        showSeries(m_seriesList->model()->seriesAt(0));
        return;
    }
    // What the user has typed in a head field stays; the rest follows the
    // other program. A field kept this way is stored over the value shown
    // before, so that saving it asks first.
    const SeriesHead stored = m_document->head(m_series);
    const HeadMerge merge = MergeHeads(m_head->shownHead(), m_head->typedHead(), stored);
    m_head->showHead(merge.mine);
    m_head->setShownHead(merge.base);

    // The eggs again, keeping the selection, the entry row and the place.
    const QModelIndex current = m_eggs->currentIndex();
    const qint64 selected = current.isValid() ? m_eggModel->eggs()[current.row()].egg.id : 0;
    const int scrolled = m_eggs->verticalScrollBar()->value();
    m_eggModel->showSeries(m_series, stored.limits());
    refreshStatistics();
    if (selected)
        m_eggs->setCurrentIndex(m_eggModel->index(m_eggModel->rowOfEgg(selected), std::max(current.column(), 0)));
    m_eggs->verticalScrollBar()->setValue(scrolled);
    m_entry->followIdent();
}

void SeriesWindow::showStep(qint64 series, qint64 egg, const QString &text)
{
    // Undo acts on what the user sees: the series it changes is shown.
    if (series != m_series && m_document->hasSeries(series))
        showSeries(series);
    showStatus(text);
    if (egg) // once the queued refresh of the eggs has run
        QMetaObject::invokeMethod(this, [this, egg] { selectEgg(egg); }, Qt::QueuedConnection);
}

void SeriesWindow::selectEgg(qint64 egg)
{
    const int row = m_eggModel->rowOfEgg(egg);
    if (row < 0)
        return;
    m_eggs->selectRow(row);
    m_eggs->scrollTo(m_eggModel->index(row, 0));
}

void SeriesWindow::showHistory(qint64 egg)
{
    // With no series left, the whole database's history: deleted series
    // are restored from there.
    HistoryDialog dialog(*m_document, m_series, m_series ? egg : 0, this);
    connect(&dialog, &HistoryDialog::restored, this, [this](qint64 series, qint64 restoredEgg) {
        Guarded([this, series, restoredEgg] {
            m_seriesList->model()->refreshSeries(series);
            showSeries(series);
            selectEgg(restoredEgg);
        })();
    });
    dialog.exec();
}

void SeriesWindow::refresh()
{
    m_eggModel->reload();
    refreshStatistics();
    m_entry->followIdent();
}

void SeriesWindow::refreshStatistics()
{
    m_statistics->showEggs(m_eggModel->eggs(), m_head->shownHead().limits());
}

void SeriesWindow::newSeries()
{
    // A head typed while no series was shown is this one's.
    createSeries(m_series ? SeriesHead{} : m_head->typedNewHead());
    m_head->focusName();
}

qint64 SeriesWindow::createSeries(SeriesHead head)
{
    if (head.name.trimmed().isEmpty())
        head.name = QStringLiteral("Messreihe %1").arg(ShownDate(head.date.isValid() ? head.date : QDate::currentDate()));
    if (!head.date.isValid())
        head.date = QDate::currentDate();
    if (!head.limitsValid()) {
        head.limitAA.clear();
        head.limitA.clear();
    }
    // Weighed and measured with what the last series was, or with the
    // balance as it is set up.
    QSettings settings;
    if (head.balance.isEmpty())
        head.balance = settings.value(kLastBalanceKey).toString();
    if (head.balance.isEmpty()) {
        const BalanceSettings balance = BalanceSettings::load(settings);
        if (!balance.port.isEmpty())
            head.balance = QStringLiteral("%1 an %2").arg(BalanceProtocolTitle(balance.protocol), balance.port);
    }
    if (head.gauge.isEmpty())
        head.gauge = settings.value(kLastGaugeKey).toString();
    const qint64 series = m_document->createSeries(head);
    m_seriesList->clearSearch();
    showSeries(series);
    return series;
}

void SeriesWindow::deleteEggs()
{
    if (!m_series || m_document->isReadOnly())
        return;
    QList<int> rows;
    for (const QModelIndex &index : m_eggs->selectionModel()->selectedRows())
        rows << index.row();
    if (rows.isEmpty() && m_eggs->currentIndex().isValid())
        rows << m_eggs->currentIndex().row();
    if (rows.isEmpty())
        return;
    std::sort(rows.begin(), rows.end());
    QList<EggRecord> eggs;
    for (const int row : std::as_const(rows))
        eggs << m_eggModel->eggs()[row].egg;
    m_document->deleteEggs(m_series, eggs);
    // The row after the deleted ones is selected once the eggs are read again.
    const int next = rows.first();
    QMetaObject::invokeMethod(
        this,
        [this, next] {
            const int rowCount = m_eggModel->rowCount();
            if (rowCount == 0)
                return;
            const int row = std::min(next, rowCount - 1);
            m_eggs->setCurrentIndex(m_eggModel->index(row, 0));
            m_eggs->selectRow(row);
        },
        Qt::QueuedConnection);
    showStatus(eggs.size() == 1 ? QStringLiteral("Ei %1 gelöscht").arg(eggs.first().position)
                                : QStringLiteral("%1 Eier gelöscht").arg(eggs.size()));
}

void SeriesWindow::deleteSeries()
{
    if (m_document->isReadOnly())
        return;
    QList<qint64> chosen = m_seriesList->chosen();
    if (chosen.isEmpty() && m_series)
        chosen << m_series;
    if (chosen.size() != 1)
        throw EHaughError(QStringLiteral("Bitte genau eine Messreihe zum Löschen wählen"));
    const qint64 series = chosen.first();
    const QString name = m_document->head(series).name;
    const int row = m_seriesList->shownRowOf(series);
    m_document->deleteSeries(series);
    // The list's next series is shown; the step can be undone.
    showSeries(m_seriesList->seriesNear(row));
    showStatus(QStringLiteral("Messreihe „%1“ gelöscht – Rückgängig (Strg+Z) holt sie zurück").arg(name));
}

void SeriesWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_exposed && windowHandle())
        windowHandle()->installEventFilter(this);
}

bool SeriesWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == windowHandle() && event->type() == QEvent::Expose && !m_exposed && windowHandle()->isExposed()) {
        m_exposed = true;
        windowHandle()->removeEventFilter(this);
        // Let go once this first picture is on the screen.
        QTimer::singleShot(0, this, [this] {
            m_document->holdCheck(false);
            m_seriesList->model()->holdCounting(false);
        });
        return false;
    }
    // F2 edits a cell of the eggs, as in every table; elsewhere it weighs.
    if (watched == m_eggs && event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_F2) {
        event->accept();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void SeriesWindow::chooseDatabase()
{
    m_head->store();
    const QString path = m_files->chooseFile(QFileDialog::AcceptOpen, QStringLiteral("Datenbank öffnen"), m_document->folder(),
                                    QStringLiteral("Datenbanken (*.sqlite *.db);;Alle Dateien (*)"));
    if (!path.isEmpty())
        openDatabase(path);
}

void SeriesWindow::openDatabase(const QString &path)
{
    if (m_document->isOpenAt(path))
        return;
    m_weighing->stop(); // its answer belongs to this database's series
    // What is typed and not recorded belongs to a series of this file.
    if (m_entry->hasTyped() && QMessageBox::question(this, windowTitle(),
                                       QStringLiteral("Eingegebene, noch nicht erfasste Werte gehen verloren. "
                                                      "Trotzdem die andere Datenbank öffnen?")) != QMessageBox::Yes)
        return;
    // Opened and checked whole first: a file that is refused leaves the
    // open one as it is.
    auto store = SeriesDocument::openStore(path);
    m_entry->clearMeasurements();
    attachDocument(std::move(store));
    showStatus(QStringLiteral("Geöffnet: %1").arg(QDir::toNativeSeparators(path)));
}

QStringList SeriesWindow::recentDatabases()
{
    return RecentDatabases::list();
}

void SeriesWindow::showFlocks()
{
    if (!m_flockView) {
        m_flockView = new FlockView(*m_document, m_printer, this);
        m_flockView->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_flockView, &FlockView::seriesChosen, this, [this](qint64 series) {
            Guarded([this, series] {
                if (!m_document->hasSeries(series))
                    return;
                showSeries(series);
                raise();
                activateWindow();
            })();
        });
        connect(m_flockView, &FlockView::alarmsChanged, this, [this] { m_seriesList->model()->refreshAlarms(); });
    }
    if (m_series)
        m_flockView->showFlock(m_document->head(m_series).flock);
    m_flockView->show();
    m_flockView->raise();
    m_flockView->activateWindow();
}

QString SeriesWindow::newAlarm(qint64 series)
{
    const QString flock = m_document->head(series).flock;
    if (FlockKey(flock).isEmpty())
        return {};
    SeriesStore &store = m_document->store();
    const QString curveName = store.curveOfFlock(flock);
    const std::optional<TargetCurve> curve = curveName.isEmpty() ? std::nullopt : store.curve(curveName);
    const QList<FlockRow> rows = EvaluateFlock(store.flockSamples(flock), curve ? &*curve : nullptr, FlockAlarmLimits());
    const auto row = std::find_if(rows.cbegin(), rows.cend(), [series](const FlockRow &r) { return r.sample.series == series; });
    if (row == rows.cend())
        return {};
    QHash<qint64, QString> marks = m_seriesList->model()->alarms();
    // What kind of alarm a mark tells of.
    const auto kind = [](const QString &message) {
        return QStringList{message.contains(QStringLiteral(" unter Soll")) ? QStringLiteral("unter Soll") : QString(),
                           message.contains(QStringLiteral(" fiel um ")) ? QStringLiteral("Abfall") : QString()};
    };
    const QString before = marks.value(series);
    const QString message = row->alarmed() ? AlarmMessage(*row, DecimalChar()) : QString();
    if (row->alarmed())
        marks.insert(series, message);
    else
        marks.remove(series);
    m_seriesList->model()->setAlarms(marks);
    // Said when the alarm begins or changes its kind, not again for every egg.
    return kind(before) == kind(message) ? QString() : message;
}

void SeriesWindow::showStatus(const QString &message)
{
    m_status->setText(message);
    m_status->setAccessibleDescription(message); // read out, as its name is "Status"
}

void SeriesWindow::closeEvent(QCloseEvent *event)
{
    // An egg typed and not recorded is asked about, as an editor asks about
    // a text not saved.
    if (m_entry->hasTyped()) {
        QMessageBox box(QMessageBox::Question, windowTitle(),
                        QStringLiteral("Eingegebene Werte sind noch nicht erfasst."), QMessageBox::NoButton, this);
        box.setInformativeText(QStringLiteral("Beim Schließen gehen sie verloren."));
        QPushButton *discard = box.addButton(QStringLiteral("Verwerfen und schließen"), QMessageBox::DestructiveRole);
        // A stray Enter, or a gauge's, keeps the egg.
        box.setDefaultButton(box.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole));
        box.exec();
        if (box.clickedButton() != discard) {
            event->ignore();
            return;
        }
    }
    // A head field still being typed in is stored before the window goes.
    Guarded([this] { m_head->store(); })();
    QSettings settings;
    settings.setValue(kSettings + QStringLiteral("geometry"), saveGeometry());
    settings.setValue(kSettings + QStringLiteral("state"), saveState());
    settings.setValue(kSettings + QStringLiteral("splitter"), m_splitter->saveState());
    settings.setValue(kSettings + QStringLiteral("sideSplitter"), m_statistics->saveState());
    QMainWindow::closeEvent(event);
}
