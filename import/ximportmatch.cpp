#include "ximportmatch.h"

#include "xenvelopeguess.h"
#include "ximportoptions.h"
#include "xindex.h"
#include "xmanager.h"

#include <QHashFunctions>

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace {

// Whether a record's text field holds exactly the text (fields end at their first zero).
bool sameText(const char16_t* field, qsizetype size, const QString& text)
{
    qsizetype length = 0;
    while (length < size && field[length] != 0)
        ++length;
    return QStringView(field, length) == text;
}

// The text as a record's text field keeps it: a payee longer than the field is stored cut, and
// the record an import made from it carries the cut text as its signature.
QString asStored(const QString& text)
{
    if (text.size() < XData::TextSize - 1 && !text.contains(QChar(0)))
        return text;
    char16_t field[XData::TextSize];
    XData::writeText(field, XData::TextSize, text);
    return XData::readText(field, XData::TextSize);
}

// Records that can pair with a line of one amount and one check number.
struct GroupKey
{
    qint64 amount;
    qint64 check;
    bool operator==(const GroupKey&) const = default;
};

// How many words the first four words of two payee texts share, wherever they stand: a bank
// that rewords a line mostly keeps the merchant's words and adds or drops a number or a town.
int sharedWords(const QString& a, const QString& b)
{
    const QStringList left = payeeWords(a);
    QStringList right = payeeWords(b);
    int shared = 0;
    for (const QString& word : left)
        shared += right.removeOne(word) ? 1 : 0;
    return shared;
}

// Records that can pair with a line of one amount and check number on one day.
struct DayKey
{
    qint64 amount;
    qint64 check;
    qint64 day;
    bool operator==(const DayKey&) const = default;
};

// Records that can pair with a line of one amount and check number through their posted date
// and signature.
struct PostKey
{
    qint64 amount;
    qint64 check;
    qint64 day;
    QString signature;
    bool operator==(const PostKey&) const = default;
};

struct KeyHash
{
    std::size_t operator()(const GroupKey& k) const noexcept
    {
        return qHashMulti(0, k.amount, k.check);
    }
    std::size_t operator()(const DayKey& k) const noexcept
    {
        return qHashMulti(0, k.amount, k.check, k.day);
    }
    std::size_t operator()(const PostKey& k) const noexcept
    {
        return qHashMulti(0, k.amount, k.check, k.day, k.signature);
    }
};

} // namespace

XImportFilter::XImportFilter(int accountId, const QDate& minDate)
    : m_accountId(accountId)
    , m_minDate(minDate)
{
}

bool XImportFilter::match(const XData& record) const
{
    return record.kind != XDataType::Free && record.account == m_accountId &&
           record.date >= m_minDate;
}

ScoreFunctor::ScoreFunctor(const XManager& store, const XImportOptions& options,
                           const QDate& baseDate)
    : m_store(store)
    , m_uniqueChecks(options.uniqueChecks)
    , m_baseDate(baseDate)
    , m_threshold(options.matchingDays())
    , m_maxCheckNo(options.maxValidCheckNo())
{
}

qint64 ScoreFunctor::checkNumber(const QString& text) const
{
    const qint64 number = text.toLongLong();
    return m_maxCheckNo > 0 && number > m_maxCheckNo ? 0 : number;
}

bool ScoreFunctor::confirmedByImport(const XData& record)
{
    return record.accountStatus != 1 && record.postDate.isValid() && record.importSignature[0] != 0;
}

int ScoreFunctor::operator()(const XIndexItem& record, const XImportItem& line) const
{
    return score(m_store.getXData(record.xid), line);
}

int ScoreFunctor::score(const XData& r, const XImportItem& line) const
{
    if (r.amount != line.amount || !line.date.isValid())
        return 0;
    if (uniqueChecks()) {
        const qint64 a = checkNumber(line.checkNo);
        const qint64 c = checkNumber(r.getCode());
        if (c > 0)
            return a == c ? 100 : 0;
        if (a != c)
            return 0;
    }
    if (confirmedByImport(r)) {
        if (r.postDate != line.date)
            return 0;
        if (sameText(r.importSignature, XData::TextSize, asStored(line.payee)))
            return 100;
        return 95 + sharedWords(r.getImportSignature(), line.payee);
    }
    if (r.accountStatus != 1 && r.postDate.isValid() &&
        r.postDate.toJulianDay() < m_baseDate.toJulianDay() - m_threshold)
        return 0;
    const bool sameSignature = sameText(r.importSignature, XData::TextSize, line.payee);
    if (r.postDate == line.date && sameSignature)
        return 100;
    if (!r.date.isValid())
        return 0;
    const qint64 days = std::abs(r.date.toJulianDay() - line.date.toJulianDay());
    if (days > m_threshold)
        return 0;
    return int(99 - days - (sameSignature ? 0 : 5));
}

std::vector<KvMatchMatrix::Match> XImportMatcher::match(const XIndex& candidates,
                                                        const std::vector<XImportItem>& lines,
                                                        const ScoreFunctor& score,
                                                        qint64* pairsScored)
{
    const XManager& store = score.store();
    const bool unique = score.uniqueChecks();
    const qint64 threshold = score.threshold();

    // Records by what a line must share with them to score. With unique check numbers a
    // numbered record pairs only with the line of its number; every other record only with
    // lines of its own number (none, mostly): one an import confirmed by its posted date,
    // any other by date or by its posted date and signature.
    std::unordered_map<GroupKey, std::vector<int>, KeyHash> byCheck;
    std::unordered_map<GroupKey, std::vector<int>, KeyHash> byDate;
    std::unordered_map<DayKey, std::vector<int>, KeyHash> byPostDay;
    std::unordered_map<PostKey, std::vector<int>, KeyHash> byPost;
    // Each record's Julian day when lines find it by date, else NotByDate.
    constexpr qint64 NotByDate = std::numeric_limits<qint64>::min();
    std::vector<qint64> days(std::size_t(candidates.size()), NotByDate);
    for (int i = 0; i < candidates.size(); ++i) {
        const XData& r = store.getXData(candidates[i].xid);
        const qint64 check = unique ? score.checkNumber(r.getCode()) : 0;
        if (check > 0) {
            byCheck[GroupKey{r.amount.count(), check}].push_back(i);
            continue;
        }
        if (ScoreFunctor::confirmedByImport(r)) {
            byPostDay[DayKey{r.amount.count(), check, r.postDate.toJulianDay()}].push_back(i);
            continue;
        }
        if (r.date.isValid()) {
            days[std::size_t(i)] = r.date.toJulianDay();
            byDate[GroupKey{r.amount.count(), check}].push_back(i);
        }
        if (r.postDate.isValid())
            byPost[PostKey{r.amount.count(), check, r.postDate.toJulianDay(),
                           r.getImportSignature()}]
                .push_back(i);
    }
    for (auto& [key, positions] : byDate) {
        std::sort(positions.begin(), positions.end(), [&days](int a, int b) {
            return days[std::size_t(a)] != days[std::size_t(b)]
                       ? days[std::size_t(a)] < days[std::size_t(b)]
                       : a < b;
        });
    }

    std::vector<KvMatchMatrix::Match> pairs;
    qint64 scored = 0;
    for (std::size_t j = 0; j < lines.size(); ++j) {
        const XImportItem& line = lines[j];
        if (!line.date.isValid())
            continue;
        const auto consider = [&](int i) {
            ++scored;
            const int s = score(candidates[i], line);
            if (s != 0)
                pairs.push_back(KvMatchMatrix::Match{std::uint64_t(i), j, s});
        };
        const qint64 amount = line.amount.count();
        const qint64 check = unique ? score.checkNumber(line.checkNo) : 0;
        if (check > 0) {
            if (const auto found = byCheck.find(GroupKey{amount, check}); found != byCheck.end())
                std::for_each(found->second.begin(), found->second.end(), consider);
            continue;
        }
        const qint64 day = line.date.toJulianDay();
        const auto inWindow = [&](int i) {
            return std::abs(days[std::size_t(i)] - day) <= threshold;
        };
        if (const auto found = byDate.find(GroupKey{amount, check});
            found != byDate.end() && threshold >= 0) {
            const std::vector<int>& positions = found->second;
            auto at =
                std::lower_bound(positions.begin(), positions.end(), day - threshold,
                                 [&days](int i, qint64 d) { return days[std::size_t(i)] < d; });
            for (; at != positions.end() && days[std::size_t(*at)] <= day + threshold; ++at)
                consider(*at);
        }
        if (const auto found = byPost.find(PostKey{amount, check, day, asStored(line.payee)});
            found != byPost.end()) {
            for (const int i : found->second) {
                // Those found by date above are scored once.
                if (days[std::size_t(i)] == NotByDate || !inWindow(i))
                    consider(i);
            }
        }
        if (const auto found = byPostDay.find(DayKey{amount, check, day}); found != byPostDay.end())
            std::for_each(found->second.begin(), found->second.end(), consider);
    }
    if (pairsScored)
        *pairsScored = scored;

    // The order KvMatchMatrix::unique walks: score descending, ties in scoring order.
    std::sort(pairs.begin(), pairs.end(),
              [](const KvMatchMatrix::Match& a, const KvMatchMatrix::Match& b) {
                  if (a.score != b.score)
                      return a.score > b.score;
                  return a.left != b.left ? a.left < b.left : a.right < b.right;
              });
    std::vector<bool> recordTaken(std::size_t(candidates.size()), false);
    std::vector<bool> lineTaken(lines.size(), false);
    std::vector<KvMatchMatrix::Match> chosen;
    for (const KvMatchMatrix::Match& m : pairs) {
        if (recordTaken[m.left] || lineTaken[m.right])
            continue;
        recordTaken[m.left] = true;
        lineTaken[m.right] = true;
        chosen.push_back(m);
    }
    return chosen;
}
