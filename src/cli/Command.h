#pragma once

// What the commands of the command line share: the parser of their
// arguments, wrong usage, messages and answers. Each command group has its
// own file; the table of commands and their options is Syntax.h.

#include "Syntax.h"
#include "batch/TextDecoder.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// A wrong use of the command line: the command's usage line follows, exit
// code 2.
struct WrongUsage {
    QString problem;
};

// The arguments besides the command, read against the options it knows, in
// any order: an option with a value takes the next argument whatever it is
// ("--csv -"), or the text after "=" ("--csv=-"); a flag stands alone;
// another argument beginning with "--" is wrong, and the rest are the
// operands, in order. An option given twice is refused.
class Arguments {
public:
    // Throws WrongUsage.
    Arguments(const QStringList &given, const CommandSyntax &command);

    std::optional<QString> value(const char *name) const;
    bool has(const char *name) const { return m_given.contains(QLatin1String(name)); }
    const QStringList &operands() const noexcept { return m_operands; }

private:
    QHash<QString, QString> m_given; // flags with an empty value
    QStringList m_operands;
};

// A message on standard error: best effort, since it is the one channel
// that could report its own failure.
void Tell(const QString &text);
// An answer on standard output; a failed write throws EHaughError.
void WriteOut(const QString &text);

// The encoding --zeichensatz names, or Guess without it. Throws WrongUsage
// for an unknown name.
TextEncoding EncodingArgument(const Arguments &given);

// The commands, each given its arguments. They return the exit code and
// throw WrongUsage or EHaughError. --hu and --batch need Qt Core alone;
// --table and the series commands are served by the commands program.
int RunHu(const Arguments &given);
int RunBatch(const Arguments &given);
int RunTable(const Arguments &given, char *program);
// --series-list, --series-import, --series-export, --series-report,
// --series-compare and --series-upgrade.
int RunSeries(const QString &command, const Arguments &given, char *program);
// --herden, --herde and --sollkurve-import: flocks over their life.
int RunFlock(const QString &command, const Arguments &given, char *program);
// --copy-to: every series of the database into another.
int RunCopy(const Arguments &given);
// --wiegen: one stable reading from a lab balance.
int RunWeigh(const Arguments &given, char *program);
