/*
 * Exercises the account tree from the outside: building, lookup, naming, moving, deleting,
 * sorting, the running counters and the saved form. A test usually fills a list through buildTree,
 * attaches a TreeLog so that set-up noise stays out of the log, performs one change, and then
 * compares both the tree's shape and the exact sequence of announcements. Refusals are caught with
 * thrownBy, which yields the error text, and the tree must then be as it was with nothing
 * announced. Tests that need real records use BudgetFixture, whose inconsistency() must come back
 * empty once the books agree.
 */
#include "budgetfixture.h"

#include <QBuffer>
#include <QDataStream>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Accounts(Bank(Checking,Savings),Visa,Closed(Archive)) with ids in pre-order 0 to 6:
// Bank, Closed and Archive are groups, Archive an empty one.
void buildTree(AccountList& list)
{
    // A new node has no name yet, so the name is set in a second step. The row has to exist in the
    // parent at that moment, which is why siblings are added from row 0 upwards.
    auto add = [&list](int parent, AccountType type, int row, const QString& name) {
        const int id = list.insertAccount(parent, type, row);
        list.getAccountById(id)->setField(AccountField::Name, name);
        return id;
    };
    // Ids come from the order of these calls: Bank gets 1 and Closed gets 5, and the later calls
    // name 1 and 5 as parents. Reordering or inserting a line here shifts the ids that nearly all
    // tests below rely on.
    add(0, AccountType::Group, 0, u"Bank"_s);
    add(1, AccountType::Checking, 0, u"Checking"_s);
    add(1, AccountType::Savings, 1, u"Savings"_s);
    add(0, AccountType::CreditCard, 1, u"Visa"_s);
    add(0, AccountType::Group, 2, u"Closed"_s);
    add(5, AccountType::Group, 0, u"Archive"_s);
}

// The text shape() gives for an untouched tree, with children in row order. The refusal tests
// compare against it to show that a throw left nothing half done.
const QString TreeShape = u"Accounts(Bank(Checking,Savings),Visa,Closed(Archive))"_s;

} // namespace

// Qt Test runs the private slots in the order of declaration. A slot ending in _data fills the
// table for the slot of the same name, which then runs once per row and builds a fresh list for
// it, so no row sees what another one changed.
class TestAccountList : public QObject
{
    Q_OBJECT

private slots:
    void newTreeHoldsOnlyTheRoot();
    void idsAreNeverGivenOutTwice();
    void insertRefusals();
    void lookup_data();
    void lookup();
    void position_data();
    void position();
    void namesAndMap();
    void nameRule_data();
    void nameRule();
    void updateTakesAllOrNothing();
    void otherFields_data();
    void otherFields();
    void expandAndCollapse();
    void move_data();
    void move();
    void moveRefusals_data();
    void moveRefusals();
    void deleteAnnouncesWhileInTree();
    void deleteRefusals_data();
    void deleteRefusals();
    void lastAccountRule();
    void sortByName_data();
    void sortByName();
    void sortByBalance_data();
    void sortByBalance();
    void sortByOtherFieldsChangesNothing();
    void countersFollowCreateAndDelete();
    void countersFollowChanges_data();
    void countersFollowChanges();
    void clearingStepsAtTheSameAmount();
    void recordsOutsideTheTreeAreIgnored();
    void recordOnGroupIsRefused();
    void deletingAnAccountKeepsTheBooksBalanced();
    void saveAndLoadRoundTrip();
    void recordLayout();
    void loadsRecordsWithoutWebAddress();
    void loadRefusesNewerPart();
};

void TestAccountList::newTreeHoldsOnlyTheRoot()
{
    AccountList list;
    // The flag says whether groups count. The root is a group itself, so an empty tree holds 0
    // accounts but 1 node.
    QCOMPARE(list.getCount(false), 0);
    QCOMPARE(list.getCount(true), 1);
    QCOMPARE(list.getAccounts(false, false), QStringList());
    QCOMPARE(list.getAccounts(false, true), QStringList{u"Accounts"_s});
    const Account* root = list.getAccountByIndex(0);
    QCOMPARE(root, &list.getRoot());
    QCOMPARE(root->getId(), 0);
    QVERIFY(root->isGroup());
    QVERIFY(root->isExpanded());
    // The root has no parent and reports -1, an id no node has; looking up -1 is an error.
    QCOMPARE(root->getParentId(), -1);
    QCOMPARE(root->getLevel(), 0);
}

void TestAccountList::idsAreNeverGivenOutTwice()
{
    AccountList list;
    // A log line is a node id and a code. In the expectations of this class, 0 follows a change of
    // flags or of a plain field, 1 a name, 2 the counters, 3 the list of children and 4 a sort.
    // Structural changes are logged on the parent, not on the child.
    TreeLog log(list);
    QCOMPARE(list.insertAccount(0, AccountType::Checking, 0), 1);
    QCOMPARE(list.insertAccount(0, AccountType::Checking, 0), 2);
    // Both inserts asked for row 0, so the second account pushed the first one to row 1.
    QCOMPARE(list.getAccountByParent(0, 0)->getId(), 2);
    QCOMPARE(log.lines, (QStringList{u"0:3"_s, u"reloaded"_s, u"0:3"_s, u"reloaded"_s}));

    // Account 2 holds the highest id, so a next id worked out from the nodes still present would
    // be 2 again. The deletion is allowed because account 1 remains.
    list.deleteAccount(2);
    QCOMPARE(list.insertAccount(0, AccountType::Checking, 0), 3);

    const Account* group = list.getAccountById(list.insertAccount(0, AccountType::Group, 0));
    // Groups start out expanded, while plain accounts do not carry that state.
    QVERIFY(group->isExpanded());
    QVERIFY(!list.getAccountById(3)->isExpanded());
    QVERIFY(list.getAccountById(3)->getName().isEmpty());

    // Clearing resets the root's own name and flags, drops the nodes below it and starts the ids
    // over. Ids are therefore unique only between two calls of clear(), and the next insert gets 1
    // again.
    log.lines.clear();
    list.clear();
    QCOMPARE(log.lines, (QStringList{u"0:1"_s, u"0:0"_s, u"reloaded"_s}));
    QCOMPARE(list.getCount(true), 1);
    QCOMPARE(list.insertAccount(0, AccountType::Cash, 0), 1);
}

void TestAccountList::insertRefusals()
{
    AccountList list;
    buildTree(list);
    TreeLog log(list);
    QCOMPARE(thrownBy([&] { list.insertAccount(99, AccountType::Cash, 0); }), u"Bad Account id"_s);
    QCOMPARE(thrownBy([&] { list.insertAccount(4, AccountType::Cash, 0); }),
             u"Attempt to insert account to non group parent"_s);
    // The node is built by hand so that insertChild can be called directly, past the check in
    // insertAccount, which throws a different text. It lives on the stack, so the tree must refuse
    // before taking it in; otherwise it would be left pointing at a destroyed object.
    Account orphan(nullptr, list, 50, AccountType::Cash);
    QCOMPARE(thrownBy([&] { list.getAccountById(4)->insertChild(&orphan, 0); }),
             u"Attempt to insert child account on non group"_s);
    QCOMPARE(shape(list.getRoot()), TreeShape);
    QVERIFY(log.lines.isEmpty());
    // The refused node was never adopted; the ids stay where they were.
    QCOMPARE(list.insertAccount(0, AccountType::Cash, 0), 7);
}

// The column "how" picks the lookup, and "key" is then an id, a pre-order index or a parent id;
// "row" matters only for the lookup by parent. An expected value of -1 means the call throws.
void TestAccountList::lookup_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("error");

    QTest::newRow("id of the root") << "id" << 0 << 0 << QString() << 0 << QString();
    QTest::newRow("id inside a group") << "id" << 3 << 0 << QString() << 3 << QString();
    QTest::newRow("id of an empty group") << "id" << 6 << 0 << QString() << 6 << QString();
    QTest::newRow("id unknown") << "id" << 99 << 0 << QString() << -1 << u"Bad Account id"_s;
    QTest::newRow("id -1") << "id" << -1 << 0 << QString() << -1 << u"Bad Account id"_s;
    QTest::newRow("name of an account") << "name" << 0 << 0 << u"Savings"_s << 3 << QString();
    // Blanks around the name are ignored in a lookup, but upper and lower case are not, as the row
    // with "visa" shows.
    QTest::newRow("name padded") << "name" << 0 << 0 << u"  Visa "_s << 4 << QString();
    QTest::newRow("name of a group") << "name" << 0 << 0 << u"Bank"_s << 1 << QString();
    QTest::newRow("name of the root") << "name" << 0 << 0 << u"Accounts"_s << 0 << QString();
    QTest::newRow("name in other case")
        << "name" << 0 << 0 << u"visa"_s << -1 << u"Bad Account name"_s;
    QTest::newRow("index 0 is the root") << "index" << 0 << 0 << QString() << 0 << QString();
    QTest::newRow("index counts groups") << "index" << 1 << 0 << QString() << 1 << QString();
    // The index walks a group's children before its next sibling: root 0, Bank 1, Checking 2,
    // Savings 3, and so Visa 4.
    QTest::newRow("index after a subtree") << "index" << 4 << 0 << QString() << 4 << QString();
    QTest::newRow("index last") << "index" << 6 << 0 << QString() << 6 << QString();
    QTest::newRow("index past the end")
        << "index" << 7 << 0 << QString() << -1 << u"Bad Account index"_s;
    QTest::newRow("index negative")
        << "index" << -1 << 0 << QString() << -1 << u"Bad Account index"_s;
    QTest::newRow("parent and row") << "parent" << 1 << 1 << QString() << 3 << QString();
    QTest::newRow("root and last row") << "parent" << 0 << 2 << QString() << 5 << QString();
    QTest::newRow("parent unknown")
        << "parent" << 99 << 0 << QString() << -1 << u"Error: Bad Parent Account id"_s;
    QTest::newRow("row past the children")
        << "parent" << 1 << 2 << QString() << -1 << u"Error: Bad Child Account index"_s;
    QTest::newRow("row negative") << "parent" << 1 << -1 << QString() << -1
                                  << u"Error: Bad Child Account index"_s;
    // Asking a plain account for a child is reported as a bad row, not as a wrong kind of parent.
    QTest::newRow("row of a childless account")
        << "parent" << 2 << 0 << QString() << -1 << u"Error: Bad Child Account index"_s;
}

void TestAccountList::lookup()
{
    QFETCH(QString, how);
    QFETCH(int, key);
    QFETCH(int, row);
    QFETCH(QString, name);
    QFETCH(int, expected);
    QFETCH(QString, error);

    AccountList list;
    buildTree(list);
    const AccountList& constList = list;
    // Stays at -1 when the lookup throws, which is the value the error rows expect.
    int found = -1;
    // Both the const and the non-const overload must find the same node. By default a failing
    // QCOMPARE returns from the lambda alone, so the comparisons after it still run.
    const QString message = thrownBy([&] {
        if (how == u"id") {
            found = list.getAccountById(key)->getId();
            QCOMPARE(constList.getAccountById(key)->getId(), found);
        } else if (how == u"name") {
            found = list.getAccountByName(name)->getId();
            QCOMPARE(constList.getAccountByName(name)->getId(), found);
        } else if (how == u"index") {
            found = list.getAccountByIndex(key)->getId();
            QCOMPARE(constList.getAccountByIndex(key)->getId(), found);
        } else {
            found = list.getAccountByParent(key, row)->getId();
            QCOMPARE(constList.getAccountByParent(key, row)->getId(), found);
        }
    });
    QCOMPARE(message, error);
    QCOMPARE(found, expected);
    // accountExists answers false for an unknown id or name, where the getters throw. It is the
    // call to use when absence is a normal case.
    if (how == u"id")
        QCOMPARE(list.accountExists(key), expected >= 0);
    if (how == u"name")
        QCOMPARE(list.accountExists(name), expected >= 0);
}

// Gives one node's place in several ways: its index in the whole tree, its parent, its row among
// the siblings and its depth. For Archive that is index 6, parent 5, row 0 and level 2, as Closed
// lies between it and the root.
void TestAccountList::position_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("preorder");
    QTest::addColumn<int>("parent");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("level");

    QTest::newRow("root") << 0 << 0 << -1 << 0 << 0;
    QTest::newRow("group") << 1 << 1 << 0 << 0 << 1;
    QTest::newRow("first in group") << 2 << 2 << 1 << 0 << 2;
    QTest::newRow("second in group") << 3 << 3 << 1 << 1 << 2;
    QTest::newRow("after a subtree") << 4 << 4 << 0 << 1 << 1;
    QTest::newRow("empty group at depth 2") << 6 << 6 << 5 << 0 << 2;
}

void TestAccountList::position()
{
    QFETCH(int, id);
    QFETCH(int, preorder);
    QFETCH(int, parent);
    QFETCH(int, row);
    QFETCH(int, level);

    AccountList list;
    buildTree(list);
    const Account* node = list.getAccountById(id);
    QCOMPARE(list.getAccountIndex(id), preorder);
    QCOMPARE(list.getAccountByIndex(preorder), node);
    QCOMPARE(node->getParentId(), parent);
    QCOMPARE(node->getIndex(), row);
    QCOMPARE(node->getLevel(), level);
    // The root has no parent through which it could be fetched, so its row is left out of this
    // check.
    if (parent >= 0)
        QCOMPARE(list.getAccountByParent(parent, row), node);
    // Unlike getAccountById, this lookup reports an unknown id by returning -1 and does not throw.
    QCOMPARE(list.getAccountIndex(99), -1);
}

void TestAccountList::namesAndMap()
{
    AccountList list;
    buildTree(list);
    // The small first letter makes the two orders differ: by position amex comes before Closed,
    // but in a case-sensitive sort it goes to the very end.
    list.getAccountById(4)->setField(AccountField::Name, u"amex"_s);
    // Checking, Savings and amex are accounts; the three groups and the root bring the total to 7.
    QCOMPARE(list.getCount(false), 3);
    QCOMPARE(list.getCount(true), 7);
    QCOMPARE(list.getAccounts(false, false), (QStringList{u"Checking"_s, u"Savings"_s, u"amex"_s}));
    QCOMPARE(list.getAccounts(false, true),
             (QStringList{u"Accounts"_s, u"Bank"_s, u"Checking"_s, u"Savings"_s, u"amex"_s,
                          u"Closed"_s, u"Archive"_s}));
    // Case-sensitive order: capitals before small letters.
    QCOMPARE(list.getAccounts(true, true),
             (QStringList{u"Accounts"_s, u"Archive"_s, u"Bank"_s, u"Checking"_s, u"Closed"_s,
                          u"Savings"_s, u"amex"_s}));

    // The entry 42 is put in beforehand to show that getMap replaces what the map held instead of
    // adding to it.
    QMap<int, QString> map{{42, u"stale"_s}};
    list.getMap(map);
    QCOMPARE(map.size(), 7);
    QVERIFY(!map.contains(42));
    QCOMPARE(map.value(0), u"Accounts"_s);
    QCOMPARE(map.value(6), u"Archive"_s);

    // The two calls treat the node itself differently: getDescendantIds leaves it out, so 0 is
    // missing from the set, while isDescendant says yes for a node's own id. Code that mixes them
    // has to allow for that.
    std::set<int> ids;
    list.getAccountById(0)->getDescendantIds(ids);
    QCOMPARE(ids, (std::set<int>{1, 2, 3, 4, 5, 6}));
    QVERIFY(list.getAccountById(1)->isDescendant(1));
    QVERIFY(list.getAccountById(1)->isDescendant(3));
    QVERIFY(!list.getAccountById(1)->isDescendant(4));
}

// A name is trimmed, must not end up empty, and must be unique in the whole tree, groups and the
// root included. Case counts, so "savings" may stand beside "Savings".
void TestAccountList::nameRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("after");

    QTest::newRow("new name") << u"Joint"_s << true << u"Joint"_s;
    QTest::newRow("trimmed when stored") << u"  Joint  "_s << true << u"Joint"_s;
    // A node's own present name does not count as taken. The call is accepted and announced
    // although the stored name stays the same.
    QTest::newRow("own name padded") << u" Checking "_s << true << u"Checking"_s;
    QTest::newRow("empty") << QString() << false << u"Checking"_s;
    QTest::newRow("blanks only") << u"   "_s << false << u"Checking"_s;
    QTest::newRow("another account's") << u"Savings"_s << false << u"Checking"_s;
    QTest::newRow("another's padded") << u" Savings"_s << false << u"Checking"_s;
    QTest::newRow("a group's") << u"Archive"_s << false << u"Checking"_s;
    QTest::newRow("the root's") << u"Accounts"_s << false << u"Checking"_s;
    QTest::newRow("another's in other case") << u"savings"_s << true << u"savings"_s;
}

void TestAccountList::nameRule()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(QString, after);

    AccountList list;
    buildTree(list);
    TreeLog log(list);
    Account* node = list.getAccountById(2);
    QCOMPARE(node->setField(AccountField::Name, text), accepted);
    QCOMPARE(node->getName(), after);
    // An accepted name is announced once, on the renamed node; a refused one must leave no trace
    // in the log.
    QCOMPARE(log.lines, accepted ? QStringList{u"2:1"_s} : QStringList());
    QCOMPARE(list.accountExists(after), true);
}

void TestAccountList::updateTakesAllOrNothing()
{
    AccountList list;
    buildTree(list);
    TreeLog log(list);
    Account* node = list.getAccountById(2);

    // Only the name is at fault here, since Visa belongs to account 4. Type, description and
    // address would be fine on their own, and the checks below show that none of them was stored.
    node->update({u"Visa"_s, AccountType::Cash, u"refused"_s, u"https://bank.example"_s});
    QCOMPARE(node->getName(), u"Checking"_s);
    QCOMPARE(node->getType(), AccountType::Checking);
    QVERIFY(node->getDescription().isEmpty());
    QVERIFY(log.lines.isEmpty());

    node->update({u"Wallet"_s, AccountType::Cash, u"pocket money"_s, u"https://bank.example"_s});
    const AccountInit init = node->getInit();
    QCOMPARE(init.name, u"Wallet"_s);
    QCOMPARE(init.type, AccountType::Cash);
    QCOMPARE(init.description, u"pocket money"_s);
    QCOMPARE(init.url, u"https://bank.example"_s);
    // Four fields changed, yet there is one announcement, under the code for a name.
    QCOMPARE(log.lines, QStringList{u"2:1"_s});
}

// Type, description and address can be set freely. Both balances and the count result from the
// records, so setField turns them down and they keep their starting value of zero.
void TestAccountList::otherFields_data()
{
    QTest::addColumn<AccountField>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QVariant>("after");

    QTest::newRow("type") << AccountField::Type << QVariant(3) << true << QVariant(3);
    QTest::newRow("type not checked") << AccountField::Type << QVariant(42) << true << QVariant(42);
    QTest::newRow("description") << AccountField::Description << QVariant(u"joint"_s) << true
                                 << QVariant(u"joint"_s);
    QTest::newRow("web address") << AccountField::URL << QVariant(u"https://b.example"_s) << true
                                 << QVariant(u"https://b.example"_s);
    QTest::newRow("balance is computed")
        << AccountField::Balance << QVariant(5.0) << false << QVariant(0.0);
    QTest::newRow("cleared balance is computed")
        << AccountField::RecBalance << QVariant(5.0) << false << QVariant(0.0);
    QTest::newRow("count is computed")
        << AccountField::XCount << QVariant(5) << false << QVariant(0);
}

void TestAccountList::otherFields()
{
    QFETCH(AccountField, field);
    QFETCH(QVariant, value);
    QFETCH(bool, accepted);
    QFETCH(QVariant, after);

    AccountList list;
    buildTree(list);
    TreeLog log(list);
    Account* node = list.getAccountById(2);
    QCOMPARE(node->setField(field, value), accepted);
    QCOMPARE(node->getField(field), after);
    // Plain fields are announced with code 0, where a name gives 1, so a listener can tell whether
    // texts that show the name need renewing.
    QCOMPARE(log.lines, accepted ? QStringList{u"2:0"_s} : QStringList());
    // An unknown field gives an invalid QVariant and no exception.
    QVERIFY(!node->getField(AccountField(99)).isValid());
}

void TestAccountList::expandAndCollapse()
{
    AccountList list;
    buildTree(list);
    TreeLog log(list);
    Account* group = list.getAccountById(1);
    group->collapse();
    QVERIFY(!group->isExpanded());
    // The flags are 0 for a collapsed group and 2 for an expanded one; the same number is written
    // to the saved record.
    QCOMPARE(group->getFlags(), 0);
    group->collapse();
    group->expand();
    group->expand();
    QVERIFY(group->isExpanded());
    QCOMPARE(group->getFlags(), 2);
    // Every call is announced, also when the state was already so.
    QCOMPARE(log.lines, (QStringList{u"1:0"_s, u"1:0"_s, u"1:0"_s, u"1:0"_s}));

    log.lines.clear();
    Account* account = list.getAccountById(2);
    // Plain accounts refuse both calls with an exception, even though isExpanded() may be asked of
    // them.
    QCOMPARE(thrownBy([&] { account->expand(); }), u"Attempt to expand non group"_s);
    QCOMPARE(thrownBy([&] { account->collapse(); }), u"Attempt to collapse non group"_s);
    QVERIFY(log.lines.isEmpty());
}

void TestAccountList::move_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QStringList>("announced");

    // The row applies after the node has been taken out. Checking leaves Bank, Savings moves up to
    // row 0, and row 1 is then the place behind it. A caller that counts rows with the node still
    // present has to subtract one when moving down.
    QTest::newRow("down within its group, row counted without it")
        << 2 << 1 << 1 << u"Accounts(Bank(Savings,Checking),Visa,Closed(Archive))"_s
        << QStringList{u"1:3"_s, u"1:3"_s};
    // Old and new parent are announced in that order, one line for each step. Within one group
    // both lines name the same node, so it appears twice.
    QTest::newRow("to the front of its group")
        << 3 << 1 << 0 << u"Accounts(Bank(Savings,Checking),Visa,Closed(Archive))"_s
        << QStringList{u"1:3"_s, u"1:3"_s};
    QTest::newRow("into another group")
        << 4 << 6 << 0 << u"Accounts(Bank(Checking,Savings),Closed(Archive(Visa)))"_s
        << QStringList{u"0:3"_s, u"6:3"_s};
    QTest::newRow("a group with its subtree")
        << 1 << 6 << 0 << u"Accounts(Visa,Closed(Archive(Bank(Checking,Savings))))"_s
        << QStringList{u"0:3"_s, u"6:3"_s};
    // The root has three children, so row 3 is one past the last and appends.
    QTest::newRow("to the end of the root")
        << 2 << 0 << 3 << u"Accounts(Bank(Savings),Visa,Closed(Archive),Checking)"_s
        << QStringList{u"1:3"_s, u"0:3"_s};
}

void TestAccountList::move()
{
    QFETCH(int, id);
    QFETCH(int, target);
    QFETCH(int, row);
    QFETCH(QString, after);
    QFETCH(QStringList, announced);

    AccountList list;
    buildTree(list);
    TreeLog log(list);
    list.moveAccount(id, target, row);
    QCOMPARE(shape(list.getRoot()), after);
    QCOMPARE(log.lines, announced);
    QCOMPARE(list.getAccountById(id)->getParentId(), target);
    // A move keeps the node's id and uses up no new one; 7 is still the next after the tree's 0 to
    // 6.
    QCOMPARE(list.insertAccount(0, AccountType::Cash, 0), 7);
}

// The rows also pin down the order of the checks: unknown node first, then a target inside the
// moved subtree, then the root, and last the target itself.
void TestAccountList::moveRefusals_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("error");

    QTest::newRow("unknown node") << 99 << 0 << u"Bad account id"_s;
    QTest::newRow("onto itself") << 1 << 1 << u"Attempt to move parent account onto child"_s;
    QTest::newRow("onto its own account")
        << 1 << 2 << u"Attempt to move parent account onto child"_s;
    QTest::newRow("onto a deeper group")
        << 5 << 6 << u"Attempt to move parent account onto child"_s;
    // Every node lies below the root, so a known target already trips the subtree check. With the
    // unknown target 99 that check passes, and the message about the root appears before the
    // target is looked up.
    QTest::newRow("root onto a node") << 0 << 5 << u"Attempt to move parent account onto child"_s;
    QTest::newRow("root onto nothing") << 0 << 99 << u"Attempt to move root account"_s;
    QTest::newRow("unknown target") << 2 << 99 << u"Bad parent account id"_s;
    QTest::newRow("onto an account") << 3 << 4 << u"Attempt to move account onto non group"_s;
}

void TestAccountList::moveRefusals()
{
    QFETCH(int, id);
    QFETCH(int, target);
    QFETCH(QString, error);

    AccountList list;
    buildTree(list);
    TreeLog log(list);
    QCOMPARE(thrownBy([&] { list.moveAccount(id, target, 0); }), error);
    QCOMPARE(shape(list.getRoot()), TreeShape);
    QVERIFY(log.lines.isEmpty());
}

void TestAccountList::deleteAnnouncesWhileInTree()
{
    AccountList list;
    buildTree(list);
    TreeLog log(list);
    bool presentWhenAnnounced = false;
    // Declared last, so it is destroyed first and cuts the connection before the flag that the
    // lambda writes to goes away.
    QObject context;
    // Receivers of accountDeleted may still look the node up, because the signal comes before its
    // removal. The parent's change of children is announced afterwards.
    connect(&list, &AccountList::accountDeleted, &context,
            [&](int id) { presentWhenAnnounced = list.accountExists(id); });

    list.deleteAccount(4);
    QVERIFY(presentWhenAnnounced);
    QCOMPARE(log.lines, (QStringList{u"deleted:4"_s, u"0:3"_s}));
    QVERIFY(!list.accountExists(4));

    log.lines.clear();
    list.deleteAccount(6); // an empty group always goes
    // Closed can go only now that Archive is out of it; the other order would be refused as a
    // non-empty group.
    list.deleteAccount(5);
    QCOMPARE(log.lines, (QStringList{u"deleted:6"_s, u"5:3"_s, u"deleted:5"_s, u"0:3"_s}));
    QCOMPARE(shape(list.getRoot()), u"Accounts(Bank(Checking,Savings))"_s);
    QCOMPARE(list.insertAccount(0, AccountType::Cash, 0), 7);
}

void TestAccountList::deleteRefusals_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("error");

    QTest::newRow("unknown node") << 99 << u"Bad account id"_s;
    QTest::newRow("group with accounts") << 1 << u"Attempt to delete non-empty group"_s;
    QTest::newRow("group with an empty group") << 5 << u"Attempt to delete non-empty group"_s;
    // Having children is checked before being the root. The message about the root appears only
    // for a tree with nothing in it, as in lastAccountRule.
    QTest::newRow("root with children") << 0 << u"Attempt to delete non-empty group"_s;
}

void TestAccountList::deleteRefusals()
{
    QFETCH(int, id);
    QFETCH(QString, error);

    AccountList list;
    buildTree(list);
    TreeLog log(list);
    QCOMPARE(thrownBy([&] { list.deleteAccount(id); }), error);
    QCOMPARE(shape(list.getRoot()), TreeShape);
    QVERIFY(log.lines.isEmpty());
}

// At least one plain account must remain once there is one. Groups do not count towards this, so
// the rule looks at getCount(false) and not at the number of nodes.
void TestAccountList::lastAccountRule()
{
    AccountList list;
    QCOMPARE(thrownBy([&] { list.deleteAccount(0); }), u"Attempt to delete root account"_s);

    const int only = list.insertAccount(0, AccountType::Checking, 0);
    const int group = list.insertAccount(0, AccountType::Group, 1);
    QCOMPARE(thrownBy([&] { list.deleteAccount(only); }), u"Attempt to delete last account"_s);
    QCOMPARE(list.getCount(false), 1);

    const int second = list.insertAccount(group, AccountType::Savings, 0);
    // Allowed now, because the account inside the group counts as well, whatever its depth. After
    // this it is the last one and protected in turn.
    list.deleteAccount(only);
    QCOMPARE(thrownBy([&] { list.deleteAccount(second); }), u"Attempt to delete last account"_s);
    // Moving the account out empties the group, which may then be deleted although just one
    // account exists. The root and that account make the final count of 2.
    list.moveAccount(second, 0, 0);
    list.deleteAccount(group);
    QCOMPARE(list.getCount(true), 2);
}

void TestAccountList::sortByName_data()
{
    QTest::addColumn<Qt::SortOrder>("order");
    QTest::addColumn<bool>("recursive");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QStringList>("announced");

    // Bank keeps its children in the order Savings, Checking, because without the recursive flag
    // the sort touches only the children of the given node. One announcement on that node covers
    // it.
    QTest::newRow("ascending, one level")
        << Qt::AscendingOrder << false << u"Accounts(Bank(Savings,Checking),Closed(Archive),Visa)"_s
        << QStringList{u"0:4"_s};
    QTest::newRow("descending, one level")
        << Qt::DescendingOrder << false
        << u"Accounts(Visa,Closed(Archive),Bank(Savings,Checking))"_s << QStringList{u"0:4"_s};
    // Each node below is sorted and announced before its parent, in the parent's new order.
    QTest::newRow("ascending, whole tree")
        << Qt::AscendingOrder << true << u"Accounts(Bank(Checking,Savings),Closed(Archive),Visa)"_s
        << QStringList{u"2:4"_s, u"3:4"_s, u"1:4"_s, u"6:4"_s, u"5:4"_s, u"4:4"_s, u"0:4"_s};
}

void TestAccountList::sortByName()
{
    QFETCH(Qt::SortOrder, order);
    QFETCH(bool, recursive);
    QFETCH(QString, after);
    QFETCH(QStringList, announced);

    AccountList list;
    buildTree(list);
    list.moveAccount(3, 1, 0); // Bank(Savings,Checking): only a recursive sort restores it
    TreeLog log(list);
    list.sort(0, AccountField::Name, order, recursive);
    QCOMPARE(shape(list.getRoot()), after);
    QCOMPARE(log.lines, announced);
}

void TestAccountList::sortByBalance_data()
{
    QTest::addColumn<AccountField>("field");
    QTest::addColumn<Qt::SortOrder>("order");
    QTest::addColumn<QString>("after");

    // Subtree balances: Bank 30.00, Visa 10.00, Closed 0; cleared: Bank -20.00, Visa 10.00.
    QTest::newRow("balance ascending")
        << AccountField::Balance << Qt::AscendingOrder
        << u"Accounts(Closed(Archive),Visa,Bank(Checking,Savings))"_s;
    QTest::newRow("balance descending")
        << AccountField::Balance << Qt::DescendingOrder
        << u"Accounts(Bank(Checking,Savings),Visa,Closed(Archive))"_s;
    QTest::newRow("cleared ascending")
        << AccountField::RecBalance << Qt::AscendingOrder
        << u"Accounts(Bank(Checking,Savings),Closed(Archive),Visa)"_s;
}

void TestAccountList::sortByBalance()
{
    QFETCH(AccountField, field);
    QFETCH(Qt::SortOrder, order);
    QFETCH(QString, after);

    BudgetFixture budget;
    buildTree(budget.accounts);
    // Amounts are in hundredths and the last argument is the clearing status. Bank totals 5000 -
    // 2000 = 3000, but the record of 5000 is not cleared, which leaves -2000 as its cleared
    // balance. That puts Bank last by balance ascending and first by cleared balance.
    budget.simple(2, 0, 5000);
    budget.simple(3, 0, -2000, 3);
    budget.simple(4, 0, 1000, 3);
    TreeLog log(budget.accounts);
    budget.accounts.sort(0, field, order, false);
    QCOMPARE(shape(budget.accounts.getRoot()), after);
    QCOMPARE(log.lines, QStringList{u"0:4"_s});
}

// Sorting by a field that has no order defined is accepted and does nothing: nodes stay put and no
// announcement goes out. An unknown id still throws.
void TestAccountList::sortByOtherFieldsChangesNothing()
{
    AccountList list;
    buildTree(list);
    // Puts Savings before Checking, so that a fallback to sorting by name would show up in the
    // shape.
    list.moveAccount(3, 1, 0);
    const QString before = shape(list.getRoot());
    TreeLog log(list);
    for (AccountField field :
         {AccountField::Type, AccountField::Description, AccountField::XCount, AccountField::URL}) {
        list.sort(0, field, Qt::AscendingOrder, true);
        list.sort(1, field, Qt::DescendingOrder, true);
    }
    QCOMPARE(shape(list.getRoot()), before);
    QVERIFY(log.lines.isEmpty());
    QCOMPARE(thrownBy([&] { list.sort(99, AccountField::Name, Qt::AscendingOrder, false); }),
             u"Bad account id"_s);
}

void TestAccountList::countersFollowCreateAndDelete()
{
    BudgetFixture budget;
    buildTree(budget.accounts);
    TreeLog log(budget.accounts);

    XItem& first = budget.simple(2, 0, 123456, 3);
    budget.simple(3, 0, -2000, 2);
    budget.simple(3, 0, -500);
    // Only the account that was booked on is announced. The totals of Bank and the root change as
    // well, so whoever displays them has to follow the parents up from that account.
    QCOMPARE(log.lines, (QStringList{u"2:2"_s, u"3:2"_s, u"3:2"_s}));
    const Account* bank = budget.accounts.getAccountById(1);
    QCOMPARE(bank->getXCount(), 3);
    // A group adds up its subtree: 123456 - 2000 - 500 = 120956. The cleared balance leaves out
    // the last record, which has no clearing status given, and comes to 121456.
    QCOMPARE(bank->getBalance().count(), 120956);
    QCOMPARE(bank->getRecBalance().count(), 121456); // pending counts as cleared
    // getField returns whole currency units as a double, here 1234.56, while getBalance() counts
    // hundredths, here 123456.
    QCOMPARE(budget.accounts.getAccountById(2)->getField(AccountField::Balance), QVariant(1234.56));
    QCOMPARE(bank->getField(AccountField::RecBalance), QVariant(1214.56));
    QCOMPARE(bank->getField(AccountField::XCount), QVariant(3));
    QCOMPARE(budget.inconsistency(), QString());

    log.lines.clear();
    budget.store.deleteXItem(first);
    QCOMPARE(log.lines, QStringList{u"2:2"_s});
    QCOMPARE(budget.accounts.getAccountById(2)->getXCount(), 0);
    QCOMPARE(budget.accounts.getAccountById(2)->getBalance().count(), 0);
    QCOMPARE(budget.inconsistency(), QString());
}

// Each row changes one field of a record on account 2, worth -25.00. The start status decides
// whether the cleared balance has to follow: 1 is uncleared and 3 is cleared.
void TestAccountList::countersFollowChanges_data()
{
    QTest::addColumn<XDataField>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("startStatus");
    QTest::addColumn<QStringList>("announced");

    QTest::newRow("uncleared to pending")
        << XDataField::AccountStatus << QVariant(3) << 1 << QStringList{u"2:2"_s};
    QTest::newRow("cleared to uncleared")
        << XDataField::AccountStatus << QVariant(1) << 3 << QStringList{u"2:2"_s};
    QTest::newRow("amount of an uncleared record")
        << XDataField::Amount << QVariant(u"-40.00"_s) << 1 << QStringList{u"2:2"_s};
    QTest::newRow("amount of a cleared record")
        << XDataField::Amount << QVariant(u"-40.00"_s) << 3 << QStringList{u"2:2"_s};
    // The old account is announced before the new one, even when both lie in Bank and the group's
    // total does not change.
    QTest::newRow("to another account")
        << XDataField::Account << QVariant(3) << 3 << QStringList{u"2:2"_s, u"3:2"_s};
    QTest::newRow("to an account in another group")
        << XDataField::Account << QVariant(4) << 1 << QStringList{u"2:2"_s, u"4:2"_s};
    // Envelope and payee have no part in an account's figures, so the accounts stay silent.
    QTest::newRow("envelope only") << XDataField::Envelope << QVariant(1) << 1 << QStringList();
    QTest::newRow("payee only") << XDataField::Payee << QVariant(u"Baker"_s) << 3 << QStringList();
}

void TestAccountList::countersFollowChanges()
{
    QFETCH(XDataField, field);
    QFETCH(QVariant, value);
    QFETCH(int, startStatus);
    QFETCH(QStringList, announced);

    BudgetFixture budget;
    buildTree(budget.accounts);
    // Must come before the change, because the envelope row below moves the record to envelope 1.
    budget.envelopes.insertEnvelope(0, 0);
    // Gives Savings figures of its own, so a record arriving there has to be added to them and
    // cannot just replace them.
    budget.simple(3, 0, 700, 3);
    XItem& item = budget.simple(2, 0, -2500, startStatus);
    TreeLog log(budget.accounts);
    item.setField(field, value);
    QCOMPARE(log.lines, announced);
    QCOMPARE(budget.inconsistency(), QString());
}

void TestAccountList::clearingStepsAtTheSameAmount()
{
    BudgetFixture budget;
    buildTree(budget.accounts);
    // Status 2 already counts in the cleared balance, so the full -2500 is there before the record
    // is cleared.
    XItem& item = budget.simple(2, 0, -2500, 2);
    const Account* checking = budget.accounts.getAccountById(2);
    QCOMPARE(checking->getRecBalance().count(), -2500);

    // Pending to cleared changes no figure and is not announced.
    TreeLog log(budget.accounts);
    XTemplate t(item);
    t.accountStatus = 3;
    budget.store.updateXItem(t);
    // Reading the record back shows that the new status was stored. The empty log therefore means
    // that no account figure moved, not that the update was dropped.
    QCOMPARE(budget.store.getXData(item.getXid()).accountStatus, 3);
    QVERIFY(log.lines.isEmpty());
    QCOMPARE(checking->getRecBalance().count(), -2500);
    QCOMPARE(budget.inconsistency(), QString());
}

void TestAccountList::recordsOutsideTheTreeAreIgnored()
{
    BudgetFixture budget;
    buildTree(budget.accounts);
    const int food = budget.envelopes.insertEnvelope(0, 0);
    TreeLog log(budget.accounts);
    // An envelope transfer names no account on either side.
    XItem& side = budget.transfer(-1, 0, -1, food, 1500);
    budget.store.getXItem(side.getXid()).setField(XDataField::Amount, u"-20"_s);
    budget.store.deleteXItem(side);
    QVERIFY(log.lines.isEmpty());
    QCOMPARE(budget.accounts.getRoot().getXCount(), 0);
    QCOMPARE(budget.inconsistency(), QString());
}

void TestAccountList::recordOnGroupIsRefused()
{
    // The store refuses to book on a group before anything is counted or announced.
    BudgetFixture budget;
    buildTree(budget.accounts);
    TreeLog log(budget.accounts);
    QCOMPARE(thrownBy([&] { budget.simple(1, 0, 100); }), u"The transaction is invalid."_s);
    QCOMPARE(budget.accounts.getAccountById(1)->getXCount(), 0);
    // The refused record must not be counted on the envelope side either, or the two sides of the
    // books would drift apart.
    QCOMPARE(budget.envelopes.getRoot().getXCount(true), 0);

    // Nor may a record move onto a group: the old account keeps it, and nothing is announced.
    XItem& item = budget.simple(2, 0, 100);
    log.lines.clear();
    QCOMPARE(thrownBy([&] { item.setField(XDataField::Account, 5); }),
             u"The transaction is invalid."_s);
    QCOMPARE(log.lines, QStringList());
    // The setter throws before anything is moved, so the record still names account 2 and the
    // counters of both accounts are unchanged.
    QCOMPARE(item.getXData().account, 2);
    QCOMPARE(budget.accounts.getAccountById(2)->getXCount(), 1);
    QCOMPARE(budget.accounts.getAccountById(5)->getXCount(), 0);
    QCOMPARE(budget.inconsistency(), QString());
}

void TestAccountList::deletingAnAccountKeepsTheBooksBalanced()
{
    BudgetFixture budget;
    buildTree(budget.accounts);
    const int food = budget.envelopes.insertEnvelope(0, 0);
    budget.simple(4, food, -4500, 3);
    budget.simple(2, food, 10000, 3);
    // The transfer has one side on each account, so deleting Visa must also deal with a record
    // whose other side stays in use on Checking.
    budget.transfer(4, -1, 2, -1, 3000); // Visa pays 30.00 to Checking
    QCOMPARE(budget.inconsistency(), QString());

    TreeLog log(budget.accounts);
    budget.accounts.deleteAccount(4);
    // The store hears of the deletion first, so the counters are settled before later
    // receivers of accountDeleted run, and the node leaves the tree last.
    QCOMPARE(log.lines.mid(log.lines.size() - 2), (QStringList{u"deleted:4"_s, u"0:3"_s}));
    // Checking is announced as well, since the transfer that tied it to Visa is altered. Where
    // this line falls before the last two is left open.
    QVERIFY(log.lines.contains(u"2:2"_s));
    QVERIFY(!budget.accounts.accountExists(4));
    QCOMPARE(budget.inconsistency(), QString());
    // The money that reached Checking stays there.
    QCOMPARE(budget.accounts.getAccountById(2)->getBalance().count(), 13000);
    QCOMPARE(budget.accounts.getAccountById(2)->getXCount(), 2);
}

void TestAccountList::saveAndLoadRoundTrip()
{
    BudgetFixture budget;
    AccountList& list = budget.accounts;
    buildTree(list);
    list.getAccountById(2)->update(
        {u"Checking"_s, AccountType::Checking, u"main account"_s, u"https://bank.example"_s});
    // A collapsed group has flags 0, which differs from what a new group gets, so losing the flags
    // on the way would be noticed.
    list.getAccountById(5)->collapse();
    budget.simple(2, 0, 12345, 3);
    budget.simple(2, 0, -345);
    budget.simple(4, 0, -1000, 2);
    list.deleteAccount(6); // the next id must survive, not be recomputed
    const QByteArray bytes = saved(list);

    // This list has no records behind it, so the counts and balances compared below can come only
    // from the saved bytes.
    AccountList copy;
    TreeLog log(copy);
    loadInto(copy, bytes);
    // The first three lines are those of clear(): loading empties the list before reading, then
    // reports a second reload once the new tree stands.
    QCOMPARE(log.lines, (QStringList{u"0:1"_s, u"0:0"_s, u"reloaded"_s, u"reloaded"_s}));
    QCOMPARE(shape(copy.getRoot()), shape(list.getRoot()));
    for (int i = 0; i < list.getCount(true); ++i) {
        const Account* a = list.getAccountByIndex(i);
        const Account* b = copy.getAccountByIndex(i);
        QCOMPARE(b->getId(), a->getId());
        QCOMPARE(b->getFlags(), a->getFlags());
        QCOMPARE(b->getType(), a->getType());
        QCOMPARE(b->getDescription(), a->getDescription());
        QCOMPARE(b->getURL(), a->getURL());
        QCOMPARE(b->getXCount(), a->getXCount());
        QCOMPARE(b->getBalance(), a->getBalance());
        QCOMPARE(b->getRecBalance(), a->getRecBalance());
    }
    // Saving the copy again must give identical bytes, which also covers whatever the loop does
    // not compare field by field.
    QCOMPARE(saved(copy), bytes);
    // The highest id left in the tree is 5, so a recomputed next id would be 6. The 7 proves that
    // the stored value is used.
    QCOMPARE(copy.insertAccount(0, AccountType::Cash, 0), 7);
}

// Spells out the saved form value by value. A change in the order or width of a field breaks
// existing data even if saving and loading still agree with each other, and the round trip alone
// would not notice.
void TestAccountList::recordLayout()
{
    AccountList list;
    const int id = list.insertAccount(0, AccountType::Savings, 0);
    Account* account = list.getAccountById(id);
    account->update({u"Rainy Day"_s, AccountType::Savings, u"d"_s, u"u"_s});
    list.getAccountById(0)->update({u"All"_s, AccountType::Group, u"r"_s, u"w"_s});

    QByteArray expected;
    QDataStream out(&expected, QIODevice::WriteOnly);
    // The stream version is fixed so that the expected bytes do not depend on the Qt release in
    // use.
    out.setVersion(12);
    // Part version, then each record: version, id, flags, name, type, description, count,
    // balance, cleared balance, child count, web address, children; then the next id.
    out << qint32(2);
    // The root is written like any other node: flags 2 for expanded, type 6 for a group. Its child
    // count of 1 comes before the address, and the child's whole record follows after it.
    out << qint32(2) << qint32(0) << qint32(2) << u"All"_s << qint32(6) << u"r"_s << qint32(0)
        << qint64(0) << qint64(0) << qint32(1) << u"w"_s;
    out << qint32(2) << qint32(1) << qint32(0) << u"Rainy Day"_s << qint32(1) << u"d"_s << qint32(0)
        << qint64(0) << qint64(0) << qint32(0) << u"u"_s;
    // Ids 0 and 1 are taken, so 2 is stored as the next one.
    out << qint32(2);
    QCOMPARE(saved(list), expected);
}

// Records of version 1 end with the child count and have no address after it. The reader has to go
// by the version in front of the record; reading an address anyway would swallow the start of the
// next one.
void TestAccountList::loadsRecordsWithoutWebAddress()
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(12);
    out << qint32(1);
    // The blanks around this name, and those behind "Cash", are trimmed on loading, as the shape
    // below shows.
    out << qint32(1) << qint32(0) << qint32(2) << u" Accounts "_s << qint32(6) << QString()
        << qint32(0) << qint64(0) << qint64(0) << qint32(2);
    out << qint32(1) << qint32(3) << qint32(0) << u"Cash  "_s << qint32(3) << u"wallet"_s
        << qint32(2) << qint64(1500) << qint64(1000) << qint32(0);
    out << qint32(1) << qint32(7) << qint32(2) << u"Cards"_s << qint32(6) << QString() << qint32(0)
        << qint64(0) << qint64(0) << qint32(0);
    // The ids 3 and 7 leave gaps and the next id is 9, not 8. Nothing may be renumbered on
    // loading, and the insert at the end gets exactly 9.
    out << qint32(9);

    AccountList list;
    loadInto(list, bytes);
    QCOMPARE(shape(list.getRoot()), u"Accounts(Cash,Cards)"_s);
    const Account* cash = list.getAccountById(3);
    QCOMPARE(cash->getType(), AccountType::Cash);
    QCOMPARE(cash->getDescription(), u"wallet"_s);
    QVERIFY(cash->getURL().isEmpty());
    QCOMPARE(cash->getXCount(), 2);
    QCOMPARE(cash->getBalance().count(), 1500);
    QCOMPARE(cash->getRecBalance().count(), 1000);
    QVERIFY(list.getAccountById(7)->isGroup());
    QCOMPARE(list.insertAccount(7, AccountType::Cash, 0), 9);
}

void TestAccountList::loadRefusesNewerPart()
{
    AccountList list;
    buildTree(list);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // One above the version that saving writes, with no data behind it. The number has to be
    // checked before the list is cleared, so that a refused load leaves the present tree alone.
    out << qint32(3);
    TreeLog log(list);
    QCOMPARE(thrownBy([&] { loadInto(list, bytes); }), u"Account version too big"_s);
    QCOMPARE(shape(list.getRoot()), TreeShape);
    QVERIFY(log.lines.isEmpty());
}

// Starts the tests with a QCoreApplication, so no display is needed. The include after it is
// required because a class with Q_OBJECT is defined in this source file, and its moc code has to
// be compiled along with it.
QTEST_GUILESS_MAIN(TestAccountList)
#include "tst_accountlist.moc"
