/*
 * Exercises XManager, a store of records numbered by xid, mostly through a scene that init builds
 * anew for each test and that cleanup checks for mismatches. Records enter through createXItem and
 * a template; the tests then read them with getXData, or through a wrapper from getXItem, and
 * compare totals, balances and the signals noted by rec. In a fresh scene the xids start at 0 and
 * follow the order of creation, so many tests name records by number. Loading and clearing are
 * tried on separate stores, away from the accounts and envelopes of the scene.
 */
#include "storefixture.h"

#include "xindex.h"

#include <QtTest>

namespace {

// The stream version is pinned because Qt encodes some types, dates among them, differently from
// version to version. loadInto has to use the same one, or the fields would not line up.
QByteArray saved(const XManager& store)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(12);
    out << store;
    return bytes;
}

void loadInto(XManager& store, const QByteArray& bytes)
{
    QDataStream in(bytes);
    in.setVersion(12);
    in >> store;
}

} // namespace

class TestXManager : public QObject, protected StoreScene
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void xidsAreReusedMostRecentFirst();
    void deletingATransferSideAnnouncesBoth();
    void deletingTwiceFromAReceiverThrows();
    void badXids_data();
    void badXids();
    void writeGuardKeyIsTheWrappers();
    void wrapperOfADeletedRecordStaysUsable();
    void totalIgnoresARecordBeingDeleted();
    void nextCheckNo_data();
    void nextCheckNo();
    void deletingAnAccountKeepsTransfersOnTheOtherAccount();
    void deletingAnAccountKeepsSplitTransferLinesOnTheOtherAccount();
    void deletingTheAccountOfASplitTransferLine();
    void deletingAnAccountThatASplitMovedOntoItsTransferLine();
    void deletingAnAccountLeavesNothingOnIt_data();
    void deletingAnAccountLeavesNothingOnIt();
    void deletingAnEnvelopeMovesItsRecords();
    void validity();
    void damagedKindGetsNoWrapper();
    void saveAndLoadRoundTrip();
    void loadRefusesANewerPart();
    void loadOfAnOldPartRebuildsFreeListAndSplits();
    void clearEmptiesEverything();
    void manyWrappersStayBounded();
    void heldWrapperOutlivesOtherLookups();
    void batchEndsOnceAtTheOutermostScope();
    void batchEndsWhenARefusalLeavesIt();
};

void TestXManager::init()
{
    setUpScene();
}

void TestXManager::cleanup()
{
    // Runs after each test and each data row, so a test that damages a record of the scene by hand
    // has to put it back first, as validity does.
    if (b)
        QCOMPARE(b->mismatch(), QString());
    tearDownScene();
}

void TestXManager::xidsAreReusedMostRecentFirst()
{
    for (int i = 0; i < 3; ++i)
        QCOMPARE(b->store.createXItem(simpleTemplate(checking, food, -100, day(1))).getXid(), i);
    b->store.deleteXItem(b->store.getXItem(1));
    b->store.deleteXItem(b->store.getXItem(0));
    // getXid is no plain getter: it hands out an xid, a freed one while there are some, otherwise
    // that of a newly added record. 1 was freed before 0, so 0 comes first; with both used up, 3
    // is added and the count grows to 4.
    QCOMPARE(b->store.getXid(), 0);
    QCOMPARE(b->store.getXid(), 1);
    QCOMPARE(b->store.getXid(), 3);
    QCOMPARE(b->store.getCount(), 4);
}

void TestXManager::deletingATransferSideAnnouncesBoth()
{
    for (int i = 0; i < 4; ++i)
        b->store.createXItem(simpleTemplate(checking, food, -100, day(1)));
    // A transfer takes two records, here 4 for checking and 5 for savings.
    XItem& side1 = b->store.createXItem(accountTransfer(checking, savings, -500, day(1), day(1)));
    QCOMPARE(side1.getXid(), 4);
    rec->reset();
    b->store.deleteXItem(side1);
    QCOMPARE(rec->events, QStringList({u"deleted 4"_s, u"deleted 5"_s}));
    QCOMPARE(b->store.getXData(4).kind, XDataType::Free);
    QCOMPARE(b->store.getXData(5).kind, XDataType::Free);
    // The xid freed last is handed out first, so 4 before 5 means that the partner was freed
    // before the side that was asked for, although the signals came in the order 4, 5.
    QCOMPARE(b->store.getXid(), 4);
    QCOMPARE(b->store.getXid(), 5);
}

void TestXManager::deletingTwiceFromAReceiverThrows()
{
    XItem& item = b->store.createXItem(simpleTemplate(checking, food, -100, day(1)));
    QString message;
    // Declared after message, so it is destroyed first and takes the connection with it; the
    // lambda cannot run once the string it writes to is gone.
    QObject context;
    QObject::connect(&b->store, &XManager::xItemDeleted, &context, [&](XItem& deleted) {
        // The refusal is caught inside the receiver, so it does not travel through the signal and
        // the outer delete runs to its end.
        message = thrown([&] { b->store.deleteXItem(deleted); });
    });
    b->store.deleteXItem(item);
    QCOMPARE(message, u"Item already deleting."_s);
    QCOMPARE(b->store.getXData(0).kind, XDataType::Free);
}

void TestXManager::badXids_data()
{
    QTest::addColumn<int>("xid");
    QTest::addColumn<QString>("message");

    QTest::newRow("negative") << -1 << u"Transaction number out of range"_s;
    // The test makes records 0 and 1, so 2 is the first xid past the end.
    QTest::newRow("count") << 2 << u"Transaction number out of range"_s;
    QTest::newRow("freed") << 0 << u"Attempt to use a deleted transaction."_s;
}

void TestXManager::badXids()
{
    QFETCH(int, xid);
    QFETCH(QString, message);
    b->store.createXItem(simpleTemplate(checking, food, -100, day(1)));
    b->store.createXItem(simpleTemplate(checking, food, -100, day(1)));
    b->store.deleteXItem(b->store.getXItem(0));
    QCOMPARE(thrown([&] { b->store.getXItem(xid); }), message);
    // getXData still answers for a freed xid, with the kind Free, while getXItem refuses it.
    if (xid != 0)
        QCOMPARE(thrown([&] { b->store.getXData(xid); }), message);
}

void TestXManager::writeGuardKeyIsTheWrappers()
{
    b->store.createXItem(simpleTemplate(checking, food, -100, day(1)));
    // The overload with the key gives write access to the stored record itself, not to a copy, and
    // keeps the range check.
    XData& r = b->store.getXData(XItem::getXManagerKey(), 0);
    QCOMPARE(&r, &b->store.getXData(0));
    QCOMPARE(thrown([&] { b->store.getXData(XItem::getXManagerKey(), 1); }),
             u"Transaction number out of range"_s);
}

void TestXManager::wrapperOfADeletedRecordStaysUsable()
{
    XItem& item = b->store.createXItem(simpleTemplate(checking, food, -100, day(1)));
    b->store.deleteXItem(item);
    // The caller still holds it after the store dropped it from its cache.
    QCOMPARE(item.getXid(), 0);
    QCOMPARE(item.getXData().kind, XDataType::Free);
    b->store.createXItem(simpleTemplate(checking, food, -200, day(1)));
    // The new record takes over xid 0 but gets a wrapper of its own, so a caller still holding the
    // old one does not share an object with it.
    QVERIFY(&b->store.getXItem(0) != &item);
    QCOMPARE(b->store.getXItem(0).getXData().amount, cents(-200));
}

void TestXManager::totalIgnoresARecordBeingDeleted()
{
    b->store.createXItem(simpleTemplate(checking, food, -100, day(1)));
    XItem& item = b->store.createXItem(simpleTemplate(checking, food, -250, day(1)));
    KvDecimal inside;
    QObject context;
    // The receiver asks for the total in the middle of the delete: it must already be -1.00 and no
    // longer the -3.50 seen before.
    QObject::connect(&b->store, &XManager::xItemDeleted, &context,
                     [&](XItem&) { inside = b->store.getTotal(XFilterAccount(checking)); });
    QCOMPARE(b->store.getTotal(XFilterAccount(checking)), cents(-350));
    b->store.deleteXItem(item);
    QCOMPARE(inside, cents(-100));
}

void TestXManager::nextCheckNo_data()
{
    QTest::addColumn<QStringList>("codes"); // oldest first
    QTest::addColumn<QString>("expected");

    QTest::newRow("newest numbers count, words do not")
        << QStringList({u"104"_s, QString(), u"ATM"_s, u"105"_s}) << u"106"_s;
    // Zero and negative numbers do not count as check numbers, so the numbering starts at 1.
    QTest::newRow("no numeric code") << QStringList({u"ATM"_s, u"-5"_s, u"0"_s}) << u"1"_s;
    QTest::newRow("empty account") << QStringList() << u"1"_s;
    // Twelve codes in all: 5000 is the oldest, then come 1001 to 1011. The ten newest are 1002 to
    // 1011, so 5000 has dropped out and the answer is 1012 rather than 5001.
    QStringList eleven{u"5000"_s};
    for (int n = 1001; n <= 1011; ++n)
        eleven << QString::number(n);
    QTest::newRow("only the ten newest numbers") << eleven << u"1012"_s;
}

void TestXManager::nextCheckNo()
{
    QFETCH(QStringList, codes);
    QFETCH(QString, expected);
    for (int i = 0; i < codes.size(); ++i) {
        // Each code is booked a day after the one before, which makes the last in the list the
        // newest.
        XTemplate t = simpleTemplate(checking, food, -100, day(1 + i));
        t.code = codes.at(i);
        b->store.createXItem(t);
    }
    // Another account's checks do not count.
    XTemplate other = simpleTemplate(savings, food, -100, day(28));
    // Higher and later than the codes of checking, so the number would come out as 10000 if the
    // account were ignored.
    other.code = u"9999"_s;
    b->store.createXItem(other);
    QCOMPARE(b->store.nextCheckNo(checking), expected);
}

void TestXManager::deletingAnAccountKeepsTransfersOnTheOtherAccount()
{
    // The fields ending in 2 belong to the savings side, which is dated day 5 while the checking
    // side is dated day 3. That side has to survive with its own date, code, memo and status.
    XTemplate t = accountTransfer(checking, savings, -3000, day(3), day(5));
    t.code2 = u"T2"_s;
    t.memo2 = u"memo two"_s;
    t.accountStatus2 = 3;
    b->store.createXItem(t);
    b->store.createXItem(simpleTemplate(checking, food, -100, day(1)));
    bool flagSeen = false;
    QObject context;
    // The flag is up only while the account is being deleted, so it has to be read from inside the
    // signal.
    QObject::connect(&b->store, &XManager::xItemDeleted, &context,
                     [&](XItem&) { flagSeen = b->store.deletingAccount; });

    b->accounts.deleteAccount(checking);

    QVERIFY(flagSeen);
    QVERIFY(!b->store.deletingAccount);
    QCOMPARE(b->accountBalance(savings), cents(3000));
    QCOMPARE(b->store.getTotal(XFilterEnvelope(0)), cents(3000));
    QCOMPARE(b->envelopeBalance(food), KvDecimal());
    int inUse = 0;
    // Freed records keep their slot and getCount still includes them, so the loop skips them. The
    // one left is the savings side, turned from half a transfer into a simple record on envelope
    // 0.
    for (int xid = 0; xid < b->store.getCount(); ++xid) {
        const XData& r = b->store.getXData(xid);
        if (r.kind == XDataType::Free)
            continue;
        ++inUse;
        QCOMPARE(r.kind, XDataType::Simple);
        QCOMPARE(r.account, savings);
        QCOMPARE(r.envelope, 0);
        QCOMPARE(r.amount, cents(3000));
        QCOMPARE(r.date, day(5));
        QCOMPARE(r.accountStatus, 3);
        QCOMPARE(r.envelopeStatus, 1);
        QCOMPARE(r.getCode(), u"T2"_s);
        QCOMPARE(r.getMemo(), u"memo two"_s);
    }
    QCOMPARE(inUse, 1);
}

void TestXManager::deletingAnAccountKeepsSplitTransferLinesOnTheOtherAccount()
{
    // A payment of 100.00 from checking: 60.00 to food, 40.00 moved to savings.
    b->store.createXItem(accountSplit(checking, -10000, day(4),
                                      {envelopeLine(food, -6000), transferLine(savings, -4000)}));
    QCOMPARE(b->accountBalance(savings), cents(4000));
    // Checked before the delete as well, so that a later mismatch points to the delete and not to
    // the booking.
    QCOMPARE(b->mismatch(), QString());

    b->accounts.deleteAccount(checking);

    QCOMPARE(b->accountBalance(savings), cents(4000));
    // The 40.00 no longer has a source in checking, so it now counts as money that came in on
    // envelope 0.
    QCOMPARE(b->store.getTotal(XFilterEnvelope(0)), cents(4000));
    QCOMPARE(b->envelopeBalance(food), KvDecimal());
    int inUse = 0;
    for (int xid = 0; xid < b->store.getCount(); ++xid) {
        const XData& r = b->store.getXData(xid);
        if (r.kind == XDataType::Free)
            continue;
        ++inUse;
        QCOMPARE(r.kind, XDataType::Simple);
        QCOMPARE(r.account, savings);
        QCOMPARE(r.envelope, 0);
        QCOMPARE(r.date, day(4));
        QCOMPARE(r.getPayee(), u"Saving"_s);
    }
    QCOMPARE(inUse, 1);
}

void TestXManager::deletingTheAccountOfASplitTransferLine()
{
    XItem& split = b->store.createXItem(accountSplit(
        checking, -10000, day(4), {envelopeLine(food, -6000), transferLine(savings, -4000)}));
    const int splitXid = split.getXid();

    b->accounts.deleteAccount(savings);

    // The split keeps its total; the part that went to savings now leaves the root envelope.
    const XData& s = b->store.getXData(splitXid);
    QCOMPARE(s.kind, XDataType::ActMultMom);
    QCOMPARE(s.amount, cents(-10000));
    QCOMPARE(b->accountBalance(checking), cents(-10000));
    QCOMPARE(b->envelopeBalance(food), cents(-6000));
    QCOMPARE(b->store.getTotal(XFilterEnvelope(0)), cents(-4000));
    // The cast is valid only for a record of kind ActMultMom, which was compared above. There are
    // still two lines, both envelope lines now: -60.00 on food and -40.00 on envelope 0 add up to
    // the -100.00 of the split.
    const XIndex kids = static_cast<XActMultMomItem&>(b->store.getXItem(splitXid)).getKidIndex();
    QCOMPARE(kids.size(), 2);
    for (const XIndexItem& kid : kids)
        QCOMPARE(b->store.getXData(kid.xid).kind, XDataType::ActMultKid);
    QVERIFY(b->store.isValid());
}

void TestXManager::deletingAnAccountThatASplitMovedOntoItsTransferLine()
{
    const int xid =
        b->store
            .createXItem(accountSplit(checking, -10000, day(4),
                                      {envelopeLine(food, -6000), transferLine(savings, -4000)}))
            .getXid();
    rec->reset();

    // Savings already is the other end of the transfer line, so the move would leave the split
    // transferring to its own account. The refusal may leave no trace: no signal is sent and the
    // account stays checking.
    QCOMPARE(thrown([&] { b->store.getXItem(xid).setField(XDataField::Account, savings); }),
             u"The account split is invalid."_s);
    QCOMPARE(rec->events, QStringList());
    QCOMPARE(b->store.getXData(xid).account, checking);

    b->accounts.deleteAccount(savings);

    // The transfer line became an envelope line; nothing is left on the deleted account.
    QCOMPARE(b->store.getTotal(XFilterAccount(savings)), KvDecimal());
    // Free records are looked at too: even an unused slot may not name savings any more.
    for (int i = 0; i < b->store.getCount(); ++i)
        QVERIFY2(b->store.getXData(i).account != savings, qPrintable(u"record %1"_s.arg(i)));
    QCOMPARE(b->accountBalance(checking), cents(-10000));
    QCOMPARE(b->envelopeBalance(food), cents(-6000));
    QCOMPARE(b->store.getTotal(XFilterEnvelope(0)), cents(-4000));
    QVERIFY(b->store.isValid());
}

void TestXManager::deletingAnAccountLeavesNothingOnIt_data()
{
    // Shapes that the editors refuse but that an old file can still hold: created here
    // without validation, as a loaded file would bring them.
    QTest::addColumn<int>("shape");

    QTest::newRow("split with a transfer line to its own account") << 0;
    QTest::newRow("split with transfer lines to its own and another account") << 1;
    QTest::newRow("transfer within the account") << 2;
}

void TestXManager::deletingAnAccountLeavesNothingOnIt()
{
    QFETCH(int, shape);
    // The row picks one template by its index; building the others does not touch the store.
    const QList<XTemplate> shapes{
        accountSplit(checking, -10000, day(4),
                     {envelopeLine(food, -6000), transferLine(checking, -4000)}),
        accountSplit(checking, -10000, day(4),
                     {transferLine(checking, -4000), transferLine(savings, -6000)}),
        accountTransfer(checking, checking, -3000, day(3), day(5)),
    };
    b->store.createXItem(shapes.at(shape));
    // Taken before the delete because it depends on the shape: 60.00 for the split with a line to
    // savings, nothing for the other two.
    const KvDecimal elsewhere = b->store.getTotal(XFilterAccount(savings));

    b->accounts.deleteAccount(checking);

    for (int i = 0; i < b->store.getCount(); ++i) {
        const XData& r = b->store.getXData(i);
        // A freed record may still name the account here; what counts is that no record in use
        // does.
        QVERIFY2(r.kind == XDataType::Free || r.account != checking,
                 qPrintable(u"record %1"_s.arg(i)));
    }
    // Money that went to another account stays there.
    QCOMPARE(b->accountBalance(savings), elsewhere);
    QCOMPARE(b->store.getTotal(XFilterAccount(savings)), elsewhere);
}

void TestXManager::deletingAnEnvelopeMovesItsRecords()
{
    const int heir = b->addEnvelope(u"Heir"_s);
    b->store.createXItem(simpleTemplate(checking, food, -100, day(1)));
    // The split takes 3.00 out of food and its line puts them into rent, hence the +300 in the
    // rent total at the end.
    XItem& envSplit =
        b->store.createXItem(envelopeSplit(food, -300, day(1), {envelopeLine(rent, -300)}));
    XItem& actSplit =
        b->store.createXItem(accountSplit(checking, -500, day(1), {envelopeLine(food, -500)}));
    const int actLine = static_cast<XActMultMomItem&>(actSplit).getKidIndex()[0].xid;
    b->store.createXItem(simpleTemplate(checking, rent, -700, day(1)));
    rec->reset();
    // Starts true and is combined with each signal, so a single change announced without
    // deletingEnvelope fails the test. The list of events below proves that changes were announced
    // at all.
    bool flagSeen = true;
    QObject context;
    QObject::connect(&b->store, &XManager::xItemChanged, &context, [&](XItem&, const XData&) {
        flagSeen = flagSeen && b->store.deletingEnvelope;
    });

    b->envelopes.deleteEnvelope(food, heir);

    QVERIFY(flagSeen);
    QVERIFY(!b->store.deletingEnvelope);
    // Just the records that sit on food are announced: the simple one, the envelope split itself
    // and the line of the account split. The rent line and the account split as a whole stay
    // silent.
    QCOMPARE(rec->events, QStringList({u"changed 0"_s, u"changed %1"_s.arg(envSplit.getXid()),
                                       u"changed %1"_s.arg(actLine)}));
    QCOMPARE(b->envelopeBalance(heir), cents(-100 - 300 - 500));
    QCOMPARE(b->store.getTotal(XFilterEnvelope(food)), KvDecimal());
    QCOMPARE(b->store.getTotal(XFilterEnvelope(rent)), cents(-700 + 300));
}

void TestXManager::validity()
{
    QVERIFY(b->store.isValid());
    XItem& item = b->store.createXItem(simpleTemplate(checking, food, -100, day(1)));
    b->store.createXItem(accountTransfer(checking, savings, -500, day(1), day(1)));
    QVERIFY(b->store.isValid());
    // A damaged simple record answers false; a damaged transfer throws its message.
    b->store.getXData(XItem::getXManagerKey(), item.getXid()).envelope = -1;
    QVERIFY(!b->store.isValid());
    b->store.getXData(XItem::getXManagerKey(), item.getXid()).envelope = food;
    // Record 2 is the savings side of the transfer. With -5.00 on one side and 4.00 on the other
    // the two no longer cancel out.
    b->store.getXData(XItem::getXManagerKey(), 2).amount = cents(400);
    QCOMPARE(thrown([&] { b->store.isValid(); }), u"The transfer is invalid."_s);
    b->store.getXData(XItem::getXManagerKey(), 2).amount = cents(500);
}

void TestXManager::damagedKindGetsNoWrapper()
{
    XManager store;
    XData r;
    r.kind = XDataType(9);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(12);
        // The saved form written by hand: the version, a count of one, the record and then an
        // empty free list, so nothing lists slot 0 as free.
        out << qint32(6) << qint32(1);
        r.save(out);
        out << QList<qint32>();
    }
    loadInto(store, bytes);
    QCOMPARE(store.getCount(), 1);
    // The record was loaded and is counted, but its kind fits no wrapper, so getXItem answers as
    // it does for a freed one.
    QCOMPARE(thrown([&] { store.getXItem(0); }), u"Attempt to use a deleted transaction."_s);
    QVERIFY(!store.isValid());
}

void TestXManager::saveAndLoadRoundTrip()
{
    b->store.createXItem(simpleTemplate(checking, food, -100, day(1)));
    b->store.createXItem(accountTransfer(checking, savings, -500, day(2), day(3)));
    b->store.createXItem(accountSplit(checking, -900, day(4), {envelopeLine(food, -900)}));
    b->store.deleteXItem(b->store.getXItem(0));
    const QByteArray bytes = saved(b->store);
    // Version and count take 4 bytes each, the five records 460 each, and the free list 4 for its
    // length and 4 for its one entry, xid 0: 2316 in all. The records are the simple one, the two
    // transfer sides, the split and its line.
    QCOMPARE(bytes.size(), 4 + 4 + 5 * 460 + 4 + 4);

    XManager copy;
    loadInto(copy, bytes);
    QCOMPARE(copy.getCount(), 5);
    for (int xid = 0; xid < 5; ++xid) {
        QCOMPARE(copy.getXData(xid).xid, xid);
        QCOMPARE(copy.getXData(xid).kind, b->store.getXData(xid).kind);
        QCOMPARE(copy.getXData(xid).amount, b->store.getXData(xid).amount);
        QCOMPARE(copy.getXData(xid).date, b->store.getXData(xid).date);
    }
    QVERIFY(copy.isValid());
    // Saving the copy has to give the same bytes again, which also covers the fields not compared
    // one by one above.
    QCOMPARE(saved(copy), bytes);
    QCOMPARE(static_cast<XActMultMomItem&>(copy.getXItem(3)).getKidIndex().size(), 1);
    // The free list came along: the copy hands out the deleted record 0 before it adds a new one.
    QCOMPARE(copy.getXid(), 0);
}

void TestXManager::loadRefusesANewerPart()
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // Version 6 is accepted in damagedKindGetsNoWrapper, so 7 is one too many. No stream
        // version is needed here, as a qint32 is written the same way in each of them.
        out << qint32(7) << qint32(0);
    }
    b->store.createXItem(simpleTemplate(checking, food, -100, day(1)));
    XManager store;
    QCOMPARE(thrown([&] { loadInto(store, bytes); }), u"Transaction version too big"_s);
}

void TestXManager::loadOfAnOldPartRebuildsFreeListAndSplits()
{
    // A version-2 part: no free list, one more int32 per record, 40-unit signatures, and a
    // split whose total does not match its line.
    auto record = [](QDataStream& out, XDataType kind, int account, int envelope, int parent,
                     qint64 amount) {
        out << qint32(kind) << qint32(account) << qint32(envelope) << qint32(parent) << qint32(-1)
            << QDate(2020, 5, 1) << QDate() << qint32(1) << qint32(1) << amount;
        // The texts have a fixed width in the record, so empty ones still need all their units;
        // one too few would shift everything that follows.
        for (int i = 0; i < 16 + 64 + 64 + 40; ++i)
            out << quint16(0);
        out << qint32(0);
    };
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(12);
        out << qint32(2) << qint32(4);
        // Records 0 and 2 are free, 1 is a split over -5.00 and 3 is its line over -7.00, tied to
        // it by the parent 1.
        record(out, XDataType::Free, 0, 0, 0, 0);
        record(out, XDataType::ActMultMom, 1, -1, -1, -500);
        record(out, XDataType::Free, 0, 0, 0, 0);
        record(out, XDataType::ActMultKid, -1, 3, 1, -700);
    }
    XManager store;
    Recorder quiet(store);
    loadInto(store, bytes);
    QCOMPARE(store.getCount(), 4);
    // The line decides: the split takes over its -7.00 while loading, and no signal announces the
    // correction.
    QCOMPARE(store.getXData(1).amount, cents(-700));
    QCOMPARE(quiet.events, QStringList());
    QVERIFY(store.isValid());
    // The rebuilt free list hands out the highest free record first: 2, then 0. After that a new
    // one is added behind the four that were loaded.
    QCOMPARE(store.getXid(), 2);
    QCOMPARE(store.getXid(), 0);
    QCOMPARE(store.getXid(), 4);
}

void TestXManager::clearEmptiesEverything()
{
    // A store on its own: nothing follows its records.
    XManager store;
    Recorder quiet(store);
    store.createXItem(simpleTemplate(1, 1, -100, day(1)));
    store.createXItem(simpleTemplate(1, 1, -100, day(1)));
    store.deleteXItem(store.getXItem(1));
    // Raised by hand so that clear has something to reset.
    store.deletingAccount = true;
    store.deletingEnvelope = true;
    quiet.reset();
    store.clear();
    QCOMPARE(quiet.events, QStringList());
    QCOMPARE(store.getCount(), 0);
    QVERIFY(!store.deletingAccount);
    QVERIFY(!store.deletingEnvelope);
    QCOMPARE(thrown([&] { store.getXItem(0); }), u"Transaction number out of range"_s);
    // Xid 1 was on the free list before clear. Had it stayed there, it would be handed out first
    // instead of 0.
    QCOMPARE(store.getXid(), 0);
    QCOMPARE(store.getXid(), 1);
}

void TestXManager::manyWrappersStayBounded()
{
    // More wrappers than one generation of the cache: every one handed out stays usable
    // while it is in use, and the store keeps working across generations.
    QList<int> xids;
    for (int i = 0; i < 10000; ++i) {
        XItem& item = b->store.createXItem(simpleTemplate(checking, food, -1, day(1)));
        // The wrapper is used right after the create and not kept; from here on the xid stands for
        // the record.
        item.setSign(u"sig"_s);
        xids << item.getXid();
    }
    for (int xid : std::as_const(xids))
        QCOMPARE(b->store.getXItem(xid).getXData().getImportSignature(), u"sig"_s);
    // The test function does not return to an event loop by itself, so this delivers what was
    // posted in the meantime. A wrapper fetched before this call should be fetched again after it.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(b->accountBalance(checking), cents(-10000));
    b->accounts.deleteAccount(checking);
    QCOMPARE(b->store.getTotal(XFilterEnvelope(food)), KvDecimal());
}

void TestXManager::heldWrapperOutlivesOtherLookups()
{
    // A caller holds a wrapper while it looks up a hundred thousand others, all without a
    // return to the event loop: the wrapper stays alive and stays the one of its record.
    constexpr int Records = 10000;
    for (int i = 0; i < Records; ++i)
        b->store.createXItem(simpleTemplate(checking, food, -1, day(1)));
    XItem& held = b->store.getXItem(Records / 2);
    // Ten rounds over the 10000 records, the held one included.
    for (int lookup = 0; lookup < 100000; ++lookup)
        QCOMPARE(b->store.getXItem(lookup % Records).getXid(), lookup % Records);
    // The same address, not just the same xid: two wrappers for one record must not exist side by
    // side while one of them is held.
    QCOMPARE(&b->store.getXItem(held.getXid()), &held);
    held.setField(XDataField::Payee, u"Kept"_s);
    QCOMPARE(b->store.getXData(Records / 2).getPayee(), u"Kept"_s);
    // Back in the event loop the store may let go of its wrappers; it works on as before.
    QCoreApplication::sendPostedEvents();
    // Fetched anew, since held may be gone by now. The amount goes from -0.01 to -0.02, so the
    // 10000 records add up to -10001 cents.
    b->store.getXItem(Records / 2).setField(XDataField::Amount, -0.02);
    QCOMPARE(b->accountBalance(checking), cents(-Records - 1));
}

void TestXManager::batchEndsOnceAtTheOutermostScope()
{
    QSignalSpy ended(&b->store, &XManager::batchEnded);
    int simple = -1;
    {
        // The scope needs a name: an unnamed one would be destroyed, and the batch ended, within
        // the same statement.
        const XBatchScope outer(b->store);
        {
            const XBatchScope inner(b->store);
            QVERIFY(b->store.batching());
            simple = b->store.createXItem(simpleTemplate(checking, food, -700, day(2))).getXid();
            b->store.getXItem(simple).setField(XDataField::AccountStatus, 2);
        }
        // Leaving the inner scope closes just its own level, so the batch is still open and
        // batchEnded has not been sent.
        QVERIFY(b->store.batching());
        QCOMPARE(ended.count(), 0);
        // Everything that follows single records hears each change as it happens.
        QCOMPARE(rec->events,
                 QStringList({u"created %1"_s.arg(simple), u"changed %1"_s.arg(simple)}));
        QCOMPARE(b->accountBalance(checking), cents(-700));
        QCOMPARE(b->accounts.getAccountById(checking)->getRecBalance(), cents(-700));
        // A delete takes effect at once too: food is back at zero before the batch ends.
        b->store.deleteXItem(b->store.getXItem(simple));
        QCOMPARE(b->envelopeBalance(food), KvDecimal());
    }
    QCOMPARE(ended.count(), 1);
    QVERIFY(!b->store.batching());

    // The next batch ends on its own again.
    {
        const XBatchScope again(b->store);
    }
    QCOMPARE(ended.count(), 2);
}

// A refused booking throws through the batch: the batch still ends, once, and what was done
// before the refusal stays done.
void TestXManager::batchEndsWhenARefusalLeavesIt()
{
    QSignalSpy ended(&b->store, &XManager::batchEnded);
    // Kept outside the lambda so that it can still be read after the exception has left the batch
    // scope.
    int made = -1;
    const QString message = thrown([&] {
        const XBatchScope batch(b->store);
        made = b->store.createXItem(simpleTemplate(checking, food, -300, day(3))).getXid();
        // Refused because of envelope 999. It leaves nothing behind, so checking ends at -3.00 and
        // not at -4.00.
        b->store.createXItem(simpleTemplate(checking, 999, -100, day(3)));
    });
    QVERIFY(!message.isEmpty());
    QCOMPARE(ended.count(), 1);
    QVERIFY(!b->store.batching());
    QCOMPARE(b->store.getXData(made).amount, cents(-300));
    QCOMPARE(b->accountBalance(checking), cents(-300));
}

QTEST_GUILESS_MAIN(TestXManager)
#include "tst_xmanager.moc"
