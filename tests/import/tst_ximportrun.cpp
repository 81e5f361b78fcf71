/*
 * Runs whole imports on a small budget and checks what they leave behind. A typical test builds
 * its own ImportFixture, enters some transactions, notes the store's record count and hands
 * statement lines to import(), which builds an XImportRun and returns its result. The counters in
 * that result are then compared, and made() collects the records created since the noted count.
 * Options start from defaults(), and a test changes only the fields it is about. Amounts are whole
 * cents, and the dates are fixed, so nothing depends on the day the tests run.
 */
#include "importfixture.h"
#include "ximportrun.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The day the import is said to happen, ten days after the day most statements here start on. It
// is passed to the run in place of the current date.
const QDate today(2024, 3, 20);
const QDate day(2024, 3, 10);

// Sets only the two names that must exist in the fixture. Everything else keeps the values
// XImportOptions starts with, and the tests rely on those: pairing, unclearing and envelope
// guessing are on unless a test turns them off.
XImportOptions defaults()
{
    XImportOptions o;
    o.account = u"Checking"_s;
    o.envelope = u"Groceries"_s;
    return o;
}

// Each call makes a new run on the fixture's store, so two calls on one fixture act as two imports
// one after the other. That is how the reimport test works.
XImportResult import(ImportFixture& f, const std::vector<XImportItem>& lines,
                     const XImportOptions& options = defaults())
{
    XImportRun run(f.doc->xManager, f.doc->accountList, f.doc->envelopeList, options, lines, today);
    return run.run();
}

// The records the import made, in the order it made them.
QList<const XData*> made(const ImportFixture& f, int from)
{
    QList<const XData*> records;
    // Relies on new records getting consecutive ids that begin at the old count. With 5 records
    // before and two lines imported, ids 5 and 6 are read.
    for (int xid = from; xid < f.doc->xManager.getCount(); ++xid)
        records.append(&f.data(xid));
    // These are pointers into the fixture's store, not copies, so they must not outlive the
    // fixture.
    return records;
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. Fixtures are local to the tests, so no test sees the records of another.
class Test_tst_ximportrun : public QObject
{
    Q_OBJECT

private slots:
    void optionNumbers_data();
    void optionNumbers();
    void newLinesArrivePending();
    void typedTransactionIsConfirmed();
    void confirmedRecordKeepsItsPostingAndSignature();
    void reimportCreatesNothing();
    void unclearsOnlyWithinTheStatementPeriod();
    void smartImportOff();
    void codes_data();
    void codes();
    void filtersAndSwap_data();
    void filtersAndSwap();
    void swappedAmountsPairSwapped();
    void guessUsesThePayeeAsRead();
    void laterLinesSeeWhatEarlierLinesSigned();
    void unknownAccountOrEnvelopeIsRefused();
    void balancesFollow();
};

// One text is tried in four options that read it differently: two as a plain int, one as a 64-bit
// number and one as a count of days back from today.
void Test_tst_ximportrun::optionNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("days");          // matchingDays and guessThreshold
    QTest::addColumn<qint64>("maxCheckNo"); // maxValidCheckNo
    QTest::addColumn<QDate>("since");       // guessSince

    // 90 days before 20 March 2024 is 21 December 2023.
    QTest::newRow("number") << u"90"_s << 90 << qint64(90) << today.addDays(-90);
    QTest::newRow("blanks around") << u" 7 "_s << 7 << qint64(7) << today.addDays(-7);
    QTest::newRow("none") << u"none"_s << 0 << qint64(0) << today;
    QTest::newRow("empty") << QString() << 0 << qint64(0) << today;
    // 3000000000 is above the int maximum of 2147483647. The int options then read 0 instead of a
    // wrapped number, and the cutoff becomes today, while the check number limit keeps the full
    // value.
    QTest::newRow("beyond 32 bits") << u"3000000000"_s << 0 << qint64(3000000000LL) << today;
    // The sign is kept, not clamped to zero. Going back -5 days puts the cutoff at 25 March, after
    // today.
    QTest::newRow("negative") << u"-5"_s << -5 << qint64(-5) << today.addDays(5);
}

void Test_tst_ximportrun::optionNumbers()
{
    QFETCH(QString, text);
    QFETCH(int, days);
    QFETCH(qint64, maxCheckNo);
    QFETCH(QDate, since);
    XImportOptions o;
    o.threshold = o.envThreshold = o.maxCheckNo = o.envCutoff = text;
    QCOMPARE(o.matchingDays(), days);
    QCOMPARE(o.guessThreshold(), days);
    QCOMPARE(o.maxValidCheckNo(), maxCheckNo);
    QCOMPARE(o.guessSince(today), since);
}

// A line that resembles nothing becomes a simple record with account status 2 and envelope status
// 1. The budget holds no transaction of the test's own, so there is nothing to pair with.
void Test_tst_ximportrun::newLinesArrivePending()
{
    ImportFixture f;
    // Taken before the import, because the count at this point is the id the first new record will
    // get.
    const int first = f.doc->xManager.getCount();
    const XImportResult r = import(f, {line(day, -450, u"Coffee Shop"_s, QString(), u"morning"_s)});
    QVERIFY(r.changed);
    QCOMPARE(r.created, 1);
    QCOMPARE(r.accountId, f.checking);
    const QList<const XData*> records = made(f, first);
    QCOMPARE(records.size(), 1);
    const XData& d = *records[0];
    QCOMPARE(d.kind, XDataType::Simple);
    QCOMPARE(d.account, f.checking);
    QCOMPARE(d.envelope, f.groceries);
    QCOMPARE(int(d.accountStatus), 2);
    QCOMPARE(int(d.envelopeStatus), 1);
    QCOMPARE(d.date.toDate(), day);
    // The line has one date, and it serves as both the transaction date and the posted date.
    QCOMPARE(d.postDate.toDate(), day);
    QCOMPARE(d.getImportSignature(), u"Coffee Shop"_s);
    QCOMPARE(d.getPayee(), u"Coffee Shop"_s);
    QCOMPARE(d.getMemo(), u"morning"_s);
    // The line came without a check number, so the code is made from the sign of the amount.
    QCOMPARE(d.getCode(), u"debit"_s);
    QCOMPARE(d.amount.count(), qint64(-450));
    QVERIFY(d.importing);
}

// The line and the typed record share the amount and lie three days apart, which is enough to pair
// them. Pairing fills in what the bank knows, namely status, posted date and signature, and leaves
// the date and envelope the user chose.
void Test_tst_ximportrun::typedTransactionIsConfirmed()
{
    ImportFixture f;
    const int xid = f.record(f.checking, f.dining, day.addDays(-3), -1000).getXid();
    const int count = f.doc->xManager.getCount();
    // Attached after the record is entered, so that only changes made by the import are counted.
    QSignalSpy changed(&f.doc->xManager, &XManager::xItemChanged);
    const XImportResult r = import(f, {line(day, -1000, u"BISTRO 12"_s)});
    QVERIFY(r.changed);
    QCOMPARE(r.paired, 1);
    QCOMPARE(r.created, 0);
    QCOMPARE(f.doc->xManager.getCount(), count);
    const XData& d = f.data(xid);
    QCOMPARE(int(d.accountStatus), 2);
    QCOMPARE(d.postDate.toDate(), day);
    QCOMPARE(d.getImportSignature(), u"BISTRO 12"_s);
    QCOMPARE(d.date.toDate(), day.addDays(-3));
    QCOMPARE(d.envelope, f.dining);
    QVERIFY(d.importing);
    // Several fields of the record change, yet listeners must hear of it once.
    QCOMPARE(changed.count(), 1);
}

// A record cleared without a signature (no import confirmed it) still pairs by its date, and
// the pairing leaves its posted date and signature as they were.
void Test_tst_ximportrun::confirmedRecordKeepsItsPostingAndSignature()
{
    ImportFixture f;
    // Status 3 with a posted date but no signature, as if cleared by hand. The posted date is a
    // day before the line's, so an overwrite would show.
    const int xid =
        f.record(f.checking, f.dining, day, -1000, 3, QString(), u"T"_s, day.addDays(-1)).getXid();
    const XImportResult r = import(f, {line(day, -1000, u"NEW"_s)});
    QCOMPARE(r.paired, 1);
    // Although the record is paired and marked as importing below, that mark alone does not count
    // as a change.
    QVERIFY(!r.changed);
    const XData& d = f.data(xid);
    QCOMPARE(int(d.accountStatus), 3);
    QCOMPARE(d.postDate.toDate(), day.addDays(-1));
    QCOMPARE(d.getImportSignature(), QString());
    QVERIFY(d.importing);
}

void Test_tst_ximportrun::reimportCreatesNothing()
{
    ImportFixture f;
    // Two lines are identical on purpose. Each needs a record of its own: the first import must
    // not pair the second coffee with the record just made for the first, and the second import
    // must not pair both with one record.
    const std::vector<XImportItem> statement{
        line(day, -450, u"Coffee Shop"_s), line(day, -450, u"Coffee Shop"_s),
        line(day.addDays(1), 150000, u"Payroll"_s),
        line(day.addDays(2), -12000, u"Landlord"_s, u"1042"_s)};
    QCOMPARE(import(f, statement).created, 4);
    const int count = f.doc->xManager.getCount();
    const XImportResult again = import(f, statement);
    QCOMPARE(again.paired, 4);
    QCOMPARE(again.created, 0);
    // Also shows that nothing was uncleared. The later records lie inside the statement period,
    // but they are paired and so keep their status.
    QVERIFY(!again.changed);
    QCOMPARE(f.doc->xManager.getCount(), count);
}

// Records the statement no longer lists are unmarked, but only within its period: after its
// first day and up to its last line.
void Test_tst_ximportrun::unclearsOnlyWithinTheStatementPeriod()
{
    ImportFixture f;
    const QDate first = day;
    const QDate last = day.addDays(10);
    // The first day is left out of the period because its transactions may belong to the statement
    // before. Here the line and the record share 10 March, and the record stays cleared.
    const int onFirstDay = f.record(f.checking, f.dining, first, -100, 3).getXid();
    const int twoDaysLater = f.record(f.checking, f.dining, first.addDays(2), -200, 3).getXid();
    const int pending = f.record(f.checking, f.dining, first.addDays(3), -300, 2).getXid();
    // The posted date decides when there is one. This record was entered for 19 February, outside
    // the period, but posted on 14 March, inside it, so it is uncleared.
    const int postedInside = f.record(f.checking, f.dining, first.addDays(-20), -400, 3, QString(),
                                      u"T"_s, first.addDays(4), u"X"_s)
                                 .getXid();
    const int onLastDay = f.record(f.checking, f.dining, last, -500, 3).getXid();
    const int afterTheStatement = f.record(f.checking, f.dining, last.addDays(1), -600, 3).getXid();
    const int otherAccount = f.record(f.savings, f.dining, first.addDays(2), -700, 3).getXid();
    // Amounts of one and two cents match none of the records above, so nothing is paired and the
    // dates alone decide.
    const XImportResult r = import(f, {line(first, -1, u"A"_s), line(last, -2, u"B"_s)});
    // Four of seven: twoDaysLater, pending, postedInside and onLastDay. The new record dated on
    // the last day lies in the period too, but it is not counted.
    QCOMPARE(r.uncleared, 4);
    QVERIFY(r.changed);
    QCOMPARE(int(f.data(onFirstDay).accountStatus), 3);
    QCOMPARE(int(f.data(twoDaysLater).accountStatus), 1);
    QCOMPARE(int(f.data(pending).accountStatus), 1);
    QCOMPARE(int(f.data(postedInside).accountStatus), 1);
    QCOMPARE(int(f.data(onLastDay).accountStatus), 1);
    QCOMPARE(int(f.data(afterTheStatement).accountStatus), 3);
    QCOMPARE(int(f.data(otherAccount).accountStatus), 3);

    // The same situation with unclearing switched off, in a fresh budget so that the first import
    // has no influence.
    ImportFixture g;
    const int kept = g.record(g.checking, g.dining, first.addDays(2), -200, 3).getXid();
    XImportOptions options = defaults();
    options.unclear = false;
    QCOMPARE(import(g, {line(first, -1), line(last, -2)}, options).uncleared, 0);
    QCOMPARE(int(g.data(kept).accountStatus), 3);
}

// One switch turns off both pairing and unclearing. The first line equals the typed record in date
// and amount and still becomes a new record, and the cleared one keeps its status although it lies
// between the two lines.
void Test_tst_ximportrun::smartImportOff()
{
    ImportFixture f;
    const int typed = f.record(f.checking, f.dining, day, -1000).getXid();
    const int cleared = f.record(f.checking, f.dining, day.addDays(2), -200, 3).getXid();
    XImportOptions options = defaults();
    options.automatic = false;
    const XImportResult r = import(f, {line(day, -1000), line(day.addDays(5), -5)}, options);
    QCOMPARE(r.paired, 0);
    QCOMPARE(r.created, 2);
    QCOMPARE(r.uncleared, 0);
    QCOMPARE(int(f.data(typed).accountStatus), 1);
    QCOMPARE(int(f.data(cleared).accountStatus), 3);
}

// The code comes from the check number if that is usable, otherwise from the sign of the amount. A
// maximum of "none" reads as 0 and means no limit, as the kept 1042 shows.
void Test_tst_ximportrun::codes_data()
{
    QTest::addColumn<QString>("checkNo");
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QString>("maxCheckNo");
    QTest::addColumn<QString>("code");

    QTest::newRow("payment without number") << QString() << qint64(-100) << u"none"_s << u"debit"_s;
    QTest::newRow("deposit without number") << QString() << qint64(100) << u"none"_s << u"credit"_s;
    QTest::newRow("zero counts as a deposit") << QString() << qint64(0) << u"none"_s << u"credit"_s;
    QTest::newRow("check number kept") << u"1042"_s << qint64(-100) << u"none"_s << u"1042"_s;
    // 1042 is above 1000, so it is not taken for a check number and the sign decides instead. The
    // next row shows that the limit itself is still accepted.
    QTest::newRow("above the maximum") << u"1042"_s << qint64(-100) << u"1000"_s << u"debit"_s;
    QTest::newRow("at the maximum") << u"1000"_s << qint64(-100) << u"1000"_s << u"1000"_s;
    // Only text that is a number is held against the maximum. Other text passes through with its
    // leading zeros.
    QTest::newRow("text kept") << u"00A12"_s << qint64(-100) << u"1000"_s << u"00A12"_s;
    QTest::newRow("cut to 15") << u"1234567890123456789"_s << qint64(-100) << u"none"_s
                               << u"123456789012345"_s;
}

void Test_tst_ximportrun::codes()
{
    QFETCH(QString, checkNo);
    QFETCH(qint64, cents);
    QFETCH(QString, maxCheckNo);
    QFETCH(QString, code);
    ImportFixture f;
    const int first = f.doc->xManager.getCount();
    XImportOptions options = defaults();
    options.maxCheckNo = maxCheckNo;
    // Switched off so that only the number, the amount and the maximum have a say in the code.
    options.uniqueChecks = false;
    import(f, {line(day, cents, u"Shop"_s, checkNo)}, options);
    QCOMPARE(made(f, first).value(0)->getCode(), code);
}

void Test_tst_ximportrun::filtersAndSwap_data()
{
    QTest::addColumn<QString>("payeeFilter");
    QTest::addColumn<QString>("memoFilter");
    QTest::addColumn<bool>("swap");
    QTest::addColumn<QString>("payee");
    QTest::addColumn<QString>("memo");

    QTest::newRow("none") << QString() << QString() << false << u"POS Corner Cafe"_s
                          << u"REF 123 card"_s;
    // A filter that matches replaces the text with its first group, so "POS Corner Cafe" becomes
    // "Corner Cafe".
    QTest::newRow("payee keeps the group")
        << u"^POS (.*)$"_s << QString() << false << u"Corner Cafe"_s << u"REF 123 card"_s;
    // The expression matches but has no group, so the captured text is empty and the payee is
    // lost. This differs from no match at all, which leaves the payee as it was.
    QTest::newRow("no group empties")
        << u"^POS"_s << QString() << false << QString() << u"REF 123 card"_s;
    QTest::newRow("no match leaves it")
        << u"^ATM (.*)$"_s << QString() << false << u"POS Corner Cafe"_s << u"REF 123 card"_s;
    QTest::newRow("invalid expression leaves it")
        << u"(unclosed"_s << QString() << false << u"POS Corner Cafe"_s << u"REF 123 card"_s;
    QTest::newRow("memo filter") << QString() << u"REF \\d+ (\\w+)"_s << false
                                 << u"POS Corner Cafe"_s << u"card"_s;
    // Filtering comes first. The payee is cut to "Corner Cafe" and then trades places with the
    // memo. Swapping first would show the payee filter the memo text, which it does not match, and
    // "POS Corner Cafe" would end up whole in the memo.
    QTest::newRow("swap after filtering")
        << u"^POS (.*)$"_s << QString() << true << u"REF 123 card"_s << u"Corner Cafe"_s;
}

void Test_tst_ximportrun::filtersAndSwap()
{
    QFETCH(QString, payeeFilter);
    QFETCH(QString, memoFilter);
    QFETCH(bool, swap);
    QFETCH(QString, payee);
    QFETCH(QString, memo);
    ImportFixture f;
    const int first = f.doc->xManager.getCount();
    XImportOptions options = defaults();
    options.payToFilter = payeeFilter;
    options.memoFilter = memoFilter;
    options.swapPaytoMemo = swap;
    import(f, {line(day, -100, u"POS Corner Cafe"_s, QString(), u"REF 123 card"_s)}, options);
    const XData& d = *made(f, first).value(0);
    QCOMPARE(d.getPayee(), payee);
    QCOMPARE(d.getMemo(), memo);
    // The signature is the payee as read, whatever the filters made of it.
    QCOMPARE(d.getImportSignature(), u"POS Corner Cafe"_s);
}

// The sign is turned before lines are compared with records. The line of 1000 becomes -1000 and
// finds the typed record; compared as read, it would have been added as a new deposit.
void Test_tst_ximportrun::swappedAmountsPairSwapped()
{
    ImportFixture f;
    const int xid = f.record(f.checking, f.dining, day, -1000).getXid();
    XImportOptions options = defaults();
    options.swapPaymentDeposit = true;
    const int first = f.doc->xManager.getCount();
    const XImportResult r =
        import(f, {line(day, 1000, u"Card"_s), line(day, -50, u"Fee"_s)}, options);
    QCOMPARE(r.paired, 1);
    QCOMPARE(int(f.data(xid).accountStatus), 2);
    // The first line was paired and created nothing, so the first new record is the fee, turned
    // from -50 to 50.
    QCOMPARE(made(f, first).value(0)->amount.count(), qint64(50));
}

void Test_tst_ximportrun::guessUsesThePayeeAsRead()
{
    ImportFixture f;
    // Three rents, posted 10, 20 and 30 days earlier, all with the same signature and envelope, so
    // the guess has one clear answer.
    for (int i = 1; i <= 3; ++i)
        f.record(f.checking, f.rent, day.addDays(-10 * i), -90000, 2, QString(), u"Rent"_s,
                 day.addDays(-10 * i), u"POS LANDLORD CO"_s);
    const int first = f.doc->xManager.getCount();
    XImportOptions options = defaults();
    // The filter strips "POS " from the stored payee only. The guess still compares the unfiltered
    // payee with the signatures, which are unfiltered as well.
    options.payToFilter = u"^POS (.*)$"_s;
    import(f, {line(day, -90000, u"POS LANDLORD CO"_s)}, options);
    QCOMPARE(made(f, first).value(0)->envelope, f.rent);
    QCOMPARE(made(f, first).value(0)->getPayee(), u"LANDLORD CO"_s);

    // With guessing off, the default envelope is used although the earlier records still agree on
    // the rent. The amount differs by a cent so that the line does not pair with the record just
    // created for the same day.
    options.setEnvelopes = false;
    const int next = f.doc->xManager.getCount();
    import(f, {line(day, -90001, u"POS LANDLORD CO"_s)}, options);
    QCOMPARE(made(f, next).value(0)->envelope, f.groceries);
}

// A line paired with a typed record signs it, and a later line of the same statement sees that
// signature: here it no longer agrees with the older record, so the default envelope is taken.
void Test_tst_ximportrun::laterLinesSeeWhatEarlierLinesSigned()
{
    ImportFixture f;
    f.record(f.checking, f.rent, day.addDays(-20), -700, 2, QString(), u"T"_s, day.addDays(-20),
             u"BOOK STORE"_s);
    // Typed and not yet signed, so at first it plays no part in guesses for the book store.
    f.record(f.checking, f.dining, day, -1500);
    const int first = f.doc->xManager.getCount();
    // The order of the lines matters. The first pairs with the dining record and signs it BOOK
    // STORE, so the second finds both rent and dining under that name and falls back to groceries.
    const XImportResult r =
        import(f, {line(day, -1500, u"BOOK STORE"_s), line(day, -800, u"BOOK STORE"_s)});
    QCOMPARE(r.paired, 1);
    QCOMPARE(made(f, first).value(0)->envelope, f.groceries);

    // The counterpart without the typed record: only the rent record carries the signature, so the
    // guess is rent.
    ImportFixture g;
    g.record(g.checking, g.rent, day.addDays(-20), -700, 2, QString(), u"T"_s, day.addDays(-20),
             u"BOOK STORE"_s);
    const int gFirst = g.doc->xManager.getCount();
    import(g, {line(day, -800, u"BOOK STORE"_s)});
    QCOMPARE(made(g, gFirst).value(0)->envelope, g.rent);
}

void Test_tst_ximportrun::unknownAccountOrEnvelopeIsRefused()
{
    ImportFixture f;
    XImportOptions options = defaults();
    options.account = u"Nowhere"_s;
    QCOMPARE(thrownBy([&] { import(f, {line(day, -1)}, options); }), u"Bad Account name"_s);
    // Starts again from the defaults, so that the account is valid and the envelope name alone is
    // at fault.
    options = defaults();
    options.envelope = u"Nowhere"_s;
    QCOMPARE(thrownBy([&] { import(f, {line(day, -1)}, options); }), u"Error: Bad Envelope name"_s);
}

// The imported lines must reach the totals as well as the records: the account holds -1000 - 450 +
// 2000 = 550 cents and groceries 1550, with the -1000 in dining making up the difference.
void Test_tst_ximportrun::balancesFollow()
{
    ImportFixture f;
    f.record(f.checking, f.dining, day, -1000, 3);
    import(f, {line(day.addDays(1), -450, u"Cafe"_s), line(day.addDays(2), 2000, u"Pay"_s)});
    const Account* checking = f.doc->accountList.getAccountById(f.checking);
    QCOMPARE(checking->getBalance().count(), qint64(-1000 - 450 + 2000));
    // Every transaction here is booked to one account and one envelope, so both trees must add up
    // to the same total.
    QCOMPARE(f.doc->accountList.getRoot().getBalance(), f.doc->envelopeList.getRoot().getBalance());
    QCOMPARE(f.doc->envelopeList.getEnvelopeById(f.groceries)->getBalance().count(),
             qint64(-450 + 2000));
}

// Runs the tests with a core application and no GUI. The generated file is included below because
// the test class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(Test_tst_ximportrun)
#include "tst_ximportrun.moc"
