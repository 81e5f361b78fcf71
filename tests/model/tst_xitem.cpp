/*
 * Runs Qt Test cases that change or delete records in a store and check the effect on the record,
 * its partner or lines, the balances and the signals sent. Before a case, a new scene is set up;
 * the case creates records through b->store from fixture templates and reaches them by XItem
 * reference or by xid. The scene's rec collects events and the records as they were before a
 * change, so cases that check events call rec->reset() after their setup. Cleanup then asks b for
 * a mismatch, so a case can still fail after its own checks passed. Templates and cents() count
 * whole cents, while plain doubles given to setField are main units: -40.0 is stored as -4000.
 */
#include "storefixture.h"

#include "xindex.h"

#include <QtTest>

// Qt Test calls the private slots by name through the meta-object, so a new case needs only a slot
// here. A slot ending in _data is not a case itself: it fills the table for the slot of the same
// name without the ending, which then runs once per row.
class TestXItem : public QObject, protected StoreScene
{
    Q_OBJECT

private slots:
    // Reserved names: Qt Test runs this pair around each case and, in a case with a table, around
    // each row, so no row sees records left by another.
    void init();
    void cleanup();

    void amountViews_data();
    void amountViews();
    void paymentAndDepositSetTheAmount_data();
    void paymentAndDepositSetTheAmount();
    void statusSteps_data();
    void statusSteps();
    void sameValueIsNoChange_data();
    void sameValueIsNoChange();
    void textsAreCutWhenSet();
    void kindLetters();
    void unchangeableFields_data();
    void unchangeableFields();
    void invalidChangeIsRefusedBeforeAnything_data();
    void invalidChangeIsRefusedBeforeAnything();
    void splitThatNamesItsLineStaysEditable();
    void amountBeyondTheLimitIsRefused_data();
    void amountBeyondTheLimitIsRefused();
    void amountsAtTheLimitStayExact();
    void transferAmountFollowsPartnerFirst();
    void transferPaymentDateMovesDeposit_data();
    void transferPaymentDateMovesDeposit();
    void transferSignFlipSwapsDates();
    void accountSplitDateMovesLines();
    void envelopeSplitLineMemoIsWrittenBack();
    void lineAmountChangesSplitTotal();
    void deletingATransferSideFreesBoth();
    void deletingALineRecomputesTheSplit();
    void invalidLineThrowsItsOwnMessage();
    void kidItemIsGuarded();
    void includesEnvelope();
    void importMarksNeedNoSignal();

private:
    // A transaction of every kind: a transfer, a simple one, an account split with an envelope
    // line and a transfer line, an envelope split with one line. Returns the xid of the first
    // record of kind.
    int oneOfEachKind(int kind);
};

// In a scene without earlier records the calls leave eight: xid 0 and 1 are the transfer sides
// (kind 1), 2 is the simple one (kind 2), 3 to 5 are the account split with its envelope and
// transfer lines (kinds 3, 5 and 6), 6 and 7 are the envelope split and its line (kinds 4 and 7).
// Tests that expect a fixed order or total depend on this sequence.
int TestXItem::oneOfEachKind(int kind)
{
    b->store.createXItem(accountTransfer(checking, savings, -1000, day(1), day(1)));
    b->store.createXItem(simpleTemplate(checking, food, -500, day(1)));
    b->store.createXItem(accountSplit(checking, -900, day(1),
                                      {envelopeLine(food, -600), transferLine(savings, -300)}));
    b->store.createXItem(envelopeSplit(food, -100, day(1), {envelopeLine(rent, -100)}));
    int xid = 0;
    // Only a match ends the search, so kind must be from 1 to 7. For kind 6, for example, it
    // passes xid 0 to 4 and returns 5.
    while (b->store.getXData(xid).kind != XDataType(kind))
        ++xid;
    return xid;
}

void TestXItem::init()
{
    setUpScene();
}

void TestXItem::cleanup()
{
    // b is null when a case has already deleted it, as invalidLineThrowsItsOwnMessage does.
    // Otherwise an empty string means that no mismatch was found, and this must be asked before
    // the scene is torn down.
    if (b)
        QCOMPARE(b->mismatch(), QString());
    tearDownScene();
}

void TestXItem::amountViews_data()
{
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<double>("asAmount");
    QTest::addColumn<double>("payment");
    QTest::addColumn<double>("deposit");

    // Payment and Deposit split the signed amount into two views that are not negative: the one
    // that matches the sign holds the size and the other is 0. So -1234 cents reads as payment
    // 12.34 and deposit 0, and a zero amount gives 0 in both.
    QTest::newRow("deposit") << qint64(1234) << 12.34 << 0.0 << 12.34;
    QTest::newRow("payment") << qint64(-1234) << -12.34 << 12.34 << 0.0;
    QTest::newRow("zero") << qint64(0) << 0.0 << 0.0 << 0.0;
}

void TestXItem::amountViews()
{
    QFETCH(qint64, amount);
    QFETCH(double, asAmount);
    QFETCH(double, payment);
    QFETCH(double, deposit);
    XItem& item = b->store.createXItem(simpleTemplate(checking, food, amount, day(1)));
    QCOMPARE(item.getField(XDataField::Amount).toDouble(), asAmount);
    QCOMPARE(item.getField(XDataField::Payment).toDouble(), payment);
    QCOMPARE(item.getField(XDataField::Deposit).toDouble(), deposit);
    // A simple transaction has no value for these two fields. An invalid QVariant says so, which
    // differs from a valid 0 or an empty text.
    QVERIFY(!item.getField(XDataField::Balance).isValid());
    QVERIFY(!item.getField(XDataField::Details).isValid());
    QCOMPARE(item.getField(XDataField::Kind).toString(), u"S"_s);
}

void TestXItem::paymentAndDepositSetTheAmount_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<qint64>("expected");

    // Payment negates what is entered and Deposit keeps its sign, so 25.0 becomes -2500 or 2500
    // cents. Text goes through a parser that accepts a currency sign, thousands separators and
    // arithmetic: "$1,000.10" as a payment gives -100010, and "2*3.5" gives 7.00, or 700.
    QTest::newRow("payment 25.00") << int(XDataField::Payment) << QVariant(25.0) << qint64(-2500);
    QTest::newRow("deposit 25.00") << int(XDataField::Deposit) << QVariant(25.0) << qint64(2500);
    QTest::newRow("payment as text")
        << int(XDataField::Payment) << QVariant(u"$1,000.10"_s) << qint64(-100010);
    QTest::newRow("amount as arithmetic")
        << int(XDataField::Amount) << QVariant(u"2*3.5"_s) << qint64(700);
}

void TestXItem::paymentAndDepositSetTheAmount()
{
    QFETCH(int, field);
    QFETCH(QVariant, value);
    QFETCH(qint64, expected);
    XItem& item = b->store.createXItem(simpleTemplate(checking, food, -100, day(1)));
    item.setField(XDataField(field), value);
    QCOMPARE(item.getXData().amount, cents(expected));
    // This transaction is the only one on checking, so the balance must equal its new amount. The
    // old -100 has to be taken out as the new amount is booked, or the two would add up.
    QCOMPARE(b->accountBalance(checking), cents(expected));
}

void TestXItem::statusSteps_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expected");

    // The statuses are 1 for uncleared, 2 for pending and 3 for cleared. Setting 1 resets any of
    // the starting states shown, while 2 or 3 only lifts an uncleared record to pending and leaves
    // a pending or cleared one as it is. Hence 1 set to 3 gives 2, and 3 set to 2 stays 3.
    QTest::newRow("uncleared marked cleared becomes pending") << 1 << 3 << 2;
    QTest::newRow("uncleared marked pending becomes pending") << 1 << 2 << 2;
    QTest::newRow("pending stays on 3") << 2 << 3 << 2;
    QTest::newRow("cleared stays on 2") << 3 << 2 << 3;
    QTest::newRow("pending back to uncleared") << 2 << 1 << 1;
    QTest::newRow("cleared back to uncleared") << 3 << 1 << 1;
}

void TestXItem::statusSteps()
{
    QFETCH(int, from);
    QFETCH(int, value);
    QFETCH(int, expected);
    // Account and envelope status follow the same steps. A new transaction is made per field, so
    // the second pass does not start from what the first one changed.
    for (const XDataField field : {XDataField::AccountStatus, XDataField::EnvelopeStatus}) {
        XTemplate t = simpleTemplate(checking, food, -500, day(1));
        t.accountStatus = from;
        t.envelopeStatus = from;
        XItem& item = b->store.createXItem(t);
        item.setField(field, value);
        QCOMPARE(item.getField(field).toInt(), expected);
    }
}

void TestXItem::sameValueIsNoChange_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QVariant>("value");

    // The rows repeat what the record already holds, in the forms a caller may pass: -5.0 and
    // "-5.00" both mean the stored -500 cents. The last two differ from the stored value and still
    // change nothing: a pending status stays 2 when set to 3, and a simple transaction takes no
    // details.
    QTest::newRow("date") << int(XDataField::Date) << QVariant(day(4));
    QTest::newRow("amount as double") << int(XDataField::Amount) << QVariant(-5.0);
    QTest::newRow("amount as text") << int(XDataField::Amount) << QVariant(u"-5.00"_s);
    QTest::newRow("payee") << int(XDataField::Payee) << QVariant(u"Shop"_s);
    QTest::newRow("pending marked cleared") << int(XDataField::AccountStatus) << QVariant(3);
    QTest::newRow("details") << int(XDataField::Details) << QVariant(u"x"_s);
}

void TestXItem::sameValueIsNoChange()
{
    QFETCH(int, field);
    QFETCH(QVariant, value);
    XTemplate t = simpleTemplate(checking, food, -500, day(4));
    t.accountStatus = 2;
    XItem& item = b->store.createXItem(t);
    // Creating the item may have been recorded too, so the list is emptied here and an empty list
    // afterwards speaks for setField alone.
    rec->reset();
    item.setField(XDataField(field), value);
    QCOMPARE(rec->events, QStringList());
}

void TestXItem::textsAreCutWhenSet()
{
    // One character of four UTF-8 bytes, which takes two QChars, a surrogate pair, in a QString.
    const QString wide = QString::fromUtf8("\xF0\x9F\x98\x80");
    XItem& item = b->store.createXItem(simpleTemplate(checking, food, -500, day(4)));
    item.setField(XDataField::Code, u"C"_s.repeated(20));
    QCOMPARE(item.getField(XDataField::Code).toString(), u"C"_s.repeated(15));
    item.setField(XDataField::Memo, u"m"_s.repeated(70));
    QCOMPARE(item.getField(XDataField::Memo).toString(), u"m"_s.repeated(63));
    // The 62 letters and the pair make 64 QChars, one over the limit of 63. A plain cut at 63
    // would keep half of the pair and leave malformed text, so the whole character is dropped and
    // 62 letters remain.
    item.setField(XDataField::Payee, QString(u"p"_s.repeated(62) + wide));
    QCOMPARE(item.getField(XDataField::Payee).toString(), u"p"_s.repeated(62));
}

void TestXItem::kindLetters()
{
    oneOfEachKind(1);
    QStringList letters;
    for (int xid = 0; xid < b->store.getCount(); ++xid)
        letters << b->store.getXItem(xid).getField(XDataField::Kind).toString();
    // The letters stand in xid order, as oneOfEachKind creates the records. They do not identify a
    // kind: both splits show M, and a transfer line and an envelope-split line both show x. Code
    // that needs the kind has to read the record.
    QCOMPARE(letters,
             QStringList({u"X"_s, u"X"_s, u"S"_s, u"M"_s, u"m"_s, u"x"_s, u"M"_s, u"x"_s}));
}

void TestXItem::unchangeableFields_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("field");

    // The kind letter is derived from the record, so it can't be set on any of the seven kinds.
    // The rows after the loop name fields that are fixed for one kind although they may be
    // editable for another: a simple transaction can take a new account, a transfer side can't.
    for (int kind = 1; kind <= 7; ++kind)
        QTest::addRow("kind letter of kind %d", kind) << kind << int(XDataField::Kind);
    QTest::newRow("balance of a simple transaction") << 2 << int(XDataField::Balance);
    QTest::newRow("account of a transfer side") << 1 << int(XDataField::Account);
    QTest::newRow("amount of an account split") << 3 << int(XDataField::Amount);
    QTest::newRow("memo of an account-split line") << 5 << int(XDataField::Memo);
    QTest::newRow("account of a transfer line") << 6 << int(XDataField::Account);
    QTest::newRow("date of an envelope-split line") << 7 << int(XDataField::Date);
}

void TestXItem::unchangeableFields()
{
    QFETCH(int, kind);
    QFETCH(int, field);
    const int xid = oneOfEachKind(kind);
    XItem& item = b->store.getXItem(xid);
    const XData before = item.getXData();
    rec->reset();
    // The value 1 is a filler that suits all rows, even the one for a date, because the refusal
    // depends on the kind and the field.
    QCOMPARE(thrown([&] { item.setField(XDataField(field), 1); }),
             u"Attempt to change unchangeable field"_s);
    QCOMPARE(rec->events, QStringList());
    QCOMPARE(item.getXData().account, before.account);
}

void TestXItem::invalidChangeIsRefusedBeforeAnything_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("field");
    // The table is filled before init() builds the scene for the first row, so the ids don't exist
    // yet. Rows therefore carry a name, which the test looks up once the scene stands.
    QTest::addColumn<QString>("value"); // an id of the fixture, or -1
    QTest::addColumn<QString>("message");

    QTest::newRow("simple without account")
        << 2 << int(XDataField::Account) << u"-1"_s << u"The transaction is invalid."_s;
    QTest::newRow("simple without envelope")
        << 2 << int(XDataField::Envelope) << u"-1"_s << u"The transaction is invalid."_s;
    QTest::newRow("account split without account")
        << 3 << int(XDataField::Account) << u"-1"_s << u"The account split is invalid."_s;
    // The split's transfer line already books on savings. Moving the split there too would make a
    // transfer from an account to itself.
    QTest::newRow("account split onto its transfer line's account")
        << 3 << int(XDataField::Account) << u"savings"_s << u"The account split is invalid."_s;
    QTest::newRow("envelope split without envelope")
        << 4 << int(XDataField::Envelope) << u"-1"_s << u"The envelope split is invalid."_s;
    QTest::newRow("envelope split onto its line's envelope")
        << 4 << int(XDataField::Envelope) << u"rent"_s << u"The envelope split is invalid."_s;
    QTest::newRow("split line without envelope")
        << 5 << int(XDataField::Envelope) << u"-1"_s
        << u"An envelope line of the account split is invalid."_s;
    // A record booked where no node, or only a group, stands would leave the two trees apart.
    const QString simple = u"The transaction is invalid."_s;
    QTest::newRow("simple onto a missing account")
        << 2 << int(XDataField::Account) << u"missing"_s << simple;
    QTest::newRow("simple onto a group") << 2 << int(XDataField::Account) << u"group"_s << simple;
    QTest::newRow("simple onto the root account")
        << 2 << int(XDataField::Account) << u"root"_s << simple;
    QTest::newRow("simple onto a missing envelope")
        << 2 << int(XDataField::Envelope) << u"missing"_s << simple;
    QTest::newRow("account split onto a missing account")
        << 3 << int(XDataField::Account) << u"missing"_s << u"The account split is invalid."_s;
    QTest::newRow("account split onto a group")
        << 3 << int(XDataField::Account) << u"group"_s << u"The account split is invalid."_s;
    QTest::newRow("account split onto the root account")
        << 3 << int(XDataField::Account) << u"root"_s << u"The account split is invalid."_s;
    QTest::newRow("envelope split onto a missing envelope")
        << 4 << int(XDataField::Envelope) << u"missing"_s << u"The envelope split is invalid."_s;
    QTest::newRow("split line onto a missing envelope")
        << 5 << int(XDataField::Envelope) << u"missing"_s
        << u"An envelope line of the account split is invalid."_s;
}

void TestXItem::invalidChangeIsRefusedBeforeAnything()
{
    QFETCH(int, kind);
    QFETCH(int, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    // Made before the snapshot and the reset, so that neither its insertion nor its id shows up as
    // an effect of the refused change.
    const int group = b->accounts.insertAccount(0, AccountType::Group, 0);
    // A name used in a row must be a key here: QMap::value returns 0 for an unknown one, which is
    // the id of the root. The 99 stands for an id that no account or envelope of the scene has.
    const QMap<QString, int> ids{{u"-1"_s, -1},      {u"savings"_s, savings}, {u"rent"_s, rent},
                                 {u"missing"_s, 99}, {u"group"_s, group},     {u"root"_s, 0}};
    XItem& item = b->store.getXItem(oneOfEachKind(kind));
    // Records and balances are both kept because they are stored apart: a refusal that came after
    // the balances had moved could leave all records equal and still spoil the totals.
    const QList<XData> records = snapshot(b->store);
    const KvDecimal checkingBefore = b->accountBalance(checking);
    const KvDecimal savingsBefore = b->accountBalance(savings);
    const KvDecimal foodBefore = b->envelopeBalance(food);
    const KvDecimal rentBefore = b->envelopeBalance(rent);
    rec->reset();

    // The check has to come before the first write or signal. The comparisons below would catch a
    // change that was half done when the exception was thrown.
    QCOMPARE(thrown([&] { item.setField(XDataField(field), ids.value(value)); }), message);

    QCOMPARE(rec->events, QStringList());
    QCOMPARE(changedSince(records, b->store), QString());
    QCOMPARE(b->accountBalance(checking), checkingBefore);
    QCOMPARE(b->accountBalance(savings), savingsBefore);
    QCOMPARE(b->envelopeBalance(food), foodBefore);
    QCOMPARE(b->envelopeBalance(rent), rentBefore);
}

void TestXItem::splitThatNamesItsLineStaysEditable()
{
    // Deleting rent puts the envelope split and its line both on food; an old file can hold an
    // account split with a transfer line to its own account. Only moving a split onto a line's
    // account or envelope is refused, not editing such a split.
    XItem& envSplit =
        b->store.createXItem(envelopeSplit(food, -100, day(1), {envelopeLine(rent, -100)}));
    // The second argument is the envelope that takes over the records of the deleted one. The line
    // moves from rent to food, where its split already is.
    b->envelopes.deleteEnvelope(rent, food);
    XItem& actSplit =
        b->store.createXItem(accountSplit(checking, -900, day(1), {transferLine(checking, -900)}));

    // Neither edit touches an account or envelope, so the clash between split and line, which was
    // there before, must not block it.
    envSplit.setField(XDataField::Payee, u"Moved"_s);
    actSplit.setField(XDataField::Date, day(2));

    QCOMPARE(envSplit.getXData().getPayee(), u"Moved"_s);
    QCOMPARE(actSplit.getXData().date, day(2));
}

void TestXItem::amountBeyondTheLimitIsRefused_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("message");

    const qint64 max = KvDecimal::MaxStorable;
    // One cent over the limit, passed as KvDecimal because a double of this size might not hold
    // the exact cent. The rows with 1e13 and 1e30 take the path for plain numbers instead, where
    // the conversion to cents must not wrap round into a value that looks storable.
    const QVariant beyond = QVariant::fromValue(KvDecimal::fromCount(max + 1));
    QTest::newRow("simple amount as money")
        << 2 << int(XDataField::Amount) << beyond << u"The transaction is invalid."_s;
    QTest::newRow("simple deposit as a number")
        << 2 << int(XDataField::Deposit) << QVariant(1e13) << u"The transaction is invalid."_s;
    QTest::newRow("simple payment far beyond any count")
        << 2 << int(XDataField::Payment) << QVariant(1e30) << u"The transaction is invalid."_s;
    QTest::newRow("transfer side")
        << 1 << int(XDataField::Payment) << beyond << u"The transfer is invalid."_s;
    QTest::newRow("account-split envelope line")
        << 5 << int(XDataField::Amount) << beyond
        << u"An envelope line of the account split is invalid."_s;
    QTest::newRow("account-split transfer line")
        << 6 << int(XDataField::Amount) << beyond
        << u"A transfer line of the account split is invalid."_s;
    QTest::newRow("envelope-split line")
        << 7 << int(XDataField::Amount) << beyond << u"A line of the envelope split is invalid."_s;
    // The line itself is storable, but with the other line of -3.00 its split would not be.
    QTest::newRow("line whose split would leave the limit")
        << 5 << int(XDataField::Amount) << QVariant::fromValue(KvDecimal::fromCount(-max))
        << u"An envelope line of the account split is invalid."_s;
}

void TestXItem::amountBeyondTheLimitIsRefused()
{
    QFETCH(int, kind);
    QFETCH(int, field);
    QFETCH(QVariant, value);
    QFETCH(QString, message);
    const int xid = oneOfEachKind(kind);
    const QList<XData> records = snapshot(b->store);
    rec->reset();

    // The item is fetched by xid inside the lambda. Whatever the row enters, the exception must
    // leave the records and the event list as they were.
    QCOMPARE(thrown([&] { b->store.getXItem(xid).setField(XDataField(field), value); }), message);

    QCOMPARE(rec->events, QStringList());
    QCOMPARE(changedSince(records, b->store), QString());
}

void TestXItem::amountsAtTheLimitStayExact()
{
    // Money passes as whole cents: the partner and the split carry exactly the negation and the
    // sum, and both trees agree to the cent (checked after every test).
    const qint64 max = KvDecimal::MaxStorable;
    XItem& side1 = b->store.createXItem(accountTransfer(checking, savings, -1000, day(1), day(1)));
    // The amount goes from -1000 to -max and the partner must get exactly +max. A route through
    // double could lose the last cents here.
    side1.setField(XDataField::Amount, QVariant::fromValue(KvDecimal::fromCount(-max)));
    QCOMPARE(side1.getXData().amount, cents(-max));
    QCOMPARE(b->store.getXData(side1.getXData().partnerXid).amount, cents(max));
    side1.setField(XDataField::Deposit, QVariant::fromValue(KvDecimal::fromCount(max - 1)));
    QCOMPARE(b->store.getXData(side1.getXData().partnerXid).amount, cents(1 - max));

    XItem& split = b->store.createXItem(accountSplit(
        checking, -900, day(1), {envelopeLine(food, -600), transferLine(savings, -300)}));
    // createXItem returns the base type, and the list of lines belongs to the split class. The
    // cast isn't checked at run time, so it may be used only on a record known to be an account
    // split. The entries stand in the order of the template's lines.
    const XIndex kids = static_cast<XActMultMomItem&>(split).getKidIndex();
    // The transfer line's share is -300, so 300 - max for this line brings the total to exactly
    // -max, the last value that can be stored. One cent more and the change would be refused.
    b->store.getXItem(kids[0].xid)
        .setField(XDataField::Amount, QVariant::fromValue(KvDecimal::fromCount(300 - max)));
    QCOMPARE(split.getXData().amount, cents(-max));
    QVERIFY(b->store.isValid());
}

void TestXItem::transferAmountFollowsPartnerFirst()
{
    XItem& side1 = b->store.createXItem(accountTransfer(checking, savings, -3000, day(5), day(7)));
    const int side2 = side1.getXData().partnerXid;
    rec->reset();
    side1.setField(XDataField::Amount, -40.0);
    QCOMPARE(b->store.getXData(side2).amount, cents(4000));
    // The sign stays the same, so the partner takes the negated amount and keeps its own date.
    QCOMPARE(b->store.getXData(side2).date, day(7));
    // The partner is announced before the side that was edited. The saved records hold the amounts
    // before the change, +3000 for the partner and -3000 for this side, so a listener can work out
    // both differences.
    QCOMPARE(rec->events,
             QStringList({u"changed %1"_s.arg(side2), u"changed %1"_s.arg(side1.getXid())}));
    QCOMPARE(rec->befores.at(0).amount, cents(3000));
    QCOMPARE(rec->befores.at(1).amount, cents(-3000));
}

void TestXItem::transferPaymentDateMovesDeposit_data()
{
    QTest::addColumn<int>("newDay");
    QTest::addColumn<int>("depositDay");

    // A deposit may not be dated before its payment. The pair starts with payment on day 5 and
    // deposit on day 7: moving the payment to day 10 pulls the deposit to 10, moving it to 6
    // leaves the deposit at 7.
    QTest::newRow("payment later than the deposit") << 10 << 10;
    QTest::newRow("payment still before the deposit") << 6 << 7;
}

void TestXItem::transferPaymentDateMovesDeposit()
{
    QFETCH(int, newDay);
    QFETCH(int, depositDay);
    XItem& side1 = b->store.createXItem(accountTransfer(checking, savings, -3000, day(5), day(7)));
    side1.setField(XDataField::Date, day(newDay));
    QCOMPARE(side1.getXData().date, day(newDay));
    QCOMPARE(b->store.getXData(side1.getXData().partnerXid).date, day(depositDay));
}

void TestXItem::transferSignFlipSwapsDates()
{
    // This side is the deposit on the 10th, its partner the payment on the 5th.
    XItem& side1 = b->store.createXItem(accountTransfer(checking, savings, 1000, day(10), day(5)));
    const int side2 = side1.getXData().partnerXid;
    // From +1000 to -1000 the sides change roles. If the dates stayed, the new payment would be on
    // day 10 and its deposit on day 5, so they are swapped and the payment keeps the earlier day.
    side1.setField(XDataField::Amount, -10.0);
    QCOMPARE(side1.getXData().amount, cents(-1000));
    QCOMPARE(side1.getXData().date, day(5));
    QCOMPARE(b->store.getXData(side2).amount, cents(1000));
    QCOMPARE(b->store.getXData(side2).date, day(10));
}

void TestXItem::accountSplitDateMovesLines()
{
    // Line amounts of the template are in the split's sign: a transfer line of +300 on a
    // deposit is recorded as -300 on the other account, one of -200 as +200.
    XItem& split = b->store.createXItem(accountSplit(
        checking, 1000, day(10),
        {envelopeLine(food, 1500), transferLine(savings, 300), transferLine(savings, -200)}));
    const XIndex kids = static_cast<XActMultMomItem&>(split).getKidIndex();
    QCOMPARE(kids.size(), 3);
    const int line5 = kids[0].xid;
    const int negative6 = kids[1].xid;
    const int positive6 = kids[2].xid;
    QCOMPARE(b->store.getXData(negative6).amount, cents(-300));
    QCOMPARE(b->store.getXData(positive6).amount, cents(200));

    // An envelope line has no date of its own and follows the split. The -300 on savings is a
    // payment into the split and may stay on day 10, before it. The +200 is a deposit paid by the
    // split, so it can't stay behind and moves to day 20.
    split.setField(XDataField::Date, day(20));
    QCOMPARE(b->store.getXData(line5).date, day(20));
    QCOMPARE(b->store.getXData(negative6).date, day(10));
    QCOMPARE(b->store.getXData(positive6).date, day(20));

    // Backwards the roles turn round: the payment on day 10 would now be later than the split and
    // is pulled to day 2, while the deposit may stay on day 20.
    split.setField(XDataField::Date, day(2));
    QCOMPARE(b->store.getXData(line5).date, day(2));
    QCOMPARE(b->store.getXData(negative6).date, day(2));
    QCOMPARE(b->store.getXData(positive6).date, day(20));
}

void TestXItem::envelopeSplitLineMemoIsWrittenBack()
{
    XItem& split =
        b->store.createXItem(envelopeSplit(food, -100, day(1), {envelopeLine(rent, -100)}));
    const int line = static_cast<XEnvMultMomItem&>(split).getKidIndex()[0].xid;
    XItem& item = b->store.getXItem(line);
    rec->reset();
    item.setField(XDataField::Memo, u"mine"_s);
    QCOMPARE(item.getField(XDataField::Memo).toString(), u"Shuffle"_s);
    // Two signals come for one call. The first belongs to the write-back, whose earlier memo is
    // "mine"; the second belongs to the edit itself, which started from "Shuffle". A listener must
    // therefore not take the first earlier record for the state before the call.
    QCOMPARE(rec->events, QStringList({u"changed %1"_s.arg(line), u"changed %1"_s.arg(line)}));
    QCOMPARE(rec->befores.at(0).getMemo(), u"mine"_s);
    QCOMPARE(rec->befores.at(1).getMemo(), u"Shuffle"_s);
}

void TestXItem::lineAmountChangesSplitTotal()
{
    XItem& split = b->store.createXItem(accountSplit(
        checking, -1000, day(1), {envelopeLine(food, -600), transferLine(savings, -400)}));
    const XIndex kids = static_cast<XActMultMomItem&>(split).getKidIndex();
    rec->reset();
    // A payment of 7.00 stores -700 on the line, and with the other line's -400 the total becomes
    // -1100.
    b->store.getXItem(kids[0].xid).setField(XDataField::Payment, 700.0 / 100);
    QCOMPARE(split.getXData().amount, cents(-1100));
    // The split's change is announced before the line's own.
    QCOMPARE(rec->events,
             QStringList({u"changed %1"_s.arg(split.getXid()), u"changed %1"_s.arg(kids[0].xid)}));
    // A transfer line is recorded from the other account's side, so +500 on savings counts as -500
    // in the split: -700 - 500 = -1200.
    b->store.getXItem(kids[1].xid).setField(XDataField::Amount, 500.0 / 100);
    QCOMPARE(split.getXData().amount, cents(-1200));
    QVERIFY(b->store.isValid());
}

void TestXItem::deletingATransferSideFreesBoth()
{
    XItem& side1 = b->store.createXItem(accountTransfer(checking, savings, -3000, day(1), day(1)));
    const int xid1 = side1.getXid();
    const int xid2 = side1.getXData().partnerXid;
    // The partner is deleted here, not the side the caller created, to show that either side takes
    // the other with it. Freed records keep their xid and can still be read, with kind Free.
    b->store.deleteXItem(b->store.getXItem(xid2));
    QCOMPARE(b->store.getXData(xid1).kind, XDataType::Free);
    QCOMPARE(b->store.getXData(xid2).kind, XDataType::Free);
    QCOMPARE(b->accountBalance(checking), KvDecimal());
    QCOMPARE(b->accountBalance(savings), KvDecimal());
}

void TestXItem::deletingALineRecomputesTheSplit()
{
    XItem& split = b->store.createXItem(accountSplit(
        checking, -1000, day(1), {envelopeLine(food, -600), envelopeLine(rent, -400)}));
    const XIndex kids = static_cast<XActMultMomItem&>(split).getKidIndex();
    b->store.deleteXItem(b->store.getXItem(kids[0].xid));
    // The total drops from -1000 to the remaining line's -400, and the deleted line must leave the
    // index as well, or a later sum would count it again.
    QCOMPARE(split.getXData().amount, cents(-400));
    QCOMPARE(static_cast<XActMultMomItem&>(split).getKidIndex().size(), 1);
    QVERIFY(b->store.isValid());
}

void TestXItem::invalidLineThrowsItsOwnMessage()
{
    XItem& split =
        b->store.createXItem(accountSplit(checking, -600, day(1), {envelopeLine(food, -600)}));
    const int line = static_cast<XActMultMomItem&>(split).getKidIndex()[0].xid;
    // Damage the line as a broken file could.
    b->store.getXData(XItem::getXManagerKey(), line).account = checking;
    QCOMPARE(thrown([&] { split.isValid(); }),
             u"An envelope line of the account split is invalid."_s);
    QCOMPARE(thrown([&] { b->store.isValid(); }),
             u"An envelope line of the account split is invalid."_s);
    // The line gets its -1 back before b is deleted. Setting b to null then tells cleanup() to
    // skip the mismatch check.
    b->store.getXData(XItem::getXManagerKey(), line).account = -1;
    delete b;
    b = nullptr;
}

void TestXItem::kidItemIsGuarded()
{
    XItem& act =
        b->store.createXItem(accountSplit(checking, -600, day(1), {envelopeLine(food, -600)}));
    XItem& env =
        b->store.createXItem(envelopeSplit(food, -100, day(1), {envelopeLine(rent, -100)}));
    auto& actSplit = static_cast<XActMultMomItem&>(act);
    auto& envSplit = static_cast<XEnvMultMomItem&>(env);
    const int actLine = actSplit.getKidIndex()[0].xid;
    const int envLine = envSplit.getKidIndex()[0].xid;
    // The addresses are compared: the split hands out the store's own item, not a second object
    // for the same record.
    QCOMPARE(&actSplit.getKidItem(actLine), &b->store.getXItem(actLine));
    // This line has the wrong kind and also belongs to another split. The message shows that the
    // kind is checked first, so the ownership check needs a line of the right kind, as made below.
    QCOMPARE(thrown([&] { actSplit.getKidItem(envLine); }),
             u"Account split line of the wrong kind."_s);
    QCOMPARE(thrown([&] { envSplit.getKidItem(actLine); }),
             u"Envelope split line of the wrong kind."_s);
    XItem& other =
        b->store.createXItem(accountSplit(savings, -50, day(1), {envelopeLine(food, -50)}));
    const int otherLine = static_cast<XActMultMomItem&>(other).getKidIndex()[0].xid;
    QCOMPARE(thrown([&] { actSplit.getKidItem(otherLine); }),
             u"Attempt to read a line of another split."_s);
}

void TestXItem::includesEnvelope()
{
    // Groceries lies under food, so the split uses food only through its child. With false just
    // the envelope itself counts, with true also those below it, and rent is on neither path.
    const int groceries = b->addEnvelope(u"Groceries"_s, food);
    XItem& split = b->store.createXItem(accountSplit(
        checking, -600, day(1), {envelopeLine(groceries, -500), transferLine(savings, -100)}));
    auto& s = static_cast<XActMultMomItem&>(split);
    QVERIFY(s.includesEnvelope(groceries, false, b->envelopes));
    QVERIFY(!s.includesEnvelope(food, false, b->envelopes));
    QVERIFY(s.includesEnvelope(food, true, b->envelopes));
    QVERIFY(!s.includesEnvelope(rent, true, b->envelopes));
    // An unknown id throws and does not answer false. thrown() gives back the message, so text
    // that is not empty proves the exception without fixing its wording.
    QVERIFY(!thrown([&] { s.includesEnvelope(999, true, b->envelopes); }).isEmpty());
}

void TestXItem::importMarksNeedNoSignal()
{
    XItem& item = b->store.createXItem(simpleTemplate(checking, food, -500, day(1)));
    rec->reset();
    // These setters write the import data straight into the record and send no change signal, so a
    // view that shows such data would not hear of it. The signature is cut to 63 like other texts.
    item.setImporting();
    item.setPost(day(3));
    item.setSign(u"s"_s.repeated(70));
    QVERIFY(item.getXData().importing);
    QCOMPARE(item.getXData().postDate, day(3));
    QCOMPARE(item.getXData().getImportSignature(), u"s"_s.repeated(63));
    QCOMPARE(rec->events, QStringList());
}

// Makes a main() with a QCoreApplication, so the tests run without a display. The moc output has
// to be included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestXItem)
#include "tst_xitem.moc"
