/*
 * Runs the commands of the account tree: it turns the view's selection into node ids, checks them
 * against the document's account list, and hands the change to the shared model or to the account
 * itself. Menu entries and outside buttons reach the same slots, so each slot finds its own
 * targets. Commands that add or delete nodes go through the model, while property edits go
 * straight to the account. A model must be set before any command runs.
 */
#include "accountlistview.h"

#include "accountbalancedialog.h"
#include "accountlistmodel.h"
#include "accountpropertiesdialog.h"
#include "maintabview.h"
#include "mainwindowbase.h"
#include "prompter.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QRegularExpression>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// Looks the list up through the main window on each call instead of keeping a reference, so
// MainWindowBase::mainWindow must be set before a command runs.
AccountList& accounts()
{
    return MainWindowBase::mainWindow->data.accountList;
}

} // namespace

AccountListView::AccountListView(QWidget* parent)
    : BrelvoListView(u"AccountListView"_s, parent)
{
    // The base is fully constructed by now, so virtual calls made during setUp reach the overrides
    // of this class.
    setUp();
}

// Null when the view has no model or one of another class. createContextMenu tests for that; the
// commands use the result unchecked.
AccountListModel* AccountListView::accountModel() const
{
    return qobject_cast<AccountListModel*>(model());
}

bool AccountListView::isMoneyColumn(int column) const
{
    return column == 1 || column == 2;
}

void AccountListView::resetColumns()
{
    const int width = viewportWidth();
    const double money = moneyWidth(width);
    // The flag stays up for the whole batch of width changes and must come down again at the end.
    resizing = true;
    // The name column gets what the shown money columns leave over. With a width of 500, both
    // columns shown and a money width of 99.5, it gets 301 and the others 99 each; cutting to int
    // keeps the sum, 499, within the view.
    setColumnWidth(0, int(width - (displayBalance ? money : 0) - (displayRecBalance ? money : 0)));
    setColumnWidth(1, int(money));
    setColumnWidth(2, int(money));
    setColumnHidden(1, !displayBalance);
    setColumnHidden(2, !displayRecBalance);
    resizing = false;
}

// Needs a current index and an account model, otherwise there is no menu and the caller gets null.
// The caller owns the result, although the view is also its Qt parent.
std::unique_ptr<QMenu> AccountListView::createContextMenu()
{
    if (!currentIndex().isValid() || !accountModel())
        return nullptr;
    auto menu = std::make_unique<QMenu>(tr("Menu"), this);
    menu->addAction(tr("&Insert Account"), this, &AccountListView::onInsertAccount);
    menu->addAction(tr("&Insert Account Group"), this, &AccountListView::onInsertAccountGroup);
    menu->addAction(tr("&Delete"), this, &AccountListView::onDeleteAccount);
    // One selected account is enough to drop the sort entries, since only a group has children to
    // sort. The header text of the current column names the sort key.
    bool allGroups = true;
    for (int id : selectedIds())
        allGroups = allGroups && accounts().getAccountById(id)->isGroup();
    if (allGroups) {
        const QString header =
            model()->headerData(currentIndex().column(), Qt::Horizontal).toString();
        menu->addSeparator();
        menu->addAction(tr("Sort by %0 &Ascending").arg(header), this,
                        &BrelvoListView::doSortAscending);
        menu->addAction(tr("Sort by %0 &Descending").arg(header), this,
                        &BrelvoListView::doSortDescending);
    }
    menu->addSeparator();
    menu->addAction(tr("&Edit Properties"), this, &AccountListView::doEditProperties);
    return menu;
}

void AccountListView::onInsertAccount()
{
    setFocus(Qt::OtherFocusReason);
    const QList<int> ids = selectedIdsOrRoot();
    if (ids.isEmpty())
        return;
    // Only the first selected node decides the place. An account cannot hold children, so its
    // parent group takes over as the target.
    int id = ids.constFirst();
    if (!accounts().getAccountById(id)->isGroup())
        id = accounts().getAccountById(id)->getParentId();
    if (!accountModel()->insertAccount(id, AccountType::Checking))
        return;
    // The index is fetched after the insertion because one taken earlier could be out of date once
    // the model has changed.
    const QModelIndex group = accountModel()->getIndexFromId(id);
    expand(group);
    setCurrentIndex(group);
}

void AccountListView::onInsertAccountGroup()
{
    setFocus(Qt::OtherFocusReason);
    const QList<int> ids = selectedIdsOrRoot();
    if (ids.isEmpty())
        return;
    const int id = ids.constFirst();
    if (accounts().getAccountById(id)->isGroup()) {
        accountModel()->insertAccount(id, AccountType::Group);
        expand(accountModel()->getIndexFromId(id));
    } else {
        accountModel()->insertAccount(accounts().getAccountById(id)->getParentId(),
                                      AccountType::Group);
    }
    accountModel()->syncExpandCollapse(this);
}

// All checks run over the whole selection before anything is deleted, so a refusal leaves every
// node in place, including those that had already passed.
void AccountListView::onDeleteAccount()
{
    setFocus(Qt::OtherFocusReason);
    if (!selectionModel()->hasSelection())
        return;
    const QList<int> ids = selectedIds();
    int count = 0;
    for (int id : ids) {
        const Account& account = *accounts().getAccountById(id);
        if (id == 0) {
            Prompter::warning(this, tr("Cannot Delete Account"),
                              tr("You cannot delete the Root Account Group."));
            return;
        }
        // The test looks at the group alone: it is refused even when all its children are part of
        // the same selection.
        if (account.getChildCount() > 0) {
            Prompter::warning(this, tr("Cannot Delete Account"),
                              tr("You cannot delete an Account Group that contains other items. "
                                 "Delete or move the items first."));
            return;
        }
        // Groups do not count towards the rule that one account must remain, nor do they cause the
        // question below.
        if (account.isGroup())
            continue;
        ++count;
        // Reached only when the selection covers every account. If getCount(false) gives 3, two
        // selected accounts pass and the third one stops the command.
        if (count == accounts().getCount(false)) {
            Prompter::warning(MainWindowBase::mainWindow, tr("Delete Account"),
                              tr("You cannot delete all of the Accounts. You need at least one. "
                                 "If you want to delete all the existing Accounts, first create "
                                 "a new one, then delete the rest."));
            return;
        }
    }
    // A selection of empty groups alone loses nothing and is deleted without a question.
    if (count >= 1) {
        const QString text =
            tr("Are you sure you want to delete the selected Account%1\n\nWhen you delete "
               "an Account the balances of all of the Envelopes associated with that Account are "
               "affected. You may also lose valuable information about your spending history. "
               "You might consider creating an Account Group for old, unused Accounts and moving "
               "this Account to that Group.")
                .arg(count >= 2 ? u"s?"_s : u"?"_s);
        if (Prompter::question(this, tr("Delete Account"), text,
                               QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return;
    }
    accountModel()->deleteAccounts(ids);
    // A model reset makes the tree view forget which rows were open, so their state has to be
    // applied again after the deletion.
    accountModel()->syncExpandCollapse(this);
}

void AccountListView::onPrint()
{
    setFocus(Qt::OtherFocusReason);
    AccountBalanceDialog dialog(accountModel(), this);
    Prompter::exec(dialog);
}

// The dialog edits a local AccountInit, and the account sees the values only through update after
// OK. Cancelling at the third of five nodes keeps the first two edits and skips the rest.
void AccountListView::doEditProperties()
{
    setFocus(Qt::OtherFocusReason);
    for (int id : selectedIds()) {
        AccountInit init = accounts().getAccountById(id)->getInit();
        AccountPropertiesDialog dialog(init, false, MainWindowBase::mainWindow);
        if (Prompter::exec(dialog) != QDialog::Accepted)
            return;
        accounts().getAccountById(id)->update(init);
    }
}

void AccountListView::onOpenWebsite()
{
    setFocus(Qt::OtherFocusReason);
    // The pattern is not anchored, so a match anywhere in the text keeps the prefix from being
    // added.
    static const QRegularExpression scheme(u"https?://"_s);
    for (int id : selectedIds()) {
        QString text = accounts().getAccountById(id)->getURL();
        if (text.isEmpty())
            continue;
        if (!scheme.match(text).hasMatch())
            text.prepend(u"https://"_s);
        // The browser gets web pages only; anything else stored as an address is left alone.
        if (!Prompter::openUrl(QUrl(text, QUrl::TolerantMode)))
            qWarning("Account web address not opened (not an http or https address): %s",
                     qUtf8Printable(text));
    }
}

void AccountListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base handles the click first, so the selection read next is the one it leaves behind.
    // Groups get no more than that base handling.
    BrelvoListView::mouseDoubleClickEvent(event);
    const QList<int> ids = selectedIds();
    if (ids.isEmpty() || accounts().getAccountById(ids.constFirst())->isGroup())
        return;
    // Without a tab view there is nowhere to open a register, and the double click ends here.
    if (MainTabView* tabs = MainWindowBase::mainWindow->tabView)
        tabs->openAccountView(ids.constFirst(), 0);
}
