#pragma once

#include "kvmatchmatrix.h"
#include "ximportitem.h"
#include "ximportoptions.h"
#include "xindex.h"

#include <QDate>

#include <vector>

class AccountList;
class EnvelopeList;
class XManager;

// What an import did.
struct XImportResult
{
    int accountId = -1;
    bool changed = false;    // a record was changed or made
    int paired = 0;          // lines confirming a record already there
    int created = 0;         // lines made into new transactions
    int uncleared = 0;       // records the statement no longer confirmed
    qint64 pairsScored = 0;  // pairs of a record and a line the matching scored
    double guessSeconds = 0; // time spent guessing envelopes
};

// One import of read statement lines into an account of the store, with the options the
// import dialog left; no dialog or box is shown here. In order:
//  - the lines: "Swap Payment and Deposit" negates every amount; minDate is the earliest of
//    today and the lines' dates;
//  - match(), with Smart Import: the account's records dated from minDate - 30 days on are
//    paired one to one with the lines (ScoreFunctor, XImportMatcher);
//  - unclear(), with Smart Import and "Unclear Missing Transactions": every such record left
//    unpaired that is cleared or pending, and whose posted date (or date, when it has none)
//    lies after minDate and not after the latest line, becomes uncleared;
//  - create(): a line paired with an uncleared record makes it pending with the line's date
//    as posted date and its payee as signature (a cleared or pending record keeps both); every
//    other line becomes a pending simple transaction on the guessed envelope ("AI Envelope
//    Matching", XEnvelopeGuesser) or the default one, its code the check number (or the code
//    text for its sign), its payee and memo through the regex filters and the swap, with the
//    line's date and payee as posted date and signature. Every record touched is marked as
//    freshly imported.
// Records change one at a time through the store, so every change is announced as any edit.
// Failures of the store are thrown as its QString messages; what was done stays done.
class XImportRun final
{
public:
    // Throws "Bad Account name" or "Error: Bad Envelope name" when options names an account or
    // an envelope the trees do not have. The store must outlive the run.
    XImportRun(XManager& store, const AccountList& accounts, const EnvelopeList& envelopes,
               const XImportOptions& options, std::vector<XImportItem> lines, const QDate& today);

    // The steps, to be called once each in this order.
    void match();
    void unclear();
    void create();
    // All three, as one batch of the store (XBatchScope): the registers follow the import
    // once, when it ends or fails.
    const XImportResult& run();

    const XImportResult& result() const { return m_result; }
    const std::vector<XImportItem>& lines() const { return m_lines; }
    const QDate& minDate() const { return m_minDate; }
    int envelopeId() const { return m_envelopeId; }

private:
    XManager& m_store;
    XImportOptions m_options;
    std::vector<XImportItem> m_lines;
    QDate m_today;
    QDate m_minDate;
    QDate m_maxDate;
    int m_envelopeId = 0;
    XIndex m_candidates;
    std::vector<int> m_pairOfLine;    // candidate position per line, -1 when none
    std::vector<bool> m_pairedRecord; // per candidate position
    XImportResult m_result;
};
