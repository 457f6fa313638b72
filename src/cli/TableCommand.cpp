// Haugh --table GV GB HV HB --pdf|--png|--csv DATEI: the table page of a
// range, as the table window reads its four fields.

#include "Command.h"

#include "PageLook.h"
#include "PdfBytes.h"
#include "TablePage.h"
#include "HaughError.h"
#include "OffscreenApplication.h"
#include "canvas/TPainterCanvas.h"
#include "numbers/DecimalText.h"
#include "output/Output.h"
#include "table/DrawTable.h"
#include "table/TableTexts.h"

#include <QBuffer>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>

#include <unistd.h>

namespace {

// This is both the default PNG size and the size runTable always lays the page out at, whatever
// --size says.
constexpr QSize kDefaultPngSize(1920, 1035);

// What --table makes of the page, and where it goes.
struct TableRequest {
    TableRange range;
    // The kind starts as Pdf, but RunTable always sets it from whichever of --pdf, --png or --csv
    // was given.
    enum class Kind { Pdf, Png, Csv } kind = Kind::Pdf;
    QString target;
    // A4 unless --paper names another size; --size likewise only overrides the PNG default.
    QPageSize paper{QPageSize::A4};
    QSize size = kDefaultPngSize;
};

// Tries every QPageSize id from 0 to LastPageSize and compares the name case-insensitively with
// both the key and the display name. The first match wins, so "letter" finds Letter. A name that
// matches neither throws WrongUsage.
QPageSize paperNamed(const QString &name)
{
    for (int id = 0; id <= QPageSize::LastPageSize; ++id) {
        const QPageSize paper(static_cast<QPageSize::PageSizeId>(id));
        if (paper.key().compare(name, Qt::CaseInsensitive) == 0 ||
            paper.name().compare(name, Qt::CaseInsensitive) == 0)
            return paper;
    }
    throw WrongUsage{QStringLiteral("Unbekanntes Papierformat: %1").arg(name)};
}

// Only a lowercase x splits the text: "800x600" gives 800×600, while "800X600" and "800x600x2" do
// not give two parts and are refused. Width and height must each lie in 1..20000.
QSize sizeNamed(const QString &text)
{
    const QStringList parts = text.split(u'x');
    bool wide = false;
    bool high = false;
    // With the wrong number of parts the flags stay false, so the check below rejects the text
    // before the empty QSize is used.
    const QSize size = parts.size() == 2 ? QSize(parts[0].toInt(&wide), parts[1].toInt(&high)) : QSize();
    // Larger pages would take gigabytes of pixels.
    if (!wide || !high || size.width() < 1 || size.height() < 1 || size.width() > 20000 ||
        size.height() > 20000)
        throw WrongUsage{QStringLiteral("Ungültige Größe: %1 (BREITExHÖHE, höchstens 20000x20000)").arg(text)};
    return size;
}

// 1200 is the writer's resolution, and the margins are 10 pt on every side of the landscape page.
QByteArray pdfPage(const TableRequest &request, const TablePageLook &look)
{
    // The printed page: landscape at the printer's 1200 dpi, within the
    // margins a PDF printer keeps, in the print colours.
    return PdfBytes(QPageLayout(request.paper, QPageLayout::Landscape, QMarginsF(10, 10, 10, 10), QPageLayout::Point),
                    1200, {}, [&](QPdfWriter &writer) {
                        TPainterCanvas canvas;
                        RenderTablePage(writer, canvas, request.range, PrintColours, look);
                    });
}

QByteArray pngPage(const TableRequest &request, const TablePageLook &look)
{
    // The window's page: a fresh page in the screen colours on white.
    QImage image(request.size, QImage::Format_RGB32);
    // A new QImage's pixels are uninitialised, so the page is drawn over explicit white.
    image.fill(Qt::white);
    TPainterCanvas canvas;
    RenderTablePage(image, canvas, request.range, ScreenColours, look);
    QByteArray bytes;
    // The buffer writes straight into bytes, so the PNG ends up in memory and SaveOutput writes
    // it, or stdout for "-", in one place.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        throw EHaughError::cannotWrite(request.target, QStringLiteral("PNG-Bild kann nicht erzeugt werden"));
    return bytes;
}

int runTable(const TableRequest &request, char *program)
{
    // Refused ranges fail here, before anything is set up.
    const TablePageLayout layout =
        LayOutTablePage(kDefaultPngSize.width(), kDefaultPngSize.height(), request.range);
    // The progress note goes to stderr only when stderr is a terminal, so scripts that pipe or
    // redirect it get no extra text.
    if (layout.CellCount() >= LongDrawingCells && isatty(STDERR_FILENO) == 1)
        Tell(QStringLiteral("Die Seite mit %1 Zellen wird gezeichnet …\n").arg(layout.CellCount()));

    // CSV needs no painting, so it returns before the offscreen application and fonts are set up.
    if (request.kind == TableRequest::Kind::Csv) {
        SaveOutput(TableCsv(layout, request.range), request.target);
        return 0;
    }
    // In the fonts and with the logo the windows use.
    const OffscreenApplication application(program);
    const TablePageLook look = DesignPageLook();
    SaveOutput(request.kind == TableRequest::Kind::Pdf ? pdfPage(request, look) : pngPage(request, look),
               request.target);
    return 0;
}

} // namespace

// Checks run in order: exactly four operands, exactly one output, then --paper and --size must
// match that output. A wrong call is reported before runTable lays anything out.
int RunTable(const Arguments &given, char *program)
{
    const QStringList &numbers = given.operands();
    if (numbers.size() != 4)
        throw WrongUsage{QStringLiteral("--table braucht vier Zahlen: GEWICHT_VON GEWICHT_BIS HÖHE_VON HÖHE_BIS")};
    TableRequest request;
    request.range = TableRange{ReadField(numbers[0]), ReadField(numbers[1]), ReadField(numbers[2]), ReadField(numbers[3])};
    // Counting the three flags catches both "none" and "more than one" with a single sum.
    const int outputs = int(given.has("--pdf")) + int(given.has("--png")) + int(given.has("--csv"));
    if (outputs > 1)
        throw WrongUsage{QStringLiteral("Nur eine Ausgabe: --pdf, --png oder --csv")};
    if (outputs == 0)
        throw WrongUsage{QStringLiteral("--table braucht eine Ausgabe: --pdf, --png oder --csv")};
    request.kind = given.has("--pdf")   ? TableRequest::Kind::Pdf
                   : given.has("--png") ? TableRequest::Kind::Png
                                        : TableRequest::Kind::Csv;
    request.target = *given.value(request.kind == TableRequest::Kind::Pdf   ? "--pdf"
                                  : request.kind == TableRequest::Kind::Png ? "--png"
                                                                            : "--csv");
    // --paper with --png or --csv is refused rather than ignored, and the same holds for --size
    // without --png below.
    if (const std::optional<QString> paper = given.value("--paper")) {
        if (request.kind != TableRequest::Kind::Pdf)
            throw WrongUsage{QStringLiteral("--paper gilt nur für --pdf")};
        request.paper = paperNamed(*paper);
    }
    if (const std::optional<QString> size = given.value("--size")) {
        if (request.kind != TableRequest::Kind::Png)
            throw WrongUsage{QStringLiteral("--size gilt nur für --png")};
        request.size = sizeNamed(*size);
    }
    return runTable(request, program);
}
