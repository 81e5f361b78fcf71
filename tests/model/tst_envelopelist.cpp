/*
 * Tests the envelope tree: its ids and lookups, naming rules, moving, deleting and sorting, the
 * counters it keeps from transactions, its low-balance warning and its stored form. Most tests
 * build the same seven-envelope tree, attach a TreeLog once the setup is done, act, and then
 * compare the tree's shape as text and the logged announcements in order. Tests that involve money
 * use BudgetFixture, which joins the envelopes to accounts and a transaction store, and usually
 * end by asking it whether the counters still agree with the records.
 */
#include "budgetfixture.h"

#include <QDataStream>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// An envelope is inserted nameless and named in a second step, so a log attached earlier would see
// both. The name must be new to the tree, or it is refused and the envelope stays nameless.
int add(EnvelopeList& list, int parent, int row, const QString& name)
{
    const int id = list.insertEnvelope(parent, row);
    list.getEnvelopeById(id)->setField(EnvelopeField::Name, name);
    return id;
}

// Envelopes(Food(Groceries,Dining),Rent,Savings(Holiday)) with ids in pre-order 0 to 6.
void buildTree(EnvelopeList& list)
{
    // The order of the calls is part of the fixture: ids are handed out 1, 2, 3 and so on, and
    // later calls name their parents by them, 1 for Food and 5 for Savings. Many tests below rely
    // on these ids.
    add(list, 0, 0, u"Food"_s);
    add(list, 1, 0, u"Groceries"_s);
    add(list, 1, 1, u"Dining"_s);
    add(list, 0, 1, u"Rent"_s);
    add(list, 0, 2, u"Savings"_s);
    add(list, 5, 0, u"Holiday"_s);
}

// What shape() gives for the tree built above; the refusal tests compare with it to show that
// nothing moved. The two have to be changed together.
const QString TreeShape = u"Envelopes(Food(Groceries,Dining),Rent,Savings(Holiday))"_s;

} // namespace

// A logged line such as 3:1 is an envelope id and a kind of change. As the tests use them, 0 is a
// field or the expanded state, 1 a name or a whole update, 2 the counters, 3 the children and 4 a
// sort. Separate lines stand for a reload and for a deletion, the latter as the deleted id and its
// heir.
class TestEnvelopeList : public QObject
{
    Q_OBJECT

private slots:
    void newTreeHoldsOnlyTheRoot();
    void clearResetsTheRoot();
    void newEnvelopeDefaults();
    void lookup_data();
    void lookup();
    void position_data();
    void position();
    void nameRule_data();
    void nameRule();
    void update();
    void fields_data();
    void fields();
    void expandSignalsOnlyOnChange();
    void move_data();
    void move();
    void moveRefusals_data();
    void moveRefusals();
    void deleteHandsChildrenToHeir();
    void deleteRefusals_data();
    void deleteRefusals();
    void deleteMovesTransactionsToHeir();
    void sort_data();
    void sort();
    void countersFollowTransactions();
    void countersFollowChanges_data();
    void countersFollowChanges();
    void accountOnlyRecordsAreIgnored();
    void watchdogWarnsOncePerDrop();
    void watchdogOffStillRecords();
    void saveAndLoadRoundTrip();
    void recordLayout();
    void loadsRecordsWithoutShowFlags();
    void loadRefusesNewerPart();
};

void TestEnvelopeList::newTreeHoldsOnlyTheRoot()
{
    EnvelopeList list;
    QCOMPARE(list.getCount(), 1);
    QCOMPARE(list.getEnvelopes(false), QStringList{u"Envelopes"_s});
    const Envelope& root = list.getRoot();
    // Compares addresses: index 0 is the root object itself, not an equal one.
    QCOMPARE(list.getEnvelopeByIndex(0), &root);
    QVERIFY(!root.isInPlan());
    QVERIFY(!root.isWatchdog());
    QVERIFY(root.isShowBalance());
    QVERIFY(root.isShowRecBalance());
    QVERIFY(root.isExpanded());
    QCOMPARE(root.getParentId(), -1);
    // The root takes id 0, so the first envelope inserted gets 1.
    QCOMPARE(list.insertEnvelope(0, 0), 1);
}

void TestEnvelopeList::clearResetsTheRoot()
{
    EnvelopeList list;
    buildTree(list);
    // After the name, limit and description the four flags are plan, watchdog, show balance and
    // show cleared balance. Each value differs from the root's default, so the checks below can
    // tell what a clear resets.
    list.getEnvelopeById(0)->update(
        {u"Budget"_s, KvDecimal::fromCount(500), u"all"_s, true, true, false, false});
    list.getEnvelopeById(0)->collapse();

    TreeLog log(list);
    list.clear();
    // One change for the root and one reload, with nothing announced for the six envelopes that
    // go.
    QCOMPARE(log.lines, (QStringList{u"0:1"_s, u"reloaded"_s}));
    QCOMPARE(shape(list.getRoot()), u"Envelopes"_s);
    const EnvelopeInit root = list.getRoot().getInit();
    QCOMPARE(root.limit, KvDecimal());
    QVERIFY(root.description.isEmpty());
    QVERIFY(!root.includeInPlan);
    QVERIFY(!root.watchdog);
    QVERIFY(list.getRoot().isExpanded());
    // The show flags survive a clear.
    QVERIFY(!root.showBalance);
    QVERIFY(!root.showRecBalance);
    // Unlike a deletion, a clear starts the ids again from 1.
    QCOMPARE(list.insertEnvelope(0, 0), 1);
}

void TestEnvelopeList::newEnvelopeDefaults()
{
    EnvelopeList list;
    TreeLog log(list);
    const int id = list.insertEnvelope(0, 0);
    // An insertion is announced as a change in the parent's children, followed by a reload.
    QCOMPARE(log.lines, (QStringList{u"0:3"_s, u"reloaded"_s}));
    const Envelope* envelope = list.getEnvelopeById(id);
    QVERIFY(envelope->getName().isEmpty());
    QCOMPARE(envelope->getLimit(), KvDecimal());
    QVERIFY(envelope->isInPlan());
    QVERIFY(envelope->isWatchdog());
    QVERIFY(envelope->isShowBalance());
    QVERIFY(envelope->isShowRecBalance());
    QVERIFY(envelope->isExpanded());

    // Any envelope may take children; ids keep growing past deletions.
    QCOMPARE(list.insertEnvelope(id, 0), 2);
    list.deleteEnvelope(2, 0);
    // The deleted envelope's id 2 is not given out again. An id that came back could be mistaken
    // for the envelope that had it before.
    QCOMPARE(list.insertEnvelope(id, 0), 3);
    QCOMPARE(thrownBy([&] { list.insertEnvelope(99, 0); }), u"Error: Bad Envelope id"_s);
}

// The how column picks the lookup and gives key its meaning: an id, an index or a parent's id.
// Columns a lookup does not use hold 0 or an empty string. An empty error means the lookup
// succeeds.
void TestEnvelopeList::lookup_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("error");

    QTest::newRow("id of the root") << "id" << 0 << 0 << QString() << 0 << QString();
    QTest::newRow("id at depth 2") << "id" << 6 << 0 << QString() << 6 << QString();
    QTest::newRow("id unknown") << "id" << 99 << 0 << QString() << -1
                                << u"Error: Bad Envelope id"_s;
    QTest::newRow("id -1") << "id" << -1 << 0 << QString() << -1 << u"Error: Bad Envelope id"_s;
    QTest::newRow("name of a leaf") << "name" << 0 << 0 << u"Dining"_s << 3 << QString();
    QTest::newRow("name of a parent") << "name" << 0 << 0 << u"Savings"_s << 5 << QString();
    // Blanks around the name are ignored in a search, while the next rows show that its case is
    // not.
    QTest::newRow("name padded") << "name" << 0 << 0 << u" Rent  "_s << 4 << QString();
    QTest::newRow("name of the root") << "name" << 0 << 0 << u"Envelopes"_s << 0 << QString();
    QTest::newRow("name in other case")
        << "name" << 0 << 0 << u"rent"_s << -1 << u"Error: Bad Envelope name"_s;
    QTest::newRow("index 0 is the root") << "index" << 0 << 0 << QString() << 0 << QString();
    // An index counts the whole tree in pre-order: Envelopes 0, Food 1, Groceries 2, Dining 3,
    // Rent 4. Valid indexes here are 0 to 6, which is why 7 fails below.
    QTest::newRow("index inside a subtree") << "index" << 3 << 0 << QString() << 3 << QString();
    QTest::newRow("index after a subtree") << "index" << 4 << 0 << QString() << 4 << QString();
    QTest::newRow("index past the end")
        << "index" << 7 << 0 << QString() << -1 << u"Error: Bad Envelope index"_s;
    QTest::newRow("index negative")
        << "index" << -1 << 0 << QString() << -1 << u"Error: Bad Envelope index"_s;
    QTest::newRow("parent and row") << "parent" << 1 << 1 << QString() << 3 << QString();
    QTest::newRow("root and row") << "parent" << 0 << 2 << QString() << 5 << QString();
    // An unknown parent and a row without a child have separate messages, so a caller can tell
    // which of the two arguments was wrong.
    QTest::newRow("parent unknown")
        << "parent" << 99 << 0 << QString() << -1 << u"Error: Bad Parent Envelope id"_s;
    QTest::newRow("row past the children")
        << "parent" << 5 << 1 << QString() << -1 << u"Error: Bad Child Envelope index"_s;
    QTest::newRow("row of a leaf")
        << "parent" << 4 << 0 << QString() << -1 << u"Error: Bad Child Envelope index"_s;
}

void TestEnvelopeList::lookup()
{
    QFETCH(QString, how);
    QFETCH(int, key);
    QFETCH(int, row);
    QFETCH(QString, name);
    QFETCH(int, expected);
    QFETCH(QString, error);

    EnvelopeList list;
    buildTree(list);
    // Selects the const overloads, which have to find the same envelope as the others.
    const EnvelopeList& constList = list;
    // Stays -1 when the lookup throws before assigning, which is what the error rows expect.
    int found = -1;
    const QString message = thrownBy([&] {
        if (how == u"id") {
            found = list.getEnvelopeById(key)->getId();
            QCOMPARE(constList.getEnvelopeById(key)->getId(), found);
        } else if (how == u"name") {
            found = list.getEnvelopeByName(name)->getId();
            QCOMPARE(constList.getEnvelopeByName(name)->getId(), found);
        } else if (how == u"index") {
            found = list.getEnvelopeByIndex(key)->getId();
            QCOMPARE(constList.getEnvelopeByIndex(key)->getId(), found);
        } else {
            found = list.getEnvelopeByParent(key, row)->getId();
            QCOMPARE(constList.getEnvelopeByParent(key, row)->getId(), found);
        }
    });
    QCOMPARE(message, error);
    QCOMPARE(found, expected);
    // The existence test has to agree with the lookup that throws: true for exactly those keys
    // that find an envelope.
    if (how == u"id")
        QCOMPARE(list.envelopeExists(key), expected >= 0);
    if (how == u"name")
        QCOMPARE(list.envelopeExists(name), expected >= 0);
}

void TestEnvelopeList::position_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("row");
    // Ancestors from the nearest to the root, so Holiday gives 5 and then 0.
    QTest::addColumn<QList<int>>("parents");

    QTest::newRow("root") << 0 << 0 << QList<int>();
    QTest::newRow("top level") << 4 << 1 << QList<int>{0};
    QTest::newRow("second child") << 3 << 1 << QList<int>{1, 0};
    QTest::newRow("after a subtree") << 6 << 0 << QList<int>{5, 0};
}

void TestEnvelopeList::position()
{
    QFETCH(int, id);
    QFETCH(int, row);
    QFETCH(QList<int>, parents);

    EnvelopeList list;
    buildTree(list);
    const Envelope* node = list.getEnvelopeById(id);
    QCOMPARE(node->getIndex(), row);
    QCOMPARE(node->getParents(), parents);
    // The level is the number of ancestors, which makes the root's 0.
    QCOMPARE(node->getLevel(), int(parents.size()));
    // The root has no ancestors, so the first entry falls back to -1, the parent id it reports.
    QCOMPARE(node->getParentId(), parents.value(0, -1));
    QCOMPARE(list.getEnvelopeByIndex(id), node); // the fixture's ids follow pre-order

    QCOMPARE(list.getCount(), 7);
    // The envelope counts itself here, so the root's number equals the size of the tree.
    QCOMPARE(list.getRoot().getDescendantCount(), 7);
    // Without sorting, the names come in tree order; with true, as below, they come in
    // alphabetical order with the root among them.
    QCOMPARE(list.getEnvelopes(false),
             (QStringList{u"Envelopes"_s, u"Food"_s, u"Groceries"_s, u"Dining"_s, u"Rent"_s,
                          u"Savings"_s, u"Holiday"_s}));
    QCOMPARE(list.getEnvelopes(true),
             (QStringList{u"Dining"_s, u"Envelopes"_s, u"Food"_s, u"Groceries"_s, u"Holiday"_s,
                          u"Rent"_s, u"Savings"_s}));
    // The stale entry has to be gone afterwards: getMap replaces what the map holds and does not
    // add to it.
    QMap<int, QString> map{{42, u"stale"_s}};
    list.getMap(map);
    QCOMPARE(map.size(), 7);
    QCOMPARE(map.value(id), node->getName());
}

void TestEnvelopeList::nameRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("after");

    QTest::newRow("new name") << u"Takeaway"_s << true << u"Takeaway"_s;
    QTest::newRow("trimmed when stored") << u" Takeaway "_s << true << u"Takeaway"_s;
    // The name is trimmed before it is compared, and the envelope's own name does not count as
    // taken.
    QTest::newRow("own name padded") << u"Dining  "_s << true << u"Dining"_s;
    QTest::newRow("empty") << QString() << false << u"Dining"_s;
    QTest::newRow("blanks only") << u"  "_s << false << u"Dining"_s;
    QTest::newRow("a sibling's") << u"Groceries"_s << false << u"Dining"_s;
    QTest::newRow("its parent's") << u"Food"_s << false << u"Dining"_s;
    QTest::newRow("in another subtree") << u"Holiday"_s << false << u"Dining"_s;
    QTest::newRow("the root's") << u"Envelopes"_s << false << u"Dining"_s;
    // Names are compared by case, so holiday may stand beside Holiday.
    QTest::newRow("another's in other case") << u"holiday"_s << true << u"holiday"_s;
}

void TestEnvelopeList::nameRule()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(QString, after);

    EnvelopeList list;
    buildTree(list);
    TreeLog log(list);
    Envelope* node = list.getEnvelopeById(3);
    QCOMPARE(node->setField(EnvelopeField::Name, text), accepted);
    QCOMPARE(node->getName(), after);
    // An accepted name is announced even when trimming leaves it as it was, as in the row with its
    // own name padded. A refused one is silent.
    QCOMPARE(log.lines, accepted ? QStringList{u"3:1"_s} : QStringList());
}

void TestEnvelopeList::update()
{
    EnvelopeList list;
    buildTree(list);
    TreeLog log(list);
    Envelope* node = list.getEnvelopeById(3);

    // The name is taken, so the update is refused as a whole: the limit, description and flags
    // that come with it are not applied either, and nothing is announced.
    node->update({u"Rent"_s, KvDecimal::fromCount(9900), u"x"_s, false, false, false, false});
    QCOMPARE(node->getName(), u"Dining"_s);
    QCOMPARE(node->getLimit(), KvDecimal());
    QVERIFY(node->isInPlan());
    QVERIFY(node->isShowBalance());
    QVERIFY(log.lines.isEmpty());

    // Unlike the account tree, the name is trimmed here.
    node->update(
        {u"  Eating Out "_s, KvDecimal::fromCount(9900), u"treats"_s, false, true, false, true});
    const EnvelopeInit init = node->getInit();
    QCOMPARE(init.name, u"Eating Out"_s);
    QCOMPARE(init.limit.count(), 9900);
    QCOMPARE(init.description, u"treats"_s);
    QCOMPARE(init.includeInPlan, false);
    QCOMPARE(init.watchdog, true);
    QCOMPARE(init.showBalance, false);
    QCOMPARE(init.showRecBalance, true);
    // Seven values changed, but a single announcement is made.
    QCOMPARE(log.lines, QStringList{u"3:1"_s});
}

void TestEnvelopeList::fields_data()
{
    QTest::addColumn<EnvelopeField>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QVariant>("after");

    // Money text may carry a currency sign and grouping commas. The field is read back as a plain
    // number, so 1234.5 is expected.
    QTest::newRow("limit from money text")
        << EnvelopeField::Limit << QVariant(u"$1,234.50"_s) << true << QVariant(1234.5);
    // Text that starts with an equals sign is worked out first: 20 * 3 is stored as 60.00.
    QTest::newRow("limit from arithmetic")
        << EnvelopeField::Limit << QVariant(u"=20*3"_s) << true << QVariant(60.0);
    // Text that is no number is not refused; it sets the limit to 0.
    QTest::newRow("limit from no number")
        << EnvelopeField::Limit << QVariant(u"lots"_s) << true << QVariant(0.0);
    QTest::newRow("description") << EnvelopeField::Description << QVariant(u"weekly shop"_s) << true
                                 << QVariant(u"weekly shop"_s);
    QTest::newRow("plan off") << EnvelopeField::InPlan << QVariant(false) << true
                              << QVariant(false);
    QTest::newRow("watchdog off") << EnvelopeField::Watchdog << QVariant(false) << true
                                  << QVariant(false);
    // The count and both balances follow from the records, and the below-limit flag from balance
    // and limit. Setting one of them returns false and changes nothing.
    QTest::newRow("count is computed")
        << EnvelopeField::XCount << QVariant(3) << false << QVariant(0);
    QTest::newRow("balance is computed")
        << EnvelopeField::Balance << QVariant(3.0) << false << QVariant(0.0);
    QTest::newRow("cleared balance is computed")
        << EnvelopeField::RecBalance << QVariant(3.0) << false << QVariant(0.0);
    QTest::newRow("below limit is computed")
        << EnvelopeField::BelowLimit << QVariant(true) << false << QVariant(false);
}

void TestEnvelopeList::fields()
{
    QFETCH(EnvelopeField, field);
    QFETCH(QVariant, value);
    QFETCH(bool, accepted);
    QFETCH(QVariant, after);

    EnvelopeList list;
    buildTree(list);
    TreeLog log(list);
    Envelope* node = list.getEnvelopeById(3);
    QCOMPARE(node->setField(field, value), accepted);
    QCOMPARE(node->getField(field), after);
    // These fields are announced as kind 0, while a new name, tested above, is kind 1.
    QCOMPARE(log.lines, accepted ? QStringList{u"3:0"_s} : QStringList());
    // A number that names no field reads as an invalid QVariant and does not throw.
    QVERIFY(!node->getField(EnvelopeField(9)).isValid());
}

void TestEnvelopeList::expandSignalsOnlyOnChange()
{
    EnvelopeList list;
    buildTree(list);
    TreeLog log(list);
    Envelope* node = list.getEnvelopeById(1);
    // A new envelope is already expanded, so this call is silent, and so is the second collapse
    // below. Only the two real changes are logged.
    node->expand();
    node->collapse();
    node->collapse();
    QVERIFY(!node->isExpanded());
    node->expand();
    QVERIFY(node->isExpanded());
    QCOMPARE(log.lines, (QStringList{u"1:0"_s, u"1:0"_s}));
}

void TestEnvelopeList::move_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("target");
    // The row counts the new siblings after the envelope has left its old place. Moving Food to
    // row 2 of the root, where only Rent and Savings remain, therefore puts it last.
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QStringList>("announced");

    // The new parent is announced before the old one.
    QTest::newRow("down within its parent, row counted without it")
        << 2 << 1 << 1 << u"Envelopes(Food(Dining,Groceries),Rent,Savings(Holiday))"_s
        << QStringList{u"1:3"_s, u"1:3"_s};
    // Leaves are no special kind: Dining has no children until Rent is moved under it.
    QTest::newRow("under a leaf") << 4 << 3 << 0
                                  << u"Envelopes(Food(Groceries,Dining(Rent)),Savings(Holiday))"_s
                                  << QStringList{u"3:3"_s, u"0:3"_s};
    // When the parent stays the same it is announced twice, once as the new parent and once as the
    // old.
    QTest::newRow("a subtree to the end of the root")
        << 1 << 0 << 2 << u"Envelopes(Rent,Savings(Holiday),Food(Groceries,Dining))"_s
        << QStringList{u"0:3"_s, u"0:3"_s};
    QTest::newRow("up a level") << 6 << 0 << 0
                                << u"Envelopes(Holiday,Food(Groceries,Dining),Rent,Savings)"_s
                                << QStringList{u"0:3"_s, u"5:3"_s};
}

void TestEnvelopeList::move()
{
    QFETCH(int, id);
    QFETCH(int, target);
    QFETCH(int, row);
    QFETCH(QString, after);
    QFETCH(QStringList, announced);

    EnvelopeList list;
    buildTree(list);
    TreeLog log(list);
    list.moveEnvelope(id, target, row);
    QCOMPARE(shape(list.getRoot()), after);
    QCOMPARE(log.lines, announced);
    // The announcements and the shape do not show the id link upwards, so the parent recorded on
    // the moved envelope is checked as well.
    QCOMPARE(list.getEnvelopeById(id)->getParentId(), target);
}

void TestEnvelopeList::moveRefusals_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("error");

    QTest::newRow("unknown envelope") << 99 << 0 << u"Bad envelope id"_s;
    QTest::newRow("onto itself") << 1 << 1 << u"Attempt to move parent envelope onto child"_s;
    // Moving an envelope into its own subtree would cut that subtree off from the root.
    QTest::newRow("onto its child") << 1 << 3 << u"Attempt to move parent envelope onto child"_s;
    // The subtree check comes before the root check. Every envelope lies below the root, so the
    // root's own message appears only when the target is unknown, as in the next row.
    QTest::newRow("root onto a node") << 0 << 4 << u"Attempt to move parent envelope onto child"_s;
    QTest::newRow("root onto nothing") << 0 << 99 << u"Attempt to move root envelope"_s;
    // For another envelope the unknown target is reported last, once the moved envelope has passed
    // its own checks.
    QTest::newRow("unknown target") << 4 << 99 << u"Bad Envelope id"_s;
}

void TestEnvelopeList::moveRefusals()
{
    QFETCH(int, id);
    QFETCH(int, target);
    QFETCH(QString, error);

    EnvelopeList list;
    buildTree(list);
    TreeLog log(list);
    QCOMPARE(thrownBy([&] { list.moveEnvelope(id, target, 0); }), error);
    QCOMPARE(shape(list.getRoot()), TreeShape);
    // The silence matters as much as the shape: a view that hears of a move which then fails would
    // be out of step with the tree.
    QVERIFY(log.lines.isEmpty());
}

void TestEnvelopeList::deleteHandsChildrenToHeir()
{
    EnvelopeList list;
    const int living = add(list, 0, 0, u"Living"_s);
    add(list, living, 0, u"Food"_s);
    add(list, living, 1, u"Rent"_s);
    add(list, living, 2, u"Fuel"_s);
    // Ids so far are Living 1, Food 2, Rent 3 and Fuel 4, so Spare is 5 and Misc, added next, is
    // 6.
    const int spare = add(list, 0, 1, u"Spare"_s);
    add(list, spare, 0, u"Misc"_s);

    TreeLog log(list);
    bool presentWhenAnnounced = false;
    int heirChildrenWhenAnnounced = 0;
    // Declared after the variables the lambda refers to, so it is destroyed before them and takes
    // the connection with it.
    QObject context;
    // Records the state at the moment of the signal. Listeners may still look up the envelope
    // being deleted, and by then its children already belong to the heir.
    connect(&list, &EnvelopeList::envelopeDeleted, &context, [&](int id, int heir) {
        presentWhenAnnounced = list.envelopeExists(id);
        heirChildrenWhenAnnounced = list.getEnvelopeById(heir)->getChildCount();
    });

    list.deleteEnvelope(living, spare);
    // The children are moved one by one, first to last, and each goes to row 0 of the heir. Their
    // order is therefore reversed, and they stand before Misc, which was already there.
    QCOMPARE(shape(list.getRoot()), u"Envelopes(Spare(Fuel,Rent,Food,Misc))"_s);
    QVERIFY(presentWhenAnnounced);
    QCOMPARE(heirChildrenWhenAnnounced, 4);
    // Three moves, each announcing the new parent 5 and then the old parent 1, then the deletion,
    // and last the root, which loses a child.
    QCOMPARE(log.lines, (QStringList{u"5:3"_s, u"1:3"_s, u"5:3"_s, u"1:3"_s, u"5:3"_s, u"1:3"_s,
                                     u"deleted:1>5"_s, u"0:3"_s}));
}

void TestEnvelopeList::deleteRefusals_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("heir");
    QTest::addColumn<QString>("error");

    QTest::newRow("unknown envelope") << 99 << 0 << u"Bad envelope id"_s;
    // The heir may be neither the envelope itself nor anything below it, since it would go away
    // with the envelope or be one of the children handed over.
    QTest::newRow("heir is the envelope") << 1 << 1 << u"Attempt to use child in delete"_s;
    QTest::newRow("heir is its child") << 1 << 3 << u"Attempt to use child in delete"_s;
    // As with moves, the subtree check runs first: any known heir lies below the root, so the
    // root's own message needs an unknown one.
    QTest::newRow("root with any heir") << 0 << 4 << u"Attempt to use child in delete"_s;
    QTest::newRow("root with no heir") << 0 << 99 << u"Attempt to delete root envelope"_s;
    // Refused before anything moves: a leaf's records would otherwise go to no envelope.
    QTest::newRow("unknown heir of a leaf") << 4 << 99 << u"Bad Envelope id"_s;
    QTest::newRow("heir -1 of a leaf") << 4 << -1 << u"Bad Envelope id"_s;
    QTest::newRow("unknown heir of a parent") << 1 << 99 << u"Bad Envelope id"_s;
}

void TestEnvelopeList::deleteRefusals()
{
    QFETCH(int, id);
    QFETCH(int, heir);
    QFETCH(QString, error);

    BudgetFixture budget;
    EnvelopeList& list = budget.envelopes;
    buildTree(list);
    const int account = budget.accounts.insertAccount(0, AccountType::Checking, 0);
    // Xids 0 and 1, one record on the leaf and one on the parent, so the checks below can see
    // whether a refused deletion has already moved records.
    budget.simple(account, 4, -1200);
    budget.simple(account, 1, -300);
    TreeLog log(list);
    QCOMPARE(thrownBy([&] { list.deleteEnvelope(id, heir); }), error);
    QCOMPARE(shape(list.getRoot()), TreeShape);
    QVERIFY(log.lines.isEmpty());
    QCOMPARE(list.getEnvelopeById(4)->getXCount(false), 1);
    QCOMPARE(budget.store.getXData(0).envelope, 4);
    QCOMPARE(budget.store.getXData(1).envelope, 1);
    QCOMPARE(budget.inconsistency(), QString());
}

void TestEnvelopeList::deleteMovesTransactionsToHeir()
{
    BudgetFixture budget;
    EnvelopeList& list = budget.envelopes;
    buildTree(list);
    const int account = budget.accounts.insertAccount(0, AccountType::Checking, 0);
    // The last two arguments are the record's status on the account side and on the envelope side;
    // this one is cleared on the envelope side only.
    budget.simple(account, 1, -1200, 1, 3);
    budget.simple(account, 2, -800);
    budget.simple(account, 4, 5000);
    budget.transfer(-1, 1, -1, 4, 300); // Food gives 3.00 to Rent
    QCOMPARE(budget.inconsistency(), QString());

    TreeLog log(list);
    list.deleteEnvelope(1, 4);
    // Each child goes to row 0 of the heir, so Groceries goes in first and Dining then lands
    // before it.
    QCOMPARE(shape(list.getRoot()), u"Envelopes(Rent(Dining,Groceries),Savings(Holiday))"_s);
    QCOMPARE(log.lines.last(), u"0:3"_s);
    QVERIFY(log.lines.indexOf(u"deleted:1>4"_s) >= 0);
    QCOMPARE(budget.inconsistency(), QString());
    const Envelope* rent = list.getEnvelopeById(4);
    // Own records: its simple, the moved simple and both transfer sides; the subtree adds the
    // records Groceries brought along.
    QCOMPARE(rent->getXCount(false), 4);
    QCOMPARE(rent->getXCount(true), 5);
    // The transfer adds nothing, because both of its sides, -300 and +300, now belong to Rent.
    // That leaves 5000 - 1200 of its own and -800 from Groceries, which is 3000.
    QCOMPARE(rent->getBalance().count(), 5000 - 1200 - 800);
    // Only the deleted envelope's own records change envelope; its children are moved along with
    // theirs untouched.
    QCOMPARE(list.getEnvelopeById(2)->getXCount(false), 1); // a child keeps its records
    // The store's flag must be down again when the deletion is over.
    QVERIFY(!budget.store.deletingEnvelope);
}

void TestEnvelopeList::sort_data()
{
    QTest::addColumn<EnvelopeField>("field");
    QTest::addColumn<Qt::SortOrder>("order");
    QTest::addColumn<bool>("recursive");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QStringList>("announced");

    // Subtree balances: Food -20.01 (Groceries -20.00, Dining -0.01), Rent 0, Savings +40.00;
    // cleared balances: Food 0, Rent +7.00, Savings -1.00.
    QTest::newRow("name descending, one level")
        << EnvelopeField::Name << Qt::DescendingOrder << false
        << u"Envelopes(Savings(Holiday),Rent,Food(Groceries,Dining))"_s << QStringList{u"0:4"_s};
    // Children are announced before their parent and in their new order, so Dining (3) precedes
    // Groceries (2) and the root comes last. Leaves are announced too.
    QTest::newRow("name ascending, whole tree")
        << EnvelopeField::Name << Qt::AscendingOrder << true
        << u"Envelopes(Food(Dining,Groceries),Rent,Savings(Holiday))"_s
        << QStringList{u"3:4"_s, u"2:4"_s, u"1:4"_s, u"4:4"_s, u"6:4"_s, u"5:4"_s, u"0:4"_s};
    // The order does not change here, yet every envelope is announced: a sort does not check
    // whether it moved anything.
    QTest::newRow("balance ascending, whole tree")
        << EnvelopeField::Balance << Qt::AscendingOrder << true
        << u"Envelopes(Food(Groceries,Dining),Rent,Savings(Holiday))"_s
        << QStringList{u"2:4"_s, u"3:4"_s, u"1:4"_s, u"4:4"_s, u"6:4"_s, u"5:4"_s, u"0:4"_s};
    QTest::newRow("balance descending, one level")
        << EnvelopeField::Balance << Qt::DescendingOrder << false
        << u"Envelopes(Savings(Holiday),Rent,Food(Groceries,Dining))"_s << QStringList{u"0:4"_s};
    // By cleared balance Savings (-1.00) comes first, then Food (0) and Rent (+7.00), an order
    // that sorting by balance would not give.
    QTest::newRow("cleared ascending")
        << EnvelopeField::RecBalance << Qt::AscendingOrder << false
        << u"Envelopes(Savings(Holiday),Food(Groceries,Dining),Rent)"_s << QStringList{u"0:4"_s};
    // Only names and the two balances can be sorted by. For other fields the tree keeps its order
    // and nothing is announced.
    QTest::newRow("limit sorts nothing")
        << EnvelopeField::Limit << Qt::AscendingOrder << true << TreeShape << QStringList();
    QTest::newRow("count sorts nothing")
        << EnvelopeField::XCount << Qt::DescendingOrder << true << TreeShape << QStringList();
}

void TestEnvelopeList::sort()
{
    QFETCH(EnvelopeField, field);
    QFETCH(Qt::SortOrder, order);
    QFETCH(bool, recursive);
    QFETCH(QString, after);
    QFETCH(QStringList, announced);

    BudgetFixture budget;
    EnvelopeList& list = budget.envelopes;
    buildTree(list);
    const int account = budget.accounts.insertAccount(0, AccountType::Checking, 0);
    // Amounts are in cents. Savings comes to 4100 of its own less 100 from Holiday, which is 4000,
    // and only Holiday's -100 is cleared.
    budget.simple(account, 2, -2000);
    budget.simple(account, 3, -1);
    budget.simple(account, 5, 4100);
    budget.simple(account, 6, -100, 1, 3);
    // Cleared on the envelope side only: Rent's cleared balance differs from its balance.
    budget.simple(account, 4, 700, 1, 3);
    // Brings Rent's balance back to 0 while the 700 above stays in its cleared balance.
    budget.simple(account, 4, -700);
    TreeLog log(list);
    list.sort(0, field, order, recursive);
    QCOMPARE(shape(list.getRoot()), after);
    QCOMPARE(log.lines, announced);
}

void TestEnvelopeList::countersFollowTransactions()
{
    BudgetFixture budget;
    EnvelopeList& list = budget.envelopes;
    buildTree(list);
    const int account = budget.accounts.insertAccount(0, AccountType::Checking, 0);
    TreeLog log(list);

    budget.simple(account, 1, -1050, 1, 3); // a parent envelope holds records of its own
    // Status 2 counts as cleared as well: the cleared balance below includes this amount, and
    // leaves out the 100 that has the default status.
    XItem& second = budget.simple(account, 2, -250, 1, 2);
    budget.simple(account, 3, 100);
    // Only the envelope a record belongs to is announced. Food's totals change with its
    // children's, but no line is logged for it, so a listener has to refresh the ancestors by
    // itself.
    QCOMPARE(log.lines, (QStringList{u"1:2"_s, u"2:2"_s, u"3:2"_s}));
    const Envelope* food = list.getEnvelopeById(1);
    QCOMPARE(food->getXCount(false), 1);
    QCOMPARE(food->getXCount(true), 3);
    QCOMPARE(food->getField(EnvelopeField::XCount), QVariant(3));
    // Balances take in the subtree: -1050 - 250 + 100 = -1200. The cleared one is -1050 - 250 =
    // -1300.
    QCOMPARE(food->getBalance().count(), -1200);
    QCOMPARE(food->getRecBalance().count(), -1300);
    // As a field the balance is in whole units and not cents, so -1200 reads as -12.0.
    QCOMPARE(food->getField(EnvelopeField::Balance), QVariant(-12.0));
    QCOMPARE(budget.inconsistency(), QString());

    log.lines.clear();
    budget.store.deleteXItem(second);
    QCOMPARE(log.lines, QStringList{u"2:2"_s});
    // Food's total falls from 3 to 2 even though only envelope 2 was announced.
    QCOMPARE(food->getXCount(true), 2);
    QCOMPARE(budget.inconsistency(), QString());
}

void TestEnvelopeList::countersFollowChanges_data()
{
    QTest::addColumn<XDataField>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("startStatus");
    QTest::addColumn<QStringList>("announced");

    QTest::newRow("uncleared to pending")
        << XDataField::EnvelopeStatus << QVariant(3) << 1 << QStringList{u"2:2"_s};
    QTest::newRow("cleared to uncleared")
        << XDataField::EnvelopeStatus << QVariant(1) << 3 << QStringList{u"2:2"_s};
    // Asking for 3 on a record that stands at 2 changes nothing and is not announced, while the
    // same value on one that stands at 1 is.
    QTest::newRow("pending stays pending")
        << XDataField::EnvelopeStatus << QVariant(3) << 2 << QStringList();
    QTest::newRow("amount of a cleared record")
        << XDataField::Amount << QVariant(u"12.5"_s) << 3 << QStringList{u"2:2"_s};
    // A record that changes envelope is announced for the old one first, then for the new one.
    QTest::newRow("to a sibling") << XDataField::Envelope << QVariant(3) << 3
                                  << QStringList{u"2:2"_s, u"3:2"_s};
    QTest::newRow("to its parent")
        << XDataField::Envelope << QVariant(1) << 1 << QStringList{u"2:2"_s, u"1:2"_s};
    // Changing the account leaves the envelope's figures alone, so this tree stays silent.
    QTest::newRow("account only") << XDataField::Account << QVariant(2) << 1 << QStringList();
}

void TestEnvelopeList::countersFollowChanges()
{
    QFETCH(XDataField, field);
    QFETCH(QVariant, value);
    QFETCH(int, startStatus);
    QFETCH(QStringList, announced);

    BudgetFixture budget;
    buildTree(budget.envelopes);
    const int account = budget.accounts.insertAccount(0, AccountType::Checking, 0);
    // Gets account id 2, the one the account-only row moves the record to.
    budget.accounts.insertAccount(0, AccountType::Cash, 1);
    // Gives envelope 3 counters of its own, so that the move to a sibling is checked against
    // figures that are not zero.
    budget.simple(account, 3, 999, 1, 3);
    XItem& item = budget.simple(account, 2, -4000, 1, startStatus);
    TreeLog log(budget.envelopes);
    item.setField(field, value);
    QCOMPARE(log.lines, announced);
    QCOMPARE(budget.inconsistency(), QString());
}

void TestEnvelopeList::accountOnlyRecordsAreIgnored()
{
    BudgetFixture budget;
    buildTree(budget.envelopes);
    const int a = budget.accounts.insertAccount(0, AccountType::Checking, 0);
    const int b = budget.accounts.insertAccount(0, AccountType::Savings, 1);
    TreeLog log(budget.envelopes);
    // Both sides have -1 for an envelope, so creating, changing and deleting the transfer must
    // pass this tree by without a signal or a count.
    XItem& side = budget.transfer(a, -1, b, -1, 2500);
    side.setField(XDataField::Amount, u"-30"_s);
    budget.store.deleteXItem(side);
    QVERIFY(log.lines.isEmpty());
    QCOMPARE(budget.envelopes.getRoot().getXCount(true), 0);
    QCOMPARE(budget.inconsistency(), QString());
}

void TestEnvelopeList::watchdogWarnsOncePerDrop()
{
    BudgetFixture budget;
    const int account = budget.accounts.insertAccount(0, AccountType::Checking, 0);
    const int parent = add(budget.envelopes, 0, 0, u"Car"_s);
    const int child = add(budget.envelopes, parent, 0, u"Tyres"_s);
    Envelope* car = budget.envelopes.getEnvelopeById(parent);
    car->setField(EnvelopeField::Limit, u"100"_s);
    budget.simple(account, parent, 10000);
    XItem& moving = budget.simple(account, child, 2000); // the child's money counts too
    // Takes the present balances as already seen, so the warnings below are measured from 100.00 +
    // 20.00 = 120.00.
    budget.envelopes.init();
    QCOMPARE(car->shouldAlert(true), false);

    // With 100.00 in the car envelope the steps bring it to 90, 90, 80, 95 and 90, all below the
    // limit. A warning comes only when the balance is lower than the last one recorded. The 95 is
    // silent but recorded, which is why the final 90 warns again.
    const QList<std::pair<qint64, bool>> steps{
        {-1000, true}, {-1000, false}, {-2000, true}, {-500, false}, {-1000, true}};
    for (const auto& [childCents, alert] : steps) {
        moving.setField(XDataField::Amount, KvDecimal::fromCount(childCents).toString(0));
        QCOMPARE(car->getField(EnvelopeField::BelowLimit), QVariant(true));
        QCOMPARE(car->shouldAlert(true), alert);
    }
    // Without recording, the same drop keeps answering.
    moving.setField(XDataField::Amount, u"-15"_s);
    // At 85.00 the balance is below the recorded 90.00. Asking with false records nothing, so the
    // answer repeats; the first call with true records it and the second is then silent.
    QVERIFY(car->shouldAlert(false));
    QVERIFY(car->shouldAlert(false));
    QVERIFY(car->shouldAlert(true));
    QVERIFY(!car->shouldAlert(true));

    Envelope* tyres = budget.envelopes.getEnvelopeById(child);
    QCOMPARE(tyres->getField(EnvelopeField::BelowLimit), QVariant(true)); // -15.00 below 0
    moving.setField(XDataField::Amount, u"-0.01"_s);
    // This limit is 0, and one cent under it is already below.
    QCOMPARE(tyres->getField(EnvelopeField::BelowLimit), QVariant(true));
    moving.setField(XDataField::Amount, u"0"_s);
    // A balance equal to the limit is not below it.
    QCOMPARE(tyres->getField(EnvelopeField::BelowLimit), QVariant(false));
}

void TestEnvelopeList::watchdogOffStillRecords()
{
    BudgetFixture budget;
    const int account = budget.accounts.insertAccount(0, AccountType::Checking, 0);
    const int id = add(budget.envelopes, 0, 0, u"Fun"_s);
    Envelope* fun = budget.envelopes.getEnvelopeById(id);
    XItem& item = budget.simple(account, id, 5000);
    budget.envelopes.init();
    fun->setField(EnvelopeField::Limit, u"40"_s);
    fun->setField(EnvelopeField::Watchdog, false);
    item.setField(XDataField::Amount, u"30"_s);
    // The answer is false because the watchdog is off, but passing true still records the 30.00.
    QVERIFY(!fun->shouldAlert(true));
    fun->setField(EnvelopeField::Watchdog, true);
    QVERIFY(!fun->shouldAlert(true)); // 30.00 was already seen while the watchdog slept
    item.setField(XDataField::Amount, u"29.99"_s);
    // One cent less than the recorded 30.00 is a new drop, so the warning comes now that the
    // watchdog is on again.
    QVERIFY(fun->shouldAlert(true));
}

void TestEnvelopeList::saveAndLoadRoundTrip()
{
    BudgetFixture budget;
    EnvelopeList& list = budget.envelopes;
    buildTree(list);
    const int account = budget.accounts.insertAccount(0, AccountType::Checking, 0);
    list.getEnvelopeById(3)->update(
        {u"Dining"_s, KvDecimal::fromCount(2550), u"eating out"_s, false, true, false, true});
    list.getEnvelopeById(5)->collapse();
    // One record at status 3 and one at status 2, both counted as cleared, beside an uncleared one
    // in Savings, so each stored counter has something to carry.
    budget.simple(account, 3, -1234, 1, 3);
    budget.simple(account, 3, -1000, 1, 2);
    budget.simple(account, 5, 8000);
    // Removes the highest id but one handed out before the save, leaving 5 as the highest in the
    // tree while the next id is still 7.
    list.deleteEnvelope(6, 5); // the next id must survive, not be recomputed
    const QByteArray bytes = saved(list);

    EnvelopeList copy;
    TreeLog log(copy);
    loadInto(copy, bytes);
    // A load clears the tree first, which accounts for the first two lines; the second reload
    // announces the new content.
    QCOMPARE(log.lines, (QStringList{u"0:1"_s, u"reloaded"_s, u"reloaded"_s}));
    QCOMPARE(shape(copy.getRoot()), shape(list.getRoot()));
    for (int i = 0; i < list.getCount(); ++i) {
        const Envelope* a = list.getEnvelopeByIndex(i);
        const Envelope* b = copy.getEnvelopeByIndex(i);
        QCOMPARE(b->getId(), a->getId());
        QCOMPARE(b->getLimit(), a->getLimit());
        QCOMPARE(b->getDescription(), a->getDescription());
        QCOMPARE(b->isInPlan(), a->isInPlan());
        QCOMPARE(b->isWatchdog(), a->isWatchdog());
        QCOMPARE(b->isShowBalance(), a->isShowBalance());
        QCOMPARE(b->isShowRecBalance(), a->isShowRecBalance());
        QCOMPARE(b->isExpanded(), a->isExpanded());
        QCOMPARE(b->getXCount(false), a->getXCount(false));
        QCOMPARE(b->getBalance(), a->getBalance());
        QCOMPARE(b->getRecBalance(), a->getRecBalance());
    }
    // Saving the copy gives the same bytes, which also covers whatever the comparisons above leave
    // out.
    QCOMPARE(saved(copy), bytes);
    // A next id worked out from the tree would be 6 here, the number of an envelope that has been
    // deleted.
    QCOMPARE(copy.insertEnvelope(0, 0), 7);
    // Loading takes the stored balances as already seen by the watchdog.
    Envelope* dining = copy.getEnvelopeById(3);
    // The balance is -12.34 - 10.00 = -22.34 against a limit of 25.50. It is below the limit, yet
    // opening a file must not raise a warning for a state the user has left it in.
    QVERIFY(dining->getBalance() < dining->getLimit());
    QVERIFY(!dining->shouldAlert(true));
}

void TestEnvelopeList::recordLayout()
{
    EnvelopeList list;
    // The next id becomes 2 through this insertion, and that is the number expected at the very
    // end of the bytes.
    const int id = list.insertEnvelope(0, 0);
    list.getEnvelopeById(id)->update(
        {u"Gifts"_s, KvDecimal::fromCount(1999), u"d"_s, true, false, false, true});
    list.getEnvelopeById(id)->collapse();
    list.getEnvelopeById(0)->setField(EnvelopeField::Description, u"r"_s);

    QByteArray expected;
    QDataStream out(&expected, QIODevice::WriteOnly);
    out.setVersion(12);
    // Part version, then each record: version, id, name, limit, description, plan, watchdog,
    // count, balance, cleared balance, expanded, child count, children, the two show flags;
    // then the next id.
    out << qint32(2);
    // The root's record stops at its child count. Its child is written inside it, and its own show
    // flags follow only afterwards, as the two values before the next id.
    out << qint32(2) << qint32(0) << u"Envelopes"_s << qint64(0) << u"r"_s << false << false
        << qint32(0) << qint64(0) << qint64(0) << true << qint32(1);
    // No children, so the two flags follow the zero child count directly: balance hidden, cleared
    // balance shown, as set above.
    out << qint32(2) << qint32(1) << u"Gifts"_s << qint64(1999) << u"d"_s << true << false
        << qint32(0) << qint64(0) << qint64(0) << false << qint32(0) << false << true;
    out << true << true;
    out << qint32(2);
    QCOMPARE(saved(list), expected);
}

void TestEnvelopeList::loadsRecordsWithoutShowFlags()
{
    EnvelopeList list;
    // Sets the root's two show flags apart from each other, so the last checks can tell that a
    // load without flags leaves them alone.
    list.getEnvelopeById(0)->update({u"Envelopes"_s, {}, {}, false, false, false, true});

    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(12);
    out << qint32(1);
    // Version 1 records end at the child count. Both names have stray blanks, which the expected
    // shape shows to be trimmed on loading.
    out << qint32(1) << qint32(0) << u"Envelopes "_s << qint64(0) << QString() << false << false
        << qint32(0) << qint64(0) << qint64(0) << true << qint32(1);
    out << qint32(1) << qint32(4) << u" Bills"_s << qint64(5000) << u"monthly"_s << true << true
        << qint32(2) << qint64(-3000) << qint64(-1000) << false << qint32(0);
    // The next id is 8 although the highest id present is 4; the stored number has to win.
    out << qint32(8);

    loadInto(list, bytes);
    QCOMPARE(shape(list.getRoot()), u"Envelopes(Bills)"_s);
    const Envelope* bills = list.getEnvelopeById(4);
    QVERIFY(bills->isShowBalance());
    QVERIFY(bills->isShowRecBalance());
    QVERIFY(!bills->isExpanded());
    QCOMPARE(bills->getXCount(false), 2);
    // The counters are taken from the file as they stand: this list has no transactions to work
    // them out from.
    QCOMPARE(bills->getBalance().count(), -3000);
    QCOMPARE(bills->getRecBalance().count(), -1000);
    QCOMPARE(bills->getLimit().count(), 5000);
    // The root keeps the show flags it had before the load.
    QVERIFY(!list.getRoot().isShowBalance());
    QVERIFY(list.getRoot().isShowRecBalance());
    QCOMPARE(list.insertEnvelope(0, 0), 8);
}

void TestEnvelopeList::loadRefusesNewerPart()
{
    EnvelopeList list;
    buildTree(list);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The version is all there is, so it has to be refused before anything else is read. No stream
    // version is set, since an integer has the same form in all of them.
    out << qint32(3);
    TreeLog log(list);
    QCOMPARE(thrownBy([&] { loadInto(list, bytes); }), u"Envelope version too big"_s);
    // The check comes before the tree is cleared, so a refused part leaves the old envelopes in
    // place and announces nothing.
    QCOMPARE(shape(list.getRoot()), TreeShape);
    QVERIFY(log.lines.isEmpty());
}

QTEST_GUILESS_MAIN(TestEnvelopeList)
#include "tst_envelopelist.moc"
