#include "deflatedevice.h"

#include <QtEndian>

#include <zlib.h>

#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>

namespace {

constexpr qsizetype ChunkSize = qsizetype(1) << 20;
// Chunks that may wait for the compressor before the writer waits in turn.
constexpr std::size_t ChunksQueued = 4;
constexpr qsizetype LengthBytes = 4;

} // namespace

// The zlib stream and, once started, the thread that feeds it. Deflating the same bytes with
// the same settings gives the same stream however the input is cut into pieces, so chunking
// does not change the result.
struct DeflateDevice::Worker
{
    z_stream z{};
    bool ready = false;
    bool failed = false;
    QByteArray out = QByteArray(LengthBytes, '\0'); // the length goes in front at the end

    std::thread thread;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<QByteArray> queue;
    bool last = false; // the queue ends with the stream's last chunk
    bool done = false; // the thread has stopped

    Worker() { ready = deflateInit(&z, Z_DEFAULT_COMPRESSION) == Z_OK; }

    ~Worker()
    {
        stop();
        if (ready)
            deflateEnd(&z);
    }

    void compress(const QByteArray& chunk, bool end)
    {
        if (failed || !ready)
            return;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.constData()));
        z.avail_in = uInt(chunk.size());
        const int flush = end ? Z_FINISH : Z_NO_FLUSH;
        for (;;) {
            const qsizetype used = out.size();
            const qsizetype room =
                std::max<qsizetype>(qsizetype(deflateBound(&z, z.avail_in)), 4096);
            out.resize(used + room);
            z.next_out = reinterpret_cast<Bytef*>(out.data() + used);
            z.avail_out = uInt(room);
            const int result = deflate(&z, flush);
            out.resize(used + room - qsizetype(z.avail_out));
            if (result == Z_STREAM_END)
                return;
            if (result != Z_OK && result != Z_BUF_ERROR) {
                failed = true;
                return;
            }
            if (z.avail_in == 0 && !end && z.avail_out != 0)
                return;
        }
    }

    void run()
    {
        for (;;) {
            QByteArray chunk;
            bool end = false;
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [this] { return !queue.empty(); });
                chunk = std::move(queue.front());
                queue.pop_front();
                end = last && queue.empty();
                changed.notify_all();
            }
            compress(chunk, end);
            if (end) {
                std::lock_guard<std::mutex> lock(mutex);
                done = true;
                changed.notify_all();
                return;
            }
        }
    }

    void push(QByteArray chunk, bool end)
    {
        if (!thread.joinable())
            thread = std::thread(&Worker::run, this);
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return queue.size() < ChunksQueued; });
        queue.push_back(std::move(chunk));
        last = end;
        changed.notify_all();
    }

    // Ends the thread: after the last chunk it stops by itself; otherwise it is given an empty
    // last chunk, whose stream nobody reads.
    void stop()
    {
        if (!thread.joinable())
            return;
        {
            std::unique_lock<std::mutex> lock(mutex);
            if (!last) {
                failed = true;
                queue.emplace_back();
                last = true;
                changed.notify_all();
            }
        }
        thread.join();
    }
};

DeflateDevice::DeflateDevice(QObject* parent)
    : QIODevice(parent)
{
}

DeflateDevice::~DeflateDevice() = default;

bool DeflateDevice::open(OpenMode mode)
{
    if ((mode & ReadOnly) || !(mode & WriteOnly))
        return false;
    m_worker = std::make_unique<Worker>();
    m_chunk.clear();
    m_chunk.reserve(ChunkSize);
    m_total = 0;
    m_finished = false;
    return QIODevice::open(mode);
}

qint64 DeflateDevice::readData(char*, qint64)
{
    return -1;
}

qint64 DeflateDevice::writeData(const char* data, qint64 size)
{
    if (m_finished || !m_worker)
        return -1;
    m_chunk.append(data, qsizetype(size));
    m_total += size;
    if (m_chunk.size() >= ChunkSize)
        handOver(false);
    return size;
}

void DeflateDevice::handOver(bool last)
{
    QByteArray chunk = std::move(m_chunk);
    m_chunk = QByteArray();
    if (!last)
        m_chunk.reserve(ChunkSize);
    if (last && !m_worker->thread.joinable()) {
        // Small enough never to have needed the thread.
        m_worker->compress(chunk, true);
        return;
    }
    m_worker->push(std::move(chunk), last);
}

QByteArray DeflateDevice::finish()
{
    if (m_finished || !m_worker)
        return {};
    m_finished = true;
    handOver(true);
    m_worker->stop();
    if (m_worker->failed || !m_worker->ready ||
        m_total > qint64(std::numeric_limits<quint32>::max()))
        return {};
    // qCompress leaves out the stream altogether for nothing to compress.
    if (m_total == 0)
        return QByteArray(LengthBytes, '\0');
    QByteArray block = std::move(m_worker->out);
    qToBigEndian<quint32>(quint32(m_total), block.data());
    return block;
}
