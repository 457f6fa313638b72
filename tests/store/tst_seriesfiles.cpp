// A series in and out of files: the CSV export and import, the report, and
// the series commands of the command line on a real database.

#include "HaughError.h"
#include "PrintedPages.h"
#include "eggs/SeriesCsv.h"
#include "SeriesReport.h"
#include "SeriesStore.h"
#include "numbers/DecimalText.h"

#include <QGuiApplication>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

SeriesHead headNamed(const QString &name)
{
    SeriesHead head;
    head.name = name;
    head.date = QDate(2026, 12, 1);
    return head;
}

} // namespace

class TestSeriesFiles : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { SetDecimalSymbol(QStringLiteral(",")); }
    void seriesCommands_data();
    void seriesCommands();
    void exportThenImportIsTheSameSeries();
    void reportPagesAndText();
};

void TestSeriesFiles::seriesCommands_data()
{
    QTest::addColumn<QStringList>("arguments"); // after the database; {db} is its path
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out"); // a part of standard output, or of the file written

    const QString herde = QStringLiteral(HAUGH_FIXTURES "/herde7.csv");
    QTest::newRow("import prints the new ID") << QStringList{"--series-import", herde, "--name", "Herde 7"} << 0 << "2\n";
    QTest::newRow("list") << QStringList{"--series-list"} << 0 << "1;Stall 1;2026-12-01;1;76,84\n";
    QTest::newRow("export by name") << QStringList{"--series-export", "Stall 1", "--csv", "{out}"} << 0
                                    << "Kennung;Gewicht (g);Eiklarhöhe (mm);HU;Klasse;Bemerkung\n1;60;6;76,80;AA;\n";
    QTest::newRow("report by ID") << QStringList{"--series-report", "1", "--pdf", "{out}"} << 0 << "%PDF";
    QTest::newRow("no such series") << QStringList{"--series-export", "Stall 9", "--csv", "{out}"} << 1 << "";
    QTest::newRow("export without its file") << QStringList{"--series-export", "1"} << 2 << "";
}

void TestSeriesFiles::seriesCommands()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m.sqlite"));
    {
        SeriesStore store(path);
        const qint64 series = store.createSeries(headNamed(QStringLiteral("Stall 1")));
        store.addEgg(series, EggRecord{0, 0, QStringLiteral("1"), QStringLiteral("60"), QStringLiteral("6"), {}, {}});
    }
    const QString file = dir.filePath(QStringLiteral("ausgabe"));
    arguments.replaceInStrings(QStringLiteral("{out}"), file);
    // Both spellings of the database option.
    for (const QStringList &database : {QStringList{"--database", path}, QStringList{"--database=" + path}}) {
        QFile::remove(file);
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
        environment.remove(QStringLiteral("DISPLAY"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(HAUGH_PROGRAM), database + arguments);
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), exitCode);
        QFile written(file);
        const QByteArray output = written.open(QIODevice::ReadOnly) ? written.readAll() : process.readAllStandardOutput();
        QVERIFY2(output.contains(out.toUtf8()), output.left(300).constData());
        if (arguments.first() == QStringLiteral("--series-import"))
            break; // a second import would be a second series
    }
}

void TestSeriesFiles::exportThenImportIsTheSameSeries()
{
    const QList<EggRecord> eggs{
        {0, 1, QStringLiteral("A-1"), QStringLiteral("62,75"), QStringLiteral("7,5"), QStringLiteral("gut"), {}},
        {0, 2, QStringLiteral("A;2 \"x\""), QStringLiteral("60.9 g"), QStringLiteral("6 mm"), {}, {}},
        {0, 3, QStringLiteral("A-3"), QStringLiteral("85"), QStringLiteral("1"), QStringLiteral("Blut; Fleck"), {}},
    };
    const QList<EvaluatedEgg> evaluated = EvaluateEggs(eggs, GradeLimits{});
    QCOMPARE(evaluated[2].hu, QStringLiteral("ungültig"));
    const QByteArray csv = ExportCsv(evaluated);
    QVERIFY(csv.startsWith("\xEF\xBB\xBF" "Kennung;Gewicht (g);Eiklarhöhe (mm);HU;Klasse;Bemerkung\n"));
    QCOMPARE(ImportCsv(csv), eggs);
}

void TestSeriesFiles::reportPagesAndText()
{
    QList<EggRecord> eggs;
    for (int i = 1; i <= 200; ++i)
        eggs.append(EggRecord{0, i, QStringLiteral("E%1").arg(i), QString::number(55 + i % 15), QStringLiteral("7,%1").arg(i % 10), {}, {}});
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("bericht.pdf"));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(SeriesReportPdf(headNamed(QStringLiteral("Stall 9")), EvaluateEggs(eggs, GradeLimits{})));
    file.close();
    const int pages = pdfPageCount(pdf);
    QVERIFY2(pages >= 5, qPrintable(QString::number(pages)));
    const QString text = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(text.contains(QStringLiteral("Messreihe: Stall 9")));
    QVERIFY(text.contains(QStringLiteral("Seite %1 von %1").arg(pages)));
    QVERIFY(text.contains(QStringLiteral("E200")));
    QVERIFY(text.contains(QStringLiteral("Mittelwert")));
    QVERIFY(text.contains(QStringLiteral("7,6")));
}

QTEST_MAIN(TestSeriesFiles)
#include "tst_seriesfiles.moc"
