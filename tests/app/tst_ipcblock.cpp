#include "ipcblock.h"

#include <QDir>
#include <QSharedMemory>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <memory>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// The block as another process sees it: the raw command and the whole path field.
struct RawBlock
{
    qint32 command = 0;
    QString field; // all 1024 units, zeros included
};

RawBlock readRaw(const QString& key)
{
    QSharedMemory block(key);
    if (!block.attach(QSharedMemory::ReadOnly))
        return {-999, {}};
    RawBlock raw;
    const auto* data = static_cast<const char*>(block.constData());
    std::memcpy(&raw.command, data, sizeof(qint32));
    raw.field = QString(reinterpret_cast<const QChar*>(data + 4), IpcBlock::pathUnits);
    return raw;
}

QString absolutePathOfLength(qsizetype length)
{
    return u"/"_s + QString(length - 1, u'p');
}

} // namespace

class TestIpcBlock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void keyIsPerUser();
    void lockFileLiesInRuntimeFolder();

    void postThenTake_data();
    void postThenTake();
    void relativePathIsPostedAbsolute();
    void secondPostOverwritesWholePath();
    void overLongPathIsRefused_data();
    void overLongPathIsRefused();
    void postWithoutFirstInstanceDoesNothing();
    void badCommandIsCleared_data();
    void badCommandIsCleared();
    void readerStopsAtEndOfPathField();
    void tooSmallBlockIsLeftAlone();

    void onlyOneFirstInstance();
    void firstInstanceClearsLeftOverBlock();

private:
    bool claim();
    bool createRaw(QSharedMemory& block, qsizetype size);

    QTemporaryDir m_runtime;
    QString m_key;
    std::unique_ptr<IpcBlock> m_owner;
    int m_serial = 0;
};

void TestIpcBlock::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_runtime.isValid());
    // Keeps the lock files of this run out of the user's own runtime folder.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
}

void TestIpcBlock::init()
{
    m_key = u"brelvo-tst-ipcblock-%1-%2"_s.arg(QCoreApplication::applicationPid()).arg(++m_serial);
    qputenv("BRELVO_IPC_KEY", m_key.toUtf8());
}

void TestIpcBlock::cleanup()
{
    m_owner.reset();
}

// Creates a block of size bytes under the test's key, as another program could. A System V
// key is made from the inode of a key file, so a segment that a killed process left behind
// (of any name) can already hold it; the test then moves on to a fresh key.
bool TestIpcBlock::createRaw(QSharedMemory& block, qsizetype size)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        block.setKey(m_key);
        if (block.create(size))
            return true;
        if (block.error() != QSharedMemory::AlreadyExists)
            return false;
        init();
    }
    return false;
}

bool TestIpcBlock::claim()
{
    m_owner = std::make_unique<IpcBlock>();
    return m_owner->claimFirstInstance();
}

void TestIpcBlock::keyIsPerUser()
{
    qunsetenv("BRELVO_IPC_KEY");
#ifdef Q_OS_UNIX
    QCOMPARE(IpcBlock::key(), u"BRELVO_IPC_BLOCK-%1"_s.arg(::getuid()));
#else
    QVERIFY(IpcBlock::key().startsWith(u"BRELVO_IPC_BLOCK-"_s));
#endif
    qputenv("BRELVO_IPC_KEY", m_key.toUtf8());
    QCOMPARE(IpcBlock::key(), m_key);
}

void TestIpcBlock::lockFileLiesInRuntimeFolder()
{
    QCOMPARE(IpcBlock::lockFilePath(), m_runtime.filePath(m_key + u".lock"_s));
    QVERIFY(claim());
    QVERIFY(QFileInfo::exists(IpcBlock::lockFilePath()));
    m_owner.reset();
    QVERIFY(!QFileInfo::exists(IpcBlock::lockFilePath()));
}

void TestIpcBlock::postThenTake_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("path");

    QTest::newRow("open data file") << 1 << u"/home/u/budget.brv"_s;
    QTest::newRow("import QIF") << 2 << u"/home/u/bank.qif"_s;
    QTest::newRow("import OFX") << 3 << u"/home/u/bank.ofx"_s;
    QTest::newRow("import CSV") << 4 << u"/home/u/bank.CSV"_s;
    QTest::newRow("open allocation file") << 5 << u"/home/u/plan.apw"_s;
    QTest::newRow("non-ASCII path") << 3 << u"/home/ü/Kontoauszug € 2024.ofx"_s;
    QTest::newRow("path of 1023 units") << 2 << absolutePathOfLength(1023);
}

void TestIpcBlock::postThenTake()
{
    QFETCH(int, command);
    QFETCH(QString, path);
    QVERIFY(claim());

    QCOMPARE(IpcBlock::post(IpcBlock::Command(command), path), IpcBlock::PostResult::Posted);

    const RawBlock raw = readRaw(m_key);
    QCOMPARE(raw.command, command);
    QCOMPARE(raw.field.left(path.size()), path);
    QCOMPARE(raw.field.mid(path.size()), QString(IpcBlock::pathUnits - path.size(), QChar(0)));

    const IpcBlock::Pending pending = IpcBlock::take();
    QCOMPARE(pending.command, command);
    QCOMPARE(pending.path, path);

    // Taken means gone: a command is acted on once.
    QCOMPARE(readRaw(m_key).command, 0);
    const IpcBlock::Pending again = IpcBlock::take();
    QCOMPARE(again.command, 0);
    QVERIFY(again.path.isEmpty());
}

void TestIpcBlock::relativePathIsPostedAbsolute()
{
    QVERIFY(claim());
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));

    const IpcBlock::PostResult result = IpcBlock::post(IpcBlock::ImportOfx, u"bank.ofx"_s);
    QVERIFY(QDir::setCurrent(before));

    QCOMPARE(result, IpcBlock::PostResult::Posted);
    const IpcBlock::Pending pending = IpcBlock::take();
    QCOMPARE(pending.command, 3);
    QVERIFY(QFileInfo(pending.path).isAbsolute());
    QCOMPARE(pending.path, QDir(work.path()).absoluteFilePath(u"bank.ofx"_s));
}

void TestIpcBlock::secondPostOverwritesWholePath()
{
    QVERIFY(claim());
    const QString longer = absolutePathOfLength(900);
    const QString shorter = u"/b.csv"_s;

    QCOMPARE(IpcBlock::post(IpcBlock::ImportQif, longer), IpcBlock::PostResult::Posted);
    QCOMPARE(IpcBlock::post(IpcBlock::ImportCsv, shorter), IpcBlock::PostResult::Posted);

    const IpcBlock::Pending pending = IpcBlock::take();
    QCOMPARE(pending.command, 4);
    QCOMPARE(pending.path, shorter); // nothing of the first path shows through
}

void TestIpcBlock::overLongPathIsRefused_data()
{
    QTest::addColumn<QString>("path"); // empty: a relative name made to fit the current folder

    QTest::newRow("1024 units") << absolutePathOfLength(1024);
    QTest::newRow("1500 units") << absolutePathOfLength(1500);
    QTest::newRow("relative, 1024 units once absolute") << QString();
}

void TestIpcBlock::overLongPathIsRefused()
{
    QFETCH(QString, path);
    QVERIFY(claim());
    QCOMPARE(IpcBlock::post(IpcBlock::ImportQif, u"/pending.qif"_s), IpcBlock::PostResult::Posted);

    const QString before = QDir::currentPath();
    if (path.isEmpty()) {
        // Short as typed, one unit too long once the current folder is put in front of it.
        QVERIFY(QDir::setCurrent(QDir::tempPath()));
        const qsizetype folder = QDir::currentPath().size() + 1;
        path = QString(IpcBlock::maxPathUnits - folder + 1, u'r');
    }
    const IpcBlock::PostResult result = IpcBlock::post(IpcBlock::ImportOfx, path);
    QVERIFY(QDir::setCurrent(before));

    QCOMPARE(result, IpcBlock::PostResult::PathTooLong);
    // The refused post leaves what was pending untouched.
    const IpcBlock::Pending pending = IpcBlock::take();
    QCOMPARE(pending.command, 2);
    QCOMPARE(pending.path, u"/pending.qif"_s);
}

void TestIpcBlock::postWithoutFirstInstanceDoesNothing()
{
    QCOMPARE(IpcBlock::post(IpcBlock::ImportOfx, u"/bank.ofx"_s), IpcBlock::PostResult::NoBlock);
    QCOMPARE(IpcBlock::take().command, 0);
    QSharedMemory probe(m_key);
    QVERIFY(!probe.attach()); // posting never creates the block
}

void TestIpcBlock::badCommandIsCleared_data()
{
    QTest::addColumn<qint32>("command");
    QTest::newRow("negative") << qint32(-1);
    QTest::newRow("one above the last command") << qint32(6);
    QTest::newRow("largest value") << qint32(0x7fffffff);
}

void TestIpcBlock::badCommandIsCleared()
{
    QFETCH(qint32, command);
    QVERIFY(claim());
    {
        QSharedMemory writer(m_key);
        QVERIFY(writer.attach());
        QVERIFY(writer.lock());
        auto* data = static_cast<char*>(writer.data());
        std::memcpy(data, &command, sizeof(command));
        const QString path = u"/x.ofx"_s;
        std::memcpy(data + 4, path.utf16(), path.size() * 2);
        writer.unlock();
    }

    const IpcBlock::Pending pending = IpcBlock::take();
    QCOMPARE(pending.command, 0);
    QVERIFY(pending.path.isEmpty());
    QCOMPARE(readRaw(m_key).command, 0);
}

// A block whose path field holds no zero unit (written by something else than the posting
// functions) gives at most 1023 units, however many bytes follow it.
void TestIpcBlock::readerStopsAtEndOfPathField()
{
    QSharedMemory writer;
    QVERIFY(createRaw(writer, 4096));
    auto* data = static_cast<char*>(writer.data());
    const qint32 command = IpcBlock::ImportQif;
    std::memcpy(data, &command, sizeof(command));
    const QString filler(2046, u'z'); // the path field and the bytes after it
    std::memcpy(data + 4, filler.utf16(), filler.size() * 2);

    // A writer ends every path with a zero unit; without one, the reader takes no more than a
    // writer may write.
    const IpcBlock::Pending pending = IpcBlock::take();
    QCOMPARE(pending.command, 2);
    QCOMPARE(pending.path, QString(IpcBlock::maxPathUnits, u'z'));
}

// A block of the right key but too small for the layout is neither written nor read.
void TestIpcBlock::tooSmallBlockIsLeftAlone()
{
    QSharedMemory small;
    QVERIFY(createRaw(small, 100));
    std::memset(small.data(), 0x11, 100);
    const QByteArray before(static_cast<const char*>(small.constData()), 100);

    QCOMPARE(IpcBlock::post(IpcBlock::ImportCsv, u"/bank.csv"_s), IpcBlock::PostResult::NoBlock);
    QCOMPARE(IpcBlock::take().command, 0);
    QCOMPARE(QByteArray(static_cast<const char*>(small.constData()), 100), before);
}

void TestIpcBlock::onlyOneFirstInstance()
{
    QVERIFY(claim());
    {
        IpcBlock second;
        QVERIFY(!second.claimFirstInstance());
    }
    // The refused claim took nothing away from the first instance.
    QCOMPARE(IpcBlock::post(IpcBlock::ImportCsv, u"/bank.csv"_s), IpcBlock::PostResult::Posted);
    QCOMPARE(IpcBlock::take().command, 4);

    m_owner.reset();
    QCOMPARE(IpcBlock::post(IpcBlock::ImportCsv, u"/bank.csv"_s), IpcBlock::PostResult::NoBlock);
    QVERIFY(claim());
}

// A block left behind with a command pending does not decide who is first, and what it held
// is not handed to the new first instance.
void TestIpcBlock::firstInstanceClearsLeftOverBlock()
{
    QSharedMemory leftOver;
    QVERIFY(createRaw(leftOver, IpcBlock::blockSize));
    const qint32 command = IpcBlock::ImportOfx;
    std::memcpy(leftOver.data(), &command, sizeof(command));
    const QString path = u"/old.ofx"_s;
    std::memcpy(static_cast<char*>(leftOver.data()) + 4, path.utf16(), path.size() * 2);

    QVERIFY(claim());
    const RawBlock raw = readRaw(m_key);
    QCOMPARE(raw.command, 0);
    QCOMPARE(raw.field, QString(IpcBlock::pathUnits, QChar(0)));
}

QTEST_GUILESS_MAIN(TestIpcBlock)
#include "tst_ipcblock.moc"
