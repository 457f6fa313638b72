// The program used from the command line, as a script would: the real
// executable, run without a display, its output, messages and exit codes.
// The table page it writes is compared with what the drawing and the table
// window make of the same range.

#include "HaughTestMain.h"
#include "PrintedPages.h"
#include "Windows.h"
#include "numbers/DecimalText.h"

#include <QPrinter>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

struct Run {
    QByteArray out;
    QByteArray err;
    int exitCode = -1;
};

// Runs the program with the arguments in the given locale, with no display.
Run run(const QStringList &arguments, const QString &locale = QStringLiteral("de_DE.UTF-8"),
        const QString &inputFile = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("LC_ALL"), locale);
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!inputFile.isEmpty())
        process.setStandardInputFile(inputFile);
    process.start(QStringLiteral(HAUGH_PROGRAM), arguments);
    process.waitForFinished(120000);
    return Run{process.readAllStandardOutput(), process.readAllStandardError(),
               process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1};
}

// The texts the page drawing writes, in its order.
class TextCanvas : public TCanvas {
public:
    QStringList texts;

protected:
    int drawText(int, int, const QString &text) override
    {
        texts << text;
        return 0;
    }
    void drawRectangle(int, int, int, int) override {}
    void drawLine(QPoint, QPoint) override {}
    void drawStretched(const QRect &, const QImage &) override {}
};

const QString kFixtures = QStringLiteral(HAUGH_FIXTURES);

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void huAnswersAsTheResultLine_data();
    void huAnswersAsTheResultLine();
    void wrongUsageExitsWithTwo_data();
    void wrongUsageExitsWithTwo();
    void batchAnswersEveryLine_data();
    void batchAnswersEveryLine();
    void csvHoldsTheTextsThePageDraws_data();
    void csvHoldsTheTextsThePageDraws();
    void pngIsTheTableWindowsPage();
    void pdfIsThePrintedPage();
    void failureLeavesNoFile_data();
    void failureLeavesNoFile();
};

void TestCommandLine::huAnswersAsTheResultLine_data()
{
    QTest::addColumn<QString>("weight");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::addColumn<int>("exitCode");

    const QString de = QStringLiteral("de_DE.UTF-8");
    QTest::newRow("comma") << "62,75" << "7,5" << de << "HU = 86,00\n" << "" << 0;
    QTest::newRow("point read too") << "62.75" << "7.5" << de << "HU = 86,00\n" << "" << 0;
    QTest::newRow("point written in C locale") << "62,75" << "7,5" << "C" << "HU = 86.00\n" << "" << 0;
    QTest::newRow("lowest weight and height") << "30" << "1" << de << "HU = 41,80\n" << "" << 0;
    QTest::newRow("99,99 as typed, not normalised to 100") << "99,99" << "12" << de << "HU = 101,00\n" << "" << 0;
    QTest::newRow("29,99 as typed, not normalised to 30") << "29,99" << "7,5" << de << "ungültig\n" << "" << 0;
    QTest::newRow("weight 100") << "100" << "7,5" << de << "ungültig\n" << "" << 0;
    QTest::newRow("height above 12") << "65" << "12,01" << de << "ungültig\n" << "" << 0;
    QTest::newRow("HU just below 10") << "75" << "2,05" << de << "ungültig\n" << "" << 0;
    QTest::newRow("HU just above 10") << "75" << "2,06" << de << "HU = 10,10\n" << "" << 0;
    QTest::newRow("failing region") << "80" << "1" << de << "" << "Ungültige Gleitkommaoperation.\n" << 1;
    QTest::newRow("too many digits") << QString(5000, u'9') << "7,5" << de << ""
                                     << "Gleitkommaüberlauf.\n" << 1;
}

void TestCommandLine::huAnswersAsTheResultLine()
{
    QFETCH(QString, weight);
    QFETCH(QString, height);
    QFETCH(QString, locale);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(int, exitCode);

    const Run answer = run({QStringLiteral("--hu"), weight, height}, locale);
    QCOMPARE(QString::fromUtf8(answer.out), out);
    QCOMPARE(QString::fromUtf8(answer.err), err);
    QCOMPARE(answer.exitCode, exitCode);
}

void TestCommandLine::wrongUsageExitsWithTwo_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("--hu with one number") << QStringList{"--hu", "62"};
    QTest::newRow("--batch with two files") << QStringList{"--batch", "a", "b"};
    QTest::newRow("--table without output") << QStringList{"--table", "45", "75", "2,5", "7,5"};
    QTest::newRow("--table with two outputs")
        << QStringList{"--table", "45", "75", "2,5", "7,5", "--png", "a.png", "--csv", "a.csv"};
    QTest::newRow("unknown paper") << QStringList{"--table", "45", "75", "2,5", "7,5", "--pdf", "a.pdf",
                                                  "--paper", "Serviette"};
    QTest::newRow("bad size") << QStringList{"--table", "45", "75", "2,5", "7,5", "--png", "a.png",
                                             "--size", "1920"};
    QTest::newRow("an option of ours after another argument") << QStringList{"65", "--hu", "1", "2"};
}

void TestCommandLine::wrongUsageExitsWithTwo()
{
    QFETCH(QStringList, arguments);
    const Run answer = run(arguments);
    QCOMPARE(answer.exitCode, 2);
    QVERIFY(answer.out.isEmpty());
    QVERIFY2(answer.err.contains("Aufruf:"), answer.err.constData());

    const Run help = run({QStringLiteral("--help")});
    QCOMPARE(help.exitCode, 0);
    QVERIFY(help.out.contains("Aufruf:"));
    QCOMPARE(run({QStringLiteral("--version")}).out, QByteArray("Haugh " HAUGH_VERSION "\n"));
}

void TestCommandLine::batchAnswersEveryLine_data()
{
    QTest::addColumn<bool>("standardInput");
    QTest::newRow("file") << false;
    QTest::newRow("standard input") << true;
}

void TestCommandLine::batchAnswersEveryLine()
{
    QFETCH(bool, standardInput);
    const QString eggs = kFixtures + QStringLiteral("/eggs.txt");
    const Run answer = standardInput ? run({QStringLiteral("--batch"), QStringLiteral("-")}, "de_DE.UTF-8", eggs)
                                     : run({QStringLiteral("--batch"), eggs});
    QFile expected(kFixtures + QStringLiteral("/eggs.expected"));
    QVERIFY(expected.open(QIODevice::ReadOnly));
    QCOMPARE(answer.out, expected.readAll());
    // Two broken lines: each named on standard error, and the work failed.
    QCOMPARE(QString::fromUtf8(answer.err),
             QStringLiteral("Zeile 9: zwei Felder erwartet, Gewicht und Eiklarhöhe.\n"
                            "Zeile 10: zwei Felder erwartet, Gewicht und Eiklarhöhe.\n"));
    QCOMPARE(answer.exitCode, 1);
}

void TestCommandLine::csvHoldsTheTextsThePageDraws_data()
{
    QTest::addColumn<QStringList>("range");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::newRow("default range") << QStringList{"45", "75", "2,5", "7,5"} << 31 << 51;
    QTest::newRow("points read; 3.3 - 3.0 truncates to 2 steps")
        << QStringList{"50", "52", "3.0", "3.3"} << 3 << 3;
    QTest::newRow("reversed weights: no cells") << QStringList{"75", "45", "2,5", "3"} << 0 << 6;
}

void TestCommandLine::csvHoldsTheTextsThePageDraws()
{
    QFETCH(QStringList, range);
    QFETCH(int, columns);
    QFETCH(int, rows);

    const Run answer = run(QStringList{"--table"} + range + QStringList{"--csv", "-"});
    QCOMPARE(answer.exitCode, 0);
    QVERIFY(answer.err.isEmpty());

    SetDecimalSymbol(QStringLiteral(","));
    TextCanvas page;
    DrawTablePage(page, 1920, 1035,
                  TableRange{ReadField(range[0]), ReadField(range[1]), ReadField(range[2]), ReadField(range[3])},
                  ScreenColours, TablePageLook{});
    const QStringList columnHeaders = page.texts.mid(6, columns);
    const QStringList rowHeaders = page.texts.mid(6 + columns, rows);
    const QStringList cells = page.texts.mid(6 + columns + rows);

    QStringList lines = QString::fromUtf8(answer.out).split(u'\n');
    QCOMPARE(lines.takeLast(), QString()); // every line ends with \n
    QCOMPARE(lines.size(), 1 + rows);
    QCOMPARE(lines[0], columns ? u';' + columnHeaders.join(u';') : QString());
    for (int i = 0; i < rows; ++i) {
        const QStringList fields = lines[1 + i].split(u';');
        QCOMPARE(fields.size(), 1 + columns);
        QCOMPARE(fields[0], rowHeaders[i]);
        for (int j = 0; j < columns; ++j)
            QCOMPARE(u' ' + fields[1 + j], cells[j * rows + i]);
    }
}

void TestCommandLine::pngIsTheTableWindowsPage()
{
    // The table window as "Tabelle" shows it, with the default range.
    SetDecimalSymbol(QStringLiteral(","));
    ProgramWindows windows;
    windows.form1->show();
    QVERIFY(QTest::qWaitForWindowActive(windows.form1.get()));
    QTest::mouseClick(windows.form1->findChild<QPushButton *>("Button3"), Qt::LeftButton);
    QVERIFY(QTest::qWaitForWindowActive(windows.form2.get()));
    QCoreApplication::processEvents();
    const QImage shown = windows.form2->page();
    QCOMPARE(windows.form2->frameGeometry().size(), shown.size()); // no frame offscreen

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("seite.png"));
    const QString size = QStringLiteral("%1x%2").arg(shown.width()).arg(shown.height());
    const Run answer = run({"--table", "45", "75", "2,5", "7,5", "--png", file, "--size", size});
    QCOMPARE(answer.exitCode, 0);
    QVERIFY(answer.err.isEmpty());
    QCOMPARE(QImage(file).convertToFormat(QImage::Format_RGB32), shown);
}

void TestCommandLine::pdfIsThePrintedPage()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("seite.pdf"));
    const Run answer = run({"--table", "45", "75", "2,5", "7,5", "--pdf", file});
    QCOMPARE(answer.exitCode, 0);
    QVERIFY(answer.err.isEmpty());

    // The default page set-up of a PDF printer: A4, landscape, 1200 dpi.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    const QPoint origin = printer.pageRect(QPrinter::DevicePixel).topLeft().toPoint() -
                          printer.paperRect(QPrinter::DevicePixel).topLeft().toPoint();
    verifyPrintedPage(PrintedPage{file, origin, false}, QSize(printer.width(), printer.height()),
                      DefaultRange);
    QCOMPARE(pdfPageSize(file).toSize(), QSize(842, 595));

    const QString letter = dir.filePath(QStringLiteral("letter.pdf"));
    QCOMPARE(run({"--table", "45", "75", "2,5", "7,5", "--pdf", letter, "--paper", "Letter"}).exitCode, 0);
    QCOMPARE(pdfPageSize(letter).toSize(), QSize(792, 612));
}

void TestCommandLine::failureLeavesNoFile_data()
{
    QTest::addColumn<QStringList>("range");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("message");

    const QStringList equal{"60", "60", "2,5", "7,5"};
    const QStringList tooManyRows{"45", "75", "0", "101"};
    const QStringList failingCell{"45", "75", "0,5", "2"};
    for (const QString output : {"--pdf", "--png", "--csv"}) {
        QTest::addRow("equal weights %s", qPrintable(output)) << equal << output << "Division durch Null.\n";
        QTest::addRow("too many rows %s", qPrintable(output))
            << tooManyRows << output << "Tabellenbereich zu groß.\n";
        QTest::addRow("failing cell %s", qPrintable(output))
            << failingCell << output << "Ungültige Gleitkommaoperation.\n";
    }
    QTest::newRow("too many digits") << QStringList{QString(5000, u'9'), "75", "2,5", "7,5"} << "--csv"
                                     << "Gleitkommaüberlauf.\n";
}

void TestCommandLine::failureLeavesNoFile()
{
    QFETCH(QStringList, range);
    QFETCH(QString, output);
    QFETCH(QString, message);

    QTemporaryDir dir;
    const Run answer = run(QStringList{"--table"} + range + QStringList{output, dir.filePath("seite")});
    QCOMPARE(QString::fromUtf8(answer.err), message);
    QCOMPARE(answer.exitCode, 1);
    QVERIFY(answer.out.isEmpty());
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());

    const Run toStandardOutput = run(QStringList{"--table"} + range + QStringList{output, "-"});
    QCOMPARE(toStandardOutput.exitCode, 1);
    QVERIFY(toStandardOutput.out.isEmpty());

    const Run unwritable = run({"--table", "45", "75", "2,5", "7,5", output, dir.filePath("fehlt/seite")});
    QCOMPARE(unwritable.exitCode, 1);
    QVERIFY(unwritable.err.startsWith("Datei kann nicht geschrieben werden: "));
}

HAUGH_TEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
