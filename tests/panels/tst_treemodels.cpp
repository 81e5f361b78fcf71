/*
 * Drives the account and envelope tree models through the calls and signals a Qt view would use,
 * and checks the results against the data store behind them. For each test, and for each row of a
 * data table, init builds a new fixture, scripted answers for message boxes and dialogs, and one
 * model of each kind over the same store. A test then changes the store or calls a model, and
 * compares signals, stored order and displayed values. Answers to a dialog or message box have to
 * be queued before the call that opens it. Because both models share one store, a single
 * transaction can be observed in both trees.
 */
#include "accountlistmodel.h"
#include "accountpropertiesdialog.h"
#include "accountselectdialog.h"
#include "envelopedeletedialog.h"
#include "envelopelistmodel.h"
#include "kvdatetools.h"
#include "panelfixture.h"

#include <QColor>
#include <QIcon>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The resource picture an icon shows, found by comparing pixels; empty for no icon.
QString iconName(const QVariant& value)
{
    // No icon gives an empty name, which differs from the "?" returned at the end for an icon that
    // matches none of the listed pictures.
    if (!value.isValid())
        return {};
    // Both pictures are rendered at 32 by 32, since QImage equality needs the same size as well as
    // the same pixels.
    const QImage shown = value.value<QIcon>().pixmap(32, 32).toImage();
    // A new icon in the models has to be added here too, or it is reported as "?". Were two of
    // these pictures identical, the earlier name would be returned.
    for (const char* name : {"cash", "actgrp", "ecash", "check", "invest", "credit", "savings",
                             "bundle", "bundle-warn", "envelope", "watch", "woof"}) {
        const QString path = u":/Images/%1.png"_s.arg(QLatin1StringView(name));
        if (QIcon(path).pixmap(32, 32).toImage() == shown)
            return QLatin1StringView(name);
    }
    return u"?"_s;
}

// Writes the expected drag payload by hand, so the tests fix the byte layout itself: a 32-bit
// count, then each id in 32 bits, highest byte first. For ids 5 and 258 that is 00 00 00 02, 00 00
// 00 05, 00 00 01 02.
QByteArray bigEndianIds(const QList<qint32>& ids)
{
    QByteArray bytes;
    const auto put = [&bytes](quint32 v) {
        // The shifts 24, 16, 8 and 0 put out the highest byte first on any machine. For 258 they
        // give 0, 0, 1 and 2.
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.append(char((v >> shift) & 0xff));
    };
    put(quint32(ids.size()));
    for (qint32 id : ids)
        put(quint32(id));
    return bytes;
}

} // namespace

class TestTreeModels : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these slots by name: initTestCase runs once, init and cleanup run around each
    // test and each data row, and a slot ending in _data fills the table for the test it is named
    // after.
    void initTestCase();
    void init();
    void cleanup();

    void topLevelIsTheRoot();
    void payloadBytes();
    void drops_data();
    void drops();
    void persistentIndexesFollowDropsAndSorts();
    void sortOutsideColumnsOnlySignalsLayout();
    void flags_data();
    void flags();
    void accountData_data();
    void accountData();
    void envelopeData_data();
    void envelopeData();
    void bundleWarningSettingReadAtEveryCall();
    void headers();
    void changesRepaintRowPaths();
    void nothingSentInsideOwnReset();
    void renameThroughSetData_data();
    void renameThroughSetData();
    void expandSlotsPassOverAccounts();
    void syncAppliesStoredState();
    void selectWithUnknownIdPreselectsNothing();
    void insertAccount_data();
    void insertAccount();
    void startingBalanceTooLargeIsRefusedNotFatal();
    void insertEnvelopeCancelledChangesNothing();
    void deleteEnvelopesAsks_data();
    void deleteEnvelopesAsks();
    void deleteEnvelopeWithChildrenGoesToHeir();
    void deletionFromOutsideResetsAroundIt();

private:
    // These helpers dereference pointers that init sets, so they may be called only between init
    // and cleanup.
    AccountListModel& accounts() { return *m_accounts; }
    EnvelopeListModel& envelopes() { return *m_envelopes; }
    // Finds a node by the name the fixture gave it, through its id, so it still works after the
    // account has been renamed. The map returns 0 for a name it does not hold, and 0 is the root's
    // id, so a misspelt name does not show up as a failed lookup.
    QModelIndex accountIndex(const QString& name, int column = 0)
    {
        const QModelIndex index = m_accounts->getIndexFromId(m_fixture->account.value(name));
        return index.siblingAtColumn(column);
    }
    QModelIndex envelopeIndex(const QString& name, int column = 0)
    {
        const QModelIndex index = m_envelopes->getIndexFromId(m_fixture->envelope.value(name));
        return index.siblingAtColumn(column);
    }
    BrelvoData& data() { return m_fixture->window->data; }

    // Belongs to the test object and not to a single test, so the settings directory outlives each
    // fixture and is removed at the end of the run.
    QTemporaryDir m_settingsDir;
    // Optional members let init construct these anew for each test and let cleanup destroy them at
    // a chosen moment and in a chosen order.
    std::optional<PanelFixture> m_fixture;
    std::optional<ScriptedPrompter> m_prompter;
    std::optional<DialogScript> m_dialogs;
    // Both model pointers are set again by each init and are not cleared by cleanup, so they must
    // not be used outside a running test.
    AccountListModel* m_accounts = nullptr;
    EnvelopeListModel* m_envelopes = nullptr;
};

// Redirects the settings before any window exists. If the directory could not be made, QVERIFY
// leaves the function first and Qt Test does not go on to run the tests.
void TestTreeModels::initTestCase()
{
    QVERIFY(m_settingsDir.isValid());
    useTemporarySettings(m_settingsDir);
}

// Settings are cleared before the fixture is built, so the new window does not start with values
// an earlier test stored. The models come last because they are constructed from the fixture's
// window.
void TestTreeModels::init()
{
    clearAppSettings();
    m_fixture.emplace();
    m_prompter.emplace();
    m_dialogs.emplace();
    m_accounts = new AccountListModel(m_fixture->window.get());
    m_envelopes = new EnvelopeListModel(m_fixture->window.get());
}

// Takes things down in the reverse order of init, so the scripted answers go before the window
// whose calls they answered.
void TestTreeModels::cleanup()
{
    m_dialogs.reset();
    m_prompter.reset();
    m_fixture.reset();
}

// The root is a visible row of its own, not the hidden parent that many Qt models have: even an
// emptied store leaves one top-level row. The store is cleared after the models were built, so
// they must also read the emptied store correctly.
void TestTreeModels::topLevelIsTheRoot()
{
    data().clear();
    QCOMPARE(accounts().rowCount(), 1);
    QCOMPARE(accounts().index(0, 0).data().toString(), u"Accounts"_s);
    QCOMPARE(accounts().rowCount(accounts().index(0, 0)), 0);
    QCOMPARE(envelopes().index(0, 0).data().toString(), u"Envelopes"_s);
    QCOMPARE(accounts().columnCount(), 3);
    QCOMPARE(envelopes().columnCount(), 4);
    // The root's parent is the invalid index, which is how a view knows it has reached the top.
    QVERIFY(!accounts().parent(accounts().index(0, 0)).isValid());
}

void TestTreeModels::payloadBytes()
{
    // A row selected in three columns gives one id; order of first appearance.
    const QModelIndexList indexes{accountIndex(u"D"_s), accountIndex(u"B"_s, 1),
                                  accountIndex(u"D"_s, 2), accountIndex(u"B"_s)};
    // The caller owns what mimeData returns, so the test holds it in a unique_ptr; a view would
    // hand it on to its drag object.
    std::unique_ptr<QMimeData> mime(accounts().mimeData(indexes));
    QVERIFY(mime);
    QCOMPARE(mime->formats(), QStringList{u"brelvo_mime_accounts"_s});
    QCOMPARE(mime->data(u"brelvo_mime_accounts"_s),
             bigEndianIds({m_fixture->account.value(u"D"_s), m_fixture->account.value(u"B"_s)}));
    // With nothing to drag the result is null, and QAbstractItemView starts no drag when it gets
    // null.
    QVERIFY(!accounts().mimeData({}));

    std::unique_ptr<QMimeData> envelopeMime(envelopes().mimeData({envelopeIndex(u"B"_s)}));
    QCOMPARE(envelopeMime->data(u"brelvo_mime_envelopes"_s),
             bigEndianIds({m_fixture->envelope.value(u"B"_s)}));
}

// Each row describes one drop on the fixture's trees: accounts A to E in that order inside G, and
// envelopes A, which holds B, and C under the root. A drop row counts positions before the dragged
// nodes are taken out, and -1 means the drop landed on the parent itself, not between its
// children.
void TestTreeModels::drops_data()
{
    QTest::addColumn<bool>("envelopeTree");
    QTest::addColumn<QStringList>("payload");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("parent"); // empty: the invalid index (the root)
    QTest::addColumn<QString>("format"); // empty: the model's own
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("checked"); // the node whose children are compared
    QTest::addColumn<QStringList>("children");

    // Stored as int because the column is declared as int, and Qt Test demands that a value's type
    // match its column's.
    const int move = Qt::MoveAction;
    QTest::newRow("two to the end of their own group")
        << false << QStringList{u"B"_s, u"D"_s} << 5 << u"G"_s << QString() << move << true
        << u"G"_s << QStringList{u"A"_s, u"C"_s, u"E"_s, u"B"_s, u"D"_s};
    // Row 2 is the gap before C. Taking out A, which lies above the gap, moves C up to position 1,
    // so A and E must go in at 1, not 2: B, then A and E, then C and D. Inserting at an
    // uncorrected 2 would give B, C, A, E, D.
    QTest::newRow("from above and below the drop row stay side by side there")
        << false << QStringList{u"A"_s, u"E"_s} << 2 << u"G"_s << QString() << move << true
        << u"G"_s << QStringList{u"B"_s, u"A"_s, u"E"_s, u"C"_s, u"D"_s};
    QTest::newRow("to the top of their own group")
        << false << QStringList{u"D"_s} << 0 << u"G"_s << QString() << move << true << u"G"_s
        << QStringList{u"D"_s, u"A"_s, u"B"_s, u"C"_s, u"E"_s};
    // D is dragged before B and stays before it, although B stands higher in G, so the payload's
    // order decides and not the tree's. G, which had the root to itself, moves to third place.
    QTest::newRow("onto the empty area lands at the top of the root in drag order")
        << false << QStringList{u"D"_s, u"B"_s} << -1 << QString() << QString() << move << true
        << u"Accounts"_s << QStringList{u"D"_s, u"B"_s, u"G"_s};
    QTest::newRow("other format refused")
        << false << QStringList{u"B"_s} << 0 << u"G"_s << u"text/plain"_s << move << false << u"G"_s
        << QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s};
    QTest::newRow("copy refused") << false << QStringList{u"B"_s} << 0 << u"G"_s << QString()
                                  << int(Qt::CopyAction) << false << u"G"_s
                                  << QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s};
    // Only groups can hold accounts, so a drop on an account has nowhere to go, unlike the next
    // case, where a leaf envelope can take children.
    QTest::newRow("onto an account refused")
        << false << QStringList{u"B"_s} << -1 << u"A"_s << QString() << move << false << u"G"_s
        << QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s};
    QTest::newRow("envelopes onto a leaf become its children")
        << true << QStringList{u"B"_s} << -1 << u"C"_s << QString() << move << true << u"C"_s
        << QStringList{u"B"_s};
    // Accepting this would make A a descendant of its own child and cut both off from the root.
    QTest::newRow("envelope into its own child refused")
        << true << QStringList{u"A"_s} << -1 << u"B"_s << QString() << move << false << u"A"_s
        << QStringList{u"B"_s};
    QTest::newRow("the root envelope refused")
        << true << QStringList{u"Envelopes"_s} << -1 << u"C"_s << QString() << move << false
        << u"Envelopes"_s << QStringList{u"A"_s, u"C"_s};
}

// Runs one row of the table on the model it names, through the base class the two models share.
// The source of the drag is real mimeData output, so these cases also cover the way from payload
// to drop.
void TestTreeModels::drops()
{
    QFETCH(bool, envelopeTree);
    QFETCH(QStringList, payload);
    QFETCH(int, row);
    QFETCH(QString, parent);
    QFETCH(QString, format);
    QFETCH(int, action);
    QFETCH(bool, accepted);
    QFETCH(QString, checked);
    QFETCH(QStringList, children);

    // Both casts are needed because the two branches of a conditional expression must have a
    // common type, and neither model converts to the other.
    BrelvoTreeModel& model = envelopeTree ? static_cast<BrelvoTreeModel&>(envelopes())
                                          : static_cast<BrelvoTreeModel&>(accounts());
    const QHash<QString, int>& ids = envelopeTree ? m_fixture->envelope : m_fixture->account;
    QModelIndexList dragged;
    for (const QString& name : payload)
        dragged << model.getIndexFromId(ids.value(name));
    std::unique_ptr<QMimeData> mime(model.mimeData(dragged));
    // The same bytes are packed again under the foreign format, so a refusal can come only from
    // the format and not from an unreadable payload.
    if (!format.isEmpty()) {
        const QByteArray bytes = mime->data(model.mimeTypes().constFirst());
        mime = std::make_unique<QMimeData>();
        mime->setData(format, bytes);
    }
    const QModelIndex target =
        parent.isEmpty() ? QModelIndex() : model.getIndexFromId(ids.value(parent));
    QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);

    QCOMPARE(model.dropMimeData(mime.get(), Qt::DropAction(action), row, 0, target), accepted);
    // An accepted drop sends a single layoutChanged even when several nodes move. A refused drop
    // must send none, as nothing has moved.
    QCOMPARE(layout.count(), accepted ? 1 : 0);
    // The account root is given id 0 directly; other names are looked up in the fixture's map.
    const int checkedId = checked == "Accounts"_L1 ? 0 : ids.value(checked);
    QCOMPARE(envelopeTree ? m_fixture->envelopeChildren(checkedId)
                          : m_fixture->accountChildren(checkedId),
             children);
}

// A view keeps its selection and current item as persistent indexes, so a move that does not
// update them would leave it pointing at a different account. D is held in all three columns
// because each column has a persistent index of its own.
void TestTreeModels::persistentIndexesFollowDropsAndSorts()
{
    QList<QPersistentModelIndex> held;
    for (int column = 0; column < 3; ++column)
        held << QPersistentModelIndex(accountIndex(u"D"_s, column));
    const int d = m_fixture->account.value(u"D"_s);
    // Compares the held indexes with the store rather than with fixed rows, so the same check
    // serves after each move. The internal id is the account's id and must stay D's wherever the
    // row goes.
    const auto check = [&]() {
        const int row = data().accountList.getAccountById(d)->getIndex();
        for (int column = 0; column < 3; ++column) {
            QCOMPARE(held[column].row(), row);
            QCOMPARE(held[column].column(), column);
            QCOMPARE(int(held[column].internalId()), d);
        }
        QCOMPARE(held[0].data().toString(), u"D"_s);
    };

    std::unique_ptr<QMimeData> mime(accounts().mimeData({accountIndex(u"D"_s)}));
    // Row 0 of G is the top of D's own group, so D goes from row 3 to row 0 while its parent stays
    // the same.
    QVERIFY(accounts().dropMimeData(mime.get(), Qt::MoveAction, 0, 0, accountIndex(u"G"_s)));
    check();
    QCOMPARE(held[0].row(), 0);
    accounts().doSort(m_fixture->account.value(u"G"_s), 0, Qt::DescendingOrder, false);
    check();
    QCOMPARE(held[0].row(), 1); // E, D, C, B, A
    // A move into the root changes the parent too.
    mime.reset(accounts().mimeData({accountIndex(u"D"_s)}));
    QVERIFY(accounts().dropMimeData(mime.get(), Qt::MoveAction, -1, 0, QModelIndex()));
    check();
    // D has left G, so its parent is now the root, whose id is 0.
    QCOMPARE(held[0].parent().internalId(), quintptr(0));
}

// Column -1 is what Qt passes when no column is to be sorted. The order stays as it was, but the
// two layout signals are still sent as a pair, since a view that hears the first one waits for the
// second.
void TestTreeModels::sortOutsideColumnsOnlySignalsLayout()
{
    QSignalSpy before(&accounts(), &QAbstractItemModel::layoutAboutToBeChanged);
    QSignalSpy after(&accounts(), &QAbstractItemModel::layoutChanged);
    accounts().sort(-1, Qt::AscendingOrder);
    QCOMPARE(before.count(), 1);
    QCOMPARE(after.count(), 1);
    QCOMPARE(m_fixture->accountChildren(m_fixture->account.value(u"G"_s)),
             (QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s}));
}

// The expected flags follow four rules: nodes other than the root can be dragged, only the name
// column can be edited, accounts that are not groups take no drops, and the empty area takes drops
// on behalf of the root.
void TestTreeModels::flags_data()
{
    QTest::addColumn<bool>("envelopeTree");
    QTest::addColumn<QString>("node"); // empty: the invalid index
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("expected");

    const int base = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const int drag = Qt::ItemIsDragEnabled;
    const int drop = Qt::ItemIsDropEnabled;
    const int edit = Qt::ItemIsEditable;
    QTest::newRow("empty account area") << false << QString() << 0 << (base | drop);
    QTest::newRow("account root") << false << u"Accounts"_s << 0 << (base | edit | drop);
    QTest::newRow("account group") << false << u"G"_s << 0 << (base | drag | edit | drop);
    QTest::newRow("account group balance") << false << u"G"_s << 1 << (base | drag | drop);
    QTest::newRow("account") << false << u"A"_s << 0 << (base | drag | edit);
    QTest::newRow("account cleared") << false << u"A"_s << 2 << (base | drag);
    QTest::newRow("empty envelope area") << true << QString() << 0 << (base | drop);
    QTest::newRow("envelope root") << true << u"Envelopes"_s << 0 << (base | edit | drop);
    QTest::newRow("leaf envelope") << true << u"C"_s << 0 << (base | drag | edit | drop);
    QTest::newRow("envelope watchdog") << true << u"A"_s << 1 << (base | drag | drop);
}

void TestTreeModels::flags()
{
    QFETCH(bool, envelopeTree);
    QFETCH(QString, node);
    QFETCH(int, column);
    QFETCH(int, expected);
    QModelIndex index;
    // Each root is the single top-level row of its model, so it is fetched by position and needs
    // no entry in the fixture's map.
    if (node == "Accounts"_L1 || node == "Envelopes"_L1)
        index = (envelopeTree ? static_cast<BrelvoTreeModel&>(envelopes())
                              : static_cast<BrelvoTreeModel&>(accounts()))
                    .index(0, column);
    else if (!node.isEmpty())
        index = envelopeTree ? envelopeIndex(node, column) : accountIndex(node, column);
    const Qt::ItemFlags flags = envelopeTree ? envelopes().flags(index) : accounts().flags(index);
    QCOMPARE(int(flags), expected);
}

void TestTreeModels::accountData_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("expected");

    // A default QVariant is invalid, which in Qt's model interface means the model has nothing to
    // offer for that role.
    const QVariant none;
    const QVariant red = QColor(Qt::red);
    const QVariant left = int(Qt::AlignLeft | Qt::AlignVCenter);
    const QVariant right = int(Qt::AlignRight | Qt::AlignVCenter);
    // A has -1,234.50 uncleared; B has 2,000.00 cleared (see accountData).
    QTest::newRow("name") << u"A"_s << 0 << int(Qt::DisplayRole) << QVariant(u"A"_s);
    QTest::newRow("name to edit") << u"A"_s << 0 << int(Qt::EditRole) << QVariant(u"A"_s);
    QTest::newRow("negative balance")
        << u"A"_s << 1 << int(Qt::DisplayRole) << QVariant(u"-1,234.50"_s);
    QTest::newRow("negative balance red") << u"A"_s << 1 << int(Qt::ForegroundRole) << red;
    QTest::newRow("uncleared not in cleared")
        << u"A"_s << 2 << int(Qt::DisplayRole) << QVariant(u"0.00"_s);
    // Red is for amounts below zero, so a cleared balance of exactly 0.00 gets no colour.
    QTest::newRow("cleared zero not red") << u"A"_s << 2 << int(Qt::ForegroundRole) << none;
    QTest::newRow("group sums its subtree")
        << u"G"_s << 1 << int(Qt::DisplayRole) << QVariant(u"765.50"_s);
    QTest::newRow("group positive not red") << u"G"_s << 1 << int(Qt::ForegroundRole) << none;
    QTest::newRow("root cleared") << u"Accounts"_s << 2 << int(Qt::DisplayRole)
                                  << QVariant(u"2,000.00"_s);
    QTest::newRow("name aligned left") << u"A"_s << 0 << int(Qt::TextAlignmentRole) << left;
    QTest::newRow("money aligned right") << u"A"_s << 2 << int(Qt::TextAlignmentRole) << right;
    QTest::newRow("no icon in money") << u"A"_s << 1 << int(Qt::DecorationRole) << none;
    QTest::newRow("no tool tip") << u"A"_s << 0 << int(Qt::ToolTipRole) << none;
    QTest::newRow("no fourth column") << u"A"_s << 3 << int(Qt::DisplayRole) << none;
}

// Builds the two transactions again for each row, since init gives each row an empty store.
// Amounts are counts of hundredths, so -123450 is -1,234.50.
void TestTreeModels::accountData()
{
    QFETCH(QString, node);
    QFETCH(int, column);
    QFETCH(int, role);
    QFETCH(QVariant, expected);
    m_fixture->simple(m_fixture->account.value(u"A"_s), 0, -123450);
    XItem& cleared = m_fixture->simple(m_fixture->account.value(u"B"_s), 0, 200000);
    // The change is made on a template and handed back through the manager, so the cleared totals
    // of B, G and the root follow it.
    XTemplate t(cleared);
    t.accountStatus = 3;
    data().xManager.updateXItem(t);

    const QModelIndex index =
        node == "Accounts"_L1 ? accounts().index(0, column) : accountIndex(node, column);
    QCOMPARE(accounts().data(index, role), expected);
}

// Icons have a column of their own because they are compared by picture name. In the
// DecorationRole rows the expected value is therefore not looked at, and in the others the icon is
// not.
void TestTreeModels::envelopeData_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<QString>("icon");

    const QVariant none;
    const QVariant red = QColor(Qt::red);
    // A holds 10.00 of its own, below its limit of 50.00, and its child B -30.00; C shows no
    // balance and holds -5.00; the root's watchdog is off.
    QTest::newRow("parent with own records: warning bundle")
        << u"A"_s << 0 << int(Qt::DecorationRole) << none << u"bundle-warn"_s;
    QTest::newRow("parent without own records: bundle")
        << u"Envelopes"_s << 0 << int(Qt::DecorationRole) << none << u"bundle"_s;
    QTest::newRow("leaf") << u"B"_s << 0 << int(Qt::DecorationRole) << none << u"envelope"_s;
    QTest::newRow("below its limit: woof")
        << u"A"_s << 1 << int(Qt::DecorationRole) << none << u"woof"_s;
    // C's limit is -500.00, so its balance of -5.00 lies above it and the watchdog stays calm. A
    // has 10.00 against a limit of 50.00 and gets the other icon.
    QTest::newRow("watch") << u"C"_s << 1 << int(Qt::DecorationRole) << none << u"watch"_s;
    QTest::newRow("watchdog off: no icon")
        << u"Envelopes"_s << 1 << int(Qt::DecorationRole) << none << QString();
    // The amount includes the child envelope: 10.00 of A's own and -30.00 in B make -20.00.
    QTest::newRow("balance with descendants")
        << u"A"_s << 2 << int(Qt::DisplayRole) << QVariant(u"-20.00"_s) << QString();
    QTest::newRow("red") << u"A"_s << 2 << int(Qt::ForegroundRole) << red << QString();
    QTest::newRow("hidden balance") << u"C"_s << 2 << int(Qt::DisplayRole) << none << QString();
    // Hiding a balance takes away its text but not its colour, as the two roles are answered
    // separately.
    QTest::newRow("hidden balance still red")
        << u"C"_s << 2 << int(Qt::ForegroundRole) << red << QString();
    QTest::newRow("cleared hidden by default")
        << u"A"_s << 3 << int(Qt::DisplayRole) << none << QString();
    QTest::newRow("watchdog column has no text")
        << u"A"_s << 1 << int(Qt::DisplayRole) << none << QString();
    QTest::newRow("watchdog aligned left")
        << u"A"_s << 1 << int(Qt::TextAlignmentRole)
        << QVariant(int(Qt::AlignLeft | Qt::AlignVCenter)) << QString();
}

// Sets limits and visibility on A and C, adds one record each to A, B and C, and then asks for a
// single cell and role.
void TestTreeModels::envelopeData()
{
    QFETCH(QString, node);
    QFETCH(int, column);
    QFETCH(int, role);
    QFETCH(QVariant, expected);
    QFETCH(QString, icon);
    EnvelopeList& list = data().envelopeList;
    Envelope& a = *list.getEnvelopeById(m_fixture->envelope.value(u"A"_s));
    // Starting from the current values and writing them back keeps the fields this test does not
    // change.
    EnvelopeInit init = a.getInit();
    init.limit = KvDecimal::fromCount(5000);
    init.showRecBalance = false;
    a.update(init);
    Envelope& c = *list.getEnvelopeById(m_fixture->envelope.value(u"C"_s));
    // The variable is filled again from C before it is used a second time; otherwise A's name and
    // other values would be written to C.
    init = c.getInit();
    init.showBalance = false;
    init.limit = KvDecimal::fromCount(-50000);
    c.update(init);
    const int account = m_fixture->account.value(u"A"_s);
    m_fixture->simple(account, a.getId(), 1000);
    m_fixture->simple(account, m_fixture->envelope.value(u"B"_s), -3000);
    m_fixture->simple(account, c.getId(), -500);

    const QModelIndex index =
        node == "Envelopes"_L1 ? envelopes().index(0, column) : envelopeIndex(node, column);
    const QVariant value = envelopes().data(index, role);
    if (role == Qt::DecorationRole)
        QCOMPARE(iconName(value), icon);
    else
        QCOMPARE(value, expected);
}

// A has a child and a record of its own, which calls for the warning picture. Switching the
// setting off must show in the next data call with no signal or new model in between, so a value
// kept in the model would fail here.
void TestTreeModels::bundleWarningSettingReadAtEveryCall()
{
    const int a = m_fixture->envelope.value(u"A"_s);
    m_fixture->simple(m_fixture->account.value(u"A"_s), a, 100);
    QCOMPARE(iconName(envelopeIndex(u"A"_s).data(Qt::DecorationRole)), u"bundle-warn"_s);
    data().settings.setSetting(BrelvoSettingsBin::App, u"EnvelopeListView.bundleWarnings"_s, false);
    QCOMPARE(iconName(envelopeIndex(u"A"_s).data(Qt::DecorationRole)), u"bundle"_s);
}

// Display and edit roles give the same caption. Sections beyond the last column and the vertical
// header have none, and in the envelope model the "!" column is bold while the balance column
// keeps the view's font.
void TestTreeModels::headers()
{
    QCOMPARE(accounts().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), u"Account"_s);
    QCOMPARE(accounts().headerData(2, Qt::Horizontal, Qt::EditRole).toString(), u"Cleared"_s);
    QVERIFY(!accounts().headerData(3, Qt::Horizontal, Qt::DisplayRole).isValid());
    QVERIFY(!accounts().headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
    QCOMPARE(envelopes().headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), u"!"_s);
    QVERIFY(envelopes().headerData(1, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    QVERIFY(!envelopes().headerData(2, Qt::Horizontal, Qt::FontRole).isValid());
    QCOMPARE(envelopes().headerData(3, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
             int(Qt::AlignHCenter | Qt::AlignVCenter));
}

void TestTreeModels::changesRepaintRowPaths()
{
    // A changed transaction (code 2) repaints the node's row and each ancestor's row, whole
    // rows with valid indexes; a rename (code 1) the node's row; an insertion (code 3)
    // nothing of its own. Never a reset or a layout change.
    QSignalSpy changed(&envelopes(), &QAbstractItemModel::dataChanged);
    // These two spies stay in place to the end, where both must still be at zero.
    QSignalSpy reset(&envelopes(), &QAbstractItemModel::modelReset);
    QSignalSpy layout(&envelopes(), &QAbstractItemModel::layoutChanged);
    const int b = m_fixture->envelope.value(u"B"_s);
    const int a = m_fixture->envelope.value(u"A"_s);
    XItem& item = m_fixture->simple(m_fixture->account.value(u"C"_s), b, -700);

    QCOMPARE(changed.count(), 3);
    // The order of the signals is fixed as well: the changed envelope first, then its parent, then
    // the root, because a balance includes the envelopes below it.
    const QList<int> path{b, a, 0};
    for (int i = 0; i < 3; ++i) {
        const auto topLeft = changed.at(i).at(0).value<QModelIndex>();
        const auto bottomRight = changed.at(i).at(1).value<QModelIndex>();
        QVERIFY(topLeft.isValid() && bottomRight.isValid());
        QCOMPARE(int(topLeft.internalId()), path[i]);
        QCOMPARE(int(bottomRight.internalId()), path[i]);
        QCOMPARE(topLeft.column(), 0);
        // The envelope model has four columns, so 0 to 3 covers the whole row.
        QCOMPARE(bottomRight.column(), 3);
        QCOMPARE(topLeft.row(), data().envelopeList.getEnvelopeById(path[i])->getIndex());
        // QAbstractItemModel requires both corners of a dataChanged range to have the same parent.
        QCOMPARE(topLeft.parent(), bottomRight.parent());
    }

    // Cleared so that the next count covers the rename alone. Ancestors do not show B's name, so
    // one row is enough.
    changed.clear();
    data().envelopeList.getEnvelopeById(b)->setField(EnvelopeField::Name, u"Bee"_s);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(int(changed.at(0).at(0).value<QModelIndex>().internalId()), b);

    // The account side follows the same rule over the account tree.
    QSignalSpy accountChanged(&accounts(), &QAbstractItemModel::dataChanged);
    // The record belonged to account C, so removing it changes the totals of C, G and the root.
    // The reference is not used after this call.
    data().xManager.deleteXItem(item);
    QCOMPARE(accountChanged.count(), 3); // C, G, the root
    QCOMPARE(int(accountChanged.at(2).at(0).value<QModelIndex>().internalId()), 0);

    // The deletion above also repainted envelope rows, so the spy is emptied before the sort.
    // Sorting through the envelope itself sends nothing to the views; the layout signals come from
    // the model's own sort.
    changed.clear();
    data().envelopeList.getEnvelopeById(a)->sort(EnvelopeField::Name, Qt::AscendingOrder, false);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(reset.count(), 0);
    QCOMPARE(layout.count(), 0);
}

// While a model is being reset its old indexes are no longer valid, so a dataChanged sent at that
// point could name rows that no longer exist.
void TestTreeModels::nothingSentInsideOwnReset()
{
    QSignalSpy changed(&accounts(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&accounts(), &QAbstractItemModel::modelReset);
    const int d = m_fixture->account.value(u"D"_s);
    m_fixture->simple(d, 0, 500);
    // Adding the transaction repainted rows outside any reset, and those signals must not count.
    changed.clear();
    // Deleting an account deletes its transactions inside the model's reset.
    accounts().deleteAccounts({d});
    QCOMPARE(changed.count(), 0);
    // One reset covers the account and its transactions together.
    QCOMPARE(reset.count(), 1);
    QVERIFY(!data().accountList.accountExists(d));
    QVERIFY(!accounts().isBusy());
}

// Names are trimmed before they are compared, must not be empty and must be unique among accounts
// and groups alike. Keeping one's own name is not a clash, so "unchanged" succeeds without a
// warning.
void TestTreeModels::renameThroughSetData_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("warnings");

    const QStringList warned{u"Unable to Change Account Name"_s};
    QTest::newRow("new name") << u"Wallet"_s << true << u"Wallet"_s << QStringList();
    QTest::newRow("trimmed") << u"  Wallet "_s << true << u"Wallet"_s << QStringList();
    QTest::newRow("unchanged") << u"A"_s << true << u"A"_s << QStringList();
    QTest::newRow("empty") << QString() << false << u"A"_s << warned;
    QTest::newRow("taken by another account") << u"B"_s << false << u"A"_s << warned;
    QTest::newRow("taken by the group") << u"G"_s << false << u"A"_s << warned;
}

// After a successful rename the index is still found under "A", because the fixture's map keeps
// the id under the name it began with.
void TestTreeModels::renameThroughSetData()
{
    QFETCH(QString, value);
    QFETCH(bool, result);
    QFETCH(QString, name);
    QFETCH(QStringList, warnings);
    QCOMPARE(accounts().setData(accountIndex(u"A"_s), value, Qt::EditRole), result);
    QCOMPARE(data().accountList.getAccountById(m_fixture->account.value(u"A"_s))->getName(), name);
    QCOMPARE(m_prompter->titles(), warnings);
    // A money column cannot be renamed, and neither can the name through a role other than
    // EditRole.
    QVERIFY(!accounts().setData(accountIndex(u"A"_s, 1), u"X"_s, Qt::EditRole));
    QVERIFY(!accounts().setData(accountIndex(u"A"_s), u"X"_s, Qt::DisplayRole));

    // The envelope model follows the same rule with its own texts.
    m_prompter->boxes.clear();
    QVERIFY(!envelopes().setData(envelopeIndex(u"A"_s), u"C"_s, Qt::EditRole));
    QCOMPARE(m_prompter->titles(), QStringList{u"Unable to Change Envelope Name"_s});
}

// Whether a group is open is stored on the group itself; other accounts have no such state, so the
// slots have to ignore them and leave G's state alone.
void TestTreeModels::expandSlotsPassOverAccounts()
{
    // QTreeView's "*" key sends expanded for every node below a group, accounts included.
    const int g = m_fixture->account.value(u"G"_s);
    accounts().collapsed(accountIndex(u"G"_s));
    QVERIFY(!data().accountList.getAccountById(g)->isExpanded());
    accounts().expanded(accountIndex(u"A"_s));
    accounts().collapsed(accountIndex(u"A"_s));
    accounts().expanded(accountIndex(u"G"_s));
    QVERIFY(data().accountList.getAccountById(g)->isExpanded());

    // The second part lets a real view send the signals instead of calling the slots by hand, so
    // it also covers the connections trackExpandCollapse makes.
    BrelvoTreeView view;
    view.setModel(&accounts());
    accounts().trackExpandCollapse(&view);
    view.collapseAll();
    view.expandRecursively(accounts().index(0, 0));
    QVERIFY(data().accountList.getAccountById(g)->isExpanded());
}

// A new tree view starts with its nodes closed, so a closed G alone would prove little. The open
// root shows that the stored state was applied, and G shows that a collapsed group was left out.
void TestTreeModels::syncAppliesStoredState()
{
    data().accountList.getAccountById(m_fixture->account.value(u"G"_s))->collapse();
    data().envelopeList.getEnvelopeById(m_fixture->envelope.value(u"A"_s))->collapse();
    BrelvoTreeView accountView;
    accountView.setModel(&accounts());
    accounts().syncExpandCollapse(&accountView);
    QVERIFY(accountView.isExpanded(accounts().index(0, 0)));
    QVERIFY(!accountView.isExpanded(accountIndex(u"G"_s)));
    BrelvoTreeView envelopeView;
    envelopeView.setModel(&envelopes());
    envelopes().syncExpandCollapse(&envelopeView);
    QVERIFY(!envelopeView.isExpanded(envelopeIndex(u"A"_s)));
    QVERIFY(envelopeView.isExpanded(envelopes().index(0, 0)));
}

// An id of -1 serves in both directions: passed in, it means nothing to preselect, and returned,
// it means no choice. Zero could not do this, as it is the root's id.
void TestTreeModels::selectWithUnknownIdPreselectsNothing()
{
    // The View menu asks with -1: making "node -1" current must not end the program.
    bool sawNoCurrent = false;
    // The handler runs in place of the user when the dialog opens, and what it returns is taken as
    // the dialog's result.
    m_dialogs->on<AccountSelectDialog>([&](AccountSelectDialog& d) {
        sawNoCurrent = !d.accountView->currentIndex().isValid();
        return int(QDialog::Rejected);
    });
    QCOMPARE(accounts().selectAccount(-1, u"Please Select an Account."_s), -1);
    // Also fails if the dialog was never opened, because the flag starts as false.
    QVERIFY(sawNoCurrent);

    // A known id is preselected; accepted with it selected, it is the answer.
    m_dialogs->on<AccountSelectDialog>([&](AccountSelectDialog& d) {
        // Selects the row that is already current, which shows that the known id was preselected.
        // The answer is taken from the selection, as the last case makes clear.
        d.accountView->selectionModel()->select(d.accountView->currentIndex(),
                                                QItemSelectionModel::ClearAndSelect |
                                                    QItemSelectionModel::Rows);
        d.accept();
        return d.result();
    });
    QCOMPARE(accounts().selectAccount(m_fixture->account.value(u"C"_s), u"?"_s),
             m_fixture->account.value(u"C"_s));
    // Accepted with nothing selected: no choice.
    m_dialogs->on<AccountSelectDialog>([&](AccountSelectDialog& d) {
        // The root with id 0 is asked for here, so with the selection cleared the answer has to be
        // -1 and not 0.
        d.accountView->selectionModel()->clearSelection();
        d.accept();
        return d.result();
    });
    QCOMPARE(accounts().selectAccount(0, u"?"_s), -1);
}

// A starting balance of zero makes no transaction, just as a group makes none. The group row
// leaves the balance empty, so the dialog's balance fields are not touched.
void TestTreeModels::insertAccount_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("balance");
    QTest::addColumn<int>("transactions");

    QTest::newRow("starting balance") << int(AccountType::Savings) << u"120.50"_s << 1;
    QTest::newRow("zero starting balance") << int(AccountType::Checking) << u"0.00"_s << 0;
    QTest::newRow("group") << int(AccountType::Group) << QString() << 0;
}

// Fills in the properties dialog as a user would and then checks the tree, the signals and the one
// record a starting balance creates.
void TestTreeModels::insertAccount()
{
    QFETCH(int, type);
    QFETCH(QString, balance);
    QFETCH(int, transactions);
    m_dialogs->on<AccountPropertiesDialog>([&](AccountPropertiesDialog& d) {
        d.name->setText(u"Savings Box"_s);
        if (!balance.isEmpty()) {
            d.startBal->setText(balance);
            // Written in the application's short date format, so the text matches what the date
            // field works with.
            d.startDate->setText(QDate(2024, 5, 1).toString(KvDateTools::formatShort()));
            d.startNote->setText(u"Opening"_s);
        }
        d.accept();
        return d.result();
    });
    const int g = m_fixture->account.value(u"G"_s);
    QSignalSpy inserted(&accounts(), &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&accounts(), &QAbstractItemModel::modelReset);
    QVERIFY(accounts().insertAccount(g, AccountType(type)));
    // One inserted row and no reset lets a view keep its open branches and selection.
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(reset.count(), 0);
    // A new account goes to the top of its parent, ahead of A.
    QCOMPARE(m_fixture->accountChildren(g).constFirst(), u"Savings Box"_s);
    const Account& added = *data().accountList.getAccountByName(u"Savings Box"_s);
    QCOMPARE(int(added.getType()), type);
    QCOMPARE(added.getXCount(), transactions);
    if (transactions == 1) {
        QCOMPARE(added.getBalance(), KvDecimal::fromCount(12050));
        // The starting money is booked to the root envelope, so the two trees agree: 12050
        // hundredths, or 120.50, on each side.
        QCOMPARE(data().envelopeList.getRoot().getBalance(), KvDecimal::fromCount(12050));
        // The store was empty before the call, so the new record is the one at position 0.
        const XData& record = data().xManager.getXData(0);
        QCOMPARE(record.kind, XDataType::Simple);
        QCOMPARE(record.envelope, 0);
        QCOMPARE(QDate(record.date), QDate(2024, 5, 1));
        QCOMPARE(record.getCode(), u"start"_s);
        QCOMPARE(record.getPayee(), u"Opening"_s);
        // The opening record does not get the 3 that accountData uses for a cleared amount.
        QCOMPARE(record.accountStatus, 1);
    }
}

void TestTreeModels::startingBalanceTooLargeIsRefusedNotFatal()
{
    // The store holds amounts whose magnitudes add up to a bound; a starting balance beyond
    // what is left is refused by the store, which must not end the program.
    const KvDecimal largest = KvDecimal::fromCount(KvDecimal::MaxStorable);
    const int a = m_fixture->account.value(u"A"_s);
    XManager& store = data().xManager;
    // Fills the store until less room is left than one largest amount. With a bound of 10 and
    // amounts of 4 it would stop at 8, and one more 4 would not fit. Subtracting from the bound,
    // instead of adding to the magnitude, keeps the comparison from overflowing.
    while (store.getMagnitude() <= XManager::MaxMagnitude - largest.count())
        m_fixture->simple(a, 0, largest.count());
    m_dialogs->on<AccountPropertiesDialog>([&](AccountPropertiesDialog& d) {
        d.name->setText(u"Huge"_s);
        d.startBal->setText(largest.toString(0));
        d.accept();
        return d.result();
    });
    // The call still succeeds: the account is kept and only its opening transaction is dropped,
    // with a message to tell the user.
    QVERIFY(accounts().insertAccount(0, AccountType::Checking));
    QVERIFY(data().accountList.accountExists(u"Huge"_s));
    QCOMPARE(data().accountList.getAccountByName(u"Huge"_s)->getXCount(), 0);
    QCOMPARE(m_prompter->titles(), QStringList{u"Starting Balance"_s});
}

// A cancelled dialog must leave no trace, neither a row signal nor an entry in the list. The
// second part accepts the dialog untouched, so what it checks are the defaults of a new envelope.
void TestTreeModels::insertEnvelopeCancelledChangesNothing()
{
    QSignalSpy inserted(&envelopes(), &QAbstractItemModel::rowsInserted);
    m_dialogs->cancel();
    QVERIFY(!envelopes().insertEnvelope(0));
    QCOMPARE(inserted.count(), 0);
    // The count includes the root: the root, A, B and C.
    QCOMPARE(data().envelopeList.getCount(), 4);

    m_dialogs->accept();
    QVERIFY(envelopes().insertEnvelope(m_fixture->envelope.value(u"C"_s)));
    const Envelope& added = *data().envelopeList.getEnvelopeByName(u"New Envelope"_s);
    QCOMPARE(added.getParentId(), m_fixture->envelope.value(u"C"_s));
    QVERIFY(added.isWatchdog());
    QVERIFY(added.isInPlan());
    QVERIFY(added.isShowBalance());
    QVERIFY(!added.isShowRecBalance());
    // Unlike an account with a starting balance, a new envelope brings no transaction with it.
    QCOMPARE(data().xManager.getCount(), 0);
}

// Title and text are singular for one envelope and plural for several. B and C have neither
// children nor records, so a plain question is enough.
void TestTreeModels::deleteEnvelopesAsks_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    QTest::newRow("one") << QStringList{u"C"_s} << u"Delete Envelope"_s
                         << u"Are you sure you want to delete the Envelope?"_s;
    QTest::newRow("two") << QStringList{u"C"_s, u"B"_s} << u"Delete Envelopes"_s
                         << u"Are you sure you want to delete the Envelopes?"_s;
}

void TestTreeModels::deleteEnvelopesAsks()
{
    QFETCH(QStringList, names);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QList<int> ids;
    for (const QString& name : names)
        ids << m_fixture->envelope.value(name);

    // The first pass answers No and the second Yes, with the same ids, so the refusal is also
    // shown to leave nothing behind that would block the deletion.
    m_prompter->boxAnswers.enqueue(QMessageBox::No);
    envelopes().deleteEnvelopes(ids);
    QCOMPARE(m_prompter->boxes.size(), 1);
    QCOMPARE(m_prompter->boxes[0].title, title);
    QCOMPARE(m_prompter->boxes[0].text, text);
    // No is the default button, so pressing Enter without reading deletes nothing.
    QCOMPARE(m_prompter->boxes[0].defaultButton, QMessageBox::No);
    QCOMPARE(data().envelopeList.getCount(), 4);

    m_prompter->boxAnswers.enqueue(QMessageBox::Yes);
    envelopes().deleteEnvelopes(ids);
    // The list shrinks by exactly the envelopes named: to 3 for one and to 2 for two.
    QCOMPARE(data().envelopeList.getCount(), 4 - ids.size());
    // The heir dialog stays closed, as there is nothing to pass on.
    QVERIFY(m_dialogs->shown.isEmpty());
}

// Checks the heir dialog first when it is cancelled and then when it is accepted, with the root
// chosen as heir.
void TestTreeModels::deleteEnvelopeWithChildrenGoesToHeir()
{
    const int a = m_fixture->envelope.value(u"A"_s);
    const int c = m_fixture->envelope.value(u"C"_s);
    m_fixture->simple(m_fixture->account.value(u"A"_s), a, -2500);
    // An envelope with a child or own records always goes through the heir dialog, even with
    // an empty envelope beside it in the list.
    m_dialogs->cancel();
    envelopes().deleteEnvelopes({c, a});
    QCOMPARE(m_dialogs->shown, QStringList{u"EnvelopeDeleteDialog"_s});
    // The heir dialog takes the place of the plain question, so the user is not asked twice.
    QVERIFY(m_prompter->boxes.isEmpty());
    QCOMPARE(data().envelopeList.getCount(), 4);

    m_dialogs->on<EnvelopeDeleteDialog>([](EnvelopeDeleteDialog& d) {
        // The first top-level row is the root envelope, which becomes the heir.
        d.envelopeView->setCurrentIndex(d.envelopeView->model()->index(0, 0));
        d.accept();
        return d.result();
    });
    QSignalSpy reset(&envelopes(), &QAbstractItemModel::modelReset);
    envelopes().deleteEnvelopes({a});
    QVERIFY(!data().envelopeList.envelopeExists(a));
    // B moves up to the root and stands before C, where A used to be.
    QCOMPARE(m_fixture->envelopeChildren(0), (QStringList{u"B"_s, u"C"_s}));
    // A's record of -25.00 has moved to the root and was not deleted with its envelope.
    QCOMPARE(data().envelopeList.getRoot().getXCount(false), 1);
    // More than one reset is allowed here, so the number of steps the model takes for this
    // deletion is not fixed by the test.
    QVERIFY(reset.count() >= 1);
    QVERIFY(!envelopes().isBusy());
}

void TestTreeModels::deletionFromOutsideResetsAroundIt()
{
    // A deletion the model did not start is announced while the envelope is still in the
    // tree: the views must not lay themselves out over it before it has gone.
    const int a = m_fixture->envelope.value(u"A"_s);
    m_fixture->simple(m_fixture->account.value(u"B"_s), a, 1200);
    // An attached view reacts to the reset, so laying out a half-finished tree would show up here.
    BrelvoTreeView view;
    view.setModel(&envelopes());
    QSignalSpy aboutToReset(&envelopes(), &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy reset(&envelopes(), &QAbstractItemModel::modelReset);
    bool goneAtReset = false;
    // Looks at the store at the moment the signal is sent. A check after the call could not tell
    // whether the reset had ended before or after the envelope went.
    connect(&envelopes(), &QAbstractItemModel::modelReset, this,
            [&]() { goneAtReset = !data().envelopeList.envelopeExists(a); });
    // Called on the store and not on the model, with C as heir, so the model learns of it only
    // through the store's notice.
    data().envelopeList.deleteEnvelope(a, m_fixture->envelope.value(u"C"_s));
    QCOMPARE(aboutToReset.count(), 1);
    QCOMPARE(reset.count(), 1);
    QVERIFY(goneAtReset);
    QVERIFY(!envelopes().isBusy());
    // Makes the view walk the whole new tree, which would bring out any index still referring to
    // A.
    view.expandAll();
    // The root had A and C; with A gone only C is left, and B now stands under it.
    QCOMPARE(envelopes().rowCount(envelopes().index(0, 0)), 1);
    QCOMPARE(m_fixture->envelopeChildren(m_fixture->envelope.value(u"C"_s)), QStringList{u"B"_s});
}

// Supplies main with an application object, which the widgets need. The moc output is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestTreeModels)
#include "tst_treemodels.moc"
