/*
 * Checks how the store books new transactions from templates and rewrites existing ones, for
 * simple transactions, transfers, account splits and envelope splits. A test fills a template,
 * passes it to createXItem or updateXItem, then compares the records, the balances and the exact
 * order of the announced events. The scene is set up before a test and its consistency is checked
 * afterwards, also where a call was refused. Record numbers start at 0 in a new scene, so expected
 * xids are written as literals. Rewrite tests reset the recorder first, so that events of the
 * preparation do not count.
 */
#include "storefixture.h"

#include "xindex.h"

#include <QtTest>

namespace {

// Turns literals such as "created 0" (a verb and an xid) into the list that rec->events is
// compared with. The comparison covers the whole list, so a missing, extra or reordered event
// fails the test.
QStringList events(std::initializer_list<const char*> list)
{
    QStringList result;
    for (const char* e : list)
        result << QString::fromLatin1(e);
    return result;
}

} // namespace

// QObject comes first among the bases because moc requires it there. Qt Test calls init and
// cleanup around each test slot, and for a slot with a _data table around each row, so a row does
// not start with the records of the row before.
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
    void bookingThatTheStoreCannotHoldIsRefused_data();
    void bookingThatTheStoreCannotHoldIsRefused();
    void rewriteRefusesRecordsOfOtherTransactions_data();
    void rewriteRefusesRecordsOfOtherTransactions();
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
    // The template asks for more than the new record will keep: the code of 20 characters is cut
    // to 15, postDate and importSignature are dropped, while accountStatus 3 is taken over as
    // given.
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
    // The first date, day 12, is that of the transfer; the second, day 10, is the deposit date.
    // Side 2 is created with day 10 and then moved to day 12, which shows as "changed 1" with day
    // 10 in the data from before.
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
    // A line of an envelope split has no place in an account split and is skipped without an
    // error. It stands between the two usable lines, so the count of 3 (the split and two lines)
    // and the consecutive xids 1 and 2 show that it took no record.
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
    // Line amounts in the template are seen from the split: -6000 and -4000 make up its -10000. An
    // envelope line is stored with that sign, but a transfer line is stored as seen from the
    // account it goes to, hence +4000 for savings.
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
    // befores holds the data from before each change and gets no entry for a creation, so index 0
    // belongs to "changed 1" and index 1 to "changed 2". The lines are created with different
    // memos, and both are replaced by the same one once the lines exist.
    QCOMPARE(rec->befores.at(0).getMemo(), u"(Payday)"_s);
    QCOMPARE(rec->befores.at(1).getMemo(), u"Transfer"_s);
    QCOMPARE(b->accountBalance(savings), cents(4000));
}

void TestXManagerCreate::createSplitWithAWrongTotal()
{
    // The lines win over the stated total: -6000 and -1000 give -7000, which replaces the -5000 of
    // the template. The correction is the final "changed 0", announced after the split and its
    // lines have been created.
    XItem& split = b->store.createXItem(accountSplit(
        checking, -5000, day(8), {envelopeLine(food, -6000), envelopeLine(rent, -1000)}));
    QCOMPARE(split.getXData().amount, cents(-7000));
    QCOMPARE(rec->events, events({"created 0", "created 1", "created 2", "changed 1", "changed 2",
                                  "changed 0"}));
    QCOMPARE(b->accountBalance(checking), cents(-7000));
}

void TestXManagerCreate::createEnvelopeSplit()
{
    // Envelope 0 is accepted as the target of a line, unlike account 0, which the refusal table
    // below rejects. The lines add up to the total, -300 and -200 to -500. Each is stored with the
    // sign turned, so rent receives +300.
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
    // Apart from its type the template is valid, so nothing else can be the reason for the
    // refusal.
    XTemplate t = simpleTemplate(checking, food, -100, day(1));
    t.type = XTemplateType(type);
    QCOMPARE(thrown([&] { b->store.createXItem(t); }),
             u"No transaction can be made from a template of this kind."_s);
    QCOMPARE(b->store.getCount(), 0);
    QCOMPARE(rec->events, QStringList());
}

void TestXManagerCreate::rewriteSimpleKeepsParticulars()
{
    XItem& item = b->store.createXItem(simpleTemplate(checking, food, -100, day(1)));
    // A template made from an item takes over its xid, which tells updateXItem the record to
    // rewrite.
    XTemplate t(item);
    t.amount = cents(-250);
    t.envelope = rent;
    // createSimple shows these two being dropped from a new transaction; a rewrite stores them as
    // the template gives them.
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
    // Deleting record 0 leaves a gap below the transaction to be rewritten, which has xid 1. Side
    // 1 must stay in record 1, so the rewrite needs one more record for side 2 and finds it in the
    // gap.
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
    // Side 2 is removed before side 1 turns into a simple transaction, so "changed 0" is announced
    // when the partner is already gone.
    QCOMPARE(rec->events, events({"deleted 1", "changed 0"}));
    QCOMPARE(rec->befores.at(0).kind, XDataType::Xfer);
    // A deleted record keeps its place in the numbering: it stays as a free one, and getXid names
    // it as the next to be handed out.
    QCOMPARE(b->store.getXData(1).kind, XDataType::Free);
    QCOMPARE(b->store.getXid(), 1);
    QCOMPARE(b->accountBalance(savings), KvDecimal());
}

void TestXManagerCreate::rewriteTransferInPlace()
{
    XItem& side1 = b->store.createXItem(accountTransfer(checking, savings, -700, day(3), day(3)));
    // This template describes both sides of the transfer through side 1: amount is that of side 1,
    // and memo2 goes to side 2. Since the pair already exists, both records are changed and
    // neither is deleted or created; side 2 goes from 700 to 900.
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
    // The lines occupy records 1, 2 and 3. Removing index 1 drops record 2, and the appended line
    // names no existing record, so a new one is made for it. The total is set to the new sum:
    // -1000, -3000 and -2500 make -6500.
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
    // A kept line retains its item object, so the reference taken before the rewrite still refers
    // to it.
    QCOMPARE(&b->store.getXItem(1), &keptWrapper);
    QCOMPARE(rewritten.getXData().amount, cents(-6500));
    // The new line sits in record 4 although record 2 is free in the end: its record is taken
    // before the dropped line is deleted, which is also how "changed 4" can come before "created
    // 4".
    QCOMPARE(b->store.getXData(4).getCode(), u"mult"_s);
    QCOMPARE(b->store.getXData(2).kind, XDataType::Free);
    QCOMPARE(b->envelopeBalance(rent), cents(-2500));
    QCOMPARE(static_cast<XActMultMomItem&>(rewritten).getKidIndex().size(), 3);
}

void TestXManagerCreate::rewriteSimpleAsSplit()
{
    XItem& item = b->store.createXItem(simpleTemplate(checking, food, -900, day(1)));
    // The lines match the total, -400 and -500 against -900, so no second "changed 0" follows as
    // in createSplitWithAWrongTotal. The old -900 on food is replaced, which leaves the -400 of
    // the first line.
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
    QCOMPARE(thrown([&] { b->store.updateXItem(x); }), u"Attempt to use a deleted transaction."_s);
    // Had a record been taken for side 2 before the refusal, the next free one would no longer be
    // 1. The count is 2 although one transaction was deleted, since it includes free records.
    QCOMPARE(b->store.getXid(), 1);
    QCOMPARE(b->store.getCount(), 2);
    QCOMPARE(item.getXData().amount, cents(-900));
}

void TestXManagerCreate::bookingThatTheStoreCannotHoldIsRefused_data()
{
    // type: the kind of transaction; where: what of the template gets the bad value; bad: a
    // node ("missing", "group", "root", "none" for -1) or an amount ("beyond" the largest single
    // amount, "lines" whose sum goes beyond it).
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("bad");
    QTest::addColumn<QString>("message");

    const int simple = int(XTemplateType::Simple);
    const int transfer = int(XTemplateType::Transfer);
    const int actSplit = int(XTemplateType::ActMult);
    const int envSplit = int(XTemplateType::EnvMult);
    const QString simpleMessage = u"The transaction is invalid."_s;
    QTest::newRow("simple on a missing account")
        << simple << u"account"_s << u"missing"_s << simpleMessage;
    QTest::newRow("simple on a group") << simple << u"account"_s << u"group"_s << simpleMessage;
    QTest::newRow("simple on the root account")
        << simple << u"account"_s << u"root"_s << simpleMessage;
    QTest::newRow("simple without account") << simple << u"account"_s << u"none"_s << simpleMessage;
    QTest::newRow("simple on a missing envelope")
        << simple << u"envelope"_s << u"missing"_s << simpleMessage;
    QTest::newRow("simple beyond the largest amount")
        << simple << u"amount"_s << u"beyond"_s << simpleMessage;
    QTest::newRow("transfer from a group")
        << transfer << u"account"_s << u"group"_s << u"The transfer is invalid."_s;
    QTest::newRow("transfer to a missing account")
        << transfer << u"account2"_s << u"missing"_s << u"The transfer is invalid."_s;
    QTest::newRow("transfer to the root account")
        << transfer << u"account2"_s << u"root"_s << u"The transfer is invalid."_s;
    QTest::newRow("transfer beyond the largest amount")
        << transfer << u"amount"_s << u"beyond"_s << u"The transfer is invalid."_s;
    QTest::newRow("account split on a group")
        << actSplit << u"account"_s << u"group"_s << u"The account split is invalid."_s;
    QTest::newRow("account split without account")
        << actSplit << u"account"_s << u"none"_s << u"The account split is invalid."_s;
    QTest::newRow("account split line to the root account")
        << actSplit << u"line account"_s << u"root"_s
        << u"A transfer line of the account split is invalid."_s;
    QTest::newRow("account split line on a missing envelope")
        << actSplit << u"line envelope"_s << u"missing"_s
        << u"An envelope line of the account split is invalid."_s;
    QTest::newRow("account split line beyond the largest amount")
        << actSplit << u"line amount"_s << u"beyond"_s
        << u"An envelope line of the account split is invalid."_s;
    // Each line fits by itself here and only the sum is too large, so the message is the one for
    // the split and not the one for a line.
    QTest::newRow("account split whose lines add up beyond it")
        << actSplit << u"line amount"_s << u"lines"_s << u"The account split is invalid."_s;
    QTest::newRow("envelope split from a missing envelope")
        << envSplit << u"envelope"_s << u"missing"_s << u"The envelope split is invalid."_s;
    QTest::newRow("envelope split line to a missing envelope")
        << envSplit << u"line envelope"_s << u"missing"_s
        << u"A line of the envelope split is invalid."_s;
    QTest::newRow("envelope split whose lines add up beyond it")
        << envSplit << u"line amount"_s << u"lines"_s << u"The envelope split is invalid."_s;
}

void TestXManagerCreate::bookingThatTheStoreCannotHoldIsRefused()
{
    QFETCH(int, type);
    QFETCH(QString, where);
    QFETCH(QString, bad);
    QFETCH(QString, message);
    const int group = b->accounts.insertAccount(0, AccountType::Group, 0);
    // 99 belongs to no account or envelope of the scene, whereas the group does exist but cannot
    // carry bookings.
    const QMap<QString, int> nodes{
        {u"missing"_s, 99}, {u"group"_s, group}, {u"root"_s, 0}, {u"none"_s, -1}};
    const qint64 max = KvDecimal::MaxStorable;

    XTemplate t;
    switch (XTemplateType(type)) {
    case XTemplateType::Simple:
        t = simpleTemplate(checking, food, -500, day(1));
        break;
    case XTemplateType::Transfer:
        t = accountTransfer(checking, savings, -500, day(1), day(1));
        break;
    case XTemplateType::ActMult:
        t = accountSplit(checking, -900, day(1),
                         {envelopeLine(food, -600), transferLine(savings, -300)});
        break;
    default:
        t = envelopeSplit(food, -300, day(1), {envelopeLine(rent, -100), envelopeLine(0, -200)});
        break;
    }
    // A reference, so that what is written through it below ends up in t. Simple transactions and
    // transfers get the envelope lines here, but no row of theirs touches them.
    QList<XTemplate>& lines = t.type == XTemplateType::ActMult ? t.actLines : t.envLines;
    // The template built above is valid until it is spoilt here. In the account split, index 0 is
    // the envelope line and index 1 the transfer line. The last two branches both serve "line
    // amount". Halving gives two lines that fit but a sum that does not: with a limit of 7, -7 / 2
    // - 1 is -4, and twice that is -8.
    if (where == u"account"_s)
        t.account = nodes.value(bad);
    else if (where == u"account2"_s)
        t.account2 = nodes.value(bad);
    else if (where == u"envelope"_s)
        t.envelope = nodes.value(bad);
    else if (where == u"line account"_s)
        lines[1].account = nodes.value(bad);
    else if (where == u"line envelope"_s)
        lines[0].envelope = nodes.value(bad);
    else if (where == u"amount"_s)
        t.amount = cents(-max - 1);
    else if (bad == u"beyond"_s)
        lines[0].amount = cents(-max - 1);
    else
        lines[0].amount = lines[1].amount = cents(-max / 2 - 1);
    // The total is made equal to the sum of the lines, so the refusal is due to the size of the
    // sum and not to a wrong total, which createXItem would correct.
    if (bad == u"lines"_s) {
        t.amount = KvDecimal();
        for (const XTemplate& l : std::as_const(lines))
            t.amount += l.amount;
    }

    // Making the transaction takes no record, changes nothing and announces nothing.
    const QList<XData> empty = snapshot(b->store);
    rec->reset();
    QCOMPARE(thrown([&] { b->store.createXItem(t); }), message);
    QCOMPARE(rec->events, QStringList());
    QCOMPARE(changedSince(empty, b->store), QString());

    // Nor may an existing transaction of the same kind be rewritten so.
    XItem& main = b->store.createXItem([&] {
        // t already holds the bad value, so the transaction to be rewritten is made from a second,
        // valid template of the same kind.
        switch (XTemplateType(type)) {
        case XTemplateType::Simple:
            return simpleTemplate(checking, food, -500, day(1));
        case XTemplateType::Transfer:
            return accountTransfer(checking, savings, -500, day(1), day(1));
        case XTemplateType::ActMult:
            return accountSplit(checking, -900, day(1),
                                {envelopeLine(food, -600), transferLine(savings, -300)});
        default:
            return envelopeSplit(food, -300, day(1),
                                 {envelopeLine(rent, -100), envelopeLine(0, -200)});
        }
    }());
    // The rewrite must fail on the bad value alone. It therefore gets the xid, the partner and the
    // line xids of the existing transaction; a wrong partner or a foreign line would be refused
    // with another message, as rewriteRefusesRecordsOfOtherTransactions shows.
    XTemplate rewrite = t;
    const XTemplate current(main);
    rewrite.xid = current.xid;
    rewrite.partnerXid = current.partnerXid;
    QList<XTemplate>& rewriteLines =
        rewrite.type == XTemplateType::ActMult ? rewrite.actLines : rewrite.envLines;
    const QList<XTemplate>& currentLines =
        current.type == XTemplateType::ActMult ? current.actLines : current.envLines;
    for (int i = 0; i < rewriteLines.size() && i < currentLines.size(); ++i)
        rewriteLines[i].xid = currentLines.at(i).xid;
    const QList<XData> records = snapshot(b->store);
    rec->reset();
    QCOMPARE(thrown([&] { b->store.updateXItem(rewrite); }), message);
    QCOMPARE(rec->events, QStringList());
    QCOMPARE(changedSince(records, b->store), QString());
}

void TestXManagerCreate::rewriteRefusesRecordsOfOtherTransactions_data()
{
    QTest::addColumn<QString>("rewritten"); // the transaction rewritten
    QTest::addColumn<QString>("change");    // what its template names of another
    QTest::addColumn<QString>("message");

    QTest::newRow("split line naming a free record")
        << u"split"_s << u"line free"_s << u"Attempt to use a deleted transaction."_s;
    QTest::newRow("split line naming no record")
        << u"split"_s << u"line out of range"_s << u"Transaction number out of range"_s;
    QTest::newRow("split line naming another split's line")
        << u"split"_s << u"line of other split"_s << u"Attempt to read a line of another split."_s;
    QTest::newRow("split line naming a simple transaction")
        << u"split"_s << u"line simple"_s << u"Account split line of the wrong kind."_s;
    QTest::newRow("split line named twice")
        << u"split"_s << u"line twice"_s << u"Attempt to rewrite a split line twice."_s;
    // That line is both of the wrong kind and from another split; the message about the kind is
    // the one expected.
    QTest::newRow("envelope split line naming an account split's line")
        << u"envelope split"_s << u"line of other split"_s
        << u"Envelope split line of the wrong kind."_s;
    QTest::newRow("simple made a split keeping another split's line")
        << u"simple"_s << u"line of other split"_s << u"Attempt to read a line of another split."_s;
    QTest::newRow("transfer naming another partner")
        << u"transfer"_s << u"partner simple"_s
        << u"Attempt to rewrite a transfer with another partner."_s;
    QTest::newRow("transfer naming a free partner")
        << u"transfer"_s << u"partner free"_s
        << u"Attempt to rewrite a transfer with another partner."_s;
}

void TestXManagerCreate::rewriteRefusesRecordsOfOtherTransactions()
{
    QFETCH(QString, rewritten);
    QFETCH(QString, change);
    QFETCH(QString, message);
    XItem& split = b->store.createXItem(accountSplit(
        checking, -900, day(1), {envelopeLine(food, -600), transferLine(savings, -300)}));
    XItem& other =
        b->store.createXItem(accountSplit(savings, -50, day(1), {envelopeLine(rent, -50)}));
    XItem& envSplit =
        b->store.createXItem(envelopeSplit(food, -100, day(1), {envelopeLine(rent, -100)}));
    XItem& simple = b->store.createXItem(simpleTemplate(checking, food, -70, day(1)));
    XItem& transfer = b->store.createXItem(accountTransfer(checking, savings, -80, day(1), day(1)));
    const int freed = b->store.createXItem(simpleTemplate(checking, rent, -5, day(1))).getXid();
    b->store.deleteXItem(b->store.getXItem(freed));
    const int otherLine = XTemplate(other).actLines.at(0).xid;
    const int ownLine = XTemplate(split).actLines.at(0).xid;

    XTemplate t;
    if (rewritten == u"split"_s) {
        t = XTemplate(split);
    } else if (rewritten == u"envelope split"_s) {
        t = XTemplate(envSplit);
    } else if (rewritten == u"simple"_s) {
        t = accountSplit(checking, -70, day(1), {envelopeLine(food, -70)});
        t.xid = simple.getXid();
    } else {
        t = XTemplate(transfer);
    }
    // A rewrite that went ahead would show in the payee.
    t.payee = u"Rewritten"_s;
    QList<XTemplate>& lines = t.type == XTemplateType::EnvMult ? t.envLines : t.actLines;
    // With 11 records, the free one included, the xid out of range is 16. The foreign line is
    // taken from the other account split, except for the envelope split, which gets a line of the
    // first account split.
    if (change == u"line free"_s)
        lines[0].xid = freed;
    else if (change == u"line out of range"_s)
        lines[0].xid = b->store.getCount() + 5;
    else if (change == u"line of other split"_s)
        lines[0].xid = t.type == XTemplateType::EnvMult ? ownLine : otherLine;
    else if (change == u"line simple"_s)
        lines[0].xid = simple.getXid();
    else if (change == u"line twice"_s)
        lines[1].xid = lines[0].xid;
    else if (change == u"partner simple"_s)
        t.partnerXid = simple.getXid();
    else
        t.partnerXid = freed;

    const QList<XData> records = snapshot(b->store);
    rec->reset();
    QCOMPARE(thrown([&] { b->store.updateXItem(t); }), message);
    QCOMPARE(rec->events, QStringList());
    QCOMPARE(changedSince(records, b->store), QString());
    // The free record is still the next one handed out.
    QCOMPARE(b->store.getXid(), freed);
}

QTEST_GUILESS_MAIN(TestXManagerCreate)
#include "tst_xmanagercreate.moc"
