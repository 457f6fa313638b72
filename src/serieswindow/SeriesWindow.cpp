#include "SeriesWindow.h"

#include "ErrorHandler.h"
#include "HaughError.h"
#include "HistoryDialog.h"
#include "eggs/Measurement.h"
#include "eggs/SeriesCsv.h"
#include "SeriesChart.h"
#include "SeriesModels.h"
#include "SeriesReport.h"
#include "output/Output.h"
#include "numbers/DecimalText.h"

#include <QAbstractFileIconProvider>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QSplitter>
#include <QTableView>
#include <QUndoStack>
#include <QVBoxLayout>

// The charts of the chosen series, painted by the same code as the report.
class SeriesChartView : public QWidget {
public:
    explicit SeriesChartView(QWidget *parent = nullptr) : QWidget(parent) { setMinimumHeight(160); }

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
        const QRectF left(0, 0, width() / 2.0 - 4, height());
        const QRectF right(width() / 2.0 + 4, 0, width() / 2.0 - 4, height());
        PaintHistogram(painter, left, BinValues(m_values), m_limits);
        PaintHuOverWeight(painter, right, m_points, m_limits);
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
    pushButton->setAutoDefault(false);
    return pushButton;
}

} // namespace

SeriesWindow::SeriesWindow(std::unique_ptr<SeriesStore> store, QWidget *parent)
    : QWidget(parent), m_document(std::make_unique<SeriesDocument>(std::move(store)))
{
    setWindowTitle(QStringLiteral("Haugh – Messreihen"));
    setObjectName(QStringLiteral("SeriesWindow"));
    m_listModel = new SeriesListModel(*m_document, this);
    m_filterModel = new SeriesFilterModel(this);
    m_filterModel->setSourceModel(m_listModel);
    m_eggModel = new EggTableModel(*m_document, this);
    buildLayout();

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
                showSeries(m_listModel->seriesAt(0)); // the shown series is gone (an import undone)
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
    connect(m_eggModel, &EggTableModel::editRefused, this, [this](const QString &reason) { showStatus(reason); });

    if (m_document->store().isReadOnly()) {
        for (QWidget *widget : std::as_const(m_editing))
            widget->setEnabled(false);
        showStatus(QStringLiteral("Nur lesbar: %1 (%2)").arg(m_document->store().path(),
                                                              m_document->store().readOnlyReason()));
    }
    QSettings settings;
    restoreGeometry(settings.value(QStringLiteral("Messreihen/geometry")).toByteArray());
    if (m_listModel->rowCount() > 0)
        showSeries(m_listModel->seriesAt(0));
    else
        showSeries(0);
}

SeriesWindow::~SeriesWindow() = default;

void SeriesWindow::buildLayout()
{
    auto *splitter = new QSplitter(this);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(splitter, 1);
    m_status = new QLabel(this);
    m_status->setAccessibleName(QStringLiteral("Status"));
    outer->addWidget(m_status);

    // The list of series.
    auto *listSide = new QWidget(splitter);
    auto *listLayout = new QVBoxLayout(listSide);
    m_search = field(QStringLiteral("Suche"), listSide);
    m_search->setPlaceholderText(QStringLiteral("Suche"));
    auto *newButton = button(QStringLiteral("Neue Messreihe"), listSide);
    m_editing << newButton;
    m_list = new QTableView(listSide);
    m_list->setAccessibleName(QStringLiteral("Messreihen"));
    m_list->setModel(m_filterModel);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Fitted to the rows in sight, not to thousands at each change.
    m_list->horizontalHeader()->setResizeContentsPrecision(0);
    m_list->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    listLayout->addWidget(m_search);
    listLayout->addWidget(m_list, 1);
    listLayout->addWidget(newButton);

    // The chosen series.
    auto *seriesSide = new QWidget(splitter);
    auto *seriesLayout = new QVBoxLayout(seriesSide);
    auto *head = new QFormLayout;
    m_name = field(QStringLiteral("Bezeichnung"), seriesSide);
    m_date = new QDateEdit(seriesSide);
    m_date->setAccessibleName(QStringLiteral("Datum"));
    m_date->setCalendarPopup(true);
    m_flock = field(QStringLiteral("Herde/Stall"), seriesSide);
    m_age = field(QStringLiteral("Alter der Herde in Wochen"), seriesSide);
    m_examiner = field(QStringLiteral("Prüfer"), seriesSide);
    m_remark = field(QStringLiteral("Bemerkung"), seriesSide);
    m_limitAA = field(QStringLiteral("Grenze AA"), seriesSide);
    m_limitA = field(QStringLiteral("Grenze A"), seriesSide);
    auto *limits = new QHBoxLayout;
    limits->addWidget(new QLabel(QStringLiteral("AA ab"), seriesSide));
    limits->addWidget(m_limitAA);
    limits->addWidget(new QLabel(QStringLiteral("A ab"), seriesSide));
    limits->addWidget(m_limitA);
    head->addRow(QStringLiteral("Bezeichnung"), m_name);
    head->addRow(QStringLiteral("Datum"), m_date);
    head->addRow(QStringLiteral("Herde/Stall"), m_flock);
    head->addRow(QStringLiteral("Alter der Herde (Wochen)"), m_age);
    head->addRow(QStringLiteral("Prüfer"), m_examiner);
    head->addRow(QStringLiteral("Bemerkung"), m_remark);
    head->addRow(QStringLiteral("Klassengrenzen"), limits);
    m_editing << m_name << m_date << m_flock << m_age << m_examiner << m_remark << m_limitAA << m_limitA;
    for (QLineEdit *edit : {m_name, m_flock, m_age, m_examiner, m_remark, m_limitAA, m_limitA})
        connect(edit, &QLineEdit::editingFinished, this, Guarded([this] { storeHead(); }));

    // Stored once the date is complete, not at each keystroke: a date half
    // typed is no date of the series.
    connect(m_date, &QDateEdit::editingFinished, this, Guarded([this] { storeHead(); }));
    connect(m_date->calendarWidget(), &QCalendarWidget::clicked, this, Guarded([this] { storeHead(); }));
    connect(m_date->calendarWidget(), &QCalendarWidget::activated, this, Guarded([this] { storeHead(); }));

    m_eggs = new QTableView(seriesSide);
    m_eggs->setAccessibleName(QStringLiteral("Eier"));
    m_eggs->setModel(m_eggModel);
    m_eggs->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_eggs->verticalHeader()->hide();
    m_eggs->horizontalHeader()->setSectionResizeMode(EggTableModel::Bemerkung, QHeaderView::Stretch);

    auto *entry = new QHBoxLayout;
    m_ident = field(QStringLiteral("Kennung"), seriesSide);
    m_weight = field(QStringLiteral("Gewicht"), seriesSide);
    m_height = field(QStringLiteral("Eiklarhöhe"), seriesSide);
    auto *record = button(QStringLiteral("Erfassen"), seriesSide);
    auto *remove = button(QStringLiteral("Ei löschen"), seriesSide);
    entry->addWidget(new QLabel(QStringLiteral("Kennung"), seriesSide));
    entry->addWidget(m_ident);
    entry->addWidget(new QLabel(QStringLiteral("Gewicht (g)"), seriesSide));
    entry->addWidget(m_weight);
    entry->addWidget(new QLabel(QStringLiteral("Eiklarhöhe (mm)"), seriesSide));
    entry->addWidget(m_height);
    entry->addWidget(record);
    entry->addWidget(remove);
    m_editing << m_ident << m_weight << m_height << record << remove;
    // A refused text stays marked until it is typed over.
    for (QLineEdit *edit : {m_weight, m_height})
        connect(edit, &QLineEdit::textEdited, edit, [edit] {
            edit->setStyleSheet({});
            edit->setAccessibleDescription({});
        });
    // Enter in the weight moves on; Enter in the height records the egg, as
    // a gauge that types a value and Enter expects.
    connect(m_weight, &QLineEdit::returnPressed, m_height, [this] { m_height->setFocus(); });
    connect(m_height, &QLineEdit::returnPressed, this, Guarded([this] { recordEgg(); }));
    connect(record, &QPushButton::clicked, this, Guarded([this] { recordEgg(); }));
    connect(remove, &QPushButton::clicked, this, Guarded([this] { deleteEgg(); }));

    auto *lower = new QHBoxLayout;
    m_statisticsForm = new QFormLayout;
    for (int i = 0; i < 15; ++i) {
        auto *value = new QLabel(seriesSide);
        m_statisticsValues << value;
        m_statisticsForm->addRow(new QLabel(seriesSide), value);
    }
    m_chart = new SeriesChartView(seriesSide);
    lower->addLayout(m_statisticsForm);
    lower->addWidget(m_chart, 1);

    auto *buttons = new QHBoxLayout;
    auto *exportButton = button(QStringLiteral("Exportieren…"), seriesSide);
    auto *historyButton = button(QStringLiteral("Verlauf…"), seriesSide);
    auto *importButton = button(QStringLiteral("Einlesen…"), seriesSide);
    auto *printButton = button(QStringLiteral("Drucken…"), seriesSide);
    auto *pdfButton = button(QStringLiteral("Als PDF speichern…"), seriesSide);
    auto *calculator = button(QStringLiteral("Rechner"), seriesSide);
    auto *table = button(QStringLiteral("Tabelle"), seriesSide);
    m_editing << importButton;
    for (QPushButton *b : {exportButton, importButton, printButton, pdfButton, historyButton, calculator, table})
        buttons->addWidget(b);
    buttons->addStretch(1);
    connect(exportButton, &QPushButton::clicked, this, Guarded([this] { exportSeries(); }));
    connect(importButton, &QPushButton::clicked, this, Guarded([this] { importSeries(); }));
    connect(printButton, &QPushButton::clicked, this, Guarded([this] { printReport(); }));
    connect(pdfButton, &QPushButton::clicked, this, Guarded([this] { saveReportPdf(); }));
    connect(historyButton, &QPushButton::clicked, this, Guarded([this] { showHistory(0); }));
    connect(calculator, &QPushButton::clicked, this, &SeriesWindow::calculatorRequested);
    connect(table, &QPushButton::clicked, this, &SeriesWindow::tableRequested);

    seriesLayout->addLayout(head);
    seriesLayout->addWidget(m_eggs, 1);
    seriesLayout->addLayout(entry);
    seriesLayout->addLayout(lower);
    seriesLayout->addLayout(buttons);
    splitter->setStretchFactor(1, 3);
    splitter->setSizes({380, 900});

    connect(newButton, &QPushButton::clicked, this, Guarded([this] { newSeries(); }));
    connect(m_search, &QLineEdit::textChanged, m_filterModel, &SeriesFilterModel::setSearchText);
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                Guarded([this, current] {
                    const qint64 series = m_listModel->seriesAt(m_filterModel->mapToSource(current).row());
                    if (series && series != m_series)
                        showSeries(series);
                })();
            });

    auto *undo = new QShortcut(QKeySequence::Undo, this);
    auto *redo = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), this);
    connect(undo, &QShortcut::activated, this, Guarded([this] { m_document->undo(); }));
    connect(redo, &QShortcut::activated, this, Guarded([this] { m_document->redo(); }));
    m_eggs->installEventFilter(this);
    m_weight->installEventFilter(this);
    m_height->installEventFilter(this);
    m_eggs->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_eggs, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        const QModelIndex index = m_eggs->indexAt(at);
        if (!index.isValid())
            return;
        QMenu menu(this);
        const qint64 egg = m_eggModel->eggs()[index.row()].egg.id;
        connect(menu.addAction(QStringLiteral("Verlauf…")), &QAction::triggered, this,
                Guarded([this, egg] { showHistory(egg); }));
        menu.exec(m_eggs->viewport()->mapToGlobal(at));
    });
    resize(1200, 800);
}

void SeriesWindow::showSeries(qint64 series)
{
    m_series = series;
    const SeriesHead head = series ? m_document->store().head(series) : SeriesHead{};
    showHead(head);
    m_eggModel->showSeries(series, head.limits());
    const int row = m_listModel->rowOf(series);
    const QModelIndex shown = m_filterModel->mapFromSource(m_listModel->index(row, 0));
    if (row >= 0 && shown.isValid() && m_list->currentIndex().row() != shown.row())
        m_list->selectRow(shown.row());
    refreshStatistics();
    m_eggs->scrollToBottom();
    proposeIdent(identAfterLastEgg());
}

SeriesHead SeriesWindow::typedHead() const
{
    return SeriesHead{m_name->text(),     m_date->date(),   m_flock->text(),   m_age->text(),
                      m_examiner->text(), m_remark->text(), m_limitAA->text(), m_limitA->text()};
}

void SeriesWindow::showHead(const SeriesHead &head)
{
    m_loadingHead = true;
    const auto show = [](QLineEdit *edit, const QString &text) {
        if (edit->text() != text) // keeps the field's own undo where nothing changed
            edit->setText(text);
    };
    show(m_name, head.name);
    const QDate date = head.date.isValid() ? head.date : QDate::currentDate();
    if (m_date->date() != date) // a date being typed is left alone where it did not change
        m_date->setDate(date);
    show(m_flock, head.flock);
    show(m_age, head.ageWeeks);
    show(m_examiner, head.examiner);
    show(m_remark, head.remark);
    show(m_limitAA, head.limitAA);
    show(m_limitA, head.limitA);
    m_shownHead = head;
    m_loadingHead = false;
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
    if (!m_series)
        return;
    HistoryDialog dialog(*m_document, m_series, egg, this);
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
    // program's egg), unless the user typed one.
    if (m_ident->text() == m_proposedIdent)
        proposeIdent(identAfterLastEgg());
}

QString SeriesWindow::identAfterLastEgg() const
{
    const QList<EvaluatedEgg> &eggs = m_eggModel->eggs();
    return eggs.isEmpty() ? QStringLiteral("1") : nextIdent(eggs.last().egg.ident, int(eggs.size()));
}

QString SeriesWindow::nextIdent(const QString &last, int count)
{
    // Counted up from the last egg's Kennung when it ends in a number
    // ("A-09" gives "A-10"), else the next number.
    qsizetype digits = last.size();
    while (digits > 0 && last[digits - 1].isDigit())
        --digits;
    if (digits == last.size())
        return QString::number(count + 1);
    const QString number = last.mid(digits);
    const QString next = QString::number(number.toLongLong() + 1);
    return last.left(digits) + QString(std::max<qsizetype>(0, number.size() - next.size()), u'0') + next;
}

void SeriesWindow::newSeries()
{
    SeriesHead head;
    head.name = QStringLiteral("Messreihe %1").arg(QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    head.date = QDate::currentDate();
    const qint64 series = m_document->createSeries(head);
    m_search->clear();
    showSeries(series);
    m_name->setFocus();
    m_name->selectAll();
}

void SeriesWindow::storeHead()
{
    if (m_loadingHead || !m_series || m_document->store().isReadOnly())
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
        // sees both and chooses.
        const SeriesHead stored = m_document->store().head(m_series);
        const QVariantMap theirs = HistoryFields(stored);
        const QVariantMap shown = HistoryFields(m_shownHead);
        const QVariantMap typed = HistoryFields(head);
        QVariantMap merged = theirs;
        QStringList clashes;
        for (auto it = typed.cbegin(); it != typed.cend(); ++it) {
            if (it.value() == shown.value(it.key()))
                continue;
            merged[it.key()] = it.value();
            if (theirs.value(it.key()) != shown.value(it.key()) && theirs.value(it.key()) != it.value())
                clashes << it.key();
        }
        if (!clashes.isEmpty()) {
            QStringList lines;
            for (const QString &field : std::as_const(clashes))
                lines << QStringLiteral("%1: dort „%2“, hier „%3“")
                             .arg(field, theirs.value(field).toString(), typed.value(field).toString());
            QMessageBox box(QMessageBox::Question, windowTitle(),
                            QStringLiteral("Ein anderes Programm hat die Messreihe inzwischen geändert."), {}, this);
            box.setInformativeText(lines.join(u'\n'));
            QPushButton *keepMine = box.addButton(QStringLiteral("Meine Eingabe speichern"), QMessageBox::AcceptRole);
            box.addButton(QStringLiteral("Die andere übernehmen"), QMessageBox::RejectRole);
            box.exec();
            if (box.clickedButton() != keepMine) {
                for (const QString &field : std::as_const(clashes))
                    merged[field] = theirs.value(field);
            }
        }
        SeriesHead result = HeadFromHistory(merged);
        if (!result.limitsValid()) {
            // Each program's limits were sound, together they are not: the
            // stored ones stay, and the user hears why.
            result.limitAA = stored.limitAA;
            result.limitA = stored.limitA;
            showStatus(QStringLiteral("Klassengrenzen nicht gespeichert: mit denen des anderen Programms läge AA "
                                      "nicht über A"));
        }
        if (!(result == stored))
            m_document->updateHead(m_series, stored, result);
        showHead(result);
        m_eggModel->showSeries(m_series, result.limits());
        refreshStatistics();
        return;
    }
    m_shownHead = head;
    m_eggModel->showSeries(m_series, head.limits());
    refreshStatistics();
}

void SeriesWindow::refuseField(QLineEdit *field, const QString &reason)
{
    field->setStyleSheet(QStringLiteral("QLineEdit { background: #ffd6d6; }"));
    field->setAccessibleDescription(reason);
    field->setFocus();
    field->selectAll();
    showStatus(reason);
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
    if (!m_series)
        newSeries();
    // Stored as typed; the fields are emptied only once it is.
    try {
        m_document->recordEgg(m_series, egg);
    } catch (const EHaughError &failure) {
        // A gauge sends again and again: the same fault once in a box,
        // then only in the status line.
        showStatus(ErrorBoxText(failure.message()));
        if (std::exchange(m_lastRecordFailure, failure.message()) == failure.message())
            return;
        throw;
    }
    m_lastRecordFailure.clear();
    proposeIdent(nextIdent(egg.ident, m_eggModel->rowCount() + 1));
    // Emptied for the next egg, without an undo of their own that would
    // bring the recorded values back for a second recording.
    m_weight->setText({});
    m_height->setText({});
    m_weight->setFocus();
    m_eggs->scrollToBottom();
    showStatus({});
}

void SeriesWindow::deleteEgg()
{
    const QModelIndex current = m_eggs->currentIndex();
    if (!current.isValid())
        return;
    m_document->deleteEgg(m_series, m_eggModel->eggs()[current.row()].egg);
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
    if (watched == m_eggs && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete && !m_document->store().isReadOnly()) {
        Guarded([this] { deleteEgg(); })();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SeriesWindow::saveSeriesFile(const QString &title, const QString &suffix, const QString &filter,
                                  const std::function<QByteArray()> &bytes)
{
    if (!m_series)
        return;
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

void SeriesWindow::printReport()
{
    if (!m_series)
        return;
    const SeriesHead head = m_document->store().head(m_series);
    const QList<EvaluatedEgg> eggs = m_eggModel->eggs();
    const QList<HistoryEntry> changes = ChangesAfterRecording(m_document->store().history(m_series));
    m_printer.print(this, PrintedPages{[](QPrinter &) {},
                                       [&](QPainter &painter, QPrinter &printer) {
                                           PaintSeriesReport(painter, printer, head, eggs, changes);
                                       }});
}

void SeriesWindow::saveReportPdf()
{
    saveSeriesFile(QStringLiteral("Als PDF speichern"), QStringLiteral(".pdf"), QStringLiteral("PDF-Dateien (*.pdf)"),
                   [this] {
                       return SeriesReportPdf(m_document->store().head(m_series), m_eggModel->eggs(),
                                              ChangesAfterRecording(m_document->store().history(m_series)));
                   });
}

void SeriesWindow::showStatus(const QString &message)
{
    m_status->setText(message);
    m_status->setAccessibleDescription(message); // read out, as its name is "Status"
}

void SeriesWindow::closeEvent(QCloseEvent *event)
{
    QSettings settings;
    settings.setValue(QStringLiteral("Messreihen/geometry"), saveGeometry());
    QWidget::closeEvent(event);
}
