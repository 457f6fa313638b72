#include "eggs/SeriesCsv.h"

#include "CalculatorRules.h"
#include "HaughError.h"
#include "batch/EggLines.h"
#include "numbers/DecimalText.h"

#include <QFile>

namespace {

QString csvField(const QString &text)
{
    if (!text.contains(u';') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

int columnOf(const QStringList &header, const QStringList &names)
{
    for (qsizetype i = 0; i < header.size(); ++i) {
        if (names.contains(header[i].simplified().toLower()))
            return int(i);
    }
    return -1;
}

} // namespace

QByteArray ExportCsv(const QList<EvaluatedEgg> &eggs)
{
    QString csv = QStringLiteral("\uFEFFKennung;Gewicht (g);Eiklarhöhe (mm);HU;Klasse;Bemerkung\n");
    for (const EvaluatedEgg &row : eggs) {
        csv += csvField(row.egg.ident) + u';' + csvField(row.egg.weight) + u';' + csvField(row.egg.height) + u';' +
               row.hu + u';' + row.grade + u';' + csvField(row.egg.remark) + u'\n';
    }
    return csv.toUtf8();
}

QList<EggRecord> ImportFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EHaughError::cannotRead(path, file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EHaughError::cannotRead(path, file.errorString());
    return ImportCsv(bytes);
}

QList<EggRecord> ImportCsv(const QByteArray &file)
{
    QList<EggRecord> eggs;
    EggFileOptions options;
    options.rows = [&eggs](const QStringList &fields, int weight, int height, const QStringList &header) {
        static const QStringList identNames{"kennung", "ei-nr", "ei-nr.", "nr", "nr.", "id", "nummer", "ident"};
        static const QStringList remarkNames{"bemerkung", "bemerkungen", "remark", "notiz", "kommentar"};
        const int ident = columnOf(header, identNames);
        const int remark = columnOf(header, remarkNames);
        const auto at = [&fields](int column) { return column >= 0 && column < fields.size() ? fields[column] : QString(); };
        eggs.append(EggRecord{0, int(eggs.size()) + 1, at(ident), at(weight).trimmed(), at(height).trimmed(), at(remark), {}});
    };
    EggLines lines(options);
    QByteArray ignored;
    try {
        lines.read(file, ignored);
        lines.finish(ignored);
    } catch (const EggFileUnclear &unclear) {
        throw EHaughError(unclear.problem);
    }
    const QStringList broken = lines.takeBroken();
    if (!broken.isEmpty())
        throw EHaughError(QStringLiteral("Die Datei wurde nicht eingelesen: %1").arg(broken.mid(0, 5).join(QStringLiteral("; "))));
    return eggs;
}
