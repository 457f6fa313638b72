/*
 * Converts each widget's negative "fontHeight" pixel height to points at 96 dpi, root first, then
 * sizes every label without a picture to its text in the new font.
 */
#include "DesignFonts.h"

#include <QLabel>
#include <QVariant>
#include <QWidget>

namespace {

void applyFontHeight(QWidget *widget)
{
    const QVariant height = widget->property("fontHeight");
    if (!height.isValid() || height.toInt() >= 0)
        return;
    QFont font = widget->font();
    // For a fontHeight of -16: 16 × 72 / 96 = 12 points.
    font.setPointSizeF(-height.toInt() * 72.0 / 96.0); // pixels at 96 dpi
    widget->setFont(font);
}

} // namespace

void ApplyDesignFonts(QWidget *root)
{
    applyFontHeight(root);
    const auto children = root->findChildren<QWidget *>();
    for (QWidget *child : children)
        applyFontHeight(child);
    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (label->pixmap().isNull())
            FitLabelToText(label);
    }
}

void FitLabelToText(QWidget *label)
{
    label->resize(label->sizeHint());
}
