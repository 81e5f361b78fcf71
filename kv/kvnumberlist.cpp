/*
 * Converts between comma-separated text and a list of doubles: "1.5,x,2,1.5" gives 1.5 and 2 when
 * duplicates are refused.
 */
#include "kvnumberlist.h"

KvFloatList::KvFloatList(const QString& text, bool allowDuplicates)
    : m_allowDuplicates(allowDuplicates)
{
    const QStringList parts = text.split(u',');
    for (const QString& part : parts) {
        bool ok = false;
        const double value = part.toDouble(&ok);
        if (!ok || (!m_allowDuplicates && m_items.contains(value)))
            continue;
        m_items.append(value);
    }
}

QString KvFloatList::toString() const
{
    QStringList parts;
    parts.reserve(m_items.size());
    // Digits beyond the sixth are lost: 1234567 becomes "1.23457e+06".
    for (double item : m_items)
        parts.append(QString::number(item, 'g', 6));
    return parts.join(u',');
}
