/*
 * Drives the transaction dialog, either on a register row or on a prepared template without a
 * register. reload() builds baseTemplate from the default and the stored transaction, and
 * initControls() writes it to the fields; getTemplate() goes the other way, laying the fields over
 * a copy of baseTemplate. doSave() compares that copy with baseTemplate to decide whether there is
 * anything to save, so baseTemplate must match what the store holds whenever xid names a saved
 * transaction. The moves through the register, New, Save and Clone go through doSave() before they
 * reload, and stop when it returns false. An xid of -1 stands for a transaction not stored yet.
 */
#include "xitemdialog.h"

#include "autofilldialog.h"
#include "kvdatepopup.h"
#include "kvdatetools.h"
#include "kvvalidators.h"
#include "mainwindowbase.h"
#include "prompter.h"
#include "xcompleter.h"
#include "xitem.h"
#include "xmodel.h"
#include "xtableview.h"
#include "xtemplatedialog.h"
#include "xtemplatemultview.h"
#include "xviewconfig.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Needs MainWindowBase::mainWindow to be set. The reference is fetched anew at each use, so the
// dialog keeps no pointer to the document.
BrelvoData& document()
{
    return MainWindowBase::mainWindow->data;
}

// An invalid date counts as earlier than every valid one.
bool isEarlier(const QDate& a, const QDate& b)
{
    // Two invalid dates give false, so neither is earlier and onDateChange() has nothing to align.
    if (!a.isValid())
        return b.isValid();
    return b.isValid() && a < b;
}

// Cents of a double amount, halves away from zero; 0 outside the range of a count.
KvDecimal fromDouble(double value)
{
    // Adding half a cent in the direction of the sign before cutting off gives the rounding:
    // -2.678 becomes -2.683, then -268.3, then -268 cents.
    const double cents = std::trunc((value + std::copysign(0.005, value)) * 100.0);
    // The limit lies just below the largest qint64, so the cast stays defined; NaN and infinity,
    // which a division can yield, fail the first test.
    if (!std::isfinite(cents) || std::fabs(cents) >= 9.2e18)
        return {};
    return KvDecimal::fromCount(qint64(cents));
}

// Scales the lines of t to its new amount A from its old amount B: each line by A / B, in
// cents, the first line of each list taking what the rounding left over.
void scaleLines(XTemplate& t, double factor)
{
    // Rounding each line alone can miss the new total. Three lines of 10.00 scaled from 30.00 to
    // 10.00 become 3.33 each, 9.99 together, and the first is raised to 3.34. With a factor of 0
    // all lines become 0.00 and the first takes the whole new amount. t.amount must hold the new
    // amount before the call.
    KvDecimal sum;
    for (QList<XTemplate>* lines : {&t.actLines, &t.envLines}) {
        for (XTemplate& line : *lines) {
            line.amount = fromDouble(line.amount.toDouble() * factor);
            sum += line.amount;
        }
    }
    for (QList<XTemplate>* lines : {&t.actLines, &t.envLines}) {
        // A list without lines has nothing to take the remainder, and indexing it would be out of
        // range.
        if (!lines->isEmpty())
            (*lines)[0].amount += t.amount - sum;
    }
}

} // namespace

// The members must be set before init(), which already loads the fields from them and switches
// buttons by whether there is a view.
XItemDialog::XItemDialog(int xid, const XTemplate& defaultTemplate, XTableView* view,
                         XDataField focusField, QWidget* parent)
    : XEditorDialog(parent)
    , xid(xid)
    , defaultTemplate(defaultTemplate)
    , view(view)
    , focusField(focusField)
{
    init();
}

XItemDialog::XItemDialog(const XTemplate& t, QWidget* parent)
    : XEditorDialog(parent)
    , defaultTemplate(t)
{
    // The resets below must follow init(): its reload() copies the whole of defaultTemplate into
    // baseTemplate and would undo them.
    init();
    // A template saved from this dialog must not take over the name or the plan data of t.
    baseTemplate.name.clear();
    baseTemplate.inPlan = false;
    baseTemplate.count = 1;
    baseTemplate.period = 1;
    baseTemplate.span = 2;
}

void XItemDialog::init()
{
    // Creates the widgets, so it comes before everything that touches a field or button.
    setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    // Children of their fields; connected first, so a date is tidied before it is read.
    new KvDateValidator(date, KvDateTools::formatShort(), false);
    new KvDateValidator(xferDateTo, KvDateTools::formatShort(), false);

    connect(buttonNew, &QToolButton::clicked, this, &XItemDialog::onNew);
    connect(buttonDelete, &QToolButton::clicked, this, &XItemDialog::onDelete);
    connect(buttonClone, &QToolButton::clicked, this, &XItemDialog::onClone);
    connect(buttonTemplateMenu, &QToolButton::clicked, this, &XItemDialog::onTemplateMenu);
    connect(buttonPrev, &QToolButton::clicked, this, &XItemDialog::onPrev);
    connect(buttonNext, &QToolButton::clicked, this, &XItemDialog::onNext);
    connect(buttonNextCheck, &QToolButton::clicked, this, &XItemDialog::onNextCheck);
    connect(buttonCalendar, &QToolButton::clicked, this, &XItemDialog::onCalendar);
    connect(buttonCalendarXfer, &QToolButton::clicked, this, &XItemDialog::onCalendarXfer);
    connect(date, &QLineEdit::editingFinished, this, &XItemDialog::onDateChange);

    QPushButton* ok = buttonBox->button(QDialogButtonBox::Ok);
    QPushButton* close = buttonBox->button(QDialogButtonBox::Close);
    QPushButton* cancel = buttonBox->button(QDialogButtonBox::Cancel);
    QPushButton* help = buttonBox->button(QDialogButtonBox::Help);
    QPushButton* reset = buttonBox->button(QDialogButtonBox::Reset);
    ok->setText(tr("Save && &New"));
    ok->setToolTip(tr("Save Changes and Start New Transaction"));
    close->setText(tr("Save && &Close"));
    close->setToolTip(tr("Save Changes and Close"));
    cancel->setToolTip(tr("Close Without Saving Changes"));
    help->setToolTip(tr("Open Help"));
    reset->setText(tr("&Revert"));
    reset->setToolTip(tr("Revert Transaction to Original State"));
    // Without focus of its own, a click on Revert does not take the focus from the field being
    // edited, so that field sends no editingFinished just before its text is replaced.
    reset->setFocusPolicy(Qt::NoFocus);
    // Each button has its own action: the box's accepted() and rejected() stay unconnected,
    // since "Save && &Close" has the reject role.
    connect(ok, &QPushButton::clicked, this, &XItemDialog::onOk);
    connect(close, &QPushButton::clicked, this, &XItemDialog::onClose);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, &XItemDialog::onHelpRequested);
    connect(reset, &QPushButton::clicked, this, &XItemDialog::onReset);

    // Copies the widget pointers out of the form, so it can only run after setupUi().
    setUpEditor(XEditorWidgets::of(*this));

    auto* completer = new XCompleter(pyto); // child of the payee field
    pyto->setCompleter(completer);
    connect(completer, &XCompleter::onSelected, this, &XItemDialog::onCompleterSelected);

    // Without a register there is no row to move to or to start after, so only saving once and
    // closing remain. The hidden button also gives up its default role, so that Enter triggers the
    // visible one.
    if (!view) {
        buttonPrev->setEnabled(false);
        buttonNext->setEnabled(false);
        buttonClone->setEnabled(false);
        buttonNew->setEnabled(false);
        ok->hide();
        ok->setDefault(false);
        ok->setAutoDefault(false);
        close->setDefault(true);
    }

    // The first load then always changes the combo, or finds the panels of index 3 shown.
    connect(xType, &QComboBox::currentIndexChanged, this, &XItemDialog::onTypeChanged);
    // A combo signals only a change of index. Loading a simple transaction goes from 3 to 0 and so
    // shows its panels through onTypeChanged(); loading an envelope split signals nothing, but its
    // panels are up already.
    xType->setCurrentIndex(3);

    // Comes last because initControls() casts the payee's completer to XCompleter and relies on
    // the type signal being connected.
    reload();
}

// --- Loading ---------------------------------------------------------------------------------

void XItemDialog::reload()
{
    // Drops whatever the fields hold, so callers run doSave() first. With xid -1 the default is
    // shown as it stands; otherwise the stored transaction is loaded over it.
    baseTemplate = defaultTemplate;
    if (xid != -1)
        baseTemplate.init(document().xManager.getXItem(xid));
    initControls(baseTemplate);
}

// The wording depends on xid as well as on the kind, so xid must be updated before the title is
// set.
void XItemDialog::setTitle(int index)
{
    const bool fresh = xid == -1;
    switch (index) {
    case 1:
        labelTitle->setText(fresh ? tr("New Transfer") : tr("Edit Transfer"));
        break;
    case 2:
    case 3:
        labelTitle->setText(fresh ? tr("New Multiple") : tr("Edit Multiple"));
        break;
    default:
        labelTitle->setText(fresh ? tr("New Simple") : tr("Edit Simple"));
        break;
    }
}

void XItemDialog::initControls(const XTemplate& t)
{
    // Payee suggestions cover everything unless a register is open; then they are narrowed to its
    // account or envelope.
    int scope = XCompleterModel::AllScope;
    int scopeId = 0;
    if (view) {
        const auto [found, row] = view->xModel()->getXIndex().indexOf(xid);
        // Off for a new transaction, for a row the register no longer lists and for the first row.
        buttonPrev->setEnabled(xid != -1 && found && row > 0);
        buttonDelete->setEnabled(xid != -1);
        // Stays on at the last row, since moveNext() goes from there to a new transaction.
        buttonNext->setEnabled(true);
        const XViewConfig& config = view->xModel()->getConfig();
        scope = config.getMode() == XViewMode::Account ? XCompleterModel::AccountScope
                                                       : XCompleterModel::EnvelopeScope;
        scopeId = config.getId();
    }

    const int index = typeIndex(t.type);
    // Set here as well as in onTypeChanged(), which does not run when two transactions of the same
    // kind follow each other although "New" may have to become "Edit".
    setTitle(index);
    // Can run onTypeChanged() at once, while the fields still hold the previous transaction, and
    // that may alter the second date and moves the focus. The fields are therefore filled after it
    // and the focus is chosen last.
    xType->setCurrentIndex(index);

    code->setText(t.code);
    date->setText(KvDateTools::fieldText(t.date));
    pyto->setText(t.payee);
    memo->setText(t.memo);
    initPanels(t);
    // A transfer without a second date (a register's new transfer) starts its second side on
    // the first side's date, as any other kind does: an empty second date would be refused.
    const bool ownDate = t.type == XTemplateType::Transfer && t.date2.isValid();
    // Reads the text of the first date field, so that field must have been filled above.
    xferDateTo->setText(ownDate ? KvDateTools::fieldText(t.date2) : date->text());
    setFocusByField(t.type);

    static_cast<XCompleter*>(pyto->completer())->load(scope, scopeId);
}

// A wanted field that the kind's panels lack falls back to the code field. An account split, for
// example, has its envelopes in the lines, so Envelope leads to code there, while Account leads to
// the split's account field.
void XItemDialog::setFocusByField(XTemplateType type)
{
    const int index = typeIndex(type);
    const bool split = index >= 2;
    QLineEdit* target = code;
    switch (focusField) {
    case XDataField::Account:
        target = index == 0   ? simpleAccount
                 : index == 1 ? xferAccountFrom
                 : index == 2 ? actMultAccount
                              : code;
        break;
    case XDataField::Envelope:
        target = index == 0   ? simpleEnvelope
                 : index == 1 ? xferEnvelopeFrom
                 : index == 3 ? envMultEnvelope
                              : code;
        break;
    case XDataField::Date:
        target = date;
        break;
    case XDataField::Amount:
    case XDataField::Payment:
        target = split ? code : payment;
        break;
    case XDataField::Deposit:
        target = split ? code : deposit;
        break;
    case XDataField::Memo:
        target = memo;
        break;
    case XDataField::Payee:
        target = pyto;
        break;
    default:
        break;
    }
    target->setFocus(Qt::OtherFocusReason);
    target->selectAll();
}

void XItemDialog::onTypeChanged()
{
    // showPanels() returns the index it really counted, so the title agrees with the panels even
    // for an index outside 1 to 3.
    setTitle(showPanels(xType->currentIndex()));
    // The second date may have been left behind while another kind was shown, so the date rule is
    // applied again.
    onDateChange();
    code->setFocus(Qt::OtherFocusReason);
    code->selectAll();
    adjustSize();
}

// --- Reading and saving -----------------------------------------------------------------------

XTemplate XItemDialog::getTemplate()
{
    // Starting from baseTemplate keeps what no field shows, such as the record's xid and the
    // statuses. Without that, an untouched transaction would compare as changed in doSave().
    XTemplate t = baseTemplate;
    const int index = xType->currentIndex();
    // Finishes open edits and sets t.type, so the dates are read and the switch is made only after
    // it.
    readPanels(t, index);
    t.date = KvDateTools::fieldDate(date->text(), baseTemplate.date);
    switch (t.type) {
    case XTemplateType::Transfer:
        t.date2 = KvDateTools::fieldDate(xferDateTo->text(), baseTemplate.date2);
        break;
    case XTemplateType::ActMult:
    case XTemplateType::EnvMult:
        t.postDate = QDate();
        // A split has one date field, so its lines take the transaction's date, and the posting
        // dates of head and lines are emptied.
        for (QList<XTemplate>* lines : {&t.actLines, &t.envLines}) {
            for (XTemplate& line : *lines) {
                line.date = t.date;
                line.postDate = QDate();
            }
        }
        break;
    default:
        break;
    }
    return t;
}

bool XItemDialog::validate(const XTemplate& t) const
{
    const BrelvoData& data = document();
    // A template can be refused for several reasons; only the first is shown, and the user meets
    // the next one on the following attempt.
    const XTemplateValidation result = t.isValid(data.accountList, data.envelopeList);
    if (!result.ok && !result.messages.isEmpty())
        Prompter::warning(MainWindowBase::mainWindow, tr("Transaction Error"),
                          result.messages.first());
    return result.ok;
}

// True means the caller may leave the transaction, not that something was stored: unchanged
// entries and the answer No return true as well. False means the dialog must stay where it is,
// after Cancel, a failed check or a refusal by the store.
bool XItemDialog::doSave(bool explicitSave, bool clone)
{
    XTemplate t = getTemplate();
    // Status 1 is the uncleared state, so the copied lines start uncleared whatever the source
    // lines were.
    if (clone) {
        for (QList<XTemplate>* lines : {&t.actLines, &t.envLines}) {
            for (XTemplate& line : *lines) {
                line.accountStatus = 1;
                line.envelopeStatus = 1;
                line.accountStatus2 = 1;
                line.envelopeStatus2 = 1;
            }
        }
    }
    // Checked before the comparison and the question, so entries that fail keep the dialog on the
    // transaction without the user being asked about saving.
    if (!validate(t))
        return false;
    // Without a register the dialog was opened to make the transaction: it is saved as it is.
    if (view && t == baseTemplate)
        return true;
    if (!explicitSave) {
        const QMessageBox::StandardButton answer =
            Prompter::warning(this, tr("Transaction Changed"),
                              tr("Transaction has changed. Would you like to save it?"),
                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel)
            return false;
        if (answer != QMessageBox::Yes)
            return true;
    }
    XManager& store = document().xManager;
    // The store refuses what it cannot hold (a booking on an account group, an amount too
    // large) with a message of its own; nothing is saved then.
    try {
        if (xid == -1) {
            // xid changes only once the store has returned the new record; after an exception it
            // is still -1 and the next attempt creates again. t gets the id too, so that later
            // saves update this record.
            xid = store.createXItem(t).getXid();
            t.xid = xid;
        } else {
            // The record is named by t.xid, taken from baseTemplate; the member xid is the
            // register row and may belong to a line of the transaction.
            store.updateXItem(t);
        }
    } catch (const QString& message) {
        Prompter::warning(MainWindowBase::mainWindow, tr("Transaction Error"), message);
        return false;
    }
    // From here on Revert returns to the saved state, and an unchanged second save finds nothing
    // to do.
    baseTemplate = t;
    return true;
}

// --- Moving through the register ---------------------------------------------------------------

int XItemDialog::rowCount() const
{
    return view ? view->xModel()->getXIndex().size() : 0;
}

int XItemDialog::rowXid(int row) const
{
    // Needs a view and a row from 0 to rowCount() - 1; the moves test both before calling.
    return view->xModel()->getXIndex()[row].xid;
}

void XItemDialog::select(int id)
{
    if (view && id != -1)
        view->selectItem(id, XDataField::None, QAbstractItemView::EnsureVisible);
}

bool XItemDialog::movePrev()
{
    // The save comes before the rows are counted and searched, because it can add, remove or
    // reorder them.
    if (!doSave(false, false))
        return false;
    if (!view)
        return true;
    const int rows = rowCount();
    if (rows == 0) {
        xid = -1;
    } else if (xid == -1) {
        // Going back from a new transaction leads to the last row.
        xid = rowXid(rows - 1);
        select(xid);
    } else {
        const auto [found, row] = view->xModel()->getXIndex().indexOf(xid);
        // The row can have vanished with the save; the register's own selection then decides, and
        // the last row if nothing is selected.
        if (!found) {
            const int selected = view->getSelectedItem();
            xid = selected != -1 ? selected : rowXid(rows - 1);
            // On the first row xid stays as it is, and reload() merely shows the same transaction
            // again. onDelete() relies on this to notice that it has to try the next direction.
            select(xid);
        } else if (row > 0) {
            xid = rowXid(row - 1);
            select(xid);
        }
    }
    reload();
    return true;
}

bool XItemDialog::moveNext()
{
    if (!doSave(false, false))
        return false;
    if (!view)
        return true;
    const int rows = rowCount();
    if (rows == 0) {
        xid = -1;
    } else if (xid == -1) {
        // xid stays -1, so Next on a new transaction brings up another new one; only the
        // register's highlight goes to the last row.
        select(rowXid(rows - 1));
    } else {
        const auto [found, row] = view->xModel()->getXIndex().indexOf(xid);
        if (!found) {
            // With nothing selected this gives -1, which makes the dialog start a new transaction.
            xid = view->getSelectedItem();
            select(xid);
        } else if (row == rows - 1) {
            // Past the end comes a new transaction: with 5 rows, Next on row 4 sets -1 while row 4
            // stays highlighted.
            xid = -1;
            select(rowXid(rows - 1));
        } else {
            xid = rowXid(row + 1);
            select(xid);
        }
    }
    reload();
    return true;
}

bool XItemDialog::moveNew()
{
    if (!doSave(false, false))
        return false;
    // Read after the save, so for a transaction just created it is the new id, and the register
    // shows that row while the dialog turns to the next entry.
    const int left = xid;
    xid = -1;
    select(left);
    reload();
    return true;
}

void XItemDialog::onPrev()
{
    movePrev();
}

void XItemDialog::onNext()
{
    moveNext();
}

void XItemDialog::onNew()
{
    moveNew();
}

void XItemDialog::onOk()
{
    // An explicit save asks no question. Unchanged entries count as success too, so the button
    // then just starts a new transaction.
    if (!doSave(true, false))
        return;
    const int saved = xid;
    xid = -1;
    select(saved);
    reload();
}

void XItemDialog::onClose()
{
    if (doSave(true, false))
        accept();
}

void XItemDialog::onReset()
{
    // Goes back to baseTemplate, thus to the last save or load, without reading the store again.
    // xid is untouched.
    initControls(baseTemplate);
}

void XItemDialog::onDelete()
{
    if (xid == -1)
        return;
    if (Prompter::warning(this, tr("Confirm Delete"),
                          tr("Are you sure you would like to delete the transaction?"),
                          QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    // The row the dialog was opened on may be a line of a split (or the other side of a
    // transfer), which a save can remove; the transaction's own record survives every save.
    const int row = xid;
    // Taken before the moves, each of which replaces baseTemplate when it reloads.
    const int shown = baseTemplate.xid;
    // A move may land on another line of the same split: xid differs then, but baseTemplate.xid is
    // still the shown one, so the transaction has not been left yet.
    const auto stillShown = [this, row, shown] {
        return xid == row || (xid != -1 && baseTemplate.xid == shown);
    };
    // The dialog leaves the transaction before it is deleted, so it never goes on showing a
    // deleted record. If it is the only row, Prev stays on it, Next turns to a new transaction and
    // the third move is skipped.
    for (bool (XItemDialog::*move)() :
         {&XItemDialog::movePrev, &XItemDialog::moveNext, &XItemDialog::moveNew}) {
        if (!stillShown())
            break;
        // A move that cannot leave (Cancel, or entries refused) ends the deletion.
        if (!(this->*move)())
            return;
    }
    if (stillShown() || shown == -1)
        return;
    XManager& store = document().xManager;
    try {
        // Fetched only now, since the first move may have saved changes to it.
        store.deleteXItem(store.getXItem(shown));
    } catch (const QString& message) {
        Prompter::warning(MainWindowBase::mainWindow, tr("Transaction Error"), message);
    }
}

void XItemDialog::onClone()
{
    // With xid -1 and the default as base, doSave() creates a record from the visible entries
    // instead of updating the source, and the source's hidden particulars are not carried over.
    xid = -1;
    baseTemplate = defaultTemplate;
    if (!doSave(true, true))
        return;
    reload();
    select(xid);
}

// --- Templates and auto-fill -----------------------------------------------------------------

void XItemDialog::fillTemplateMenu(QMenu& menu) const
{
    QList<QString> names = document().templateList.getTemplates(false);
    // Compares character codes, so capitals sort before small letters.
    std::sort(names.begin(), names.end());
    for (const QString& name : names)
        menu.addAction(name);
    menu.addSeparator();
    // Told apart from the template names by its data, not its text. Actions without data yield 0
    // from toInt(), so SaveAsTemplate must not be 0.
    menu.addAction(tr("Save Transaction as Template"))->setData(SaveAsTemplate);
}

void XItemDialog::onTemplateMenu()
{
    QMenu menu(this);
    fillTemplateMenu(menu);
    // Null when the menu is dismissed. The action belongs to the menu and must be used before the
    // menu goes out of scope.
    QAction* chosen =
        menu.exec(buttonTemplateMenu->mapToGlobal(buttonTemplateMenu->rect().bottomRight()));
    if (chosen)
        onTemplateMenuAction(chosen);
}

// Carries over from the current entries c what belongs to this one booking. Codes replace those of
// t only when something was entered; an open register's account or envelope always wins, so the
// filled transaction stays in that register.
void XItemDialog::adoptParticulars(XTemplate& t, const XTemplate& c) const
{
    const QDate today = QDate::currentDate();
    t.date = c.date.isValid() ? c.date : today;
    t.date2 = c.date2.isValid() ? c.date2 : today;
    if (!c.code.isEmpty())
        t.code = c.code;
    if (!c.code2.isEmpty())
        t.code2 = c.code2;
    if (view) {
        const XViewConfig& config = view->xModel()->getConfig();
        if (config.getMode() == XViewMode::Account)
            t.account = config.getId();
        else
            t.envelope = config.getId();
    }
}

void XItemDialog::onTemplateMenuAction(QAction* action)
{
    if (!action)
        return;
    XTemplateList& templates = document().templateList;
    if (action->data().toInt() == SaveAsTemplate) {
        XTemplate t = getTemplate();
        t.clearParticulars();
        t.name = t.payee;
        XTemplateDialog dialog(t, MainWindowBase::mainWindow);
        if (Prompter::exec(dialog) == QDialog::Accepted)
            templates.create(t);
        return;
    }
    const QString name = action->text();
    if (name.isEmpty())
        return;
    // Read before initControls() overwrites the fields it comes from.
    const XTemplate c = getTemplate();
    XTemplate t = templates.getTemplate(name);
    t.clearParticulars();
    adoptParticulars(t, c);
    focusField = XDataField::Code;
    // Only the fields change; baseTemplate stays, so the entries still save to the same record and
    // Revert can undo the filling.
    initControls(t);
}

void XItemDialog::onCompleterSelected(int picked)
{
    XManager& store = document().xManager;
    const int option = AutoFillDialog::getOption(this);
    // Takes over the payee alone and leaves the other entries as typed.
    if (option == 3) {
        pyto->setText(store.getXData(picked).getPayee());
        payment->setFocus(Qt::OtherFocusReason);
        payment->selectAll();
        return;
    }
    XTemplate c = getTemplate();
    XTemplate t(store.getXItem(picked));
    t.clearParticulars();
    adoptParticulars(t, c);
    if (option == 1) {
        // With 50.00 entered and 200.00 in the picked transaction, the factor is 0.25 and the
        // lines shrink to a quarter. With nothing entered the picked amount is kept and the factor
        // stays 1. A picked amount of 0 cannot be divided by, so the factor is 0 and scaleLines()
        // puts the entered amount on the first line.
        double factor = 1.0;
        if (c.amount == KvDecimal()) {
            c.amount = t.amount;
        } else {
            factor = t.amount == KvDecimal() ? 0.0 : c.amount.toDouble() / t.amount.toDouble();
            t.amount = c.amount;
        }
        scaleLines(t, factor);
    }
    // Does not apply after option 1, which has just made both amounts equal.
    if (t.amount != c.amount && (c.accountStatus != 1 || c.accountStatus2 != 1)) {
        Prompter::warning(this, tr("Transaction Cleared."),
                          tr("You are changing the amount. This will unclear the transaction and "
                             "any related transactions."),
                          QMessageBox::Close);
        // baseTemplate is changed as well because getTemplate() starts from it; statuses set in t
        // alone would be lost, as no field carries them.
        for (XTemplate* side : {&t, &baseTemplate}) {
            side->accountStatus = 1;
            side->accountStatus2 = 1;
        }
        for (XTemplate& line : t.actLines) {
            if (line.type == XTemplateType::ActMultKidXfer)
                line.accountStatus = 1;
        }
    }
    // initControls() reads it to place the cursor on the amount; it is put back to Code afterwards
    // for later loads.
    focusField = XDataField::Payment;
    initControls(t);
    focusField = XDataField::Code;
}

// --- Small commands --------------------------------------------------------------------------

void XItemDialog::onNextCheck()
{
    // Going through getTemplate() also finishes an account name still being typed. -1 means there
    // is no account to number for.
    const int account = getTemplate().account;
    if (account == -1)
        return;
    code->setText(document().xManager.nextCheckNo(account));
    date->setFocus(Qt::OtherFocusReason);
    date->selectAll();
}

void XItemDialog::onCalendar()
{
    const QDate picked = KvDatePopUp::getDate(KvDateTools::parse(date->text()), date);
    date->setText(KvDateTools::fieldText(picked));
    pyto->setFocus(Qt::OtherFocusReason);
    pyto->selectAll();
}

void XItemDialog::onCalendarXfer()
{
    const QDate picked = KvDatePopUp::getDate(KvDateTools::parse(xferDateTo->text()), xferDateTo);
    xferDateTo->setText(KvDateTools::fieldText(picked));
    xferPaytoTo->setFocus(Qt::OtherFocusReason);
    xferPaytoTo->selectAll();
}

// The receiving side of a transfer may not be dated before the paying side, and it is the second
// date that gives way. With a deposit on the first side dated the 3rd and a second side dated the
// 5th, the second becomes the 3rd; with the deposit on the second side, a second date before the
// first is raised to it.
void XItemDialog::onDateChange()
{
    const KvDecimal deposit1(deposit->text());
    const KvDecimal deposit2(xferDepositTo->text());
    const QDate date1 = KvDateTools::parse(date->text());
    const QDate date2 = KvDateTools::parse(xferDateTo->text());
    if ((deposit1 > KvDecimal() && isEarlier(date1, date2)) ||
        (deposit2 > KvDecimal() && isEarlier(date2, date1)))
        xferDateTo->setText(KvDateTools::fieldText(date1));
}

void XItemDialog::onHelpRequested()
{
    MainWindowBase::mainWindow->openHelpTopic(tr("Edit_Transaction"));
}
