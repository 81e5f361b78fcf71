#include "inflatedevice.h"

#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Deflate cannot expand data by more than about 1032 to 1; a declared length beyond that is a
// lie, and refusing it up front keeps every count checked against it meaningful.
constexpr qint64 MaxExpansion = 1032;
constexpr qint64 LengthBytes = 4;
// What the thread inflates ahead of the reader: a few chunks, so it runs ahead without
// holding much of the block.
constexpr qsizetype ChunkSize = qsizetype(1) << 20;
constexpr std::size_t ChunksAhead = 4;

} // namespace

// The zlib stream with what it has made so far.
struct InflateDevice::Stream
{
    z_stream z{};
    bool ready = false;
    const Bytef* end = nullptr;
    qint64 produced = 0;
    bool ended = false;
    bool damaged = false;

    ~Stream()
    {
        if (ready)
            inflateEnd(&z);
    }

    // Inflates into out up to size bytes; the bytes made, or -1 on damage.
    qint64 inflateInto(char* out, qint64 size)
    {
        z.next_out = reinterpret_cast<Bytef*>(out);
        qint64 made = 0;
        while (made < size && !ended) {
            if (z.avail_in == 0)
                z.avail_in =
                    uInt(std::min<qint64>(end - z.next_in, std::numeric_limits<uInt>::max()));
            const uInt room = uInt(std::min<qint64>(size - made, std::numeric_limits<uInt>::max()));
            z.avail_out = room;
            const int result = inflate(&z, Z_NO_FLUSH);
            made += room - z.avail_out;
            if (result == Z_STREAM_END) {
                ended = true;
            } else if (result != Z_OK) {
                // Z_BUF_ERROR here means the input ran out before the stream ended: a cut block.
                damaged = true;
                return -1;
            }
        }
        produced += made;
        return made;
    }

    // Once the declared length is made: whether the stream ends exactly there.
    bool endsHere()
    {
        if (ended)
            return true;
        char extra = 0;
        return inflateInto(&extra, 1) == 0 && ended;
    }
};

// The thread that inflates ahead, and the chunks it hands over.
struct InflateDevice::Pipe
{
    std::thread worker;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<QByteArray> ready; // inflated, waiting for the reader
    qsizetype offset = 0;         // the reader's position in ready.front()
    bool done = false;            // the worker has stopped
    bool clean = false;           // it made exactly the declared length, and the stream ended
    bool stop = false;            // the device is closing

    void run(std::unique_ptr<Stream> stream, qint64 declared)
    {
        // The outcome is settled with the lock free, and only then recorded under it: every way
        // out of the loop, the device closing included, ends here, so none can take the lock
        // twice or leave the reader waiting for a thread that is gone.
        const bool cleanEnd = inflateAhead(*stream, declared);
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        clean = cleanEnd;
        changed.notify_all();
    }

    // Inflates chunk by chunk while there is room, until the declared length is made, the
    // stream proves damaged or the device closes; true when it made exactly the declared length
    // and the stream ends there. The lock is held only to wait for room and to hand a chunk
    // over, never while inflating, and the device closing is seen between any two chunks.
    bool inflateAhead(Stream& stream, qint64 declared)
    {
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [this] { return stop || ready.size() < ChunksAhead; });
                if (stop)
                    return false;
            }
            const qint64 left = declared - stream.produced;
            if (left == 0)
                return stream.endsHere();
            QByteArray chunk(qsizetype(std::min<qint64>(left, ChunkSize)), Qt::Uninitialized);
            const qint64 made = stream.inflateInto(chunk.data(), chunk.size());
            // A stream ending before the declared length is a short block.
            if (made < 0 || (stream.ended && stream.produced < declared))
                return false;
            chunk.truncate(qsizetype(made));
            std::lock_guard<std::mutex> lock(mutex);
            ready.push_back(std::move(chunk));
            changed.notify_all();
        }
    }
};

InflateDevice::InflateDevice(const QByteArray& compressed, QObject* parent)
    : QIODevice(parent)
    , m_compressed(compressed)
{
}

InflateDevice::~InflateDevice()
{
    stopPipe();
}

bool InflateDevice::open(OpenMode mode)
{
    if ((mode & WriteOnly) || !(mode & ReadOnly) || m_compressed.size() < LengthBytes)
        return false;
    const auto* bytes = reinterpret_cast<const uchar*>(m_compressed.constData());
    const qint64 payload = m_compressed.size() - LengthBytes;
    m_declared = qFromBigEndian<quint32>(bytes);
    if (m_declared > (payload + 1) * MaxExpansion)
        return false;
    auto stream = std::make_unique<Stream>();
    stream->z.next_in = const_cast<Bytef*>(bytes + LengthBytes);
    stream->z.avail_in = 0; // fed in turns: a block may be larger than zlib's counters
    stream->end = bytes + m_compressed.size();
    if (inflateInit(&stream->z) != Z_OK)
        return false;
    stream->ready = true;
    m_delivered = 0;
    m_damaged = false;
    if (m_declared >= ThreadedSize) {
        m_pipe = std::make_unique<Pipe>();
        m_pipe->worker = std::thread(&Pipe::run, m_pipe.get(), std::move(stream), m_declared);
    } else {
        m_stream = std::move(stream);
    }
    return QIODevice::open(mode);
}

void InflateDevice::stopPipe()
{
    if (!m_pipe)
        return;
    {
        std::lock_guard<std::mutex> lock(m_pipe->mutex);
        m_pipe->stop = true;
        m_pipe->changed.notify_all();
    }
    m_pipe->worker.join();
    m_pipe.reset();
}

void InflateDevice::close()
{
    QIODevice::close();
    stopPipe();
    m_stream.reset();
}

qint64 InflateDevice::bytesAvailable() const
{
    return QIODevice::bytesAvailable() + (m_declared - m_delivered);
}

qint64 InflateDevice::readData(char* data, qint64 maxSize)
{
    if (m_damaged)
        return -1;
    const qint64 made = m_pipe ? readPiped(data, maxSize) : readInline(data, maxSize);
    if (made < 0)
        m_damaged = true;
    else
        m_delivered += made;
    return made;
}

qint64 InflateDevice::readInline(char* data, qint64 maxSize)
{
    if (!m_stream)
        return -1;
    const qint64 want = std::min(maxSize, m_declared - m_stream->produced);
    if (want <= 0)
        return 0;
    const qint64 made = m_stream->inflateInto(data, want);
    // A stream ending before the declared length is a short block.
    if (made < 0 || (m_stream->ended && m_stream->produced < m_declared))
        return -1;
    return made;
}

qint64 InflateDevice::readPiped(char* data, qint64 maxSize)
{
    Pipe& pipe = *m_pipe;
    std::unique_lock<std::mutex> lock(pipe.mutex);
    pipe.changed.wait(lock, [&pipe] { return !pipe.ready.empty() || pipe.done; });
    if (pipe.ready.empty())
        return pipe.clean ? 0 : -1;
    QByteArray& chunk = pipe.ready.front();
    const qint64 n = std::min<qint64>(maxSize, chunk.size() - pipe.offset);
    std::memcpy(data, chunk.constData() + pipe.offset, std::size_t(n));
    pipe.offset += qsizetype(n);
    if (pipe.offset == chunk.size()) {
        pipe.ready.pop_front();
        pipe.offset = 0;
        pipe.changed.notify_all();
    }
    return n;
}

qint64 InflateDevice::writeData(const char*, qint64)
{
    return -1;
}

bool InflateDevice::finish()
{
    if (m_damaged || QIODevice::bytesAvailable() > 0 || m_delivered != m_declared)
        return false;
    bool clean = false;
    if (m_pipe) {
        std::unique_lock<std::mutex> lock(m_pipe->mutex);
        m_pipe->changed.wait(lock, [this] { return m_pipe->done; });
        clean = m_pipe->clean && m_pipe->ready.empty();
    } else {
        clean = m_stream && m_stream->endsHere();
    }
    if (!clean)
        m_damaged = true;
    return clean;
}
