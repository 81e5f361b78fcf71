#include "xdata.h"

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

} // namespace

void XData::save(QDataStream& out) const
{
    out << qint32(kind) << account << envelope << parentXid << partnerXid << date << postDate
        << storedStatus(accountStatus) << storedStatus(envelopeStatus) << amount.count();
    writeUnits(out, code, CodeSize);
    writeUnits(out, memo, TextSize);
    writeUnits(out, payee, TextSize);
    writeUnits(out, importSignature, TextSize);
}

void XData::load(QDataStream& in, qint32 partVersion)
{
    zero();
    qint32 kindValue = 0;
    qint64 cents = 0;
    in >> kindValue >> account >> envelope >> parentXid >> partnerXid >> date >> postDate >>
        accountStatus >> envelopeStatus >> cents;
    kind = XDataType(kindValue);
    amount = KvDecimal::fromCount(cents);
    readUnits(in, code, CodeSize);
    readUnits(in, memo, TextSize);
    readUnits(in, payee, TextSize);
    // Older files kept shorter import signatures; the rest of the field stays zero.
    readUnits(in, importSignature, partVersion < 6 ? 40 : TextSize);
    if (partVersion == 2 || partVersion == 3) {
        qint32 dropped = 0;
        in >> dropped;
    }
}
