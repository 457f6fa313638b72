/*
 * Fills each paragraph word by word into lines of a width; a word wider than a line is split into
 * fitting pieces by brokenWord, its last piece starting the next line.
 */
#include "WrappedText.h"

namespace {

// A word wider than the line, in pieces that fit, the last one left over.
QStringList brokenWord(const QString &word, const QFontMetricsF &metrics, qreal width)
{
    QStringList pieces;
    QString piece;
    for (const QChar c : word) {
        // The non-empty check gives a too-wide single character a piece of its own rather than an
        // empty one.
        if (!piece.isEmpty() && metrics.horizontalAdvance(piece + c) > width) {
            pieces << piece;
            piece.clear();
        }
        piece += c;
    }
    pieces << piece;
    return pieces;
}

} // namespace

QStringList WrappedLines(const QString &text, const QFontMetricsF &metrics, qreal width)
{
    QStringList lines;
    for (const QString &paragraph : text.split(u'\n')) {
        QString line;
        for (const QString &word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
            const QString longer = line.isEmpty() ? word : line + u' ' + word;
            if (metrics.horizontalAdvance(longer) <= width) {
                line = longer;
                continue;
            }
            if (!line.isEmpty())
                lines << line;
            QStringList pieces = brokenWord(word, metrics, width);
            line = pieces.takeLast();
            lines << pieces;
        }
        // An empty paragraph still adds an empty line, so blank lines and an empty text survive.
        lines << line;
    }
    return lines;
}
