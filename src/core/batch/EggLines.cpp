#include "batch/EggLines.h"

#include "CalculatorRules.h"
#include "HaughError.h"

#include <algorithm>

namespace {

constexpr QByteArrayView kByteOrderMark("\xEF\xBB\xBF");

bool isBlank(QByteArrayView text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

bool hasDigit(QByteArrayView text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The answer for two field texts, as the result line would show it.
QString answerFor(QByteArrayView weight, QByteArrayView height)
{
    try {
        const QString caption = ResultCaption(QString::fromUtf8(weight), QString::fromUtf8(height));
        static const QString prefix = QStringLiteral("HU = ");
        return caption.startsWith(prefix) ? caption.mid(prefix.size()) : caption;
    } catch (const EHaughError &failure) {
        return ErrorBoxText(failure.message());
    }
}

} // namespace

QString EggLines::answer(QByteArrayView line, QByteArray &out)
{
    ++m_number;
    if (line.endsWith('\r'))
        line.chop(1);
    out.append(line);

    QByteArrayView content = line;
    if (m_number == 1 && content.startsWith(kByteOrderMark))
        content = content.sliced(kByteOrderMark.size());
    if (isBlank(content))
        return {};

    const qsizetype semicolon = content.indexOf(';');
    const qsizetype tab = content.indexOf('\t');
    const qsizetype at = semicolon < 0 ? tab : (tab < 0 ? semicolon : std::min(semicolon, tab));
    const char separator = at < 0 ? ';' : content[at];
    out.append(separator);

    if (m_number == 1 && !hasDigit(content)) {
        out.append("HU");
        return {};
    }
    const QByteArrayView weight = at < 0 ? content : content.first(at);
    const QByteArrayView height = at < 0 ? QByteArrayView() : content.sliced(at + 1);
    if (at < 0 || height.contains(separator)) {
        const QString broken = EHaughError::brokenLine(m_number).message();
        out.append(broken.toUtf8());
        return broken;
    }
    out.append(answerFor(weight, height).toUtf8());
    return {};
}
