#pragma once

// What the series window writes and reads as files, and prints: the shown
// series exported and its report printed, previewed or saved as PDF, eggs
// imported as a new series, the chosen series compared and their statistics
// saved as one table. Every file is
// chosen in a dialog that never opens the database itself.

#include "PagePrinter.h"
#include "eggs/Evaluation.h"
#include "eggs/History.h"

#include <QFileDialog>
#include <QObject>

#include <functional>

struct ComparedSeries;
class SeriesDocument;

class SeriesFileActions : public QObject {
    Q_OBJECT
public:
    // What the window shows now.
    struct Shown {
        qint64 series = 0;
        QString name; // as typed, for the file's name
        QList<EvaluatedEgg> eggs;
    };

    SeriesFileActions(QWidget *window, PagePrinter &printer, std::function<SeriesDocument &()> document,
                      std::function<Shown()> shown, std::function<QList<qint64>()> chosen);

    void exportSeries();
    void importSeries();
    void printReport();
    void previewReport();
    void saveReportPdf();
    void compareSeries();
    void saveComparisonPdf();
    // The statistics of the chosen series (or the shown one) as CSV.
    void exportStatistics();
    // A file chosen in the dialog, never the open database; empty: none.
    QString chooseFile(QFileDialog::AcceptMode mode, const QString &title, const QString &suggested,
                       const QString &filter);

signals:
    void status(const QString &message);
    // A series was made of an imported file.
    void imported(qint64 series);

private:
    // Asks where, then saves what `bytes` makes of the shown series.
    void saveSeriesFile(const QString &title, const QString &suffix, const QString &filter,
                        const std::function<QByteArray()> &bytes);
    // What the shown series' report shows, read once it is known whole.
    struct Report {
        SeriesHead head;
        QList<EvaluatedEgg> eggs;
        QList<HistoryEntry> changes;
        LabHead lab;
    };
    Report report() const;
    // Throws EHaughError, saying what to do instead, when no printer is set up.
    static void requirePrinter();
    PrintedPages reportPages();
    // The chosen series, read once they are known whole; the shown one
    // where none is chosen and `least` is 1.
    QList<ComparedSeries> comparedSeries(qsizetype least = 2) const;

    QWidget *m_window;
    PagePrinter &m_printer;
    std::function<SeriesDocument &()> m_document;
    std::function<Shown()> m_shown;
    std::function<QList<qint64>()> m_chosen;
};
