#include "SeriesListPane.h"

#include "PaneFields.h"
#include "SeriesModels.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableView>
#include <QVBoxLayout>

#include <utility>

SeriesListPane::SeriesListPane(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_search = NamedField(QStringLiteral("Suche"), this);
    m_search->setPlaceholderText(QStringLiteral("Suche: Bezeichnung, Herde, Prüfer, Datum"));
    m_search->setClearButtonEnabled(true);
    m_new = NamedButton(QStringLiteral("Neue Messreihe"), this);
    m_list = new QTableView(this);
    m_list->setAccessibleName(QStringLiteral("Messreihen"));
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several series are chosen for a comparison.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->verticalHeader()->hide();
    m_list->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_list->setWordWrap(false);
    m_list->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_filteredOut = new QLabel(QStringLiteral("Gezeigte Messreihe ist ausgefiltert"), this);
    m_filteredOut->setAccessibleName(QStringLiteral("Gezeigte Messreihe ist ausgefiltert"));
    m_filteredOut->hide();
    layout->addWidget(m_search);
    layout->addWidget(m_filteredOut);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_new);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        {
            // A row hidden by the search hands "current" to a neighbour:
            // that shows no other series.
            const QScopedValueRollback filtering(m_filtering, true);
            m_filterModel->setSearchText(text);
        }
        markShown(m_shown);
    });
}

void SeriesListPane::setModels(SeriesListModel *list, SeriesFilterModel *filter)
{
    m_shown = 0;
    m_list->setModel(filter);
    delete std::exchange(m_filterModel, filter);
    delete std::exchange(m_listModel, list);
    // Columns as wide as their widest text can be, measured once: fitting
    // them to the rows would measure thousands of rows each time the
    // shown series changes, and hold the window up on a large database.
    QHeaderView *header = m_list->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(SeriesListModel::Name, QHeaderView::Stretch);
    const QFontMetrics cells = m_list->fontMetrics();
    const QFontMetrics titles = header->fontMetrics();
    const int room = cells.height();
    for (const auto &[column, widest] : {std::pair{SeriesListModel::Date, QStringLiteral("00.00.0000")},
                                         std::pair{SeriesListModel::Count, QStringLiteral("9999 Eier, 9999 gültig")},
                                         std::pair{SeriesListModel::Mean, QStringLiteral("100,00")}}) {
        const QString title = list->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        header->resizeSection(column, std::max(cells.horizontalAdvance(widest), titles.horizontalAdvance(title)) + room);
    }
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (m_filtering)
                    return;
                const qint64 series = m_listModel->seriesAt(m_filterModel->mapToSource(current).row());
                if (series && series != m_shown)
                    emit seriesChosen(series);
            });
}

QString SeriesListPane::searchText() const
{
    return m_search->text();
}

void SeriesListPane::markShown(qint64 series)
{
    m_shown = series;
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

QList<qint64> SeriesListPane::chosen() const
{
    QList<qint64> series;
    for (const QModelIndex &index : m_list->selectionModel()->selectedRows())
        series << m_listModel->seriesAt(m_filterModel->mapToSource(index).row());
    return series;
}

int SeriesListPane::shownRowOf(qint64 series) const
{
    return m_filterModel->mapFromSource(m_listModel->index(m_listModel->rowOf(series), 0)).row();
}

qint64 SeriesListPane::seriesNear(int row) const
{
    const QModelIndex near = m_filterModel->index(std::min(row, m_filterModel->rowCount() - 1), 0);
    return near.isValid() ? m_listModel->seriesAt(m_filterModel->mapToSource(near).row()) : 0;
}

void SeriesListPane::clearSearch()
{
    m_search->clear();
}

void SeriesListPane::focusSearch()
{
    m_search->setFocus();
    m_search->selectAll();
}
