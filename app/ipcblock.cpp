#include "ipcblock.h"

#include "startup.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>

#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <utility>

#ifndef Q_OS_LINUX
#error "The single-instance block needs System V IPC with semtimedop"
#endif

#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/shm.h>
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

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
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
    IpcBlock::SystemIds m_ids = IpcBlock::systemIds();
    char* m_data = nullptr;
    bool m_locked = false;
    Verdict m_verdict;
};

Access::Access(std::chrono::milliseconds wait)
{
    if (m_ids.memory < 0 || m_ids.lock < 0) {
        m_verdict = {State::Missing, u"no block is published"_s};
        return;
    }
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
    const QString path = idsFilePath();
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> fields = file.read(64).simplified().split(' ');
    if (fields.size() != 2)
        return {};
    bool memoryOk = false;
    bool lockOk = false;
    const SystemIds ids{fields[0].toInt(&memoryOk), fields[1].toInt(&lockOk)};
    if (!memoryOk || !lockOk || ids.memory < 0 || ids.lock < 0)
        return {};
    return ids;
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

    auto lock = std::make_unique<QLockFile>(lockPath);
    // A live first instance may run for weeks: only a holder that no longer runs makes the
    // lock stale, never the lock's age.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        m_lock = std::move(lock);
        removeLeftOver();
        makeBlock();
        return true;
    }

    if (lock->error() == QLockFile::LockFailedError) {
        const Verdict running = findRunning(true);
        if (running.state == State::Usable)
            return false;
        runAlone(u"The running Brelvo window cannot take files from this start (%1); this "
                 u"start opens a window of its own."_s.arg(running.reason));
        return true;
    }

    logCritical(u"Cannot use the lock file %1; the block alone decides"_s.arg(lockPath));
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
    QFile::remove(idsFilePath());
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

    QSaveFile file(idsFilePath());
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QByteArray::number(ids.memory) + ' ' + QByteArray::number(ids.lock) + '\n') <
            0 ||
        !file.commit()) {
        removeObjects(ids);
        runAlone(refusesLaterStarts(
            u"the file naming its block cannot be written: %1"_s.arg(file.errorString())));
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
