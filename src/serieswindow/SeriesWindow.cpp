#include "SeriesWindow.h"

#include "BalanceDialog.h"

#include "ErrorHandler.h"
#include "HaughError.h"
#include "Maker.h"
#include "HistoryDialog.h"
#include "eggs/Dates.h"
#include "eggs/Measurement.h"
#include "eggs/SeriesCsv.h"
#include "SeriesChart.h"
#include "SeriesComparison.h"
#include "SeriesModels.h"
#include "SeriesReport.h"
#include "ServerAddress.h"
#include "output/Output.h"
#include "numbers/DecimalText.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <optional>
#include <utility>

// The charts of the chosen series, painted by the same code as the report:
// side by side when the space is wide, one over the other when it is tall.
class SeriesChartView : public QWidget {
public:
    explicit SeriesChartView(QWidget *parent = nullptr) : QWidget(parent) { setMinimumSize(220, 160); }

    void setEggs(const QList<EvaluatedEgg> &eggs, const GradeLimits &limits)
    {
        m_values.clear();
        m_points.clear();
        for (const EvaluatedEgg &egg : eggs) {
            if (egg.valid) {
                m_values << egg.value;
                m_points << QPointF(double(egg.weight), double(egg.value));
            }
        }
        m_limits = limits;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), Qt::white);
        QRectF first;
        QRectF second;
        if (height() > width() * 0.8) {
            first = QRectF(0, 0, width(), height() / 2.0 - 4);
            second = QRectF(0, height() / 2.0 + 4, width(), height() / 2.0 - 4);
        } else {
            first = QRectF(0, 0, width() / 2.0 - 4, height());
            second = QRectF(width() / 2.0 + 4, 0, width() / 2.0 - 4, height());
        }
        PaintHistogram(painter, first, BinValues(m_values), m_limits);
        PaintHuOverWeight(painter, second, m_points, m_limits);
    }

private:
    QList<Extended> m_values;
    QList<QPointF> m_points;
    GradeLimits m_limits;
};

namespace {

// Icons and types from the name alone. A file dialog that looks into the
// files of the database's folder opens and closes the database, and on
// this system closing any descriptor of a file drops every lock the
// process holds on it: another program would then take the log away under
// the open database.
class NameOnlyIcons : public QAbstractFileIconProvider {
public:
    QIcon icon(IconType type) const override { return QAbstractFileIconProvider::icon(type); }
    QIcon icon(const QFileInfo &info) const override { return icon(info.isDir() ? Folder : File); }
    QString type(const QFileInfo &info) const override
    {
        return info.isDir() ? QStringLiteral("Ordner") : info.suffix().toUpper() + QStringLiteral("-Datei");
    }
};

const QString kSettings = QStringLiteral("Messreihen/");
constexpr int kRecentCount = 8;

QLineEdit *field(const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setAccessibleName(name);
    return edit;
}

QPushButton *button(const QString &text, QWidget *parent)
{
    auto *pushButton = new QPushButton(text, parent);
    pushButton->setAccessibleName(text);
    // Return presses a focused button, as Space does.
    pushButton->setAutoDefault(true);
    return pushButton;
}

QLabel *label(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *caption = new QLabel(text, parent);
    caption->setBuddy(buddy);
    return caption;
}

// The Kennung after the given ones: the highest ending in a number, counted
// up ("A-09" gives "A-10"); the next number when none ends in one.
QString nextIdent(const QList<EggRecord> &eggs)
{
    qsizetype best = -1;
    qlonglong highest = -1;
    qsizetype bestDigits = 0;
    for (qsizetype i = 0; i < eggs.size(); ++i) {
        const QString &ident = eggs[i].ident;
        qsizetype digits = ident.size();
        while (digits > 0 && ident[digits - 1].isDigit())
            --digits;
        if (digits == ident.size() || ident.size() - digits > 15)
            continue;
        const qlonglong number = QStringView(ident).mid(digits).toLongLong();
        if (number >= highest) {
            highest = number;
            best = i;
            bestDigits = digits;
        }
    }
    if (best < 0)
        return QString::number(eggs.size() + 1);
    const QString &ident = eggs[best].ident;
    const QString next = QString::number(highest + 1);
    const qsizetype width = ident.size() - bestDigits;
    return ident.left(bestDigits) + QString(std::max<qsizetype>(0, width - next.size()), u'0') + next;
}

} // namespace

SeriesWindow::SeriesWindow(std::unique_ptr<SeriesStore> store, QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Messreihen"));
    setObjectName(QStringLiteral("SeriesWindow"));
    m_printer.setNeedsDefaultPrinter(false);
    buildLayout();
    buildActions();
    attachDocument(std::move(store));
    setUpBalance();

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
    m_sideSplitter->restoreState(settings.value(kSettings + QStringLiteral("sideSplitter")).toByteArray());
}

SeriesWindow::~SeriesWindow()
{
    // Fields losing the focus while the window goes would store into it.
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        edit->disconnect(this);
}

void SeriesWindow::attachDocument(std::unique_ptr<SeriesStore> store)
{
    auto document = std::make_unique<SeriesDocument>(std::move(store));
    auto *listModel = new SeriesListModel(*document, this);
    auto *filterModel = new SeriesFilterModel(this);
    filterModel->setSourceModel(listModel);
    filterModel->setSearchText(m_search->text());
    auto *eggModel = new EggTableModel(*document, this);

    // From here on nothing throws: the window changes over whole.
    m_entries.clear();
    m_series = 0;
    m_list->setModel(filterModel);
    m_eggs->setModel(eggModel);
    delete std::exchange(m_filterModel, filterModel);
    delete std::exchange(m_listModel, listModel);
    delete std::exchange(m_eggModel, eggModel);
    m_document = std::move(document);
    m_list->horizontalHeader()->setSectionResizeMode(SeriesListModel::Name, QHeaderView::Stretch);
    m_eggs->horizontalHeader()->setSectionResizeMode(EggTableModel::Bemerkung, QHeaderView::Stretch);

    // Queued: an edit comes from a delegate's commit, which must end before
    // its model is read anew.
    connect(
        m_document.get(), &SeriesDocument::eggsChanged, this,
        [this](qint64 series) {
            Guarded([this, series] {
                m_listModel->refreshSeries(series);
                if (series == m_series)
                    refresh();
            })();
        },
        Qt::QueuedConnection);
    connect(m_document.get(), &SeriesDocument::seriesChanged, this, [this](qint64 series) {
        Guarded([this, series] {
            m_listModel->refreshSeries(series);
            if (series == m_series && !m_document->store().hasSeries(series))
                showSeries(m_listModel->seriesAt(0)); // the shown series is gone
            else if (series == m_series) {
                const GradeLimits limits = m_shownHead.limits();
                showHead(m_document->store().head(series));
                if (!(m_shownHead.limits() == limits)) {
                    m_eggModel->showSeries(m_series, m_shownHead.limits());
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
            m_listModel->reload();
            if (shown)
                refreshElsewhere({shown});
            selectInList(m_series);
        })();
    });
    connect(m_document.get(), &SeriesDocument::damaged, this, [this](const QString &reason) {
        // What was read from it may be part of it only: nothing stays shown.
        setEditable(false);
        m_entries.clear();
        m_series = 0;
        m_listModel->clear();
        showSeries(0);
        const QString message =
            QStringLiteral("%1 ist beschädigt: %2").arg(QDir::toNativeSeparators(m_document->store().path()), reason);
        showStatus(message);
        HandleException(message);
    });
    connect(m_eggModel, &EggTableModel::editRefused, this, [this](const QString &reason) { showStatus(reason); });
    connect(m_listModel, &SeriesListModel::countingFailed, this, [this](const QString &reason) {
        showStatus(QStringLiteral("Anzahl und Mittelwert der Messreihen nicht gelesen: %1").arg(ErrorBoxText(reason)));
    });
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                Guarded([this, current] {
                    if (m_filtering)
                        return;
                    const qint64 series = m_listModel->seriesAt(m_filterModel->mapToSource(current).row());
                    try {
                        if (series && series != m_series)
                            showSeries(series);
                    } catch (const EHaughError &failure) {
                        // Out of reach: said in the status line, not in a box a click.
                        if (!m_document->isUnreachable())
                            throw;
                        showStatus(ErrorBoxText(failure.message()));
                    }
                })();
            });

    // The undo actions of this document's stack, where the last ones were.
    m_changing.removeAll(m_undoAction);
    m_changing.removeAll(m_redoAction);
    delete m_undoAction;
    delete m_redoAction;
    QUndoStack &stack = m_document->undoStack();
    m_undoAction = stack.createUndoAction(this, QStringLiteral("Rückgängig"));
    m_redoAction = stack.createRedoAction(this, QStringLiteral("Wiederholen"));
    // "Rückgängig: Ei 12 erfassen", as the status line says it; connected
    // after the action's own text, so this one stands.
    for (const auto &[made, prefix, signal] :
         {std::tuple{m_undoAction, QStringLiteral("Rückgängig"), &QUndoStack::undoTextChanged},
          std::tuple{m_redoAction, QStringLiteral("Wiederholen"), &QUndoStack::redoTextChanged}}) {
        const auto name = [action = made, prefix = prefix](const QString &step) {
            action->setText(step.isEmpty() ? prefix : prefix + QStringLiteral(": ") + step);
        };
        connect(&stack, signal, made, name);
        name({});
    }
    m_undoAction->setShortcut(QKeySequence::Undo);
    m_redoAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    for (QAction *action : {m_undoAction, m_redoAction}) {
        m_editMenu->insertAction(m_undoPlace, action);
        m_toolBar->insertAction(m_toolUndoPlace, action);
        m_changing << action;
    }

    const SeriesStore &opened = m_document->store();
    m_where->setText(QDir::toNativeSeparators(opened.path()));
    m_where->setToolTip(m_where->text());
    m_where->setAccessibleDescription(m_where->text());
    setEditable(!opened.isReadOnly());
    showStatus(opened.isReadOnly()
                   ? QStringLiteral("Nur lesbar: %1 (%2)").arg(opened.path(), opened.readOnlyReason())
                   : QString());
    rememberDatabase(opened.location());
    showSeries(m_listModel->rowCount() > 0 ? m_listModel->seriesAt(0) : 0);
}

void SeriesWindow::setEditable(bool editable)
{
    for (QWidget *widget : std::as_const(m_editing))
        widget->setEnabled(editable);
    for (QAction *action : std::as_const(m_changing)) {
        if (action != m_undoAction && action != m_redoAction)
            action->setEnabled(editable);
    }
    // The stack's own actions follow what can be undone; a file that cannot
    // be written has nothing to undo.
    if (!editable) {
        m_undoAction->setVisible(false);
        m_redoAction->setVisible(false);
    }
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
    auto *listSide = new QWidget(m_splitter);
    auto *listLayout = new QVBoxLayout(listSide);
    listLayout->setContentsMargins(4, 4, 4, 4);
    m_search = field(QStringLiteral("Suche"), listSide);
    m_search->setPlaceholderText(QStringLiteral("Suche: Bezeichnung, Herde, Prüfer, Datum"));
    m_search->setClearButtonEnabled(true);
    auto *newButton = button(QStringLiteral("Neue Messreihe"), listSide);
    m_editing << newButton;
    m_list = new QTableView(listSide);
    m_list->setAccessibleName(QStringLiteral("Messreihen"));
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several series are chosen for a comparison.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Fitted to the rows in sight, not to thousands at each change.
    m_list->horizontalHeader()->setResizeContentsPrecision(0);
    m_list->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_list->setWordWrap(false);
    m_list->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_filteredOut = new QLabel(QStringLiteral("Gezeigte Messreihe ist ausgefiltert"), listSide);
    m_filteredOut->setAccessibleName(QStringLiteral("Gezeigte Messreihe ist ausgefiltert"));
    m_filteredOut->hide();
    listLayout->addWidget(m_search);
    listLayout->addWidget(m_filteredOut);
    listLayout->addWidget(m_list, 1);
    listLayout->addWidget(newButton);
    connect(newButton, &QPushButton::clicked, this, Guarded([this] { newSeries(); }));
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        {
            // A row hidden by the search hands "current" to a neighbour:
            // that shows no other series.
            const QScopedValueRollback filtering(m_filtering, true);
            m_filterModel->setSearchText(text);
        }
        selectInList(m_series);
    });

    // The chosen series: head, eggs, entry row.
    auto *seriesSide = new QWidget(m_splitter);
    auto *seriesLayout = new QVBoxLayout(seriesSide);
    seriesLayout->setContentsMargins(4, 4, 4, 4);
    m_name = field(QStringLiteral("Bezeichnung"), seriesSide);
    m_date = field(QStringLiteral("Datum"), seriesSide);
    m_date->setPlaceholderText(QStringLiteral("TT.MM.JJJJ"));
    m_date->setToolTip(QStringLiteral("Datum als T.M.JJJJ oder T.M.JJ; F4 öffnet den Kalender"));
    m_datePicker = new QToolButton(seriesSide);
    m_datePicker->setText(QStringLiteral("…"));
    m_datePicker->setToolTip(QStringLiteral("Kalender (F4)"));
    m_datePicker->setAccessibleName(QStringLiteral("Kalender"));
    m_datePicker->setFocusPolicy(Qt::NoFocus);
    m_datePicker->setPopupMode(QToolButton::InstantPopup);
    auto *calendarMenu = new QMenu(m_datePicker);
    auto *calendar = new QCalendarWidget(calendarMenu);
    calendar->setObjectName(QStringLiteral("Kalender"));
    auto *calendarAction = new QWidgetAction(calendarMenu);
    calendarAction->setDefaultWidget(calendar);
    calendarMenu->addAction(calendarAction);
    m_datePicker->setMenu(calendarMenu);
    connect(calendarMenu, &QMenu::aboutToShow, calendar, [this, calendar] {
        const QDate typed = ReadTypedDate(m_date->text());
        calendar->setSelectedDate(typed.isValid() ? typed : QDate::currentDate());
        calendar->setFocus();
    });
    const auto picked = [this, calendarMenu](QDate date) {
        calendarMenu->close();
        m_date->setText(ShownDate(date));
        m_date->setStyleSheet({});
        Guarded([this] { storeHead(); })();
    };
    connect(calendar, &QCalendarWidget::clicked, this, picked);
    connect(calendar, &QCalendarWidget::activated, this, picked);

    m_flock = field(QStringLiteral("Herde/Stall"), seriesSide);
    m_age = field(QStringLiteral("Alter der Herde in Wochen"), seriesSide);
    m_examiner = field(QStringLiteral("Prüfer"), seriesSide);
    m_remark = field(QStringLiteral("Bemerkung"), seriesSide);
    m_limitAA = field(QStringLiteral("Grenze AA"), seriesSide);
    m_limitA = field(QStringLiteral("Grenze A"), seriesSide);
    for (QLineEdit *edit : {m_age, m_limitAA, m_limitA})
        edit->setMaximumWidth(70);

    // Two columns, so that the eggs get the height.
    auto *head = new QGridLayout;
    auto *dateRow = new QHBoxLayout;
    dateRow->setSpacing(2);
    dateRow->addWidget(m_date, 1);
    dateRow->addWidget(m_datePicker);
    auto *ageRow = new QHBoxLayout;
    ageRow->addWidget(m_age);
    ageRow->addStretch(1);
    auto *limits = new QHBoxLayout;
    limits->addWidget(label(QStringLiteral("AA ab"), m_limitAA, seriesSide));
    limits->addWidget(m_limitAA);
    limits->addWidget(label(QStringLiteral("A ab"), m_limitA, seriesSide));
    limits->addWidget(m_limitA);
    limits->addStretch(1);
    head->addWidget(label(QStringLiteral("Bezeichnung"), m_name, seriesSide), 0, 0);
    head->addWidget(m_name, 0, 1);
    head->addWidget(label(QStringLiteral("Datum"), m_date, seriesSide), 0, 2);
    head->addLayout(dateRow, 0, 3);
    head->addWidget(label(QStringLiteral("Herde/Stall"), m_flock, seriesSide), 1, 0);
    head->addWidget(m_flock, 1, 1);
    head->addWidget(label(QStringLiteral("Alter (Wochen)"), m_age, seriesSide), 1, 2);
    head->addLayout(ageRow, 1, 3);
    head->addWidget(label(QStringLiteral("Prüfer"), m_examiner, seriesSide), 2, 0);
    head->addWidget(m_examiner, 2, 1);
    head->addWidget(new QLabel(QStringLiteral("Klassengrenzen"), seriesSide), 2, 2);
    head->addLayout(limits, 2, 3);
    head->addWidget(label(QStringLiteral("Bemerkung"), m_remark, seriesSide), 3, 0);
    head->addWidget(m_remark, 3, 1, 1, 3);
    head->setColumnStretch(1, 3);
    head->setColumnStretch(3, 2);
    m_editing << m_name << m_date << m_datePicker << m_flock << m_age << m_examiner << m_remark << m_limitAA
              << m_limitA;
    for (QLineEdit *edit : {m_name, m_flock, m_age, m_examiner, m_remark, m_limitAA, m_limitA})
        connect(edit, &QLineEdit::editingFinished, this, Guarded([this] { storeHead(); }));
    // Stored once the date is complete and readable, not at each keystroke.
    connect(m_date, &QLineEdit::editingFinished, this, Guarded([this] {
                if (acceptDate())
                    storeHead();
            }));
    connect(m_date, &QLineEdit::textEdited, m_date, [this] {
        m_date->setStyleSheet({});
        m_date->setAccessibleDescription({});
    });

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

    auto *entry = new QHBoxLayout;
    m_ident = field(QStringLiteral("Kennung"), seriesSide);
    m_weight = field(QStringLiteral("Gewicht"), seriesSide);
    m_height = field(QStringLiteral("Eiklarhöhe"), seriesSide);
    auto *record = button(QStringLiteral("Erfassen"), seriesSide);
    // Out of the tab order: Tab goes from the weight to the height.
    auto *weighButton = button(QStringLiteral("Wiegen"), seriesSide);
    weighButton->setFocusPolicy(Qt::NoFocus);
    weighButton->setToolTip(QStringLiteral("Gewicht von der Waage (F2); einstellen unter Extras › Waage…"));
    entry->addWidget(label(QStringLiteral("Kennung"), m_ident, seriesSide));
    entry->addWidget(m_ident);
    entry->addWidget(label(QStringLiteral("Gewicht (g)"), m_weight, seriesSide));
    entry->addWidget(m_weight);
    entry->addWidget(weighButton);
    entry->addWidget(label(QStringLiteral("Eiklarhöhe (mm)"), m_height, seriesSide));
    entry->addWidget(m_height);
    entry->addWidget(record);
    // Room for a balance's "100,255", and as much for the height.
    for (QLineEdit *edit : {m_weight, m_height})
        edit->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000,000")) + 12);
    m_editing << m_ident << m_weight << weighButton << m_height << record;
    connect(weighButton, &QPushButton::clicked, this, Guarded([this] { weigh(); }));
    // A refused text stays marked until it is typed over.
    for (QLineEdit *edit : {m_weight, m_height})
        connect(edit, &QLineEdit::textEdited, edit, [edit] {
            edit->setStyleSheet({});
            edit->setAccessibleDescription({});
        });
    // Enter in the weight moves on; Enter in the height records the egg, as
    // a gauge that types a value and Enter expects. A height left from a
    // refused egg is selected, so that the next one replaces it.
    // The weight is checked where it is typed, on Enter and on leaving it,
    // as the height is when the egg is recorded.
    connect(m_weight, &QLineEdit::returnPressed, m_height, [this] {
        if (const QString problem = MeasurementProblem(QStringLiteral("Gewicht"), m_weight->text()); !problem.isEmpty())
            return refuseField(m_weight, problem);
        m_height->setFocus();
        m_height->selectAll();
    });
    connect(m_height, &QLineEdit::returnPressed, this, Guarded([this] { recordEgg(); }));
    connect(record, &QPushButton::clicked, this, Guarded([this] { recordEgg(); }));

    seriesLayout->addLayout(head);
    seriesLayout->addWidget(m_eggs, 1);
    seriesLayout->addLayout(entry);

    // Statistics over the charts, beside the eggs.
    m_sideSplitter = new QSplitter(Qt::Vertical, m_splitter);
    m_sideSplitter->setObjectName(QStringLiteral("Auswertung"));
    auto *statistics = new QWidget;
    m_statisticsForm = new QFormLayout(statistics);
    m_statisticsForm->setContentsMargins(6, 6, 6, 6);
    for (int i = 0; i < 15; ++i) {
        auto *value = new QLabel(statistics);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_statisticsValues << value;
        m_statisticsForm->addRow(new QLabel(statistics), value);
    }
    auto *statisticsScroll = new QScrollArea(m_sideSplitter);
    statisticsScroll->setWidget(statistics);
    statisticsScroll->setWidgetResizable(true);
    statisticsScroll->setFocusPolicy(Qt::NoFocus);
    m_chart = new SeriesChartView(m_sideSplitter);
    m_sideSplitter->setStretchFactor(1, 1);

    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 3);
    m_splitter->setStretchFactor(2, 2);
    m_splitter->setSizes({430, 560, 340});
    m_sideSplitter->setSizes({330, 400});

    // From the head straight to the entry row.
    const QList<QWidget *> order{m_name, m_date,   m_flock,  m_age,    m_examiner, m_limitAA, m_limitA,
                                 m_remark, m_ident, m_weight, m_height, record,     m_eggs};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    m_weight->installEventFilter(this);
    m_height->installEventFilter(this);
    m_date->installEventFilter(this);
    m_eggs->installEventFilter(this);
    connect(m_eggs, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        const QModelIndex index = m_eggs->indexAt(at);
        if (!index.isValid())
            return;
        QMenu menu(this);
        const qint64 egg = m_eggModel->eggs()[index.row()].egg.id;
        connect(menu.addAction(QStringLiteral("Verlauf…")), &QAction::triggered, this,
                Guarded([this, egg] { showHistory(egg); }));
        if (!m_document->store().isReadOnly()) {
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
    const auto action = [this](const QString &text, const QKeySequence &keys, auto &&run) {
        auto *made = new QAction(text, this);
        made->setShortcut(keys);
        connect(made, &QAction::triggered, this, Guarded(std::forward<decltype(run)>(run)));
        return made;
    };

    QMenu *file = menuBar()->addMenu(QStringLiteral("&Datei"));
    file->addAction(action(QStringLiteral("Datenbank ö&ffnen…"), QKeySequence::Open, [this] { chooseDatabase(); }));
    m_recentMenu = file->addMenu(QStringLiteral("&Zuletzt geöffnet"));
    connect(m_recentMenu, &QMenu::aboutToShow, this, &SeriesWindow::fillRecentMenu);
    file->addSeparator();
    QAction *newAction = action(QStringLiteral("&Neue Messreihe"), QKeySequence::New, [this] { newSeries(); });
    QAction *importAction =
        action(QStringLiteral("&Importieren…"), QKeySequence(Qt::CTRL | Qt::Key_I), [this] { importSeries(); });
    QAction *exportAction =
        action(QStringLiteral("&Exportieren…"), QKeySequence(Qt::CTRL | Qt::Key_E), [this] { exportSeries(); });
    file->addActions({newAction, importAction, exportAction});
    file->addSeparator();
    QAction *printAction = action(QStringLiteral("Bericht &drucken…"), QKeySequence::Print, [this] { printReport(); });
    QAction *previewAction = action(QStringLiteral("Druck&vorschau…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V),
                                    [this] { previewReport(); });
    QAction *pdfAction = action(QStringLiteral("Bericht als &PDF…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P),
                                [this] { saveReportPdf(); });
    QAction *compareAction = action(QStringLiteral("&Vergleich…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
                                    [this] { compareSeries(); });
    compareAction->setToolTip(QStringLiteral("Die in der Liste gewählten Messreihen auf einer Seite vergleichen"));
    QAction *comparePdfAction = action(QStringLiteral("Vergleich als P&DF…"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C),
                                       [this] { saveComparisonPdf(); });
    file->addActions({printAction, previewAction, pdfAction, compareAction, comparePdfAction});
    file->addSeparator();
    file->addAction(action(QStringLiteral("&Schließen"), QKeySequence::Close, [this] { close(); }));

    m_editMenu = menuBar()->addMenu(QStringLiteral("&Bearbeiten"));
    m_undoPlace = m_editMenu->addSeparator();
    // Each Delete acts where the focus is: in the eggs on the eggs, in the
    // list on the series.
    QAction *deleteEggAction = action(QStringLiteral("Ei &löschen"), QKeySequence::Delete, [this] { deleteEggs(); });
    deleteEggAction->setShortcutContext(Qt::WidgetShortcut);
    m_eggs->addAction(deleteEggAction);
    QAction *deleteSeriesAction =
        action(QStringLiteral("&Messreihe löschen"), QKeySequence::Delete, [this] { deleteSeries(); });
    deleteSeriesAction->setShortcutContext(Qt::WidgetShortcut);
    m_list->addAction(deleteSeriesAction);
    m_editMenu->addActions({deleteEggAction, deleteSeriesAction});
    m_editMenu->addSeparator();
    QAction *historyAction =
        action(QStringLiteral("&Verlauf…"), QKeySequence(Qt::CTRL | Qt::Key_H), [this] { showHistory(0); });
    m_editMenu->addAction(historyAction);
    m_editMenu->addAction(
        action(QStringLiteral("&Suchen"), QKeySequence::Find, [this] {
            m_search->setFocus();
            m_search->selectAll();
        }));

    QMenu *extras = menuBar()->addMenu(QStringLiteral("E&xtras"));
    extras->addAction(action(QStringLiteral("&Rechner"), QKeySequence(Qt::CTRL | Qt::Key_R),
                             [this] { emit calculatorRequested(); }));
    extras->addAction(action(QStringLiteral("HU-&Tabelle"), QKeySequence(Qt::CTRL | Qt::Key_T),
                             [this] { emit tableRequested(); }));
    extras->addSeparator();
    QAction *weighAction = action(QStringLiteral("&Wiegen"), QKeySequence(Qt::Key_F2), [this] { weigh(); });
    extras->addAction(weighAction);
    extras->addAction(action(QStringLiteral("W&aage…"), QKeySequence(), [this] { chooseBalance(); }));
    m_changing << weighAction;

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Hilfe"));
    help->addAction(action(QStringLiteral("&Formel und Klassengrenzen"), QKeySequence::HelpContents,
                           [this] { showFormula(); }));
    help->addAction(action(QStringLiteral("Ü&ber Haugh"), QKeySequence(), [this] { showAbout(); }));

    m_toolBar = addToolBar(QStringLiteral("Werkzeuge"));
    m_toolBar->setObjectName(QStringLiteral("Werkzeuge"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_toolBar->addActions({newAction, importAction, exportAction});
    m_toolBar->addSeparator();
    m_toolUndoPlace = m_toolBar->addSeparator();
    m_toolBar->addActions({deleteEggAction, historyAction});
    m_toolBar->addSeparator();
    m_toolBar->addActions({printAction, pdfAction, compareAction});

    m_changing << newAction << importAction << deleteEggAction << deleteSeriesAction;
}

void SeriesWindow::showSeries(qint64 series)
{
    // What was typed with no series shown goes on to the series made of it.
    const bool carryEntry = m_series == 0;
    const bool other = series != m_series;
    if (other && !carryEntry)
        keepEntry();
    m_series = series;
    const SeriesHead head = series ? m_document->store().head(series) : SeriesHead{};
    showHead(head);
    m_eggModel->showSeries(series, head.limits());
    selectInList(series);
    refreshStatistics();
    m_eggs->scrollToBottom();
    if (other && !carryEntry)
        restoreEntry();
    else
        followIdent();
}

void SeriesWindow::selectInList(qint64 series)
{
    // Exactly the shown series is marked, and in view; when the search
    // hides it, none is, and the list says so.
    const int row = m_listModel->rowOf(series);
    const QModelIndex shown = row < 0 ? QModelIndex() : m_filterModel->mapFromSource(m_listModel->index(row, 0));
    m_filteredOut->setVisible(row >= 0 && !shown.isValid());
    if (!shown.isValid()) {
        m_list->selectionModel()->clearSelection();
        return;
    }
    // A row chosen by a click is current already, and keeps the rows chosen
    // with it for a comparison.
    if (m_list->currentIndex().row() != shown.row())
        m_list->selectionModel()->setCurrentIndex(shown, QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
    m_list->scrollTo(shown);
}

void SeriesWindow::keepEntry()
{
    const Entry entry{m_ident->text(), m_weight->text(), m_height->text(), m_proposedIdent};
    // A series with nothing typed starts from its own next Kennung again.
    if (entry.weight.isEmpty() && entry.height.isEmpty() && entry.ident == entry.proposedIdent)
        m_entries.remove(m_series);
    else
        m_entries.insert(m_series, entry);
}

void SeriesWindow::restoreEntry()
{
    const Entry entry = m_entries.take(m_series);
    for (QLineEdit *edit : {m_weight, m_height}) {
        edit->setStyleSheet({});
        edit->setAccessibleDescription({});
    }
    m_weight->setText(entry.weight);
    m_height->setText(entry.height);
    if (entry.ident.isEmpty() && entry.proposedIdent.isEmpty()) {
        proposeIdent(identAfterEggs());
    } else {
        m_proposedIdent = entry.proposedIdent;
        m_ident->setText(entry.ident);
        followIdent();
    }
}

SeriesHead SeriesWindow::typedHead() const
{
    // A date that cannot be read is not the series' date: the shown one stays.
    const QDate typed = ReadTypedDate(m_date->text());
    return SeriesHead{m_name->text(),     typed.isValid() ? typed : m_shownHead.date,
                      m_flock->text(),    m_age->text(),
                      m_examiner->text(), m_remark->text(),
                      m_limitAA->text(),  m_limitA->text(),
                      m_shownHead.uid};
}

void SeriesWindow::showHead(const SeriesHead &head)
{
    m_loadingHead = true;
    const auto show = [](QLineEdit *edit, const QString &text) {
        if (edit->text() != text) // keeps the field's own undo where nothing changed
            edit->setText(text);
    };
    show(m_name, head.name);
    SeriesHead shown = head;
    if (!shown.date.isValid())
        shown.date = QDate::currentDate();
    // A date being typed is left alone where it did not change.
    if (ReadTypedDate(m_date->text()) != shown.date || m_date->text().isEmpty()) {
        m_date->setText(ShownDate(shown.date));
        m_date->setStyleSheet({});
    }
    show(m_flock, head.flock);
    show(m_age, head.ageWeeks);
    show(m_examiner, head.examiner);
    show(m_remark, head.remark);
    show(m_limitAA, head.limitAA);
    show(m_limitA, head.limitA);
    m_shownHead = shown;
    m_loadingHead = false;
}

bool SeriesWindow::acceptDate()
{
    const QDate date = ReadTypedDate(m_date->text());
    if (!date.isValid()) {
        refuseField(m_date, QStringLiteral("Datum nicht lesbar: „%1“ – bitte als T.M.JJJJ, z. B. 10.12.2026")
                                .arg(m_date->text()));
        return false;
    }
    // Written as it is shown everywhere, with its four-digit year.
    if (m_date->text() != ShownDate(date))
        m_date->setText(ShownDate(date));
    return true;
}

void SeriesWindow::refreshElsewhere(const QSet<qint64> &series)
{
    for (const qint64 changed : series)
        m_listModel->refreshSeries(changed);
    if (!series.contains(m_series))
        return;
    if (!m_document->store().hasSeries(m_series)) {
        showStatus(QStringLiteral("Die Messreihe wurde von einem anderen Programm gelöscht."));
        showSeries(m_listModel->seriesAt(0));
        return;
    }
    // What the user has typed in a head field stays; the rest follows the
    // other program. A field kept this way is stored over the value shown
    // before, so that saving it asks first.
    const SeriesHead stored = m_document->store().head(m_series);
    const QVariantMap typed = HistoryFields(typedHead());
    const QVariantMap wasShown = HistoryFields(m_shownHead);
    QVariantMap fields = HistoryFields(stored);
    QVariantMap shown = fields;
    for (auto it = typed.cbegin(); it != typed.cend(); ++it) {
        if (it.value() != wasShown.value(it.key())) {
            fields[it.key()] = it.value();
            shown[it.key()] = wasShown.value(it.key());
        }
    }
    showHead(HeadFromHistory(fields));
    m_shownHead = HeadFromHistory(shown);

    // The eggs again, keeping the selection, the entry row and the place.
    const QModelIndex current = m_eggs->currentIndex();
    const qint64 selected = current.isValid() ? m_eggModel->eggs()[current.row()].egg.id : 0;
    const int scrolled = m_eggs->verticalScrollBar()->value();
    m_eggModel->showSeries(m_series, stored.limits());
    refreshStatistics();
    if (selected)
        m_eggs->setCurrentIndex(m_eggModel->index(m_eggModel->rowOfEgg(selected), std::max(current.column(), 0)));
    m_eggs->verticalScrollBar()->setValue(scrolled);
    followIdent();
}

void SeriesWindow::showStep(qint64 series, qint64 egg, const QString &text)
{
    // Undo acts on what the user sees: the series it changes is shown.
    if (series != m_series && m_document->store().hasSeries(series))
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
            m_listModel->refreshSeries(series);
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
    followIdent();
}

void SeriesWindow::refreshStatistics()
{
    const GradeLimits limits = m_shownHead.limits();
    const QList<StatisticsRow> rows = SeriesStatisticsTable(StatisticsOf(m_eggModel->eggs(), limits), DecimalChar());
    for (qsizetype i = 0; i < m_statisticsValues.size(); ++i) {
        auto *name = qobject_cast<QLabel *>(m_statisticsForm->itemAt(int(i), QFormLayout::LabelRole)->widget());
        QLabel *value = m_statisticsValues[i];
        const bool shown = i < rows.size();
        name->setVisible(shown);
        value->setVisible(shown);
        if (shown) {
            name->setText(rows[i].name);
            value->setText(rows[i].value);
            // A screen reader finds the value by what it is, and reads it.
            value->setAccessibleDescription(rows[i].name);
        }
    }
    m_chart->setEggs(m_eggModel->eggs(), limits);
}

void SeriesWindow::proposeIdent(const QString &ident)
{
    m_proposedIdent = ident;
    m_ident->setText(ident);
}

void SeriesWindow::followIdent()
{
    // The next Kennung follows the eggs now stored (after an undo, another
    // program's egg), unless the user typed one, or an egg whose storing
    // failed waits to be sent again as it was.
    const bool waiting = m_unsent && m_unsentSeries == m_series && m_unsent->weight == m_weight->text() &&
                         m_unsent->height == m_height->text();
    if (m_ident->text() == m_proposedIdent && !waiting)
        proposeIdent(identAfterEggs());
}

QString SeriesWindow::identAfterEggs(const QList<EggRecord> &extra) const
{
    QList<EggRecord> eggs;
    for (const EvaluatedEgg &egg : m_eggModel->eggs())
        eggs << egg.egg;
    return nextIdent(eggs + extra);
}

void SeriesWindow::newSeries()
{
    // A head typed while no series was shown is this one's.
    SeriesHead head = m_series ? SeriesHead{} : typedHead();
    if (!m_series && !ReadTypedDate(m_date->text()).isValid())
        head.date = {};
    createSeries(head);
    m_name->setFocus();
    m_name->selectAll();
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
    const qint64 series = m_document->createSeries(head);
    m_search->clear();
    showSeries(series);
    return series;
}

void SeriesWindow::storeHead()
{
    if (m_loadingHead || m_mergingHead || !m_series || m_document->store().isReadOnly())
        return;
    const SeriesHead head = typedHead();
    if (head == m_shownHead)
        return;
    if (!head.limitsValid()) {
        m_limitAA->setText(m_shownHead.limitAA);
        m_limitA->setText(m_shownHead.limitA);
        throw EHaughError(QStringLiteral("Klassengrenzen: AA muss über A liegen, beide zwischen 0 und 200"));
    }
    try {
        m_document->updateHead(m_series, m_shownHead, head);
    } catch (const EStoreConflict &) {
        // Another program changed the head since it was shown. Its changes
        // stay, the user's stay; where both changed one field, the user
        // sees both and chooses, once. The question's own event loop lets a
        // field's focus-out and further changes of the other program in:
        // the first asks nothing again, the second is merged anew.
        const QScopedValueRollback merging(m_mergingHead, true);
        const QVariantMap shown = HistoryFields(m_shownHead);
        const QVariantMap typed = HistoryFields(head);
        std::optional<bool> keepMine;
        SeriesHead result;
        for (int attempt = 0;; ++attempt) {
            const SeriesHead stored = m_document->store().head(m_series);
            const QVariantMap theirs = HistoryFields(stored);
            QVariantMap merged = theirs;
            QStringList clashes;
            for (auto it = typed.cbegin(); it != typed.cend(); ++it) {
                if (it.value() == shown.value(it.key()))
                    continue;
                merged[it.key()] = it.value();
                if (theirs.value(it.key()) != shown.value(it.key()) && theirs.value(it.key()) != it.value())
                    clashes << it.key();
            }
            if (!clashes.isEmpty() && !keepMine) {
                QStringList lines;
                for (const QString &field : std::as_const(clashes))
                    lines << QStringLiteral("%1: dort „%2“, hier „%3“")
                                 .arg(field, theirs.value(field).toString(), typed.value(field).toString());
                QMessageBox box(QMessageBox::Question, windowTitle(),
                                QStringLiteral("Ein anderes Programm hat die Messreihe inzwischen geändert."), {}, this);
                box.setInformativeText(lines.join(u'\n'));
                QPushButton *mine = box.addButton(QStringLiteral("Meine Eingabe speichern"), QMessageBox::AcceptRole);
                box.addButton(QStringLiteral("Die andere übernehmen"), QMessageBox::RejectRole);
                box.exec();
                keepMine = box.clickedButton() == mine;
            }
            if (!keepMine.value_or(true)) {
                for (const QString &field : std::as_const(clashes))
                    merged[field] = theirs.value(field);
            }
            result = HeadFromHistory(merged);
            if (!result.limitsValid()) {
                // Each program's limits were sound, together they are not:
                // the stored ones stay, and the user hears why.
                result.limitAA = stored.limitAA;
                result.limitA = stored.limitA;
                showStatus(QStringLiteral("Klassengrenzen nicht gespeichert: mit denen des anderen Programms läge AA "
                                          "nicht über A"));
            }
            try {
                if (!(result == stored))
                    m_document->updateHead(m_series, stored, result);
                break;
            } catch (const EStoreConflict &) {
                if (attempt >= 3)
                    throw;
            }
        }
        showHead(result);
        m_eggModel->showSeries(m_series, result.limits());
        refreshStatistics();
        return;
    }
    m_shownHead = head;
    m_eggModel->showSeries(m_series, head.limits());
    refreshStatistics();
}

void SeriesWindow::markField(QLineEdit *field, const QString &reason)
{
    field->setStyleSheet(QStringLiteral("QLineEdit { background: #ffd6d6; }"));
    field->setAccessibleDescription(reason);
    showStatus(reason);
}

void SeriesWindow::refuseField(QLineEdit *field, const QString &reason)
{
    markField(field, reason);
    field->setFocus();
    field->selectAll();
}

void SeriesWindow::recordEgg()
{
    EggRecord egg;
    egg.ident = m_ident->text();
    egg.weight = m_weight->text();
    egg.height = m_height->text();
    // Refused where it is typed, by the rule every stored measurement
    // follows: nothing is stored.
    for (const auto &[field, name] : {std::pair{m_weight, QStringLiteral("Gewicht")},
                                      std::pair{m_height, QStringLiteral("Eiklarhöhe")}}) {
        if (const QString problem = MeasurementProblem(name, field->text()); !problem.isEmpty())
            return refuseField(field, problem);
    }
    if (!m_series) {
        // The head typed so far is the new series' head.
        SeriesHead head = typedHead();
        if (!ReadTypedDate(m_date->text()).isValid())
            head.date = {};
        createSeries(head);
    }
    // Sent again unchanged after a failure, it keeps the moment of its first
    // sending: a server that stored it but whose answer was lost then
    // returns that egg instead of storing it twice.
    const bool again = m_unsent && m_unsent->ident == egg.ident && m_unsent->weight == egg.weight &&
                       m_unsent->height == egg.height && m_unsentSeries == m_series;
    egg.recorded = again ? m_unsent->recorded : QDateTime::currentDateTimeUtc();
    m_unsent = egg;
    m_unsentSeries = m_series;
    // Stored as typed; the fields are emptied only once it is.
    EggRecord stored;
    QString movedOn; // what the status line says of a proposed Kennung taken meanwhile
    try {
        // Another bench may have recorded into this series since its eggs
        // were read: the store refuses a Kennung another egg has. A proposed
        // one then moves on past the eggs stored now, a few times at most;
        // one the user typed, or none left to move on to, is refused in its
        // field.
        for (int moves = 0;; ++moves) {
            try {
                stored = m_document->recordEgg(m_series, egg, true);
                break;
            } catch (const EIdentTaken &taken) {
                const QString next =
                    egg.ident == m_proposedIdent && moves < 5 ? nextIdent(m_document->store().eggs(m_series)) : QString();
                if (next.isEmpty() || next == egg.ident)
                    return refuseField(m_ident, taken.message());
                movedOn = QStringLiteral("Kennung %1 ist inzwischen vergeben: das Ei wurde als %2 erfasst")
                              .arg(egg.ident, next);
                proposeIdent(next);
                egg.ident = next;
                m_unsent->ident = next; // sent again after a lost answer, it is this egg
            }
        }
    } catch (const EHaughError &failure) {
        // A gauge sends again and again: the same fault once in a box,
        // then only in the status line; a store known to be out of reach
        // only there.
        showStatus(ErrorBoxText(failure.message()));
        if (std::exchange(m_lastRecordFailure, failure.message()) == failure.message() ||
            m_document->isUnreachable())
            return;
        throw;
    }
    m_lastRecordFailure.clear();
    m_unsent.reset();
    proposeIdent(identAfterEggs({stored}));
    // Emptied for the next egg, without an undo of their own that would
    // bring the recorded values back for a second recording.
    m_weight->setText({});
    m_height->setText({});
    m_weight->setFocus();
    m_eggs->scrollToBottom();
    // Stored, since it belongs to the sample; the user hears why it has no HU.
    const EvaluatedEgg evaluated = EvaluateEgg(stored, m_shownHead.limits());
    QStringList said;
    if (!movedOn.isEmpty())
        said << movedOn;
    if (!evaluated.reason.isEmpty())
        said << QStringLiteral("Ei %1: %2").arg(stored.position).arg(evaluated.reason);
    showStatus(said.join(QStringLiteral("; ")));
}

void SeriesWindow::deleteEggs()
{
    if (!m_series || m_document->store().isReadOnly())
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
    if (m_document->store().isReadOnly())
        return;
    QList<qint64> chosen = selectedSeries();
    if (chosen.isEmpty() && m_series)
        chosen << m_series;
    if (chosen.size() != 1)
        throw EHaughError(QStringLiteral("Bitte genau eine Messreihe zum Löschen wählen"));
    const qint64 series = chosen.first();
    const QString name = m_document->store().head(series).name;
    const int row = m_filterModel->mapFromSource(m_listModel->index(m_listModel->rowOf(series), 0)).row();
    m_document->deleteSeries(series);
    // The list's next series is shown; the step can be undone.
    const QModelIndex next = m_filterModel->index(std::min(row, m_filterModel->rowCount() - 1), 0);
    showSeries(next.isValid() ? m_listModel->seriesAt(m_filterModel->mapToSource(next).row()) : 0);
    showStatus(QStringLiteral("Messreihe „%1“ gelöscht – Rückgängig (Strg+Z) holt sie zurück").arg(name));
}

QList<qint64> SeriesWindow::selectedSeries() const
{
    QList<qint64> series;
    for (const QModelIndex &index : m_list->selectionModel()->selectedRows())
        series << m_listModel->seriesAt(m_filterModel->mapToSource(index).row());
    return series;
}

bool SeriesWindow::eventFilter(QObject *watched, QEvent *event)
{
    // With the entry row empty, Ctrl+Z and Ctrl+Shift+Z are the series'
    // undo and redo, as in a spreadsheet outside a cell; a field with text
    // keeps its own.
    if ((watched == m_weight || watched == m_height) && event->type() == QEvent::ShortcutOverride &&
        m_weight->text().isEmpty() && m_height->text().isEmpty()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) ||
            key->keyCombination() == QKeyCombination(Qt::CTRL | Qt::SHIFT, Qt::Key_Z))
            return true; // not taken by the field: the window's shortcut runs
    }
    // Leaving the weight (not for a menu) ends a weighing asked for there.
    // A weight left behind that cannot be stored is marked at once, but the
    // user may go where they wanted.
    if (watched == m_weight && event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason) {
        stopWeighing();
        if (!m_weight->text().isEmpty()) {
            if (const QString problem = MeasurementProblem(QStringLiteral("Gewicht"), m_weight->text());
                !problem.isEmpty())
                markField(m_weight, problem);
        }
    }
    // F2 edits a cell of the eggs, as in every table; elsewhere it weighs.
    if (watched == m_eggs && event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_F2) {
        event->accept();
        return true;
    }
    // F4 or Alt+Down opens the calendar, as in a date field.
    if (watched == m_date && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F4 || (key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier)) {
            m_datePicker->showMenu();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void SeriesWindow::saveSeriesFile(const QString &title, const QString &suffix, const QString &filter,
                                  const std::function<QByteArray()> &bytes)
{
    if (!m_series)
        return;
    // Nothing leaves a file before it is known to be whole.
    m_document->store().requireSound();
    const QString path = chooseFile(QFileDialog::AcceptSave, title, m_name->text() + suffix, filter);
    if (path.isEmpty())
        return;
    SaveOutput(bytes(), path);
    showStatus(QStringLiteral("Gespeichert: %1").arg(path));
}

QString SeriesWindow::chooseFile(QFileDialog::AcceptMode mode, const QString &title, const QString &suggested,
                                 const QString &filter)
{
    QFileDialog dialog(this, title, suggested, filter);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Our own dialog, with icons that never open a file (see NameOnlyIcons).
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    NameOnlyIcons icons;
    dialog.setIconProvider(&icons);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString path = dialog.selectedFiles().first();
    // Reading or replacing the database itself, or its log, would do what
    // the icons must not.
    const QString database = QFileInfo(m_document->store().path()).canonicalFilePath();
    const QString chosen = QFileInfo(path).canonicalFilePath();
    if (!chosen.isEmpty() && (chosen == database || chosen == database + QStringLiteral("-wal") ||
                              chosen == database + QStringLiteral("-shm")))
        throw EHaughError(QStringLiteral("%1 ist die geöffnete Datenbank der Messreihen").arg(path));
    return path;
}

void SeriesWindow::exportSeries()
{
    saveSeriesFile(QStringLiteral("Messreihe exportieren"), QStringLiteral(".csv"), QStringLiteral("CSV-Dateien (*.csv)"),
                   [this] { return ExportCsv(m_document->store().head(m_series), m_eggModel->eggs()); });
}

void SeriesWindow::importSeries()
{
    const QString path = chooseFile(QFileDialog::AcceptOpen, QStringLiteral("Eier einlesen"), {},
                                    QStringLiteral("CSV- und Textdateien (*.csv *.txt);;Alle Dateien (*)"));
    if (path.isEmpty())
        return;
    const ImportedSeries imported = ImportFile(path);
    showSeries(m_document->importEggs(imported.headOr(QFileInfo(path).completeBaseName()), imported.eggs));
}

PrintedPages SeriesWindow::reportPages()
{
    if (!m_series)
        throw EHaughError(QStringLiteral("Keine Messreihe gewählt"));
    m_document->store().requireSound();
    const SeriesHead head = m_document->store().head(m_series);
    const QList<EvaluatedEgg> eggs = m_eggModel->eggs();
    const QList<HistoryEntry> changes = ChangesAfterRecording(m_document->store().history(m_series));
    return PrintedPages{[](QPrinter &) {},
                        [head, eggs, changes](QPainter &painter, QPrinter &printer) {
                            PaintSeriesReport(painter, printer, head, eggs, changes);
                        }};
}

void SeriesWindow::printReport()
{
    if (!m_series)
        return;
    // The dialog offers every printer, the default one or not; with none at
    // all there is nothing to choose from.
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        throw EHaughError(QStringLiteral("Es ist kein Drucker eingerichtet. „Bericht als PDF…“ speichert den Bericht "
                                         "als Datei."));
    if (m_printer.print(this, reportPages()))
        showStatus(QStringLiteral("Bericht gedruckt auf %1").arg(m_printer.printer().printerName()));
}

void SeriesWindow::previewReport()
{
    if (m_series)
        m_printer.preview(this, reportPages());
}

void SeriesWindow::saveReportPdf()
{
    saveSeriesFile(QStringLiteral("Bericht als PDF speichern"), QStringLiteral(".pdf"),
                   QStringLiteral("PDF-Dateien (*.pdf)"), [this] {
                       return SeriesReportPdf(m_document->store().head(m_series), m_eggModel->eggs(),
                                              ChangesAfterRecording(m_document->store().history(m_series)));
                   });
}

QList<ComparedSeries> SeriesWindow::comparedSeries() const
{
    const QList<qint64> chosen = selectedSeries();
    if (chosen.size() < 2)
        throw EHaughError(QStringLiteral("Für den Vergleich in der Liste mehrere Messreihen wählen (Strg+Klick)"));
    m_document->store().requireSound();
    QList<ComparedSeries> compared;
    for (const qint64 series : chosen) {
        const SeriesHead head = m_document->store().head(series);
        compared.append(ComparedSeries{head, EvaluateEggs(m_document->store().eggs(series), head.limits())});
    }
    return compared;
}

void SeriesWindow::compareSeries()
{
    const QList<ComparedSeries> compared = comparedSeries();
    m_printer.preview(this, PrintedPages{[](QPrinter &) {}, [compared](QPainter &painter, QPrinter &printer) {
                                             PaintSeriesComparison(painter, printer, compared);
                                         }});
}

void SeriesWindow::saveComparisonPdf()
{
    const QList<ComparedSeries> compared = comparedSeries();
    const QString path = chooseFile(QFileDialog::AcceptSave, QStringLiteral("Vergleich als PDF speichern"),
                                    QStringLiteral("Vergleich.pdf"), QStringLiteral("PDF-Dateien (*.pdf)"));
    if (path.isEmpty())
        return;
    SaveOutput(SeriesComparisonPdf(compared), path);
    showStatus(QStringLiteral("Gespeichert: %1").arg(path));
}

void SeriesWindow::showFormula()
{
    const GradeLimits limits = m_shownHead.limits();
    const QString text =
        QStringLiteral("<p><b>HU = 100 · log<sub>10</sub>(h − 1,7 · w<sup>0,37</sup> + 7,6)</b></p>"
                       "<p>h: Höhe des dicken Eiklars in mm, w: Gewicht des Eies in g. Berechnet für "
                       "30 g ≤ w &lt; 100 g und 1 mm ≤ h ≤ 12 mm; ein HU von 10 oder weniger gilt als ungültig.</p>"
                       "<p>Klassen dieser Messreihe: AA ab %1, A ab %2, B darunter.</p><p>%3</p>")
            .arg(FormatFixed(limits.AA, 2), FormatFixed(limits.A, 2), StatisticsRule().toHtmlEscaped());
    QMessageBox box(QMessageBox::Information, QStringLiteral("Formel und Klassengrenzen"), text, QMessageBox::Ok, this);
    box.setTextFormat(Qt::RichText);
    box.exec();
}

void SeriesWindow::showAbout()
{
    QMessageBox::about(this, QStringLiteral("Über Haugh"),
                       QStringLiteral("<p><b>Haugh %1</b></p><p>Haugh-Einheiten für Labore der Eiqualität: "
                                      "Rechner, HU-Tabelle und Messreihen.</p><p>%2<br>%3</p>")
                           .arg(QStringLiteral(HAUGH_VERSION), Letterhead()[0], Letterhead()[3].toLower()));
}

void SeriesWindow::chooseDatabase()
{
    storeHead();
    const SeriesStore &open = m_document->store();
    const QString path = chooseFile(QFileDialog::AcceptOpen, QStringLiteral("Datenbank öffnen"),
                                    open.isServer() ? QDir::homePath() : QFileInfo(open.path()).absolutePath(),
                                    QStringLiteral("Datenbanken (*.sqlite *.db);;Alle Dateien (*)"));
    if (!path.isEmpty())
        openDatabase(path);
}

void SeriesWindow::openDatabase(const QString &path)
{
    const SeriesStore &open = m_document->store();
    if (IsServerAddress(path) ? path == open.location()
                              : !open.isServer() &&
                                    QFileInfo(path).canonicalFilePath() == QFileInfo(open.path()).canonicalFilePath())
        return;
    stopWeighing(); // its answer belongs to this database's series
    // What is typed and not recorded belongs to a series of this file.
    keepEntry();
    bool typed = false;
    for (const Entry &entry : std::as_const(m_entries))
        typed |= !entry.weight.isEmpty() || !entry.height.isEmpty();
    if (typed && QMessageBox::question(this, windowTitle(),
                                       QStringLiteral("Eingegebene, noch nicht erfasste Werte gehen verloren. "
                                                      "Trotzdem die andere Datenbank öffnen?")) != QMessageBox::Yes)
        return;
    // Opened and checked whole first: a file that is refused leaves the
    // open one as it is.
    auto store = std::make_unique<SeriesStore>(path, SeriesStore::Missing::Refuse);
    m_weight->clear();
    m_height->clear();
    attachDocument(std::move(store));
    showStatus(QStringLiteral("Geöffnet: %1").arg(QDir::toNativeSeparators(path)));
}

QStringList SeriesWindow::recentDatabases()
{
    return QSettings().value(kSettings + QStringLiteral("zuletzt")).toStringList();
}

void SeriesWindow::rememberDatabase(const QString &path)
{
    // A server's address is kept as given; it holds no password.
    const QString absolute = IsServerAddress(path) ? path : QFileInfo(path).absoluteFilePath();
    QStringList recent = recentDatabases();
    recent.removeAll(absolute);
    recent.prepend(absolute);
    while (recent.size() > kRecentCount)
        recent.removeLast();
    QSettings().setValue(kSettings + QStringLiteral("zuletzt"), recent);
}

void SeriesWindow::fillRecentMenu()
{
    m_recentMenu->clear();
    const QStringList recent = recentDatabases();
    for (qsizetype i = 0; i < recent.size(); ++i) {
        const QString path = recent[i];
        QAction *entry = m_recentMenu->addAction(
            QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(path).replace(u'&', QStringLiteral("&&"))));
        entry->setEnabled(IsServerAddress(path) || QFileInfo::exists(path));
        connect(entry, &QAction::triggered, this, Guarded([this, path] {
                    storeHead();
                    openDatabase(path);
                }));
    }
    if (recent.isEmpty())
        m_recentMenu->addAction(QStringLiteral("(keine)"))->setEnabled(false);
}

void SeriesWindow::setUpBalance()
{
    m_balance = new Balance(this);
    connect(m_balance, &Balance::status, this, &SeriesWindow::showStatus);
    connect(m_balance, &Balance::refused, this, [this](const QString &problem) {
        if (!m_balance->isWeighing())
            m_weighingFor.reset();
        showStatus(problem);
    });
    connect(m_balance, &Balance::connectedChanged, this, &SeriesWindow::showBalanceLink);
    connect(m_balance, &Balance::weighed, this, &SeriesWindow::takeWeight);
    // Whoever moves on from the weight no longer waits for the balance.
    connect(m_weight, &QLineEdit::textEdited, this, [this] { stopWeighing(); });
    QSettings settings;
    m_balance->use(BalanceSettings::load(settings));
    showBalanceLink();
}

void SeriesWindow::chooseBalance()
{
    stopWeighing();
    const BalanceSettings before = m_balance->settings();
    // The dialog tests with the window's own connection, so that the port
    // is never let go for another program to take meanwhile.
    BalanceDialog dialog(*m_balance, this);
    const bool chosen = dialog.exec() == QDialog::Accepted;
    const BalanceSettings after = chosen ? dialog.settings() : before;
    if (!(m_balance->settings() == after))
        m_balance->use(after);
    showBalanceLink();
    // What the dialog's tests told may be of another port.
    showStatus(after.port.isEmpty() ? QStringLiteral("Keine Waage eingestellt") : m_balance->linkStatus());
    if (chosen) {
        QSettings settings;
        after.save(settings);
    }
}

void SeriesWindow::weigh()
{
    if (!m_weight->isEnabled())
        return;
    m_weight->setFocus();
    m_weighingFor = Weighing{m_series, m_weight->text()};
    showStatus(QStringLiteral("Wiegen …"));
    m_balance->weigh();
}

void SeriesWindow::stopWeighing()
{
    if (!m_weighingFor)
        return;
    m_weighingFor.reset();
    m_balance->cancel();
    showStatus(QStringLiteral("Wiegen abgebrochen"));
}

void SeriesWindow::takeWeight(const BalanceReading &reading, bool asked)
{
    // Taken only where the weight is being typed, in the active window. Asked
    // for, it is the answer to this window's F2 for the series and weight
    // still shown; unasked (print key, auto-print), it fills an empty or
    // wholly selected weight, never one being typed.
    const bool typing = m_weight->isEnabled() && isActiveWindow() && focusWidget() == m_weight;
    bool taken = false;
    if (asked) {
        if (!m_weighingFor)
            return; // the balance's dialog asked
        const Weighing asking = *std::exchange(m_weighingFor, std::nullopt);
        taken = typing && asking.series == m_series && asking.weight == m_weight->text();
    } else {
        taken = typing && (m_weight->text().isEmpty() || m_weight->selectedText() == m_weight->text());
    }
    if (!taken)
        return;
    m_weight->setText(StoredWeight(reading, DecimalChar().front()));
    m_weight->setStyleSheet({});
    m_weight->setAccessibleDescription({});
    // As if typed and Enter pressed.
    emit m_weight->returnPressed();
    showStatus(QStringLiteral("Gewicht von der Waage: %1 g").arg(m_weight->text()));
}

void SeriesWindow::showBalanceLink()
{
    const BalanceSettings &settings = m_balance->settings();
    m_balanceLink->setVisible(!settings.port.isEmpty());
    m_balanceLink->setText(m_balance->isConnected() ? QStringLiteral("Waage: %1").arg(settings.port)
                                                    : QStringLiteral("Waage getrennt"));
    m_balanceLink->setToolTip(QStringLiteral("%1 an %2, %3 Baud").arg(BalanceProtocolTitle(settings.protocol),
                                                                      settings.port, QString::number(settings.baud)));
    m_balanceLink->setAccessibleDescription(m_balanceLink->text());
}

void SeriesWindow::showStatus(const QString &message)
{
    m_status->setText(message);
    m_status->setAccessibleDescription(message); // read out, as its name is "Status"
}

void SeriesWindow::closeEvent(QCloseEvent *event)
{
    // A head field still being typed in is stored before the window goes.
    Guarded([this] { storeHead(); })();
    QSettings settings;
    settings.setValue(kSettings + QStringLiteral("geometry"), saveGeometry());
    settings.setValue(kSettings + QStringLiteral("state"), saveState());
    settings.setValue(kSettings + QStringLiteral("splitter"), m_splitter->saveState());
    settings.setValue(kSettings + QStringLiteral("sideSplitter"), m_sideSplitter->saveState());
    QMainWindow::closeEvent(event);
}
