#include "HaughTestMain.h"
#include "SeriesDocument.h"
#include "eggs/SeriesCsv.h"
#include "SeriesReport.h"
#include "SeriesWindow.h"
#include "StoreEngines.h"
#include "numbers/DecimalText.h"

#include "FlockView.h"
#include "PagePrinter.h"

#include "HistoryDialog.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTableView>
#include <QLineEdit>
#include <QSqlQuery>
#include <QThread>
#include <QTemporaryDir>

namespace {

qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

} // namespace

// The series: the window opening on a large database, recording an egg with
// its commit, the statistics of a large series and a report to PDF. The
// same on a PostgreSQL server of the benchmark's own, started when first
// needed, reached through its Unix socket.
class BenchSeries : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { SetDecimalSymbol(QStringLiteral(",")); }
    void cleanupTestCase() { StoreEngines::stopServer(); }
    void openWindowOn100000Eggs();
    void openWindowOnAnEmptyDatabase();
    void wholeHistoryOf100000Eggs();
    void openStoreOn100000Eggs();
    void listOf2000SeriesWithoutCounts();
    void searchKeystrokeOn100000Eggs();
    void readEveryEggOf100000();
    void recordEgg();
    void recordEggInTheWindow();
    void statisticsOf10000Eggs();
    void reportOf200EggsToPdf();
    void recordEggOnAServer();
    void openWindowOnAServerWith100000Eggs();
    void readEveryEggOf100000OnAServer();
    void openFlockOf80SamplesAmong500_data();
    void openFlockOf80SamplesAmong500();
    void listOf500Flocks_data();
    void listOf500Flocks();

private:
    static QList<EggRecord> eggs(int count)
    {
        QList<EggRecord> list;
        for (int i = 1; i <= count; ++i)
            list.append(EggRecord{0, i, QString::number(i), QStringLiteral("%1,%2").arg(50 + i % 25).arg(i % 100),
                                  QStringLiteral("%1,%2").arg(4 + i % 6).arg(i % 10), {}, {}, {}});
        return list;
    }
    QString largeDatabase();
    void recordEggsInto(const QString &location);
    QString server();
    QString largeServerDatabase();
    QString flockDatabase(const QString &engine);
    QTemporaryDir m_dir;
    QHash<QString, QString> m_flockDatabases;
    QString m_largeServerDatabase;
};

QString BenchSeries::largeDatabase()
{
    // 2000 series of 50 eggs, made once.
    const QString path = m_dir.filePath(QStringLiteral("gross.sqlite"));
    if (!QFile::exists(path)) {
        SeriesStore store(path);
        const QList<EggRecord> fifty = eggs(50);
        for (int s = 0; s < 2000; ++s) {
            SeriesHead head;
            head.name = QStringLiteral("Stall %1").arg(s);
            head.date = QDate(2020, 1, 1).addDays(s);
            store.importSeries(head, fifty);
        }
    }
    return path;
}

QString BenchSeries::server()
{
    if (!StoreEngines::server()) {
        const QString failure = StoreEngines::startServer();
        if (!failure.isEmpty())
            qFatal("%s", qPrintable(failure));
        // A test server does not wait for the disk; a lab's does, as the
        // SQLite file does, so a commit here costs what it costs there.
        const QString postgres = StoreEngines::server()->url(QStringLiteral("postgres"));
        {
            StoreEngines::RawConnection raw(postgres, QStringLiteral("settings"));
            QString reason;
            if (!raw.run(QStringLiteral("ALTER SYSTEM SET fsync = on"), &reason) ||
                !raw.run(QStringLiteral("SELECT pg_reload_conf()"), &reason))
                qFatal("%s", qPrintable(reason));
        }
        // Taken up by every new connection once the server has reloaded.
        for (const QDeadlineTimer deadline(10000);;) {
            StoreEngines::RawConnection raw(postgres, QStringLiteral("settings"));
            QSqlQuery query(raw.db());
            if (query.exec(QStringLiteral("SHOW fsync")) && query.next() && query.value(0).toString() == "on")
                break;
            if (deadline.hasExpired())
                qFatal("the server does not wait for the disk");
            QThread::msleep(50);
        }
    }
    return StoreEngines::freshDatabase(QStringLiteral("postgresql"), m_dir);
}

QString BenchSeries::largeServerDatabase()
{
    // The same 2000 series of 50 eggs, with their history, made once by the
    // server itself: a transaction for each series would take minutes.
    if (m_largeServerDatabase.isEmpty()) {
        const QString location = server();
        SeriesStore{location}; // the tables
        StoreEngines::RawConnection raw(location);
        const QStringList statements{
            "INSERT INTO series (name, date) SELECT 'Stall ' || (s - 1), to_char(date '2020-01-01' + s - 1, "
            "'YYYY-MM-DD') FROM generate_series(1, 2000) s",
            "INSERT INTO egg (series_id, position, ident, weight, height, recorded) SELECT s.id, g.n, g.n::text, "
            "(50 + g.n % 25) || ',' || (g.n % 100), (4 + g.n % 6) || ',' || (g.n % 10), '2026-01-01T08:00:00.000Z' "
            "FROM series s CROSS JOIN generate_series(1, 50) AS g(n) ORDER BY s.id, g.n",
            "INSERT INTO history (time, \"user\", series_id, action) SELECT '2026-01-01T08:00:00.000Z', 'haugh', "
            "id, 5 FROM series ORDER BY id",
            "INSERT INTO history (time, \"user\", series_id, egg_id, action) SELECT '2026-01-01T08:00:00.000Z', "
            "'haugh', series_id, id, 0 FROM egg ORDER BY id",
            "ANALYZE",
        };
        for (const QString &statement : statements) {
            QString reason;
            if (!raw.run(statement, &reason))
                qFatal("%s", qPrintable(reason));
        }
        m_largeServerDatabase = location;
    }
    return m_largeServerDatabase;
}

QString BenchSeries::flockDatabase(const QString &engine)
{
    // 500 flocks, each sampled weekly from week 18 for 80 weeks, 30 eggs a
    // sample: 40,000 series, 1,200,000 eggs. Put in by the database itself,
    // then counted once by the program, as after an upgrade.
    if (m_flockDatabases.contains(engine))
        return m_flockDatabases.value(engine);
    const QString location =
        engine == QStringLiteral("sqlite") ? m_dir.filePath(QStringLiteral("herden.sqlite")) : server();
    SeriesStore{location}; // the tables
    {
        StoreEngines::RawConnection raw(location);
        const bool sqlite = engine == QStringLiteral("sqlite");
        const QString series = sqlite ? QStringLiteral("WITH RECURSIVE g(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM g "
                                                       "WHERE n < 39999) ")
                                      : QString();
        const QString numbers = sqlite ? QStringLiteral("g") : QStringLiteral("generate_series(0, 39999) AS g(n)");
        const QString text = sqlite ? QStringLiteral("CAST(%1 AS TEXT)") : QStringLiteral("(%1)::text");
        const QStringList statements{
            sqlite ? QStringLiteral("BEGIN") : QStringLiteral("SELECT 1"),
            series + QStringLiteral("INSERT INTO series (name, date, flock, age_weeks) SELECT 'Stall ' || (n / 80) || "
                                    "' KW ' || (18 + n % 80), '2026-01-01', 'Stall ' || (n / 80), %1 FROM %2")
                         .arg(text.arg(QStringLiteral("18 + n % 80")), numbers),
            (sqlite ? QStringLiteral("WITH RECURSIVE e(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM e WHERE k < 30) ")
                    : QString()) +
                QStringLiteral("INSERT INTO egg (series_id, position, ident, weight, height, recorded) SELECT s.id, "
                               "e.k, %1, (52 + e.k %% 15) || ',5', (5 + (s.id + e.k) %% 5) || ',' || (e.k %% 10), "
                               "'2026-01-01T08:00:00.000Z' FROM series s CROSS JOIN %2 ORDER BY s.id, e.k")
                    .arg(text.arg(QStringLiteral("e.k")),
                         sqlite ? QStringLiteral("e") : QStringLiteral("generate_series(1, 30) AS e(k)"))
                    .replace(QStringLiteral("%%"), QStringLiteral("%")),
            sqlite ? QStringLiteral("COMMIT") : QStringLiteral("ANALYZE"),
        };
        for (const QString &statement : statements) {
            QString reason;
            if (!raw.run(statement, &reason))
                qFatal("%s: %s", qPrintable(statement), qPrintable(reason));
        }
    }
    SeriesStore(location).recountSummaries();
    m_flockDatabases.insert(engine, location);
    return location;
}

void BenchSeries::openFlockOf80SamplesAmong500_data()
{
    QTest::addColumn<QString>("engine");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("postgresql") << QStringLiteral("postgresql");
}

void BenchSeries::openFlockOf80SamplesAmong500()
{
    // The view as Ctrl+L opens it on the shown series' flock: the flocks
    // listed, the flock's samples read and set against its curve.
    QFETCH(QString, engine);
    SeriesDocument document(std::make_unique<SeriesStore>(flockDatabase(engine)));
    document.store().saveCurve(TargetCurve{QStringLiteral("Braun"), {{"18", "92"}, {"100", "72"}}}, true);
    document.store().setCurveOfFlock(QStringLiteral("Stall 250"), QStringLiteral("Braun"));
    PagePrinter printer;
    QBENCHMARK {
        FlockView view(document, printer);
        view.showFlock(QStringLiteral("Stall 250"));
        view.show();
        QCoreApplication::processEvents();
    }
}

void BenchSeries::listOf500Flocks_data()
{
    openFlockOf80SamplesAmong500_data();
}

void BenchSeries::listOf500Flocks()
{
    QFETCH(QString, engine);
    const SeriesStore store(flockDatabase(engine), SeriesStore::Missing::Refuse, SeriesStore::Check::First,
                            SeriesStore::Access::Read);
    QBENCHMARK {
        QCOMPARE(store.listFlocks().size(), 500);
    }
}

void BenchSeries::recordEggOnAServer()
{
    // With its row in the history and its announcement, in one transaction.
    recordEggsInto(server());
}

void BenchSeries::openWindowOnAServerWith100000Eggs()
{
    // As the program opens it; the counts come from their own connection.
    const QString location = largeServerDatabase();
    QBENCHMARK {
        SeriesWindow window(
            std::make_unique<SeriesStore>(location, SeriesStore::Missing::Refuse, SeriesStore::Check::Meanwhile));
        window.show();
        QCoreApplication::processEvents();
    }
}

void BenchSeries::readEveryEggOf100000OnAServer()
{
    // What the counts' connection reads once the window stands.
    const SeriesStore store(largeServerDatabase());
    const auto counting = store.countingElsewhere();
    QBENCHMARK {
        QCOMPARE(counting().size(), 2000);
    }
}

void BenchSeries::openWindowOn100000Eggs()
{
    const QString path = largeDatabase();
    // As the program opens it: the file checked meanwhile, the counts read
    // on another thread.
    QBENCHMARK {
        SeriesWindow window(
            std::make_unique<SeriesStore>(path, SeriesStore::Missing::Refuse, SeriesStore::Check::Meanwhile));
        window.show();
        QCoreApplication::processEvents();
    }
}

void BenchSeries::wholeHistoryOf100000Eggs()
{
    // "Verlauf" of every series: 102,000 rows of history, shown and scrolled
    // to its end; the memory it takes is the resident size it adds.
    SeriesDocument document(std::make_unique<SeriesStore>(largeDatabase()));
    const qint64 before = residentKiB();
    qint64 added = 0;
    QBENCHMARK {
        HistoryDialog dialog(document, 0, 0);
        dialog.show();
        QCoreApplication::processEvents();
        auto *table = dialog.findChild<QTableView *>();
        table->scrollToBottom();
        QCoreApplication::processEvents();
        added = residentKiB() - before;
    }
    qInfo("whole history of 100,000 eggs: %lld KiB more resident memory while shown", added);
}

void BenchSeries::openWindowOnAnEmptyDatabase()
{
    const QString path = m_dir.filePath(QStringLiteral("leer.sqlite"));
    SeriesStore{path};
    QBENCHMARK {
        SeriesWindow window(
            std::make_unique<SeriesStore>(path, SeriesStore::Missing::Refuse, SeriesStore::Check::Meanwhile));
        window.show();
        QCoreApplication::processEvents();
    }
}

void BenchSeries::listOf2000SeriesWithoutCounts()
{
    // What the list shows before the counts come from their thread.
    SeriesStore store(largeDatabase());
    QBENCHMARK {
        QCOMPARE(store.listSeriesHeads().size(), 2000);
    }
}

void BenchSeries::openStoreOn100000Eggs()
{
    // The whole file checked before the store answers, as the command line
    // opens it; the window has it checked meanwhile.
    const QString path = largeDatabase();
    QBENCHMARK {
        SeriesStore store(path);
    }
}

void BenchSeries::searchKeystrokeOn100000Eggs()
{
    // One keystroke in the search field: the list filters what it holds.
    SeriesWindow window(std::make_unique<SeriesStore>(largeDatabase()));
    window.show();
    QLineEdit *search = nullptr;
    for (QLineEdit *edit : window.findChildren<QLineEdit *>()) {
        if (edit->accessibleName() == QStringLiteral("Suche"))
            search = edit;
    }
    search->setText(QStringLiteral("Stall 1"));
    bool longer = true;
    QBENCHMARK {
        QTest::keyClick(search, longer ? Qt::Key_9 : Qt::Key_Backspace);
        longer = !longer;
        QCoreApplication::processEvents();
    }
}

void BenchSeries::readEveryEggOf100000()
{
    // What each keystroke used to cost: every egg read and evaluated again.
    SeriesStore store(largeDatabase());
    QBENCHMARK {
        QCOMPARE(store.listSeries().size(), 2000);
    }
}

void BenchSeries::recordEgg()
{
    // With its row in the history, in one transaction.
    recordEggsInto(m_dir.filePath(QStringLiteral("klein.sqlite")));
}

void BenchSeries::recordEggsInto(const QString &location)
{
    SeriesDocument document(std::make_unique<SeriesStore>(location));
    SeriesHead head;
    head.name = QStringLiteral("Erfassen");
    head.date = QDate::currentDate();
    const qint64 series = document.createSeries(head);
    QBENCHMARK {
        document.recordEgg(series, EggRecord{0, 0, {}, QStringLiteral("62,75"), QStringLiteral("7,5"), {}, {}, {}});
    }
}

void BenchSeries::recordEggInTheWindow()
{
    // Typed and Enter, on the large database: the commit, the table, the
    // statistics and the list's row.
    SeriesWindow window(std::make_unique<SeriesStore>(largeDatabase()));
    window.show();
    QLineEdit *weight = nullptr;
    QLineEdit *height = nullptr;
    for (QLineEdit *edit : window.findChildren<QLineEdit *>()) {
        if (edit->accessibleName() == QStringLiteral("Gewicht"))
            weight = edit;
        if (edit->accessibleName() == QStringLiteral("Eiklarhöhe"))
            height = edit;
    }
    QBENCHMARK {
        weight->setText(QStringLiteral("62,75"));
        height->setText(QStringLiteral("7,5"));
        QTest::keyClick(height, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
}

void BenchSeries::statisticsOf10000Eggs()
{
    const QList<EggRecord> list = eggs(10000);
    QBENCHMARK {
        const SampleStatistics statistics = StatisticsOf(EvaluateEggs(list, GradeLimits{}), GradeLimits{});
        QVERIFY(statistics.count() > 0);
    }
}

void BenchSeries::reportOf200EggsToPdf()
{
    SeriesHead head;
    head.name = QStringLiteral("Bericht");
    head.date = QDate::currentDate();
    const QList<EvaluatedEgg> evaluated = EvaluateEggs(eggs(200), GradeLimits{});
    QBENCHMARK {
        QVERIFY(!SeriesReportPdf(head, evaluated).isEmpty());
    }
}

HAUGH_TEST_MAIN(BenchSeries)
#include "bench_series.moc"
