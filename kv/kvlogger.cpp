/*
 * Turns log calls into single text lines and sends them to one sink and to the watchers. An entry
 * first meets a lock-free test of the category masks, then gets its thread number under a short
 * lock, is built and filtered with the lock released, and is written and emitted under the lock
 * again. Lines wait in a list until init() opens a sink. The mutex is recursive because log()
 * calls getLogThreadId() while holding it, and because a watcher called directly by an emit may
 * log again.
 */
#include "kvlogger.h"

#include "kvstring.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <utility>

using namespace Qt::StringLiterals;

namespace Kv {

namespace {

constexpr int levelCount = 6;
constexpr quint64 allCategories = ~quint64(0);

// Categories beyond 0..63 wrap around instead of shifting out of the word.
quint64 categoryBit(int category)
{
    // The cast comes first so that a negative category is masked too: 64 gives bit 0, -1 gives bit
    // 63.
    return quint64(1) << (unsigned(category) & 63u);
}

// A Level can be cast from any int, and it indexes the mask array and the signal table, so both
// uses check it here first.
bool isValidLevel(Logger::Level level)
{
    const int l = int(level);
    return l >= 0 && l < levelCount;
}

} // namespace

// One mask word per level, one bit per category: an entry passes when its category's bit is set in
// its level's word. The clock is started once and afterwards only read, so log() reads it without
// the lock.
class Logger::I final
{
public:
    I() { clock.start(); }

    void writeLine(const QString& line);
    void setLevel(Level level);

    // Stands for standard output as well as for a log file, so isOpen() alone tells whether a sink
    // exists. Declared before the stream that writes to it, so it is destroyed after the stream.
    QFile file;
    QString name;
    QString dir;
    QTextStream stream;
    bool emitting = false;
    // Atomic so that the test at the top of log() needs no lock.
    std::array<std::atomic<quint64>, levelCount> masks{allCategories, allCategories, allCategories,
                                                       allCategories, allCategories, allCategories};
    QStringList pending;
    QElapsedTimer clock;
    std::recursive_mutex mutex;
    // Shared so that log() can call the filter outside the lock while setLogFilter replaces it.
    std::shared_ptr<Filter> filter;
    std::unique_ptr<KvLogEmitter> emitter;
    std::map<std::thread::id, int> threadNumbers;
    std::set<std::thread::id> ignoredThreads;

    static std::atomic<Logger*> sLogger;
};

std::atomic<Logger*> Logger::I::sLogger{nullptr};

void Logger::I::setLevel(Level level)
{
    // With Warning (2), words 0 to 2 get all bits and words 3 to 5 get none.
    for (int l = 0; l < levelCount; ++l)
        masks[l].store(l <= int(level) ? allCategories : 0);
}

// Called with the mutex held.
void Logger::I::writeLine(const QString& line)
{
    if (file.isOpen()) {
        stream << line << '\n';
        // Flushing after each line lets getLog() read it back by file name, and keeps a fatal Qt
        // message in the file although the handler aborts right after logging it.
        stream.flush();
    } else {
        pending.append(line);
    }
}

Logger::Logger()
    : m_i(std::make_unique<I>())
{
}

Logger::~Logger()
{
    // The exchange clears the pointer only if it still names this logger, so destroying another
    // logger leaves the process-wide one set. It needs a local variable because a failed exchange
    // overwrites it with the current value.
    Logger* self = this;
    I::sLogger.compare_exchange_strong(self, nullptr);
}

void Logger::init(const QString& name, const QString& dir, int keep, Level level)
{
    {
        std::lock_guard lock(m_i->mutex);
        if (name != m_i->name || dir != m_i->dir) {
            m_i->name = name;
            m_i->dir = dir;
            if (m_i->file.isOpen())
                m_i->file.close();
            if (dir == u"stdout"_s) {
                // DontCloseHandle keeps the process's standard output usable after this QFile is
                // closed by a later init() or destroyed.
                m_i->file.open(stdout, QIODevice::WriteOnly, QFileDevice::DontCloseHandle);
            } else {
                QDir().mkpath(dir);
                const QDir folder(dir);
                // Sorted by name, so with the two-digit numbers written below the most recent file
                // comes first and the list index gives its age.
                const QStringList candidates =
                    folder.entryList({name + u"-*"_s}, QDir::Files, QDir::Name);
                // The name is taken literally: a name holding regex characters must not pull
                // in the files of other names.
                const QRegularExpression numbered(u"^"_s + QRegularExpression::escape(name) +
                                                  u"-[0-9]+$"_s);
                QStringList old;
                for (const QString& entry : candidates) {
                    if (numbered.match(entry.section(u'.', 0, 0)).hasMatch())
                        old.append(entry);
                }
                // From the highest number down, so no rename meets a file not yet moved.
                for (qsizetype j = old.size() - 1; j >= 0; --j) {
                    const QString path = folder.filePath(old[j]);
                    // With keep 3 and files 01 to 05, indexes 4 and 3 are removed, then 03 becomes
                    // 04, 02 becomes 03 and 01 becomes 02, which leaves 01 free for the new file.
                    if (j + 1 > keep)
                        QFile::remove(path);
                    else
                        QFile::rename(path, dir + u'/' + name + u'-' +
                                                u"%1"_s.arg(j + 2, 2, 10, QChar(u'0')) + u".log"_s);
                }
                m_i->file.setFileName(u"%1/%2-01.log"_s.arg(dir, name));
                // Append means that a 01 file whose rename failed is continued, not truncated.
                m_i->file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
            }
            m_i->stream.setDevice(&m_i->file);
            // Lines held while no sink was open stay held when this open failed too, so the
            // next successful init still writes them.
            if (m_i->file.isOpen()) {
                for (const QString& line : std::as_const(m_i->pending))
                    m_i->stream << line << '\n';
                m_i->stream.flush();
                m_i->pending.clear();
            }
        }
    }
    setLevel(level);
}

void Logger::setLevel(Level level)
{
    std::lock_guard lock(m_i->mutex);
    m_i->setLevel(level);
}

void Logger::setLevel(int category, Level level)
{
    std::lock_guard lock(m_i->mutex);
    const quint64 bit = categoryBit(category);
    for (int l = 0; l < levelCount; ++l) {
        // A negative level fails this test for each l, so the category's bit is cleared in all six
        // words.
        if (l <= int(level))
            m_i->masks[l].fetch_or(bit);
        else
            m_i->masks[l].fetch_and(~bit);
    }
}

void Logger::clear()
{
    std::lock_guard lock(m_i->mutex);
    for (auto& mask : m_i->masks)
        mask.store(0);
}

void Logger::setLogFilter(std::unique_ptr<Filter> filter)
{
    std::shared_ptr<Filter> old;
    {
        std::lock_guard lock(m_i->mutex);
        // A log() that has already copied the old pointer finishes with the old filter; later ones
        // see the new one.
        old = std::exchange(m_i->filter, std::shared_ptr<Filter>(std::move(filter)));
    }
    // old is deleted here, outside the lock, unless a log() in flight still uses it.
}

void Logger::registerWatcher(const QObject* receiver, const char* member, Level level)
{
    std::lock_guard lock(m_i->mutex);
    if (!m_i->emitter)
        m_i->emitter = std::make_unique<KvLogEmitter>();
    m_i->emitter->registerWatcher(receiver, member, level);
}

void Logger::log(int category, Level level, std::function<QString()> message)
{
    // The level is checked first because it indexes the masks. A disabled entry ends here without
    // locking or building its text.
    if (!isValidLevel(level) || !(m_i->masks[int(level)].load() & categoryBit(category)))
        return;

    int thread = 0;
    std::shared_ptr<Filter> filter;
    {
        std::lock_guard lock(m_i->mutex);
        const std::thread::id id = std::this_thread::get_id();
        if (m_i->ignoredThreads.contains(id))
            return;
        thread = getLogThreadId(id);
        filter = m_i->filter;
    }

    // Runs unlocked, so building the text may itself log or take other locks without blocking
    // other threads' logging.
    QString text = message ? message() : QString();
    // The pair goes first so that a Windows line break becomes one "<n>" with no carriage return
    // left over.
    text.replace(u"\r\n"_s, u"<n>"_s);
    text.replace(u'\n', u"<n>"_s);

    // Built by concatenation: arg() would substitute "%n" markers inside the message text.
    const QString line = QDateTime::currentDateTime().toString(Qt::ISODate) + u' ' +
                         QString::number(m_i->clock.elapsed()) + u"ms tid:"_s +
                         u"%1"_s.arg(thread, 4, 10, QChar(u'0')) + u" sys:"_s +
                         u"%1"_s.arg(category, 2, 10, QChar(u'0')) + u" lvl:"_s +
                         QString::number(int(level)) + u' ' + text;

    if (filter && !filter->accept(line))
        return;

    std::lock_guard lock(m_i->mutex);
    m_i->writeLine(line);
    // The flag is read and set under the mutex, so it can only be found true by a nested call on
    // the emitting thread. That call still writes its line but skips the emit, which stops a
    // logging watcher from recursing without end.
    if (m_i->emitter && !m_i->emitting) {
        m_i->emitting = true;
        // Cleared also when a watcher throws, or emission would stay off for good.
        struct Reset
        {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{m_i->emitting};
        KvLogEmitter* e = m_i->emitter.get();
        // Each case falls through to the less important levels: a Warning line goes out on signals
        // 2, 3, 4 and 5, so a watcher connected to signal 3 gets it and one on signal 1 does not.
        switch (level) {
        case Level::Critical:
            emit e->emitEntry0(line);
            [[fallthrough]];
        case Level::Error:
            emit e->emitEntry1(line);
            [[fallthrough]];
        case Level::Warning:
            emit e->emitEntry2(line);
            [[fallthrough]];
        case Level::Notice:
            emit e->emitEntry3(line);
            [[fallthrough]];
        case Level::Info:
            emit e->emitEntry4(line);
            [[fallthrough]];
        case Level::Detail:
            emit e->emitEntry5(line);
            break;
        }
    }
}

int Logger::getLogThreadId(std::thread::id id)
{
    std::lock_guard lock(m_i->mutex);
    // The size is read before the insertion, so the first thread gets 1. A known id keeps its
    // number, as try_emplace leaves an existing entry alone.
    const auto [it, added] = m_i->threadNumbers.try_emplace(id, int(m_i->threadNumbers.size()) + 1);
    Q_UNUSED(added);
    return it->second;
}

void Logger::ignoreThread(std::thread::id id)
{
    std::lock_guard lock(m_i->mutex);
    m_i->ignoredThreads.insert(id);
}

QString Logger::getLog()
{
    std::lock_guard lock(m_i->mutex);
    // Both tests are needed: the file name is empty until a folder sink is set up, and no later
    // switch to standard output clears it here.
    if (m_i->dir == u"stdout"_s || m_i->file.fileName().isEmpty())
        return {};
    return StringTools::load(m_i->file.fileName());
}

Logger* Logger::getSLogger()
{
    return I::sLogger.load();
}

void Logger::setSLogger(Logger* logger)
{
    I::sLogger.store(logger);
}

void Logger::qtMessageHandler(QtMsgType type, const QMessageLogContext& context,
                              const QString& message)
{
    Level level;
    switch (type) {
    case QtDebugMsg:
        level = Level::Detail;
        break;
    case QtWarningMsg:
        level = Level::Warning;
        break;
    case QtCriticalMsg:
    case QtFatalMsg:
        level = Level::Error;
        break;
    case QtInfoMsg:
        level = Level::Info;
        break;
    default:
        return;
    }
    if (Logger* logger = getSLogger()) {
        logger->log(10, level, [&] {
            // All seven values go into one arg() call, which substitutes them in a single pass, so
            // a "%1" inside the message stays as it is.
            return u"Qt Message: type: %1 file: %2 line: %3 function: %4 version: %5 "
                   "category: %6 message: %7"_s.arg(
                       QString::number(int(type)), QString::fromUtf8(context.file),
                       QString::number(context.line), QString::fromUtf8(context.function),
                       QString::number(context.version), QString::fromUtf8(context.category),
                       message);
        });
    }
    // Outside the logger test, so a fatal message aborts with no logger set too.
    if (type == QtFatalMsg)
        std::abort();
}

QString Logger::extractFunc(const QString& signature)
{
    // Takes the first qualified name followed by "(" or by a "::" with "<lambda" after it. In
    // "void A::B::f(int)", "void" is followed by a blank and is passed over, so "A::B::f" is
    // captured.
    static const QRegularExpression re(uR"((\w+(?:::\w+)*)(?=::.*<lambda|\())"_s);
    const QRegularExpressionMatch match = re.match(signature);
    if (!match.hasMatch())
        return signature;
    return match.captured(1) + u"()"_s;
}

void KvLogEmitter::registerWatcher(const QObject* receiver, const char* member, Logger::Level level)
{
    // Indexed by level, so the order must follow the Level values. The leading "2" is the mark
    // that SIGNAL() puts before a signature, which the string form of connect() expects.
    static constexpr std::array<const char*, levelCount> signalNames{
        "2emitEntry0(QString)", "2emitEntry1(QString)", "2emitEntry2(QString)",
        "2emitEntry3(QString)", "2emitEntry4(QString)", "2emitEntry5(QString)"};
    if (!isValidLevel(level))
        return;
    connect(this, signalNames[int(level)], receiver, member, Qt::AutoConnection);
}

} // namespace Kv
