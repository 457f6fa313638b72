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

// Appends the answer for two field texts, as the result line would show it.
void appendAnswer(QByteArrayView weight, QByteArrayView height, QByteArray &out)
{
    try {
        const QString caption = ResultCaption(QString::fromUtf8(weight), QString::fromUtf8(height));
        const QLatin1StringView prefix("HU = ");
        out.append((caption.startsWith(prefix) ? QStringView(caption).sliced(prefix.size())
                                               : QStringView(caption))
                       .toUtf8());
    } catch (const EHaughError &failure) {
        out.append(ErrorBoxText(failure.message()).toUtf8());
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
    appendAnswer(weight, height, out);
    return {};
}
