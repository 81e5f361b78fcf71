/*
 * Exercises XModel, the table model behind a register, by filling a RegisterFixture store,
 * building registers on it and comparing rows, texts, colours, flags and balances with expected
 * values. Register bundles a configuration, a model and Qt's model tester, RowSignals counts row
 * announcements, and differenceFromAFreshBuild compares a live register with one built from
 * nothing. Edits go in through setData or straight into the store, and the models follow the
 * store's announcements. Two seeded runs and the batch cases take a recomputed listing as the
 * truth instead of fixed values. In every case the fixture comes first, since the registers read
 * its data.
 */
#include "../fielddates.h"
#include "kvdatetools.h"
#include "registerfixture.h"
#include "xmodel.h"
#include "xviewconfig.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

#include <memory>
#include <random>
#include <set>

using namespace Qt::StringLiterals;

namespace {

// A register over its own configuration, watched by the model tester from its first build.
struct Register
{
    // The order of these three members matters: the model is built from the config and the tester
    // from the model, and they are destroyed in reverse, so neither ever outlives what it refers
    // to.
    XViewConfig config;
    XModel model;
    QAbstractItemModelTester tester;

    // The mode picks the filter preset and 0 is the default. The tester is attached before the
    // first build, so it sees that build's announcements as well and reports a broken model
    // contract as a test failure.
    Register(XViewMode kind, int id, XViewFilterMode mode = 0)
        : config(kind, id, mode)
        , model(config)
        , tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest)
    {
        model.invalidate(true);
    }

    // Reads the display text through the model's public index, as a view would. A row of -1 gives
    // an invalid index and so an empty text, which is why a test expecting an empty text has to
    // check the row first.
    QString text(int row, XDataField field) const
    {
        return model.index(row, XModel::mapXDataField(field)).data().toString();
    }
    // An xid that is not listed gives an invalid index, whose row is -1. Rows move with edits and
    // sorting, so tests ask again after each change instead of keeping a row number.
    int row(int xid) const { return model.indexFromId(xid, 0).row(); }
};

// Counts what a model announces about its rows.
struct RowSignals
{
    // The counters count signals, not rows: one rowsInserted covering three rows would add 1.
    // Changes to cell contents are not counted at all.
    int inserted = 0;
    int removed = 0;
    int resets = 0;
    int layouts = 0;

    // The lambdas hold this object's address, so it has to stay where it was made; its QObject
    // member already rules out copying. What the model announced before this point, such as its
    // first build, is not counted.
    explicit RowSignals(const QAbstractItemModel& model)
    {
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, &context,
                         [this] { ++inserted; });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &context, [this] { ++removed; });
        QObject::connect(&model, &QAbstractItemModel::modelReset, &context, [this] { ++resets; });
        QObject::connect(&model, &QAbstractItemModel::layoutChanged, &context,
                         [this] { ++layouts; });
    }
    // Zero here means that no row came, went or moved and that the model was not reset.
    int total() const { return inserted + removed + resets + layouts; }

    // Receiver of the connections above. It is declared last and so destroyed first, which cuts
    // the connections before the counters they write to go away.
    QObject context;
};

// Empty when the register lists what a register built now lists, row by row, with the same
// balances; otherwise the first difference.
QString differenceFromAFreshBuild(const Register& r)
{
    // The constructor has already built this register with the default filter and order, so the
    // two copies that follow take effect only through the second invalidate.
    Register fresh(r.config.getMode(), r.config.getId());
    fresh.config.data = r.config.data;
    fresh.config.sortInfo = r.config.sortInfo;
    fresh.model.invalidate(true);
    const QList<int> listed = RegisterFixture::xids(r.model.getXIndex());
    const QList<int> expected = RegisterFixture::xids(fresh.model.getXIndex());
    // The rows are compared first, so the loop over the balances can rely on both registers having
    // the same number of rows with the same transactions.
    if (listed != expected)
        return u"rows %1 instead of %2"_s.arg(QDebug::toString(listed), QDebug::toString(expected));
    for (int row = 0; row < listed.size(); ++row) {
        // Balances are compared as shown text, which is also what the returned message quotes.
        if (r.text(row, XDataField::Balance) != fresh.text(row, XDataField::Balance))
            return u"balance of row %1: %2 instead of %3"_s.arg(row).arg(
                r.text(row, XDataField::Balance), fresh.text(row, XDataField::Balance));
    }
    return {};
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot whose name ends in
// _data is no test itself: it fills the table for the slot of the same name, which then runs once
// for each row.
class TestXModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void emptyRegisterHasOnlyBlankRows();
    void defaultTransaction();
    void indexOutsideTheTableIsInvalid_data();
    void indexOutsideTheTableIsInvalid();
    void cellTexts_data();
    void cellTexts();
    void headers();
    void foregroundColours();
    void flagsFollowKindAndLock();
    void editingInPlace_data();
    void editingInPlace();
    void leavingTheOtherMoneyCellChangesNothing_data();
    void leavingTheOtherMoneyCellChangesNothing();
    void refusedValueIsNotThrown();
    void dateCellGivesBackItsDate_data();
    void dateCellGivesBackItsDate();
    void unreadableAmountIsRefused_data();
    void unreadableAmountIsRefused();
    void emptyAmountCellIsZero();
    void sortingAndItsIndicator();
    void changedDateKeepsRowsButSums();
    void clearedBalanceEndsOnTheRecBalance();
    void clearingFilterDropsOrKeepsToggledRows();
    void everyKindCreatedChangedDeleted();
    void transferBetweenTwoChildrenAddsTwoRowsOneByOne();
    void splitLinesInOneEnvelopeRegisterOneByOne();
    void seededEditsKeepSumsAndMembership();
    void rebuildsAgreeWithTheWholeStore();
    void treeChangesRebuild();
    void batchCatchesUpOnceAsAFreshBuild_data();
    void batchCatchesUpOnceAsAFreshBuild();
    void batchKeepsTheCurrentTransaction_data();
    void batchKeepsTheCurrentTransaction();
    void refusalInABatchStillCatchesUp();
    void catchingUpKeepsTheColumnWidths();
};

// Runs once before the tests. Test mode redirects the locations QStandardPaths hands out, and it
// has to be on before the first fixture asks for one of them.
void TestXModel::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

// With nothing listed, the row count is exactly the number of blank rows. Such a row is enabled
// but neither selectable nor editable, has no data, refuses values and has no xid, which getXid
// reports as -1.
void TestXModel::emptyRegisterHasOnlyBlankRows()
{
    RegisterFixture f;
    Register r(XViewMode::Account, f.checking);
    QCOMPARE(r.model.rowCount(), XModel::BlankRows);
    QCOMPARE(r.model.columnCount(), 13);
    // The first, an inner and the last blank row. With no transaction listed, the last one stands
    // at BlankRows - 1.
    for (int row : {0, 50, XModel::BlankRows - 1}) {
        const QModelIndex index = r.model.index(row, 2);
        QCOMPARE(r.model.flags(index), Qt::ItemFlags(Qt::ItemIsEnabled));
        QVERIFY(!index.data().isValid());
        QVERIFY(!r.model.setData(index, u"x"_s));
    }
    QCOMPARE(r.model.getXid(0), -1);
}

// A new transaction starts with what the register is about: an account register supplies its
// account and leaves the envelope at 0, while an envelope register supplies its envelope and has
// to find an account elsewhere.
void TestXModel::defaultTransaction()
{
    RegisterFixture f;
    Register account(XViewMode::Account, f.savings);
    Register envelope(XViewMode::Envelope, f.rent);
    const XTemplate& a = account.model.getDefaultItem();
    QCOMPARE(a.type, XTemplateType::Simple);
    QCOMPARE(a.account, f.savings);
    QCOMPARE(a.envelope, 0);
    QCOMPARE(a.date, QDate::currentDate());
    QCOMPARE(envelope.model.getDefaultItem().account, f.checking); // the tree's first account
    QCOMPARE(envelope.model.getDefaultItem().envelope, f.rent);

    // A document without accounts offers none.
    f.data().clear();
    // The cleared document still needs one envelope to open a register on. With no account left to
    // offer, the default item carries -1 instead of an id.
    const int only = f.data().envelopeList.insertEnvelope(0, 0);
    Register bare(XViewMode::Envelope, only);
    QCOMPARE(bare.model.getDefaultItem().account, -1);
}

void TestXModel::indexOutsideTheTableIsInvalid_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::newRow("row before the first") << -1 << 0;
    // The register under test lists one transaction ahead of its blank rows, so row BlankRows is
    // the last one and BlankRows + 1 the first outside the table.
    QTest::newRow("row after the blank rows") << XModel::BlankRows + 1 << 0;
    QTest::newRow("column before the first") << 0 << -1;
    // The table has 13 columns, 0 to 12. The header still has a title for section 13, but no cell
    // may exist there.
    QTest::newRow("the amount entry is no column") << 0 << 13;
}

// Nothing selected gives row -1; no cell may stand there, nor read a record before the first.
void TestXModel::indexOutsideTheTableIsInvalid()
{
    QFETCH(int, row);
    QFETCH(int, column);
    RegisterFixture f;
    f.simple(f.checking, f.food, -500, QDate(2024, 1, 1));
    Register r(XViewMode::Account, f.checking);
    const QModelIndex index = r.model.index(row, column);
    QVERIFY(!index.isValid());
    QVERIFY(!r.model.data(index).isValid());
    QCOMPARE(r.model.flags(index), Qt::ItemFlags());
    QVERIFY(!r.model.setData(index, u"1"_s));
    // The column cases use row 0, which holds a real transaction, so getXid and getDetails are
    // asked only for rows that lie outside the listed ones.
    if (row < 0 || row >= r.model.listedCount()) {
        QCOMPARE(r.model.getXid(row), -1);
        QVERIFY(r.model.getDetails(row).isEmpty());
    }
}

// The kind column becomes an XViewMode: 0 opens the Checking account register and 1 the Food
// envelope register. The transaction column is a key into the ids that cellTexts collects, so a
// new name here needs an entry there.
void TestXModel::cellTexts_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("transaction");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");

    // Takes the field as its enum and stores it as int, because the test fetches that column as
    // int and casts it back.
    const auto row = [](const char* name, int kind, const QString& t, XDataField field,
                        const QString& text) {
        QTest::newRow(name) << kind << t << int(field) << text;
    };
    row("code", 0, u"payment"_s, XDataField::Code, u"1042"_s);
    row("short date", 0, u"payment"_s, XDataField::Date, u"3/15/24"_s);
    row("kind letter", 0, u"payment"_s, XDataField::Kind, u"S"_s);
    // The record holds -123450 cents. The payment cell shows it without a sign as 1,234.50, and
    // the deposit cell of the same row shows 0.00.
    row("payment with thousands", 0, u"payment"_s, XDataField::Payment, u"1,234.50"_s);
    row("payment row's deposit", 0, u"payment"_s, XDataField::Deposit, u"0.00"_s);
    // The three status values have three texts: 3 shows as X, 2 as *, and an unmarked record shows
    // nothing. The template in cellTexts sets 3 for the account side and 2 for the envelope side,
    // so a mix-up of the two would show.
    row("cleared status", 0, u"payment"_s, XDataField::AccountStatus, u"X"_s);
    row("pending status", 0, u"payment"_s, XDataField::EnvelopeStatus, u"*"_s);
    row("simple's envelope in an account register", 0, u"payment"_s, XDataField::Details,
        u"Groceries"_s);
    row("account transfer has no envelope", 0, u"transfer out"_s, XDataField::Envelope, u"-"_s);
    row("transfer paid", 0, u"transfer out"_s, XDataField::Details, u"Transfer to Savings"_s);
    row("transfer received", 0, u"transfer in"_s, XDataField::Details, u"Transfer from Checking"_s);
    row("uncleared status is empty", 0, u"transfer out"_s, XDataField::AccountStatus, QString());
    row("account split", 0, u"split"_s, XDataField::Details, u"Multiple"_s);
    row("split kind letter", 0, u"split"_s, XDataField::Kind, u"M"_s);
    row("simple's account in an envelope register", 1, u"payment"_s, XDataField::Details,
        u"Checking"_s);
    row("split line's account", 1, u"line"_s, XDataField::Details, u"Checking"_s);
    row("split line letter", 1, u"line"_s, XDataField::Kind, u"m"_s);
    row("split line has no account", 1, u"line"_s, XDataField::Account, u"-"_s);
    // This transfer is between Groceries and Rent, yet the Food register lists its paying side,
    // because a register also covers the envelopes below its own.
    row("envelope transfer paid", 1, u"envelope transfer"_s, XDataField::Details,
        u"Transfer to Rent"_s);
    row("envelope split", 1, u"envelope split"_s, XDataField::Details, u"Multiple Transfer"_s);
    row("envelope split line", 1, u"envelope split line"_s, XDataField::Details,
        u"Transfer from Groceries"_s);
}

void TestXModel::cellTexts()
{
    QFETCH(int, kind);
    QFETCH(QString, transaction);
    QFETCH(int, field);
    QFETCH(QString, text);

    RegisterFixture f;
    // One template with a code and two different statuses serves all the "payment" rows of the
    // table.
    XTemplate t =
        RegisterFixture::simpleTemplate(f.checking, f.groceries, -123450, QDate(2024, 3, 15));
    t.code = u"1042"_s;
    t.accountStatus = 3;
    t.envelopeStatus = 2;
    QMap<QString, int> ids;
    ids[u"payment"_s] = f.store().createXItem(t).getXid();
    // An id of -1 leaves the envelopes out of an account transfer, and the accounts out of an
    // envelope transfer below. The returned xid is that of the paying side; the receiving side is
    // reached through partnerXid.
    ids[u"transfer out"_s] = f.transfer(f.checking, -1, f.savings, -1, 5000, QDate(2024, 3, 1));
    ids[u"split"_s] =
        f.accountSplit(f.checking, {{f.groceries, 700}, {f.rent, 300}}, QDate(2024, 3, 2));
    ids[u"envelope transfer"_s] = f.transfer(-1, f.groceries, -1, f.rent, 900, QDate(2024, 3, 3));
    ids[u"envelope split"_s] =
        f.envelopeSplit(f.groceries, {{f.rent, 200}, {f.food, 100}}, QDate(2024, 3, 4));
    // The split helpers return the xid of the split itself, so its lines have to be looked up in
    // the store. Kind and envelope together pick one: the 700 line in Groceries, and the 100 side
    // in Food.
    for (int xid = 0; xid < f.store().getCount(); ++xid) {
        const XData& r = f.record(xid);
        if (r.kind == XDataType::ActMultKid && r.envelope == f.groceries)
            ids[u"line"_s] = xid;
        if (r.kind == XDataType::EnvMultKidXfer && r.envelope == f.food)
            ids[u"envelope split line"_s] = xid;
    }
    // The receiving side, as the savings register shows it.
    const int received = f.record(ids[u"transfer out"_s]).partnerXid;

    Register r(XViewMode(kind), kind == 0 ? f.checking : f.food);
    Register savings(XViewMode::Account, f.savings);
    // This name has no entry in ids, because its record is listed in the other register. Without
    // the early return, ids[transaction] would create an entry of 0 and the test would read an
    // unrelated record.
    if (transaction == u"transfer in"_s) {
        QCOMPARE(savings.text(savings.row(received), XDataField(field)), text);
        return;
    }
    // Needed for the row that expects an empty status: an unlisted transaction would give an empty
    // text too and let that case pass.
    QVERIFY2(r.row(ids[transaction]) >= 0, "listed");
    QCOMPARE(r.text(r.row(ids[transaction]), XDataField(field)), text);
}

// Titles depend on the kind of register and on its filter. Details names the opposite side, the
// envelope for an account and the account for an envelope, and the balance column is titled
// Cleared under filter mode 2.
void TestXModel::headers()
{
    RegisterFixture f;
    Register account(XViewMode::Account, f.checking);
    Register envelope(XViewMode::Envelope, f.food, 2);
    const auto title = [](const Register& r, XDataField field) {
        return r.model.headerData(XModel::mapXDataField(field), Qt::Horizontal).toString();
    };
    QCOMPARE(title(account, XDataField::Payee), u"Payable To"_s);
    QCOMPARE(title(envelope, XDataField::Payee), u"Payable To/Description"_s);
    QCOMPARE(title(account, XDataField::Details), u"Envelope/Transfer"_s);
    QCOMPARE(title(envelope, XDataField::Details), u"Account/Transfer"_s);
    QCOMPARE(title(account, XDataField::Balance), u"Balance"_s);
    QCOMPARE(title(envelope, XDataField::Balance), u"Cleared"_s);
    // Section 13 has a title although columnCount is 13, so header code must not use the column
    // count as the bound of valid titles.
    QCOMPARE(account.model.headerData(13, Qt::Horizontal).toString(), u"Amount"_s);
    QVERIFY(!account.model.headerData(0, Qt::Vertical).isValid());
    // A header view asks this role which order the first click on a section should give;
    // descending puts the newest dates on top.
    QCOMPARE(account.model.headerData(0, Qt::Vertical, Qt::InitialSortOrderRole).toInt(),
             int(Qt::DescendingOrder));
}

// The dates are relative to today because the colour depends on whether a transaction still lies
// ahead. Balances add up from the oldest row: 100 cents, then 100 - 500 = -400, then -400 - 700 =
// -1100.
void TestXModel::foregroundColours()
{
    RegisterFixture f;
    const QDate today = QDate::currentDate();
    const int past = f.simple(f.checking, f.food, -500, today.addDays(-2));
    const int future = f.simple(f.checking, f.food, -700, today.addDays(3));
    const int deposit = f.simple(f.checking, f.food, 100, today.addDays(-5));
    Register r(XViewMode::Account, f.checking);
    // Looks the row up by xid, since the default order lists the newest first and not in the order
    // of creation.
    const auto colour = [&r](int xid, XDataField field) {
        return r.model.index(r.row(xid), XModel::mapXDataField(field))
            .data(Qt::ForegroundRole)
            .value<QColor>();
    };
    QCOMPARE(colour(deposit, XDataField::Balance), QColor(Qt::black)); // 1.00
    QCOMPARE(colour(past, XDataField::Payee), QColor(Qt::black));
    QCOMPARE(colour(past, XDataField::Balance), QColor(255, 0, 0)); // -4.00
    QCOMPARE(colour(future, XDataField::Payee), QColor(153, 153, 153));
    QCOMPARE(colour(future, XDataField::Balance), QColor(255, 0, 255)); // -11.00, future
    QCOMPARE(r.text(r.row(future), XDataField::Balance), u"-11.00"_s);
    QVERIFY(r.model.index(r.row(past), 1).data(Qt::ToolTipRole).toString().contains(u"20"_s));
}

// Editability is decided for each cell: computed columns are closed on every row, a split also
// closes its amount and details, and the lock closes everything. A simple transaction and a split
// with a single line show the difference.
void TestXModel::flagsFollowKindAndLock()
{
    RegisterFixture f;
    const int simple = f.simple(f.checking, f.food, -500, QDate(2024, 1, 1));
    const int split = f.accountSplit(f.checking, {{f.food, 100}}, QDate(2024, 1, 2));
    Register r(XViewMode::Account, f.checking);
    const auto editable = [&r](int xid, XDataField field) {
        return bool(r.model.flags(r.model.index(r.row(xid), XModel::mapXDataField(field))) &
                    Qt::ItemIsEditable);
    };
    QVERIFY(editable(simple, XDataField::Details));
    QVERIFY(editable(simple, XDataField::Payment));
    QVERIFY(!editable(simple, XDataField::Balance));
    QVERIFY(!editable(simple, XDataField::Kind));
    QVERIFY(!editable(split, XDataField::Details));
    QVERIFY(!editable(split, XDataField::Payment)); // a split's amount follows its lines
    QVERIFY(editable(split, XDataField::Payee));

    // The setting is changed while the register is open and nothing is rebuilt, so flags has to
    // consult it on each call. A locked row stays selectable, unlike a blank one.
    f.setApp(u"XModel.locked"_s, true);
    QVERIFY(!editable(simple, XDataField::Payee));
    QCOMPARE(r.model.flags(r.model.index(r.row(simple), 2)),
             Qt::ItemIsSelectable | Qt::ItemIsEnabled);
}

// Accepted is what setData returns and shown is the cell's text afterwards. The two are separate
// columns because one does not follow from the other.
void TestXModel::editingInPlace_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("shown");

    // A leading = makes the text arithmetic, so =20+5 is stored as a payment of 25.00.
    QTest::newRow("payment typed as arithmetic")
        << int(XDataField::Payment) << u"=20+5"_s << true << u"25.00"_s;
    QTest::newRow("date") << int(XDataField::Date) << u"4/2/2024"_s << true << u"4/2/24"_s;
    QTest::newRow("memo") << int(XDataField::Memo) << u"lunch"_s << true << u"lunch"_s;
    // The envelope changes to Rent although setData returns false. For the details cell the return
    // value therefore does not tell whether the edit took effect; the shown text does.
    QTest::newRow("known envelope") << int(XDataField::Details) << u"Rent"_s << false << u"Rent"_s;
    QTest::newRow("unknown envelope left alone")
        << int(XDataField::Details) << u"Nowhere"_s << false << u"Food"_s;
    // Only the record's status is at stake in these two rows. It starts at 3: the text 1 takes the
    // mark away, while the text x is accepted and leaves the cell at X.
    QTest::newRow("status 1 unclears")
        << int(XDataField::AccountStatus) << u"1"_s << true << QString();
    QTest::newRow("other status text leaves cleared")
        << int(XDataField::EnvelopeStatus) << u"x"_s << true << u"X"_s;
}

void TestXModel::editingInPlace()
{
    QFETCH(int, field);
    QFETCH(QString, value);
    QFETCH(bool, accepted);
    QFETCH(QString, shown);

    RegisterFixture f;
    // Both statuses start as cleared so that the status rows have something to take away or to
    // keep.
    XTemplate t = RegisterFixture::simpleTemplate(f.checking, f.food, -1000, QDate(2024, 3, 1));
    t.accountStatus = 3;
    t.envelopeStatus = 3;
    const int xid = f.store().createXItem(t).getXid();
    Register r(XViewMode::Account, f.checking);
    const QModelIndex index = r.model.index(0, XModel::mapXDataField(XDataField(field)));
    QCOMPARE(r.model.setData(index, value), accepted);
    // The row is looked up again by xid, so this does not rely on the edited transaction staying
    // in row 0.
    QCOMPARE(r.text(r.row(xid), XDataField(field)), shown);
}

// Cents is the signed amount on the Checking side before the edit, and after is the amount
// expected there afterwards. A view commits a cell's text on leaving it, so the unchanged text has
// to count as no edit.
void TestXModel::leavingTheOtherMoneyCellChangesNothing_data()
{
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<qint64>("after");

    QTest::newRow("deposit row, payment cell left as shown")
        << qint64(5000) << int(XDataField::Payment) << u"0.00"_s << qint64(5000);
    QTest::newRow("payment row, deposit cell left as shown")
        << qint64(-5000) << int(XDataField::Deposit) << u"0.00"_s << qint64(-5000);
    QTest::newRow("own cell left as shown")
        << qint64(-5000) << int(XDataField::Payment) << u"50.00"_s << qint64(-5000);
    // The payment column stores a negative amount, so typing 12 on a row of +5000 turns the
    // deposit into a payment: -1200 cents.
    QTest::newRow("a real payment on a deposit row")
        << qint64(5000) << int(XDataField::Payment) << u"12"_s << qint64(-1200);
}

// A transfer's partner follows an amount change: leaving a cell must not zero both sides.
void TestXModel::leavingTheOtherMoneyCellChangesNothing()
{
    QFETCH(qint64, cents);
    QFETCH(int, field);
    QFETCH(QString, value);
    QFETCH(qint64, after);

    RegisterFixture f;
    // A transfer takes its amount away from the first account, so the sign is turned here: for
    // cents = 5000 the helper gets -5000 and the Checking side ends at +5000, as the next line
    // confirms.
    const int side = f.transfer(f.checking, -1, f.savings, -1, -cents, QDate(2024, 3, 1));
    QCOMPARE(f.record(side).amount.count(), cents);
    Register r(XViewMode::Account, f.checking);
    int changes = 0;
    connect(&f.store(), &XManager::xItemChanged, this, [&changes] { ++changes; });
    // Leaving a cell unchanged still returns true; whether anything was stored shows in the
    // amounts and in the count of announcements.
    QVERIFY(r.model.setData(r.model.index(0, XModel::mapXDataField(XDataField(field))), value));
    QCOMPARE(f.record(side).amount.count(), after);
    QCOMPARE(f.record(f.record(side).partnerXid).amount.count(), -after);
    // Comparing amounts alone would miss a write of the same value. No announcement means the
    // store was not touched.
    if (after == cents)
        QCOMPARE(changes, 0);
}

// The store refuses some values by throwing; setData has to turn that into a warning and a false
// result, because an exception must not travel through Qt's view code.
void TestXModel::refusedValueIsNotThrown()
{
    RegisterFixture f;
    const int xid = f.simple(f.checking, f.food, -1000, QDate(2024, 3, 1));
    Register r(XViewMode::Account, f.checking);
    const QModelIndex payment = r.model.index(0, XModel::mapXDataField(XDataField::Payment));
    // The expectation has to be set before the edit. It also makes the test fail if the warning
    // does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Register edit refused"_s));
    // A number instead of a text skips the reading of typed money, so the limit has to hold for
    // values that arrive as a double too. 1e16 is a thousand times the first amount beyond the
    // largest one.
    QVERIFY(!r.model.setData(payment, QVariant(1e16)));
    QCOMPARE(f.record(xid).amount.count(), -1000);
    // A typing slip in the date cell keeps the date rather than leaving the transaction
    // without one.
    const QModelIndex date = r.model.index(0, XModel::mapXDataField(XDataField::Date));
    QVERIFY(!r.model.setData(date, u"3/45/2024"_s));
    QCOMPARE(f.record(xid).date, QDate(2024, 3, 1));
}

// The rows come from a helper shared through the included header, which has to supply the columns
// locale and date that the test fetches.
void TestXModel::dateCellGivesBackItsDate_data()
{
    fielddates::addRows();
}

// What the cell editor is given is what it hands back when nothing was typed, and a date
// typed with all four digits of its year is that date, however far from today.
void TestXModel::dateCellGivesBackItsDate()
{
    QFETCH(QString, locale);
    QFETCH(QDate, date);
    RegisterFixture f;
    // The default locale applies to the whole process. It is set before the register is built, so
    // the cell's text is written and read back under the same locale.
    QLocale::setDefault(QLocale(locale));
    const int xid = f.simple(f.checking, f.food, -1000, date);
    Register r(XViewMode::Account, f.checking);
    const QModelIndex cell = r.model.index(r.row(xid), XModel::mapXDataField(XDataField::Date));

    QVERIFY(r.model.setData(cell, cell.data(Qt::EditRole)));
    QCOMPARE(f.record(xid).date, date);
    // The register's own short text of the date, typed back unchanged, keeps it as well.
    QVERIFY(r.model.setData(cell, cell.data(Qt::DisplayRole)));
    QCOMPARE(f.record(xid).date, date);

    // The record already holds the expected date at this point, so it is first moved to another
    // one; otherwise an edit that was accepted but not stored would go unnoticed.
    f.store().getXItem(xid).setField(XDataField::Date, QDate(2000, 1, 1));
    QVERIFY(r.model.setData(cell, fielddates::typed(date)));
    QCOMPARE(f.record(xid).date, date);
}

// The rows fail for different reasons: text that cannot be parsed, arithmetic without a finite
// result, and readable numbers that are too large. Payment and deposit are mixed because both
// columns have to refuse.
void TestXModel::unreadableAmountIsRefused_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("typed");

    const int payment = int(XDataField::Payment);
    const int deposit = int(XDataField::Deposit);
    QTest::newRow("unbalanced brackets") << payment << u"(("_s;
    QTest::newRow("a word") << deposit << u"abc"_s;
    // The largest double is about 1.8e308, so this has no finite value.
    QTest::newRow("beyond a double") << payment << u"1e400"_s;
    QTest::newRow("division by zero") << deposit << u"1/0"_s;
    QTest::newRow("twenty nines") << payment << u"99999999999999999999"_s;
    // The largest amount is 9,999,999,999,999.99, so this is exactly one cent more.
    QTest::newRow("a cent past the largest amount") << deposit << u"10,000,000,000,000.00"_s;
    QTest::newRow("the same, negative") << payment << u"-10000000000000"_s;
}

// Text that is no amount the program can hold is refused; nothing is stored as 0.00, neither
// side of a transfer changes and a split keeps its total.
void TestXModel::unreadableAmountIsRefused()
{
    QFETCH(int, field);
    QFETCH(QString, typed);
    RegisterFixture f;
    const int transfer = f.transfer(f.checking, -1, f.savings, -1, 2500, QDate(2024, 3, 1));
    // The lines of 700 and 300 give the split a total of -1000, which has to survive a refused
    // edit of one line.
    const int split = f.accountSplit(f.checking, {{f.food, 700}, {f.rent, 300}}, QDate(2024, 3, 2));
    Register checking(XViewMode::Account, f.checking);
    // The account register lists the split as one row; its line can be edited only where it has a
    // row of its own, in the envelope register.
    Register rent(XViewMode::Envelope, f.rent);
    int changes = 0;
    connect(&f.store(), &XManager::xItemChanged, this, [&changes] { ++changes; });

    const int column = XModel::mapXDataField(XDataField(field));
    QVERIFY(!checking.model.setData(checking.model.index(checking.row(transfer), column), typed));
    QCOMPARE(f.record(transfer).amount.count(), -2500);
    QCOMPARE(f.record(f.record(transfer).partnerXid).amount.count(), 2500);

    // The split's xid is known but not those of its lines, so the Rent line is found by its parent
    // and envelope.
    int line = -1;
    for (int xid = 0; xid < f.store().getCount(); ++xid) {
        if (f.record(xid).parentXid == split && f.record(xid).envelope == f.rent)
            line = xid;
    }
    QVERIFY(line >= 0);
    QVERIFY(!rent.model.setData(rent.model.index(rent.row(line), column), typed));
    QCOMPARE(f.record(line).amount.count(), -300);
    QCOMPARE(f.record(split).amount.count(), -1000);
    // The count covers both refused edits, so neither the transfer, its partner, the line nor the
    // split was written, not even with its old value.
    QCOMPARE(changes, 0);

    // The largest amount itself is still taken.
    QVERIFY(checking.model.setData(checking.model.index(checking.row(transfer), column),
                                   u"9,999,999,999,999.99"_s));
    // The same text goes into the payment or the deposit column depending on the data row, so the
    // sign differs and only the size is compared: 9,999,999,999,999.99 is 999999999999999 cents.
    QCOMPARE(qAbs(f.record(transfer).amount.count()), KvDecimal::MaxStorable);
}

// An emptied amount cell means 0.00, as typed money reads an empty text: the payment becomes
// zero, while the other side's cell, which shows 0.00 already, changes nothing.
void TestXModel::emptyAmountCellIsZero()
{
    RegisterFixture f;
    const int xid = f.simple(f.checking, f.food, -1000, QDate(2024, 3, 1));
    Register r(XViewMode::Account, f.checking);
    const QModelIndex payment = r.model.index(0, XModel::mapXDataField(XDataField::Payment));
    const QModelIndex deposit = r.model.index(0, XModel::mapXDataField(XDataField::Deposit));
    // Both edits return true. This one reads as 0.00, equals what the cell shows and leaves the
    // record alone; the space typed into the payment cell below reads as empty as well and stores
    // 0.
    QVERIFY(r.model.setData(deposit, QString()));
    QCOMPARE(f.record(xid).amount.count(), -1000);
    QVERIFY(r.model.setData(payment, u" "_s));
    QCOMPARE(f.record(xid).amount.count(), 0);
}

// The names are chosen so that letter case matters: ignoring case the order is alpha, Beta, Gamma,
// giving b, a, c. By character code the capitals would come first and give a, c, b, which is also
// the order by date.
void TestXModel::sortingAndItsIndicator()
{
    RegisterFixture f;
    const int a = f.simple(f.checking, f.food, -100, QDate(2024, 1, 3), u"Beta"_s);
    const int b = f.simple(f.checking, f.food, -200, QDate(2024, 1, 1), u"alpha"_s);
    const int c = f.simple(f.checking, f.food, -300, QDate(2024, 1, 2), u"Gamma"_s);
    Register r(XViewMode::Account, f.checking);
    QCOMPARE(RegisterFixture::xids(r.model.getXIndex()), (QList<int>{a, c, b}));
    QSignalSpy resort(&r.model, &XModel::resort);
    QSignalSpy before(&r.model, &XModel::beforeSort);

    r.model.sort(XModel::mapXDataField(XDataField::Payee), Qt::AscendingOrder);
    QCOMPARE(RegisterFixture::xids(r.model.getXIndex()), (QList<int>{b, a, c}));
    QCOMPARE(r.config.getSortInfo().field, XDataField::Payee);
    // The signal carries the column and direction the header should mark. Column 2 is the payee.
    QCOMPARE(resort.takeLast(), (QVariantList{2, QVariant::fromValue(Qt::AscendingOrder)}));
    QCOMPARE(before.count(), 1);
    // Ascending sums run from the top.
    QCOMPARE(r.text(0, XDataField::Balance), u"-2.00"_s);
    // From the top the sums are -200, then -200 - 100 = -300, then -300 - 300 = -600 cents.
    QCOMPARE(r.text(2, XDataField::Balance), u"-6.00"_s);

    // These two columns cannot be sorted by. The rows stay and beforeSort is not emitted, but
    // resort is sent with the order still in force, so a header that has already moved its arrow
    // can put it back.
    for (XDataField ignored : {XDataField::Kind, XDataField::Balance}) {
        r.model.sort(XModel::mapXDataField(ignored), Qt::DescendingOrder);
        QCOMPARE(RegisterFixture::xids(r.model.getXIndex()), (QList<int>{b, a, c}));
        QCOMPARE(resort.takeLast(), (QVariantList{2, QVariant::fromValue(Qt::AscendingOrder)}));
        QCOMPARE(before.count(), 1);
    }
}

// A date edit leaves the row where it is, so it does not jump away while someone is typing in it.
// The register is out of date order from then on until a full rebuild sorts it.
void TestXModel::changedDateKeepsRowsButSums()
{
    RegisterFixture f;
    const int older = f.simple(f.checking, f.food, -100, QDate(2024, 1, 1));
    const int newer = f.simple(f.checking, f.food, -200, QDate(2024, 1, 5));
    Register r(XViewMode::Account, f.checking);
    QCOMPARE(RegisterFixture::xids(r.model.getXIndex()), (QList<int>{newer, older}));
    QVERIFY(r.model.setData(r.model.index(r.row(older), 1), u"1/9/2024"_s));
    QCOMPARE(RegisterFixture::xids(r.model.getXIndex()), (QList<int>{newer, older}));
    // Column 10 is the payment. Sums follow the rows as they stand, not the dates: the lower row
    // gives -150, and the upper one -150 - 200 = -350 cents.
    QVERIFY(r.model.setData(r.model.index(r.row(older), 10), u"1.50"_s));
    QCOMPARE(r.text(0, XDataField::Balance), u"-3.50"_s);
    QCOMPARE(r.text(1, XDataField::Balance), u"-1.50"_s);
    // A full rebuild sorts by the stored dates, and 9 January now comes before 5 January in a list
    // with the newest first.
    r.model.invalidate(true);
    QCOMPARE(RegisterFixture::xids(r.model.getXIndex()), (QList<int>{older, newer}));
}

// Under filter mode 2 the balance column sums what is cleared or pending: 10000 - 2500 = 7500
// cents. The open payment of 1000 does not count, so its row shows the same 75.00 as the pending
// row.
void TestXModel::clearedBalanceEndsOnTheRecBalance()
{
    RegisterFixture f;
    XTemplate t = RegisterFixture::simpleTemplate(f.checking, f.food, 10000, QDate(2024, 1, 1));
    t.accountStatus = 3;
    f.store().createXItem(t);
    const int pending = f.simple(f.checking, f.food, -2500, QDate(2024, 1, 2));
    f.store().getXItem(pending).setField(XDataField::AccountStatus, 2);
    const int open = f.simple(f.checking, f.food, -1000, QDate(2024, 1, 3));
    // The running sum starts from the opposite end of the list in each order, yet the result must
    // be the same. The setting is written before the register is built, because that is where it
    // gets its order.
    for (bool ascending : {false, true}) {
        f.setApp(u"XModel.sortXTableAsc"_s, ascending);
        Register r(XViewMode::Account, f.checking, 2);
        QCOMPARE(r.config.getSumMode(), XSumMode::AccountCleared);
        // The newest listed row shows the cleared balance of the account.
        QCOMPARE(r.text(r.row(open), XDataField::Balance), u"75.00"_s);
        QCOMPARE(r.text(r.row(pending), XDataField::Balance), u"75.00"_s);
    }
}

// One change of status reaches two open registers with different filters. It no longer passes the
// first one's filter, so the row goes there, while the other keeps it and shows the new mark.
void TestXModel::clearingFilterDropsOrKeepsToggledRows()
{
    RegisterFixture f;
    const int xid = f.simple(f.checking, f.food, -500, QDate(2024, 1, 1));
    Register pending(XViewMode::Account, f.checking, 2);
    Register open(XViewMode::Account, f.checking);
    open.config.data.anyCleared = false;
    open.config.data.notCleared = true;
    // Writing to the config does not tell the model anything, so the new filter needs a rebuild.
    open.model.invalidate(true);
    QCOMPARE(open.model.listedCount(), 1);

    f.store().getXItem(xid).setField(XDataField::AccountStatus, 2);
    QCOMPARE(open.model.listedCount(), 0);
    QCOMPARE(pending.model.listedCount(), 1);
    QCOMPARE(pending.text(0, XDataField::AccountStatus), u"*"_s);
}

// Takes each kind of transaction through creation, change and deletion with five registers open.
// After each stage every register is compared with what its own filter accepts from the whole
// store.
void TestXModel::everyKindCreatedChangedDeleted()
{
    RegisterFixture f;
    Register account(XViewMode::Account, f.checking);
    Register savings(XViewMode::Account, f.savings);
    Register food(XViewMode::Envelope, f.food);
    Register groceries(XViewMode::Envelope, f.groceries);
    Register root(XViewMode::Envelope, 0);
    const QList<Register*> all{&account, &savings, &food, &groceries, &root};
    // Checks membership and balances of all the registers. It returns a bool rather than using
    // QCOMPARE, which would leave only the lambda and let the test carry on.
    const auto listedAsAccepted = [&] {
        for (Register* r : all) {
            std::set<int> expected;
            for (int xid = 0; xid < f.store().getCount(); ++xid) {
                const XData& d = f.record(xid);
                if (!d.deleting && r->config.match(d))
                    expected.insert(xid);
            }
            // A set swallows duplicates, so the sizes are compared too; a transaction listed twice
            // would otherwise pass.
            const QList<int> listed = RegisterFixture::xids(r->model.getXIndex());
            if (std::set<int>(listed.begin(), listed.end()) != expected ||
                int(expected.size()) != listed.size())
                return false;
            // Works on a copy, because resumming overwrites the sums. The model kept its own up to
            // date change by change, and both ways must agree.
            XIndex resummed = r->model.getXIndex();
            f.store().resumXIndex(resummed, r->config.getSumMode(), r->config.getSortInfo());
            for (int row = 0; row < resummed.size(); ++row) {
                if (resummed[row].sum != r->model.getXIndex()[row].sum)
                    return false;
            }
        }
        return true;
    };

    const int simple = f.simple(f.checking, f.groceries, -1500, QDate(2024, 2, 1));
    const int xfer = f.transfer(f.checking, -1, f.savings, -1, 4000, QDate(2024, 2, 2));
    const int envXfer = f.transfer(-1, f.groceries, -1, f.food, 700, QDate(2024, 2, 3));
    // A positive number names an envelope and a negated one an account, so the third line of this
    // split is a transfer to Savings.
    const int split = f.accountSplit(
        f.checking, {{f.groceries, 300}, {f.food, 200}, {-f.savings, 100}}, QDate(2024, 2, 4));
    const int envSplit =
        f.envelopeSplit(f.food, {{f.groceries, 50}, {f.rent, 25}}, QDate(2024, 2, 5));
    QVERIFY(listedAsAccepted());
    // Seven rows for Food and Groceries together: the simple payment, both sides of the envelope
    // transfer, two lines of the account split, then the envelope split itself and its Groceries
    // side. The Rent side is not below Food.
    QCOMPARE(food.model.listedCount(), 7);

    XManager& s = f.store();
    // Moving the payment from Groceries to Rent takes it out of two registers while the root
    // register keeps it.
    s.getXItem(simple).setField(XDataField::Envelope, f.rent);
    // A number given to setField is in whole units, so this is 45.00, while the fixture's helpers
    // take cents.
    s.getXItem(xfer).setField(XDataField::Payment, 45);
    s.getXItem(envXfer).setField(XDataField::Date, QDate(2024, 1, 1));
    s.getXItem(split).setField(XDataField::Payee, u"Changed"_s);
    // Changes one line and stops. The edit goes through the line because a split's own amount
    // follows its lines, so the account register has to pick up the new total.
    for (int xid = 0; xid < s.getCount(); ++xid) {
        if (f.record(xid).kind == XDataType::ActMultKid && f.record(xid).parentXid == split) {
            s.getXItem(xid).setField(XDataField::Payment, 9);
            break;
        }
    }
    s.getXItem(envSplit).setField(XDataField::EnvelopeStatus, 2);
    QVERIFY(listedAsAccepted());

    // Deleting these five is enough to empty every register: partners and split lines go with the
    // transaction they belong to.
    for (int xid : {simple, xfer, envXfer, split, envSplit})
        s.deleteXItem(s.getXItem(xid));
    QVERIFY(listedAsAccepted());
    for (Register* r : all)
        QCOMPARE(r->model.listedCount(), 0);
}

// Both sides of this transfer lie below Food, so one register gets two rows from one transaction.
// Qt requires each insertion to be announced for exactly the rows it adds, so the rows may not
// enter the list together.
void TestXModel::transferBetweenTwoChildrenAddsTwoRowsOneByOne()
{
    RegisterFixture f;
    const int cafe = f.data().envelopeList.insertEnvelope(f.food, 1);
    f.data().envelopeList.getEnvelopeById(cafe)->setName(u"Cafe"_s);
    Register food(XViewMode::Envelope, f.food);
    QList<int> counts;
    // The handler reads the count at the moment of the signal. It sees 1 and then 2; if both rows
    // were in place before the first signal, it would see 2 twice.
    connect(&food.model, &QAbstractItemModel::rowsInserted, this,
            [&] { counts.append(food.model.listedCount()); });
    const int side = f.transfer(-1, f.groceries, -1, cafe, 1200, QDate(2024, 2, 1));
    QCOMPARE(counts, (QList<int>{1, 2}));
    // The top row sums both sides: -1200 + 1200 = 0.
    QCOMPARE(food.text(0, XDataField::Balance), u"0.00"_s);

    counts.clear();
    QList<int> removed;
    connect(&food.model, &QAbstractItemModel::rowsRemoved, this,
            [&] { removed.append(food.model.listedCount()); });
    f.store().deleteXItem(f.store().getXItem(side));
    QCOMPARE(removed, (QList<int>{1, 0}));
}

void TestXModel::splitLinesInOneEnvelopeRegisterOneByOne()
{
    RegisterFixture f;
    Register food(XViewMode::Envelope, f.food);
    Register account(XViewMode::Account, f.checking);
    int inserted = 0;
    connect(&food.model, &QAbstractItemModel::rowsInserted, this,
            [&](const QModelIndex&, int first, int last) {
                // A failed comparison leaves the lambda before the increment, so the count checked
                // below goes wrong as well.
                QCOMPARE(first, last);
                ++inserted;
            });
    f.accountSplit(f.checking, {{f.groceries, 300}, {f.food, 200}, {f.groceries, 100}},
                   QDate(2024, 2, 1));
    QCOMPARE(inserted, 3);
    // The envelope register lists the three lines, -300 - 200 - 100 = -600 cents, while the
    // account register lists the split as a single row.
    QCOMPARE(food.model.listedCount(), 3);
    QCOMPARE(account.model.listedCount(), 1);
    QCOMPARE(food.text(0, XDataField::Balance), u"-6.00"_s);
}

// Applies 400 pseudo-random creations, deletions and edits and compares five registers with the
// store after every step, so a failure points at the step that caused it.
void TestXModel::seededEditsKeepSumsAndMembership()
{
    RegisterFixture f;
    XManager& s = f.store();
    // The generator's sequence is fixed by the C++ standard, so a given seed repeats the same run
    // everywhere.
    std::mt19937 random(20240315);
    // Gives 0 to n - 1; n must not be 0. The remainder is used because the results of the standard
    // distributions differ between library implementations.
    const auto pick = [&random](int n) {
        return int(random() % unsigned(n));
    };
    const QList<int> accounts{f.checking, f.savings};
    const QList<int> envelopes{f.food, f.groceries, f.rent};
    const auto date = [&] {
        return QDate(2024, 1, 1).addDays(pick(60));
    };

    QList<Register*> registers;
    registers.append(new Register(XViewMode::Account, f.checking));
    registers.append(new Register(XViewMode::Account, f.savings, 2));
    registers.append(new Register(XViewMode::Envelope, f.food));
    registers.append(new Register(XViewMode::Envelope, f.rent, 3));
    registers.append(new Register(XViewMode::Envelope, 0));
    // One register is sorted by payee, so its sums run in an order that has nothing to do with
    // dates.
    registers[2]->model.sort(2, Qt::AscendingOrder);

    QList<int> mains;
    for (int step = 0; step < 400; ++step) {
        const int roll = pick(10);
        // Three rolls in ten create, one deletes and six edit. Creating comes first until five
        // transactions exist, so the other branches never pick from an empty list.
        if (roll < 3 || mains.size() < 5) {
            const int kind = pick(4);
            int xid = -1;
            // The amount runs from -15000 to 4999 cents, so both payments and deposits occur.
            if (kind == 0)
                xid = f.simple(accounts[pick(2)], envelopes[pick(3)], pick(20000) - 15000, date());
            else if (kind == 1)
                xid = f.transfer(f.checking, -1, f.savings, -1, pick(9000) + 1, date());
            else if (kind == 2)
                xid =
                    f.transfer(-1, f.groceries, -1, envelopes[pick(2) * 2], pick(9000) + 1, date());
            else
                xid =
                    f.accountSplit(accounts[pick(2)],
                                   {{f.groceries, pick(500) + 1}, {f.rent, pick(500) + 1}}, date());
            mains.append(xid);
        } else if (roll < 4) {
            // takeAt also removes the xid from the list; a deleted xid can be given to a new
            // record and must not be used under its old meaning.
            const int xid = mains.takeAt(pick(mains.size()));
            s.deleteXItem(s.getXItem(xid));
        } else {
            XItem& item = s.getXItem(mains[pick(mains.size())]);
            const int what = pick(5);
            // A split refuses a payment of its own. A refused payment or envelope status falls
            // through to the last branch, which sets the envelope if the item allows it and
            // otherwise leaves the step without an edit.
            if (what == 0 && item.canSetField(XDataField::Payment))
                item.setField(XDataField::Payment, double(pick(9000)) / 100);
            else if (what == 1)
                item.setField(XDataField::AccountStatus, pick(2) + 1);
            else if (what == 2 && item.canSetField(XDataField::EnvelopeStatus))
                item.setField(XDataField::EnvelopeStatus, pick(2) + 1);
            else if (what == 3)
                item.setField(XDataField::Date, date());
            else if (item.canSetField(XDataField::Envelope))
                item.setField(XDataField::Envelope, envelopes[pick(3)]);
        }
        // Membership is compared as a set because a changed date may leave a row out of order. The
        // sums are recomputed in the listed order, so they have to agree all the same.
        for (Register* r : std::as_const(registers)) {
            std::set<int> expected;
            for (int xid = 0; xid < s.getCount(); ++xid) {
                if (r->config.match(s.getXData(xid)))
                    expected.insert(xid);
            }
            const QList<int> listed = RegisterFixture::xids(r->model.getXIndex());
            QCOMPARE(std::set<int>(listed.begin(), listed.end()), expected);
            XIndex resummed = r->model.getXIndex();
            s.resumXIndex(resummed, r->config.getSumMode(), r->config.getSortInfo());
            for (int row = 0; row < resummed.size(); ++row)
                QCOMPARE(r->model.getXIndex()[row].sum, resummed[row].sum);
        }
    }
    qDeleteAll(registers);
}

// A register of a few nodes gathers its rows from the lists of its nodes, which follow the
// store one announcement at a time; whatever happened, a rebuild lists what a walk of the
// whole store lists, in the same order with the same sums.
void TestXModel::rebuildsAgreeWithTheWholeStore()
{
    RegisterFixture f;
    XManager& s = f.store();
    EnvelopeList& tree = f.data().envelopeList;
    // Starts below Rent, so the Rent register covers it until a random move takes it elsewhere.
    const int extra = tree.insertEnvelope(f.rent, 0);
    tree.getEnvelopeById(extra)->setName(u"Extra"_s);
    std::mt19937 random(7);
    const auto pick = [&random](int n) {
        return int(random() % unsigned(n));
    };
    const QList<int> envelopes{f.food, f.groceries, f.rent, extra};

    std::vector<std::unique_ptr<Register>> registers;
    registers.push_back(std::make_unique<Register>(XViewMode::Account, f.savings));
    registers.push_back(std::make_unique<Register>(XViewMode::Envelope, f.groceries));
    registers.push_back(std::make_unique<Register>(XViewMode::Envelope, f.rent, 2));
    registers.push_back(std::make_unique<Register>(XViewMode::Envelope, extra));
    registers.push_back(std::make_unique<Register>(XViewMode::Envelope, f.food));
    // The widest register here, also sorted differently, so both the large and the small case are
    // compared with the full walk.
    registers.back()->model.sort(2, Qt::AscendingOrder);
    // Most records elsewhere, so that the small registers gather from their nodes' lists.
    for (int i = 0; i < 600; ++i)
        f.simple(f.checking, f.food, -100 - i, QDate(2024, 1, 1).addDays(i % 40));

    QList<int> mains;
    for (int step = 0; step < 300; ++step) {
        const int roll = pick(12);
        // Of twelve rolls three create, three delete, four edit, one moves the extra envelope and
        // one adds a new envelope. Creating until four transactions exist keeps the picks below
        // off an empty list.
        if (roll < 3 || mains.size() < 4) {
            mains.append(pick(2) == 0
                             ? f.simple(pick(2) ? f.checking : f.savings, envelopes[pick(4)],
                                        -pick(5000), QDate(2024, 2, 1).addDays(pick(30)))
                             : f.accountSplit(f.savings, {{envelopes[pick(4)], pick(300) + 1}},
                                              QDate(2024, 2, 1).addDays(pick(30))));
        } else if (roll < 6) {
            const int xid = mains.takeAt(pick(mains.size()));
            s.deleteXItem(s.getXItem(xid)); // its xid goes to the next new record
        } else if (roll < 10) {
            XItem& item = s.getXItem(mains[pick(mains.size())]);
            // A split has no single envelope, so each field is asked for before it is set. Both
            // can change in one step, which takes a record from one node's list to another's.
            if (item.canSetField(XDataField::Envelope))
                item.setField(XDataField::Envelope, envelopes[pick(4)]);
            if (item.canSetField(XDataField::Account))
                item.setField(XDataField::Account, pick(2) ? f.checking : f.savings);
            item.setField(XDataField::AccountStatus, pick(2) + 1);
        } else if (roll == 10) {
            // The move changes which registers cover the envelope's records without touching a
            // record. It may also land on the parent it already has.
            tree.moveEnvelope(extra, pick(2) ? f.food : f.rent, 0);
        } else {
            const int added = tree.insertEnvelope(f.groceries, 0);
            tree.getEnvelopeById(added)->setName(u"New %1"_s.arg(added));
        }
        // Compares after steps 19, 39 and so on up to 299, so each of the 15 checks follows twenty
        // changes.
        if (step % 20 != 19)
            continue;
        for (const auto& r : registers) {
            r->model.invalidate(true);
            // Starts from an empty index and a new sort context, so nothing the register remembers
            // can influence the expected list.
            XIndex whole;
            s.refreshXIndex(whole, r->config.getSumMode(), r->config, r->config.getSortInfo(),
                            XSortContext());
            QCOMPARE(RegisterFixture::xids(r->model.getXIndex()), RegisterFixture::xids(whole));
            for (int row = 0; row < whole.size(); ++row)
                QCOMPARE(r->model.getXIndex()[row].sum, whole[row].sum);
        }
    }
    // The records of the deleted envelope pass to Groceries, so the remaining registers have to
    // find them there. The register on the deleted envelope has no node any more and is passed
    // over.
    tree.deleteEnvelope(extra, f.groceries);
    for (const auto& r : registers) {
        if (r->config.getId() == extra)
            continue;
        r->model.invalidate(true);
        XIndex whole;
        s.refreshXIndex(whole, r->config.getSumMode(), r->config, r->config.getSortInfo(),
                        XSortContext());
        QCOMPARE(RegisterFixture::xids(r->model.getXIndex()), RegisterFixture::xids(whole));
    }
}

// The registers are never told to rebuild here; the counts hold because the models react to
// changes of the account and envelope trees themselves.
void TestXModel::treeChangesRebuild()
{
    RegisterFixture f;
    f.simple(f.checking, f.groceries, -500, QDate(2024, 1, 1));
    f.simple(f.savings, f.rent, -700, QDate(2024, 1, 2));
    Register food(XViewMode::Envelope, f.food);
    Register checking(XViewMode::Account, f.checking);
    QCOMPARE(food.model.listedCount(), 1);

    // Rent moves below Food: its records join the Food register.
    f.data().envelopeList.moveEnvelope(f.rent, f.food, 0);
    QCOMPARE(food.model.listedCount(), 2);
    // Savings goes with its records; the other registers rebuild without them.
    f.data().accountList.deleteAccount(f.savings);
    QCOMPARE(food.model.listedCount(), 1);
    // Groceries goes, its records to Rent: still below Food.
    f.data().envelopeList.deleteEnvelope(f.groceries, f.rent);
    QCOMPARE(food.model.listedCount(), 1);
    QCOMPARE(checking.text(0, XDataField::Details), u"Rent"_s);
}

// The node is given by name because ids exist only once the fixture does. Touched says whether the
// batch changes anything the register lists, and so whether one announcement or none is expected.
void TestXModel::batchCatchesUpOnceAsAFreshBuild_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("node");
    QTest::addColumn<int>("filter");
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<bool>("touched");

    const int account = int(XViewMode::Account);
    const int envelope = int(XViewMode::Envelope);
    QTest::newRow("account") << account << u"checking"_s << 0 << false << true;
    QTest::newRow("account, ascending") << account << u"checking"_s << 0 << true << true;
    QTest::newRow("account, uncleared and pending")
        << account << u"checking"_s << 2 << false << true;
    QTest::newRow("envelope and its child") << envelope << u"food"_s << 0 << false << true;
    QTest::newRow("root envelope") << envelope << u"root"_s << 0 << false << true;
    QTest::newRow("account the batch leaves alone")
        << account << u"savings"_s << 0 << false << false;
    QTest::newRow("envelope the batch leaves alone") << envelope << u"rent"_s << 0 << true << false;
}

// Within a batch a register announces nothing row by row; when it ends, a register the batch
// concerned lists what a fresh build lists (new rows placed, changed dates sorted again, left
// and deleted rows gone, balances summed again) after one layout change, and one the batch
// left alone announces nothing. Afterwards single changes move single rows again.
void TestXModel::batchCatchesUpOnceAsAFreshBuild()
{
    QFETCH(int, kind);
    QFETCH(QString, node);
    QFETCH(int, filter);
    QFETCH(bool, ascending);
    QFETCH(bool, touched);

    RegisterFixture f;
    f.setApp(u"XModel.sortXTableAsc"_s, ascending);
    XManager& s = f.store();
    // Gives both sides the same status, so a filter on either the account or the envelope side
    // sees the same thing.
    const auto made = [&](int envelope, qint64 cents, int day, int status) {
        XTemplate t =
            RegisterFixture::simpleTemplate(f.checking, envelope, cents, QDate(2024, 3, day));
        t.accountStatus = status;
        t.envelopeStatus = status;
        return s.createXItem(t).getXid();
    };
    // Each of these records meets one kind of change in the batch: losing its mark, moving to
    // another date, being deleted, leaving the register, and changing its amount in place.
    const int cleared = made(f.food, -1000, 1, 3);
    const int moving = made(f.groceries, -2000, 2, 1);
    const int deleted = made(f.food, -3000, 3, 2);
    const int leaving = made(f.groceries, -4000, 4, 1);
    const int kept = made(f.food, 50000, 5, 3);
    f.simple(f.savings, f.rent, -500, QDate(2024, 3, 6));
    // Where the leaving record goes: nodes no register here lists.
    const int cash = f.data().accountList.insertAccount(0, AccountType::Cash, 2);
    const int spare = f.data().envelopeList.insertEnvelope(0, 2);
    const QMap<QString, int> nodes{{u"checking"_s, f.checking},
                                   {u"savings"_s, f.savings},
                                   {u"food"_s, f.food},
                                   {u"rent"_s, f.rent},
                                   {u"root"_s, 0}};
    Register r(XViewMode(kind), nodes[node], filter);
    const QList<int> before = RegisterFixture::xids(r.model.getXIndex());
    // Created after the register's first build, so that build is not counted.
    RowSignals announced(r.model);

    {
        const XBatchScope batch(s);
        {
            const XBatchScope nested(s);
            // The days are out of order on purpose: 7, 3 and 9 March have to be sorted in among
            // the existing rows and not merely added at one end.
            for (int day : {7, 3, 9})
                made(day == 3 ? f.groceries : f.food, -100 * day, day, 1);
            s.getXItem(cleared).setField(XDataField::AccountStatus, 1); // unmarked
            s.getXItem(cleared).setField(XDataField::EnvelopeStatus, 1);
            s.getXItem(moving).setField(XDataField::Date, QDate(2024, 3, 8));
            s.getXItem(moving).setField(XDataField::AccountStatus, 2); // confirmed
            // From 500.00 to 600.00, which shifts the balance of the rows that sum over it without
            // moving any row.
            s.getXItem(kept).setField(XDataField::Deposit, 600);
            // Account and envelope both change, so the record leaves account and envelope
            // registers alike. The root register still covers it, since the spare envelope lies
            // directly below the root.
            s.getXItem(leaving).setField(XDataField::Account, cash);
            s.getXItem(leaving).setField(XDataField::Envelope, spare);
            s.deleteXItem(s.getXItem(deleted));
            // The deleted record's xid comes back at once.
            QCOMPARE(made(f.groceries, -250, 10, 2), deleted);
        }
        // The inner scope has ended by now, and still nothing may be announced: catching up
        // belongs to the end of the outermost batch.
        QCOMPARE(announced.total(), 0);
    }

    // Exactly one layout change, with no insertion, removal or reset beside it, whatever number of
    // rows came and went.
    if (touched) {
        QCOMPARE(announced.layouts, 1);
        QCOMPARE(announced.total(), 1);
    } else {
        QCOMPARE(announced.total(), 0);
        QCOMPARE(RegisterFixture::xids(r.model.getXIndex()), before);
    }
    QCOMPARE(differenceFromAFreshBuild(r), QString());

    // Outside a batch a new transaction is one new row, as before.
    const int single = made(f.food, -5, 11, 1);
    // Registers that do not accept the new record have nothing to show here. For the others the
    // counters still hold the batch: one layout change plus one insertion is 2.
    if (r.config.match(f.record(single))) {
        QCOMPARE(announced.inserted, 1);
        QCOMPARE(announced.total(), touched ? 2 : 1);
    }
    QCOMPARE(differenceFromAFreshBuild(r), QString());
}

// Kept says whether the current cell must still be on its transaction after the batch or must be
// gone.
void TestXModel::batchKeepsTheCurrentTransaction_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("kept");

    QTest::newRow("newer rows come before it") << u"newer rows"_s << true;
    QTest::newRow("its date moves it") << u"date"_s << true;
    QTest::newRow("its amount changes every balance") << u"amount"_s << true;
    QTest::newRow("it leaves the register") << u"account"_s << false;
    QTest::newRow("it is deleted") << u"deleted"_s << false;
    QTest::newRow("it is deleted and its xid made again") << u"xid again"_s << false;
}

// The current cell and the selection stay on their transaction through the batch's catching
// up, or go when it left the register; never onto another transaction.
void TestXModel::batchKeepsTheCurrentTransaction()
{
    QFETCH(QString, change);
    QFETCH(bool, kept);

    RegisterFixture f;
    XManager& s = f.store();
    for (int day = 1; day <= 6; ++day)
        f.simple(f.checking, f.food, -100 * day, QDate(2024, 3, day));
    // Shares its date with another payment, so its place among equal dates matters too.
    const int current = f.simple(f.checking, f.groceries, -700, QDate(2024, 3, 3));
    Register r(XViewMode::Account, f.checking);
    // A selection model keeps its place through persistent indexes, which the model itself has to
    // move when it announces a layout change.
    QItemSelectionModel selection(&r.model);
    const int column = XModel::mapXDataField(XDataField::Payee);
    selection.setCurrentIndex(r.model.index(r.row(current), column),
                              QItemSelectionModel::ClearAndSelect);
    // The blank row after the listed ones, as a view's own index into it.
    const QPersistentModelIndex blank(r.model.index(r.model.listedCount(), 0));

    {
        const XBatchScope batch(s);
        // Three newer rows go in above it in every case, so staying at the old row number would
        // put the selection on another transaction.
        for (int day = 20; day < 23; ++day)
            f.simple(f.checking, f.food, -5, QDate(2024, 3, day));
        if (change == u"date"_s)
            s.getXItem(current).setField(XDataField::Date, QDate(2024, 3, 30));
        else if (change == u"amount"_s)
            s.getXItem(current).setField(XDataField::Payment, 99);
        else if (change == u"account"_s)
            s.getXItem(current).setField(XDataField::Account, f.savings);
        else if (change == u"deleted"_s || change == u"xid again"_s)
            s.deleteXItem(s.getXItem(current));
        if (change == u"deleted"_s) {
            // Its row stays until the batch ends, with nothing left to edit in it.
            const QModelIndex stale = selection.currentIndex();
            QCOMPARE(r.model.getXid(stale.row()), current);
            QCOMPARE(r.model.flags(stale), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Register edit refused"_s));
            QVERIFY(!r.model.setData(stale, u"Someone"_s));
        }
        // The new record equals the deleted one in every value and even in its xid, and yet it is
        // a different transaction. Comparing xids alone when catching up would wrongly keep the
        // selection.
        if (change == u"xid again"_s)
            QCOMPARE(f.simple(f.checking, f.groceries, -700, QDate(2024, 3, 3)), current);
    }

    QCOMPARE(differenceFromAFreshBuild(r), QString());
    const QModelIndex now = selection.currentIndex();
    const QModelIndexList selected = selection.selectedIndexes();
    if (kept) {
        QVERIFY(now.isValid());
        QCOMPARE(r.model.getXid(now.row()), current);
        QCOMPARE(now.column(), column);
        // One cell was selected, so exactly that one may be selected now, at its new row.
        QCOMPARE(selected, QModelIndexList{now});
    } else {
        QVERIFY(!now.isValid());
        QVERIFY(selected.isEmpty());
    }
    // Seven rows were listed at the start, so the blank index stood at row 7. With three new rows
    // it must be at 10, or at 9 when the current transaction has gone.
    QCOMPARE(blank.row(), r.model.listedCount());
}

// A refusal thrown out of a batch half done still brings the registers up to date, once.
void TestXModel::refusalInABatchStillCatchesUp()
{
    RegisterFixture f;
    XManager& s = f.store();
    const int earlier = f.simple(f.checking, f.food, -100, QDate(2024, 3, 1));
    Register account(XViewMode::Account, f.checking, 2);
    Register food(XViewMode::Envelope, f.food);
    RowSignals announced(account.model);
    try {
        // The scope ends while the exception unwinds, so the registers have already caught up when
        // the catch block is reached.
        const XBatchScope batch(s);
        f.simple(f.checking, f.food, -200, QDate(2024, 3, 2));
        s.getXItem(earlier).setField(XDataField::AccountStatus, 2);
        s.getXItem(earlier).setField(XDataField::Date, QDate(2024, 3, 5));
        f.simple(f.checking, 9999, -300, QDate(2024, 3, 3)); // no such envelope
        QFAIL("the store took a transaction on an envelope it does not have");
    } catch (const QString&) {
    }
    QVERIFY(!s.batching());
    QCOMPARE(announced.layouts, 1);
    QCOMPARE(announced.total(), 1);
    // The two that count are the earlier payment, now pending, and the one added before the
    // refusal. The refused transaction leaves no row.
    QCOMPARE(account.model.listedCount(), 2);
    // Its date moved to 5 March, ahead of the other on 2 March, so catching up also sorts again
    // after a refusal.
    QCOMPARE(account.row(earlier), 0);
    QCOMPARE(differenceFromAFreshBuild(account), QString());
    QCOMPARE(differenceFromAFreshBuild(food), QString());
}

// The column widths a user set stay when the register catches up, also when the transaction
// of the top row has gone.
void TestXModel::catchingUpKeepsTheColumnWidths()
{
    RegisterFixture f;
    XManager& s = f.store();
    const int top = f.simple(f.checking, f.food, -100, QDate(2024, 3, 9));
    f.simple(f.checking, f.food, -100, QDate(2024, 3, 1));
    Register r(XViewMode::Account, f.checking);
    // Declared after the register, so the view is gone before the model it shows.
    QTableView view;
    view.setModel(&r.model);
    const int payee = XModel::mapXDataField(XDataField::Payee);
    const int memo = XModel::mapXDataField(XDataField::Memo);
    view.horizontalHeader()->resizeSection(payee, 317);
    view.horizontalHeader()->resizeSection(memo, 41);
    // The case depends on the deleted transaction being in the top row: a horizontal header
    // carries its sections over a layout change by indexes into row 0, and those are the ones that
    // vanish here.
    QCOMPARE(r.row(top), 0);
    {
        const XBatchScope batch(s);
        s.deleteXItem(s.getXItem(top));
        f.simple(f.checking, f.food, -100, QDate(2024, 3, 2));
    }
    QCOMPARE(differenceFromAFreshBuild(r), QString());
    // The widths are unlike any default, so a header that had rebuilt its sections would not show
    // them by chance.
    QCOMPARE(view.horizontalHeader()->sectionSize(payee), 317);
    QCOMPARE(view.horizontalHeader()->sectionSize(memo), 41);
}

// Supplies main with an application object, which the table view needs. The moc output is included
// below because a class with Q_OBJECT is declared in a source file here.
QTEST_MAIN(TestXModel)
#include "tst_xmodel.moc"
