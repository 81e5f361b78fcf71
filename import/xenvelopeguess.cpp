/*
 * Scores how alike two payee texts are, word by word, and keeps a tally of records by signature
 * and envelope, so that an envelope can be guessed without walking the store for every line. The
 * constructor fills the tally from the store; afterwards it changes only through count and forget.
 * guess merges the envelopes of the matching groups through agree and gives up at the first
 * disagreement. A group's id is its index in m_groups, and the hashes hold these ids, so a group
 * stays in place even when its tally is empty.
 */
#include "xenvelopeguess.h"

#include "xmanager.h"

#include <algorithm>
#include <array>

namespace {

// Each weight is more than the sum of those after it (40 > 35, 20 > 15, 10 > 5), so an earlier
// word outweighs all later ones together.
constexpr std::array<int, 4> wordWeights = {40, 20, 10, 5};
// The most the words alone can score.
constexpr int wordMaximum = 40 + 20 + 10 + 5;

// ASCII only, so an accented letter ends a word: "CAFÉ 12" gives "CAF" and "12".
bool isWordCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'_';
}

// Both lists must come from payeeWords, whose limit of four words keeps k inside wordWeights.
// "SHELL OIL 12" against "SHELL OIL 47" scores 40 + 20 = 60.
int wordScore(const QStringList& a, const QStringList& b)
{
    int score = 0;
    const qsizetype shared = std::min(a.size(), b.size());
    for (qsizetype k = 0; k < shared; ++k) {
        if (a.at(k) == b.at(k))
            score += wordWeights[std::size_t(k)];
    }
    return score;
}

} // namespace

QStringList payeeWords(const QString& text)
{
    QStringList words;
    QString word;
    // The index runs one past the end, so that a word reaching the end of the text is appended
    // too.
    for (qsizetype i = 0; i <= text.size() && words.size() < 4; ++i) {
        if (i < text.size() && isWordCharacter(text.at(i))) {
            word += text.at(i).toUpper();
        } else if (!word.isEmpty()) {
            words.append(word);
            word.clear();
        }
    }
    return words;
}

int payeeWordScore(const QString& payee, const QString& signature)
{
    // Letter case counts here: "Shell" against "SHELL" is not equal and gets 40 from its word. The
    // test comes before the one for empty texts, so two empty ones score 100.
    if (payee == signature)
        return 100;
    if (payee.isEmpty() || signature.isEmpty())
        return 0;
    return wordScore(payeeWords(payee), payeeWords(signature));
}

XFilterPytoMatch::XFilterPytoMatch(const QString& payee, int accountId, const QDate& since,
                                   int threshold)
    : m_payee(payee)
    , m_accountId(accountId)
    , m_since(since)
    , m_threshold(threshold)
{
}

bool XFilterPytoMatch::match(const XData& record) const
{
    return record.kind != XDataType::Free && record.account == m_accountId &&
           record.date >= m_since &&
           payeeWordScore(m_payee, record.getImportSignature()) > m_threshold;
}

XEnvelopeGuesser::XEnvelopeGuesser(const XManager& store, int accountId, const QDate& since,
                                   int threshold)
    : m_accountId(accountId)
    , m_since(since)
    , m_threshold(threshold)
{
    for (int xid = 0; xid < store.getCount(); ++xid)
        count(store.getXData(xid));
}

bool XEnvelopeGuesser::takes(const XData& record) const
{
    return record.kind != XDataType::Free && !record.deleting && record.account == m_accountId &&
           record.date >= m_since;
}

int XEnvelopeGuesser::groupOf(const QString& signature)
{
    const auto found = m_bySignature.constFind(signature);
    if (found != m_bySignature.constEnd())
        return *found;
    const int id = int(m_groups.size());
    Group group;
    group.signature = signature;
    group.words = payeeWords(signature);
    // Ids are handed out in rising order, so each of these lists is sorted and names a group once.
    for (qsizetype k = 0; k < group.words.size(); ++k)
        m_byWord[k][group.words.at(k)].push_back(id);
    m_groups.push_back(std::move(group));
    m_bySignature.insert(signature, id);
    return id;
}

void XEnvelopeGuesser::count(const XData& record)
{
    if (takes(record))
        ++m_groups[std::size_t(groupOf(record.getImportSignature()))].envelopes[record.envelope];
}

void XEnvelopeGuesser::forget(const XData& record)
{
    // The record must still have the account, date, signature and envelope it was counted with;
    // otherwise the old tally stays and keeps influencing guesses.
    if (!takes(record))
        return;
    const auto found = m_bySignature.constFind(record.getImportSignature());
    if (found == m_bySignature.constEnd())
        return;
    std::map<int, int>& envelopes = m_groups[std::size_t(*found)].envelopes;
    const auto at = envelopes.find(record.envelope);
    if (at != envelopes.end() && --at->second <= 0)
        envelopes.erase(at);
}

bool XEnvelopeGuesser::agree(const Group& group, int& envelope)
{
    for (const auto& [id, records] : group.envelopes) {
        if (records <= 0)
            continue;
        // The first envelope met becomes the one that all later records, of this group and the
        // next, must share. -1 is compared like any other id, so records in -1 and 7 disagree.
        if (envelope == NoEnvelopeYet)
            envelope = id;
        else if (envelope != id)
            return false;
    }
    return true;
}

int XEnvelopeGuesser::guess(const QString& payee, int fallback) const
{
    // Nothing scores above 100; from 75 on only an equal signature does.
    if (m_threshold >= 100)
        return fallback;
    int envelope = NoEnvelopeYet;
    const auto decided = [&] {
        return envelope == NoEnvelopeYet || envelope == -1 ? fallback : envelope;
    };

    if (m_threshold < 0) {
        // Every record scores at least 0.
        for (const Group& group : m_groups) {
            if (!agree(group, envelope))
                return fallback;
        }
        return decided();
    }

    // An equal signature scores 100, above any threshold that gets here, so its group is merged
    // without comparing words.
    const auto exact = m_bySignature.constFind(payee);
    if (exact != m_bySignature.constEnd() && !agree(m_groups[std::size_t(*exact)], envelope))
        return fallback;
    if (payee.isEmpty() || m_threshold >= wordMaximum)
        return decided();

    // The groups sharing a word in the same place. A place whose word the threshold cannot do
    // without (the others together score no more than it) narrows them to its own list.
    const QStringList words = payeeWords(payee);
    const std::vector<int>* narrowest = nullptr;
    bool required = false;
    std::vector<int> candidates;
    for (qsizetype k = 0; k < 4; ++k) {
        // Without place k the other words reach at most 35, 55, 65 or 70. A threshold of 60
        // therefore requires the first two words, and one of 30 requires none.
        if (wordMaximum - wordWeights[std::size_t(k)] > m_threshold)
            continue;
        required = true;
        // With a required word absent from the payee, or known to no group, only the exact group
        // can count.
        if (k >= words.size())
            return decided();
        const auto list = m_byWord[k].constFind(words.at(k));
        if (list == m_byWord[k].constEnd())
            return decided();
        if (!narrowest || list->size() < narrowest->size())
            narrowest = &*list;
    }
    if (!required) {
        for (qsizetype k = 0; k < words.size(); ++k) {
            const auto list = m_byWord[k].constFind(words.at(k));
            if (list != m_byWord[k].constEnd())
                candidates.insert(candidates.end(), list->begin(), list->end());
        }
        // A group sharing two words stands in two lists; sorting brings its ids together so that
        // unique leaves one.
        std::sort(candidates.begin(), candidates.end());
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
        narrowest = &candidates;
    }
    for (const int id : *narrowest) {
        const Group& group = m_groups[std::size_t(id)];
        // One shared word only makes a candidate; the whole score decides. The group equal to the
        // payee was merged above.
        if (group.signature == payee || wordScore(words, group.words) <= m_threshold)
            continue;
        if (!agree(group, envelope))
            return fallback;
    }
    return decided();
}
