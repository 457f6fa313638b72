// Any bytes as a lab's file of eggs, in the encoding the first byte chooses:
// it is either refused with a reason, or read as eggs whose export reads
// back as the same eggs, each field as it was stored.

#include "FuzzCheck.h"
#include "HaughError.h"
#include "eggs/Evaluation.h"
#include "eggs/SeriesCsv.h"
#include "numbers/DecimalText.h"

#include <QByteArrayView>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    SetDecimalSymbol(QStringLiteral(","));
    const TextEncoding encoding = TextEncoding(data[0] % 5);
    const QByteArrayView file(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    ImportedSeries read;
    try {
        read = ImportCsv(file, encoding);
    } catch (const EHaughError &refused) {
        check(!refused.message().isEmpty());
        return 0;
    }
    check(!read.eggs.isEmpty());
    const SeriesHead head = read.headOr(QStringLiteral("Messreihe"));
    check(!head.name.isEmpty() && head.date.isValid());

    // Stored, a file without an "Nr" is numbered from 1.
    for (qsizetype i = 0; i < read.eggs.size(); ++i) {
        if (read.eggs[i].position == 0)
            read.eggs[i].position = int(i + 1);
    }
    const ImportedSeries again = ImportCsv(ExportCsv(head, EvaluateEggs(read.eggs, head.limits())));
    check(again.head.name == head.name);
    check(again.head.date == head.date);
    check(again.head.flock == head.flock);
    check(again.head.ageWeeks == head.ageWeeks);
    check(again.head.examiner == head.examiner);
    check(again.head.remark == head.remark);
    check(again.head.uid == head.uid);
    check(again.eggs.size() == read.eggs.size());
    for (qsizetype i = 0; i < read.eggs.size() && i < again.eggs.size(); ++i) {
        const EggRecord &before = read.eggs[i];
        const EggRecord &after = again.eggs[i];
        check(after.position == before.position && after.ident == before.ident &&
              after.remark == before.remark && after.uid == before.uid);
        // A measurement goes out as a plain number: its value comes back.
        check(ValidHaughUnit(after.weight, after.height) == ValidHaughUnit(before.weight, before.height));
    }
    return 0;
}
