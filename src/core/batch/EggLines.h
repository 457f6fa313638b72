#pragma once

// Answering a text file of eggs line by line, as the calculator would answer
// each egg typed into its two fields.
//
// A line holds a weight and an albumen height separated by ";" or a tab; its
// answer line is the line itself, that separator and the answer: the HU
// value as the result line shows it after "HU = ", "ungültig", or the
// failure's message with its full stop. A first line without any digit is a
// header and gets the column name "HU"; a blank line stays blank; a line
// that does not hold exactly two fields is broken and is answered with a
// message naming it. A UTF-8 byte-order mark before the first line is kept
// and otherwise ignored. The bytes of a line are passed through as they are,
// whatever their encoding.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class EggLines {
public:
    // Appends the answer line for the next input line (given without its
    // line end, a CR before the LF included) to `out`, without a line end.
    // Returns the message for a broken line, or an empty string.
    QString answer(QByteArrayView line, QByteArray &out);

    // The number of lines answered so far.
    qint64 lineCount() const noexcept { return m_number; }

private:
    qint64 m_number = 0;
};
