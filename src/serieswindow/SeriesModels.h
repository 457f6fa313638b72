#pragma once

// The models of the series window: the list of series with their counts
// and means, kept up to date one series at a time and filtered by a proxy;
// and the eggs of the chosen series with their HU and grade. Editing an
// egg's cell goes through the document, as one undo step.

#include "SeriesDocument.h"
#include "eggs/Evaluation.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QSet>
#include <QTimer>
#include <QSortFilterProxyModel>

#include <future>

class SeriesListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Name, Date, Count, Mean, ColumnCount };

    explicit SeriesListModel(SeriesDocument &document, QObject *parent = nullptr);

    ~SeriesListModel() override;

    // Reads every series again; their counts and means follow from another
    // thread, so that a large database shows its list at once.
    void reload();
    // Shows no series at all (a file found damaged).
    void clear();
    // Brings one series up to date: its eggs or head changed, it is new,
    // or it is gone. Reads only that series.
    void refreshSeries(qint64 series);
    qint64 seriesAt(int row) const;
    int rowOf(qint64 series) const;
    // The samples with an alarm, with what it says: marked beside their name.
    void setAlarms(const QHash<qint64, QString> &alarms);
    // Every flock's alarms read again, on another thread; the marks follow.
    void refreshAlarms();
    // Holds the counting back while the window opens; it begins when let go.
    void holdCounting(bool hold);
    const QHash<qint64, QString> &alarms() const noexcept { return m_alarms; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // Counting every series' eggs failed; the counts stay empty.
    void countingFailed(const QString &reason);

private:
    static QString searchTextOf(const SeriesSummary &series);
    static QIcon alarmMark();
    void takeCounts();
    void takeAlarms();

    SeriesDocument &m_document;
    QList<SeriesSummary> m_series;
    mutable QList<QString> m_searchTexts; // beside m_series: what the search looks in, once asked
    std::future<QHash<qint64, SeriesSummary>> m_counting;
    QTimer m_countingDone;
    bool m_counted = false;
    QSet<qint64> m_fresh; // counted since the counting began: newer than it
    QHash<qint64, QString> m_alarms;
    std::future<QHash<qint64, QString>> m_alarming;
    QTimer m_alarmsDone;
    bool m_alarmsAgain = false; // asked for while a reading ran: it may be older
    bool m_held = false;
    std::function<QHash<qint64, SeriesSummary>()> m_heldCounting; // to begin when let go
};

// The series whose name, flock or date contains the search text; no egg is
// read for it.
class SeriesFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setSearchText(const QString &text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QString m_text;
};

class EggTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Nr, Kennung, Gewicht, Hoehe, HU, Klasse, Bemerkung, ColumnCount };

    explicit EggTableModel(SeriesDocument &document, QObject *parent = nullptr);

    void showSeries(qint64 series, const GradeLimits &limits);
    void reload();
    qint64 series() const noexcept { return m_series; }
    const QList<EvaluatedEgg> &eggs() const noexcept { return m_eggs; }
    int rowOfEgg(qint64 egg) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

signals:
    // A cell's text was refused, and why ("Gewicht ist keine Zahl: -62").
    void editRefused(const QString &reason);

private:
    SeriesDocument &m_document;
    qint64 m_series = 0;
    GradeLimits m_limits;
    QList<EvaluatedEgg> m_eggs;
};
