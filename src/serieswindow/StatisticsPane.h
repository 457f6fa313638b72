#pragma once

// The shown series' statistics over its charts, beside the eggs: the same
// table and charts as its report. The pane is a splitter, whose sizes the
// window keeps.

#include "Grades.h"
#include "eggs/Evaluation.h"

#include <QSplitter>

class QFormLayout;
class QLabel;
class SeriesChartView;

class StatisticsPane : public QSplitter {
    Q_OBJECT
public:
    explicit StatisticsPane(QWidget *parent = nullptr);

    void showEggs(const QList<EvaluatedEgg> &eggs, const GradeLimits &limits);

private:
    QFormLayout *m_form = nullptr;
    QList<QLabel *> m_values;
    SeriesChartView *m_chart = nullptr;
};
