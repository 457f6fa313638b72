#pragma once

// Text broken into lines of a width, for names that a page must show in
// full however long they are: at spaces where it can, within a word where
// a word alone is wider than the line, never cut off.

#include <QFontMetricsF>
#include <QString>
#include <QStringList>

// The lines of `text` at most `width` wide in `metrics` (a single character
// wider than that still gets a line of its own); line ends in the text
// begin new lines. An empty text is one empty line.
QStringList WrappedLines(const QString &text, const QFontMetricsF &metrics, qreal width);
