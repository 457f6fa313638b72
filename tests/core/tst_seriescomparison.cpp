// The comparison of several series as a reader gets it, at any number of
// them: as many pages as it needs, each saying which of how many it is,
// every series named in full and in order of date, nothing painted between
// the pages' content and their footer.

#include "PrintedPages.h"
#include "SeriesComparison.h"
#include "numbers/DecimalText.h"

#include <QTest>

#include <cmath>

namespace {

// Names of several words and of different lengths, none a part of another.
QString nameOf(int index)
{
    static const QStringList places{QStringLiteral("Stall Nord"), QStringLiteral("Bodenhaltung Halle 2"),
                                    QStringLiteral("Freiland Weide am Bach, Probe aus der Morgensammlung"),
                                    QStringLiteral("Volière")};
    return QStringLiteral("Herde 7 KW %1 %2 Probe %3A")
        .arg(10 + index % 40)
        .arg(places[index % places.size()])
        .arg(index);
}

// `count` series given newest first, dated a week apart, each of its own
// size; one without a valid egg, and from the third on some with limits
// of their own.
QList<ComparedSeries> seriesOf(int count)
{
    QList<ComparedSeries> series;
    for (int s = count - 1; s >= 0; --s) {
        SeriesHead head;
        head.name = nameOf(s);
        head.date = QDate(2026, 1, 5).addDays(7 * s);
        head.flock = QStringLiteral("Stall %1").arg(1 + s % 3);
        head.ageWeeks = QString::number(20 + s);
        if (s % 5 == 2)
            head.limitAA = QStringLiteral("75");
        QList<EggRecord> eggs;
        const int size = s == 1 ? 3 : 5 + (s * 7) % 40;
        for (int i = 1; i <= size; ++i)
            eggs.append(EggRecord{0,
                                  i,
                                  {},
                                  s == 1 ? QStringLiteral("150") : QStringLiteral("%1").arg(52 + (i * 5 + s) % 20),
                                  QStringLiteral("%1,%2").arg(4 + (i + s) % 6).arg(i * 3 % 10),
                                  {},
                                  {},
                                  {}});
        series.append({head, EvaluateEggs(eggs, head.limits())});
    }
    return series;
}

QString savedPdf(const QTemporaryDir &dir, const QByteArray &pdf)
{
    const QString path = dir.filePath(QStringLiteral("vergleich.pdf"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(pdf);
    return path;
}

} // namespace

class TestSeriesComparison : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { SetDecimalSymbol(QStringLiteral(",")); }
    void everySeriesInFullOnNumberedPages_data();
    void everySeriesInFullOnNumberedPages();
};

void TestSeriesComparison::everySeriesInFullOnNumberedPages_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("pages");

    QTest::newRow("2 series, a column each") << 2 << 1;
    QTest::newRow("12 series, a row each") << 12 << 1;
    QTest::newRow("60 series, the table and the boxes over pages") << 60 << 4;
}

void TestSeriesComparison::everySeriesInFullOnNumberedPages()
{
    QFETCH(int, count);
    QFETCH(int, pages);
    const QList<ComparedSeries> series = seriesOf(count);
    QTemporaryDir dir;
    const QString pdf = savedPdf(dir, SeriesComparisonPdf(series));
    QCOMPARE(pdfPageCount(pdf), pages);

    QStringList pageTexts =
        runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}).split(u'\f');
    pageTexts.removeLast(); // after the last page's end
    QCOMPARE(pageTexts.size(), pages);
    for (int page = 1; page <= pages; ++page)
        QVERIFY2(pageTexts[page - 1].contains(QStringLiteral("Seite %1 von %2").arg(page).arg(pages)),
                 qPrintable(pageTexts[page - 1]));

    // In the order drawn, a name wrapped over lines reads as one again.
    const QString drawn =
        runTool(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")}).simplified();
    QVERIFY2(!drawn.contains(u'…'), qPrintable(drawn));
    qsizetype last = -1;
    for (int s = 0; s < count; ++s) { // oldest first
        const qsizetype at = drawn.indexOf(nameOf(s));
        QVERIFY2(at > last, qPrintable(QStringLiteral("%1 at %2, after %3").arg(nameOf(s)).arg(at).arg(last)));
        last = at;
    }

    // Between the content and the footer's line the paper stays white.
    const int dpi = 50;
    QTemporaryDir images;
    runTool(QStringLiteral("pdftoppm"),
            {"-png", "-r", QString::number(dpi), pdf, images.filePath(QStringLiteral("s"))});
    const QStringList files = QDir(images.path()).entryList({QStringLiteral("s-*.png")}, QDir::Files, QDir::Name);
    QCOMPARE(files.size(), pages);
    const auto px = [&](qreal mm) { return int(std::lround(mm * dpi / 25.4)); };
    for (const QString &file : files) {
        const QImage image = QImage(images.filePath(file)).convertToFormat(QImage::Format_RGB32);
        for (int y = px(274.5); y <= px(277.2); ++y) {
            for (int x = px(20); x < image.width() - px(15); ++x)
                QVERIFY2(qGray(image.pixel(x, y)) > 245,
                         qPrintable(QStringLiteral("%1 at %2,%3").arg(file).arg(x).arg(y)));
        }
    }
}

QTEST_MAIN(TestSeriesComparison)
#include "tst_seriescomparison.moc"
