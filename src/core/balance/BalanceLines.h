#pragma once

// Bytes from a balance's serial line, cut into its lines.
//
// A line ends at LF; the CR before it is the parser's to drop, and nothing
// else is trimmed, since some formats count their trailing spaces. What is
// not yet ended stays until more comes; a line cut short by a new start
// (skipPartial) or grown past any balance's format is dropped whole, so that
// a tail is never read as a value of its own.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

class BalanceLines {
public:
    // Longer than every balance's line: more without an LF is noise.
    static constexpr qsizetype kLongest = 128;

    // The lines these bytes end, without their LF, oldest first.
    QList<QByteArray> take(QByteArrayView bytes);
    // Forgets what is not yet ended, as when the input is cleared.
    void clear();
    // Whether a line has begun and not yet ended.
    bool isPartway() const noexcept { return !m_pending.isEmpty() || m_dropping; }
    // The next line's start was missed (the port opened while the balance
    // sent): the bytes up to the next LF are dropped.
    void skipPartial();

private:
    QByteArray m_pending;
    bool m_dropping = false;
};
