#include "storefixture.h"

#include "xindex.h"

#include <QtTest>

namespace {

QStringList events(std::initializer_list<const char*> list)
{
    QStringList result;
    for (const char* e : list)
        result << QString::fromLatin1(e);
    return result;
}

} // namespace

class TestXManagerCreate : public QObject, protected StoreScene
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void createSimple();
    void createTransferMovesTheDepositDate();
    void createAccountSplit();
    void createSplitWithAWrongTotal();
    void createEnvelopeSplit();
    void createRefusesOtherTypes_data();
    void createRefusesOtherTypes();
    void rewriteSimpleKeepsParticulars();
    void rewriteSimpleAsTransfer();
    void rewriteTransferAsSimple();
    void rewriteTransferInPlace();
    void rewriteSplitDropsAndAddsLines();
    void rewriteSimpleAsSplit();
    void rewriteRefusesOtherTypesAndFreeRecords();
};

void TestXManagerCreate::init()
{
    setUpScene();
}

void TestXManagerCreate::cleanup()
{
    QCOMPARE(b->mismatch(), QString());
    QVERIFY(b->store.isValid());
    tearDownScene();
}

void TestXManagerCreate::createSimple()
{
    XTemplate t = simpleTemplate(checking, food, -1234, day(3));
    t.code = u"C"_s.repeated(20);
    t.postDate = day(4);
    t.importSignature = u"sig"_s;
    t.accountStatus = 3;
    XItem& item = b->store.createXItem(t);
    QCOMPARE(rec->events, events({"created 0"}));
    const XData& r = item.getXData();
    QCOMPARE(r.kind, XDataType::Simple);
    QCOMPARE(r.parentXid, -1);
    QCOMPARE(r.partnerXid, -1);
    QCOMPARE(r.accountStatus, 3);
    QCOMPARE(r.getCode(), u"C"_s.repeated(15));
    // A new transaction never carries a posted date or a signature of its own.
    QVERIFY(!r.postDate.isValid());
    QVERIFY(r.getImportSignature().isEmpty());
    QCOMPARE(b->accountBalance(checking), cents(-1234));
    QCOMPARE(b->envelopeBalance(food), cents(-1234));
}

void TestXManagerCreate::createTransferMovesTheDepositDate()
{
    XItem& side1 =
        b->store.createXItem(accountTransfer(checking, savings, -5000, day(12), day(10)));
    QCOMPARE(side1.getXid(), 0);
    const XData& s2 = b->store.getXData(1);
    QCOMPARE(side1.getXData().partnerXid, 1);
    QCOMPARE(s2.partnerXid, 0);
    QCOMPARE(s2.amount, cents(5000));
    QCOMPARE(s2.date, day(12));
    QCOMPARE(rec->events, events({"created 0", "created 1", "changed 1"}));
    QCOMPARE(rec->befores.at(0).date, day(10));
}

void TestXManagerCreate::createAccountSplit()
{
    XTemplate stray;
    stray.type = XTemplateType::EnvMultKidXfer;
    stray.envelope = rent;
    XItem& split = b->store.createXItem(
        accountSplit(checking, -10000, day(8),
                     {envelopeLine(food, -6000), stray, transferLine(savings, -4000)}));
    QCOMPARE(split.getXid(), 0);
    QCOMPARE(b->store.getCount(), 3);
    const XData& l5 = b->store.getXData(1);
    const XData& l6 = b->store.getXData(2);
    QCOMPARE(l5.kind, XDataType::ActMultKid);
    QCOMPARE(l5.amount, cents(-6000));
    QCOMPARE(l5.parentXid, 0);
    QCOMPARE(l5.account, -1);
    QCOMPARE(l6.kind, XDataType::ActMultKidXfer);
    QCOMPARE(l6.amount, cents(4000));
    QCOMPARE(l6.account, savings);
    QCOMPARE(l6.envelope, -1);
    QCOMPARE(l6.envelopeStatus, 0);
    QCOMPARE(l5.date, day(8));
    QCOMPARE(l6.date, day(8));
    QCOMPARE(l5.getCode(), u"mult"_s);
    QCOMPARE(l6.getCode(), u"mxfr"_s);
    QCOMPARE(l5.getMemo(), u"Payday"_s);
    QCOMPARE(l6.getMemo(), u"Payday"_s);
    QCOMPARE(split.getXData().envelope, -1);
    QCOMPARE(split.getXData().envelopeStatus, 1);
    // The generated memos are seen only by the receivers of the creation.
    QCOMPARE(rec->events,
             events({"created 0", "created 1", "created 2", "changed 1", "changed 2"}));
    QCOMPARE(rec->befores.at(0).getMemo(), u"(Payday)"_s);
    QCOMPARE(rec->befores.at(1).getMemo(), u"Transfer"_s);
    QCOMPARE(b->accountBalance(savings), cents(4000));
}

void TestXManagerCreate::createSplitWithAWrongTotal()
{
    XItem& split = b->store.createXItem(accountSplit(
        checking, -5000, day(8), {envelopeLine(food, -6000), envelopeLine(rent, -1000)}));
    QCOMPARE(split.getXData().amount, cents(-7000));
    QCOMPARE(rec->events, events({"created 0", "created 1", "created 2", "changed 1", "changed 2",
                                  "changed 0"}));
    QCOMPARE(b->accountBalance(checking), cents(-7000));
}

void TestXManagerCreate::createEnvelopeSplit()
{
    XTemplate t =
        envelopeSplit(food, -500, day(2), {envelopeLine(rent, -300), envelopeLine(0, -200)});
    t.envLines[0].envelopeStatus = 3;
    t.envLines[1].type = XTemplateType::ActMultKid; // any line type becomes an envelope line
    XItem& split = b->store.createXItem(t);
    const XData& s = split.getXData();
    QCOMPARE(s.kind, XDataType::EnvMultMom);
    QCOMPARE(s.account, -1);
    QCOMPARE(s.accountStatus, 1);
    for (int xid : {1, 2}) {
        const XData& l = b->store.getXData(xid);
        QCOMPARE(l.kind, XDataType::EnvMultKidXfer);
        QCOMPARE(l.account, -1);
        QCOMPARE(l.accountStatus, 1);
        QCOMPARE(l.getCode(), u"mxfr"_s);
        QCOMPARE(l.getMemo(), u"Shuffle"_s);
    }
    QCOMPARE(b->store.getXData(1).amount, cents(300));
    QCOMPARE(b->store.getXData(1).envelopeStatus, 3);
    QCOMPARE(b->store.getXData(2).amount, cents(200));
    QCOMPARE(b->envelopeBalance(food), cents(-500));
    QCOMPARE(b->envelopeBalance(rent), cents(300));
}

void TestXManagerCreate::createRefusesOtherTypes_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("empty template") << 0;
    QTest::newRow("a line") << 5;
}

void TestXManagerCreate::createRefusesOtherTypes()
{
    QFETCH(int, type);
    XTemplate t = simpleTemplate(checking, food, -100, day(1));
    t.type = XTemplateType(type);
    QCOMPARE(thrown([&] { b->store.createXItem(t); }),
             u"Attempt to create invalid XItem type from template."_s);
    QCOMPARE(b->store.getCount(), 0);
    QCOMPARE(rec->events, QStringList());
}

void TestXManagerCreate::rewriteSimpleKeepsParticulars()
{
    XItem& item = b->store.createXItem(simpleTemplate(checking, food, -100, day(1)));
    XTemplate t(item);
    t.amount = cents(-250);
    t.envelope = rent;
    t.postDate = day(9);
    t.importSignature = u"bank-17"_s;
    rec->reset();
    XItem& rewritten = b->store.updateXItem(t);
    QCOMPARE(rewritten.getXid(), 0);
    QCOMPARE(rec->events, events({"changed 0"}));
    QCOMPARE(rec->befores.at(0).amount, cents(-100));
    QCOMPARE(rewritten.getXData().postDate, day(9));
    QCOMPARE(rewritten.getXData().getImportSignature(), u"bank-17"_s);
    QCOMPARE(b->envelopeBalance(food), KvDecimal());
    QCOMPARE(b->envelopeBalance(rent), cents(-250));
}

void TestXManagerCreate::rewriteSimpleAsTransfer()
{
    b->store.createXItem(simpleTemplate(checking, food, -100, day(1)));
    XItem& other = b->store.createXItem(simpleTemplate(checking, food, -100, day(1)));
    b->store.deleteXItem(b->store.getXItem(0));
    XTemplate t = accountTransfer(checking, savings, -700, day(3), day(2));
    t.xid = other.getXid();
    rec->reset();
    XItem& side1 = b->store.updateXItem(t);
    QCOMPARE(side1.getXid(), 1);
    QCOMPARE(side1.getXData().kind, XDataType::Xfer);
    // Side 2 takes the free record.
    QCOMPARE(side1.getXData().partnerXid, 0);
    QCOMPARE(rec->events, events({"changed 1", "created 0", "changed 0"}));
    QCOMPARE(rec->befores.at(0).kind, XDataType::Simple);
    QCOMPARE(b->store.getXData(0).date, day(3));
    QCOMPARE(&b->store.getXItem(1), &side1);
}

void TestXManagerCreate::rewriteTransferAsSimple()
{
    XItem& side1 = b->store.createXItem(accountTransfer(checking, savings, -700, day(3), day(3)));
    XTemplate t = simpleTemplate(checking, food, -700, day(3));
    t.xid = side1.getXid();
    rec->reset();
    XItem& simple = b->store.updateXItem(t);
    QCOMPARE(simple.getXid(), 0);
    QCOMPARE(rec->events, events({"deleted 1", "changed 0"}));
    QCOMPARE(rec->befores.at(0).kind, XDataType::Xfer);
    QCOMPARE(b->store.getXData(1).kind, XDataType::Free);
    QCOMPARE(b->store.getXid(), 1);
    QCOMPARE(b->accountBalance(savings), KvDecimal());
}

void TestXManagerCreate::rewriteTransferInPlace()
{
    XItem& side1 = b->store.createXItem(accountTransfer(checking, savings, -700, day(3), day(3)));
    XTemplate t(side1);
    t.amount = cents(-900);
    t.memo2 = u"changed"_s;
    rec->reset();
    XItem& rewritten = b->store.updateXItem(t);
    QCOMPARE(rec->events, events({"changed 0", "changed 1"}));
    QCOMPARE(rec->befores.at(1).amount, cents(700));
    QCOMPARE(b->store.getXData(1).amount, cents(900));
    QCOMPARE(b->store.getXData(1).getMemo(), u"changed"_s);
    QCOMPARE(&rewritten, &b->store.getXItem(0));
}

void TestXManagerCreate::rewriteSplitDropsAndAddsLines()
{
    const int fuel = b->addEnvelope(u"Fuel"_s);
    XItem& split = b->store.createXItem(accountSplit(
        checking, -6000, day(5),
        {envelopeLine(food, -1000), envelopeLine(rent, -2000), envelopeLine(fuel, -3000)}));
    XItem& keptWrapper = b->store.getXItem(1);
    XTemplate t(split);
    QCOMPARE(t.actLines.size(), 3);
    t.actLines.removeAt(1);
    t.actLines.append(envelopeLine(rent, -2500));
    t.amount = cents(-6500);
    rec->reset();
    XItem& rewritten = b->store.updateXItem(t);

    QCOMPARE(rewritten.getXid(), 0);
    // The split, the dropped line (whose deletion recomputes the split and so fixes the new
    // line's memo), the added line, then the kept lines.
    QCOMPARE(rec->events, events({"changed 0", "deleted 2", "changed 4", "created 4", "changed 1",
                                  "changed 3"}));
    QCOMPARE(&b->store.getXItem(1), &keptWrapper);
    QCOMPARE(rewritten.getXData().amount, cents(-6500));
    QCOMPARE(b->store.getXData(4).getCode(), u"mult"_s);
    QCOMPARE(b->store.getXData(2).kind, XDataType::Free);
    QCOMPARE(b->envelopeBalance(rent), cents(-2500));
    QCOMPARE(static_cast<XActMultMomItem&>(rewritten).getKidIndex().size(), 3);
}

void TestXManagerCreate::rewriteSimpleAsSplit()
{
    XItem& item = b->store.createXItem(simpleTemplate(checking, food, -900, day(1)));
    XTemplate t =
        accountSplit(checking, -900, day(1), {envelopeLine(food, -400), envelopeLine(rent, -500)});
    t.xid = item.getXid();
    rec->reset();
    XItem& split = b->store.updateXItem(t);
    QCOMPARE(split.getXid(), 0);
    QCOMPARE(split.getXData().kind, XDataType::ActMultMom);
    QCOMPARE(rec->events,
             events({"changed 0", "created 1", "created 2", "changed 1", "changed 2"}));
    QCOMPARE(b->envelopeBalance(food), cents(-400));
}

void TestXManagerCreate::rewriteRefusesOtherTypesAndFreeRecords()
{
    XItem& item = b->store.createXItem(simpleTemplate(checking, food, -900, day(1)));
    b->store.createXItem(simpleTemplate(checking, food, -100, day(1)));
    XTemplate t(item);
    t.type = XTemplateType::None;
    rec->reset();
    QCOMPARE(thrown([&] { b->store.updateXItem(t); }),
             u"Attempt to update from invalid template type."_s);
    b->store.deleteXItem(b->store.getXItem(1));
    // A transfer rewrite of a free record takes no new record.
    XTemplate x = accountTransfer(checking, savings, -100, day(1), day(1));
    x.xid = 1;
    QCOMPARE(thrown([&] { b->store.updateXItem(x); }), u"Attempt to access unused XItem."_s);
    QCOMPARE(b->store.getXid(), 1);
    QCOMPARE(b->store.getCount(), 2);
    QCOMPARE(item.getXData().amount, cents(-900));
}

QTEST_GUILESS_MAIN(TestXManagerCreate)
#include "tst_xmanagercreate.moc"
