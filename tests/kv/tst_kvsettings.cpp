/*
 * Exercises Kv::Settings as an in-memory set of values that is filled from a store on construction
 * or load() and written back only by save(). The tests cover type conversion, defaults, merging
 * with keys already stored, and the form bound to one group of an organisation's store. Plain
 * QSettings objects prepare or inspect the stores independently of the wrapper. File-based tests
 * share one temporary directory but use different file names, so they don't see each other's
 * values.
 */
#include "kvsettings.h"

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// The library's settings wrapper over an INI file and over the platform store.
class TestKvSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void getConvertsStoredValue_data();
    void getConvertsStoredValue();
    void getWithKeyFallsBackAndSeesUnsavedValues();
    void fileRoundTrip();
    void loadReplacesAllOrKeepsWhenMissing();
    void saveKeepsKeysTheMapDoesNotHold();
    void organisationFormUsesItsGroup();
    void globalIsNullUntilSet();

private:
    QString ini(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

void TestKvSettings::initTestCase()
{
    // QTest runs this slot before the others, so test mode is on before any store is opened. If
    // the directory check fails, the remaining tests do not run.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
}

void TestKvSettings::getConvertsStoredValue_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("asInt");
    QTest::addColumn<double>("asDouble");

    QTest::newRow("int") << QVariant(12) << 12 << 12.0;
    QTest::newRow("text of a number") << QVariant(u"12"_s) << 12 << 12.0;
    // The int conversion fails on the fraction and gives 0, not 52, while the double conversion
    // reads it in full.
    QTest::newRow("text of a fraction") << QVariant(u"52.5"_s) << 0 << 52.5;
    QTest::newRow("text that is no number") << QVariant(u"abc"_s) << 0 << 0.0;
    // A stored double is rounded to the nearest int, so 2.75 gives 3 rather than 2.
    QTest::newRow("double") << QVariant(2.75) << 3 << 2.75;
    QTest::newRow("bool") << QVariant(true) << 1 << 1.0;
    QTest::newRow("empty text") << QVariant(u""_s) << 0 << 0.0;
    QTest::newRow("list does not convert") << QVariant(QStringList{u"1"_s}) << 0 << 0.0;
}

void TestKvSettings::getConvertsStoredValue()
{
    QFETCH(QVariant, stored);
    QFETCH(int, asInt);
    QFETCH(double, asDouble);
    Kv::Settings settings(ini(u"convert.ini"_s));
    settings.setWithKey(u"View.value"_s, stored);
    // The default 99 appears in no row's expected values, which shows that a present key with a
    // failed conversion yields 0 and not the default.
    QCOMPARE(settings.get(Kv::Settings::Setting<int>(u"View.value"_s, 99)), asInt);
    QCOMPARE(settings.get(Kv::Settings::Setting<double>(u"View.value"_s, 99.5)), asDouble);
    // An absent key gives the default, as its own type.
    QCOMPARE(settings.get(Kv::Settings::Setting<int>(u"View.absent"_s, 99)), 99);
    QCOMPARE(settings.get(Kv::Settings::Setting<double>(u"View.absent"_s, 99.5)), 99.5);
}

void TestKvSettings::getWithKeyFallsBackAndSeesUnsavedValues()
{
    Kv::Settings settings(ini(u"fallback.ini"_s));
    QCOMPARE(settings.getWithKey(u"a"_s, u"fallback"_s), QVariant(u"fallback"_s));
    // The value comes back below as an int variant, because it has not been through a file.
    settings.setWithKey(u"a"_s, 5);
    QCOMPARE(settings.getWithKey(u"a"_s, u"fallback"_s), QVariant(5));
    QCOMPARE(settings.getWithKey(u"A"_s, 0), QVariant(0)); // keys are case-sensitive
    QVERIFY(!QFile::exists(ini(u"fallback.ini"_s)));       // nothing written before save
}

void TestKvSettings::fileRoundTrip()
{
    const QString path = ini(u"roundtrip.ini"_s);
    {
        // The inner scope ends this object before the file is read again, so the values below can
        // only come from what save() wrote.
        Kv::Settings settings(path);
        settings.setWithKey(u"Table.FieldWidth-1"_s, 52.5);
        settings.setWithKey(u"Table.SortField"_s, 256);
        settings.setWithKey(u"Section/inner"_s, u"text"_s);
        settings.save();
    }
    // Construction alone loads the file; no load() call is needed.
    Kv::Settings again(path);
    QCOMPARE(again.get(Kv::Settings::Setting<double>(u"Table.FieldWidth-1"_s, 0)), 52.5);
    QCOMPARE(again.get(Kv::Settings::Setting<int>(u"Table.SortField"_s, -1)), 256);
    QCOMPARE(again.getWithKey(u"Section/inner"_s, {}).toString(), u"text"_s);
}

void TestKvSettings::loadReplacesAllOrKeepsWhenMissing()
{
    const QString path = ini(u"load.ini"_s);
    Kv::Settings settings(path); // no file yet
    settings.setWithKey(u"kept"_s, 1);
    // With no file to read, load() leaves the values in memory as they are.
    settings.load();
    QCOMPARE(settings.getWithKey(u"kept"_s, 0), QVariant(1));

    {
        // QSettings writes its changes out when destroyed, so the scope must close before load()
        // can find the key.
        QSettings file(path, QSettings::IniFormat);
        file.setValue(u"fromFile"_s, 7);
    }
    settings.load();
    // The successful load discarded the unsaved key, so the default 0 comes back instead of 1.
    QCOMPARE(settings.getWithKey(u"kept"_s, 0), QVariant(0));
    QCOMPARE(settings.getWithKey(u"fromFile"_s, 0).toInt(), 7);
}

void TestKvSettings::saveKeepsKeysTheMapDoesNotHold()
{
    const QString path = ini(u"keep.ini"_s);
    Kv::Settings settings(path); // loaded before the file exists: the map is empty
    {
        QSettings file(path, QSettings::IniFormat);
        file.setValue(u"other"_s, u"stays"_s);
    }
    settings.setWithKey(u"mine"_s, 4);
    // Only "mine" is in memory, so save() must add to the file and not rewrite it, or "other"
    // would be lost.
    settings.save();
    QSettings file(path, QSettings::IniFormat);
    QCOMPARE(file.value(u"other"_s).toString(), u"stays"_s);
    QCOMPARE(file.value(u"mine"_s).toInt(), 4);
}

void TestKvSettings::organisationFormUsesItsGroup()
{
    const QString org = u"brelvo-test-org"_s;
    const QString app = u"kvsettings"_s;
    {
        // This store outlives the process, so it is cleared first in case an earlier run stopped
        // before the final clear.
        QSettings store(org, app);
        store.clear();
        store.setValue(u"Outside/key"_s, 1);
        store.setValue(u"Group/inside"_s, 2);
    }
    {
        // The application comes first and the organisation last, the reverse of the QSettings
        // constructor. Keys are relative to the group: "inside" finds Group/inside, and
        // "Outside/key" falls back to 0.
        Kv::Settings settings(app, u"Group"_s, org);
        QCOMPARE(settings.getWithKey(u"inside"_s, 0).toInt(), 2);
        QCOMPARE(settings.getWithKey(u"Outside/key"_s, 0).toInt(), 0);
        settings.setWithKey(u"added"_s, 5);
        settings.save();
    }
    QSettings store(org, app);
    QCOMPARE(store.value(u"Group/added"_s).toInt(), 5);
    // Saving one group must leave keys outside it untouched.
    QCOMPARE(store.value(u"Outside/key"_s).toInt(), 1);
    store.clear();
}

void TestKvSettings::globalIsNullUntilSet()
{
    QCOMPARE(Kv::Settings::global(), nullptr);
    Kv::Settings settings(ini(u"global.ini"_s));
    Kv::Settings::setGlobal(&settings);
    QCOMPARE(Kv::Settings::global(), &settings);
    // The global pointer refers to a local object, so it is reset before that object goes out of
    // scope and would leave it dangling.
    Kv::Settings::setGlobal(nullptr);
    QCOMPARE(Kv::Settings::global(), nullptr);
}

QTEST_MAIN(TestKvSettings)
#include "tst_kvsettings.moc"
