/*
 * Paints the program's charts into an area: histograms, HU over weight, compared histograms, a
 * flock's HU over age, and rows of box plots. Each public painter saves the painter's state and
 * measures text in its current font to size ticks, margins and line widths. frameIn chooses the y
 * axis first, then an x axis that fits the width left over. Grid and axes are painted, then the
 * data, and the plot rectangle is returned. Axes widen to whole 1-2-5 steps, and grade limits are
 * dashed lines whose labels are pushed apart. The box plots build their own frame from row
 * heights, which BoxPlotRowHeights and BoxPlotFrameHeight let callers reserve beforehand.
 */
#include "SeriesChart.h"

#include "WrappedText.h"
#include "numbers/DecimalText.h"
#include "stats/SampleStatistics.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

const QColor kLimitColour(0x80, 0x00, 0x00);
const QColor kGridColour(0xD8, 0xD8, 0xD8);
const QColor kBarColour(0xB0, 0xC4, 0xDE);
const QColor kMarkColour(0x1F, 0x4E, 0x9A);

// Lines as thick as the text beside them suggests, on screen and on paper alike.
qreal lineWidth(const QPainter &painter, qreal share)
{
    // Ties line widths to the font's line height: a share of 0.04 at a 10-pixel line gives 0.4
    // pixels, and the same share stays in proportion on a 300 dpi page.
    return QFontMetricsF(painter.font()).height() * share;
}

QPen framePen(const QPainter &painter)
{
    return QPen(Qt::black, lineWidth(painter, 0.04));
}

QPen limitPen(const QPainter &painter)
{
    // Dashes of 5 on and 3 off, in units of the pen width; flat caps keep the dashes at that
    // length.
    QPen pen(kLimitColour, lineWidth(painter, 0.07), Qt::CustomDashLine, Qt::FlatCap);
    pen.setDashPattern({5, 3});
    return pen;
}

// The painter as the caller gave it, whatever the chart does to it.
class SavedPainter {
public:
    // Saves on construction and restores on destruction, so every return path of a chart function,
    // early ones included, hands the painter back as it came. Copying is deleted because a copy
    // would restore twice.
    explicit SavedPainter(QPainter &painter) : m_painter(painter) { m_painter.save(); }
    ~SavedPainter() { m_painter.restore(); }
    SavedPainter(const SavedPainter &) = delete;
    SavedPainter &operator=(const SavedPainter &) = delete;

private:
    QPainter &m_painter;
};

// A step of 1, 2 or 5 times a power of ten, at least `least`, that divides
// `span` into at most `most` steps.
qreal niceStep(qreal span, int most, qreal least)
{
    // raw is the smallest step that stays within `most` steps, never below `least`; max(1, most)
    // guards against a zero count. For a span of 37 in at most 5 steps, raw is 7.4 and the
    // magnitude 1; none of 1, 2 and 5 reaches 7.4, so the step is 10. A span of 22 gives 4.4 and a
    // step of 5.
    const qreal raw = std::max(span / std::max(1, most), least);
    const qreal magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (const qreal factor : {1.0, 2.0, 5.0}) {
        // The tolerance lets a raw value a hair above a factor, such as 2.0000000001 after
        // rounding, still take that factor rather than the next one.
        if (factor * magnitude >= raw * (1 - 1e-9))
            return factor * magnitude;
    }
    return 10 * magnitude;
}

// An axis from `from` to `to` in whole multiples of `step`; the defaults give a one-step axis from
// 0 to 1.
struct Axis {
    qreal from = 0;
    qreal to = 1;
    qreal step = 1;
    QString title;
};

// An axis over [low, high] widened to whole steps.
Axis axisOver(qreal low, qreal high, int mostSteps, qreal leastStep, const QString &title)
{
    Axis axis;
    axis.title = title;
    axis.step = niceStep(high - low, mostSteps, leastStep);
    // The bounds snap outward to multiples of the step. The 1e-9 nudges keep a bound that already
    // lies on a step, such as 80 with step 5, from moving one step further through rounding. For
    // example, 54.3 to 78.1 at step 5 gives 50 to 80.
    axis.from = std::floor(low / axis.step + 1e-9) * axis.step;
    axis.to = std::ceil(high / axis.step - 1e-9) * axis.step;
    // When low and high round to the same multiple, one step is added, so the axis has a length
    // and xOf and yOf never divide by zero.
    if (axis.to <= axis.from)
        axis.to = axis.from + axis.step;
    return axis;
}

// The axis' ticks, counted rather than summed up, so that none goes astray.
QList<qreal> ticksOf(const Axis &axis)
{
    QList<qreal> ticks;
    // For 50 to 80 at step 5, count is 6 and there are seven ticks, 50, 55, …, 80. Each tick is
    // computed from its index, so no rounding error builds up.
    const int count = int(std::lround((axis.to - axis.from) / axis.step));
    for (int i = 0; i <= count; ++i)
        ticks << axis.from + i * axis.step;
    return ticks;
}

QString tickText(qreal value, qreal step)
{
    // The decimals follow the step: none for a step of 1 or more, one for 0.5 or 0.2, two for
    // 0.05.
    const int decimals = step >= 1 ? 0 : int(std::ceil(-std::log10(step) - 1e-9));
    if (std::abs(value) < step * 1e-6)
        value = 0; // no "-0"
    // Formatted with '.' and then switched to the program's decimal separator.
    return QString::number(value, 'f', decimals).replace(u'.', DecimalChar());
}

// "AA 72", "A 59,5": the limit as typed would read, without trailing zeros.
QString limitText(Grade grade, Extended limit)
{
    QString value = FormatTwoDecimals(limit, DecimalChar());
    // Strips trailing zeros and then a bare separator, so "72,00" becomes "72" and "59,50" becomes
    // "59,5". A text without the separator is left as it is.
    if (!DecimalChar().isEmpty() && value.contains(DecimalChar())) {
        while (value.endsWith(u'0'))
            value.chop(1);
        if (value.endsWith(DecimalChar()))
            value.chop(DecimalChar().size());
    }
    return GradeText(grade) + u' ' + value;
}

qreal yLabelsWidth(const Axis &axis, const QFontMetricsF &metrics)
{
    // The widest y tick label. frameIn uses it to place the plot's left edge, and paintAxes uses
    // it to set the rotated title beyond the labels.
    qreal widest = 0;
    for (const qreal v : ticksOf(axis))
        widest = std::max(widest, metrics.horizontalAdvance(tickText(v, axis.step)));
    return widest;
}

// The frame of a chart: the plot, its axes and where the data goes in it.
struct Frame {
    QRectF plot;  // the frame drawn
    QRectF data;  // the axes' ranges map onto this, inside the plot
    Axis x;
    Axis y;

    // Linear maps from axis values to device coordinates. y counts up from the data's bottom
    // because device y grows downward. Example: an x axis of 50 to 80 over data from 100 to 400
    // puts 65 at 100 + 15/30 × 300 = 250.
    qreal xOf(qreal value) const { return data.left() + (value - x.from) / (x.to - x.from) * data.width(); }
    qreal yOf(qreal value) const { return data.bottom() - (value - y.from) / (y.to - y.from) * data.height(); }
};

// What lies around the plot.
struct Margins {
    qreal top = 0;   // above the frame, for the limits' labels
    qreal right = 0; // right of the frame, for the limits' labels
    qreal inset = 0; // between the frame and the data
};

// The y axis is chosen first: its labels' width sets the room for the x axis.
template <typename ChooseY, typename ChooseX>
Frame frameIn(const QPainter &painter, const QRectF &area, const Margins &margins, ChooseY chooseY,
              ChooseX chooseX)
{
    const QFontMetricsF metrics(painter.font());
    const qreal line = metrics.height();
    const qreal tick = line * 0.3;
    Frame frame;
    // The top leaves the caller's margin, or at least half a line so the top tick label is not
    // cut. The bottom leaves a tick and 2.2 lines for the x labels and, 1.1 lines below them, the
    // x title.
    const qreal top = area.top() + std::max(margins.top, line * 0.5);
    const qreal bottom = area.bottom() - (tick + line * 2.2);
    const qreal height = std::max<qreal>(1, bottom - top - 2 * margins.inset);
    // Allows one y step per 2.2 lines and never fewer than two; chooseY turns that count into an
    // axis. For example, 220 pixels with 10-pixel lines allow 10 steps.
    frame.y = chooseY(std::max(2, int(height / (line * 2.2))));
    // The left edge follows from the chosen y labels: 1.3 lines for the rotated title, then the
    // widest label, then a tick.
    const qreal left = area.left() + line * 1.3 + yLabelsWidth(frame.y, metrics) + tick;
    const qreal right = area.right() - std::max(margins.right, line);
    // Width and height are at least 1, so the axis choosers never get zero or negative room; the
    // plot is likewise kept at least one pixel wide and high.
    const qreal width = std::max<qreal>(1, right - left - 2 * margins.inset);
    frame.x = chooseX(width, metrics);
    frame.plot = QRectF(QPointF(left, top), QPointF(std::max(left + 1, right), std::max(top + 1, bottom)));
    // data is plot inset on all four sides; a nonzero inset keeps marks at the axis ends clear of
    // the frame line.
    frame.data = frame.plot.adjusted(margins.inset, margins.inset, -margins.inset, -margins.inset);
    return frame;
}

// An x axis whose labels stand apart: at most as many steps as labels fit.
Axis xAxisFitting(qreal low, qreal high, qreal width, const QFontMetricsF &metrics, qreal leastStep,
                  const QString &title)
{
    // Both end labels are measured at step 1, without decimals. The wider one plus a 1.2-line gap
    // is the room each label needs. For example, 15-pixel labels with 10-pixel lines need 27
    // pixels each, so 270 pixels allow 10 steps.
    const qreal widest =
        std::max(metrics.horizontalAdvance(tickText(low, 1)), metrics.horizontalAdvance(tickText(high, 1)));
    return axisOver(low, high, std::max(1, int(width / (widest + metrics.height() * 1.2))), leastStep, title);
}

// The frame, the x axis's ticks and labels under it, and its title.
void paintFrameAndXAxis(QPainter &painter, const Frame &frame)
{
    const QFontMetricsF metrics(painter.font());
    const qreal line = metrics.height();
    const qreal tick = line * 0.3;
    painter.setPen(framePen(painter));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame.plot);
    // Starts far to the left so that the first label always shows.
    qreal lastRight = -1e300;
    for (const qreal v : ticksOf(frame.x)) {
        const qreal x = frame.xOf(v);
        painter.drawLine(QPointF(x, frame.plot.bottom()), QPointF(x, frame.plot.bottom() + tick));
        const QString text = tickText(v, frame.x.step);
        const qreal width = metrics.horizontalAdvance(text);
        // A label that would start within 0.3 lines of the previous label's right end is skipped;
        // its tick is still drawn.
        if (x - width / 2 < lastRight + line * 0.3)
            continue; // never two labels on each other
        painter.drawText(QPointF(x - width / 2, frame.plot.bottom() + tick + metrics.ascent()), text);
        lastRight = x + width / 2;
    }
    const qreal titleWidth = metrics.horizontalAdvance(frame.x.title);
    painter.drawText(QPointF(frame.plot.center().x() - titleWidth / 2,
                             frame.plot.bottom() + tick + line * 1.1 + metrics.ascent()),
                     frame.x.title);
}

void paintAxes(QPainter &painter, const Frame &frame, bool grid)
{
    const QFontMetricsF metrics(painter.font());
    const qreal line = metrics.height();
    const qreal tick = line * 0.3;
    // The grid is drawn before the frame and labels, so they lie over it.
    if (grid) {
        painter.setPen(QPen(kGridColour, lineWidth(painter, 0.03)));
        for (const qreal v : ticksOf(frame.y))
            painter.drawLine(QPointF(frame.plot.left(), frame.yOf(v)), QPointF(frame.plot.right(), frame.yOf(v)));
    }
    paintFrameAndXAxis(painter, frame);
    for (const qreal v : ticksOf(frame.y)) {
        const qreal y = frame.yOf(v);
        painter.drawLine(QPointF(frame.plot.left() - tick, y), QPointF(frame.plot.left(), y));
        const QString text = tickText(v, frame.y.step);
        // Each label ends 0.15 lines left of its tick and is centred on it vertically by half of
        // ascent minus descent.
        painter.drawText(QPointF(frame.plot.left() - tick - line * 0.15 - metrics.horizontalAdvance(text),
                                 y + (metrics.ascent() - metrics.descent()) / 2),
                         text);
    }
    // The y axis's title turned along it at the left.
    painter.save();
    // After moving to just left of the ticks and turning by −90°, x runs up the plot and negative
    // y points left. The title is therefore centred along the plot and stands beyond the widest
    // label, with a further 0.3 lines of gap.
    painter.translate(frame.plot.left() - tick - line * 0.15, frame.plot.center().y());
    painter.rotate(-90);
    painter.drawText(QPointF(-metrics.horizontalAdvance(frame.y.title) / 2,
                             -yLabelsWidth(frame.y, metrics) - line * 0.3 - metrics.descent()),
                     frame.y.title);
    painter.restore();
}

// One grade's limit, as a line and a label on a chart.
struct Limit {
    Grade grade;
    Extended value;
};

QList<Limit> limitsOf(const QList<GradeLimits> &all)
{
    QList<Limit> limits;
    // Collects every set's AA and A limits, dropping any grade and value already seen, so curves
    // with the same limits draw one line and one label each. The order is first seen, with AA
    // before A.
    for (const GradeLimits &given : all) {
        for (const Limit limit : {Limit{Grade::AA, given.AA}, Limit{Grade::A, given.A}}) {
            if (std::none_of(limits.begin(), limits.end(), [&](const Limit &known) {
                    return known.grade == limit.grade && known.value == limit.value;
                }))
                limits.append(limit);
        }
    }
    return limits;
}

qreal limitLabelsHeight(const QPainter &painter)
{
    // The room above the frame for the limits' names, 1.2 lines.
    return QFontMetricsF(painter.font()).height() * 1.2;
}

// Dashed lines across the HU axis of a histogram, named above the frame;
// a label that would cover the one before it moves right, clear of it.
void paintVerticalLimits(QPainter &painter, const Frame &frame, const QList<Limit> &limits)
{
    const QFontMetricsF metrics(painter.font());
    QList<Limit> sorted = limits;
    // Sorted ascending, so each label only needs to be checked against the one before it, on its
    // left.
    std::sort(sorted.begin(), sorted.end(), [](const Limit &a, const Limit &b) { return a.value < b.value; });
    qreal lastRight = -1e300;
    for (const Limit &limit : sorted) {
        const qreal x = frame.xOf(qreal(limit.value));
        // A limit outside the plot's x range draws nothing and does not move the later labels.
        if (x < frame.plot.left() || x > frame.plot.right())
            continue;
        painter.setPen(limitPen(painter));
        painter.drawLine(QPointF(x, frame.plot.top()), QPointF(x, frame.plot.bottom()));
        const QString text = limitText(limit.grade, limit.value);
        const qreal width = metrics.horizontalAdvance(text);
        qreal left = x - width / 2;
        // A label that would start within 0.3 lines of the previous label's end is moved right to
        // that point. With 10-pixel lines and 30-pixel labels, A at x 200 ends at 215; AA at x 210
        // would start at 195, so it starts at 218 instead.
        if (left < lastRight + metrics.height() * 0.3)
            left = lastRight + metrics.height() * 0.3;
        painter.setPen(kLimitColour);
        // The baseline is placed so that descenders end 0.1 lines above the frame's top.
        painter.drawText(QPointF(left, frame.plot.top() - metrics.descent() - metrics.height() * 0.1), text);
        lastRight = left + width;
    }
}

// One mark drawn once and placed at every point: thousands of marks stay
// quick to draw and small in a PDF, and translucent ones still add up.
void paintMarks(QPainter &painter, const Frame &frame, const QList<QPointF> &points, qreal radius, int alpha)
{
    // The mark is rendered at the device pixel ratio and tagged with it, so drawImage places it at
    // its logical size. half is half that logical size and centres each copy on its point.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    // The mark is at least 2 pixels across. For example, a radius of 3 at ratio 2 gives a size of
    // 12 pixels and half = 12 / 2 / 2 = 3.
    const int size = std::max(2, int(std::ceil(2 * radius * ratio)));
    QImage mark(size, size, QImage::Format_ARGB32_Premultiplied);
    mark.fill(Qt::transparent);
    {
        QColor colour = kMarkColour;
        colour.setAlpha(alpha);
        QPainter markPainter(&mark);
        markPainter.setRenderHint(QPainter::Antialiasing);
        markPainter.setPen(Qt::NoPen);
        markPainter.setBrush(colour);
        markPainter.drawEllipse(QRectF(0, 0, size, size));
    }
    mark.setDevicePixelRatio(ratio);
    const qreal half = size / ratio / 2;
    for (const QPointF &p : points) {
        // Points with an infinite or NaN coordinate are skipped, since they have no place on the
        // axes.
        if (std::isfinite(p.x()) && std::isfinite(p.y()))
            painter.drawImage(QPointF(frame.xOf(p.x()) - half, frame.yOf(p.y()) - half), mark);
    }
}

// Centres the note in the plot and returns the plot, so a caller can return its result directly.
QRectF paintNoValues(QPainter &painter, const Frame &frame)
{
    painter.setPen(Qt::black);
    painter.drawText(frame.plot, Qt::AlignCenter, QStringLiteral("Keine gültigen Werte"));
    return frame.plot;
}

} // namespace

QRectF PaintHistogram(QPainter &painter, const QRectF &area, const QList<HistogramBin> &bins, const GradeLimits &limits)
{
    const SavedPainter saved(painter);
    // The HU axis covers the grade limits with 5 HU on each side, widened to the first bin's start
    // and the last bin's end, which reads the bins as ascending. For example, A 60 and AA 72 with
    // no bins give 55 to 77.
    qreal low = qreal(limits.A) - 5;
    qreal high = qreal(limits.AA) + 5;
    // Starts at 1, so an empty or all-zero histogram still has a y axis.
    int most = 1;
    if (!bins.isEmpty()) {
        low = std::min(low, qreal(bins.first().from));
        high = std::max(high, qreal(bins.last().to));
        for (const HistogramBin &bin : bins)
            most = std::max(most, bin.count);
    }
    const qreal headroom = most * 1.04; // the highest bar below the frame's top
    const Frame frame = frameIn(
        painter, area, Margins{limitLabelsHeight(painter), 0, 0},
        [&](int steps) { return axisOver(0, headroom, steps, 1, QStringLiteral("Anzahl Eier")); },
        [&](qreal width, const QFontMetricsF &metrics) {
            // HU steps are at least 10 and count steps at least 1, since counts are whole numbers.
            return xAxisFitting(low, high, width, metrics, 10, QStringLiteral("HU"));
        });
    paintAxes(painter, frame, true);
    // Without bins the axes still show, followed by the note; no limit lines are drawn in that
    // case.
    if (bins.isEmpty())
        return paintNoValues(painter, frame);
    painter.setPen(QPen(QColor(0x40, 0x40, 0x40), lineWidth(painter, 0.03)));
    painter.setBrush(kBarColour);
    for (const HistogramBin &bin : bins) {
        // An empty bin draws nothing rather than a flat rectangle at zero.
        if (bin.count > 0)
            painter.drawRect(QRectF(QPointF(frame.xOf(qreal(bin.from)), frame.yOf(bin.count)),
                                    QPointF(frame.xOf(qreal(bin.to)), frame.yOf(0))));
    }
    paintVerticalLimits(painter, frame, limitsOf({limits}));
    return frame.plot;
}

QRectF PaintHuOverWeight(QPainter &painter, const QRectF &area, const QList<QPointF> &points, const GradeLimits &limits)
{
    const SavedPainter saved(painter);
    const QFontMetricsF metrics(painter.font());
    // The weights start inverted so that the first finite point sets them; the HU range starts at
    // the limits ± 5.
    qreal lightest = 1e300, heaviest = -1e300;
    qreal lowHu = qreal(limits.A) - 5, highHu = qreal(limits.AA) + 5;
    qsizetype shown = 0;
    for (const QPointF &p : points) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            continue;
        ++shown;
        lightest = std::min(lightest, p.x());
        heaviest = std::max(heaviest, p.x());
        lowHu = std::min(lowHu, p.y());
        highHu = std::max(highHu, p.y());
    }
    // With no finite points the weight axis runs from 50 to 70 g, so the axes still have a range.
    if (shown == 0) {
        lightest = 50;
        heaviest = 70;
    }
    if (heaviest - lightest < 4) { // a lone egg stands amid some grams
        // For example, a lone egg of 62 g gives 60 to 64 g.
        const qreal middle = (lightest + heaviest) / 2;
        lightest = middle - 2;
        heaviest = middle + 2;
    }
    // Thousands of marks: smaller and translucent, so that crowds show darker.
    const qreal crowd = std::sqrt(200.0 / std::max<qreal>(200, qreal(shown)));
    // Never smaller than one can see: 4 pixels across on a screen, 1.2 mm on paper.
    const qreal perMm = painter.device() ? painter.device()->logicalDpiX() / 25.4 : 96 / 25.4;
    // The radius is the largest of 2 pixels, 0.6 mm, and the area width over 220 scaled by crowd
    // but by no less than 0.45. For 800 points crowd is sqrt(200/800) = 0.5, so in a 660-pixel
    // area the third term is 660 / 220 × 0.5 = 1.5 and one of the first two wins.
    const qreal radius = std::max({2.0, 0.6 * perMm, area.width() / 220 * std::max(0.45, crowd)});
    // The alpha rises with crowd. At 200 points or fewer crowd is 1, and 331 clamps to an opaque
    // 255; at 800 points it is 0.5, giving alpha 165. It never falls below 45.
    const int alpha = std::clamp(int(255 * crowd * 1.3), 45, 255);

    // The widest limit label sets the right margin, plus 0.6 lines, because the labels stand right
    // of the frame.
    qreal labels = 0;
    for (const Limit &limit : limitsOf({limits}))
        labels = std::max(labels, metrics.horizontalAdvance(limitText(limit.grade, limit.value)));
    // The inset is the mark radius plus the frame pen plus one pixel, so a mark at an extreme
    // weight or HU clears the frame line.
    const Frame frame = frameIn(
        painter, area, Margins{0, labels + metrics.height() * 0.6, radius + framePen(painter).widthF() + 1},
        [&](int steps) { return axisOver(lowHu, highHu, steps, 1, QStringLiteral("HU")); },
        [&](qreal width, const QFontMetricsF &m) {
            return xAxisFitting(lightest, heaviest, width, m, 1, QStringLiteral("Gewicht (g)"));
        });
    paintAxes(painter, frame, false);

    // The limits under the marks, so that an egg on a limit is seen on it;
    // the marks whole, also where they stand over the frame.
    painter.setClipRect(frame.plot, Qt::IntersectClip);
    QList<Limit> sorted = limitsOf({limits});
    // Sorted highest first, so the labels go down the right side, each baseline at least one line
    // below the one before; close limits stack instead of overlapping.
    std::sort(sorted.begin(), sorted.end(), [](const Limit &a, const Limit &b) { return a.value > b.value; });
    for (const Limit &limit : sorted) {
        const qreal y = frame.yOf(qreal(limit.value));
        painter.setPen(limitPen(painter));
        painter.drawLine(QPointF(frame.plot.left(), y), QPointF(frame.plot.right(), y));
    }
    // Clipping is turned off before the marks, so a mark near an edge shows whole.
    painter.setClipping(false);
    if (shown > 0)
        paintMarks(painter, frame, points, radius, alpha);
    qreal lastBaseline = -1e300;
    painter.setPen(kLimitColour);
    for (const Limit &limit : sorted) {
        const qreal y = frame.yOf(qreal(limit.value));
        const qreal baseline =
            std::max(y + (metrics.ascent() - metrics.descent()) / 2, lastBaseline + metrics.height());
        painter.drawText(QPointF(frame.plot.right() + metrics.height() * 0.3, baseline),
                         limitText(limit.grade, limit.value));
        lastBaseline = baseline;
    }
    // With no points the note is drawn over the empty plot, after the limits.
    if (shown == 0)
        return paintNoValues(painter, frame);
    return frame.plot;
}

// Six colours and five dash styles. The style index advances by one for each full round of
// colours, so index 6 is the first colour dotted, while index 0 is solid; index 5 is the sixth
// colour, solid. A negative index counts as 0.
QPen ComparisonPen(int index, qreal width)
{
    static const QColor colours[] = {QColor(0x1F, 0x4E, 0x9A), QColor(0xC0, 0x50, 0x00), QColor(0x2E, 0x7D, 0x32),
                                     QColor(0x6A, 0x1B, 0x9A), QColor(0x00, 0x00, 0x00), QColor(0x00, 0x83, 0x8F)};
    static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                          Qt::DashDotDotLine};
    const int colourCount = int(std::size(colours));
    const int styleCount = int(std::size(styles));
    const int at = std::max(0, index);
    QPen pen(colours[at % colourCount], width, styles[(at + at / colourCount) % styleCount], Qt::FlatCap,
             Qt::MiterJoin);
    return pen;
}

QRectF PaintHistogramComparison(QPainter &painter, const QRectF &area, const QList<HistogramCurve> &curves)
{
    const SavedPainter saved(painter);
    QList<GradeLimits> allLimits;
    // low and high start inverted, and most starts at 1 percent.
    qreal low = 1e300, high = -1e300, most = 1;
    QList<QList<qreal>> shares;
    for (const HistogramCurve &curve : curves) {
        allLimits << curve.limits;
        low = std::min(low, qreal(curve.limits.A) - 5);
        high = std::max(high, qreal(curve.limits.AA) + 5);
        int total = 0;
        for (const HistogramBin &bin : curve.bins)
            total += bin.count;
        QList<qreal> share;
        for (const HistogramBin &bin : curve.bins) {
            // Each bin's share in percent of its own curve's eggs, so curves of different sizes
            // compare; a curve with no eggs gives shares of zero. For example, 30 of 120 eggs is
            // 25 %.
            share << (total > 0 ? 100.0 * bin.count / total : 0.0);
            most = std::max(most, share.last());
        }
        shares << share;
        if (!curve.bins.isEmpty()) {
            low = std::min(low, qreal(curve.bins.first().from));
            high = std::max(high, qreal(curve.bins.last().to));
        }
    }
    // With no curves the HU axis runs from 55 to 77.
    if (curves.isEmpty()) {
        low = 55;
        high = 77;
    }
    const Frame frame = frameIn(
        painter, area, Margins{limitLabelsHeight(painter), 0, 0},
        [&](int steps) { return axisOver(0, most * 1.04, steps, 1, QStringLiteral("Anteil der Eier (%)")); },
        [&](qreal width, const QFontMetricsF &metrics) {
            return xAxisFitting(low, high, width, metrics, 10, QStringLiteral("HU"));
        });
    paintAxes(painter, frame, true);
    // All outlines share one width, 0.16 of a line.
    const qreal width = QFontMetricsF(painter.font()).height() * 0.16;
    painter.setBrush(Qt::NoBrush);
    // Clipped so that the outlines stay inside the frame.
    painter.setClipRect(frame.plot, Qt::IntersectClip);
    for (qsizetype c = 0; c < curves.size(); ++c) {
        const QList<HistogramBin> &bins = curves[c].bins;
        if (bins.isEmpty())
            continue;
        // The outline of the bars: up and down the bins' edges, from and back to 0.
        QPainterPath outline(QPointF(frame.xOf(qreal(bins.first().from)), frame.yOf(0)));
        for (qsizetype b = 0; b < bins.size(); ++b) {
            const qreal y = frame.yOf(shares[c][b]);
            outline.lineTo(frame.xOf(qreal(bins[b].from)), y);
            outline.lineTo(frame.xOf(qreal(bins[b].to)), y);
        }
        outline.lineTo(frame.xOf(qreal(bins.last().to)), frame.yOf(0));
        painter.setPen(ComparisonPen(int(c), width));
        painter.drawPath(outline);
    }
    painter.setClipping(false);
    // The limits of every curve, each grade and value once, are drawn over the outlines.
    paintVerticalLimits(painter, frame, limitsOf(allLimits));
    if (curves.isEmpty())
        return paintNoValues(painter, frame);
    return frame.plot;
}

namespace {

// Translucent, so the grid and limit lines show through the band.
const QColor kBandColour(0x1F, 0x4E, 0x9A, 0x38);
const QColor kTargetColour(0x2E, 0x7D, 0x32);
const QColor kEarlierColour(0x70, 0x70, 0x70);
const QColor kAlarmColour(0xC6, 0x28, 0x28);

QPen targetPen(const QPainter &painter)
{
    QPen pen(kTargetColour, lineWidth(painter, 0.12), Qt::CustomDashLine, Qt::FlatCap);
    pen.setDashPattern({6, 3});
    return pen;
}

QPen earlierPen(const QPainter &painter)
{
    QPen pen(kEarlierColour, lineWidth(painter, 0.10), Qt::CustomDashLine, Qt::RoundCap);
    // Short dashes with round caps read as a dotted line.
    pen.setDashPattern({1, 2.5});
    return pen;
}

QPen meanPen(const QPainter &painter)
{
    return QPen(kMarkColour, lineWidth(painter, 0.12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// An alarm: a red ring around the sample's mark, large enough to find.
void paintAlarm(QPainter &painter, const QPointF &at, qreal radius)
{
    painter.setPen(QPen(kAlarmColour, lineWidth(painter, 0.12)));
    painter.setBrush(Qt::NoBrush);
    // The ring is 2.1 times the mark's radius; PaintFlockChart's inset of 2.4 radii keeps it
    // inside the frame.
    painter.drawEllipse(at, radius * 2.1, radius * 2.1);
}

} // namespace

void PaintFlockLegendSample(QPainter &painter, const QRectF &area, FlockChartPart part)
{
    const SavedPainter saved(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal y = area.center().y();
    // The legend mark is a fifth of the area's height: a 4 mm area gives 0.8 mm.
    const qreal radius = area.height() / 5;
    switch (part) {
    case FlockChartPart::Mean:
        painter.setPen(meanPen(painter));
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        painter.setBrush(kMarkColour);
        painter.drawEllipse(area.center(), radius, radius);
        break;
    case FlockChartPart::Band:
        // The band sample fills the middle 60 % of the area's height.
        painter.fillRect(QRectF(area.left(), area.top() + area.height() * 0.2, area.width(), area.height() * 0.6),
                         kBandColour);
        break;
    case FlockChartPart::Target:
        painter.setPen(targetPen(painter));
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        break;
    case FlockChartPart::Earlier:
        painter.setPen(earlierPen(painter));
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        break;
    case FlockChartPart::Alarm:
        paintAlarm(painter, area.center(), radius);
        break;
    }
}

QRectF PaintFlockChart(QPainter &painter, const QRectF &area, const FlockChart &chart)
{
    const SavedPainter saved(painter);
    const QFontMetricsF metrics(painter.font());
    // The ages start inverted, so anySample below can tell whether any point was taken; the HU
    // range starts at the limits ± 5.
    qreal youngest = 1e300, oldest = -1e300;
    qreal lowHu = qreal(chart.limits.A) - 5, highHu = qreal(chart.limits.AA) + 5;
    const auto take = [&](qreal age, qreal low, qreal high) {
        youngest = std::min(youngest, age);
        oldest = std::max(oldest, age);
        lowHu = std::min(lowHu, low);
        highHu = std::max(highHu, high);
    };
    for (const QList<FlockChartPoint> *points : {&chart.samples, &chart.earlier}) {
        // Each sample and earlier point widens the ages and the HU by mean ± one standard
        // deviation, so the band fits inside.
        for (const FlockChartPoint &p : *points)
            take(p.age, p.mean - p.deviation, p.mean + p.deviation);
    }
    // The curve widens the ages only as far as a sample reaches, so that a
    // curve of 100 weeks leaves a young flock room.
    const bool anySample = youngest <= oldest;
    // Target points widen the HU range only within 4 weeks of the samples' ages; with no samples,
    // all of them count.
    for (const QPointF &p : chart.target) {
        if (!anySample || (p.x() >= youngest - 4 && p.x() <= oldest + 4)) {
            lowHu = std::min(lowHu, p.y());
            highHu = std::max(highHu, p.y());
        }
    }
    // Without samples the ages span 18 to 80 weeks, widened to every target point.
    if (!anySample) {
        youngest = 18;
        oldest = 80;
        for (const QPointF &p : chart.target) {
            youngest = std::min(youngest, p.x());
            oldest = std::max(oldest, p.x());
        }
    }
    // Ages less than 4 weeks apart widen by 2 on each side: one sample at 30 weeks gives 28 to 32.
    if (oldest - youngest < 4) {
        youngest -= 2;
        oldest += 2;
    }
    // The mark radius is a fifth of a line, never under 1.5 pixels.
    const qreal radius = std::max<qreal>(1.5, metrics.height() * 0.2);
    qreal labels = 0;
    for (const Limit &limit : limitsOf({chart.limits}))
        labels = std::max(labels, metrics.horizontalAdvance(limitText(limit.grade, limit.value)));
    // The inset of 2.4 radii plus the frame pen keeps alarm rings at the first and last ages
    // inside the frame.
    const Frame frame = frameIn(
        painter, area, Margins{0, labels + metrics.height() * 0.6, radius * 2.4 + framePen(painter).widthF()},
        [&](int steps) { return axisOver(lowHu, highHu, steps, 1, QStringLiteral("HU")); },
        [&](qreal width, const QFontMetricsF &m) {
            return xAxisFitting(youngest, oldest, width, m, 1, QStringLiteral("Alter der Herde (Wochen)"));
        });
    paintAxes(painter, frame, true);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(frame.plot, Qt::IntersectClip); // the lines; the marks may stand over the frame

    // The limits under everything else, named right of the frame.
    QList<Limit> sorted = limitsOf({chart.limits});
    std::sort(sorted.begin(), sorted.end(), [](const Limit &a, const Limit &b) { return a.value > b.value; });
    for (const Limit &limit : sorted) {
        const qreal y = frame.yOf(qreal(limit.value));
        painter.setPen(limitPen(painter));
        painter.drawLine(QPointF(frame.plot.left(), y), QPointF(frame.plot.right(), y));
    }
    const auto at = [&frame](qreal age, qreal hu) { return QPointF(frame.xOf(age), frame.yOf(hu)); };
    if (chart.samples.size() > 0) {
        // The band polygon runs along mean + deviation forwards, then mean − deviation backwards,
        // closing into one shape.
        QPolygonF band;
        for (const FlockChartPoint &p : chart.samples)
            band << at(p.age, p.mean + p.deviation);
        for (auto p = chart.samples.crbegin(); p != chart.samples.crend(); ++p)
            band << at(p->age, p->mean - p->deviation);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kBandColour);
        painter.drawPolygon(band);
    }
    // Maps each point to the frame and draws it as an unfilled polyline in the given pen.
    const auto line = [&](const QList<QPointF> &points, const QPen &pen) {
        QPolygonF drawn;
        for (const QPointF &p : points)
            drawn << at(p.x(), p.y());
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(drawn);
    };
    // Draw order: limits, band, target curve, earlier flock, then the means on top.
    line(chart.target, targetPen(painter));
    QList<QPointF> earlier;
    for (const FlockChartPoint &p : chart.earlier)
        earlier << QPointF(p.age, p.mean);
    line(earlier, earlierPen(painter));
    QPolygonF means;
    for (const FlockChartPoint &p : chart.samples)
        means << at(p.age, p.mean);
    painter.setPen(meanPen(painter));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(means);
    painter.setClipping(false);
    // The marks are drawn with clipping off, so marks at the first and last ages show whole over
    // the frame.
    painter.setPen(Qt::NoPen);
    painter.setBrush(kMarkColour);
    for (const QPointF &p : std::as_const(means))
        painter.drawEllipse(p, radius, radius);
    // Alarm rings come after the marks, so they circle them.
    for (const FlockChartPoint &p : chart.samples) {
        if (p.alarmed)
            paintAlarm(painter, at(p.age, p.mean), radius);
    }
    painter.setClipping(false);
    qreal lastBaseline = -1e300;
    painter.setPen(kLimitColour);
    // The labels stack down the right side as in PaintHuOverWeight, each at least one line below
    // the one before.
    for (const Limit &limit : sorted) {
        const qreal y = frame.yOf(qreal(limit.value));
        const qreal baseline = std::max(y + (metrics.ascent() - metrics.descent()) / 2, lastBaseline + metrics.height());
        painter.drawText(QPointF(frame.plot.right() + metrics.height() * 0.3, baseline), limitText(limit.grade, limit.value));
        lastBaseline = baseline;
    }
    // The note is drawn last, over whatever limits and curves were painted.
    if (chart.samples.isEmpty()) {
        painter.setPen(Qt::black);
        painter.drawText(frame.plot, Qt::AlignCenter, QStringLiteral("Keine Proben mit Alter und gültigen Eiern"));
    }
    return frame.plot;
}

namespace {

// The parts of a row of box plots, in the painter's font.
struct BoxPlotMeasures {
    qreal line = 0;
    qreal labelWidth = 0; // the labels' column at the left
    qreal countWidth = 0; // the counts' column at the right
    qreal top = 0;        // above the frame, for the limits' names
    qreal bottom = 0;     // under it, for the ticks' labels and the title
};

BoxPlotMeasures boxPlotMeasures(const QPainter &painter, qreal width, const QList<BoxPlotRow> &rows)
{
    const QFontMetricsF metrics(painter.font());
    BoxPlotMeasures measures;
    measures.line = metrics.height();
    measures.labelWidth = std::max(width * 0.3, measures.line * 4);
    for (const BoxPlotRow &row : rows)
        measures.countWidth = std::max(measures.countWidth, metrics.horizontalAdvance(row.count));
    measures.countWidth += measures.line * 0.6;
    measures.top = limitLabelsHeight(painter);
    measures.bottom = measures.line * 0.3 + measures.line * 2.2;
    return measures;
}

QStringList labelLines(const QFontMetricsF &metrics, const BoxPlotMeasures &measures, const BoxPlotRow &row)
{
    // Labels wrap to the label column less half a line, leaving a gap before the plot.
    return WrappedLines(row.label, metrics, measures.labelWidth - measures.line * 0.5);
}

} // namespace

HuRange BoxPlotRangeOf(const QList<BoxPlotRow> &rows)
{
    qreal low = 1e300, high = -1e300;
    for (const BoxPlotRow &row : rows) {
        low = std::min(low, qreal(row.limits.A) - 5);
        high = std::max(high, qreal(row.limits.AA) + 5);
        const BoxPlotFigures &figures = row.figures;
        // A row without eggs widens the range by its limits only.
        if (figures.count == 0)
            continue;
        // The extremes are the whiskers or, beyond them, the first and last outlier, which reads
        // the outliers as sorted ascending.
        low =
            std::min(low, qreal(figures.outliers.isEmpty() ? figures.lowerWhisker
                                                           : std::min(figures.lowerWhisker, figures.outliers.first())));
        high =
            std::max(high, qreal(figures.outliers.isEmpty() ? figures.upperWhisker
                                                            : std::max(figures.upperWhisker, figures.outliers.last())));
    }
    // With no rows, low still stands above high, and the range is then 55 to 77.
    if (low > high)
        return {55, 77};
    return {low, high};
}

QList<qreal> BoxPlotRowHeights(const QPainter &painter, qreal width, const QList<BoxPlotRow> &rows)
{
    const QFontMetricsF metrics(painter.font());
    const BoxPlotMeasures measures = boxPlotMeasures(painter, width, rows);
    QList<qreal> heights;
    for (const BoxPlotRow &row : rows) {
        const qsizetype lines = labelLines(metrics, measures, row).size();
        // Each row is at least 1.7 lines tall, or its label lines plus half a line if that is
        // more: two label lines need 2.5 lines.
        heights << std::max(measures.line * 1.7, qreal(lines) * measures.line + measures.line * 0.5);
    }
    return heights;
}

qreal BoxPlotFrameHeight(const QPainter &painter)
{
    // Measured with no rows and a width of 0, because the top and bottom do not depend on them;
    // adding BoxPlotRowHeights gives the whole height.
    const BoxPlotMeasures measures = boxPlotMeasures(painter, 0, {});
    return measures.top + measures.bottom;
}

QRectF PaintBoxPlots(QPainter &painter, const QRectF &area, const QList<BoxPlotRow> &rows, const HuRange &range)
{
    const SavedPainter saved(painter);
    const QFontMetricsF metrics(painter.font());
    const BoxPlotMeasures measures = boxPlotMeasures(painter, area.width(), rows);
    QList<qreal> heights = BoxPlotRowHeights(painter, area.width(), rows);
    const qreal line = measures.line;
    qreal rowsHeight = 0;
    for (const qreal height : heights)
        rowsHeight += height;
    // A few rows share the room they are given, so that a few boxes read large.
    const qreal spare = area.height() - measures.top - measures.bottom - rowsHeight;
    // For example, a 300-pixel area with 40 pixels above and below and three 20-pixel rows leaves
    // 200 spare, so each row grows by about 66.7 pixels. A negative spare leaves the heights
    // unchanged.
    if (spare > 0 && !rows.isEmpty()) {
        for (qreal &height : heights)
            height += spare / qreal(rows.size());
        rowsHeight += spare;
    }
    // The frame is built directly, because the rows, not a y axis, fill its height; frame.y stays
    // a default Axis.
    const qreal left = area.left() + measures.labelWidth;
    const qreal right = std::max(left + 1, area.right() - measures.countWidth);
    const qreal top = area.top() + measures.top;
    Frame frame;
    frame.plot = QRectF(left, top, right - left, std::max<qreal>(1, rowsHeight));
    const qreal inset = line * 0.4; // an outlier at the range's end shows whole
    frame.data = frame.plot.adjusted(inset, 0, -inset, 0);
    // The HU range is the caller's; BoxPlotRangeOf computes one that covers all rows.
    frame.x = xAxisFitting(range.low, range.high, frame.data.width(), metrics, 1, QStringLiteral("HU"));
    frame.y = Axis{};

    // Every other row shaded, across label and plot, so that the eye keeps to a row.
    qreal y = top;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (r % 2 == 1)
            painter.fillRect(QRectF(area.left(), y, area.width(), heights[r]), QColor(0xF2, 0xF2, 0xF2));
        y += heights[r];
    }
    painter.setPen(QPen(kGridColour, lineWidth(painter, 0.03)));
    // Vertical grid lines at the x ticks, across all rows.
    for (const qreal v : ticksOf(frame.x))
        painter.drawLine(QPointF(frame.xOf(v), frame.plot.top()), QPointF(frame.xOf(v), frame.plot.bottom()));

    // Each row's own limits across its band; the names of all of them above the frame.
    painter.setClipRect(frame.plot, Qt::IntersectClip);
    y = top;
    QList<GradeLimits> allLimits;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        allLimits << rows[r].limits;
        painter.setPen(limitPen(painter));
        // Each row's limits are drawn only across its own band and are collected for the names
        // above the frame.
        for (const Extended limit : {rows[r].limits.AA, rows[r].limits.A}) {
            const qreal x = frame.xOf(qreal(limit));
            painter.drawLine(QPointF(x, y), QPointF(x, y + heights[r]));
        }
        y += heights[r];
    }

    // The boxes.
    const qreal lowest = heights.isEmpty() ? line : *std::min_element(heights.begin(), heights.end());
    // The box height is half the lowest row, clamped between 0.9 and 1.8 lines, and is the same
    // for every row.
    const qreal boxHeight = std::clamp(lowest * 0.5, line * 0.9, line * 1.8);
    const qreal ring = line * 0.17;
    const QPen outline(QColor(0x30, 0x30, 0x30), lineWidth(painter, 0.06));
    const QPen medianPen(Qt::black, lineWidth(painter, 0.16), Qt::SolidLine, Qt::FlatCap);
    y = top;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const BoxPlotFigures &f = rows[r].figures;
        const qreal middle = y + heights[r] / 2;
        y += heights[r];
        // A row without eggs shows a note instead of a box.
        if (f.count == 0) {
            painter.setPen(QColor(0x60, 0x60, 0x60));
            painter.drawText(
                QPointF(frame.data.left() + line * 0.3, middle + (metrics.ascent() - metrics.descent()) / 2),
                QStringLiteral("keine gültigen Eier"));
            continue;
        }
        const qreal q1 = frame.xOf(qreal(f.lowerQuartile));
        const qreal q3 = frame.xOf(qreal(f.upperQuartile));
        const qreal low = frame.xOf(qreal(f.lowerWhisker));
        const qreal high = frame.xOf(qreal(f.upperWhisker));
        painter.setPen(outline);
        painter.setBrush(Qt::NoBrush);
        painter.drawLine(QPointF(low, middle), QPointF(q1, middle));
        painter.drawLine(QPointF(q3, middle), QPointF(high, middle));
        // The whisker caps are half the box's height long.
        for (const qreal end : {low, high})
            painter.drawLine(QPointF(end, middle - boxHeight / 4), QPointF(end, middle + boxHeight / 4));
        painter.setBrush(kBarColour);
        painter.drawRect(QRectF(QPointF(q1, middle - boxHeight / 2), QPointF(q3, middle + boxHeight / 2)));
        painter.setPen(medianPen);
        const qreal median = frame.xOf(qreal(f.median));
        painter.drawLine(QPointF(median, middle - boxHeight / 2), QPointF(median, middle + boxHeight / 2));
        // Antialiasing is on only for the outlier rings and off again before the next row's
        // straight lines.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(kMarkColour, lineWidth(painter, 0.06)));
        painter.setBrush(Qt::NoBrush);
        for (const Extended value : f.outliers)
            painter.drawEllipse(QPointF(frame.xOf(qreal(value)), middle), ring, ring);
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    // Clipping is turned off so that the frame, the axis and the labels outside the plot can be
    // drawn.
    painter.setClipping(false);

    // The frame, the axis under it and the limits' names over it.
    paintFrameAndXAxis(painter, frame);
    QList<Limit> limits = limitsOf(allLimits);
    std::sort(limits.begin(), limits.end(), [](const Limit &a, const Limit &b) { return a.value < b.value; });
    qreal lastRight = -1e300;
    painter.setPen(kLimitColour);
    for (const Limit &limit : limits) {
        const QString text = limitText(limit.grade, limit.value);
        const qreal width = metrics.horizontalAdvance(text);
        // Names are pushed right as in paintVerticalLimits, though here a limit outside the plot
        // is not skipped.
        const qreal from = std::max(frame.xOf(qreal(limit.value)) - width / 2, lastRight + line * 0.3);
        painter.drawText(QPointF(from, frame.plot.top() - metrics.descent() - line * 0.1), text);
        lastRight = from + width;
    }

    // The labels at the left and the counts at the right of their rows.
    painter.setPen(Qt::black);
    y = top;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QStringList lines = labelLines(metrics, measures, rows[r]);
        // The label's lines are centred vertically in their row.
        qreal baseline = y + (heights[r] - qreal(lines.size()) * line) / 2 + metrics.ascent();
        for (const QString &text : lines) {
            painter.drawText(QPointF(area.left(), baseline), text);
            baseline += line;
        }
        const qreal middle = y + heights[r] / 2;
        // Counts are right-aligned at the area's right edge and centred on the row's middle.
        painter.drawText(QPointF(area.right() - metrics.horizontalAdvance(rows[r].count),
                                 middle + (metrics.ascent() - metrics.descent()) / 2),
                         rows[r].count);
        y += heights[r];
    }
    return frame.plot;
}
