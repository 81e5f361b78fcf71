/*
 * Turns a list of envelope ids into name and balance rows and lays them out by one of several
 * fixed sizes. refresh copies what the report needs out of the envelope list and settles the size;
 * the cell and field methods then read only those copies, so they show the document as it was at
 * the last refresh. A size index is forced into range before it reaches the table of sizes.
 */
#include "envelopesummaryreport.h"

#include "envelope.h"
#include "envelopelist.h"

using namespace Qt::StringLiterals;

namespace {

// Positions here are the size indexes that sizeText names, so the two must change together.
// areaTables follows each form's area numbers, not the order of the tables: on business cards area
// 2 carries table 4 and area 4 carries table 2.
const EnvelopeSummarySize Sizes[EnvelopeSummaryReport::SizeCount] = {
    {u":/Forms/envltr.svg"_s, false, ReportPaging{50, true, 2}, true, {0, 1, 2, 0}, 1, 4},
    {u":/Forms/envmini.svg"_s,
     false,
     ReportPaging{25, false, 9},
     false,
     {1, 4, 7, 2, 3, 5, 8, 6, 9, 0},
     0,
     0},
    {u":/Forms/envcard10.svg"_s,
     true,
     ReportPaging{25, false, 10},
     false,
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
     0,
     0},
    {u":/Forms/envwla.svg"_s, true, ReportPaging{35, true, 2}, true, {2, 1}, 0, 0},
    {u":/Forms/envwlb.svg"_s, true, ReportPaging{40, true, 2}, true, {1, 2, 0, 0}, 0, 0},
    {u":/Forms/envwlc.svg"_s, true, ReportPaging{40, true, 2}, true, {1, 2}, 0, 0},
};

} // namespace

int EnvelopeSummaryReport::validSize(int index)
{
    return index >= 0 && index < SizeCount ? index : 0;
}

const EnvelopeSummarySize& EnvelopeSummaryReport::size(int index)
{
    return Sizes[validSize(index)];
}

QString EnvelopeSummaryReport::sizeText(int index)
{
    switch (validSize(index)) {
    case 1:
        return tr("Business Cards");
    case 2:
        return tr("Business Cards 1.75 x 3.25");
    case 3:
        return tr("Organizer 3.75 x 6.75");
    case 4:
        return tr("Organizer 4.25 x 6.75");
    case 5:
        return tr("Organizer 5.50 x 8.50");
    default:
        return tr("Standard");
    }
}

EnvelopeSummaryReport::EnvelopeSummaryReport(const EnvelopeList& envelopes)
    : m_envelopes(envelopes)
{
}

void EnvelopeSummaryReport::refresh(const QList<int>& selected, int sizeIndex)
{
    m_size = validSize(sizeIndex);
    m_ids.clear();
    m_names.clear();
    m_balances.clear();
    // The three lists grow together, so one row number serves them all; an id that names no
    // envelope adds to none.
    for (const int id : selected) {
        if (!m_envelopes.envelopeExists(id))
            continue;
        const Envelope& envelope = *m_envelopes.getEnvelopeById(id);
        m_ids.append(id);
        m_names.append(envelope.getName());
        m_balances.append(envelope.getBalance());
    }
}

int EnvelopeSummaryReport::tableIndex(int area) const
{
    // Areas count from 1, the list from 0. Past the list's end value gives 0, so area 3 of size 3
    // has no table.
    return currentSize().areaTables.value(area - 1, 0);
}

ReportCell EnvelopeSummaryReport::headerCell(int column) const
{
    return {column == 0 ? tr("Envelope") : tr("Balance"), 0x44};
}

ReportCell EnvelopeSummaryReport::pageCell(int row, int column) const
{
    if (column == 0)
        return {m_names.at(row), 0x201};
    return {m_balances.at(row).toString(1), 2};
}

QString EnvelopeSummaryReport::title(int page) const
{
    return page == 1 ? tr("Envelope Summary") : QString();
}

QStringList EnvelopeSummaryReport::titles() const
{
    return {tr("Envelope"), tr("Balance")};
}

QStringList EnvelopeSummaryReport::fields(int row) const
{
    return {m_names.at(row), m_balances.at(row).toString(1)};
}
