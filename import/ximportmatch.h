#pragma once

#include "kvmatchmatrix.h"
#include "xfilter.h"
#include "ximportitem.h"

#include <QDate>

#include <vector>

class XManager;
class XIndex;
struct XImportOptions;
struct XIndexItem;

// The records an import pairs its lines with: the records in use of one account dated on or
// after a day.
class XImportFilter final : public XFilter
{
public:
    XImportFilter(int accountId, const QDate& minDate);
    bool match(const XData& record) const override;

private:
    qint32 m_accountId;
    QDate m_minDate;
};

// The score of pairing a record with a statement line; 0 means they do not pair.
//  1. Amounts differ (exactly, in cents): 0.
//  2. With "Assume Check Numbers are Unique", the line's check number a and the record's code c
//     read as 64-bit integers (0 for no number; above a positive maximum check number, 0):
//     c above 0 scores 100 when a equals c and 0 otherwise; a differing from c scores 0.
//  3. A record already confirmed by an import (cleared or pending, with a posted date and a
//     signature) pairs only with a line of its posted date, else 0: its date is no guide, as
//     an overlapping statement often repeats an amount a few days on (the same coffee), and
//     that line is a new transaction. 100 when its signature also equals the line's payee (as
//     the record would keep it, cut to the field's size): the very line that confirmed or made
//     it. Otherwise the bank reworded the line between two downloads ("COFFEE HOUSE", then
//     "Coffee House #12"): 95, plus 1 for each word the first four words of the payee and of
//     the signature share (upper-cased, wherever they stand), so at most 99. The very line
//     ranks first, then the line that resembles the record most; a record paired by its date
//     alone scores 94 at most unless its signature is the payee, so a typed record of the
//     same day comes after the record the bank confirmed.
//  4. Any other record already cleared or pending whose posted date lies before the base
//     date less the threshold: 0.
//  5. Posted date and signature equal to the line's date and payee: 100.
//  6. Otherwise, d days between the record's date and the line's: 0 when d is above the
//     threshold, else 99 - d, less 5 more when the signature differs from the payee.
// The options (threshold, unique check numbers, maximum check number) are read as the import
// dialog left them. A line without a valid date (no reader gives one) scores 0.
class ScoreFunctor final
{
public:
    ScoreFunctor(const XManager& store, const XImportOptions& options, const QDate& baseDate);

    int operator()(const XIndexItem& record, const XImportItem& line) const;
    // The same for a record of the store.
    int score(const XData& record, const XImportItem& line) const;

    // What the rules read: a check number as they compare it, and the options.
    qint64 checkNumber(const QString& text) const;
    // Whether an import confirmed the record: cleared or pending, with a posted date and a
    // signature. Such a record pairs by its posted date only.
    static bool confirmedByImport(const XData& record);
    bool uniqueChecks() const { return m_uniqueChecks; }
    qint32 threshold() const { return m_threshold; }
    const QDate& baseDate() const { return m_baseDate; }
    const XManager& store() const { return m_store; }

private:
    const XManager& m_store;
    bool m_uniqueChecks;
    QDate m_baseDate;
    qint32 m_threshold;
    qint64 m_maxCheckNo;
};

// The one-to-one pairing of an import: the pairs KvMatchMatrix::unique(candidates, lines,
// score) chooses, in the same order (score descending, then record position, then line
// position), but only the pairs that can score are scored: equal amounts, and dates within
// the threshold (not for records an import confirmed), or equal positive check numbers, or
// the line's date as the posted date of a record an import confirmed, or the line's own date
// and payee as posted date and signature. So the work follows those pairs, not records times
// lines.
class XImportMatcher final
{
public:
    // candidates: the records in date order (their positions are the left indices); lines in
    // file order (the right indices), each with a valid date. pairsScored, when given, receives how
    // many pairs were scored.
    static std::vector<KvMatchMatrix::Match> match(const XIndex& candidates,
                                                   const std::vector<XImportItem>& lines,
                                                   const ScoreFunctor& score,
                                                   qint64* pairsScored = nullptr);
};
