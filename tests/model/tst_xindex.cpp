/*
 * Checks how an index over the record store is filled, ordered and summed, and how a list of
 * templates is sorted. Most index tests add records to a fresh XManager, build an XIndex from a
 * filter, a sum mode, a sort choice and a context of names, and then compare the xids and running
 * sums from top to bottom. Expectations rely on a new store giving out the xids 0, 1, 2 and so on
 * in the order of adding, so an xid doubles as a position in the test's list. The refresh, resort
 * and resum tests then change an existing index and check which of rows, order and sums may move.
 */
#include "accountlist.h"
#include "envelopelist.h"
#include "xfilter.h"
#include "xindex.h"
#include "xrecordfixture.h"
#include "xtemplate.h"

#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

// These types travel through test columns as QVariant values. The macros must stand outside any
// namespace.
Q_DECLARE_METATYPE(RecordSpec)
Q_DECLARE_METATYPE(XDataField)
Q_DECLARE_METATYPE(XSumMode)
Q_DECLARE_METATYPE(XTemplateField)

namespace {

QList<int> xidsOf(const XIndex& index)
{
    QList<int> xids;
    for (const XIndexItem& item : index)
        xids.append(item.xid);
    return xids;
}

// Gives the raw counts, in hundredths, so that an expected 1200 means 12.00.
QList<qint64> sumsOf(const XIndex& index)
{
    QList<qint64> sums;
    for (const XIndexItem& item : index)
        sums.append(item.sum.count());
    return sums;
}

// Accepts everything, free records included, so that the index shows exactly what the store
// holds apart from records being deleted.
class AcceptAll final : public XFilter
{
public:
    bool match(const XData&) const override { return true; }
};

// Mode 0 sorts as an account register and mode 1 as an envelope register. The names differ in
// order from their ids, as with Auto, envelope 3, before Food, envelope 1, so sorting by id
// instead of name would show.
XSortContext sortContext(int mode)
{
    XSortContext context;
    context.mode = mode;
    // Accounts 8 and 9 are missing: both read as the empty name.
    context.accounts = {{0, u"Accounts"_s}, {1, u"Checking"_s}, {2, u"Savings"_s}, {3, u"Visa"_s}};
    context.envelopes = {{0, u"Envelopes"_s}, {1, u"Food"_s}, {2, u"Rent"_s}, {3, u"Auto"_s}};
    return context;
}

// Leaves the other fields at the defaults of RecordSpec. The index tests count on account 1 among
// them, since they filter with XFilterAccount(1).
RecordSpec rec(qint64 cents, QDate date = QDate(2024, 5, 10))
{
    RecordSpec spec;
    spec.cents = cents;
    spec.date = date;
    return spec;
}

RecordSpec withCode(RecordSpec spec, const QString& code)
{
    spec.code = code;
    return spec;
}

const QDate day1(2024, 5, 1);
const QDate day2(2024, 5, 2);
const QDate day3(2024, 5, 3);

} // namespace

// Has no fields: a test that needs records makes its own store, which keeps the xids starting at 0
// and lets a test run alone.
class TestXIndex : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before the other slots. From here on QStandardPaths gives test locations,
    // so settings or files of the user running the tests are not touched.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void filters_data();
    void filters();
    void descendantFilters();

    void buildKeepsXidOrderWithoutComparator_data();
    void buildKeepsXidOrderWithoutComparator();
    void buildLeavesOutRecordsBeingDeleted();

    void runningSums_data();
    void runningSums();
    void resortWithoutSumModeKeepsEachSum();
    void resumFollowsChangedAmounts();

    void indexOf_data();
    void indexOf();

    void comparatorOrder_data();
    void comparatorOrder();

    void templateSort_data();
    void templateSort();
    void templateSortInPlanDescendingPutsPlanFirst();
};

void TestXIndex::filters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("argument");
    QTest::addColumn<QString>("text");
    QTest::addColumn<RecordSpec>("record");
    QTest::addColumn<bool>("accepted");

    // The account and the envelope have different ids, so a filter that looks at the wrong side
    // fails: one row asks the envelope filter for 3, which is this record's account.
    RecordSpec onThree;
    onThree.account = 3;
    onThree.envelope = 7;
    // With all ids 0, this record would match an argument of 0 by number alone. The rows using it
    // show that the filters must look at the kind as well.
    RecordSpec freeRecord; // as deletion leaves it: every id 0
    freeRecord.kind = XDataType::Free;
    freeRecord.account = 0;
    freeRecord.envelope = 0;
    freeRecord.parentXid = 0;

    QTest::newRow("account: its record") << "account" << 3 << QString() << onThree << true;
    QTest::newRow("account: another account") << "account" << 4 << QString() << onThree << false;
    QTest::newRow("account: free record on the root id")
        << "account" << 0 << QString() << freeRecord << false;
    QTest::newRow("envelope: its record") << "envelope" << 7 << QString() << onThree << true;
    QTest::newRow("envelope: another envelope") << "envelope" << 3 << QString() << onThree << false;
    QTest::newRow("envelope: free record on the root id")
        << "envelope" << 0 << QString() << freeRecord << false;

    // All three kinds count as lines of a split, and each is tried with its own parent, 12, and
    // with another, 13.
    for (const XDataType kind :
         {XDataType::ActMultKid, XDataType::ActMultKidXfer, XDataType::EnvMultKidXfer}) {
        RecordSpec line;
        line.kind = kind;
        line.parentXid = 12;
        QTest::addRow("split lines: kind %d of the split", int(kind))
            << "kids" << 12 << QString() << line << true;
        QTest::addRow("split lines: kind %d of another split", int(kind))
            << "kids" << 13 << QString() << line << false;
    }
    // Has the parent asked for but a kind that isn't a line, so a match on parentXid alone would
    // wrongly accept it.
    RecordSpec transferSide;
    transferSide.kind = XDataType::Xfer;
    transferSide.parentXid = 12;
    QTest::newRow("split lines: not a line kind")
        << "kids" << 12 << QString() << transferSide << false;
    QTest::newRow("split lines: free record, split 0")
        << "kids" << 0 << QString() << freeRecord << false;

    RecordSpec signed_;
    signed_.signature = u"BANK-0042"_s;
    RecordSpec unsigned_;
    // Fills the signature to its limit of 63 units, to show that a comparison reaches the last
    // unit.
    RecordSpec longSigned;
    longSigned.signature = QString(63, u'S');
    QTest::newRow("signature: equal") << "sign" << 0 << u"BANK-0042"_s << signed_ << true;
    QTest::newRow("signature: other case") << "sign" << 0 << u"bank-0042"_s << signed_ << false;
    QTest::newRow("signature: text is a prefix")
        << "sign" << 0 << u"BANK-004"_s << signed_ << false;
    QTest::newRow("signature: text is longer")
        << "sign" << 0 << u"BANK-00421"_s << signed_ << false;
    QTest::newRow("signature: full-length")
        << "sign" << 0 << QString(63, u'S') << longSigned << true;
    // An empty text is a real search for records without a signature, not a wildcard: it accepts
    // the unsigned record and refuses both the signed one and the free one.
    QTest::newRow("signature: empty text, unsigned record")
        << "sign" << 0 << QString() << unsigned_ << true;
    QTest::newRow("signature: empty text, signed record")
        << "sign" << 0 << QString() << signed_ << false;
    QTest::newRow("signature: empty text, free record")
        << "sign" << 0 << QString() << freeRecord << false;
}

void TestXIndex::filters()
{
    QFETCH(QString, filter);
    QFETCH(int, argument);
    QFETCH(QString, text);
    QFETCH(RecordSpec, record);
    QFETCH(bool, accepted);

    XManager store;
    // The record goes through the store first, so the filter sees it as the store holds it and not
    // as the test wrote it.
    const XData& r = store.getXData(addRecord(store, record));
    std::unique_ptr<XFilter> f;
    // The names must match the first column of the data rows; a name other than the first three
    // ends in the signature filter, the one filter that takes the text instead of the number.
    if (filter == u"account"_s)
        f = std::make_unique<XFilterAccount>(argument);
    else if (filter == u"envelope"_s)
        f = std::make_unique<XFilterEnvelope>(argument);
    else if (filter == u"kids"_s)
        f = std::make_unique<XFilterMultKids>(argument);
    else
        f = std::make_unique<XFilterXSign>(text);
    QCOMPARE(f->match(r), accepted);
}

// Builds two small trees of the same shape, a parent with one child and a separate entry beside
// it, so one set of records can test the account and the envelope filter in a single loop.
void TestXIndex::descendantFilters()
{
    AccountList accounts;
    const int group = accounts.insertAccount(0, AccountType::Group, 0);
    const int child = accounts.insertAccount(group, AccountType::Checking, 0);
    const int sibling = accounts.insertAccount(0, AccountType::Savings, 1);
    EnvelopeList envelopes;
    const int parentEnvelope = envelopes.insertEnvelope(0, 0);
    const int childEnvelope = envelopes.insertEnvelope(parentEnvelope, 0);
    const int otherEnvelope = envelopes.insertEnvelope(0, 1);

    XManager store;
    RecordSpec spec;
    spec.account = group;
    spec.envelope = parentEnvelope;
    const int onParents = addRecord(store, spec);
    spec.account = child;
    spec.envelope = childEnvelope;
    const int onChildren = addRecord(store, spec);
    spec.account = sibling;
    spec.envelope = otherEnvelope;
    const int elsewhere = addRecord(store, spec);
    // The spec is reused, so from here on it stays Free and this record has to be the last one
    // added. It lies on the child account and child envelope, which leaves the kind as the sole
    // ground for refusing it.
    spec.kind = XDataType::Free;
    spec.account = child;
    spec.envelope = childEnvelope;
    const int freed = addRecord(store, spec);

    const XFilterAccountDesc byAccount(*accounts.getAccountById(group));
    const XFilterEnvelopeDesc byEnvelope(*envelopes.getEnvelopeById(parentEnvelope));
    // The casts give both pointers one type, without which the braced list could not be deduced.
    for (const XFilter* f :
         {static_cast<const XFilter*>(&byAccount), static_cast<const XFilter*>(&byEnvelope)}) {
        QVERIFY(f->match(store.getXData(onParents)));
        QVERIFY(f->match(store.getXData(onChildren)));
        QVERIFY(!f->match(store.getXData(elsewhere)));
        QVERIFY(!f->match(store.getXData(freed)));
    }
    // The root's subtree is everything in use.
    QVERIFY(XFilterAccountDesc(accounts.getRoot()).match(store.getXData(elsewhere)));
}

void TestXIndex::buildKeepsXidOrderWithoutComparator_data()
{
    QTest::addColumn<XDataField>("field");
    QTest::addColumn<Qt::SortOrder>("order");
    QTest::newRow("no field") << XDataField::None << Qt::AscendingOrder;
    // A balance is a result of the order and not a value to sort by, so this field leaves the rows
    // as no field does, and the descending row shows that they aren't turned round either.
    QTest::newRow("balance field") << XDataField::Balance << Qt::AscendingOrder;
    QTest::newRow("balance field, descending") << XDataField::Balance << Qt::DescendingOrder;
}

void TestXIndex::buildKeepsXidOrderWithoutComparator()
{
    QFETCH(XDataField, field);
    QFETCH(Qt::SortOrder, order);
    XManager store;
    // Dates against the xid order, so that any sorting would show.
    addRecord(store, rec(100, day3));
    RecordSpec other = rec(200, day2);
    other.account = 2;
    addRecord(store, other);
    addRecord(store, rec(300, day1));
    // Lies on account 1 by default, so the filter must leave it out for its kind.
    RecordSpec freeSpec = rec(0);
    freeSpec.kind = XDataType::Free;
    addRecord(store, freeSpec);
    addRecord(store, rec(400, day1));

    XIndex index(store, XSumMode::None, XFilterAccount(1), XSortInfo{field, order}, sortContext(0));
    // Xid 1 is on another account and xid 3 is free. Sorting by date would have put xid 0, dated
    // day3, at the end.
    QCOMPARE(xidsOf(index), (QList<int>{0, 2, 4}));
    // With no sum mode a new index holds zeros, not the amounts.
    QCOMPARE(sumsOf(index), (QList<qint64>{0, 0, 0}));
}

void TestXIndex::buildLeavesOutRecordsBeingDeleted()
{
    XManager store;
    addRecord(store, rec(100, day1));
    const int doomed = addRecord(store, rec(200, day2));
    addRecord(store, rec(300, day3));
    // Changes the record behind the store's back, before an index exists. The build itself has to
    // check the flag, because the account filter would accept this record.
    writable(store, doomed).deleting = true;

    XIndex index(store, XSumMode::All, XFilterAccount(1),
                 XSortInfo{XDataField::Date, Qt::AscendingOrder}, sortContext(0));
    QCOMPARE(xidsOf(index), (QList<int>{0, 2}));
    // The record left out adds nothing to the sums either: 100, then 100 + 300 = 400, without its
    // 200.
    QCOMPARE(sumsOf(index), (QList<qint64>{100, 400}));

    // Refreshing an index in place replaces what it held.
    writable(store, doomed).deleting = false;
    // Adding to the old entries instead of replacing them would give five rows here, not three.
    store.refreshXIndex(index, XSumMode::All, XFilterAccount(1),
                        XSortInfo{XDataField::Date, Qt::AscendingOrder}, sortContext(0));
    QCOMPARE(xidsOf(index), (QList<int>{0, 1, 2}));
}

void TestXIndex::runningSums_data()
{
    QTest::addColumn<XSumMode>("mode");
    QTest::addColumn<Qt::SortOrder>("order");
    QTest::addColumn<QList<int>>("statuses");    // account side for mode 2, envelope side else
    QTest::addColumn<QList<qint64>>("expected"); // top to bottom

    // The records, in date order: 10.00, -3.00, 5.00.
    const QList<int> allCleared{3, 3, 3};
    QTest::newRow("all, ascending")
        << XSumMode::All << Qt::AscendingOrder << allCleared << QList<qint64>{1000, 700, 1200};
    // Sums run in time, not down the screen, so with the newest row on top they start at the
    // bottom: 1000, then 1000 - 300 = 700, then 700 + 500 = 1200.
    QTest::newRow("all, descending: the bottom entry holds its own amount")
        << XSumMode::All << Qt::DescendingOrder << allCleared << QList<qint64>{1200, 700, 1000};
    // Status 1 is uncleared and repeats the sum above it, while status 2, pending, counts like
    // cleared: 1000, 1000, then 1500.
    QTest::newRow("account-cleared: uncleared adds nothing")
        << XSumMode::AccountCleared << Qt::AscendingOrder << QList<int>{3, 1, 2}
        << QList<qint64>{1000, 1000, 1500};
    // The statuses are listed by date. From the bottom, the uncleared 1000 adds 0, the pending
    // -300 gives -300, and the cleared 500 gives 200.
    QTest::newRow("envelope-cleared, descending")
        << XSumMode::EnvelopeCleared << Qt::DescendingOrder << QList<int>{1, 2, 3}
        << QList<qint64>{200, -300, 0};
    QTest::newRow("no mode: sums stay 0")
        << XSumMode::None << Qt::AscendingOrder << allCleared << QList<qint64>{0, 0, 0};
    // A number outside the enum must act like no mode instead of falling into one of the sums.
    QTest::newRow("unknown mode: sums stay 0")
        << XSumMode(9) << Qt::AscendingOrder << allCleared << QList<qint64>{0, 0, 0};
}

void TestXIndex::runningSums()
{
    QFETCH(XSumMode, mode);
    QFETCH(Qt::SortOrder, order);
    QFETCH(QList<int>, statuses);
    QFETCH(QList<qint64>, expected);

    XManager store;
    const QList<qint64> amounts{1000, -300, 500};
    const QList<QDate> dates{day1, day2, day3};
    // Made in reverse, so that only the sort puts them in date order.
    for (int i = 2; i >= 0; --i) {
        RecordSpec spec = rec(amounts[i], dates[i]);
        // The side that the mode doesn't ask about stays at 1, uncleared, so a sum that reads the
        // wrong side comes out as 0. In mode All both sides are 1, which shows that the statuses
        // play no part there.
        spec.accountStatus = mode == XSumMode::AccountCleared ? statuses[i] : 1;
        spec.envelopeStatus = mode == XSumMode::EnvelopeCleared ? statuses[i] : 1;
        addRecord(store, spec);
    }
    XIndex index(store, mode, XFilterAccount(1), XSortInfo{XDataField::Date, order},
                 sortContext(0));
    QCOMPARE(sumsOf(index), expected);
}

// Sums belong to their entries and move with them. Resorting with no sum mode leaves them as they
// are, unlike a fresh build with no mode, which gives zeros.
void TestXIndex::resortWithoutSumModeKeepsEachSum()
{
    XManager store;
    addRecord(store, withCode(rec(1000, day1), u"3"_s));
    addRecord(store, withCode(rec(-300, day2), u"1"_s));
    addRecord(store, withCode(rec(500, day3), u"2"_s));
    XIndex index(store, XSumMode::All, XFilterAccount(1),
                 XSortInfo{XDataField::Date, Qt::AscendingOrder}, sortContext(0));
    QCOMPARE(sumsOf(index), (QList<qint64>{1000, 700, 1200}));

    store.resortXIndex(index, XSumMode::None, XSortInfo{XDataField::Code, Qt::AscendingOrder},
                       sortContext(0));
    // The codes 1, 2 and 3 belong to xids 1, 2 and 0. Their sums by date were 700, 1200 and 1000
    // and must appear in that new order, though they no longer add up from row to row.
    QCOMPARE(xidsOf(index), (QList<int>{1, 2, 0}));
    QCOMPARE(sumsOf(index), (QList<qint64>{700, 1200, 1000}));
}

// Resumming reads the amounts from the store again but neither filters nor sorts, so it suits a
// change that must not make rows jump.
void TestXIndex::resumFollowsChangedAmounts()
{
    XManager store;
    addRecord(store, rec(1000, day1));
    const int changed = addRecord(store, rec(-300, day2));
    addRecord(store, rec(500, day3));
    const XSortInfo byDate{XDataField::Date, Qt::AscendingOrder};
    XIndex index(store, XSumMode::All, XFilterAccount(1), byDate, sortContext(0));

    // A payment turned into a deposit would sort elsewhere by date; resum keeps the rows.
    writable(store, changed).amount = KvDecimal::fromCount(200);
    store.resumXIndex(index, XSumMode::All, byDate);
    QCOMPARE(xidsOf(index), (QList<int>{0, 1, 2}));
    // With 200 in place of -300 the sums are 1000, 1000 + 200 = 1200 and 1200 + 500 = 1700.
    QCOMPARE(sumsOf(index), (QList<qint64>{1000, 1200, 1700}));

    // The order given here chooses just the direction of adding. The rows stay 0, 1, 2, so the sum
    // now starts at xid 2 with 500 and grows upward to 700 and 1700.
    store.resumXIndex(index, XSumMode::All, XSortInfo{XDataField::Date, Qt::DescendingOrder});
    QCOMPARE(sumsOf(index), (QList<qint64>{1700, 700, 500}));
}

void TestXIndex::indexOf_data()
{
    QTest::addColumn<QList<int>>("xids");
    QTest::addColumn<int>("xid");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("row");

    QTest::newRow("first row") << QList<int>{7, 3, 9} << 7 << true << 0;
    QTest::newRow("last row") << QList<int>{7, 3, 9} << 9 << true << 2;
    // Xid 4 stands in rows 0 and 2 and the answer is 2, the row nearer the bottom.
    QTest::newRow("twice: the lower row") << QList<int>{4, 3, 4, 1} << 4 << true << 2;
    // A miss also gives row 0, which is a real row too, so callers must look at the flag before
    // using the number.
    QTest::newRow("missing") << QList<int>{7, 3, 9} << 5 << false << 0;
    QTest::newRow("empty index") << QList<int>{} << 0 << false << 0;
}

void TestXIndex::indexOf()
{
    QFETCH(QList<int>, xids);
    QFETCH(int, xid);
    QFETCH(bool, found);
    QFETCH(int, row);
    // Needs no store, as the search looks at nothing but the xids of the entries.
    XIndex index;
    for (const int x : xids)
        index.items().push_back(XIndexItem{x, KvDecimal()});
    QCOMPARE(index.indexOf(xid), std::make_pair(found, row));
}

// Each row lists the records in the order they are added and then the positions expected in the
// index. Ids in parentXid and partnerXid are such positions as well, so putting a record into the
// middle of a list means renumbering them.
void TestXIndex::comparatorOrder_data()
{
    QTest::addColumn<XDataField>("field");
    QTest::addColumn<Qt::SortOrder>("order");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<RecordSpec>>("records");
    QTest::addColumn<QList<int>>("expected"); // positions in records, top to bottom

    const auto asc = Qt::AscendingOrder;
    const auto desc = Qt::DescendingOrder;

    QTest::newRow("date: deposit before payment on one day")
        << XDataField::Date << asc << 0 << QList<RecordSpec>{rec(-2000), rec(2000)}
        << QList<int>{1, 0};
    QTest::newRow("date: descending puts the payment first")
        << XDataField::Date << desc << 0 << QList<RecordSpec>{rec(2000), rec(-2000)}
        << QList<int>{1, 0};
    // The sign makes three groups within a day: money in, nothing, money out.
    QTest::newRow("date: deposit, zero, payment on one day")
        << XDataField::Date << asc << 0 << QList<RecordSpec>{rec(-500), rec(0), rec(500)}
        << QList<int>{2, 1, 0};
    // All three are payments on one day, so the codes decide. Letter case is ignored, which puts a
    // and A together before B, and between those two -900 comes before -500.
    QTest::newRow("date: then codes, then the smaller amount")
        << XDataField::Date << asc << 0
        << QList<RecordSpec>{withCode(rec(-100), u"B"_s), withCode(rec(-900), u"a"_s),
                             withCode(rec(-500), u"A"_s)}
        << QList<int>{1, 2, 0};
    // An invalid date compares as earlier than a valid one, as the date type itself orders them,
    // so a plain comparison would put it first.
    QTest::newRow("date: invalid dates last")
        << XDataField::Date << asc << 0 << QList<RecordSpec>{rec(100, QDate()), rec(100, day3)}
        << QList<int>{1, 0};

    // Texts are compared unit by unit: empty, 1, 10, 9. By number, 9 would come before 10.
    QTest::newRow("code: unit order, not numeric")
        << XDataField::Code << asc << 0
        << QList<RecordSpec>{withCode(rec(0), u"9"_s), withCode(rec(0), u"10"_s),
                             withCode(rec(0), u"1"_s), withCode(rec(0), QString())}
        << QList<int>{3, 2, 1, 0};
    QTest::newRow("code: letter case ties fall to the date")
        << XDataField::Code << asc << 0
        << QList<RecordSpec>{withCode(rec(0, day2), u"a"_s), withCode(rec(0, day1), u"A"_s)}
        << QList<int>{1, 0};
    // The three codes share their first four letters apart from case. At the eleventh unit 0 comes
    // before 1, and of the two left, CHECK-00001 begins CHECK-000012 and so goes first.
    QTest::newRow("code: units beyond the fourth count")
        << XDataField::Code << asc << 0
        << QList<RecordSpec>{withCode(rec(0), u"CHECK-000012"_s),
                             withCode(rec(0), u"check-000002"_s),
                             withCode(rec(0), u"CHECK-00001"_s)}
        << QList<int>{1, 2, 0};
    QTest::newRow("date: long codes on one day by their ends")
        << XDataField::Date << asc << 0
        << QList<RecordSpec>{withCode(rec(-100), u"ATM-WEST"_s), withCode(rec(-100), u"atm-east"_s)}
        << QList<int>{1, 0};

    RecordSpec cleared = rec(0), pending = rec(0), uncleared = rec(0);
    cleared.accountStatus = 3;
    pending.accountStatus = 2;
    // The higher status number comes first: 3, 2, then the uncleared record.
    QTest::newRow("account status: cleared, pending, uncleared")
        << XDataField::AccountStatus << asc << 0 << QList<RecordSpec>{uncleared, cleared, pending}
        << QList<int>{1, 2, 0};
    // The records differ in account status and code alone. If the account side counted, the
    // cleared one would lead; as it doesn't, the tie falls through to the codes 1 and 2.
    QTest::newRow("envelope status: the other side does not count")
        << XDataField::EnvelopeStatus << asc << 0
        << QList<RecordSpec>{withCode(cleared, u"2"_s), withCode(uncleared, u"1"_s)}
        << QList<int>{1, 0};

    {
        // Records 0 and 1 are splits on Visa and Checking; 2 and 3 their lines.
        RecordSpec visaSplit = rec(-100), checkingSplit = rec(-100);
        visaSplit.kind = checkingSplit.kind = XDataType::ActMultMom;
        visaSplit.account = 3;
        checkingSplit.account = 1;
        visaSplit.envelope = checkingSplit.envelope = -1;
        RecordSpec visaLine = rec(-100, day1), checkingLine = rec(-100, day3);
        visaLine.kind = checkingLine.kind = XDataType::ActMultKid;
        // The lines name no account of their own, so the comparator has to look up the parent in
        // the store. The splits themselves are left out of the index and are there just to be
        // found.
        visaLine.account = checkingLine.account = -1;
        visaLine.parentXid = 0;
        checkingLine.parentXid = 1;
        // The Checking split's line is dated later, yet its account sorts first.
        QTest::newRow("account: split lines by their split's account")
            << XDataField::Account << asc << 1
            << QList<RecordSpec>{visaSplit, checkingSplit, visaLine, checkingLine}
            << QList<int>{3, 2};
    }
    {
        // Accounts 8 and 9 both read as the empty name: the account id decides, then the
        // date, whatever the xids.
        RecordSpec a = rec(0, day1), b = rec(0, day2), c = rec(0, day3);
        // By date alone the order would be a, b, c. The id puts b, on account 8, first, and the
        // date then orders the two on account 9.
        a.account = 9;
        b.account = 8;
        c.account = 9;
        QTest::newRow("account: equal names go by account id")
            << XDataField::Account << asc << 0 << QList<RecordSpec>{a, b, c} << QList<int>{1, 0, 2};
    }
    {
        // The dates point the other way, so the transfer can lead only because of its kind.
        RecordSpec simple = rec(-100, day1), transfer = rec(-100, day3);
        transfer.kind = XDataType::Xfer;
        transfer.account = -1;
        QTest::newRow("envelope: transfer before simple, whatever the dates")
            << XDataField::Envelope << asc << 1 << QList<RecordSpec>{simple, transfer}
            << QList<int>{1, 0};
        RecordSpec rent = rec(0), food = rec(0), unnamed = rec(0);
        rent.envelope = 2;
        food.envelope = 1;
        // Envelope 42 has no entry in the context and reads as the empty name, which sorts before
        // Food and Rent.
        unnamed.envelope = 42;
        QTest::newRow("envelope: by name, missing names first")
            << XDataField::Envelope << asc << 0 << QList<RecordSpec>{rent, food, unnamed}
            << QList<int>{2, 1, 0};
    }

    // The two amounts of 500 are equal, and the one dated day1 goes before the one dated day2.
    QTest::newRow("amount: smaller first, ties by date")
        << XDataField::Amount << asc << 0
        << QList<RecordSpec>{rec(500, day2), rec(-100), rec(500, day1)} << QList<int>{1, 2, 0};
    QTest::newRow("deposit: as the amount")
        << XDataField::Deposit << asc << 0 << QList<RecordSpec>{rec(500), rec(-100)}
        << QList<int>{1, 0};
    // Payments are negative amounts, so larger first gives 2000, -1000, -5000: the deposit, then
    // the payments of 10.00 and 50.00.
    QTest::newRow("payment: larger amount first, so payments ascend")
        << XDataField::Payment << asc << 0 << QList<RecordSpec>{rec(-1000), rec(-5000), rec(2000)}
        << QList<int>{2, 0, 1};

    {
        RecordSpec appleLate = rec(0, day3), banana = rec(0), appleEarly = rec(0, day1);
        appleLate.memo = u"apple"_s;
        banana.memo = u"Banana"_s;
        appleEarly.memo = u"APPLE"_s;
        QTest::newRow("memo: upper-cased, ties by date")
            << XDataField::Memo << asc << 0 << QList<RecordSpec>{appleLate, banana, appleEarly}
            << QList<int>{2, 0, 1};
        // The whole order turns round, the tie by date included: of the two apples the later one
        // now comes first.
        QTest::newRow("memo: descending")
            << XDataField::Memo << desc << 0 << QList<RecordSpec>{appleLate, banana, appleEarly}
            << QList<int>{1, 0, 2};
    }
    {
        // The dates run against the expected order, so shop can come before Shop East only because
        // it is the beginning of it.
        RecordSpec longer = rec(0, day1), shorter = rec(0, day2), accented = rec(0, day3);
        longer.payee = u"Shop East"_s;
        shorter.payee = u"shop"_s;
        accented.payee = u"\u00e9picerie"_s; // upper-cased to U+00C9, after every ASCII letter
        QTest::newRow("payee: a text before the longer texts it begins")
            << XDataField::Payee << asc << 0 << QList<RecordSpec>{accented, longer, shorter}
            << QList<int>{2, 1, 0};
    }
    {
        // The expected order follows neither the order of adding nor its reverse, so the kinds
        // need a ranking of their own.
        QList<RecordSpec> kinds;
        for (const XDataType kind : {XDataType::Xfer, XDataType::Simple, XDataType::ActMultMom,
                                     XDataType::EnvMultMom, XDataType::ActMultKid}) {
            RecordSpec r = rec(0);
            r.kind = kind;
            kinds.append(r);
        }
        QTest::newRow("kind: simple, line, account split, envelope split, transfer")
            << XDataField::Kind << asc << 0 << kinds << QList<int>{1, 4, 2, 3, 0};
    }
    {
        // Account register: transfers by the partner's account (Savings before Visa),
        // simple transactions by envelope (Auto before Food), simple before transfers.
        RecordSpec toVisa = rec(-100, day1), fromVisa = rec(100, day1);
        toVisa.kind = fromVisa.kind = XDataType::Xfer;
        fromVisa.account = 3;
        toVisa.partnerXid = 1;
        fromVisa.partnerXid = 0;
        RecordSpec toSavings = rec(-100, day3), fromSavings = rec(100, day3);
        toSavings.kind = fromSavings.kind = XDataType::Xfer;
        fromSavings.account = 2;
        toSavings.partnerXid = 3;
        fromSavings.partnerXid = 2;
        RecordSpec food = rec(-100, day1), automobile = rec(-100, day2);
        food.envelope = 1;
        automobile.envelope = 3;
        QTest::newRow("details, account register")
            << XDataField::Details << asc << 0
            << QList<RecordSpec>{toVisa, fromVisa, toSavings, fromSavings, food, automobile}
            << QList<int>{5, 4, 2, 0};
    }
    {
        // Envelope register: account-split lines by their own envelope, simple transactions
        // by account.
        RecordSpec split = rec(-300);
        split.kind = XDataType::ActMultMom;
        split.account = 3;
        split.envelope = -1;
        RecordSpec rentLine = rec(-100), foodLine = rec(-200);
        rentLine.kind = foodLine.kind = XDataType::ActMultKid;
        rentLine.account = foodLine.account = -1;
        rentLine.parentXid = foodLine.parentXid = 0;
        rentLine.envelope = 2;
        foodLine.envelope = 1;
        RecordSpec onVisa = rec(-100), onChecking = rec(-100);
        onVisa.account = 3;
        onChecking.account = 1;
        QTest::newRow("details, envelope register")
            << XDataField::Details << asc << 1
            << QList<RecordSpec>{split, rentLine, foodLine, onVisa, onChecking}
            << QList<int>{4, 3, 2, 1};
    }
}

void TestXIndex::comparatorOrder()
{
    QFETCH(XDataField, field);
    QFETCH(Qt::SortOrder, order);
    QFETCH(int, mode);
    QFETCH(QList<RecordSpec>, records);
    QFETCH(QList<int>, expected);

    // Records go in one by one in list order, which makes each xid equal to its position in the
    // row.
    XManager store;
    for (const RecordSpec& spec : records)
        addRecord(store, spec);

    // Only the records the row lists in its expectation are indexed (splits and partners can
    // stay out of the register).
    class Listed final : public XFilter
    {
    public:
        // Takes the expected positions as the set of xids to accept. Their order is of no use to
        // the filter, so it can't help the sort to pass.
        explicit Listed(const QList<int>& xids)
            : m_xids(xids)
        {
        }
        bool match(const XData& r) const override { return m_xids.contains(r.xid); }

    private:
        QList<int> m_xids;
    };
    // No sums are asked for, as this test looks at the order alone.
    XIndex index(store, XSumMode::None, Listed(expected), XSortInfo{field, order},
                 sortContext(mode));
    QCOMPARE(xidsOf(index), expected);

    // Re-sorting an index in another order comes to the same.
    std::reverse(index.items().begin(), index.items().end());
    // Starts from the expected order turned upside down. A row whose expected xids happen to rise
    // would pass the build above even if nothing were sorted, but not this.
    store.resortXIndex(index, XSumMode::None, XSortInfo{field, order}, sortContext(mode));
    QCOMPARE(xidsOf(index), expected);
}

void TestXIndex::templateSort_data()
{
    QTest::addColumn<XTemplateField>("field");
    QTest::addColumn<Qt::SortOrder>("order");
    QTest::addColumn<QStringList>("expected");

    // The templates are made in the test: Rent (plan, simple, Checking/Rent, -900.00),
    // Gift (account split on Savings, +50.00), Bonus (plan, simple, Checking/Food, +300.00),
    // Move (transfer, Visa, -20.00).
    QTest::newRow("name") << XTemplateField::Name << Qt::AscendingOrder
                          << QStringList{u"Bonus"_s, u"Gift"_s, u"Move"_s, u"Rent"_s};
    QTest::newRow("name, descending") << XTemplateField::Name << Qt::DescendingOrder
                                      << QStringList{u"Rent"_s, u"Move"_s, u"Gift"_s, u"Bonus"_s};
    // The opening bracket of (none) comes before the letters, which puts Move first.
    QTest::newRow("payee") << XTemplateField::Payee << Qt::AscendingOrder
                           << QStringList{u"Move"_s, u"Gift"_s, u"Bonus"_s, u"Rent"_s};
    // Gift leads and Move ends by type. Bonus and Rent are both simple and both on Checking, so
    // the envelope names decide, Food before Rent.
    QTest::newRow("target: higher type, then account, envelope and larger amount")
        << XTemplateField::Target << Qt::AscendingOrder
        << QStringList{u"Gift"_s, u"Bonus"_s, u"Rent"_s, u"Move"_s};
    // Amounts are signed, so this gives 300.00, 50.00, -20.00, -900.00, and the deposit row below
    // is its exact reverse.
    QTest::newRow("payment: larger amount first")
        << XTemplateField::Payment << Qt::AscendingOrder
        << QStringList{u"Bonus"_s, u"Gift"_s, u"Move"_s, u"Rent"_s};
    QTest::newRow("deposit: smaller amount first")
        << XTemplateField::Deposit << Qt::AscendingOrder
        << QStringList{u"Rent"_s, u"Move"_s, u"Gift"_s, u"Bonus"_s};
    // A field outside the enum must leave the templates in the order they were made, with no
    // fallback to the name.
    QTest::newRow("unknown field leaves the list")
        << XTemplateField(42) << Qt::AscendingOrder
        << QStringList{u"Rent"_s, u"Gift"_s, u"Bonus"_s, u"Move"_s};
}

void TestXIndex::templateSort()
{
    QFETCH(XTemplateField, field);
    QFETCH(Qt::SortOrder, order);
    QFETCH(QStringList, expected);

    auto make = [](const QString& name, bool inPlan, XTemplateType type, int account, int envelope,
                   qint64 cents, const QString& payee) {
        XTemplate t;
        t.name = name;
        t.inPlan = inPlan;
        t.type = type;
        t.account = account;
        t.envelope = envelope;
        t.amount = KvDecimal::fromCount(cents);
        t.payee = payee;
        return t;
    };
    // The templates are made in an order that no sorted row expects, so each of those rows needs
    // real sorting. Only the row with the unknown field gives this order back.
    QList<XTemplate> list{
        make(u"Rent"_s, true, XTemplateType::Simple, 1, 2, -90000, u"Landlord"_s),
        make(u"Gift"_s, false, XTemplateType::ActMult, 2, -1, 5000, u"Aunt"_s),
        make(u"Bonus"_s, true, XTemplateType::Simple, 1, 1, 30000, u"Employer"_s),
        make(u"Move"_s, false, XTemplateType::Transfer, 3, -1, -2000, u"(none)"_s),
    };
    // Templates take their names from a context of their own type. Envelope -1, used by Gift and
    // Move, has no entry in it.
    XTemplateSortContext context;
    context.accounts = {{1, u"Checking"_s}, {2, u"Savings"_s}, {3, u"Visa"_s}};
    context.envelopes = {{1, u"Food"_s}, {2, u"Rent"_s}};
    XTemplate::sort(list, field, order, context);
    QStringList names;
    for (const XTemplate& t : list)
        names.append(t.name);
    QCOMPARE(names, expected);
}

void TestXIndex::templateSortInPlanDescendingPutsPlanFirst()
{
    QList<XTemplate> list(5);
    for (int i = 0; i < list.size(); ++i) {
        list[i].name = QString::number(i);
        // Marks 1 and 3 as in the plan, which leaves 0, 2 and 4 outside it.
        list[i].inPlan = i % 2 == 1;
    }
    // The key is a yes or no, and descending puts yes first. An empty context is enough, since no
    // account or envelope name is needed for this field.
    XTemplate::sort(list, XTemplateField::InPlan, Qt::DescendingOrder, XTemplateSortContext());
    // Templates equal in the key may come in any order.
    QCOMPARE(QSet<QString>({list[0].name, list[1].name}), QSet<QString>({u"1"_s, u"3"_s}));
    for (int i = 2; i < list.size(); ++i)
        QVERIFY(!list[i].inPlan);
}

// Makes a QCoreApplication and no GUI, so the tests run without a display. The moc file included
// below is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestXIndex)
#include "tst_xindex.moc"
