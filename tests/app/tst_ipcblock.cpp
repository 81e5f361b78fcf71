#include "capturedlog.h"
#include "ipcblock.h"
#include "namedpipe.h"
#include "rawblock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QString absolutePathOfLength(qsizetype length)
{
    return u"/"_s + QString(length - 1, u'p');
}

// A user id that is not the test's own.
uid_t otherUser()
{
    return ::geteuid() == 65534 ? 65533 : 65534;
}

// What can come to stand at the lock file's or the ids file's name in place of a file the
// program wrote.
enum class Kind
{
    Pipe,
    Folder,
    FolderWithFile,
    Garbage,
    LinkToNull,
    LinkToFile,
};

// Something planted at one of the block's names, as a stray tool or a crash may leave it.
class Planted final
{
public:
    // A link to a file leads to a file in spareFolder that holds linked.
    Planted(const QString& path, Kind kind, const QByteArray& linked, const QString& spareFolder)
        : m_linked(linked)
    {
        switch (kind) {
        case Kind::Pipe:
            // The program must never open it, so a short grace costs nothing when it works.
            m_pipe = std::make_unique<NamedPipe>(path, std::chrono::seconds(1));
            m_valid = m_pipe->isValid();
            break;
        case Kind::Folder:
            m_valid = QDir().mkdir(path);
            break;
        case Kind::FolderWithFile:
            m_valid = QDir().mkdir(path) && write(path + u"/kept"_s, "kept");
            break;
        case Kind::Garbage:
            m_valid = write(path, "\x01 not a lock 99999999\n");
            break;
        case Kind::LinkToNull:
            m_valid = QFile::link(u"/dev/null"_s, path);
            break;
        case Kind::LinkToFile:
            m_target = spareFolder + u"/target-"_s + QFileInfo(path).fileName();
            m_valid = write(m_target, linked) && QFile::link(m_target, path);
            break;
        }
    }

    bool isValid() const { return m_valid; }
    bool pipeWasOpened() const { return m_pipe && m_pipe->released(); }
    // What a link led to is still there as it was.
    bool targetIntact() const
    {
        if (m_target.isEmpty())
            return true;
        QFile target(m_target);
        return target.open(QIODevice::ReadOnly) && target.readAll() == m_linked;
    }

private:
    static bool write(const QString& path, const QByteArray& contents)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
    }

    QByteArray m_linked;
    QString m_target;
    std::unique_ptr<NamedPipe> m_pipe;
    bool m_valid = false;
};

QByteArray idsText(const IpcBlock::SystemIds& ids)
{
    return QByteArray::number(ids.memory) + ' ' + QByteArray::number(ids.lock);
}

} // namespace

Q_DECLARE_METATYPE(Kind)

class TestIpcBlock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void keyIsPerUser();
    void filesLieInRuntimeFolder();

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

    void onlyOneFirstInstance();
    void firstInstanceReplacesLeftOverBlock();
    void blockAtPublicNameIsNotUsed_data();
    void blockAtPublicNameIsNotUsed();
    void unsafeBlockIsLeftAlone_data();
    void unsafeBlockIsLeftAlone();
    void stuckLockEndsHandOver();
    void secondBesideFirstWithoutBlockRunsAlone();

    void plantedFileAtStart_data();
    void plantedFileAtStart();
    void plantedFileBesideFirstInstance_data();
    void plantedFileBesideFirstInstance();
    void plantedFileUnderIdleReader_data();
    void plantedFileUnderIdleReader();

private:
    bool claim();
    // The rows of the planted-file tests.
    static void plantedFiles();
    // Plants what the row names in place of the lock file or the ids file (and the running
    // first instance's own file there, if any), the link's target holding linked.
    std::unique_ptr<Planted> plantFromRow(const QByteArray& linked);
    // Publishes objects of the test's own in place of the first instance's block, and removes
    // them after the test.
    void plant(const IpcBlock::SystemIds& ids);

    QTemporaryDir m_runtime;
    QTemporaryDir m_spare; // what planted links lead to
    QString m_key;
    std::unique_ptr<IpcBlock> m_owner;
    std::vector<IpcBlock::SystemIds> m_planted;
    int m_serial = 0;
};

void TestIpcBlock::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_runtime.isValid());
    QVERIFY(m_spare.isValid());
    // Keeps the files of this run out of the user's own runtime folder.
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
    for (const IpcBlock::SystemIds& ids : m_planted)
        RawBlock::remove(ids);
    m_planted.clear();
    QFile::remove(IpcBlock::idsFilePath());
}

bool TestIpcBlock::claim()
{
    m_owner = std::make_unique<IpcBlock>();
    return m_owner->claimFirstInstance();
}

void TestIpcBlock::plant(const IpcBlock::SystemIds& ids)
{
    m_planted.push_back(ids);
    QVERIFY(ids.memory >= 0 && ids.lock >= 0);
    QVERIFY(RawBlock::publish(ids));
    QCOMPARE(IpcBlock::systemIds(), ids);
}

void TestIpcBlock::keyIsPerUser()
{
    qunsetenv("BRELVO_IPC_KEY");
    QCOMPARE(IpcBlock::key(), u"BRELVO_IPC_BLOCK-%1"_s.arg(::getuid()));
    qputenv("BRELVO_IPC_KEY", m_key.toUtf8());
    QCOMPARE(IpcBlock::key(), m_key);
}

void TestIpcBlock::filesLieInRuntimeFolder()
{
    QCOMPARE(IpcBlock::lockFilePath(), m_runtime.filePath(m_key + u".lock"_s));
    QCOMPARE(IpcBlock::idsFilePath(), m_runtime.filePath(m_key + u".ids"_s));
    QVERIFY(claim());
    QVERIFY(m_owner->takesHandOver());
    QVERIFY(QFileInfo::exists(IpcBlock::lockFilePath()));
    const IpcBlock::SystemIds ids = IpcBlock::systemIds();
    QVERIFY(RawBlock::memoryExists(ids.memory));
    QVERIFY(RawBlock::lockExists(ids.lock));

    // Ending the first instance takes its block and files with it.
    m_owner.reset();
    QVERIFY(!QFileInfo::exists(IpcBlock::lockFilePath()));
    QVERIFY(!QFileInfo::exists(IpcBlock::idsFilePath()));
    QVERIFY(!RawBlock::memoryExists(ids.memory));
    QVERIFY(!RawBlock::lockExists(ids.lock));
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

    const RawBlock::Contents raw = RawBlock::read();
    QCOMPARE(raw.command, command);
    QCOMPARE(raw.field.left(path.size()), path);
    QCOMPARE(raw.field.mid(path.size()), QString(IpcBlock::pathUnits - path.size(), QChar(0)));

    const IpcBlock::Pending pending = IpcBlock::take();
    QCOMPARE(pending.command, command);
    QCOMPARE(pending.path, path);

    // Taken means gone: a command is acted on once.
    QCOMPARE(RawBlock::read().command, 0);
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
    // Posting never makes a block.
    QVERIFY(!QFileInfo::exists(IpcBlock::idsFilePath()));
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
    QVERIFY(RawBlock::write(IpcBlock::systemIds().memory, command, u"/x.ofx"_s));

    const IpcBlock::Pending pending = IpcBlock::take();
    QCOMPARE(pending.command, 0);
    QVERIFY(pending.path.isEmpty());
    QCOMPARE(RawBlock::read().command, 0);
}

// A block whose path field holds no zero unit (written by something else than the posting
// functions) gives at most 1023 units, however many bytes follow it.
void TestIpcBlock::readerStopsAtEndOfPathField()
{
    QVERIFY(claim());
    const IpcBlock::SystemIds larger = RawBlock::make(4096);
    plant(larger);
    // The path field and the bytes after it.
    QVERIFY(RawBlock::write(larger.memory, IpcBlock::ImportQif, QString(2046, u'z')));

    // A writer ends every path with a zero unit; without one, the reader takes no more than a
    // writer may write.
    const IpcBlock::Pending pending = IpcBlock::take();
    QCOMPARE(pending.command, 2);
    QCOMPARE(pending.path, QString(IpcBlock::maxPathUnits, u'z'));
}

void TestIpcBlock::onlyOneFirstInstance()
{
    QVERIFY(claim());
    {
        IpcBlock second;
        QVERIFY(!second.claimFirstInstance());
        QVERIFY(!second.takesHandOver());
    }
    // The refused claim took nothing away from the first instance.
    QCOMPARE(IpcBlock::post(IpcBlock::ImportCsv, u"/bank.csv"_s), IpcBlock::PostResult::Posted);
    QCOMPARE(IpcBlock::take().command, 4);

    m_owner.reset();
    QCOMPARE(IpcBlock::post(IpcBlock::ImportCsv, u"/bank.csv"_s), IpcBlock::PostResult::NoBlock);
    QVERIFY(claim());
}

// What a crashed first instance left, a command pending included, is not handed to the next
// one: that makes a block of its own and removes the old one.
void TestIpcBlock::firstInstanceReplacesLeftOverBlock()
{
    const IpcBlock::SystemIds leftOver = RawBlock::make(IpcBlock::blockSize);
    plant(leftOver);
    QVERIFY(RawBlock::write(leftOver.memory, IpcBlock::ImportOfx, u"/old.ofx"_s));

    QVERIFY(claim());
    QVERIFY(m_owner->takesHandOver());
    const IpcBlock::SystemIds ids = IpcBlock::systemIds();
    QVERIFY(ids.memory != leftOver.memory);
    QVERIFY(ids.lock != leftOver.lock);
    QVERIFY(!RawBlock::memoryExists(leftOver.memory));
    QVERIFY(!RawBlock::lockExists(leftOver.lock));
    const RawBlock::Contents raw = RawBlock::read();
    QCOMPARE(raw.command, 0);
    QCOMPARE(raw.field, QString(IpcBlock::pathUnits, QChar(0)));
    QCOMPARE(IpcBlock::take().command, 0);
}

void TestIpcBlock::blockAtPublicNameIsNotUsed_data()
{
    QTest::addColumn<bool>("holdLock");
    QTest::newRow("command waiting") << false;
    QTest::newRow("lock held") << true;
}

// Shared memory made first by someone else where QSharedMemory would look for the block's key
// is neither read nor waited on: the first instance starts, never takes the planted command,
// and files still reach it.
void TestIpcBlock::blockAtPublicNameIsNotUsed()
{
    QFETCH(bool, holdLock);
    const auto planted = RawBlock::plantAtPublicName(
        [this](int attempt) {
            if (attempt > 0)
                init();
            return m_key;
        },
        IpcBlock::ImportQif, u"/home/other/planted.qif"_s, holdLock);
    QVERIFY(planted);

    QVERIFY(claim());
    QCOMPARE(IpcBlock::take().command, 0);
    QCOMPARE(IpcBlock::post(IpcBlock::ImportCsv, u"/own.csv"_s), IpcBlock::PostResult::Posted);
    const IpcBlock::Pending pending = IpcBlock::take();
    QCOMPARE(pending.command, 4);
    QCOMPARE(pending.path, u"/own.csv"_s);
    QCOMPARE(planted->command(), 2);
}

void TestIpcBlock::unsafeBlockIsLeftAlone_data()
{
    QTest::addColumn<int>("memoryMode");
    QTest::addColumn<int>("lockMode");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("given");     // "memory" or "lock": given to another user
    QTest::addColumn<bool>("otherCreator"); // made by another user, then given to this one

    const int size = IpcBlock::blockSize;
    QTest::newRow("memory open to all") << 0666 << 0600 << size << QString() << false;
    QTest::newRow("memory readable by group") << 0640 << 0600 << size << QString() << false;
    QTest::newRow("lock open to all") << 0600 << 0666 << size << QString() << false;
    QTest::newRow("lock usable by others") << 0600 << 0606 << size << QString() << false;
    QTest::newRow("memory of another user") << 0600 << 0600 << size << u"memory"_s << false;
    QTest::newRow("lock of another user") << 0600 << 0600 << size << u"lock"_s << false;
    QTest::newRow("made by another user") << 0600 << 0600 << size << QString() << true;
    QTest::newRow("memory too small") << 0600 << 0600 << 100 << QString() << false;
}

// Objects that fail the check are neither read, written, waited on nor removed, wherever
// their ids come from; a later start then opens its own window.
void TestIpcBlock::unsafeBlockIsLeftAlone()
{
    QFETCH(int, memoryMode);
    QFETCH(int, lockMode);
    QFETCH(int, size);
    QFETCH(QString, given);
    QFETCH(bool, otherCreator);

    CapturedLog log;
    QVERIFY(claim());
    IpcBlock::SystemIds ids;
    if (otherCreator) {
        ids = RawBlock::makeAsOtherUser(size, otherUser());
        if (ids.memory < 0)
            QSKIP("Only root can make objects as another user");
        // Only the creator tells these apart from the first instance's own.
        shmid_ds info{};
        QCOMPARE(::shmctl(ids.memory, IPC_STAT, &info), 0);
        QCOMPARE(info.shm_perm.uid, ::geteuid());
        QCOMPARE(info.shm_perm.cuid, otherUser());
        QCOMPARE(info.shm_perm.mode & 0777, 0600u);
    } else {
        ids = RawBlock::make(size, memoryMode, lockMode);
    }
    plant(ids);
    QVERIFY(RawBlock::write(ids.memory, IpcBlock::ImportQif, u"/home/other/planted.qif"_s));
    if (given == "memory"_L1)
        QVERIFY(RawBlock::giveMemory(ids.memory, otherUser()));
    if (given == "lock"_L1)
        QVERIFY(RawBlock::giveLock(ids.lock, otherUser()));
    const RawBlock::Contents before = RawBlock::read(ids.memory);

    QCOMPARE(IpcBlock::take().command, 0);
    QCOMPARE(IpcBlock::post(IpcBlock::ImportCsv, u"/bank.csv"_s), IpcBlock::PostResult::NoBlock);
    {
        IpcBlock second;
        QVERIFY(second.claimFirstInstance());
        QVERIFY(!second.takesHandOver());
    }
    QVERIFY2(log.text().contains(u"cannot take files from this start"_s), qPrintable(log.text()));

    const RawBlock::Contents after = RawBlock::read(ids.memory);
    QCOMPARE(after.command, before.command);
    QCOMPARE(after.field, before.field);
    QVERIFY(RawBlock::lockExists(ids.lock));
}

// A lock nobody gives back (a process stopped while it held it) holds nothing up for longer
// than the bounded wait: a post gives up, the reader on the idle tick does not wait at all,
// and a later start opens its own window and keeps its own files.
void TestIpcBlock::stuckLockEndsHandOver()
{
    CapturedLog log;
    QVERIFY(claim());
    const IpcBlock::SystemIds ids = IpcBlock::systemIds();
    QVERIFY(RawBlock::write(ids.memory, IpcBlock::ImportQif, u"/pending.qif"_s));
    QVERIFY(RawBlock::setLock(ids.lock, 0));

    QElapsedTimer clock;
    clock.start();
    QCOMPARE(IpcBlock::take().command, 0);
    QVERIFY2(clock.elapsed() < IpcBlock::lockWait.count() / 2, "the idle tick waited on the lock");
    QCOMPARE(IpcBlock::post(IpcBlock::ImportCsv, u"/bank.csv"_s), IpcBlock::PostResult::NoBlock);
    QVERIFY(!IpcBlock::reachable());

    {
        IpcBlock second;
        QVERIFY(second.claimFirstInstance());
        QVERIFY(!second.takesHandOver());
        QVERIFY2(log.text().contains(u"not released"_s), qPrintable(log.text()));

        // What this start posts, it takes itself; the stuck block is not touched.
        QCOMPARE(IpcBlock::post(IpcBlock::ImportOfx, u"/own.ofx"_s), IpcBlock::PostResult::Posted);
        const IpcBlock::Pending own = IpcBlock::take();
        QCOMPARE(own.command, 3);
        QCOMPARE(own.path, u"/own.ofx"_s);
        QCOMPARE(IpcBlock::take().command, 0);
    }
    QCOMPARE(RawBlock::read().command, 2);

    // Once the lock is free again, the hand-over works as before.
    QVERIFY(RawBlock::setLock(ids.lock, 1));
    const IpcBlock::Pending pending = IpcBlock::take();
    QCOMPARE(pending.command, 2);
    QCOMPARE(pending.path, u"/pending.qif"_s);
}

// A first instance that could not make its block still holds the lock file: a later start
// finds nobody to hand over to and opens its own window.
void TestIpcBlock::secondBesideFirstWithoutBlockRunsAlone()
{
    CapturedLog log;
    QVERIFY(claim());
    QVERIFY(QFile::remove(IpcBlock::idsFilePath()));

    IpcBlock second;
    QVERIFY(second.claimFirstInstance());
    QVERIFY(!second.takesHandOver());
    QVERIFY2(log.text().contains(u"no block is published"_s), qPrintable(log.text()));
}

void TestIpcBlock::plantedFiles()
{
    QTest::addColumn<QString>("file"); // "lock" or "ids"
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("removable"); // what is planted can be removed

    QTest::newRow("pipe as ids file") << u"ids"_s << Kind::Pipe << true;
    QTest::newRow("link to a file as ids file") << u"ids"_s << Kind::LinkToFile << true;
    QTest::newRow("pipe as lock file") << u"lock"_s << Kind::Pipe << true;
    QTest::newRow("folder as lock file") << u"lock"_s << Kind::Folder << true;
    QTest::newRow("garbage lock file") << u"lock"_s << Kind::Garbage << true;
    QTest::newRow("link to /dev/null as lock file") << u"lock"_s << Kind::LinkToNull << true;
    QTest::newRow("link to a file as lock file") << u"lock"_s << Kind::LinkToFile << true;
    QTest::newRow("folder with a file in it as lock file")
        << u"lock"_s << Kind::FolderWithFile << false;
}

std::unique_ptr<Planted> TestIpcBlock::plantFromRow(const QByteArray& linked)
{
    QFETCH(QString, file);
    QFETCH(Kind, kind);
    const QString path = file == "lock"_L1 ? IpcBlock::lockFilePath() : IpcBlock::idsFilePath();
    QFile::remove(path);
    return std::make_unique<Planted>(path, kind, linked, m_spare.path());
}

void TestIpcBlock::plantedFileAtStart_data()
{
    plantedFiles();
}

// Whatever stands in place of the block's files, a start goes on at once: what can be removed
// is, and the start takes the lock and makes its block; otherwise it runs alone and says why.
void TestIpcBlock::plantedFileAtStart()
{
    QFETCH(bool, removable);
    CapturedLog log;
    const auto planted = plantFromRow("keep me\n");
    QVERIFY(planted->isValid());

    QElapsedTimer clock;
    clock.start();
    QVERIFY(claim());
    const qint64 took = clock.elapsed();
    QVERIFY2(!planted->pipeWasOpened(), "the start opened the pipe");
    QVERIFY2(took < IpcBlock::lockWait.count() / 2,
             qPrintable(u"the start took %1 ms"_s.arg(took)));
    QVERIFY(planted->targetIntact());
    QCOMPARE(m_owner->takesHandOver(), removable);

    if (removable) {
        const QFileInfo lock(IpcBlock::lockFilePath());
        QVERIFY(lock.isFile() && !lock.isSymLink());
        // A later start finds this one running.
        {
            IpcBlock second;
            QVERIFY(!second.claimFirstInstance());
        }
    } else {
        QVERIFY2(log.text().contains(u"cannot be removed"_s), qPrintable(log.text()));
    }
    QCOMPARE(IpcBlock::post(IpcBlock::ImportCsv, u"/bank.csv"_s), IpcBlock::PostResult::Posted);
    const IpcBlock::Pending pending = IpcBlock::take();
    QCOMPARE(pending.command, 4);
    QCOMPARE(pending.path, u"/bank.csv"_s);
}

void TestIpcBlock::plantedFileBesideFirstInstance_data()
{
    plantedFiles();
}

// A first instance runs when something takes the place of one of its files. A lock file that
// is no plain file is nobody's lock: the next start takes the lock, and the first instance's
// end does not remove it. A block named by something other than a plain file cannot be used:
// the next start runs alone at once and says why. Either way that start's own file reaches
// its own window.
void TestIpcBlock::plantedFileBesideFirstInstance()
{
    QFETCH(QString, file);
    QFETCH(bool, removable);
    QVERIFY(claim());
    const IpcBlock::SystemIds first = IpcBlock::systemIds();
    const auto planted = plantFromRow(idsText(first));
    QVERIFY(planted->isValid());
    CapturedLog log;

    QElapsedTimer clock;
    clock.start();
    auto next = std::make_unique<IpcBlock>();
    QVERIFY(next->claimFirstInstance());
    QCOMPARE(IpcBlock::post(IpcBlock::ImportCsv, u"/bank.csv"_s), IpcBlock::PostResult::Posted);
    const qint64 took = clock.elapsed();
    QVERIFY2(!planted->pipeWasOpened(), "the start opened the pipe");
    QVERIFY2(took < IpcBlock::lockWait.count() / 2,
             qPrintable(u"the start took %1 ms"_s.arg(took)));
    QVERIFY(planted->targetIntact());

    const IpcBlock::Pending pending = IpcBlock::take();
    QCOMPARE(pending.command, 4);
    QCOMPARE(pending.path, u"/bank.csv"_s);

    const bool takesLock = file == "lock"_L1 && removable;
    QCOMPARE(next->takesHandOver(), takesLock);
    if (!takesLock) {
        QVERIFY2(log.text().contains(u"not a plain file"_s), qPrintable(log.text()));
        QCOMPARE(RawBlock::read(first.memory).command, 0);
        return;
    }
    m_owner.reset();
    QVERIFY(QFileInfo::exists(IpcBlock::lockFilePath()));
    IpcBlock later;
    QVERIFY(!later.claimFirstInstance());
}

void TestIpcBlock::plantedFileUnderIdleReader_data()
{
    plantedFiles();
}

// The window's idle tick reads the block the ids file names: something else there is neither
// waited on nor followed, and the command stays. The lock file plays no part in reading.
void TestIpcBlock::plantedFileUnderIdleReader()
{
    QFETCH(QString, file);
    QVERIFY(claim());
    const IpcBlock::SystemIds ids = IpcBlock::systemIds();
    QCOMPARE(IpcBlock::post(IpcBlock::ImportQif, u"/pending.qif"_s), IpcBlock::PostResult::Posted);
    const auto planted = plantFromRow(idsText(ids));
    QVERIFY(planted->isValid());

    QElapsedTimer clock;
    clock.start();
    const IpcBlock::Pending pending = IpcBlock::take();
    const qint64 took = clock.elapsed();
    QVERIFY2(!planted->pipeWasOpened(), "the idle tick opened the pipe");
    QVERIFY2(took < IpcBlock::lockWait.count() / 2,
             qPrintable(u"the idle tick took %1 ms"_s.arg(took)));
    QVERIFY(planted->targetIntact());

    if (file == "ids"_L1) {
        QCOMPARE(pending.command, 0);
        QCOMPARE(RawBlock::read(ids.memory).command, 2);
    } else {
        QCOMPARE(pending.command, 2);
        QCOMPARE(pending.path, u"/pending.qif"_s);
    }
}

QTEST_GUILESS_MAIN(TestIpcBlock)
#include "tst_ipcblock.moc"
