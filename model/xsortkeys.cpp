#include "xfilter.h"
#include "xsort.h"
#include "xsort_p.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace XSort {

using namespace detail;

namespace {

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
        alignas(8) char16_t buffer[XData::TextSize];
        int length = 0;
        quint64 hash = 1469598103934665603ull;
        // Four units at a time; ASCII (the common case) is upper-cased in place.
        for (int i = 0; i < m_size; i += 4) {
            quint64 units;
            std::memcpy(&units, text + i, sizeof units);
            if ((units & 0xff80ff80ff80ff80ull) == 0) {
                const quint64 fromA = units + 0x001f001f001f001full; // bit 7: at least 'a'
                const quint64 pastZ = units + 0x0005000500050005ull; // bit 7: past 'z'
                units -= ((fromA & ~pastZ) & 0x0080008000800080ull) >> 2;
            } else {
                char16_t four[4];
                std::memcpy(four, &units, sizeof four);
                for (char16_t& unit : four)
                    unit = upper(unit);
                std::memcpy(&units, four, sizeof units);
            }
            std::memcpy(buffer + i, &units, sizeof units);
            if (units != 0) {
                // Trailing zero units are not kept: a text before a longer text that begins
                // with it is exactly what comparing the zero-padded fields gives.
                length = i + (63 - std::countl_zero(units)) / 16 + 1;
                hash = (hash ^ units ^ quint64(i)) * 1099511628211ull;
                hash ^= hash >> 29;
            }
        }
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
    const char16_t* prefetchText(const XData* r) const { return payee ? r->payee : r->memo; }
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
    const KvChunkyVector<XData>& records;
    bool operator()(const Key<N>& a, const Key<N>& b) const
    {
        for (int i = 0; i < N; ++i) {
            if (a.w[i] != b.w[i])
                return a.w[i] < b.w[i];
            if (i == Tail && ((a.pos | b.pos) & CodeTail)) {
                const int c = compareText(records[std::size_t(a.xid)]->code,
                                          records[std::size_t(b.xid)]->code, 4, XData::CodeSize);
                if (c != 0)
                    return c < 0;
            }
        }
        return a.xid < b.xid;
    }
};

// Sorts the keys. When the first words span a small range (dates within a few centuries), a
// counting pass by the first word does most of the work and only the runs that share it are
// compared.
template <int N, class Less>
void sortKeys(std::vector<Key<N>>& keys, const Less& less)
{
    const std::size_t n = keys.size();
    if (n < 4096) {
        std::sort(keys.begin(), keys.end(), less);
        return;
    }
    quint64 low = keys[0].w[0];
    quint64 high = low;
    for (const Key<N>& k : keys) {
        low = std::min(low, k.w[0]);
        high = std::max(high, k.w[0]);
    }
    const quint64 range = high - low + 1;
    if (range == 0 || range > std::max<quint64>(quint64(n) * 2, 1 << 16)) {
        std::sort(keys.begin(), keys.end(), less);
        return;
    }
    std::vector<quint32> start(std::size_t(range) + 1, 0);
    for (const Key<N>& k : keys)
        ++start[std::size_t(k.w[0] - low) + 1];
    for (std::size_t i = 1; i <= range; ++i)
        start[i] += start[i - 1];
    std::vector<Key<N>> sorted(n);
    for (const Key<N>& k : keys)
        sorted[start[std::size_t(k.w[0] - low)]++] = k;
    keys.swap(sorted);
    for (std::size_t first = 0; first < n;) {
        std::size_t last = first + 1;
        while (last < n && keys[last].w[0] == keys[first].w[0])
            ++last;
        if (last - first > 1)
            std::sort(keys.begin() + std::ptrdiff_t(first), keys.begin() + std::ptrdiff_t(last),
                      less);
        first = last;
    }
}

// source(textOf, fn) calls fn(xid, record, row) for every entry to sort, row being its place in
// oldItems when there are old entries (their sums stay when the mode adds nothing).
template <class Layout, class Source>
void keyedSort(const KvChunkyVector<XData>& records, Layout& layout, const Source& source,
               std::size_t expected, std::vector<XIndexItem>& items, XSumMode mode,
               Qt::SortOrder order, const std::vector<XIndexItem>* oldItems)
{
    constexpr int N = Layout::N;
    std::vector<Key<N>> keys;
    keys.reserve(expected);
    // Per entry, in the order of the keys' pos: what it adds to the running sum, or the sum it
    // keeps.
    std::vector<qint64> values;
    values.reserve(expected);
    const bool summing = sums(mode);
    const auto textOf = [&layout](const XData* r) -> const char16_t* {
        if constexpr (requires { layout.prefetchText(r); })
            return layout.prefetchText(r);
        else
            return nullptr;
    };
    source(textOf, [&](qint32 xid, const XData& r, std::size_t row) {
        Key<N> k;
        layout.make(r, k.w);
        k.xid = xid;
        k.pos = quint32(keys.size());
        if (Layout::Tail >= 0 && codeHasTail(r))
            k.pos |= CodeTail;
        keys.push_back(k);
        values.push_back(summing    ? contribution(r, mode)
                         : oldItems ? (*oldItems)[row].sum.count()
                                    : 0);
    });
    layout.finish(keys);
    sortKeys(keys, KeyLess<N, Layout::Tail>{records});

    // Keys are unique (the xid is the last of them), so the descending order is the ascending
    // one reversed; the sums accumulate along the ascending order either way.
    const std::size_t n = keys.size();
    items.resize(n);
    qint64 total = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Key<N>& k = keys[i];
        const qint64 value = values[k.pos & PosMask];
        XIndexItem& item = items[order == Qt::AscendingOrder ? i : n - 1 - i];
        item.xid = k.xid;
        total += value;
        item.sum = KvDecimal::fromCount(summing ? total : value);
    }
}

template <class Source>
void sortBy(const XManager& store, const KvChunkyVector<XData>& records, const Source& source,
            std::size_t expected, std::vector<XIndexItem>& items, XSumMode mode,
            const XSortInfo& sortInfo, const XSortContext& context,
            const std::vector<XIndexItem>* oldItems)
{
    const Qt::SortOrder order = sortInfo.order;
    auto run = [&](auto& layout) {
        keyedSort(records, layout, source, expected, items, mode, order, oldItems);
    };
    switch (sortInfo.field) {
    case XDataField::Kind: {
        TypeLayout layout;
        run(layout);
        break;
    }
    case XDataField::Account: {
        const Names names(context);
        AccountLayout layout{store, names};
        run(layout);
        break;
    }
    case XDataField::Envelope: {
        const Names names(context);
        EnvelopeLayout layout{names};
        run(layout);
        break;
    }
    case XDataField::Date: {
        DateLayout layout;
        run(layout);
        break;
    }
    case XDataField::AccountStatus:
    case XDataField::EnvelopeStatus: {
        StatusLayout layout{sortInfo.field == XDataField::AccountStatus};
        run(layout);
        break;
    }
    case XDataField::Amount:
    case XDataField::Payment:
    case XDataField::Deposit: {
        AmountLayout layout{sortInfo.field == XDataField::Payment};
        run(layout);
        break;
    }
    case XDataField::Code: {
        CodeLayout layout;
        run(layout);
        break;
    }
    case XDataField::Memo:
    case XDataField::Payee: {
        TextLayout layout{sortInfo.field == XDataField::Payee};
        run(layout);
        break;
    }
    case XDataField::Details: {
        const Names names(context);
        DetailsLayout layout{store, names};
        run(layout);
        break;
    }
    default:
        break;
    }
}

// Reading records is bound by memory: the passes ask for records a little ahead of the one
// being read (the two cache lines holding the fields the filters and keys use first).
constexpr std::size_t Ahead = 16;

// Asks for the cache line at p. GCC 12 drops __builtin_prefetch in these loops as dead code,
// so on x86 the instruction is written out.
inline void fetchLine(const char* p)
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    asm volatile("prefetcht0 %0" : : "m"(*p));
#else
    __builtin_prefetch(p);
#endif
}

// The record's first fields, and the text a key is made of, if any.
inline void readAhead(const XData* record, const char16_t* text = nullptr)
{
    const char* at = reinterpret_cast<const char*>(record);
    fetchLine(at);
    fetchLine(at + 64);
    if (text) {
        const char* t = reinterpret_cast<const char*>(text);
        fetchLine(t);
        fetchLine(t + 64);
        fetchLine(t + XData::TextSize * sizeof(char16_t) - 1);
    }
}

// Calls fn(row, xid, record) for every entry of items, visiting the records in xid order, so that a
// large index in any order reads the store from front to back.
template <class TextOf, class Fn>
void visitInXidOrder(const KvChunkyVector<XData>& records, const std::vector<XIndexItem>& items,
                     const TextOf& textOf, Fn&& fn)
{
    const std::size_t n = items.size();
    std::vector<quint64> order(n); // xid in the high half, row in the low half
    bool ascending = true;
    for (std::size_t row = 0; row < n; ++row) {
        const qint32 xid = items[row].xid;
        if (xid < 0 || std::size_t(xid) >= records.size())
            throw QStringLiteral("Transaction number out of range");
        order[row] = (quint64(quint32(xid)) << 32) | quint64(row);
        if (row > 0 && order[row] < order[row - 1])
            ascending = false;
    }
    if (!ascending)
        std::sort(order.begin(), order.end());
    for (std::size_t i = 0; i < n; ++i) {
        if (i + Ahead < n) {
            const XData* next = records[std::size_t(order[i + Ahead] >> 32)];
            readAhead(next, textOf(next));
        }
        const std::size_t xid = std::size_t(order[i] >> 32);
        fn(std::size_t(order[i] & 0xffffffffu), qint32(xid), *records[xid]);
    }
}

} // namespace

void sum(const KvChunkyVector<XData>& records, std::vector<XIndexItem>& items, XSumMode mode,
         Qt::SortOrder order)
{
    if (!sums(mode))
        return;
    std::vector<qint64> values(items.size());
    visitInXidOrder(
        records, items, [](const XData*) -> const char16_t* { return nullptr; },
        [&](std::size_t row, qint32, const XData& r) { values[row] = contribution(r, mode); });
    qint64 total = 0;
    const std::size_t n = items.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t row = order == Qt::AscendingOrder ? i : n - 1 - i;
        total += values[row];
        items[row].sum = KvDecimal::fromCount(total);
    }
}

void sortAndSum(const XManager& store, const KvChunkyVector<XData>& records,
                std::vector<XIndexItem>& items, XSumMode mode, const XSortInfo& sortInfo,
                const XSortContext& context)
{
    if (!hasComparator(sortInfo.field) || items.size() > PosMask) {
        // More entries than a key can number cannot occur with records in memory; this keeps
        // such an index in its order rather than sorting it wrongly.
        sum(records, items, mode, sortInfo.order);
        return;
    }
    const std::vector<XIndexItem> entries = items;
    const auto source = [&records, &entries](const auto& textOf, auto&& fn) {
        visitInXidOrder(records, entries, textOf,
                        [&](std::size_t row, qint32 xid, const XData& r) { fn(xid, r, row); });
    };
    sortBy(store, records, source, entries.size(), items, mode, sortInfo, context, &entries);
}

void build(const XManager& store, const KvChunkyVector<XData>& records,
           std::vector<XIndexItem>& items, XSumMode mode, const XFilter& filter,
           const XSortInfo& sortInfo, const XSortContext& context, std::size_t expected)
{
    items.clear();
    const std::size_t count = records.size();
    expected = std::min(std::max(expected, items.capacity()), count);
    auto visit = [&records, &filter, count](const auto& textOf, auto&& fn) {
        for (std::size_t xid = 0; xid < count; ++xid) {
            if (xid + Ahead < count) {
                const XData* next = records[xid + Ahead];
                readAhead(next, textOf(next));
            }
            const XData& r = *records[xid];
            if (!r.deleting && filter.match(r))
                fn(qint32(xid), r, std::size_t(0));
        }
    };
    const bool textKey = sortInfo.field == XDataField::Memo || sortInfo.field == XDataField::Payee;
    if (!hasComparator(sortInfo.field) || textKey) {
        items.reserve(expected);
        visit([](const XData*) -> const char16_t* { return nullptr; },
              [&items](qint32 xid, const XData&, std::size_t) {
                  items.push_back({xid, KvDecimal()});
              });
        // A text key is read only for the records the filter took, rather than fetched for
        // every record the pass looks at.
        sortAndSum(store, records, items, mode, sortInfo, context);
        return;
    }
    // The filter's pass and the making of the keys share one read of each record.
    sortBy(store, records, visit, expected, items, mode, sortInfo, context, nullptr);
}

} // namespace XSort
