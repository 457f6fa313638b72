/*
 * Holds the Qt models behind the series window's list of series and its egg table. SeriesListModel
 * reads the series heads at once, while egg counts, means and flock alarms are computed on
 * std::async threads; 10 ms timers poll those futures and merge the results on the GUI thread.
 * SeriesFilterModel narrows the list by a case-insensitive substring of a per-row search text that
 * it reads through a private role. EggTableModel shows the evaluated eggs of one series and writes
 * edits of four columns back through the SeriesDocument.
 */
#include "SeriesModels.h"

#include "FlockView.h"
#include "ErrorHandler.h"
#include "HaughError.h"
#include "eggs/Dates.h"
#include "eggs/Measurement.h"
#include "numbers/DecimalText.h"

#include <QLocale>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace {

// Private role through which the filter asks the list model for a row's joined search text; views
// never request it.
constexpr int kSearchRole = Qt::UserRole + 1;

} // namespace

SeriesListModel::SeriesListModel(SeriesDocument &document, QObject *parent)
    : QAbstractTableModel(parent), m_document(document)
{
    // The timer only polls: every 10 ms it checks whether the background count is ready, so the
    // result is merged on the GUI thread where the model may change.
    m_countingDone.setInterval(10);
    connect(&m_countingDone, &QTimer::timeout, this, &SeriesListModel::takeCounts);
    m_alarmsDone.setInterval(10);
    connect(&m_alarmsDone, &QTimer::timeout, this, &SeriesListModel::takeAlarms);
    reload();
}

// Blocks until a running count or alarm read ends, so neither outlives the model.
SeriesListModel::~SeriesListModel()
{
    if (m_counting.valid())
        m_counting.wait();
    if (m_alarming.valid())
        m_alarming.wait();
}

// While held, a count scheduled by reload is kept in m_heldCounting instead of starting; releasing
// starts the kept one, if there is one.
void SeriesListModel::holdCounting(bool hold)
{
    m_held = hold;
    if (!hold && m_heldCounting) {
        // std::exchange leaves the held callable empty, so a second release starts nothing.
        m_counting = std::async(std::launch::async, std::exchange(m_heldCounting, {}));
        m_countingDone.start();
    }
}

void SeriesListModel::refreshAlarms()
{
    // Only one alarm read runs at a time; requests arriving during it set m_alarmsAgain, and
    // takeAlarms then starts exactly one more read, e.g. three requests during one read give one
    // further read.
    if (m_alarming.valid()) {
        m_alarmsAgain = true;
        return;
    }
    m_alarming = std::async(std::launch::async, m_document.alarmsElsewhere(FlockAlarmLimits()));
    m_alarmsDone.start();
}

void SeriesListModel::takeAlarms()
{
    // wait_for with zero time never blocks, so a tick before the result is ready simply returns
    // and the timer tries again 10 ms later.
    if (!m_alarming.valid() || m_alarming.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    m_alarmsDone.stop();
    try {
        setAlarms(m_alarming.get());
    } catch (const EHaughError &) {
        // The marks stay as they were, and are read again with the next
        // change; a database out of reach is said by the window already.
    }
    if (std::exchange(m_alarmsAgain, false))
        refreshAlarms();
}

void SeriesListModel::reload()
{
    // Waiting first ensures no older count is merged into the freshly read rows.
    if (m_counting.valid())
        m_counting.wait(); // its counts would be older than the list
    beginResetModel();
    m_series = m_document.listSeriesHeads();
    // Made when the search first asks, not while the window opens.
    m_searchTexts = QList<QString>(m_series.size());
    endResetModel();
    // Counts no longer apply, so the Count column shows blank until takeCounts merges new ones.
    m_counted = false;
    m_fresh.clear();
    // Begun once the event loop runs: the window is shown first.
    QTimer::singleShot(0, this, [this, counting = m_document.countingElsewhere(FlockAlarmLimits())] {
        if (m_held) {
            m_heldCounting = counting;
            return;
        }
        m_counting = std::async(std::launch::async, counting);
        m_countingDone.start();
    });
}

void SeriesListModel::clear()
{
    beginResetModel();
    m_series.clear();
    m_searchTexts.clear();
    endResetModel();
}

void SeriesListModel::takeCounts()
{
    if (!m_counting.valid() || m_counting.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    m_countingDone.stop();
    QHash<qint64, SeriesSummary> counts;
    try {
        counts = m_counting.get();
    } catch (const EHaughError &failure) {
        // The failure goes out as a signal; m_counted stays false, so the Count column stays
        // blank.
        emit countingFailed(failure.message());
        return;
    }
    QHash<qint64, QString> alarms;
    // Alarms are taken for every row, but count figures only for rows not refreshed since reload,
    // since a refreshed row's summary is newer than the background count.
    for (SeriesSummary &series : m_series) {
        const SeriesSummary count = counts.value(series.id);
        if (!count.alarm.isEmpty())
            alarms.insert(series.id, count.alarm);
        if (m_fresh.contains(series.id))
            continue;
        series.count = count.count;
        series.validCount = count.validCount;
        series.mean = count.mean;
    }
    setAlarms(alarms);
    m_counted = true;
    if (!m_series.isEmpty())
        emit dataChanged(index(0, Count), index(int(m_series.size()) - 1, Mean));
}

// Brings one row in line with the document: removes it if the series is gone, inserts it in date
// order if new, otherwise updates it and moves it when its place changed.
void SeriesListModel::refreshSeries(qint64 series)
{
    const int row = rowOf(series);
    if (!m_document.hasSeries(series)) {
        if (row >= 0) {
            beginRemoveRows({}, row, row);
            m_series.removeAt(row);
            m_searchTexts.removeAt(row);
            endRemoveRows();
        }
        return;
    }
    const SeriesSummary summary = m_document.summaryOf(series);
    // Marked fresh so a later takeCounts keeps these figures instead of overwriting them.
    m_fresh.insert(series);
    // Newest first, by date, then by creation.
    const auto before = [&summary](const SeriesSummary &other) {
        // Sorted by date descending, then id descending; e.g. for a series dated the 5th with id
        // 7, a series of the 6th or of the 5th with id 9 comes before it.
        return other.date > summary.date || (other.date == summary.date && other.id > summary.id);
    };
    // Where it belongs among the others, which stay in order.
    const int target = int(std::count_if(m_series.cbegin(), m_series.cend(), [&](const SeriesSummary &other) {
        return other.id != series && before(other);
    }));
    if (row < 0) {
        beginInsertRows({}, target, target);
        m_series.insert(target, summary);
        m_searchTexts.insert(target, searchTextOf(summary));
        endInsertRows();
        return;
    }
    m_series[row] = summary;
    m_searchTexts[row] = searchTextOf(summary);
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    // A new date moves the row; moved, not taken out and put in, so that
    // the selection stays on this series.
    if (target != row && beginMoveRows({}, row, row, {}, target > row ? target + 1 : target)) {
        m_series.move(row, target);
        m_searchTexts.move(row, target);
        endMoveRows();
    }
}

qint64 SeriesListModel::seriesAt(int row) const
{
    // 0 for any row out of range, including -1 from an unmapped index.
    return row >= 0 && row < m_series.size() ? m_series[row].id : 0;
}

int SeriesListModel::rowOf(qint64 series) const
{
    for (qsizetype i = 0; i < m_series.size(); ++i) {
        if (m_series[i].id == series)
            return int(i);
    }
    return -1;
}

int SeriesListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_series.size());
}

int SeriesListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SeriesListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const SeriesSummary &series = m_series[index.row()];
    // Built lazily and cached in m_searchTexts, which data may fill although it is const.
    if (role == kSearchRole)
    {
        QString &text = m_searchTexts[index.row()];
        if (text.isNull())
            text = searchTextOf(series);
        return text;
    }
    if (role == Qt::TextAlignmentRole)
        return index.column() >= Count ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    // A sample of a flock with an alarm is marked beside its name.
    if (index.column() == Name && m_alarms.contains(series.id)) {
        if (role == Qt::DecorationRole)
            return alarmMark();
        if (role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole)
            return m_alarms.value(series.id);
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Name:
        return series.name;
    case Date:
        return ShownDate(series.date);
    case Count:
        // Blank while counting, unless this row was refreshed and already holds its own figures.
        if (!m_counted && !m_fresh.contains(series.id))
            return QString(); // still being counted
        return EggCountText(series.count, series.validCount);
    default:
        return series.mean ? FormatTwoDecimals(*series.mean, DecimalChar()) : QString();
    }
}

QIcon SeriesListModel::alarmMark()
{
    // Drawn once, on the first call: a filled triangle with a white bar and dot.
    static const QIcon mark = [] {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xC6, 0x28, 0x28));
        painter.drawPolygon(QPolygonF{QPointF(8, 1.5), QPointF(15, 14.5), QPointF(1, 14.5)});
        painter.setPen(QPen(Qt::white, 2));
        painter.drawLine(QPointF(8, 5.5), QPointF(8, 10));
        painter.drawPoint(QPointF(8, 12.5));
        return QIcon(pixmap);
    }();
    return mark;
}

void SeriesListModel::setAlarms(const QHash<qint64, QString> &alarms)
{
    // Unchanged alarms emit nothing, so repeated reads do not repaint the list.
    if (alarms == m_alarms)
        return;
    m_alarms = alarms;
    if (!m_series.isEmpty())
        emit dataChanged(index(0, Name), index(int(m_series.size()) - 1, Name));
}

QString SeriesListModel::searchTextOf(const SeriesSummary &series)
{
    // Every head field a user may remember, and the date as it is shown.
    return QStringList{series.name,     series.flock, series.examiner, series.remark, ShownDate(series.date),
                       series.date.toString(Qt::ISODate)}
        .join(u'\n');
}

QVariant SeriesListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char *const names[] = {"Bezeichnung", "Datum", "Anzahl", "Mittel HU"};
    // Indexed by section in column order: Name, Date, Count, Mean.
    return QString::fromUtf8(names[section]);
}

void SeriesFilterModel::setSearchText(const QString &text)
{
    // Trimmed; an empty search accepts every row.
    m_text = text.trimmed();
    invalidateRowsFilter();
}

bool SeriesFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_text.isEmpty())
        return true;
    return sourceModel()
        ->index(sourceRow, 0, sourceParent)
        .data(kSearchRole)
        .toString()
        .contains(m_text, Qt::CaseInsensitive);
}

EggTableModel::EggTableModel(SeriesDocument &document, QObject *parent)
    : QAbstractTableModel(parent), m_document(document)
{
}

void EggTableModel::showSeries(qint64 series, const GradeLimits &limits)
{
    m_series = series;
    m_limits = limits;
    reload();
}

void EggTableModel::reload()
{
    beginResetModel();
    // Series 0 gives an empty table without touching the document.
    m_eggs = m_series ? EvaluateEggs(m_document.eggs(m_series), m_limits) : QList<EvaluatedEgg>();
    endResetModel();
}

int EggTableModel::rowOfEgg(qint64 egg) const
{
    for (qsizetype i = 0; i < m_eggs.size(); ++i) {
        if (m_eggs[i].egg.id == egg)
            return int(i);
    }
    return -1;
}

int EggTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_eggs.size());
}

int EggTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant EggTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const EvaluatedEgg &row = m_eggs[index.row()];
    if (role == Qt::TextAlignmentRole)
        return index.column() == Kennung || index.column() == Bemerkung ? QVariant()
                                                                         : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    // The evaluation's reason for the egg, shown only when there is one.
    if (role == Qt::ToolTipRole)
        return row.reason.isEmpty() ? QVariant() : QVariant(row.reason);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case Nr:
        return row.egg.position;
    case Kennung:
        return row.egg.ident;
    // Under "Gewicht (g)", "63,0" for "63,0 g"; edited as it was typed.
    case Gewicht:
        // Shown without its unit; the edit role gives the text as stored, so the editor opens on
        // exactly what was typed.
        return role == Qt::DisplayRole ? MeasurementWithoutUnit(row.egg.weight) : row.egg.weight;
    case Hoehe:
        return role == Qt::DisplayRole ? MeasurementWithoutUnit(row.egg.height) : row.egg.height;
    case HU:
        return row.hu;
    case Klasse:
        return row.grade;
    default:
        return row.egg.remark;
    }
}

QVariant EggTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char *const names[] = {"Nr", "Kennung", "Gewicht (g)", "Eiklarhöhe (mm)", "HU", "Klasse", "Bemerkung"};
    return QString::fromUtf8(names[section]);
}

Qt::ItemFlags EggTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    const int column = index.column();
    // Only ident, weight, height and remark are editable, and none of them while the document is
    // read-only.
    if (!m_document.isReadOnly() &&
        (column == Kennung || column == Gewicht || column == Hoehe || column == Bemerkung))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool EggTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    // The old record is kept so the document receives both before and after versions of the egg.
    const EggRecord before = m_eggs[index.row()].egg;
    EggRecord after = before;
    const QString text = value.toString();
    QString problem;
    switch (index.column()) {
    case Kennung:
        after.ident = text;
        break;
    case Gewicht:
        after.weight = text;
        problem = MeasurementProblem(QStringLiteral("Gewicht"), text);
        break;
    case Hoehe:
        after.height = text;
        problem = MeasurementProblem(QStringLiteral("Eiklarhöhe"), text);
        break;
    case Bemerkung:
        after.remark = text;
        break;
    default:
        return false;
    }
    // Checked before the measurement problem, so reconfirming an unchanged value neither writes
    // nor warns.
    if (after == before)
        return false;
    if (!problem.isEmpty()) {
        emit editRefused(problem);
        return false;
    }
    // An edit is a delegate's commit inside Qt's code: no exception may
    // leave it, and no dialog may open in it. The window says why.
    try {
        m_document.editEgg(m_series, before, after);
        return true;
    } catch (const EHaughError &failure) {
        emit editRefused(ErrorBoxText(failure.message()));
    } catch (const std::exception &failure) {
        // Other standard exceptions are reported as their message text, so none leaves the
        // delegate's commit.
        emit editRefused(QString::fromLocal8Bit(failure.what()));
    }
    return false;
}
