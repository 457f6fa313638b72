/*
 * Writes a series or its history as semicolon-separated UTF-8 text with a byte order mark, and
 * reads such a file back into a head and egg records. The import feeds the bytes, whole or block
 * by block, to EggLines, whose row callback hands each row to EggImport::take. take finds columns
 * by header name, checks the cells and collects the head from the first rows that fill it; finish
 * then checks the grade limits. Faults found on the way are thrown as ImportFault, stop the import
 * at once and leave as EHaughError.
 */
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

// The export's columns: the egg's, then the head's in the order of headFields.
const QStringList kEggColumns{"Nr", "Kennung", "Gewicht (g)", "Eiklarhöhe (mm)", "HU", "Klasse", "Bemerkung"};
// These index into kHeadColumns, headFields, m_head and m_headColumn, with HeadColumns as their
// count; the enumerators must keep the order of those lists.
enum HeadColumn { Name, Date, Flock, Age, Examiner, Remark, LimitAA, LimitA, Sample, Balance, Gauge, HeadColumns };
const QStringList kHeadColumns{"Messreihe",     "Datum der Messreihe",     "Herde/Stall", "Alter der Herde (Wochen)",
                               "Prüfer",        "Bemerkung der Messreihe", "Grenze AA",   "Grenze A",
                               "Probe/Auftrag", "Waage",                   "Höhenmessgerät"};
// Last, the identities that a copy knows the series and its eggs by: the
// egg's on every row, the series' on the first.
const QString kEggUid = QStringLiteral("UUID");
const QString kSeriesUid = QStringLiteral("UUID der Messreihe");

QStringList headFields(const SeriesHead &head)
{
    return {head.name,     head.date.toString(Qt::ISODate), head.flock,   head.ageWeeks,
            head.examiner, head.remark,                     head.limitAA, head.limitA,
            head.sample,   head.balance,                    head.gauge};
}

// ISO 8601 as exported, or as a German spreadsheet saves a date it
// recognised; null when it is neither.
QDate dateOf(const QString &text)
{
    // The second pattern allows one- or two-digit day and month; anything else gives a null date,
    // which take refuses.
    const QString date = text.trimmed();
    const QDate iso = QDate::fromString(date, Qt::ISODate);
    return iso.isValid() ? iso : QDate::fromString(date, QStringLiteral("d.M.yyyy"));
}

// Each header cell is whitespace-collapsed and lowered, so names must be passed in lower case; the
// first match wins, and -1 means none.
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
    // The row callback captures this, so the object must stay where it was built while m_lines
    // reads; both callers keep it local.
    explicit EggImport(TextEncoding encoding) : m_lines(options(encoding)) {}

    // Takes blocks in file order, any number of times before finish; m_ignored is emptied after
    // each block.
    void read(QByteArrayView bytes)
    {
        faultsOf([&] { m_lines.read(bytes, m_ignored); });
        m_ignored.resize(0);
    }

    // Call once, after the last read: m_lines is finished first, so a final row still reaches take
    // before the egg count is checked.
    ImportedSeries finish()
    {
        faultsOf([&] { m_lines.finish(m_ignored); });
        if (m_eggs.isEmpty())
            throw ImportFault{QStringLiteral("keine Eier in der Datei")};
        SeriesHead head{m_head[Name],    m_date,           m_head[Flock],  m_head[Age],
                        m_head[Examiner], m_head[Remark], m_head[Sample], m_head[Balance],
                        m_head[Gauge],   m_head[LimitAA], m_head[LimitA], m_seriesUid};
        // When either limit is given, both must pass limitsValid together, so a limit left empty
        // is checked as it stands.
        if (head.limitAA.isEmpty() && head.limitA.isEmpty()) {
            const SeriesHead defaults;
            head.limitAA = defaults.limitAA;
            head.limitA = defaults.limitA;
        } else if (!head.limitsValid()) {
            // Other limits would grade the eggs unlike the file's own Klasse.
            throw ImportFault{QStringLiteral("Grenze AA „%1“ und Grenze A „%2“ sind keine Klassengrenzen "
                                             "(AA über A, beide zwischen 0 und 200)")
                                  .arg(head.limitAA, head.limitA)};
        }
        return ImportedSeries{head, std::move(m_eggs)};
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
        // This runs after each read or finish, so a fault stops at the block that met it;
        // lineCount counts the lines done, so the overlong line is named as the next.
        if (m_lines.insideOverlongLine())
            throw ImportFault{QStringLiteral("Zeile %1: länger als 1 MiB").arg(m_lines.lineCount() + 1)};
        const QStringList broken = m_lines.takeBroken();
        if (!broken.isEmpty())
            throw ImportFault{broken.first()};
    }

    void take(qint64 line, const QStringList &fields, int weight, int height, const QStringList &header)
    {
        // Columns are found on the first egg only; every later row is read by those positions.
        if (m_eggs.isEmpty()) { // the header is the same for every line
            static const QStringList kNr{"nr", "nr."};
            static const QStringList kIdent{"kennung", "ei-nr", "ei-nr.", "id", "nummer", "ident"};
            static const QStringList kRemark{"bemerkung", "bemerkungen", "remark", "notiz", "kommentar"};
            m_nr = columnOf(header, kNr);
            m_ident = columnOf(header, kIdent);
            m_remark = columnOf(header, kRemark);
            for (int column = 0; column < HeadColumns; ++column)
                m_headColumn[column] = columnOf(header, {kHeadColumns[column].toLower()});
            m_eggUidColumn = columnOf(header, {kEggUid.toLower()});
            m_seriesUidColumn = columnOf(header, {kSeriesUid.toLower()});
        }
        if (m_eggs.size() == kMostEggs)
            throw ImportFault{QStringLiteral("Zeile %1: mehr als %2 Eier in der Datei").arg(line).arg(kMostEggs)};
        const auto at = [&fields](int column) {
            return column >= 0 && column < fields.size() ? fields[column] : QString();
        };
        const QString nr = at(m_nr).trimmed();
        bool whole = false;
        const qlonglong position = nr.toLongLong(&whole);
        // toLongLong takes a leading sign and fails on overflow, while the digit test does
        // neither: "+5" is whole but not digits, a 25-digit number is digits but not whole, and
        // neither is a position.
        const bool digits = whole && std::all_of(nr.begin(), nr.end(), [](QChar c) { return c.isDigit(); });
        // Without a Kennung column, the Nr cell doubles as the Kennung and is never refused, yet
        // it still gives the position when it is 1 to kHighestEggNumber.
        const bool nrIsIdent = m_ident < 0;
        // A number past the highest is a fault where it is the egg's Nr; as
        // the only number column it may be a lab's long egg number, kept as
        // the Kennung.
        if (digits && position > kHighestEggNumber && !nrIsIdent)
            throw ImportFault{
                QStringLiteral("Zeile %1: Nr %2 ist größer als %3").arg(line).arg(nr).arg(kHighestEggNumber)};
        const bool isPosition = digits && position >= 1 && position <= kHighestEggNumber;
        // With a Kennung column, "12" gives position 12, "" gives 0, and "0" or "abc" stop the
        // import; without one, "0" and "abc" give 0 and stay as the Kennung.
        if (!nr.isEmpty() && !isPosition && !nrIsIdent)
            throw ImportFault{QStringLiteral("Zeile %1: Nr ist keine ganze Zahl ab 1: %2").arg(line).arg(nr)};
        // A column this row lacks reads as empty through at; only the Nr and the UUIDs are
        // trimmed, and the other cells are kept as typed.
        const EggRecord egg{0,          isPosition ? int(position) : 0, nrIsIdent ? at(m_nr) : at(m_ident), at(weight),
                            at(height), at(m_remark), {}, at(m_eggUidColumn).trimmed()};
        refuseControlCharacters(line, {{QStringLiteral("Kennung"), egg.ident},
                                       {QStringLiteral("Gewicht"), egg.weight},
                                       {QStringLiteral("Eiklarhöhe"), egg.height},
                                       {QStringLiteral("Bemerkung"), egg.remark}});
        m_eggs.append(egg);
        // Each head field comes from the first row whose cell is non-empty, and later rows cannot
        // change it; the series UUID is taken the same way.
        for (int column = 0; column < HeadColumns; ++column) {
            if (m_head[column].isEmpty()) {
                m_head[column] = at(m_headColumn[column]);
                refuseControlCharacters(line, {{kHeadColumns[column], m_head[column]}});
            }
        }
        if (m_seriesUid.isEmpty())
            m_seriesUid = at(m_seriesUidColumn).trimmed();
        // The date is parsed once, on the first row that gives one; an unreadable date stops the
        // import there.
        if (!m_head[Date].isEmpty() && m_date.isNull()) {
            m_date = dateOf(m_head[Date]);
            if (m_date.isNull())
                throw ImportFault{QStringLiteral("Zeile %1: %2 ist kein Datum: %3")
                                      .arg(line)
                                      .arg(kHeadColumns[Date], m_head[Date])};
        }
    }

    // Texts the store would refuse are refused where they are read.
    static void refuseControlCharacters(qint64 line, const QList<std::pair<QString, QString>> &fields)
    {
        for (const auto &[field, text] : fields) {
            if (const std::optional<QChar> control = ControlCharacterIn(text))
                throw ImportFault{QStringLiteral("Zeile %1: %2").arg(line).arg(ControlCharacterProblem(field, *control))};
        }
    }

    EggLines m_lines;
    QByteArray m_ignored;
    QList<EggRecord> m_eggs;
    int m_nr = -1;
    int m_ident = -1;
    int m_remark = -1;
    int m_headColumn[HeadColumns] = {};
    QString m_head[HeadColumns];
    QDate m_date;
    int m_eggUidColumn = -1;
    int m_seriesUidColumn = -1;
    QString m_seriesUid;
};

} // namespace

QString CsvField(const QString &text)
{
    // A field is quoted when it holds ';', a quote, a line break or a tab, or starts or ends with
    // a space; a"b becomes "a""b", and empty text stays empty.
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
    // Each field is followed by ';', and the last one becomes the line end: {"a","b"} gives
    // "a;b\n".
    line.back() = u'\n';
    return line;
}

QByteArray ExportCsv(const SeriesHead &head, const QList<EvaluatedEgg> &eggs)
{
    // The first character of DecimalChar(), or '.' when that is empty.
    const QChar decimal = DecimalChar().isEmpty() ? u'.' : DecimalChar().front();
    QString csv = u'\uFEFF' + CsvLine(kEggColumns + kHeadColumns + QStringList{kEggUid, kSeriesUid});
    QStringList headRow = headFields(head);
    // headRow is blanked and seriesUid emptied after the first row, so the head and series UUID
    // appear there once; take reads them back from the first non-empty cells.
    QString seriesUid = head.uid;
    for (const EvaluatedEgg &row : eggs) {
        csv += CsvLine(QStringList{QString::number(row.egg.position), row.egg.ident,
                                   PlainMeasurement(row.egg.weight, decimal), PlainMeasurement(row.egg.height, decimal),
                                   row.hu, row.grade, row.egg.remark} +
                       headRow + QStringList{row.egg.uid, std::exchange(seriesUid, QString())});
        headRow.fill(QString()); // the head once, on the first egg's row
    }
    return csv.toUtf8();
}

// Fills only what the file left open: an empty name with the given one and a null date with today;
// every other field stays as read.
SeriesHead ImportedSeries::headOr(const QString &name) const
{
    SeriesHead stored = head;
    if (stored.name.isEmpty())
        stored.name = name;
    if (stored.date.isNull())
        stored.date = QDate::currentDate();
    return stored;
}

// The whole buffer is one block; the resulting error carries the problem alone, with no file name.
ImportedSeries ImportCsv(QByteArrayView file, TextEncoding encoding)
{
    try {
        EggImport import(encoding);
        import.read(file);
        return import.finish();
    } catch (const ImportFault &fault) {
        throw EHaughError(fault.problem);
    }
}

ImportedSeries ImportFile(const QString &path, TextEncoding encoding)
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
