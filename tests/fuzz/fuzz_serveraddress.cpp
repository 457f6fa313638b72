// Any text as the address of a server database: it is refused with a reason
// that never shows a password typed into it (the fuzzer finds "Geheim42" in
// the seeds), or taken apart into a server
// with a database, whose settings hold no password and nothing that would
// break the driver's space-joined list.

#include "FuzzCheck.h"
#include "HaughError.h"
#include "ServerAddress.h"

#include <QRegularExpression>
#include <QString>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Half the inputs start as an address does, so the fuzzer need not find it.
    const bool prefixed = size > 0 && (data[0] & 1);
    QString text = QString::fromUtf8(reinterpret_cast<const char *>(data) + (size > 0), qsizetype(size) - (size > 0));
    if (prefixed)
        text.prepend(QStringLiteral("postgresql://"));

    ServerAddress address;
    try {
        address = ParseServerAddress(text);
    } catch (const EHaughError &refused) {
        check(!refused.message().isEmpty());
        static const QRegularExpression typedAsPassword(
            QStringLiteral(":(?!//)[^@]*Geheim42[^@]*@|[?&](ssl)?password=[^&#]*Geheim42"),
            QRegularExpression::CaseInsensitiveOption);
        // Where it stands elsewhere too, as a name or a host, it may be shown.
        const QString secret = QStringLiteral("Geheim42");
        check(QString(text).remove(typedAsPassword).contains(secret) || !refused.message().contains(secret));
        return 0;
    }
    check(IsServerAddress(text));
    check(!address.database.isEmpty());
    check(address.port >= 0 && address.port <= 65535);
    for (const QString &option : address.options.split(u';')) {
        static const QRegularExpression unquotable(QStringLiteral("[\\s'\\\\]"));
        check(option.contains(u'=') && !option.contains(unquotable));
        check(!option.startsWith(QStringLiteral("password="), Qt::CaseInsensitive) &&
              !option.startsWith(QStringLiteral("sslpassword="), Qt::CaseInsensitive));
    }
    return 0;
}
