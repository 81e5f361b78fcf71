/*
 * Tests search and replace in the text fields of transactions, first the matching rules on single
 * strings, then whole runs over a store. A run takes an index of the records to visit and the
 * search settings, and returns how many transactions changed; xItemChanged is logged separately
 * because it is sent per change and not per transaction. Each test builds its own store, where
 * added records get the xids 0, 1, 2 and so on. The later tests cover split lines, an index that
 * is rebuilt while the run uses it, and a run that ends with an exception.
 */
#include "xfilter.h"
#include "xindex.h"
#include "xrecordfixture.h"
#include "xsearchreplace.h"
#include "xtemplate.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Only the payee is chosen for searching. The other settings keep their defaults, with which text
// is found in any case and anywhere in the field, as countsChangedTransactions relies on.
XSearchReplaceData searchPayee(const QString& search, const QString& replace)
{
    XSearchReplaceData data;
    data.payee = true;
    data.searchText = search;
    data.replaceText = replace;
    return data;
}

RecordSpec simple(const QString& payee, const QString& memo = QString(),
                  const QString& code = QString())
{
    RecordSpec spec;
    spec.payee = payee;
    spec.memo = memo;
    spec.code = code;
    return spec;
}

// Lists each record that is not free, so a run over it visits the whole store. The runs need the
// xids alone, hence no sums.
XIndex everything(XManager& store)
{
    class InUse final : public XFilter
    {
    public:
        bool match(const XData& r) const override { return r.kind != XDataType::Free; }
    };
    return XIndex(store, XSumMode::None, InUse(), XSortInfo{}, XSortContext{});
}

// The xids announced by xItemChanged, in order.
struct ChangeLog
{
    // The connection captures this and has no context object to end it early. The log must
    // therefore stay where it is, and alive, for as long as the store may announce changes. An xid
    // is appended again for each further signal about it.
    explicit ChangeLog(XManager& store)
    {
        QObject::connect(&store, &XManager::xItemChanged,
                         [this](XItem& item, const XData&) { xids.append(item.getXid()); });
    }
    QList<int> xids;
};

} // namespace

class TestXSearchReplace : public QObject
{
    Q_OBJECT

private slots:
    void processField_data();
    void processField();

    void countsChangedTransactions();
    void runOverTheStoreInEachMode_data();
    void runOverTheStoreInEachMode();
    void searchesOnlyTheChosenFields();
    void wholeFieldFillsOnlyEmptyFields();
    void skipsFieldsTheKindKeeps();
    void splitLineMemoCountsThoughTheSplitWritesItBack();
    void survivesTheIndexBeingRebuiltDuringTheRun();
    void failureEndsTheRunAndKeepsEarlierChanges();
};

void TestXSearchReplace::processField_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("replace");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("regExp");
    QTest::addColumn<bool>("wholeField");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // search, replace, case sensitive, regular expression, whole field, text, expected
    QTest::newRow("text: any case")
        << u"shop"_s << u"Store"_s << false << false << false << u"Shop East"_s << u"Store East"_s;
    QTest::newRow("text: case sensitive")
        << u"shop"_s << u"Store"_s << true << false << false << u"Shop East"_s << u"Shop East"_s;
    QTest::newRow("text: every occurrence")
        << u"a"_s << u"o"_s << false << false << false << u"banana"_s << u"bonono"_s;
    QTest::newRow("text: empty search text changes nothing")
        << QString() << u"X"_s << false << false << false << u"abc"_s << u"abc"_s;
    QTest::newRow("text: empty search text in an empty field")
        << QString() << u"X"_s << false << false << false << QString() << QString();

    QTest::newRow("whole field: other case")
        << u"grocer"_s << u"Market"_s << false << false << true << u"GROCER"_s << u"Market"_s;
    QTest::newRow("whole field: part of the field") << u"grocer"_s << u"Market"_s << false << false
                                                    << true << u"Grocer Inc"_s << u"Grocer Inc"_s;
    QTest::newRow("whole field, case sensitive: other case")
        << u"grocer"_s << u"Market"_s << true << false << true << u"Grocer"_s << u"Grocer"_s;
    QTest::newRow("whole field, case sensitive: same case")
        << u"grocer"_s << u"Market"_s << true << false << true << u"grocer"_s << u"Market"_s;
    QTest::newRow("whole field: empty search text fills an empty field")
        << QString() << u"None"_s << false << false << true << QString() << u"None"_s;
    QTest::newRow("whole field: empty search text leaves a filled field")
        << QString() << u"None"_s << false << false << true << u"abc"_s << u"abc"_s;

    // In "12-34" the first group is 12 and the second 34, so the replacement \2-\1 gives "34-12".
    QTest::newRow("expression: groups in the replacement")
        << u"(\\d+)-(\\d+)"_s << u"\\2-\\1"_s << false << true << false << u"12-34"_s << u"34-12"_s;
    QTest::newRow("expression: any case unless asked")
        << u"sh.p"_s << u"Store"_s << false << true << false << u"SHOP East"_s << u"Store East"_s;
    QTest::newRow("expression: case sensitive")
        << u"sh.p"_s << u"Store"_s << true << true << false << u"SHOP East"_s << u"SHOP East"_s;
    // The opening parenthesis is never closed, so the expression cannot be compiled. This counts
    // as finding nothing and is not reported as an error.
    QTest::newRow("expression: invalid changes nothing")
        << u"(gro"_s << u"X"_s << false << true << false << u"grocer"_s << u"grocer"_s;
    QTest::newRow("expression: empty changes nothing")
        << QString() << u"X"_s << false << true << false << u"abc"_s << u"abc"_s;

    QTest::newRow("expression, whole field: matches the field")
        << u"Gro.*"_s << u"Market"_s << false << true << true << u"Grocer"_s << u"Market"_s;
    QTest::newRow("expression, whole field: not a match inside the field")
        << u"Gro.*"_s << u"Market"_s << false << true << true << u"Big Grocer"_s << u"Big Grocer"_s;
    QTest::newRow("expression, whole field: anchored by the user")
        << u"^Gro.*$"_s << u"Market"_s << false << true << true << u"Grocer"_s << u"Market"_s;
    // ^Gro matches at the start of "Grocer" but leaves "cer" over, and a whole field match may
    // leave nothing over.
    QTest::newRow("expression, whole field: start anchor alone is anchored at the end")
        << u"^Gro"_s << u"Market"_s << false << true << true << u"Grocer"_s << u"Grocer"_s;
    QTest::newRow("expression, whole field: start anchor alone, exact field")
        << u"^Gro"_s << u"Market"_s << false << true << true << u"Gro"_s << u"Market"_s;
    // The expression has to be grouped before anchors are put around it. Without a group, ^a|b$
    // would mean "a at the start or b at the end" and would find the first letter of "abc".
    QTest::newRow("expression, whole field: alternation does not match inside")
        << u"a|b"_s << u"X"_s << false << true << true << u"abc"_s << u"abc"_s;
    QTest::newRow("expression, whole field: alternation matches a whole field")
        << u"a|b"_s << u"X"_s << false << true << true << u"b"_s << u"X"_s;
    QTest::newRow("expression, whole field: groups in the replacement")
        << u"(\\d+)-(\\d+)"_s << u"\\2-\\1"_s << false << true << true << u"12-34"_s << u"34-12"_s;
    // "$" alone would also match before a final line break.
    QTest::newRow("expression, whole field: a final line break is part of the field")
        << u"shop"_s << u"Store"_s << false << true << true << u"shop\n"_s << u"shop\n"_s;
    QTest::newRow("expression, whole field: user's anchors and a final line break")
        << u"^shop$"_s << u"Store"_s << false << true << true << u"shop\n"_s << u"shop\n"_s;
    // By default the dot of a regular expression does not match a line break, and whole field mode
    // does not alter that.
    QTest::newRow("expression, whole field: a line break inside the field")
        << u"a.b"_s << u"X"_s << false << true << true << u"a\nb"_s << u"a\nb"_s;
    QTest::newRow("expression, whole field: empty fills an empty field")
        << QString() << u"None"_s << false << true << true << QString() << u"None"_s;
    QTest::newRow("expression, whole field: empty leaves a filled field")
        << QString() << u"None"_s << false << true << true << u"abc"_s << u"abc"_s;
}

void TestXSearchReplace::processField()
{
    QFETCH(QString, search);
    QFETCH(QString, replace);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, regExp);
    QFETCH(bool, wholeField);
    QFETCH(QString, text);
    QFETCH(QString, expected);

    XSearchReplaceData data = searchPayee(search, replace);
    data.caseSensitive = caseSensitive;
    data.regExp = regExp;
    data.wholeField = wholeField;
    const XSearchReplace engine(data);

    XManager store;
    // processField works on the string it is handed. The item only fills the parameter here; its
    // own payee, "unused", has no part in the expected result.
    XItem& item = store.getXItem(addRecord(store, simple(u"unused"_s)));
    QString field = text;
    // The field is edited in place and the return value tells whether it changed. Rows whose
    // expected text equals the input therefore demand false as well as an untouched string.
    QCOMPARE(engine.processField(store, item, field), expected != text);
    QCOMPARE(field, expected);
}

void TestXSearchReplace::countsChangedTransactions()
{
    XManager store;
    addRecord(store, simple(u"Shop East"_s));
    addRecord(store, simple(u"Market"_s));
    addRecord(store, simple(u"shop west"_s));
    ChangeLog changed(store);

    // Records 0 and 2 contain the word in different cases, record 1 does not, which gives 2. Only
    // the match is replaced: " West" would not be produced from " west".
    QCOMPARE(store.searchReplace(everything(store), searchPayee(u"shop"_s, u"Store"_s)), 2);
    QCOMPARE(changed.xids.size(), 2);
    QCOMPARE(store.getXData(0).getPayee(), u"Store East"_s);
    QCOMPARE(store.getXData(1).getPayee(), u"Market"_s);
    QCOMPARE(store.getXData(2).getPayee(), u"Store west"_s);
}

void TestXSearchReplace::runOverTheStoreInEachMode_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("regExp");
    QTest::addColumn<bool>("wholeField");
    QTest::addColumn<QStringList>("expected"); // the payees after the run

    // The payees before: "Grocer", "GROCER", "Big Grocer", "grocer 12-34".
    QTest::newRow("text, any case") << u"grocer"_s << false << false << false
                                    << QStringList{u"X"_s, u"X"_s, u"Big X"_s, u"X 12-34"_s};
    QTest::newRow("text, case sensitive")
        << u"grocer"_s << true << false << false
        << QStringList{u"Grocer"_s, u"GROCER"_s, u"Big Grocer"_s, u"X 12-34"_s};
    QTest::newRow("whole field, any case")
        << u"grocer"_s << false << false << true
        << QStringList{u"X"_s, u"X"_s, u"Big Grocer"_s, u"grocer 12-34"_s};
    QTest::newRow("expression") << u"\\d+-\\d+"_s << false << true << false
                                << QStringList{u"Grocer"_s, u"GROCER"_s, u"Big Grocer"_s,
                                               u"grocer X"_s};
    QTest::newRow("expression, whole field, case sensitive")
        << u"Gro.*"_s << true << true << true
        << QStringList{u"X"_s, u"GROCER"_s, u"Big Grocer"_s, u"grocer 12-34"_s};
}

void TestXSearchReplace::runOverTheStoreInEachMode()
{
    QFETCH(QString, search);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, regExp);
    QFETCH(bool, wholeField);
    QFETCH(QStringList, expected);

    XManager store;
    const QStringList before{u"Grocer"_s, u"GROCER"_s, u"Big Grocer"_s, u"grocer 12-34"_s};
    for (const QString& payee : before)
        addRecord(store, simple(payee));
    XSearchReplaceData data = searchPayee(search, u"X"_s);
    data.caseSensitive = caseSensitive;
    data.regExp = regExp;
    data.wholeField = wholeField;

    // The expected count is derived from the two lists of payees, whose positions equal the xids.
    // For "text, case sensitive" they differ only at index 3, so the run must return 1.
    int changedCount = 0;
    for (int xid = 0; xid < before.size(); ++xid)
        changedCount += expected[xid] != before[xid] ? 1 : 0;
    QCOMPARE(store.searchReplace(everything(store), data), changedCount);
    QStringList after;
    for (int xid = 0; xid < before.size(); ++xid)
        after.append(store.getXData(xid).getPayee());
    QCOMPARE(after, expected);
}

void TestXSearchReplace::searchesOnlyTheChosenFields()
{
    XManager store;
    // The arguments are payee, memo and code in that order. All three contain the search text, so
    // the payee staying "xa" is due to its not being chosen below.
    addRecord(store, simple(u"xa"_s, u"xb"_s, u"xc"_s));
    XSearchReplaceData data;
    data.code = true;
    data.memo = true;
    data.searchText = u"x"_s;
    data.replaceText = u"y"_s;
    ChangeLog changed(store);

    // One transaction, however many of its fields changed; one signal per field.
    QCOMPARE(store.searchReplace(everything(store), data), 1);
    QCOMPARE(changed.xids.size(), 2);
    const XData& r = store.getXData(0);
    QCOMPARE(r.getCode(), u"yc"_s);
    QCOMPARE(r.getMemo(), u"yb"_s);
    QCOMPARE(r.getPayee(), u"xa"_s);
}

void TestXSearchReplace::wholeFieldFillsOnlyEmptyFields()
{
    XManager store;
    addRecord(store, simple(u"Shop"_s, QString()));
    addRecord(store, simple(u"Shop"_s, u"groceries"_s));
    addRecord(store, simple(u"Shop"_s, QString()));
    XSearchReplaceData data;
    // searchText is left empty. In whole field mode an empty search text equals only an empty
    // field, so records 0 and 2 are filled and the memo of record 1 is left alone.
    data.memo = true;
    data.wholeField = true;
    data.replaceText = u"(none)"_s;

    QCOMPARE(store.searchReplace(everything(store), data), 2);
    QCOMPARE(store.getXData(0).getMemo(), u"(none)"_s);
    QCOMPARE(store.getXData(1).getMemo(), u"groceries"_s);
    QCOMPARE(store.getXData(2).getMemo(), u"(none)"_s);

    // Without whole field an empty search text finds nothing.
    data.wholeField = false;
    QCOMPARE(store.searchReplace(everything(store), data), 0);
    QCOMPARE(store.getXData(1).getMemo(), u"groceries"_s);
}

void TestXSearchReplace::skipsFieldsTheKindKeeps()
{
    XManager store;
    // The accounts and envelopes are bare numbers, for which this test sets up no nodes. The lines
    // add up to the total, -6000 and -4000 to -10000.
    XTemplate t;
    t.type = XTemplateType::ActMult;
    t.account = 1;
    t.date = QDate(2024, 5, 10);
    t.payee = u"Payroll"_s;
    t.amount = KvDecimal::fromCount(-10000);
    XTemplate envelopeLine;
    envelopeLine.type = XTemplateType::ActMultKid;
    envelopeLine.envelope = 7;
    envelopeLine.amount = KvDecimal::fromCount(-6000);
    XTemplate transferLine;
    transferLine.type = XTemplateType::ActMultKidXfer;
    transferLine.account = 4;
    transferLine.amount = KvDecimal::fromCount(-4000);
    t.actLines = {envelopeLine, transferLine};
    const int split = store.createXItem(t).getXid();

    const XIndex lines(store, XSumMode::None, XFilterMultKids(split), XSortInfo{}, XSortContext{});
    QCOMPARE(lines.size(), 2);
    XSearchReplaceData data;
    data.code = true;
    // The codes of the two lines are generated by the split and both begin with "m". Each would
    // match, so the count of 0 shows that the code of a split line is skipped and not merely that
    // nothing was found.
    data.searchText = u"m"_s;
    data.replaceText = u"Z"_s;
    ChangeLog changed(store);
    QCOMPARE(store.searchReplace(lines, data), 0);
    QCOMPARE(changed.xids.size(), 0);
    for (const XIndexItem& line : lines)
        QVERIFY(store.getXData(line.xid).getCode().startsWith(u'm'));
}

void TestXSearchReplace::splitLineMemoCountsThoughTheSplitWritesItBack()
{
    XManager store;
    XTemplate t;
    t.type = XTemplateType::EnvMult;
    t.envelope = 3;
    t.date = QDate(2024, 5, 10);
    t.payee = u"Payroll"_s;
    t.amount = KvDecimal::fromCount(-2500);
    XTemplate line;
    line.type = XTemplateType::EnvMultKidXfer;
    line.envelope = 4;
    line.amount = KvDecimal::fromCount(-2500);
    t.envLines = {line};
    const int split = store.createXItem(t).getXid();
    const XIndex lines(store, XSumMode::None, XFilterMultKids(split), XSortInfo{}, XSortContext{});
    QCOMPARE(lines.size(), 1);
    // The xid is kept from before the run, because both the text and the number of signals are
    // checked for this one line.
    const int lineXid = lines[0].xid;
    QCOMPARE(store.getXData(lineXid).getMemo(), u"Payroll"_s);

    XSearchReplaceData data;
    data.memo = true;
    data.searchText = u"Pay"_s;
    data.replaceText = u"Over"_s;
    ChangeLog changed(store);
    QCOMPARE(store.searchReplace(lines, data), 1);
    // The replacement turns "Payroll" into "Overroll", and the split then writes its payee back
    // into the line. Hence two signals for the line and the old text at the end, while the run
    // still counts the transaction as changed.
    QCOMPARE(store.getXData(lineXid).getMemo(), u"Payroll"_s);
    QCOMPARE(changed.xids.count(lineXid), 2);
}

void TestXSearchReplace::survivesTheIndexBeingRebuiltDuringTheRun()
{
    XManager store;
    addRecord(store, simple(u"B shop"_s));
    addRecord(store, simple(u"C shop"_s));
    addRecord(store, simple(u"A shop"_s));
    XIndex index = everything(store);
    // A register re-sorts its index on every change: the run must still visit each
    // transaction it was given exactly once.
    connect(&store, &XManager::xItemChanged, this, [&store, &index] {
        // This slot runs inside searchReplace and alters the very index that was passed to it:
        // another filter, another order, and one more entry for record 0. A run that walked the
        // index directly could skip or repeat records, or use an iterator made invalid by
        // push_back, so it has to work from xids of its own.
        store.refreshXIndex(index, XSumMode::All, XFilterAccount(1),
                            XSortInfo{XDataField::Payee, Qt::DescendingOrder}, XSortContext{});
        index.items().push_back(XIndexItem{0, {}});
    });
    // The replacement contains the search text, so a changed record still matches: "B shop"
    // becomes "B shop shop", and a second visit would change it once more.
    XSearchReplaceData data = searchPayee(u"shop"_s, u"shop shop"_s);
    QCOMPARE(store.searchReplace(index, data), 3);
    for (int xid = 0; xid < 3; ++xid)
        QVERIFY(store.getXData(xid).getPayee().endsWith(u" shop shop"_s));
}

void TestXSearchReplace::failureEndsTheRunAndKeepsEarlierChanges()
{
    XManager store;
    addRecord(store, simple(u"shop"_s));
    // addRecord accepts this record although it has no account, so the broken state is only
    // noticed when the run tries to change the payee. It is placed between two good records to
    // show both sides of the failure.
    RecordSpec broken = simple(u"shop"_s);
    broken.account = -1; // a simple transaction without an account is not valid
    addRecord(store, broken);
    addRecord(store, simple(u"shop"_s));

    QString message;
    // Errors are thrown as QString values. If nothing were thrown, message would stay empty and
    // the comparison below would fail.
    try {
        store.searchReplace(everything(store), searchPayee(u"shop"_s, u"Store"_s));
    } catch (const QString& thrown) {
        message = thrown;
    }
    QCOMPARE(message, u"The transaction is invalid."_s);
    // Nothing is rolled back: record 0 keeps its new payee, and record 2, which comes after the
    // failing one, is not reached.
    QCOMPARE(store.getXData(0).getPayee(), u"Store"_s);
    QCOMPARE(store.getXData(2).getPayee(), u"shop"_s);
}

QTEST_GUILESS_MAIN(TestXSearchReplace)
#include "tst_xsearchreplace.moc"
