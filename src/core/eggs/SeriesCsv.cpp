#include "eggs/SeriesCsv.h"

#include "HaughError.h"
#include "batch/EggLines.h"
#include "batch/FileBlocks.h"
#include "eggs/HistoryRows.h"
#include "eggs/Measurement.h"
#include "numbers/DecimalText.h"

#include <algorithm>
#include <climits>

namespace {

// More would take gigabytes before the store saw them; a series of eggs
// measured by hand is far smaller.
constexpr qsizetype kMostEggs = 1000000;

int columnOf(const QStringList &header, const QStringList &names)
{
    for (qsizetype i = 0; i < header.size(); ++i) {
        if (names.contains(header[i].simplified().toLower()))
            return int(i);
    }
    return -1;
}

// Why a file is not imported; named with the file where it has a name.
struct ImportFault {
    QString problem;
};

// A file of eggs read into records, stopping at its first fault.
class EggImport {
public:
    explicit EggImport(TextEncoding encoding) : m_lines(options(encoding)) {}

    void read(QByteArrayView bytes)
    {
        faultsOf([&] { m_lines.read(bytes, m_ignored); });
        m_ignored.resize(0);
    }

    QList<EggRecord> finish()
    {
        faultsOf([&] { m_lines.finish(m_ignored); });
        if (m_eggs.isEmpty())
            throw ImportFault{QStringLiteral("keine Eier in der Datei")};
        return std::move(m_eggs);
    }

private:
    EggFileOptions options(TextEncoding encoding)
    {
        EggFileOptions options;
        options.encoding = encoding;
        options.rows = [this](qint64 line, const QStringList &fields, int weight, int height,
                              const QStringList &header) { take(line, fields, weight, height, header); };
        return options;
    }

    template <typename Reading>
    void faultsOf(Reading reading)
    {
        try {
            reading();
        } catch (const EggFileUnclear &unclear) {
            throw ImportFault{unclear.problem};
        } catch (const EHaughError &failure) { // text that is not in the file's encoding
            throw ImportFault{failure.message()};
        }
        if (m_lines.insideOverlongLine())
            throw ImportFault{QStringLiteral("Zeile %1: länger als 1 MiB").arg(m_lines.lineCount() + 1)};
        const QStringList broken = m_lines.takeBroken();
        if (!broken.isEmpty())
            throw ImportFault{broken.first()};
    }

    void take(qint64 line, const QStringList &fields, int weight, int height, const QStringList &header)
    {
        if (m_eggs.isEmpty()) { // the header is the same for every line
            static const QStringList kNr{"nr", "nr."};
            static const QStringList kIdent{"kennung", "ei-nr", "ei-nr.", "id", "nummer", "ident"};
            static const QStringList kRemark{"bemerkung", "bemerkungen", "remark", "notiz", "kommentar"};
            m_nr = columnOf(header, kNr);
            m_ident = columnOf(header, kIdent);
            m_remark = columnOf(header, kRemark);
        }
        if (m_eggs.size() == kMostEggs)
            throw ImportFault{QStringLiteral("Zeile %1: mehr als %2 Eier in der Datei").arg(line).arg(kMostEggs)};
        const auto at = [&fields](int column) {
            return column >= 0 && column < fields.size() ? fields[column] : QString();
        };
        const QString nr = at(m_nr).trimmed();
        bool whole = false;
        const qlonglong position = nr.toLongLong(&whole);
        const bool isPosition = whole && position >= 1 && position <= INT_MAX &&
                                std::all_of(nr.begin(), nr.end(), [](QChar c) { return c.isDigit(); });
        const bool nrIsIdent = m_ident < 0;
        if (!nr.isEmpty() && !isPosition && !nrIsIdent)
            throw ImportFault{QStringLiteral("Zeile %1: Nr ist keine ganze Zahl ab 1: %2").arg(line).arg(nr)};
        m_eggs.append(EggRecord{0, isPosition ? int(position) : 0, nrIsIdent ? at(m_nr) : at(m_ident), at(weight),
                                at(height), at(m_remark), {}});
    }

    EggLines m_lines;
    QByteArray m_ignored;
    QList<EggRecord> m_eggs;
    int m_nr = -1;
    int m_ident = -1;
    int m_remark = -1;
};

} // namespace

QString CsvField(const QString &text)
{
    const bool plain = !text.contains(u';') && !text.contains(u'"') && !text.contains(u'\n') &&
                       !text.contains(u'\r') && !text.contains(u'\t') && !text.startsWith(u' ') &&
                       !text.endsWith(u' ');
    if (plain)
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString CsvLine(const QStringList &fields)
{
    QString line;
    for (const QString &field : fields)
        line += CsvField(field) + u';';
    line.back() = u'\n';
    return line;
}

QByteArray ExportCsv(const QList<EvaluatedEgg> &eggs)
{
    const QChar decimal = DecimalChar().isEmpty() ? u'.' : DecimalChar().front();
    QString csv = u'\uFEFF' + CsvLine({QStringLiteral("Nr"), QStringLiteral("Kennung"), QStringLiteral("Gewicht (g)"),
                                       QStringLiteral("Eiklarhöhe (mm)"), QStringLiteral("HU"),
                                       QStringLiteral("Klasse"), QStringLiteral("Bemerkung")});
    for (const EvaluatedEgg &row : eggs) {
        csv += CsvLine({QString::number(row.egg.position), row.egg.ident, PlainMeasurement(row.egg.weight, decimal),
                        PlainMeasurement(row.egg.height, decimal), row.hu, row.grade, row.egg.remark});
    }
    return csv.toUtf8();
}

QList<EggRecord> ImportCsv(QByteArrayView file, TextEncoding encoding)
{
    try {
        EggImport import(encoding);
        import.read(file);
        return import.finish();
    } catch (const ImportFault &fault) {
        throw EHaughError(fault.problem);
    }
}

QList<EggRecord> ImportFile(const QString &path, TextEncoding encoding)
{
    try {
        EggImport import(encoding);
        ReadBlocks(path, [&import](QByteArrayView block, bool) { import.read(block); });
        return import.finish();
    } catch (const ImportFault &fault) {
        const QString name = path == QStringLiteral("-") ? StandardInputName() : path;
        throw EHaughError(QStringLiteral("%1 wurde nicht eingelesen: %2").arg(name, fault.problem));
    }
}

QByteArray HistoryCsv(const QList<HistoryEntry> &entries)
{
    QString csv = u'\uFEFF' + CsvLine({QStringLiteral("Zeit"), QStringLiteral("Benutzer"), QStringLiteral("Aktion"),
                                       QStringLiteral("Nr"), QStringLiteral("Kennung"), QStringLiteral("Feld"),
                                       QStringLiteral("Vorher"), QStringLiteral("Nachher")});
    for (const HistoryRow &row : HistoryRows(entries)) {
        // With its offset, so that the hour a clock goes back is not ambiguous.
        const QString time = row.time.toOffsetFromUtc(row.time.offsetFromUtc()).toString(Qt::ISODate);
        csv += CsvLine({time, row.user, row.action, row.nr, row.ident, row.field, row.before, row.after});
    }
    return csv.toUtf8();
}
