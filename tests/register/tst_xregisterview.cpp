/*
 * Drives account and envelope register pages inside a real tab view and checks balance line,
 * filters, tab titles, closing and buttons against what the user would see. A fixture builds the
 * window, puts the tab view in it and replaces the item dialog with a recorder, so a test can
 * click through a page without a modal dialog blocking it. Tests write entries through the store
 * or change accounts and envelopes directly, then read the open pages, which have to follow by
 * themselves. Amounts are in hundredths, so -4200 shows as -42.00.
 */
#include "accountlistmodel.h"
#include "maintabview.h"
#include "registerfixture.h"
#include "xaccountview.h"
#include "xenvelopeview.h"
#include "xmodel.h"
#include "xtableview.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The window with a tab view holding the pages as the shell's does.
struct PageFixture : RegisterFixture
{
    // Owned by the window once it is the central widget, so it is not deleted here.
    MainTabView* tabs = nullptr;
    // Answers are queued in boxAnswers before the click that asks for them; help addresses are
    // collected in urls.
    ScriptedPrompter prompter;
    // One pair per request for the item dialog: the item id, -1 for a new item, and the template
    // type.
    QList<std::pair<int, XTemplateType>> dialogs;

    PageFixture()
    {
        tabs = new MainTabView(window.get());
        window->tabView = tabs;
        window->setCentralWidget(tabs);
        window->resize(1000, 600);
        // The runner is static and shared by all tables. The lambda captures this fixture, so it
        // must not stay installed longer than the fixture lives.
        XTableView::setItemDialogRunner(
            [this](int xid, const XTemplate& t, XTableView&, XDataField) {
                dialogs.append({xid, t.type});
            });
    }
    // Takes the recorder out again; left in place, it would append to a destroyed list when a
    // later table asks for a dialog.
    ~PageFixture() { XTableView::setItemDialogRunner({}); }

    // Creates a page for the given account or envelope id and makes it the current tab. The tab
    // view owns the page, so the returned pointer is valid only until the page closes or the
    // fixture ends.
    template <class Page>
    Page* open(int id, XViewFilterMode mode = 0)
    {
        auto* page = new Page(id, mode, tabs);
        tabs->addTab(page, u"tab"_s);
        tabs->setCurrentWidget(page);
        return page;
    }

    // Shown and active, so that the focus can move in it.
    void showWindow()
    {
        // A window that doesn't become active only gives a warning here; the focus checks that
        // follow are what fail.
        window->show();
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("window not active");
    }
};

// The balance line is HTML; this reduces it to the visible text, so that amounts can be compared
// without the colour markup.
QString plainBalance(const XRegisterView& page)
{
    QTextDocument text;
    text.setHtml(page.balanceText());
    return text.toPlainText();
}

} // namespace

// Qt Test runs the private slots in declared order, after initTestCase, and feeds each function
// from the slot of the same name ending in _data. Each test builds its own fixture, so no entries
// carry over.
class TestXRegisterView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void balanceLine_data();
    void balanceLine();
    void filterButtons_data();
    void filterButtons();
    void openedWithModeOneListsDefaults();
    void quickFilterTypingKeepsFocus();
    void ctrlQSelectsTheQuickFilter();
    void presetEmptiesQuickFilterSilently();
    void renameRetitles();
    void childEnvelopeRewritesParentBalance();
    void deletingTheNodeClosesThePage();
    void buttonsReachTableAndWindow();
};

void TestXRegisterView::initTestCase()
{
    // Sends standard paths to test locations, away from the user's real settings and data. It has
    // to happen before the first fixture is built.
    QStandardPaths::setTestModeEnabled(true);
}

void TestXRegisterView::balanceLine_data()
{
    // Kind 0 opens the checking account, 1 the food envelope and 2 the rent envelope, which gets
    // no entries.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("colour");
    QTest::newRow("account, negative") << 0 << 0 << u"Account Balance: -1,230.00"_s << u"red"_s;
    QTest::newRow("account, cleared only") << 0 << 2 << u"Cleared: 20.00"_s << u"black"_s;
    QTest::newRow("envelope with its children")
        << 1 << 0 << u"Envelope Balance: -1,230.00"_s << u"red"_s;
    QTest::newRow("zero is black") << 2 << 0 << u"Envelope Balance: 0.00"_s << u"black"_s;
}

void TestXRegisterView::balanceLine()
{
    QFETCH(int, kind);
    QFETCH(int, mode);
    QFETCH(QString, text);
    QFETCH(QString, colour);

    PageFixture f;
    XTemplate t = RegisterFixture::simpleTemplate(f.checking, f.groceries, 2000, QDate(2024, 1, 1));
    // Status 3 makes this entry count as cleared. Mode 0 sums both entries, 2000 - 125000 =
    // -123000, shown as -1,230.00; mode 2 counts only this one, 20.00. The food envelope reaches
    // the same -1,230.00 because groceries lies beneath it.
    t.accountStatus = 3;
    f.store().createXItem(t);
    f.simple(f.checking, f.food, -125000, QDate(2024, 1, 2));
    XRegisterView* page = nullptr;
    if (kind == 0)
        page = f.open<XAccountView>(f.checking, mode);
    else
        page = f.open<XEnvelopeView>(kind == 1 ? f.food : f.rent, mode);
    QCOMPARE(plainBalance(*page), text);
    // The colour is lost in the plain text, so it is checked on the raw HTML.
    QVERIFY(page->balanceText().startsWith(u"<font color='"_s + colour + u"'>"_s));
}

void TestXRegisterView::filterButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("listed");
    QTest::addColumn<int>("currentRow");
    QTest::addColumn<int>("currentField");
    // Of the three entries, 5000, -700 and -300, the last is cleared, which leaves two pending;
    // only the first is a credit.
    QTest::newRow("pending: first entry, status column")
        << u"btnPending"_s << 2 << 0 << int(XDataField::AccountStatus);
    QTest::newRow("credits") << u"btnDeposits"_s << 1 << 0 << int(XDataField::AccountStatus);
    QTest::newRow("checks") << u"btnChecks"_s << 1 << 0 << int(XDataField::AccountStatus);
    QTest::newRow("non-checks") << u"btnAlpha"_s << 1 << 0 << int(XDataField::AccountStatus);
    QTest::newRow("all: the newest, code column") << u"btnAll"_s << 3 << 0 << int(XDataField::Code);
}

void TestXRegisterView::filterButtons()
{
    QFETCH(QString, button);
    QFETCH(int, listed);
    QFETCH(int, currentRow);
    QFETCH(int, currentField);

    PageFixture f;
    XTemplate t = RegisterFixture::simpleTemplate(f.checking, f.food, 5000, QDate(2024, 1, 1));
    t.code = u"101"_s;
    f.store().createXItem(t);
    f.simple(f.checking, f.food, -700, QDate(2024, 1, 2));
    XTemplate cleared =
        RegisterFixture::simpleTemplate(f.checking, f.food, -300, QDate(2024, 1, 3));
    cleared.accountStatus = 3;
    f.store().createXItem(cleared);
    auto* page = f.open<XAccountView>(f.checking);
    f.showWindow();
    // Gives the click something to clear: both the edit and the stored quick text must end up
    // empty.
    page->editQuickFilter->setText(u"zzz"_s);

    QTest::mouseClick(page->findChild<QToolButton*>(button), Qt::LeftButton);
    QCOMPARE(page->model->listedCount(), listed);
    QVERIFY(page->editQuickFilter->text().isEmpty());
    QVERIFY(page->config.data.quickText.isEmpty());
    QCOMPARE(page->table->currentIndex().row(), currentRow);
    // Table columns are not field numbers, so the column is mapped back to its field before
    // comparing.
    QCOMPARE(XModel::mapColumn(page->table->currentIndex().column()), XDataField(currentField));
    QTRY_VERIFY(page->table->hasFocus());
}

void TestXRegisterView::openedWithModeOneListsDefaults()
{
    PageFixture f;
    f.simple(f.checking, f.food, -700, QDate(2024, 1, 2));
    auto* one = f.open<XAccountView>(f.checking, 1);
    QCOMPARE(one->model->listedCount(), 1);
    // Mode 1 leaves no row current, while mode 0 below starts on row 0.
    QVERIFY(!one->table->currentIndex().isValid());
    QVERIFY(one->config.data.anyCleared);
    auto* zero = f.open<XEnvelopeView>(f.food, 0);
    QCOMPARE(zero->table->currentIndex().row(), 0);
}

void TestXRegisterView::quickFilterTypingKeepsFocus()
{
    PageFixture f;
    f.simple(f.checking, f.food, -700, QDate(2024, 1, 2), u"Corner Shop"_s);
    f.simple(f.checking, f.food, -900, QDate(2024, 1, 3), u"Bakery"_s);
    auto* page = f.open<XAccountView>(f.checking);
    f.showWindow();
    // Taken before typing, since a quick filter narrows the list but must not alter the balance.
    const QString balance = page->balanceText();
    page->editQuickFilter->setFocus();
    QTRY_VERIFY(page->editQuickFilter->hasFocus());
    // Matching ignores case, so "corn" finds Corner Shop and drops Bakery. Focus must survive the
    // refiltering, or later keystrokes would go elsewhere.
    QTest::keyClicks(page->editQuickFilter, u"corn"_s);
    QCOMPARE(page->model->listedCount(), 1);
    QTRY_VERIFY(page->editQuickFilter->hasFocus());
    QCOMPARE(page->balanceText(), balance);
    // The text goes from "corn" to "cor" to "corx", which matches neither payee.
    QTest::keyClick(page->editQuickFilter, Qt::Key_Backspace);
    QTest::keyClicks(page->editQuickFilter, u"x"_s);
    QCOMPARE(page->model->listedCount(), 0);
}

void TestXRegisterView::ctrlQSelectsTheQuickFilter()
{
    PageFixture f;
    auto* page = f.open<XAccountView>(f.checking);
    f.showWindow();
    page->editQuickFilter->setText(u"rent"_s);
    page->table->setFocus();
    QTRY_VERIFY(page->table->hasFocus());
    // The key goes to the table, not the edit, to show that the shortcut works from there. The
    // whole text is selected, so typing replaces it.
    QTest::keyClick(page->table, Qt::Key_Q, Qt::ControlModifier);
    QTRY_VERIFY(page->editQuickFilter->hasFocus());
    QCOMPARE(page->editQuickFilter->selectedText(), u"rent"_s);
}

void TestXRegisterView::presetEmptiesQuickFilterSilently()
{
    PageFixture f;
    f.simple(f.checking, f.food, -700, QDate(2024, 1, 2), u"Corner Shop"_s);
    auto* page = f.open<XAccountView>(f.checking);
    QTest::keyClicks(page->editQuickFilter, u"nothing"_s);
    QCOMPARE(page->model->listedCount(), 0);
    // Created after the typing, so it counts only the resets caused by the preset. If emptying the
    // edit ran the quick filter as well, there would be two.
    QSignalSpy rebuilds(page->model, &QAbstractItemModel::modelReset);
    page->setFilterMode(2);
    QCOMPARE(rebuilds.count(), 1); // the preset's own, no quick filter run
    QVERIFY(page->editQuickFilter->text().isEmpty());
    QCOMPARE(page->model->listedCount(), 1);
    // Modes that are no preset change nothing.
    page->editQuickFilter->setText(u"kept"_s);
    page->setFilterMode(1);
    page->setFilterMode(9);
    QCOMPARE(page->editQuickFilter->text(), u"kept"_s);
}

void TestXRegisterView::renameRetitles()
{
    PageFixture f;
    AccountListModel accountModel; // the tab icon comes from the account tree's model
    auto* page = f.open<XAccountView>(f.checking);
    auto* envelope = f.open<XEnvelopeView>(f.food);
    const int index = f.tabs->indexOf(page);
    AccountList& accounts = f.data().accountList;

    // Setting the name is enough to update the page. The tab pads "Abc" with seven spaces to ten
    // characters, while the label shows it unpadded; the longer envelope name further down is
    // neither padded nor cut.
    accounts.getAccountById(f.checking)->setField(AccountField::Name, u"Abc"_s);
    QCOMPARE(f.tabs->tabText(index), u"Abc       "_s);
    QCOMPARE(page->labelAccountName->text(), u"Abc"_s);
    QCOMPARE(page->labelAccountName->objectName(), u"labelAccountName"_s);
    QVERIFY(!f.tabs->tabIcon(index).isNull());
    // QIcon has no equality operator; equal cache keys show that both are the same icon.
    QCOMPARE(f.tabs->tabIcon(index).cacheKey(), accountModel.getIcon(f.checking).cacheKey());

    // Neither another account's rename nor a property change of this one may alter the tab title.
    accounts.getAccountById(f.savings)->setField(AccountField::Name, u"Other"_s);
    accounts.emitAccountChanged(f.checking, AccountChange::Property);
    QCOMPARE(f.tabs->tabText(index), u"Abc       "_s);

    f.data().envelopeList.getEnvelopeById(f.food)->setField(EnvelopeField::Name,
                                                            u"Groceries and more"_s);
    QCOMPARE(f.tabs->tabText(f.tabs->indexOf(envelope)), u"Groceries and more"_s);
    QCOMPARE(envelope->labelEnvelopeName->objectName(), u"labelEnvelopeName"_s);
}

void TestXRegisterView::childEnvelopeRewritesParentBalance()
{
    PageFixture f;
    auto* food = f.open<XEnvelopeView>(f.food);
    auto* savings = f.open<XAccountView>(f.savings);
    const QString savingsLine = savings->balanceText();
    // Booked on groceries, yet the open food page must both list the entry and include it in its
    // balance. The savings page isn't involved and keeps its line.
    f.simple(f.checking, f.groceries, -4200, QDate(2024, 1, 2));
    QCOMPARE(plainBalance(*food), u"Envelope Balance: -42.00"_s);
    QCOMPARE(food->model->listedCount(), 1);
    QCOMPARE(savings->balanceText(), savingsLine);
}

void TestXRegisterView::deletingTheNodeClosesThePage()
{
    PageFixture f;
    f.simple(f.savings, f.rent, -500, QDate(2024, 1, 1));
    f.simple(f.checking, f.rent, -500, QDate(2024, 1, 1));
    // QPointer turns null when the page is destroyed. No events are processed before the check, so
    // the page has to be gone when the delete call returns, not at some later time.
    QPointer<XAccountView> savings = f.open<XAccountView>(f.savings);
    QPointer<XAccountView> checking = f.open<XAccountView>(f.checking);
    QPointer<XEnvelopeView> rent = f.open<XEnvelopeView>(f.rent);
    QPointer<XEnvelopeView> food = f.open<XEnvelopeView>(f.food);
    f.showWindow();
    QCOMPARE(f.tabs->count(), 4);

    f.data().accountList.deleteAccount(f.savings);
    QVERIFY(savings.isNull());
    QCOMPARE(f.tabs->count(), 3);
    QVERIFY(!checking.isNull());
    // Rent had one entry from each account; the one in savings went with its account.
    QCOMPARE(rent->model->listedCount(), 1);

    // The second argument takes over the entries: rent's remaining one moves to food, and the
    // checking page then shows Food in its details.
    f.data().envelopeList.deleteEnvelope(f.rent, f.food);
    QVERIFY(rent.isNull());
    QCOMPARE(f.tabs->count(), 2);
    QCOMPARE(food->model->listedCount(), 1);
    QCOMPARE(checking->model->listedCount(), 1);
    QCOMPARE(checking->model->getDetails(0), u"Food"_s);
    // Runs whatever is still queued while the fixture exists, so a late event for a closed page
    // would surface in this test.
    QCoreApplication::processEvents();
}

void TestXRegisterView::buttonsReachTableAndWindow()
{
    PageFixture f;
    f.simple(f.checking, f.food, -500, QDate(2024, 1, 1));
    auto* account = f.open<XAccountView>(f.checking);
    auto* envelope = f.open<XEnvelopeView>(f.food);
    f.showWindow();

    // Opening the envelope page left it current, and a click needs its page to be the visible one.
    f.tabs->setCurrentWidget(account);
    QTest::mouseClick(account->btnAddItem, Qt::LeftButton);
    QCOMPARE(f.dialogs.size(), 1);
    QCOMPARE(f.dialogs[0].first, -1);
    QCOMPARE(f.dialogs[0].second, XTemplateType::Simple);

    QTest::mouseClick(account->btnConfig, Qt::LeftButton);
    f.tabs->setCurrentWidget(envelope);
    QTest::mouseClick(envelope->btnConfig, Qt::LeftButton);
    // The account page asks for settings tab 1 and the envelope page for tab 2, in click order.
    QCOMPARE(f.window->settingsTabs, (QList<int>{1, 2}));

    QTest::mouseClick(envelope->btnHelp, Qt::LeftButton);
    f.tabs->setCurrentWidget(account);
    QTest::mouseClick(account->btnHelp, Qt::LeftButton);
    QCOMPARE(f.prompter.urls.size(), 2);
    QVERIFY(f.prompter.urls[0].toString().endsWith(u"Envelope_Ledger"_s));
    QVERIFY(f.prompter.urls[1].toString().endsWith(u"Account_Ledger"_s));
    QCOMPARE(account->btnHelp->toolTip(), u"Account Ledger Help"_s);
    QCOMPARE(envelope->btnHelp->toolTip(), u"Envelope Ledger Help"_s);

    // Delete works on the current row, so one is selected first.
    account->table->selectFirst(XDataField::Payee);
    // Must be queued before the click, because deleting asks for confirmation during it.
    f.prompter.boxAnswers.enqueue(QMessageBox::Ok);
    QTest::mouseClick(account->btnDelItem, Qt::LeftButton);
    // Both pages show the same item, so one deletion empties both lists and brings the envelope
    // back to zero.
    QCOMPARE(account->model->listedCount(), 0);
    QCOMPARE(envelope->model->listedCount(), 0);
    QCOMPARE(plainBalance(*envelope), u"Envelope Balance: 0.00"_s);
}

QTEST_MAIN(TestXRegisterView)
#include "tst_xregisterview.moc"
