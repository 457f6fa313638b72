// Files of eggs as labs keep them, answered line by line in-process: the
// columns, separators, strict fields, grades and statistics, the streaming
// of lines across reads, and the fast HU text against the exact one.

#include "CalculatorRules.h"
#include "batch/EggLines.h"
#include "numbers/DecimalText.h"
#include "numbers/HuText.h"
#include "stats/SampleStatistics.h"

#include <QTest>

#include <cmath>

Q_DECLARE_METATYPE(EggFileOptions)

namespace {

struct Answered {
    QByteArray out;
    QStringList broken;
};

// Reads the input in pieces of `piece` bytes, as a pipe would deliver it.
Answered answered(const QByteArray &input, const EggFileOptions &options = {}, qsizetype piece = 1 << 16,
                  bool twoThreads = false)
{
    EggLines lines(options);
    lines.setTwoThreads(twoThreads);
    Answered result;
    for (qsizetype at = 0; at < input.size(); at += piece)
        lines.read(QByteArrayView(input).sliced(at, std::min(piece, input.size() - at)), result.out);
    lines.finish(result.out);
    result.broken = lines.takeBroken();
    if (options.statistics)
        result.out = lines.statisticsText();
    return result;
}

EggFileOptions withGrades()
{
    EggFileOptions options;
    options.grades = true;
    return options;
}

EggFileOptions withColumns(const QString &weight, const QString &height)
{
    EggFileOptions options;
    options.weightColumn = weight;
    options.heightColumn = height;
    return options;
}

EggFileOptions withSeparator(char separator)
{
    EggFileOptions options;
    options.separator = separator;
    return options;
}

} // namespace

class TestEggLines : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { SetDecimalSymbol(QStringLiteral(",")); }
    void answersLines_data();
    void answersLines();
    void unclearFilesAreRefused_data();
    void unclearFilesAreRefused();
    void statisticsSumUpTheFile();
    void linesAcrossReadsAndThreads();
    void overlongLineIsSkippedUnkept();
    void fastHuTextIsTheExactOne();
};

void TestEggLines::answersLines_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<EggFileOptions>("options");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QStringList>("broken");

    const EggFileOptions plain;
    QTest::newRow("two fields, the locale's separator")
        << QByteArray("62,75;7,5\n60;6\n") << plain << QByteArray("62,75;7,5;86,00\n60;6;76,80\n") << QStringList();
    QTest::newRow("header with an ID column first and a remark after")
        << QByteArray("Ei-Nr;Gewicht (g);Eiklarhöhe (mm);Bemerkung\nA1;62,75;7,5;Schale rau\nA2;60;6;\n") << plain
        << QByteArray("Ei-Nr;Gewicht (g);Eiklarhöhe (mm);Bemerkung;HU\nA1;62,75;7,5;Schale rau;86,00\nA2;60;6;;76,80\n")
        << QStringList();
    QTest::newRow("names in any case, English")
        << QByteArray("WEIGHT [g]\tNr\tHeight\n62,75\t7\t7,5\n") << plain
        << QByteArray("WEIGHT [g]\tNr\tHeight\tHU\n62,75\t7\t7,5\t86,00\n") << QStringList();
    QTest::newRow("a line ending in the separator")
        << QByteArray("62,75;7,5;\n") << plain << QByteArray("62,75;7,5;;86,00\n") << QStringList();
    QTest::newRow("comma separated, decimal points")
        << QByteArray("Gewicht,Höhe\n62.75,7.5\n60,6\n") << plain
        << QByteArray("Gewicht,Höhe,HU\n62.75,7.5,86.00\n60,6,76.80\n") << QStringList();
    QTest::newRow("quoted fields come back as they came")
        << QByteArray("\"62,75\";\"7,5\"\n") << plain << QByteArray("\"62,75\";\"7,5\";86,00\n") << QStringList();
    QTest::newRow("answer in the line's own decimal separator")
        << QByteArray("60.98\t7.9\n60,98\t7,9\n60\t8\n") << plain
        << QByteArray("60.98\t7.9\t88.80\n60,98\t7,9\t88,80\n60\t8\t89,60\n") << QStringList();
    QTest::newRow("units and spaces around numbers")
        << QByteArray(" 62,75 g ; 7,5mm \n") << plain << QByteArray(" 62,75 g ; 7,5mm ;86,00\n") << QStringList();
    QTest::newRow("the first separator of a line counts: semicolon")
        << QByteArray("62,75;7,5\t\n") << plain << QByteArray("62,75;7,5\t;86,00\n") << QStringList();
    QTest::newRow("the first separator of a line counts: tab")
        << QByteArray("60\t6\n62,75\t7,5;\n") << plain
        << QByteArray("60\t6\t76,80\n62,75\t7,5;\tZeile 2: Eiklarhöhe ist keine Zahl: 7,5;\n")
        << QStringList{"Zeile 2: Eiklarhöhe ist keine Zahl: 7,5;"};
    QTest::newRow("only line 1 is a header")
        << QByteArray("Gewicht;Höhe\n62,75;7,5\nGewicht;Höhe\n") << plain
        << QByteArray("Gewicht;Höhe;HU\n62,75;7,5;86,00\nGewicht;Höhe;Zeile 3: Gewicht ist keine Zahl: Gewicht\n")
        << QStringList{"Zeile 3: Gewicht ist keine Zahl: Gewicht"};
    QTest::newRow("a header with digits in it")
        << QByteArray("Gewicht Charge 12;Höhe\n62,75;7,5\n") << plain
        << QByteArray("Gewicht Charge 12;Höhe;HU\n62,75;7,5;86,00\n") << QStringList();
    QTest::newRow("broken fields name line and column")
        << QByteArray("62,75;7,5\n-62;7\n62;\n65\nabc;7\n") << plain
        << QByteArray("62,75;7,5;86,00\n-62;7;Zeile 2: Gewicht ist keine Zahl: -62\n62;;Zeile 3: Eiklarhöhe fehlt\n"
                      "65;Zeile 4: Eiklarhöhe fehlt\nabc;7;Zeile 5: Gewicht ist keine Zahl: abc\n")
        << QStringList{"Zeile 2: Gewicht ist keine Zahl: -62", "Zeile 3: Eiklarhöhe fehlt",
                       "Zeile 4: Eiklarhöhe fehlt", "Zeile 5: Gewicht ist keine Zahl: abc"};
    QTest::newRow("answered as the calculator answers")
        << QByteArray("29,99;7,5\n80;1\n99,99;12\n75;2,05\n") << plain
        << QByteArray("29,99;7,5;ungültig\n80;1;ungültig\n99,99;12;101,00\n75;2,05;ungültig\n") << QStringList();
    QTest::newRow("blank lines, byte-order mark and CR-LF kept")
        << QByteArray("\xEF\xBB\xBFGewicht;Höhe\r\n\r\n  \n62,75;7,5\r\n") << plain
        << QByteArray("\xEF\xBB\xBFGewicht;Höhe;HU\n\n  \n62,75;7,5;86,00\n") << QStringList();
    QTest::newRow("last line without its end")
        << QByteArray("62,75;7,5") << plain << QByteArray("62,75;7,5;86,00\n") << QStringList();
    QTest::newRow("grades on the unrounded HU, none for ungültig")
        << QByteArray("Gewicht;Höhe\n62,75;7,5\n60;5\n70;4,2\n80;1\n") << withGrades()
        << QByteArray("Gewicht;Höhe;HU;Klasse\n62,75;7,5;86,00;AA\n60;5;68,70;A\n70;4,2;55,80;B\n80;1;ungültig;\n")
        << QStringList();
    QTest::newRow("columns by number")
        << QByteArray("1;x;62,75;7,5\n") << withColumns("3", "4") << QByteArray("1;x;62,75;7,5;86,00\n")
        << QStringList();
    QTest::newRow("columns by header text")
        << QByteArray("Nr;g;mm\n1;62,75;7,5\n") << withColumns("g", "MM") << QByteArray("Nr;g;mm;HU\n1;62,75;7,5;86,00\n")
        << QStringList();
    QTest::newRow("separator given: comma with decimal commas quoted")
        << QByteArray("\"62,75\",7\n") << withSeparator(',') << QByteArray("\"62,75\",7,82.80\n") << QStringList();
}

void TestEggLines::answersLines()
{
    QFETCH(QByteArray, input);
    QFETCH(EggFileOptions, options);
    QFETCH(QByteArray, output);
    QFETCH(QStringList, broken);

    const Answered whole = answered(input, options);
    QCOMPARE(whole.out, output);
    QCOMPARE(whole.broken, broken);
    // Delivered a byte at a time, the answers are the same.
    QCOMPARE(answered(input, options, 1).out, output);
}

void TestEggLines::unclearFilesAreRefused_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<EggFileOptions>("options");
    QTest::addColumn<QString>("named"); // a part of the message

    QTest::newRow("comma: separator or decimals?") << QByteArray("62,7\n") << EggFileOptions{} << "--trenner";
    QTest::newRow("three fields, no header") << QByteArray("1;62,75;7,5\n") << EggFileOptions{} << "3 Felder";
    QTest::newRow("header names no weight")
        << QByteArray("Nr;Masse x;Höhe\n1;62;7\n") << EggFileOptions{} << "1 „Nr“, 2 „Masse x“, 3 „Höhe“";
    QTest::newRow("named column missing") << QByteArray("a;b\n62;7\n") << withColumns("Gewicht", "b") << "„Gewicht“";
    QTest::newRow("named column without header") << QByteArray("\n62;7\n") << withColumns("Gewicht", "2") << "Kopfzeile";
}

void TestEggLines::unclearFilesAreRefused()
{
    QFETCH(QByteArray, input);
    QFETCH(EggFileOptions, options);
    QFETCH(QString, named);

    EggLines lines(options);
    QByteArray out;
    try {
        lines.read(input, out);
        lines.finish(out);
        QFAIL("the file was read");
    } catch (const EggFileUnclear &unclear) {
        // The problem, and on the command line the option that settles it.
        const QString message = unclear.problem + u' ' + unclear.hint;
        QVERIFY2(message.contains(named), qPrintable(message));
    }
    QVERIFY(out.isEmpty()); // nothing answered before the refusal
}

void TestEggLines::statisticsSumUpTheFile()
{
    EggFileOptions options;
    options.statistics = true;
    const QByteArray input = "Gewicht;Höhe\n62,75;7,5\n60;5\n70;4,2\n80;1\nx;1\n60;6\n";
    const Answered result = answered(input, options);
    const QList<QByteArray> rows = result.out.split('\n');
    // Valid: about 86.0 (AA), 68.7 (A), 55.8 (B) and 76.8 (AA).
    const long double values[] = {ResultHaughUnit(62.75L, 7.5L), ResultHaughUnit(60, 5), ResultHaughUnit(70, 4.2L),
                                  ResultHaughUnit(60, 6)};
    long double mean = 0;
    for (const long double v : values)
        mean += v / 4;
    long double squares = 0;
    for (const long double v : values)
        squares += (v - mean) * (v - mean);
    const long double deviation = std::sqrt(squares / 3);
    const auto two = [](long double v) { return QString::number(double(v), 'f', 2).replace(u'.', u',').toUtf8(); };
    QCOMPARE(rows[0], QByteArray("Anzahl;4"));
    QCOMPARE(rows[1], "Mittelwert;" + two(mean));
    QCOMPARE(rows[2], "Standardabweichung;" + two(deviation));
    QCOMPARE(rows[3], "Variationskoeffizient (%);" + two(100 * deviation / mean));
    QCOMPARE(rows[4], "Minimum;" + two(values[2]));
    QCOMPARE(rows[5], "Maximum;" + two(values[0]));
    QCOMPARE(rows.mid(6, 8), (QList<QByteArray>{"AA;2", "AA (%);50,00", "A;1", "A (%);25,00", "B;1", "B (%);25,00",
                                               "ungültig;1", "fehlerhafte Zeilen;1"}));
    QCOMPARE(result.broken, QStringList{"Zeile 6: Gewicht ist keine Zahl: x"});
}

void TestEggLines::linesAcrossReadsAndThreads()
{
    // Many lines, some broken, read in pieces that cut lines anywhere; on
    // one thread and on two the answers and their order are the same.
    QByteArray input = "Nr;Gewicht;Höhe\n";
    for (int i = 0; i < 20000; ++i)
        input += QByteArray::number(i) + (i % 997 == 0 ? ";x;7\n" : ";6" + QByteArray::number(i % 10) + ",5;7,5\n");
    const Answered reference = answered(input, {}, 1 << 16, false);
    QCOMPARE(reference.broken.size(), 21);
    QCOMPARE(reference.broken[1], QStringLiteral("Zeile 999: Gewicht ist keine Zahl: x"));
    for (const qsizetype piece : {qsizetype(7), qsizetype(65536), qsizetype(1 << 20)}) {
        const Answered two = answered(input, {}, piece, true);
        QCOMPARE(two.out, reference.out);
        QCOMPARE(two.broken, reference.broken);
    }
}

void TestEggLines::overlongLineIsSkippedUnkept()
{
    const QByteArray input = "62,75;7,5\n" + QByteArray(EggLines::MaxLineBytes + 1, '9') + "\n60;6\n";
    const Answered result = answered(input, {}, 4096);
    QCOMPARE(result.out, QByteArray("62,75;7,5;86,00\nZeile 2: länger als 1 MiB\n60;6;76,80\n"));
    QCOMPARE(result.broken, QStringList{"Zeile 2: länger als 1 MiB"});
    // Exactly the limit is still a line.
    const QByteArray limit = QByteArray(EggLines::MaxLineBytes - 4, '1') + ";7,5\n";
    QVERIFY(answered(limit).broken.isEmpty());
}

void TestEggLines::fastHuTextIsTheExactOne()
{
    // Around every tie of the three significant digits, from 10 to 999.5,
    // the direct writer and the exact path write the same bytes.
    int compared = 0;
    for (int digits = 100; digits < 1999; ++digits) {
        // 10.05 to 99.95, then 100.5 to 998.5
        const long double tie = digits < 1000 ? (digits + 0.5L) / 10 : (digits - 900) + 0.5L;
        long double below = tie;
        long double above = tie;
        for (int step = 0; step < 40; ++step) {
            for (const long double value : {below, above}) {
                QByteArray fast;
                AppendHuText(value, ',', fast);
                QCOMPARE(fast, FormatFixed(value, 2, QStringLiteral(",")).toUtf8());
                ++compared;
            }
            // Steps growing from one unit in the last place.
            const long double distance = std::ldexp(std::fabs(tie), -63 + step);
            below = tie - distance;
            above = tie + distance;
        }
    }
    QVERIFY(compared > 140000);
}

QTEST_APPLESS_MAIN(TestEggLines)
#include "tst_egglines.moc"
