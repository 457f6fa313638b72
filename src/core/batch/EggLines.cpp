#include "batch/EggLines.h"

#include "CalculatorRules.h"
#include "HaughError.h"
#include "eggs/Measurement.h"
#include "numbers/DecimalText.h"
#include "numbers/HuText.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#include <thread>

namespace {

constexpr QByteArrayView kByteOrderMark("\xEF\xBB\xBF");

using Fields = QVarLengthArray<QByteArrayView, 8>;

bool isBlank(QByteArrayView text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

// The first ";" or tab outside quotes, or -1.
qsizetype firstSeparator(QByteArrayView line)
{
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == ';' || c == '\t'))
            return i;
    }
    return -1;
}

bool containsOutsideQuotes(QByteArrayView line, char wanted)
{
    bool quoted = false;
    for (const char c : line) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && c == wanted)
            return true;
    }
    return false;
}

// The line's fields at `separator` outside quotes.
void split(QByteArrayView line, char separator, Fields &fields)
{
    fields.clear();
    const bool mayQuote = line.contains('"');
    qsizetype start = 0;
    if (!mayQuote) {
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
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '"') {
            quoted = !quoted;
        } else if (!quoted && line[i] == separator) {
            fields.append(line.sliced(start, i - start));
            start = i + 1;
        }
    }
    fields.append(line.sliced(start));
}

QByteArrayView trimmed(QByteArrayView text)
{
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t'))
        text = text.sliced(1);
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t'))
        text.chop(1);
    return text;
}

// A field without spaces around it and without its quotes.
QByteArrayView unquoted(QByteArrayView field, QByteArray &storage)
{
    field = trimmed(field);
    if (field.size() < 2 || field.front() != '"' || field.back() != '"')
        return field;
    storage = field.sliced(1, field.size() - 2).toByteArray();
    storage.replace("\"\"", "\"");
    return trimmed(storage);
}

// A strict number, by the one rule for measurements.
bool readNumber(QByteArrayView text, QByteArrayView &digits, char &decimal)
{
    return ReadMeasurementText(text, digits, decimal);
}

bool isNumber(QByteArrayView field)
{
    QByteArray storage;
    QByteArrayView digits;
    char decimal = 0;
    return readNumber(unquoted(field, storage), digits, decimal);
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
    while (count > 0 && trimmed(fields[count - 1]).isEmpty())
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
    std::function<void(const QStringList &, int, int, const QStringList &)> rows;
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
        // The message is one field of the line it answers.
        message.replace(QLatin1Char(separator), u' ');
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
                columns[k] < fields.size() ? unquoted(fields[columns[k]], storage[k]) : QByteArrayView();
            if (field.isEmpty())
                return broken(number, line, separator, name + QStringLiteral(" fehlt"), sink);
            if (!readNumber(field, digits[k], decimals[k]))
                return broken(number, line, separator,
                              name + QStringLiteral(" ist keine Zahl: ") + QString::fromUtf8(field), sink);
        }

        if (rows) {
            QStringList texts;
            for (const QByteArrayView field : fields) {
                QByteArray unquotedStorage;
                texts << QString::fromUtf8(unquoted(field, unquotedStorage));
            }
            rows(texts, weight, height, header);
            return;
        }

        Extended hu = 0;
        QByteArray failure;
        try {
            const Extended w = ReadDecimal(digits[0]);
            const Extended h = ReadDecimal(digits[1]);
            hu = sink.terms ? ResultHaughUnit(w, h, *sink.terms) : ResultHaughUnit(w, h);
        } catch (const EHaughError &error) {
            failure = ErrorBoxText(error.message()).toUtf8();
        }
        const bool shown = failure.isEmpty() && IsShownHaughUnit(hu);
        if (statistics) {
            if (shown)
                sink.statistics.addValid(hu);
            else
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

    // Answers whole lines, each ending in "\n", numbered from `number`.
    void answerLines(QByteArrayView lines, qint64 number, Sink &sink) const
    {
        while (!lines.isEmpty()) {
            const qsizetype end = lines.indexOf('\n');
            QByteArrayView line = lines.first(end);
            lines = lines.sliced(end + 1);
            if (line.endsWith('\r'))
                line.chop(1);
            if (line.size() > MaxLineBytes) {
                tooLong(number++, sink);
                continue;
            }
            if (isBlank(line)) {
                if (!statistics)
                    sink.out.append(line).append('\n');
            } else {
                answer(number, line, line, sink);
            }
            ++number;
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

EggLines::EggLines(EggFileOptions options) : m_options(std::move(options)), m_statistics(m_options.limits) {}

EggLines::Sink EggLines::newSink(int thread)
{
    // Only a long file pays for the table of weight terms.
    constexpr qint64 kLongFile = 10000;
    if (!m_terms[thread] && m_number >= kLongFile)
        m_terms[thread] = std::make_unique<WeightTerms>();
    return Sink{{}, {}, 0, SampleStatistics(m_options.limits), m_terms[thread].get()};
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
}

void EggLines::read(QByteArrayView bytes, QByteArray &out)
{
    while (!bytes.isEmpty()) {
        const qsizetype end = bytes.indexOf('\n');
        if (m_skipping) {
            if (end < 0)
                return; // still inside the over-long line: nothing kept
            m_skipping = false;
            bytes = bytes.sliced(end + 1);
            answerTooLong(out);
            continue;
        }
        if (end < 0) {
            if (m_partial.size() + bytes.size() > MaxLineBytes + 1) { // a CR may follow the limit
                m_partial.clear();
                m_skipping = true;
            } else {
                m_partial.append(bytes);
            }
            return;
        }
        if (!m_partial.isEmpty() || !m_reading) {
            // One line at a time: the end of a line begun before, or the
            // lines before the file has shown how to read it.
            if (m_partial.size() + end > MaxLineBytes + 1) {
                m_partial.clear();
                m_skipping = true;
                continue; // answered at its end, just found
            }
            m_partial.append(bytes.first(end));
            bytes = bytes.sliced(end + 1);
            const QByteArray line = std::exchange(m_partial, {});
            completeLine(line, out);
            continue;
        }
        // Whole lines, as many as there are.
        const qsizetype last = bytes.lastIndexOf('\n');
        answerSettled(bytes.first(last + 1), m_number + 1, out);
        bytes = bytes.sliced(last + 1);
    }
}

void EggLines::answerTooLong(QByteArray &out)
{
    Sink sink = newSink(0);
    Reading reading;
    reading.statistics = m_options.statistics;
    reading.tooLong(++m_number, sink);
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
    // Two halves at a line end, the second on another thread.
    const qsizetype middle = lines.indexOf('\n', lines.size() / 2) + 1;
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
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.size() > MaxLineBytes)
        return answerTooLong(out);
    ++m_number;
    if (m_reading) {
        Sink sink = newSink(0);
        if (isBlank(line)) {
            if (!m_options.statistics)
                sink.out.append(line).append('\n');
        } else {
            m_reading->answer(m_number, line, line, sink);
        }
        answerSink(sink, out);
        return;
    }

    QByteArrayView content = line;
    if (m_number == 1 && content.startsWith(kByteOrderMark))
        content = content.sliced(kByteOrderMark.size());
    if (isBlank(content)) {
        m_held.append(line).append('\n');
        return;
    }
    if (m_number == 1) {
        // Line 1 is a header when its weight or height field is not a
        // number; an empty field decides nothing.
        const char separator = m_options.separator                  ? m_options.separator
                               : firstSeparator(content) >= 0       ? content[firstSeparator(content)]
                               : containsOutsideQuotes(content, ',') ? ','
                                                                     : ';';
        Fields fields;
        split(content, separator, fields);
        bool header = false;
        const auto decides = [](QByteArrayView field) { return !trimmed(field).isEmpty() && !isNumber(field); };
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
    settle(content);
    release(out);
    Sink sink = newSink(0);
    m_reading->answer(m_number, line, content, sink);
    answerSink(sink, out);
}

void EggLines::settle(QByteArrayView content)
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
            const QByteArrayView text = trimmed(field);
            return text.contains('.') || text.startsWith('"');
        });
        if (!clear)
            throw EggFileUnclear{
                QStringLiteral("Zeile %1: das Trennzeichen ist nicht eindeutig (\"%2\"): \",\" trennt Felder "
                               "oder Dezimalstellen.")
                    .arg(m_number)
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
                                 .arg(m_number)
                                 .arg(data.size()) +
                                 columnsSeen(data) + u'.',
                             kChooseColumns};
    }
    m_reading = std::move(reading);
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
    if (m_skipping) {
        m_skipping = false;
        answerTooLong(out);
    } else if (!m_partial.isEmpty()) {
        const QByteArray line = std::exchange(m_partial, {});
        completeLine(line, out);
        // The answer of the last line ends in "\n" as every answer does.
    }
    if (!m_reading)
        release(out);
}

QByteArray EggLines::statisticsText() const
{
    QByteArray text;
    for (const StatisticsRow &row : StatisticsTable(m_statistics, DecimalChar(), m_brokenCount))
        text.append((row.name + u';' + row.value + u'\n').toUtf8());
    return text;
}
