// Where the settings live, and the one move of the settings that earlier
// versions kept under "Unknown Organization", on real files in a temporary
// XDG_CONFIG_HOME.

#include "program/ProgramSettings.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Reads every key of a settings file, group-qualified such as Waage/anschluss, into a map; a file
// that does not exist gives an empty map, which stands for the no-file case below.
QVariantMap settingsIn(const QString &file)
{
    QVariantMap values;
    const QSettings settings(file, QSettings::NativeFormat);
    for (const QString &key : settings.allKeys())
        values.insert(key, settings.value(key));
    return values;
}

// Creates the parent folders, then writes the bytes whole. A failing check returns from this
// helper only, but QTest still records the failure for the running test.
void write(const QString &file, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    QCOMPARE(out.write(text), text.size());
}

// Two groups hold four keys in all, one of them a QSettings byte array and one a comma-separated
// list, so a move has to carry more than plain strings.
const QByteArray kFormer = "[Waage]\nanschluss=/dev/ttyUSB0\nprotokoll=mt-sics\n\n"
                           "[Messreihen]\nfenster=@ByteArray(\\x1\\xd9\\xd0\\xcb)\nzuletzt=/a.sqlite, /b.sqlite\n";

} // namespace

class TestProgramSettings : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void settingsLiveInTheProgramsFolder();
    void formerSettingsMoveOnce_data();
    void formerSettingsMoveOnce();

private:
    // The configuration home for the whole test case; it stays until the test object is destroyed.
    QTemporaryDir m_home;
};

void TestProgramSettings::initTestCase()
{
    QVERIFY(m_home.isValid());
    // The environment is set before NameProgram and before any QSettings is made, so the default
    // settings path falls inside the temporary home.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path()));
    NameProgram();
}

void TestProgramSettings::settingsLiveInTheProgramsFolder()
{
    // A default QSettings must resolve to Haugh/Haugh.conf below the configuration home, which
    // pins the names NameProgram gives the application.
    QCOMPARE(QSettings().fileName(), m_home.filePath(QStringLiteral("Haugh/Haugh.conf")));
}

void TestProgramSettings::formerSettingsMoveOnce_data()
{
    QTest::addColumn<QByteArray>("present"); // the present file before; none when null
    QTest::addColumn<bool>("presentFolderBlocked"); // a file where its folder would be
    QTest::addColumn<SettingsMove::Outcome>("outcome");
    QTest::addColumn<bool>("formerStays");
    QTest::addColumn<QString>("anschluss"); // in the present file after

    using Outcome = SettingsMove::Outcome;
    // With no present file, the former settings move, the former file goes, and anschluss comes
    // across.
    QTest::newRow("moved") << QByteArray() << false << Outcome::Moved << false << "/dev/ttyUSB0";
    // An empty present file holds no settings, so it counts as absent and the move still happens.
    QTest::newRow("moved into an empty file") << QByteArray("") << false << Outcome::Moved << false
                                              << "/dev/ttyUSB0";
    // Present settings win, even a single key: nothing moves and the former file stays byte for
    // byte.
    QTest::newRow("present settings win") << QByteArray("[Waage]\nanschluss=/dev/ttyACM0\n") << false
                                          << Outcome::Nothing << true << "/dev/ttyACM0";
    // A plain file named Haugh stands where the folder would have to be made, so the move fails,
    // the former file stays and nothing can be read from the present path.
    QTest::newRow("present folder not writable") << QByteArray() << true << Outcome::Failed << true << "";
}

void TestProgramSettings::formerSettingsMoveOnce()
{
    QFETCH(QByteArray, present);
    QFETCH(bool, presentFolderBlocked);
    QFETCH(SettingsMove::Outcome, outcome);
    QFETCH(bool, formerStays);
    QFETCH(QString, anschluss);
    using Outcome = SettingsMove::Outcome;

    // Each row gets a fresh configuration home, so files from one row never reach the next.
    QTemporaryDir config;
    QVERIFY(config.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    const QString former = config.filePath(QStringLiteral("Unknown Organization/Haugh.conf"));
    const QString presentFile = config.filePath(QStringLiteral("Haugh/Haugh.conf"));
    write(former, kFormer);
    const QVariantMap formerValues = settingsIn(former);
    QCOMPARE(formerValues.size(), 4);
    if (!present.isNull())
        write(presentFile, present);
    if (presentFolderBlocked)
        write(config.filePath(QStringLiteral("Haugh")), "not a folder");
    // This map is empty when the row writes no present file.
    const QVariantMap presentBefore = settingsIn(presentFile);

    const SettingsMove moved = MoveFormerSettings();
    QCOMPARE(moved.outcome, outcome);
    // A message is given exactly when the move failed, and in that case it names the former file's
    // path.
    QCOMPARE(moved.message.isEmpty(), outcome != Outcome::Failed);
    if (outcome == Outcome::Failed)
        QVERIFY2(moved.message.contains(former), qPrintable(moved.message));

    QFile formerFile(former);
    QCOMPARE(formerFile.exists(), formerStays);
    if (formerStays) {
        QVERIFY(formerFile.open(QIODevice::ReadOnly));
        QCOMPARE(formerFile.readAll(), kFormer);
    }
    const QVariantMap after = settingsIn(presentFile);
    QCOMPARE(after.value(QStringLiteral("Waage/anschluss")).toString(), anschluss);
    // After a move, the present file holds exactly the former values, and the former folder is
    // gone as a whole.
    if (outcome == Outcome::Moved) {
        QCOMPARE(after, formerValues);
        QVERIFY(!QFileInfo::exists(config.filePath(QStringLiteral("Unknown Organization"))));
    } else if (!presentFolderBlocked) {
        QCOMPARE(after, presentBefore);
    }

    // Once: an earlier version run again later does not overwrite them.
    if (outcome == Outcome::Moved) {
        // A new former file that appears later is ignored, because the present file now holds
        // settings; both files keep what they had.
        write(former, "[Waage]\nanschluss=/dev/ttyS0\n");
        QCOMPARE(MoveFormerSettings().outcome, Outcome::Nothing);
        QCOMPARE(settingsIn(presentFile), formerValues);
        QVERIFY(QFileInfo::exists(former));
    }
}

QTEST_GUILESS_MAIN(TestProgramSettings)
#include "tst_programsettings.moc"
