// Files of eggs as labs keep them, answered line by line in-process: the
// columns, separators, quoted fields, encodings, strict fields, grades and
// statistics, the streaming of lines across reads, and the fast HU text
// against the exact one.

#include "CalculatorRules.h"
#include "HaughError.h"
#include "batch/EggLines.h"
#include "batch/TextDecoder.h"
#include "numbers/DecimalText.h"
#include "numbers/HuText.h"
#include "stats/SampleStatistics.h"

#include <QProcess>
#include <QTest>

#include <cmath>

// Registers the options and encoding types as QTest data columns.
Q_DECLARE_METATYPE(EggFileOptions)
Q_DECLARE_METATYPE(TextEncoding)

namespace {

// What a run produced: the answered bytes, and the messages of the broken lines.
struct Answered {
    QByteArray out;
    QStringList broken;
};

// Reads the input in pieces of `piece` bytes, as a pipe would deliver it.
Answered answered(const QByteArray &input, const EggFileOptions &options = {}, qsizetype piece = 1 << 16,
                  bool twoThreads = false)
{
    // Each piece is handed to read, which appends any finished answers to out. finish then answers
    // a last line that has no line end. With statistics on, the per-line answers are replaced by
    // the statistics text.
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
    // Each helper sets one option and leaves the rest at their defaults.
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

EggFileOptions withEncoding(TextEncoding encoding)
{
    EggFileOptions options;
    options.encoding = encoding;
    return options;
}

// The decoder's output for the input given in pieces of `piece` bytes.
QByteArray decoded(const QByteArray &input, TextEncoding encoding, bool strict, qsizetype piece)
{
    // The same storage buffer is passed to every call. finish writes out the bytes still held,
    // such as a sequence cut by the end of the input.
    TextDecoder decoder(encoding, strict);
    QByteArray out;
    QByteArray storage;
    for (qsizetype at = 0; at < input.size(); at += piece)
        out += decoder.decode(QByteArrayView(input).sliced(at, std::min(piece, input.size() - at)), storage);
    out += decoder.finish(storage);
    return out;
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
    void linesAcrossReadsAndThreads_data();
    void linesAcrossReadsAndThreads();
    void overlongLineIsSkippedUnkept();
    void fastHuTextIsTheExactOne();
    void textIsDecoded_data();
    void textIsDecoded();
    void windows1252IsTheSystemsTable();
};

void TestEggLines::answersLines_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<EggFileOptions>("options");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QStringList>("broken");

    // Default options: the separator, the columns and the encoding are all worked out from the
    // file.
    const EggFileOptions plain;
    // Each answer adds the HU as a new field, using the line's separator: 62,75 g at 7,5 mm gives
    // 86,00.
    QTest::newRow("two fields, the locale's separator")
        << QByteArray("62,75;7,5\n60;6\n") << plain << QByteArray("62,75;7,5;86,00\n60;6;76,80\n") << QStringList();
    // A first line with names is a header; the weight and height columns are found by name, and
    // "HU" is added to the header.
    QTest::newRow("header with an ID column first and a remark after")
        << QByteArray("Ei-Nr;Gewicht (g);Eiklarhöhe (mm);Bemerkung\nA1;62,75;7,5;Schale rau\nA2;60;6;\n") << plain
        << QByteArray("Ei-Nr;Gewicht (g);Eiklarhöhe (mm);Bemerkung;HU\nA1;62,75;7,5;Schale rau;86,00\nA2;60;6;;76,80\n")
        << QStringList();
    QTest::newRow("names in any case, English")
        << QByteArray("WEIGHT [g]\tNr\tHeight\n62,75\t7\t7,5\n") << plain
        << QByteArray("WEIGHT [g]\tNr\tHeight\tHU\n62,75\t7\t7,5\t86,00\n") << QStringList();
    // An empty last field is kept, and the HU follows it.
    QTest::newRow("a line ending in the separator")
        << QByteArray("62,75;7,5;\n") << plain << QByteArray("62,75;7,5;;86,00\n") << QStringList();
    // In a comma-separated file the numbers use points, and the HU is written with a point too.
    QTest::newRow("comma separated, decimal points")
        << QByteArray("Gewicht,Höhe\n62.75,7.5\n60,6\n") << plain
        << QByteArray("Gewicht,Höhe,HU\n62.75,7.5,86.00\n60,6,76.80\n") << QStringList();
    QTest::newRow("quoted fields come back as they came")
        << QByteArray("\"62,75\";\"7,5\"\n") << plain << QByteArray("\"62,75\";\"7,5\";86,00\n") << QStringList();
    // Each line is answered in its own decimal separator; a line without one gets the comma set
    // for the test case.
    QTest::newRow("answer in the line's own decimal separator")
        << QByteArray("60.98\t7.9\n60,98\t7,9\n60\t8\n") << plain
        << QByteArray("60.98\t7.9\t88.80\n60,98\t7,9\t88,80\n60\t8\t89,60\n") << QStringList();
    QTest::newRow("units and spaces around numbers")
        << QByteArray(" 62,75 g ; 7,5mm \n") << plain << QByteArray(" 62,75 g ; 7,5mm ;86,00\n") << QStringList();
    // Only the first separator character of a line decides: here it is the semicolon, so the tab
    // stays inside the height field.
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
    // Line numbers start at 1. A height is missing both when its field is empty and when there is
    // no separator at all.
    QTest::newRow("broken fields name line and column")
        << QByteArray("62,75;7,5\n-62;7\n62;\n65\nabc;7\n") << plain
        << QByteArray("62,75;7,5;86,00\n-62;7;Zeile 2: Gewicht ist keine Zahl: -62\n62;;Zeile 3: Eiklarhöhe fehlt\n"
                      "65;Zeile 4: Eiklarhöhe fehlt\nabc;7;Zeile 5: Gewicht ist keine Zahl: abc\n")
        << QStringList{"Zeile 2: Gewicht ist keine Zahl: -62", "Zeile 3: Eiklarhöhe fehlt",
                       "Zeile 4: Eiklarhöhe fehlt", "Zeile 5: Gewicht ist keine Zahl: abc"};
    // Pairs the calculator rejects are answered "ungültig"; they are not broken lines and are not
    // in the list.
    QTest::newRow("answered as the calculator answers")
        << QByteArray("29,99;7,5\n80;1\n99,99;12\n75;2,05\n") << plain
        << QByteArray("29,99;7,5;ungültig\n80;1;ungültig\n99,99;12;101,00\n75;2,05;ungültig\n") << QStringList();
    // The byte-order mark and blank lines pass through unanswered, and CR-LF comes back as a bare
    // LF.
    QTest::newRow("blank lines, byte-order mark and CR-LF kept")
        << QByteArray("\xEF\xBB\xBFGewicht;Höhe\r\n\r\n  \n62,75;7,5\r\n") << plain
        << QByteArray("\xEF\xBB\xBFGewicht;Höhe;HU\n\n  \n62,75;7,5;86,00\n") << QStringList();
    // A last line without a line end is still answered and gets one.
    QTest::newRow("last line without its end")
        << QByteArray("62,75;7,5") << plain << QByteArray("62,75;7,5;86,00\n") << QStringList();
    // The grade column "Klasse" follows the HU; an "ungültig" egg gets an empty grade.
    QTest::newRow("grades on the unrounded HU, none for ungültig")
        << QByteArray("Gewicht;Höhe\n62,75;7,5\n60;5\n70;4,2\n80;1\n") << withGrades()
        << QByteArray("Gewicht;Höhe;HU;Klasse\n62,75;7,5;86,00;AA\n60;5;68,70;A\n70;4,2;55,80;B\n80;1;ungültig;\n")
        << QStringList();
    // Column numbers count from 1.
    QTest::newRow("columns by number")
        << QByteArray("1;x;62,75;7,5\n") << withColumns("3", "4") << QByteArray("1;x;62,75;7,5;86,00\n")
        << QStringList();
    // Header names match regardless of case: "MM" finds "mm".
    QTest::newRow("columns by header text")
        << QByteArray("Nr;g;mm\n1;62,75;7,5\n") << withColumns("g", "MM") << QByteArray("Nr;g;mm;HU\n1;62,75;7,5;86,00\n")
        << QStringList();
    QTest::newRow("a quoted field holds line ends and separators; lines are counted")
        << QByteArray("Gewicht;Höhe;Bemerkung\n62,75;7,5;\"a;b\r\nc\"\r\n60;6;\n-1;6;\n") << plain
        << QByteArray("Gewicht;Höhe;Bemerkung;HU\n62,75;7,5;\"a;b\r\nc\";86,00\n60;6;;76,80\n"
                      "-1;6;;Zeile 5: Gewicht ist keine Zahl: -1\n")
        << QStringList{"Zeile 5: Gewicht ist keine Zahl: -1"};
    // The unclosed quote takes "60;6" into the remark, so only the first egg is answered.
    QTest::newRow("a quote never closed runs to the end of the file")
        << QByteArray("Gewicht;Höhe;Bemerkung\n62,75;7,5;\"rau\n60;6\n") << plain
        << QByteArray("Gewicht;Höhe;Bemerkung;HU\n62,75;7,5;\"rau\n60;6;86,00\n") << QStringList();
    // A quote that does not open a field is kept as an ordinary character.
    QTest::newRow("a quote inside a field is an ordinary character")
        << QByteArray("Gewicht;Höhe;Bemerkung\n62,75;7,5;Zoll 3\" rau\n60;6;x\"\n") << plain
        << QByteArray("Gewicht;Höhe;Bemerkung;HU\n62,75;7,5;Zoll 3\" rau;86,00\n60;6;x\";76,80\n") << QStringList();
    // Spaces around a quoted field are allowed, and a doubled quote inside stands for one quote.
    QTest::newRow("a doubled quote inside quotes, spaces around them")
        << QByteArray("Gewicht;Höhe;Bemerkung\n \"62,75\" ;7,5;\"Zoll 3\"\"\"\n") << plain
        << QByteArray("Gewicht;Höhe;Bemerkung;HU\n \"62,75\" ;7,5;\"Zoll 3\"\"\";86,00\n") << QStringList();
    // The line end inside the quoted weight becomes a space in the message, so the message stays
    // one line.
    QTest::newRow("the message about a quoted field is one line")
        << QByteArray("Gewicht;Höhe\n\"6\n2\";7\n") << plain
        << QByteArray("Gewicht;Höhe;HU\n\"6\n2\";7;Zeile 2: Gewicht ist keine Zahl: 6 2\n")
        << QStringList{"Zeile 2: Gewicht ist keine Zahl: 6 2"};
    QTest::newRow("comma file: a quoted field with commas and a line end")
        << QByteArray("Gewicht,Höhe,Bemerkung\n62.75,7.5,\"a,\nb\"\n") << plain
        << QByteArray("Gewicht,Höhe,Bemerkung,HU\n62.75,7.5,\"a,\nb\",86.00\n") << QStringList();
    // Bytes that are not UTF-8 are taken as Windows-1252, and the answer is written in UTF-8.
    QTest::newRow("Windows-1252 answered in UTF-8")
        << QByteArray("Gewicht;Eiklarh\xF6he;Bemerkung\n62,75;7,5;sch\xF6n \x80\n") << plain
        << QByteArray("Gewicht;Eiklarhöhe;Bemerkung;HU\n62,75;7,5;schön €;86,00\n") << QStringList();
    // Once the header has shown valid UTF-8, a later invalid byte is copied unchanged.
    QTest::newRow("UTF-8 shown first: a later stray byte comes back as it came")
        << QByteArray("Gewicht;Höhe;Bemerkung\n62,75;7,5;\xF6\n") << plain
        << QByteArray("Gewicht;Höhe;Bemerkung;HU\n62,75;7,5;\xF6;86,00\n") << QStringList();
    QTest::newRow("ISO-8859-15 named")
        << QByteArray("Gewicht;Eiklarh\xF6he;Bemerkung\n62,75;7,5;\xA4\n") << withEncoding(TextEncoding::Latin9)
        << QByteArray("Gewicht;Eiklarhöhe;Bemerkung;HU\n62,75;7,5;€;86,00\n") << QStringList();
    // 70 g at 5,83 mm shows 72,00, and its grade is AA.
    QTest::newRow("grade of the HU as shown: 71,996 shows 72,00, grade AA")
        << QByteArray("70;5,83\n") << withGrades() << QByteArray("70;5,83;72,00;AA\n") << QStringList();
    // With the comma as separator, the decimal comma must be quoted, and the HU is written with a
    // point.
    QTest::newRow("separator given: comma with decimal commas quoted")
        << QByteArray("\"62,75\",7\n") << withSeparator(',') << QByteArray("\"62,75\",7,82.80\n") << QStringList();
}

void TestEggLines::answersLines()
{
    QFETCH(QByteArray, input);
    QFETCH(EggFileOptions, options);
    QFETCH(QByteArray, output);
    QFETCH(QStringList, broken);

    // The first run uses the default 64 KiB pieces, which hold these inputs whole.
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

    // "62,7" could be two fields or one decimal, so the message names the --trenner option that
    // decides it.
    QTest::newRow("comma: separator or decimals?") << QByteArray("62,7\n") << EggFileOptions{} << "--trenner";
    // Three fields without a header leave the columns unknown.
    QTest::newRow("three fields, no header") << QByteArray("1;62,75;7,5\n") << EggFileOptions{} << "3 Felder";
    // The message lists every header column with its number and name.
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
    // The refusal comes before any line is answered.
    QVERIFY(out.isEmpty()); // nothing answered before the refusal
}

void TestEggLines::statisticsSumUpTheFile()
{
    EggFileOptions options;
    options.statistics = true;
    // Six eggs: four valid, "80;1" answered "ungültig", and "x;1" broken.
    const QByteArray input = "Gewicht;Höhe\n62,75;7,5\n60;5\n70;4,2\n80;1\nx;1\n60;6\n";
    const Answered result = answered(input, options);
    const QList<QByteArray> rows = result.out.split('\n');
    // Valid, as their lines show them: 86,00 (AA), 68,70 (A), 55,80 (B) and
    // 76,80 (AA); every figure is computed from these.
    const long double values[] = {86.0L, 68.7L, 55.8L, 76.8L};
    // The mean, the sample deviation (dividing by n - 1 = 3) and the coefficient of variation are
    // computed here from the shown values, as the file's figures must be.
    long double mean = 0;
    for (const long double v : values)
        mean += v / 4;
    long double squares = 0;
    for (const long double v : values)
        squares += (v - mean) * (v - mean);
    const long double deviation = std::sqrt(squares / 3);
    // Writes two decimals with a point and swaps it for the comma, to match the statistics text.
    const auto two = [](long double v) { return QString::number(double(v), 'f', 2).replace(u'.', u',').toUtf8(); };
    QCOMPARE(rows[0], QByteArray("Anzahl;4"));
    QCOMPARE(rows[1], "Mittelwert;" + two(mean));
    QCOMPARE(rows[2], "Standardabweichung;" + two(deviation));
    QCOMPARE(rows[3], "Variationskoeffizient (%);" + two(100 * deviation / mean));
    // The extremes as those eggs' lines are answered.
    QCOMPARE(rows[4], QByteArray("Minimum;55,80"));
    QCOMPARE(rows[5], QByteArray("Maximum;86,00"));
    // Grade counts and percentages are taken over the four valid eggs; the "ungültig" and broken
    // lines are counted separately.
    QCOMPARE(rows.mid(6, 8), (QList<QByteArray>{"AA;2", "AA (%);50,00", "A;1", "A (%);25,00", "B;1", "B (%);25,00",
                                               "ungültig;1", "fehlerhafte Zeilen;1"}));
    QCOMPARE(result.broken, QStringList{"Zeile 6: Gewicht ist keine Zahl: x"});
}

void TestEggLines::linesAcrossReadsAndThreads_data()
{
    QTest::addColumn<int>("quotedEvery"); // a record with a quoted line end every so many, or 0
    QTest::addColumn<QString>("second");  // the second broken line's message
    QTest::newRow("lines") << 0 << "Zeile 999: Gewicht ist keine Zahl: x";
    // Each quoted record before egg 997 (0, 7, …, 994: 143 of them) adds a line.
    QTest::newRow("records with quoted line ends") << 7 << "Zeile 1142: Gewicht ist keine Zahl: x";
}

void TestEggLines::linesAcrossReadsAndThreads()
{
    QFETCH(int, quotedEvery);
    QFETCH(QString, second);
    // Many lines, some broken, read in pieces that cut lines anywhere; on
    // one thread and on two the answers and their order are the same.
    QByteArray input = "Nr;Gewicht;Höhe;Bemerkung\n";
    for (int i = 0; i < 20000; ++i) {
        // Valid eggs weigh 60,5 to 69,5 g at 7,5 mm; every 997th egg has the weight "x".
        input += QByteArray::number(i) + (i % 997 == 0 ? ";x;7;" : ";6" + QByteArray::number(i % 10) + ",5;7,5;");
        // The quoted remark holds a line end, a doubled quote and a separator, so it tests all
        // three at once.
        input += quotedEvery && i % quotedEvery == 0 ? "\"a\n\"\";b\"\n" : "\n";
    }
    // The reference run is single-threaded with 64 KiB pieces.
    const Answered reference = answered(input, {}, 1 << 16, false);
    QCOMPARE(reference.broken.size(), 21);
    QCOMPARE(reference.broken[1], second);
    // Pieces of 7 bytes cut almost every line, and 1 MiB pieces hold many; with two threads, the
    // output and the messages must match the reference exactly and in order.
    for (const qsizetype piece : {qsizetype(7), qsizetype(65536), qsizetype(1 << 20)}) {
        const Answered two = answered(input, {}, piece, true);
        QCOMPARE(two.out, reference.out);
        QCOMPARE(two.broken, reference.broken);
    }
}

void TestEggLines::overlongLineIsSkippedUnkept()
{
    // A line one byte over the limit is reported as too long, its text is not copied, and the next
    // line is answered again.
    const QByteArray input = "62,75;7,5\n" + QByteArray(EggLines::MaxLineBytes + 1, '9') + "\n60;6\n";
    const Answered result = answered(input, {}, 4096);
    QCOMPARE(result.out, QByteArray("62,75;7,5;86,00\nZeile 2: länger als 1 MiB\n60;6;76,80\n"));
    QCOMPARE(result.broken, QStringList{"Zeile 2: länger als 1 MiB"});
    // Exactly the limit is still a line.
    const QByteArray limit = QByteArray(EggLines::MaxLineBytes - 4, '1') + ";7,5\n";
    QVERIFY(answered(limit).broken.isEmpty());

    // A quote that never closes costs its record up to the first line end
    // past the limit, not the rest of the file; the lines it held count.
    const QByteArray stray = "62,75;7,5\n\"abc\n" + QByteArray(EggLines::MaxLineBytes, '1') + "\n60;6\nx;6\n";
    const Answered resumed = answered(stray, {}, 4096);
    QCOMPARE(resumed.out, QByteArray("62,75;7,5;86,00\nZeile 2: länger als 1 MiB\n60;6;76,80\n"
                                     "x;6;Zeile 5: Gewicht ist keine Zahl: x\n"));

    // Known as soon as the limit is passed, before the line's end comes.
    EggLines endless;
    QByteArray out;
    endless.read("62,75;7,5\n", out);
    // Exactly MaxLineBytes in an open line is still within the limit; two more bytes pass it.
    endless.read(QByteArray(EggLines::MaxLineBytes, '\0'), out);
    QVERIFY(!endless.insideOverlongLine());
    endless.read(QByteArray(2, '\0'), out);
    QVERIFY(endless.insideOverlongLine());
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
        // The first pass compares the tie itself. After that, the distance starts near one unit in
        // the last place of a 64-bit long double mantissa and doubles each step, for 40 steps on
        // each side.
        for (int step = 0; step < 40; ++step) {
            for (const long double value : {below, above}) {
                QByteArray fast;
                AppendHuText(value, ',', fast);
                // FormatFixed with an explicit symbol is the exact reference; AppendHuText appends
                // its text to the byte array.
                QCOMPARE(fast, FormatFixed(value, 2, QStringLiteral(",")).toUtf8());
                ++compared;
            }
            // Steps growing from one unit in the last place.
            const long double distance = std::ldexp(std::fabs(tie), -63 + step);
            below = tie - distance;
            above = tie + distance;
        }
    }
    // 1899 ties × 40 steps × 2 sides gives 151920 comparisons; the check ensures the loops really
    // ran.
    QVERIFY(compared > 140000);
}

void TestEggLines::textIsDecoded_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<QByteArray>("utf8"); // what is passed on
    QTest::addColumn<QString>("refused"); // strict: a part of the message, or empty

    const TextEncoding guess = TextEncoding::Guess;
    QTest::newRow("ASCII") << QByteArray("62,75;7,5\n") << guess << QByteArray("62,75;7,5\n") << "";
    QTest::newRow("UTF-8") << QByteArray("Höhe €\n") << guess << QByteArray("Höhe €\n") << "";
    // The guess is not made from a short prefix: after 300000 ASCII bytes, the first byte that is
    // not UTF-8 switches to Windows-1252.
    QTest::newRow("Windows-1252 at the first byte that is not UTF-8")
        << QByteArray(300000, 'a') + "Eiklarh\xF6he" << guess << QByteArray(300000, 'a') + "Eiklarhöhe" << "";
    // The bytes Windows-1252 leaves unassigned still come out as two-byte UTF-8 sequences, as the
    // expected text shows.
    QTest::newRow("Windows-1252 punctuation and its unassigned bytes")
        << QByteArray("\x80\x84x\x93\x96\x81\x9F") << guess << QByteArray("€„x“–\xC2\x81Ÿ") << "";
    // A sequence cut by the end of the input is read as Windows-1252.
    QTest::newRow("a sequence cut by the end of the file") << QByteArray("ab\xC3") << guess << QByteArray("abÃ") << "";
    // Overlong forms, surrogates and code points beyond U+10FFFF are not UTF-8, so their bytes are
    // read one by one as Windows-1252.
    QTest::newRow("overlong form") << QByteArray("\xC0\xAF") << guess << QByteArray("À¯") << "";
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << guess << QByteArray("í\xC2\xA0€") << "";
    QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << guess << QByteArray("ô\xC2\x90€€") << "";
    QTest::newRow("four-byte UTF-8") << QByteArray("\xF0\x9F\xA5\x9A") << guess << QByteArray("🥚") << "";
    QTest::newRow("UTF-8 shown first, then a stray byte: strict refuses with the line")
        << QByteArray("ä\nx\n\xFF\n") << guess << QByteArray("ä\nx\n\xFF\n") << "Zeile 3";
    // A byte-order mark counts as shown UTF-8.
    QTest::newRow("byte-order mark shows UTF-8")
        << QByteArray("\xEF\xBB\xBF\xF6") << guess << QByteArray("\xEF\xBB\xBF\xF6") << "Zeile 1";
    QTest::newRow("UTF-8 named: nothing guessed")
        << QByteArray("\xF6") << TextEncoding::Utf8 << QByteArray("\xF6") << "Zeile 1 ist kein gültiges UTF-8";
    // A named Windows-1252 is applied even to valid UTF-8, so "ö" becomes two characters.
    QTest::newRow("Windows-1252 named") << QByteArray("Höhe") << TextEncoding::Windows1252 << QByteArray("HÃ¶he") << "";
    // In ISO-8859-1, 0x80 is the control character U+0080, not the euro sign.
    QTest::newRow("ISO-8859-1 named: 0x80 is a control")
        << QByteArray("\x80\xA4") << TextEncoding::Latin1 << QByteArray("\xC2\x80¤") << "";
    QTest::newRow("ISO-8859-15 named") << QByteArray("\xA4\xBC\xE4") << TextEncoding::Latin9 << QByteArray("€Œä") << "";
}

void TestEggLines::textIsDecoded()
{
    QFETCH(QByteArray, input);
    QFETCH(TextEncoding, encoding);
    QFETCH(QByteArray, utf8);
    QFETCH(QString, refused);

    // The same however the bytes are cut.
    for (const qsizetype piece : {qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(1 << 18)}) {
        // Lenient decoding must always give the expected text. Strict decoding either gives the
        // same text for a row with an empty "refused", or throws a message containing it.
        QCOMPARE(decoded(input, encoding, false, piece), utf8);
        try {
            QCOMPARE(decoded(input, encoding, true, piece), utf8);
            QVERIFY(refused.isEmpty());
        } catch (const EHaughError &failure) {
            QVERIFY2(!refused.isEmpty() && failure.message().contains(refused), qPrintable(failure.message()));
        }
    }
}

void TestEggLines::windows1252IsTheSystemsTable()
{
    // Every byte the system's converter assigns reads as it reads it.
    QByteArray all;
    // Every byte from 0x80 to 0xFF except the five listed goes on its own line, so iconv can
    // convert them all.
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        if (!QByteArray("\x81\x8D\x8F\x90\x9D").contains(char(byte)))
            all.append(char(byte)).append('\n');
    }
    // The system's iconv serves as the reference; the test needs it on the PATH and allows it 60
    // seconds.
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("WINDOWS-1252"), QStringLiteral("-t"),
                                          QStringLiteral("UTF-8")});
    iconv.write(all);
    iconv.closeWriteChannel();
    QVERIFY(iconv.waitForFinished(60000));
    QCOMPARE(iconv.exitCode(), 0);
    // Strict decoding in one piece must produce the same UTF-8 bytes as iconv.
    QCOMPARE(decoded(all, TextEncoding::Windows1252, true, all.size()), iconv.readAllStandardOutput());
}

// The tests need no QApplication.
QTEST_APPLESS_MAIN(TestEggLines)
#include "tst_egglines.moc"
