/*
 * Times a click on the print button of the program's second window, which writes one page to a PDF
 * file, for each range row. Before timing, the test types the range into that window's four
 * fields, reads them in and installs a print system that needs no dialog. The check afterwards
 * reads the PDF's size.
 */
#include "HaughTestMain.h"
#include "Windows.h"

#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>

Q_DECLARE_METATYPE(QStringList)

// "Print" of a page to a PDF file, from the click to the closed job.
class BenchPrinting : public QObject {
    Q_OBJECT
private slots:
    void printPageToPdf_data();
    void printPageToPdf();
};

void BenchPrinting::printPageToPdf_data()
{
    QTest::addColumn<QStringList>("range");
    // Each list gives, in order, weight from and to, then albumen height from and to, with decimal
    // commas.
    QTest::newRow("default range") << QStringList{"45", "75", "2,5", "7,5"};
    QTest::newRow("1000 x 1000") << QStringList{"0", "1000", "10", "110"};
}

void BenchPrinting::printPageToPdf()
{
    QFETCH(QStringList, range);
    ProgramWindows windows;
    const char *fields[] = {"Ed_weight_von", "ed_weight_bis", "Ed_albumen_height_von", "Ed_albumen_height_bis"};
    for (int i = 0; i < 4; ++i)
        windows.form2->findChild<QLineEdit *>(fields[i])->setText(range[i]);
    // The range is read in before timing starts, so the benchmark measures only the click.
    windows.form2->ReadRanges();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("seite.pdf"));
    // The print system names the target "Datei". Its setup sends output to a PDF in the temporary
    // folder and returns true, so printing goes ahead.
    windows.form2->pagePrinter().setPrintSystem(PrintSystem{[] { return QStringLiteral("Datei"); },
                                              [&file](QPrinter &printer, QWidget *) {
                                                  printer.setOutputFormat(QPrinter::PdfFormat);
                                                  printer.setOutputFileName(file);
                                                  return true;
                                              }});
    auto *print = windows.form2->findChild<QPushButton *>("Bt_print");
    QBENCHMARK {
        print->click();
    }
    // The file from the last click must exist and must not be empty.
    QVERIFY(QFileInfo(file).size() > 0);
}

HAUGH_TEST_MAIN(BenchPrinting)
#include "bench_printing.moc"
