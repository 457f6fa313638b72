/*
 * Draws a PDF through a callback into a memory buffer and returns the bytes.
 */
#include "PdfBytes.h"

#include <QBuffer>

QByteArray PdfBytes(const QPageLayout &layout, int resolution, const QString &title,
                    const std::function<void(QPdfWriter &)> &paint)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Haugh"));
        if (!title.isEmpty())
            writer.setTitle(title);
        writer.setResolution(resolution);
        writer.setPageLayout(layout);
        paint(writer);
    }
    return bytes;
}
