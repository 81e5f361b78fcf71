#pragma once

// What the register comparators and the keyed sorting of indexes share: the comparison of
// record texts, the date and amount keys, and the records a record links to. Private to the
// sorting code.

#include "xdata.h"
#include "xindex.h"
#include "xmanager.h"

#include <QChar>
#include <QDate>

namespace XSort::detail {

template <typename T>
inline int compare3(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Texts compare unit by unit in upper case as unsigned 16-bit numbers.
inline char16_t upper(char16_t unit)
{
    if (unit < 0x80)
        return (unit >= u'a' && unit <= u'z') ? char16_t(unit - 0x20) : unit;
    return QChar(unit).toUpper().unicode();
}

inline int compareText(const char16_t* a, const char16_t* b, int from, int size)
{
    for (int i = from; i < size; ++i) {
        if (a[i] == b[i])
            continue;
        const char16_t ua = upper(a[i]);
        const char16_t ub = upper(b[i]);
        if (ua != ub)
            return ua < ub ? -1 : 1;
    }
    return 0;
}

// Julian days of every valid QDate lie well within +-2^40, so a biased day number stays below
// the key of the invalid date, which sorts after every valid one.
constexpr qint64 DayBias = qint64(1) << 40;
constexpr quint64 InvalidDay = quint64(1) << 41;

inline quint64 dayKey(const QDate& date)
{
    return date.isValid() ? quint64(date.toJulianDay() + DayBias) : InvalidDay;
}

// Deposits, then amounts of 0, then payments: a zero amount has a place of its own, else
// +5.00, 0.00 and -5.00 on one day would each go before the next in a circle.
inline quint64 signRank(const KvDecimal& amount)
{
    const qint64 cents = amount.count();
    return cents > 0 ? 0 : (cents == 0 ? 1 : 2);
}

// Day and sign in one word: 42 bits of day, 2 of sign; the bits above stay free for the keys
// that lead with a small rank.
inline quint64 daySignKey(const XData& r)
{
    return (dayKey(r.date) << 2) | signRank(r.amount);
}

inline quint64 amountKey(qint64 cents)
{
    return quint64(cents) ^ (quint64(1) << 63);
}

// The first four upper-cased code units, in their order of significance.
inline quint64 codePrefix(const XData& r)
{
    return (quint64(upper(r.code[0])) << 48) | (quint64(upper(r.code[1])) << 32) |
           (quint64(upper(r.code[2])) << 16) | quint64(upper(r.code[3]));
}

inline bool codeHasTail(const XData& r)
{
    for (int i = 4; i < XData::CodeSize; ++i) {
        if (r.code[i] != 0)
            return true;
    }
    return false;
}

// The record at xid, or none when xid names no record (a damaged link).
inline const XData* related(const XManager& store, qint32 xid)
{
    return xid >= 0 && xid < store.getCount() ? &store.getXData(xid) : nullptr;
}

inline bool isLine(XDataType kind)
{
    return kind == XDataType::ActMultKid || kind == XDataType::ActMultKidXfer ||
           kind == XDataType::EnvMultKidXfer;
}

inline bool isTransferKind(XDataType kind)
{
    return kind == XDataType::Xfer || kind == XDataType::ActMultKidXfer ||
           kind == XDataType::EnvMultKidXfer;
}

// The account a record shows in the account column: a split line shows its split's.
inline qint32 shownAccount(const XManager& store, const XData& r)
{
    if (!isLine(r.kind))
        return r.account;
    const XData* parent = related(store, r.parentXid);
    return parent ? parent->account : -1;
}

// A transfer kind's other end: a transfer side's partner, a transfer line's split.
inline const XData* counterpart(const XManager& store, const XData& r)
{
    return related(store, r.kind == XDataType::Xfer ? r.partnerXid : r.parentXid);
}

inline qint64 contribution(const XData& r, XSumMode mode)
{
    switch (mode) {
    case XSumMode::All:
        return r.amount.count();
    case XSumMode::AccountCleared:
        return r.accountStatus != 1 ? r.amount.count() : 0;
    case XSumMode::EnvelopeCleared:
        return r.envelopeStatus != 1 ? r.amount.count() : 0;
    default:
        return 0;
    }
}

inline bool sums(XSumMode mode)
{
    return mode == XSumMode::All || mode == XSumMode::AccountCleared ||
           mode == XSumMode::EnvelopeCleared;
}

} // namespace XSort::detail
