#include "ipcblock.h"

#include "kvlogger.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <array>
#include <cstring>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype commandBytes = sizeof(qint32);
constexpr qsizetype pathBytes = IpcBlock::pathUnits * qsizetype(sizeof(char16_t));
static_assert(commandBytes + pathBytes == IpcBlock::blockSize);

void logError(std::function<QString()> text)
{
    if (Kv::Logger* logger = Kv::Logger::getSLogger())
        logger->log(IpcBlock::logCategory, Kv::Logger::Level::Error, std::move(text));
}

QString userId()
{
#ifdef Q_OS_UNIX
    return QString::number(::getuid());
#else
    return qEnvironmentVariable("USERNAME");
#endif
}

// A folder under the shared temporary folder is only ours when we made it or own it and
// nobody else may write into it; anything else could let another user plant or hold our lock.
bool isPrivateFolder(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isDir() || info.isSymLink())
        return false;
#ifdef Q_OS_UNIX
    if (info.ownerId() != ::getuid())
        return false;
#endif
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    return (info.permissions() & others) == 0;
}

QString lockFolder()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return runtime;

    const QString folder = QDir::tempPath() + "/brelvo-"_L1 + userId();
    QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return isPrivateFolder(folder) ? folder : QString();
}

bool isUsable(const QSharedMemory& block)
{
    return block.isAttached() && block.size() >= IpcBlock::blockSize;
}

void clearBlock(QSharedMemory& block)
{
    if (!block.lock())
        return;
    std::memset(block.data(), 0, IpcBlock::blockSize);
    block.unlock();
}

} // namespace

IpcBlock::IpcBlock() = default;

IpcBlock::~IpcBlock()
{
    // Detach before giving up the lock, so a starting process that gets the lock finds the
    // block either gone or no longer ours.
    if (m_block.isAttached())
        m_block.detach();
    m_lock.reset();
}

QString IpcBlock::key()
{
    const QString custom = qEnvironmentVariable("BRELVO_IPC_KEY");
    if (!custom.isEmpty())
        return custom;
    return "BRELVO_IPC_BLOCK-"_L1 + userId();
}

QString IpcBlock::lockFilePath()
{
    const QString folder = lockFolder();
    if (folder.isEmpty())
        return {};
    return folder + u'/' + key() + ".lock"_L1;
}

bool IpcBlock::claimFirstInstance()
{
    m_block.setKey(key());

    const QString lockPath = lockFilePath();
    if (!lockPath.isEmpty()) {
        auto lock = std::make_unique<QLockFile>(lockPath);
        // A live first instance may run for weeks: only a holder that no longer runs makes
        // the lock stale, never the lock's age.
        lock->setStaleLockTime(0);
        if (lock->tryLock(0)) {
            m_lock = std::move(lock);
            openBlock();
            return true;
        }
        if (lock->error() == QLockFile::LockFailedError)
            return false;
        logError([lockPath] {
            return u"Cannot use the lock file %1; the shared block alone decides"_s.arg(lockPath);
        });
    }

    if (m_block.attach()) {
        m_block.detach();
        return false;
    }
    if (!m_block.create(blockSize))
        return false;
    clearBlock(m_block);
    return true;
}

void IpcBlock::openBlock()
{
    // A block that outlived a crashed first instance is taken over; one too small to hold the
    // layout is dropped (detaching the last handle removes it) and made again.
    if (m_block.attach() && !isUsable(m_block))
        m_block.detach();
    if (!m_block.isAttached() && !m_block.create(blockSize)) {
        // Another process created it between our two steps.
        if (m_block.error() == QSharedMemory::AlreadyExists && m_block.attach() &&
            !isUsable(m_block))
            m_block.detach();
    }
    if (!isUsable(m_block)) {
        const QString reason = m_block.errorString();
        logError([reason] {
            return u"The single-instance block is not available: %1; files cannot be handed "
                   u"over"_s.arg(reason);
        });
        return;
    }
    // Whatever a crashed instance left pending is not for us.
    clearBlock(m_block);
}

IpcBlock::PostResult IpcBlock::post(Command command, const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (absolute.size() > maxPathUnits)
        return PostResult::PathTooLong;

    QSharedMemory block(key());
    if (!block.attach() || !isUsable(block) || !block.lock())
        return PostResult::NoBlock;

    auto* data = static_cast<char*>(block.data());
    const qint32 value = command;
    std::memcpy(data, &value, commandBytes);
    std::memset(data + commandBytes, 0, pathBytes);
    std::memcpy(data + commandBytes, absolute.utf16(), absolute.size() * sizeof(char16_t));
    block.unlock();
    return PostResult::Posted;
}

IpcBlock::Pending IpcBlock::take()
{
    QSharedMemory block(key());
    if (!block.attach() || !isUsable(block) || !block.lock())
        return {};

    auto* data = static_cast<char*>(block.data());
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
    block.unlock();
    return pending;
}
