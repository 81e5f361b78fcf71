#include "brelvodata.h"
#include "budgetfiles.h"
#include "capturedlog.h"
#include "ipcblock.h"
#include "namedpipe.h"
#include "prompter.h"
#include "rawblock.h"
#include "startup.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <stdexcept>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int startTimeout = 20000;

// Sets a flag when the body of a guarded run is left, so the test can see whether the fatal
// box came before or after the body's locals were gone.
struct ScopeProbe
{
    bool* gone;
    ~ScopeProbe() { *gone = true; }
};

// True when a revert snapshot in folder holds a budget with an account of that name: the
// started program made it right after opening its data file. A snapshot still being written
// does not load yet and is looked at again on the next try.
bool snapshotHolds(const QString& folder, const QString& account)
{
    const QDir dir(folder);
    for (const QString& name : dir.entryList({u"{*}.brv"_s}, QDir::Files)) {
        BrelvoData data;
        try {
            data.load(dir.filePath(name));
        } catch (...) {
            continue;
        }
        if (data.accountList.accountExists(account))
            return true;
    }
    return false;
}

} // namespace

// Runs the real program: the first start stays up as the first instance; later starts hand
// their file over through the single-instance block and leave at once.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstInstanceStaysUp();
    void secondHandsOverStatementByAbsolutePath();
    void secondWithDataFilePostsNothing();
    void firstInstancePostsIntoItsOwnBlock();
    void killedFirstInstanceDoesNotBlockNextStart();
    void overLongPathEndsSecondWithError();
    void firstInstanceOpensDataFile_data();
    void firstInstanceOpensDataFile();
    void namedPipeDoesNotHoldUpStart_data();
    void namedPipeDoesNotHoldUpStart();
    void pipeAsBlockFileDoesNotHoldUpStart_data();
    void pipeAsBlockFileDoesNotHoldUpStart();
    void blockAtPublicNameDoesNotHoldUpStart_data();
    void blockAtPublicNameDoesNotHoldUpStart();
    void stuckLockMakesSecondStartOpenItsOwnWindow();

    void guardedRun_data();
    void guardedRun();

private:
    QProcess* start(const QStringList& arguments, const QString& workFolder = {});
    bool waitUntilUp(QProcess* first);
    QString makeFile(const QString& name, const QByteArray& contents);
    QString runFolder(const QString& name) const;
    void rememberFile(const QString& path);

    QTemporaryDir m_home;  // runtime, config, data and cache folders of the started programs
    QTemporaryDir m_files; // the files handed to them
    QString m_key;
    int m_serial = 0;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

void TestStartup::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_home.isValid());
    QVERIFY(m_files.isValid());
    for (const char* sub : {"runtime", "data", "cache"})
        QVERIFY(QDir(m_home.path()).mkdir(QString::fromLatin1(sub)));
    QVERIFY(QFile::setPermissions(m_home.filePath(u"runtime"_s),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // This process looks at the started programs' block through the same folder.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_home.filePath(u"runtime"_s)));
}

void TestStartup::init()
{
    m_key = u"brelvo-tst-startup-%1-%2"_s.arg(QCoreApplication::applicationPid()).arg(++m_serial);
    qputenv("BRELVO_IPC_KEY", m_key.toUtf8());
    // Settings and temporary files of the started programs are the test's own, so a file
    // remembered or a snapshot left by one test is not seen by the next.
    QVERIFY(QDir().mkpath(runFolder(u"config"_s)));
    QVERIFY(QDir().mkpath(runFolder(u"tmp"_s)));
    // Shared memory planted under the key's public name is tied to a file in the temporary
    // folder, so this process must use the same folder as the programs it starts.
    qputenv("TMPDIR", QFile::encodeName(runFolder(u"tmp"_s)));
}

QString TestStartup::runFolder(const QString& name) const
{
    return m_home.filePath(u"run-%1/%2"_s.arg(m_serial).arg(name));
}

// Stores path as the data file remembered from the last run, where the started programs'
// settings store reads it (the layout its header documents: group "Settings", "Version" and
// the application map as "Bits").
void TestStartup::rememberFile(const QString& path)
{
    QSettings store(runFolder(u"config/varrow/brelvo.conf"_s), QSettings::IniFormat);
    store.beginGroup(u"Settings"_s);
    store.setValue(u"Version"_s, BrelvoSettings::AppVersion);
    store.setValue(u"Bits"_s, QVariantMap{{u"MainWindow.filename"_s, path}});
    store.endGroup();
    store.sync();
    QCOMPARE(store.status(), QSettings::NoError);
}

void TestStartup::cleanup()
{
    for (const auto& process : m_processes) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
    m_processes.clear();
    // A first instance that was killed leaves its block behind.
    RawBlock::remove(IpcBlock::systemIds());
    QFile::remove(IpcBlock::idsFilePath());
}

QProcess* TestStartup::start(const QStringList& arguments, const QString& workFolder)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.insert(u"BRELVO_IPC_KEY"_s, m_key);
    env.insert(u"XDG_RUNTIME_DIR"_s, m_home.filePath(u"runtime"_s));
    env.insert(u"XDG_CONFIG_HOME"_s, runFolder(u"config"_s));
    env.insert(u"TMPDIR"_s, runFolder(u"tmp"_s));
    env.insert(u"XDG_DATA_HOME"_s, m_home.filePath(u"data"_s));
    env.insert(u"XDG_CACHE_HOME"_s, m_home.filePath(u"cache"_s));
    process->setProcessEnvironment(env);
    if (!workFolder.isEmpty())
        process->setWorkingDirectory(workFolder);
    process->start(QStringLiteral(BRELVO_EXE), arguments);
    QProcess* started = process.get();
    m_processes.push_back(std::move(process));
    return started->waitForStarted(startTimeout) ? started : nullptr;
}

// The first instance is up once its block can be used.
bool TestStartup::waitUntilUp(QProcess* first)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < startTimeout) {
        if (first->state() != QProcess::Running)
            return false;
        if (IpcBlock::reachable())
            return true;
        QTest::qWait(50);
    }
    return false;
}

QString TestStartup::makeFile(const QString& name, const QByteArray& contents)
{
    const QString path = m_files.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(contents);
    return path;
}

void TestStartup::firstInstanceStaysUp()
{
    QProcess* first = start({});
    QVERIFY(first);
    QVERIFY(waitUntilUp(first));
    QVERIFY(!first->waitForFinished(1500));
    QVERIFY(QFileInfo::exists(m_home.filePath(u"runtime/"_s + m_key + u".lock"_s)));
}

void TestStartup::secondHandsOverStatementByAbsolutePath()
{
    const QString statement = makeFile(u"statement.ofx"_s, "OFXHEADER:100\n");
    QVERIFY(!statement.isEmpty());
    QProcess* first = start({});
    QVERIFY(first);
    QVERIFY(waitUntilUp(first));

    // Ending by itself shows it did not linger as a window of its own.
    QProcess* second = start({u"statement.ofx"_s}, m_files.path());
    QVERIFY(second);
    QVERIFY(second->waitForFinished(startTimeout));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);

    // The first instance's idle tick takes commands every 250 ms, so the command may already
    // be gone; when it is still pending, it names the file by its absolute path.
    const IpcBlock::Pending pending = IpcBlock::take();
    if (pending.command != IpcBlock::None) {
        QCOMPARE(pending.command, 3);
        QVERIFY2(QFileInfo(pending.path).isAbsolute(), qPrintable(pending.path));
        QCOMPARE(QFileInfo(pending.path).canonicalFilePath(),
                 QFileInfo(statement).canonicalFilePath());
    }
    QCOMPARE(first->state(), QProcess::Running);
}

void TestStartup::secondWithDataFilePostsNothing()
{
    const QString budget = makeFile(u"budget.brv"_s, QByteArray::fromHex("F736C91D00000001"));
    QVERIFY(!budget.isEmpty());
    QProcess* first = start({});
    QVERIFY(first);
    QVERIFY(waitUntilUp(first));

    QProcess* second = start({budget});
    QVERIFY(second);
    QVERIFY(second->waitForFinished(startTimeout));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);

    QCOMPARE(IpcBlock::take().command, 0);
    QCOMPARE(first->state(), QProcess::Running);
}

// A first instance named a statement posts it into the block it has just made, for its own
// main window to take.
void TestStartup::firstInstancePostsIntoItsOwnBlock()
{
    const QString statement = makeFile(u"bank.CSV"_s, "date,amount\n");
    QVERIFY(!statement.isEmpty());
    QProcess* first = start({statement});
    QVERIFY(first);
    QVERIFY(waitUntilUp(first));
    // The first instance posted into its own block, and its idle tick takes the command
    // shortly after start-up. The import makes a checkpoint before anything else (the
    // default), so one in the program's temporary folder shows the command was taken; the
    // block then holds nothing for anyone else.
    QTRY_VERIFY_WITH_TIMEOUT(
        !QDir(runFolder(u"tmp"_s)).entryList({u"{*}.brv"_s}, QDir::Files).isEmpty(), startTimeout);
    const IpcBlock::Pending pending = IpcBlock::take();
    QCOMPARE(pending.command, 0);
    QVERIFY(pending.path.isEmpty());
    QCOMPARE(first->state(), QProcess::Running);
}

void TestStartup::killedFirstInstanceDoesNotBlockNextStart()
{
    QProcess* killed = start({});
    QVERIFY(killed);
    QVERIFY(waitUntilUp(killed));

    // A crash leaves the block behind, with a command pending.
    const IpcBlock::SystemIds leftOver = IpcBlock::systemIds();
    QVERIFY(RawBlock::write(leftOver.memory, IpcBlock::ImportQif, u"/old.qif"_s));
    killed->kill();
    QVERIFY(killed->waitForFinished(5000));
    QVERIFY(QFileInfo::exists(m_home.filePath(u"runtime/"_s + m_key + u".lock"_s)));
    QVERIFY(RawBlock::memoryExists(leftOver.memory));

    QProcess* next = start({});
    QVERIFY(next);
    // Becoming the first instance removes the block it finds (its memory, then its lock) and
    // makes its own.
    QTRY_VERIFY_WITH_TIMEOUT(!RawBlock::memoryExists(leftOver.memory) &&
                                 !RawBlock::lockExists(leftOver.lock),
                             startTimeout);
    QVERIFY(waitUntilUp(next));
    QCOMPARE(RawBlock::read().command, 0);

    // And later starts see it as the first instance.
    const QString statement = makeFile(u"after.qif"_s, "!Type:Bank\n");
    QProcess* second = start({statement});
    QVERIFY(second);
    QVERIFY(second->waitForFinished(startTimeout));
    QCOMPARE(second->exitCode(), 0);
    // Exiting at once with 0 shows it handed the file over; the first instance may already
    // have taken the command on its idle tick.
    const IpcBlock::Pending pending = IpcBlock::take();
    if (pending.command != IpcBlock::None) {
        QCOMPARE(pending.command, 2);
        QCOMPARE(pending.path, statement);
    }
    QCOMPARE(next->state(), QProcess::Running);
}

void TestStartup::overLongPathEndsSecondWithError()
{
    QString folder = m_files.path();
    while (folder.size() < IpcBlock::pathUnits)
        folder += u'/' + QString(200, u'd');
    QVERIFY(QDir().mkpath(folder));
    const QString statement = folder + u"/bank.ofx"_s;
    {
        QFile file(statement);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QProcess* first = start({});
    QVERIFY(first);
    QVERIFY(waitUntilUp(first));

    QProcess* second = start({statement});
    QVERIFY(second);
    QVERIFY(second->waitForFinished(startTimeout));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QVERIFY(second->exitCode() != 0);
    const QString errors = QString::fromLocal8Bit(second->readAllStandardError());
    QVERIFY2(errors.contains(u"bank.ofx"_s), qPrintable(errors));
    // The program's log, which starts out on standard output, holds the refusal too.
    const QString log = QString::fromLocal8Bit(second->readAllStandardOutput());
    QVERIFY2(log.contains(u" lvl:"_s) && log.contains(u"bank.ofx"_s), qPrintable(log));

    // A cut path would name another file: nothing at all is handed over.
    QCOMPARE(IpcBlock::take().command, 0);
    QCOMPARE(first->state(), QProcess::Running);
}

void TestStartup::firstInstanceOpensDataFile_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("named by absolute path") << u"absolute"_s;
    QTest::newRow("named by relative path") << u"relative"_s;
    QTest::newRow("remembered from the last run") << u"remembered"_s;
}

void TestStartup::firstInstanceOpensDataFile()
{
    QFETCH(QString, how);
    const QString budget = m_files.filePath(u"budget-%1.brv"_s.arg(how));
    writeDataFile(budget, how);
    QStringList arguments;
    if (how == "absolute"_L1)
        arguments.append(budget);
    else if (how == "relative"_L1)
        arguments.append(QFileInfo(budget).fileName());
    else
        rememberFile(budget);

    QProcess* first = start(arguments, m_files.path());
    QVERIFY(first);
    QVERIFY(waitUntilUp(first));
    QTRY_VERIFY_WITH_TIMEOUT(snapshotHolds(runFolder(u"tmp"_s), how), startTimeout);
    QCOMPARE(first->state(), QProcess::Running);
}

void TestStartup::namedPipeDoesNotHoldUpStart_data()
{
    QTest::addColumn<bool>("second");
    QTest::newRow("second instance") << true;
    QTest::newRow("first instance") << false;
}

// A pipe named "budget.brv" is no data file: a start naming it goes on at once instead of
// waiting for a writer on the pipe.
void TestStartup::namedPipeDoesNotHoldUpStart()
{
    QFETCH(bool, second);
    NamedPipe pipe(runFolder(u"budget.brv"_s));
    QVERIFY(pipe.isValid());
    if (second) {
        QProcess* first = start({});
        QVERIFY(first);
        QVERIFY(waitUntilUp(first));
        QProcess* later = start({pipe.path()});
        QVERIFY(later);
        QVERIFY(later->waitForFinished(startTimeout));
        QCOMPARE(later->exitCode(), 0);
        QCOMPARE(IpcBlock::take().command, 0);
        QCOMPARE(first->state(), QProcess::Running);
    } else {
        QProcess* first = start({pipe.path()});
        QVERIFY(first);
        QVERIFY(waitUntilUp(first));
        // The block exists before the argument is looked at; a command taken from it shows
        // that the start went on to the window's idle tick. An allocation file is dropped
        // there without any effect.
        QCOMPARE(IpcBlock::post(IpcBlock::OpenAllocation, u"/plan.apw"_s),
                 IpcBlock::PostResult::Posted);
        QTRY_COMPARE_WITH_TIMEOUT(RawBlock::read().command, 0, startTimeout);
        QCOMPARE(first->state(), QProcess::Running);
    }
    QVERIFY2(!pipe.released(), "the start waited on the pipe");
}

void TestStartup::pipeAsBlockFileDoesNotHoldUpStart_data()
{
    QTest::addColumn<bool>("lockFile"); // else the ids file
    QTest::newRow("pipe as ids file") << false;
    QTest::newRow("pipe as lock file") << true;
}

// A pipe where the block's ids file or lock file belongs is never opened: the start goes on
// to its window, which opens the data file it was given, and takes files from later starts.
void TestStartup::pipeAsBlockFileDoesNotHoldUpStart()
{
    QFETCH(bool, lockFile);
    const QString budget = m_files.filePath(u"beside-pipe.brv"_s);
    writeDataFile(budget, u"BesidePipe"_s);
    NamedPipe pipe(lockFile ? IpcBlock::lockFilePath() : IpcBlock::idsFilePath());
    QVERIFY(pipe.isValid());

    QProcess* first = start({budget});
    QVERIFY(first);
    QTRY_VERIFY_WITH_TIMEOUT(snapshotHolds(runFolder(u"tmp"_s), u"BesidePipe"_s), startTimeout);
    QVERIFY(waitUntilUp(first));
    QCOMPARE(first->state(), QProcess::Running);
    QVERIFY2(!pipe.released(), "the start waited on the pipe");
}

void TestStartup::blockAtPublicNameDoesNotHoldUpStart_data()
{
    QTest::addColumn<bool>("holdLock");
    QTest::newRow("command waiting") << false;
    QTest::newRow("lock held") << true;
}

// Shared memory open to everyone, made first by someone else where QSharedMemory would look
// for the key: the start neither hangs on its lock nor takes its command, and files posted
// to the running window still reach it.
void TestStartup::blockAtPublicNameDoesNotHoldUpStart()
{
    QFETCH(bool, holdLock);
    const auto planted = RawBlock::plantAtPublicName(
        [this](int attempt) {
            if (attempt > 0)
                init();
            return m_key;
        },
        IpcBlock::ImportQif, runFolder(u"planted.qif"_s), holdLock);
    QVERIFY(planted);

    QProcess* first = start({});
    QVERIFY(first);
    QVERIFY(waitUntilUp(first));
    QCOMPARE(IpcBlock::post(IpcBlock::OpenAllocation, u"/plan.apw"_s),
             IpcBlock::PostResult::Posted);
    QTRY_COMPARE_WITH_TIMEOUT(RawBlock::read().command, 0, startTimeout);
    QCOMPARE(planted->command(), 2);
    QCOMPARE(first->state(), QProcess::Running);
}

// A first instance whose lock is never given back cannot take files: a later start waits a
// few seconds at most, then opens its own window with the data file it was given and logs why.
void TestStartup::stuckLockMakesSecondStartOpenItsOwnWindow()
{
    const QString budget = m_files.filePath(u"own-window.brv"_s);
    writeDataFile(budget, u"OwnWindow"_s);
    QProcess* first = start({});
    QVERIFY(first);
    QVERIFY(waitUntilUp(first));
    const IpcBlock::SystemIds ids = IpcBlock::systemIds();
    QVERIFY(RawBlock::setLock(ids.lock, 0));

    QProcess* second = start({budget});
    QVERIFY(second);
    QTRY_VERIFY_WITH_TIMEOUT(snapshotHolds(runFolder(u"tmp"_s), u"OwnWindow"_s), startTimeout);
    QCOMPARE(second->state(), QProcess::Running);
    const QString log = QString::fromLocal8Bit(second->readAllStandardOutput());
    QVERIFY2(log.contains(u"not released"_s), qPrintable(log));
    QVERIFY(RawBlock::setLock(ids.lock, 1));
    QCOMPARE(first->state(), QProcess::Running);
}

void TestStartup::guardedRun_data()
{
    QTest::addColumn<int>("failure"); // 0 none, 1 QString, 2 std::exception, 3 int
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("text"); // empty: no box

    QTest::newRow("normal end keeps the loop's result") << 0 << 7 << QString();
    QTest::newRow("QString failure")
        << 1 << 1 << u"There has been a fatal error. Error message: Bad Account id"_s;
    QTest::newRow("standard exception") << 2 << 1 << u"There has been an unknown fatal error."_s;
    QTest::newRow("thrown int") << 3 << 1 << u"There has been an unknown fatal error."_s;
}

void TestStartup::guardedRun()
{
    QFETCH(int, failure);
    QFETCH(int, exitCode);
    QFETCH(QString, text);

    CapturedLog log;
    bool bodyGone = false;
    QList<Prompter::Box> boxes;
    bool goneAtBox = false;
    const Prompter::BoxHandler previous = Prompter::setBoxHandler([&](const Prompter::Box& box) {
        boxes.append(box);
        goneAtBox = bodyGone;
        return QMessageBox::Ok;
    });

    const int result = Startup::runGuarded([&] {
        ScopeProbe probe{&bodyGone};
        switch (failure) {
        case 1:
            throw u"Bad Account id"_s;
        case 2:
            throw std::runtime_error("broken");
        case 3:
            throw 42;
        default:
            return 7;
        }
    });
    Prompter::setBoxHandler(previous);

    QCOMPARE(result, exitCode);
    if (text.isEmpty()) {
        QVERIFY(boxes.isEmpty());
        return;
    }
    QCOMPARE(boxes.size(), 1);
    const Prompter::Box& box = boxes.first();
    QCOMPARE(box.kind, Prompter::Kind::Warning);
    QCOMPARE(box.parent, nullptr);
    QCOMPARE(box.title, u"Fatal Error"_s);
    QCOMPARE(box.text, text);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY2(goneAtBox, "the box came up while the failed body's objects still lived");
    QVERIFY2(log.text().contains(text), qPrintable(log.text()));
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
