#include "xsort.h"

#include "xfilter.h"
#include "xmanager.h"

#include <QChar>

#include <algorithm>
#include <cstring>
#include <limits>

namespace XSort {

namespace {

constexpr quint32 MissingRank = 0xffffffffu;

template <typename T>
int compare3(T a, T b)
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

int compareText(const char16_t* a, const char16_t* b, int from, int size)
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

// --- Keyed sorting ---------------------------------------------------------------------
//
// Reading two records per comparison would cost a cache miss each time on a large store, so
// every record is read once to make a key of N words whose lexicographic order, then the xid,
// is the comparator's order. The only part that does not fit is the end of a code beyond its
// first four units: keys flag it, and only ties on the four units of two flagged codes go back
// to the records. Memo, payee and code as the first key are replaced by their rank among the
// distinct texts, found with a hash table.

constexpr quint32 CodeTail = quint32(1) << 31;
constexpr quint32 PosMask = CodeTail - 1;

template <int N>
struct Key
{
    quint64 w[N];
    qint32 xid;
    quint32 pos; // the entry's place in the extraction order, and CodeTail
};

// Distinct upper-cased texts of one field, ranked in text order.
class TextRanker final
{
public:
    explicit TextRanker(int size)
        : m_size(size)
    {
        m_table.assign(1024, 0);
    }

    // The distinct id of the text.
    quint32 add(const char16_t* text)
    {
        char16_t buffer[XData::TextSize];
        int length = 0;
        for (int i = 0; i < m_size; ++i) {
            buffer[i] = upper(text[i]);
            if (buffer[i] != 0)
                length = i + 1;
        }
        // Trailing zero units need not be kept: a text before a longer text that begins with
        // it is exactly what comparing the zero-padded fields gives.
        quint64 hash = 1469598103934665603ull;
        for (int i = 0; i < length; ++i)
            hash = (hash ^ buffer[i]) * 1099511628211ull;
        const std::size_t mask = m_table.size() - 1;
        for (std::size_t slot = std::size_t(hash) & mask;; slot = (slot + 1) & mask) {
            const quint32 stored = m_table[slot];
            if (stored == 0) {
                const quint32 id = quint32(m_offsets.size());
                m_offsets.push_back(quint32(m_units.size()));
                m_lengths.push_back(quint8(length));
                m_hashes.push_back(hash);
                m_units.insert(m_units.end(), buffer, buffer + length);
                m_table[slot] = id + 1;
                if (m_offsets.size() * 2 > m_table.size())
                    grow();
                return id;
            }
            const quint32 id = stored - 1;
            if (m_hashes[id] == hash && m_lengths[id] == length &&
                std::memcmp(m_units.data() + m_offsets[id], buffer,
                            std::size_t(length) * sizeof(char16_t)) == 0)
                return id;
        }
    }

    // The rank of each distinct id.
    std::vector<quint32> ranks() const
    {
        std::vector<quint32> ids(m_offsets.size());
        for (std::size_t i = 0; i < ids.size(); ++i)
            ids[i] = quint32(i);
        std::sort(ids.begin(), ids.end(), [this](quint32 a, quint32 b) {
            const char16_t* ua = m_units.data() + m_offsets[a];
            const char16_t* ub = m_units.data() + m_offsets[b];
            return std::lexicographical_compare(ua, ua + m_lengths[a], ub, ub + m_lengths[b]);
        });
        std::vector<quint32> rank(ids.size());
        for (std::size_t i = 0; i < ids.size(); ++i)
            rank[ids[i]] = quint32(i);
        return rank;
    }

private:
    void grow()
    {
        m_table.assign(m_table.size() * 2, 0);
        const std::size_t mask = m_table.size() - 1;
        for (std::size_t id = 0; id < m_hashes.size(); ++id) {
            std::size_t slot = std::size_t(m_hashes[id]) & mask;
            while (m_table[slot] != 0)
                slot = (slot + 1) & mask;
            m_table[slot] = quint32(id + 1);
        }
    }

    int m_size;
    std::vector<quint32> m_table; // distinct id + 1; 0 for an empty slot
    std::vector<char16_t> m_units;
    std::vector<quint32> m_offsets;
    std::vector<quint8> m_lengths;
    std::vector<quint64> m_hashes;
};

// The layouts: N words, and the word after which a code tail is compared (-1 for none).

struct DateLayout
{
    static constexpr int N = 3;
    static constexpr int Tail = 1;
    void make(const XData& r, quint64* w)
    {
        w[0] = daySignKey(r);
        w[1] = codePrefix(r);
        w[2] = amountKey(r.amount.count());
    }
    void finish(std::vector<Key<N>>&) {}
};

struct TypeLayout
{
    static constexpr int N = 3;
    static constexpr int Tail = 1;
    void make(const XData& r, quint64* w)
    {
        w[0] = (quint64(kindRank(r.kind)) << 48) | daySignKey(r);
        w[1] = codePrefix(r);
        w[2] = amountKey(r.amount.count());
    }
    void finish(std::vector<Key<N>>&) {}
};

struct AccountLayout
{
    static constexpr int N = 4;
    static constexpr int Tail = 2;
    const XManager& store;
    const Names& names;
    void make(const XData& r, quint64* w)
    {
        w[0] = names.accounts.key(shownAccount(store, r));
        w[1] = daySignKey(r);
        w[2] = codePrefix(r);
        w[3] = amountKey(r.amount.count());
    }
    void finish(std::vector<Key<N>>&) {}
};

struct EnvelopeLayout
{
    static constexpr int N = 4;
    static constexpr int Tail = 2;
    const Names& names;
    void make(const XData& r, quint64* w)
    {
        w[0] = names.envelopes.key(r.envelope);
        w[1] = (quint64(r.kind == XDataType::Xfer ? 0 : 1) << 48) | daySignKey(r);
        w[2] = codePrefix(r);
        w[3] = amountKey(r.amount.count());
    }
    void finish(std::vector<Key<N>>&) {}
};

struct StatusLayout
{
    static constexpr int N = 4;
    static constexpr int Tail = 2;
    bool account;
    void make(const XData& r, quint64* w)
    {
        // The higher status first.
        w[0] = quint64(qint64(std::numeric_limits<qint32>::max()) -
                       (account ? r.accountStatus : r.envelopeStatus));
        w[1] = daySignKey(r);
        w[2] = codePrefix(r);
        w[3] = amountKey(r.amount.count());
    }
    void finish(std::vector<Key<N>>&) {}
};

struct AmountLayout
{
    static constexpr int N = 3;
    static constexpr int Tail = 2;
    bool largerFirst;
    void make(const XData& r, quint64* w)
    {
        const quint64 key = amountKey(r.amount.count());
        w[0] = largerFirst ? ~key : key;
        w[1] = daySignKey(r);
        w[2] = codePrefix(r);
    }
    void finish(std::vector<Key<N>>&) {}
};

struct CodeLayout
{
    static constexpr int N = 3;
    static constexpr int Tail = -1;
    TextRanker ranker{XData::CodeSize};
    void make(const XData& r, quint64* w)
    {
        w[0] = ranker.add(r.code);
        w[1] = dayKey(r.date);
        w[2] = amountKey(r.amount.count());
    }
    void finish(std::vector<Key<N>>& keys)
    {
        const std::vector<quint32> rank = ranker.ranks();
        for (Key<N>& k : keys)
            k.w[0] = rank[std::size_t(k.w[0])];
    }
};

struct TextLayout
{
    static constexpr int N = 4;
    static constexpr int Tail = 2;
    bool payee;
    TextRanker ranker{XData::TextSize};
    void make(const XData& r, quint64* w)
    {
        w[0] = ranker.add(payee ? r.payee : r.memo);
        w[1] = daySignKey(r);
        w[2] = codePrefix(r);
        w[3] = amountKey(r.amount.count());
    }
    void finish(std::vector<Key<N>>& keys)
    {
        const std::vector<quint32> rank = ranker.ranks();
        for (Key<N>& k : keys)
            k.w[0] = rank[std::size_t(k.w[0])];
    }
};

struct DetailsLayout
{
    static constexpr int N = 5;
    static constexpr int Tail = 3;
    const XManager& store;
    const Names& names;
    void make(const XData& r, quint64* w)
    {
        const int rank = kindRank(r.kind);
        w[0] = quint64(rank);
        w[1] = 0;
        w[2] = daySignKey(r);
        w[3] = codePrefix(r);
        w[4] = amountKey(r.amount.count());
        const bool envelopeRegister = names.mode != 0;
        if (isTransferKind(r.kind)) {
            const XData* other = counterpart(store, r);
            w[1] = envelopeRegister ? names.envelopes.key(other ? other->envelope : -1)
                                    : names.accounts.key(other ? other->account : -1);
            return;
        }
        switch (r.kind) {
        case XDataType::Simple:
            w[1] =
                envelopeRegister ? names.accounts.key(r.account) : names.envelopes.key(r.envelope);
            return;
        case XDataType::ActMultMom:
            if (!envelopeRegister)
                return; // by date
            break;
        case XDataType::ActMultKid:
            if (envelopeRegister) {
                w[1] = names.envelopes.key(r.envelope);
                return;
            }
            break;
        case XDataType::EnvMultMom:
            if (envelopeRegister)
                return; // by date
            break;
        case XDataType::Free:
            break;
        default:
            return; // a kind of its own (damaged record): by date
        }
        // Records of this kind are all equal here; their order is free.
        w[2] = w[3] = w[4] = 0;
    }
    void finish(std::vector<Key<N>>&) {}
};

template <int N, int Tail>
struct KeyLess
{
    const XManager& store;
    bool operator()(const Key<N>& a, const Key<N>& b) const
    {
        for (int i = 0; i < N; ++i) {
            if (a.w[i] != b.w[i])
                return a.w[i] < b.w[i];
            if (false) {
                const int c = compareText(store.getXData(a.xid).code, store.getXData(b.xid).code, 4,
                                          XData::CodeSize);
                if (c != 0)
                    return c < 0;
            }
        }
        return a.xid < b.xid;
    }
};

// source(fn) calls fn(xid, record) for every entry to sort, in the present order.
template <class Layout, class Source>
void keyedSort(const XManager& store, Layout& layout, const Source& source, std::size_t expected,
               std::vector<XIndexItem>& items, XSumMode mode, Qt::SortOrder order,
               const std::vector<qint64>* oldSums)
{
    constexpr int N = Layout::N;
    std::vector<Key<N>> keys;
    keys.reserve(expected);
    std::vector<qint64> contributions;
    const bool summing = sums(mode);
    if (summing)
        contributions.reserve(expected);
    source([&](qint32 xid, const XData& r) {
        Key<N> k;
        layout.make(r, k.w);
        k.xid = xid;
        k.pos = quint32(keys.size());
        if (Layout::Tail >= 0 && codeHasTail(r))
            k.pos |= CodeTail;
        keys.push_back(k);
        if (summing)
            contributions.push_back(contribution(r, mode));
    });
    layout.finish(keys);
    std::sort(keys.begin(), keys.end(), KeyLess<N, Layout::Tail>{store});

    // Keys are unique (the xid is the last of them), so the descending order is the ascending
    // one reversed; the sums accumulate along the ascending order either way.
    const std::size_t n = keys.size();
    items.resize(n);
    qint64 total = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Key<N>& k = keys[i];
        const std::size_t pos = k.pos & PosMask;
        XIndexItem& item = items[order == Qt::AscendingOrder ? i : n - 1 - i];
        item.xid = k.xid;
        if (summing) {
            total += contributions[pos];
            item.sum = KvDecimal::fromCount(total);
        } else {
            item.sum = KvDecimal::fromCount(oldSums ? (*oldSums)[pos] : 0);
        }
    }
}

template <class Source>
void sortBy(const XManager& store, const Source& source, std::size_t expected,
            std::vector<XIndexItem>& items, XSumMode mode, const XSortInfo& sortInfo,
            const XSortContext& context, const std::vector<qint64>* oldSums)
{
    const Qt::SortOrder order = sortInfo.order;
    switch (sortInfo.field) {
    case XDataField::Kind: {
        TypeLayout layout;
        keyedSort(store, layout, source, expected, items, mode, order, oldSums);
        break;
    }
    case XDataField::Account: {
        const Names names(context);
        AccountLayout layout{store, names};
        keyedSort(store, layout, source, expected, items, mode, order, oldSums);
        break;
    }
    case XDataField::Envelope: {
        const Names names(context);
        EnvelopeLayout layout{names};
        keyedSort(store, layout, source, expected, items, mode, order, oldSums);
        break;
    }
    case XDataField::Date: {
        DateLayout layout;
        keyedSort(store, layout, source, expected, items, mode, order, oldSums);
        break;
    }
    case XDataField::AccountStatus:
    case XDataField::EnvelopeStatus: {
        StatusLayout layout{sortInfo.field == XDataField::AccountStatus};
        keyedSort(store, layout, source, expected, items, mode, order, oldSums);
        break;
    }
    case XDataField::Amount:
    case XDataField::Payment:
    case XDataField::Deposit: {
        AmountLayout layout{sortInfo.field == XDataField::Payment};
        keyedSort(store, layout, source, expected, items, mode, order, oldSums);
        break;
    }
    case XDataField::Code: {
        CodeLayout layout;
        keyedSort(store, layout, source, expected, items, mode, order, oldSums);
        break;
    }
    case XDataField::Memo:
    case XDataField::Payee: {
        TextLayout layout{sortInfo.field == XDataField::Payee};
        keyedSort(store, layout, source, expected, items, mode, order, oldSums);
        break;
    }
    case XDataField::Details: {
        const Names names(context);
        DetailsLayout layout{store, names};
        keyedSort(store, layout, source, expected, items, mode, order, oldSums);
        break;
    }
    default:
        break;
    }
}

} // namespace

// --- Names ---------------------------------------------------------------------------------

NameOrder::NameOrder(const QMap<int, QString>& names)
{
    struct Entry
    {
        QString name;
        int id;
        bool empty; // the stand-in for ids missing from the map
    };
    std::vector<Entry> entries;
    entries.reserve(std::size_t(names.size()) + 1);
    entries.push_back({QString(), 0, true});
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        entries.push_back({it.value(), it.key(), false});
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.name.localeAwareCompare(b.name) < 0; });

    std::vector<std::pair<int, quint32>> ranks;
    ranks.reserve(std::size_t(names.size()));
    quint32 rank = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0 && entries[i - 1].name.localeAwareCompare(entries[i].name) != 0)
            ++rank;
        if (entries[i].empty)
            m_emptyRank = rank;
        else
            ranks.emplace_back(entries[i].id, rank);
    }
    if (ranks.empty())
        return;
    std::sort(ranks.begin(), ranks.end());
    const qint64 span = qint64(ranks.back().first) - qint64(ranks.front().first) + 1;
    if (span <= qint64(ranks.size()) * 4 + 64) {
        m_first = ranks.front().first;
        m_dense.assign(std::size_t(span), MissingRank);
        for (const auto& [id, r] : ranks)
            m_dense[std::size_t(qint64(id) - m_first)] = r;
    } else {
        m_sparse = std::move(ranks);
    }
}

quint32 NameOrder::nameRank(int id) const
{
    if (!m_dense.empty()) {
        const qint64 at = qint64(id) - m_first;
        if (at >= 0 && at < qint64(m_dense.size()) && m_dense[std::size_t(at)] != MissingRank)
            return m_dense[std::size_t(at)];
        return m_emptyRank;
    }
    const auto it =
        std::lower_bound(m_sparse.begin(), m_sparse.end(), id,
                         [](const std::pair<int, quint32>& e, int v) { return e.first < v; });
    return it != m_sparse.end() && it->first == id ? it->second : m_emptyRank;
}

quint64 NameOrder::key(int id) const
{
    // Ids of equal names go by id, so that two names that compare equal never make the order
    // depend on which record is looked at.
    return (quint64(nameRank(id)) << 32) | quint64(quint32(id) ^ 0x80000000u);
}

Names::Names(const XSortContext& context)
    : mode(context.mode)
    , accounts(context.accounts)
    , envelopes(context.envelopes)
{
}

int kindRank(XDataType kind)
{
    switch (kind) {
    case XDataType::Free:
        return 1;
    case XDataType::Simple:
        return 2;
    case XDataType::ActMultKid:
        return 3;
    case XDataType::ActMultMom:
        return 4;
    case XDataType::EnvMultMom:
        return 5;
    case XDataType::Xfer:
    case XDataType::ActMultKidXfer:
    case XDataType::EnvMultKidXfer:
        return 6;
    }
    return 7; // only a damaged record has another kind
}

// --- Comparators -----------------------------------------------------------------------

const XData& Comparator::record(int xid) const
{
    return m_store.getXData(xid);
}

int sortDate::compare(const XData& a, const XData& b)
{
    if (const int c = compare3(daySignKey(a), daySignKey(b)))
        return c;
    if (const int c = compareText(a.code, b.code, 0, XData::CodeSize))
        return c;
    if (const int c = compare3(a.amount.count(), b.amount.count()))
        return c;
    return compare3(a.xid, b.xid);
}

bool sortDate::operator()(const XIndexItem& a, const XIndexItem& b) const
{
    return before(compare(record(a.xid), record(b.xid)));
}

int sortCode::compare(const XData& a, const XData& b)
{
    if (const int c = compareText(a.code, b.code, 0, XData::CodeSize))
        return c;
    if (const int c = compare3(dayKey(a.date), dayKey(b.date)))
        return c;
    if (const int c = compare3(a.amount.count(), b.amount.count()))
        return c;
    return compare3(a.xid, b.xid);
}

bool sortCode::operator()(const XIndexItem& a, const XIndexItem& b) const
{
    return before(compare(record(a.xid), record(b.xid)));
}

int sortType::compare(const XData& a, const XData& b)
{
    if (const int c = compare3(kindRank(a.kind), kindRank(b.kind)))
        return c;
    return sortDate::compare(a, b);
}

bool sortType::operator()(const XIndexItem& a, const XIndexItem& b) const
{
    return before(compare(record(a.xid), record(b.xid)));
}

int sortAccount::compare(const XData& a, const XData& b) const
{
    const quint64 ka = m_names.accounts.key(shownAccount(m_store, a));
    const quint64 kb = m_names.accounts.key(shownAccount(m_store, b));
    if (const int c = compare3(ka, kb))
        return c;
    return sortDate::compare(a, b);
}

bool sortAccount::operator()(const XIndexItem& a, const XIndexItem& b) const
{
    return before(compare(record(a.xid), record(b.xid)));
}

int sortEnvelope::compare(const XData& a, const XData& b) const
{
    const quint64 ka = m_names.envelopes.key(a.envelope);
    const quint64 kb = m_names.envelopes.key(b.envelope);
    if (const int c = compare3(ka, kb))
        return c;
    const bool xa = a.kind == XDataType::Xfer;
    const bool xb = b.kind == XDataType::Xfer;
    if (xa != xb)
        return xa ? -1 : 1;
    return sortDate::compare(a, b);
}

bool sortEnvelope::operator()(const XIndexItem& a, const XIndexItem& b) const
{
    return before(compare(record(a.xid), record(b.xid)));
}

int sortX::compare(const XData& a, const XData& b) const
{
    const bool account = m_field == XDataField::AccountStatus;
    const qint32 sa = account ? a.accountStatus : a.envelopeStatus;
    const qint32 sb = account ? b.accountStatus : b.envelopeStatus;
    if (const int c = compare3(sb, sa))
        return c;
    return sortDate::compare(a, b);
}

bool sortX::operator()(const XIndexItem& a, const XIndexItem& b) const
{
    return before(compare(record(a.xid), record(b.xid)));
}

int sortAmount::compare(const XData& a, const XData& b) const
{
    const int c = compare3(a.amount.count(), b.amount.count());
    if (c != 0)
        return m_field == XDataField::Payment ? -c : c;
    return sortDate::compare(a, b);
}

bool sortAmount::operator()(const XIndexItem& a, const XIndexItem& b) const
{
    return before(compare(record(a.xid), record(b.xid)));
}

int sortMemo::compare(const XData& a, const XData& b)
{
    if (const int c = compareText(a.memo, b.memo, 0, XData::TextSize))
        return c;
    return sortDate::compare(a, b);
}

bool sortMemo::operator()(const XIndexItem& a, const XIndexItem& b) const
{
    return before(compare(record(a.xid), record(b.xid)));
}

int sortPyTo::compare(const XData& a, const XData& b)
{
    if (const int c = compareText(a.payee, b.payee, 0, XData::TextSize))
        return c;
    return sortDate::compare(a, b);
}

bool sortPyTo::operator()(const XIndexItem& a, const XIndexItem& b) const
{
    return before(compare(record(a.xid), record(b.xid)));
}

int sortDetails::compare(const XData& a, const XData& b) const
{
    const int ra = kindRank(a.kind);
    const int rb = kindRank(b.kind);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    const bool envelopeRegister = m_names.mode != 0;
    if (isTransferKind(a.kind) && isTransferKind(b.kind)) {
        const XData* ca = counterpart(m_store, a);
        const XData* cb = counterpart(m_store, b);
        const quint64 ka = envelopeRegister ? m_names.envelopes.key(ca ? ca->envelope : -1)
                                            : m_names.accounts.key(ca ? ca->account : -1);
        const quint64 kb = envelopeRegister ? m_names.envelopes.key(cb ? cb->envelope : -1)
                                            : m_names.accounts.key(cb ? cb->account : -1);
        if (const int c = compare3(ka, kb))
            return c;
        return sortDate::compare(a, b);
    }
    if (ra == 7)
        return sortDate::compare(a, b);
    // Same rank outside the transfers means the same kind.
    switch (a.kind) {
    case XDataType::Simple:
        if (envelopeRegister) {
            if (const int c =
                    compare3(m_names.accounts.key(a.account), m_names.accounts.key(b.account)))
                return c;
        } else {
            if (const int c =
                    compare3(m_names.envelopes.key(a.envelope), m_names.envelopes.key(b.envelope)))
                return c;
        }
        return sortDate::compare(a, b);
    case XDataType::ActMultMom:
        return envelopeRegister ? 0 : sortDate::compare(a, b);
    case XDataType::ActMultKid:
        if (!envelopeRegister)
            return 0;
        if (const int c =
                compare3(m_names.envelopes.key(a.envelope), m_names.envelopes.key(b.envelope)))
            return c;
        return sortDate::compare(a, b);
    case XDataType::EnvMultMom:
        return envelopeRegister ? sortDate::compare(a, b) : 0;
    default:
        return 0;
    }
}

bool sortDetails::operator()(const XIndexItem& a, const XIndexItem& b) const
{
    return before(compare(record(a.xid), record(b.xid)));
}

// --- Sorting and sums ------------------------------------------------------------------

bool hasComparator(XDataField field)
{
    switch (field) {
    case XDataField::Kind:
    case XDataField::Account:
    case XDataField::Envelope:
    case XDataField::Date:
    case XDataField::AccountStatus:
    case XDataField::EnvelopeStatus:
    case XDataField::Amount:
    case XDataField::Payment:
    case XDataField::Deposit:
    case XDataField::Code:
    case XDataField::Memo:
    case XDataField::Payee:
    case XDataField::Details:
        return true;
    default:
        return false;
    }
}

void sum(const XManager& store, std::vector<XIndexItem>& items, XSumMode mode, Qt::SortOrder order)
{
    if (!sums(mode))
        return;
    qint64 total = 0;
    const std::size_t n = items.size();
    for (std::size_t i = 0; i < n; ++i) {
        XIndexItem& item = items[order == Qt::AscendingOrder ? i : n - 1 - i];
        total += contribution(store.getXData(item.xid), mode);
        item.sum = KvDecimal::fromCount(total);
    }
}

void sortAndSum(const XManager& store, std::vector<XIndexItem>& items, XSumMode mode,
                const XSortInfo& sortInfo, const XSortContext& context)
{
    if (!hasComparator(sortInfo.field) || items.size() > PosMask) {
        // More entries than a key can number cannot occur with records in memory; this keeps
        // such an index in its order rather than sorting it wrongly.
        sum(store, items, mode, sortInfo.order);
        return;
    }
    // Entries are rebuilt from the keys; without sums each keeps the sum it had.
    std::vector<qint64> oldSums;
    if (!sums(mode)) {
        oldSums.reserve(items.size());
        for (const XIndexItem& item : items)
            oldSums.push_back(item.sum.count());
    }
    const std::vector<XIndexItem> entries = items;
    const auto source = [&store, &entries](auto&& fn) {
        for (const XIndexItem& item : entries)
            fn(item.xid, store.getXData(item.xid));
    };
    sortBy(store, source, entries.size(), items, mode, sortInfo, context,
           sums(mode) ? nullptr : &oldSums);
}

void build(const XManager& store, std::vector<XIndexItem>& items, XSumMode mode,
           const XFilter& filter, const XSortInfo& sortInfo, const XSortContext& context)
{
    items.clear();
    const int count = store.getCount();
    if (!hasComparator(sortInfo.field)) {
        for (int xid = 0; xid < count; ++xid) {
            const XData& r = store.getXData(xid);
            if (!r.deleting && filter.match(r))
                items.push_back({xid, KvDecimal()});
        }
        sum(store, items, mode, sortInfo.order);
        return;
    }
    // The filter's pass and the making of the keys share one read of each record.
    const auto source = [&store, &filter, count](auto&& fn) {
        for (int xid = 0; xid < count; ++xid) {
            const XData& r = store.getXData(xid);
            if (!r.deleting && filter.match(r))
                fn(xid, r);
        }
    };
    sortBy(store, source, 0, items, mode, sortInfo, context, nullptr);
}

} // namespace XSort
