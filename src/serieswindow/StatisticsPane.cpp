/*
 * Shows a series' statistics table above its two charts, in a vertical splitter. The constructor
 * makes sixteen pairs of labels once. showEggs builds the rows from StatisticsOf and MeasuresOf,
 * writes them into those labels and hides the pairs it does not need. It then passes the eggs to
 * SeriesChartView, which keeps only their points and repaints a histogram and the chart that
 * PaintHuOverWeight draws.
 */
#include "StatisticsPane.h"

#include "SeriesChart.h"
#include "numbers/DecimalText.h"
#include "stats/Histogram.h"

#include <QFormLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>

// The charts of the shown series, painted by the same code as the report:
// side by side when the space is wide, one over the other when it is tall.
class SeriesChartView : public QWidget {
public:
    explicit SeriesChartView(QWidget *parent = nullptr) : QWidget(parent) { setMinimumSize(150, 160); }

    void setEggs(const QList<EvaluatedEgg> &eggs, const GradeLimits &limits)
    {
        // Only the points drawn from the eggs are kept, not the eggs. update() asks for a repaint
        // later, so several calls in a row paint once.
        m_shown = PointsOf(eggs);
        m_limits = limits;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), Qt::white);
        QRectF first;
        QRectF second;
        // Stacked once the height passes 0.8 of the width. At 300 wide and 400 tall, 400 > 240, so
        // the charts are stacked, each 196 high with an 8-pixel gap. At 400 wide and 300 tall, 300
        // > 320 is false, so they stand side by side, each 196 wide.
        if (height() > width() * 0.8) {
            first = QRectF(0, 0, width(), height() / 2.0 - 4);
            second = QRectF(0, height() / 2.0 + 4, width(), height() / 2.0 - 4);
        } else {
            first = QRectF(0, 0, width() / 2.0 - 4, height());
            second = QRectF(width() / 2.0 + 4, 0, width() / 2.0 - 4, height());
        }
        // The histogram's bins are placed by the grade limits, so each bar falls within a single
        // grade.
        PaintHistogram(painter, first, GradeAlignedBins(m_shown.values, m_limits), m_limits);
        PaintHuOverWeight(painter, second, m_shown.points, m_limits);
    }

private:
    SeriesPoints m_shown;
    GradeLimits m_limits;
};

StatisticsPane::StatisticsPane(QWidget *parent) : QSplitter(Qt::Vertical, parent)
{
    setObjectName(QStringLiteral("Auswertung"));
    auto *statistics = new QWidget;
    m_form = new QFormLayout(statistics);
    m_form->setContentsMargins(6, 6, 6, 6);
    // A value wider than its place goes under its name, whole, not cut.
    m_form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    // The rows are made once and reused on every showEggs. Because that loop runs over these
    // sixteen, a table with more rows shows only its first sixteen.
    for (int i = 0; i < 16; ++i) {
        auto *value = new QLabel(statistics);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_values << value;
        m_form->addRow(new QLabel(statistics), value);
    }
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(statistics);
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus);
    // Added after the scroll area, so the chart is the splitter's second widget. The stretch
    // factor lets it take the height the window gains, and the sizes it starts with are 330 for
    // the table and 400 for the chart.
    m_chart = new SeriesChartView(this);
    setStretchFactor(1, 1);
    setSizes({330, 400});
}

void StatisticsPane::showEggs(const QList<EvaluatedEgg> &eggs, const GradeLimits &limits)
{
    QList<StatisticsRow> rows = SeriesStatisticsTable(StatisticsOf(eggs, limits), DecimalChar());
    const SeriesMeasures measures = MeasuresOf(eggs);
    rows.append({QStringLiteral("Gewicht (g)"), MeasureSummaryText(measures.weight, DecimalChar())});
    rows.append({QStringLiteral("Eiklarhöhe (mm)"), MeasureSummaryText(measures.height, DecimalChar())});
    for (qsizetype i = 0; i < m_values.size(); ++i) {
        // Row i of the form is the name that belongs to m_values[i], because the constructor adds
        // each name together with its value and adds no other rows.
        auto *name = qobject_cast<QLabel *>(m_form->itemAt(int(i), QFormLayout::LabelRole)->widget());
        QLabel *value = m_values[i];
        // Rows past the end of the table are hidden and keep their old text. With 12 rows, for
        // example, pairs 12 to 15 are hidden.
        const bool shown = i < rows.size();
        name->setVisible(shown);
        value->setVisible(shown);
        if (shown) {
            name->setText(rows[i].name);
            value->setText(rows[i].value);
            // A screen reader finds the value by what it is, and reads it.
            value->setAccessibleDescription(rows[i].name);
        }
    }
    m_chart->setEggs(eggs, limits);
}
