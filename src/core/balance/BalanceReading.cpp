#include "balance/BalanceReading.h"

#include <QList>

#include <algorithm>

namespace {

using Kind = BalanceReading::Kind;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

QByteArrayView trimmedSpaces(QByteArrayView text)
{
    while (!text.isEmpty() && text.front() == ' ')
        text = text.sliced(1);
    while (!text.isEmpty() && text.back() == ' ')
        text.chop(1);
    return text;
}

QList<QByteArrayView> words(QByteArrayView text)
{
    QList<QByteArrayView> found;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == ' ') {
            if (i > start)
                found.append(text.sliced(start, i - start));
            start = i + 1;
        }
    }
    return found;
}

// Digits with at most one "." or ",", at least one digit, no sign.
bool isNumber(QByteArrayView text)
{
    bool anyDigit = false;
    bool separator = false;
    for (const char c : text) {
        if (isDigit(c))
            anyDigit = true;
        else if ((c == '.' || c == ',') && !separator)
            separator = true;
        else
            return false;
    }
    return anyDigit;
}

QString latin1(QByteArrayView text)
{
    return QString::fromLatin1(text);
}

BalanceReading withKind(Kind kind)
{
    BalanceReading reading;
    reading.kind = kind;
    return reading;
}

BalanceReading error(const QString &code)
{
    BalanceReading reading = withKind(Kind::Error);
    reading.detail = code;
    return reading;
}

// Another unit is never taken, stable or not: what the user must change is
// the unit first.
BalanceReading weight(bool stable, bool negative, QByteArrayView number, QByteArrayView unit)
{
    BalanceReading reading;
    reading.unit = latin1(unit);
    if (unit != "g") {
        reading.kind = Kind::OtherUnit;
        return reading;
    }
    reading.kind = stable ? Kind::Stable : Kind::Unstable;
    reading.digits = (negative ? QStringLiteral("-") : QString()) + latin1(number);
    return reading;
}

// "S S     62.75 g": the value with its sign attached, the unit after it.
BalanceReading mtSicsLine(QByteArrayView line)
{
    const QList<QByteArrayView> w = words(line);
    if (w.size() == 1 && (w[0] == "ES" || w[0] == "ET" || w[0] == "EL"))
        return error(latin1(w[0]));
    if (w.size() < 2 || w[0] != "S" || line.front() != 'S')
        return {};
    if (w.size() == 2) {
        if (w[1] == "+")
            return withKind(Kind::Overload);
        if (w[1] == "-")
            return withKind(Kind::Underload);
        if (w[1] == "I")
            return withKind(Kind::Busy);
        if (w[1] == "L")
            return error(QStringLiteral("S L"));
        return {};
    }
    if (w.size() != 4 || (w[1] != "S" && w[1] != "D"))
        return {};
    QByteArrayView number = w[2];
    const bool negative = number.startsWith('-');
    if (negative)
        number = number.sliced(1);
    if (!isNumber(number))
        return {};
    return weight(w[1] == "S", negative, number, w[3]);
}

// SBI's trouble words stand alone on the line, with "Stat" before them in
// the form with an identifier.
std::optional<BalanceReading> sbiTrouble(QByteArrayView line)
{
    QByteArrayView text = trimmedSpaces(line);
    const bool status = text.startsWith("Stat");
    if (status)
        text = trimmedSpaces(text.sliced(4));
    if (text == "H" || text == "HH" || text == "High")
        return withKind(Kind::Overload);
    if (text == "L" || text == "LL" || text == "Low")
        return withKind(Kind::Underload);
    const QList<QByteArrayView> w = words(text);
    if (w.size() == 2 && w[0].compare("Err", Qt::CaseInsensitive) == 0 && isNumber(w[1]))
        return error(latin1(w[0]) + QLatin1Char(' ') + latin1(w[1]));
    if (status && text.isEmpty())
        return error(QStringLiteral("Stat"));
    if (status)
        return error(QStringLiteral("Stat ") + latin1(text));
    return std::nullopt;
}

// Fixed columns: sign, nine characters of value, a space, three of unit; an
// identifier of six before them in the long form. The length is what tells a
// whole unstable value (it has no unit) from a line cut short.
BalanceReading sbiLine(QByteArrayView line)
{
    if (const std::optional<BalanceReading> trouble = sbiTrouble(line))
        return *trouble;
    QByteArrayView body = line;
    if (line.size() == 20) {
        // Net or gross only: other identifiers label tares, totals, counts.
        const QByteArrayView id = trimmedSpaces(line.first(6));
        if (!(id.isEmpty() || id == "N" || id == "N1" || id == "G" || id == "G#"))
            return {};
        body = line.sliced(6);
    } else if (line.size() != 14) {
        return {};
    }
    const char sign = body[0];
    if ((sign != '+' && sign != '-' && sign != ' ') || body[10] != ' ')
        return {};
    const QByteArrayView number = trimmedSpaces(body.sliced(1, 9));
    const QByteArrayView unit = trimmedSpaces(body.sliced(11));
    if (!isNumber(number))
        return {};
    if (unit.isEmpty()) {
        BalanceReading reading = withKind(Kind::Unstable);
        reading.digits = (sign == '-' ? QStringLiteral("-") : QString()) + latin1(number);
        return reading;
    }
    return weight(true, sign == '-', number, unit);
}

// "+00062.75" pads with zeros; one stays before the separator.
QByteArrayView withoutPaddingZeros(QByteArrayView number)
{
    while (number.size() > 1 && number[0] == '0' && isDigit(number[1]))
        number = number.sliced(1);
    return number;
}

// "ST,+00062.75  g": a header, a comma, the signed value, the unit.
BalanceReading andLine(QByteArrayView line)
{
    if (line.size() >= 5 && line.startsWith("EC,E") && isNumber(line.sliced(4)))
        return error(latin1(line));
    if (line.size() < 4 || line[2] != ',' || (line[3] != '+' && line[3] != '-'))
        return {};
    const QByteArrayView header = line.first(2);
    const bool negative = line[3] == '-';
    if (header == "OL")
        return withKind(negative ? Kind::Underload : Kind::Overload);
    if (header != "ST" && header != "US" && header != "QT")
        return {};
    const QByteArrayView data = line.sliced(4);
    const qsizetype space = data.indexOf(' ');
    if (space < 0)
        return {};
    const QByteArrayView number = data.first(space);
    const QByteArrayView unit = trimmedSpaces(data.sliced(space));
    if (!isNumber(number) || unit.isEmpty() || unit.contains(' '))
        return {};
    if (header == "QT") {
        // A count of pieces, not a weight.
        BalanceReading reading = withKind(Kind::OtherUnit);
        reading.unit = latin1(unit);
        return reading;
    }
    return weight(header == "ST", negative, withoutPaddingZeros(number), unit);
}

bool isClock(QByteArrayView word)
{
    if (word.size() != 8 || word[2] != ':' || word[5] != ':')
        return false;
    for (const qsizetype i : { 0, 1, 3, 4, 6, 7 }) {
        if (!isDigit(word[i]))
            return false;
    }
    return true;
}

// "    62.75 g ?": the value (its sign may stand apart), the unit, "?" when
// unstable, then a net or gross legend or a time. Other legends (TOTAL, a
// tare, a density) mean the value is not one egg's weight.
BalanceReading ohausLine(QByteArrayView line)
{
    QList<QByteArrayView> w = words(line);
    if (w.size() == 1 && w[0] == "ES")
        return error(QStringLiteral("ES"));
    if (w.size() == 2 && w[0].compare("Err", Qt::CaseInsensitive) == 0)
        return error(latin1(w[0]) + QLatin1Char(' ') + latin1(w[1]));
    if (w.size() == 1 && (w[0] == "OL" || w[0] == "-OL-"))
        return withKind(Kind::Overload);
    if (w.size() == 1 && (w[0] == "UL" || w[0] == "-UL-"))
        return withKind(Kind::Underload);
    bool negative = false;
    if (!w.isEmpty() && w[0] == "-") {
        negative = true;
        w.removeFirst();
    } else if (!w.isEmpty() && w[0].startsWith('-')) {
        negative = true;
        w[0] = w[0].sliced(1);
    }
    if (w.size() < 2 || !isNumber(w[0]))
        return {};
    qsizetype next = 2;
    const bool unstable = next < w.size() && w[next] == "?";
    if (unstable)
        ++next;
    for (; next < w.size(); ++next) {
        const QByteArrayView legend = w[next];
        if (!(legend == "N" || legend == "G" || legend == "NET" || legend == "B/G"
                || isClock(legend)))
            return {};
    }
    return weight(!unstable, negative, w[0], w[1]);
}

// A serial line's settings: parity 'N' (none), 'E' (even) or 'O' (odd).
struct BalanceLine {
    int baud;
    int dataBits;
    char parity;
    int stopBits;
};

// Everything of a protocol, one row each: a protocol more is a row here and
// its parser.
struct ProtocolRow {
    BalanceProtocol protocol;
    const char *name;  // on the command line and in the settings
    const char *title; // where people read it
    QByteArrayView request;
    BalanceReading (*parse)(QByteArrayView line);
    const char *setUp; // what to set on the balance
    BalanceLine usual;
};

const ProtocolRow kProtocolRows[] = {
    {BalanceProtocol::MtSics, "mt-sics", "MT-SICS", "SI\r\n", mtSicsLine,
     "An der Waage: Schnittstelle als Host bzw. MT-SICS, Handshake aus.", {9600, 8, 'N', 1}},
    {BalanceProtocol::Sbi, "sbi", "Sartorius SBI", "\x1bP\r\n", sbiLine,
     "An der Waage: Datenausgabe SBI, auf Anforderung (Druckbefehl), 16 oder 22 Zeichen, Handshake aus.",
     {1200, 7, 'O', 1}},
    {BalanceProtocol::AndGf, "and", "A&D", "Q\r\n", andLine,
     "An der Waage: Datenformat A&D-Standard, Befehlsmodus oder Druck mit der PRINT-Taste.", {2400, 7, 'E', 1}},
    {BalanceProtocol::Ohaus, "ohaus", "Ohaus", "IP\r\n", ohausLine,
     "An der Waage: Druck auf Anforderung oder mit der Drucktaste, Einheit g.", {9600, 8, 'N', 1}},
};

const BalanceProtocol kProtocols[] = {BalanceProtocol::MtSics, BalanceProtocol::Sbi, BalanceProtocol::AndGf,
                                      BalanceProtocol::Ohaus};

const ProtocolRow &rowOf(BalanceProtocol protocol)
{
    return *std::find_if(std::begin(kProtocolRows), std::end(kProtocolRows),
                         [protocol](const ProtocolRow &row) { return row.protocol == protocol; });
}

} // namespace

std::span<const BalanceProtocol> BalanceProtocols() noexcept
{
    return kProtocols;
}

std::optional<BalanceProtocol> BalanceProtocolNamed(QStringView name)
{
    for (const ProtocolRow &row : kProtocolRows) {
        if (name.compare(QLatin1String(row.name), Qt::CaseInsensitive) == 0)
            return row.protocol;
    }
    return std::nullopt;
}

QString BalanceProtocolName(BalanceProtocol protocol)
{
    return QLatin1String(rowOf(protocol).name);
}

QString BalanceProtocolTitle(BalanceProtocol protocol)
{
    return QString::fromUtf8(rowOf(protocol).title);
}

QByteArray BalanceRequest(BalanceProtocol protocol)
{
    return rowOf(protocol).request.toByteArray();
}

QString BalanceSetUpHint(BalanceProtocol protocol)
{
    const BalanceLine usual = rowOf(protocol).usual;
    const QString parity = usual.parity == 'E'   ? QStringLiteral("gerade")
                           : usual.parity == 'O' ? QStringLiteral("ungerade")
                                                 : QStringLiteral("keine");
    return QStringLiteral("%1 Üblich: %2 Baud, %3 Datenbits, %4 Parität, %5 %6.")
        .arg(QString::fromUtf8(rowOf(protocol).setUp))
        .arg(usual.baud)
        .arg(usual.dataBits)
        .arg(parity)
        .arg(usual.stopBits)
        .arg(usual.stopBits == 1 ? QStringLiteral("Stoppbit") : QStringLiteral("Stoppbits"));
}

BalanceReading ParseBalanceLine(BalanceProtocol protocol, QByteArrayView line)
{
    while (!line.isEmpty() && (line.back() == '\r' || line.back() == '\n'))
        line.chop(1);
    // Balances send printable ASCII only; anything else is line noise.
    for (const char c : line) {
        if (c < ' ' || c > '~')
            return {};
    }
    if (line.isEmpty())
        return {};
    return rowOf(protocol).parse(line);
}

namespace {

// A stable reading in grams that an egg can weigh: not below zero, as an
// untared pan shows, nor zero, as an empty one does.
bool weighsAnEgg(const BalanceReading &reading)
{
    return !reading.digits.startsWith(u'-') &&
           std::any_of(reading.digits.begin(), reading.digits.end(), [](QChar c) { return c.isDigit() && c != u'0'; });
}

} // namespace

QString StoredWeight(const BalanceReading &reading, QChar decimal)
{
    if (reading.kind != Kind::Stable || reading.unit != QLatin1String("g") || !weighsAnEgg(reading))
        return {};
    QString stored = reading.digits;
    stored.replace(QLatin1Char('.'), decimal);
    stored.replace(QLatin1Char(','), decimal);
    return stored;
}

QString BalanceProblem(const BalanceReading &reading)
{
    switch (reading.kind) {
    case Kind::Stable:
        if (reading.digits.startsWith(u'-'))
            return QStringLiteral("Waage zeigt %1 g – bitte tarieren").arg(reading.digits);
        if (!weighsAnEgg(reading))
            return QStringLiteral("Waage zeigt %1 g – kein Ei auf der Waage").arg(reading.digits);
        return {};
    case Kind::Unstable:
        return QStringLiteral("Waage nicht ruhig");
    case Kind::Busy:
        return QStringLiteral("Waage beschäftigt");
    case Kind::Overload:
        return QStringLiteral("Waage überlastet");
    case Kind::Underload:
        return QStringLiteral("Waage im Unterlastbereich");
    case Kind::OtherUnit:
        return QStringLiteral("Waage meldet ") + reading.unit + QStringLiteral(" statt g");
    case Kind::Error:
        return QStringLiteral("Waage meldet Fehler ") + reading.detail;
    case Kind::Unreadable:
        return QStringLiteral("Zeile der Waage nicht lesbar");
    }
    return {};
}
