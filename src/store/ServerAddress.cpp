#include "ServerAddress.h"

#include "HaughError.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

namespace {

const QString kSchemes[] = {QStringLiteral("postgresql://"), QStringLiteral("postgres://")};

[[noreturn]] void refuse(const QString &text, const QString &reason)
{
    throw EHaughError(QStringLiteral("Die Adresse der Datenbank ist ungültig: %1 (%2)").arg(text, reason));
}

QString decoded(const QString &part)
{
    return QUrl::fromPercentEncoding(part.toUtf8());
}

// The address as messages show it: a password typed into it is masked.
QString masked(const QString &text)
{
    QString shown = text;
    // A password not written with %-escapes may hold "/", "@" or "?": all
    // up to the last "@" is the user and password.
    // What is refused for not being an address at all is masked the same way.
    if (const qsizetype at = shown.lastIndexOf(u'@'); at > 0) {
        const qsizetype scheme = shown.first(at).indexOf(QStringLiteral("://"));
        const qsizetype colon = shown.indexOf(u':', scheme < 0 ? 0 : scheme + 3);
        if (colon >= 0 && colon < at)
            shown.replace(colon + 1, at - colon - 1, QStringLiteral("***"));
    }
    static const QRegularExpression password(QStringLiteral("([?&](?:ssl)?password=)[^&]*"),
                                             QRegularExpression::CaseInsensitiveOption);
    shown.replace(password, QStringLiteral("\\1***"));
    return shown;
}

int portOf(const QString &text, const QString &address)
{
    bool number = false;
    const int port = text.toInt(&number);
    if (!number || port < 1 || port > 65535)
        refuse(address, QStringLiteral("„%1“ ist kein Port").arg(text));
    return port;
}

// The user, host and port of "USER@HOST:PORT".
void readAuthority(QString authority, ServerAddress &address, const QString &text)
{
    if (const qsizetype at = authority.lastIndexOf(u'@'); at >= 0) {
        address.user = decoded(authority.first(at));
        authority = authority.sliced(at + 1);
    }
    // A socket folder is written encoded (%2F), so a colon left in the host
    // part separates the port, except inside an IPv6 address's brackets.
    QString host = authority;
    if (authority.startsWith(u'[')) {
        const qsizetype close = authority.indexOf(u']');
        if (close < 0)
            refuse(text, QStringLiteral("die eckige Klammer der Adresse ist nicht geschlossen"));
        host = authority.sliced(1, close - 1);
        const QString after = authority.sliced(close + 1);
        if (after.startsWith(u':'))
            address.port = portOf(after.sliced(1), text);
        else if (!after.isEmpty())
            refuse(text, QStringLiteral("„%1“ nach der Adresse des Servers").arg(after));
    } else if (const qsizetype colon = authority.lastIndexOf(u':'); colon >= 0) {
        host = authority.first(colon);
        address.port = portOf(authority.sliced(colon + 1), text);
    }
    if (host.contains(u','))
        refuse(text, QStringLiteral("mehrere Server werden nicht unterstützt"));
    address.host = decoded(host);
}

// The settings after "?": host, port, user and dbname in place of the
// address's own, the rest for libpq.
void readSettings(const QString &query, ServerAddress &address, const QString &text)
{
    static const QRegularExpression badKey(QStringLiteral("[=;\\s'\\\\]"));
    static const QRegularExpression badValue(QStringLiteral("[;\\s'\\\\]"));
    QStringList options;
    for (const auto &[key, value] : QUrlQuery(query).queryItems(QUrl::FullyDecoded)) {
        if (key == QStringLiteral("host"))
            address.host = value;
        else if (key == QStringLiteral("port"))
            address.port = portOf(value, text);
        else if (key == QStringLiteral("user"))
            address.user = value;
        else if (key == QStringLiteral("dbname"))
            address.database = value;
        // Qt's driver joins the settings with spaces, unquoted.
        else if (key.isEmpty() || key.contains(badKey) || value.contains(badValue))
            refuse(text, QStringLiteral("die Angabe „%1“ ist ungültig").arg(key));
        else
            options << key + u'=' + value;
    }
    // Without it, an unreachable server holds the program up for minutes.
    if (!std::any_of(options.cbegin(), options.cend(),
                     [](const QString &option) { return option.startsWith(QStringLiteral("connect_timeout=")); }))
        options << QStringLiteral("connect_timeout=10");
    address.options = options.join(u';');
}

} // namespace

bool IsServerAddress(const QString &text) noexcept
{
    for (const QString &scheme : kSchemes) {
        if (text.startsWith(scheme, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString ServerAddress::shown() const
{
    QString server = host.isEmpty() ? QStringLiteral("localhost") : host;
    if (server.contains(u':') && !server.startsWith(u'/'))
        server = u'[' + server + u']'; // an IPv6 address
    return port > 0 ? QStringLiteral("%1:%2/%3").arg(server).arg(port).arg(database)
                    : QStringLiteral("%1/%2").arg(server, database);
}

ServerAddress ParseServerAddress(const QString &typed)
{
    const QString text = masked(typed);
    QString rest = typed;
    for (const QString &scheme : kSchemes) {
        if (rest.startsWith(scheme, Qt::CaseInsensitive))
            rest = rest.sliced(scheme.size());
    }
    if (rest.size() == typed.size())
        refuse(text, QStringLiteral("sie beginnt nicht mit postgresql://"));
    // A password found anywhere in it refuses the whole address, which is then
    // not shown at all: a password with "/", "?" or "#" in it would be cut
    // apart by what follows and shown in part.
    const QString passwordRefused =
        QStringLiteral("Die Adresse der Datenbank ist ungültig: ein Passwort gehört nicht in die Adresse, sondern in "
                       "~/.pgpass oder PGPASSWORD");
    // The user may be written escaped: "labor%3Ageheim" is user and password.
    if (const qsizetype at = rest.lastIndexOf(u'@'); at >= 0 && decoded(rest.first(at)).contains(u':'))
        throw EHaughError(passwordRefused);
    // The key of a client certificate is a password as well.
    if (const qsizetype mark = rest.indexOf(u'?'); mark >= 0) {
        for (const auto &[key, value] : QUrlQuery(rest.sliced(mark + 1)).queryItems(QUrl::FullyDecoded)) {
            if (key.compare(QStringLiteral("password"), Qt::CaseInsensitive) == 0 ||
                key.compare(QStringLiteral("sslpassword"), Qt::CaseInsensitive) == 0)
                throw EHaughError(passwordRefused);
        }
    }

    ServerAddress address;
    QString query;
    if (const qsizetype mark = rest.indexOf(u'?'); mark >= 0) {
        query = rest.sliced(mark + 1);
        rest.truncate(mark);
    }
    const qsizetype slash = rest.indexOf(u'/');
    QString authority = slash < 0 ? rest : rest.first(slash);
    address.database = slash < 0 ? QString() : decoded(rest.sliced(slash + 1));

    readAuthority(authority, address, text);

    readSettings(query, address, text);
    if (address.database.isEmpty())
        refuse(text, QStringLiteral("sie nennt keine Datenbank, etwa postgresql://labor@server/haugh"));
    return address;
}
