/*
 * Shows a database's change history in a table, either of one series (or one egg of it) or of the
 * whole database, and lets a deleted egg or series be put back. A single series is read at once
 * into a QStandardItemModel, oldest first, a row per changed field. The whole history goes through
 * WholeHistoryModel, which reads pages of entries only when rows are asked for and drops the least
 * recently shown pages. Both models put a row's series, egg and action under the custom roles on
 * its first column. updateRestore and restoreSelected read them there to decide whether, and what,
 * to restore. reload swaps one model for the other and connects the new selection model each time.
 */
#include "HistoryDialog.h"

#include "ErrorHandler.h"
#include "SeriesDocument.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <functional>
#include <iterator>

namespace {

// Roles kept on column 0 of each row, above Qt::UserRole so they cannot clash with Qt's own roles;
// read back by updateRestore and restoreSelected.
enum Role { SeriesRole = Qt::UserRole + 1, EggRole, ActionRole };

// Nine columns; rowTexts returns its texts in this same order.
const QStringList kColumns{"Zeit", "Benutzer", "Messreihe", "Aktion", "Nr", "Kennung", "Feld", "Vorher", "Nachher"};

// The texts of a change's row; `field` the changed field's, or for a row
// that stands for the whole entry, every changed field's, joined.
QStringList rowTexts(const HistoryEntry &entry, const QString &seriesName, const QList<FieldChange> &changes)
{
    // Nr and Kennung come from `after`, or from `before` where `after` is empty, so an entry
    // without `after` still shows which egg it was.
    const QVariantMap &fields = entry.after.isEmpty() ? entry.before : entry.after;
    QStringList names;
    QStringList before;
    QStringList after;
    for (const FieldChange &change : changes) {
        names << change.field;
        before << ShownHistoryValue(change.field, change.before);
        after << ShownHistoryValue(change.field, change.after);
    }
    // A series made or deleted has no "before" or "after" to join.
    const auto joined = [](const QStringList &values) {
        // An empty list also counts as all empty and gives an empty text. Befores "5" and "" give
        // "5 · ", but "" and "" give nothing rather than a lone separator.
        return std::all_of(values.begin(), values.end(), [](const QString &value) { return value.isEmpty(); })
                   ? QString()
                   : values.join(QStringLiteral(" · "));
    };
    return {QLocale().toString(entry.time.toLocalTime(), QStringLiteral("dd.MM.yyyy HH:mm:ss")),
            entry.user,
            seriesName,
            HistoryActionText(entry.action) + HistoryStepText(entry.step),
            entry.egg ? fields.value(QStringLiteral("Nr")).toString() : QString(),
            entry.egg ? fields.value(QStringLiteral("Kennung")).toString() : QString(),
            names.join(QStringLiteral(", ")),
            joined(before),
            joined(after)};
}

} // namespace

// The whole history, newest first, a row an entry: read a page at a time as
// rows come into view, and only a few pages kept, so that a history of
// years opens at once and in little memory.
class WholeHistoryModel : public QAbstractTableModel {
public:
    // `failed` hears why a page could not be read.
    WholeHistoryModel(SeriesDocument &document, std::function<void(const QString &)> failed, QObject *parent)
        : QAbstractTableModel(parent), m_document(document), m_failed(std::move(failed)),
          m_upTo(document.lastHistoryId()), m_count(document.historyCount(m_upTo))
    {
    }

    // Rows beyond INT_MAX cannot be shown, so the count is clipped; a child index has no rows, as
    // the model is flat.
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(std::min<qint64>(m_count, INT_MAX));
    }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(kColumns.size()); }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Only the horizontal header has texts; a section past the columns gets an empty value.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < kColumns.size())
            return kColumns[section];
        return {};
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        // rowAt may read a page from the document, so even a const call here can reach the
        // database.
        const Row *row = rowAt(index.row());
        if (!row)
            return {};
        switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            // QStringList::value gives an empty text for a column past the end, so a short row
            // never reads outside its list.
            return row->texts.value(index.column());
        case SeriesRole:
            return row->series;
        case EggRole:
            return row->egg;
        case ActionRole:
            return row->action;
        default:
            return {};
        }
    }

private:
    // One entry as shown, with the data updateRestore needs kept beside its texts.
    struct Row {
        QStringList texts;
        qint64 series = 0;
        qint64 egg = 0;
        int action = 0;
    };
    // Entries read per page. With 16 pages kept, at most 3200 rows are held at once.
    static constexpr int kPage = 200;
    static constexpr qsizetype kPagesKept = 16;

    const Row *rowAt(int row) const
    {
        // Row 450 lies on page 2, at place 50 within it.
        const qint64 page = row / kPage;
        if (!m_pages.contains(page))
            load(page);
        // Moving the page to the end keeps m_recent ordered by last use, so eviction in load takes
        // the page shown longest ago.
        m_recent.removeAll(page);
        m_recent.append(page);
        const QList<Row> &rows = m_pages[page];
        const qsizetype at = row % kPage;
        // A page shorter than kPage (the last one, or one that failed to read) gives no row past
        // its end; data then returns an empty value.
        return at < rows.size() ? &rows[at] : nullptr;
    }
    void load(qint64 page) const
    {
        // A page that cannot be read shows empty rows and says why, once; it
        // is read again once it has left the pages kept.
        QList<HistoryEntry> entries;
        QHash<qint64, QString> names;
        try {
            // Each page is asked for with the same m_upTo that gave m_count, so offsets and the
            // row count refer to one bound.
            entries = m_document.historyPage(m_upTo, page * kPage, kPage);
            QSet<qint64> series;
            for (const HistoryEntry &entry : entries) {
                // Names already cached are not asked for again, and entries without a series are
                // left out.
                if (entry.series && !m_names.contains(entry.series))
                    series.insert(entry.series);
            }
            // Names are read in one call per page, not one per entry.
            names = m_document.seriesNames(series);
        } catch (const EHaughError &failure) {
            // The entries are cleared as well, because they may already have been read when
            // reading the names fails; the page then stays empty.
            m_failed(ErrorBoxText(failure.message()));
            entries.clear();
        }
        // On failure `names` is empty and the cache is left as it was.
        m_names.insert(names);
        QList<Row> rows;
        rows.reserve(entries.size());
        for (const HistoryEntry &entry : entries) {
            const QString name = entry.series ? m_names.value(entry.series, QStringLiteral("#%1").arg(entry.series))
                                              : QString(); // 0: a target curve
            // ChangedFields is passed whole, so a page row joins every field an entry changed,
            // where the single series' view gives each field its own row.
            rows.append(Row{rowTexts(entry, name, ChangedFields(entry)), entry.series, entry.egg, int(entry.action)});
        }
        m_pages.insert(page, rows);
        // The new page is not yet in m_recent (rowAt appends it after load), so it is never the
        // one evicted here; after rowAt appends it, at most 16 pages remain.
        while (m_recent.size() >= kPagesKept)
            m_pages.remove(m_recent.takeFirst());
    }

    SeriesDocument &m_document;
    std::function<void(const QString &)> m_failed;
    // The newest entry's id when the model was made; m_count is counted up to that same id.
    qint64 m_upTo;
    qint64 m_count;
    // Mutable because pages and names are filled from data(), which is const.
    mutable QHash<qint64, QList<Row>> m_pages;
    mutable QList<qint64> m_recent; // least recently shown first
    // Series names by id, kept across pages and never evicted.
    mutable QHash<qint64, QString> m_names;
};

HistoryDialog::HistoryDialog(SeriesDocument &document, qint64 series, qint64 egg, QWidget *parent)
    : QDialog(parent), m_document(document), m_series(series), m_egg(egg)
{
    setWindowTitle(egg ? QStringLiteral("Verlauf des Eis") : QStringLiteral("Verlauf der Messreihe"));
    setAccessibleName(windowTitle());
    m_view = new QTableView(this);
    m_view->setAccessibleName(QStringLiteral("Verlauf"));
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->verticalHeader()->hide();
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_everything = new QCheckBox(QStringLiteral("Alle Messreihen, auch gelöschte"), this);
    // An egg's history has nothing to widen to, so the box is hidden there.
    m_everything->setVisible(egg == 0);
    if (series == 0) { // no series shown: there is only the whole history
        m_everything->setChecked(true);
        m_everything->setEnabled(false);
    }
    m_restore = new QPushButton(QStringLiteral("Wiederherstellen"), this);
    m_restore->setAccessibleName(m_restore->text());
    m_restore->setToolTip(QStringLiteral("Ein gelöschtes Ei oder eine gelöschte Messreihe zurückholen"));
    // Enabled by updateRestore only when the current row shows something that can be put back.
    m_restore->setEnabled(false);
    m_status = new QLabel(this);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Added with ActionRole so the button box places it next to Close without it closing the
    // dialog.
    buttons->addButton(m_restore, QDialogButtonBox::ActionRole);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_everything);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_status);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_everything, &QCheckBox::toggled, this, Guarded([this] { reload(); }));
    connect(m_restore, &QPushButton::clicked, this, Guarded([this] { restoreSelected(); }));
    resize(1000, 500);
    // Builds the first model; the box's toggled signal calls reload again for every later change.
    reload();
}

void HistoryDialog::reload()
{
    // The old model is kept and deleted only after the view has the new one. The models are
    // children of the dialog, so without the delete each toggle would leave one more until the
    // dialog closes.
    QAbstractItemModel *before = m_view->model();
    m_status->clear();
    if (m_everything->isChecked()) {
        setWindowTitle(QStringLiteral("Verlauf aller Messreihen"));
        // Newest first, read as it is scrolled through.
        m_view->setModel(new WholeHistoryModel(
            m_document, [this](const QString &reason) { m_status->setText(QStringLiteral("Nicht gelesen: %1").arg(reason)); },
            this));
        QHeaderView *header = m_view->horizontalHeader();
        header->setSectionResizeMode(QHeaderView::Interactive);
        // Eight widths for nine columns: the last one, "Nachher", stretches to the view's edge.
        const int widths[] = {140, 80, 160, 150, 40, 70, 120, 120};
        for (int column = 0; column < int(std::size(widths)); ++column)
            header->resizeSection(column, widths[column]);
    } else {
        setWindowTitle(m_egg ? QStringLiteral("Verlauf des Eis") : QStringLiteral("Verlauf der Messreihe"));
        // One series' history, oldest first, a row a changed field.
        auto *model = new QStandardItemModel(0, int(kColumns.size()), this);
        model->setHorizontalHeaderLabels(kColumns);
        // A series that no longer exists, or series 0, gets an empty name in every row.
        const QString name = m_document.hasSeries(m_series) ? m_document.head(m_series).name : QString();
        for (const HistoryEntry &entry : m_document.history(m_series)) {
            // In an egg's history only entries of that egg are kept.
            if (m_egg && entry.egg != m_egg)
                continue;
            QList<FieldChange> changes = ChangedFields(entry);
            // An entry with no changed field still gets one row, with an empty field and values,
            // so that it is seen and can be restored.
            if (changes.isEmpty())
                changes.append(FieldChange{});
            for (const FieldChange &change : changes) {
                QList<QStandardItem *> row;
                // Each change is passed on its own, so `names`, `before` and `after` hold one
                // value each and nothing is joined.
                for (const QString &text : rowTexts(entry, name, {change}))
                    row.append(new QStandardItem(text));
                // The roles go on the first cell only; updateRestore and restoreSelected read
                // column 0 of the current row.
                row[0]->setData(entry.series, SeriesRole);
                row[0]->setData(entry.egg, EggRole);
                row[0]->setData(int(entry.action), ActionRole);
                model->appendRow(row);
            }
        }
        m_view->setModel(model);
        m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        // Oldest first, so the newest change is shown at the bottom.
        m_view->scrollToBottom();
    }
    delete before;
    // setModel gives the view a new selection model, so the connection has to be made again after
    // each swap.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            Guarded([this] { updateRestore(); }));
    // After a swap there is no current row, so this disables the button until a row is chosen.
    updateRestore();
}

void HistoryDialog::updateRestore()
{
    const QModelIndex current = m_view->currentIndex();
    bool possible = false;
    // A read-only document never offers restoring.
    if (current.isValid() && !m_document.isReadOnly()) {
        const QModelIndex first = m_view->model()->index(current.row(), 0);
        const auto action = HistoryEntry::Action(first.data(ActionRole).toInt());
        const qint64 series = first.data(SeriesRole).toLongLong();
        const qint64 egg = first.data(EggRole).toLongLong();
        const bool seriesThere = m_document.hasSeries(series);
        // A deleted series can be restored only while no series with its id exists; an entry of
        // any other action offers nothing.
        if (action == HistoryEntry::Action::SeriesDeleted) {
            possible = !seriesThere;
        } else if (action == HistoryEntry::Action::EggDeleted && seriesThere) {
            // An egg counts as deleted when its series exists and none of its stored eggs has its
            // id; with eggs 3, 4 and 7 stored, egg 5 can be restored, egg 4 cannot.
            possible = true;
            for (const EggRecord &stored : m_document.eggs(series))
                possible = possible && stored.id != egg;
        }
    }
    m_restore->setEnabled(possible);
}

void HistoryDialog::restoreSelected()
{
    const QModelIndex first = m_view->model()->index(m_view->currentIndex().row(), 0);
    const qint64 series = first.data(SeriesRole).toLongLong();
    const qint64 egg = first.data(EggRole).toLongLong();
    // The action picks what to put back: a deleted series as a whole, otherwise the single egg.
    if (HistoryEntry::Action(first.data(ActionRole).toInt()) == HistoryEntry::Action::SeriesDeleted)
        m_document.restoreSeries(series);
    else
        m_document.restoreEgg(series, egg);
    emit restored(series, egg);
    // reload clears the status line, so the message is set after it.
    reload();
    m_status->setText(egg ? QStringLiteral("Das Ei ist wiederhergestellt.") : QStringLiteral("Die Messreihe ist wiederhergestellt."));
}
