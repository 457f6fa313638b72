// The series commands: the list, an import, the export (or the history) as
// CSV, the report as PDF, and the comparison of several series as PDF or as
// a table of their statistics, on the series database.

#include "Command.h"
#include "LabSettings.h"

#include "HaughError.h"
#include "OffscreenApplication.h"
#include "SeriesComparison.h"
#include "SeriesReport.h"
#include "SeriesStore.h"
#include "batch/FileBlocks.h"
#include "eggs/SeriesCsv.h"
#include "numbers/DecimalText.h"
#include "output/Output.h"

#include <QFileInfo>

namespace {

QString listText(const SeriesStore &store)
{
    QString text = CsvLine({QStringLiteral("ID"), QStringLiteral("Bezeichnung"), QStringLiteral("Datum"),
                            QStringLiteral("Anzahl"), QStringLiteral("Mittelwert")});
    for (const SeriesSummary &series : store.listSeries())
        text += CsvLine({QString::number(series.id), series.name, series.date.toString(Qt::ISODate),
                         QString::number(series.count),
                         series.mean ? FormatTwoDecimals(*series.mean, DecimalChar()) : QString()});
    return text;
}

// The file is read whole before the database is opened: a file refused
// leaves no database behind.
int runImport(const Arguments &given)
{
    if (given.operands().size() != 1)
        throw WrongUsage{QStringLiteral("--series-import liest eine Datei")};
    const QString path = given.operands().first();
    const ImportedSeries imported = ImportFile(path, EncodingArgument(given));
    SeriesHead head =
        imported.headOr(path == QStringLiteral("-") ? StandardInputName() : QFileInfo(path).completeBaseName());
    if (const std::optional<QString> name = given.value("--name"))
        head.name = *name;
    const std::optional<QString> database = given.value("--database");
    const qint64 series =
        SeriesStore(database ? *database : SeriesStore::defaultPathWithFolder()).importSeries(head, imported.eggs);
    // A script that sees only the failure must not import a second time.
    try {
        WriteOut(QStringLiteral("%1\n").arg(series));
    } catch (const EHaughError &failure) {
        throw EHaughError(
            QStringLiteral("Messreihe %1 gespeichert; Ausgabe fehlgeschlagen: %2").arg(series).arg(failure.message()));
    }
    return 0;
}

// The series the operand names ("#17" is an ID) or --id gives.
struct SeriesAsked {
    std::optional<qint64> id;
    QString name;
};

SeriesAsked idAsked(const QString &id)
{
    bool read = false;
    const qint64 number = id.toLongLong(&read);
    if (!read || number < 1)
        throw WrongUsage{QStringLiteral("--id braucht die ID einer Messreihe, eine Zahl ab 1 (z. B. --id 17)")};
    return {number, {}};
}

SeriesAsked operandAsked(const QString &named)
{
    const bool hashed = named.size() > 1 && named.startsWith(u'#') &&
                        std::all_of(named.begin() + 1, named.end(), [](QChar c) { return c.isDigit(); });
    return hashed ? idAsked(named.sliced(1)) : SeriesAsked{std::nullopt, named};
}

SeriesAsked seriesAsked(const Arguments &given)
{
    const std::optional<QString> id = given.value("--id");
    if (id && !given.operands().isEmpty())
        throw WrongUsage{QStringLiteral("Eine Messreihe: ihre Bezeichnung oder --id, nicht beides")};
    if (!id && given.operands().size() != 1)
        throw WrongUsage{given.operands().isEmpty()
                             ? QStringLiteral("Welche Messreihe? Ihre Bezeichnung, '#ID' oder --id ID fehlt")
                             : QStringLiteral("Eine Messreihe, nicht %1").arg(given.operands().size())};
    return id ? idAsked(*id) : operandAsked(given.operands().first());
}

// A name two series share names neither: the wrong one would be exported
// without a word.
qint64 seriesFound(const SeriesStore &store, const SeriesAsked &asked)
{
    if (asked.id) {
        if (!store.hasSeries(*asked.id))
            throw EHaughError(QStringLiteral("Keine Messreihe mit der ID %1 in %2").arg(*asked.id).arg(store.where()));
        return *asked.id;
    }
    const QList<qint64> named = store.seriesNamed(asked.name);
    if (named.isEmpty())
        throw EHaughError(QStringLiteral("Keine Messreihe „%1“ in %2").arg(asked.name, store.where()));
    if (named.size() > 1) {
        QStringList ids;
        for (const qint64 id : named)
            ids << QString::number(id);
        throw EHaughError(QStringLiteral("Messreihe „%1“ in %2 ist mehrdeutig: %3; eine davon mit '#ID' oder --id ID "
                                         "nennen")
                              .arg(asked.name, store.where(), ids.join(QStringLiteral(", "))));
    }
    return named.first();
}

// Each series named once, in the order first named; the pages and the
// table put them in order of date.
int runCompare(const Arguments &given, const QString &database, char *program)
{
    QList<SeriesAsked> asked;
    if (const std::optional<QString> id = given.value("--id"))
        asked << idAsked(*id);
    for (const QString &operand : given.operands())
        asked << operandAsked(operand);
    if (asked.isEmpty())
        throw WrongUsage{QStringLiteral("Welche Messreihen? Ihre Bezeichnungen oder '#ID' fehlen")};
    const std::optional<QString> csv = given.value("--csv");
    const std::optional<QString> pdf = given.value("--pdf");
    if (csv.has_value() == pdf.has_value())
        throw WrongUsage{QStringLiteral("--series-compare braucht --pdf DATEI oder --csv DATEI")};

    const SeriesStore store(database, SeriesStore::Missing::Refuse, SeriesStore::Check::First,
                            SeriesStore::Access::Read);
    QList<qint64> found;
    for (const SeriesAsked &one : asked) {
        const qint64 series = seriesFound(store, one);
        if (!found.contains(series))
            found << series;
    }
    QList<ComparedSeries> compared;
    for (const qint64 series : found) {
        const SeriesHead head = store.head(series);
        compared << ComparedSeries{head, EvaluateEggs(store.eggs(series), head.limits())};
    }
    if (csv) {
        SaveOutput(ComparisonStatisticsCsv(compared), *csv);
        return 0;
    }
    const OffscreenApplication application(program); // the pages' fonts
    SaveOutput(SeriesComparisonPdf(compared, LoadLabHead(&store)), *pdf);
    return 0;
}

} // namespace

int RunSeries(const QString &command, const Arguments &given, char *program)
{
    if (command == QStringLiteral("--series-import"))
        return runImport(given);
    // The commands that only read refuse a database that is not there: a
    // mistyped name must not make an empty one that answers nothing. Nor do
    // they change the file, or make anything beside it.
    const QString database = given.value("--database").value_or(SeriesStore::defaultPath());
    if (command == QStringLiteral("--series-list") || command == QStringLiteral("--series-upgrade")) {
        if (!given.operands().isEmpty())
            throw WrongUsage{QStringLiteral("Unbekannte Angabe: %1").arg(given.operands().first())};
    }
    if (command == QStringLiteral("--series-upgrade")) {
        const SeriesStore store(database, SeriesStore::Missing::Refuse);
        if (store.isReadOnly())
            throw EHaughError(QStringLiteral("%1 kann nicht aktualisiert werden: %2")
                                  .arg(store.where(), store.readOnlyReason()));
        WriteOut(store.backup().isEmpty()
                     ? QStringLiteral("%1 ist auf dem neuesten Stand\n").arg(store.where())
                     : QStringLiteral("%1 aktualisiert; die Sicherung davor: %2\n").arg(store.where(), store.backup()));
        return 0;
    }
    if (command == QStringLiteral("--series-compare"))
        return runCompare(given, database, program);
    if (command == QStringLiteral("--series-list")) {
        WriteOut(listText(
            SeriesStore(database, SeriesStore::Missing::Refuse, SeriesStore::Check::First, SeriesStore::Access::Read)));
        return 0;
    }

    const bool report = command == QStringLiteral("--series-report");
    const char *output = report ? "--pdf" : "--csv";
    const std::optional<QString> target = given.value(output);
    const SeriesAsked asked = seriesAsked(given);
    if (!target)
        throw WrongUsage{QStringLiteral("%1 braucht %2 DATEI").arg(command, QLatin1String(output))};

    const SeriesStore store(database, SeriesStore::Missing::Refuse, SeriesStore::Check::First,
                            SeriesStore::Access::Read);
    // A deleted series' history stays, and is reached by its id.
    if (given.has("--verlauf") && asked.id && !store.hasSeries(*asked.id)) {
        if (const QList<HistoryEntry> history = store.history(*asked.id); !history.isEmpty()) {
            SaveOutput(HistoryCsv(history), *target);
            return 0;
        }
    }
    const qint64 series = seriesFound(store, asked);
    if (given.has("--verlauf")) {
        SaveOutput(HistoryCsv(store.history(series)), *target);
        return 0;
    }
    const SeriesHead head = store.head(series);
    const QList<EvaluatedEgg> eggs = EvaluateEggs(store.eggs(series), head.limits());
    if (!report) {
        SaveOutput(ExportCsv(head, eggs), *target);
        return 0;
    }
    const OffscreenApplication application(program); // the report's fonts
    SaveOutput(SeriesReportPdf(head, eggs, ChangesAfterRecording(store.history(series)), LoadLabHead(&store)),
               *target);
    return 0;
}
