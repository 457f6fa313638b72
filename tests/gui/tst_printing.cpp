/*
 * Tests printing from the second window. Each test swaps the pagePrinter's PrintSystem, which is
 * the pair of callables giving the default printer name and running the print dialog, so a job
 * goes to a PDF file, to the CUPS default queue, or is cancelled. init opens form2 by clicking
 * Button3 on form1. Each printed page is checked against a TableRange with verifyPrintedPage,
 * using the printer's page size and margin offset. Tests that need CUPS skip unless HAUGH_CUPS is
 * exactly "1".
 */
#include "HaughTestMain.h"
#include "ModalBoxes.h"
#include "PrintedPages.h"
#include "RecordingCanvas.h"
#include "Windows.h"
#include "numbers/DecimalText.h"

#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>

namespace {

// ./test starts a CUPS server with a PDF queue as the default printer and
// says so in HAUGH_CUPS.
bool cupsServerRunning()
{
    // Only the exact text "1" counts as running. Unset or any other value skips the CUPS tests.
    return qEnvironmentVariable("HAUGH_CUPS") == QStringLiteral("1");
}

} // namespace

// Each slot gets a new form1 and form2 from init. m_dialogsRun counts the print dialogs that the
// stub systems ran.
class TestPrinting : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void printsDefaultPageToPdfFile();
    void cancelPrintsNothing();
    void refusedRangeBeginsNoJob_data();
    void refusedRangeBeginsNoJob();
    void dialogOffersNoRangeNoSelectionNoFile();
    void printsOneLandscapePageThroughCups();
    void noDefaultPrinterOpensNoDialog();
    void failingDrawingAbandonsJobAndNextPrintWorks();
    void changedHeightIsPrintedByTheNextPrint();

private:
    QLineEdit *field(const char *name) const { return m_windows->form2->findChild<QLineEdit *>(name); }
    void print() { QTest::mouseClick(m_windows->form2->findChild<QPushButton *>("Bt_print"), Qt::LeftButton); }
    // The offset from the paper corner to the printable area lets the page check find the drawing.
    // The rotated flag is passed as true for CUPS output and false for PDF files.
    PrintedPage printedPage(const QString &pdf, bool rotated)
    {
        QPrinter &printer = m_windows->form2->pagePrinter().printer();
        return PrintedPage{pdf,
                           printer.pageRect(QPrinter::DevicePixel).topLeft().toPoint() -
                               printer.paperRect(QPrinter::DevicePixel).topLeft().toPoint(),
                           rotated};
    }
    void verifyPage(const PrintedPage &page, const TableRange &range);
    // The dialog is confirmed with a PDF file as the printer.
    void printToPdfFile(const QString &file)
    {
        // The name only has to be non-empty, so no box about a missing default printer appears.
        // The stub dialog then directs output to the file and confirms.
        m_windows->form2->pagePrinter().setPrintSystem(PrintSystem{[] { return QStringLiteral("Datei"); },
                                                                   [file](QPrinter &printer, QWidget *) {
                                                                       printer.setOutputFormat(QPrinter::PdfFormat);
                                                                       printer.setOutputFileName(file);
                                                                       return true;
                                                                   }});
    }
    // The printer stands for the CUPS default queue; the dialog is confirmed.
    void useCupsWithConfirmingDialog()
    {
        // Each dialog run is counted. Native output to the default queue sends the job through
        // CUPS.
        m_windows->form2->pagePrinter().setPrintSystem(PrintSystem{
            [] { return QPrinterInfo::defaultPrinterName(); },
            [this](QPrinter &printer, QWidget *) {
                ++m_dialogsRun;
                printer.setOutputFormat(QPrinter::NativeFormat);
                printer.setPrinterName(QPrinterInfo::defaultPrinterName());
                return true;
            }});
    }

    std::unique_ptr<ProgramWindows> m_windows;
    int m_dialogsRun = 0;
};

void TestPrinting::init()
{
    // Form2 is opened by the button on form1, just as a user would open it, and the test waits
    // until form2 is active so clicks reach it.
    SetDecimalSymbol(QStringLiteral(","));
    m_dialogsRun = 0;
    m_windows = std::make_unique<ProgramWindows>();
    m_windows->form1->show();
    QVERIFY(QTest::qWaitForWindowActive(m_windows->form1.get()));
    QTest::mouseClick(m_windows->form1->findChild<QPushButton *>("Button3"), Qt::LeftButton);
    QVERIFY(QTest::qWaitForWindowActive(m_windows->form2.get()));
}

void TestPrinting::cleanup()
{
    m_windows.reset();
}

void TestPrinting::verifyPage(const PrintedPage &page, const TableRange &range)
{
    QPrinter &printer = m_windows->form2->pagePrinter().printer();
    // The page is compared at the printer's page width and height in device pixels.
    verifyPrintedPage(page, QSize(printer.width(), printer.height()), range);
}

void TestPrinting::printsDefaultPageToPdfFile()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("seite.pdf"));
    printToPdfFile(file);
    ModalBoxes boxes;
    print();
    QVERIFY(boxes.seen().empty());
    // After printing, the printer keeps landscape orientation.
    QCOMPARE(m_windows->form2->pagePrinter().printer().pageLayout().orientation(), QPageLayout::Landscape);
    verifyPage(printedPage(file, false), DefaultRange);
}

void TestPrinting::refusedRangeBeginsNoJob_data()
{
    QTest::addColumn<QString>("weightTo");
    QTest::addColumn<QString>("heightTo");
    QTest::addColumn<QString>("message");
    // A range from 45 to 45 weight divides by zero, and heights up to 200 give too many rows. Each
    // of these must fail with one box before any job starts.
    QTest::newRow("equal weights") << "45" << "7,5" << "Division durch Null.";
    QTest::newRow("too many rows") << "75" << "200" << "Tabellenbereich zu groß.";
}

void TestPrinting::refusedRangeBeginsNoJob()
{
    QFETCH(QString, weightTo);
    QFETCH(QString, heightTo);
    QFETCH(QString, message);

    // A PDF file comes into being as its job begins: none may be left.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("seite.pdf"));
    printToPdfFile(file);
    // Setting the text does not leave the field, so ReadRanges stores the typed range before
    // printing.
    field("ed_weight_bis")->setText(weightTo);
    field("Ed_albumen_height_bis")->setText(heightTo);
    m_windows->form2->ReadRanges();
    ModalBoxes boxes;
    print();
    QCOMPARE(boxes.seen().size(), size_t(1));
    QCOMPARE(boxes.seen()[0].text, message);
    QVERIFY(!QFile::exists(file));
}

void TestPrinting::cancelPrintsNothing()
{
    // The list of earlier printed files is only read when CUPS runs.
    const QSet<QString> before = cupsServerRunning() ? printedFiles() : QSet<QString>{};
    m_windows->form2->pagePrinter().setPrintSystem(
        PrintSystem{[] { return QStringLiteral("PDF"); }, [this](QPrinter &, QWidget *) {
                        ++m_dialogsRun;
                        return false;
                    }});
    field("Ed_albumen_height_bis")->setText(QStringLiteral("6"));
    print();
    QCOMPARE(m_dialogsRun, 1);
    // Cancelling leaves the typed height as it was, while a confirmed print rewrote it to "6,0".
    QCOMPARE(field("Ed_albumen_height_bis")->text(), QStringLiteral("6"));
    if (cupsServerRunning())
        QVERIFY(newPrintedFiles(before).isEmpty());
}

void TestPrinting::dialogOffersNoRangeNoSelectionNoFile()
{
    // Only the printer name is replaced, so the real QPrintDialog opens. Its exec blocks print, so
    // a 20 ms timer finds the modal dialog, checks its options and rejects it.
    PrintSystem system = PrintSystem::platform();
    system.defaultPrinterName = [] { return QStringLiteral("PDF"); };
    m_windows->form2->pagePrinter().setPrintSystem(system);

    bool seen = false;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&seen] {
        auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        seen = true;
        QCOMPARE(dialog->objectName(), QStringLiteral("PrintDialog1"));
        QVERIFY(!dialog->testOption(QAbstractPrintDialog::PrintToFile));
        QVERIFY(!dialog->testOption(QAbstractPrintDialog::PrintPageRange));
        QVERIFY(!dialog->testOption(QAbstractPrintDialog::PrintSelection));
        dialog->reject();
    });
    poll.start(20);
    print();
    QVERIFY(seen);
}

void TestPrinting::printsOneLandscapePageThroughCups()
{
    if (!cupsServerRunning())
        QSKIP("needs the CUPS server that ./test starts");
    useCupsWithConfirmingDialog();
    const QSet<QString> before = printedFiles();
    ModalBoxes boxes;
    print();
    QVERIFY(boxes.seen().empty());
    const QStringList printed = newPrintedFiles(before);
    QCOMPARE(printed.size(), 1);
    verifyPage(printedPage(printed.first(), true), DefaultRange);

    // The next dialog starts with the printer and the landscape pages chosen.
    QCOMPARE(m_windows->form2->pagePrinter().printer().printerName(), QPrinterInfo::defaultPrinterName());
    QCOMPARE(m_windows->form2->pagePrinter().printer().pageLayout().orientation(), QPageLayout::Landscape);
}

void TestPrinting::noDefaultPrinterOpensNoDialog()
{
    if (!cupsServerRunning())
        QSKIP("needs the CUPS server that ./test starts");
    useCupsWithConfirmingDialog();
    // The default queue is deleted, then recreated and set as default again before any check, so a
    // failing check cannot leave later tests without a printer.
    const QString queue = QPrinterInfo::defaultPrinterName();
    QVERIFY(!queue.isEmpty());
    runTool(QStringLiteral("lpadmin"), {"-x", queue});

    ModalBoxes boxes;
    print();
    runTool(QStringLiteral("lpadmin"), {"-p", queue, "-v", "cups-pdf:/", "-m",
                                       "lsb/usr/cups-pdf/CUPS-PDF_opt.ppd", "-E"});
    runTool(QStringLiteral("lpadmin"), {"-d", queue});

    // Without a default printer, no dialog runs and one box explains why.
    QCOMPARE(m_dialogsRun, 0);
    QCOMPARE(boxes.seen().size(), size_t(1));
    QCOMPARE(boxes.seen()[0].text, QStringLiteral("Zur Zeit ist kein Standard-Drucker gewählt."));
}

void TestPrinting::failingDrawingAbandonsJobAndNextPrintWorks()
{
    if (!cupsServerRunning())
        QSKIP("needs the CUPS server that ./test starts");
    useCupsWithConfirmingDialog();
    const QSet<QString> before = printedFiles();
    // Equal weights make the drawing fail. The box appears, no file is printed, and the job is
    // dropped.
    field("ed_weight_bis")->setText(QStringLiteral("45"));
    m_windows->form2->ReadRanges();

    ModalBoxes boxes;
    print();
    QCOMPARE(boxes.seen().size(), size_t(1));
    QCOMPARE(boxes.seen()[0].text, QStringLiteral("Division durch Null."));
    QVERIFY(newPrintedFiles(before).isEmpty());

    // After a valid range, the next print shows no new box and yields exactly one page.
    field("ed_weight_bis")->setText(QStringLiteral("75"));
    m_windows->form2->ReadRanges();
    print();
    QCOMPARE(boxes.seen().size(), size_t(1));
    const QStringList printed = newPrintedFiles(before);
    QCOMPARE(printed.size(), 1);
    QCOMPARE(pdfPageCount(printed.first()), 1);
}

void TestPrinting::changedHeightIsPrintedByTheNextPrint()
{
    if (!cupsServerRunning())
        QSKIP("needs the CUPS server that ./test starts");
    useCupsWithConfirmingDialog();
    QSet<QString> before = printedFiles();

    // The height field is not left, so the first page still has the heights
    // read before; its drawing reads the field, and the next page has them.
    field("Ed_albumen_height_bis")->setText(QStringLiteral("6"));
    print();
    // Printing rewrote the height field with one decimal.
    QCOMPARE(field("Ed_albumen_height_bis")->text(), QStringLiteral("6,0"));
    QStringList printed = newPrintedFiles(before);
    QCOMPARE(printed.size(), 1);
    verifyPage(printedPage(printed.first(), true), DefaultRange);

    before = printedFiles();
    print();
    printed = newPrintedFiles(before);
    QCOMPARE(printed.size(), 1);
    // The second page uses the height limit of 6 that was read during the first print.
    verifyPage(printedPage(printed.first(), true), TableRange{45, 75, 2.5L, 6});
}

// As in the other test, the moc output of the class declared here is included below.
HAUGH_TEST_MAIN(TestPrinting)
#include "tst_printing.moc"
