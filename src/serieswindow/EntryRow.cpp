#include "EntryRow.h"

#include "ErrorHandler.h"
#include "PaneFields.h"
#include "HaughError.h"
#include "SeriesDocument.h"
#include "eggs/Measurement.h"
#include "eggs/SeriesRules.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

EntryRow::EntryRow(std::function<QList<EggRecord>()> shownEggs, std::function<qint64()> makeSeries, QWidget *parent)
    : QWidget(parent), m_shownEggs(std::move(shownEggs)), m_makeSeries(std::move(makeSeries))
{
    auto *entry = new QHBoxLayout(this);
    entry->setContentsMargins(0, 0, 0, 0);
    m_ident = NamedField(QStringLiteral("Kennung"), this);
    m_weight = NamedField(QStringLiteral("Gewicht"), this);
    m_height = NamedField(QStringLiteral("Eiklarhöhe"), this);
    auto *recordButton = NamedButton(QStringLiteral("Erfassen"), this);
    m_record = recordButton;
    // Out of the tab order: Tab goes from the weight to the height.
    auto *weigh = NamedButton(QStringLiteral("Wiegen"), this);
    m_weigh = weigh;
    weigh->setFocusPolicy(Qt::NoFocus);
    weigh->setToolTip(QStringLiteral("Gewicht von der Waage (F2); einstellen unter Extras › Waage…"));
    entry->addWidget(Caption(QStringLiteral("Kennung"), m_ident, this));
    entry->addWidget(m_ident);
    entry->addWidget(Caption(QStringLiteral("Gewicht (g)"), m_weight, this));
    entry->addWidget(m_weight);
    entry->addWidget(weigh);
    entry->addWidget(Caption(QStringLiteral("Eiklarhöhe (mm)"), m_height, this));
    entry->addWidget(m_height);
    entry->addWidget(recordButton);
    // Room for a balance's "100,255", and as much for the height.
    for (QLineEdit *edit : {m_weight, m_height})
        edit->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000,000")) + 12);
    connect(weigh, &QPushButton::clicked, this, &EntryRow::weighRequested);
    // A refused text stays marked until it is typed over.
    for (QLineEdit *edit : {m_weight, m_height})
        connect(edit, &QLineEdit::textEdited, edit, [edit] { UnmarkField(edit); });
    // Enter in the weight moves on; Enter in the height records the egg, as
    // a gauge that types a value and Enter expects. A height left from a
    // refused egg is selected, so that the next one replaces it.
    // The weight is checked where it is typed, on Enter and on leaving it,
    // as the height is when the egg is recorded.
    connect(m_weight, &QLineEdit::returnPressed, m_height, [this] {
        if (const QString problem = MeasurementProblem(QStringLiteral("Gewicht"), m_weight->text()); !problem.isEmpty())
            return refuse(m_weight, problem);
        m_height->setFocus();
        m_height->selectAll();
    });
    connect(m_height, &QLineEdit::returnPressed, this, Guarded([this] { record(); }));
    connect(recordButton, &QPushButton::clicked, this, Guarded([this] { record(); }));
    m_weight->installEventFilter(this);
    m_height->installEventFilter(this);
}

QList<QWidget *> EntryRow::tabOrder() const
{
    return {m_ident, m_weight, m_height, m_record};
}

QList<QWidget *> EntryRow::editing() const
{
    return {m_ident, m_weight, m_weigh, m_height, m_record};
}

void EntryRow::setDocument(SeriesDocument *document)
{
    m_document = document;
    forget();
}

void EntryRow::forget()
{
    m_entries.clear();
    m_series = 0;
    m_restore = false;
}

void EntryRow::switchTo(qint64 series)
{
    // What was typed with no series shown goes on to the series made of it.
    const bool carryEntry = m_series == 0;
    const bool other = series != m_series;
    if (other && !carryEntry)
        keepEntry();
    m_series = series;
    m_restore = other && !carryEntry;
}

void EntryRow::settle()
{
    if (std::exchange(m_restore, false))
        restoreEntry();
    else
        followIdent();
}

bool EntryRow::hasTyped()
{
    keepEntry();
    bool typed = false;
    for (const Entry &entry : std::as_const(m_entries))
        typed |= !entry.weight.isEmpty() || !entry.height.isEmpty();
    return typed;
}

void EntryRow::clearMeasurements()
{
    m_weight->clear();
    m_height->clear();
}

void EntryRow::keepEntry()
{
    const Entry entry{m_ident->text(), m_weight->text(), m_height->text(), m_proposedIdent};
    // A series with nothing typed starts from its own next Kennung again.
    if (entry.weight.isEmpty() && entry.height.isEmpty() && entry.ident == entry.proposedIdent)
        m_entries.remove(m_series);
    else
        m_entries.insert(m_series, entry);
}

void EntryRow::restoreEntry()
{
    const Entry entry = m_entries.take(m_series);
    for (QLineEdit *edit : {m_weight, m_height})
        UnmarkField(edit);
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

void EntryRow::proposeIdent(const QString &ident)
{
    m_proposedIdent = ident;
    m_ident->setText(ident);
}

void EntryRow::followIdent()
{
    // The next Kennung follows the eggs now stored (after an undo, another
    // program's egg), unless the user typed one, or an egg whose storing
    // failed waits to be sent again as it was.
    const bool waiting = m_unsent && m_unsentSeries == m_series && m_unsent->weight == m_weight->text() &&
                         m_unsent->height == m_height->text();
    if (m_ident->text() == m_proposedIdent && !waiting)
        proposeIdent(identAfterEggs());
}

QString EntryRow::identAfterEggs(const QList<EggRecord> &extra) const
{
    return NextIdent(m_shownEggs() + extra);
}

void EntryRow::refuse(QLineEdit *field, const QString &reason)
{
    MarkField(field, reason);
    emit status(reason);
    field->setFocus();
    field->selectAll();
}

void EntryRow::record()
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
            return refuse(field, problem);
    }
    if (!m_series)
        m_makeSeries(); // the head typed so far is the new series' head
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
                    egg.ident == m_proposedIdent && moves < 5 ? NextIdent(m_document->eggs(m_series)) : QString();
                if (next.isEmpty() || next == egg.ident)
                    return refuse(m_ident, taken.message());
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
        emit status(ErrorBoxText(failure.message()));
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
    emit recorded(stored, movedOn);
}

bool EntryRow::eventFilter(QObject *watched, QEvent *event)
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
        emit weightLeft();
        if (!m_weight->text().isEmpty()) {
            if (const QString problem = MeasurementProblem(QStringLiteral("Gewicht"), m_weight->text());
                !problem.isEmpty()) {
                MarkField(m_weight, problem);
                emit status(problem);
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
