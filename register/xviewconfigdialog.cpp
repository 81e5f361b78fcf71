/*
 * Carries a register's filter record into a form of radio groups and fields, and back again on
 * acceptance. The constructor fills the controls first and connects the change signals last, so
 * that loading a stored filter cannot alter its choices. From then on the controls alone hold the
 * edits; the record is written in accept(). The envelope or account box works by name while the
 * record keeps an id, so both directions translate through the open document's trees. The calendar
 * buttons write into the date fields and so take the same signal path as typing.
 */
#include "xviewconfigdialog.h"

#include "brelvodata.h"
#include "kvdatepopup.h"
#include "kvdatetools.h"
#include "kvvalidators.h"
#include "mainwindowbase.h"
#include "xviewconfig.h"

// Keeps a reference to the record, not a copy, so the record must outlive the dialog.
XViewConfigDialog::XViewConfigDialog(XViewConfigData& data, QWidget* parent)
    : QDialog(parent)
    , m_data(data)
{
    setupUi(this);
    const BrelvoData& document = MainWindowBase::mainWindow->data;

    // One flag goes to one button here and comes back in accept(). A new choice needs a line in
    // both places, or it is lost when the dialog is accepted.
    rbAnyDate->setChecked(data.anyDate);
    rbSpecificDay->setChecked(data.specificDay);
    rbDateRange->setChecked(data.dateRange);
    editDay->setText(KvDateTools::fieldText(data.day));
    editDateFrom->setText(KvDateTools::fieldText(data.dateFrom));
    editDateTo->setText(KvDateTools::fieldText(data.dateTo));
    for (QLineEdit* field : {editDay, editDateFrom, editDateTo})
        new KvDateValidator(field, KvDateTools::formatShort(), false); // a child of the field

    rbAnyCode->setChecked(data.anyCode);
    rbCodeNumber->setChecked(data.codeNumbers);
    rbCodeAlpha->setChecked(data.codeNonNumbers);
    rbCodeText->setChecked(data.codeText);
    cbCodeCaseSens->setChecked(data.codeCaseSensitive);
    cbCodeExact->setChecked(data.codeExact);
    cbCodeRegex->setChecked(data.codeRegex);
    editCodeText->setText(data.codeSearch);

    rbAnyPyto->setChecked(data.anyPayee);
    rbPytoText->setChecked(data.payeeText);
    cbPytoCaseSens->setChecked(data.payeeCaseSensitive);
    cbPytoExact->setChecked(data.payeeExact);
    cbPytoRegex->setChecked(data.payeeRegex);
    editPytoText->setText(data.payeeSearch);

    rbAnyType->setChecked(data.anyType);
    rbTypeMult->setChecked(data.multiplesOnly);
    rbTypeXfer->setChecked(data.transfersOnly);
    rbEnvAct->setChecked(data.byEnvAct);
    cbDescendants->setChecked(data.includeDescendants);

    // The other side of the register: envelopes for an account register (the root first),
    // accounts without groups for an envelope register.
    QString current;
    // The mode decides which tree envActId belongs to: 7 means envelope 7 in an account register
    // but account 7 in an envelope register. accept() has to branch the same way.
    if (isAccountRegister()) {
        rbEnvAct->setText(tr("Envelope"));
        comboEnvAct->addItems(document.envelopeList.getEnvelopes(false));
        // The envelope may have been deleted since the filter was last accepted, so its existence
        // is tested before the pointer is used. A stale id leaves the name empty and selects
        // nothing below.
        if (data.envActId != -1 && document.envelopeList.envelopeExists(data.envActId))
            current = document.envelopeList.getEnvelopeById(data.envActId)->getName();
    } else {
        rbEnvAct->setText(tr("Account"));
        comboEnvAct->addItems(document.accountList.getAccounts(false, false));
        if (data.envActId != -1 && document.accountList.accountExists(data.envActId))
            current = document.accountList.getAccountById(data.envActId)->getName();
    }
    // Whole-name, case-sensitive matching keeps "Car" from landing on "Car Repair" or "car".
    const int entry =
        current.isEmpty()
            ? -1
            : comboEnvAct->findText(current, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // With no match the box keeps the entry it already has; Qt makes the first item current when
    // an empty box is filled. accept() then stores that entry's id, which has no effect on the
    // chosen type.
    if (entry >= 0)
        comboEnvAct->setCurrentIndex(entry);

    rbAnyAmount->setChecked(data.anyAmount);
    rbAmountPayment->setChecked(data.anyPayment);
    rbAmountDeposit->setChecked(data.anyDeposit);
    rbAmountSpecific->setChecked(data.specificAmount);
    rbAmountRange->setChecked(data.amountRange);
    editAmount->setText(data.amount.toString(1));
    editAmountFrom->setText(data.amountFrom.toString(1));
    editAmountTo->setText(data.amountTo.toString(1));
    for (QLineEdit* field : {editAmount, editAmountFrom, editAmountTo})
        new KvMoneyValidator(field, 1); // a child of the field

    rbAnyCleared->setChecked(data.anyCleared);
    rbClearedCleared->setChecked(data.clearedOnly);
    rbClearedUncleared->setChecked(data.notCleared);
    rbClearedPending->setChecked(data.notClearedOrPending);
    rbAnyMemo->setChecked(data.anyMemo);
    rbMemoText->setChecked(data.memoText);
    cbMemoCaseSens->setChecked(data.memoCaseSensitive);
    cbMemoExact->setChecked(data.memoExact);
    cbMemoRegex->setChecked(data.memoRegex);
    editMemoText->setText(data.memoSearch);
    rbAnyImport->setChecked(data.anyImport);
    rbImportsNew->setChecked(data.importsNew);
    rbImportsNone->setChecked(data.importsNone);

    connect(buttonBox, &QDialogButtonBox::helpRequested, this, &XViewConfigDialog::onHelpRequested);
    connect(buttonCalendarDay, &QToolButton::clicked, this, &XViewConfigDialog::onPopUpDay);
    connect(buttonCalendarDateFrom, &QToolButton::clicked, this,
            &XViewConfigDialog::onPopUpDateFrom);
    connect(buttonCalendarDateTo, &QToolButton::clicked, this, &XViewConfigDialog::onPopUpDateTo);
    // Entering a value selects its criterion. The fields were filled above, so opening the
    // dialog selects nothing by itself.
    const auto selects = [this](QLineEdit* field, QRadioButton* choice) {
        // textChanged also fires for setText(), which lets a calendar pick select the criterion;
        // textEdited would miss it. Clearing a field counts as a change too. click() takes no
        // argument, so Qt drops the text the signal carries.
        connect(field, &QLineEdit::textChanged, choice, &QRadioButton::click);
    };
    selects(editPytoText, rbPytoText);
    selects(editCodeText, rbCodeText);
    selects(editDay, rbSpecificDay);
    // Both ends of a range share one choice, so filling in either end is enough to select it.
    selects(editDateFrom, rbDateRange);
    selects(editDateTo, rbDateRange);
    selects(editAmount, rbAmountSpecific);
    selects(editAmountFrom, rbAmountRange);
    selects(editAmountTo, rbAmountRange);
    selects(editMemoText, rbMemoText);
    // activated fires when the user picks an entry, even the one already shown, and not when code
    // sets the index.
    connect(comboEnvAct, &QComboBox::activated, rbEnvAct, &QRadioButton::click);

    // Removes the title bar's question mark, as help has its own button in the button box.
    // Changing window flags hides a visible widget, so this belongs before the dialog is shown.
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) |
                   Qt::MSWindowsFixedSizeDialogHint);
    // Sized last, because the label and the box entries set above depend on the kind of register.
    adjustSize();
}

XViewConfigDialog::~XViewConfigDialog() = default;

// The dialog does not write the mode, so the constructor and accept() get the same answer and use
// the same tree.
bool XViewConfigDialog::isAccountRegister() const
{
    return m_data.mode == XViewMode::Account;
}

void XViewConfigDialog::accept()
{
    XViewConfigData& data = m_data;
    data.anyDate = rbAnyDate->isChecked();
    data.specificDay = rbSpecificDay->isChecked();
    data.dateRange = rbDateRange->isChecked();
    // The old date is an input to its own conversion, so the three dates must not be cleared
    // before these calls.
    data.day = KvDateTools::fieldDate(editDay->text(), data.day);
    data.dateFrom = KvDateTools::fieldDate(editDateFrom->text(), data.dateFrom);
    data.dateTo = KvDateTools::fieldDate(editDateTo->text(), data.dateTo);

    data.anyCode = rbAnyCode->isChecked();
    data.codeNumbers = rbCodeNumber->isChecked();
    data.codeNonNumbers = rbCodeAlpha->isChecked();
    data.codeText = rbCodeText->isChecked();
    data.codeExact = cbCodeExact->isChecked();
    data.codeRegex = cbCodeRegex->isChecked();
    data.codeCaseSensitive = cbCodeCaseSens->isChecked();
    // Stored untrimmed: a leading or trailing space stays part of the pattern.
    data.codeSearch = editCodeText->text();

    data.anyPayee = rbAnyPyto->isChecked();
    data.payeeText = rbPytoText->isChecked();
    data.payeeExact = cbPytoExact->isChecked();
    data.payeeRegex = cbPytoRegex->isChecked();
    data.payeeCaseSensitive = cbPytoCaseSens->isChecked();
    data.payeeSearch = editPytoText->text();

    data.anyType = rbAnyType->isChecked();
    data.transfersOnly = rbTypeXfer->isChecked();
    data.multiplesOnly = rbTypeMult->isChecked();
    data.byEnvAct = rbEnvAct->isChecked();
    data.includeDescendants = cbDescendants->isChecked();

    // Stored whichever type is chosen, so the box keeps its entry next time.
    const BrelvoData& document = MainWindowBase::mainWindow->data;
    // The box was filled with plain names and carries no ids, so the name is the key for finding
    // the id again.
    const QString name = comboEnvAct->currentText();
    // Starts from "none", the value the constructor tests for. It remains when the box has no
    // current entry or the name is not found in the tree.
    data.envActId = -1;
    if (comboEnvAct->currentIndex() >= 0) {
        if (isAccountRegister() && document.envelopeList.envelopeExists(name))
            data.envActId = document.envelopeList.getEnvelopeByName(name)->getId();
        else if (!isAccountRegister() && document.accountList.accountExists(name))
            data.envActId = document.accountList.getAccountByName(name)->getId();
    }

    data.anyAmount = rbAnyAmount->isChecked();
    data.anyDeposit = rbAmountDeposit->isChecked();
    data.anyPayment = rbAmountPayment->isChecked();
    data.specificAmount = rbAmountSpecific->isChecked();
    data.amountRange = rbAmountRange->isChecked();
    data.amount = KvDecimal(editAmount->text());
    data.amountFrom = KvDecimal(editAmountFrom->text());
    data.amountTo = KvDecimal(editAmountTo->text());

    data.anyCleared = rbAnyCleared->isChecked();
    data.clearedOnly = rbClearedCleared->isChecked();
    data.notCleared = rbClearedUncleared->isChecked();
    data.notClearedOrPending = rbClearedPending->isChecked();

    data.anyMemo = rbAnyMemo->isChecked();
    data.memoText = rbMemoText->isChecked();
    data.memoExact = cbMemoExact->isChecked();
    data.memoRegex = cbMemoRegex->isChecked();
    data.memoCaseSensitive = cbMemoCaseSens->isChecked();
    data.memoSearch = editMemoText->text();

    data.anyImport = rbAnyImport->isChecked();
    data.importsNew = rbImportsNew->isChecked();
    data.importsNone = rbImportsNone->isChecked();
    // Comes last so that the record is complete by the time the accepted signal is sent and exec()
    // returns to the caller.
    QDialog::accept();
}

void XViewConfigDialog::onHelpRequested()
{
    // The topic name passes through tr(), so a translation can lead to a topic of its own.
    MainWindowBase::mainWindow->openHelpTopic(tr("Transaction_Filter"));
}

// Opens the calendar on the date now in the field and writes the result back in the field's own
// format. The comparison is between texts, not dates: a day typed in another spelling is rewritten
// and selects its criterion even if the same day is picked.
void XViewConfigDialog::popUp(QLineEdit* field)
{
    const QDate date = KvDatePopUp::getDate(KvDateTools::parse(field->text()), field);
    const QString text = KvDateTools::fieldText(date);
    // An unchanged text sends nothing, so only a new date selects the criterion.
    if (text != field->text())
        field->setText(text);
}

// The clicked signal does not say which field its button belongs to, hence one slot for each
// field.
void XViewConfigDialog::onPopUpDay()
{
    popUp(editDay);
}

void XViewConfigDialog::onPopUpDateFrom()
{
    popUp(editDateFrom);
}

void XViewConfigDialog::onPopUpDateTo()
{
    popUp(editDateTo);
}
