/*
 * Turns statement lines into edits and new records in the store, in passes that hand their work on
 * through members. The constructor settles signs, date range and ids; match() then fills
 * m_candidates and two tables, of which unclear() reads the one by record and create() the one by
 * line. Both tables refer to positions in m_candidates, so that index must stay as match() left it
 * until create() is done.
 */
#include "ximportrun.h"

#include "accountlist.h"
#include "envelopelist.h"
#include "xenvelopeguess.h"
#include "ximportmatch.h"
#include "xitem.h"
#include "xmanager.h"
#include "xsort.h"
#include "xtemplate.h"

#include <QRegularExpression>

#include <chrono>
#include <optional>

namespace {

// A filter's text applied to a payee or memo: on a match, what its first group caught. An
// empty filter, and one that is no valid expression, leaves the text alone.
void applyFilter(const QRegularExpression& filter, QString& text)
{
    if (filter.pattern().isEmpty() || !filter.isValid())
        return;
    // The pattern may match anywhere in the text: "POS (.+)" turns "POS BAKERY 12" into "BAKERY
    // 12". A match whose first group is absent or caught nothing empties the text.
    const QRegularExpressionMatch m = filter.match(text);
    if (m.hasMatch())
        text = m.captured(1);
}

} // namespace

XImportRun::XImportRun(XManager& store, const AccountList& accounts, const EnvelopeList& envelopes,
                       const XImportOptions& options, std::vector<XImportItem> lines,
                       const QDate& today)
    : m_store(store)
    , m_options(options)
    , m_lines(std::move(lines))
    , m_today(today)
    , m_minDate(today)
{
    // Signs are turned before any matching, so scoring and creation see the same amounts. Without
    // lines m_maxDate stays invalid, which unclear() tests.
    for (XImportItem& line : m_lines) {
        m_minDate = std::min(m_minDate, line.date);
        m_maxDate = m_maxDate.isValid() ? std::max(m_maxDate, line.date) : line.date;
        if (m_options.swapPaymentDeposit)
            line.amount = -line.amount;
    }
    m_result.accountId = accounts.getAccountByName(m_options.account)->getId();
    m_envelopeId = envelopes.getEnvelopeByName(m_options.envelope)->getId();
}

const XImportResult& XImportRun::run()
{
    const XBatchScope batch(m_store);
    match();
    unclear();
    create();
    return m_result;
}

void XImportRun::match()
{
    if (!m_options.automatic)
        return;
    // The 30 extra days let a line pair with a record entered well before it: with an earliest
    // line of 31 May, records from 1 May on are candidates.
    m_store.refreshXIndex(m_candidates, XSumMode::None,
                          XImportFilter(m_result.accountId, m_minDate.addDays(-30)),
                          XSortInfo{XDataField::Date, Qt::AscendingOrder}, XSortContext{});
    const ScoreFunctor score(m_store, m_options, m_minDate);
    m_pairOfLine.assign(m_lines.size(), -1);
    m_pairedRecord.assign(std::size_t(m_candidates.size()), false);
    for (const KvMatchMatrix::Match& m :
         XImportMatcher::match(m_candidates, m_lines, score, &m_result.pairsScored)) {
        m_pairOfLine[m.right] = int(m.left);
        m_pairedRecord[m.left] = true;
    }
}

void XImportRun::unclear()
{
    if (!m_options.automatic || !m_options.unclear || !m_maxDate.isValid())
        return;
    // Only the statement's own period: a record after its last line may simply not have
    // reached the bank yet.
    const QDate first = m_minDate.addDays(1);
    for (int i = 0; i < m_candidates.size(); ++i) {
        if (m_pairedRecord[std::size_t(i)])
            continue;
        const XData& r = m_store.getXData(m_candidates[i].xid);
        // A record dated 28 April but posted 5 May is judged by 5 May.
        const QDate compared = r.postDate.isValid() ? r.postDate.toDate() : r.date.toDate();
        // With lines from 3 to 20 May, only records of 4 to 20 May can be uncleared. Those already
        // uncleared (1) are passed over, so they don't count as changes.
        if (r.accountStatus == 1 || compared < first || compared > m_maxDate)
            continue;
        m_store.getXItem(m_candidates[i].xid).setField(XDataField::AccountStatus, 1);
        m_result.changed = true;
        ++m_result.uncleared;
    }
}

void XImportRun::create()
{
    using Clock = std::chrono::steady_clock;
    const qint64 maxCheckNo = m_options.maxValidCheckNo();
    std::optional<XEnvelopeGuesser> guesser;
    if (m_options.setEnvelopes) {
        const Clock::time_point start = Clock::now();
        guesser.emplace(m_store, m_result.accountId, m_options.guessSince(m_today),
                        m_options.guessThreshold());
        m_result.guessSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    const QRegularExpression payeeFilter(m_options.payToFilter);
    const QRegularExpression memoFilter(m_options.memoFilter);

    for (std::size_t j = 0; j < m_lines.size(); ++j) {
        const XImportItem& line = m_lines[j];
        // The table is empty when match() returned early; every line then makes a new record.
        const int position = m_pairOfLine.empty() ? -1 : m_pairOfLine[j];
        if (position >= 0) {
            XItem& item = m_store.getXItem(m_candidates[position].xid);
            if (item.getXData().accountStatus == 1) {
                // The guesser must drop the record as it stood before the edits and count it again
                // after them, or its old state would stay in the tallies.
                if (guesser)
                    guesser->forget(item.getXData());
                item.setField(XDataField::AccountStatus, 2);
                item.setPost(line.date);
                item.setSign(line.payee);
                if (guesser)
                    guesser->count(item.getXData());
                m_result.changed = true;
            }
            item.setImporting();
            ++m_result.paired;
            continue;
        }

        XTemplate t;
        t.type = XTemplateType::Simple;
        t.account = m_result.accountId;
        t.envelope = m_envelopeId;
        if (guesser) {
            const Clock::time_point start = Clock::now();
            t.envelope = guesser->guess(line.payee, m_envelopeId);
            m_result.guessSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        }
        t.code = line.checkNo;
        // With a limit of 9999, "10250" is cleared and gets a type text below, while "ATM"
        // converts to 0 and stays. A limit of 0 or less turns the test off.
        if (maxCheckNo > 0 && t.code.toLongLong() > maxCheckNo)
            t.code.clear();
        if (t.code.isEmpty())
            t.code = line.amount < KvDecimal() ? m_options.typeMinus : m_options.typePlus;
        t.accountStatus = line.cleared ? 2 : 1;
        t.envelopeStatus = 1;
        t.date = line.date;
        t.memo = line.memo;
        t.payee = line.payee;
        t.amount = line.amount;
        // Filtering comes before the swap, so each filter works on the statement's own field,
        // wherever its text ends up.
        applyFilter(payeeFilter, t.payee);
        applyFilter(memoFilter, t.memo);
        if (m_options.swapPaytoMemo)
            std::swap(t.payee, t.memo);

        XItem& item = m_store.createXItem(t);
        item.setImporting();
        item.setPost(line.date);
        // The signature is the unfiltered payee, the same text the guess was made from.
        item.setSign(line.payee);
        if (guesser)
            guesser->count(item.getXData());
        m_result.changed = true;
        ++m_result.created;
    }
}
