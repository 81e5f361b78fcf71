/*
 * Exercises the account and envelope lists: column widths, settings, deletion, menus, sorting,
 * inserting and opening registers. init() gives each test a new window with a tab view and both
 * panels; the tests select rows, call a slot or click a button, and check the data lists, the
 * views and the recorded boxes. Message boxes and web addresses go to m_prompter, which holds
 * queued answers and records what was asked or opened, unless a test asks for the real box;
 * m_dialogs answers the dialogs that come up. Where exact pixels or mouse clicks matter, a test
 * shows a view of its own over the panel's model.
 */
#include "accountlistmodel.h"
#include "accountlistview.h"
#include "accountlistwidget.h"
#include "envelopelistmodel.h"
#include "envelopelistview.h"
#include "envelopelistwidget.h"
#include "maintabview.h"
#include "panelfixture.h"
#include "xaccountview.h"
#include "xenvelopeview.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Flattens a menu so that entries and their order can be compared in one go, with a dash for a
// separator. A null menu gives an empty list.
QStringList menuTexts(QMenu* menu)
{
    QStringList texts;
    if (!menu)
        return texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? u"-"_s : action->text());
    return texts;
}

} // namespace

class TestListViews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void columnWidths_data();
    void columnWidths();
    void narrowingKeepsARealWeight_data();
    void narrowingKeepsARealWeight();
    void settingsReadAgainOnUpdate();
    void accountDeletion_data();
    void accountDeletion();
    void deleteQuestionAsShown();
    void onlyEmptyGroupsDeletedWithoutQuestion();
    void rootEnvelopeNotDeleted();
    void accountMenus_data();
    void accountMenus();
    void envelopeMenuSortsWatchdogColumnByBalance();
    void sortRootSortsEveryGroup();
    void insertPlacesAndExpands();
    void insertEnvelopeBelowLeafMakesBundle();
    void webAddresses();
    void doubleClickOpensRegisters();
    void panelButtonsReachTheWindow();

private:
    BrelvoData& data() { return m_fixture->window->data; }
    QModelIndex accountIndex(const QString& name, int column = 0)
    {
        // value() gives 0 for a name the map does not hold, and 0 is the root's id, so a name has
        // to be in the map before it is looked up here.
        return m_accountPanel->model->getIndexFromId(m_fixture->account.value(name))
            .siblingAtColumn(column);
    }
    QModelIndex envelopeIndex(const QString& name, int column = 0)
    {
        return m_envelopePanel->model->getIndexFromId(m_fixture->envelope.value(name))
            .siblingAtColumn(column);
    }
    // Selects whole rows and leaves the last name current at the given column, so the order of the
    // names matters to code that reads the current index.
    void selectAccounts(const QStringList& names, int column = 0)
    {
        AccountListView* view = m_accountPanel->view;
        view->selectionModel()->clearSelection();
        for (const QString& name : names) {
            const QModelIndex index = name == "Accounts"_L1 ? view->model()->index(0, column)
                                                            : accountIndex(name, column);
            // Without a Clear flag each call adds its row to the selection, so {B, D} ends with
            // two rows selected.
            view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::Select |
                                                               QItemSelectionModel::Rows);
        }
    }
    // A view of exactly 1,101 pixels of viewport.
    void sizeViewport(BrelvoListView* view)
    {
        // With no frame and no vertical scroll bar the viewport is as wide as the widget, which
        // the expected pixel widths depend on.
        view->setFrameShape(QFrame::NoFrame);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->resize(1101, 400);
        view->show();
        QCOMPARE(view->viewport()->width(), 1101);
    }

    QTemporaryDir m_settingsDir;
    std::optional<PanelFixture> m_fixture;
    std::optional<ScriptedPrompter> m_prompter;
    std::optional<DialogScript> m_dialogs;
    AccountListWidget* m_accountPanel = nullptr;
    EnvelopeListWidget* m_envelopePanel = nullptr;
};

// Takes the place of the plain window in the button test: it notes the requested settings page and
// opens no dialog.
class SettingsWindow final : public MainWindowBase
{
public:
    void settings(int tab) override { pages << tab; }
    QList<int> pages;
};

void TestListViews::initTestCase()
{
    QVERIFY(m_settingsDir.isValid());
    useTemporarySettings(m_settingsDir);
}

void TestListViews::init()
{
    // Cleared before the window and panels are built, so they do not start from values that an
    // earlier test stored.
    clearAppSettings();
    m_fixture.emplace();
    m_prompter.emplace();
    m_dialogs.emplace();
    MainWindowBase* window = m_fixture->window.get();
    window->tabView = new MainTabView(window);
    m_accountPanel = new AccountListWidget(window);
    m_envelopePanel = new EnvelopeListWidget(window);
}

void TestListViews::cleanup()
{
    m_dialogs.reset();
    m_prompter.reset();
    m_fixture.reset();
}

void TestListViews::columnWidths_data()
{
    QTest::addColumn<bool>("envelopeView");
    QTest::addColumn<bool>("balance");
    QTest::addColumn<bool>("cleared");
    QTest::addColumn<bool>("watchdogs");
    QTest::addColumn<QList<int>>("widths"); // by column
    QTest::addColumn<QList<bool>>("hidden");

    // Weights 600 and 250 over 1,101 pixels.
    QTest::newRow("accounts, balance only: 1,101 * 250 / 850 = 323.82")
        << false << true << false << false << QList<int>{777, 323, 323}
        << QList<bool>{false, false, true};
    // Two money columns get 1,101 x 250 / 1,100 = 250.23 each. Taking the real widths off leaves
    // 1,101 - 500.45 = 600.55 for the name, and cutting gives 600, 250 and 250, one pixel short of
    // the viewport.
    QTest::newRow("accounts, both: 250.22 each, name takes the rest of the real widths")
        << false << true << true << false << QList<int>{600, 250, 250}
        << QList<bool>{false, false, false};
    // The 458 of the hidden columns is 1,101 x 250 / 600 cut down; it is not checked, as
    // columnWidths() compares only the widths of shown columns.
    QTest::newRow("accounts, names only")
        << false << false << false << false << QList<int>{1101, 458, 458}
        << QList<bool>{false, true, true};
    // The 31 pixels of the watchdog column come off the name alone. The money columns are still
    // reckoned from the full 1,101, which gives 1,101 x 250 / 1,100 = 250, where 1,070 would give
    // 243.
    QTest::newRow("envelopes, all: 1,101 - 500 - 31")
        << true << true << true << true << QList<int>{570, 31, 250, 250}
        << QList<bool>{false, false, false, false};
    // Here the cut width is subtracted, 1,101 - 323 = 778, while the account view subtracts 323.82
    // and gets 777. The two views round differently, and both results are pinned.
    QTest::newRow("envelopes, balance without watchdogs: whole pixels first")
        << true << true << false << false << QList<int>{778, 31, 323, 323}
        << QList<bool>{false, true, false, true};
}

void TestListViews::columnWidths()
{
    QFETCH(bool, envelopeView);
    QFETCH(bool, balance);
    QFETCH(bool, cleared);
    QFETCH(bool, watchdogs);
    QFETCH(QList<int>, widths);
    QFETCH(QList<bool>, hidden);
    AccountListView accountView;
    EnvelopeListView envelopeListView;
    BrelvoListView* view = envelopeView ? static_cast<BrelvoListView*>(&envelopeListView)
                                        : static_cast<BrelvoListView*>(&accountView);
    view->setModel(envelopeView ? static_cast<QAbstractItemModel*>(m_envelopePanel->model)
                                : static_cast<QAbstractItemModel*>(m_accountPanel->model));
    sizeViewport(view);
    view->displayBalance = balance;
    view->displayRecBalance = cleared;
    envelopeListView.displayWatchdogs = watchdogs;
    // The flags were set after the model and the size, so the columns have to be laid out again.
    view->resetColumns();
    for (int column = 0; column < widths.size(); ++column) {
        QCOMPARE(view->isColumnHidden(column), hidden[column]);
        if (!hidden[column])
            QCOMPARE(view->header()->sectionSize(column), widths[column]);
    }
}

void TestListViews::narrowingKeepsARealWeight_data()
{
    QTest::addColumn<bool>("envelopeView");
    QTest::addColumn<bool>("moneyShown");
    QTest::addColumn<int>("column");
    QTest::addColumn<double>("label");
    QTest::addColumn<double>("money");

    // A drag from 300 to 200 pixels scales the weight by 2/3: 600 becomes 400 here, and 250
    // becomes 166.67 in the money rows, written as 500 / 3.
    QTest::newRow("name narrowed to two thirds") << false << true << 0 << 400.0 << 250.0;
    QTest::newRow("money narrowed to two thirds") << false << true << 1 << 600.0 << (500.0 / 3);
    // With no money column shown the name has nothing to be weighed against, so its weight must
    // not follow the width.
    QTest::newRow("no money shown: factor 1") << false << false << 0 << 600.0 << 250.0;
    QTest::newRow("watchdog column has no weight") << true << true << 1 << 600.0 << 250.0;
    // Column 3 shares the one money weight with the balance column, and a resize counts although
    // the test switches the cleared balance off.
    QTest::newRow("envelope cleared column") << true << true << 3 << 600.0 << (500.0 / 3);
}

void TestListViews::narrowingKeepsARealWeight()
{
    QFETCH(bool, envelopeView);
    QFETCH(bool, moneyShown);
    QFETCH(int, column);
    QFETCH(double, label);
    QFETCH(double, money);
    BrelvoListView* view = envelopeView ? static_cast<BrelvoListView*>(m_envelopePanel->view)
                                        : static_cast<BrelvoListView*>(m_accountPanel->view);
    view->displayBalance = moneyShown;
    view->displayRecBalance = false;
    // A whole-number quotient of 200 / 300 would be 0 and lose the weight for good.
    view->sectionResized(column, 300, 200);
    QCOMPARE(view->colWidthLabel, label);
    QCOMPARE(view->colWidthMoney, money);
    // Written in every case.
    const QString area = envelopeView ? u"EnvelopeListView"_s : u"AccountListView"_s;
    const BrelvoSettings& s = data().settings;
    // The default of -1 cannot equal an expected weight, so an unwritten key fails. Below, the
    // default of true does the same for the row without money.
    QCOMPARE(s.getSetting(BrelvoSettingsBin::App, area + u".colWidthLabel"_s, -1.0).toDouble(),
             label);
    QCOMPARE(s.getSetting(BrelvoSettingsBin::App, area + u".displayBalance"_s, true).toBool(),
             moneyShown);
    // Width 0 on either side must leave the weight alone: dividing by 0 has no usable result, and
    // a factor of 0 would wipe the weight so that no later resize could bring it back.
    view->sectionResized(column, 0, 100);
    view->sectionResized(column, 100, 0);
    QCOMPARE(view->colWidthLabel, label);
}

void TestListViews::settingsReadAgainOnUpdate()
{
    BrelvoSettings& s = data().settings;
    s.setSetting(BrelvoSettingsBin::App, u"EnvelopeListView.displayWatchdogs"_s, false);
    s.setSetting(BrelvoSettingsBin::App, u"EnvelopeListView.alternateColors"_s, true);
    s.setSetting(BrelvoSettingsBin::App, u"AccountListView.displayRecBalance"_s, true);
    // The panels' views were built before these values were stored, so this signal is what makes
    // them read the settings again.
    emit m_fixture->window->updateSettings();
    QVERIFY(m_envelopePanel->view->isColumnHidden(1));
    QVERIFY(m_envelopePanel->view->alternatingRowColors());
    QVERIFY(!m_accountPanel->view->isColumnHidden(2));
}

void TestListViews::accountDeletion_data()
{
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QStringList>("boxes"); // title, text of each box, in order
    QTest::addColumn<bool>("answerYes");
    QTest::addColumn<QStringList>("left"); // the group's children afterwards

    const QStringList all{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s};
    const QString question =
        u"Are you sure you want to delete the selected Account%1\n\nWhen you delete an "
        "Account the balances of all of the Envelopes associated with that Account are affected. "
        "You may also lose valuable information about your spending history. You might consider "
        "creating an Account Group for old, unused Accounts and moving this Account to that "
        "Group."_s;
    const QString groupText =
        u"You cannot delete an Account Group that contains other items. Delete or move the items "
        "first."_s;
    const QString lastText =
        u"You cannot delete all of the Accounts. You need at least one. If you want to delete all "
        "the existing Accounts, first create a new one, then delete the rest."_s;
    QTest::newRow("one account, yes")
        << QStringList{u"B"_s} << QStringList{u"Delete Account"_s, question.arg(u"?"_s)} << true
        << QStringList{u"A"_s, u"C"_s, u"D"_s, u"E"_s};
    QTest::newRow("two accounts, no")
        << QStringList{u"B"_s, u"D"_s} << QStringList{u"Delete Account"_s, question.arg(u"s?"_s)}
        << false << all;
    // The root stops the whole request: B is selected with it and the queued answer is Yes, yet B
    // stays.
    QTest::newRow("the root") << QStringList{u"B"_s, u"Accounts"_s}
                              << QStringList{u"Cannot Delete Account"_s,
                                             u"You cannot delete the Root Account Group."_s}
                              << true << all;
    QTest::newRow("a group with children, all of them selected too")
        << QStringList{u"G"_s, u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s}
        << QStringList{u"Cannot Delete Account"_s, groupText} << true << all;
    // Refused under the same title as the question, so only the text tells the two boxes apart.
    QTest::newRow("every account")
        << all << QStringList{u"Delete Account"_s, lastText} << true << all;
}

void TestListViews::accountDeletion()
{
    QFETCH(QStringList, selected);
    QFETCH(QStringList, boxes);
    QFETCH(bool, answerYes);
    QFETCH(QStringList, left);
    m_prompter->boxAnswers.enqueue(answerYes ? QMessageBox::Yes : QMessageBox::No);
    selectAccounts(selected);
    m_accountPanel->view->onDeleteAccount();
    // Titles and texts go into one flat list, so a box too many or too few also fails the
    // comparison.
    QStringList shown;
    for (const Prompter::Box& box : std::as_const(m_prompter->boxes))
        shown << box.title << box.text;
    QCOMPARE(shown, boxes);
    QCOMPARE(m_fixture->accountChildren(m_fixture->account.value(u"G"_s)), left);
}

// The real box shows its text as plain text, so the paragraph break of the question must reach
// the user as a line break, not as a tag.
void TestListViews::deleteQuestionAsShown()
{
    selectAccounts({u"B"_s});
    // An empty handler lets the real message box appear; the scripted one is handed back and has
    // to be restored.
    const Prompter::BoxHandler scripted = Prompter::setBoxHandler({});
    // Runs on every way out, including the early return of a failed check, so the scripted handler
    // is back before cleanup().
    const auto restore = qScopeGuard([&] { Prompter::setBoxHandler(scripted); });
    QString shown;
    std::optional<Qt::TextFormat> format;
    QTimer poll;
    // onDeleteAccount() blocks while its box is open, so the box can only be read and answered
    // from a timer that fires inside the box's own event loop.
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll.stop();
        // QMessageBox gives its text label this object name.
        if (const auto* label = box->findChild<QLabel*>(u"qt_msgbox_label"_s)) {
            shown = label->text();
            format = label->textFormat();
        }
        box->button(QMessageBox::No)->click();
    });
    poll.start(10);
    m_accountPanel->view->onDeleteAccount();
    poll.stop();

    // The optional stays empty if no box or label was found, so that case fails here and not as a
    // puzzling text mismatch.
    QCOMPARE(format, std::optional(Qt::PlainText));
    QVERIFY2(shown.startsWith(u"Are you sure you want to delete the selected Account?\n\nWhen "
                              "you delete an Account the balances"_s),
             qPrintable(shown));
    QVERIFY2(!shown.contains(u'<'), qPrintable(shown));
    QVERIFY(accountIndex(u"B"_s).isValid()); // answered No
}

void TestListViews::onlyEmptyGroupsDeletedWithoutQuestion()
{
    AccountList& list = data().accountList;
    const int h = list.insertAccount(0, AccountType::Group, 1);
    list.getAccountById(h)->setName(u"H"_s);
    // selectAccounts() finds rows through this map, so the new group has to be entered in it.
    m_fixture->account.insert(u"H"_s, h);
    selectAccounts({u"H"_s});
    m_accountPanel->view->onDeleteAccount();
    QVERIFY(m_prompter->boxes.isEmpty());
    QVERIFY(!list.accountExists(h));
}

void TestListViews::rootEnvelopeNotDeleted()
{
    EnvelopeListView* view = m_envelopePanel->view;
    view->selectionModel()->select(envelopeIndex(u"C"_s), QItemSelectionModel::Select);
    view->selectionModel()->select(view->model()->index(0, 0), QItemSelectionModel::Select);
    view->onDeleteEnvelope();
    QCOMPARE(m_prompter->titles(), QStringList{u"Cannot Delete Envelope"_s});
    QCOMPARE(m_prompter->boxes[0].text, u"You cannot delete the Root Envelope."_s);
    // C was selected along with the root, and the unchanged count shows that it was not deleted
    // either.
    QCOMPARE(data().envelopeList.getCount(), 4);
}

void TestListViews::accountMenus_data()
{
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("entries");

    const QStringList head{u"&Insert Account"_s, u"&Insert Account Group"_s, u"&Delete"_s};
    QTest::newRow("an account") << QStringList{u"A"_s} << 0
                                << (head + QStringList{u"-"_s, u"&Edit Properties"_s});
    QTest::newRow("a group and an account")
        << QStringList{u"G"_s, u"A"_s} << 0 << (head + QStringList{u"-"_s, u"&Edit Properties"_s});
    QTest::newRow("groups, on the balance column")
        << QStringList{u"G"_s, u"Accounts"_s} << 1
        << (head + QStringList{u"-"_s, u"Sort by Balance &Ascending"_s,
                               u"Sort by Balance &Descending"_s, u"-"_s, u"&Edit Properties"_s});
}

void TestListViews::accountMenus()
{
    QFETCH(QStringList, selected);
    QFETCH(int, column);
    QFETCH(QStringList, entries);
    // Nothing is selected yet, and then there is no menu at all; this check must stay ahead of
    // selectAccounts().
    QVERIFY(!m_accountPanel->view->createContextMenu());
    selectAccounts(selected, column);
    // The menu lives until the end of the full expression, long enough for menuTexts() to read it.
    QCOMPARE(menuTexts(m_accountPanel->view->createContextMenu().get()), entries);
}

void TestListViews::envelopeMenuSortsWatchdogColumnByBalance()
{
    EnvelopeListView* view = m_envelopePanel->view;
    // Column 1 holds the watchdog and has no sort of its own, so it offers the balance sort;
    // column 3 below offers the cleared one.
    view->setCurrentIndex(envelopeIndex(u"C"_s, 1));
    const QStringList texts = menuTexts(view->createContextMenu().get());
    QCOMPARE(texts, (QStringList{u"&Insert Envelope"_s, u"&Delete Envelope"_s, u"-"_s,
                                 u"Sort by Balance &Ascending"_s, u"Sort by Balance &Descending"_s,
                                 u"-"_s, u"&Zero Out"_s, u"-"_s, u"&Edit Properties"_s}));
    view->setCurrentIndex(envelopeIndex(u"C"_s, 3));
    QVERIFY(menuTexts(view->createContextMenu().get()).contains(u"Sort by Cleared &Ascending"_s));
}

void TestListViews::sortRootSortsEveryGroup()
{
    AccountList& list = data().accountList;
    // H goes in ahead of G, so finding G first after the sort shows that the groups were reordered
    // too.
    const int h = list.insertAccount(0, AccountType::Group, 0);
    list.getAccountById(h)->setName(u"H"_s);
    const int z = list.insertAccount(h, AccountType::Cash, 0);
    list.getAccountById(z)->setName(u"Z"_s);
    const int y = list.insertAccount(h, AccountType::Cash, 1);
    list.getAccountById(y)->setName(u"Y"_s);
    m_fixture->simple(m_fixture->account.value(u"C"_s), 0, 900);
    m_fixture->simple(m_fixture->account.value(u"E"_s), 0, 500);
    m_fixture->simple(z, 0, 100);
    m_fixture->simple(y, 0, 50);

    // The root sorts its whole tree by the current column; another group only its children.
    selectAccounts({u"Accounts"_s}, 1);
    // Descending by balance: G's accounts were given 900 + 500 and H's 100 + 50, so G comes first.
    // Inside G, C (900) and E (500) lead, and A, B and D, given nothing here, keep their order.
    m_accountPanel->view->doSortDescending();
    QCOMPARE(m_fixture->accountChildren(0), (QStringList{u"G"_s, u"H"_s}));
    QCOMPARE(m_fixture->accountChildren(m_fixture->account.value(u"G"_s)),
             (QStringList{u"C"_s, u"E"_s, u"A"_s, u"B"_s, u"D"_s}));
    QCOMPARE(m_fixture->accountChildren(h), (QStringList{u"Z"_s, u"Y"_s}));

    // By name this time, and only G. H keeps Z before Y, which an ascending sort by name would
    // have turned round.
    selectAccounts({u"G"_s}, 0);
    m_accountPanel->view->doSortAscending();
    QCOMPARE(m_fixture->accountChildren(m_fixture->account.value(u"G"_s)),
             (QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s}));
    QCOMPARE(m_fixture->accountChildren(h), (QStringList{u"Z"_s, u"Y"_s}));
}

void TestListViews::insertPlacesAndExpands()
{
    AccountListView* view = m_accountPanel->view;
    const int g = m_fixture->account.value(u"G"_s);
    // Collapsed in the data, then reset() so the view takes the state over. The group has to be
    // closed for the later check to prove that inserting opens it.
    data().accountList.getAccountById(g)->collapse();
    view->reset();
    QVERIFY(!view->isExpanded(accountIndex(u"G"_s)));

    // Answers the dialog that inserting brings up: it fills in the name field, found by its object
    // name, and accepts as a user would.
    m_dialogs->on<QDialog>([](QDialog& d) {
        d.findChild<QLineEdit*>(u"name"_s)->setText(u"Wallet"_s);
        d.accept();
        return d.result();
    });
    // C is an account, so the new one goes into C's group, at the front.
    selectAccounts({u"C"_s});
    view->onInsertAccount();
    QCOMPARE(m_fixture->accountChildren(g).constFirst(), u"Wallet"_s);
    QVERIFY(view->isExpanded(accountIndex(u"G"_s)));
    QCOMPARE(view->currentIndex(), accountIndex(u"G"_s));
    QVERIFY(data().accountList.getAccountById(g)->isExpanded());

    // With nothing selected the new account goes to the front of the root.
    view->selectionModel()->clear();
    m_dialogs->on<QDialog>([](QDialog& d) {
        d.findChild<QLineEdit*>(u"name"_s)->setText(u"Purse"_s);
        d.accept();
        return d.result();
    });
    view->onInsertAccount();
    QCOMPARE(m_fixture->accountChildren(0).constFirst(), u"Purse"_s);
}

void TestListViews::insertEnvelopeBelowLeafMakesBundle()
{
    EnvelopeListView* view = m_envelopePanel->view;
    // C is a leaf here. An envelope is inserted below the selected one, where an account is placed
    // beside it, so C gains its first child and has to be expanded.
    view->setCurrentIndex(envelopeIndex(u"C"_s));
    // Accepts the form as it opens, hence the default name below.
    m_dialogs->accept();
    view->onInsertEnvelope();
    QCOMPARE(m_fixture->envelopeChildren(m_fixture->envelope.value(u"C"_s)),
             QStringList{u"New Envelope"_s});
    QVERIFY(view->isExpanded(envelopeIndex(u"C"_s)));
    QCOMPARE(view->currentIndex(), envelopeIndex(u"C"_s));
}

void TestListViews::webAddresses()
{
    const QList<std::pair<QString, QString>> addresses{
        {u"A"_s, u"bank.example/login"_s},
        {u"B"_s, u"http://old.example"_s},
        {u"C"_s, QString()},
        {u"D"_s, u"HTTPS://upper.example"_s},
        {u"E"_s, u"file:///etc/passwd#https://x"_s},
    };
    QStringList names;
    for (const auto& [name, url] : addresses) {
        data()
            .accountList.getAccountById(m_fixture->account.value(name))
            ->setField(AccountField::URL, url);
        names << name;
    }
    selectAccounts(names);
    // Has to be announced before the call. The test fails if this warning does not come, so E must
    // be refused with a message and not silently.
    QTest::ignoreMessage(QtWarningMsg, "Account web address not opened (not an http or https "
                                       "address): file:///etc/passwd#https://x");
    m_accountPanel->view->onOpenWebsite();
    // No scheme: "https://" in front. The scheme test is case-sensitive, as stored addresses
    // are; anything but http and https is never handed to the browser.
    QCOMPARE(m_prompter->urls,
             (QList<QUrl>{QUrl(u"https://bank.example/login"_s), QUrl(u"http://old.example"_s),
                          QUrl(u"https://HTTPS://upper.example"_s, QUrl::TolerantMode)}));
}

void TestListViews::doubleClickOpensRegisters()
{
    MainTabView* tabs = m_fixture->window->tabView;
    AccountListView accountView;
    AccountListView* accounts = &accountView;
    accounts->setModel(m_accountPanel->model);
    accounts->resize(400, 300);
    accounts->show();
    QVERIFY(QTest::qWaitForWindowExposed(accounts));
    // The plain click makes the row current first, so the double click acts on it as it would for
    // a user.
    const auto doubleClick = [](BrelvoTreeView* view, const QModelIndex& index) {
        const QPoint at = view->visualRect(index).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    };
    // A group opens no tab, unlike the root envelope below, which opens a register with id 0.
    doubleClick(accounts, accountIndex(u"G"_s));
    QCOMPARE(tabs->count(), 0);
    doubleClick(accounts, accountIndex(u"B"_s));
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(qobject_cast<XAccountView*>(tabs->widget(0))->getId(),
             m_fixture->account.value(u"B"_s));

    EnvelopeListView envelopeView;
    EnvelopeListView* envelopes = &envelopeView;
    envelopes->setModel(m_envelopePanel->model);
    envelopes->resize(400, 300);
    envelopes->show();
    QVERIFY(QTest::qWaitForWindowExposed(envelopes));
    doubleClick(envelopes, envelopes->model()->index(0, 0));
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(qobject_cast<XEnvelopeView*>(tabs->widget(1))->getId(), 0);
}

void TestListViews::panelButtonsReachTheWindow()
{
    // A window of its own whose settings dialog records the page it was asked for.
    SettingsWindow window;
    // Declared after the window they are given, so both panels are destroyed before it.
    AccountListWidget accountPanel(&window);
    EnvelopeListWidget envelopePanel(&window);
    accountPanel.buttonActConfig->click();
    envelopePanel.buttonEnvConfig->click();
    QCOMPARE(window.pages, (QList<int>{1, 2}));
    accountPanel.buttonActHelp->click();
    envelopePanel.buttonEnvHelp->click();
    QCOMPARE(m_prompter->urls.size(), 2);
    QVERIFY(m_prompter->urls[0].path().endsWith(u"Account_List"_s));
    QVERIFY(m_prompter->urls[1].path().endsWith(u"Envelope_List"_s));
}

QTEST_MAIN(TestListViews)
#include "tst_listviews.moc"
