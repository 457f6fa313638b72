// Stored eggs read by the one rule for measurements and evaluated in one
// place: what the window, the export, the report and the store all show.

#include "eggs/Evaluation.h"
#include "eggs/History.h"
#include "eggs/Measurement.h"
#include "eggs/SeriesRules.h"
#include "numbers/DecimalText.h"

#include <QTest>

class TestEggs : public QObject {
    Q_OBJECT
private slots:
    // Runs once before every test function, so the formatted values expected below, such as the HU
    // "72,00", are written with a comma as the decimal symbol.
    void initTestCase() { SetDecimalSymbol(QStringLiteral(",")); }
    void measurementRule_data();
    void measurementRule();
    void evaluatedAsShown_data();
    void evaluatedAsShown();
    void changesForTheReader_data();
    void changesForTheReader();
    void nextKennung_data();
    void nextKennung();
    void headsChangedOnBothSides_data();
    void headsChangedOnBothSides();
};

void TestEggs::measurementRule_data()
{
    // Each row gives a raw text and what four functions must return for it. When the text is
    // rejected, the plain and shown forms are the input unchanged.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("problem"); // empty: a measurement
    QTest::addColumn<QString>("plain");   // for a spreadsheet, with ","
    QTest::addColumn<QString>("shown");   // under a heading that names the unit

    QTest::newRow("comma") << "62,75" << "" << "62,75" << "62,75";
    // A point is accepted as the separator. The plain form rewrites it to the separator passed in
    // ("62.4" becomes "62,4"), while the shown form keeps it as typed.
    QTest::newRow("point") << "62.4" << "" << "62,4" << "62.4";
    // A trailing " g" or " mm" is dropped, but the digits stay as typed: "63,0" is not shortened
    // to "63".
    QTest::newRow("unit g, digits kept") << "63,0 g" << "" << "63,0" << "63,0";
    QTest::newRow("unit mm") << "8,1 mm" << "" << "8,1" << "8,1";
    QTest::newRow("spaces around") << "  60  " << "" << "60" << "60";
    // The problem text starts with the field name passed as the first argument, here "Gewicht".
    QTest::newRow("minus") << "-62" << "Gewicht ist keine Zahl: -62" << "-62" << "-62";
    QTest::newRow("space inside") << "6 2,75" << "Gewicht ist keine Zahl: 6 2,75" << "6 2,75" << "6 2,75";
    QTest::newRow("two separators") << "1.2.3" << "Gewicht ist keine Zahl: 1.2.3" << "1.2.3" << "1.2.3";
    // Only the units g and mm are stripped, so "kg" makes the whole text no number.
    QTest::newRow("another unit") << "62 kg" << "Gewicht ist keine Zahl: 62 kg" << "62 kg" << "62 kg";
    QTest::newRow("no digit") << "," << "Gewicht ist keine Zahl: ," << "," << ",";
    // Empty text gives its own message, "fehlt", instead of "keine Zahl".
    QTest::newRow("empty") << "" << "Gewicht fehlt" << "" << "";
}

void TestEggs::measurementRule()
{
    QFETCH(QString, text);
    QFETCH(QString, problem);
    QFETCH(QString, plain);
    QFETCH(QString, shown);
    QCOMPARE(MeasurementProblem(QStringLiteral("Gewicht"), text), problem);
    // ReadMeasurement yields a value exactly when MeasurementProblem reports nothing, so the two
    // functions keep one rule.
    QCOMPARE(ReadMeasurement(text).has_value(), problem.isEmpty());
    QCOMPARE(PlainMeasurement(text, u','), plain);
    QCOMPARE(MeasurementWithoutUnit(text), shown);
}

void TestEggs::evaluatedAsShown_data()
{
    QTest::addColumn<QString>("weight");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("hu");
    QTest::addColumn<QString>("grade");
    QTest::addColumn<QString>("question"); // asked in the entry row before it is stored

    // The row expects AA for an HU shown as 72,00, so the grade must follow the value as displayed
    // with two decimals.
    QTest::newRow("shown 72,00 is AA") << "70" << "5,83" << "72,00" << "AA" << "";
    QTest::newRow("with units") << "62,75 g" << "7,5 mm" << "86,00" << "AA" << "";
    // Text the measurement rule rejects gives "ungültig" and no grade. OutsideRange asks nothing,
    // because there is no number to check.
    QTest::newRow("minus is not 62") << "-62" << "7,5" << "ungültig" << "" << "";
    QTest::newRow("space inside is not 62,75") << "6 2,75" << "7,5" << "ungültig" << "" << "";
    // Both values lie inside the ranges, yet the row name says an HU of 10 or less is not graded.
    QTest::newRow("inside the ranges, HU 10 or less") << "85" << "1" << "ungültig" << "" << "";
    // A height outside 1 to 12 mm is questioned in the entry row before storing, which catches a
    // missing comma such as 625 for 6,25.
    QTest::newRow("625 meant as 6,25") << "62" << "625" << "ungültig" << ""
                                       << "Eiklarhöhe 625 mm außerhalb 1 bis 12 mm";
    // 12 mm is still inside the range, so the upper height limit is inclusive and the egg is
    // graded.
    QTest::newRow("height on the edge") << "62" << "12" << "107,00" << "AA" << "";
    // The weight range excludes 100 g itself, as the message "bis unter 100 g" states.
    QTest::newRow("weight of 100 g") << "100" << "6" << "ungültig" << ""
                                     << "Gewicht 100 g außerhalb 30 bis unter 100 g";
    // With both values out of range, only the weight is named, so weight is checked before height.
    QTest::newRow("weight read first") << "12" << "625" << "ungültig" << ""
                                       << "Gewicht 12 g außerhalb 30 bis unter 100 g";
}

void TestEggs::evaluatedAsShown()
{
    QFETCH(QString, weight);
    QFETCH(QString, height);
    QFETCH(QString, hu);
    QFETCH(QString, grade);
    QFETCH(QString, question);
    // The fifth and sixth positional fields are weight and height. GradeLimits{} uses the default
    // limits throughout.
    const EvaluatedEgg egg = EvaluateEgg(EggRecord{0, 1, {}, weight, height, {}, {}, {}}, GradeLimits{});
    QCOMPARE(OutsideRange(weight, height).text, question);
    QCOMPARE(egg.hu, hu);
    QCOMPARE(egg.grade, grade);
    QCOMPARE(egg.valid, !grade.isEmpty());
    // Counted only when valid; all eggs count towards the number.
    const SampleStatistics statistics = StatisticsOf({egg}, GradeLimits{});
    // An invalid egg is not in count() but appears in invalidCount(), so each egg lands in exactly
    // one of the two.
    QCOMPARE(statistics.count(), egg.valid ? 1 : 0);
    QCOMPARE(statistics.invalidCount(), egg.valid ? 0 : 1);
    QCOMPARE(statistics.gradeCount(Grade::AA), grade == QStringLiteral("AA") ? 1 : 0);
    // ValidHaughUnit must agree with EvaluateEgg on validity for the same texts.
    QCOMPARE(ValidHaughUnit(weight, height).has_value(), egg.valid);
}

namespace {

// "1:7,5>7,9" is a change of egg 1's height, "1:7,9>7,5-" its undo and
// "1:7,5>7,9+" its redo.
HistoryEntry change(const QString &text)
{
    HistoryEntry entry;
    entry.series = 1;
    // The egg number is the text before ':'. The series is always 1 here.
    entry.egg = text.section(u':', 0, 0).toLongLong();
    entry.action = HistoryEntry::Action::EggChanged;
    QString values = text.section(u':', 1);
    // A trailing '-' marks an undo and '+' a redo. Without either, step keeps HistoryEntry's
    // default.
    if (values.endsWith(u'-') || values.endsWith(u'+')) {
        entry.step = values.endsWith(u'-') ? HistoryStep::Undone : HistoryStep::Redone;
        values.chop(1);
    }
    // Before and after each hold one field, "Eiklarhöhe". For example, "1:7,9>7,5-" gives egg 1,
    // Undone, before 7,9 and after 7,5.
    entry.before = {{QStringLiteral("Eiklarhöhe"), values.section(u'>', 0, 0)}};
    entry.after = {{QStringLiteral("Eiklarhöhe"), values.section(u'>', 1)}};
    return entry;
}

QString textOf(const HistoryEntry &entry)
{
    // textOf inverts change, so the filtered entries can be compared as the same short strings.
    const QString step = entry.step == HistoryStep::Undone ? QStringLiteral("-")
                         : entry.step == HistoryStep::Redone ? QStringLiteral("+")
                                                             : QString();
    return QStringLiteral("%1:%2>%3%4")
        .arg(entry.egg)
        .arg(entry.before.value(QStringLiteral("Eiklarhöhe")).toString(),
             entry.after.value(QStringLiteral("Eiklarhöhe")).toString(), step);
}

} // namespace

void TestEggs::changesForTheReader_data()
{
    QTest::addColumn<QStringList>("history");
    QTest::addColumn<QStringList>("left");
    // An undo carries the change's values swapped, 7,9>7,5 against 7,5>7,9, and the pair drops out
    // together.
    QTest::newRow("a change undone leaves nothing") << QStringList{"1:7,5>7,9", "1:7,9>7,5-"} << QStringList{};
    // The change and its undo cancel, and the redo is left as the only record of the edit.
    QTest::newRow("undone and redone: the change once, as redone")
        << QStringList{"1:7,5>7,9", "1:7,9>7,5-", "1:7,5>7,9+"} << QStringList{"1:7,5>7,9+"};
    QTest::newRow("churn: undo, redo, undo, redo")
        << QStringList{"1:7,5>7,9", "1:7,9>7,5-", "1:7,5>7,9+", "1:7,9>7,5-", "1:7,5>7,9+"}
        << QStringList{"1:7,5>7,9+"};
    // An undo with no matching earlier change is kept as it is.
    QTest::newRow("an undo whose change is not listed stays") << QStringList{"1:7,9>7,5-"} << QStringList{"1:7,9>7,5-"};
    // Pairing is per egg: egg 2's entry between them does not stop egg 1's undo from cancelling
    // its change.
    QTest::newRow("another egg's change between them does not part them")
        << QStringList{"1:7,5>7,9", "2:6>6,1", "1:7,9>7,5-"} << QStringList{"2:6>6,1"};
    // The undo only matches the egg's latest change. That is 7,9>8, whose reverse 8>7,9 differs,
    // so nothing cancels.
    QTest::newRow("an undo of an earlier change, not the last, stays")
        << QStringList{"1:7,5>7,9", "1:7,9>8", "1:7,9>7,5-"} << QStringList{"1:7,5>7,9", "1:7,9>8", "1:7,9>7,5-"};
    // The undo 7>8- cancels the hand change 8>7. The redo 8>7+ reverses 7>8 but cancels nothing,
    // so both remain.
    QTest::newRow("a redo never cancels a change done by hand")
        << QStringList{"1:7>8", "1:8>7", "1:7>8-", "1:8>7+"} << QStringList{"1:7>8", "1:8>7+"};
    // An unmarked reverse edit is a change of its own, not an undo, so both entries stay.
    QTest::newRow("a change done again by hand is no undo")
        << QStringList{"1:7,5>7,9", "1:7,9>7,5"} << QStringList{"1:7,5>7,9", "1:7,9>7,5"};
}

void TestEggs::changesForTheReader()
{
    QFETCH(QStringList, history);
    QFETCH(QStringList, left);
    QList<HistoryEntry> entries;
    for (const QString &text : history)
        entries.append(change(text));
    QStringList shown;
    for (const HistoryEntry &entry : WithoutUndoneSteps(entries))
        shown << textOf(entry);
    QCOMPARE(shown, left);
}

void TestEggs::nextKennung_data()
{
    QTest::addColumn<QStringList>("idents");
    QTest::addColumn<QString>("next");

    // With no eggs the first ident is "1".
    QTest::newRow("no eggs") << QStringList{} << "1";
    QTest::newRow("numbers") << QStringList{"1", "2", "3"} << "4";
    // The next ident follows the highest trailing number, here 7 + 1 = 8, not the last ident.
    QTest::newRow("the highest, not the last") << QStringList{"7", "2"} << "8";
    // The prefix and zero padding are kept at the old width: "A-09" becomes "A-10".
    QTest::newRow("leading zeros kept") << QStringList{"A-09"} << "A-10";
    // When the number outgrows its width, the ident widens: "A-99" becomes "A-100".
    QTest::newRow("a wider number than the zeros") << QStringList{"A-99"} << "A-100";
    // When no ident ends in a number, the result is the egg count plus one: two eggs give "3".
    QTest::newRow("none ends in a number: the count") << QStringList{"rot", "blau"} << "3";
    // A trailing number too long to count is ignored, and only "5" is used, giving "6".
    QTest::newRow("a number too long to count is passed over") << QStringList{"5", "X1234567890123456"} << "6";
}

void TestEggs::nextKennung()
{
    QFETCH(QStringList, idents);
    QFETCH(QString, next);
    QList<EggRecord> eggs;
    for (const QString &ident : idents)
        eggs.append(EggRecord{0, 0, ident, QStringLiteral("60"), QStringLiteral("6"), {}, {}, {}});
    QCOMPARE(NextIdent(eggs), next);
}

void TestEggs::headsChangedOnBothSides_data()
{
    // Heads as "Prüfer/Bemerkung": shown, typed here, stored by another program.
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("mine");
    QTest::addColumn<QString>("theirs");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QStringList>("clashes");

    // The examiner is changed here and the remark there. Both edits end up in mine and theirs, and
    // the expected base equals the stored head.
    QTest::newRow("other fields: both kept") << "M/a" << "W/a" << "M/b" << "W/b" << "W/b" << "M/b" << QStringList{};
    // Identical edits on both sides are no clash.
    QTest::newRow("the same change on both sides") << "M/a" << "W/a" << "W/a" << "W/a" << "W/a" << "M/a"
                                                   << QStringList{};
    // The examiner is changed to W here and to K in the store. "Prüfer" is reported, mine keeps W,
    // theirs K, and base stays the shown M/a.
    QTest::newRow("one field changed to two texts")
        << "M/a" << "W/a" << "K/a" << "W/a" << "K/a" << "M/a" << QStringList{"Prüfer"};
    // When nothing was typed, mine, theirs and base all become the stored head.
    QTest::newRow("nothing typed: theirs") << "M/a" << "M/a" << "K/b" << "K/b" << "K/b" << "K/b" << QStringList{};
}

void TestEggs::headsChangedOnBothSides()
{
    // Name and date are fixed, so only the examiner and remark, split at '/', differ between rows.
    const auto head = [](const QString &text) {
        SeriesHead made;
        made.name = QStringLiteral("Stall 3");
        made.date = QDate(2026, 12, 13);
        made.examiner = text.section(u'/', 0, 0);
        made.remark = text.section(u'/', 1);
        return made;
    };
    const auto text = [](const SeriesHead &made) { return made.examiner + u'/' + made.remark; };
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    const HeadMerge merge = MergeHeads(head(shown), head(typed), head(stored));
    // QTEST compares against the data column of the given name without a separate QFETCH.
    QTEST(text(merge.mine), "mine");
    QTEST(text(merge.theirs), "theirs");
    QTEST(text(merge.base), "base");
    QTEST(merge.clashes, "clashes");
    // A field untouched on all three sides comes through in mine unchanged.
    QCOMPARE(merge.mine.name, QStringLiteral("Stall 3"));
}

QTEST_APPLESS_MAIN(TestEggs)
#include "tst_eggs.moc"
