#include "envelopeactivitydialog.h"

#include "envelopelistmodel.h"
#include "kvdatetools.h"
#include "kvvalidators.h"
#include "mainwindowbase.h"
#include "reportdates.h"
#include "reportoutput.h"
#include "reportselection.h"
#include "treedialog.h"

using namespace Qt::StringLiterals;

namespace {

const QString Area = u"EnvelopeActivityDialog"_s;

BrelvoSettings& settings()
{
    return MainWindowBase::mainWindow->data.settings;
}

} // namespace

EnvelopeActivityDialog::EnvelopeActivityDialog(EnvelopeListModel* model, QWidget* parent)
    : QDialog(parent)
    , m_report(MainWindowBase::mainWindow->data.envelopeList,
               MainWindowBase::mainWindow->data.xManager)
{
    setupUi(this);
    setUpTreeDialog(this, envelopeView, model);

    connect(btnPrint, &QPushButton::clicked, this, &EnvelopeActivityDialog::onPrint);
    connect(btnPreview, &QPushButton::clicked, this, &EnvelopeActivityDialog::onPreview);
    connect(btnCopy, &QPushButton::clicked, this, &EnvelopeActivityDialog::onCopy);
    connect(btnExport, &QPushButton::clicked, this, &EnvelopeActivityDialog::onExport);
    connect(btnHelp, &QPushButton::clicked, this, &EnvelopeActivityDialog::onHelpRequested);
    connect(btnClose, &QPushButton::clicked, this, &EnvelopeActivityDialog::accept);
    connect(btnSelectAll, &QToolButton::clicked, this, &EnvelopeActivityDialog::onSelectAll);
    connect(btnSelectNone, &QToolButton::clicked, this, &EnvelopeActivityDialog::onSelectNone);
    connect(btnSelectAllocPlan, &QToolButton::clicked, this,
            &EnvelopeActivityDialog::onSelectAllocPlan);
    connect(cmbRange, &QComboBox::currentIndexChanged, this,
            &EnvelopeActivityDialog::onRangeChanged);
    // Connected before the validators exist, so the range follows an edit before the field is
    // rewritten.
    connect(editFrom, &QLineEdit::editingFinished, this, &EnvelopeActivityDialog::onDatesChanged);
    connect(editTo, &QLineEdit::editingFinished, this, &EnvelopeActivityDialog::onDatesChanged);
    new KvDateValidator(editFrom, KvDateTools::formatShort(), false); // children of the fields
    new KvDateValidator(editTo, KvDateTools::formatShort(), false);
    adjustSize();
    getSettings();
}

void EnvelopeActivityDialog::accept()
{
    setSettings();
    QDialog::accept();
}

void EnvelopeActivityDialog::onSelectAll()
{
    ReportSelection::selectFromRoot(envelopeView, {});
}

void EnvelopeActivityDialog::onSelectNone()
{
    envelopeView->clearSelection();
}

void EnvelopeActivityDialog::onSelectAllocPlan()
{
    envelopeView->clearSelection();
    const QList<int> plan = ReportSelection::planEnvelopes();
    const QSet<int> wanted(plan.cbegin(), plan.cend());
    ReportSelection::selectFromRoot(envelopeView,
                                    [&wanted](int id) { return wanted.contains(id); });
}

void EnvelopeActivityDialog::onRangeChanged()
{
    const int index = cmbRange->currentIndex();
    if (index == 0) {
        editFrom->setFocus(Qt::OtherFocusReason);
        editFrom->selectAll();
        return;
    }
    const auto [from, to] = EnvelopeActivityReport::presetRange(index, ReportDates::today());
    editFrom->setText(ReportDates::format(from));
    editTo->setText(ReportDates::format(to));
}

void EnvelopeActivityDialog::onDatesChanged()
{
    cmbRange->setCurrentIndex(0);
}

QList<std::pair<QCheckBox*, int>> EnvelopeActivityDialog::columnBoxes() const
{
    return {{cbAllocs, EnvelopeActivityReport::AllocColumn},
            {cbExpenses, EnvelopeActivityReport::ExpenseColumn},
            {cbXfersIn, EnvelopeActivityReport::XferInColumn},
            {cbXfersOut, EnvelopeActivityReport::XferOutColumn},
            {cbAllIn, EnvelopeActivityReport::AllInColumn},
            {cbAllOut, EnvelopeActivityReport::AllOutColumn},
            {cbStart, EnvelopeActivityReport::StartColumn},
            {cbEnd, EnvelopeActivityReport::EndColumn}};
}

void EnvelopeActivityDialog::initReport()
{
    QList<int> shown;
    for (const auto& [box, code] : columnBoxes()) {
        if (box->isChecked())
            shown.append(code);
    }
    m_report.refresh(getSelected(), KvDateTools::parse(editFrom->text()),
                     KvDateTools::parse(editTo->text()), cmbAverage->currentIndex(), shown);
}

QList<int> EnvelopeActivityDialog::getSelected() const
{
    return ReportSelection::envelopesInTreeOrder(ReportSelection::selectedIds(envelopeView));
}

void EnvelopeActivityDialog::onPrint()
{
    KvFormWeaver weaver;
    initReport();
    ReportOutput::connectWeaver(weaver, this);
    ReportOutput::print(weaver, QPageLayout::Portrait, this);
}

void EnvelopeActivityDialog::onPreview()
{
    KvFormWeaver weaver;
    initReport();
    ReportOutput::connectWeaver(weaver, this);
    ReportOutput::preview(weaver, QPageLayout::Portrait, this);
}

void EnvelopeActivityDialog::onCopy()
{
    initReport();
    ReportOutput::copy(m_report);
}

void EnvelopeActivityDialog::onExport()
{
    ReportOutput::exportCsv(this, Area, u"/activity.csv"_s, [this]() -> const ReportRows& {
        initReport();
        return m_report;
    });
}

void EnvelopeActivityDialog::getDocInfo(KvFormWeaver::DocInfo& info)
{
    ReportOutput::letterDocInfo(info, m_report);
}

void EnvelopeActivityDialog::getPageInfo(KvFormWeaver::PageInfo& info)
{
    ReportOutput::letterPageInfo(info);
}

void EnvelopeActivityDialog::getRectInfo(KvFormWeaver::RectInfo& info)
{
    ReportOutput::letterRectInfo(info, m_report);
}

void EnvelopeActivityDialog::getTableRectInfo(KvFormWeaver::RectInfo& info)
{
    ReportOutput::letterTableRectInfo(info, m_report);
}

void EnvelopeActivityDialog::onHelpRequested()
{
    MainWindowBase::mainWindow->openHelpTopic(tr("Envelope_Activity_Report"));
}

void EnvelopeActivityDialog::getSettings()
{
    ReportSelection::restore(envelopeView, Area + u".selected"_s);
    const QDate today = ReportDates::today();
    editFrom->setText(ReportDates::format(
        settings().getSetting(BrelvoSettingsBin::App, Area + u".dateFrom"_s, today).toDate()));
    editTo->setText(ReportDates::format(
        settings().getSetting(BrelvoSettingsBin::App, Area + u".dateTo"_s, today).toDate()));
    // The box starts at "Custom": any other stored range writes that range's dates for today.
    cmbRange->setCurrentIndex(
        settings().getSetting(BrelvoSettingsBin::App, Area + u".dateRange"_s, 4).toInt());
    for (const auto& [box, code] : columnBoxes()) {
        box->setChecked(
            settings()
                .getSetting(BrelvoSettingsBin::App, Area + u"."_s + box->objectName(), true)
                .toBool());
    }
    cmbAverage->setCurrentIndex(
        settings().getSetting(BrelvoSettingsBin::App, Area + u".average"_s, 0).toInt());
}

void EnvelopeActivityDialog::setSettings()
{
    ReportSelection::store(Area + u".selected"_s, getSelected());
    settings().setSetting(BrelvoSettingsBin::App, Area + u".dateFrom"_s,
                          KvDateTools::parse(editFrom->text()));
    settings().setSetting(BrelvoSettingsBin::App, Area + u".dateTo"_s,
                          KvDateTools::parse(editTo->text()));
    settings().setSetting(BrelvoSettingsBin::App, Area + u".dateRange"_s, cmbRange->currentIndex());
    for (const auto& [box, code] : columnBoxes())
        settings().setSetting(BrelvoSettingsBin::App, Area + u"."_s + box->objectName(),
                              box->isChecked());
    settings().setSetting(BrelvoSettingsBin::App, Area + u".average"_s, cmbAverage->currentIndex());
}
