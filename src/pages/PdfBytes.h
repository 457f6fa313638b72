#pragma once

// A PDF drawn into memory, for a file that is then saved whole or not at all.

#include <QByteArray>
#include <QPageLayout>
#include <QPdfWriter>
#include <QString>

#include <functional>

// The bytes of the PDF that `paint` draws on the writer, which is set to the
// layout and the resolution (dots per inch), with the program as its
// creator and `title`, if any. `paint` begins and ends its own painting and
// throws what it fails with.
QByteArray PdfBytes(const QPageLayout &layout, int resolution, const QString &title,
                    const std::function<void(QPdfWriter &)> &paint);
