/*
 * Fills the import dialog from the open document and turns its controls back into an
 * XImportOptions record. The constructor fills the lists and starting texts, then runs
 * onAccountChanged() once; from there a change of account leads through XImportOptions::load() to
 * showOptions(). On accepting, options() reads the controls back and store() saves them under the
 * chosen account's id. Accounts and envelopes are picked by name but stored by id, so names are
 * looked up in the document on the way in and out.
 */
#include "ximportdialog.h"

#include "kvvalidators.h"
#include "mainwindowbase.h"
#include "prompter.h"

#include <QDir>
#include <QLoggingCategory>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

BrelvoData& document()
{
    return MainWindowBase::mainWindow->data;
}

} // namespace

XImportDialog::XImportDialog(int accountId, const QString& path, QWidget* parent)
    : QDialog(parent)
    , m_path(path)
{
    Q_UNUSED(accountId);
    setupUi(this);
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) |
                   Qt::MSWindowsFixedSizeDialogHint);
    // Reads the flags back, so this adds to the changes made above instead of undoing them.
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);

    editFileName->setText(QDir::toNativeSeparators(path));
    // This entry has to stay first: accountChosen() tells it from a real account by its index 0,
    // not by its text.
    comboAct->addItem(tr("Select Account"));
    comboAct->addItems(document().accountList.getAccounts(false, false));
    comboEnv->addItems(document().envelopeList.getEnvelopes(false));

    // What shows until an account is chosen.
    editThreshold->setText(u"1"_s);
    editEnvThreshold->setText(u"50"_s);
    editEnvCutoff->setText(u"90"_s);
    constexpr int most = std::numeric_limits<int>::max();
    new KvIntValidator(editThreshold, 0, most);
    new KvIntValidator(editEnvThreshold, 1, most);
    new KvIntValidator(editEnvCutoff, 1, most);

    // Connected only after the lists are filled, since adding the first entry already emits
    // currentTextChanged. The direct call below then sets the starting state once.
    connect(buttonBox, &QDialogButtonBox::helpRequested, this, &XImportDialog::onHelpRequested);
    connect(comboAct, &QComboBox::currentTextChanged, this, &XImportDialog::onAccountChanged);
    // setChecked() does not emit clicked, so showOptions() can load a ticked watch box without
    // this slot clearing it, and calls the slot itself when deletion is off.
    connect(checkboxDeleteFile, &QCheckBox::clicked, this, &XImportDialog::onDeleteFileClicked);

    onAccountChanged(comboAct->currentText());
    adjustSize();
}

bool XImportDialog::accountChosen() const
{
    return comboAct->currentIndex() > 0;
}

void XImportDialog::onAccountChanged(const QString& name)
{
    const bool chosen = accountChosen();
    for (QWidget* w :
         std::initializer_list<QWidget*>{comboEnv, editTypePlus, editTypeMinus, checkboxDeleteFile,
                                         groupboxAutomatic, groupboxTransform})
        w->setEnabled(chosen);
    // Goes by the delete box as it stands, still showing the earlier options; showOptions() sets
    // the watch box again once the new ones are loaded.
    checkboxWatchFile->setEnabled(chosen && checkboxDeleteFile->isChecked());
    if (!chosen)
        return;
    const AccountList& accounts = document().accountList;
    if (!accounts.accountExists(name)) {
        qWarning("Import dialog: no account named \"%s\"", qUtf8Printable(name));
        return;
    }
    showOptions(
        XImportOptions::load(document().settings, accounts.getAccountByName(name)->getId()));
}

void XImportDialog::showOptions(const XImportOptions& o)
{
    editThreshold->setText(o.threshold);
    editTypePlus->setText(o.typePlus);
    editTypeMinus->setText(o.typeMinus);
    editMaxCheckNo->setText(o.maxCheckNo);
    editPayToFilter->setText(o.payToFilter);
    editMemoFilter->setText(o.memoFilter);
    editEnvThreshold->setText(o.envThreshold);
    editEnvCutoff->setText(o.envCutoff);
    checkboxUnclear->setChecked(o.unclear);
    groupboxAutomatic->setChecked(o.automatic);
    checkboxUniqueChecks->setChecked(o.uniqueChecks);
    checkboxSwapPaytoMemo->setChecked(o.swapPaytoMemo);
    checkboxSwapPaymentDeposit->setChecked(o.swapPaymentDeposit);
    checkboxDeleteFile->setChecked(o.deleteFile);
    checkboxWatchFile->setChecked(o.watchFile);
    checkboxSetEnvelopes->setChecked(o.setEnvelopes);
    checkboxReverseDates->setChecked(o.reverseDates);
    // A watch without deletion never fires; options stored that way show unwatched.
    if (!o.deleteFile)
        onDeleteFileClicked(false);
    else
        checkboxWatchFile->setEnabled(true);

    // The default envelope may have been deleted since it was stored: the root stands in.
    const EnvelopeList& envelopes = document().envelopeList;
    const QString name = envelopes.envelopeExists(o.envelopeId)
                             ? envelopes.getEnvelopeById(o.envelopeId)->getName()
                             : envelopes.getRoot().getName();
    const int index = comboEnv->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // findText() gives -1 when the list lacks the name; the first entry is then chosen rather than
    // none.
    comboEnv->setCurrentIndex(std::max(index, 0));
}

// Clears the watch on ticking as well as on unticking, so after a click on the delete box the user
// has to tick the watch anew.
void XImportDialog::onDeleteFileClicked(bool checked)
{
    checkboxWatchFile->setChecked(false);
    checkboxWatchFile->setEnabled(checked);
}

void XImportDialog::onHelpRequested()
{
    MainWindowBase::mainWindow->openHelpTopic(u"Import_Transactions"_s);
}

XImportOptions XImportDialog::options() const
{
    XImportOptions o;
    o.account = comboAct->currentText();
    o.envelope = comboEnv->currentText();
    const EnvelopeList& envelopes = document().envelopeList;
    // The list holds names only, so the id is looked up here, with 0 when the document has no
    // envelope of that name.
    o.envelopeId =
        envelopes.envelopeExists(o.envelope) ? envelopes.getEnvelopeByName(o.envelope)->getId() : 0;
    o.threshold = editThreshold->text();
    o.typePlus = editTypePlus->text();
    o.typeMinus = editTypeMinus->text();
    o.maxCheckNo = editMaxCheckNo->text();
    o.payToFilter = editPayToFilter->text();
    o.memoFilter = editMemoFilter->text();
    o.envThreshold = editEnvThreshold->text();
    o.envCutoff = editEnvCutoff->text();
    o.unclear = checkboxUnclear->isChecked();
    o.automatic = groupboxAutomatic->isChecked();
    o.uniqueChecks = checkboxUniqueChecks->isChecked();
    o.swapPaytoMemo = checkboxSwapPaytoMemo->isChecked();
    o.swapPaymentDeposit = checkboxSwapPaymentDeposit->isChecked();
    o.deleteFile = checkboxDeleteFile->isChecked();
    o.watchFile = checkboxWatchFile->isChecked();
    o.setEnvelopes = checkboxSetEnvelopes->isChecked();
    o.reverseDates = checkboxReverseDates->isChecked();
    return o;
}

void XImportDialog::accept()
{
    if (!accountChosen()) {
        Prompter::warning(this, tr("Import Warning"), tr("You must select an account."));
        return;
    }
    const AccountList& accounts = document().accountList;
    const QString account = comboAct->currentText();
    if (!accounts.accountExists(account)) {
        qWarning("Import dialog: no account named \"%s\"", qUtf8Printable(account));
        return;
    }
    // Hides the dialog but leaves its controls in place, so options() can still read them. Slots
    // connected to accepted() run before the options are stored.
    QDialog::accept();
    options().store(document().settings, accounts.getAccountByName(account)->getId(), m_path);
}
