#include "inflatedevice.h"

#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace {

// Deflate cannot expand data by more than about 1032 to 1; a declared length beyond that is a
// lie, and refusing it up front keeps every count checked against it meaningful.
constexpr qint64 MaxExpansion = 1032;
constexpr qint64 LengthBytes = 4;

} // namespace

struct InflateDevice::Stream
{
    z_stream z{};
    bool ready = false;

    ~Stream()
    {
        if (ready)
            inflateEnd(&z);
    }
};

InflateDevice::InflateDevice(const QByteArray& compressed, QObject* parent)
    : QIODevice(parent)
    , m_compressed(compressed)
{
}

InflateDevice::~InflateDevice() = default;

bool InflateDevice::open(OpenMode mode)
{
    if ((mode & WriteOnly) || !(mode & ReadOnly) || m_compressed.size() < LengthBytes)
        return false;
    const auto* bytes = reinterpret_cast<const uchar*>(m_compressed.constData());
    const qint64 payload = m_compressed.size() - LengthBytes;
    m_declared = qFromBigEndian<quint32>(bytes);
    if (m_declared > (payload + 1) * MaxExpansion)
        return false;
    m_stream = std::make_unique<Stream>();
    m_stream->z.next_in = const_cast<Bytef*>(bytes + LengthBytes);
    // A block larger than zlib's counters can take is fed in turns by inflateInto.
    m_stream->z.avail_in = 0;
    if (inflateInit(&m_stream->z) != Z_OK)
        return false;
    m_stream->ready = true;
    m_produced = 0;
    m_ended = false;
    m_damaged = false;
    return QIODevice::open(mode);
}

void InflateDevice::close()
{
    QIODevice::close();
    m_stream.reset();
}

qint64 InflateDevice::bytesAvailable() const
{
    return QIODevice::bytesAvailable() + (m_declared - m_produced);
}

qint64 InflateDevice::inflateInto(char* out, qint64 size)
{
    z_stream& z = m_stream->z;
    const auto* end = reinterpret_cast<const Bytef*>(m_compressed.constData()) + m_compressed.size();
    z.next_out = reinterpret_cast<Bytef*>(out);
    qint64 made = 0;
    while (made < size && !m_ended) {
        if (z.avail_in == 0)
            z.avail_in = uInt(std::min<qint64>(end - z.next_in, std::numeric_limits<uInt>::max()));
        const uInt room = uInt(std::min<qint64>(size - made, std::numeric_limits<uInt>::max()));
        z.avail_out = room;
        const int result = inflate(&z, Z_NO_FLUSH);
        made += room - z.avail_out;
        if (result == Z_STREAM_END) {
            m_ended = true;
        } else if (result != Z_OK) {
            // Z_BUF_ERROR here means the input ran out before the stream ended: a cut block.
            m_damaged = true;
            return -1;
        }
    }
    return made;
}

qint64 InflateDevice::readData(char* data, qint64 maxSize)
{
    if (m_damaged || !m_stream)
        return -1;
    const qint64 want = std::min(maxSize, m_declared - m_produced);
    if (want <= 0)
        return 0;
    const qint64 made = inflateInto(data, want);
    if (made < 0)
        return -1;
    m_produced += made;
    // The stream ended before the declared length: the block is short.
    if (m_ended && m_produced < m_declared) {
        m_damaged = true;
        return -1;
    }
    return made;
}

qint64 InflateDevice::writeData(const char*, qint64)
{
    return -1;
}

bool InflateDevice::finish()
{
    if (m_damaged || !m_stream || QIODevice::bytesAvailable() > 0 || m_produced != m_declared)
        return false;
    if (m_ended)
        return true;
    // Every declared byte was read; the stream must end here, with nothing more to give.
    char extra = 0;
    const qint64 made = inflateInto(&extra, 1);
    if (made != 0 || !m_ended) {
        m_damaged = true;
        return false;
    }
    return true;
}
