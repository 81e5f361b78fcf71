#pragma once

// Blocks in qCompress form of nothing but zeros, of any size up to the length field's limit,
// made without the zeros ever sitting in memory or being compressed whole, so a test can hand
// the reader a gibibyte for the price of a megabyte. One mebibyte of zeros is deflated once, on
// its own, and ended on a byte boundary; since that piece refers to nothing before it, copies of
// it laid end to end are a valid stream of as many mebibytes. A zlib header, an empty last
// block and the checksum go around them.

#include <QByteArray>
#include <QtEndian>

#include <zlib.h>

inline constexpr qsizetype ZeroPieceSize = qsizetype(1) << 20;

// The block of mebibytes MiB of zeros. A piece numbered damagedPiece (from 0) begins with a
// block header of the reserved type instead, which no inflater gets past: the stream then
// breaks after that many mebibytes. Empty if zlib fails.
inline QByteArray zeroBlock(int mebibytes, int damagedPiece = -1)
{
    const QByteArray zeros(ZeroPieceSize, '\0');
    QByteArray piece(ZeroPieceSize, Qt::Uninitialized); // far more than it deflates to
    z_stream z{};
    // A raw stream (no header or checksum of its own) with zlib's default window.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        return {};
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
    z.avail_in = uInt(zeros.size());
    z.next_out = reinterpret_cast<Bytef*>(piece.data());
    z.avail_out = uInt(piece.size());
    // A full flush writes everything out as non-final blocks and pads to a whole byte.
    const int result = deflate(&z, Z_FULL_FLUSH);
    const bool whole = result == Z_OK && z.avail_in == 0 && z.avail_out != 0;
    piece.truncate(piece.size() - qsizetype(z.avail_out));
    deflateEnd(&z);
    if (!whole)
        return {};

    const quint64 size = quint64(mebibytes) * quint64(ZeroPieceSize);
    QByteArray block(4, '\0');
    qToBigEndian<quint32>(quint32(size), block.data());
    block.reserve(4 + 2 + mebibytes * piece.size() + 2 + 4);
    block += QByteArray::fromHex("789c"); // deflate, 32 KiB window, default level
    for (int i = 0; i < mebibytes; ++i) {
        const qsizetype start = block.size();
        block += piece;
        if (i == damagedPiece)
            block[start] = '\xff'; // last block, of type 3: no such type
    }
    block += QByteArray::fromHex("0300"); // an empty last block of fixed codes
    // The Adler-32 of n zeros: the first sum stays 1, and the second adds it n times.
    const quint32 adler = quint32(size % 65521) << 16 | 1u;
    char checksum[4];
    qToBigEndian<quint32>(adler, checksum);
    block.append(checksum, 4);
    return block;
}
