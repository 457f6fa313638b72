#include "Command.h"

#include "output/Output.h"

#include <algorithm>
#include <unistd.h>

namespace {

// Chosen before the application starts, which reads it.
int &offscreen(int &argc)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return argc;
}

} // namespace

Arguments::Arguments(const QStringList &given, std::initializer_list<Option> known)
{
    for (qsizetype i = 0; i < given.size(); ++i) {
        const QString &argument = given[i];
        const auto option = std::find_if(known.begin(), known.end(),
                                         [&argument](const Option &o) { return argument == QLatin1String(o.name); });
        if (option == known.end()) {
            if (argument.startsWith(QStringLiteral("--")))
                throw WrongUsage{QStringLiteral("Unbekannte Angabe: %1").arg(argument)};
            m_operands << argument;
            continue;
        }
        if (m_given.contains(argument))
            throw WrongUsage{QStringLiteral("%1 ist zweimal angegeben").arg(argument)};
        if (option->takesValue && i + 1 >= given.size())
            throw WrongUsage{QStringLiteral("%1 braucht einen Wert").arg(argument)};
        m_given.insert(argument, option->takesValue ? given[++i] : QString());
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
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, bytes.constData(), size_t(bytes.size()));
}

void WriteOut(const QString &text)
{
    WriteAll(STDOUT_FILENO, text.toUtf8(), StandardOutputName());
}

OffscreenApplication::OffscreenApplication(char *program)
    : m_argv{program, nullptr}, m_application(offscreen(m_argc), m_argv)
{
}
