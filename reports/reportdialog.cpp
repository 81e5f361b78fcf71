/*
 * Carries the common flow of the report dialogs. Print, Preview and Copy first call initReport and
 * then hand the fresh report to ReportOutput, while Export passes the refresh along as a callback.
 * The weaver's questions come back to the virtual info slots; those that need a letter report
 * leave info untouched when letterReport is null. setUpTree must come before anything that selects
 * or restores, since the tree pointer is null until then.
 */
#include "reportdialog.h"

#include "brelvotreeview.h"
#include "mainwindowbase.h"
#include "reportoutput.h"
#include "reportselection.h"
#include "reporttable.h"
#include "treedialog.h"

using namespace Qt::StringLiterals;

ReportDialog::ReportDialog(const QString& area, const QString& exportFileName, QWidget* parent)
    : QDialog(parent)
    , m_area(area)
    , m_exportFileName(exportFileName)
{
}

void ReportDialog::setUpTree(BrelvoTreeView* tree, BrelvoTreeModel* model)
{
    m_tree = tree;
    setUpTreeDialog(this, tree, model);
}

void ReportDialog::accept()
{
    // Virtual, so a derived dialog's own choices are stored too, before the dialog closes.
    setSettings();
    QDialog::accept();
}

void ReportDialog::onSelectNone()
{
    m_tree->clearSelection();
}

void ReportDialog::onPrint()
{
    initReport();
    ReportOutput::print(this, orientation());
}

void ReportDialog::onPreview()
{
    initReport();
    ReportOutput::preview(this, orientation());
}

void ReportDialog::onCopy()
{
    initReport();
    ReportOutput::copy(rows());
}

void ReportDialog::onExport()
{
    // The return type is spelled out because a deduced one would drop the reference and return
    // ReportRows by value.
    ReportOutput::exportCsv(this, m_area, m_exportFileName, [this]() -> const ReportRows& {
        initReport();
        return rows();
    });
}

void ReportDialog::getDocInfo(KvFormWeaver::DocInfo& info)
{
    if (const LetterReport* report = letterReport())
        ReportOutput::letterDocInfo(info, *report);
}

void ReportDialog::getPageInfo(KvFormWeaver::PageInfo& info)
{
    // Needs no letterReport test, as the form path is the same for every letter report.
    ReportOutput::letterPageInfo(info);
}

void ReportDialog::getRectInfo(KvFormWeaver::RectInfo& info)
{
    if (const LetterReport* report = letterReport())
        ReportOutput::letterRectInfo(info, *report);
}

void ReportDialog::getTableRectInfo(KvFormWeaver::RectInfo& info)
{
    if (const LetterReport* report = letterReport())
        ReportOutput::letterTableRectInfo(info, *report);
}

void ReportDialog::setSettings()
{
    ReportSelection::store(m_area + u".selected"_s, getSelected());
}

void ReportDialog::restoreSelection()
{
    ReportSelection::restore(m_tree, m_area + u".selected"_s);
}

QVariant ReportDialog::setting(const QString& name, const QVariant& fallback) const
{
    return MainWindowBase::mainWindow->data.settings.getSetting(BrelvoSettingsBin::App,
                                                                m_area + u'.' + name, fallback);
}

void ReportDialog::setSetting(const QString& name, const QVariant& value)
{
    MainWindowBase::mainWindow->data.settings.setSetting(BrelvoSettingsBin::App,
                                                         m_area + u'.' + name, value);
}

void ReportDialog::openHelp(const QString& topic)
{
    MainWindowBase::mainWindow->openHelpTopic(topic);
}

void EnvelopeReportDialog::onSelectAll()
{
    ReportSelection::selectFromRoot(tree(), {});
}

void EnvelopeReportDialog::onSelectAllocPlan()
{
    // Cleared first, so that no envelope outside the plan stays selected.
    tree()->clearSelection();
    const QList<int> plan = ReportSelection::planEnvelopes();
    // A set, because the test may run for each envelope of the tree and a list would be searched
    // every time.
    const QSet<int> wanted(plan.cbegin(), plan.cend());
    ReportSelection::selectFromRoot(tree(), [&wanted](int id) { return wanted.contains(id); });
}

QList<int> EnvelopeReportDialog::getSelected() const
{
    return ReportSelection::envelopesInTreeOrder(ReportSelection::selectedIds(tree()));
}
