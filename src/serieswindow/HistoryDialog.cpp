#include "HistoryDialog.h"

#include "ErrorHandler.h"
#include "SeriesDocument.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

enum Role { SeriesRole = Qt::UserRole + 1, EggRole, ActionRole };

} // namespace

HistoryDialog::HistoryDialog(SeriesDocument &document, qint64 series, qint64 egg, QWidget *parent)
    : QDialog(parent), m_document(document), m_series(series), m_egg(egg)
{
    setWindowTitle(egg ? QStringLiteral("Verlauf des Eis") : QStringLiteral("Verlauf der Messreihe"));
    setAccessibleName(windowTitle());
    m_model = new QStandardItemModel(0, 9, this);
    m_model->setHorizontalHeaderLabels({"Zeit", "Benutzer", "Messreihe", "Aktion", "Nr", "Kennung", "Feld", "Vorher",
                                        "Nachher"});
    m_view = new QTableView(this);
    m_view->setAccessibleName(QStringLiteral("Verlauf"));
    m_view->setModel(m_model);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->verticalHeader()->hide();
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_everything = new QCheckBox(QStringLiteral("Alle Messreihen, auch gelöschte"), this);
    m_everything->setVisible(egg == 0);
    if (series == 0) { // no series shown: there is only the whole history
        m_everything->setChecked(true);
        m_everything->setEnabled(false);
    }
    m_restore = new QPushButton(QStringLiteral("Wiederherstellen"), this);
    m_restore->setAccessibleName(m_restore->text());
    m_restore->setToolTip(QStringLiteral("Ein gelöschtes Ei oder eine gelöschte Messreihe zurückholen"));
    m_restore->setEnabled(false);
    m_status = new QLabel(this);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->addButton(m_restore, QDialogButtonBox::ActionRole);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_everything);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_status);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_everything, &QCheckBox::toggled, this, Guarded([this] { reload(); }));
    connect(m_restore, &QPushButton::clicked, this, Guarded([this] { restoreSelected(); }));
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            Guarded([this] { updateRestore(); }));
    resize(1000, 500);
    reload();
}

void HistoryDialog::reload()
{
    const QList<HistoryEntry> entries =
        m_everything->isChecked() ? m_document.wholeHistory() : m_document.history(m_series);
    m_model->removeRows(0, m_model->rowCount());
    const QLocale locale;
    for (const HistoryEntry &entry : entries) {
        if (m_egg && entry.egg != m_egg)
            continue;
        const QVariantMap &fields = entry.after.isEmpty() ? entry.before : entry.after;
        QList<FieldChange> changes = ChangedFields(entry);
        if (changes.isEmpty())
            changes.append(FieldChange{});
        for (const FieldChange &change : changes) {
            const QString action = HistoryActionText(entry.action) + HistoryStepText(entry.step);
            QList<QStandardItem *> row;
            for (const QString &text :
                 {locale.toString(entry.time.toLocalTime(), QStringLiteral("dd.MM.yyyy HH:mm:ss")), entry.user,
                  entry.series ? QString::number(entry.series) : QString(), // 0: a curve
                  action, entry.egg ? fields.value(QStringLiteral("Nr")).toString() : QString(),
                  entry.egg ? fields.value(QStringLiteral("Kennung")).toString() : QString(), change.field,
                  ShownHistoryValue(change.field, change.before), ShownHistoryValue(change.field, change.after)})
                row.append(new QStandardItem(text));
            row[0]->setData(entry.series, SeriesRole);
            row[0]->setData(entry.egg, EggRole);
            row[0]->setData(int(entry.action), ActionRole);
            m_model->appendRow(row);
        }
    }
    m_view->scrollToBottom();
    updateRestore();
}

void HistoryDialog::updateRestore()
{
    const QModelIndex current = m_view->currentIndex();
    bool possible = false;
    if (current.isValid() && !m_document.isReadOnly()) {
        const QModelIndex first = m_model->index(current.row(), 0);
        const auto action = HistoryEntry::Action(first.data(ActionRole).toInt());
        const qint64 series = first.data(SeriesRole).toLongLong();
        const qint64 egg = first.data(EggRole).toLongLong();
        const bool seriesThere = m_document.hasSeries(series);
        if (action == HistoryEntry::Action::SeriesDeleted) {
            possible = !seriesThere;
        } else if (action == HistoryEntry::Action::EggDeleted && seriesThere) {
            possible = true;
            for (const EggRecord &stored : m_document.eggs(series))
                possible = possible && stored.id != egg;
        }
    }
    m_restore->setEnabled(possible);
}

void HistoryDialog::restoreSelected()
{
    const QModelIndex first = m_model->index(m_view->currentIndex().row(), 0);
    const qint64 series = first.data(SeriesRole).toLongLong();
    const qint64 egg = first.data(EggRole).toLongLong();
    if (HistoryEntry::Action(first.data(ActionRole).toInt()) == HistoryEntry::Action::SeriesDeleted)
        m_document.restoreSeries(series);
    else
        m_document.restoreEgg(series, egg);
    m_status->setText(egg ? QStringLiteral("Das Ei ist wiederhergestellt.") : QStringLiteral("Die Messreihe ist wiederhergestellt."));
    emit restored(series, egg);
    reload();
}
