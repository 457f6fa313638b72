/*
 * Runs the window's file commands: export and import of a series, the printed report, the
 * comparison of several series and the statistics table. The window hands in functions that give
 * the document, the shown series and the series chosen in the list, and each command calls them
 * when it runs. Every file is picked through chooseFile, which uses Qt's own dialog with name-only
 * icons and refuses the open database and the two files beside it. Errors are thrown as
 * EHaughError; success is reported through the `status` signal.
 */
#include "SeriesFileActions.h"

#include "FileFolders.h"

#include "LabSettings.h"

#include "HaughError.h"
#include "SeriesComparison.h"
#include "SeriesDocument.h"
#include "SeriesReport.h"
#include "eggs/ComparedSeries.h"
#include "eggs/SeriesCsv.h"
#include "output/Output.h"

#include <QAbstractFileIconProvider>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

// Icons and types from the name alone. A file dialog that looks into the
// files of the database's folder opens and closes the database, and on
// this system closing any descriptor of a file drops every lock the
// process holds on it: another program would then take the log away under
// the open database.
class NameOnlyIcons : public QAbstractFileIconProvider {
public:
    QIcon icon(IconType type) const override { return QAbstractFileIconProvider::icon(type); }
    // Only whether the entry is a folder is used; nothing is read from the file itself.
    QIcon icon(const QFileInfo &info) const override { return icon(info.isDir() ? Folder : File); }
    QString type(const QFileInfo &info) const override
    {
        // The type comes from the suffix alone: "bericht.pdf" gives "PDF-Datei", and a name
        // without a suffix gives "-Datei".
        return info.isDir() ? QStringLiteral("Ordner") : info.suffix().toUpper() + QStringLiteral("-Datei");
    }
};

} // namespace

// The document, the shown series and the list's choice are read through these functions when each
// command runs, so they follow the window's current state.
SeriesFileActions::SeriesFileActions(QWidget *window, PagePrinter &printer, std::function<SeriesDocument &()> document,
                                     std::function<Shown()> shown, std::function<QList<qint64>()> chosen)
    : QObject(window), m_window(window), m_printer(printer), m_document(std::move(document)), m_shown(std::move(shown)),
      m_chosen(std::move(chosen))
{
}

void SeriesFileActions::saveSeriesFile(const QString &title, const QString &suffix, const QString &filter,
                                  const std::function<QByteArray()> &bytes)
{
    const Shown shown = m_shown();
    // With no series shown the command does nothing and says nothing.
    if (!shown.series)
        return;
    // Nothing leaves a file before it is known to be whole.
    m_document().requireSound();
    // The suggested name is the series name with the suffix, e.g. "Lauf 3" and ".csv" give "Lauf
    // 3.csv".
    const QString path = chooseFile(QFileDialog::AcceptSave, title, shown.name + suffix, filter);
    if (path.isEmpty())
        return;
    // The bytes are made only after a path was chosen, so nothing is built when the dialog is
    // cancelled.
    SaveOutput(bytes(), path);
    emit status(QStringLiteral("Gespeichert: %1").arg(path));
}

QString SeriesFileActions::chooseFile(QFileDialog::AcceptMode mode, const QString &title, const QString &suggested,
                                 const QString &filter)
{
    QFileDialog dialog(m_window, title, FileDialogStart(suggested), filter);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Our own dialog, with icons that never open a file (see NameOnlyIcons).
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The provider lives on the stack, which is enough because exec does not return before the
    // dialog is done.
    NameOnlyIcons icons;
    dialog.setIconProvider(&icons);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString path = dialog.selectedFiles().first();
    // The folder is remembered before the check below, so it is kept even when the choice is
    // refused.
    RememberFileFolder(path);
    // Reading or replacing the database itself, or its log, would do what
    // the icons must not.
    const QString database = QFileInfo(m_document().where()).canonicalFilePath();
    const QString chosen = QFileInfo(path).canonicalFilePath();
    // The database's path with "-wal" or "-shm" appended names the files kept beside it; choosing
    // any of the three throws.
    if (!chosen.isEmpty() && (chosen == database || chosen == database + QStringLiteral("-wal") ||
                              chosen == database + QStringLiteral("-shm")))
        throw EHaughError(QStringLiteral("%1 ist die geöffnete Datenbank der Messreihen").arg(path));
    return path;
}

void SeriesFileActions::exportSeries()
{
    saveSeriesFile(QStringLiteral("Messreihe exportieren"), QStringLiteral(".csv"), QStringLiteral("CSV-Dateien (*.csv)"),
                   [this] {
                       const Shown shown = m_shown();
                       // The head is read again from the document, the eggs are those shown.
                       return ExportCsv(m_document().head(shown.series), shown.eggs);
                   });
}

void SeriesFileActions::importSeries()
{
    const QString path = chooseFile(QFileDialog::AcceptOpen, QStringLiteral("Eier einlesen"), {},
                                    QStringLiteral("CSV- und Textdateien (*.csv *.txt);;Alle Dateien (*)"));
    if (path.isEmpty())
        return;
    // Where the file gives no head, its name without the last suffix is used: "Lauf3.csv" gives
    // "Lauf3".
    const ImportedSeries read = ImportFile(path);
    // Whatever importEggs returns is passed on to the window unchanged.
    emit imported(m_document().importEggs(read.headOr(QFileInfo(path).completeBaseName()), read.eggs));
}

SeriesFileActions::Report SeriesFileActions::report() const
{
    const Shown shown = m_shown();
    if (!shown.series)
        throw EHaughError(QStringLiteral("Keine Messreihe gewählt"));
    // Checked before anything is read for the report, as saveSeriesFile does before a file is
    // written.
    m_document().requireSound();
    return Report{m_document().head(shown.series), shown.eggs,
                  ChangesAfterRecording(m_document().history(shown.series)), LoadLabHead(&m_document().store())};
}

PrintedPages SeriesFileActions::reportPages()
{
    const Report shown = report();
    // The report is captured by value, so every page painted shows the same data, however often
    // the preview repaints.
    return PrintedPages{[](QPrinter &) {}, [shown](QPainter &painter, QPrinter &printer) {
                            PaintSeriesReport(painter, printer, shown.head, shown.eggs, shown.changes, shown.lab);
                        }};
}

void SeriesFileActions::printReport()
{
    // Checked before requirePrinter, so with no series shown a missing printer is not reported
    // either.
    if (!m_shown().series)
        return;
    requirePrinter();
    // The status line speaks only when print returns true, not when the print dialog was
    // cancelled.
    if (m_printer.print(m_window, reportPages()))
        emit status(QStringLiteral("Bericht gedruckt auf %1").arg(m_printer.printer().printerName()));
}

void SeriesFileActions::previewReport()
{
    // Said alike for both: a preview would otherwise offer a printer that
    // is none, a file in the home folder.
    if (!m_shown().series)
        return;
    requirePrinter();
    m_printer.preview(m_window, reportPages());
}

void SeriesFileActions::requirePrinter()
{
    // The dialog offers every printer, the default one or not; with none at
    // all there is nothing to choose from.
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        throw EHaughError(QStringLiteral("Es ist kein Drucker eingerichtet. „Bericht als PDF…“ speichert den Bericht "
                                         "als Datei."));
}

void SeriesFileActions::saveReportPdf()
{
    saveSeriesFile(QStringLiteral("Bericht als PDF speichern"), QStringLiteral(".pdf"),
                   QStringLiteral("PDF-Dateien (*.pdf)"), [this] {
                       const Report shown = report();
                       return SeriesReportPdf(shown.head, shown.eggs, shown.changes, shown.lab);
                   });
}

QList<ComparedSeries> SeriesFileActions::comparedSeries(qsizetype least) const
{
    QList<qint64> chosen = m_chosen();
    // Where `least` allows a single series and nothing is chosen in the list, the shown series is
    // used: with none chosen and series 7 shown, `least` 1 gives [7].
    if (chosen.isEmpty() && least <= 1 && m_shown().series)
        chosen << m_shown().series;
    if (chosen.isEmpty())
        throw EHaughError(QStringLiteral("Keine Messreihe gewählt"));
    // With `least` 2 and one series chosen this throws, telling how to choose more.
    if (chosen.size() < least)
        throw EHaughError(QStringLiteral("Für den Vergleich in der Liste mehrere Messreihen wählen (Strg+Klick)"));
    m_document().requireSound();
    QList<ComparedSeries> compared;
    for (const qint64 series : chosen) {
        const SeriesHead head = m_document().head(series);
        // Each series' eggs are evaluated with its own head's limits, so series with different
        // limits are each judged by theirs.
        compared.append(ComparedSeries{head, EvaluateEggs(m_document().eggs(series), head.limits())});
    }
    return compared;
}

void SeriesFileActions::compareSeries()
{
    const QList<ComparedSeries> compared = comparedSeries();
    // The lab head is read once and captured, so a repaint of the preview does not read the store
    // again.
    const LabHead lab = LoadLabHead(&m_document().store());
    m_printer.preview(m_window, PrintedPages{[](QPrinter &) {}, [compared, lab](QPainter &painter, QPrinter &printer) {
                                             PaintSeriesComparison(painter, printer, compared, lab);
                                         }});
}

void SeriesFileActions::saveComparisonPdf()
{
    // The series are read before the file dialog, so a missing choice is reported before a path is
    // asked for.
    const QList<ComparedSeries> compared = comparedSeries();
    const QString path = chooseFile(QFileDialog::AcceptSave, QStringLiteral("Vergleich als PDF speichern"),
                                    QStringLiteral("Vergleich.pdf"), QStringLiteral("PDF-Dateien (*.pdf)"));
    if (path.isEmpty())
        return;
    SaveOutput(SeriesComparisonPdf(compared, LoadLabHead(&m_document().store())), path);
    emit status(QStringLiteral("Gespeichert: %1").arg(path));
}

void SeriesFileActions::exportStatistics()
{
    // With 1 the statistics also work for one series, or for the shown one when the list has no
    // choice.
    const QList<ComparedSeries> compared = comparedSeries(1);
    const QString path = chooseFile(QFileDialog::AcceptSave, QStringLiteral("Statistik exportieren"),
                                    QStringLiteral("Statistik.csv"), QStringLiteral("CSV-Dateien (*.csv)"));
    if (path.isEmpty())
        return;
    SaveOutput(ComparisonStatisticsCsv(compared), path);
    emit status(QStringLiteral("Gespeichert: %1").arg(path));
}
