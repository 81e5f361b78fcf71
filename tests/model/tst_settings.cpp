/*
 * Tests BrelvoSettings from outside: a test typically plants a platform store or a byte stream,
 * lets a settings object work on it, and checks the outcome through the object's getters, raw
 * QSettings or a raw stream. The helpers, the object under test and storePath() meet in the same
 * files because init() redirects QSettings to a fresh temporary folder first. Several tests keep
 * the object in an inner block, so that it is destroyed before its store is examined.
 */
#include "settings.h"

#include <QDataStream>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// These names have to match the ones BrelvoSettings opens by itself, otherwise the planted stores
// would not be found.
const QString org = u"varrow"_s;
const QString app = u"brelvo"_s;
const QString formerOrg = u"kvlabs"_s;

// Writes a platform store as some program (this one, an older or a newer one) left it.
void writeStore(const QString& organisation, const QVariant& version, const QVariantMap& bits)
{
    // The local QSettings writes its changes out when it is destroyed on return, so the store is
    // complete before the caller creates its settings object. An invalid version is stored too and
    // reads back as invalid, which gives the "no version" case.
    QSettings s(organisation, app);
    s.beginGroup(u"Settings"_s);
    s.setValue(u"Version"_s, version);
    s.setValue(u"Bits"_s, bits);
}

QVariant readStore(const QString& organisation, const QString& key)
{
    // A missing key gives an invalid QVariant, which the callers see as 0 from toInt() or as an
    // empty map. QSettings objects on the same file share a cache within the process, so this can
    // also return values that are not on disk yet.
    QSettings s(organisation, app);
    s.beginGroup(u"Settings"_s);
    return s.value(key);
}

// Waits until the millisecond clock has moved on, so a new file stamp differs from the last.
void nextMillisecond()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    while (QDateTime::currentMSecsSinceEpoch() == now)
        QThread::usleep(200);
}

} // namespace

// Qt Test runs the private slots in order of declaration: initTestCase() once, then init() before
// each test and again before each row of a data-driven one. A slot ending in _data supplies the
// rows for its namesake, so every row starts with empty stores.
class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void firstStartAnswersDefaults();
    void storedVersion_data();
    void storedVersion();
    void newerStoreIsNeverOverwritten();
    void formerOrganisationIsTakenOver();
    void formerOrganisationIgnoredWhenCurrentInUse();
    void changesReachThePlatformStoreAtOnce();
    void deletionReachesThePlatformStore();
    void storesPassedInAreTheOnesUsed();
    void memoryOnlyTouchesNoStore();
    void changeSignals_data();
    void changeSignals();
    void deletingDataSettingSendsNothing();
    void perFileKeysCarryTheStamp();
    void newDataFileForgetsPerFileSettings();
    void dataSettingsRoundTrip();
    void dataSettingsVersionOneKeepsStamp();

private:
    // Constructing a QSettings does not create its file, so asking for the path leaves a check for
    // the file's existence meaningful.
    static QString storePath() { return QSettings(org, app).fileName(); }

    // Owns the current test's folder; assigning the next one deletes the old folder with its
    // contents.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSettings::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestSettings::init()
{
    // A fresh folder per test: no store left over from the previous one, and no cached file.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // setPath() affects only QSettings objects created later, so it has to run before a test opens
    // a store. The system scope is moved as well, because QSettings falls back to it for keys
    // missing in the user scope and a machine-wide file could otherwise answer.
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings::setPath(format, QSettings::UserScope, m_dir->path());
        QSettings::setPath(format, QSettings::SystemScope, m_dir->path() + u"/system"_s);
    }
}

void TestSettings::firstStartAnswersDefaults()
{
    {
        BrelvoSettings settings;
        QCOMPARE(settings.getSetting(BrelvoSettingsBin::App, u"AppSettings.autoSave"_s, true),
                 QVariant(true));
        QCOMPARE(settings.getSetting(BrelvoSettingsBin::Data, u"X.y"_s, 7), QVariant(7));
        QCOMPARE(settings.getSetting(BrelvoSettingsBin::AppFile, u"X.y"_s, u"d"_s),
                 QVariant(u"d"_s));
    }
    // A missing version would read as 0, so 2 proves that a store was written. The empty map shows
    // that asking with a default does not save that default.
    QCOMPARE(readStore(org, u"Version"_s).toInt(), 2);
    QVERIFY(readStore(org, u"Bits"_s).toMap().isEmpty());
}

void TestSettings::storedVersion_data()
{
    QTest::addColumn<QVariant>("version");
    QTest::addColumn<bool>("loaded");

    QTest::newRow("version 1 is read") << QVariant(1) << true;
    QTest::newRow("version 2 is read") << QVariant(2) << true;
    QTest::newRow("no version: nothing read") << QVariant() << false;
    QTest::newRow("version 3 of a newer program is not read") << QVariant(3) << false;
}

void TestSettings::storedVersion()
{
    QFETCH(QVariant, version);
    QFETCH(bool, loaded);

    // The stored value is true and the default below is false, so the answer equals "loaded" in
    // either case: true if the map was read, false if it was ignored.
    writeStore(org, version, {{u"MainWindow.tabMode"_s, true}});
    BrelvoSettings settings;
    QCOMPARE(settings.getSetting(BrelvoSettingsBin::App, u"MainWindow.tabMode"_s, false).toBool(),
             loaded);
}

void TestSettings::newerStoreIsNeverOverwritten()
{
    const QVariantMap future{{u"Future.key"_s, u"kept"_s}};
    writeStore(org, 3, future);
    {
        BrelvoSettings settings;
        // Both bins are changed because both are kept in the platform store. The new value has to
        // work in memory although nothing may be written.
        settings.setSetting(BrelvoSettingsBin::App, u"Area.name"_s, 5);
        settings.setSetting(BrelvoSettingsBin::AppFile, u"Area.name"_s, 6);
        QCOMPARE(settings.getSetting(BrelvoSettingsBin::App, u"Area.name"_s, 0).toInt(), 5);
    }
    QCOMPARE(readStore(org, u"Version"_s).toInt(), 3);
    QCOMPARE(readStore(org, u"Bits"_s).toMap(), future);
}

void TestSettings::formerOrganisationIsTakenOver()
{
    writeStore(formerOrg, 1, {{u"Old.setting"_s, 12}});
    {
        BrelvoSettings settings;
        QCOMPARE(settings.getSetting(BrelvoSettingsBin::App, u"Old.setting"_s, 0).toInt(), 12);
        // Checked while the object is still alive: the takeover has given the current organisation
        // a version 2 store without waiting for destruction.
        QCOMPARE(readStore(org, u"Version"_s).toInt(), 2);
    }
    QSettings former(formerOrg, app);
    QVERIFY(former.allKeys().isEmpty());
}

void TestSettings::formerOrganisationIgnoredWhenCurrentInUse()
{
    // The same key with different text in both stores shows which one was read. The former store
    // still having its version afterwards shows that it was not emptied, as a takeover would do.
    writeStore(org, 2, {{u"K.k"_s, u"current"_s}});
    writeStore(formerOrg, 2, {{u"K.k"_s, u"former"_s}});
    BrelvoSettings settings;
    QCOMPARE(settings.getSetting(BrelvoSettingsBin::App, u"K.k"_s, QVariant()).toString(),
             u"current"_s);
    QCOMPARE(readStore(formerOrg, u"Version"_s).toInt(), 2);
}

void TestSettings::changesReachThePlatformStoreAtOnce()
{
    BrelvoSettings settings;
    settings.setSetting(BrelvoSettingsBin::App, u"AppSettings.autoSaveMins"_s, 15);
    settings.setSetting(BrelvoSettingsBin::AppFile, u"AppSettings.backupOn"_s, true);

    // A copy under another path has no share in this process's settings cache, so what it
    // reads is what is on disk now, while the store is still alive.
    const QString copy = m_dir->path() + u"/copy.ini"_s;
    QVERIFY(QFile::copy(storePath(), copy));
    QSettings onDisk(copy, QSettings::IniFormat);
    onDisk.beginGroup(u"Settings"_s);
    // An ini file holds plain numbers as text, hence toInt(). The map is serialised as a single
    // value, so its entries keep their types.
    QCOMPARE(onDisk.value(u"Version"_s).toInt(), 2);
    const QVariantMap bits = onDisk.value(u"Bits"_s).toMap();
    QCOMPARE(bits.value(u"AppSettings.autoSaveMins"_s).toInt(), 15);
    // Per-file settings share the map with application settings, under a key that starts with the
    // file stamp: stamp 1000 would give "1000.AppSettings.backupOn".
    const QString perFile = QString::number(settings.getFileStamp()) + u".AppSettings.backupOn"_s;
    QCOMPARE(bits.value(perFile).toBool(), true);
}

void TestSettings::deletionReachesThePlatformStore()
{
    writeStore(org, 2, {{u"A.a"_s, 1}, {u"B.b"_s, 2}});
    BrelvoSettings settings;
    settings.delSetting(BrelvoSettingsBin::App, u"A.a"_s);

    const QString copy = m_dir->path() + u"/copy.ini"_s;
    QVERIFY(QFile::copy(storePath(), copy));
    QSettings onDisk(copy, QSettings::IniFormat);
    onDisk.beginGroup(u"Settings"_s);
    // Comparing the whole map proves both that A.a is gone and that B.b survived the rewrite.
    QCOMPARE(onDisk.value(u"Bits"_s).toMap(), (QVariantMap{{u"B.b"_s, 2}}));
}

void TestSettings::storesPassedInAreTheOnesUsed()
{
    // Stores of the caller's, one ini file per organisation: the former one is taken over and
    // the current one written, while the user's own stores are never opened.
    const QString folder = m_dir->path() + u"/passed"_s;
    // Each call returns a new QSettings owned by the caller, and the same organisation leads to
    // the same file, so the test can reopen what the settings object used. The folder is captured
    // by value, so the function does not depend on the local variable.
    const PlatformSettings platform = [folder](const QString& organisation) {
        return std::make_unique<QSettings>(folder + u'/' + organisation + u".ini"_s,
                                           QSettings::IniFormat);
    };
    {
        // The block destroys this writer before the settings object opens the file.
        // "Settings/Version" is the same key that writeStore() reaches through beginGroup().
        const auto former = platform(formerOrg);
        former->setValue(u"Settings/Version"_s, 1);
        former->setValue(u"Settings/Bits"_s, QVariantMap{{u"Old.setting"_s, 12}});
    }
    {
        BrelvoSettings settings(platform);
        QCOMPARE(settings.getSetting(BrelvoSettingsBin::App, u"Old.setting"_s, 0).toInt(), 12);
        settings.setSetting(BrelvoSettingsBin::App, u"New.setting"_s, 7);
    }
    const auto current = platform(org);
    QCOMPARE(current->value(u"Settings/Version"_s).toInt(), 2);
    // The old entry and the new one together show that the takeover and the later change both went
    // to the passed-in store.
    QCOMPARE(current->value(u"Settings/Bits"_s).toMap(),
             (QVariantMap{{u"Old.setting"_s, 12}, {u"New.setting"_s, 7}}));
    QVERIFY(platform(formerOrg)->allKeys().isEmpty());
    QVERIFY(!QFile::exists(storePath()));
}

void TestSettings::memoryOnlyTouchesNoStore()
{
    writeStore(org, 2, {{u"Stored.setting"_s, 1}});
    {
        BrelvoSettings settings(BrelvoSettings::memoryOnly());
        // The store holds 1, so getting the default 0 shows it was not read.
        QCOMPARE(settings.getSetting(BrelvoSettingsBin::App, u"Stored.setting"_s, 0).toInt(), 0);
        settings.setSetting(BrelvoSettingsBin::App, u"Stored.setting"_s, 2);
        QCOMPARE(settings.getSetting(BrelvoSettingsBin::App, u"Stored.setting"_s, 0).toInt(), 2);
    }
    QCOMPARE(readStore(org, u"Bits"_s).toMap(), (QVariantMap{{u"Stored.setting"_s, 1}}));
}

void TestSettings::changeSignals_data()
{
    QTest::addColumn<BrelvoSettingsBin>("bin");
    QTest::addColumn<QVariant>("first");
    QTest::addColumn<QVariant>("second");
    QTest::addColumn<int>("appSignals");
    QTest::addColumn<int>("dataSignals");

    // The first value is set before the spies listen; an invalid one means the key is new.
    QTest::newRow("new application key")
        << BrelvoSettingsBin::App << QVariant() << QVariant(1) << 1 << 0;
    QTest::newRow("application value unchanged")
        << BrelvoSettingsBin::App << QVariant(1) << QVariant(1) << 0 << 0;
    QTest::newRow("application value changed")
        << BrelvoSettingsBin::App << QVariant(1) << QVariant(2) << 1 << 0;
    // A per-file change is announced by the application signal, not by the data one.
    QTest::newRow("per-file key") << BrelvoSettingsBin::AppFile << QVariant() << QVariant(u"x"_s)
                                  << 1 << 0;
    QTest::newRow("new data-file key")
        << BrelvoSettingsBin::Data << QVariant() << QVariant(true) << 0 << 1;
    QTest::newRow("data-file value unchanged")
        << BrelvoSettingsBin::Data << QVariant(true) << QVariant(true) << 0 << 0;
    QTest::newRow("data-file value changed")
        << BrelvoSettingsBin::Data << QVariant(u"a"_s) << QVariant(u"b"_s) << 0 << 1;
}

void TestSettings::changeSignals()
{
    QFETCH(BrelvoSettingsBin, bin);
    QFETCH(QVariant, first);
    QFETCH(QVariant, second);
    QFETCH(int, appSignals);
    QFETCH(int, dataSignals);

    BrelvoSettings settings;
    if (first.isValid())
        settings.setSetting(bin, u"Area.key"_s, first);
    // The spies are created after the first value is set, so they count only the second call. They
    // record signals as they are emitted, so no event loop is needed.
    QSignalSpy app(&settings, &BrelvoSettings::modifiedApp);
    QSignalSpy data(&settings, &BrelvoSettings::modifiedData);
    settings.setSetting(bin, u"Area.key"_s, second);
    QCOMPARE(app.count(), appSignals);
    QCOMPARE(data.count(), dataSignals);
    QCOMPARE(settings.getSetting(bin, u"Area.key"_s, QVariant()), second);
}

void TestSettings::deletingDataSettingSendsNothing()
{
    BrelvoSettings settings;
    settings.setSetting(BrelvoSettingsBin::Data, u"XImportDialog.3.skip"_s, 2);
    QSignalSpy data(&settings, &BrelvoSettings::modifiedData);
    settings.delSetting(BrelvoSettingsBin::Data, u"XImportDialog.3.skip"_s);
    QCOMPARE(data.count(), 0);
    // The default -1 differs from the stored 2, so it can come back only if the key is gone.
    QCOMPARE(settings.getSetting(BrelvoSettingsBin::Data, u"XImportDialog.3.skip"_s, -1).toInt(),
             -1);
}

void TestSettings::perFileKeysCarryTheStamp()
{
    BrelvoSettings settings;
    settings.setSetting(BrelvoSettingsBin::AppFile, u"AppSettings.backupDepth"_s, 4);
    const QString prefixed =
        QString::number(settings.getFileStamp()) + u".AppSettings.backupDepth"_s;
    // The per-file value is reachable through the application bin under its prefixed key, while
    // the bare key finds nothing in either of the other bins.
    QCOMPARE(settings.getSetting(BrelvoSettingsBin::App, prefixed, 0).toInt(), 4);
    QCOMPARE(settings.getSetting(BrelvoSettingsBin::App, u"AppSettings.backupDepth"_s, 0).toInt(),
             0);
    QCOMPARE(settings.getSetting(BrelvoSettingsBin::Data, u"AppSettings.backupDepth"_s, 0).toInt(),
             0);
}

void TestSettings::newDataFileForgetsPerFileSettings()
{
    BrelvoSettings settings;
    settings.setSetting(BrelvoSettingsBin::AppFile, u"A.b"_s, 1);
    settings.setSetting(BrelvoSettingsBin::Data, u"C.d"_s, 2);
    const qint64 stamp = settings.getFileStamp();
    // Without this wait the new stamp could equal the old one and the per-file key would still
    // match.
    nextMillisecond();
    settings.clearDataSettings();
    QVERIFY(settings.getFileStamp() > stamp);
    // Per-file keys are looked up under the current stamp: a value saved as "1000.A.b" is not
    // found once the stamp is 1001.
    QCOMPARE(settings.getSetting(BrelvoSettingsBin::AppFile, u"A.b"_s, 0).toInt(), 0);
    QCOMPARE(settings.getSetting(BrelvoSettingsBin::Data, u"C.d"_s, 0).toInt(), 0);
}

void TestSettings::dataSettingsRoundTrip()
{
    QByteArray bytes;
    qint64 stamp = 0;
    {
        BrelvoSettings settings;
        stamp = settings.getFileStamp();
        settings.setSetting(BrelvoSettingsBin::Data, u"XImportDialog.2.dateFormat"_s, u"dmy"_s);
        settings.setSetting(BrelvoSettingsBin::AppFile, u"AppSettings.backupOn"_s, true);
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // Writer and readers must set the same stream version, since the encoding of a QVariant
        // can depend on it.
        out.setVersion(12);
        settings.saveDataSettings(out);
    }
    {
        QDataStream raw(bytes);
        raw.setVersion(12);
        qint32 version = 0;
        QMap<QString, QVariant> map;
        qint64 storedStamp = 0;
        // The stream carries no field names or type tags for these items, so their order and
        // integer widths are the file format: 32-bit version, map, 64-bit stamp. The map has one
        // entry because the per-file setting goes to the platform store instead.
        raw >> version >> map >> storedStamp;
        QCOMPARE(version, 2);
        QCOMPARE(map.size(), 1);
        QCOMPARE(storedStamp, stamp);
        QVERIFY(raw.atEnd());
    }

    // Gives the second object a stamp of its own, so the later match can come only from loading.
    nextMillisecond();
    BrelvoSettings reopened;
    QVERIFY(reopened.getFileStamp() != stamp);
    QDataStream in(bytes);
    in.setVersion(12);
    reopened.loadDataSettings(in);
    QCOMPARE(reopened.getFileStamp(), stamp);
    QCOMPARE(reopened.getSetting(BrelvoSettingsBin::Data, u"XImportDialog.2.dateFormat"_s, {}),
             QVariant(u"dmy"_s));
    // The same file opened again finds its per-file settings.
    QCOMPARE(reopened.getSetting(BrelvoSettingsBin::AppFile, u"AppSettings.backupOn"_s, false),
             QVariant(true));
}

void TestSettings::dataSettingsVersionOneKeepsStamp()
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(12);
        // The version 1 layout ends after the map and has no stamp, so the object has to keep the
        // one it already has.
        out << qint32(1) << QMap<QString, QVariant>{{u"Old.key"_s, 3}};
    }
    BrelvoSettings settings;
    // Set before loading to show that the loaded map replaces the existing data settings and is
    // not merged into them.
    settings.setSetting(BrelvoSettingsBin::Data, u"Gone.key"_s, 1);
    const qint64 stamp = settings.getFileStamp();
    QDataStream in(bytes);
    in.setVersion(12);
    settings.loadDataSettings(in);
    QCOMPARE(settings.getFileStamp(), stamp);
    QCOMPARE(settings.getSetting(BrelvoSettingsBin::Data, u"Old.key"_s, 0).toInt(), 3);
    QCOMPARE(settings.getSetting(BrelvoSettingsBin::Data, u"Gone.key"_s, 0).toInt(), 0);
}

// Provides a main() with a QCoreApplication, so the tests run without a display. The moc output is
// included below because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
