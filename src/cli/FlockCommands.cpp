// The flock commands: the list of flocks, a flock's table or report against
// a target curve, and importing a curve.

#include "LabSettings.h"
#include "Command.h"

#include "FlockReport.h"
#include "HaughError.h"
#include "OffscreenApplication.h"
#include "SeriesStore.h"
#include "batch/FileBlocks.h"
#include "eggs/Measurement.h"
#include "eggs/SeriesCsv.h"
#include "numbers/DecimalText.h"
#include "output/Output.h"

#include <QFile>

namespace {

// The named database or the default path, whose folder is not made, unlike in the curve import,
// which writes.
QString database(const Arguments &given)
{
    return given.value("--database").value_or(SeriesStore::defaultPath());
}

void noOperands(const Arguments &given)
{
    if (!given.operands().isEmpty())
        throw WrongUsage{QStringLiteral("Unbekannte Angabe: %1").arg(given.operands().first())};
}

// An alarm limit in HU: a number, 0 or more.
Extended limitGiven(const Arguments &given, const char *option, Extended otherwise)
{
    // An absent option keeps the caller's default, here the AlarmLimits default for that limit.
    const std::optional<QString> text = given.value(option);
    if (!text)
        return otherwise;
    // The text is read with ReadAge; whatever it refuses becomes a wrong usage with an example.
    const std::optional<Extended> value = ReadAge(*text);
    if (!value)
        throw WrongUsage{QStringLiteral("%1 braucht eine Zahl von HU (z. B. %1 5), nicht „%2“")
                             .arg(QLatin1String(option), *text)};
    return *value;
}

// CSV with one header line and one line per flock, ages written with the first character of
// DecimalChar().
int runFlocks(const Arguments &given)
{
    noOperands(given);
    const SeriesStore store(database(given), SeriesStore::Missing::Refuse, SeriesStore::Check::First,
                            SeriesStore::Access::Read);
    QString text = CsvLine({QStringLiteral("Herde/Stall"), QStringLiteral("Proben"),
                            QStringLiteral("Erstes Alter (Wochen)"), QStringLiteral("Letztes Alter (Wochen)"),
                            QStringLiteral("Letztes Datum")});
    for (const FlockSummary &flock : store.listFlocks())
        text += CsvLine({flock.flock, QString::number(flock.samples), PlainMeasurement(flock.firstAge, DecimalChar().at(0)),
                         PlainMeasurement(flock.latestAge, DecimalChar().at(0)), flock.latestDate.toString(Qt::ISODate)});
    WriteOut(text);
    return 0;
}

int runCurveImport(const Arguments &given)
{
    if (given.operands().size() != 1)
        throw WrongUsage{QStringLiteral("--sollkurve-import liest eine Datei")};
    const std::optional<QString> name = given.value("--name");
    if (!name || name->trimmed().isEmpty())
        throw WrongUsage{QStringLiteral("--sollkurve-import braucht --name NAME")};
    const QString path = given.operands().first();
    QByteArray bytes;
    // The limit is checked after each block, so reading stops once more than 1 << 20 = 1048576
    // bytes have been gathered instead of after the whole file.
    ReadBlocks(path, [&bytes, &path](QByteArrayView block, bool) {
        bytes.append(block);
        if (bytes.size() > (1 << 20)) // a curve has some dozen points
            throw EHaughError(QStringLiteral("%1: länger als 1 MiB, keine Sollkurve").arg(path));
    });
    TargetCurve curve;
    try {
        curve = ReadCurveCsv(bytes, name->trimmed());
    } catch (const EHaughError &failure) {
        // The reader's message is prefixed with the file name, or with standard input's name when
        // the path is "-".
        throw EHaughError(QStringLiteral("%1: %2").arg(path == QStringLiteral("-") ? StandardInputName() : path,
                                                       failure.message()));
    }
    // This store is opened for writing, and the default's folder is made, because the curve is
    // saved into it.
    SeriesStore store(given.value("--database").value_or(SeriesStore::defaultPathWithFolder()));
    try {
        // Without --ersetzen, a curve of the same name already in the store raises EStoreConflict,
        // which is turned into a message pointing to --ersetzen.
        store.saveCurve(curve, given.has("--ersetzen"));
    } catch (const EStoreConflict &) {
        throw EHaughError(QStringLiteral("Eine Sollkurve „%1“ gibt es in %2 schon; --ersetzen ersetzt sie")
                              .arg(curve.name, store.where()));
    }
    return 0;
}

int runFlock(const Arguments &given, char *program)
{
    // Exactly one flock: none and several give different messages.
    if (given.operands().size() != 1)
        throw WrongUsage{given.operands().isEmpty() ? QStringLiteral("Welche Herde? --herde NAME")
                                                    : QStringLiteral("Eine Herde, nicht %1").arg(given.operands().size())};
    const std::optional<QString> csv = given.value("--csv");
    const std::optional<QString> pdf = given.value("--pdf");
    // Exactly one output: both or neither is a wrong usage.
    if (csv.has_value() == pdf.has_value())
        throw WrongUsage{QStringLiteral("--herde braucht --csv DATEI oder --pdf DATEI")};
    AlarmLimits limits;
    limits.belowTarget = limitGiven(given, "--alarm-soll", limits.belowTarget);
    limits.fall = limitGiven(given, "--alarm-abfall", limits.fall);

    const SeriesStore store(database(given), SeriesStore::Missing::Refuse, SeriesStore::Check::First,
                            SeriesStore::Access::Read);
    const QString flock = given.operands().first();
    const QList<FlockSample> samples = store.flockSamples(flock);
    // A flock without samples is treated as unknown and the run fails with exit code 1 before any
    // output is written.
    if (samples.isEmpty())
        throw EHaughError(QStringLiteral("Keine Herde „%1“ in %2").arg(flock, store.where()));
    // --sollkurve takes the place of the curve stored for the flock; an empty name means the flock
    // is evaluated without a curve.
    const QString curveName = given.value("--sollkurve").value_or(store.curveOfFlock(flock));
    std::optional<TargetCurve> curve;
    // A named curve that is missing fails rather than quietly evaluating without a curve.
    if (!curveName.isEmpty()) {
        curve = store.curve(curveName);
        if (!curve)
            throw EHaughError(QStringLiteral("Keine Sollkurve „%1“ in %2").arg(curveName, store.where()));
    }
    const QList<FlockRow> rows = EvaluateFlock(samples, curve ? &*curve : nullptr, limits);
    if (csv) {
        SaveOutput(FlockCsv(rows, curve.has_value(), DecimalChar()), *csv);
        return 0;
    }
    // Built only for the PDF and kept until the function returns, since the report needs fonts;
    // the CSV path returns before it.
    const OffscreenApplication application(program); // the report's fonts
    // The report's flock name comes from the last row's sample, trimmed.
    const FlockReportContent content{rows.last().sample.flock.trimmed(), curve ? curve->name : QString(), limits, rows,
                                     FlockChartOf(rows, curve ? &*curve : nullptr), LoadLabHead(&store)};
    SaveOutput(FlockReportPdf(content), *pdf);
    return 0;
}

} // namespace

int RunFlock(const QString &command, const Arguments &given, char *program)
{
    if (command == QStringLiteral("--herden"))
        return runFlocks(given);
    if (command == QStringLiteral("--sollkurve-import"))
        return runCurveImport(given);
    // Every other command routed to this function is served as a single flock (--herde).
    return runFlock(given, program);
}
