#pragma once

// The maker shown on the table page. The calculator window's layout carries
// the same maker in its panel.

#include <QString>

#include <array>

inline const std::array<QString, 5> &Letterhead()
{
    static const std::array<QString, 5> lines{
        QStringLiteral("Ovalis Labortechnik GmbH"),
        QStringLiteral("Eichenweg 7"),
        QStringLiteral("99999 Musterstadt"),
        QStringLiteral("WWW.OVALIS.EXAMPLE"),
        QStringLiteral("LABOR@OVALIS.EXAMPLE  Tel.+49 123 4567890"),
    };
    return lines;
}
