// Any bytes as a file of eggs, under any options the first byte chooses,
// delivered in pieces the second byte sizes: the file is either refused as
// unclear before anything is answered, or every line of its text (decoded as
// the whole file decodes) comes back in its place: the last line of each
// record with its answer appended, which holds no line end; each broken
// line is counted once.

#include "FuzzCheck.h"
#include "batch/EggLines.h"
#include "batch/TextDecoder.h"
#include "numbers/DecimalText.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    SetDecimalSymbol(QStringLiteral(","));
    const std::uint8_t choice = data[0];
    const qsizetype piece = 1 + data[1] % 64;
    const QByteArrayView input(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));

    EggFileOptions options;
    options.separator = "\0;\t,"[choice & 3];
    options.grades = choice & 4;
    if (choice & 8) {
        options.weightColumn = QStringLiteral("2");
        options.heightColumn = (choice & 16) ? QStringLiteral("Höhe") : QStringLiteral("3");
    }
    options.encoding = (choice & 32) ? TextEncoding::Utf8 : TextEncoding::Guess;
    EggLines lines(options);
    QByteArray out;
    try {
        for (qsizetype at = 0; at < input.size(); at += piece)
            lines.read(input.sliced(at, std::min(piece, input.size() - at)), out);
        lines.finish(out);
    } catch (const EggFileUnclear &unclear) {
        check(!unclear.problem.isEmpty());
        check(out.isEmpty());
        return 0;
    }
    check(lines.takeBroken().size() == lines.brokenCount());

    TextDecoder decoder(options.encoding);
    QByteArray storage;
    QByteArray text = decoder.decode(input, storage).toByteArray();
    text += decoder.finish(storage);
    QList<QByteArrayView> in;
    for (QByteArrayView rest = text;;) {
        const qsizetype end = rest.indexOf('\n');
        in.append(end < 0 ? rest : rest.first(end));
        if (end < 0)
            break;
        rest = rest.sliced(end + 1);
    }
    if (in.last().isEmpty())
        in.removeLast(); // the file ended with its last line's end
    check(out.isEmpty() || out.endsWith('\n'));
    const QList<QByteArray> answers = out.isEmpty() ? QList<QByteArray>() : out.chopped(1).split('\n');
    check(answers.size() == in.size());
    for (qsizetype i = 0; i < in.size() && i < answers.size(); ++i) {
        QByteArrayView line = in[i];
        if (line.endsWith('\r'))
            line.chop(1);
        check(answers[i].startsWith(line));
    }
    return 0;
}
