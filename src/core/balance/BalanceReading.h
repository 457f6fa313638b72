#pragma once

// A lab balance's answer over its serial line, read as an egg's weight.
//
// The serial port (a transport elsewhere) sends BalanceRequest's bytes and
// cuts what comes back into lines at LF; ParseBalanceLine reads one line into
// a BalanceReading, knowing nothing of ports or windows; the window takes
// StoredWeight, or shows BalanceProblem when the reading is not taken. Only a
// stable reading in grams is taken. Its digits stay the text the balance
// sent, so a stored weight keeps exactly the balance's resolution.

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringView>

#include <optional>
#include <span>

// MT-SICS, Sartorius SBI, the A&D standard format, Ohaus.
enum class BalanceProtocol { MtSics, Sbi, AndGf, Ohaus };

// All four, in the order they are offered.
std::span<const BalanceProtocol> BalanceProtocols() noexcept;

// A protocol as the command line names it: "mt-sics", "sbi", "and", "ohaus"
// (in any case); nothing for another name.
std::optional<BalanceProtocol> BalanceProtocolNamed(QStringView name);

// Its name on the command line and in the settings.
QString BalanceProtocolName(BalanceProtocol protocol);
// What it is called where people read it ("MT-SICS", "Sartorius SBI",
// "A&D", "Ohaus").
QString BalanceProtocolTitle(BalanceProtocol protocol);

// The bytes asking for one weight at once, stable or not (MT-SICS "SI",
// SBI ESC P, A&D "Q", Ohaus "IP"): the answer comes in milliseconds, and
// the asker asks again while the balance settles.
QByteArray BalanceRequest(BalanceProtocol protocol);

// What to set on the balance, and the line it usually has, for the
// settings dialog.
QString BalanceSetUpHint(BalanceProtocol protocol);

struct BalanceReading {
    // Busy: the balance cannot weigh just now (MT-SICS "S I", while it
    // tares); asked again like an unstable one.
    enum class Kind { Stable, Unstable, Busy, Overload, Underload, OtherUnit, Error, Unreadable };
    Kind kind = Kind::Unreadable;
    // Stable and Unstable: the number's characters as sent, with "-" for a
    // negative value and without spaces, padding zeros or unit ("62.75").
    QString digits;
    // The unit as sent ("g", "kg", "PC"); empty for an SBI unstable value,
    // which comes without one.
    QString unit;
    // Error: the balance's code ("ES", "S I", "Err 101", "Stat", "EC,E1").
    QString detail;
};

// One line as received, without its CR LF (a trailing CR or LF is ignored).
// Any bytes: what is not a whole line of the protocol is Unreadable.
BalanceReading ParseBalanceLine(BalanceProtocol protocol, QByteArrayView line);

// The weight as the window stores it: the digits with `decimal` as their
// separator ("62,75"); empty unless the reading is stable, in grams and
// above zero.
QString StoredWeight(const BalanceReading &reading, QChar decimal);

// Why a reading is not taken, in German ("Waage nicht ruhig", "Waage meldet
// kg statt g", "Waage zeigt 0.00 g – kein Ei auf der Waage", …); empty when
// it is taken.
QString BalanceProblem(const BalanceReading &reading);
