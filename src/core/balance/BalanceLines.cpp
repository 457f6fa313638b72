/*
 * Cuts serial bytes into LF-ended lines across calls. m_pending holds the line not yet ended, and
 * m_dropping marks a line being thrown away up to its LF.
 */
#include "balance/BalanceLines.h"

QList<QByteArray> BalanceLines::take(QByteArrayView bytes)
{
    QList<QByteArray> lines;
    while (!bytes.isEmpty()) {
        const qsizetype end = bytes.indexOf('\n');
        const QByteArrayView part = end < 0 ? bytes : bytes.first(end);
        if (!m_dropping) {
            m_pending.append(part);
            // Checked as each piece arrives, so a line of 128 bytes is kept and one of 129 is
            // dropped, even before its LF comes.
            if (m_pending.size() > kLongest) {
                m_pending.clear();
                m_dropping = true;
            }
        }
        if (end < 0)
            break;
        if (!m_dropping)
            lines.append(m_pending);
        m_pending.clear();
        m_dropping = false;
        bytes = bytes.sliced(end + 1);
    }
    return lines;
}

void BalanceLines::clear()
{
    m_pending.clear();
    m_dropping = false;
}

void BalanceLines::skipPartial()
{
    m_pending.clear();
    m_dropping = true;
}
