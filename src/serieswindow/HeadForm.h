#pragma once

// The head of the shown series: its fields in two columns, the date with
// its calendar (F4), and what is typed stored over what was shown. When
// another program changed the head meanwhile, each side's changes stay and
// a field both changed is asked about, once.

#include "eggs/Eggs.h"

#include <QWidget>

class QLineEdit;
class QToolButton;
class SeriesDocument;

class HeadForm : public QWidget {
    Q_OBJECT
public:
    explicit HeadForm(QWidget *parent = nullptr);

    // The document and the series whose head is stored (0: none).
    void setSeries(SeriesDocument *document, qint64 series);
    // Shows the head; a date being typed is left where it did not change.
    void showHead(const SeriesHead &head);
    // The head as shown last, over which what is typed is stored.
    const SeriesHead &shownHead() const noexcept { return m_shown; }
    void setShownHead(const SeriesHead &head) { m_shown = head; }
    SeriesHead typedHead() const;
    // What is typed, as the head of a new series: no date where the one
    // typed cannot be read.
    SeriesHead typedNewHead() const;
    void focusName();
    // Stores what is typed; throws EHaughError.
    void store();
    // In the order Tab goes; those that change the series.
    QList<QWidget *> tabOrder() const;
    QList<QWidget *> editing() const;

signals:
    // The head was stored as `head` (its limits may be new).
    void stored(const SeriesHead &head);
    void status(const QString &message);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QToolButton *makeCalendar();
    // The date typed, refused where it cannot be read; true when it can.
    bool acceptDate();
    // Another program changed the head since it was shown: merged.
    SeriesHead merge(const SeriesHead &typed);

    SeriesDocument *m_document = nullptr;
    qint64 m_series = 0;
    SeriesHead m_shown;
    bool m_loading = false;
    bool m_merging = false; // the merge's question is open: a focus leaving a field asks nothing again
    QLineEdit *m_name;
    QLineEdit *m_date;
    QToolButton *m_datePicker;
    QLineEdit *m_flock;
    QLineEdit *m_age;
    QLineEdit *m_examiner;
    QLineEdit *m_remark;
    QLineEdit *m_sample;
    QLineEdit *m_balance;
    QLineEdit *m_gauge;
    QLineEdit *m_limitAA;
    QLineEdit *m_limitA;
};
