/*
 * Tests XTemplate as a value: validation against the account and envelope trees, clearing,
 * equality, totals, conversion between split kinds and the saved record. The data functions build
 * templates with the fixture's make functions, and the tests compare exact results, including
 * validation messages in their order. saved() and loaded() take a template through a QDataStream,
 * and fullTransfer() supplies one with both sides filled in. The last tests go the other way: they
 * book a template through XManager, build a new one from the resulting item and compare the two,
 * so they rely on createXItem as well.
 */
#include "xdata.h"
#include "xindex.h"
#include "xitem.h"
#include "xmanager.h"
#include "xtemplate.h"
#include "xtemplatefixture.h"

#include <QDataStream>
#include <QTest>

using namespace Qt::StringLiterals;

using T = TemplateTrees;

namespace {

// Two days apart, so a test can put either side of a transfer first.
const QDate day10(2024, 3, 10);
const QDate day12(2024, 3, 12);

QByteArray saved(const XTemplate& t)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Set before anything is written, since the stream version decides how types such as QDate are
    // encoded. loaded() and the tests that handle bytes themselves use the same number.
    out.setVersion(12);
    t.save(out);
    return bytes;
}

// Starts from a default template, so a field that load() leaves alone shows its default value.
XTemplate loaded(const QByteArray& bytes)
{
    QDataStream in(bytes);
    in.setVersion(12);
    XTemplate t;
    t.load(in);
    return t;
}

// A transfer with every field of both sides set to something recognisable.
XTemplate fullTransfer()
{
    // Each field of side 1 differs from its counterpart on side 2, here and below, so that a
    // mix-up of the sides shows. Side 1 has status 3 and 2, for example, and side 2 has 2 and 3.
    XTemplate t = makeTransfer(T::Checking, T::Food, T::Savings, T::Rent, -5000, day12, day10);
    t.name = u"Move"_s;
    t.inPlan = true;
    t.count = 2;
    t.period = 3;
    t.span = 1;
    t.xid = 7;
    t.partnerXid = 8;
    t.postDate = day10;
    t.postDate2 = day12;
    t.accountStatus = 3;
    t.envelopeStatus = 2;
    t.accountStatus2 = 2;
    t.envelopeStatus2 = 3;
    t.code = u"1042"_s;
    t.memo = u"memo one"_s;
    t.payee = u"payee one"_s;
    t.importSignature = u"sig one"_s;
    t.code2 = u"ATM"_s;
    t.memo2 = u"memo two"_s;
    t.payee2 = u"payee two"_s;
    t.importSignature2 = u"sig two"_s;
    return t;
}

// Every field, xids, posted dates and signatures included (equality leaves those out).
void compareAllFields(const XTemplate& a, const XTemplate& b)
{
    // The QtTest macros return from the function they stand in. After a failure here the test
    // counts as failed, but the caller still runs on.
    QVERIFY(a == b);
    QCOMPARE(a.xid, b.xid);
    QCOMPARE(a.partnerXid, b.partnerXid);
    QCOMPARE(a.postDate, b.postDate);
    QCOMPARE(a.postDate2, b.postDate2);
    QCOMPARE(a.importSignature, b.importSignature);
    QCOMPARE(a.importSignature2, b.importSignature2);
    QCOMPARE(a.envelope, b.envelope);
    // Only the lengths: the contents are covered by the equality above, which ignores the order of
    // lines.
    QCOMPARE(a.actLines.size(), b.actLines.size());
    QCOMPARE(a.envLines.size(), b.envLines.size());
}

} // namespace

class TestXTemplate : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void validation_data();
    void validation();
    void clearParticularsCodes_data();
    void clearParticularsCodes();
    void clearParticularsKeepsTheTransaction();
    void equality_data();
    void equality();
    void envelopeTotal_data();
    void envelopeTotal();
    void switchingSplitKinds();
    void recordLayout();
    void recordRoundTrip();
    void olderRecordVersions_data();
    void olderRecordVersions();
    void initFromSimpleAndTransfer();
    void initFromAccountSplitAndItsLines();
    void initFromEnvelopeSplit();
    void initFromFreeRecordThrows();

private:
    // One set of trees serves all the tests, since QtTest runs them on a single object.
    TemplateTrees m_trees;
};

void TestXTemplate::defaults()
{
    const XTemplate t;
    QCOMPARE(t.type, XTemplateType::None);
    QCOMPARE(t.count, 1);
    QCOMPARE(t.period, 1);
    QCOMPARE(t.span, 2);
    // -1 stands for no id; 0 cannot, because it is the id of the root account and root envelope.
    QCOMPARE(t.xid, -1);
    QCOMPARE(t.account, -1);
    QCOMPARE(t.envelope2, -1);
    QCOMPARE(t.accountStatus, 1);
    QVERIFY(!t.date.isValid());
    // Without a valid type, validation stops there: account and envelope are -1 as well, yet they
    // add no messages.
    const XTemplateValidation v = t.isValid(m_trees.accounts, m_trees.envelopes);
    QVERIFY(!v.ok);
    QCOMPARE(v.messages, QList<QString>{u"Invalid Template Type."_s});
}

void TestXTemplate::validation_data()
{
    QTest::addColumn<XTemplate>("tmpl");
    QTest::addColumn<QList<QString>>("messages");

    const QString badAccount = u"Bad Account specified."_s;
    const QString badEnvelope = u"Bad Envelope specified."_s;
    const QString total = u"Total does not equal sum of child items."_s;
    const QString badChild = u"Bad child item."_s;
    // An empty list marks a valid template; validation() derives the expected ok flag from it.
    const QList<QString> ok;
    using L = QList<QString>;
    const auto kid = XTemplateType::ActMultKid;
    const auto kidXfer = XTemplateType::ActMultKidXfer;
    const auto envKid = XTemplateType::EnvMultKidXfer;

    QTest::newRow("simple") << makeSimple(T::Checking, T::Food, -1000) << ok;
    QTest::newRow("simple on the root envelope") << makeSimple(T::Savings, 0, 500) << ok;
    // The two checks of a simple template are independent, so a bad account does not hide a bad
    // envelope.
    QTest::newRow("simple without ids gives both messages in order")
        << makeSimple(-1, -1, 0) << L{badAccount, badEnvelope};
    QTest::newRow("simple on a missing envelope")
        << makeSimple(T::Card, T::Missing, 0) << L{badEnvelope};
    // Groups and the root exist: a template may name them (the store refuses to book one).
    QTest::newRow("simple on a group") << makeSimple(T::Group, T::Food, -100) << ok;
    QTest::newRow("simple on the root account") << makeSimple(0, T::Food, -100) << ok;
    QTest::newRow("simple on a missing account")
        << makeSimple(T::Missing, T::Food, -100) << L{badAccount};

    // Envelopes may be left out of an account transfer, but only on both sides together.
    QTest::newRow("account transfer")
        << makeTransfer(T::Checking, -1, T::Savings, -1, -5000, day10, day10) << ok;
    QTest::newRow("account transfer with envelopes on both sides")
        << makeTransfer(T::Checking, T::Food, T::Savings, T::Rent, 100) << ok;
    // The same pairing the other way round: both accounts are absent and the envelopes carry the
    // transfer.
    QTest::newRow("envelope transfer") << makeTransfer(-1, T::Food, -1, T::Rent, 100) << ok;
    QTest::newRow("transfer from a group")
        << makeTransfer(T::Group, -1, T::Savings, -1, -100) << ok;
    QTest::newRow("transfer to the root account")
        << makeTransfer(T::Checking, -1, 0, -1, -100) << ok;
    QTest::newRow("transfer to a missing account")
        << makeTransfer(T::Checking, -1, T::Missing, -1, -100) << L{badAccount};
    QTest::newRow("transfer with a missing envelope")
        << makeTransfer(-1, T::Food, -1, T::Missing, 100) << L{badEnvelope};
    // Side 1 has to name something, even when side 2 has an account.
    QTest::newRow("transfer with nothing on side 1")
        << makeTransfer(-1, -1, T::Savings, -1, 100) << L{u"No Envelope or Account specified."_s};
    // The envelopes are paired here, so the account given on one side only is the single fault.
    QTest::newRow("accounts unpaired")
        << makeTransfer(T::Checking, T::Food, -1, T::Rent, 100) << L{u"Accounts unpaired."_s};
    QTest::newRow("account transfer with one envelope")
        << makeTransfer(T::Savings, T::Food, T::Card, -1, 100) << L{u"Envelopes unpaired."_s};
    QTest::newRow("same account") << makeTransfer(T::Savings, -1, T::Savings, -1, 100)
                                  << L{u"Accounts must be different."_s};
    // The accounts differ, but that is not enough: two envelopes that are given must differ too.
    QTest::newRow("account transfer on one envelope")
        << makeTransfer(T::Savings, T::Fun, T::Card, T::Fun, 100)
        << L{u"Envelopes must be different."_s};
    QTest::newRow("envelope transfer without a second envelope")
        << makeTransfer(-1, T::Food, -1, -1, 100) << L{u"Envelopes unpaired."_s};
    QTest::newRow("same envelope")
        << makeTransfer(-1, T::Food, -1, T::Food, 100) << L{u"Envelopes must be different."_s};

    const QString early = u"Transfer deposit cannot occur before transfer payment."_s;
    // The amount belongs to side 1. At 5000 side 1 receives, so it would get the money on the 10th
    // while side 2 pays on the 12th.
    QTest::newRow("deposit side dated before the payment")
        << makeTransfer(T::Savings, -1, T::Card, -1, 5000, day10, day12) << L{early};
    // The same dates with the sign turned: side 1 pays on the 10th and side 2 receives on the
    // 12th, which is in order.
    QTest::newRow("payment side dated before the deposit")
        << makeTransfer(T::Savings, -1, T::Card, -1, -5000, day10, day12) << ok;
    // An invalid QDate compares as less than any valid one.
    QTest::newRow("undated deposit counts as earlier")
        << makeTransfer(T::Savings, -1, T::Card, -1, 5000, QDate(), day12) << L{early};
    // Without a sign, neither side is the deposit, so there is nothing to compare.
    QTest::newRow("zero amount never fails the date test")
        << makeTransfer(T::Savings, -1, T::Card, -1, 0, day10, day12) << ok;

    // The lines must add up to the split's amount: 6000 + 4000 = 10000. Lines of both kinds count.
    QTest::newRow("account split")
        << makeActSplit(T::Checking, 10000,
                        {makeLine(kid, T::Food, 6000), makeLine(kidXfer, T::Savings, 4000)})
        << ok;
    // No lines add up to 0, so this amount matches, while 500 in the next row does not.
    QTest::newRow("account split without lines and amount")
        << makeActSplit(T::Checking, 0, {}) << ok;
    QTest::newRow("account split without lines but with an amount")
        << makeActSplit(T::Checking, 500, {}) << L{total};
    // The lines give 9000 against 10000.
    QTest::newRow("account split lines short of the total")
        << makeActSplit(T::Checking, 10000,
                        {makeLine(kid, T::Food, 6000), makeLine(kid, T::Rent, 3000)})
        << L{total};
    // The amounts add up, so the missing envelope is the only fault. Inside a split it is reported
    // as a bad child, without saying which id was wrong.
    QTest::newRow("account split with a line on a missing envelope")
        << makeActSplit(T::Checking, 10000,
                        {makeLine(kid, T::Food, 6000), makeLine(kid, T::Missing, 4000)})
        << L{badChild};
    // The line gives 50 against a total of 100, yet only the transfer to the same account is
    // reported: that check comes before the sum.
    QTest::newRow("account split moving money to its own account")
        << makeActSplit(T::Savings, 100, {makeLine(kidXfer, T::Savings, 50)})
        << L{u"Items include transfer to same Account as transaction."_s};
    // The split's own account is not looked at.
    QTest::newRow("account split on a group")
        << makeActSplit(T::Group, 100, {makeLine(kid, T::Food, 100)}) << ok;
    // Its envelope line has no account either, so the line names the split's "account".
    QTest::newRow("account split without account")
        << makeActSplit(-1, 100, {makeLine(kid, T::Food, 100)})
        << L{u"Items include transfer to same Account as transaction."_s};
    QTest::newRow("account split without account and lines") << makeActSplit(-1, 0, {}) << ok;
    QTest::newRow("account split line moving money to a group")
        << makeActSplit(T::Savings, 100, {makeLine(kidXfer, T::Group, 100)}) << ok;
    QTest::newRow("account split line moving money to a missing account")
        << makeActSplit(T::Savings, 100, {makeLine(kidXfer, T::Missing, 100)}) << L{badChild};

    QTest::newRow("envelope split")
        << makeEnvSplit(T::Food, 300,
                        {makeLine(envKid, T::Rent, 100), makeLine(envKid, T::Fun, 200)})
        << ok;
    // Unlike the account of an account split, the split's own envelope is looked up.
    QTest::newRow("envelope split from a missing envelope")
        << makeEnvSplit(T::Missing, 100, {makeLine(envKid, T::Rent, 100)})
        << L{u"Bad Envelope id."_s};
    // The line gives 100 against 999, but the sum is not reported next to the first fault.
    QTest::newRow("envelope split into its own envelope outranks a wrong total")
        << makeEnvSplit(T::Food, 999, {makeLine(envKid, T::Food, 100)})
        << L{u"Items include transfer to same Envelope as transaction."_s};
    QTest::newRow("envelope split without lines but with an amount")
        << makeEnvSplit(T::Food, 100, {}) << L{total};
    QTest::newRow("envelope split with a line on a missing envelope")
        << makeEnvSplit(T::Food, 100, {makeLine(envKid, T::Missing, 100)}) << L{badChild};

    // A line can also be validated by itself. It then names the bad envelope or account, where a
    // split would only report a bad child.
    QTest::newRow("envelope line on a missing envelope")
        << makeLine(kid, T::Missing, 1) << L{badEnvelope};
    QTest::newRow("transfer line to a group") << makeLine(kidXfer, T::Group, 1) << ok;
    QTest::newRow("transfer line to a missing account")
        << makeLine(kidXfer, T::Missing, 1) << L{badAccount};
    QTest::newRow("transfer line to an account") << makeLine(kidXfer, T::Card, 1) << ok;
    QTest::newRow("envelope transfer line on a missing envelope")
        << makeLine(envKid, T::Missing, 1) << L{badEnvelope};
    // 8 is cast from a plain number and matches none of the known types, so the valid envelope
    // does not help.
    QTest::newRow("type out of range")
        << makeLine(XTemplateType(8), T::Food, 1) << L{u"Invalid Template Type."_s};
}

void TestXTemplate::validation()
{
    QFETCH(XTemplate, tmpl);
    QFETCH(QList<QString>, messages);

    const XTemplateValidation v = tmpl.isValid(m_trees.accounts, m_trees.envelopes);
    QCOMPARE(v.messages, messages);
    // Ties the two results together: ok is true exactly when there are no messages.
    QCOMPARE(v.ok, messages.isEmpty());
}

// Only a code that is wholly a number and greater than zero counts as a particular of one booking
// and goes. 1042 is cleared, while 0, -5 and 12b stay.
void TestXTemplate::clearParticularsCodes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("kept");

    QTest::newRow("check number") << u"1042"_s << QString();
    QTest::newRow("letters") << u"ATM"_s << u"ATM"_s;
    QTest::newRow("zero") << u"0"_s << u"0"_s;
    QTest::newRow("negative number") << u"-5"_s << u"-5"_s;
    QTest::newRow("number with letters") << u"12b"_s << u"12b"_s;
}

void TestXTemplate::clearParticularsCodes()
{
    QFETCH(QString, code);
    QFETCH(QString, kept);

    // The same code is put on side 1, side 2 and a line, because clearing has to reach all three.
    XTemplate t = makeTransfer(T::Savings, -1, T::Card, -1, 1);
    t.code = code;
    t.code2 = code;
    XTemplate line = makeLine(XTemplateType::ActMultKid, T::Food, 1);
    line.code = code;
    t.actLines = {line};
    t.clearParticulars();
    QCOMPARE(t.code, kept);
    QCOMPARE(t.code2, kept);
    QCOMPARE(t.actLines.at(0).code, kept);
}

void TestXTemplate::clearParticularsKeepsTheTransaction()
{
    XTemplate t = fullTransfer();
    XTemplate line = makeLine(XTemplateType::EnvMultKidXfer, T::Fun, 100);
    line.xid = 12;
    line.date = day10;
    line.envelopeStatus = 3;
    line.importSignature = u"x"_s;
    // A transfer has no use for envelope lines, but clearing goes through the list whatever the
    // type is.
    t.envLines = {line};
    t.clearParticulars();

    // The ids, dates, signatures and statuses return to the values a new template has: -1,
    // invalid, empty and 1.
    QCOMPARE(t.xid, -1);
    QCOMPARE(t.partnerXid, -1);
    QVERIFY(!t.date.isValid() && !t.date2.isValid());
    QVERIFY(!t.postDate.isValid() && !t.postDate2.isValid());
    QVERIFY(t.importSignature.isEmpty() && t.importSignature2.isEmpty());
    QCOMPARE(t.accountStatus, 1);
    QCOMPARE(t.envelopeStatus, 1);
    QCOMPARE(t.accountStatus2, 1);
    QCOMPARE(t.envelopeStatus2, 1);
    // The line is cleared in the same way as the template that holds it.
    QCOMPARE(t.envLines.at(0).xid, -1);
    QVERIFY(!t.envLines.at(0).date.isValid());
    QCOMPARE(t.envLines.at(0).envelopeStatus, 1);
    QVERIFY(t.envLines.at(0).importSignature.isEmpty());

    // What describes the transaction stays.
    QCOMPARE(t.name, u"Move"_s);
    QVERIFY(t.inPlan);
    QCOMPARE(t.count, 2);
    QCOMPARE(t.type, XTemplateType::Transfer);
    QCOMPARE(t.account2, T::Savings);
    QCOMPARE(t.envelope, T::Food);
    QCOMPARE(t.memo2, u"memo two"_s);
    QCOMPARE(t.payee, u"payee one"_s);
    QCOMPARE(t.amount, KvDecimal::fromCount(-5000));
    QCOMPARE(t.envLines.at(0).amount, KvDecimal::fromCount(100));
}

void TestXTemplate::equality_data()
{
    QTest::addColumn<XTemplate>("a");
    QTest::addColumn<XTemplate>("b");
    QTest::addColumn<bool>("equal");

    const auto kid = XTemplateType::ActMultKid;
    const auto kidXfer = XTemplateType::ActMultKidXfer;
    const XTemplate l1 = makeLine(kid, T::Food, 6000);
    const XTemplate l2 = makeLine(kidXfer, T::Savings, 4000);
    const XTemplate split = makeActSplit(T::Checking, 10000, {l1, l2});

    QTest::newRow("two empty templates") << XTemplate() << XTemplate() << true;
    QTest::newRow("empty and simple") << makeSimple(2, 1, 0) << XTemplate() << false;
    // Equal values on both sides still compare as unequal, so a template of an unknown type does
    // not even equal itself.
    QTest::newRow("type out of range never equal")
        << makeLine(XTemplateType(9), 1, 0) << makeLine(XTemplateType(9), 1, 0) << false;

    // The name counts in a comparison, although validation ignores it.
    XTemplate renamed = split;
    renamed.name = u"Other"_s;
    QTest::newRow("names differ") << split << renamed << false;
    XTemplate planned = split;
    // Any value other than the default span of 2 would do.
    planned.span = 3;
    QTest::newRow("plan span differs") << split << planned << false;

    // Lines are compared as a collection, not position by position.
    QTest::newRow("lines in another order")
        << split << makeActSplit(T::Checking, 10000, {l2, l1}) << true;
    XTemplate l2Other = l2;
    // The same three kinds of field that equality leaves out for a whole template are left out for
    // its lines.
    l2Other.xid = 44;
    l2Other.importSignature = u"bank line"_s;
    l2Other.postDate = day10;
    QTest::newRow("lines differ only in xid, signature and posted date")
        << split << makeActSplit(T::Checking, 10000, {l1, l2Other}) << true;
    const XTemplate l3 = makeLine(kid, T::Rent, 0);
    // Both have three lines, and each line of one occurs in the other. Only counting repetitions
    // tells them apart: l1 appears twice on the left and once on the right.
    QTest::newRow("same lines, different repetitions")
        << makeActSplit(T::Checking, 10000, {l1, l1, l3})
        << makeActSplit(T::Checking, 10000, {l1, l3, l3}) << false;
    QTest::newRow("one line more")
        << split << makeActSplit(T::Checking, 10000, {l1, l2, l3}) << false;
    XTemplate l1Memo = l1;
    l1Memo.memo = u"changed"_s;
    QTest::newRow("a line's memo differs")
        << split << makeActSplit(T::Checking, 10000, {l1Memo, l2}) << false;

    XTemplate t1 = fullTransfer();
    XTemplate t2 = fullTransfer();
    t2.xid = 70;
    t2.partnerXid = 80;
    t2.postDate = QDate();
    t2.importSignature2 = QString();
    QTest::newRow("transfers differing in particulars only") << t1 << t2 << true;
    // The row above holds its own copy of t2, so this change affects only the next one.
    t2.payee2 = u"someone else"_s;
    QTest::newRow("transfers differing in side 2's payee") << t1 << t2 << false;

    XTemplate envA = makeEnvSplit(T::Food, 300, {makeLine(XTemplateType::EnvMultKidXfer, 2, 300)});
    XTemplate envB = envA;
    // The amount and everything else in the line stay the same, so the envelope alone decides.
    envB.envLines[0].envelope = T::Fun;
    QTest::newRow("envelope split lines on other envelopes") << envA << envB << false;
}

void TestXTemplate::equality()
{
    QFETCH(XTemplate, a);
    QFETCH(XTemplate, b);
    QFETCH(bool, equal);

    QCOMPARE(a == b, equal);
}

void TestXTemplate::envelopeTotal_data()
{
    QTest::addColumn<XTemplate>("tmpl");
    QTest::addColumn<qint64>("food");

    const auto kid = XTemplateType::ActMultKid;
    const auto envKid = XTemplateType::EnvMultKidXfer;
    QTest::newRow("simple on the envelope") << makeSimple(2, T::Food, -700) << qint64(-700);
    QTest::newRow("simple elsewhere") << makeSimple(2, T::Rent, -700) << qint64(0);
    // 500 + 200 on Food give 700. The 100 on Rent and the transfer line, which goes to an account,
    // are left out.
    QTest::newRow("account split adds its envelope lines")
        << makeActSplit(2, 900,
                        {makeLine(kid, T::Food, 500), makeLine(kid, T::Rent, 100),
                         makeLine(kid, T::Food, 200),
                         makeLine(XTemplateType::ActMultKidXfer, 3, 100)})
        << qint64(700);
    // The envelope that money is split from gives 0, although the template carries an amount of
    // 300; only its lines are counted.
    QTest::newRow("envelope split: the split's own envelope does not count")
        << makeEnvSplit(T::Food, 300, {makeLine(envKid, T::Rent, 300)}) << qint64(0);
    QTest::newRow("envelope split line on the envelope")
        << makeEnvSplit(T::Rent, 300, {makeLine(envKid, T::Food, 300)}) << qint64(300);
    // A transfer contributes nothing, even though side 1 is on Food.
    QTest::newRow("transfer") << makeTransfer(-1, T::Food, -1, T::Rent, 300) << qint64(0);
}

void TestXTemplate::envelopeTotal()
{
    QFETCH(XTemplate, tmpl);
    QFETCH(qint64, food);

    // count() gives the amount as the plain integer it was made from, so the table can use qint64.
    QCOMPARE(tmpl.getEnvelopeTotal(T::Food).count(), food);
}

void TestXTemplate::switchingSplitKinds()
{
    // Sets one field that survives the change of kind, the payee, and two that do not, the memo
    // and the account status.
    XTemplate envelopeLine = makeLine(XTemplateType::ActMultKid, 4, 2500);
    envelopeLine.payee = u"Grocer"_s;
    envelopeLine.memo = u"dropped"_s;
    envelopeLine.accountStatus = 3;
    // 2500 + 1000 make up the 3500. The transfer line goes to account 2, so it has no envelope to
    // carry over.
    const XTemplate act = makeActSplit(
        T::Checking, 3500, {envelopeLine, makeLine(XTemplateType::ActMultKidXfer, 2, 1000)});

    const QList<XTemplate> envList = act.getEnvMultList();
    // Only the envelope line is converted; the transfer line is dropped.
    QCOMPARE(envList.size(), 1);
    QCOMPARE(envList.at(0).type, XTemplateType::EnvMultKidXfer);
    QCOMPARE(envList.at(0).envelope, 4);
    QCOMPARE(envList.at(0).payee, u"Grocer"_s);
    // The sign turns with the change of kind, from 2500 to -2500, and turns back in the second
    // conversion below.
    QCOMPARE(envList.at(0).amount, KvDecimal::fromCount(-2500));
    QVERIFY(envList.at(0).memo.isEmpty());
    QCOMPARE(envList.at(0).accountStatus, 1);

    // The split's own envelope and amount play no part in the conversion, which looks at the lines
    // alone.
    const QList<XTemplate> back = makeEnvSplit(1, 2500, envList).getActMultList();
    QCOMPARE(back.size(), 1);
    QCOMPARE(back.at(0).type, XTemplateType::ActMultKid);
    QCOMPARE(back.at(0).envelope, 4);
    QCOMPARE(back.at(0).amount, KvDecimal::fromCount(2500));

    // Other kinds hand out their own lists.
    QCOMPARE(act.getActMultList().size(), 2);
    QVERIFY(act.getActMultList().at(1) == act.actLines.at(1));
    // A simple template has no lines, so its own list is empty.
    QVERIFY(makeSimple(2, 1, 0).getEnvMultList().isEmpty());
}

// Reads the record field by field without load(), so a change in the order, width or version of
// the format fails here, even if save() and load() still agree with each other.
void TestXTemplate::recordLayout()
{
    XTemplate t = fullTransfer();
    // Makes the account line below fit the type. The fields of side 2 stay filled and are written
    // all the same.
    t.type = XTemplateType::ActMult;
    XTemplate line = makeLine(XTemplateType::ActMultKid, T::Fun, -5000);
    line.payee = u"L"_s;
    t.actLines = {line};
    const QByteArray bytes = saved(t);

    QDataStream in(bytes);
    in.setVersion(12);
    // Each integer must be read with the width it was written with, otherwise everything after it
    // shifts.
    qint32 version, type, xid, partner, account, envelope, aStatus, eStatus;
    QString name, code, memo, payee, sig;
    QDate date, post;
    in >> version >> name >> type >> xid >> partner >> account >> envelope >> date >> post >>
        aStatus >> eStatus >> code >> memo >> payee >> sig;
    // The version comes first, so that a reader can decide how to take the rest.
    QCOMPARE(version, 4);
    QCOMPARE(name, u"Move"_s);
    QCOMPARE(type, 3);
    QCOMPARE(xid, 7);
    QCOMPARE(partner, 8);
    QCOMPARE(account, T::Checking);
    QCOMPARE(envelope, T::Food);
    QCOMPARE(date, day12);
    QCOMPARE(post, day10);
    QCOMPARE(aStatus, 3);
    QCOMPARE(eStatus, 2);
    QCOMPARE(code, u"1042"_s);
    QCOMPARE(sig, u"sig one"_s);
    qint32 account2, envelope2, aStatus2, eStatus2;
    QDate date2, post2;
    QString code2, memo2, payee2, sig2;
    qint64 cents;
    in >> account2 >> envelope2 >> date2 >> post2 >> aStatus2 >> eStatus2 >> code2 >> memo2 >>
        payee2 >> sig2 >> cents;
    // Side 2 follows as a block of its own, with its fields in the order of side 1.
    QCOMPARE(account2, T::Savings);
    QCOMPARE(date2, day10);
    QCOMPARE(eStatus2, 3);
    QCOMPARE(sig2, u"sig two"_s);
    QCOMPARE(cents, qint64(-5000));
    // Each list is written as a 32-bit count followed by that many records.
    quint32 actCount = 0;
    in >> actCount;
    QCOMPARE(actCount, 1u);
    // A line is a complete record in the same format, so load() can read it from the middle of the
    // stream. It must take exactly as many bytes as saving the line alone gives, or the envelope
    // count after it would be misread.
    const qint64 lineStart = in.device()->pos();
    XTemplate lineBack;
    lineBack.load(in);
    QCOMPARE(in.device()->pos() - lineStart, qint64(saved(line).size()));
    QCOMPARE(lineBack.payee, u"L"_s);
    // Both start with values other than the expected ones, 0 and true.
    quint32 envCount = 99;
    bool inPlan = false;
    qint32 count, period, span;
    in >> envCount >> inPlan >> count >> period >> span;
    QCOMPARE(envCount, 0u);
    QVERIFY(inPlan);
    QCOMPARE(count, 2);
    QCOMPARE(period, 3);
    QCOMPARE(span, 1);
    // Nothing is left over, and the status shows that no read went past the end.
    QVERIFY(in.atEnd());
    QCOMPARE(in.status(), QDataStream::Ok);
}

void TestXTemplate::recordRoundTrip()
{
    XTemplate t = fullTransfer();
    XTemplate line = makeLine(XTemplateType::EnvMultKidXfer, T::Fun, 100);
    line.xid = 3;
    line.importSignature = u"s"_s;
    // Both kinds of lines are given to a transfer, so this also shows that the lists are saved
    // whatever the type is.
    t.envLines = {line, makeLine(XTemplateType::EnvMultKidXfer, T::Rent, -100)};
    t.actLines = {makeLine(XTemplateType::ActMultKidXfer, T::Card, 5)};

    const XTemplate back = loaded(saved(t));
    compareAllFields(back, t);
    // QList compares position by position, so this adds the order of the lines, which template
    // equality ignores.
    QVERIFY(back.envLines == t.envLines);
    QVERIFY(back.actLines == t.actLines);
    // Line equality leaves out the xid and the signature, so both are checked by hand.
    QCOMPARE(back.envLines.at(0).xid, 3);
    QCOMPARE(back.envLines.at(0).importSignature, u"s"_s);
    // Saving what was read gives the same bytes.
    QCOMPARE(saved(back), saved(t));
}

void TestXTemplate::olderRecordVersions_data()
{
    QTest::addColumn<qint32>("version");
    QTest::addColumn<bool>("inPlan");
    QTest::addColumn<qint32>("span");

    // Fields a record does not have keep their defaults: not in the plan and a span of 2.
    QTest::newRow("version 1: no plan fields") << 1 << false << 2;
    QTest::newRow("version 2: in-plan flag only") << 2 << true << 2;
    // A span of 0 differs from the default of 2, so the test can tell a value that was read from
    // one that was left alone.
    QTest::newRow("version 3: every plan field") << 3 << true << 0;
}

void TestXTemplate::olderRecordVersions()
{
    QFETCH(qint32, version);
    QFETCH(bool, inPlan);
    QFETCH(qint32, span);

    // Older records carry a meaningless int32 after each side's posted date.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(12);
    // The part common to versions 1 to 3, in the order of the current record apart from the two
    // extra numbers. 777 and 888 are those numbers: if they were not skipped, 777 would end up as
    // the account status and every later field would shift by one.
    out << version << u"Pay"_s << qint32(2) << qint32(-1) << qint32(-1) << qint32(T::Savings)
        << qint32(T::Food) << day10 << QDate() << qint32(777) << qint32(3) << qint32(1) << u"c"_s
        << u"m"_s << u"p"_s << QString() << qint32(-1) << qint32(-1) << QDate() << QDate()
        << qint32(888) << qint32(1) << qint32(1) << QString() << QString() << QString() << QString()
        << qint64(123456) << quint32(0) << quint32(0);
    // Each later version only appends, so the fields above have the same place in all three.
    if (version >= 2)
        out << true;
    if (version >= 3)
        out << qint32(4) << qint32(2) << qint32(0);

    QDataStream in(bytes);
    in.setVersion(12);
    XTemplate t;
    t.load(in);
    // The end is reached only if load() took the fields of this version and no more; reading a
    // plan field too few would leave bytes behind.
    QVERIFY(in.atEnd());
    QCOMPARE(t.name, u"Pay"_s);
    QCOMPARE(t.type, XTemplateType::Simple);
    QCOMPARE(t.account, T::Savings);
    QCOMPARE(t.date, day10);
    // The value written after 777, so the extra number was passed over.
    QCOMPARE(t.accountStatus, 3);
    QCOMPARE(t.envelopeStatus, 1);
    QCOMPARE(t.payee, u"p"_s);
    QCOMPARE(t.accountStatus2, 1);
    QCOMPARE(t.amount, KvDecimal::fromCount(123456));
    QCOMPARE(t.inPlan, inPlan);
    QCOMPARE(t.span, span);
    QCOMPARE(t.count, version >= 3 ? 4 : 1);
    QCOMPARE(t.period, version >= 3 ? 2 : 1);
}

void TestXTemplate::initFromSimpleAndTransfer()
{
    XManager store;
    XTemplate simple = makeSimple(T::Checking, T::Food, -1234);
    simple.date = day10;
    simple.accountStatus = 3;
    simple.code = u"101"_s;
    simple.memo = u"weekly"_s;
    simple.payee = u"Grocer"_s;
    XItem& s = store.createXItem(simple);
    // The signature and posted date are set on the booked item, after the template was used, so
    // they can reach the new template only from the store.
    s.setSign(u"bank 1"_s);
    s.setPost(day12);

    const XTemplate fromSimple(s);
    QCOMPARE(fromSimple.type, XTemplateType::Simple);
    QCOMPARE(fromSimple.xid, s.getXid());
    QCOMPARE(fromSimple.partnerXid, -1);
    // Holds although xid, signature and posted date now differ, since equality leaves those out;
    // the checks around it cover them.
    QVERIFY(fromSimple == simple);
    QCOMPARE(fromSimple.importSignature, u"bank 1"_s);
    QCOMPARE(fromSimple.postDate, day12);

    XTemplate transfer = makeTransfer(T::Checking, -1, T::Savings, -1, -5000, day12, day12);
    transfer.payee = u"to savings"_s;
    transfer.payee2 = u"from checking"_s;
    transfer.envelopeStatus2 = 3;
    XItem& side1 = store.createXItem(transfer);
    // The cast relies on the template's type: a transfer is booked as two linked records, and
    // createXItem returns the one for side 1.
    const XItem& side2 = static_cast<XXferItem&>(side1).getXferBuddy();

    // Either side gives the transfer as seen from that side.
    const XTemplate fromSide2(side2);
    QCOMPARE(fromSide2.type, XTemplateType::Transfer);
    QCOMPARE(fromSide2.xid, side2.getXid());
    QCOMPARE(fromSide2.partnerXid, side1.getXid());
    QCOMPARE(fromSide2.account, T::Savings);
    QCOMPARE(fromSide2.account2, T::Checking);
    QCOMPARE(fromSide2.payee, u"from checking"_s);
    QCOMPARE(fromSide2.payee2, u"to savings"_s);
    QCOMPARE(fromSide2.envelopeStatus, 3);
    // The amount is stated from the side the template was made from: -5000 leaves checking, so
    // savings sees 5000.
    QCOMPARE(fromSide2.amount, KvDecimal::fromCount(5000));
    QVERIFY(XTemplate(side1) == transfer);
}

void TestXTemplate::initFromAccountSplitAndItsLines()
{
    XManager store;
    // -6000 and -4000 add up to -10000; lines carry the sign of the split they belong to.
    XTemplate split = makeActSplit(T::Checking, -10000,
                                   {makeLine(XTemplateType::ActMultKid, T::Food, -6000),
                                    makeLine(XTemplateType::ActMultKidXfer, T::Savings, -4000)});
    split.date = day10;
    split.payee = u"Mall"_s;
    split.actLines[0].envelopeStatus = 3;
    XItem& mom = store.createXItem(split);

    // The transfer line's record holds what the other account receives.
    const XIndex kids = static_cast<XActMultMomItem&>(mom).getKidIndex();
    QCOMPARE(kids.size(), 2);
    QCOMPARE(store.getXData(kids.at(1).xid).amount, KvDecimal::fromCount(4000));

    // Starting from the split or from either of its lines gives the same template of the whole
    // split, with the split's xid and not that of the line.
    for (const int xid : {mom.getXid(), kids.at(0).xid, kids.at(1).xid}) {
        const XTemplate t(store.getXItem(xid));
        QCOMPARE(t.type, XTemplateType::ActMult);
        QCOMPARE(t.xid, mom.getXid());
        QCOMPARE(t.account, T::Checking);
        QCOMPARE(t.amount, KvDecimal::fromCount(-10000));
        QCOMPARE(t.actLines.size(), 2);
        const XTemplate& envelopeLine = t.actLines.at(0);
        QCOMPARE(envelopeLine.type, XTemplateType::ActMultKid);
        QCOMPARE(envelopeLine.xid, kids.at(0).xid);
        QCOMPARE(envelopeLine.envelope, T::Food);
        QCOMPARE(envelopeLine.envelopeStatus, 3);
        QCOMPARE(envelopeLine.amount, KvDecimal::fromCount(-6000));
        // The lines were given no date here; they take over the split's.
        QCOMPARE(envelopeLine.date, day10);
        // The split's payee, the only place where this text was set, comes back as the memo of the
        // line.
        QCOMPARE(envelopeLine.memo, u"Mall"_s);
        const XTemplate& transferLine = t.actLines.at(1);
        QCOMPARE(transferLine.type, XTemplateType::ActMultKidXfer);
        QCOMPARE(transferLine.account, T::Savings);
        QCOMPARE(transferLine.envelope, -1);
        // The record holds 4000, seen from savings. In the template the sign is turned again, so
        // that the lines add up to the split's amount.
        QCOMPARE(transferLine.amount, KvDecimal::fromCount(-4000));
        QCOMPARE(transferLine.date, day10);
        QCOMPARE(transferLine.code, u"mxfr"_s);
        // The rebuilt template has to pass the same checks as one entered by hand, including the
        // sum: -6000 - 4000 = -10000.
        QVERIFY(t.isValid(m_trees.accounts, m_trees.envelopes).ok);
    }
}

void TestXTemplate::initFromEnvelopeSplit()
{
    XManager store;
    XTemplate split = makeEnvSplit(T::Food, 300,
                                   {makeLine(XTemplateType::EnvMultKidXfer, T::Rent, 100),
                                    makeLine(XTemplateType::EnvMultKidXfer, T::Fun, 200)});
    split.date = day12;
    XItem& mom = store.createXItem(split);
    const XIndex kids = static_cast<XEnvMultMomItem&>(mom).getKidIndex();
    QCOMPARE(kids.size(), 2);

    // Starts from the second line, and still yields the split with both lines.
    const XTemplate t(store.getXItem(kids.at(1).xid));
    QCOMPARE(t.type, XTemplateType::EnvMult);
    QCOMPARE(t.xid, mom.getXid());
    QCOMPARE(t.envelope, T::Food);
    QCOMPARE(t.account, -1);
    QCOMPARE(t.amount, KvDecimal::fromCount(300));
    QCOMPARE(t.envLines.size(), 2);
    QCOMPARE(t.envLines.at(1).type, XTemplateType::EnvMultKidXfer);
    QCOMPARE(t.envLines.at(1).envelope, T::Fun);
    // Here the amount matches the one given, 200, and with the other line's 100 it makes up the
    // split's 300.
    QCOMPARE(t.envLines.at(1).amount, KvDecimal::fromCount(200));
    QCOMPARE(t.envLines.at(1).date, day12);
    QVERIFY(t.isValid(m_trees.accounts, m_trees.envelopes).ok);
}

void TestXTemplate::initFromFreeRecordThrows()
{
    XManager store;
    XItem& s = store.createXItem(makeSimple(T::Savings, T::Food, 100));
    // Filled with values first, so that the checks at the end can tell a template that was reset
    // from one that was left alone.
    XTemplate t = makeSimple(T::Card, T::Rent, 5);
    t.name = u"kept?"_s;
    // Only the store hands out wrappers of free records while they are being deleted; a
    // wrapper whose record went free in the meantime stands for the same case.
    store.deleteXItem(s);
    try {
        t.init(s);
        // Reached only if init() returns normally, which would mean that a deleted record gave a
        // template.
        QFAIL("no exception");
    } catch (const QString& message) {
        // The exception is the message itself, a QString, so the catch clause must name that type.
        QCOMPARE(message, u"No template can be made from a deleted transaction."_s);
    }
    // A failed init() leaves an empty template behind: the old values are gone, and nothing from
    // the freed record has come in.
    QVERIFY(t == XTemplate());
    QVERIFY(t.name.isEmpty());
}

QTEST_GUILESS_MAIN(TestXTemplate)
#include "tst_xtemplate.moc"
