#pragma once

#include "kvdecimal.h"
#include "reportpaging.h"
#include "reporttable.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

class EnvelopeList;

// One report size of the envelope summary: its page form and how its tables are laid out.
struct EnvelopeSummarySize
{
    QString formPath;      // a resource path of the bundle's forms
    bool landscape;        // the printer's and the preview's orientation
    ReportPaging paging;   // rows of every table, whether row 1 holds the titles, tables a page
    bool lines;            // tables drawn with column and row lines
    QList<int> areaTables; // the table number each area carries, by area (from 1); 0 none
    int titleArea;         // 0 when the form has no title area
    int footerArea;        // 0 when the form has no footer area
};

// The envelope summary: each selected envelope's name and balance (its subtree's), on a letter
// page of two columns, on business cards or on organizer pages, several tables a sheet. It
// reads the document only while it is refreshed. No widgets: the dialog answers the weaver,
// the clipboard and the export with it.
class EnvelopeSummaryReport final : public ReportRows
{
    Q_DECLARE_TR_FUNCTIONS(EnvelopeSummaryDialog)

public:
    // The report sizes by index: 0 "Standard", 1 "Business Cards", 2 "Business Cards 1.75 x
    // 3.25", 3 "Organizer 3.75 x 6.75", 4 "Organizer 4.25 x 6.75", 5 "Organizer 5.50 x 8.50".
    static constexpr int SizeCount = 6;
    // A stored size outside 0 to 5 is taken as 0.
    static int validSize(int index);
    static const EnvelopeSummarySize& size(int index);
    static QString sizeText(int index);

    explicit EnvelopeSummaryReport(const EnvelopeList& envelopes);

    // Makes the report anew: one row per id that names an envelope, in the order given, with
    // the envelope's name and balance now; and the size (taken through validSize).
    void refresh(const QList<int>& selected, int sizeIndex);

    int sizeIndex() const { return m_size; }
    const EnvelopeSummarySize& currentSize() const { return size(m_size); }
    const QList<int>& ids() const { return m_ids; }

    // The table number that an area carries in the current size; 0 when it carries none.
    int tableIndex(int area) const;
    // The page count of the current size.
    int pageCount() const { return currentSize().paging.pageCount(rowCount()); }
    // The title cell of a column (from 0), and the cell of a report row in it.
    ReportCell headerCell(int column) const;
    ReportCell pageCell(int row, int column) const;
    // The title of page 1; later pages have an empty title.
    QString title(int page) const;

    QStringList titles() const override;
    int rowCount() const override { return int(m_ids.size()); }
    QStringList fields(int row) const override;
    // Balance.
    bool isMoneyOrDateColumn(int column) const override { return column == 1; }

private:
    const EnvelopeList& m_envelopes; // not owned
    int m_size = 0;
    QList<int> m_ids;
    QList<QString> m_names;
    QList<KvDecimal> m_balances;
};
