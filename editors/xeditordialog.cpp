/*
 * Fills a transaction editor's panels from an XTemplate and reads them back for four kinds:
 * simple, transfer, account split and envelope split. setUpEditor has to run first, because the
 * other methods work on the widgets, models and views it stores. initPanels then loads a template,
 * showPanels picks the visible panel, and readPanels writes the entries back. One signed amount is
 * shared by four money fields, which showAmount keeps consistent after an edit to one of them. The
 * split lines live in actLines and envLines, which the two table models work on.
 */
#include "xeditordialog.h"

#include "kvlineedit.h"
#include "kvvalidators.h"
#include "mainwindowbase.h"
#include "xtemplatemultmodel.h"
#include "xtemplatemultview.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Needs the main window to exist, since the document is reached through its static pointer.
BrelvoData& document()
{
    return MainWindowBase::mainWindow->data;
}

// A setting that was never stored reads as false.
bool appFlag(const QString& key)
{
    return document().settings.getSetting(BrelvoSettingsBin::App, key, false).toBool();
}

// The text showAmount writes for an empty side. orientXferArrows compares against it as a string,
// so both have to use the same constant.
const QString Zero = u"0.00"_s;

} // namespace

XEditorDialog::XEditorDialog(QWidget* parent)
    : QDialog(parent)
{
}

// The child widgets are destroyed later, by the base class, when this class's members are already
// gone. A signal sent during that teardown, such as editingFinished on losing focus, would then
// reach a slot of a half-destroyed dialog, so the connections to it are cut first.
XEditorDialog::~XEditorDialog()
{
    const QList<QObject*> children = findChildren<QObject*>();
    for (QObject* child : children)
        child->disconnect(this);
}

// Inverse of indexType for the four editable kinds; showPanels uses the same numbers. Any other
// type, such as that of a split line, maps to 0, the simple panel.
int XEditorDialog::typeIndex(XTemplateType type)
{
    switch (type) {
    case XTemplateType::Transfer:
        return 1;
    case XTemplateType::ActMult:
        return 2;
    case XTemplateType::EnvMult:
        return 3;
    default:
        return 0;
    }
}

// An index outside 1 to 3, including the -1 of an empty selection, gives Simple.
XTemplateType XEditorDialog::indexType(int index)
{
    switch (index) {
    case 1:
        return XTemplateType::Transfer;
    case 2:
        return XTemplateType::ActMult;
    case 3:
        return XTemplateType::EnvMult;
    default:
        return XTemplateType::Simple;
    }
}

// An unset (-1) or no longer existing id falls back to the first account's name, so the field
// starts with a usable choice. With no accounts at all, value(0) yields an empty string instead of
// failing.
QString XEditorDialog::accountText(int id)
{
    const AccountList& accounts = document().accountList;
    if (id != -1 && accounts.accountExists(id))
        return accounts.getAccountById(id)->getName();
    return accounts.getAccounts(false, false).value(0);
}

// Falls back to the root envelope's name where accountText falls back to the first account.
QString XEditorDialog::envelopeText(int id)
{
    const EnvelopeList& envelopes = document().envelopeList;
    if (id != -1 && envelopes.envelopeExists(id))
        return envelopes.getEnvelopeById(id)->getName();
    return envelopes.getRoot().getName();
}

// Gives -1 for a name that matches no account, the same value a template uses for "no account".
int XEditorDialog::accountId(const QString& name)
{
    const AccountList& accounts = document().accountList;
    return accounts.accountExists(name) ? accounts.getAccountByName(name)->getId() : -1;
}

int XEditorDialog::envelopeId(const QString& name)
{
    const EnvelopeList& envelopes = document().envelopeList;
    return envelopes.envelopeExists(name) ? envelopes.getEnvelopeByName(name)->getId() : -1;
}

// Payments count as negative: 12.50 in the payment field gives -12.50. The deposit is read only
// when the payment is zero, so a payment wins if both hold a value.
KvDecimal XEditorDialog::enteredAmount() const
{
    const KvDecimal payment(w.payment->text());
    return payment != KvDecimal() ? -payment : KvDecimal(w.deposit->text());
}

void XEditorDialog::setUpEditor(const XEditorWidgets& widgets)
{
    w = widgets;
    // The validators tidy a field on editingFinished before the mirrors below read it.
    for (QLineEdit* money : {w.payment, w.deposit, w.xferPaymentTo, w.xferDepositTo})
        new KvMoneyValidator(money, 1); // child of its field
    connect(w.pyto, &QLineEdit::editingFinished, this, &XEditorDialog::updatePyto);
    connect(w.payment, &QLineEdit::editingFinished, this, &XEditorDialog::updatePayment);
    connect(w.deposit, &QLineEdit::editingFinished, this, &XEditorDialog::updateDeposit);
    connect(w.xferPaymentTo, &QLineEdit::editingFinished, this, &XEditorDialog::updatePaymentTo);
    connect(w.xferDepositTo, &QLineEdit::editingFinished, this, &XEditorDialog::updateDepositTo);
    for (QWidget* field : std::initializer_list<QWidget*>{w.xferAccountFrom, w.xferAccountTo})
        connect(w.cbAccountXfer, &QCheckBox::toggled, field, &QWidget::setEnabled);
    for (QWidget* field : std::initializer_list<QWidget*>{w.xferEnvelopeFrom, w.xferEnvelopeTo})
        connect(w.cbEnvelopeXfer, &QCheckBox::toggled, field, &QWidget::setEnabled);

    const BrelvoData& data = document();
    const bool sorted = appFlag(u"AppSettings.sortAutocompletes"_s);
    const QList<QString> accounts = data.accountList.getAccounts(sorted, false);
    const QList<QString> envelopes = data.envelopeList.getEnvelopes(sorted);
    for (KvLineEdit* field :
         {w.simpleAccount, w.xferAccountFrom, w.xferAccountTo, w.actMultAccount}) {
        field->setList(accounts, sorted);
        field->setLimit(true);
        field->setFocusPopUp(true);
    }
    for (KvLineEdit* field :
         {w.simpleEnvelope, w.xferEnvelopeFrom, w.xferEnvelopeTo, w.envMultEnvelope}) {
        field->setList(envelopes, sorted);
        field->setLimit(true);
        field->setFocusPopUp(true);
    }

    // The models work on the dialog's own line lists. initPanels replaces the contents of these
    // lists and readPanels copies them out, so the lists have to stay the same objects for the
    // dialog's lifetime.
    actMultModel = new XTemplateMultModel(XTemplateType::ActMult, actLines, this);
    envMultModel = new XTemplateMultModel(XTemplateType::EnvMult, envLines, this);
    actMultView = new XTemplateMultView(actMultModel, XTemplateType::ActMult, this);
    envMultView = new XTemplateMultView(envMultModel, XTemplateType::EnvMult, this);
    actMultView->setObjectName(u"actMultView"_s);
    envMultView->setObjectName(u"envMultView"_s);
    w.multAccountLayout->addWidget(actMultView);
    w.multEnvelopeLayout->addWidget(envMultView);
    // The views are created after the form's widgets and would otherwise come last in the tab
    // chain; this puts each between its account or envelope field and its add button.
    QWidget::setTabOrder(w.actMultAccount, actMultView);
    QWidget::setTabOrder(actMultView, w.btnAddActMultEnvItem);
    QWidget::setTabOrder(w.envMultEnvelope, envMultView);
    QWidget::setTabOrder(envMultView, w.btnAddEnvMultItem);
    connect(actMultModel, &XTemplateMultModel::updateMultTotal, this,
            &XEditorDialog::updateMultTotal);
    connect(envMultModel, &XTemplateMultModel::updateMultTotal, this,
            &XEditorDialog::updateMultTotal);

    // Both buttons add an envelope line; the setting read below decides which of the two is
    // visible.
    connect(w.btnAddActMultItem, &QToolButton::clicked, this, &XEditorDialog::onAddMultAct);
    connect(w.btnAddActMultEnvItem, &QToolButton::clicked, this, &XEditorDialog::onAddMultAct);
    connect(w.btnAddActMultActItem, &QToolButton::clicked, this, &XEditorDialog::onAddMultActXfr);
    connect(w.btnAddEnvMultItem, &QToolButton::clicked, this, &XEditorDialog::onAddMultEnvXfr);
    connect(w.btnDelActMultItem, &QToolButton::clicked, actMultView,
            &XTemplateMultView::onDelMultItem);
    connect(w.btnDelEnvMultItem, &QToolButton::clicked, envMultView,
            &XTemplateMultView::onDelMultItem);

    // Account transfer lines are offered only when the settings allow them.
    const bool transfers = appFlag(u"AccountSettings.enableMultActXfer"_s);
    w.btnAddActMultItem->setVisible(!transfers);
    w.btnAddActMultEnvItem->setVisible(transfers);
    w.btnAddActMultActItem->setVisible(transfers);
}

// Hides every panel before showing the chosen one, and returns the index actually shown: 7, for
// example, shows the simple panel and returns 0. A transfer needs two frames.
int XEditorDialog::showPanels(int index)
{
    for (QWidget* panel :
         {w.frameSimple, w.frameXferDetails, w.frameXfer, w.frameActMom, w.frameEnvMom})
        panel->hide();
    switch (index) {
    case 1:
        w.frameXferDetails->show();
        w.frameXfer->show();
        return 1;
    case 2:
        w.frameActMom->show();
        return 2;
    case 3:
        w.frameEnvMom->show();
        return 3;
    default:
        w.frameSimple->show();
        return 0;
    }
}

// Writes one signed amount into all four money fields. For -12.50 the payment and the second
// side's deposit show 12.50, the other two 0.00. QLineEdit::setText also clears the modified flag,
// so the update slots don't take these texts for user input.
void XEditorDialog::showAmount(KvDecimal amount)
{
    // Flags 5: thousands commas, no sign.
    w.payment->setText(amount < KvDecimal() ? amount.toString(5) : Zero);
    w.deposit->setText(amount > KvDecimal() ? amount.toString(5) : Zero);
    // Copied from the fields just written, so these lines and the arrows have to follow them.
    w.xferPaymentTo->setText(w.deposit->text());
    w.xferDepositTo->setText(w.payment->text());
    orientXferArrows();
}

// Fills the panels of every kind, not just the template's own, so the user can switch to another
// kind and find sensible entries there.
void XEditorDialog::initPanels(const XTemplate& t)
{
    showAmount(t.amount);

    // Simple.
    w.simpleAccount->setText(accountText(t.account));
    w.simpleEnvelope->setText(envelopeText(t.envelope));

    // Transfer.
    w.xferAccountFrom->setText(accountText(t.account));
    w.xferAccountTo->setText(accountText(t.account2));
    w.xferEnvelopeFrom->setText(envelopeText(t.envelope));
    w.xferEnvelopeTo->setText(envelopeText(t.envelope2));
    // A transfer side counts as used when its second account or envelope is set.
    w.cbAccountXfer->setChecked(t.account2 != -1);
    w.cbEnvelopeXfer->setChecked(t.envelope2 != -1);
    // toggled() is not sent when the box keeps its state: enable the fields here too.
    w.xferAccountFrom->setEnabled(t.account2 != -1);
    w.xferAccountTo->setEnabled(t.account2 != -1);
    w.xferEnvelopeFrom->setEnabled(t.envelope2 != -1);
    w.xferEnvelopeTo->setEnabled(t.envelope2 != -1);
    if (t.type == XTemplateType::Transfer) {
        w.xferCodeTo->setText(t.code2);
        w.xferPaytoTo->setText(t.payee2);
        w.xferMemoTo->setText(t.memo2);
    } else {
        // Any other kind has no second side yet. The payee is left empty so that updatePyto can
        // copy the first one into it.
        w.xferCodeTo->setText(u"xfer"_s);
        w.xferPaytoTo->clear();
        w.xferMemoTo->clear();
    }

    // The splits.
    w.actMultAccount->setText(accountText(t.account));
    w.envMultEnvelope->setText(envelopeText(t.envelope));
    switch (t.type) {
    case XTemplateType::ActMult:
        // The template's own lines go to the matching list, and the other split gets lines derived
        // from the template. The models are invalidated after the lists are replaced and before a
        // total is taken from them.
        actLines = t.actLines;
        envLines = t.getEnvMultList();
        actMultModel->invalidate(true, true);
        envMultModel->invalidate(true, true);
        updateMultTotal(XTemplateType::EnvMult, envMultModel->getTotal());
        updateMultTotal(XTemplateType::ActMult, t.amount);
        break;
    case XTemplateType::EnvMult:
        actLines = t.getActMultList();
        envLines = t.envLines;
        actMultModel->invalidate(true, true);
        envMultModel->invalidate(true, true);
        updateMultTotal(XTemplateType::ActMult, actMultModel->getTotal());
        updateMultTotal(XTemplateType::EnvMult, t.amount);
        break;
    default:
        actLines.clear();
        envLines.clear();
        actMultModel->invalidate(true, true);
        envMultModel->invalidate(true, true);
        break;
    }
}

// Takes in edits that have not been committed, because a button click or shortcut need not move
// the focus out of a field or table cell. The first modified money field wins: its showAmount
// resets the flags of all four, so the calls after it do nothing.
void XEditorDialog::finishEdits()
{
    actMultView->commitEdit();
    envMultView->commitEdit();
    updatePayment();
    updateDeposit();
    updatePaymentTo();
    updateDepositTo();
}

// Writes only the fields the chosen kind uses, besides the common texts; everything else in t,
// such as its date and statuses, keeps its value.
void XEditorDialog::readPanels(XTemplate& t, int index)
{
    // Has to come first: an open table cell would otherwise be missing from the lines and total
    // read below.
    finishEdits();
    t.type = indexType(index);
    t.code = w.code->text();
    t.payee = w.pyto->text();
    t.memo = w.memo->text();
    switch (t.type) {
    case XTemplateType::Transfer: {
        const bool accounts = w.cbAccountXfer->isChecked();
        const bool envelopes = w.cbEnvelopeXfer->isChecked();
        // An unchecked side is stored as -1, whatever its disabled fields still show.
        t.account = accounts ? accountId(w.xferAccountFrom->text()) : -1;
        t.account2 = accounts ? accountId(w.xferAccountTo->text()) : -1;
        t.envelope = envelopes ? envelopeId(w.xferEnvelopeFrom->text()) : -1;
        t.envelope2 = envelopes ? envelopeId(w.xferEnvelopeTo->text()) : -1;
        t.code2 = w.xferCodeTo->text();
        t.payee2 = w.xferPaytoTo->text();
        t.memo2 = w.xferMemoTo->text();
        t.amount = enteredAmount();
        break;
    }
    case XTemplateType::ActMult:
        t.account = accountId(w.actMultAccount->text());
        t.actLines = actLines;
        // A split's amount is the sum of its lines; the payment and deposit fields are not
        // consulted.
        t.amount = actMultModel->getTotal();
        break;
    case XTemplateType::EnvMult:
        t.envelope = envelopeId(w.envMultEnvelope->text());
        t.envLines = envLines;
        t.amount = envMultModel->getTotal();
        break;
    default:
        t.account = accountId(w.simpleAccount->text());
        t.envelope = envelopeId(w.simpleEnvelope->text());
        t.amount = enteredAmount();
        break;
    }
}

// Reacts only to user input. Leaving an untouched field also sends editingFinished, and without
// the check an untouched 0.00 payment would wipe out a deposit.
void XEditorDialog::updatePayment()
{
    if (w.payment->isModified())
        showAmount(-KvDecimal(w.payment->text()));
}

void XEditorDialog::updateDeposit()
{
    if (w.deposit->isModified())
        showAmount(KvDecimal(w.deposit->text()));
}

// The second side's payment is the first side's deposit, and its deposit the first side's
// payment.
void XEditorDialog::updatePaymentTo()
{
    if (w.xferPaymentTo->isModified())
        showAmount(KvDecimal(w.xferPaymentTo->text()));
}

void XEditorDialog::updateDepositTo()
{
    if (w.xferDepositTo->isModified())
        showAmount(-KvDecimal(w.xferDepositTo->text()));
}

// The arrow points from the first side to the second for a payment and back for a deposit. A zero
// amount counts as a payment here.
void XEditorDialog::orientXferArrows()
{
    const QString arrow = w.deposit->text() == Zero ? u"->"_s : u"<-"_s;
    w.xferAccountArrow->setText(arrow);
    w.xferEnvelopeArrow->setText(arrow);
}

// Fills the second payee only while it is empty, so one already entered is kept.
void XEditorDialog::updatePyto()
{
    if (w.xferPaytoTo->text().isEmpty())
        w.xferPaytoTo->setText(w.pyto->text());
}

// Called by the models when their totals change and by initPanels. Types other than the two splits
// have no label and are ignored; a total of zero is black.
void XEditorDialog::updateMultTotal(XTemplateType type, KvDecimal total)
{
    QLabel* label = type == XTemplateType::ActMult   ? w.actMultTotal
                    : type == XTemplateType::EnvMult ? w.envMultTotal
                                                     : nullptr;
    if (!label)
        return;
    const QString colour = total < KvDecimal() ? u"red"_s : u"black"_s;
    label->setText(u"<font color='"_s + colour + u"'>"_s + total.toString(1) + u"</font>"_s);
}

// Edits are finished first, so that the amount handed to the view includes a figure still being
// typed.
void XEditorDialog::onAddMultAct()
{
    finishEdits();
    actMultView->addEnvItem(enteredAmount());
}

void XEditorDialog::onAddMultActXfr()
{
    finishEdits();
    actMultView->addActItem(enteredAmount());
}

void XEditorDialog::onAddMultEnvXfr()
{
    finishEdits();
    envMultView->addEnvItem(enteredAmount());
}
