#include "EntryRow.h"

#include "ErrorHandler.h"
#include "PaneFields.h"
#include "HaughError.h"
#include "SeriesDocument.h"
#include "eggs/Measurement.h"
#include "eggs/SeriesRules.h"

#include "eggs/Evaluation.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

EntryRow::EntryRow(std::function<QList<EggRecord>()> shownEggs, std::function<qint64()> makeSeries, QWidget *parent)
    : QWidget(parent), m_shownEggs(std::move(shownEggs)), m_makeSeries(std::move(makeSeries))
{
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    auto *entry = new QHBoxLayout;
    rows->addLayout(entry);
    // The question about a value outside the range, where the eye is.
    m_question = new QLabel(this);
    m_question->setAccessibleName(QStringLiteral("Rückfrage"));
    m_question->setStyleSheet(QStringLiteral("QLabel { background: #fff3cd; color: #5c3c00; padding: 3px; }"));
    m_question->setWordWrap(true);
    m_question->hide();
    rows->addWidget(m_question);
    m_ident = NamedField(QStringLiteral("Kennung"), this);
    m_weight = NamedField(QStringLiteral("Gewicht"), this);
    m_height = NamedField(QStringLiteral("Eiklarhöhe"), this);
    m_remark = NamedField(QStringLiteral("Bemerkung zum Ei"), this);
    m_remark->setToolTip(QStringLiteral("Bemerkung zum Ei; Enter erfasst es"));
    // Named inside the field, so that the row fits a small screen.
    m_remark->setPlaceholderText(QStringLiteral("Bemerkung"));
    m_remark->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("Bemerkung")) + 16);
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
    entry->addWidget(m_remark, 1);
    entry->addWidget(recordButton);
    // Room for a balance's "100,255", and as much for the height.
    for (QLineEdit *edit : {m_weight, m_height})
        edit->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("000,000")) + 12);
    // Buttons as narrow as their texts, so that the row fits a bench laptop.
    for (QPushButton *button : {weigh, recordButton})
        button->setMinimumWidth(fontMetrics().horizontalAdvance(button->text()) + 18);
    connect(weigh, &QPushButton::clicked, this, &EntryRow::weighRequested);
    // A refused text stays marked until it is typed over.
    for (QLineEdit *edit : {m_weight, m_height})
        connect(edit, &QLineEdit::textEdited, edit, [this, edit] {
            UnmarkField(edit);
            dropQuestion(); // asked of other values
        });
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
    connect(m_remark, &QLineEdit::returnPressed, this, Guarded([this] { record(); }));
    connect(recordButton, &QPushButton::clicked, this, Guarded([this] { record(); }));
    m_weight->installEventFilter(this);
    m_height->installEventFilter(this);
    m_remark->installEventFilter(this);
}

QList<QWidget *> EntryRow::tabOrder() const
{
    return {m_ident, m_weight, m_height, m_remark, m_record};
}

QList<QWidget *> EntryRow::editing() const
{
    return {m_ident, m_weight, m_weigh, m_height, m_remark, m_record};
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
        typed |= !entry.weight.isEmpty() || !entry.height.isEmpty() || !entry.remark.isEmpty();
    return typed;
}

void EntryRow::clearMeasurements()
{
    m_weight->clear();
    m_height->clear();
    m_remark->clear();
    dropQuestion();
}

void EntryRow::keepEntry()
{
    const Entry entry{m_ident->text(), m_weight->text(), m_height->text(), m_remark->text(), m_proposedIdent};
    // A series with nothing typed starts from its own next Kennung again.
    if (entry.weight.isEmpty() && entry.height.isEmpty() && entry.remark.isEmpty() && entry.ident == entry.proposedIdent)
        m_entries.remove(m_series);
    else
        m_entries.insert(m_series, entry);
}

void EntryRow::restoreEntry()
{
    const Entry entry = m_entries.take(m_series);
    for (QLineEdit *edit : {m_weight, m_height})
        UnmarkField(edit);
    dropQuestion();
    m_weight->setText(entry.weight);
    m_height->setText(entry.height);
    m_remark->setText(entry.remark);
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
    egg.remark = m_remark->text();
    // Refused where it is typed, by the rule every stored measurement
    // follows: nothing is stored.
    for (const auto &[field, name] : {std::pair{m_weight, QStringLiteral("Gewicht")},
                                      std::pair{m_height, QStringLiteral("Eiklarhöhe")}}) {
        if (const QString problem = MeasurementProblem(name, field->text()); !problem.isEmpty())
            return refuse(field, problem);
    }
    if (const std::optional<QChar> control = ControlCharacterIn(egg.remark))
        return refuse(m_remark, ControlCharacterProblem(QStringLiteral("Bemerkung"), *control));
    if (askedAboutRange(egg))
        return;
    if (!m_series)
        m_makeSeries(); // the head typed so far is the new series' head
    // Sent again unchanged after a failure, it keeps the moment of its first
    // sending: a server that stored it but whose answer was lost then
    // returns that egg instead of storing it twice.
    const bool again = m_unsent && m_unsent->ident == egg.ident && m_unsent->weight == egg.weight &&
                       m_unsent->height == egg.height && m_unsent->remark == egg.remark && m_unsentSeries == m_series;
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
    m_remark->setText({});
    dropQuestion();
    m_weight->setFocus();
    emit recorded(stored, movedOn);
}

bool EntryRow::askedAboutRange(const EggRecord &egg)
{
    const RangeProblem outside = OutsideRange(egg.weight, egg.height);
    const QString values = egg.weight + u'\n' + egg.height;
    if (outside.text.isEmpty() || m_askedFor == values)
        return false;
    m_askedFor = values;
    QLineEdit *field = outside.weight ? m_weight : m_height;
    MarkField(field, outside.text);
    m_askedField = field;
    m_question->setText(outside.text + QStringLiteral(" – Enter speichert trotzdem, Esc korrigiert"));
    m_question->setAccessibleDescription(m_question->text()); // read out where it appears
    m_question->show();
    if (!m_height->hasFocus() && !m_remark->hasFocus())
        m_height->setFocus();
    return true;
}

void EntryRow::dropQuestion()
{
    m_askedFor.clear();
    m_question->hide();
    m_question->setAccessibleDescription({});
    if (m_askedField)
        UnmarkField(std::exchange(m_askedField, nullptr));
}

bool EntryRow::eventFilter(QObject *watched, QEvent *event)
{
    // Esc answers the question: the value out of range is corrected.
    if (event->type() == QEvent::KeyPress && !m_askedFor.isEmpty() &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape &&
        (watched == m_weight || watched == m_height || watched == m_remark)) {
        const bool weight = OutsideRange(m_weight->text(), m_height->text()).weight;
        dropQuestion();
        QLineEdit *field = weight ? m_weight : m_height;
        field->setFocus();
        field->selectAll();
        return true;
    }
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
