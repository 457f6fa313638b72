#pragma once

// The entry row under the eggs: Kennung, weight and height, typed as a
// gauge types them (a value and Enter), and the egg recorded with the
// height's Enter. A measurement is refused where it is typed. The Kennung
// proposed follows the eggs present; one typed is the user's. What is typed
// stays with its series while another is shown, and an egg whose storing
// failed is sent again with its first moment, so that it is stored once.

#include "eggs/Eggs.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class SeriesDocument;

class EntryRow : public QWidget {
    Q_OBJECT
public:
    // `shownEggs` are the eggs shown now; `makeSeries` makes and shows a
    // series for an egg recorded while none is shown, and returns it.
    EntryRow(std::function<QList<EggRecord>()> shownEggs, std::function<qint64()> makeSeries,
             QWidget *parent = nullptr);

    // Another database: nothing typed for its series yet.
    void setDocument(SeriesDocument *document);
    // Another series is being shown: what was typed stays with the one
    // shown before, and what is recorded from now on goes into this one.
    void switchTo(qint64 series);
    // Its eggs are read: what was typed for it comes back, or the Kennung
    // follows its eggs.
    void settle();
    // The proposed Kennung follows the eggs stored now.
    void followIdent();
    // Whether anything is typed and not recorded, in any series.
    bool hasTyped();
    void clearMeasurements();
    // Forgets what was typed for every series.
    void forget();

    QLineEdit *weightField() const noexcept { return m_weight; }
    // In the order Tab goes; those that change the series.
    QList<QWidget *> tabOrder() const;
    QList<QWidget *> editing() const;

signals:
    void recorded(const EggRecord &egg, const QString &movedOn);
    void status(const QString &message);
    void weighRequested();
    // The weight field was left: a weighing asked for there ends.
    void weightLeft();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What is typed in the entry row and not yet recorded.
    struct Entry {
        QString ident;
        QString weight;
        QString height;
        QString remark;
        QString proposedIdent;
    };

    void record();
    void keepEntry();
    void restoreEntry();
    void refuse(QLineEdit *field, const QString &reason);
    // Asks once, in the row, before a value outside the formula's range is
    // stored; true when it asked.
    bool askedAboutRange(const EggRecord &egg);
    void dropQuestion();
    // The Kennung after the eggs shown (and `extra`); the field given one.
    QString identAfterEggs(const QList<EggRecord> &extra = {}) const;
    void proposeIdent(const QString &ident);

    std::function<QList<EggRecord>()> m_shownEggs;
    std::function<qint64()> m_makeSeries;
    SeriesDocument *m_document = nullptr;
    qint64 m_series = 0;
    bool m_restore = false; // settle() brings back what was typed for the series
    QString m_proposedIdent; // the Kennung put in the field, not typed
    QString m_lastRecordFailure; // shown in a box already
    std::optional<EggRecord> m_unsent; // the egg whose storing failed, with its moment
    qint64 m_unsentSeries = 0;
    QHash<qint64, Entry> m_entries; // typed in other series' entry rows
    QLineEdit *m_ident;
    QLineEdit *m_weight;
    QLineEdit *m_height;
    QLineEdit *m_remark;
    class QLabel *m_question;
    QString m_askedFor; // the weight and height the question stands for
    QLineEdit *m_askedField = nullptr; // the field it marked
    QWidget *m_record;
    QWidget *m_weigh;
};
