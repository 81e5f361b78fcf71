#include "xdata.h"

#include <QtEndian>

#include <algorithm>

QString XData::readText(const char16_t* field, int size)
{
    int length = 0;
    while (length < size && field[length] != 0)
        ++length;
    return QString(reinterpret_cast<const QChar*>(field), length);
}

void XData::writeText(char16_t* field, int size, const QString& text)
{
    std::fill(field, field + size, char16_t(0));
    qsizetype length = std::min<qsizetype>(text.size(), size - 1);
    // A cut between the two halves of a surrogate pair would leave half a character behind.
    if (length > 0 && length < text.size() && text.at(length - 1).isHighSurrogate() &&
        text.at(length).isLowSurrogate())
        --length;
    const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
    std::copy(units, units + length, field);
}

void XData::zero()
{
    const qint32 keep = xid;
    *this = XData();
    xid = keep;
}

namespace {

void writeUnits(QDataStream& out, const char16_t* field, int size)
{
    for (int i = 0; i < size; ++i)
        out << quint16(field[i]);
}

void readUnits(QDataStream& in, char16_t* field, int count)
{
    for (int i = 0; i < count; ++i) {
        quint16 unit = 0;
        in >> unit;
        field[i] = char16_t(unit);
    }
}

// The file knows only uncleared and cleared: a pending mark is saved as cleared.
qint32 storedStatus(qint32 status)
{
    return status == 1 ? 1 : 3;
}

// The file keeps the kind in 32 bits. A value the record's 8 bits cannot hold stays a kind
// that does not exist, so the store still finds the record damaged instead of taking its low
// bits for a real kind.
XDataType narrowKind(qint32 value)
{
    return value >= 0 && value <= 0xFF ? XDataType(value) : XDataType(0xFF);
}

} // namespace

qint8 XData::narrowStatus(qint32 status)
{
    return status >= -128 && status <= 127 ? qint8(status) : qint8(3);
}

void XData::save(QDataStream& out) const
{
    out << qint32(kind) << account << envelope << parentXid << partnerXid << date << postDate
        << storedStatus(accountStatus) << storedStatus(envelopeStatus) << amount.count();
    writeUnits(out, code, CodeSize);
    writeUnits(out, memo, TextSize);
    writeUnits(out, payee, TextSize);
    writeUnits(out, importSignature, TextSize);
}

qint64 XData::fileSize(qint32 partVersion)
{
    const qint64 signatureUnits = partVersion < 6 ? 40 : TextSize;
    qint64 bytes = 9 * 4 + 8 + 2 * (CodeSize + 2 * TextSize + signatureUnits);
    if (partVersion == 2 || partVersion == 3)
        bytes += 4;
    return bytes;
}

namespace {

// Field by field, for streams whose forms differ from those the fast path decodes.
void loadFields(XData& r, QDataStream& in, qint32 partVersion)
{
    qint32 kindValue = 0;
    qint64 cents = 0;
    // The record keeps dates, kind and statuses narrower than the file does.
    QDate date;
    QDate postDate;
    qint32 accountStatus = 0;
    qint32 envelopeStatus = 0;
    in >> kindValue >> r.account >> r.envelope >> r.parentXid >> r.partnerXid >> date >> postDate >>
        accountStatus >> envelopeStatus >> cents;
    r.kind = narrowKind(kindValue);
    r.date = date;
    r.postDate = postDate;
    r.accountStatus = XData::narrowStatus(accountStatus);
    r.envelopeStatus = XData::narrowStatus(envelopeStatus);
    r.amount = KvDecimal::fromCount(cents);
    readUnits(in, r.code, XData::CodeSize);
    readUnits(in, r.memo, XData::TextSize);
    readUnits(in, r.payee, XData::TextSize);
    // Older files kept shorter import signatures; the rest of the field stays zero.
    readUnits(in, r.importSignature, partVersion < 6 ? 40 : XData::TextSize);
    if (partVersion == 2 || partVersion == 3) {
        qint32 dropped = 0;
        in >> dropped;
    }
}

void decodeUnits(const uchar*& p, char16_t* field, int count)
{
    for (int i = 0; i < count; ++i, p += 2)
        field[i] = char16_t(qFromBigEndian<quint16>(p));
}

} // namespace

void XData::load(QDataStream& in, qint32 partVersion)
{
    // Up to stream version 12 every field has a fixed big-endian size (a date is its Julian day
    // in 4 bytes, 0 for none), so a record is read in one piece and decoded here: reading it
    // field by field costs more than the decompression of a large file.
    if (in.version() > QDataStream::Qt_4_9 || in.byteOrder() != QDataStream::BigEndian) {
        zero();
        loadFields(*this, in, partVersion);
        return;
    }
    uchar raw[512];
    const int size = int(fileSize(partVersion));
    if (in.readRawData(reinterpret_cast<char*>(raw), size) != size) {
        // The stream has run dry: a cut record is no record.
        in.setStatus(QDataStream::ReadPastEnd);
        zero();
        return;
    }
    const uchar* p = raw;
    const auto int32 = [&p] {
        const qint32 value = qFromBigEndian<qint32>(p);
        p += 4;
        return value;
    };
    const auto julian = [&p] {
        const quint32 day = qFromBigEndian<quint32>(p);
        p += 4;
        return XDate::fromJulianDay(day);
    };
    // Every field is written below, so the record is not zeroed first: a large file's records
    // are touched once, not twice.
    deleting = false;
    importing = false;
    kind = narrowKind(int32());
    account = int32();
    envelope = int32();
    parentXid = int32();
    partnerXid = int32();
    date = julian();
    postDate = julian();
    accountStatus = narrowStatus(int32());
    envelopeStatus = narrowStatus(int32());
    amount = KvDecimal::fromCount(qFromBigEndian<qint64>(p));
    p += 8;
    decodeUnits(p, code, CodeSize);
    decodeUnits(p, memo, TextSize);
    decodeUnits(p, payee, TextSize);
    const int signatureUnits = partVersion < 6 ? 40 : TextSize;
    decodeUnits(p, importSignature, signatureUnits);
    std::fill(importSignature + signatureUnits, importSignature + TextSize, char16_t(0));
}
