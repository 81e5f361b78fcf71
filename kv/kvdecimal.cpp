#include "kvdecimal.h"

#include "kvstring.h"

#include <QRegularExpression>

#include <cmath>
#include <type_traits>

using namespace Qt::StringLiterals;

namespace {

// Decimal places shown for Units sub-units (2 for cents).
template <typename Count>
constexpr int decimalPlaces(Count units)
{
    int places = 0;
    for (; units > 1; units /= 10)
        ++places;
    return places;
}

} // namespace

template <typename Count, Count Units>
KvDecimalT<Count, Units>::KvDecimalT(const QString& text)
{
    if (const std::optional<KvDecimalT> value = fromText(text))
        m_count = value->m_count;
}

template <typename Count, Count Units>
std::optional<KvDecimalT<Count, Units>> KvDecimalT<Count, Units>::fromText(const QString& text)
{
    const double v = Kv::StringTools::evaluate(clean(text));
    // Half a sub-unit away from zero, then truncation: rounds halves away from zero. The
    // exact double steps (1.005 lands on 100 cents) are part of what stored amounts rely on.
    constexpr double half = 0.5 / double(Units);
    const double x = (v > 0 ? v + half : v - half) * double(Units);
    // Anything beyond the largest single amount the program takes in reads as no number, as
    // what would not fit the count does (NaN and the infinities fail the test too).
    constexpr double limit = double(MaxStorable) + 1.0;
    if (!(std::fabs(x) < limit))
        return std::nullopt;
    return fromCount(Count(x));
}

template <typename Count, Count Units>
KvDecimalT<Count, Units>::KvDecimalT(const QVariant& value)
{
    // A variant holding the value itself has no text form to go through: taken as it is,
    // exactly, whatever its size.
    if (value.metaType() == QMetaType::fromType<KvDecimalT>())
        m_count = value.value<KvDecimalT>().m_count;
    else
        *this = KvDecimalT(value.toString());
}

template <typename Count, Count Units>
QString KvDecimalT<Count, Units>::clean(const QString& text)
{
    static const QRegularExpression leadingEquals(u"^[=]"_s);
    static const QRegularExpression decorations(u"[,$]"_s);
    QString result = text;
    result.replace(leadingEquals, QString());
    result.replace(decorations, QString());
    return result;
}

template <typename Count, Count Units>
QString KvDecimalT<Count, Units>::toString(int flags) const
{
    if (m_count == 0 && (flags & 0x08))
        return QString();

    constexpr int places = decimalPlaces(Units);
    // The magnitude is taken unsigned: negating the smallest count would overflow.
    using Magnitude = std::make_unsigned_t<Count>;
    const Magnitude magnitude =
        m_count < 0 ? Magnitude(0) - Magnitude(m_count) : Magnitude(m_count);

    QString digits = u"%1"_s.arg(magnitude, places + 1, 10, QLatin1Char('0'));
    qsizetype integerLength = digits.size() - places;
    if (flags & 0x10)
        digits.truncate(integerLength);
    else if (places > 0)
        digits.insert(integerLength, u'.');

    if (flags & 0x01) {
        for (qsizetype at = integerLength - 3; at > 0; at -= 3)
            digits.insert(at, u',');
    }

    if (flags & 0x04)
        return digits;
    if (flags & 0x02)
        return m_count < 0 ? u"("_s + digits + u')' : u" "_s + digits + u' ';
    return m_count < 0 ? u"-"_s + digits : digits;
}

template class KvDecimalT<qint64, 100>;

QDataStream& operator<<(QDataStream& out, const KvDecimal& value)
{
    return out << qint64(value.count());
}

QDataStream& operator>>(QDataStream& in, KvDecimal& value)
{
    qint64 count = 0;
    in >> count;
    value = KvDecimal::fromCount(count);
    return in;
}

QDebug operator<<(QDebug debug, const KvDecimal& value)
{
    QDebugStateSaver saver(debug);
    debug.noquote() << value.toString(0);
    return debug;
}

// Registered by name as well, so that queued connections and QMetaType::fromName know it.
static void registerKvDecimal()
{
    qRegisterMetaType<KvDecimal>("KvDecimal");
}
Q_CONSTRUCTOR_FUNCTION(registerKvDecimal)
