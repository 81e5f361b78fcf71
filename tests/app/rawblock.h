#pragma once

#include "ipcblock.h"

#include <QFile>
#include <QSaveFile>
#include <QSharedMemory>
#include <QString>

#include <cstring>
#include <memory>

#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

// The single-instance block as any other process may handle it, without the program's
// checks: for tests that look at what was written, or that plant objects the program must
// refuse.
namespace RawBlock {

union SemArg {
    int val;
    semid_ds* buf;
    unsigned short* array;
};

struct Contents
{
    qint32 command = -999; // -999: the segment cannot be attached
    QString field;         // all 1024 units of the path field, zeros included
};

inline Contents read(int memory)
{
    void* at = ::shmat(memory, nullptr, SHM_RDONLY);
    if (at == reinterpret_cast<void*>(-1))
        return {};
    const auto* data = static_cast<const char*>(at);
    Contents contents;
    std::memcpy(&contents.command, data, sizeof(qint32));
    contents.field = QString(reinterpret_cast<const QChar*>(data + 4), IpcBlock::pathUnits);
    ::shmdt(at);
    return contents;
}

// The block the ids file names now.
inline Contents read()
{
    return read(IpcBlock::systemIds().memory);
}

// Writes a command and a path into the segment, without the lock.
inline bool write(int memory, qint32 command, const QString& path)
{
    void* at = ::shmat(memory, nullptr, 0);
    if (at == reinterpret_cast<void*>(-1))
        return false;
    auto* data = static_cast<char*>(at);
    std::memcpy(data, &command, sizeof(command));
    std::memcpy(data + 4, path.utf16(), path.size() * sizeof(char16_t));
    ::shmdt(at);
    return true;
}

inline bool memoryExists(int memory)
{
    shmid_ds info{};
    return ::shmctl(memory, IPC_STAT, &info) == 0;
}

inline bool lockExists(int lock)
{
    semid_ds info{};
    SemArg arg{};
    arg.buf = &info;
    return ::semctl(lock, 0, IPC_STAT, arg) == 0;
}

// Sets the lock's count: 1 free, 0 held (by nobody who will give it back).
inline bool setLock(int lock, int value)
{
    SemArg arg{};
    arg.val = value;
    return ::semctl(lock, 0, SETVAL, arg) == 0;
}

// A segment of size bytes and a free lock, without a key, with the given permission bits.
inline IpcBlock::SystemIds make(qsizetype size, int memoryMode = 0600, int lockMode = 0600)
{
    IpcBlock::SystemIds ids;
    ids.memory = ::shmget(IPC_PRIVATE, size_t(size), IPC_CREAT | memoryMode);
    ids.lock = ::semget(IPC_PRIVATE, 1, IPC_CREAT | lockMode);
    if (ids.lock >= 0)
        setLock(ids.lock, 1);
    return ids;
}

// Removes both objects (their creator may, whoever owns them now).
inline void remove(const IpcBlock::SystemIds& ids)
{
    if (ids.memory >= 0)
        ::shmctl(ids.memory, IPC_RMID, nullptr);
    if (ids.lock >= 0)
        ::semctl(ids.lock, 0, IPC_RMID);
}

// Hands the objects to another owner; their creator stays who it was.
inline bool giveMemory(int memory, uid_t owner)
{
    shmid_ds info{};
    if (::shmctl(memory, IPC_STAT, &info) != 0)
        return false;
    info.shm_perm.uid = owner;
    return ::shmctl(memory, IPC_SET, &info) == 0;
}

inline bool giveLock(int lock, uid_t owner)
{
    semid_ds info{};
    SemArg arg{};
    arg.buf = &info;
    if (::semctl(lock, 0, IPC_STAT, arg) != 0)
        return false;
    info.sem_perm.uid = owner;
    return ::semctl(lock, 0, IPC_SET, arg) == 0;
}

// Makes a block as another user (creator) would, then gives both objects to this user with
// mode 0600, so that only their creator tells them apart. Needs root; {-1, -1} otherwise.
inline IpcBlock::SystemIds makeAsOtherUser(qsizetype size, uid_t other)
{
    if (::geteuid() != 0)
        return {};
    int channel[2];
    if (::pipe(channel) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        // Only system calls from here on: the test process may run other threads.
        IpcBlock::SystemIds ids;
        if (::setgid(other) == 0 && ::setuid(other) == 0) {
            ids = make(size);
            giveMemory(ids.memory, 0);
            giveLock(ids.lock, 0);
        }
        (void)!::write(channel[1], &ids, sizeof(ids));
        ::_exit(0);
    }
    ::close(channel[1]);
    IpcBlock::SystemIds ids;
    if (child < 0 || ::read(channel[0], &ids, sizeof(ids)) != sizeof(ids))
        ids = {};
    ::close(channel[0]);
    if (child > 0)
        ::waitpid(child, nullptr, 0);
    return ids;
}

// Names the objects in the ids file, as a first instance publishes its block.
inline bool publish(const IpcBlock::SystemIds& ids)
{
    QSaveFile file(IpcBlock::idsFilePath());
    return file.open(QIODevice::WriteOnly) &&
           file.write(QByteArray::number(ids.memory) + ' ' + QByteArray::number(ids.lock)) > 0 &&
           file.commit();
}

// Shared memory and its lock where QSharedMemory looks for the key (its files in the
// temporary folder), as another local user can make them before the program starts: open to
// everyone, holding a command, and with the lock held when asked for. The name is public, so
// the program must not take anything from them.
class PlantedAtPublicName final
{
public:
    PlantedAtPublicName(const QString& key, qint32 command, const QString& path, bool holdLock)
        : m_memory(key)
    {
        if (!m_memory.create(IpcBlock::blockSize))
            return;
        const QByteArray memoryFile = QFile::encodeName(m_memory.nativeKey());
        QByteArray lockFile = memoryFile;
        lockFile.replace("qipc_sharedmemory_", "qipc_systemsem_");
        const int memory = ::shmget(::ftok(memoryFile.constData(), 'Q'), 0, 0);
        const int lock = ::semget(::ftok(lockFile.constData(), 'Q'), 0, 0);
        if (!openToAll(memory, lock) || !write(memory, command, path))
            return;
        m_held = holdLock && m_memory.lock();
        m_valid = !holdLock || m_held;
    }
    ~PlantedAtPublicName()
    {
        if (m_held)
            m_memory.unlock();
    }
    PlantedAtPublicName(const PlantedAtPublicName&) = delete;
    PlantedAtPublicName& operator=(const PlantedAtPublicName&) = delete;

    bool isValid() const { return m_valid; }
    // The command still in the planted memory.
    qint32 command() const
    {
        qint32 command = -1;
        std::memcpy(&command, m_memory.constData(), sizeof(command));
        return command;
    }

private:
    static bool openToAll(int memory, int lock)
    {
        shmid_ds memoryInfo{};
        semid_ds lockInfo{};
        SemArg arg{};
        arg.buf = &lockInfo;
        if (::shmctl(memory, IPC_STAT, &memoryInfo) != 0 || ::semctl(lock, 0, IPC_STAT, arg) != 0)
            return false;
        memoryInfo.shm_perm.mode = 0666;
        lockInfo.sem_perm.mode = 0666;
        return ::shmctl(memory, IPC_SET, &memoryInfo) == 0 && ::semctl(lock, 0, IPC_SET, arg) == 0;
    }

    QSharedMemory m_memory;
    bool m_held = false;
    bool m_valid = false;
};

// Plants as PlantedAtPublicName does, under the key `keyFor(attempt)` gives. The System V key
// of a name keeps only part of its file's inode, so a leftover object of another name (a block
// of a program killed long ago) can hold it; each further attempt asks for a fresh name.
template<class KeyFor>
std::unique_ptr<PlantedAtPublicName> plantAtPublicName(KeyFor keyFor, qint32 command,
                                                       const QString& path, bool holdLock)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        auto planted =
            std::make_unique<PlantedAtPublicName>(keyFor(attempt), command, path, holdLock);
        if (planted->isValid())
            return planted;
    }
    return {};
}

} // namespace RawBlock
