#pragma once

// The maker shown on the table page and in the About box. The calculator
// window's layout carries the same maker in its panel.

#include <QString>

#include <array>

struct MakerLines {
    QString name;
    QString street;
    QString town;
    QString web;
    QString mailAndPhone;
};

inline const MakerLines &Maker()
{
    static const MakerLines maker{
        QStringLiteral("Ovalis Labortechnik GmbH"),
        QStringLiteral("Eichenweg 7"),
        QStringLiteral("99999 Musterstadt"),
        QStringLiteral("WWW.OVALIS.EXAMPLE"),
        QStringLiteral("LABOR@OVALIS.EXAMPLE  Tel.+49 123 4567890"),
    };
    return maker;
}

// The lines of the table page's letterhead, top to bottom.
inline const std::array<QString, 5> &Letterhead()
{
    static const std::array<QString, 5> lines{Maker().name, Maker().street, Maker().town, Maker().web,
                                              Maker().mailAndPhone};
    return lines;
}
