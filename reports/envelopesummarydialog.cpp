#include "envelopesummarydialog.h"

#include "envelopelistmodel.h"
#include "mainwindowbase.h"
#include "reportoutput.h"
#include "reportselection.h"
#include "treedialog.h"

using namespace Qt::StringLiterals;

namespace {

const QString Area = u"EnvelopeSummaryDialog"_s;

BrelvoSettings& settings()
{
    return MainWindowBase::mainWindow->data.settings;
}

} // namespace

EnvelopeSummaryDialog::EnvelopeSummaryDialog(EnvelopeListModel* model, QWidget* parent)
    : QDialog(parent)
    , m_report(MainWindowBase::mainWindow->data.envelopeList)
{
    setupUi(this);
    for (int size = 0; size < EnvelopeSummaryReport::SizeCount; ++size)
        cmbReportSize->setItemText(size, EnvelopeSummaryReport::sizeText(size));
    setUpTreeDialog(this, envelopeView, model);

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
    getSettings();
}

void EnvelopeSummaryDialog::accept()
{
    setSettings();
    QDialog::accept();
}

void EnvelopeSummaryDialog::onSelectAll()
{
    ReportSelection::selectFromRoot(envelopeView, {});
}

void EnvelopeSummaryDialog::onSelectNone()
{
    envelopeView->clearSelection();
}

void EnvelopeSummaryDialog::onSelectAllocPlan()
{
    envelopeView->clearSelection();
    const QList<int> plan = ReportSelection::planEnvelopes();
    const QSet<int> wanted(plan.cbegin(), plan.cend());
    ReportSelection::selectFromRoot(envelopeView,
                                    [&wanted](int id) { return wanted.contains(id); });
}

void EnvelopeSummaryDialog::initReport()
{
    m_report.refresh(getSelected(), cmbReportSize->currentIndex());
}

QList<int> EnvelopeSummaryDialog::getSelected() const
{
    return ReportSelection::envelopesInTreeOrder(ReportSelection::selectedIds(envelopeView));
}

QPageLayout::Orientation EnvelopeSummaryDialog::orientation() const
{
    return m_report.currentSize().landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

int EnvelopeSummaryDialog::getTableIndex(int area) const
{
    return m_report.tableIndex(area);
}

void EnvelopeSummaryDialog::onPrint()
{
    KvFormWeaver weaver;
    initReport();
    ReportOutput::connectWeaver(weaver, this);
    ReportOutput::print(weaver, orientation(), this);
}

void EnvelopeSummaryDialog::onPreview()
{
    KvFormWeaver weaver;
    initReport();
    ReportOutput::connectWeaver(weaver, this);
    ReportOutput::preview(weaver, orientation(), this);
}

void EnvelopeSummaryDialog::onCopy()
{
    initReport();
    ReportOutput::copy(m_report);
}

void EnvelopeSummaryDialog::onExport()
{
    ReportOutput::exportCsv(this, Area, u"/summary.csv"_s, [this]() -> const ReportRows& {
        initReport();
        return m_report;
    });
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
    const int table = getTableIndex(info.area);
    if (table == 0)
        return;
    const int column = info.column - 1;
    const int row = m_report.currentSize().paging.rowIndex(info.page, table, info.row);
    if (row < 0)
        ReportOutput::fillCell(info, m_report.headerCell(column), true);
    else if (row < m_report.rowCount())
        ReportOutput::fillCell(info, m_report.pageCell(row, column), false);
}

void EnvelopeSummaryDialog::onHelpRequested()
{
    MainWindowBase::mainWindow->openHelpTopic(tr("Envelope_Summary_Report"));
}

void EnvelopeSummaryDialog::getSettings()
{
    ReportSelection::restore(envelopeView, Area + u".selected"_s);
    // A stored size the program never writes (outside 0 to 5) would leave the choice empty.
    cmbReportSize->setCurrentIndex(EnvelopeSummaryReport::validSize(
        settings().getSetting(BrelvoSettingsBin::App, Area + u".paperSize"_s, 0).toInt()));
}

void EnvelopeSummaryDialog::setSettings()
{
    ReportSelection::store(Area + u".selected"_s, getSelected());
    settings().setSetting(BrelvoSettingsBin::App, Area + u".paperSize"_s,
                          cmbReportSize->currentIndex());
}
