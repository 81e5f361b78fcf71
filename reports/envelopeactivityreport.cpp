/*
 * Works out what entered and left each selected envelope in a date range. A filter sorts every
 * counted record into one of five sums of its own envelope, and refresh() then adds up those sums
 * over the subtree of each line. The lines keep gross figures; the averaging factor is stored
 * beside them and applied in value() whenever a figure is asked for. The output methods go through
 * m_columns and value(), so they need a refresh() first.
 */
#include "envelopeactivityreport.h"

#include "envelope.h"
#include "envelopelist.h"
#include "reportdates.h"
#include "xmanager.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

// The end balance needs no adding, as end() derives it from these five sums.
void EnvActItem::add(const EnvActItem& other)
{
    allocs += other.allocs;
    expenses += other.expenses;
    xfersIn += other.xfersIn;
    xfersOut += other.xfersOut;
    start += other.start;
}

EnvActFilter::EnvActFilter(const QDate& from, const QDate& to, std::vector<EnvActItem>& own)
    : m_fromDay(from.toJulianDay())
    , m_toDay(to.toJulianDay())
    , m_own(own)
{
}

bool EnvActFilter::match(const XData& record) const
{
    if (record.kind == XDataType::Free || record.envelope < 0 ||
        std::size_t(record.envelope) >= m_own.size())
        return false;
    EnvActItem& sums = m_own[std::size_t(record.envelope)];
    // Julian days compare as the dates do; a missing date (or a missing From or To) has the
    // smallest day number.
    const qint64 day = record.date.toJulianDay();
    // Neither kind nor sign matters before From: a record of -20 dated the day before simply
    // lowers start by 20.
    if (day < m_fromDay) {
        sums.start += record.amount;
        return false;
    }
    if (day > m_toDay)
        return false;
    const bool transfer = record.kind == XDataType::Xfer || record.kind == XDataType::EnvMultMom ||
                          record.kind == XDataType::EnvMultKidXfer;
    // A zero amount takes the outgoing branch, where it changes nothing.
    const bool in = record.amount.count() > 0;
    // Outgoing amounts are subtracted, so the out sums are positive magnitudes, which end() takes
    // off again. With start 100, an allocation of 50 and a record of -30, expenses is 30 and the
    // end is 120.
    if (transfer) {
        if (in)
            sums.xfersIn += record.amount;
        else
            sums.xfersOut -= record.amount;
    } else {
        if (in)
            sums.allocs += record.amount;
        else
            sums.expenses -= record.amount;
    }
    return false;
}

std::pair<QDate, QDate> EnvelopeActivityReport::presetRange(int index, const QDate& today)
{
    // Qt numbers Monday 1 to Sunday 7, and the remainder makes Sunday 0: a Wednesday goes back
    // three days, a Sunday stays where it is.
    const QDate sunday = today.addDays(-(today.dayOfWeek() % 7));
    const QDate month(today.year(), today.month(), 1);
    const QDate quarter = ReportDates::quarterStart(today);
    switch (index) {
    case 1:
        return {sunday, sunday.addDays(6)};
    case 2:
        return {sunday, today};
    case 3:
        return {sunday.addDays(-7), sunday.addDays(-1)};
    case 4:
        return {month, month.addMonths(1).addDays(-1)};
    case 5:
        return {month, today};
    case 6: {
        // addMonths() shortens the day where needed (31 March 2024 gives 29 February), so the
        // result is always in the month before; the next line then moves to its first day.
        const QDate before = today.addMonths(-1);
        const QDate last(before.year(), before.month(), 1);
        return {last, last.addMonths(1).addDays(-1)};
    }
    case 7:
        return {quarter, quarter.addMonths(3).addDays(-1)};
    case 8:
        return {quarter, today};
    case 9: {
        // Three months back from any day of a quarter lies in the quarter before it, even where
        // the day is shortened.
        const QDate last = ReportDates::quarterStart(today.addMonths(-3));
        return {last, last.addMonths(3).addDays(-1)};
    }
    case 10:
        return {QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)};
    case 11:
        return {QDate(today.year(), 1, 1), today};
    case 12: {
        const int year = today.addYears(-1).year();
        return {QDate(year, 1, 1), QDate(year, 12, 31)};
    }
    default:
        return {};
    }
}

// Both ends count: 1 to 30 April is 29 days apart, so days is 30 and the monthly factor is exactly
// 1. Months, quarters and years have fixed lengths here, whatever the calendar says. When To is
// the day before From, days is 0 and the factor infinite; scaled() turns that into 0.
double EnvelopeActivityReport::scaleFactor(int average, const QDate& from, const QDate& to)
{
    // daysTo gives 0 when either date is invalid.
    const double days = double(from.daysTo(to)) + 1.0;
    switch (average) {
    case 1:
        return 1.0 / days;
    case 2:
        return 7.0 / days;
    case 3:
        return 30.0 / days;
    case 4:
        return 91.0 / days;
    case 5:
        return 365.0 / days;
    default:
        return 1.0;
    }
}

KvDecimal EnvelopeActivityReport::scaled(KvDecimal cents, double factor)
{
    // The double below cannot hold every count of a large sum exactly; gross figures need no
    // arithmetic at all.
    if (factor == 1.0)
        return cents;
    double x = double(cents.count()) * factor / 100.0;
    // The conversion to qint64 below cuts off the fraction, so half a cent is first added away
    // from zero. 500 cents at 7/30 is 1.1667, then 1.1717, and 117 cents remain; -500 gives -117
    // in the same way.
    x += x > 0 ? 0.005 : -0.005;
    const double product = x * 100.0;
    constexpr double Limit = 9223372036854775808.0; // 2^63
    // Must come before the conversion, which is undefined for a double that does not fit in a
    // qint64. An infinite factor times zero cents arrives here as NaN.
    if (std::isnan(product) || std::fabs(product) >= Limit)
        return {};
    return KvDecimal::fromCount(qint64(product));
}

EnvelopeActivityReport::EnvelopeActivityReport(const EnvelopeList& envelopes, const XManager& store)
    : m_envelopes(envelopes)
    , m_store(store)
{
}

void EnvelopeActivityReport::refresh(const QList<int>& selected, const QDate& from, const QDate& to,
                                     int average, const QList<int>& shown)
{
    m_lines.clear();
    m_title =
        tr("Envelope Activity - %0 to %1").arg(ReportDates::format(from), ReportDates::format(to));
    for (const int id : selected) {
        // Skipping unknown ids here lets the subtree pass below dereference the envelope of every
        // line without another test.
        if (!m_envelopes.envelopeExists(id))
            continue;
        EnvActItem line;
        line.id = id;
        line.name = m_envelopes.getEnvelopeById(id)->getName();
        m_lines.append(line);
    }

    if (!m_lines.isEmpty()) {
        // One pass adds every record to its own envelope; each line then takes the sums of its
        // subtree, which counts a record in every selected line above it, as testing each line
        // for each record would.
        std::vector<EnvActItem> own(std::size_t(std::max(m_envelopes.getNextId(), 1)));
        // Fills own through the filter's reference; the subtree sums below depend on this pass
        // being complete.
        m_store.getTotal(EnvActFilter(from, to, own));
        // A lambda cannot name itself, so it receives itself as the last argument in order to
        // recurse. It adds the node's own sums first, then those of each child's subtree.
        const auto addSubtree = [&own](EnvActItem& line, const Envelope& node,
                                       const auto& self) -> void {
            if (std::size_t(node.getId()) < own.size())
                line.add(own[std::size_t(node.getId())]);
            for (int row = 0; row < node.getChildCount(); ++row)
                self(line, *node.getChildByIndex(row), self);
        };
        for (EnvActItem& line : m_lines)
            addSubtree(line, *m_envelopes.getEnvelopeById(line.id), addSubtree);
    }

    // Set even when there are no lines, so the factor always belongs to the dates and averaging of
    // this refresh.
    m_scale = scaleFactor(average, from, to);
    m_columns = {EnvelopeColumn};
    for (int code = AllocColumn; code <= EndColumn; ++code) {
        if (shown.contains(code))
            m_columns.append(code);
    }
}

// The combined columns are added first and rounded once, so they can differ from the sum of the
// columns shown. At a factor of 0.7, one cent allocated and one cent transferred in each round to
// 1, but All-In is 1.4 and also rounds to 1. Start and End are balances at a moment, so averaging
// leaves them alone; with a factor other than 1, Start plus All-In less All-Out need not give End.
KvDecimal EnvelopeActivityReport::value(const EnvActItem& line, int code) const
{
    switch (code) {
    case AllocColumn:
        return scaled(line.allocs, m_scale);
    case ExpenseColumn:
        return scaled(line.expenses, m_scale);
    case XferInColumn:
        return scaled(line.xfersIn, m_scale);
    case XferOutColumn:
        return scaled(line.xfersOut, m_scale);
    case AllInColumn:
        return scaled(line.allocs + line.xfersIn, m_scale);
    case AllOutColumn:
        return scaled(line.expenses + line.xfersOut, m_scale);
    case StartColumn:
        return line.start;
    case EndColumn:
        return line.end();
    default:
        return {};
    }
}

QString EnvelopeActivityReport::columnTitle(int code) const
{
    switch (code) {
    case EnvelopeColumn:
        return tr("Envelope");
    case AllocColumn:
        return tr("Alloc");
    case ExpenseColumn:
        return tr("Expense");
    case XferInColumn:
        return tr("X-In");
    case XferOutColumn:
        return tr("X-Out");
    case AllInColumn:
        return tr("All-In");
    case AllOutColumn:
        return tr("All-Out");
    case StartColumn:
        return tr("Start");
    case EndColumn:
        return tr("End");
    default:
        return {};
    }
}

QStringList EnvelopeActivityReport::titles() const
{
    QStringList result;
    for (const int code : m_columns)
        result.append(columnTitle(code));
    return result;
}

QStringList EnvelopeActivityReport::fields(int row) const
{
    const EnvActItem& line = m_lines.at(row);
    QStringList result;
    // Start and End are formatted like the other money columns here, unlike in pageCell().
    for (const int code : m_columns)
        result.append(code == EnvelopeColumn ? line.name : value(line, code).toString(1));
    return result;
}

// A position outside the columns counts as the Envelope column and answers false.
bool EnvelopeActivityReport::isMoneyOrDateColumn(int column) const
{
    return m_columns.value(column, EnvelopeColumn) != EnvelopeColumn;
}

QList<int> EnvelopeActivityReport::columnWeights() const
{
    return nameFirstWeights(int(m_columns.size()));
}

ReportCell EnvelopeActivityReport::headerCell(int column) const
{
    // A position outside the columns yields code 0, and with it an empty title.
    return {columnTitle(m_columns.value(column)), 0x44};
}

ReportCell EnvelopeActivityReport::pageCell(int row, int column) const
{
    const EnvActItem& line = m_lines.at(row);
    const int code = m_columns.value(column);
    if (code == EnvelopeColumn)
        return {line.name, 0x201};
    // On paper the balances show negatives in parentheses; the scaled sums with a minus sign.
    const int money = code == StartColumn || code == EndColumn ? 3 : 1;
    return {value(line, code).toString(money), 2};
}
