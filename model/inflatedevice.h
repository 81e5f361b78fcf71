#pragma once

#include <QByteArray>
#include <QIODevice>

#include <memory>

// Reads a block in qCompress form (the uncompressed length as a big-endian uint32, then a
// zlib stream) as its uncompressed bytes, inflating as the reader goes, so the whole
// uncompressed block never has to sit in memory beside what is built from it. A large block is
// inflated a little ahead of the reader on a thread of its own, so decompressing and reading
// overlap; the thread touches nothing but the device's own buffers and is joined on close. A
// reader may stop anywhere (a loader giving up on a damaged record): closing or destroying the
// device stops the thread at its next chunk, whether it waits for room or is inflating.
//
// The block must hold exactly what it declares: the declared length is checked against the
// most zlib can expand the data before anything is read, and a stream that is undecodable,
// ends early or runs on past the declared length is a read error (read() returns -1 and
// isDamaged() becomes true). bytesAvailable() counts the declared bytes not yet read, so a
// reader can hold a count from the data against what is left.
//
// Sequential and read-only; used from one thread. The compressed bytes are shared with the
// caller's array, which must not change while the device is open.
class InflateDevice final : public QIODevice
{
    Q_OBJECT

public:
    explicit InflateDevice(const QByteArray& compressed, QObject* parent = nullptr);
    ~InflateDevice() override;

    // Opens for reading; false (and nothing to read) when the mode asks for writing, the block
    // is shorter than its length field, or the declared length is more than the data can hold.
    bool open(OpenMode mode) override;
    void close() override;
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

    // The uncompressed length the block declares.
    qint64 declaredSize() const { return m_declared; }
    // Whether the stream was found undecodable, short or long.
    bool isDamaged() const { return m_damaged; }
    // After the reader is done: true when it has read every declared byte and the zlib stream
    // ends exactly there. Anything else (bytes left unread, data running on) is damage.
    bool finish();

    // Blocks declaring at least this many bytes are inflated on a thread of their own.
    static constexpr qint64 ThreadedSize = qint64(8) << 20;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    struct Stream;
    struct Pipe;

    qint64 readInline(char* data, qint64 maxSize);
    qint64 readPiped(char* data, qint64 maxSize);
    void stopPipe();

    const QByteArray m_compressed;
    qint64 m_declared = 0;
    qint64 m_delivered = 0; // bytes handed to the reader
    bool m_damaged = false;
    std::unique_ptr<Stream> m_stream; // inline inflating; moved to the thread when piped
    std::unique_ptr<Pipe> m_pipe;
};
