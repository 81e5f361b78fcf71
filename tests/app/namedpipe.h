#pragma once

#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A named pipe (FIFO) for tests of code that must never wait on one. Opening a pipe for
// reading waits until a writer comes, so code that opens it would hang its test for good.
// After a grace period a watcher thread sets any such reader free by opening and closing the
// write end (the reader then sees an empty file); released() tells that this had to happen, so
// the faulty path fails its test instead of hanging it. The pipe is removed on destruction.
// Code under test may replace the pipe with a file of its own: only the pipe itself counts as
// opened or is removed.
class NamedPipe final
{
public:
    explicit NamedPipe(const QString& path,
                       std::chrono::milliseconds grace = std::chrono::seconds(10))
        : m_path(path)
        , m_native(QFile::encodeName(path))
    {
        m_valid = ::mkfifo(m_native.constData(), 0600) == 0 &&
                  ::lstat(m_native.constData(), &m_pipe) == 0;
        if (m_valid)
            m_watcher = std::thread([this, grace] { watch(grace); });
    }

    ~NamedPipe()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_watcher.joinable())
            m_watcher.join();
        struct stat named = {};
        if (m_valid && ::lstat(m_native.constData(), &named) == 0 && isPipe(named))
            ::unlink(m_native.constData());
    }

    NamedPipe(const NamedPipe&) = delete;
    NamedPipe& operator=(const NamedPipe&) = delete;

    bool isValid() const { return m_valid; }
    const QString& path() const { return m_path; }
    // True once a reader had to be set free: something opened the pipe and waited on it.
    bool released() const { return m_released.load(); }

private:
    // The number of a removed pipe may be given to the file that replaces it.
    bool isPipe(const struct stat& info) const
    {
        return S_ISFIFO(info.st_mode) && info.st_dev == m_pipe.st_dev &&
               info.st_ino == m_pipe.st_ino;
    }

    void watch(std::chrono::milliseconds grace)
    {
        std::unique_lock lock(m_mutex);
        if (m_wake.wait_for(lock, grace, [this] { return m_stop; }))
            return;
        // A non-blocking open of the write end succeeds only while a reader has the pipe open.
        while (!m_stop) {
            const int fd =
                ::open(m_native.constData(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
            if (fd >= 0) {
                struct stat opened = {};
                if (::fstat(fd, &opened) == 0 && isPipe(opened))
                    m_released.store(true);
                ::close(fd);
            }
            m_wake.wait_for(lock, std::chrono::milliseconds(20), [this] { return m_stop; });
        }
    }

    QString m_path;
    QByteArray m_native;
    struct stat m_pipe = {};
    bool m_valid = false;
    std::atomic<bool> m_released{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_watcher;
};
