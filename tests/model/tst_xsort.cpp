/*
 * Checks that the comparators from XSort are strict weak orderings and that the store's own sort
 * agrees with them. Hand-made and random triples go through strictWeakFault, which tries them in
 * every arrangement and returns the first broken law as text. A larger random store is then
 * ordered by std::stable_sort with the comparator and by the XIndex constructor, and the index is
 * shuffled and sorted again by resortXIndex. Records are addressed by xid, counted from 0 in the
 * order of the addRecord calls. All random sources have fixed seeds, so a failing run can be
 * repeated.
 */
#include "xfilter.h"
#include "xindex.h"
#include "xrecordfixture.h"
#include "xsort.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <random>

using namespace Qt::StringLiterals;

// Lets the data tables carry these types: addColumn and QFETCH pass values through Qt's metatype
// system.
Q_DECLARE_METATYPE(RecordSpec)
Q_DECLARE_METATYPE(XDataField)

namespace {

using Less = std::function<bool(const XIndexItem&, const XIndexItem&)>;

// The comparator the store uses for field, as a caller outside the store would make it.
Less comparator(XDataField field, Qt::SortOrder order, const XManager& store,
                const XSort::Names& names)
{
    // Fields that share a comparator function, such as the two statuses or the three amounts, pass
    // field along to tell them apart. The tests keep store and names alive for as long as they use
    // the result.
    switch (field) {
    case XDataField::Kind:
        return XSort::sortType(order, store);
    case XDataField::Account:
        return XSort::sortAccount(order, store, names);
    case XDataField::Envelope:
        return XSort::sortEnvelope(order, store, names);
    case XDataField::Date:
        return XSort::sortDate(order, store);
    case XDataField::AccountStatus:
    case XDataField::EnvelopeStatus:
        return XSort::sortX(order, store, field);
    case XDataField::Amount:
    case XDataField::Payment:
    case XDataField::Deposit:
        return XSort::sortAmount(order, store, field);
    case XDataField::Code:
        return XSort::sortCode(order, store);
    case XDataField::Memo:
        return XSort::sortMemo(order, store);
    case XDataField::Payee:
        return XSort::sortPyTo(order, store);
    case XDataField::Details:
        return XSort::sortDetails(order, store, names);
    default:
        // An empty std::function throws std::bad_function_call when it is called, so a field added
        // to sortedFields needs a case above.
        return {};
    }
}

// The fields the random tests walk through; each one has a case in comparator().
const QList<XDataField> sortedFields{
    XDataField::Kind,   XDataField::Account,       XDataField::Envelope,
    XDataField::Date,   XDataField::AccountStatus, XDataField::EnvelopeStatus,
    XDataField::Amount, XDataField::Payment,       XDataField::Deposit,
    XDataField::Code,   XDataField::Memo,          XDataField::Payee,
    XDataField::Details};

// The random store draws ids from the same range as these maps, so its records meet missing,
// shared and case-only different names. The mode is passed through unchanged; the tests use 0 and
// 1.
XSortContext sortContext(int mode)
{
    XSortContext context;
    context.mode = mode;
    // 8 and 9 are missing (the empty name); 5 and 6 share a name; 7 differs from 1 in case
    // only.
    context.accounts = {{0, u"Accounts"_s}, {1, u"Checking"_s}, {2, u"Savings"_s}, {3, u"Visa"_s},
                        {5, u"Joint"_s},    {6, u"Joint"_s},    {7, u"checking"_s}};
    // Envelopes 5 and 6 share a name as the accounts do, but 7 begins with a non-ASCII letter
    // instead of repeating a name in another case.
    context.envelopes = {{0, u"Envelopes"_s}, {1, u"Food"_s}, {2, u"Rent"_s},      {3, u"Auto"_s},
                         {5, u"Misc"_s},      {6, u"Misc"_s}, {7, u"\u00c9cole"_s}};
    return context;
}

// Where a sort may place a record: two entries sit equally well at one position when neither
// goes before the other.
bool equivalent(const Less& less, const XIndexItem& a, const XIndexItem& b)
{
    // Both directions are asked, since a single false only says that a does not go before b.
    return !less(a, b) && !less(b, a);
}

// The laws of a strict weak ordering over one triple, in every arrangement. Empty when they
// hold, else the law that failed.
QString strictWeakFault(const Less& less, const XIndexItem (&items)[3])
{
    // Has to start in ascending order: next_permutation stops after 2, 1, 0, so any other start
    // would skip some of the six arrangements.
    int p[3] = {0, 1, 2};
    do {
        const XIndexItem& a = items[p[0]];
        const XIndexItem& b = items[p[1]];
        const XIndexItem& c = items[p[2]];
        // Each item gets its turn as a, so all three are compared with themselves.
        if (less(a, a))
            return u"irreflexivity: %1 before itself"_s.arg(a.xid);
        // If both went before each other, std::stable_sort could give any order, as its
        // precondition would be broken.
        if (less(a, b) && less(b, a))
            return u"asymmetry: %1 and %2"_s.arg(a.xid).arg(b.xid);
        if (less(a, b) && less(b, c) && !less(a, c))
            return u"transitivity: %1 < %2 < %3"_s.arg(a.xid).arg(b.xid).arg(c.xid);
        // The law that ties break most easily. If deposits went before payments but a zero amount
        // tied with both, then 500 ~ 0 and 0 ~ -500 would hold while 500 still went before -500.
        if (equivalent(less, a, b) && equivalent(less, b, c) && !equivalent(less, a, c))
            return u"transitivity of equivalence: %1 ~ %2 ~ %3"_s.arg(a.xid).arg(b.xid).arg(c.xid);
    } while (std::next_permutation(p, p + 3));
    return QString();
}

// A store of a few thousand records of every kind, with many near-ties: few dates, codes,
// texts and names, long texts sharing their first units, letter case, non-ASCII letters, zero
// amounts and free records; with wideDates also invalid dates and dates a century apart.
void fillRandomStore(XManager& store, quint32 seed, int transactions, bool wideDates)
{
    // One generator feeds every choice below, so adding, removing or reordering a draw changes all
    // the records that follow for the same seed.
    QRandomGenerator random(seed);
    // bounded() leaves out its upper limit, so the index stays within the list. The list must not
    // be empty.
    auto pick = [&random](const auto& list) {
        return list.at(random.bounded(int(list.size())));
    };
    // These four span 60 days, across a year's end and up to a leap day.
    QList<QDate> dates{QDate(2023, 12, 31), QDate(2024, 1, 1), QDate(2024, 1, 2),
                       QDate(2024, 2, 29)};
    if (wideDates)
        dates << QDate() << QDate(1900, 1, 1);
    // Zero is listed twice, so that it comes up in two of seven draws from this list.
    const QList<qint64> amounts{-500, -100, 0, 0, 100, 500, 123456};
    // Near-ties for text comparison: pairs that differ only in case, a code that is the start of
    // another when case is ignored (check-00001 and CHECK-000012), a letter whose upper case lies
    // outside Latin-1 (U+00FF and U+0178), and two codes that differ only in their fifteenth
    // letter.
    const QList<QString> codes{QString(),
                               u"1"_s,
                               u"10"_s,
                               u"9"_s,
                               u"a"_s,
                               u"A"_s,
                               u"ATM-EAST"_s,
                               u"atm-east"_s,
                               u"ATM-WEST"_s,
                               u"CHECK-000012"_s,
                               u"check-00001"_s,
                               u"\u00ff"_s,
                               u"\u0178"_s,
                               u"ABCDEFGHIJKLMNO"_s,
                               u"ABCDEFGHIJKLMNP"_s};
    // Three long texts come from this one: the full 63 units, one that differs only in the last
    // unit, and one that is its first 40 units. A key made from the first units alone cannot tell
    // them apart.
    const QString longText(63, u'x');
    const QList<QString> texts{QString(),          u"Shop"_s,
                               u"shop"_s,          u"Shop East"_s,
                               u"SHOP EAST"_s,     u"\u00e9picerie"_s,
                               u"\u00c9PICERIE"_s, u"Grocer"_s,
                               longText,           longText.left(62) + u'y',
                               longText.left(40)};
    // 8 and 9 have no name in sortContext(), and neither has -1.
    const QList<int> accounts{-1, 0, 1, 2, 3, 5, 6, 7, 8, 9};
    const QList<int> envelopes{-1, 0, 1, 2, 3, 5, 6, 7, 8, 9};
    const QList<int> statuses{1, 2, 3};

    auto randomSpec = [&](XDataType kind) {
        RecordSpec spec;
        spec.kind = kind;
        spec.account = pick(accounts);
        spec.envelope = pick(envelopes);
        spec.date = pick(dates);
        // One record in four gets an amount from -1000 to 1000, the others one from the short
        // list, so equal amounts stay frequent.
        spec.cents = random.bounded(4) == 0 ? qint64(random.bounded(2001)) - 1000 : pick(amounts);
        spec.code = pick(codes);
        spec.memo = pick(texts);
        spec.payee = pick(texts);
        spec.accountStatus = pick(statuses);
        spec.envelopeStatus = pick(statuses);
        return spec;
    };

    // A pass adds one to four records: two for a transfer, two to four for a split, one otherwise.
    // That averages 11/6, so 3000 passes give about 5500 records and 400 passes about 730.
    for (int t = 0; t < transactions; ++t) {
        switch (random.bounded(6)) {
        case 0: { // a transfer
            // Both sides are added before either is linked, because each needs the other's xid,
            // and no reference from writable() is held across an addRecord call. The sides are
            // drawn independently, so their amounts and dates need not match.
            const int first = addRecord(store, randomSpec(XDataType::Xfer));
            const int second = addRecord(store, randomSpec(XDataType::Xfer));
            writable(store, first).partnerXid = second;
            writable(store, second).partnerXid = first;
            break;
        }
        case 1: { // an account split with lines of both kinds
            const int split = addRecord(store, randomSpec(XDataType::ActMultMom));
            // The upper limit is excluded, so a split gets one to three lines. The split itself is
            // added first, as the lines need its xid for parentXid.
            for (int i = random.bounded(1, 4); i > 0; --i) {
                RecordSpec line = randomSpec(random.bounded(2) ? XDataType::ActMultKid
                                                               : XDataType::ActMultKidXfer);
                line.parentXid = split;
                addRecord(store, line);
            }
            break;
        }
        case 2: { // an envelope split
            const int split = addRecord(store, randomSpec(XDataType::EnvMultMom));
            for (int i = random.bounded(1, 4); i > 0; --i) {
                RecordSpec line = randomSpec(XDataType::EnvMultKidXfer);
                line.parentXid = split;
                addRecord(store, line);
            }
            break;
        }
        case 3: { // a freed record
            // Nothing is drawn here: a freed record carries no account, envelope, date or parent,
            // and all of them tie on these.
            RecordSpec spec;
            spec.kind = XDataType::Free;
            spec.account = spec.envelope = 0;
            spec.date = QDate();
            spec.parentXid = 0;
            addRecord(store, spec);
            break;
        }
        // Cases 4 and 5 both land here, so a third of the passes add a simple record.
        default:
            addRecord(store, randomSpec(XDataType::Simple));
        }
    }
}

class AcceptAll final : public XFilter
{
public:
    // Free records pass too, so the index has to be as long as the reference, which lists every
    // xid in the store.
    bool match(const XData&) const override { return true; }
};

} // namespace

class TestXSort : public QObject
{
    Q_OBJECT

private slots:
    void strictWeakOrdering_data();
    void strictWeakOrdering();
    void randomTriplesAreStrictWeak_data();
    void randomTriplesAreStrictWeak();
    void storeSortAgreesWithComparator_data();
    void storeSortAgreesWithComparator();
};

void TestXSort::strictWeakOrdering_data()
{
    QTest::addColumn<XDataField>("field");
    QTest::addColumn<int>("mode");
    // The first three records are the triple; any further ones are what they link to.
    QTest::addColumn<QList<RecordSpec>>("records");

    // The shared default date makes the records tie on the day, which leaves the amount to tell
    // them apart.
    auto amount = [](qint64 cents, QDate date = QDate(2024, 5, 10)) {
        RecordSpec spec;
        spec.cents = cents;
        spec.date = date;
        return spec;
    };
    // One amount of each sign, in an order where a zero that ties with both neighbours would show.
    const QList<RecordSpec> depositZeroPayment{amount(500), amount(0), amount(-500)};
    QTest::newRow("date: deposit, zero and payment on one day")
        << XDataField::Date << 0 << depositZeroPayment;
    QTest::newRow("kind: deposit, zero and payment on one day")
        << XDataField::Kind << 0 << depositZeroPayment;
    QTest::newRow("memo: deposit, zero and payment on one day")
        << XDataField::Memo << 0 << depositZeroPayment;
    QTest::newRow("account status: deposit, zero and payment on one day")
        << XDataField::AccountStatus << 0 << depositZeroPayment;
    QTest::newRow("details: simple deposit, zero and payment on one envelope")
        << XDataField::Details << 0 << depositZeroPayment;
    {
        // With equal codes, the code cannot settle the order ahead of the amount.
        QList<RecordSpec> withCodes = depositZeroPayment;
        withCodes[0].code = u"7"_s;
        withCodes[1].code = u"7"_s;
        withCodes[2].code = u"7"_s;
        QTest::newRow("date: deposit, zero and payment with one code")
            << XDataField::Date << 0 << withCodes;
    }
    {
        // Accounts 8 and 9 have no name. Ordered by xid between accounts but by date within
        // one, these would go round in a circle.
        RecordSpec late = amount(-100, QDate(2024, 5, 3)), middle = amount(-100, QDate(2024, 5, 2)),
                   early = amount(-100, QDate(2024, 5, 1));
        // Say ties between the accounts were settled by xid: late (0) goes before middle (1), and
        // middle before early (2). Within account 9 the date would still put early before late,
        // which closes the circle.
        late.account = 9;
        middle.account = 8;
        early.account = 9;
        QTest::newRow("account: two accounts without a name")
            << XDataField::Account << 0 << QList<RecordSpec>{late, middle, early};
        // 5 and 6 share a name.
        late.account = 5;
        middle.account = 6;
        early.account = 5;
        QTest::newRow("account: two accounts of one name")
            << XDataField::Account << 0 << QList<RecordSpec>{late, middle, early};
        // With a single account, only the envelopes 5, 6, 5 can set up the same circle.
        late.account = middle.account = early.account = 1;
        late.envelope = 5;
        middle.envelope = 6;
        early.envelope = 5;
        QTest::newRow("envelope: two envelopes of one name")
            << XDataField::Envelope << 1 << QList<RecordSpec>{late, middle, early};
        QTest::newRow("details: simple transactions on envelopes of one name")
            << XDataField::Details << 0 << QList<RecordSpec>{late, middle, early};
    }
    {
        // Three transfer sides whose partners (records 3 to 5) lie on accounts 9, 8, 9.
        QList<RecordSpec> records;
        const QList<QDate> dates{QDate(2024, 5, 3), QDate(2024, 5, 2), QDate(2024, 5, 1)};
        const QList<int> partnerAccounts{9, 8, 9};
        for (int i = 0; i < 3; ++i) {
            RecordSpec side = amount(-100, dates[i]);
            side.kind = XDataType::Xfer;
            // The partner's xid can be written before the partner exists, since xids follow the
            // order of this list: side i links to record 3 + i.
            side.partnerXid = 3 + i;
            records.append(side);
        }
        for (int i = 0; i < 3; ++i) {
            RecordSpec partner = amount(100, dates[i]);
            partner.kind = XDataType::Xfer;
            partner.account = partnerAccounts[i];
            partner.partnerXid = i;
            records.append(partner);
        }
        QTest::newRow("details: transfers to two accounts without a name")
            << XDataField::Details << 0 << records;
    }
}

void TestXSort::strictWeakOrdering()
{
    QFETCH(XDataField, field);
    QFETCH(int, mode);
    QFETCH(QList<RecordSpec>, records);

    XManager store;
    for (const RecordSpec& spec : records)
        addRecord(store, spec);
    const XSort::Names names(sortContext(mode));
    // The comparators work from the xid, so the second member can stay empty.
    const XIndexItem triple[3] = {{0, {}}, {1, {}}, {2, {}}};
    // Descending is checked on its own: a comparator that merely negated the ascending one would
    // put a record before itself.
    for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        const QString fault = strictWeakFault(comparator(field, order, store, names), triple);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
}

void TestXSort::randomTriplesAreStrictWeak_data()
{
    QTest::addColumn<XDataField>("field");
    QTest::addColumn<int>("mode");
    for (const XDataField field : sortedFields) {
        QTest::addRow("field %d", int(field)) << field << 0;
        // Details is the one field that gets rows for both modes.
        if (field == XDataField::Details)
            QTest::addRow("field %d, envelope register", int(field)) << field << 1;
    }
}

void TestXSort::randomTriplesAreStrictWeak()
{
    QFETCH(XDataField, field);
    QFETCH(int, mode);

    XManager store;
    fillRandomStore(store, 20240510, 400, true);
    const XSort::Names names(sortContext(mode));
    // Drawn apart from the store's generator, so the triples do not depend on how many numbers the
    // filling used.
    QRandomGenerator random(7);
    for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        const Less less = comparator(field, order, store, names);
        // The three xids are drawn independently, so one record may appear twice in a triple; the
        // laws hold for that case as well.
        for (int n = 0; n < 20000; ++n) {
            const XIndexItem triple[3] = {{int(random.bounded(store.getCount())), {}},
                                          {int(random.bounded(store.getCount())), {}},
                                          {int(random.bounded(store.getCount())), {}}};
            const QString fault = strictWeakFault(less, triple);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }
    }
}

void TestXSort::storeSortAgreesWithComparator_data()
{
    QTest::addColumn<XDataField>("field");
    QTest::addColumn<Qt::SortOrder>("order");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("wideDates");
    // Dates within a few months let the store sort by a counting pass over the first key,
    // dates a century apart (and invalid ones) by comparisons alone: both must agree.
    for (const bool wide : {true, false}) {
        const char* dates = wide ? "wide dates" : "close dates";
        for (const XDataField field : sortedFields) {
            for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
                const char* direction = order == Qt::AscendingOrder ? "ascending" : "descending";
                QTest::addRow("field %d, %s, %s", int(field), direction, dates)
                    << field << order << 0 << wide;
                if (field == XDataField::Details)
                    QTest::addRow("field %d, %s, %s, envelope register", int(field), direction,
                                  dates)
                        << field << order << 1 << wide;
            }
        }
    }
}

// The store sorts through compact keys made once per record; the result must be what
// std::stable_sort gives with the comparator itself, up to records the comparator finds equal.
void TestXSort::storeSortAgreesWithComparator()
{
    QFETCH(XDataField, field);
    QFETCH(Qt::SortOrder, order);
    QFETCH(int, mode);
    QFETCH(bool, wideDates);

    XManager store;
    fillRandomStore(store, 1234567, 3000, wideDates);
    // Large enough for the store's bulk sorting passes, which small indexes skip.
    QVERIFY(store.getCount() > 5000);
    const XSortContext context = sortContext(mode);
    const XSort::Names names(context);
    const Less less = comparator(field, order, store, names);

    std::vector<XIndexItem> reference;
    // Starts in xid order, and the stable sort keeps that order among ties.
    for (int xid = 0; xid < store.getCount(); ++xid)
        reference.push_back(XIndexItem{xid, {}});
    std::stable_sort(reference.begin(), reference.end(), less);

    auto check = [&](const XIndex& index) {
        // The sizes come first, because the loop below uses the same row numbers for both.
        if (index.size() != int(reference.size()))
            return u"%1 rows, expected %2"_s.arg(index.size()).arg(reference.size());
        for (int row = 0; row < index.size(); ++row) {
            // Compares by equivalence and not by xid, since the store may order ties in its own
            // way.
            if (!equivalent(less, index[row], reference[std::size_t(row)]))
                return QString(u"row %1: store has %2, comparator %3"_s.arg(row)
                                   .arg(index[row].xid)
                                   .arg(reference[std::size_t(row)].xid));
        }
        // Every record once.
        std::vector<int> xids;
        // Equivalence would accept one record listed twice in place of another that ties with it.
        // With the size already checked, distinct xids mean that no record is left out.
        for (const XIndexItem& item : index)
            xids.push_back(item.xid);
        std::sort(xids.begin(), xids.end());
        if (std::adjacent_find(xids.begin(), xids.end()) != xids.end())
            return u"a record is listed twice"_s;
        // The sums accumulate along the ascending order, whatever the direction.
        qint64 total = 0;
        for (int i = 0; i < index.size(); ++i) {
            // Descending starts at the last row. With amounts 5, 2, 1 from the top, the totals are
            // 1 at row 2, 3 at row 1 and 8 at row 0.
            const int row = order == Qt::AscendingOrder ? i : index.size() - 1 - i;
            total += store.getXData(index[row].xid).amount.count();
            if (index[row].sum.count() != total)
                return u"row %1: sum %2, expected %3"_s.arg(row)
                    .arg(index[row].sum.count())
                    .arg(total);
        }
        return QString();
    };

    XIndex index(store, XSumMode::All, AcceptAll(), XSortInfo{field, order}, context);
    QString fault = check(index);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));

    // The items move together with their old sums, so the second sort has to restore the order and
    // also work out the sums anew.
    std::shuffle(index.begin(), index.end(), std::mt19937(99));
    store.resortXIndex(index, XSumMode::All, XSortInfo{field, order}, context);
    fault = check(index);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

// Runs on a QCoreApplication, without a display. The moc file has to be included below because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestXSort)
#include "tst_xsort.moc"
