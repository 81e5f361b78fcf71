#pragma once

#include "kvdecimal.h"
#include "xfilter.h"
#include "xindex.h"

#include <QDate>
#include <QRegularExpression>
#include <QString>
#include <QStringView>

#include <vector>

class QWidget;
class BrelvoData;

// The kind of a register.
enum class XViewMode : qint32
{
    Account = 0,  // the ledger of one account
    Envelope = 1, // the ledger of one envelope (and, by default, the envelopes below it)
};

// The preset filter a register is opened with or switched to: 0 all transactions, 2 uncleared
// and pending transactions, 3 uncleared and pending credits, 4 uncleared and pending checks,
// 5 uncleared and pending non-checks, 6 freshly imported transactions; 1 is not used.
using XViewFilterMode = int;

// The filter record of a register: radio groups, each with exactly one choice flag true, the
// values the choices compare with, and the quick filter. The view filter dialog edits every
// field from anyDate to importsNone; the quick filter fields are written only by
// XViewConfig::setQuickFilter and setFilterMode.
struct XViewConfigData
{
    explicit XViewConfigData(XViewMode mode = XViewMode::Account);

    XViewMode mode;

    bool anyDate = true;
    bool specificDay = false;
    bool dateRange = false;
    QDate day;
    QDate dateFrom;
    QDate dateTo;

    bool anyCode = true;
    bool codeNumbers = false;
    bool codeNonNumbers = false;
    bool codeText = false;
    QString codeSearch;
    bool codeExact = false;
    bool codeRegex = false;
    bool codeCaseSensitive = false;

    bool anyPayee = true;
    bool payeeText = false;
    QString payeeSearch;
    bool payeeExact = false;
    bool payeeRegex = false;
    bool payeeCaseSensitive = false;

    bool anyType = true;
    bool transfersOnly = false;
    bool multiplesOnly = false;
    bool byEnvAct = false;
    // Envelopes below the named envelope count too: for the register's own envelope and for
    // byEnvAct in an account register.
    bool includeDescendants = true;
    // An envelope id in an account register, an account id in an envelope register.
    qint32 envActId = -1;

    bool anyAmount = true;
    bool anyDeposit = false;
    bool anyPayment = false;
    bool specificAmount = false;
    bool amountRange = false;
    KvDecimal amount;
    KvDecimal amountFrom;
    KvDecimal amountTo;

    bool anyCleared = true;
    bool clearedOnly = false;
    bool notCleared = false;
    bool notClearedOrPending = false;

    bool anyMemo = true;
    bool memoText = false;
    QString memoSearch;
    bool memoExact = false;
    bool memoRegex = false;
    bool memoCaseSensitive = false;

    bool anyImport = true;
    bool importsNew = false;
    bool importsNone = false;

    QString quickText; // trimmed
    bool quickIsAmount = false;
    KvDecimal quickAmount;
    QDate quickDay;
    QDate quickAfter;
    QDate quickBefore;
    QDate quickFrom;
    QDate quickTo;
};

// The view configuration of one register: which account or envelope it lists, its filter (this
// object is the register's XFilter), the quick filter, the sort field and order, and the
// running-sum mode that follows from the filter. Lives as long as its register tab and is
// stored nowhere. Reaches the open document through MainWindowBase::mainWindow, which must
// exist while a configuration does. GUI thread only.
class XViewConfig final : public XFilter
{
public:
    // Defaults for the kind; sorted by date, ascending when the application setting
    // "XModel.sortXTableAsc" is true, else descending; then setFilterMode(filterMode).
    XViewConfig(XViewMode mode, int id, XViewFilterMode filterMode);
    ~XViewConfig() override;
    XViewConfig(const XViewConfig&) = delete;
    XViewConfig& operator=(const XViewConfig&) = delete;

    // reset(), then the preset: 2 uncleared and pending, 3 also deposits only, 4 also checks
    // only, 5 also non-checks only, 6 freshly imported only; 0, 1 and any other value nothing
    // more. Search texts, their flags, the dates and amounts of the groups, envActId and
    // includeDescendants keep their values.
    void setFilterMode(XViewFilterMode filterMode);
    // Every group back to its any choice, the quick filter emptied.
    void reset();
    // The view filter dialog on the filter record, run modally through the Prompter; true when
    // it was accepted, after which the caller rebuilds the model. Cancel changes nothing.
    bool edit(QWidget* parent);

    XViewMode getMode() const { return data.mode; }
    int getId() const { return id; }
    // All (1) unless the clearing group asks for cleared or uncleared transactions; then the
    // register side's cleared sum: AccountCleared (2) or EnvelopeCleared (3).
    XSumMode getSumMode() const;
    const XSortInfo& getSortInfo() const { return sortInfo; }
    void setSortInfo(const XSortInfo& info) { sortInfo = info; }

    // Parses the quick filter: one date, "since"/"after" or "before" and a date, two dates
    // joined by "to", ".." or "-", or else text that may also read as an amount. The caller
    // rebuilds the model.
    void setQuickFilter(const QString& text);

    // Finds the envelopes below the register's envelope (and below a byEnvAct envelope) in the
    // tree as it is now, so that match() decides membership in constant time. Run before every
    // pass of match() over the store and after the envelope tree changed its shape; the model
    // does so for every build.
    void prepare();
    // The nodes whose records the register may list, as prepare() found them: the account, or
    // the envelope with (unless includeDescendants is off) every envelope below it.
    std::vector<int> memberNodes() const;

    // The filter. Never throws for an account or envelope that left the trees: such a record
    // simply does not match. Throws "Bad cast to Account Multiple Mom." for an account split
    // whose wrapper is of another class (the store never makes one).
    bool match(const XData& record) const override;

    // The text test of the code, payee and memo groups: a plain search (anywhere, or the whole
    // text with exact), or with regex a regular expression whose first match must cover the
    // whole text with exact. A pattern that does not compile matches nothing; an empty plain
    // pattern occurs in every text.
    static bool compare(const QString& text, const QString& pattern, bool caseSensitive, bool regex,
                        bool exact);

    // Public as the view filter dialog reads and writes it.
    qint32 id;
    XViewConfigData data;
    XSortInfo sortInfo;

private:
    // A text group's compiled expression, kept between records.
    struct Pattern
    {
        QString source;
        bool caseSensitive = false;
        bool compiled = false;
        QRegularExpression expression;
    };

    static bool compareText(QStringView text, const QString& pattern, bool caseSensitive,
                            bool regex, bool exact, Pattern& cache);
    bool isMember(const XData& record) const;
    bool matchType(const XData& record) const;
    bool matchQuick(const XData& record) const;
    static void markSubtree(const BrelvoData& document, int envelopeId, std::vector<bool>& marks);
    static bool isMarked(const std::vector<bool>& marks, qint32 envelopeId)
    {
        return envelopeId >= 0 && std::size_t(envelopeId) < marks.size() && marks[envelopeId];
    }

    BrelvoData& m_document;
    // Envelope ids of the register's envelope and everything below it; of the byEnvAct
    // envelope and everything below it.
    std::vector<bool> m_members;
    std::vector<bool> m_byEnvelope;
    mutable Pattern m_codePattern;
    mutable Pattern m_payeePattern;
    mutable Pattern m_memoPattern;
};
