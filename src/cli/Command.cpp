/*
 * Reads a command's arguments against the options its syntax lists, splitting them into option
 * values and operands. It also resolves the --zeichensatz encoding and writes messages to standard
 * error and answers to standard output. Arguments is built once per call, and every later lookup
 * (value, has, operands) reads the hash and list it filled.
 */
#include "Command.h"

#include "output/Output.h"

#include <algorithm>
#include <unistd.h>

Arguments::Arguments(const QStringList &given, const CommandSyntax &command)
{
    for (qsizetype i = 0; i < given.size(); ++i) {
        const QString &argument = given[i];
        // Only an argument starting with "--" can carry "=value", and equals > 0 means a name
        // stands before it: "--csv=out.csv" gives the name "--csv", while an operand such as "a=b"
        // keeps its whole text.
        const qsizetype equals = argument.startsWith(QStringLiteral("--")) ? argument.indexOf(u'=') : -1;
        const QString name = equals > 0 ? argument.first(equals) : argument;
        const auto option = std::find_if(command.options.begin(), command.options.end(),
                                         [&name](const Option &o) { return name == QLatin1String(o.name); });
        if (option == command.options.end()) {
            if (!name.startsWith(QStringLiteral("--"))) {
                m_operands << argument;
                continue;
            }
            // An unknown "--" argument is checked against the other commands, so the message can
            // name the commands it belongs to instead of calling it unknown.
            const QList<const CommandSyntax *> knowing = CommandsKnowing(name);
            throw WrongUsage{knowing.isEmpty() ? QStringLiteral("Unbekannte Angabe: %1").arg(argument)
                                               : QStringLiteral("%1 gilt nicht für %2, nur für %3")
                                                     .arg(name, QLatin1String(command.name), NamesOf(knowing))};
        }
        if (m_given.contains(name))
            throw WrongUsage{QStringLiteral("%1 ist zweimal angegeben").arg(name)};
        if (!option->takesValue && equals > 0)
            throw WrongUsage{QStringLiteral("%1 nimmt keinen Wert").arg(name)};
        // Without "=", the next argument is the value whatever it is, even "--pdf"; only a missing
        // one is refused.
        if (option->takesValue && equals < 0 && i + 1 >= given.size())
            throw WrongUsage{QStringLiteral("%1 braucht einen Wert").arg(name)};
        // A flag is stored with an empty string so that has() finds it; for an option given as
        // "--csv=" the value is empty too.
        m_given.insert(name, !option->takesValue ? QString() : equals > 0 ? argument.sliced(equals + 1) : given[++i]);
    }
}

std::optional<QString> Arguments::value(const char *name) const
{
    const auto found = m_given.constFind(QLatin1String(name));
    return found == m_given.cend() ? std::nullopt : std::optional<QString>(*found);
}

TextEncoding EncodingArgument(const Arguments &given)
{
    const std::optional<QString> name = given.value("--zeichensatz");
    if (!name)
        return TextEncoding::Guess;
    if (const std::optional<TextEncoding> encoding = TextEncodingNamed(*name))
        return *encoding;
    throw WrongUsage{QStringLiteral("Unbekannter Zeichensatz: %1 (bekannt: %2)")
                         .arg(*name, TextEncodingNames().join(QStringLiteral(", ")))};
}

void Tell(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // The result is ignored: a short or failed write to standard error is not retried or reported.
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, bytes.constData(), size_t(bytes.size()));
}

void WriteOut(const QString &text)
{
    WriteAll(STDOUT_FILENO, text.toUtf8(), StandardOutputName());
}
