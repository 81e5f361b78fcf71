/*
 * Decides which transactions a register view lists. The criteria sit in data, filled by a preset
 * filter mode, the dialog or the quick filter text, and match tests one record against them, every
 * active criterion having to hold. Envelope questions that take in descendants are answered from
 * lookup vectors indexed by envelope id, which prepare builds beforehand so that match need not
 * walk the tree for each record. A change to the view's id, its mode, the envelope criterion or
 * the envelope tree therefore needs another prepare before the next match.
 */
#include "xviewconfig.h"

#include "brelvodata.h"
#include "kvdatetools.h"
#include "kvstring.h"
#include "mainwindowbase.h"
#include "prompter.h"
#include "xitem.h"
#include "xviewconfigdialog.h"

#include <QStringList>

namespace {

// A record's text field as far as its first zero unit, without copying it.
QStringView textOf(const char16_t* field, int size)
{
    // Stops at size when the field is full and has no zero unit. The view points into the record,
    // so it must not outlive it.
    int length = 0;
    while (length < size && field[length] != 0)
        ++length;
    return QStringView(field, length);
}

} // namespace

// The range dates copy day, which works only while day is declared before them in the class, since
// members are initialised in declaration order.
XViewConfigData::XViewConfigData(XViewMode mode)
    : mode(mode)
    , day(QDate::currentDate())
    , dateFrom(day)
    , dateTo(day)
{
}

XViewConfig::XViewConfig(XViewMode mode, int id, XViewFilterMode filterMode)
    : id(id)
    , data(mode)
    , m_document(MainWindowBase::mainWindow->data)
{
    // Without a stored setting the order is descending, so the newest transactions come first.
    const bool ascending =
        m_document.settings
            .getSetting(BrelvoSettingsBin::App, QStringLiteral("XModel.sortXTableAsc"), false)
            .toBool();
    sortInfo = XSortInfo{XDataField::Date, ascending ? Qt::AscendingOrder : Qt::DescendingOrder};
    setFilterMode(filterMode);
    prepare();
}

XViewConfig::~XViewConfig() = default;

// Switches each criterion group back to its "any" state and empties the quick filter. Search
// texts, amounts, the date range and includeDescendants keep their values, as they have no effect
// or are merely kept while their switches are off.
void XViewConfig::reset()
{
    data.anyDate = true;
    data.specificDay = data.dateRange = false;
    data.anyCode = true;
    data.codeNumbers = data.codeNonNumbers = data.codeText = false;
    data.anyPayee = true;
    data.payeeText = false;
    data.anyType = true;
    data.transfersOnly = data.multiplesOnly = data.byEnvAct = false;
    data.anyAmount = true;
    data.anyDeposit = data.anyPayment = data.specificAmount = data.amountRange = false;
    data.anyCleared = true;
    data.clearedOnly = data.notCleared = data.notClearedOrPending = false;
    data.anyMemo = true;
    data.memoText = false;
    data.anyImport = true;
    data.importsNew = data.importsNone = false;
    data.quickText.clear();
    data.quickIsAmount = false;
    data.quickAmount = KvDecimal();
    data.quickDay = data.quickAfter = data.quickBefore = data.quickFrom = data.quickTo = QDate();
}

void XViewConfig::setFilterMode(XViewFilterMode filterMode)
{
    // Starting from a clean state keeps presets from piling up. It also drops a quick filter, so
    // setQuickFilter has to come after this call.
    reset();
    const auto unclearedAndPending = [this] {
        data.anyCleared = false;
        data.notClearedOrPending = true;
    };
    // Modes 3 to 5 combine two criteria: mode 3, for example, passes only records that are not
    // payments and whose status is not 3. Modes without a case leave the view unfiltered.
    switch (filterMode) {
    case 2:
        unclearedAndPending();
        break;
    case 3:
        data.anyAmount = false;
        data.anyDeposit = true;
        unclearedAndPending();
        break;
    case 4:
        data.anyCode = false;
        data.codeNumbers = true;
        unclearedAndPending();
        break;
    case 5:
        data.anyCode = false;
        data.codeNonNumbers = true;
        unclearedAndPending();
        break;
    case 6:
        data.anyImport = false;
        data.importsNew = true;
        break;
    default:
        break;
    }
}

bool XViewConfig::edit(QWidget* parent)
{
    XViewConfigDialog dialog(data, parent);
    return Prompter::exec(dialog) == QDialog::Accepted;
}

XSumMode XViewConfig::getSumMode() const
{
    // Any one of the cleared criteria switches the sum mode, and the view's mode then picks
    // between the account and the envelope side.
    if (!data.clearedOnly && !data.notCleared && !data.notClearedOrPending)
        return XSumMode::All;
    return data.mode == XViewMode::Account ? XSumMode::AccountCleared : XSumMode::EnvelopeCleared;
}

// Tries the text as a date, then as a date phrase, and last as an amount. The trimmed text is kept
// in every case: when a phrase holds an unreadable date, no date is set and matchQuick falls back
// to searching for the whole text.
void XViewConfig::setQuickFilter(const QString& text)
{
    data.quickText = text.trimmed();
    data.quickIsAmount = false;
    data.quickAmount = KvDecimal();
    data.quickDay = data.quickAfter = data.quickBefore = data.quickFrom = data.quickTo = QDate();

    const QStringList pieces = data.quickText.split(u' ', Qt::SkipEmptyParts);
    const auto is = [](const QString& piece, const char* keyword) {
        return piece.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
    };
    if (pieces.size() == 1) {
        // A single word that reads as a date is settled here and is not tried as an amount.
        const QDate date = KvDateTools::parse(pieces[0]);
        if (date.isValid()) {
            data.quickDay = date;
            return;
        }
    } else if (pieces.size() == 2 && (is(pieces[0], "since") || is(pieces[0], "after"))) {
        data.quickAfter = KvDateTools::parse(pieces[1]);
        return;
    } else if (pieces.size() == 2 && is(pieces[0], "before")) {
        data.quickBefore = KvDateTools::parse(pieces[1]);
        // Three pieces with a separator in the middle count as a range even when the dates fail to
        // parse. "100 - 20" with spaces thus leaves here as plain text and is not evaluated as an
        // amount.
        return;
    } else if (pieces.size() == 3 &&
               (is(pieces[1], "to") || pieces[1] == u".." || pieces[1] == u"-")) {
        const QDate from = KvDateTools::parse(pieces[0]);
        const QDate to = KvDateTools::parse(pieces[2]);
        if (from.isValid() && to.isValid()) {
            data.quickFrom = from;
            data.quickTo = to;
        }
        return;
    }
    data.quickIsAmount = Kv::StringTools::canEvaluate(KvDecimal::clean(data.quickText));
    if (data.quickIsAmount)
        data.quickAmount = KvDecimal(data.quickText);
}

// Sets marks[n] for the envelope with id n and for all its descendants, using an explicit stack
// instead of recursion. An unknown envelope leaves every mark false, so nothing matches it.
void XViewConfig::markSubtree(const BrelvoData& document, int envelopeId, std::vector<bool>& marks)
{
    marks.assign(std::size_t(std::max(document.envelopeList.getNextId(), 0)), false);
    if (!document.envelopeList.envelopeExists(envelopeId))
        return;
    std::vector<const Envelope*> pending{document.envelopeList.getEnvelopeById(envelopeId)};
    while (!pending.empty()) {
        const Envelope* envelope = pending.back();
        pending.pop_back();
        const int own = envelope->getId();
        if (own >= 0) {
            // Guards against an id at or beyond getNextId: with 5 marks and id 7 the vector grows
            // to 8 entries.
            if (std::size_t(own) >= marks.size())
                marks.resize(std::size_t(own) + 1, false);
            marks[std::size_t(own)] = true;
        }
        for (int row = 0; row < envelope->getChildCount(); ++row)
            pending.push_back(envelope->getChildByIndex(row));
    }
}

// Vectors that the present criteria do not need are emptied, so no marks from an earlier mode
// remain.
void XViewConfig::prepare()
{
    if (data.mode == XViewMode::Envelope)
        markSubtree(m_document, id, m_members);
    else
        m_members.clear();
    if (data.mode == XViewMode::Account && data.byEnvAct)
        markSubtree(m_document, data.envActId, m_byEnvelope);
    else
        m_byEnvelope.clear();
}

// Gives the ids in ascending order, as the marks are indexed by id. With descendants included the
// list comes from prepare's marks and is empty if the envelope did not exist then.
std::vector<int> XViewConfig::memberNodes() const
{
    if (data.mode == XViewMode::Account || !data.includeDescendants)
        return {id};
    std::vector<int> nodes;
    for (std::size_t envelope = 0; envelope < m_members.size(); ++envelope) {
        if (m_members[envelope])
            nodes.push_back(int(envelope));
    }
    return nodes;
}

bool XViewConfig::compare(const QString& text, const QString& pattern, bool caseSensitive,
                          bool regex, bool exact)
{
    // A throwaway cache: a regex is compiled anew on each call here, whereas match passes caches
    // that last from record to record.
    Pattern cache;
    return compareText(text, pattern, caseSensitive, regex, exact, cache);
}

bool XViewConfig::compareText(QStringView text, const QString& pattern, bool caseSensitive,
                              bool regex, bool exact, Pattern& cache)
{
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (!regex)
        return exact ? text.compare(pattern, cs) == 0 : text.contains(pattern, cs);
    // Recompiles only when the pattern or its case sensitivity changes, so a pass over many
    // records compiles once. match is const yet updates these caches, so one object must not run
    // it on two threads at once.
    if (!cache.compiled || cache.source != pattern || cache.caseSensitive != caseSensitive) {
        cache.source = pattern;
        cache.caseSensitive = caseSensitive;
        cache.compiled = true;
        cache.expression =
            QRegularExpression(pattern, caseSensitive ? QRegularExpression::NoPatternOption
                                                      : QRegularExpression::CaseInsensitiveOption);
    }
    // An invalid pattern matches nothing rather than raising an error.
    if (!cache.expression.isValid())
        return false;
    const QRegularExpressionMatch found = cache.expression.match(text);
    if (!found.hasMatch())
        return false;
    // Exact asks the match found to span the whole text: "rent" captures 4 of the 8 characters of
    // "rent May" and is refused.
    return !exact || found.capturedLength() == text.size();
}

bool XViewConfig::isMember(const XData& record) const
{
    if (data.mode == XViewMode::Account)
        return record.account == id;
    if (data.includeDescendants)
        return isMarked(m_members, record.envelope);
    return record.envelope == id;
}

// The first switch that is set decides: transfersOnly before multiplesOnly before byEnvAct. For
// byEnvAct, envActId is an account in an envelope view and an envelope in an account view.
bool XViewConfig::matchType(const XData& record) const
{
    if (data.transfersOnly) {
        return record.kind == XDataType::Xfer || record.kind == XDataType::EnvMultMom ||
               record.kind == XDataType::ActMultKidXfer || record.kind == XDataType::EnvMultKidXfer;
    }
    if (data.multiplesOnly) {
        return record.kind == XDataType::ActMultMom || record.kind == XDataType::EnvMultMom ||
               record.kind == XDataType::ActMultKid;
    }
    if (!data.byEnvAct)
        return true;
    if (data.mode == XViewMode::Envelope) {
        switch (record.kind) {
        case XDataType::Xfer:
        case XDataType::Simple:
            return record.account == data.envActId;
        case XDataType::ActMultKid: {
            // A split line is judged by its parent's account. The range check comes first because
            // parentXid indexes the store; a line without a valid parent does not match.
            const XManager& store = m_document.xManager;
            if (record.parentXid < 0 || record.parentXid >= store.getCount())
                return false;
            return store.getXData(record.parentXid).account == data.envActId;
        }
        default:
            return false;
        }
    }
    switch (record.kind) {
    case XDataType::Xfer:
    case XDataType::Simple:
        return data.includeDescendants ? isMarked(m_byEnvelope, record.envelope)
                                       : record.envelope == data.envActId;
    case XDataType::ActMultMom: {
        // An envelope that left the tree holds no line any more.
        if (!m_document.envelopeList.envelopeExists(data.envActId))
            return false;
        const auto* split =
            dynamic_cast<const XActMultMomItem*>(&m_document.xManager.getXItem(record.xid));
        // A record of this kind must belong to an XActMultMomItem. The exception is a QString, so
        // a handler for std::exception does not catch it.
        if (!split)
            throw QStringLiteral("Bad cast to Account Multiple Mom.");
        return split->includesEnvelope(data.envActId, data.includeDescendants,
                                       m_document.envelopeList);
    }
    default:
        return false;
    }
}

// setQuickFilter sets at most one kind of date condition, and a valid one decides alone; text and
// amount count only without it.
bool XViewConfig::matchQuick(const XData& record) const
{
    if (data.quickDay.isValid())
        return record.date == data.quickDay;
    if (data.quickAfter.isValid())
        return record.date > data.quickAfter;
    if (data.quickBefore.isValid())
        return record.date < data.quickBefore;
    if (data.quickFrom.isValid())
        return record.date >= data.quickFrom && record.date <= data.quickTo;
    if (data.quickText.isEmpty())
        return true;
    if (textOf(record.payee, XData::TextSize).contains(data.quickText, Qt::CaseInsensitive) ||
        textOf(record.memo, XData::TextSize).contains(data.quickText, Qt::CaseInsensitive) ||
        textOf(record.code, XData::CodeSize).contains(data.quickText, Qt::CaseInsensitive))
        return true;
    // The sign is ignored, so typing 25 finds both 25 and -25.
    return data.quickIsAmount &&
           (record.amount == data.quickAmount || record.amount == -data.quickAmount);
}

// Free records and those outside the view's account or envelope drop out first, before the
// costlier tests. In each group the "any" flag overrides the detailed switches beneath it.
bool XViewConfig::match(const XData& record) const
{
    if (record.kind == XDataType::Free)
        return false;
    if (!isMember(record))
        return false;

    if (!data.anyDate) {
        if (data.specificDay && !(record.date == data.day))
            return false;
        if (data.dateRange && !(record.date >= data.dateFrom && record.date <= data.dateTo))
            return false;
    }

    if (!data.anyCode) {
        const QStringView code = textOf(record.code, XData::CodeSize);
        if (data.codeNumbers || data.codeNonNumbers) {
            bool ok = false;
            const qlonglong number = code.toLongLong(&ok, 10);
            // "1042" is a number; "12a", an empty code, "0" and a value too large for 64 bits are
            // not.
            const bool isNumber = ok && number != 0;
            // One comparison serves both switches: with codeNonNumbers alone, codeNumbers is false
            // and numeric codes are refused. If both are set, codeNumbers wins.
            if (data.codeNumbers != isNumber)
                return false;
        }
        if (data.codeText && !compareText(code, data.codeSearch, data.codeCaseSensitive,
                                          data.codeRegex, data.codeExact, m_codePattern))
            return false;
    }
    if (!data.anyPayee && data.payeeText &&
        !compareText(textOf(record.payee, XData::TextSize), data.payeeSearch,
                     data.payeeCaseSensitive, data.payeeRegex, data.payeeExact, m_payeePattern))
        return false;
    if (!data.anyMemo && data.memoText &&
        !compareText(textOf(record.memo, XData::TextSize), data.memoSearch, data.memoCaseSensitive,
                     data.memoRegex, data.memoExact, m_memoPattern))
        return false;

    if (!data.anyType && !matchType(record))
        return false;

    if (!data.anyAmount) {
        const KvDecimal amount = record.amount;
        // A zero amount passes both the deposit and the payment test.
        if (data.anyDeposit && amount.count() < 0)
            return false;
        if (data.anyPayment && amount.count() > 0)
            return false;
        if (data.specificAmount && amount != data.amount && amount != -data.amount)
            return false;
        // Both bounds belong to the range and the sign counts: -50 lies outside 10 to 100.
        if (data.amountRange && (amount < data.amountFrom || amount > data.amountTo))
            return false;
    }

    if (!data.anyCleared) {
        // Each side of a transaction has its own status, and the view's mode picks which one is
        // tested. Status 2 passes both clearedOnly and notClearedOrPending, but not notCleared,
        // which takes 1 alone.
        const int status =
            data.mode == XViewMode::Account ? record.accountStatus : record.envelopeStatus;
        if (data.clearedOnly && status != 2 && status != 3)
            return false;
        if (data.notCleared && status != 1)
            return false;
        if (data.notClearedOrPending && status == 3)
            return false;
    }

    if (!data.anyImport) {
        if (data.importsNew && !record.importing)
            return false;
        if (data.importsNone && record.importing)
            return false;
    }

    return matchQuick(record);
}
