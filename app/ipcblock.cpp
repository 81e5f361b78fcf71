#include "ipcblock.h"

#include "startup.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

#ifndef Q_OS_LINUX
#error "The single-instance block needs System V IPC with semtimedop"
#endif

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr qsizetype commandBytes = sizeof(qint32);
constexpr qsizetype pathBytes = IpcBlock::pathUnits * qsizetype(sizeof(char16_t));
static_assert(commandBytes + pathBytes == IpcBlock::blockSize);

// Permission bits that let the group or others at an object.
constexpr mode_t othersBits = 0077;

// The fourth argument of semctl, which the caller has to declare.
union SemArg {
    int val;
    semid_ds* buf;
    unsigned short* array;
};

// This process runs as a first instance without a block: its posts stay with it.
IpcBlock* g_alone = nullptr;

void logCritical(const QString& text)
{
    Startup::logCritical(IpcBlock::logCategory, text);
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString systemError()
{
    return errorText(errno);
}

// A folder is only ours when we own it and nobody else may enter it; anything else could let
// another user plant or hold our lock, or name another block to us.
bool isPrivateFolder(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isDir() || info.isSymLink() || info.ownerId() != ::getuid())
        return false;
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    return (info.permissions() & others) == 0;
}

QString privateFolder()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && isPrivateFolder(runtime))
        return runtime;

    const QString folder = QDir::tempPath() + "/brelvo-"_L1 + QString::number(::getuid());
    QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return isPrivateFolder(folder) ? folder : QString();
}

QString privateFile(QLatin1StringView suffix)
{
    const QString folder = privateFolder();
    if (folder.isEmpty())
        return {};
    return folder + u'/' + IpcBlock::key() + suffix;
}

// What an open of one of the block's files found.
struct PlainFile
{
    int fd = -1;           // open on a plain file; -1 otherwise
    bool notPlain = false; // something else than a plain file stands at the name
    int error = 0;         // otherwise, why the open failed (ENOENT: nothing stands there)
};

// Opens the file at path, made when missing with O_CREAT in flags, only when it is a plain
// file. Anything else is not opened at all: a pipe would hold the open (or a later read) up
// for good, a device may act on being opened, and a link may lead anywhere. The name may
// change hands between the look and the open, so the open neither follows a link nor waits,
// and what it opened is looked at again. O_NONBLOCK stays: it changes nothing for a plain file.
PlainFile openPlain(const QByteArray& path, int flags)
{
    PlainFile file;
    struct stat info = {};
    if (::lstat(path.constData(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) {
            file.notPlain = true;
            return file;
        }
    } else if (errno != ENOENT || (flags & O_CREAT) == 0) {
        file.error = errno;
        return file;
    }

    const int fd = ::open(path.constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        file.error = errno;
        file.notPlain = errno == ELOOP || errno == EISDIR || errno == ENXIO;
        return file;
    }
    if (::fstat(fd, &info) != 0)
        file.error = errno;
    else if (!S_ISREG(info.st_mode))
        file.notPlain = true;
    if (file.error != 0 || file.notPlain) {
        ::close(fd);
        return file;
    }
    file.fd = fd;
    return file;
}

// True while path names the file open as fd.
bool namesFile(const QByteArray& path, int fd)
{
    struct stat named = {};
    struct stat open = {};
    return ::lstat(path.constData(), &named) == 0 && ::fstat(fd, &open) == 0 &&
           named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

// Removes what stands at path, when it is no plain file or plainToo: a folder only when it is
// empty, a link but never what it leads to. Empty when it is gone (or was never there, or is
// a plain file that is kept), else why it stays.
QString removeName(const QByteArray& path, bool plainToo)
{
    struct stat info = {};
    if (::lstat(path.constData(), &info) != 0)
        return errno == ENOENT ? QString() : systemError();
    if (S_ISREG(info.st_mode) && !plainToo)
        return {};
    const int result =
        S_ISDIR(info.st_mode) ? ::rmdir(path.constData()) : ::unlink(path.constData());
    return result == 0 || errno == ENOENT ? QString() : systemError();
}

// Removes what stands at the lock file's name unless it is a plain file, whose lock a live
// process may hold. Every start removes anything there only under an exclusive flock on the
// folder and after looking again under it, and between that look and the removal the name
// cannot change hands: no start removes a plain file, a new lock file is made only where
// nothing stands, and a first instance removes only its own plain file. So two starts that
// both found the same pipe there cannot end with one removing the lock the other has just
// made in its place. Empty when it is gone, else why it stays.
QString removeNonLock(const QByteArray& path)
{
    const QByteArray folder = path.left(path.lastIndexOf('/'));
    const int guard = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (guard < 0)
        return systemError();
    // Only starts that found something in the way take this, for a moment each; a wait that
    // long means something else holds the folder.
    const QDeadlineTimer deadline(IpcBlock::lockWait);
    while (::flock(guard, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if ((error != EWOULDBLOCK && error != EINTR) || deadline.hasExpired()) {
            ::close(guard);
            return error == EWOULDBLOCK ? u"its folder stays locked"_s : errorText(error);
        }
        QThread::msleep(10);
    }
    const QString why = removeName(path, false);
    ::close(guard);
    return why;
}

// What a look at one of the block's objects found.
enum class State
{
    Usable,
    Missing,  // not there (yet): a block being made, or one that was removed
    Unusable, // there, but not to be touched
};

struct Verdict
{
    State state = State::Missing;
    QString reason; // empty with Usable
};

// Created by this user, still owned by this user, and closed to everyone else: only then can
// nobody else have written into it, hold it, or change that later (the creator keeps the right
// to change an object's owner and mode).
bool isOurs(const ipc_perm& perm)
{
    const uid_t me = ::geteuid();
    return perm.uid == me && perm.cuid == me && (perm.mode & othersBits) == 0;
}

Verdict statError(const char* what)
{
    if (errno == EINVAL || errno == EIDRM)
        return {State::Missing, u"its %1 is gone"_s.arg(QLatin1StringView(what))};
    return {State::Unusable,
            u"its %1 cannot be looked at: %2"_s.arg(QLatin1StringView(what), systemError())};
}

Verdict checkMemory(int id)
{
    shmid_ds info{};
    if (::shmctl(id, IPC_STAT, &info) != 0)
        return statError("shared memory");
    if (!isOurs(info.shm_perm))
        return {State::Unusable, u"its shared memory is not private to this user"_s};
    if (info.shm_segsz < size_t(IpcBlock::blockSize))
        return {State::Unusable, u"its shared memory is too small"_s};
    return {State::Usable, {}};
}

Verdict checkLock(int id)
{
    semid_ds info{};
    SemArg arg{};
    arg.buf = &info;
    if (::semctl(id, 0, IPC_STAT, arg) != 0)
        return statError("lock");
    if (!isOurs(info.sem_perm))
        return {State::Unusable, u"its lock is not private to this user"_s};
    if (info.sem_nsems != 1)
        return {State::Unusable, u"its lock is not a single semaphore"_s};
    return {State::Usable, {}};
}

// SEM_UNDO gives the lock back when its holder ends without releasing it.
bool lock(int id, std::chrono::milliseconds wait, Verdict* failure)
{
    sembuf take{0, -1, SEM_UNDO};
    const QDeadlineTimer deadline(wait);
    for (;;) {
        const qint64 left = deadline.remainingTimeNSecs();
        timespec timeout{};
        timeout.tv_sec = time_t(left / 1'000'000'000);
        timeout.tv_nsec = long(left % 1'000'000'000);
        if (::semtimedop(id, &take, 1, &timeout) == 0)
            return true;
        if (errno == EINTR && !deadline.hasExpired())
            continue;
        if (errno == EAGAIN || errno == EINTR)
            *failure = {State::Unusable,
                        u"its lock was not released within %1 ms"_s.arg(wait.count())};
        else
            *failure = statError("lock");
        return false;
    }
}

void unlock(int id)
{
    sembuf give{0, 1, SEM_UNDO};
    ::semop(id, &give, 1);
}

// What the ids file names now.
struct Published
{
    IpcBlock::SystemIds ids; // both -1 unless verdict is Usable
    Verdict verdict;
};

Published readPublished()
{
    const Published none{{}, {State::Missing, u"no block is published"_s}};
    const QString path = IpcBlock::idsFilePath();
    if (path.isEmpty())
        return none;
    const PlainFile file = openPlain(QFile::encodeName(path), O_RDONLY);
    if (file.notPlain)
        return {{}, {State::Unusable, u"the file naming its block is not a plain file"_s}};
    if (file.fd < 0)
        return none;
    std::array<char, 64> text{};
    ssize_t size = -1;
    do
        size = ::read(file.fd, text.data(), text.size());
    while (size < 0 && errno == EINTR);
    ::close(file.fd);
    if (size <= 0)
        return none;

    const QList<QByteArray> fields = QByteArray(text.data(), size).simplified().split(' ');
    if (fields.size() != 2)
        return none;
    bool memoryOk = false;
    bool lockOk = false;
    const IpcBlock::SystemIds ids{fields[0].toInt(&memoryOk), fields[1].toInt(&lockOk)};
    if (!memoryOk || !lockOk || ids.memory < 0 || ids.lock < 0)
        return none;
    return {ids, {State::Usable, {}}};
}

// Publishes ids: written into a new file of its own beside the ids file, then renamed over
// that name in one step, so a reader finds the old file or the whole new one, and whatever
// stood at the name (a link or a pipe included) is replaced, never opened or followed. Empty
// when done, else why not.
QString writeIds(const QString& path, const IpcBlock::SystemIds& ids)
{
    const QByteArray name = QFile::encodeName(path);
    QByteArray temporary = name + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return systemError();
    const QByteArray text =
        QByteArray::number(ids.memory) + ' ' + QByteArray::number(ids.lock) + '\n';
    const ssize_t written = ::write(fd, text.constData(), size_t(text.size()));
    if (written >= 0 && written < text.size())
        errno = ENOSPC; // a plain file takes less only when the disk is full
    QString why = written == text.size() ? QString() : systemError();
    if (::close(fd) != 0 && why.isEmpty())
        why = systemError();
    if (why.isEmpty() && ::rename(temporary.constData(), name.constData()) != 0)
        why = systemError();
    if (!why.isEmpty())
        ::unlink(temporary.constData());
    return why;
}

// One use of the published block: the objects the ids file names, checked, attached and
// locked; unlocked and detached when it goes.
class Access final
{
public:
    explicit Access(std::chrono::milliseconds wait);
    ~Access();
    Access(const Access&) = delete;
    Access& operator=(const Access&) = delete;

    const Verdict& verdict() const { return m_verdict; }
    bool usable() const { return m_verdict.state == State::Usable; }
    char* data() const { return m_data; }

private:
    IpcBlock::SystemIds m_ids;
    char* m_data = nullptr;
    bool m_locked = false;
    Verdict m_verdict;
};

Access::Access(std::chrono::milliseconds wait)
{
    const Published published = readPublished();
    m_verdict = published.verdict;
    if (!usable())
        return;
    m_ids = published.ids;
    m_verdict = checkLock(m_ids.lock);
    if (usable())
        m_verdict = checkMemory(m_ids.memory);
    if (!usable())
        return;
    void* at = ::shmat(m_ids.memory, nullptr, 0);
    if (at == reinterpret_cast<void*>(-1)) {
        m_verdict = statError("shared memory");
        return;
    }
    m_data = static_cast<char*>(at);
    // Checked again once attached: the id may have changed hands between the look and the
    // attach, but not while the segment is attached, so this covers exactly the memory that
    // is read and written below.
    m_verdict = checkMemory(m_ids.memory);
    if (!usable())
        return;
    m_locked = lock(m_ids.lock, wait, &m_verdict);
}

Access::~Access()
{
    if (m_locked)
        unlock(m_ids.lock);
    if (m_data)
        ::shmdt(m_data);
}

// Looks for the block of a running first instance. With patience, a block that is not there
// yet is looked for again until lockWait has passed: a first instance publishes its block a
// moment after it takes the lock file.
Verdict findRunning(bool patient)
{
    const QDeadlineTimer deadline(IpcBlock::lockWait);
    for (;;) {
        const Access block(std::chrono::milliseconds(deadline.remainingTime()));
        if (block.verdict().state != State::Missing || !patient || deadline.hasExpired())
            return block.verdict();
        QThread::msleep(20);
    }
}

QString refusesLaterStarts(const QString& reason)
{
    return u"Later starts cannot hand files to this window: %1."_s.arg(reason);
}

void removeObjects(const IpcBlock::SystemIds& ids)
{
    if (ids.memory >= 0)
        ::shmctl(ids.memory, IPC_RMID, nullptr);
    if (ids.lock >= 0)
        ::semctl(ids.lock, 0, IPC_RMID);
}

} // namespace

// The first instance's hold on the lock: an exclusive flock on the lock file, kept open for
// the life of the process.
class IpcBlock::HeldLock final
{
public:
    enum class Outcome
    {
        Taken,    // this process holds the lock
        Held,     // a live process holds it
        InTheWay, // no plain file stands at the name, and it cannot be removed
        Unusable, // the lock file cannot be made, opened or locked
    };
    struct Attempt
    {
        Outcome outcome = Outcome::Unusable;
        QString reason; // empty with Taken and Held
    };

    explicit HeldLock(const QString& path)
        : m_path(QFile::encodeName(path))
    {
    }
    // The name goes while the lock is still held, so nobody gets the lock of a file about to
    // lose its name; a start that opened it before checks after locking that the name still
    // leads to it.
    ~HeldLock()
    {
        if (m_fd < 0)
            return;
        if (namesFile(m_path, m_fd))
            ::unlink(m_path.constData());
        ::close(m_fd);
    }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

    Attempt acquire();

private:
    QByteArray m_path;
    int m_fd = -1;
};

// The lock is the flock alone: a plain file that nobody holds is stale whatever it says, and
// nothing is written into it either (a second name of the same file, made by hand, keeps its
// contents). The kernel gives a flock back when its holder ends, so no stale lock ever has to
// be told from a live one by what it holds or how old it is.
IpcBlock::HeldLock::Attempt IpcBlock::HeldLock::acquire()
{
    // Each round takes the lock, finds it held, or clears the name of something in the way or
    // of a file its first instance removed as it ended; only a name replaced again and again
    // needs more than a few.
    for (int round = 0; round < 8; ++round) {
        const PlainFile file = openPlain(m_path, O_RDWR | O_CREAT);
        if (file.notPlain) {
            const QString why = removeNonLock(m_path);
            if (!why.isEmpty())
                return {Outcome::InTheWay,
                        u"its lock file %1 is not a plain file and cannot be removed: %2"_s.arg(
                            QFile::decodeName(m_path), why)};
            continue;
        }
        if (file.fd < 0)
            return {Outcome::Unusable, errorText(file.error)};
        if (::flock(file.fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(file.fd);
            if (error == EWOULDBLOCK)
                return {Outcome::Held, {}};
            return {Outcome::Unusable, errorText(error)};
        }
        if (namesFile(m_path, file.fd)) {
            m_fd = file.fd;
            return {Outcome::Taken, {}};
        }
        ::close(file.fd);
    }
    return {Outcome::Unusable, u"it is replaced again and again"_s};
}

IpcBlock::IpcBlock() = default;

IpcBlock::~IpcBlock()
{
    if (g_alone == this)
        g_alone = nullptr;
    if (takesHandOver()) {
        // The file goes first, so no later start finds a block that is about to go.
        if (systemIds() == m_ids)
            QFile::remove(idsFilePath());
        removeObjects(m_ids);
    }
    m_lock.reset();
}

QString IpcBlock::key()
{
    const QString custom = qEnvironmentVariable("BRELVO_IPC_KEY");
    if (!custom.isEmpty())
        return custom;
    return "BRELVO_IPC_BLOCK-"_L1 + QString::number(::getuid());
}

QString IpcBlock::lockFilePath()
{
    return privateFile(".lock"_L1);
}

QString IpcBlock::idsFilePath()
{
    return privateFile(".ids"_L1);
}

IpcBlock::SystemIds IpcBlock::systemIds()
{
    return readPublished().ids;
}

bool IpcBlock::reachable()
{
    return Access(lockWait).usable();
}

bool IpcBlock::claimFirstInstance()
{
    const QString lockPath = lockFilePath();
    if (lockPath.isEmpty()) {
        runAlone(refusesLaterStarts(u"there is no private folder for its lock file"_s));
        return true;
    }

    auto lock = std::make_unique<HeldLock>(lockPath);
    const HeldLock::Attempt attempt = lock->acquire();
    switch (attempt.outcome) {
    case HeldLock::Outcome::Taken:
        m_lock = std::move(lock);
        removeLeftOver();
        makeBlock();
        return true;
    case HeldLock::Outcome::Held: {
        const Verdict running = findRunning(true);
        if (running.state == State::Usable)
            return false;
        runAlone(u"The running Brelvo window cannot take files from this start (%1); this "
                 u"start opens a window of its own."_s.arg(running.reason));
        return true;
    }
    case HeldLock::Outcome::InTheWay:
        // Without the lock nothing tells whether a first instance runs; a block made now
        // could be found by a later start beside one that does.
        runAlone(refusesLaterStarts(attempt.reason));
        return true;
    case HeldLock::Outcome::Unusable:
        break;
    }

    const QString text = u"Cannot use the lock file %1 (%2); the block alone decides"_s;
    logCritical(text.arg(lockPath, attempt.reason));
    if (findRunning(false).state == State::Usable)
        return false;
    makeBlock();
    return true;
}

void IpcBlock::removeLeftOver()
{
    SystemIds ids = systemIds();
    // An id that fails the check may by now belong to something else: it is left alone.
    if (ids.memory >= 0 && checkMemory(ids.memory).state != State::Usable)
        ids.memory = -1;
    if (ids.lock >= 0 && checkLock(ids.lock).state != State::Usable)
        ids.lock = -1;
    removeObjects(ids);
    removeName(QFile::encodeName(idsFilePath()), true);
}

void IpcBlock::makeBlock()
{
    // Objects without a key can be had by nobody else before they are published, and the
    // kernel fills new memory with zeros: no command is pending.
    SystemIds ids;
    ids.memory = ::shmget(IPC_PRIVATE, blockSize, IPC_CREAT | 0600);
    if (ids.memory >= 0)
        ids.lock = ::semget(IPC_PRIVATE, 1, IPC_CREAT | 0600);
    SemArg free{};
    free.val = 1;
    if (ids.lock < 0 || ::semctl(ids.lock, 0, SETVAL, free) != 0) {
        const QString error = systemError();
        removeObjects(ids);
        runAlone(refusesLaterStarts(u"its shared memory and lock cannot be made: %1"_s.arg(error)));
        return;
    }

    const QString why = writeIds(idsFilePath(), ids);
    if (!why.isEmpty()) {
        removeObjects(ids);
        runAlone(refusesLaterStarts(u"the file naming its block cannot be written: %1"_s.arg(why)));
        return;
    }
    m_ids = ids;
}

void IpcBlock::runAlone(const QString& why)
{
    g_alone = this;
    logCritical(why);
}

IpcBlock::PostResult IpcBlock::post(Command command, const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (absolute.size() > maxPathUnits)
        return PostResult::PathTooLong;

    if (g_alone) {
        g_alone->m_ownPost = {command, absolute};
        return PostResult::Posted;
    }

    const Access block(lockWait);
    if (!block.usable())
        return PostResult::NoBlock;

    char* data = block.data();
    const qint32 value = command;
    std::memcpy(data, &value, commandBytes);
    std::memset(data + commandBytes, 0, pathBytes);
    std::memcpy(data + commandBytes, absolute.utf16(), absolute.size() * sizeof(char16_t));
    return PostResult::Posted;
}

IpcBlock::Pending IpcBlock::take()
{
    if (g_alone)
        return std::exchange(g_alone->m_ownPost, {});

    // The idle tick calls this on the GUI thread: a held lock is tried again on the next tick
    // rather than waited for.
    const Access block(0ms);
    if (!block.usable())
        return {};

    char* data = block.data();
    qint32 command = None;
    std::memcpy(&command, data, commandBytes);

    Pending pending;
    if (command >= OpenDataFile && command <= OpenAllocation) {
        std::array<char16_t, pathUnits> units{};
        std::memcpy(units.data(), data + commandBytes, pathBytes);
        // Writers never use the last unit; a block without a zero before it is taken only as
        // far as a writer may write.
        qsizetype length = 0;
        while (length < maxPathUnits && units[length] != 0)
            ++length;
        pending.command = command;
        pending.path = QString(reinterpret_cast<const QChar*>(units.data()), length);
    }
    if (command != None) {
        const qint32 none = None;
        std::memcpy(data, &none, commandBytes);
    }
    return pending;
}
