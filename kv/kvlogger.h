#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <thread>

namespace Kv {

// The process-wide logger. An entry has a category (0..63: which part of the program logs), a
// level (0..5, lower is more important) and a text that is built only when the entry passes
// the category masks, so a switched-off entry costs one bit test. A passing entry becomes one
// line "<local ISO date-time> <elapsed>ms tid:<thread, 4 digits> sys:<category, 2 digits>
// lvl:<level> <text>", with every line break of the text written as "<n>", and goes to
// standard output or to a numbered log file, and to the registered watchers.
//
// Every operation may be called from any thread.
class Logger final
{
public:
    enum class Level : int
    {
        Critical = 0,
        Error = 1,   // errors: exceptions, failed exchanges, Qt critical and fatal messages
        Warning = 2, // Qt warnings
        Notice = 3,
        Info = 4,   // informational traces
        Detail = 5, // detailed traces
    };

    // Decides, after formatting, whether a line is written. The logger owns the filter that is
    // set. accept may be called from several threads at once, and never with the logger's lock
    // held, so it may log itself.
    class Filter
    {
    public:
        virtual ~Filter() = default;
        // False drops the line.
        virtual bool accept(const QString& line) = 0;
    };

    // Every category passes at every level; nothing is written until init opens a sink, and
    // the entries that pass before then are held and written out by init. The elapsed-time
    // clock of the lines starts here.
    Logger();
    // Closes the sink. When this is the process-wide logger, the process-wide pointer is reset
    // to null, so Qt messages sent after it is gone are not routed to a dead logger.
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    // Opens the sink and sets the level for every category as setLevel(level) does.
    // dir "stdout" writes to the process's standard output. Any other dir is a folder (made
    // when missing) where the current file is "<dir>/<name>-01.log"; the older files of that
    // name are renumbered from 02 up, keeping the keep most recent and removing the rest.
    // Files of other names are not touched. Called again with the same name and dir, it only
    // sets the level. Failures (folder, rename, open) are passed over silently; while no file
    // is open, entries are held in memory and written by the next successful init.
    void init(const QString& name, const QString& dir, int keep, Level level);

    // Every category passes at levels 0..level and at none above it.
    void setLevel(Level level);
    // The same for one category only; a negative level switches the category off entirely.
    void setLevel(int category, Level level);
    // Nothing passes until a level is set again.
    void clear();

    // Replaces (and deletes) the current filter; null removes it.
    void setLogFilter(std::unique_ptr<Filter> filter);

    // Connects receiver's member (a SLOT() or SIGNAL() signature taking const QString&) so
    // that it receives every written line of levels 0..level, with automatic connection type.
    // A level outside 0..5 connects nothing. A line logged from a watcher while the lines are
    // being handed out (on that same thread) is written but not handed out.
    void registerWatcher(const QObject* receiver, const char* member, Level level);

    // Logs one entry. message is called only when the category is enabled at that level and
    // the calling thread is not ignored; it is never called with the logger's lock held.
    void log(int category, Level level, std::function<QString()> message);

    // The thread's number: 1 for the first thread that logs, 2 for the next, and so on; a
    // thread not yet numbered gets the next number.
    int getLogThreadId(std::thread::id id);
    // Drops every later entry of that thread, for good.
    void ignoreThread(std::thread::id id);

    // The current log file read back; a null text when writing to standard output, before
    // init, or when the file cannot be read.
    QString getLog();

    // The process-wide logger, or null. Library code logs only through it.
    static Logger* getSLogger();
    // Sets the process-wide logger; the caller keeps ownership and keeps it alive while set.
    static void setSLogger(Logger* logger);

    // Handler for qInstallMessageHandler: logs Qt's messages at category 10 (debug at level 5,
    // info 4, warning 2, critical and fatal 1) through the process-wide logger, when one is set.
    // A fatal message then aborts the process, also when no logger is set.
    static void qtMessageHandler(QtMsgType type, const QMessageLogContext& context,
                                 const QString& message);

    // Reduces a compiler function signature such as "void A::B::f(int)" to "A::B::f()";
    // returns the text unchanged when it holds no function name.
    static QString extractFunc(const QString& signature);

private:
    class I;
    std::unique_ptr<I> m_i; // owned private state
};

// Hands written log lines to watchers. Made by the logger on the first registerWatcher; each
// line of level L is emitted on emitEntryL, then on every signal above it up to emitEntry5,
// while the logger's lock is held (a watcher in another thread receives it queued).
class KvLogEmitter final : public QObject
{
    Q_OBJECT
public:
    KvLogEmitter() = default;

    // Connects the signal of level to the receiver's member (string-form signature), with
    // automatic connection type. A level outside 0..5 connects nothing.
    void registerWatcher(const QObject* receiver, const char* member, Logger::Level level);

signals:
    void emitEntry0(const QString& line);
    void emitEntry1(const QString& line);
    void emitEntry2(const QString& line);
    void emitEntry3(const QString& line);
    void emitEntry4(const QString& line);
    void emitEntry5(const QString& line);
};

} // namespace Kv
