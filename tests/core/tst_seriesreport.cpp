// The report of a series as a reader gets it: the summary on the first
// page, every egg once and in order after it, the same head line and
// footer in black on every page; the charts' marks inside their frame; the
// comparison of several series on one page.

#include "PrintedPages.h"
#include "ReportFrame.h"
#include "SeriesChart.h"
#include "SeriesComparison.h"
#include "SeriesReport.h"
#include "eggs/History.h"
#include "numbers/DecimalText.h"

#include <QPainter>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <cmath>

using Points = QList<QPointF>;
// Registers a QList of chart points as a metatype so it can serve as a QTest column in
// marksStayInTheirFrame_data.
Q_DECLARE_METATYPE(Points)

namespace {

// A series head with its text fields filled, so that its name, flock, examiner and remark can each
// be looked for on the summary page.
SeriesHead stall3()
{
    SeriesHead head;
    head.name = QStringLiteral("Stall 3");
    head.date = QDate(2026, 12, 1);
    head.flock = QStringLiteral("Herde 7");
    head.examiner = QStringLiteral("M. Muster");
    head.remark = QStringLiteral("Probe nach der Umstallung");
    return head;
}

// Eggs "K-1", "K-2", … with weights and heights spread over the usual ranges.
QList<EggRecord> eggs(int count)
{
    QList<EggRecord> list;
    // Weights run from 50,0 to 74,9 g and heights from 3,0 to 9,9 mm by the egg's number, and
    // every ninth egg carries a remark: egg 9 is 59,9 g and 5,3 mm with Schale rau.
    for (int i = 1; i <= count; ++i)
        list.append(EggRecord{0, i, QStringLiteral("K-%1").arg(i), QStringLiteral("%1,%2").arg(50 + i % 25).arg(i % 10),
                              QStringLiteral("%1,%2").arg(3 + i % 7).arg(i * 7 % 10),
                              i % 9 == 0 ? QStringLiteral("Schale rau") : QString(), {}, {}});
    return list;
}

// Makes one change for each of the first count eggs, a minute apart, setting the remark to
// nachgemessen; count must not exceed the number of eggs, since recorded is indexed directly.
QList<HistoryEntry> changesOf(const QList<EggRecord> &recorded, int count)
{
    QList<HistoryEntry> changes;
    for (int i = 0; i < count; ++i) {
        HistoryEntry entry;
        entry.time = QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC).addSecs(60 * i);
        entry.user = QStringLiteral("prüfer");
        entry.series = 1;
        entry.egg = i + 1;
        entry.before = HistoryFields(recorded[i]);
        EggRecord after = recorded[i];
        after.remark = QStringLiteral("nachgemessen");
        entry.after = HistoryFields(after);
        changes.append(entry);
    }
    return changes;
}

// Writes the PDF bytes under a fixed name in dir, so one directory holds one report.
QString savedPdf(const QTemporaryDir &dir, const QByteArray &pdf)
{
    const QString path = dir.filePath(QStringLiteral("bericht.pdf"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(pdf);
    return path;
}

// The text of each page, as pdftotext lays it out.
QStringList pageTexts(const QString &pdf)
{
    // pdftotext ends every page with a form feed, so splitting leaves an empty piece after the
    // last page, which is dropped here.
    QStringList pages = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
                            .split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Keeps the non-blank lines with their spacing, so that first() and last() give a page's head line
// and footer.
QStringList lines(const QString &page)
{
    QStringList found;
    for (const QString &line : page.split(u'\n')) {
        if (!line.trimmed().isEmpty())
            found << line;
    }
    return found;
}

// Every page of the PDF as an image at `dpi`.
QList<QImage> pageImages(const QString &pdf, int dpi)
{
    // The images are loaded into memory before the temporary folder and its PNG files are removed
    // on return.
    QTemporaryDir dir;
    runTool(QStringLiteral("pdftoppm"), {"-png", "-r", QString::number(dpi), pdf, dir.filePath(QStringLiteral("s"))});
    QList<QImage> images;
    QStringList files = QDir(dir.path()).entryList({QStringLiteral("s-*.png")}, QDir::Files, QDir::Name);
    for (const QString &file : files)
        images << QImage(dir.filePath(file)).convertToFormat(QImage::Format_RGB32);
    return images;
}

// A pixel counts as coloured when its channels spread by more than tolerance; black, grey and
// white have no spread, while (200, 200, 255) spreads 55.
bool coloured(QRgb pixel, int tolerance)
{
    const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    return std::max({r, g, b}) - std::min({r, g, b}) > tolerance;
}

// The pixels of a chart's marks (blue) in the rows and columns of `area`.
int bluePixels(const QImage &image, const QRect &area, int least)
{
    int count = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            count += qBlue(pixel) - qRed(pixel) > least ? 1 : 0;
        }
    }
    return count;
}

} // namespace

class TestSeriesReport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { SetDecimalSymbol(QStringLiteral(",")); }
    void summaryFirstThenEveryEggOnce_data();
    void summaryFirstThenEveryEggOnce();
    void extremesAreShownAsTheEggsAre();
    void headLineAndFooterBlackOnEveryPage();
    void marksStayInTheirFrame_data();
    void marksStayInTheirFrame();
    void comparisonOnOnePage();
};

void TestSeriesReport::summaryFirstThenEveryEggOnce_data()
{
    QTest::addColumn<int>("eggCount");
    QTest::addColumn<int>("changeCount");

    // The rows cover a short series, a table with changes after it over several pages, a long
    // table, and an empty series.
    QTest::newRow("30 eggs") << 30 << 0;
    QTest::newRow("200 eggs and changes over pages") << 200 << 120;
    QTest::newRow("5000 eggs") << 5000 << 0;
    QTest::newRow("no eggs") << 0 << 0;
}

void TestSeriesReport::summaryFirstThenEveryEggOnce()
{
    QFETCH(int, eggCount);
    QFETCH(int, changeCount);
    const QList<EggRecord> recorded = eggs(eggCount);
    QTemporaryDir dir;
    const QString pdf = savedPdf(dir, SeriesReportPdf(stall3(), EvaluateEggs(recorded, GradeLimits{}),
                                                      changesOf(recorded, changeCount)));
    const QStringList pages = pageTexts(pdf);
    // The page count read from the text must match the PDF's own count, so no empty or missing
    // page can hide between form feeds.
    const int count = int(pages.size());
    QCOMPARE(count, pdfPageCount(pdf));

    // The same head line and footer on every page.
    for (int page = 1; page <= count; ++page) {
        // The first and last non-blank lines of each page serve as its head line and footer, and
        // the footer must number the page out of the total.
        const QStringList text = lines(pages[page - 1]);
        QVERIFY2(text.first().contains(QStringLiteral("Messreihe Stall 3")) &&
                     text.first().contains(QStringLiteral("01.12.2026")),
                 qPrintable(text.first()));
        const QString footer = text.last();
        QVERIFY2(footer.contains(QStringLiteral("Messreihe Stall 3, 01.12.2026")) &&
                     footer.contains(ReportProgramText()) &&
                     footer.contains(QStringLiteral("Seite %1 von %2").arg(page).arg(count)),
                 qPrintable(footer));
    }
    // The program text must begin with Haugh followed by a version of the form major.minor.
    QVERIFY(ReportProgramText().contains(QRegularExpression(QStringLiteral("^Haugh \\d+\\.\\d+"))));

    // The summary on page 1: head, statistics, grades and both charts, no eggs.
    for (const QString &part : {QStringLiteral("Messreihe: Stall 3"), QStringLiteral("Herde 7"),
                                QStringLiteral("M. Muster"), QStringLiteral("Probe nach der Umstallung"),
                                QStringLiteral("Mittelwert"), QStringLiteral("Standardabweichung"),
                                QStringLiteral("Minimum"), QStringLiteral("Maximum"), QStringLiteral("Klassen"),
                                QStringLiteral("Anteil (%)"), QStringLiteral("Verteilung der HU"),
                                QStringLiteral("Anzahl Eier"), QStringLiteral("Gewicht (g)"),
                                QStringLiteral("%1 %2, ").arg(eggCount).arg(eggCount == 1 ? "Ei" : "Eier")})
        QVERIFY2(pages[0].contains(part), qPrintable(part));
    // Kennung heads the egg table, so its absence keeps every egg off page 1.
    QVERIFY(!pages[0].contains(QStringLiteral("Kennung")));

    // Every egg once, in order, from page 2 on, each table page under its headings.
    static const QRegularExpression eggRow(QStringLiteral("^\\s*(\\d+)\\s+K-(\\d+)\\s"));
    // The pattern captures the running number and the number in the egg's identifier K-n. Both
    // must equal the next expected number, so an egg that is repeated, skipped or out of order
    // across pages fails.
    int expected = 1;
    for (int page = 2; page <= count; ++page) {
        bool any = false;
        for (const QString &line : lines(pages[page - 1])) {
            const QRegularExpressionMatch match = eggRow.match(line);
            if (!match.hasMatch())
                continue;
            QCOMPARE(match.captured(1).toInt(), expected);
            QCOMPARE(match.captured(2).toInt(), expected);
            ++expected;
            any = true;
        }
        // Any page that carries egg rows must repeat the table headings.
        if (any)
            QVERIFY2(pages[page - 1].contains(QStringLiteral("Kennung")), qPrintable(QString::number(page)));
    }
    // Every egg was seen exactly once, so expected ends one past the count.
    QCOMPARE(expected, eggCount + 1);
    if (eggCount == 0)
        QVERIFY(pages.join(QString()).contains(QStringLiteral("Keine Eier erfasst.")));

    // The formula after the table, the changes after the formula.
    const QString all = pages.join(QString());
    // The formula text must stand after the table heading in the joined pages.
    const qsizetype formula = all.indexOf(QStringLiteral("HU = 100 · log10"));
    QVERIFY(formula > all.indexOf(QStringLiteral("Kennung")));
    QVERIFY(all.contains(QStringLiteral("Die Klasse folgt der HU, wie sie gezeigt wird")));
    // The changes section appears only when there are changes, and each change shows its new
    // remark after an arrow exactly once.
    QCOMPARE(all.contains(QStringLiteral("Änderungen")), changeCount > 0);
    if (changeCount > 0) {
        QVERIFY(all.indexOf(QStringLiteral("Änderungen")) > formula);
        QCOMPARE(all.count(QStringLiteral("→ nachgemessen")), changeCount);
    }
}

void TestSeriesReport::extremesAreShownAsTheEggsAre()
{
    // Values with three significant digits: 85,23… is shown as 85,20.
    const QList<EvaluatedEgg> evaluated = EvaluateEggs(eggs(30), GradeLimits{});
    // These are the eggs with the lowest and the highest value; with 30 eggs, both are valid.
    const auto [lowest, highest] =
        std::minmax_element(evaluated.begin(), evaluated.end(),
                            [](const EvaluatedEgg &a, const EvaluatedEgg &b) { return a.value < b.value; });
    QVERIFY(lowest->valid && highest->valid);
    // At least one extreme's shown hu must differ from its value formatted to two decimals;
    // otherwise the comparison below could not tell the two texts apart.
    QVERIFY(lowest->hu != FormatTwoDecimals(lowest->value, QStringLiteral(",")) ||
            highest->hu != FormatTwoDecimals(highest->value, QStringLiteral(",")));
    QTemporaryDir dir;
    const QStringList pages = pageTexts(savedPdf(dir, SeriesReportPdf(stall3(), evaluated)));
    // The report's Minimum and Maximum must show the eggs' own hu texts, not a fresh formatting of
    // their values.
    const QRegularExpressionMatch minimum =
        QRegularExpression(QStringLiteral("Minimum\\s+(\\S+)")).match(pages.first());
    const QRegularExpressionMatch maximum =
        QRegularExpression(QStringLiteral("Maximum\\s+(\\S+)")).match(pages.first());
    QCOMPARE(minimum.captured(1), lowest->hu);
    QCOMPARE(maximum.captured(1), highest->hu);
}

void TestSeriesReport::headLineAndFooterBlackOnEveryPage()
{
    // 120 eggs with 40 changes must make at least three pages, as checked below.
    const QList<EggRecord> recorded = eggs(120);
    QTemporaryDir dir;
    const QString pdf = savedPdf(dir, SeriesReportPdf(stall3(), EvaluateEggs(recorded, GradeLimits{}),
                                                      changesOf(recorded, 40)));
    const int dpi = 50;
    const QList<QImage> images = pageImages(pdf, dpi);
    QCOMPARE(images.size(), pdfPageCount(pdf));
    QVERIFY(images.size() >= 3);
    // Converts millimetres to pixels at 50 dpi with 25,4 mm to the inch: px(10) = lround(19,69) =
    // 20.
    const auto px = [&](qreal mm) { return int(std::lround(mm * dpi / 25.4)); };
    for (qsizetype page = 0; page < images.size(); ++page) {
        const QImage &image = images[page];
        // The head line's and the footer's bands of the A4 page.
        const QRect head(0, px(11), image.width(), px(10));
        const QRect footer(0, px(297 - 21), image.width(), px(10));
        for (const QRect &band : {head, footer}) {
            int dark = 0;
            for (int y = band.top(); y <= band.bottom(); ++y) {
                for (int x = band.left(); x <= band.right(); ++x) {
                    const QRgb pixel = image.pixel(x, y);
                    // No pixel in a band may be coloured beyond a spread of 24, and more than 50
                    // pixels darker than grey 100 show that text is there.
                    QVERIFY2(!coloured(pixel, 24),
                             qPrintable(QStringLiteral("page %1 at %2,%3").arg(page + 1).arg(x).arg(y)));
                    dark += qGray(pixel) < 100 ? 1 : 0;
                }
            }
            QVERIFY2(dark > 50, qPrintable(QStringLiteral("page %1: %2 dark pixels").arg(page + 1).arg(dark)));
        }
        // After the charts of page 1, the table, the formula and the changes are black on white.
        if (page > 0) {
            // Every pixel of these pages is checked, margins included.
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x)
                    QVERIFY2(!coloured(image.pixel(x, y), 24),
                             qPrintable(QStringLiteral("page %1 at %2,%3").arg(page + 1).arg(x).arg(y)));
            }
        }
    }
}

void TestSeriesReport::marksStayInTheirFrame_data()
{
    QTest::addColumn<Points>("points");
    QTest::addColumn<bool>("apart"); // marks that do not touch: each shows whole

    // Marks at the corners of the usual ranges are the likeliest to be cut by the frame.
    QTest::newRow("lightest and heaviest, lowest and highest at the corners")
        << Points{{40, 20}, {80, 110}, {60, 66}, {40, 110}, {80, 20}} << true;
    // Values far beyond the usual ranges, a negative HU among them, must still show whole inside
    // the frame.
    QTest::newRow("far outside the usual ranges")
        << Points{{3.5, -41}, {212, 187}, {100, 66}, {3.5, 187}, {212, -41}} << true;
    QTest::newRow("one egg") << Points{{62.4, 81.3}} << true;
    QTest::newRow("all of one weight") << Points{{62, 40}, {62, 70}, {62, 100}} << true;
    QTest::newRow("exactly on the limits") << Points{{55, 60}, {70, 72}} << true;
    Points many;
    // 5000 points spread over 45 to 84,9 g and 30 to 109,9 HU in repeating steps, so the marks
    // overlap and cannot be counted one by one.
    for (int i = 0; i < 5000; ++i)
        many << QPointF(45 + (i * 37 % 400) / 10.0, 30 + (i * 53 % 800) / 10.0);
    // Two outliers beyond the ranges and one point without a weight must put nothing blue outside
    // the frame.
    many << QPointF(30, 5) << QPointF(95, 125) << QPointF(qQNaN(), 70);
    QTest::newRow("5000 eggs with outliers") << many << false;
}

void TestSeriesReport::marksStayInTheirFrame()
{
    QFETCH(Points, points);
    QFETCH(bool, apart);
    // Paints onto a fresh white 900 × 420 image with antialiasing and a 9 pt font, and hands back
    // the frame that PaintHuOverWeight returns for the plot.
    const auto paint = [](const Points &shown, QRectF *frame) {
        QImage image(900, 420, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QFont font(QStringLiteral("Arial"));
        font.setPointSize(9);
        painter.setFont(font);
        *frame = PaintHuOverWeight(painter, QRectF(10, 10, 880, 400), shown, GradeLimits{});
        return image;
    };
    QRectF frame;
    const QImage image = paint(points, &frame);
    // The frame must lie within the rectangle the chart was given.
    QVERIFY(QRectF(10, 10, 880, 400).contains(frame));
    // The frame is rounded outward to whole pixels, so edge pixels on its border count as inside;
    // the threshold 8 used next catches even faintly blended bluish pixels outside it.
    const QRect inside = frame.toAlignedRect();
    // Nothing bluish outside the frame, and the marks inside it.
    QCOMPARE(bluePixels(image, image.rect(), 8) - bluePixels(image, inside, 8), 0);
    // With the same faint threshold, some bluish pixel must lie inside the frame.
    QVERIFY(bluePixels(image, inside, 8) > 0);
    if (!apart)
        return;
    // Not one mark cut by the frame: together they cover as much as each alone.
    QRectF ignored;
    // With the strong threshold 40, a single mark painted alone at the first point sets the pixel
    // size that every mark must have.
    const int one = bluePixels(paint({points.first()}, &ignored), image.rect(), 40);
    const int whole = bluePixels(image, image.rect(), 40);
    // The whole must come to about one mark per point, within a tenth of a mark or 2 pixels each:
    // 5 points of 60 pixels must give 300 ± 30.
    QVERIFY2(std::abs(whole - one * int(points.size())) <= int(points.size()) * std::max(2, one / 10),
             qPrintable(QStringLiteral("%1 pixels, one mark %2").arg(whole).arg(one)));
}

void TestSeriesReport::comparisonOnOnePage()
{
    QList<ComparedSeries> compared;
    // Three series of 20, 110 and 200 eggs on consecutive days, each under its own name.
    for (int s = 0; s < 3; ++s) {
        SeriesHead head = stall3();
        head.name = QStringLiteral("Herde %1").arg(s + 1);
        head.date = QDate(2026, 11, 10 + s);
        compared.append({head, EvaluateEggs(eggs(20 + 90 * s), head.limits())});
    }
    QTemporaryDir dir;
    const QString pdf = savedPdf(dir, SeriesComparisonPdf(compared));
    // The three series must fit on a single page.
    QCOMPARE(pdfPageCount(pdf), 1);
    const QString text = pageTexts(pdf).first();
    QVERIFY(text.contains(QStringLiteral("Seite 1 von 1")));
    QVERIFY(text.contains(ReportProgramText()));
    // The period runs from the first series' date to the last series' date.
    QVERIFY(text.contains(QStringLiteral("10.11.2026 – 12.11.2026")));
    // Each series' figures side by side, on the row they belong to, and in the legend.
    static const QRegularExpression meanRow(QStringLiteral("^[ \\t]*Mittelwert((?:[ \\t]+\\S+)+)[ \\t]*$"),
                                            QRegularExpression::MultilineOption);
    // Takes the line that starts with Mittelwert and the fields after it; split at blanks, these
    // give one mean per series, in column order.
    const QStringList means = meanRow.match(text).captured(1).split(u' ', Qt::SkipEmptyParts);
    QCOMPARE(means.size(), compared.size());
    for (qsizetype s = 0; s < compared.size(); ++s) {
        // Each mean comes from the series' statistics under its own limits and is shown to two
        // decimals.
        const SampleStatistics statistics = StatisticsOf(compared[s].eggs, compared[s].head.limits());
        QCOMPARE(means[s], FormatTwoDecimals(statistics.mean(), QStringLiteral(",")));
        QCOMPARE(text.count(compared[s].head.name), 2); // the column's heading, the box plot's label
    }
}

// A GUI application object is created, since painting text into images needs one.
QTEST_MAIN(TestSeriesReport)
#include "tst_seriesreport.moc"
