#pragma once

// The models of the series window: the list of series, and the eggs of the
// chosen series with their HU and grade. Editing an egg's cell goes through
// the document, as one undo step.

#include "SeriesDocument.h"
#include "eggs/SeriesCsv.h"

#include <QAbstractTableModel>

class SeriesListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit SeriesListModel(SeriesDocument &document, QObject *parent = nullptr);

    void setFilter(const QString &filter);
    void reload();
    // Updates the row of a series whose eggs changed.
    void refreshSeries(qint64 series);
    qint64 seriesAt(int row) const;
    int rowOf(qint64 series) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    SeriesDocument &m_document;
    QString m_filter;
    QList<SeriesSummary> m_series;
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

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

private:
    SeriesDocument &m_document;
    qint64 m_series = 0;
    GradeLimits m_limits;
    QList<EvaluatedEgg> m_eggs;
};
