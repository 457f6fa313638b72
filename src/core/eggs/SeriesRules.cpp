/*
 * Proposes the Kennung for a new egg from the numbers that end the existing ones, and merges a
 * head the user edited with one stored meanwhile, field by field, through the history's map of
 * head fields.
 */
#include "eggs/SeriesRules.h"

#include "eggs/History.h"

#include <QStringView>

#include <algorithm>

QString NextIdent(const QList<EggRecord> &eggs)
{
    qsizetype best = -1;
    qlonglong highest = -1;
    qsizetype bestDigits = 0;
    for (qsizetype i = 0; i < eggs.size(); ++i) {
        const QString &ident = eggs[i].ident;
        qsizetype digits = ident.size();
        // Walks back over the trailing digits; `digits` ends as the index where they begin.
        while (digits > 0 && ident[digits - 1].isDigit())
            --digits;
        // Skips idents without a trailing number and those with more than 15 trailing digits, so
        // the number and its successor fit a qlonglong.
        if (digits == ident.size() || ident.size() - digits > 15)
            continue;
        const qlonglong number = QStringView(ident).mid(digits).toLongLong();
        // ">=" lets the later egg win a tie, so its prefix is the one kept.
        if (number >= highest) {
            highest = number;
            best = i;
            bestDigits = digits;
        }
    }
    if (best < 0)
        return QString::number(eggs.size() + 1);
    const QString &ident = eggs[best].ident;
    const QString next = QString::number(highest + 1);
    const qsizetype width = ident.size() - bestDigits;
    // Keeps the digit width with leading zeros: "A-09" gives "A-10", "A-099" gives "A-100", and
    // "A-99" gives "A-100" because no zeros are left to pad.
    return ident.left(bestDigits) + QString(std::max<qsizetype>(0, width - next.size()), u'0') + next;
}

HeadMerge MergeHeads(const SeriesHead &shown, const SeriesHead &typed, const SeriesHead &stored)
{
    const QVariantMap wasShown = HistoryFields(shown);
    const QVariantMap mine = HistoryFields(typed);
    const QVariantMap theirs = HistoryFields(stored);
    QVariantMap merged = theirs;
    QVariantMap kept = theirs;
    QVariantMap base = theirs;
    HeadMerge merge;
    for (auto it = mine.cbegin(); it != mine.cend(); ++it) {
        // Only fields the user changed are merged; all other fields keep the stored text.
        if (it.value() == wasShown.value(it.key()))
            continue;
        merged[it.key()] = it.value();
        base[it.key()] = wasShown.value(it.key());
        // A clash needs both sides to have moved to different texts: shown "A", typed "B", stored
        // "C" clashes, while stored "A" or "B" does not.
        if (theirs.value(it.key()) != wasShown.value(it.key()) && theirs.value(it.key()) != it.value())
            merge.clashes << it.key();
        else
            kept[it.key()] = it.value();
    }
    merge.mine = HeadFromHistory(merged);
    merge.theirs = HeadFromHistory(kept);
    merge.base = HeadFromHistory(base);
    return merge;
}
