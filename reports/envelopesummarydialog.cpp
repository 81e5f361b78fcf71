/*
 * Lays out the envelope summary by answering the form weaver from the report: the page count, the
 * form of a page, the contents of each area and, for table areas, each cell. The chosen report
 * size decides the orientation, the form and which areas are tables, title or footer. All these
 * answers read what the last refresh left in m_report, so initReport() has to come before them.
 */
#include "envelopesummarydialog.h"

#include "envelopelistmodel.h"
#include "mainwindowbase.h"
#include "reportoutput.h"

using namespace Qt::StringLiterals;

EnvelopeSummaryDialog::EnvelopeSummaryDialog(EnvelopeListModel* model, QWidget* parent)
    : EnvelopeReportDialog(u"EnvelopeSummaryDialog"_s, u"/summary.csv"_s, parent)
    , m_report(MainWindowBase::mainWindow->data.envelopeList)
{
    setupUi(this);
    // The box's index doubles as the size number passed to refresh(). setItemText() changes
    // existing items only and ignores an index without one, so the form must already hold
    // SizeCount items.
    for (int size = 0; size < EnvelopeSummaryReport::SizeCount; ++size)
        cmbReportSize->setItemText(size, EnvelopeSummaryReport::sizeText(size));
    setUpTree(envelopeView, model);

    connect(btnSelectAll, &QToolButton::clicked, this, &EnvelopeSummaryDialog::onSelectAll);
    connect(btnSelectNone, &QToolButton::clicked, this, &EnvelopeSummaryDialog::onSelectNone);
    connect(btnSelectAllocPlan, &QToolButton::clicked, this,
            &EnvelopeSummaryDialog::onSelectAllocPlan);
    connect(btnPrint, &QPushButton::clicked, this, &EnvelopeSummaryDialog::onPrint);
    connect(btnPreview, &QPushButton::clicked, this, &EnvelopeSummaryDialog::onPreview);
    connect(btnCopy, &QPushButton::clicked, this, &EnvelopeSummaryDialog::onCopy);
    connect(btnExport, &QPushButton::clicked, this, &EnvelopeSummaryDialog::onExport);
    connect(btnHelp, &QPushButton::clicked, this, &EnvelopeSummaryDialog::onHelpRequested);
    connect(btnClose, &QPushButton::clicked, this, &EnvelopeSummaryDialog::accept);
    adjustSize();
    // Comes last, since it needs the tree and the size items in place.
    getSettings();
}

void EnvelopeSummaryDialog::initReport()
{
    m_report.refresh(getSelected(), cmbReportSize->currentIndex());
}

// Follows the size of the refreshed report, not the present choice in the box.
QPageLayout::Orientation EnvelopeSummaryDialog::orientation() const
{
    return m_report.currentSize().landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

int EnvelopeSummaryDialog::getTableIndex(int area) const
{
    return m_report.tableIndex(area);
}

void EnvelopeSummaryDialog::getDocInfo(KvFormWeaver::DocInfo& info)
{
    info.pageCount = m_report.pageCount();
}

void EnvelopeSummaryDialog::getPageInfo(KvFormWeaver::PageInfo& info)
{
    info.formPath = m_report.currentSize().formPath;
}

void EnvelopeSummaryDialog::getRectInfo(KvFormWeaver::RectInfo& info)
{
    info.fontFamily = ReportOutput::reportFont();
    info.flags = 0;
    const EnvelopeSummarySize& size = m_report.currentSize();
    // A table index above 0 marks a table area, and the title and footer are tried only after
    // that. An area that matches none of the three gets just the font and cleared flags.
    if (getTableIndex(info.area) > 0) {
        info.type = 2;
        info.flags = size.lines ? 0x6000 : 0;
        info.textColor = Qt::black;
        info.fillColor = QColor();
        info.lineWidth = 0;
        info.rows = size.paging.rows;
        info.columnWidths = {70, 30};
    } else if (info.area == size.titleArea) {
        info.type = 1;
        info.flags = 0x44;
        info.text = m_report.title(info.page);
    } else if (info.area == size.footerArea) {
        info.type = 1;
        info.flags = 2;
        info.text = ReportOutput::footer(info.page);
    }
}

void EnvelopeSummaryDialog::getTableRectInfo(KvFormWeaver::RectInfo& info)
{
    // Areas that are not tables are left as they came.
    const int table = getTableIndex(info.area);
    if (table == 0)
        return;
    // The weaver counts columns from 1 and the report from 0, so its column 1 is the report's
    // column 0.
    const int column = info.column - 1;
    // Turns page, table and row within the table into one row number of the whole report. A
    // negative result stands for the header row; one at or past rowCount() lies beyond the last
    // envelope, and its cell is left unfilled.
    const int row = m_report.currentSize().paging.rowIndex(info.page, table, info.row);
    if (row < 0)
        ReportOutput::fillCell(info, m_report.headerCell(column), true);
    else if (row < m_report.rowCount())
        ReportOutput::fillCell(info, m_report.pageCell(row, column), false);
}

void EnvelopeSummaryDialog::onHelpRequested()
{
    openHelp(tr("Envelope_Summary_Report"));
}

void EnvelopeSummaryDialog::getSettings()
{
    restoreSelection();
    // A stored size the program never writes (outside 0 to 5) would leave the choice empty.
    cmbReportSize->setCurrentIndex(
        EnvelopeSummaryReport::validSize(setting(u"paperSize"_s, 0).toInt()));
}

void EnvelopeSummaryDialog::setSettings()
{
    EnvelopeReportDialog::setSettings();
    // The index is stored as it is, and getSettings() passes it through validSize() when it is
    // read back.
    setSetting(u"paperSize"_s, cmbReportSize->currentIndex());
}
