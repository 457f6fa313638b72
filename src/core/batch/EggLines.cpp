#include "batch/EggLines.h"

#include "CalculatorRules.h"
#include "HaughError.h"
#include "eggs/Measurement.h"
#include "numbers/DecimalText.h"
#include "numbers/HuText.h"

#include <QStringDecoder>
#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#include <thread>

namespace {

constexpr QByteArrayView kByteOrderMark("\xEF\xBB\xBF");

// A field's text, a byte-order mark at its start included: only the file's
// first is one, and QString::fromUtf8 would drop it.
QString fieldText(QByteArrayView bytes)
{
    if (!bytes.startsWith(kByteOrderMark))
        return QString::fromUtf8(bytes);
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

using Fields = QVarLengthArray<QByteArrayView, 8>;

// A line without content: spaces, or empty fields of one separator alone
// (";;;", as a spreadsheet saves the rows it kept).
bool isBlank(QByteArrayView text)
{
    char separator = 0;
    for (const char c : text) {
        if (c == ' ')
            continue;
        if ((c == ';' || c == '\t' || c == ',') && (separator == 0 || separator == c)) {
            separator = c;
            continue;
        }
        return false;
    }
    return true;
}

// The line ends inside a record: its quoted fields may hold some.
qint64 lineEnds(QByteArrayView record)
{
    return std::count(record.begin(), record.end(), '\n');
}

} // namespace

// Quoted fields, read from the start of a record: a field whose first
// character other than spaces is '"' runs to the next single '"' ('""'
// stands for one) and may hold separators and line ends; a '"' anywhere else
// is an ordinary character, so that an inch mark in a remark joins no lines.
// Without a fixed separator, the record's first ";" or tab outside a quoted
// field is its separator; until it comes, a "," may begin a field too.
class EggLines::Scan {
public:
    enum Event { Plain, Separator, RecordEnd };

    explicit Scan(char separator = 0) : m_fixed(separator), m_separator(separator) {}

    void reset(char separator)
    {
        *this = Scan(separator);
    }

    Event step(char c)
    {
        m_fresh = false;
        if (m_quoted) {
            if (c == '"') {
                m_quoted = false;
                m_closing = true;
            }
            return Plain;
        }
        if (m_closing) {
            m_closing = false;
            if (c == '"') { // a doubled quote inside the field
                m_quoted = true;
                return Plain;
            }
        }
        if (c == '\n') {
            reset(m_fixed);
            return RecordEnd;
        }
        if (m_separator ? c == m_separator : (c == ';' || c == '\t')) {
            m_separator = c;
            m_fieldStart = true;
            return Separator;
        }
        if (c == '"' && m_fieldStart) {
            m_quoted = true;
            m_fieldStart = false;
        } else if (c == ',' && !m_separator) {
            m_fieldStart = true; // it may yet be a file separated by ","
        } else if (c != ' ') {
            m_fieldStart = false;
        }
        return Plain;
    }

    // The index of the "\n" that ends the record in `bytes`, or -1 when the
    // record goes on in the bytes that follow.
    qsizetype end(QByteArrayView bytes)
    {
        if (m_fresh) { // most records hold no quote at all
            const qsizetype newline = bytes.indexOf('\n');
            if (newline >= 0 && !bytes.first(newline).contains('"'))
                return newline;
        }
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            if (step(bytes[i]) == RecordEnd)
                return i;
        }
        return -1;
    }

    // The position of the first separator in the record, or -1.
    static qsizetype firstSeparator(QByteArrayView record, char separator = 0)
    {
        Scan scan(separator);
        for (qsizetype i = 0; i < record.size(); ++i) {
            if (scan.step(record[i]) == Separator)
                return i;
        }
        return -1;
    }

private:
    char m_fixed;
    char m_separator;
    bool m_fresh = true;      // nothing read since the record began
    bool m_quoted = false;    // inside a quoted field
    bool m_closing = false;   // a '"' closed it, unless another follows
    bool m_fieldStart = true; // only spaces since the field began
};

namespace {

qsizetype firstSeparator(QByteArrayView line)
{
    return EggLines::Scan::firstSeparator(line);
}

bool containsOutsideQuotes(QByteArrayView line, char wanted)
{
    return EggLines::Scan::firstSeparator(line, wanted) >= 0;
}

// The record's fields at `separator` outside quoted fields.
void split(QByteArrayView line, char separator, Fields &fields)
{
    fields.clear();
    qsizetype start = 0;
    if (!line.contains('"')) {
        for (;;) {
            const void *found = std::memchr(line.data() + start, separator, size_t(line.size() - start));
            if (!found) {
                fields.append(line.sliced(start));
                return;
            }
            const qsizetype at = static_cast<const char *>(found) - line.data();
            fields.append(line.sliced(start, at - start));
            start = at + 1;
        }
    }
    EggLines::Scan scan(separator);
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (scan.step(line[i]) == EggLines::Scan::Separator) {
            fields.append(line.sliced(start, i - start));
            start = i + 1;
        }
    }
    fields.append(line.sliced(start));
}

// A field without spaces around it, or, when quoted, exactly what stands
// between its quotes.
QByteArrayView unquoted(QByteArrayView field, QByteArray &storage)
{
    qsizetype start = 0;
    while (start < field.size() && field[start] == ' ')
        ++start;
    if (start == field.size() || field[start] != '"')
        return TrimmedField(field);
    const QByteArrayView inside = field.sliced(start + 1);
    QByteArrayView upToEnd = inside;
    while (upToEnd.endsWith(' ') || upToEnd.endsWith('\t'))
        upToEnd.chop(1);
    if (upToEnd.endsWith('"') && !upToEnd.chopped(1).contains('"'))
        return upToEnd.chopped(1);
    storage.resize(0);
    for (qsizetype i = 0; i < inside.size(); ++i) {
        if (inside[i] != '"') {
            storage.append(inside[i]);
        } else if (i + 1 < inside.size() && inside[i + 1] == '"') {
            storage.append('"');
            ++i;
        } else { // what follows the closing quote is kept too
            storage.append(TrimmedField(inside.sliced(i + 1)));
            break;
        }
    }
    return storage;
}

bool isNumber(QByteArrayView field)
{
    QByteArray storage;
    QByteArrayView digits;
    char decimal = 0;
    return ReadMeasurementText(unquoted(field, storage), digits, decimal);
}

// A header name as compared: without quotes, units in brackets and case.
QString headerName(QByteArrayView field)
{
    QByteArray storage;
    QString name = QString::fromUtf8(unquoted(field, storage));
    for (const auto &[open, close] : {std::pair{u'(', u')'}, std::pair{u'[', u']'}}) {
        qsizetype from;
        while ((from = name.indexOf(open)) >= 0) {
            const qsizetype to = name.indexOf(close, from);
            name.remove(from, to < 0 ? name.size() - from : to - from + 1);
        }
    }
    return name.simplified().toLower();
}

// The fields up to the last one that is not empty: a line may end in its
// separator.
qsizetype fieldsWithContent(const Fields &fields)
{
    qsizetype count = fields.size();
    while (count > 0 && TrimmedField(fields[count - 1]).isEmpty())
        --count;
    return count;
}

const QStringList kWeightNames{"gewicht", "eigewicht", "masse", "eimasse", "weight", "egg weight"};
const QStringList kHeightNames{"eiklarhöhe", "eiklarhoehe", "höhe", "hoehe", "height", "albumen height",
                               "albumenhöhe", "eiklar"};

QString columnsSeen(const Fields &fields)
{
    QStringList seen;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        QByteArray storage;
        seen << QStringLiteral("%1 „%2“").arg(i + 1).arg(QString::fromUtf8(unquoted(fields[i], storage)));
    }
    return QStringLiteral("Spalten gesehen: %1").arg(seen.join(QStringLiteral(", ")));
}

const QString kChooseColumns = QStringLiteral("Mit --spalten GEWICHT,HÖHE angeben (Nummer ab 1 oder Kopfzeilentext).");
const QString kChooseSeparator = QStringLiteral("Mit --trenner \";\", --trenner tab oder --trenner \",\" angeben.");

// A column named by --spalten: its number from 1, or its header text.
int namedColumn(const QString &named, const Fields &header, bool hasHeader)
{
    bool isIndex = false;
    const int index = named.toInt(&isIndex);
    if (isIndex) {
        if (index < 1)
            throw EggFileUnclear{QStringLiteral("Spalte %1 gibt es nicht; Spalten zählen ab 1.").arg(named), {}};
        return index - 1;
    }
    if (!hasHeader)
        throw EggFileUnclear{QStringLiteral("Spalte „%1“: die Datei hat keine Kopfzeile.").arg(named), kChooseColumns};
    int found = -1;
    for (qsizetype i = 0; i < header.size(); ++i) {
        if (headerName(header[i]) == named.simplified().toLower()) {
            if (found >= 0)
                throw EggFileUnclear{QStringLiteral("Spalte „%1“ gibt es zweimal. ").arg(named) + columnsSeen(header), {}};
            found = int(i);
        }
    }
    if (found < 0)
        throw EggFileUnclear{QStringLiteral("Spalte „%1“ nicht gefunden. ").arg(named) + columnsSeen(header), {}};
    return found;
}

// The only header field with one of the names, or -1.
int columnNamed(const Fields &header, const QStringList &names)
{
    int found = -1;
    for (qsizetype i = 0; i < header.size(); ++i) {
        if (names.contains(headerName(header[i]))) {
            if (found >= 0)
                return -1;
            found = int(i);
        }
    }
    return found;
}

char localeDecimal()
{
    const QString &symbol = DecimalChar();
    return symbol.isEmpty() ? char(0) : char(symbol.front().toLatin1());
}

} // namespace

struct EggLines::Sink {
    QByteArray out;
    QStringList broken;
    qint64 brokenCount = 0;
    SampleStatistics statistics;
    MeasureStatistics weights; // of the valid eggs
    MeasureStatistics heights;
    WeightTerms *terms = nullptr; // this thread's, for a long file
};

struct EggLines::Reading {
    char fixedSeparator = 0; // 0: each line's first ";" or tab
    int weight = 0;
    int height = 1;
    bool grades = false;
    bool statistics = false;
    GradeLimits limits;
    char defaultDecimal = 0; // the separator of answers to numbers that show none
    std::function<void(qint64, const QStringList &, int, int, const QStringList &)> rows;
    QStringList header; // the header's fields without quotes

    char separatorOf(QByteArrayView content) const
    {
        if (fixedSeparator)
            return fixedSeparator;
        const qsizetype at = firstSeparator(content);
        return at < 0 ? ';' : content[at];
    }

    void broken(qint64 number, QByteArrayView line, char separator, const QString &problem, Sink &sink) const
    {
        QString message = QStringLiteral("Zeile %1: %2").arg(number).arg(problem);
        // The message is one field of the line it answers, and one line.
        for (const char c : {separator, '\n', '\r'})
            message.replace(QLatin1Char(c), u' ');
        ++sink.brokenCount;
        sink.broken << message;
        if (!statistics) {
            sink.out.append(line);
            sink.out.append(separator);
            sink.out.append(message.toUtf8());
            sink.out.append('\n');
        }
    }

    // Answers a line with content (not blank); `line` is what is written back.
    void answer(qint64 number, QByteArrayView line, QByteArrayView content, Sink &sink) const
    {
        const char separator = separatorOf(content);
        Fields fields;
        split(content, separator, fields);

        QByteArray storage[2];
        QByteArrayView digits[2];
        char decimals[2] = {0, 0};
        const int columns[2] = {weight, height};
        for (int k = 0; k < 2; ++k) {
            const QString name = k == 0 ? QStringLiteral("Gewicht") : QStringLiteral("Eiklarhöhe");
            const QByteArrayView field =
                columns[k] < fields.size() ? TrimmedField(unquoted(fields[columns[k]], storage[k])) : QByteArrayView();
            if (field.isEmpty())
                return broken(number, line, separator, name + QStringLiteral(" fehlt"), sink);
            if (!ReadMeasurementText(field, digits[k], decimals[k]))
                return broken(number, line, separator,
                              name + QStringLiteral(" ist keine Zahl: ") + QString::fromUtf8(field), sink);
        }

        if (rows) {
            QStringList texts;
            for (const QByteArrayView field : fields) {
                QByteArray unquotedStorage;
                texts << fieldText(unquoted(field, unquotedStorage));
            }
            rows(number, texts, weight, height, header);
            return;
        }

        Extended hu = 0;
        Extended w = 0;
        Extended h = 0;
        QByteArray failure;
        try {
            w = ReadDecimal(digits[0]);
            h = ReadDecimal(digits[1]);
            hu = sink.terms ? ResultHaughUnit(w, h, *sink.terms) : ResultHaughUnit(w, h);
        } catch (const EHaughError &error) {
            failure = ErrorBoxText(error.message()).toUtf8();
        }
        const bool shown = failure.isEmpty() && IsShownHaughUnit(hu);
        if (statistics) {
            if (shown) {
                sink.statistics.addValid(hu);
                sink.weights.add(w);
                sink.heights.add(h);
            } else
                sink.statistics.addInvalid();
            return;
        }

        sink.out.append(line);
        sink.out.append(separator);
        if (shown) {
            // A comma would split the answer of a comma-separated line.
            const char decimal = separator == ',' ? '.'
                                 : decimals[0]    ? decimals[0]
                                 : decimals[1]    ? decimals[1]
                                                  : defaultDecimal;
            AppendHuText(hu, decimal, sink.out);
        } else if (!failure.isEmpty()) {
            sink.out.append(failure);
        } else {
            sink.out.append("ungültig");
        }
        if (grades) {
            sink.out.append(separator);
            if (shown)
                sink.out.append(GradeText(GradeOf(hu, limits)).toLatin1());
        }
        sink.out.append('\n');
    }

    // Answers whole records, each ending in "\n", numbered by the line
    // each begins on, from `number`.
    void answerLines(QByteArrayView lines, qint64 number, Sink &sink) const
    {
        const bool quotes = lines.contains('"'); // else every line end ends a record
        while (!lines.isEmpty()) {
            const qsizetype end = quotes ? Scan(fixedSeparator).end(lines) : lines.indexOf('\n');
            QByteArrayView line = lines.first(end);
            lines = lines.sliced(end + 1);
            const qint64 next = number + 1 + (quotes ? lineEnds(line) : 0);
            if (line.endsWith('\r'))
                line.chop(1);
            if (line.size() > MaxLineBytes) {
                tooLong(number, sink);
            } else if (isBlank(line)) {
                if (!statistics)
                    sink.out.append(line).append('\n');
            } else {
                answer(number, line, line, sink);
            }
            number = next;
        }
    }

    void tooLong(qint64 number, Sink &sink) const
    {
        const QString message = QStringLiteral("Zeile %1: länger als 1 MiB").arg(number);
        ++sink.brokenCount;
        sink.broken << message;
        if (!statistics)
            sink.out.append(message.toUtf8()).append('\n');
    }
};

EggLines::EggLines(EggFileOptions options)
    : m_options(std::move(options)), m_decoder(m_options.encoding, bool(m_options.rows)),
      m_scan(std::make_unique<Scan>(m_options.separator)), m_statistics(m_options.limits)
{
}

EggLines::Sink EggLines::newSink(int thread)
{
    // Only a long file pays for the table of weight terms.
    constexpr qint64 kLongFile = 10000;
    if (!m_terms[thread] && m_number >= kLongFile)
        m_terms[thread] = std::make_unique<WeightTerms>();
    return Sink{{}, {}, 0, SampleStatistics(m_options.limits), {}, {}, m_terms[thread].get()};
}

EggLines::~EggLines() = default;

void EggLines::setTwoThreads(bool two)
{
    m_twoThreads = two;
}

QStringList EggLines::takeBroken()
{
    return std::exchange(m_broken, {});
}

void EggLines::answerSink(Sink &sink, QByteArray &out)
{
    out.append(sink.out);
    m_broken.append(sink.broken);
    m_brokenCount += sink.brokenCount;
    m_statistics.merge(sink.statistics);
    m_weights.merge(sink.weights);
    m_heights.merge(sink.heights);
}

char EggLines::separator() const noexcept
{
    return m_reading ? m_reading->fixedSeparator : m_options.separator;
}

void EggLines::read(QByteArrayView bytes, QByteArray &out)
{
    take(m_decoder.decode(bytes, m_decoded), out);
}

void EggLines::take(QByteArrayView bytes, QByteArray &out)
{
    while (!bytes.isEmpty()) {
        if (m_skipping) {
            // An over-long record ends at the next line end, quoted or not,
            // so that one stray quote costs no more than this record.
            const qsizetype end = bytes.indexOf('\n');
            if (end < 0)
                return; // still inside it: nothing kept
            m_skipping = false;
            m_skippedLines += lineEnds(bytes.first(end));
            bytes = bytes.sliced(end + 1);
            answerTooLong(std::exchange(m_skippedLines, 0), out);
            continue;
        }
        if (m_partial.isEmpty() && m_reading) {
            // Whole records, as many as there are.
            const qsizetype last = recordEnd(bytes, bytes.size());
            if (last >= 0) {
                answerSettled(bytes.first(last + 1), m_number + 1, out);
                bytes = bytes.sliced(last + 1);
                continue;
            }
        }
        // One record at a time: the end of one begun before, or the records
        // before the file has shown how to read it.
        const qsizetype end = m_scan->end(bytes);
        const qsizetype room = MaxLineBytes + 1 - m_partial.size(); // a CR may follow the limit
        if (end > room) { // too long, and over here
            const qint64 inner = lineEnds(std::exchange(m_partial, {})) + lineEnds(bytes.first(end));
            bytes = bytes.sliced(end + 1);
            answerTooLong(inner, out);
            continue;
        }
        if (end < 0 && bytes.size() > room) {
            m_skippedLines = lineEnds(std::exchange(m_partial, {})) + lineEnds(bytes.first(room));
            m_scan->reset(separator());
            m_skipping = true;
            bytes = bytes.sliced(room);
            continue; // answered at the next line end
        }
        if (end < 0) {
            m_partial.append(bytes);
            return;
        }
        m_partial.append(bytes.first(end));
        bytes = bytes.sliced(end + 1);
        const QByteArray line = std::exchange(m_partial, {});
        completeLine(line, out);
    }
}

qsizetype EggLines::recordEnd(QByteArrayView bytes, qsizetype from) const
{
    if (!bytes.contains('"')) // every line end ends a record
        return from < bytes.size() ? bytes.indexOf('\n', from) : bytes.lastIndexOf('\n');
    // Quotes may make a line end part of a field: records are found from the start.
    Scan scan(separator());
    qsizetype found = -1;
    for (qsizetype at = 0; at < bytes.size() && found < from;) {
        const qsizetype end = scan.end(bytes.sliced(at));
        if (end < 0)
            break;
        found = at + end;
        at = found + 1;
    }
    return found;
}

void EggLines::answerTooLong(qint64 innerLines, QByteArray &out)
{
    Sink sink = newSink(0);
    Reading reading;
    reading.statistics = m_options.statistics;
    reading.tooLong(++m_number, sink);
    m_number += innerLines;
    if (!m_reading) // kept in its place among the lines held back
        m_held.append(std::exchange(sink.out, {}));
    answerSink(sink, out);
}

void EggLines::answerSettled(QByteArrayView lines, qint64 firstNumber, QByteArray &out)
{
    const qint64 count = std::count(lines.begin(), lines.end(), '\n');
    m_number += count;
    Sink first = newSink(0);
    constexpr qsizetype kSplitFrom = 1 << 14;
    if (!m_twoThreads || m_options.rows || lines.size() < kSplitFrom) {
        first.out = std::move(out); // answered straight into it
        first.out.reserve(first.out.size() + lines.size() + count * 8);
        m_reading->answerLines(lines, firstNumber, first);
        out = std::exchange(first.out, {});
        answerSink(first, out);
        return;
    }
    // Two halves at a record's end, the second on another thread.
    const qsizetype middle = recordEnd(lines, lines.size() / 2) + 1;
    const QByteArrayView head = lines.first(middle);
    const QByteArrayView tail = lines.sliced(middle);
    const qint64 headCount = std::count(head.begin(), head.end(), '\n');
    // The second half's answers go to a buffer kept from block to block,
    // so that its memory is not fetched from the system again each time.
    Sink second = newSink(1);
    second.out = std::exchange(m_secondOut, {});
    second.out.resize(0);
    second.out.reserve(tail.size() + (count - headCount) * 8);
    first.out = std::move(out);
    first.out.reserve(first.out.size() + lines.size() + count * 8);
    std::jthread worker([&] { m_reading->answerLines(tail, firstNumber + headCount, second); });
    m_reading->answerLines(head, firstNumber, first);
    worker.join();
    out = std::exchange(first.out, {});
    answerSink(first, out);
    answerSink(second, out);
    m_secondOut = std::exchange(second.out, {});
}

void EggLines::completeLine(QByteArrayView line, QByteArray &out)
{
    const qint64 number = m_number + 1; // the line the record begins on
    const qint64 inner = lineEnds(line);
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.size() > MaxLineBytes)
        return answerTooLong(inner, out);
    m_number += 1 + inner;
    if (m_reading) {
        Sink sink = newSink(0);
        if (isBlank(line)) {
            if (!m_options.statistics)
                sink.out.append(line).append('\n');
        } else {
            m_reading->answer(number, line, line, sink);
        }
        answerSink(sink, out);
        return;
    }

    QByteArrayView content = line;
    if (number == 1 && content.startsWith(kByteOrderMark))
        content = content.sliced(kByteOrderMark.size());
    if (isBlank(content)) {
        m_held.append(line).append('\n');
        return;
    }
    if (number == 1) {
        // Line 1 is a header when its weight or height field is not a
        // number; an empty field decides nothing.
        const char separator = m_options.separator                  ? m_options.separator
                               : firstSeparator(content) >= 0       ? content[firstSeparator(content)]
                               : containsOutsideQuotes(content, ',') ? ','
                                                                     : ';';
        Fields fields;
        split(content, separator, fields);
        bool header = false;
        const auto decides = [](QByteArrayView field) { return !TrimmedField(field).isEmpty() && !isNumber(field); };
        bool weightIndex = false;
        bool heightIndex = false;
        const int w = m_options.weightColumn.toInt(&weightIndex) - 1;
        const int h = m_options.heightColumn.toInt(&heightIndex) - 1;
        if (!m_options.weightColumn.isEmpty() && !(weightIndex && heightIndex)) {
            header = true; // columns named by their header texts
        } else if (weightIndex && heightIndex) {
            header = (w >= 0 && w < fields.size() && decides(fields[w])) ||
                     (h >= 0 && h < fields.size() && decides(fields[h]));
        } else {
            header = std::any_of(fields.begin(), fields.end(), decides);
        }
        if (header) {
            m_header = line.toByteArray();
            return;
        }
    }
    settle(content, number);
    release(out);
    Sink sink = newSink(0);
    m_reading->answer(number, line, content, sink);
    answerSink(sink, out);
}

void EggLines::settle(QByteArrayView content, qint64 number)
{
    auto reading = std::make_unique<Reading>();
    reading->grades = m_options.grades;
    reading->limits = m_options.limits;
    reading->statistics = m_options.statistics;
    reading->fixedSeparator = m_options.separator;
    reading->defaultDecimal = localeDecimal();
    if (!reading->fixedSeparator && firstSeparator(content) < 0 && containsOutsideQuotes(content, ',')) {
        // "," separates only where the numbers use the decimal point.
        Fields fields;
        split(content, ',', fields);
        const bool clear = std::any_of(fields.begin(), fields.end(), [](QByteArrayView field) {
            const QByteArrayView text = TrimmedField(field);
            return text.contains('.') || text.startsWith('"');
        });
        if (!clear)
            throw EggFileUnclear{
                QStringLiteral("Zeile %1: das Trennzeichen ist nicht eindeutig (\"%2\"): \",\" trennt Felder "
                               "oder Dezimalstellen.")
                    .arg(number)
                    .arg(QString::fromUtf8(content.first(std::min<qsizetype>(content.size(), 40)))),
                kChooseSeparator};
        reading->fixedSeparator = ',';
    }

    QByteArrayView headerContent = m_header;
    if (headerContent.startsWith(kByteOrderMark))
        headerContent = headerContent.sliced(kByteOrderMark.size());
    const bool hasHeader = !m_header.isEmpty();
    Fields header;
    if (hasHeader) {
        split(headerContent, reading->separatorOf(headerContent), header);
        for (const QByteArrayView field : header) {
            QByteArray storage;
            reading->header << QString::fromUtf8(unquoted(field, storage));
        }
    }
    reading->rows = m_options.rows;
    Fields data;
    split(content, reading->separatorOf(content), data);

    if (!m_options.weightColumn.isEmpty()) {
        reading->weight = namedColumn(m_options.weightColumn, header, hasHeader);
        reading->height = namedColumn(m_options.heightColumn, header, hasHeader);
    } else if (hasHeader) {
        reading->weight = columnNamed(header, kWeightNames);
        reading->height = columnNamed(header, kHeightNames);
        if (reading->weight < 0 || reading->height < 0 || reading->weight == reading->height) {
            if (header.size() != 2)
                throw EggFileUnclear{QStringLiteral("Die Spalten für Gewicht und Eiklarhöhe sind nicht eindeutig. ") +
                                         columnsSeen(header) + u'.',
                                     kChooseColumns};
            reading->weight = 0;
            reading->height = 1;
        }
    } else if (fieldsWithContent(data) != 2) {
        throw EggFileUnclear{QStringLiteral("Zeile %1 hat %2 Felder und die Datei keine Kopfzeile: welche sind "
                                            "Gewicht und Eiklarhöhe? ")
                                 .arg(number)
                                 .arg(data.size()) +
                                 columnsSeen(data) + u'.',
                             kChooseColumns};
    }
    m_reading = std::move(reading);
    m_scan->reset(m_reading->fixedSeparator);
}

void EggLines::release(QByteArray &out)
{
    if (!m_header.isEmpty() && !m_options.statistics) {
        const QByteArrayView content = m_header; // its CR is gone already
        const char separator = m_reading ? m_reading->separatorOf(content.startsWith(kByteOrderMark)
                                                                      ? content.sliced(kByteOrderMark.size())
                                                                      : content)
                                         : ';';
        out.append(content).append(separator).append("HU");
        if (m_options.grades)
            out.append(separator).append("Klasse");
        out.append('\n');
    }
    m_header.clear();
    if (!m_options.statistics)
        out.append(m_held);
    m_held.clear();
}

void EggLines::finish(QByteArray &out)
{
    take(m_decoder.finish(m_decoded), out);
    if (m_skipping) {
        m_skipping = false;
        answerTooLong(std::exchange(m_skippedLines, 0), out);
    } else if (!m_partial.isEmpty()) {
        QByteArray line = std::exchange(m_partial, {});
        if (line.endsWith('\n')) // the file's last line end, taken into a quote never closed
            line.chop(1);
        completeLine(line, out);
        // The answer of the last line ends in "\n" as every answer does.
    }
    if (!m_reading)
        release(out);
}

QByteArray EggLines::statisticsText() const
{
    QByteArray text;
    const QList<StatisticsRow> rows = StatisticsTable(m_statistics, DecimalChar(), m_brokenCount) +
                                      MeasureStatisticsTable(QStringLiteral("Gewicht"), m_weights, DecimalChar()) +
                                      MeasureStatisticsTable(QStringLiteral("Eiklarhöhe"), m_heights, DecimalChar());
    for (const StatisticsRow &row : rows)
        text.append((row.name + u';' + row.value + u'\n').toUtf8());
    return text;
}
