#pragma once

#include <QDataStream>
#include <QDebug>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>

// Exact fixed-point number: a signed count of sub-units (Units per whole unit).
// The program uses only KvDecimal, money in cents over a signed 64-bit count.
template <typename Count, Count Units>
class KvDecimalT
{
public:
    constexpr KvDecimalT() = default;

    // Money typed by the user: one leading "=" and every "," and "$" are dropped, the rest
    // is evaluated as arithmetic and rounded to the nearest sub-unit, halves away from zero.
    // Text that is not arithmetic, or a value whose count does not fit, gives 0.
    explicit KvDecimalT(const QString& text);
    // The same reading, but nothing for text that is not arithmetic (an empty text included)
    // or whose value lies beyond MaxStorable, so a caller can refuse it rather than take 0.
    static std::optional<KvDecimalT> fromText(const QString& text);
    // The value a variant holds as this type, exactly; any other variant as its text above.
    explicit KvDecimalT(const QVariant& value);

    static constexpr KvDecimalT fromCount(Count count)
    {
        KvDecimalT d;
        d.m_count = count;
        return d;
    }
    constexpr Count count() const { return m_count; }

    // The largest magnitude the program takes in as one amount, wherever it enters (typed,
    // set on a record, created from a template, imported). Keeping every single amount this
    // small leaves the sums of a budget far inside the count's range and lets the amount
    // pass exactly through a double of count / Units.
    static constexpr Count MaxStorable = Count(999'999'999'999'999);
    constexpr bool isStorable() const { return m_count >= -MaxStorable && m_count <= MaxStorable; }
    // For item models and views: count / Units.
    double toDouble() const { return double(m_count) / double(Units); }

    // The text without "=", "," and "$" (only one leading "=" is removed).
    static QString clean(const QString& text);

    // Flags: 0x01 thousands commas; 0x02 negatives as "(x)", others as " x ";
    // 0x04 no sign; 0x08 zero as a null text; 0x10 whole units only.
    QString toString(int flags) const;

    constexpr KvDecimalT operator-() const { return fromCount(-m_count); }
    constexpr KvDecimalT operator+(KvDecimalT o) const { return fromCount(m_count + o.m_count); }
    constexpr KvDecimalT operator-(KvDecimalT o) const { return fromCount(m_count - o.m_count); }
    constexpr KvDecimalT& operator+=(KvDecimalT o)
    {
        m_count += o.m_count;
        return *this;
    }
    constexpr KvDecimalT& operator-=(KvDecimalT o)
    {
        m_count -= o.m_count;
        return *this;
    }
    constexpr bool operator==(const KvDecimalT&) const = default;
    constexpr auto operator<=>(const KvDecimalT&) const = default;

private:
    Count m_count = 0;
};

using KvDecimal = KvDecimalT<qint64, 100>;

extern template class KvDecimalT<qint64, 100>;

QDataStream& operator<<(QDataStream& out, const KvDecimal& value);
QDataStream& operator>>(QDataStream& in, KvDecimal& value);
QDebug operator<<(QDebug debug, const KvDecimal& value);

Q_DECLARE_METATYPE(KvDecimal)
