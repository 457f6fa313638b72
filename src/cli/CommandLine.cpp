#include "CommandLine.h"

#include "CalculatorRules.h"
#include "HaughError.h"
#include "PageLook.h"
#include "eggs/SeriesCsv.h"
#include "SeriesReport.h"
#include "SeriesStore.h"
#include "TablePage.h"
#include "batch/EggLines.h"
#include "canvas/TPainterCanvas.h"
#include "numbers/DecimalText.h"
#include "output/Output.h"
#include "table/DrawTable.h"
#include "table/TableTexts.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QStringList>

#include <cerrno>
#include <thread>
#include <clocale>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

// A wrong use of the command line: the usage text follows, exit code 2.
struct WrongUsage {
    QString problem;
};

const QStringList kOwnOptions{"--hu",           "--batch",         "--table",         "--help",
                              "-h",             "--version",       "--pdf",           "--png",
                              "--csv",          "--paper",         "--size",          "--series-import",
                              "--series-export", "--series-report", "--series-list"};

constexpr QSize kDefaultPngSize(1920, 1035);

// Messages and progress: best effort, since standard error is the one
// channel that could report its own failure.
void tell(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, bytes.constData(), size_t(bytes.size()));
}

void writeOut(const QString &text)
{
    WriteAll(STDOUT_FILENO, text.toUtf8(), StandardOutputName());
}

QString usageText()
{
    return QStringLiteral(
        "Aufruf:\n"
        "  Haugh                                  die Fenster des Haugh-Unit-Rechners\n"
        "  Haugh --hu GEWICHT HÖHE                die HU eines Eis, wie die Ergebniszeile sie zeigt\n"
        "  Haugh --batch [DATEI] [OPTIONEN]       jede Zeile einer Datei von Eiern (ohne DATEI oder\n"
        "                                         mit - die Standardeingabe), mit der HU als neuer Spalte\n"
        "      --spalten GEWICHT,HÖHE             die Spalten: Nummer ab 1 oder Kopfzeilentext\n"
        "                                         (sonst nach der Kopfzeile, oder die zwei Felder)\n"
        "      --trenner \";\"|tab|\",\"        das Trennzeichen (sonst \";\" oder Tab, \",\" bei\n"
        "                                         Zahlen mit Dezimalpunkt)\n"
        "      --klasse [--grenzen 72,60]         eine Spalte Klasse: AA ab 72, A ab 60, sonst B\n"
        "      --statistik [--grenzen 72,60]      statt der Zeilen: Anzahl, Mittelwert, Streuung,\n"
        "                                         Minimum, Maximum und Klassen der gültigen Eier\n"
        "  Haugh --table GEWICHT_VON GEWICHT_BIS HÖHE_VON HÖHE_BIS AUSGABE\n"
        "                                         die Seite der HU-Tabelle, als AUSGABE eines von:\n"
        "      --pdf DATEI [--paper NAME]         die gedruckte Seite, quer (Papier A4, sonst z. B. Letter)\n"
        "      --png DATEI [--size BREITExHÖHE]   die Seite wie im Fenster (1920x1035)\n"
        "      --csv DATEI                        die Zahlen der Seite als Tabelle\n"
        "  Haugh --series [--database DATEI]      das Fenster Messreihen\n"
        "  Haugh [--database DATEI] --series-list die Messreihen: ID, Bezeichnung, Datum, Anzahl, Mittelwert\n"
        "  Haugh [--database DATEI] --series-import DATEI [--name NAME]\n"
        "                                         eine Datei von Eiern als neue Messreihe; zeigt ihre ID\n"
        "  Haugh [--database DATEI] --series-export NAME_ODER_ID --csv DATEI\n"
        "  Haugh [--database DATEI] --series-report NAME_ODER_ID --pdf DATEI\n"
        "                                         die Messreihe als CSV oder ihr Bericht als PDF\n"
        "  Haugh --help | --version\n"
        "\n"
        "Mit - als DATEI wird auf die Standardausgabe geschrieben. Zahlen werden mit dem\n"
        "Dezimaltrennzeichen der Spracheinstellung geschrieben und mit \",\" oder \".\" gelesen.\n"
        "Rückgabewert: 0 erledigt, 1 Fehler (Meldung auf der Standardfehlerausgabe), 2 falscher Aufruf.\n");
}

// Shown on standard error when it is a terminal, once work has taken a
// second, and then at most once a second.
class Progress {
public:
    Progress() : m_terminal(isatty(STDERR_FILENO) == 1) { m_clock.start(); }
    ~Progress()
    {
        if (m_shown)
            tell(QStringLiteral("\n"));
    }
    Progress(const Progress &) = delete;
    Progress &operator=(const Progress &) = delete;

    template <typename Text>
    void report(Text text)
    {
        if (!m_terminal || m_clock.elapsed() < m_next)
            return;
        m_next = m_clock.elapsed() + 1000;
        tell(u'\r' + text());
        m_shown = true;
    }

private:
    bool m_terminal;
    bool m_shown = false;
    QElapsedTimer m_clock;
    qint64 m_next = 1000;
};

int failed(const QString &message)
{
    tell(ErrorBoxText(message) + u'\n');
    return 1;
}

QString argument(char **argv, int index)
{
    return QString::fromLocal8Bit(argv[index]);
}

int runHu(const QString &weight, const QString &height)
{
    writeOut(ResultCaption(weight, height) + u'\n');
    return 0;
}

int runBatch(const QString &path, const EggFileOptions &options)
{
    const bool standardInput = path.isEmpty() || path == QStringLiteral("-");
    const QString inputName = standardInput ? QStringLiteral("Standardeingabe") : path;
    const int input = standardInput ? STDIN_FILENO : ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (input < 0)
        throw EHaughError::cannotRead(inputName, SystemReason(errno));
    const auto closeInput = qScopeGuard([&] {
        if (!standardInput)
            ::close(input);
    });

    EggLines lines(options);
    // Two cores answer a large file twice as fast; one is left for the rest.
    lines.setTwoThreads(std::thread::hardware_concurrency() >= 2);
    Progress progress;
    QByteArray out;
    const auto tellBroken = [&lines] {
        for (const QString &message : lines.takeBroken())
            tell(message + u'\n');
    };
    const auto flush = [&out] {
        WriteAll(STDOUT_FILENO, out, StandardOutputName());
        out.resize(0); // the memory stays for the next block
    };

    QByteArray chunk(1 << 18, Qt::Uninitialized);
    out.reserve(2 * chunk.size());
    try {
        for (;;) {
            const ssize_t read = ::read(input, chunk.data(), size_t(chunk.size()));
            if (read < 0 && errno == EINTR)
                continue;
            if (read < 0)
                throw EHaughError::cannotRead(inputName, SystemReason(errno));
            if (read == 0)
                break;
            lines.read(QByteArrayView(chunk.constData(), read), out);
            tellBroken();
            // A short read means the input paused (a logger, tail -f): what
            // is answered goes out now; a file keeps full blocks.
            if (out.size() >= chunk.size() || read < chunk.size())
                flush();
            progress.report([&] { return QStringLiteral("%1 Zeilen").arg(lines.lineCount()); });
        }
        lines.finish(out);
    } catch (const EggFileUnclear &unclear) {
        throw WrongUsage{unclear.hint.isEmpty() ? unclear.problem : unclear.problem + u' ' + unclear.hint};
    }
    tellBroken();
    if (options.statistics)
        out = lines.statisticsText();
    flush();
    return lines.brokenCount() > 0 ? 1 : 0;
}

// --spalten W,H: two column numbers or header texts.
void parseColumns(const QString &value, EggFileOptions &options)
{
    const QStringList parts = value.split(u',');
    if (parts.size() != 2 || parts[0].trimmed().isEmpty() || parts[1].trimmed().isEmpty())
        throw WrongUsage{QStringLiteral("--spalten braucht zwei Spalten: GEWICHT,HÖHE (z. B. 2,3)")};
    options.weightColumn = parts[0].trimmed();
    options.heightColumn = parts[1].trimmed();
}

// --grenzen AA,A: the lower limits of the grades AA and A.
GradeLimits parseLimits(const QString &value)
{
    // "72,60"; with decimals "72.5,60" or "72,5;60".
    const QChar between = value.contains(u';') ? u';' : u',';
    const QStringList parts = value.split(between);
    bool aaRead = false;
    bool aRead = false;
    const auto number = [](const QString &text, bool *ok) {
        const QString cleaned = text.trimmed();
        *ok = !cleaned.isEmpty() && CleanNumberText(cleaned) == cleaned;
        return *ok ? ReadField(cleaned) : Extended(0);
    };
    const GradeLimits limits{parts.size() == 2 ? number(parts[0], &aaRead) : 0,
                             parts.size() == 2 ? number(parts[1], &aRead) : 0};
    if (!aaRead || !aRead || !(limits.AA > limits.A))
        throw WrongUsage{QStringLiteral("--grenzen braucht zwei Zahlen, die obere zuerst: AA,A (z. B. 72,60)")};
    return limits;
}

char separatorNamed(const QString &value)
{
    if (value == QStringLiteral(";"))
        return ';';
    if (value == QStringLiteral(","))
        return ',';
    if (value == QStringLiteral("tab") || value == QStringLiteral("\t") || value == QStringLiteral("\\t"))
        return '\t';
    throw WrongUsage{QStringLiteral("--trenner ist \";\", \",\" oder tab, nicht %1").arg(value)};
}

int parseBatch(int argc, char **argv, int first)
{
    EggFileOptions options;
    QString path;
    bool pathGiven = false;
    bool limitsGiven = false;
    for (int i = first; i < argc; ++i) {
        const QString option = argument(argv, i);
        const auto value = [&]() {
            if (i + 1 >= argc)
                throw WrongUsage{QStringLiteral("%1 braucht einen Wert").arg(option)};
            return argument(argv, ++i);
        };
        if (option == QStringLiteral("--spalten")) {
            parseColumns(value(), options);
        } else if (option == QStringLiteral("--trenner")) {
            options.separator = separatorNamed(value());
        } else if (option == QStringLiteral("--klasse")) {
            options.grades = true;
        } else if (option == QStringLiteral("--grenzen")) {
            options.limits = parseLimits(value());
            limitsGiven = true;
        } else if (option == QStringLiteral("--statistik")) {
            options.statistics = true;
        } else if (option.startsWith(QStringLiteral("--")) || pathGiven) {
            throw WrongUsage{pathGiven && !option.startsWith(QStringLiteral("--"))
                                 ? QStringLiteral("--batch liest eine Datei")
                                 : QStringLiteral("Unbekannte Angabe: %1").arg(option)};
        } else {
            path = option;
            pathGiven = true;
        }
    }
    if (limitsGiven && !options.grades && !options.statistics)
        throw WrongUsage{QStringLiteral("--grenzen gilt für --klasse und --statistik")};
    if (options.grades && options.statistics)
        throw WrongUsage{QStringLiteral("--klasse und --statistik schließen sich aus: die Statistik zählt die Klassen")};
    return runBatch(path, options);
}

// What --table makes of the page, and where it goes.
struct TableRequest {
    TableRange range;
    enum class Kind { Pdf, Png, Csv } kind = Kind::Pdf;
    QString target;
    QPageSize paper{QPageSize::A4};
    QSize size = kDefaultPngSize;
};

QPageSize paperNamed(const QString &name)
{
    for (int id = 0; id <= QPageSize::LastPageSize; ++id) {
        const QPageSize paper(static_cast<QPageSize::PageSizeId>(id));
        if (paper.key().compare(name, Qt::CaseInsensitive) == 0 ||
            paper.name().compare(name, Qt::CaseInsensitive) == 0)
            return paper;
    }
    throw WrongUsage{QStringLiteral("Unbekanntes Papierformat: %1").arg(name)};
}

QSize sizeNamed(const QString &text)
{
    const QStringList parts = text.split(u'x');
    bool wide = false;
    bool high = false;
    const QSize size = parts.size() == 2 ? QSize(parts[0].toInt(&wide), parts[1].toInt(&high)) : QSize();
    // Larger pages would take gigabytes of pixels.
    if (!wide || !high || size.width() < 1 || size.height() < 1 || size.width() > 20000 ||
        size.height() > 20000)
        throw WrongUsage{QStringLiteral("Ungültige Größe: %1 (BREITExHÖHE, höchstens 20000x20000)").arg(text)};
    return size;
}

QByteArray pdfPage(const TableRequest &request, const TablePageLook &look)
{
    // The printed page: landscape at the printer's 1200 dpi, within the
    // margins a PDF printer keeps, in the print colours.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setCreator(QStringLiteral("Haugh"));
    writer.setResolution(1200);
    writer.setPageLayout(QPageLayout(request.paper, QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                                     QPageLayout::Point));
    TPainterCanvas canvas;
    RenderTablePage(writer, canvas, request.range, PrintColours, look);
    return bytes;
}

QByteArray pngPage(const TableRequest &request, const TablePageLook &look)
{
    // The window's page: a fresh page in the screen colours on white.
    QImage image(request.size, QImage::Format_RGB32);
    image.fill(Qt::white);
    TPainterCanvas canvas;
    RenderTablePage(image, canvas, request.range, ScreenColours, look);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        throw EHaughError::cannotWrite(request.target, QStringLiteral("PNG-Bild kann nicht erzeugt werden"));
    return bytes;
}

QByteArray csvPage(const TableRequest &request)
{
    return TableCsv(LayOutTablePage(kDefaultPngSize.width(), kDefaultPngSize.height(), request.range),
                    request.range);
}

int runTable(const TableRequest &request, char **argv)
{
    // Refused ranges fail here, before anything is set up.
    const TablePageLayout layout =
        LayOutTablePage(kDefaultPngSize.width(), kDefaultPngSize.height(), request.range);
    if (layout.CellCount() >= LongDrawingCells && isatty(STDERR_FILENO) == 1)
        tell(QStringLiteral("Die Seite mit %1 Zellen wird gezeichnet …\n").arg(layout.CellCount()));

    if (request.kind == TableRequest::Kind::Csv) {
        SaveOutput(csvPage(request), request.target);
        return 0;
    }
    // No display and no widgets are needed: the page is drawn offscreen, in
    // the fonts and with the logo the windows use.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int appArgc = 1;
    QGuiApplication application(appArgc, argv);
    const TablePageLook look = DesignPageLook();
    SaveOutput(request.kind == TableRequest::Kind::Pdf ? pdfPage(request, look) : pngPage(request, look),
            request.target);
    return 0;
}

int parseTable(int argc, char **argv, int first)
{
    if (argc - first < 4)
        throw WrongUsage{QStringLiteral("--table braucht vier Zahlen: GEWICHT_VON GEWICHT_BIS HÖHE_VON HÖHE_BIS")};
    TableRequest request;
    request.range = TableRange{ReadField(argument(argv, first)), ReadField(argument(argv, first + 1)),
                               ReadField(argument(argv, first + 2)), ReadField(argument(argv, first + 3))};
    bool output = false;
    bool paper = false;
    bool size = false;
    for (int i = first + 4; i < argc; i += 2) {
        const QString option = argument(argv, i);
        if (i + 1 >= argc)
            throw WrongUsage{QStringLiteral("%1 braucht einen Wert").arg(option)};
        const QString value = argument(argv, i + 1);
        if (option == QStringLiteral("--pdf") || option == QStringLiteral("--png") ||
            option == QStringLiteral("--csv")) {
            if (output)
                throw WrongUsage{QStringLiteral("Nur eine Ausgabe: --pdf, --png oder --csv")};
            output = true;
            request.kind = option == QStringLiteral("--pdf")   ? TableRequest::Kind::Pdf
                           : option == QStringLiteral("--png") ? TableRequest::Kind::Png
                                                               : TableRequest::Kind::Csv;
            request.target = value;
        } else if (option == QStringLiteral("--paper")) {
            request.paper = paperNamed(value);
            paper = true;
        } else if (option == QStringLiteral("--size")) {
            request.size = sizeNamed(value);
            size = true;
        } else {
            throw WrongUsage{QStringLiteral("Unbekannte Angabe: %1").arg(option)};
        }
    }
    if (!output)
        throw WrongUsage{QStringLiteral("--table braucht eine Ausgabe: --pdf, --png oder --csv")};
    if (paper && request.kind != TableRequest::Kind::Pdf)
        throw WrongUsage{QStringLiteral("--paper gilt nur für --pdf")};
    if (size && request.kind != TableRequest::Kind::Png)
        throw WrongUsage{QStringLiteral("--size gilt nur für --png")};
    return runTable(request, argv);
}

// The series database the command works on.
QString g_database;

SeriesStore openStore()
{
    return SeriesStore(g_database.isNull() ? SeriesStore::defaultPath() : g_database);
}

qint64 seriesNamed(const SeriesStore &store, const QString &nameOrId)
{
    bool isId = false;
    const qint64 id = nameOrId.toLongLong(&isId);
    const std::optional<qint64> series = isId && store.hasSeries(id) ? std::optional<qint64>(id)
                                                                     : store.findSeriesNamed(nameOrId);
    if (!series)
        throw EHaughError(QStringLiteral("Keine Messreihe „%1“ in %2").arg(nameOrId, store.path()));
    return *series;
}

int runSeriesCommand(const QString &command, int argc, char **argv, int first)
{
    QStringList rest;
    for (int i = first; i < argc; ++i)
        rest << argument(argv, i);
    const auto option = [&rest](const QString &name) {
        const qsizetype at = rest.indexOf(name);
        if (at < 0)
            return QString();
        if (at + 1 >= rest.size())
            throw WrongUsage{QStringLiteral("%1 braucht einen Wert").arg(name)};
        const QString value = rest[at + 1];
        rest.remove(at, 2);
        return value;
    };
    if (command == QStringLiteral("--series-list")) {
        if (!rest.isEmpty())
            throw WrongUsage{QStringLiteral("Unbekannte Angabe: %1").arg(rest.first())};
        SeriesStore store = openStore();
        QString text;
        for (const SeriesSummary &series : store.listSeries())
            text += QStringLiteral("%1;%2;%3;%4;%5\n")
                        .arg(series.id)
                        .arg(series.name, series.date.toString(Qt::ISODate))
                        .arg(series.count)
                        .arg(series.mean ? FormatTwoDecimals(*series.mean, DecimalChar()) : QString());
        writeOut(text);
        return 0;
    }
    if (command == QStringLiteral("--series-import")) {
        const QString name = option(QStringLiteral("--name"));
        if (rest.size() != 1)
            throw WrongUsage{QStringLiteral("--series-import liest eine Datei")};
        const QList<EggRecord> eggs = ImportFile(rest.first());
        SeriesHead head;
        head.name = name.isEmpty() ? QFileInfo(rest.first()).completeBaseName() : name;
        head.date = QDate::currentDate();
        SeriesStore store = openStore();
        writeOut(QStringLiteral("%1\n").arg(store.importSeries(head, eggs)));
        return 0;
    }
    const bool report = command == QStringLiteral("--series-report");
    const QString target = option(report ? QStringLiteral("--pdf") : QStringLiteral("--csv"));
    if (rest.size() != 1 || target.isEmpty())
        throw WrongUsage{report ? QStringLiteral("--series-report NAME_ODER_ID --pdf DATEI")
                                : QStringLiteral("--series-export NAME_ODER_ID --csv DATEI")};
    SeriesStore store = openStore();
    const qint64 series = seriesNamed(store, rest.first());
    const SeriesHead head = store.head(series);
    const QList<EvaluatedEgg> eggs = EvaluateEggs(store.eggs(series), head.limits());
    if (!report) {
        SaveOutput(ExportCsv(eggs), target);
        return 0;
    }
    // The report's fonts, offscreen, as for the table page.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int appArgc = 1;
    QGuiApplication application(appArgc, argv);
    SaveOutput(SeriesReportPdf(head, eggs), target);
    return 0;
}

int dispatch(int argc, char **argv, int first)
{
    const QString command = argument(argv, first);
    const int rest = argc - first - 1;
    if (command == QStringLiteral("--help") || command == QStringLiteral("-h")) {
        writeOut(usageText());
        return 0;
    }
    if (command == QStringLiteral("--version")) {
        writeOut(QStringLiteral("Haugh %1\n").arg(QStringLiteral(HAUGH_VERSION)));
        return 0;
    }
    if (command == QStringLiteral("--hu")) {
        if (rest != 2)
            throw WrongUsage{QStringLiteral("--hu braucht zwei Zahlen: GEWICHT HÖHE")};
        return runHu(argument(argv, first + 1), argument(argv, first + 2));
    }
    if (command == QStringLiteral("--batch"))
        return parseBatch(argc, argv, first + 1);
    if (command == QStringLiteral("--table"))
        return parseTable(argc, argv, first + 1);
    if (command.startsWith(QStringLiteral("--series-")))
        return runSeriesCommand(command, argc, argv, first + 1);
    throw WrongUsage{QStringLiteral("Unbekannte Angabe: %1").arg(command)};
}

// The options Qt documents for its applications, which the windows accept
// besides the start-up requests; written with one dash or two.
const QStringList kWindowFlags{"iconic", "maximized", "reverse", "widgetcount", "nograb", "dograb",
                               "sync",   "cmap",      "series"};
const QStringList kWindowOptionsWithValue{"platform", "platformpluginpath", "platformtheme", "plugin",
                                          "qwindowgeometry", "qwindowicon", "qwindowtitle", "session",
                                          "style", "stylesheet", "display", "geometry", "name", "title",
                                          "visual", "ncols", "im", "qmljsdebugger", "database"};

// The first argument that is not for the windows, or nothing.
QString firstArgumentNotForWindows(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const QString given = argument(argv, i);
        QString name = given.startsWith(QStringLiteral("--")) ? given.sliced(2)
                       : given.startsWith(u'-')              ? given.sliced(1)
                                                             : QString();
        if (kWindowFlags.contains(name))
            continue;
        const qsizetype equals = name.indexOf(u'=');
        if (equals > 0 && kWindowOptionsWithValue.contains(name.first(equals)))
            continue;
        if (kWindowOptionsWithValue.contains(name) && i + 1 < argc) {
            ++i;
            continue;
        }
        return given;
    }
    return {};
}

// Whether a display is named at all, or a platform chosen. One that is
// named but does not answer is met as the windows start (main.cpp).
bool displayNamed(int argc, char **argv)
{
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        if (!qEnvironmentVariableIsEmpty(name))
            return true;
    }
    for (int i = 1; i < argc; ++i) {
        const QString given = argument(argv, i);
        if (given == QStringLiteral("-platform") || given == QStringLiteral("--platform") ||
            given.startsWith(QStringLiteral("-platform=")) || given.startsWith(QStringLiteral("--platform=")))
            return true;
    }
    return false;
}

} // namespace

QString DatabaseArgument(const QStringList &arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &given = arguments[i];
        if ((given == QStringLiteral("--database") || given == QStringLiteral("-database")) && i + 1 < arguments.size())
            return arguments[i + 1];
        for (const QString &prefix : {QStringLiteral("--database="), QStringLiteral("-database=")}) {
            if (given.startsWith(prefix))
                return given.sliced(prefix.size());
        }
    }
    return SeriesStore::defaultPath();
}

QString NoDisplayText()
{
    return QStringLiteral("Die Fenster brauchen eine Anzeige (DISPLAY oder WAYLAND_DISPLAY); "
                          "was ohne Anzeige geht, zeigt Haugh --help.");
}

std::optional<int> RunCommandLine(int argc, char **argv)
{
    // The system's reasons for failures come in the user's language; the
    // numeric category stays "C", so that no C function writes a comma.
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_MESSAGES, "");

    // "--database FILE" may stand before a series command.
    int start = 1;
    if (argc > 2 && argument(argv, 1) == QStringLiteral("--database")) {
        g_database = argument(argv, 2);
        start = 3;
    } else if (argc > 1 && argument(argv, 1).startsWith(QStringLiteral("--database="))) {
        g_database = argument(argv, 1).sliced(11);
        start = 2;
    }
    int first = 0;
    for (int i = start; i < argc && first == 0; ++i) {
        if (kOwnOptions.contains(argument(argv, i)))
            first = i;
    }
    if (first == 0) {
        if (const QString wrong = firstArgumentNotForWindows(argc, argv); !wrong.isEmpty()) {
            tell(QStringLiteral("Unbekannte Angabe: %1\n\n").arg(wrong) + usageText());
            return 2;
        }
        if (!displayNamed(argc, argv)) {
            tell(NoDisplayText() + u'\n');
            return 1;
        }
        return std::nullopt;
    }
    // Standard error carries the program's own messages; Qt's notes about
    // its environment (a missing runtime directory and the like) stay out.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            tell(message + u'\n');
    });
    LoadDecimalChar(); // numbers are read and written as in the windows
    try {
        if (first != start)
            throw WrongUsage{QStringLiteral("Unbekannte Angabe: %1").arg(argument(argv, start))};
        if (start > 1 && !argument(argv, first).startsWith(QStringLiteral("--series-")))
            throw WrongUsage{QStringLiteral("--database gilt für die Messreihen")};
        return dispatch(argc, argv, first);
    } catch (const WrongUsage &usage) {
        tell(usage.problem + QStringLiteral("\n\n") + usageText());
        return 2;
    } catch (const EHaughError &failure) {
        return failed(failure.message());
    } catch (const std::exception &failure) {
        return failed(QString::fromLocal8Bit(failure.what()));
    }
}
