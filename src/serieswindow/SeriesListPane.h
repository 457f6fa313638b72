#pragma once

// The list of series with its search, beside the shown series. It marks
// exactly the series shown, in view; when the search hides it, none is
// marked and the list says so. A row chosen by the user asks for its
// series to be shown; several rows are chosen for a comparison.

#include <QList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class SeriesFilterModel;
class SeriesListModel;

class SeriesListPane : public QWidget {
    Q_OBJECT
public:
    explicit SeriesListPane(QWidget *parent = nullptr);

    // The models of another document, made with the search typed; the
    // pane takes them over and lets the last ones go.
    void setModels(SeriesListModel *list, SeriesFilterModel *filter);
    QString searchText() const;
    SeriesListModel *model() const noexcept { return m_listModel; }
    QTableView *view() const noexcept { return m_list; }
    QPushButton *newButton() const noexcept { return m_new; }

    // Marks the series shown now (0: none).
    void markShown(qint64 series);
    QList<qint64> chosen() const;
    // The series in the row the search shows at `row`, or the last one
    // above it; 0 when the list shows none.
    qint64 seriesNear(int row) const;
    // Where the search shows the series, or -1.
    int shownRowOf(qint64 series) const;
    void clearSearch();
    void focusSearch();

signals:
    // The user chose this series' row.
    void seriesChosen(qint64 series);

private:
    QLineEdit *m_search;
    QTableView *m_list;
    QLabel *m_filteredOut; // says that the search hides the shown series
    QPushButton *m_new;
    SeriesListModel *m_listModel = nullptr;
    SeriesFilterModel *m_filterModel = nullptr;
    qint64 m_shown = 0;
    bool m_filtering = false; // the search moves the list's current row, not the user
};
