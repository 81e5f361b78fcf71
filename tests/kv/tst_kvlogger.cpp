/*
 * Checks the logger from the text of a line up to its files, levels, filter and watchers, together
 * with its Qt message handler and the exception class that logs when it is made. A typical test
 * gives its own logger a temporary folder, logs, and reads the file back through readLines() and
 * lineShape. The executable plays two roles: main() looks at an environment variable first and, if
 * it is set, runs one child mode instead of the tests. The process-wide logger is state shared
 * between tests, so cleanup() resets it after each one.
 */
#include "kvexception.h"
#include "kvlogger.h"

#include <QtTest>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include <sys/resource.h>

using namespace Qt::StringLiterals;
using Level = Kv::Logger::Level;

namespace {

// The test executable runs itself as a child (with this variable set) for what must not happen
// inside the test process: aborting, and writing to its standard output.
constexpr char childModeVar[] = "BRELVO_TST_KVLOGGER_CHILD";
// Folder for the child's log file. fatalAborts() sets it, and only the "fatal-with-logger" mode
// reads it.
constexpr char childDirVar[] = "BRELVO_TST_KVLOGGER_DIR";

// Captures in order the time, the milliseconds, the thread number, the category, the level and the
// message. The option lets the message hold any character, line breaks included. Code below uses
// these group numbers, so a new group has to go at the end.
const QRegularExpression
    lineShape(uR"(^(\S+) (\d+)ms tid:(\d{4,}) sys:(-?\d{2,}) lvl:(\d) (.*)$)"_s,
              QRegularExpression::DotMatchesEverythingOption);

// A file that cannot be opened gives an empty list, just as an empty file does. Tests that expect
// no entry therefore pass in both cases.
QStringList readLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    // Each line ends with a line feed, so "a\nb\n" splits into "a", "b" and an empty rest, which
    // is dropped. An empty file splits into one empty string and so ends as an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The message part of each line (what follows "lvl:N ").
QStringList messagesOf(const QStringList& lines)
{
    QStringList out;
    for (const QString& line : lines) {
        // A line of the wrong shape is not skipped but returned marked, so that the comparison in
        // the test fails and shows the text.
        const QRegularExpressionMatch m = lineShape.match(line);
        out.append(m.hasMatch() ? m.captured(6) : u"<malformed: "_s + line + u'>');
    }
    return out;
}

void writeFile(const QString& path, const QString& text)
{
    QFile file(path);
    // On failure this marks the test as failed but leaves only this function, so the calling test
    // still runs on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

QString readFile(const QString& path)
{
    QFile file(path);
    // The marker keeps a missing file apart from an empty one.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : u"<missing>"_s;
}

// Child modes. Never returns.
[[noreturn]] void runChild(const QByteArray& mode)
{
    // The aborts below are expected: no core files.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);

    if (mode == "fatal-without-logger") {
        // No logger is set here, so the handler itself has to end the process.
        Kv::Logger::qtMessageHandler(QtFatalMsg, QMessageLogContext(), u"boom"_s);
    } else if (mode == "fatal-with-logger") {
        Kv::Logger logger;
        logger.init(u"t"_s, qEnvironmentVariable(childDirVar), 1, Level::Detail);
        // Set before the handler is installed, so that the first message already finds its logger.
        Kv::Logger::setSLogger(&logger);
        qInstallMessageHandler(Kv::Logger::qtMessageHandler);
        // Through Qt's own route too, as the program sends it.
        qFatal("boom");
    } else if (mode == "stdout") {
        Kv::Logger logger;
        // Logged before init(), so it has to be held and come out first once the sink is known.
        logger.log(7, Level::Info, [] { return u"before init"_s; });
        logger.init(u"t"_s, u"stdout"_s, 1, Level::Detail);
        logger.log(17, Level::Detail, [] { return u"after init"_s; });
        // Leaves with 0, which standardOutputSink() checks. Falling through would end with 3.
        std::exit(0);
    }
    // Reached only when the handler failed to abort.
    std::exit(3);
}

// Collects the lines handed to a watcher; optionally logs from inside its slot.
class Watcher : public QObject
{
    Q_OBJECT
public:
    QStringList lines;
    // Not owned. While it is null the watcher only collects lines.
    Kv::Logger* logBack = nullptr;

public slots:
    void onLine(const QString& line)
    {
        // Stored before logging back, so the outer line comes first even if the inner entry were
        // delivered during that call.
        lines.append(line);
        if (logBack)
            logBack->log(7, Level::Critical, [] { return u"from watcher"_s; });
    }
};

// Refuses lines that contain "secret" and records each line it is asked about, refused ones
// included. Both pointers lead to variables of the test, which must outlive the logger that owns
// the filter.
class RecordingFilter final : public Kv::Logger::Filter
{
public:
    RecordingFilter(QStringList* seen, bool* destroyed)
        : m_seen(seen)
        , m_destroyed(destroyed)
    {
    }
    ~RecordingFilter() override { *m_destroyed = true; }
    bool accept(const QString& line) override
    {
        m_seen->append(line);
        return !line.contains(u"secret"_s);
    }

private:
    QStringList* m_seen;
    bool* m_destroyed;
};

// A line that does not match gives 0, because the capture is empty.
int levelOf(const QString& line)
{
    return lineShape.match(line).captured(5).toInt();
}

} // namespace

class Test_tst_kvlogger : public QObject
{
    Q_OBJECT

private:
    // The path of the current file for a logger started with the name "t": the newest file has
    // number 01, and older ones count up from 02.
    QString logPath(const QTemporaryDir& dir) const { return dir.filePath(u"t-01.log"_s); }

private slots:
    // Sends the writable standard locations to separate test folders instead of the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // The process-wide pointer outlasts a test function. Tests such as exceptionWithoutLogger()
    // count on finding none.
    void cleanup() { Kv::Logger::setSLogger(nullptr); }

    // The expected texts begin at the thread number, because the time and the elapsed milliseconds
    // before it differ on each run.
    void lineFormat_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");

        QTest::newRow("category padded to two digits, level as is")
            << 7 << 4 << u"hello"_s << u"tid:0001 sys:07 lvl:4 hello"_s;
        QTest::newRow("category zero") << 0 << 0 << u"x"_s << u"tid:0001 sys:00 lvl:0 x"_s;
        QTest::newRow("two-digit category") << 17 << 5 << u"x"_s << u"tid:0001 sys:17 lvl:5 x"_s;
        // Category 71 shares the mask bit of category 7, as masks_data() shows, but the line must
        // still print 71.
        QTest::newRow("category above 63 shown as given")
            << 71 << 1 << u"x"_s << u"tid:0001 sys:71 lvl:1 x"_s;
        QTest::newRow("CR LF and LF both become <n>")
            << 7 << 1 << u"one\r\ntwo\nthree"_s << u"tid:0001 sys:07 lvl:1 one<n>two<n>three"_s;
        QTest::newRow("lone CR stays") << 7 << 1 << u"a\rb"_s << u"tid:0001 sys:07 lvl:1 a\rb"_s;
        // Only a CR directly before an LF belongs to the break. Of the two CRs the first stays and
        // the second becomes part of the <n>.
        QTest::newRow("CR before CR LF keeps the first CR")
            << 7 << 1 << u"a\r\r\nb"_s << u"tid:0001 sys:07 lvl:1 a\r<n>b"_s;
        QTest::newRow("trailing line break")
            << 7 << 1 << u"end\n"_s << u"tid:0001 sys:07 lvl:1 end<n>"_s;
        // Guards against building the line with chained arg() calls, where a later one would fill
        // a marker that came with the message.
        QTest::newRow("percent markers in the text are not filled")
            << 7 << 1 << u"50%1 %2 done"_s << u"tid:0001 sys:07 lvl:1 50%1 %2 done"_s;
        QTest::newRow("empty text") << 7 << 1 << QString() << u"tid:0001 sys:07 lvl:1 "_s;
    }
    void lineFormat()
    {
        QFETCH(int, category);
        QFETCH(int, level);
        QFETCH(QString, message);
        QFETCH(QString, expected);

        QTemporaryDir dir;
        Kv::Logger logger;
        logger.init(u"t"_s, dir.path(), 1, Level::Detail);
        // One second of slack on either side, because the stamp in the line drops the fraction of
        // the second.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        logger.log(category, Level(level), [&] { return message; });
        const QDateTime after = QDateTime::currentDateTime().addSecs(1);

        // Read while the logger still exists and holds its file, so an entry must have reached the
        // file by the time log() returns. The other tests here that read a file back depend on
        // this too.
        const QStringList lines = readLines(logPath(dir));
        QCOMPARE(lines.size(), 1);
        const QString& line = lines.first();
        const qsizetype firstSpace = line.indexOf(u' ');
        const qsizetype secondSpace = line.indexOf(u' ', firstSpace + 1);
        // The time and the elapsed milliseconds contain no space, so the part after the second
        // space is fixed text.
        QCOMPARE(line.mid(secondSpace + 1), expected);

        // Local time, whole seconds, no zone.
        const QString stamp = line.left(firstSpace);
        QVERIFY2(
            QRegularExpression(uR"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d$)"_s).match(stamp).hasMatch(),
            qPrintable(stamp));
        const QDateTime when = QDateTime::fromString(stamp, Qt::ISODate);
        // The lower bound is cut to whole seconds like the stamp. Logging at 12:00:05.700 makes
        // `before` 12:00:04.700 and the bound 12:00:04.000, and the stamp 12:00:05 lies above it.
        QVERIFY(when >= before.addMSecs(-before.time().msec()) && when <= after);
        QVERIFY(QRegularExpression(u"^\\d+ms$"_s)
                    .match(line.mid(firstSpace + 1, secondSpace - firstSpace - 1))
                    .hasMatch());
    }

    void clockStartsWithLoggerNotInit()
    {
        QTemporaryDir dir;
        Kv::Logger logger;
        // If the clock started in init(), the entry would show close to 0 ms. Only a lower bound
        // is checked, since a busy machine may take longer.
        QThread::msleep(60);
        logger.init(u"t"_s, dir.path(), 1, Level::Detail);
        logger.log(7, Level::Critical, [] { return u"x"_s; });
        const QStringList lines = readLines(logPath(dir));
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lineShape.match(lines.first()).captured(2).toLongLong() >= 60,
                 qPrintable(lines.first()));
    }

    // start level for every category, then optionally setLevel(setCategory, setLevel) and/or
    // clear(), then one entry at (category, level).
    void masks_data()
    {
        QTest::addColumn<int>("startLevel");
        QTest::addColumn<int>("setCategory");
        QTest::addColumn<int>("setCategoryLevel");
        QTest::addColumn<bool>("clearAll");
        QTest::addColumn<int>("category");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("written");

        // A negative category means that setLevel() is not called. This differs from a level of
        // -1, which is passed on and switches the category off.
        const int none = -100;
        QTest::newRow("level 0 writes a level-0 entry")
            << 0 << none << 0 << false << 7 << 0 << true;
        QTest::newRow("level 0 drops a level-4 entry")
            << 0 << none << 0 << false << 7 << 4 << false;
        QTest::newRow("level 3 writes level 3") << 3 << none << 0 << false << 5 << 3 << true;
        QTest::newRow("level 3 drops level 4") << 3 << none << 0 << false << 5 << 4 << false;
        QTest::newRow("level 5 writes level 5") << 5 << none << 0 << false << 63 << 5 << true;
        QTest::newRow("one category raised to 4 passes at 4")
            << 0 << 7 << 4 << false << 7 << 4 << true;
        // A level is an upper bound, not an exact match: a category set to 4 writes entries from 0
        // to 4.
        QTest::newRow("one category raised to 4 passes at 1")
            << 0 << 7 << 4 << false << 7 << 1 << true;
        QTest::newRow("one category raised to 4 still drops 5")
            << 0 << 7 << 4 << false << 7 << 5 << false;
        QTest::newRow("other category stays at level 0") << 0 << 7 << 4 << false << 5 << 1 << false;
        QTest::newRow("other category still passes level 0")
            << 0 << 7 << 4 << false << 5 << 0 << true;
        QTest::newRow("one category lowered to 1 drops 2")
            << 5 << 7 << 1 << false << 7 << 2 << false;
        QTest::newRow("one category lowered leaves others")
            << 5 << 7 << 1 << false << 8 << 5 << true;
        // With -1 not even level 0 passes, so this silences a category fully, while a level of 0
        // still lets the level-0 entries through.
        QTest::newRow("negative level switches a category off")
            << 5 << 7 << -1 << false << 7 << 0 << false;
        QTest::newRow("negative level leaves others on") << 5 << 7 << -1 << false << 6 << 0 << true;
        // The masks hold 64 categories and larger numbers wrap around: 71 - 64 = 7, so raising 7
        // raises 71 as well.
        QTest::newRow("category 71 shares the bit of 7") << 0 << 7 << 4 << false << 71 << 4 << true;
        QTest::newRow("clear drops even level 0") << 5 << none << 0 << true << 7 << 0 << false;
        // clear() runs first and setLevel() second, so only category 7 is on again, up to level 2.
        QTest::newRow("level after clear passes again") << 5 << 7 << 2 << true << 7 << 2 << true;
        // All categories are on up to 5, yet level 6 lies past the last level and must be dropped,
        // not taken for a lower one.
        QTest::newRow("level out of range dropped") << 5 << none << 0 << false << 7 << 6 << false;
        QTest::newRow("negative level entry dropped")
            << 5 << none << 0 << false << 7 << -1 << false;
    }
    void masks()
    {
        QFETCH(int, startLevel);
        QFETCH(int, setCategory);
        QFETCH(int, setCategoryLevel);
        QFETCH(bool, clearAll);
        QFETCH(int, category);
        QFETCH(int, level);
        QFETCH(bool, written);

        QTemporaryDir dir;
        Kv::Logger logger;
        logger.init(u"t"_s, dir.path(), 1, Level(startLevel));
        // Has to come before setLevel(). In the other order it would wipe the level just set, and
        // the "level after clear" row would fail.
        if (clearAll)
            logger.clear();
        if (setCategory >= 0)
            logger.setLevel(setCategory, Level(setCategoryLevel));

        // Set by the callback that builds the text, which shows whether log() asked for the text
        // at all.
        bool called = false;
        logger.log(category, Level(level), [&] {
            called = true;
            return u"entry"_s;
        });
        // A dropped entry must never build its text.
        QCOMPARE(called, written);
        QCOMPARE(readLines(logPath(dir)).size(), written ? 1 : 0);
    }

    void threadsAreNumberedInOrderOfFirstEntry()
    {
        QTemporaryDir dir;
        Kv::Logger logger;
        logger.init(u"t"_s, dir.path(), 1, Level::Detail);
        logger.log(7, Level::Info, [] { return u"main"_s; });
        std::thread worker([&] { logger.log(7, Level::Info, [] { return u"worker"_s; }); });
        // Taken before join(), after which get_id() no longer names the thread.
        const std::thread::id workerId = worker.get_id();
        // Joining before the next entry fixes the order of the three lines in the file.
        worker.join();
        logger.log(7, Level::Info, [] { return u"main again"_s; });

        const QStringList lines = readLines(logPath(dir));
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[0].contains(u" tid:0001 "_s));
        QVERIFY(lines[1].contains(u" tid:0002 "_s));
        QVERIFY(lines[2].contains(u" tid:0001 "_s));
        // The lookup must return the numbers already given out, 1 for this thread and 2 for the
        // finished worker.
        QCOMPARE(logger.getLogThreadId(std::this_thread::get_id()), 1);
        QCOMPARE(logger.getLogThreadId(workerId), 2);
    }

    void ignoredThreadIsDropped()
    {
        QTemporaryDir dir;
        Kv::Logger logger;
        logger.init(u"t"_s, dir.path(), 1, Level::Detail);
        std::atomic<bool> called = false;
        std::thread worker([&] {
            // Called from the worker itself before its first entry, so the thread is not given a
            // number.
            logger.ignoreThread(std::this_thread::get_id());
            logger.log(7, Level::Critical, [&] {
                called = true;
                return u"ignored"_s;
            });
        });
        worker.join();
        logger.log(7, Level::Critical, [] { return u"kept"_s; });

        QVERIFY(!called);
        const QStringList lines = readLines(logPath(dir));
        QCOMPARE(messagesOf(lines), QStringList{u"kept"_s});
        // The ignored thread never logged, so the main thread is the first numbered.
        QVERIFY(lines[0].contains(u" tid:0001 "_s));
    }

    // Lines from several threads never interleave or get lost, also while the masks of another
    // category are switched on and off.
    void concurrentEntriesStayWhole()
    {
        QTemporaryDir dir;
        Kv::Logger logger;
        logger.init(u"t"_s, dir.path(), 1, Level::Detail);
        // The expression below reads the thread number as a single digit, so this can go up to 10
        // and no further.
        constexpr int threads = 4;
        constexpr int perThread = 250;
        std::atomic<bool> done = false;
        // Category 9 is not logged to. Switching it changes the shared masks while the workers
        // read them for category 7, whose entries must not be lost through this.
        std::thread toggler([&] {
            while (!done) {
                logger.setLevel(9, Level(-1));
                logger.setLevel(9, Level::Detail);
            }
        });
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t) {
            // The loop variable `t` is captured by value, because it moves on while the thread
            // runs.
            workers.emplace_back([&logger, t] {
                for (int i = 0; i < perThread; ++i)
                    logger.log(7, Level::Info, [&] { return u"w%1 #%2"_s.arg(t).arg(i); });
            });
        }
        for (auto& w : workers)
            w.join();
        // Set only after the workers are joined, so the switching lasts as long as they log. The
        // toggler must then be joined as well, since destroying a running std::thread ends the
        // process.
        done = true;
        toggler.join();

        const QStringList lines = readLines(logPath(dir));
        QCOMPARE(lines.size(), threads * perThread);
        // The next number expected from each worker. Lines of different workers may mix in any
        // order, but those of one worker must come as #0, #1, #2 and so on.
        QList<int> next(threads, 0);
        for (const QString& line : lines) {
            const QRegularExpressionMatch m =
                QRegularExpression(uR"(sys:07 lvl:4 w(\d) #(\d+)$)"_s).match(line);
            QVERIFY2(m.hasMatch(), qPrintable(line));
            const int t = m.captured(1).toInt();
            QCOMPARE(m.captured(2).toInt(), next[t]++);
        }
    }

    void initRenumbers_data()
    {
        // The part before the first "=" is the file name, the rest its content.
        QTest::addColumn<QStringList>("before"); // "file=content"
        QTest::addColumn<int>("keep");
        // Must be listed in name order, because the folder is read back sorted by name.
        QTest::addColumn<QStringList>("after"); // every file afterwards, "file=content"

        // `keep` counts the older files left beside the new one, so keeping 1 ends with two files.
        QTest::newRow("keep 1: old 01 becomes 02, old 02 removed, others untouched")
            << QStringList{u"t-01.log=one"_s, u"t-02.log=two"_s, u"other-01.log=o"_s} << 1
            << QStringList{u"other-01.log=o"_s, u"t-01.log=new"_s, u"t-02.log=one"_s};
        QTest::newRow("keep 0 removes every older file")
            << QStringList{u"t-01.log=one"_s, u"t-02.log=two"_s} << 0
            << QStringList{u"t-01.log=new"_s};
        QTest::newRow("keep 3 shifts all up")
            << QStringList{u"t-01.log=one"_s, u"t-02.log=two"_s} << 3
            << QStringList{u"t-01.log=new"_s, u"t-02.log=one"_s, u"t-03.log=two"_s};
        // The files are renumbered by rank, not moved up by one: 01 becomes 02 and 07 becomes 03.
        QTest::newRow("gaps in the numbers are closed")
            << QStringList{u"t-01.log=one"_s, u"t-07.log=seven"_s} << 5
            << QStringList{u"t-01.log=new"_s, u"t-02.log=one"_s, u"t-03.log=seven"_s};
        QTest::newRow("empty folder") << QStringList{} << 1 << QStringList{u"t-01.log=new"_s};
        // With 0 kept, all older logs go, but only names made of "t-", digits and ".log" count as
        // logs. The others belong to someone else and must survive.
        QTest::newRow("names that only look alike are untouched")
            << QStringList{u"t-01.log=one"_s, u"t-abc.log=a"_s, u"tt-01.log=b"_s, u"t-01x.log=c"_s,
                           u"t-.log=d"_s}
            << 0
            << QStringList{u"t-.log=d"_s, u"t-01.log=new"_s, u"t-01x.log=c"_s, u"t-abc.log=a"_s,
                           u"tt-01.log=b"_s};
        // No content may be lost while names shift: the old 01 ends as 02 and the old 10 as 11,
        // which makes eleven files with 10 kept.
        QTest::newRow("ten and more keep their order")
            << QStringList{u"t-01.log=1"_s, u"t-02.log=2"_s, u"t-03.log=3"_s, u"t-04.log=4"_s,
                           u"t-05.log=5"_s, u"t-06.log=6"_s, u"t-07.log=7"_s, u"t-08.log=8"_s,
                           u"t-09.log=9"_s, u"t-10.log=10"_s}
            << 10
            << QStringList{u"t-01.log=new"_s, u"t-02.log=1"_s, u"t-03.log=2"_s, u"t-04.log=3"_s,
                           u"t-05.log=4"_s,   u"t-06.log=5"_s, u"t-07.log=6"_s, u"t-08.log=7"_s,
                           u"t-09.log=8"_s,   u"t-10.log=9"_s, u"t-11.log=10"_s};
    }
    void initRenumbers()
    {
        QFETCH(QStringList, before);
        QFETCH(int, keep);
        QFETCH(QStringList, after);

        QTemporaryDir dir;
        for (const QString& entry : std::as_const(before))
            writeFile(dir.filePath(entry.section(u'=', 0, 0)), entry.section(u'=', 1));

        Kv::Logger logger;
        logger.init(u"t"_s, dir.path(), keep, Level::Critical);
        // Gives the new file known content, so the check can tell it from an old 01 that was left
        // in place.
        logger.log(7, Level::Critical, [] { return u"new"_s; });

        QStringList found;
        const QStringList files = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
        for (const QString& file : files) {
            QString content = readFile(dir.filePath(file));
            // The new file holds a time stamp, so it is reduced to its messages. The older files
            // hold plain test text and are compared whole.
            if (file == u"t-01.log"_s)
                content = messagesOf(readLines(dir.filePath(file))).join(u'|');
            found.append(file + u'=' + content);
        }
        QCOMPARE(found, after);
    }

    void initCreatesMissingFolders()
    {
        QTemporaryDir dir;
        // None of the three levels exists yet, so init() has to create the parents as well.
        const QString nested = dir.filePath(u"a/b/logs"_s);
        Kv::Logger logger;
        logger.init(u"t"_s, nested, 1, Level::Critical);
        logger.log(7, Level::Critical, [] { return u"x"_s; });
        QCOMPARE(messagesOf(readLines(nested + u"/t-01.log"_s)), QStringList{u"x"_s});
    }

    void secondInitOnlySetsLevel()
    {
        QTemporaryDir dir;
        Kv::Logger logger;
        logger.init(u"t"_s, dir.path(), 1, Level::Critical);
        logger.log(7, Level::Critical, [] { return u"first"_s; });
        logger.log(7, Level::Info, [] { return u"dropped"_s; });
        // Same name and folder as before, so the open file must stay in use and only the level
        // rises to Info.
        logger.init(u"t"_s, dir.path(), 1, Level::Info);
        logger.log(7, Level::Info, [] { return u"second"_s; });

        // A file numbered 02 would mean that the second init() had renumbered the logs as a fresh
        // start does.
        QVERIFY(!QFile::exists(dir.filePath(u"t-02.log"_s)));
        QCOMPARE(messagesOf(readLines(logPath(dir))), (QStringList{u"first"_s, u"second"_s}));
    }

    void initWithAnotherFolderMovesTheSink()
    {
        QTemporaryDir first;
        QTemporaryDir second;
        Kv::Logger logger;
        logger.init(u"t"_s, first.path(), 1, Level::Critical);
        logger.log(7, Level::Critical, [] { return u"a"_s; });
        // A new folder does open a new file, and from here on the first file must receive nothing
        // more.
        logger.init(u"t"_s, second.path(), 1, Level::Critical);
        logger.log(7, Level::Critical, [] { return u"b"_s; });
        QCOMPARE(messagesOf(readLines(logPath(first))), QStringList{u"a"_s});
        QCOMPARE(messagesOf(readLines(logPath(second))), QStringList{u"b"_s});
    }

    void entriesBeforeInitAreWrittenInOrder()
    {
        QTemporaryDir dir;
        Kv::Logger logger;
        // Before init every category passes at every level.
        logger.log(7, Level::Detail, [] { return u"one"_s; });
        logger.log(3, Level::Critical, [] { return u"two"_s; });
        // Critical would drop the Detail entry logged above, but entries held so far are not
        // judged again by the level set here.
        logger.init(u"t"_s, dir.path(), 1, Level::Critical);
        logger.log(7, Level::Critical, [] { return u"three"_s; });
        const QStringList lines = readLines(logPath(dir));
        QCOMPARE(messagesOf(lines), (QStringList{u"one"_s, u"two"_s, u"three"_s}));
        QVERIFY(lines[0].contains(u"sys:07 lvl:5"_s));
    }

    // A folder that cannot be made must not cost the entries held so far: they are written by
    // the next init that succeeds.
    void failedOpenKeepsHeldEntries()
    {
        QTemporaryDir dir;
        // A plain file stands where a folder is needed, so creating "logs" beneath it fails
        // whatever rights the test runs with.
        const QString blocker = dir.filePath(u"plain-file"_s);
        writeFile(blocker, u"x"_s);

        Kv::Logger logger;
        logger.log(7, Level::Critical, [] { return u"before"_s; });
        logger.init(u"t"_s, blocker + u"/logs"_s, 1, Level::Critical);
        // The failed init() has opened no file, so this entry must be held behind the earlier one.
        logger.log(7, Level::Critical, [] { return u"while closed"_s; });
        QVERIFY(logger.getLog().isNull());

        const QString good = dir.filePath(u"logs"_s);
        logger.init(u"t"_s, good, 1, Level::Critical);
        logger.log(7, Level::Critical, [] { return u"after"_s; });
        QCOMPARE(messagesOf(readLines(good + u"/t-01.log"_s)),
                 (QStringList{u"before"_s, u"while closed"_s, u"after"_s}));
    }

    void getLogReadsTheCurrentFile()
    {
        QTemporaryDir dir;
        Kv::Logger logger;
        // No file is open yet, and the result is null, not merely empty.
        QVERIFY(logger.getLog().isNull());
        logger.init(u"t"_s, dir.path(), 1, Level::Critical);
        logger.log(7, Level::Critical, [] { return u"x"_s; });
        QCOMPARE(logger.getLog(), readFile(logPath(dir)));
        // The line feed is part of the expected text: an entry is written together with its line
        // end.
        QVERIFY(logger.getLog().contains(u"sys:07 lvl:0 x\n"_s));
    }

    void getLogOnStandardOutputIsNull()
    {
        Kv::Logger logger;
        // The word "stdout" in place of a folder selects standard output. There is then no file
        // that getLog() could read back.
        logger.init(u"t"_s, u"stdout"_s, 1, Level::Critical);
        QVERIFY(logger.getLog().isNull());
    }

    void standardOutputSink()
    {
        QProcess child;
        // Starts from the full environment, since the child may need it to find its libraries, and
        // adds just the mode.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(childModeVar), u"stdout"_s);
        child.setProcessEnvironment(env);
        // Starts this same executable without arguments, and the variable alone makes main() take
        // the child's path.
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        const QStringList lines =
            QString::fromUtf8(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        // The child leaves main() before QtTest starts, so its output holds nothing but the two
        // log lines.
        QCOMPARE(lines.size(), 2);
        // Only the end is compared, because the line begins with a time and an elapsed count.
        QVERIFY2(lines[0].endsWith(u"tid:0001 sys:07 lvl:4 before init"_s), qPrintable(lines[0]));
        QVERIFY2(lines[1].endsWith(u"tid:0001 sys:17 lvl:5 after init"_s), qPrintable(lines[1]));
    }

    void filter()
    {
        QTemporaryDir dir;
        // Declared before the logger together with `destroyed`, so both still exist when the
        // logger and its filter are destroyed.
        QStringList seen;
        bool destroyed = false;
        Kv::Logger logger;
        logger.init(u"t"_s, dir.path(), 1, Level::Detail);
        logger.setLogFilter(std::make_unique<RecordingFilter>(&seen, &destroyed));
        logger.log(7, Level::Info, [] { return u"public"_s; });
        logger.log(7, Level::Info, [] { return u"a secret"_s; });
        logger.log(7, Level::Info, [] { return u"multi\nline"_s; });

        // The filter sees the finished line.
        QCOMPARE(seen.size(), 3);
        // The refused line counts among the three seen, but it must be missing from the file
        // checked at the end.
        QVERIFY(lineShape.match(seen[0]).hasMatch());
        QVERIFY(seen[2].endsWith(u"multi<n>line"_s));

        // Replacing the filter deletes the old one; null removes filtering.
        logger.setLogFilter(nullptr);
        QVERIFY(destroyed);
        logger.log(7, Level::Info, [] { return u"another secret"_s; });
        QCOMPARE(messagesOf(readLines(logPath(dir))),
                 (QStringList{u"public"_s, u"multi<n>line"_s, u"another secret"_s}));
    }

    void filterIsDeletedWithLogger()
    {
        QStringList seen;
        bool destroyed = false;
        {
            // Not initialised on purpose: the logger must free its filter even if it never opened
            // a sink.
            Kv::Logger logger;
            logger.setLogFilter(std::make_unique<RecordingFilter>(&seen, &destroyed));
        }
        QVERIFY(destroyed);
    }

    void watcherLevels_data()
    {
        QTest::addColumn<int>("watchLevel");
        // The levels that must arrive, in the order in which the test logs them, from 0 to 5.
        QTest::addColumn<QList<int>>("received");

        QTest::newRow("level 0 gets level 0 only") << 0 << QList<int>{0};
        QTest::newRow("level 2 gets 0 to 2") << 2 << QList<int>{0, 1, 2};
        QTest::newRow("level 5 gets everything") << 5 << QList<int>{0, 1, 2, 3, 4, 5};
        // Level 6 is not treated as "everything". Levels outside 0 to 5 make registerWatcher()
        // connect nothing.
        QTest::newRow("level 6 connects nothing") << 6 << QList<int>{};
        QTest::newRow("negative level connects nothing") << -1 << QList<int>{};
    }
    void watcherLevels()
    {
        QFETCH(int, watchLevel);
        QFETCH(QList<int>, received);

        QTemporaryDir dir;
        Kv::Logger logger;
        logger.init(u"t"_s, dir.path(), 1, Level::Detail);
        Watcher watcher;
        // Connected by the slot's text, so the signature has to match the slot exactly. Both
        // objects live in this thread, so a line has arrived when log() returns.
        logger.registerWatcher(&watcher, SLOT(onLine(QString)), Level(watchLevel));
        for (int level = 0; level <= 5; ++level)
            logger.log(7, Level(level), [] { return u"x"_s; });

        QList<int> got;
        for (const QString& line : std::as_const(watcher.lines))
            got.append(levelOf(line));
        // Each entry exactly once, in the order logged.
        QCOMPARE(got, received);
        // The watcher's level limits only what the watcher gets. The file receives all six entries
        // in each row.
        QCOMPARE(readLines(logPath(dir)).size(), 6);
    }

    void watcherGetsOnlyWrittenEntries()
    {
        Kv::Logger logger;
        logger.init(u"t"_s, u"stdout"_s, 1, Level::Critical);
        logger.clear();
        // After clear() only category 7 is on, up to level 1. The Warning below has level 2, so it
        // is dropped although the watcher asks for everything.
        logger.setLevel(7, Level::Error);
        Watcher watcher;
        logger.registerWatcher(&watcher, SLOT(onLine(QString)), Level::Detail);
        logger.log(7, Level::Warning, [] { return u"masked"_s; });
        QVERIFY(watcher.lines.isEmpty());
    }

    void watcherThatLogsIsNotFedItsOwnEntry()
    {
        QTemporaryDir dir;
        Kv::Logger logger;
        logger.init(u"t"_s, dir.path(), 1, Level::Detail);
        Watcher watcher;
        watcher.logBack = &logger;
        logger.registerWatcher(&watcher, SLOT(onLine(QString)), Level::Detail);

        // The watcher answers this line with an entry of its own. That entry is written to the
        // file but not sent to watchers, or each answer would cause another without end.
        logger.log(7, Level::Error, [] { return u"outer"_s; });
        QCOMPARE(messagesOf(watcher.lines), QStringList{u"outer"_s});
        QCOMPARE(messagesOf(readLines(logPath(dir))), (QStringList{u"outer"_s, u"from watcher"_s}));

        // Emission is on again for the next entry.
        watcher.logBack = nullptr;
        logger.log(7, Level::Error, [] { return u"next"_s; });
        QCOMPARE(messagesOf(watcher.lines), (QStringList{u"outer"_s, u"next"_s}));
    }

    void watcherInAnotherThreadReceivesQueued()
    {
        QTemporaryDir dir;
        Kv::Logger logger;
        logger.init(u"t"_s, dir.path(), 1, Level::Detail);
        Watcher watcher;
        // The watcher lives in this thread while the entry comes from the worker, so Qt queues the
        // call instead of running the slot in the worker.
        logger.registerWatcher(&watcher, SLOT(onLine(QString)), Level::Detail);
        std::thread worker([&] { logger.log(7, Level::Info, [] { return u"from worker"_s; }); });
        worker.join();
        // The queued line arrives only when this thread handles events, which the waiting
        // comparison does. A plain comparison would find the list empty.
        QTRY_COMPARE(messagesOf(watcher.lines), QStringList{u"from worker"_s});
    }

    void qtMessages_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("level");

        // The numbers of Qt's message types do not follow severity, so each type needs its own
        // level. Fatal is tested in a child process because it aborts.
        QTest::newRow("debug") << int(QtDebugMsg) << 5;
        QTest::newRow("warning") << int(QtWarningMsg) << 2;
        QTest::newRow("critical") << int(QtCriticalMsg) << 1;
        QTest::newRow("info") << int(QtInfoMsg) << 4;
    }
    void qtMessages()
    {
        QFETCH(int, type);
        QFETCH(int, level);

        QTemporaryDir dir;
        Kv::Logger logger;
        logger.init(u"t"_s, dir.path(), 1, Level::Detail);
        Kv::Logger::setSLogger(&logger);
        // The context stores only the pointers, so the strings must live as long as it does.
        // Literals do.
        const QMessageLogContext context("file.cpp", 42, "void f(int)", "kv.test");
        // The "%1" must come out unfilled, although the line around it is put together from
        // several values.
        Kv::Logger::qtMessageHandler(QtMsgType(type), context, u"hello %1"_s);

        const QStringList lines = readLines(logPath(dir));
        QCOMPARE(lines.size(), 1);
        // Qt's messages are logged under category 10, whatever Qt's own category name is.
        QVERIFY2(lines[0].contains(u" sys:10 lvl:%1 "_s.arg(level)), qPrintable(lines[0]));
        QCOMPARE(messagesOf(lines).first(),
                 u"Qt Message: type: "_s + QString::number(type) +
                     u" file: file.cpp line: 42 function: void f(int) version: 2 "
                     "category: kv.test message: hello %1"_s);
    }

    void qtMessageWithEmptyContext()
    {
        QTemporaryDir dir;
        Kv::Logger logger;
        logger.init(u"t"_s, dir.path(), 1, Level::Detail);
        Kv::Logger::setSLogger(&logger);
        // A default context holds null pointers for file, function and category. They must come
        // out as empty text, with the line number 0.
        Kv::Logger::qtMessageHandler(QtWarningMsg, QMessageLogContext(), u"bare"_s);
        QCOMPARE(messagesOf(readLines(logPath(dir))),
                 QStringList{u"Qt Message: type: 1 file:  line: 0 function:  version: 2 "
                             "category:  message: bare"_s});
    }

    void qtMessageIgnoredWithoutLoggerOrForUnknownType()
    {
        QTemporaryDir dir;
        Kv::Logger logger;
        logger.init(u"t"_s, dir.path(), 1, Level::Detail);
        // Not the process-wide logger: nothing reaches it.
        Kv::Logger::qtMessageHandler(QtCriticalMsg, QMessageLogContext(), u"lost"_s);
        Kv::Logger::setSLogger(&logger);
        // 7 names no message type yet lies within the values the type can hold; a value
        // beyond them would itself be undefined behaviour.
        Kv::Logger::qtMessageHandler(QtMsgType(7), QMessageLogContext(), u"unknown"_s);
        // Also shows that a message sent while no logger was set is not held and written once one
        // is set.
        QVERIFY(readLines(logPath(dir)).isEmpty());
    }

    void qtMessageAtStartupLevelIsNotWritten()
    {
        QTemporaryDir dir;
        Kv::Logger logger;
        // A Qt critical message maps to level 1. With the start level 0 it lies above the bound,
        // so it must be dropped.
        logger.init(u"brelvo"_s, dir.path(), 1, Level(0));
        Kv::Logger::setSLogger(&logger);
        Kv::Logger::qtMessageHandler(QtCriticalMsg, QMessageLogContext(), u"quiet"_s);
        QVERIFY(readLines(dir.filePath(u"brelvo-01.log"_s)).isEmpty());
    }

    void destroyedLoggerIsNoLongerProcessWide()
    {
        {
            Kv::Logger logger;
            Kv::Logger::setSLogger(&logger);
            QCOMPARE(Kv::Logger::getSLogger(), &logger);
        }
        // The destructor must clear the process-wide pointer, or later messages would go to a
        // destroyed logger.
        QCOMPARE(Kv::Logger::getSLogger(), nullptr);
        Kv::Logger kept;
        Kv::Logger::setSLogger(&kept);
        {
            // Destroyed at the end of this block without ever being the process-wide one, so it
            // must leave the pointer to `kept` alone.
            Kv::Logger other;
        }
        QCOMPARE(Kv::Logger::getSLogger(), &kept);
    }

    void fatalAborts_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("without a logger") << u"fatal-without-logger"_s;
        QTest::newRow("with a logger") << u"fatal-with-logger"_s;
    }
    void fatalAborts()
    {
        QFETCH(QString, mode);
        QTemporaryDir dir;
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(childModeVar), mode);
        // Set in both modes, though the one without a logger does not read it.
        env.insert(QString::fromLatin1(childDirVar), dir.path());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(30000));
        // Ending by a signal counts as a crash. If the handler had returned and the child had left
        // with code 3, this would be a normal exit.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        if (mode == u"fatal-with-logger"_s) {
            // The entry is on disk before the end.
            const QStringList lines = readLines(logPath(dir));
            QCOMPARE(lines.size(), 1);
            // Type 3 is the fatal message, logged at level 1 like a critical one. Finding it in
            // the file shows that it was written before the abort.
            QVERIFY2(lines[0].contains(u" sys:10 lvl:1 Qt Message: type: 3 "_s),
                     qPrintable(lines[0]));
            QVERIFY(lines[0].endsWith(u" message: boom"_s));
        }
    }

    void exceptionLogsWhenMade_data()
    {
        QTest::addColumn<bool>("explicitLevel");
        QTest::addColumn<QString>("expected");
        QTest::newRow("default category and level")
            << false << u"sys:05 lvl:1 Zt::Client::run() connection refused"_s;
        QTest::newRow("given category and level")
            << true << u"sys:00 lvl:4 Zt::Client::run() connection refused"_s;
    }
    void exceptionLogsWhenMade()
    {
        QFETCH(bool, explicitLevel);
        QFETCH(QString, expected);

        QTemporaryDir dir;
        Kv::Logger logger;
        logger.init(u"t"_s, dir.path(), 1, Level::Detail);
        Kv::Logger::setSLogger(&logger);
        const QString where = u"Zt::Client::run()"_s;
        const QString what = u"connection refused"_s;
        try {
            // The given values differ from the defaults in both places, 0 instead of 5 and 4
            // instead of 1, so the row shows that both are used.
            if (explicitLevel)
                throw Kv::Exception(where, what, 0, Level::Info);
            throw Kv::Exception(where, what);
        } catch (const Kv::Exception& e) {
            QCOMPARE(e.where(), where);
            QCOMPARE(e.what(), what);
        }
        const QStringList lines = readLines(logPath(dir));
        // One line only: the entry is made when the exception is built, and catching it by
        // reference adds no other.
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].endsWith(expected), qPrintable(lines[0]));
    }

    void exceptionWithoutLogger()
    {
        // cleanup() has left no process-wide logger, so the constructor must cope with null. The
        // percent markers must also come back unfilled.
        const Kv::Exception e(u"A::f()"_s, u"50% %1"_s);
        QCOMPARE(e.where(), u"A::f()"_s);
        QCOMPARE(e.what(), u"50% %1"_s);
    }

    void extractFunc_data()
    {
        QTest::addColumn<QString>("signature");
        QTest::addColumn<QString>("expected");

        // The return type and the arguments go, the qualified name stays, and empty parentheses
        // are put behind it.
        QTest::newRow("member function") << u"void Zt::TCPClientConnection::I::run(int)"_s
                                         << u"Zt::TCPClientConnection::I::run()"_s;
        QTest::newRow("free function") << u"int main(int, char**)"_s << u"main()"_s;
        // A lambda is reported under the function around it, so the name is cut at that function's
        // parentheses and not at those of the lambda.
        QTest::newRow("lambda inside a member")
            << u"Kv::Logger::log(int)::<lambda()>"_s << u"Kv::Logger::log()"_s;
        // No argument list stands before the lambda here, so the "::" in front of it has to go as
        // well.
        QTest::newRow("lambda at class scope") << u"A::B::<lambda(int)>"_s << u"A::B()"_s;
        // Text without parentheses is not taken for a signature and comes back as it is, with no
        // "()" added.
        QTest::newRow("no function") << u"just text"_s << u"just text"_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void extractFunc()
    {
        QFETCH(QString, signature);
        QFETCH(QString, expected);
        QCOMPARE(Kv::Logger::extractFunc(signature), expected);
    }
};

int main(int argc, char** argv)
{
    // Checked before the application object is made and the tests start. An unset variable gives
    // an empty value, which selects the normal test run.
    const QByteArray mode = qgetenv(childModeVar);
    if (!mode.isEmpty())
        runChild(mode);
    // Needed by the tests that start a child process and by the one that waits for a queued line.
    // Without widgets the core application is enough.
    QCoreApplication app(argc, argv);
    Test_tst_kvlogger test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_kvlogger.moc"
