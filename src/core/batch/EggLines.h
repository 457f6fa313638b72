#pragma once

// Answering a text file of eggs, as labs keep them, line by line: the
// streaming unit behind `Haugh --batch`.
//
// Every line comes back whole, with its answer appended as one more field:
// the HU as the calculator's result line shows it (after "HU = "),
// "ungültig", or for a broken line a message naming it ("Zeile 7: Gewicht
// ist keine Zahl: -62"), which also goes to the broken-line list.
//
// Fields are separated by ";" or a tab, the first of them in each line, or
// by "," in a file whose numbers use the decimal point (decided on the first
// line with data), or as EggFileOptions says. A field whose first character
// other than spaces is '"' is quoted: it runs to the next single '"' ('""'
// stands for one), may hold separators and line ends, and is read as exactly
// what stands between its quotes; a '"' anywhere else is an ordinary
// character. A record (a line, with the line ends of its quoted fields) is
// answered as one line and numbered by the line it begins on. Line 1 is a
// header when its weight or height field is not a number; the weight and
// height columns are found by its names, or are the two fields of a
// two-field file. What stays unclear throws EggFileUnclear before anything
// is answered.
//
// The bytes are decoded as TextDecoder.h describes (UTF-8 or, guessed or
// named, Windows-1252 and the like); the answers are UTF-8.
//
// A field is a number when it is digits with at most one "," or ".", with
// spaces around it and a unit ("g", "mm") after it allowed. The answer is
// written with the decimal separator the line's numbers use. A record longer
// than MaxLineBytes is broken and is skipped without being kept, up to the
// next line end, so that a stray opening quote costs one record. A UTF-8
// byte-order mark before line 1 is kept and otherwise ignored; blank lines
// stay blank.

#include "Grades.h"
#include "HaughUnit.h"
#include "batch/TextDecoder.h"
#include "stats/SampleStatistics.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

struct EggFileOptions {
    char separator = 0;   // ';', '\t' or ',' for every line; 0: as the file shows
    QString weightColumn; // a column number from 1, or a header text; empty: by the header
    QString heightColumn;
    bool grades = false;     // a grade column after the answer
    GradeLimits limits;      // the grades' thresholds
    bool statistics = false; // no answer lines: statistics() sums the file up
    TextEncoding encoding = TextEncoding::Guess;
    // Instead of answering: each line with two numbers, with the line it
    // begins on, its fields without quotes (a quoted field exactly as it
    // stands between them, others without spaces around them), the weight's
    // and the height's column and the header's fields (empty without a
    // header). Lines are taken on one thread, and bytes that are not text
    // in the file's encoding are refused (EHaughError).
    std::function<void(qint64 line, const QStringList &fields, int weight, int height, const QStringList &header)>
        rows;
};

// The file leaves unclear how it is to be read: a wrong use of the command.
struct EggFileUnclear {
    QString problem;
    QString hint; // the command-line option that settles it, if any
};

class EggLines {
public:
    // Lines longer than this are broken, and never held in memory.
    static constexpr qsizetype MaxLineBytes = 1 << 20;

    explicit EggLines(EggFileOptions options = {});
    ~EggLines();
    EggLines(const EggLines &) = delete;
    EggLines &operator=(const EggLines &) = delete;

    // Takes the next bytes of the file and appends the answer lines that are
    // complete, each with its "\n", to `out`. Throws EggFileUnclear.
    void read(QByteArrayView bytes, QByteArray &out);
    // The end of the file: answers a last line without its line end.
    void finish(QByteArray &out);

    // The messages of the broken lines answered since the last call.
    QStringList takeBroken();

    qint64 lineCount() const noexcept { return m_number; }
    qint64 brokenCount() const noexcept { return m_brokenCount; }
    // Inside a record already known to be too long, whose end has not come.
    bool insideOverlongLine() const noexcept { return m_skipping; }
    // With EggFileOptions::statistics: the valid and invalid eggs so far.
    const SampleStatistics &statistics() const noexcept { return m_statistics; }
    // The statistics as lines of a ";"-separated table, with the locale's
    // decimal separator.
    QByteArray statisticsText() const;

    // Answers blocks of many lines on a second thread as well, in order.
    void setTwoThreads(bool two);

    struct Reading; // how the lines are read, once the file has shown it
    struct Sink;    // where answers go
    class Scan;     // quoted fields, separators and the ends of records

private:
    void take(QByteArrayView bytes, QByteArray &out);
    char separator() const noexcept;
    // In bytes that begin with a record: the end ("\n") of the first record
    // that ends at or after `from`, or of the last one; -1 when none ends.
    qsizetype recordEnd(QByteArrayView bytes, qsizetype from) const;
    void completeLine(QByteArrayView line, QByteArray &out);
    void answerTooLong(qint64 innerLines, QByteArray &out);
    void answerSettled(QByteArrayView lines, qint64 firstNumber, QByteArray &out);
    void settle(QByteArrayView content, qint64 number);
    void release(QByteArray &out);
    void answerSink(Sink &sink, QByteArray &out);
    Sink newSink(int thread);

    EggFileOptions m_options;
    TextDecoder m_decoder;
    QByteArray m_decoded;
    std::unique_ptr<Scan> m_scan;       // through the record in m_partial
    std::unique_ptr<Reading> m_reading; // set once the first line with data was seen
    qint64 m_number = 0;                // the lines read
    qint64 m_brokenCount = 0;
    QByteArray m_partial;      // the start of a record whose end has not come yet
    bool m_skipping = false;   // inside a record longer than MaxLineBytes
    qint64 m_skippedLines = 0; // the line ends it held so far
    QByteArray m_held;         // lines before the first line with data: header, blanks
    QByteArray m_header;       // line 1 when it is a header
    QStringList m_broken;
    SampleStatistics m_statistics;
    MeasureStatistics m_weights;
    MeasureStatistics m_heights;
    bool m_twoThreads = false;
    std::unique_ptr<WeightTerms> m_terms[2]; // one for each thread
    QByteArray m_secondOut;
};
