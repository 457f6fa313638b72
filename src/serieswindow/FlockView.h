#pragma once

// "Verlauf der Herde": one flock over its life. The flocks of the database
// to choose from (typing filters them); the table of the flock's samples
// by age, against the target curve the flock follows, with the alarms; the
// chart of the mean over age with its spread, the curve, the grade limits,
// the alarms and an earlier flock laid over it; and the flock report to
// print, preview or save as PDF. It follows the database as the series
// window does: a sample recorded on another bench appears within 2 s.
//
// The alarm limits are the view's settings (FlockAlarmLimits), which the
// series window's marks and status line use as well.

#include "FlockReport.h"
#include "PagePrinter.h"
#include "flock/Flock.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;
class SeriesDocument;
class FlockChartView;
class FlockTableModel;

// The limits kept in the settings; 5 HU each unless changed.
AlarmLimits FlockAlarmLimits();

class FlockView : public QDialog {
    Q_OBJECT
public:
    FlockView(SeriesDocument &document, PagePrinter &printer, QWidget *parent = nullptr);

    // Shows that flock (as its "Herde/Stall" is typed), when there is one.
    void showFlock(const QString &flock);
    QString shownFlock() const { return m_flock; }
    // Reads the flocks and the shown one again.
    void reload();

signals:
    // A sample was double-clicked: show its series.
    void seriesChosen(qint64 series);
    // The alarm limits or a flock's curve changed: marks elsewhere follow.
    void alarmsChanged();

private:
    void reloadFlocks();
    void reloadCurves();
    void showRows();
    void chooseCurve(const QString &name);
    void editCurve(bool newCurve);
    void importCurve();
    void setLimits();
    void say(const QString &message); // in the view's own status line
    // What is shown, for the report; throws without a flock or on a damaged file.
    FlockReportContent report() const;
    PrintedPages reportPages() const;
    void printReport();
    void previewReport();
    void savePdf();

    SeriesDocument &m_document;
    PagePrinter &m_printer;
    QString m_flock; // as the list shows it
    FlockReportContent m_shown; // the rows and the chart as shown
    std::optional<TargetCurve> m_curve;

    QLineEdit *m_filter = nullptr;
    QStandardItemModel *m_flocks = nullptr;
    QSortFilterProxyModel *m_filtered = nullptr;
    QTableView *m_flockList = nullptr;
    QComboBox *m_curves = nullptr;
    QComboBox *m_earlier = nullptr;
    QDoubleSpinBox *m_belowTarget = nullptr;
    QDoubleSpinBox *m_fall = nullptr;
    QLabel *m_summary = nullptr;
    FlockTableModel *m_table = nullptr;
    QTableView *m_tableView = nullptr;
    FlockChartView *m_chart = nullptr;
    QLabel *m_status = nullptr;
};
