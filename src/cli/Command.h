#pragma once

// What the commands of the command line share: the small parser of their
// arguments, wrong usage, messages and answers, and an application for
// drawing pages without a display. Each command group has its own file.

#include "batch/TextDecoder.h"

#include <QGuiApplication>
#include <QHash>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>

// A wrong use of the command line: the usage text follows, exit code 2.
struct WrongUsage {
    QString problem;
};

// The arguments after a command, read against the options it knows: an
// option with a value takes the next argument whatever it is ("--csv -"),
// a flag stands alone; another argument beginning with "--" is unknown, and
// the rest are the operands, in order. An option given twice is refused.
class Arguments {
public:
    struct Option {
        const char *name;
        bool takesValue;
    };

    // Throws WrongUsage.
    Arguments(const QStringList &given, std::initializer_list<Option> known);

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

// The program's Qt application on the offscreen platform: the pages get the
// windows' fonts and pictures without a display and without widgets.
class OffscreenApplication {
public:
    explicit OffscreenApplication(char *program);

private:
    int m_argc = 1;
    char *m_argv[2];
    QGuiApplication m_application;
};

// The encoding --zeichensatz names, or Guess without it. Throws WrongUsage
// for an unknown name.
TextEncoding EncodingArgument(const Arguments &given);

// The commands, each given the arguments after its name. They return the
// exit code and throw WrongUsage or EHaughError.
int RunHu(const QStringList &arguments);
int RunBatch(const QStringList &arguments);
int RunTable(const QStringList &arguments, char *program);
// --series-list, --series-import, --series-export and --series-report on the
// database at `database`.
int RunSeries(const QString &command, const QStringList &arguments, const QString &database, char *program);
