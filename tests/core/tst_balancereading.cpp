// Lines as balances send them, read into what the window takes or shows.

#include "balance/BalanceLines.h"
#include "balance/BalanceReading.h"

#include <QTest>

namespace {

// Keeps embedded NULs, which a plain char pointer would end at.
template <qsizetype N> QByteArray bytes(const char (&text)[N])
{
    // N counts the literal's terminating NUL, so bytes("ES") has N = 3 and yields two bytes, and
    // bytes("") yields an empty array rather than one holding a NUL.
    return QByteArray(text, N - 1);
}

using Kind = BalanceReading::Kind;

// One row: the protocol as the command line names it, the line, and what is
// read from it; the stored text has "," as its separator.
void reading(const char *name, const char *protocol, const QByteArray &line, Kind kind,
    const QString &digits = {}, const QString &unit = {}, const QString &stored = {})
{
    // The values must follow the column order set up in readsLines_data. An omitted digits, unit
    // or stored defaults to an empty string, and that empty string is the expected result for rows
    // that carry no number.
    QTest::newRow(name) << QString::fromLatin1(protocol) << line << kind << digits << unit
                        << stored;
}

} // namespace

// QTest runs each _data slot first to build named rows. It then runs the matching slot once per
// row, and that slot reads the row back with QFETCH.
class TestBalanceReading : public QObject {
    Q_OBJECT
private slots:
    void asksWithTheManualsCommand_data();
    void asksWithTheManualsCommand();
    void readsLines_data();
    void readsLines();
    void namesTheProblem_data();
    void namesTheProblem();
    void cutsLines_data();
    void cutsLines();
};

void TestBalanceReading::readsLines_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("stored");

    // Positive stable gram readings are the only rows given a stored text. Negative, zero,
    // unstable and other-unit rows expect it empty.
    reading(
        "mt-sics stable", "mt-sics", bytes("S S     62.75 g"), Kind::Stable, "62.75", "g", "62,75");
    // The upper-case name must resolve like "mt-sics". A trailing CR LF must not change what is
    // read.
    reading("mt-sics CR LF ignored", "MT-SICS", bytes("S S     62.75 g\r\n"), Kind::Stable, "62.75",
        "g", "62,75");
    reading("mt-sics dynamic", "mt-sics", bytes("S D     62.80 g"), Kind::Unstable, "62.80", "g");
    // Digits keep a leading minus even though nothing is stored for them.
    reading("mt-sics negative keeps its sign, not stored", "mt-sics", bytes("S S     -0.02 g"), Kind::Stable,
        "-0.02", "g");
    reading("mt-sics zero, not stored", "mt-sics", bytes("S S      0.00 g"), Kind::Stable, "0.00", "g");
    reading("mt-sics overload", "mt-sics", bytes("S +"), Kind::Overload);
    reading("mt-sics underload", "mt-sics", bytes("S -"), Kind::Underload);
    // A unit other than g gives OtherUnit with the unit kept and no digits, whatever the number.
    reading("mt-sics kg", "mt-sics", bytes("S S   0.06275 kg"), Kind::OtherUnit, {}, "kg");
    reading("mt-sics busy", "mt-sics", bytes("S I"), Kind::Busy);
    reading("mt-sics logical error", "mt-sics", bytes("S L"), Kind::Error);
    reading("mt-sics syntax error", "mt-sics", bytes("ES"), Kind::Error);
    // A NUL inside the line, a missing unit or a cut-off status prefix each make the line
    // unreadable instead of being read loosely.
    reading("mt-sics NUL inside", "mt-sics", bytes("S S \0   62.75 g"), Kind::Unreadable);
    reading("mt-sics no unit yet", "mt-sics", bytes("S S     62.7"), Kind::Unreadable);
    reading("mt-sics start cut off", "mt-sics", bytes("S     62.75 g"), Kind::Unreadable);
    reading("mt-sics empty", "mt-sics", bytes(""), Kind::Unreadable);
    reading("sbi stable", "sbi", bytes("+    62.75 g  "), Kind::Stable, "62.75", "g", "62,75");
    // A leading N before the sign is accepted as a net identifier. The T row further down expects
    // a tare identifier to be unreadable.
    reading("sbi net identifier", "sbi", bytes("N     +    62.75 g  "), Kind::Stable, "62.75", "g",
        "62,75");
    // An unstable SBI line is expected without a unit, and it still reads as Unstable.
    reading("sbi unstable has no unit", "sbi", bytes("+    62.80    "), Kind::Unstable, "62.80");
    reading("sbi negative", "sbi", bytes("-     0.02 g  "), Kind::Stable, "-0.02", "g");
    reading("sbi High", "sbi", bytes("      High    "), Kind::Overload);
    reading("sbi H", "sbi", bytes("      H       "), Kind::Overload);
    reading("sbi Low", "sbi", bytes("      Low     "), Kind::Underload);
    reading("sbi kg", "sbi", bytes("+  0.06275 kg "), Kind::OtherUnit, {}, "kg");
    reading("sbi Err", "sbi", bytes("   Err 101    "), Kind::Error);
    reading("sbi Stat ERR", "sbi", bytes("Stat     ERR 101    "), Kind::Error);
    reading("sbi Stat", "sbi", bytes("Stat                "), Kind::Error);
    reading("sbi tare identifier", "sbi", bytes("T     +     5.00 g  "), Kind::Unreadable);
    reading("sbi cut in the value", "sbi", bytes("+    62.7"), Kind::Unreadable);
    reading("sbi cut before the unit", "sbi", bytes("+    62.75"), Kind::Unreadable);
    // A non-ASCII byte before the unit makes the line unreadable.
    reading("sbi non-ASCII", "sbi", bytes("+    62.75 \xb5g "), Kind::Unreadable);
    // Leading zeros of the fixed-width field are dropped: "+00062.75" gives "62.75".
    reading("and stable", "and", bytes("ST,+00062.75  g"), Kind::Stable, "62.75", "g", "62,75");
    reading("and unstable", "and", bytes("US,+00062.80  g"), Kind::Unstable, "62.80", "g");
    // One zero is left before the point: "+00000.50" gives "0.50", not ".50".
    reading(
        "and one zero kept", "and", bytes("ST,+00000.50  g"), Kind::Stable, "0.50", "g", "0,50");
    reading("and negative", "and", bytes("ST,-00000.02  g"), Kind::Stable, "-0.02", "g");
    // An overload line is told apart from an underload line only by the sign of the mantissa.
    reading("and overload", "and", bytes("OL,+9999999E+19"), Kind::Overload);
    reading("and negative overload", "and", bytes("OL,-9999999E+19"), Kind::Underload);
    reading("and kg", "and", bytes("ST,+0.062750 kg"), Kind::OtherUnit, {}, "kg");
    // A non-weighing mode such as counting reports under its own unit and so reads as OtherUnit.
    reading("and counting", "and", bytes("QT,+00001234 PC"), Kind::OtherUnit, {}, "PC");
    reading("and error", "and", bytes("EC,E1"), Kind::Error);
    reading("and garbage", "and", bytes("\xff\xfe,+\x00"), Kind::Unreadable);
    reading("and cut before the unit", "and", bytes("ST,+00062.75  "), Kind::Unreadable);
    reading("and cut in the value", "and", bytes("ST,+0006"), Kind::Unreadable);
    reading("ohaus stable", "ohaus", bytes("    62.75 g"), Kind::Stable, "62.75", "g", "62,75");
    // The leading padding is optional, and an appended "?" marks the reading unstable.
    reading("ohaus unpadded", "ohaus", bytes("62.75 g"), Kind::Stable, "62.75", "g", "62,75");
    reading("ohaus unstable", "ohaus", bytes("    62.80 g ?"), Kind::Unstable, "62.80", "g");
    // A sign standing apart from the number is joined to it: "-      0.02" gives "-0.02".
    reading(
        "ohaus sign apart", "ohaus", bytes("-      0.02 g"), Kind::Stable, "-0.02", "g");
    // Text after the unit, such as NET and a time, is tolerated. A trailing TOTAL makes the line
    // unreadable.
    reading("ohaus net and time", "ohaus", bytes("    62.75 g   NET 00:00:15"), Kind::Stable,
        "62.75", "g", "62,75");
    reading("ohaus total", "ohaus", bytes("   207.80 g TOTAL"), Kind::Unreadable);
    reading("ohaus overload", "ohaus", bytes("     -OL-"), Kind::Overload);
    reading("ohaus lb", "ohaus", bytes("   0.1383 lb ?"), Kind::OtherUnit, {}, "lb");
    reading("ohaus error", "ohaus", bytes("ES"), Kind::Error);
    reading("ohaus garbage", "ohaus", bytes("\x80\x00g\x7f"), Kind::Unreadable);
    reading("ohaus no unit yet", "ohaus", bytes("    62.7"), Kind::Unreadable);
}

// Fails the row if the protocol name does not resolve. The stored text is built with ',' as the
// decimal separator, so digits "62.75" must come back as "62,75".
void TestBalanceReading::readsLines()
{
    QFETCH(QString, protocol);
    QFETCH(QByteArray, line);
    QFETCH(Kind, kind);
    QFETCH(QString, digits);
    QFETCH(QString, unit);
    QFETCH(QString, stored);
    const std::optional<BalanceProtocol> named = BalanceProtocolNamed(protocol);
    QVERIFY(named);
    const BalanceReading reading = ParseBalanceLine(*named, line);
    QCOMPARE(reading.kind, kind);
    QCOMPARE(reading.digits, digits);
    QCOMPARE(reading.unit, unit);
    QCOMPARE(StoredWeight(reading, u','), stored);
}

// An empty problem means the reading would be taken. The "kg while unstable" row expects the unit
// complaint to win over instability. Stable readings at or below zero also get a problem, which
// matches their empty stored text in readsLines.
void TestBalanceReading::namesTheProblem_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("problem"); // empty: taken

    QTest::newRow("taken") << "mt-sics" << bytes("S S     62.75 g") << "";
    QTest::newRow("unstable") << "mt-sics" << bytes("S D     62.80 g") << "Waage nicht ruhig";
    QTest::newRow("overload") << "mt-sics" << bytes("S +") << "Waage überlastet";
    QTest::newRow("underload") << "mt-sics" << bytes("S -") << "Waage im Unterlastbereich";
    QTest::newRow("kg") << "mt-sics" << bytes("S S   0.06275 kg") << "Waage meldet kg statt g";
    QTest::newRow("kg while unstable")
        << "ohaus" << bytes("0.0628 kg ?") << "Waage meldet kg statt g";
    QTest::newRow("ES") << "mt-sics" << bytes("ES") << "Waage meldet Fehler ES";
    QTest::newRow("S I") << "mt-sics" << bytes("S I") << "Waage beschäftigt";
    QTest::newRow("S L") << "mt-sics" << bytes("S L") << "Waage meldet Fehler S L";
    QTest::newRow("Stat") << "sbi" << bytes("Stat                ") << "Waage meldet Fehler Stat";
    QTest::newRow("ERR") << "sbi" << bytes("Stat     ERR 101    ") << "Waage meldet Fehler ERR 101";
    QTest::newRow("EC") << "and" << bytes("EC,E1") << "Waage meldet Fehler EC,E1";
    QTest::newRow("unreadable") << "and" << bytes("ST,+0006") << "Zeile der Waage nicht lesbar";
    QTest::newRow("below zero") << "mt-sics" << bytes("S S     -0.02 g") << "Waage zeigt -0.02 g – bitte tarieren";
    QTest::newRow("empty pan") << "and" << bytes("ST,+00000.00  g") << "Waage zeigt 0.00 g – kein Ei auf der Waage";
}

void TestBalanceReading::namesTheProblem()
{
    QFETCH(QString, protocol);
    QFETCH(QByteArray, line);
    QFETCH(QString, problem);
    const BalanceReading reading = ParseBalanceLine(*BalanceProtocolNamed(protocol), line);
    QCOMPARE(BalanceProblem(reading), problem);
}

// Expected lines end before the LF and keep any CR. longLine is one byte past kLongest. Its run
// without an LF must be dropped together with the following text up to the next LF.
void TestBalanceReading::cutsLines_data()
{
    QTest::addColumn<QByteArrayList>("chunks");
    QTest::addColumn<bool>("openedMidLine");
    QTest::addColumn<QByteArrayList>("lines");

    const QByteArray longLine(BalanceLines::kLongest + 1, 'x');
    QTest::newRow("whole lines") << QByteArrayList{"S S     62.75 g\r\nS D    1.0 g\r\n"} << false
                                 << QByteArrayList{"S S     62.75 g\r", "S D    1.0 g\r"};
    // The last chunk "\n+" ends the line. The "+" after it stays pending and is not returned.
    QTest::newRow("split across reads, trailing spaces kept")
        << QByteArrayList{"+    62.7", "5 g  ", "\r", "\n+"} << false << QByteArrayList{"+    62.75 g  \r"};
    QTest::newRow("unended line waits") << QByteArrayList{"ST,+00062.75  g"} << false << QByteArrayList{};
    // With skipPartial, everything before the first LF is discarded, because a port opened
    // mid-line would otherwise yield a cut-off first line.
    QTest::newRow("opened mid-line: its tail dropped")
        << QByteArrayList{"62.75 g\r\n", "    63.10 g\r\n"} << true << QByteArrayList{"    63.10 g\r"};
    QTest::newRow("noise without LF dropped to the next LF")
        << QByteArrayList{longLine, "more\r\n", "S S     62.75 g\r\n"} << false
        << QByteArrayList{"S S     62.75 g\r"};
    // Empty lines are returned so the parser can decide about them; "\n\n" gives two empty lines.
    QTest::newRow("empty lines kept for the parser") << QByteArrayList{"\n\n"} << false << QByteArrayList{"", ""};
}

// Only complete lines are collected across all chunks. A partial line left over after the last
// chunk never reaches got.
void TestBalanceReading::cutsLines()
{
    QFETCH(QByteArrayList, chunks);
    QFETCH(bool, openedMidLine);
    QFETCH(QByteArrayList, lines);
    BalanceLines cutter;
    if (openedMidLine)
        cutter.skipPartial();
    QByteArrayList got;
    for (const QByteArray &chunk : chunks)
        got << cutter.take(chunk);
    QCOMPARE(got, lines);
}

// Each request ends in CR LF. The SBI request begins with the ESC control byte.
void TestBalanceReading::asksWithTheManualsCommand_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QByteArray>("request"); // as each balance's manual writes it
    QTest::addColumn<QString>("usual");      // the line its manual gives as the default
    QTest::newRow("MT-SICS: SI, the weight at once")
        << "mt-sics" << bytes("SI\r\n") << "9600 Baud, 8 Datenbits, keine Parität, 1 Stoppbit.";
    QTest::newRow("SBI: ESC P, print") << "sbi" << bytes("\x1bP\r\n")
                                       << "1200 Baud, 7 Datenbits, ungerade Parität, 1 Stoppbit.";
    QTest::newRow("A&D: Q, output once") << "and" << bytes("Q\r\n")
                                         << "2400 Baud, 7 Datenbits, gerade Parität, 1 Stoppbit.";
    QTest::newRow("Ohaus: IP, print at once") << "ohaus" << bytes("IP\r\n")
                                              << "9600 Baud, 8 Datenbits, keine Parität, 1 Stoppbit.";
}

// The hint must begin with the "An der Waage: " prefix and end with " Üblich: " plus the row's
// usual line. QVERIFY2 prints the whole hint when this fails.
void TestBalanceReading::asksWithTheManualsCommand()
{
    QFETCH(QString, protocol);
    QFETCH(QByteArray, request);
    const std::optional<BalanceProtocol> named = BalanceProtocolNamed(protocol);
    QVERIFY(named);
    QCOMPARE(BalanceRequest(*named), request);
    QFETCH(QString, usual);
    const QString hint = BalanceSetUpHint(*named);
    QVERIFY2(hint.startsWith(QStringLiteral("An der Waage: ")) && hint.endsWith(QStringLiteral(" Üblich: ") + usual),
             qPrintable(hint));
}

// No application object is created, so these tests must not rely on one.
QTEST_APPLESS_MAIN(TestBalanceReading)
#include "tst_balancereading.moc"
