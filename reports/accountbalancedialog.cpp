/*
 * Lets the user choose accounts, a date and two options, and hands them to the balance report. The
 * date list and the date field steer each other: a preset fills the field, while editing the field
 * switches the list to the custom entry. initReport() reads the controls afresh, so the report
 * follows what is on screen at that moment.
 */
#include "accountbalancedialog.h"

#include "accountlistmodel.h"
#include "kvdatetools.h"
#include "kvvalidators.h"
#include "mainwindowbase.h"
#include "reportdates.h"
#include "reportselection.h"

#include <algorithm>

using namespace Qt::StringLiterals;

AccountBalanceDialog::AccountBalanceDialog(AccountListModel* model, QWidget* parent)
    : ReportDialog(u"AccountBalanceDialog"_s, u"/accounts.csv"_s, parent)
    , m_report(MainWindowBase::mainWindow->data.accountList,
               MainWindowBase::mainWindow->data.xManager)
{
    setupUi(this);
    setUpTree(accountView, model);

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
    // Called by hand because the list's initial entry was set before the connection existed, so no
    // signal has filled or disabled the field yet.
    onDatesChanged(cmbDates->currentIndex());
    adjustSize();
    getSettings();
}

AccountBalanceDialog::~AccountBalanceDialog()
{
    // A dialog destroyed while shown hides first, and the date field that loses the focus then
    // would reach a dialog that is half gone.
    disconnect(editDate, nullptr, this, nullptr);
}

void AccountBalanceDialog::onSelectAll()
{
    accountView->selectAll();
}

// Changing the index runs onDatesChanged(), which keeps the date just typed because the field is
// not empty.
void AccountBalanceDialog::onDateChanged()
{
    cmbDates->setCurrentIndex(AccountBalanceReport::CustomDate);
}

// Setting the text from code does not emit editingFinished, so filling in a preset does not bounce
// the list to the custom entry.
void AccountBalanceDialog::onDatesChanged(int)
{
    const int entry = cmbDates->currentIndex();
    // The field is left empty and locked, and that empty text is what initReport() parses for this
    // entry.
    if (entry == AccountBalanceReport::Everything) {
        editDate->clear();
        editDate->setEnabled(false);
        return;
    }
    editDate->setEnabled(true);
    if (entry == AccountBalanceReport::CustomDate) {
        // A date left by a preset stays as the starting point for editing; today is filled in only
        // when the field is empty, as after Everything.
        if (editDate->text().isEmpty())
            editDate->setText(KvDateTools::fieldText(ReportDates::today()));
        editDate->selectAll();
        return;
    }
    editDate->setText(
        KvDateTools::fieldText(AccountBalanceReport::presetDate(entry, ReportDates::today())));
}

void AccountBalanceDialog::onHelpRequested()
{
    openHelp(tr("Account_Activity_Report"));
}

void AccountBalanceDialog::initReport()
{
    m_report.refresh(getSelected(), KvDateTools::parse(editDate->text()), cbBalance->isChecked(),
                     cbReconciled->isChecked());
}

QList<int> AccountBalanceDialog::getSelected() const
{
    // A QSet has no dependable order, so the ids are sorted: 7, 2, 5 reaches the report as 2, 5,
    // 7.
    const QSet<int> ids = ReportSelection::selectedIds(accountView);
    QList<int> sorted(ids.cbegin(), ids.cend());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

void AccountBalanceDialog::getSettings()
{
    restoreSelection();
    cbBalance->setChecked(setting(u"cbBalance"_s, true).toBool());
    cbReconciled->setChecked(setting(u"cbReconciled"_s, false).toBool());
}

// The keys must match those in getSettings(), or a saved option falls back to its default.
void AccountBalanceDialog::setSettings()
{
    ReportDialog::setSettings();
    setSetting(u"cbBalance"_s, cbBalance->isChecked());
    setSetting(u"cbReconciled"_s, cbReconciled->isChecked());
}
