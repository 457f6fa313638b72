#include "HaughTestMain.h"
#include "Windows.h"

#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>

// "Print" of the default page to a PDF file, from the click to the closed job.
class BenchPrinting : public QObject {
    Q_OBJECT
private slots:
    void printDefaultPageToPdf();
};

void BenchPrinting::printDefaultPageToPdf()
{
    ProgramWindows windows;
    windows.form2->ReadRanges();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("seite.pdf"));
    windows.form2->tablePrinter().setPrintSystem(PrintSystem{[] { return QStringLiteral("Datei"); },
                                              [&file](QPrinter &printer, QWidget *) {
                                                  printer.setOutputFormat(QPrinter::PdfFormat);
                                                  printer.setOutputFileName(file);
                                                  return true;
                                              }});
    auto *print = windows.form2->findChild<QPushButton *>("Bt_print");
    QBENCHMARK {
        print->click();
    }
    QVERIFY(QFileInfo(file).size() > 0);
}

HAUGH_TEST_MAIN(BenchPrinting)
#include "bench_printing.moc"
