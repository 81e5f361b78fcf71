#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <limits>
#include <type_traits>

// A list of whole numbers typed as text, such as "3, 1, 2".
template <typename Int>
class KvIntListT
{
    static_assert(std::is_integral_v<Int>, "KvIntListT holds integers");

public:
    // The text split at every ","; each part that reads as a base-10 integer of Int's range
    // (blanks around it allowed) is appended in order, the others are dropped. Without
    // allowDuplicates a value already in the list is dropped as well.
    KvIntListT(const QString& text, bool allowDuplicates);

    const QList<Int>& items() const { return m_items; }
    bool allowDuplicates() const { return m_allowDuplicates; }

    // The items in decimal, joined with ", ".
    QString toString() const;

private:
    QList<Int> m_items;
    bool m_allowDuplicates;
};

using KvIntList = KvIntListT<qint64>;

// A list of numbers typed as text, such as "1.5,2".
class KvFloatList
{
public:
    // The text split at every ","; each part that reads as a number (blanks around it
    // allowed) is appended in order, the others are dropped. Without allowDuplicates a value
    // equal to one already in the list is dropped as well.
    KvFloatList(const QString& text, bool allowDuplicates);

    const QList<double>& items() const { return m_items; }
    bool allowDuplicates() const { return m_allowDuplicates; }

    // The items with six significant digits ("g" format), joined with "," (no space).
    QString toString() const;

private:
    QList<double> m_items;
    bool m_allowDuplicates;
};

template <typename Int>
KvIntListT<Int>::KvIntListT(const QString& text, bool allowDuplicates)
    : m_allowDuplicates(allowDuplicates)
{
    const QStringList parts = text.split(u',');
    for (const QString& part : parts) {
        bool ok = false;
        Int value = 0;
        if constexpr (std::is_signed_v<Int>) {
            const qlonglong read = part.toLongLong(&ok, 10);
            ok = ok && read >= qlonglong(std::numeric_limits<Int>::min()) &&
                 read <= qlonglong(std::numeric_limits<Int>::max());
            value = Int(read);
        } else {
            const qulonglong read = part.toULongLong(&ok, 10);
            ok = ok && read <= qulonglong(std::numeric_limits<Int>::max());
            value = Int(read);
        }
        if (!ok || (!m_allowDuplicates && m_items.contains(value)))
            continue;
        m_items.append(value);
    }
}

template <typename Int>
QString KvIntListT<Int>::toString() const
{
    QStringList parts;
    parts.reserve(m_items.size());
    for (Int item : m_items)
        parts.append(QString::number(item));
    return parts.join(QLatin1StringView(", "));
}
