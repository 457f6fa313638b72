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
// line with data), or as EggFileOptions says. A quoted field is read without
// its quotes. Line 1 is a header when its weight or height field is not a
// number; the weight and height columns are found by its names, or are the
// two fields of a two-field file. What stays unclear throws
// EggFileUnclear before anything is answered.
//
// A field is a number when it is digits with at most one "," or ".", with
// spaces around it and a unit ("g", "mm") after it allowed. The answer is
// written with the decimal separator the line's numbers use. A line longer
// than MaxLineBytes is broken and is skipped without being kept. A UTF-8
// byte-order mark before line 1 is kept and otherwise ignored; blank lines
// stay blank.

#include "Grades.h"
#include "HaughUnit.h"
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
    // Instead of answering: each line with two numbers, as its fields
    // without quotes, with the weight's and the height's column and the
    // header's fields (empty without a header). Lines are taken on one thread.
    std::function<void(const QStringList &fields, int weight, int height, const QStringList &header)> rows;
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
    // With EggFileOptions::statistics: the valid and invalid eggs so far.
    const SampleStatistics &statistics() const noexcept { return m_statistics; }
    // The statistics as lines of a ";"-separated table, with the locale's
    // decimal separator.
    QByteArray statisticsText() const;

    // Answers blocks of many lines on a second thread as well, in order.
    void setTwoThreads(bool two);

    struct Reading; // how the lines are read, once the file has shown it
    struct Sink;    // where answers go

private:
    void completeLine(QByteArrayView line, QByteArray &out);
    void answerTooLong(QByteArray &out);
    void answerSettled(QByteArrayView lines, qint64 firstNumber, QByteArray &out);
    void settle(QByteArrayView content);
    void release(QByteArray &out);
    void answerSink(Sink &sink, QByteArray &out);
    Sink newSink(int thread);

    EggFileOptions m_options;
    std::unique_ptr<Reading> m_reading; // set once the first line with data was seen
    qint64 m_number = 0;
    qint64 m_brokenCount = 0;
    QByteArray m_partial;      // the start of a line whose end has not come yet
    bool m_skipping = false;   // inside a line longer than MaxLineBytes
    QByteArray m_held;         // lines before the first line with data: header, blanks
    QByteArray m_header;       // line 1 when it is a header
    QStringList m_broken;
    SampleStatistics m_statistics;
    bool m_twoThreads = false;
    std::unique_ptr<WeightTerms> m_terms[2]; // one for each thread
    QByteArray m_secondOut;
};
