#pragma once

#include "kvdecimal.h"
#include "reporttable.h"
#include "xfilter.h"

#include <QCoreApplication>
#include <QDate>
#include <QList>
#include <QString>

#include <utility>
#include <vector>

class EnvelopeList;
class XManager;

// The sums of one line of the envelope activity report, in cents.
struct EnvActItem
{
    qint32 id = 0;
    QString name;       // the envelope's name when the report was made
    KvDecimal allocs;   // positive amounts of non-transfer records in the range
    KvDecimal expenses; // magnitudes of the other non-transfer amounts in the range
    KvDecimal xfersIn;  // positive amounts of transfer records in the range
    KvDecimal xfersOut; // magnitudes of the other transfer amounts in the range
    KvDecimal start;    // every amount dated before From

    // What the line holds at the end of the range.
    KvDecimal end() const { return start + allocs + xfersIn - expenses - xfersOut; }
    // Adds another line's sums (the id and name stay).
    void add(const EnvActItem& other);
};

// Selects nothing, but adds each record, once, to the sums of its own envelope: a record in use
// with an envelope, dated before From, counts in start whatever its kind; one dated after To
// counts nowhere; one in the range counts as a transfer (kinds 1, 4 and 7) or as an allocation
// or expense (every other kind), in by a positive amount and out by any other. own is indexed
// by envelope id; a record whose envelope lies outside it is passed over. An invalid From lets
// no record count in start, an invalid To lets none count in the range, as comparisons with an
// invalid QDate do.
class EnvActFilter final : public XFilter
{
public:
    EnvActFilter(const QDate& from, const QDate& to, std::vector<EnvActItem>& own);
    bool match(const XData& record) const override;

private:
    qint64 m_fromDay;
    qint64 m_toDay;
    std::vector<EnvActItem>& m_own; // not owned
};

// The envelope activity report: for each selected envelope, always with every envelope below
// it, the money that entered and left it in a date range, gross or scaled to an average per
// day, week, month, quarter or year, and its balances at the start and end of the range. It
// reads the document only while it is refreshed. No widgets: the dialog answers the weaver,
// the clipboard and the export with it.
class EnvelopeActivityReport final : public LetterReport
{
    Q_DECLARE_TR_FUNCTIONS(EnvelopeActivityDialog)

public:
    // Column codes, in the order in which shown columns appear.
    enum Column
    {
        EnvelopeColumn = 1,
        AllocColumn = 2,
        ExpenseColumn = 3,
        XferInColumn = 4,
        XferOutColumn = 5,
        AllInColumn = 6,
        AllOutColumn = 7,
        StartColumn = 8,
        EndColumn = 9,
    };

    // The date-range presets: From and To of entry 1 to 12 ("This Week" ... "Last Year") on
    // the day today, weeks running Sunday to Saturday; two invalid dates for entry 0
    // ("Custom") and any other.
    static std::pair<QDate, QDate> presetRange(int index, const QDate& today);
    // The factor of an averaging choice (0 gross, 1 day, 2 week, 3 month, 4 quarter, 5 year)
    // over the days from From to To, both counted (an invalid date makes that count 1).
    static double scaleFactor(int average, const QDate& from, const QDate& to);
    // Cents scaled by the factor, rounded half away from zero to whole cents; 0 when the
    // result is not a number or does not fit. A factor of exactly 1 keeps the cents as they are.
    static KvDecimal scaled(KvDecimal cents, double factor);

    EnvelopeActivityReport(const EnvelopeList& envelopes, const XManager& store);

    // Makes the report anew: one line per selected id that names an envelope, in the order
    // given; the title with both dates; the Envelope column, then the shown codes (2 to 9) in
    // code order, each once.
    void refresh(const QList<int>& selected, const QDate& from, const QDate& to, int average,
                 const QList<int>& shown);

    const QList<EnvActItem>& lines() const { return m_lines; }
    const QList<int>& columns() const { return m_columns; }
    double scale() const { return m_scale; }
    // A line's value in a money column: the scaled sums, or Start and End as they are.
    KvDecimal value(const EnvActItem& line, int code) const;

    QString title() const override { return m_title; }
    QStringList titles() const override;
    int rowCount() const override { return int(m_lines.size()); }
    QStringList fields(int row) const override;
    // Every column but Envelope.
    bool isMoneyOrDateColumn(int column) const override;
    QList<int> columnWeights() const override;
    ReportCell headerCell(int column) const override;
    ReportCell pageCell(int row, int column) const override;

private:
    QString columnTitle(int code) const;

    const EnvelopeList& m_envelopes; // not owned
    const XManager& m_store;         // not owned
    QString m_title;
    double m_scale = 0.0;
    QList<int> m_columns;
    QList<EnvActItem> m_lines;
};
