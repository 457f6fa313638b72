// Haugh --batch [DATEI]: every egg of a file or of standard input answered,
// as the eggs come.

#include "Command.h"

#include "batch/EggLines.h"
#include "batch/FileBlocks.h"
#include "numbers/DecimalText.h"
#include "output/Output.h"

#include <QElapsedTimer>

#include <thread>
#include <unistd.h>

namespace {

// Shown on standard error when it is a terminal, once work has taken a
// second, and then at most once a second.
class Progress {
public:
    Progress() : m_terminal(isatty(STDERR_FILENO) == 1) { m_clock.start(); }
    ~Progress()
    {
        if (m_shown)
            Tell(QStringLiteral("\n"));
    }
    Progress(const Progress &) = delete;
    Progress &operator=(const Progress &) = delete;

    template <typename Text>
    void report(Text text)
    {
        if (!m_terminal || m_clock.elapsed() < m_next)
            return;
        m_next = m_clock.elapsed() + 1000;
        Tell(u'\r' + text());
        m_shown = true;
    }

private:
    bool m_terminal;
    bool m_shown = false;
    QElapsedTimer m_clock;
    qint64 m_next = 1000;
};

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

int runBatch(const QString &path, const EggFileOptions &options)
{
    EggLines lines(options);
    // Two cores answer a large file twice as fast; one is left for the rest.
    lines.setTwoThreads(std::thread::hardware_concurrency() >= 2);
    Progress progress;
    QByteArray out;
    const auto tellBroken = [&lines] {
        for (const QString &message : lines.takeBroken())
            Tell(message + u'\n');
    };
    const auto flush = [&out] {
        WriteAll(STDOUT_FILENO, out, StandardOutputName());
        out.resize(0); // the memory stays for the next block
    };
    constexpr qsizetype kBlock = 1 << 18;
    out.reserve(2 * kBlock);
    try {
        ReadBlocks(path, [&](QByteArrayView block, bool paused) {
            lines.read(block, out);
            tellBroken();
            // When the input pauses (a logger, tail -f), what is answered
            // goes out now; a file keeps full blocks.
            if (out.size() >= kBlock || paused)
                flush();
            progress.report([&] { return QStringLiteral("%1 Zeilen").arg(lines.lineCount()); });
        });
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

} // namespace

int RunBatch(const Arguments &given)
{
    EggFileOptions options;
    if (const std::optional<QString> columns = given.value("--spalten"))
        parseColumns(*columns, options);
    if (const std::optional<QString> separator = given.value("--trenner"))
        options.separator = separatorNamed(*separator);
    if (const std::optional<QString> limits = given.value("--grenzen"))
        options.limits = parseLimits(*limits);
    options.encoding = EncodingArgument(given);
    options.grades = given.has("--klasse");
    options.statistics = given.has("--statistik");
    if (given.operands().size() > 1)
        throw WrongUsage{QStringLiteral("--batch liest eine Datei")};
    if (given.has("--grenzen") && !options.grades && !options.statistics)
        throw WrongUsage{QStringLiteral("--grenzen gilt für --klasse und --statistik")};
    if (options.grades && options.statistics)
        throw WrongUsage{QStringLiteral("--klasse und --statistik schließen sich aus: die Statistik zählt die Klassen")};
    return runBatch(given.operands().value(0), options);
}
