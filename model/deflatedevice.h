#pragma once

#include <QByteArray>
#include <QIODevice>

#include <memory>

// Compresses what is written to it into a block in qCompress form (the uncompressed length as a
// big-endian uint32, then a zlib stream at zlib's default level): byte for byte what qCompress
// makes of the whole, without the whole uncompressed block ever sitting in memory. Once a
// megabyte has been written the compression runs on a thread of its own while the writer goes
// on, so building the data and compressing it overlap; the thread touches nothing but the
// device's own buffers and is joined by finish() or on destruction.
//
// Sequential and write-only; used from one thread.
class DeflateDevice final : public QIODevice
{
    Q_OBJECT

public:
    explicit DeflateDevice(QObject* parent = nullptr);
    ~DeflateDevice() override;

    // Opens for writing; false for any mode that reads.
    bool open(OpenMode mode) override;
    bool isSequential() const override { return true; }

    // Ends the stream and returns the block. Empty when it cannot be made: more than the
    // length field can hold (4 GiB), or zlib failed. The device takes no more data afterwards.
    QByteArray finish();

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    struct Worker;

    // Hands the chunk written so far to the compressor; last ends the stream.
    void handOver(bool last);

    QByteArray m_chunk;
    qint64 m_total = 0;
    bool m_finished = false;
    std::unique_ptr<Worker> m_worker;
};
