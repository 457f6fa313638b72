/*
 * Shows a flock's samples over time: a filterable list of flocks on the left, and on the right the
 * flock's target curve, an optional flock to compare with, alarm limits, a sample table and a
 * chart. Choosing a flock sets m_flock, reloads its curve from the store and rebuilds the rows
 * through EvaluateFlock. showRows keeps the result in m_shown, which the chart draws and which
 * printing, preview and PDF reuse, so the report matches the screen. Choosing, editing or
 * importing a curve, and changing the limits, writes to the store or QSettings and then emits
 * alarmsChanged.
 */
#include "FlockView.h"

#include "FileFolders.h"
#include "LabSettings.h"

#include "ErrorHandler.h"
#include "FlockReport.h"
#include "HaughError.h"
#include "PagePrinter.h"
#include "PaneFields.h"
#include "SeriesDocument.h"
#include "eggs/SeriesCsv.h"
#include "numbers/DecimalText.h"
#include "output/Output.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Both combo boxes hold this text at index 0, and the code tests for none by index 0, not by
// comparing this text.
const QString kNoCurve = QStringLiteral("(keine)");
const QString kNoEarlier = QStringLiteral("(keine)");
// Holds the FlockKey of the flock's name, so reloadFlocks can find the shown flock's row again
// however the name is written.
constexpr int kKeyRole = Qt::UserRole + 1;

// Passed to FlockRowTexts as the date formatter for the table's date cells.
QString shownDate(const QDate &date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

// Both limits default to 5.0 HU when nothing is stored; setLimits writes the same two keys.
AlarmLimits FlockAlarmLimits()
{
    QSettings settings;
    AlarmLimits limits;
    limits.belowTarget = settings.value(QStringLiteral("Herde/AlarmUnterSoll"), 5.0).toDouble();
    limits.fall = settings.value(QStringLiteral("Herde/AlarmAbfall"), 5.0).toDouble();
    return limits;
}

// The flock's samples as the table shows them; an alarmed row in red.
class FlockTableModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // A full model reset, because the column set itself changes with withCurve, not just the rows.
    void setRows(const QList<FlockRow> &rows, bool withCurve)
    {
        beginResetModel();
        m_rows = rows;
        m_withCurve = withCurve;
        m_columns = FlockColumns(withCurve);
        endResetModel();
    }
    // Returns 0 for any row out of range, including -1 from an invalid current index, so callers
    // can treat 0 as "no sample".
    qint64 seriesAt(int row) const { return row >= 0 && row < m_rows.size() ? m_rows[row].sample.series : 0; }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_columns.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Expects a valid index, as the view only asks for cells inside rowCount and columnCount.
        const FlockRow &row = m_rows[index.row()];
        if (role == Qt::DisplayRole)
            return FlockRowTexts(row, m_withCurve, DecimalChar(), shownDate).value(index.column());
        if (role == Qt::ForegroundRole && row.alarmed())
            return QColor(0xB0, 0x00, 0x00);
        if (role == Qt::TextAlignmentRole && index.column() != 1 && index.column() != 2 && index.column() != 11)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (role == Qt::ToolTipRole && row.alarmed())
            return AlarmMessage(row, DecimalChar());
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return m_columns.value(section);
        return {};
    }

private:
    QList<FlockRow> m_rows;
    bool m_withCurve = false;
    // Filled from the start so the header has columns before the first setRows.
    QStringList m_columns = FlockColumns(false);
};

// The chart of the flock with its legend above it.
class FlockChartView : public QWidget {
public:
    explicit FlockChartView(QWidget *parent) : QWidget(parent)
    {
        setMinimumSize(300, 200);
        setAccessibleName(QStringLiteral("Verlauf der HU über dem Alter"));
    }
    void setChart(const FlockChart &chart, const QString &curveName)
    {
        m_chart = chart;
        m_curveName = curveName;
        update();
    }

protected:
    // The legend runs left to right along one line of height h: each entry's sample is 2h wide,
    // its text starts at 2.3h, and the next entry begins 3.3h plus the text's width further on.
    // The chart fills everything below 1.6h.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        const QFontMetricsF metrics(painter.font());
        const qreal line = metrics.height();
        QList<std::pair<FlockChartPart, QString>> legend{{FlockChartPart::Mean, QStringLiteral("Mittelwert")},
                                                         {FlockChartPart::Band, QStringLiteral("± 1 Standardabweichung")}};
        // Target and earlier-flock entries only appear when the chart has such a line, and Alarm
        // only when at least one sample is alarmed.
        if (!m_chart.target.isEmpty())
            legend.append({FlockChartPart::Target, QStringLiteral("Sollkurve %1").arg(m_curveName)});
        if (!m_chart.earlier.isEmpty())
            legend.append({FlockChartPart::Earlier, m_chart.earlierName});
        if (std::any_of(m_chart.samples.cbegin(), m_chart.samples.cend(), [](const FlockChartPoint &p) { return p.alarmed; }))
            legend.append({FlockChartPart::Alarm, QStringLiteral("Alarm")});
        qreal x = line * 0.5;
        for (const auto &[part, text] : legend) {
            PaintFlockLegendSample(painter, QRectF(x, line * 0.3, line * 2, line), part);
            painter.setPen(Qt::black);
            painter.drawText(QPointF(x + line * 2.3, line * 0.3 + metrics.ascent()), text);
            x += line * 3.3 + metrics.horizontalAdvance(text);
        }
        PaintFlockChart(painter, QRectF(0, line * 1.6, width(), height() - line * 1.6), m_chart);
    }

private:
    FlockChart m_chart;
    QString m_curveName;
};

FlockView::FlockView(SeriesDocument &document, PagePrinter &printer, QWidget *parent)
    : QDialog(parent), m_document(document), m_printer(printer)
{
    setWindowTitle(QStringLiteral("Verlauf der Herde – Haugh"));
    setWindowFlag(Qt::Window);
    setSizeGripEnabled(true);
    // Large enough for the table and the chart, and never past the screen.
    const QRect screen = (parent ? parent->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    // With a 1280×800 available screen this gives min(1320, 1240) = 1240 by min(820, 740) = 740,
    // keeping the window inside it.
    resize(std::min(1320, screen.width() - 40), std::min(820, screen.height() - 60));

    // Left: the flocks, filtered as typed.
    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    m_filter = NamedField(QStringLiteral("Herde suchen"), left);
    m_filter->setPlaceholderText(QStringLiteral("Herde/Stall suchen"));
    m_filter->setClearButtonEnabled(true);
    // The source keeps every flock; the proxy below filters on column 0 only, case-insensitively,
    // so only the name is searched.
    m_flocks = new QStandardItemModel(0, 3, this);
    m_flocks->setHorizontalHeaderLabels({QStringLiteral("Herde/Stall"), QStringLiteral("Proben"),
                                         QStringLiteral("Alter (Wochen)")});
    m_filtered = new QSortFilterProxyModel(this);
    m_filtered->setSourceModel(m_flocks);
    m_filtered->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_filtered->setFilterKeyColumn(0);
    m_flockList = new QTableView(left);
    m_flockList->setAccessibleName(QStringLiteral("Herden"));
    m_flockList->setModel(m_filtered);
    m_flockList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_flockList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_flockList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_flockList->verticalHeader()->hide();
    m_flockList->setWordWrap(false);
    m_flockList->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_flockList->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_flockList->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    leftLayout->addWidget(Caption(QStringLiteral("&Herde:"), m_filter, left));
    leftLayout->addWidget(m_filter);
    leftLayout->addWidget(m_flockList, 1);
    // The filter is the trimmed text. If rows remain and none is current, the first becomes
    // current, which through currentRowChanged shows that flock at once.
    connect(m_filter, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_filtered->setFilterFixedString(text.trimmed());
        if (m_filtered->rowCount() > 0 && !m_flockList->currentIndex().isValid())
            m_flockList->setCurrentIndex(m_filtered->index(0, 0));
    });
    // Down from the search moves into the list, as in the series window.
    connect(m_filter, &QLineEdit::returnPressed, this, [this] {
        if (!m_flockList->currentIndex().isValid() && m_filtered->rowCount() > 0)
            m_flockList->setCurrentIndex(m_filtered->index(0, 0));
        m_flockList->setFocus();
    });
    // Column 0 of the new current row holds the flock's name; the other columns only describe it.
    connect(m_flockList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    Guarded([this, current] { showFlock(current.siblingAtColumn(0).data().toString()); })();
            });

    // Right: the curve, the earlier flock, the limits; the table over the chart.
    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    m_summary = new QLabel(right);
    m_summary->setAccessibleName(QStringLiteral("Herde"));
    QFont bold = m_summary->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    m_summary->setFont(bold);
    rightLayout->addWidget(m_summary);

    auto *choices = new QHBoxLayout;
    // Index 0 is "(keine)"; any other index is a curve name from the store.
    m_curves = new QComboBox(right);
    m_curves->setAccessibleName(QStringLiteral("Sollkurve"));
    m_curves->setMinimumContentsLength(14);
    choices->addWidget(Caption(QStringLiteral("&Sollkurve:"), m_curves, right));
    choices->addWidget(m_curves);
    auto *editCurve = NamedButton(QStringLiteral("&Bearbeiten…"), right);
    auto *newCurve = NamedButton(QStringLiteral("&Neu…"), right);
    auto *importCurve = NamedButton(QStringLiteral("&Importieren…"), right);
    choices->addWidget(editCurve);
    choices->addWidget(newCurve);
    choices->addWidget(importCurve);
    choices->addSpacing(16);
    m_earlier = new QComboBox(right);
    m_earlier->setAccessibleName(QStringLiteral("Vergleich mit Herde"));
    m_earlier->setMinimumContentsLength(12);
    choices->addWidget(Caption(QStringLiteral("&Vergleich mit:"), m_earlier, right));
    choices->addWidget(m_earlier);
    choices->addStretch(1);
    rightLayout->addLayout(choices);

    auto *limits = new QHBoxLayout;
    const AlarmLimits kept = FlockAlarmLimits();
    // Both limit boxes share range 0–100 HU, two decimals and half-HU steps; they start from the
    // values kept in QSettings.
    const auto spin = [right](double value, const QString &name) {
        auto *box = new QDoubleSpinBox(right);
        box->setAccessibleName(name);
        box->setRange(0, 100);
        box->setDecimals(2);
        box->setSingleStep(0.5);
        box->setSuffix(QStringLiteral(" HU"));
        box->setValue(value);
        return box;
    };
    m_belowTarget = spin(double(kept.belowTarget), QStringLiteral("Alarm unter Soll ab"));
    m_fall = spin(double(kept.fall), QStringLiteral("Alarm Abfall ab"));
    limits->addWidget(Caption(QStringLiteral("Alarm „unter Soll“ bei mehr &als"), m_belowTarget, right));
    limits->addWidget(m_belowTarget);
    limits->addSpacing(12);
    limits->addWidget(Caption(QStringLiteral("„Abfall“ gegenüber der vorigen Probe bei mehr a&ls"), m_fall, right));
    limits->addWidget(m_fall);
    limits->addStretch(1);
    rightLayout->addLayout(limits);

    auto *split = new QSplitter(Qt::Vertical, right);
    m_table = new FlockTableModel(this);
    m_tableView = new QTableView(split);
    rightLayout->addWidget(Caption(QStringLiteral("P&roben (Doppelklick oder Enter zeigt die Messreihe):"), m_tableView, right));
    m_tableView->setAccessibleName(QStringLiteral("Proben der Herde"));
    m_tableView->setModel(m_table);
    m_tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableView->verticalHeader()->hide();
    m_tableView->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_tableView->horizontalHeader()->setStretchLastSection(true);
    // The table and the chart share a vertical splitter in which only the chart grows with the
    // window.
    m_chart = new FlockChartView(split);
    split->addWidget(m_tableView);
    split->addWidget(m_chart);
    split->setStretchFactor(1, 1);
    rightLayout->addWidget(split, 1);

    auto *buttons = new QHBoxLayout;
    m_status = new QLabel(right);
    m_status->setAccessibleName(QStringLiteral("Meldung"));
    buttons->addWidget(m_status, 1);
    auto *print = NamedButton(QStringLiteral("&Drucken…"), right);
    auto *preview = NamedButton(QStringLiteral("Druck&vorschau…"), right);
    auto *pdf = NamedButton(QStringLiteral("Als &PDF…"), right);
    auto *close = NamedButton(QStringLiteral("Schließen"), right);
    for (QPushButton *button : {print, preview, pdf, close})
        buttons->addWidget(button);
    rightLayout->addLayout(buttons);

    auto *whole = new QSplitter(Qt::Horizontal, this);
    whole->addWidget(left);
    whole->addWidget(right);
    whole->setStretchFactor(1, 1);
    whole->setSizes({290, 1030});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(whole);

    // Both a double-click and activation (such as Enter) open the sample's series; a row whose
    // series is 0 is ignored.
    connect(m_tableView, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (const qint64 series = m_table->seriesAt(index.row()))
            emit seriesChosen(series);
    });
    connect(m_tableView, &QTableView::activated, this, [this](const QModelIndex &index) {
        if (const qint64 series = m_table->seriesAt(index.row()))
            emit seriesChosen(series);
    });
    // QComboBox::activated fires only on a user's choice, so the setCurrentIndex calls in
    // reloadCurves do not write the flock's curve back to the store. Index 0 means no curve.
    connect(m_curves, &QComboBox::activated, this,
            [this](int index) { Guarded([this, index] { chooseCurve(index <= 0 ? QString() : m_curves->itemText(index)); })(); });
    connect(m_earlier, &QComboBox::activated, this, Guarded([this] { showRows(); }));
    connect(editCurve, &QPushButton::clicked, this, Guarded([this] { this->editCurve(false); }));
    connect(newCurve, &QPushButton::clicked, this, Guarded([this] { this->editCurve(true); }));
    connect(importCurve, &QPushButton::clicked, this, Guarded([this] { this->importCurve(); }));
    // valueChanged fires on every step or typed value, and each one writes the setting and
    // evaluates the flock again.
    for (QDoubleSpinBox *box : {m_belowTarget, m_fall})
        connect(box, &QDoubleSpinBox::valueChanged, this, Guarded([this] { setLimits(); }));
    connect(print, &QPushButton::clicked, this, Guarded([this] { printReport(); }));
    connect(preview, &QPushButton::clicked, this, Guarded([this] { previewReport(); }));
    connect(pdf, &QPushButton::clicked, this, Guarded([this] { savePdf(); }));
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    // Enter belongs to the field it is typed in (the search chooses the
    // flock), never to a button that happens to be the dialog's default.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);
    // Fills the list, the curves and an empty table before the search field gets focus.
    reload();
    m_filter->setFocus();
}

// Order matters: reloadCurves reads the m_flock that reloadFlocks keeps, and showRows reads the
// m_curve that reloadCurves sets.
void FlockView::reload()
{
    reloadFlocks();
    reloadCurves();
    showRows();
}

void FlockView::reloadFlocks()
{
    // Kept before the list and the comparison box are emptied, so both choices survive the
    // rebuild.
    const QString current = m_flock;
    const QString earlier = m_earlier->currentText();
    const QList<FlockSummary> flocks = m_document.store().listFlocks();
    m_flocks->setRowCount(0);
    m_earlier->clear();
    m_earlier->addItem(kNoEarlier);
    for (const FlockSummary &flock : flocks) {
        auto *name = new QStandardItem(flock.flock);
        name->setData(FlockKey(flock.flock), kKeyRole);
        auto *samples = new QStandardItem(QString::number(flock.samples));
        samples->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto *age = new QStandardItem(flock.latestAge);
        age->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_flocks->appendRow({name, samples, age});
        m_earlier->addItem(flock.flock);
    }
    // findText gives -1 when the earlier flock is gone, and max turns that into index 0,
    // "(keine)".
    m_earlier->setCurrentIndex(std::max(0, m_earlier->findText(earlier)));
    // The shown flock stays chosen, without choosing it again.
    const QSignalBlocker quiet(m_flockList->selectionModel());
    for (int row = 0; row < m_filtered->rowCount(); ++row) {
        if (m_filtered->index(row, 0).data(kKeyRole).toString() == FlockKey(current)) {
            m_flockList->setCurrentIndex(m_filtered->index(row, 0));
            break;
        }
    }
}

// The curve shown follows what the store records for the flock; without a flock, or with none
// recorded, index 0 and no curve.
void FlockView::reloadCurves()
{
    const QStringList names = m_document.store().curveNames();
    m_curves->clear();
    m_curves->addItem(kNoCurve);
    m_curves->addItems(names);
    const QString followed = m_flock.isEmpty() ? QString() : m_document.store().curveOfFlock(m_flock);
    // A recorded name missing from the list falls back to index 0; m_curve then stays empty and
    // the status line says so.
    m_curves->setCurrentIndex(followed.isEmpty() ? 0 : std::max(0, m_curves->findText(followed)));
    m_curve = followed.isEmpty() ? std::nullopt : m_document.store().curve(followed);
    if (!followed.isEmpty() && !m_curve)
        say(QStringLiteral("Die Sollkurve „%1“ der Herde gibt es nicht mehr.").arg(followed));
}

void FlockView::showFlock(const QString &flock)
{
    // Compared by FlockKey, so picking the flock already shown, or reselecting it after a reload,
    // reads nothing again.
    if (FlockKey(flock) == FlockKey(m_flock))
        return;
    // Stored trimmed; every later store call and report uses this form.
    m_flock = flock.trimmed();
    reloadCurves();
    showRows();
    m_tableView->scrollToBottom(); // the latest sample first in sight
}

void FlockView::showRows()
{
    // Limits come from the spin boxes, not from QSettings, so an unsaved value is what the rows
    // are judged by.
    const AlarmLimits limits{Extended(m_belowTarget->value()), Extended(m_fall->value())};
    const TargetCurve *curve = m_curve ? &*m_curve : nullptr;
    const QList<FlockRow> rows =
        m_flock.isEmpty() ? QList<FlockRow>{} : EvaluateFlock(m_document.store().flockSamples(m_flock), curve, limits);
    // Read again as the database changes: the place in the table stays.
    const int scrolled = m_tableView->verticalScrollBar()->value();
    // The current sample is remembered by series id, not by row, since the reset may move it; with
    // no current row this is 0 and nothing is searched.
    const qint64 current = m_table->seriesAt(m_tableView->currentIndex().row());
    m_table->setRows(rows, curve != nullptr);
    for (int row = 0; current && row < m_table->rowCount(); ++row) {
        if (m_table->seriesAt(row) == current)
            m_tableView->setCurrentIndex(m_table->index(row, 0));
    }
    // The scroll position is restored after the reset, which would otherwise jump back to the top.
    m_tableView->verticalScrollBar()->setValue(scrolled);
    QList<FlockRow> earlier;
    QString earlierName;
    // An earlier flock is only evaluated when one is chosen and it is not the flock shown; it gets
    // no curve, so only its samples are drawn for comparison.
    if (m_earlier->currentIndex() > 0 && FlockKey(m_earlier->currentText()) != FlockKey(m_flock)) {
        earlierName = m_earlier->currentText();
        earlier = EvaluateFlock(m_document.store().flockSamples(earlierName), nullptr, limits);
    }
    // What is shown is what the report prints.
    m_shown = FlockReportContent{m_flock, curve ? curve->name : QString(), limits, rows,
                                 FlockChartOf(rows, curve, earlier, earlierName), {}};
    // The chart and curve name come from m_shown, the same content report() copies.
    m_chart->setChart(m_shown.chart, m_shown.curveName);
    // Counts alarmed rows for the summary: for 3 rows with 1 alarmed it reads "Herde X: 3 Proben,
    // 1 Alarm".
    const qsizetype alarms = std::count_if(rows.cbegin(), rows.cend(), [](const FlockRow &row) { return row.alarmed(); });
    m_summary->setText(m_flock.isEmpty()
                           ? QStringLiteral("Keine Herde gewählt")
                           : QStringLiteral("Herde %1: %2, %3")
                                 .arg(m_flock)
                                 .arg(rows.size() == 1 ? QStringLiteral("1 Probe")
                                                       : QStringLiteral("%1 Proben").arg(rows.size()))
                                 .arg(alarms == 0 ? QStringLiteral("kein Alarm")
                                                  : alarms == 1 ? QStringLiteral("1 Alarm")
                                                                : QStringLiteral("%1 Alarme").arg(alarms)));
    m_summary->setAccessibleDescription(m_summary->text());
}

void FlockView::chooseCurve(const QString &name)
{
    // Without a flock there is nothing to attach a curve to; the exception ends the action.
    if (m_flock.isEmpty())
        throw EHaughError(QStringLiteral("Erst eine Herde wählen."));
    // Written to the store first; reloadCurves then reads the choice back from there rather than
    // trusting the combo box.
    m_document.store().setCurveOfFlock(m_flock, name);
    reloadCurves();
    showRows();
    say(name.isEmpty() ? QStringLiteral("Herde %1 ohne Sollkurve").arg(m_flock)
                       : QStringLiteral("Herde %1 folgt der Sollkurve „%2“").arg(m_flock, name));
    emit alarmsChanged();
}

void FlockView::editCurve(bool newCurve)
{
    // For a new curve this stays default-built, so the dialog opens with an empty, editable name
    // and empty rows.
    TargetCurve curve;
    if (!newCurve) {
        if (!m_curve)
            throw EHaughError(QStringLiteral("Keine Sollkurve gewählt: „Neu…“ legt eine an."));
        curve = *m_curve;
    }
    QDialog dialog(this);
    dialog.setWindowTitle(newCurve ? QStringLiteral("Neue Sollkurve") : QStringLiteral("Sollkurve „%1“").arg(curve.name));
    auto *layout = new QVBoxLayout(&dialog);
    auto *form = new QFormLayout;
    QLineEdit *name = NamedField(QStringLiteral("Name der Sollkurve"), &dialog);
    name->setText(curve.name);
    // An existing curve's name cannot be changed here; only its points can.
    name->setReadOnly(!newCurve);
    form->addRow(QStringLiteral("&Name:"), name);
    layout->addLayout(form);
    // Always at least 5 empty rows for new points, and never fewer than 12: 3 points give 12 rows,
    // 10 points give 15.
    auto *points = new QTableWidget(std::max<int>(int(curve.points.size()) + 5, 12), 2, &dialog);
    points->setAccessibleName(QStringLiteral("Punkte der Sollkurve"));
    points->setHorizontalHeaderLabels({QStringLiteral("Alter (Wochen)"), QStringLiteral("HU")});
    points->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    for (int row = 0; row < curve.points.size(); ++row) {
        points->setItem(row, 0, new QTableWidgetItem(curve.points[row].age));
        points->setItem(row, 1, new QTableWidgetItem(curve.points[row].hu));
    }
    layout->addWidget(points);
    auto *problem = new QLabel(&dialog);
    problem->setWordWrap(true);
    layout->addWidget(problem);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Captures by reference: on success `curve` becomes what was typed, so after exec the code
    // below sees the new name.
    connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        TargetCurve typed{name->text().trimmed(), {}};
        for (int row = 0; row < points->rowCount(); ++row) {
            const QString age = points->item(row, 0) ? points->item(row, 0)->text().trimmed() : QString();
            const QString hu = points->item(row, 1) ? points->item(row, 1)->text().trimmed() : QString();
            // Rows with both cells empty are skipped; a row with only one cell filled is kept, for
            // requireValid to judge.
            if (!age.isEmpty() || !hu.isEmpty())
                typed.points.append({age, hu});
        }
        try {
            typed.requireValid();
            // When editing, the curve as it was read is passed to saveCurve along with the new
            // one; a new curve passes none.
            const TargetCurve read = curve;
            m_document.store().saveCurve(typed, !newCurve, newCurve ? nullptr : &read);
            curve = typed;
            dialog.accept();
        } catch (const EHaughError &failure) {
            // On failure the dialog stays open with the reason under the table.
            problem->setText(ErrorBoxText(failure.message())); // stays open: nothing typed is lost
        }
    });
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A new curve becomes the shown flock's curve; an edited one already was its curve.
    if (newCurve && !m_flock.isEmpty())
        m_document.store().setCurveOfFlock(m_flock, curve.name);
    reloadCurves();
    showRows();
    emit alarmsChanged();
}

void FlockView::importCurve()
{
    // Opens in the folder last used, or in the documents folder.
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Sollkurve importieren"), FileDialogStart(),
                                                      QStringLiteral("CSV- und Textdateien (*.csv *.txt);;Alle Dateien (*)"),
                                                      nullptr, QFileDialog::DontUseNativeDialog);
    if (path.isEmpty())
        return;
    // The folder is remembered as soon as a file is chosen, even if reading it then fails.
    RememberFileFolder(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EHaughError(QStringLiteral("%1 kann nicht gelesen werden: %2").arg(path, file.errorString()));
    // One byte past 1 MiB is read, so a longer file shows as 1 048 577 bytes, more than 1 << 20 =
    // 1 048 576, without reading the whole file.
    const QByteArray bytes = file.read((1 << 20) + 1);
    if (bytes.size() > (1 << 20)) // a curve has some dozen points
        throw EHaughError(QStringLiteral("%1: länger als 1 MiB, keine Sollkurve").arg(path));
    bool named = false;
    // The name proposed is the file's complete base name; Cancel or a blank name imports nothing.
    const QString name = QInputDialog::getText(this, QStringLiteral("Sollkurve importieren"), QStringLiteral("Name der Sollkurve:"),
                                               QLineEdit::Normal, QFileInfo(path).completeBaseName(), &named)
                             .trimmed();
    if (!named || name.isEmpty())
        return;
    const TargetCurve curve = ReadCurveCsv(bytes, name);
    try {
        // Saved as new (false); a conflict from the store is reported as a curve of that name
        // already existing, pointing to "Bearbeiten…".
        m_document.store().saveCurve(curve, false);
    } catch (const EStoreConflict &) {
        throw EHaughError(QStringLiteral("Eine Sollkurve „%1“ gibt es schon; „Bearbeiten…“ ändert sie.").arg(name));
    }
    // The imported curve becomes the shown flock's curve straight away.
    if (!m_flock.isEmpty())
        m_document.store().setCurveOfFlock(m_flock, name);
    reloadCurves();
    showRows();
    say(QStringLiteral("Sollkurve „%1“ mit %2 Punkten importiert").arg(name).arg(curve.points.size()));
    emit alarmsChanged();
}

void FlockView::say(const QString &message)
{
    m_status->setText(message);
    m_status->setAccessibleDescription(message);
}

// Stored as typed, so the next FlockView starts from these limits, and others reading
// FlockAlarmLimits see them after alarmsChanged.
void FlockView::setLimits()
{
    QSettings settings;
    settings.setValue(QStringLiteral("Herde/AlarmUnterSoll"), m_belowTarget->value());
    settings.setValue(QStringLiteral("Herde/AlarmAbfall"), m_fall->value());
    showRows();
    emit alarmsChanged();
}

// Used by printing, preview and PDF alike; with no flock it throws before any dialog is shown.
FlockReportContent FlockView::report() const
{
    if (m_flock.isEmpty())
        throw EHaughError(QStringLiteral("Erst eine Herde wählen."));
    // Called before anything is handed out, so an exception from the store stops the report too.
    m_document.store().requireSound();
    // The lab as it is set when the report is made, not at each refresh.
    FlockReportContent content = m_shown;
    // Loaded per report, so a changed lab heading appears without re-evaluating the flock.
    content.lab = LoadLabHead(&m_document.store());
    return content;
}

PrintedPages FlockView::reportPages() const
{
    // report() runs when the pages are built, before the printer dialog, and the lambda keeps its
    // own copy of the content; the setup step leaves the printer as it is.
    return PrintedPages{[](QPrinter &) {}, [shown = report()](QPainter &painter, QPrinter &printer) {
                            PaintFlockReport(painter, printer, shown);
                        }};
}

void FlockView::printReport()
{
    // A status message appears only when print returns true.
    if (m_printer.print(this, reportPages()))
        say(QStringLiteral("Bericht gedruckt auf %1").arg(m_printer.printer().printerName()));
}

void FlockView::previewReport()
{
    m_printer.preview(this, reportPages());
}

void FlockView::savePdf()
{
    // Taken before the file dialog so that a missing flock is reported before a path is asked for.
    const FlockReportContent shown = report();
    // Proposes "Herde <flock>.pdf" in the folder last used.
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Bericht der Herde als PDF speichern"),
                                                      FileDialogStart(QStringLiteral("Herde %1.pdf").arg(m_flock)),
                                                      QStringLiteral("PDF-Dateien (*.pdf)"), nullptr,
                                                      QFileDialog::DontUseNativeDialog);
    if (path.isEmpty())
        return;
    RememberFileFolder(path);
    SaveOutput(FlockReportPdf(shown), path);
    say(QStringLiteral("Gespeichert: %1").arg(path));
}
