/*
 * Edits the head of one series: name, date, flock, age, examiner, class limits, sample, balance,
 * gauge and remark, laid out in a two-column grid, with a calendar button next to the date.
 * setSeries binds the form to a document and a series. showHead fills the fields from a stored
 * head and keeps it as m_shown. When a field finishes editing, store builds typedHead, compares it
 * with m_shown and writes any difference through updateHead. On a store conflict, merge combines
 * the shown, typed and stored heads and asks the user once about fields that both sides changed,
 * while m_loading and m_merging keep store from writing during filling or merging.
 */
#include "HeadForm.h"

#include "ErrorHandler.h"
#include "PaneFields.h"
#include "HaughError.h"
#include "SeriesDocument.h"
#include "eggs/Dates.h"
#include "eggs/History.h"
#include "eggs/SeriesRules.h"

#include <QCalendarWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QToolButton>
#include <QWidgetAction>

#include <optional>

HeadForm::HeadForm(QWidget *parent) : QWidget(parent)
{
    m_name = NamedField(QStringLiteral("Bezeichnung"), this);
    m_date = NamedField(QStringLiteral("Datum"), this);
    m_date->setPlaceholderText(QStringLiteral("TT.MM.JJJJ"));
    m_date->setToolTip(QStringLiteral("Datum als T.M.JJJJ oder T.M.JJ; F4 öffnet den Kalender"));
    m_datePicker = makeCalendar();

    m_flock = NamedField(QStringLiteral("Herde/Stall"), this);
    m_age = NamedField(QStringLiteral("Alter der Herde in Wochen"), this);
    m_examiner = NamedField(QStringLiteral("Prüfer"), this);
    m_remark = NamedField(QStringLiteral("Bemerkung"), this);
    m_sample = NamedField(QStringLiteral("Probe/Auftrag"), this);
    m_balance = NamedField(QStringLiteral("Waage"), this);
    m_balance->setToolTip(QStringLiteral("Waage mit Seriennummer; aus den Einstellungen der Waage vorgeschlagen"));
    m_gauge = NamedField(QStringLiteral("Höhenmessgerät"), this);
    m_gauge->setToolTip(QStringLiteral("Höhenmessgerät mit Seriennummer; für die nächste Messreihe gemerkt"));
    m_limitAA = NamedField(QStringLiteral("Grenze AA"), this);
    m_limitA = NamedField(QStringLiteral("Grenze A"), this);
    // The age and the two limits hold short numbers, so their edits are kept narrow.
    for (QLineEdit *edit : {m_age, m_limitAA, m_limitA})
        edit->setMaximumWidth(70);

    // Two columns, so that the eggs get the height.
    auto *head = new QGridLayout(this);
    head->setContentsMargins(0, 0, 0, 0);
    auto *dateRow = new QHBoxLayout;
    dateRow->setSpacing(2);
    dateRow->addWidget(m_date, 1);
    dateRow->addWidget(m_datePicker);
    auto *ageRow = new QHBoxLayout;
    ageRow->addWidget(m_age);
    ageRow->addStretch(1);
    auto *limits = new QHBoxLayout;
    limits->addWidget(Caption(QStringLiteral("AA ab"), m_limitAA, this));
    limits->addWidget(m_limitAA);
    limits->addWidget(Caption(QStringLiteral("A ab"), m_limitA, this));
    limits->addWidget(m_limitA);
    limits->addStretch(1);
    head->addWidget(Caption(QStringLiteral("Bezeichnung"), m_name, this), 0, 0);
    head->addWidget(m_name, 0, 1);
    head->addWidget(Caption(QStringLiteral("Datum"), m_date, this), 0, 2);
    head->addLayout(dateRow, 0, 3);
    head->addWidget(Caption(QStringLiteral("Herde/Stall"), m_flock, this), 1, 0);
    head->addWidget(m_flock, 1, 1);
    head->addWidget(Caption(QStringLiteral("Alter (Wochen)"), m_age, this), 1, 2);
    head->addLayout(ageRow, 1, 3);
    head->addWidget(Caption(QStringLiteral("Prüfer"), m_examiner, this), 2, 0);
    head->addWidget(m_examiner, 2, 1);
    head->addWidget(new QLabel(QStringLiteral("Klassengrenzen"), this), 2, 2);
    head->addLayout(limits, 2, 3);
    head->addWidget(Caption(QStringLiteral("Probe/Auftrag"), m_sample, this), 3, 0);
    head->addWidget(m_sample, 3, 1);
    // Told apart from the status bar's "Waage", the balance connected now.
    QLabel *balanceCaption = Caption(QStringLiteral("Waage"), m_balance, this);
    balanceCaption->setAccessibleName(QStringLiteral("Waage der Messreihe"));
    head->addWidget(balanceCaption, 3, 2);
    head->addWidget(m_balance, 3, 3);
    head->addWidget(Caption(QStringLiteral("Bemerkung"), m_remark, this), 4, 0);
    head->addWidget(m_remark, 4, 1);
    head->addWidget(Caption(QStringLiteral("Höhenmessgerät"), m_gauge, this), 4, 2);
    head->addWidget(m_gauge, 4, 3);
    head->setColumnStretch(1, 3);
    head->setColumnStretch(3, 2);

    // store returns at once when nothing differs from m_shown, so leaving an untouched field
    // writes nothing.
    for (QLineEdit *edit : {m_name, m_flock, m_age, m_examiner, m_remark, m_sample, m_balance, m_gauge, m_limitAA,
                            m_limitA})
        connect(edit, &QLineEdit::editingFinished, this, Guarded([this] { store(); }));
    // Stored once the date is complete and readable, not at each keystroke.
    connect(m_date, &QLineEdit::editingFinished, this, Guarded([this] {
                if (acceptDate())
                    store();
            }));
    // Typing into the date clears a mark that acceptDate may have set on an unreadable date.
    connect(m_date, &QLineEdit::textEdited, m_date, [this] { UnmarkField(m_date); });
    // The filter lets eventFilter see F4 and Alt+Down before the line edit handles them.
    m_date->installEventFilter(this);
}

// The calendar under the date's button; a day chosen is the date, stored.
QToolButton *HeadForm::makeCalendar()
{
    auto *picker = new QToolButton(this);
    picker->setText(QStringLiteral("…"));
    picker->setToolTip(QStringLiteral("Kalender (F4)"));
    picker->setAccessibleName(QStringLiteral("Kalender"));
    // Clicking the button leaves the focus in the date field.
    picker->setFocusPolicy(Qt::NoFocus);
    picker->setPopupMode(QToolButton::InstantPopup);
    auto *calendarMenu = new QMenu(picker);
    auto *calendar = new QCalendarWidget(calendarMenu);
    calendar->setObjectName(QStringLiteral("Kalender"));
    auto *calendarAction = new QWidgetAction(calendarMenu);
    calendarAction->setDefaultWidget(calendar);
    calendarMenu->addAction(calendarAction);
    picker->setMenu(calendarMenu);
    // Each time the menu opens, the calendar starts on the typed date, or on today when the text
    // cannot be read, and takes the focus so the keys move within it.
    connect(calendarMenu, &QMenu::aboutToShow, calendar, [this, calendar] {
        const QDate typed = ReadTypedDate(m_date->text());
        calendar->setSelectedDate(typed.isValid() ? typed : QDate::currentDate());
        calendar->setFocus();
    });
    // Both a click and an activation end here: the menu closes, the date is written in its shown
    // form and unmarked, then stored directly, skipping acceptDate because a picked date is always
    // readable.
    const auto picked = [this, calendarMenu](QDate date) {
        calendarMenu->close();
        m_date->setText(ShownDate(date));
        UnmarkField(m_date);
        Guarded([this] { store(); })();
    };
    connect(calendar, &QCalendarWidget::clicked, this, picked);
    connect(calendar, &QCalendarWidget::activated, this, picked);
    return picker;
}

// These are only recorded; store does nothing while the document is null or the series is 0.
void HeadForm::setSeries(SeriesDocument *document, qint64 series)
{
    m_document = document;
    m_series = series;
}

QList<QWidget *> HeadForm::tabOrder() const
{
    // The tab order differs from the grid: the limits follow the examiner, and the sample,
    // balance, remark and gauge come last.
    return {m_name, m_date, m_flock, m_age, m_examiner, m_limitAA, m_limitA, m_sample, m_balance, m_remark, m_gauge};
}

QList<QWidget *> HeadForm::editing() const
{
    // Unlike tabOrder, this list includes the calendar button.
    return {m_name,   m_date,    m_datePicker, m_flock, m_age,     m_examiner,
            m_remark, m_sample,  m_balance,    m_gauge, m_limitAA, m_limitA};
}

void HeadForm::focusName()
{
    m_name->setFocus();
    m_name->selectAll();
}

SeriesHead HeadForm::typedHead() const
{
    // A date that cannot be read is not the series' date: the shown one stays.
    const QDate typed = ReadTypedDate(m_date->text());
    // The uid always comes from m_shown, so a typed head equals the shown one only when every
    // field matches.
    return SeriesHead{m_name->text(),     typed.isValid() ? typed : m_shown.date,
                      m_flock->text(),    m_age->text(),
                      m_examiner->text(), m_remark->text(),
                      m_sample->text(),   m_balance->text(),
                      m_gauge->text(),    m_limitAA->text(),
                      m_limitA->text(),   m_shown.uid};
}

// For a new series, an unreadable date gives an empty date instead of the shown series' date.
SeriesHead HeadForm::typedNewHead() const
{
    SeriesHead head = typedHead();
    if (!ReadTypedDate(m_date->text()).isValid())
        head.date = {};
    return head;
}

void HeadForm::showHead(const SeriesHead &head)
{
    // store returns while this is set; the rollback restores the earlier value when showHead
    // returns.
    const QScopedValueRollback loading(m_loading, true);
    const auto show = [](QLineEdit *edit, const QString &text) {
        if (edit->text() != text) // keeps the field's own undo where nothing changed
            edit->setText(text);
    };
    show(m_name, head.name);
    SeriesHead shown = head;
    // An empty stored date is shown as today, and m_shown keeps today, so an untouched date field
    // later counts as no change.
    if (!shown.date.isValid())
        shown.date = QDate::currentDate();
    // A date being typed is left alone where it did not change.
    if (ReadTypedDate(m_date->text()) != shown.date || m_date->text().isEmpty()) {
        m_date->setText(ShownDate(shown.date));
        UnmarkField(m_date);
    }
    show(m_flock, head.flock);
    show(m_age, head.ageWeeks);
    show(m_examiner, head.examiner);
    show(m_remark, head.remark);
    show(m_sample, head.sample);
    show(m_balance, head.balance);
    show(m_gauge, head.gauge);
    show(m_limitAA, head.limitAA);
    show(m_limitA, head.limitA);
    // m_shown is set only after the fields, so it matches what they now show.
    m_shown = shown;
}

bool HeadForm::acceptDate()
{
    const QDate date = ReadTypedDate(m_date->text());
    if (!date.isValid()) {
        const QString reason =
            QStringLiteral("Datum nicht lesbar: „%1“ – bitte als T.M.JJJJ, z. B. 10.12.2026").arg(m_date->text());
        // The field stays marked with the reason, and its text is selected so the user can type
        // over it; nothing is stored.
        MarkField(m_date, reason);
        emit status(reason);
        m_date->setFocus();
        m_date->selectAll();
        return false;
    }
    // Written as it is shown everywhere, with its four-digit year.
    if (m_date->text() != ShownDate(date))
        m_date->setText(ShownDate(date));
    return true;
}

void HeadForm::store()
{
    // Nothing is written while the fields are being filled or merged, without a bound series, or
    // when the document is read-only.
    if (m_loading || m_merging || !m_series || !m_document || m_document->isReadOnly())
        return;
    const SeriesHead head = typedHead();
    if (head == m_shown)
        return;
    // Invalid limits put both limit fields back to the shown values before throwing, and no other
    // typed field is stored in that call.
    if (!head.limitsValid()) {
        m_limitAA->setText(m_shown.limitAA);
        m_limitA->setText(m_shown.limitA);
        throw EHaughError(QStringLiteral("Klassengrenzen: AA muss über A liegen, beide zwischen 0 und 200"));
    }
    try {
        // updateHead receives the shown head together with the new one; on EStoreConflict the
        // merge path runs and its result becomes the shown head.
        m_document->updateHead(m_series, m_shown, head);
    } catch (const EStoreConflict &) {
        const SeriesHead result = merge(head);
        showHead(result);
        emit stored(result);
        return;
    }
    // m_shown is updated only after a successful write, so the next edit compares against what was
    // stored.
    m_shown = head;
    emit stored(head);
}

SeriesHead HeadForm::merge(const SeriesHead &typed)
{
    // Another program changed the head since it was shown. Its changes
    // stay, the user's stay; where both changed one field, the user sees
    // both and chooses, once. The question's own event loop lets a field's
    // focus-out and further changes of the other program in: the first
    // asks nothing again, the second is merged anew.
    const QScopedValueRollback merging(m_merging, true);
    // Copied once, so every retry merges against the same base and the same typed values.
    const SeriesHead shown = m_shown;
    const QVariantMap mine = HistoryFields(typed);
    // Stays empty until the user is asked; with value_or(true), a merge without clashes takes
    // merged.mine.
    std::optional<bool> keepMine;
    // Each pass rereads the stored head; a conflicting write loops again, and the conflict on the
    // fourth write (attempt 3) is rethrown.
    for (int attempt = 0;; ++attempt) {
        const SeriesHead stored = m_document->head(m_series);
        const HeadMerge merged = MergeHeads(shown, typed, stored);
        // The question is asked at most once across all attempts.
        if (!merged.clashes.isEmpty() && !keepMine) {
            const QVariantMap theirs = HistoryFields(stored);
            QStringList lines;
            for (const QString &field : merged.clashes)
                lines << QStringLiteral("%1: dort „%2“, hier „%3“")
                             .arg(field, theirs.value(field).toString(), mine.value(field).toString());
            QMessageBox box(QMessageBox::Question, window()->windowTitle(),
                            QStringLiteral("Ein anderes Programm hat die Messreihe inzwischen geändert."), {},
                            window());
            box.setInformativeText(lines.join(u'\n'));
            QPushButton *keep = box.addButton(QStringLiteral("Meine Eingabe speichern"), QMessageBox::AcceptRole);
            box.addButton(QStringLiteral("Die andere übernehmen"), QMessageBox::RejectRole);
            box.exec();
            // Closing the box in any other way than the keep button counts as taking the other
            // program's version.
            keepMine = box.clickedButton() == keep;
        }
        SeriesHead result = keepMine.value_or(true) ? merged.mine : merged.theirs;
        if (!result.limitsValid()) {
            // Each program's limits were sound, together they are not: the
            // stored ones stay, and the user hears why.
            result.limitAA = stored.limitAA;
            result.limitA = stored.limitA;
            emit status(QStringLiteral("Klassengrenzen nicht gespeichert: mit denen des anderen Programms läge AA "
                                       "nicht über A"));
        }
        try {
            // The write is skipped when the result already equals the stored head; this time the
            // stored head is passed as the expected base.
            if (!(result == stored))
                m_document->updateHead(m_series, stored, result);
            return result;
        } catch (const EStoreConflict &) {
            if (attempt >= 3)
                throw;
        }
    }
}

bool HeadForm::eventFilter(QObject *watched, QEvent *event)
{
    // F4 or Alt+Down opens the calendar, as in a date field.
    if (watched == m_date && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Alt+Down counts only with Alt alone, since the modifiers must equal Alt exactly.
        if (key->key() == Qt::Key_F4 || (key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier)) {
            m_datePicker->showMenu();
            // Returning true consumes the key, so the line edit never sees it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
