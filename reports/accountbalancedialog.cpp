#include "accountbalancedialog.h"

#include "accountlistmodel.h"
#include "kvdatetools.h"
#include "kvvalidators.h"
#include "mainwindowbase.h"
#include "reportdates.h"
#include "reportoutput.h"
#include "reportselection.h"
#include "treedialog.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString Area = u"AccountBalanceDialog"_s;

BrelvoSettings& settings()
{
    return MainWindowBase::mainWindow->data.settings;
}

} // namespace

AccountBalanceDialog::AccountBalanceDialog(AccountListModel* model, QWidget* parent)
    : QDialog(parent)
    , m_report(MainWindowBase::mainWindow->data.accountList,
               MainWindowBase::mainWindow->data.xManager)
{
    setupUi(this);
    setUpTreeDialog(this, accountView, model);

    connect(btnHelp, &QPushButton::clicked, this, &AccountBalanceDialog::onHelpRequested);
    connect(btnSelectAll, &QToolButton::clicked, this, &AccountBalanceDialog::onSelectAll);
    connect(btnSelectNone, &QToolButton::clicked, this, &AccountBalanceDialog::onSelectNone);
    connect(btnPrint, &QPushButton::clicked, this, &AccountBalanceDialog::onPrint);
    connect(btnPreview, &QPushButton::clicked, this, &AccountBalanceDialog::onPreview);
    connect(btnCopy, &QPushButton::clicked, this, &AccountBalanceDialog::onCopy);
    connect(btnExport, &QPushButton::clicked, this, &AccountBalanceDialog::onExport);
    connect(btnClose, &QPushButton::clicked, this, &AccountBalanceDialog::accept);
    // Connected before the validator exists, so the choice follows an edit before the field
    // is rewritten.
    connect(editDate, &QLineEdit::editingFinished, this, &AccountBalanceDialog::onDateChanged);
    connect(cmbDates, &QComboBox::currentIndexChanged, this, &AccountBalanceDialog::onDatesChanged);
    new KvDateValidator(editDate, KvDateTools::formatShort(), false); // a child of the field
    onDatesChanged(cmbDates->currentIndex());
    adjustSize();
    getSettings();
}

void AccountBalanceDialog::accept()
{
    setSettings();
    QDialog::accept();
}

void AccountBalanceDialog::onSelectAll()
{
    accountView->selectAll();
}

void AccountBalanceDialog::onSelectNone()
{
    accountView->clearSelection();
}

void AccountBalanceDialog::onDateChanged()
{
    cmbDates->setCurrentIndex(AccountBalanceReport::CustomDate);
}

void AccountBalanceDialog::onDatesChanged(int)
{
    const int entry = cmbDates->currentIndex();
    if (entry == AccountBalanceReport::Everything) {
        editDate->clear();
        editDate->setEnabled(false);
        return;
    }
    editDate->setEnabled(true);
    if (entry == AccountBalanceReport::CustomDate) {
        if (editDate->text().isEmpty())
            editDate->setText(ReportDates::format(ReportDates::today()));
        editDate->selectAll();
        return;
    }
    editDate->setText(
        ReportDates::format(AccountBalanceReport::presetDate(entry, ReportDates::today())));
}

void AccountBalanceDialog::initReport()
{
    m_report.refresh(getSelected(), KvDateTools::parse(editDate->text()), cbBalance->isChecked(),
                     cbReconciled->isChecked());
}

QList<int> AccountBalanceDialog::getSelected() const
{
    const QSet<int> ids = ReportSelection::selectedIds(accountView);
    QList<int> sorted(ids.cbegin(), ids.cend());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

void AccountBalanceDialog::onPrint()
{
    KvFormWeaver weaver;
    initReport();
    ReportOutput::connectWeaver(weaver, this);
    ReportOutput::print(weaver, QPageLayout::Portrait, this);
}

void AccountBalanceDialog::onPreview()
{
    KvFormWeaver weaver;
    initReport();
    ReportOutput::connectWeaver(weaver, this);
    ReportOutput::preview(weaver, QPageLayout::Portrait, this);
}

void AccountBalanceDialog::onCopy()
{
    initReport();
    ReportOutput::copy(m_report);
}

void AccountBalanceDialog::onExport()
{
    ReportOutput::exportCsv(this, Area, u"/accounts.csv"_s, [this]() -> const ReportRows& {
        initReport();
        return m_report;
    });
}

void AccountBalanceDialog::getDocInfo(KvFormWeaver::DocInfo& info)
{
    ReportOutput::letterDocInfo(info, m_report);
}

void AccountBalanceDialog::getPageInfo(KvFormWeaver::PageInfo& info)
{
    ReportOutput::letterPageInfo(info);
}

void AccountBalanceDialog::getRectInfo(KvFormWeaver::RectInfo& info)
{
    ReportOutput::letterRectInfo(info, m_report);
}

void AccountBalanceDialog::getTableRectInfo(KvFormWeaver::RectInfo& info)
{
    ReportOutput::letterTableRectInfo(info, m_report);
}

void AccountBalanceDialog::onHelpRequested()
{
    MainWindowBase::mainWindow->openHelpTopic(tr("Account_Activity_Report"));
}

void AccountBalanceDialog::getSettings()
{
    ReportSelection::restore(accountView, Area + u".selected"_s);
    cbBalance->setChecked(
        settings().getSetting(BrelvoSettingsBin::App, Area + u".cbBalance"_s, true).toBool());
    cbReconciled->setChecked(
        settings().getSetting(BrelvoSettingsBin::App, Area + u".cbReconciled"_s, false).toBool());
}

void AccountBalanceDialog::setSettings()
{
    ReportSelection::store(Area + u".selected"_s, getSelected());
    settings().setSetting(BrelvoSettingsBin::App, Area + u".cbBalance"_s, cbBalance->isChecked());
    settings().setSetting(BrelvoSettingsBin::App, Area + u".cbReconciled"_s,
                          cbReconciled->isChecked());
}
