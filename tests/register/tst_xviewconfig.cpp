/*
 * Checks which records a register view lists under presets, search groups and quick text, and how
 * the view parses that text, compares strings and picks its sum mode and sort order. In the
 * listing tests a data row carries a callable that alters an XViewConfig; the test builds a
 * FilterFixture, applies the callable, has an XModel build its index and turns the record ids back
 * into labels. Actual and expected labels are both sorted, so these tests check membership, not
 * order. Rows are built before a fixture exists, so they use fixed account and envelope ids, which
 * the tests confirm first.
 */
#include "registerfixture.h"
#include "xmodel.h"
#include "xviewconfig.h"

#include <QMap>
#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;

using ConfigChange = std::function<void(XViewConfig&)>;
// Qt Test stores row values by meta type, so the callable's type has to be known there before it
// can serve as a column.
Q_DECLARE_METATYPE(ConfigChange)

// The ten transactions of the filter tables, named by label.
struct FilterFixture : RegisterFixture
{
    // Maps a label to its record id. It holds more labels than there are transactions, because the
    // second side of a transfer and the lines of the split are records of their own and can show
    // up in a register.
    QMap<QString, int> ids;

    // The template comes in by value, so the caller's copy keeps its own code, memo and statuses.
    // Judging by the expected rows, status 1 is not cleared, 2 is pending and 3 is cleared, and
    // the account and envelope sides are set apart so that a test can tell which of them a filter
    // reads.
    int make(const QString& label, XTemplate t, const QString& code, const QString& memo,
             int accountStatus = 1, int envelopeStatus = 1)
    {
        t.code = code;
        t.memo = memo;
        t.accountStatus = accountStatus;
        t.envelopeStatus = envelopeStatus;
        const int xid = store().createXItem(t).getXid();
        ids.insert(label, xid);
        return xid;
    }

    FilterFixture()
    {
        // Amounts are counts of hundredths, so -2500 is a payment of 25.00. This record has a real
        // check number but is cleared on the account side, which keeps it out of the checks
        // preset.
        make(u"shop"_s, simpleTemplate(checking, groceries, -2500, QDate(2024, 3, 1), u"Shop"_s),
             u"101"_s, u"weekly food"_s, 3, 1);
        // The two statuses differ on purpose: not cleared for the account, cleared for the
        // envelope. A filter that read the wrong side would list or drop this record wrongly.
        make(u"pay"_s, simpleTemplate(checking, rent, 100000, QDate(2024, 3, 5), u"Employer"_s),
             QString(), QString(), 1, 3);
        // The code "0" must not count as a check number, and the payee contains "shop" without
        // being equal to it, which separates a contains search from an exact one.
        make(u"mall"_s,
             simpleTemplate(checking, food, -1250, QDate(2024, 3, 5), u"Shopping Mall"_s), u"0"_s,
             u"gift"_s, 2, 1);
        // The memo holds "12.50" while the amount is 40.00, so a quick search for 12.50 can reach
        // this record through its text only.
        make(u"atm"_s, simpleTemplate(checking, food, -4000, QDate(2024, 3, 10), u"Bank"_s),
             u"ATM"_s, u"ref 12.50"_s);
        // A zero amount belongs to both deposits and payments. The memo begins with "since" but
        // has no date after it, for the case where the quick filter must fall back to plain text.
        make(u"zero"_s, simpleTemplate(checking, rent, 0, QDate(2024, 3, 15), u"Adjust"_s), u"00"_s,
             u"since lunch 12.5%"_s);
        // The same payee as the first record but in savings, so it must stay out of every checking
        // list while still counting for the Food envelope.
        make(u"other"_s, simpleTemplate(savings, food, -500, QDate(2024, 3, 2), u"Shop"_s),
             QString(), QString());
        const int imported =
            make(u"import"_s,
                 simpleTemplate(checking, groceries, 1250, QDate(2024, 4, 1), u"Import Co"_s),
                 QString(), QString(), 3, 3);
        // The import mark is set on the stored record after creation, since the template passed to
        // make does not carry it.
        store().getXItem(imported).setImporting();

        XTemplate x;
        x.type = XTemplateType::Transfer;
        x.account = checking;
        x.account2 = savings;
        x.date = x.date2 = QDate(2024, 3, 20);
        x.amount = KvDecimal::fromCount(-20000);
        x.payee = x.payee2 = u"To savings"_s;
        // Creating an account transfer yields two records. The returned id is the checking side;
        // the savings side is reached through its partner id and gets a label too, so that it
        // would be recognised if it were listed.
        const int side1 = make(u"xfer"_s, x, u"102"_s, QString());
        ids.insert(u"xfer2"_s, record(side1).partnerXid);

        // A transfer between envelopes has no account set, so it may appear in envelope registers
        // but not in an account register or under an account filter.
        XTemplate e;
        e.type = XTemplateType::Transfer;
        e.envelope = food;
        e.envelope2 = rent;
        e.date = e.date2 = QDate(2024, 3, 12);
        e.amount = KvDecimal::fromCount(-1500);
        e.payee = e.payee2 = u"Move"_s;
        const int envSide1 = make(u"envx"_s, e, QString(), QString());
        ids.insert(u"envx2"_s, record(envSide1).partnerXid);

        // The two lines of 30.00 and 20.00 make one checking payment of -50.00. An account
        // register lists the parent, an envelope register lists the line that belongs to it.
        const int split = accountSplit(checking, {{groceries, 3000}, {rent, 2000}},
                                       QDate(2024, 3, 25), u"Market"_s);
        store().getXItem(split).setField(XDataField::Code, u"103"_s);
        ids.insert(u"split"_s, split);
        // The helper returns the parent's id only, so the lines are found by scanning the store
        // for children of that parent. Telling them apart by "groceries or else rent" works
        // because the split has just these two lines; a third would overwrite one of the labels.
        for (int xid = 0; xid < store().getCount(); ++xid) {
            const XData& r = record(xid);
            if (r.kind == XDataType::ActMultKid && r.parentXid == split)
                ids.insert(r.envelope == groceries ? u"line-g"_s : u"line-r"_s, xid);
        }
    }

    // The labels the register lists, in label order.
    QStringList listed(XViewConfig& config)
    {
        // A new model is built on every call, so a test can change the config or the data and call
        // again to see the effect.
        XModel model(config);
        model.invalidate(true);
        QStringList labels;
        // A record without a label becomes "?", which no expected list contains, so an unexpected
        // record fails the comparison instead of vanishing. Repeated labels are kept, so a record
        // listed twice fails as well.
        for (const XIndexItem& item : model.getXIndex())
            labels.append(ids.key(item.xid, u"?"_s));
        labels.sort();
        return labels;
    }
};

// Qt Test pairs a slot ending in _data with the slot of the same name and runs the latter once for
// each row. The tests build their fixture inside the slot, so changes made by one row do not reach
// the next.
class TestXViewConfig : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void accountRegister_data();
    void accountRegister();
    void envelopeRegister_data();
    void envelopeRegister();
    void quickFilterParsing_data();
    void quickFilterParsing();
    void compareText_data();
    void compareText();
    void presetsKeepSearchValues();
    void sumModeFollowsClearingGroup_data();
    void sumModeFollowsClearingGroup();
    void sortOrderFromSetting();
    void byEnvelopeOnDeletedEnvelopeNeverThrows();
};

// Runs once before the other slots, so the standard paths already point to Qt's test locations
// when the first fixture is built.
void TestXViewConfig::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

// Turns a space-separated list into sorted labels, matching the sorting in listed(). A label
// therefore cannot contain a space, which is why the split lines are written with a hyphen.
static QStringList labels(const char* list)
{
    QStringList result = QString::fromLatin1(list).split(u' ', Qt::SkipEmptyParts);
    result.sort();
    return result;
}

void TestXViewConfig::accountRegister_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<ConfigChange>("change");
    QTest::addColumn<QStringList>("expected");

    // The type is spelled out because a row value must have exactly the type of its column; a bare
    // lambda would not match.
    const ConfigChange none = [](XViewConfig&) {
    };
    // The text is captured by value, since the callable runs long after this function has
    // returned.
    const auto quick = [](const QString& text) {
        return ConfigChange([text](XViewConfig& c) { c.setQuickFilter(text); });
    };
    // Wraps an edit of the plain filter data. It writes to the fields directly, so a row has to
    // switch off the "any" flag of its group as well as set the wanted option.
    const auto edit = [](std::function<void(XViewConfigData&)> f) {
        return ConfigChange([f](XViewConfig& c) { f(c.data); });
    };
    const QStringList all = labels("shop pay mall atm zero import xfer split");

    QTest::newRow("the account's own records, no lines or envelope transfers") << 0 << none << all;
    QTest::newRow("mode 1 is no preset") << 1 << none << all;
    // Drops the two records whose account status is 3, and keeps the pending one with status 2.
    QTest::newRow("mode 2 uncleared and pending")
        << 2 << none << labels("pay mall atm zero xfer split");
    // The import is a credit of 12.50 too, but it is cleared and so left out: this preset also
    // filters on clearing.
    QTest::newRow("mode 3 credits, zero included") << 3 << none << labels("pay zero");
    // Codes 102 and 103 remain. Code 101 is a number as well, but its record is cleared; "ATM" is
    // not a number.
    QTest::newRow("mode 4 checks: 0 and 00 are none") << 4 << none << labels("xfer split");
    QTest::newRow("mode 5 non-checks") << 5 << none << labels("pay mall atm zero");
    QTest::newRow("mode 6 freshly imported, cleared too") << 6 << none << labels("import");

    QTest::newRow("quick text in payee, any case")
        << 0 << quick(u" SHOP "_s) << labels("shop mall");
    // 1250 matches the payment of -1250 and the import of +1250, and the atm record joins through
    // its memo. The next row, 12.5, parses to the same amount but as text also occurs in "12.5%",
    // which adds the zero record.
    QTest::newRow("quick 12.50: amounts either sign, and texts")
        << 0 << quick(u"12.50"_s) << labels("mall atm import");
    QTest::newRow("quick 12.5: the same amounts, other texts")
        << 0 << quick(u"12.5"_s) << labels("mall atm zero import");
    QTest::newRow("quick one date") << 0 << quick(u"3/5/2024"_s) << labels("pay mall");
    // March 5 itself is left out, so pay and mall are missing. The range rows below include both
    // of their end days.
    QTest::newRow("quick since leaves the day out")
        << 0 << quick(u"since 3/5/2024"_s) << labels("atm zero xfer split import");
    QTest::newRow("quick after") << 0 << quick(u"AFTER 3/5/2024"_s)
                                 << labels("atm zero xfer split import");
    QTest::newRow("quick before leaves the day out")
        << 0 << quick(u"before 3/5/2024"_s) << labels("shop");
    QTest::newRow("quick range with to")
        << 0 << quick(u"3/5/2024 to 3/15/2024"_s) << labels("pay mall atm zero");
    QTest::newRow("quick range with ..")
        << 0 << quick(u"3/5/2024 .. 3/15/2024"_s) << labels("pay mall atm zero");
    QTest::newRow("quick range with -")
        << 0 << quick(u"3/5/2024 - 3/15/2024"_s) << labels("pay mall atm zero");
    // With no date after the keyword the whole phrase is searched as text, and it occurs in one
    // memo.
    QTest::newRow("since and no date is text") << 0 << quick(u"since lunch"_s) << labels("zero");
    // Setting a preset, even mode 0, clears the quick text, so the full list returns.
    QTest::newRow("quick filter cleared by a preset") << 0 << ConfigChange([](XViewConfig& c) {
        c.setQuickFilter(u"shop"_s);
        c.setFilterMode(0);
    }) << all;

    QTest::newRow("specific day") << 0 << edit([](XViewConfigData& d) {
        d.anyDate = false;
        d.specificDay = true;
        d.day = QDate(2024, 3, 5);
    }) << labels("pay mall");
    QTest::newRow("date range, both ends") << 0 << edit([](XViewConfigData& d) {
        d.anyDate = false;
        d.dateRange = true;
        d.dateFrom = QDate(2024, 3, 5);
        d.dateTo = QDate(2024, 3, 10);
    }) << labels("pay mall atm");
    // "10" occurs in 101, 102 and 103, but not in "0" or "00".
    QTest::newRow("code contains") << 0 << edit([](XViewConfigData& d) {
        d.anyCode = false;
        d.codeText = true;
        d.codeSearch = u"10"_s;
    }) << labels("shop xfer split");
    QTest::newRow("payee contains, any case") << 0 << edit([](XViewConfigData& d) {
        d.anyPayee = false;
        d.payeeText = true;
        d.payeeSearch = u"shop"_s;
    }) << labels("shop mall");
    QTest::newRow("payee case-sensitive") << 0 << edit([](XViewConfigData& d) {
        d.anyPayee = false;
        d.payeeText = true;
        d.payeeSearch = u"shop"_s;
        d.payeeCaseSensitive = true;
    }) << QStringList();
    QTest::newRow("payee exact") << 0 << edit([](XViewConfigData& d) {
        d.anyPayee = false;
        d.payeeText = true;
        d.payeeSearch = u"shop"_s;
        d.payeeExact = true;
    }) << labels("shop");
    QTest::newRow("payee expression, exact") << 0 << edit([](XViewConfigData& d) {
        d.anyPayee = false;
        d.payeeText = true;
        d.payeeSearch = u"Shop"_s;
        d.payeeRegex = true;
        d.payeeExact = true;
    }) << labels("shop");
    // An exact expression must cover the whole payee: "Sho.*" spans "Shopping Mall", whereas plain
    // "Shop" in the row above stops after four characters.
    QTest::newRow("payee expression with dot and star, exact") << 0 << edit([](XViewConfigData& d) {
        d.anyPayee = false;
        d.payeeText = true;
        d.payeeSearch = u"Sho.*"_s;
        d.payeeRegex = true;
        d.payeeExact = true;
    }) << labels("shop mall");
    // A pattern that does not compile matches no record; it neither lifts the filter nor falls
    // back to literal text.
    QTest::newRow("invalid expression lists nothing") << 0 << edit([](XViewConfigData& d) {
        d.anyMemo = false;
        d.memoText = true;
        d.memoSearch = u"(unclosed"_s;
        d.memoRegex = true;
    }) << QStringList();
    QTest::newRow("memo contains") << 0 << edit([](XViewConfigData& d) {
        d.anyMemo = false;
        d.memoText = true;
        d.memoSearch = u"FOOD"_s;
    }) << labels("shop");
    QTest::newRow("transfers") << 0 << edit([](XViewConfigData& d) {
        d.anyType = false;
        d.transfersOnly = true;
    }) << labels("xfer");
    QTest::newRow("splits") << 0 << edit([](XViewConfigData& d) {
        d.anyType = false;
        d.multiplesOnly = true;
    }) << labels("split");
    // The split's own parent is listed because one of its lines lies in Groceries, below Food.
    // Without descendants, in the next row, that line no longer counts and the split goes.
    QTest::newRow("on an envelope and below, split lines included")
        << 0 << ConfigChange([](XViewConfig& c) {
               c.data.anyType = false;
               c.data.byEnvAct = true;
               c.data.envActId = 1; // Food
           })
        << labels("shop mall atm import split");
    QTest::newRow("on the envelope itself") << 0 << ConfigChange([](XViewConfig& c) {
        c.data.anyType = false;
        c.data.byEnvAct = true;
        c.data.envActId = 1;
        c.data.includeDescendants = false;
    }) << labels("mall atm");
    QTest::newRow("deposits, zero included") << 0 << edit([](XViewConfigData& d) {
        d.anyAmount = false;
        d.anyDeposit = true;
    }) << labels("pay zero import");
    QTest::newRow("payments, zero included") << 0 << edit([](XViewConfigData& d) {
        d.anyAmount = false;
        d.anyPayment = true;
    }) << labels("shop mall atm zero xfer split");
    QTest::newRow("specific amount either sign") << 0 << edit([](XViewConfigData& d) {
        d.anyAmount = false;
        d.specificAmount = true;
        d.amount = KvDecimal::fromCount(2500);
    }) << labels("shop");
    // Signs count here, unlike for a specific amount. The split at -5000 and mall at -1250 sit on
    // the two ends and are kept; the import at +1250 and the transfer at -20000 fall outside.
    QTest::newRow("amount range, signed, both ends") << 0 << edit([](XViewConfigData& d) {
        d.anyAmount = false;
        d.amountRange = true;
        d.amountFrom = KvDecimal::fromCount(-5000);
        d.amountTo = KvDecimal::fromCount(-1250);
    }) << labels("shop mall atm split");
    QTest::newRow("cleared or pending") << 0 << edit([](XViewConfigData& d) {
        d.anyCleared = false;
        d.clearedOnly = true;
    }) << labels("shop mall import");
    QTest::newRow("not cleared") << 0 << edit([](XViewConfigData& d) {
        d.anyCleared = false;
        d.notCleared = true;
    }) << labels("pay atm zero xfer split");
    QTest::newRow("not freshly imported") << 0 << edit([](XViewConfigData& d) {
        d.anyImport = false;
        d.importsNone = true;
    }) << labels("shop pay mall atm zero xfer split");
}

void TestXViewConfig::accountRegister()
{
    QFETCH(int, mode);
    QFETCH(ConfigChange, change);
    QFETCH(QStringList, expected);

    FilterFixture f;
    // Guards the fixed id in the rows: if the fixture numbered its envelopes differently, this
    // would fail clearly instead of the filter rows failing oddly.
    QCOMPARE(f.food, 1); // the rows name Food by its id
    XViewConfig config(XViewMode::Account, f.checking, mode);
    // The change comes after the constructor has applied the mode, so it works on top of the
    // preset.
    change(config);
    QCOMPARE(f.listed(config), expected);
}

void TestXViewConfig::envelopeRegister_data()
{
    QTest::addColumn<QString>("envelope");
    QTest::addColumn<ConfigChange>("change");
    QTest::addColumn<QStringList>("expected");

    const ConfigChange none = [](XViewConfig&) {
    };
    // Groceries lies below Food, so its records are included. The split appears through its
    // Groceries line, not its parent, and the envelope transfer through its Food side only.
    QTest::newRow("a parent lists its children's records")
        << u"Food"_s << none << labels("shop mall atm other import line-g envx");
    QTest::newRow("without descendants only its own")
        << u"Food"_s << ConfigChange([](XViewConfig& c) { c.data.includeDescendants = false; })
        << labels("mall atm other envx");
    QTest::newRow("a leaf") << u"Rent"_s << none << labels("pay zero line-r envx2");
    // In an envelope register envActId names an account, while in an account register it names an
    // envelope. The value 1 is thus Checking here and Food in the other table.
    QTest::newRow("on an account: split lines by their split's account")
        << u"Food"_s << ConfigChange([](XViewConfig& c) {
               c.data.anyType = false;
               c.data.byEnvAct = true;
               c.data.envActId = 1; // Checking
           })
        << labels("shop mall atm import line-g");
    QTest::newRow("on another account") << u"Food"_s << ConfigChange([](XViewConfig& c) {
        c.data.anyType = false;
        c.data.byEnvAct = true;
        c.data.envActId = 2; // Savings
    }) << labels("other");
    // The pay record is cleared for its envelope but not for its account, so finding it shows that
    // the envelope status is the one read.
    QTest::newRow("envelope side's status") << u"Rent"_s << ConfigChange([](XViewConfig& c) {
        c.data.anyCleared = false;
        c.data.clearedOnly = true;
    }) << labels("pay");
}

void TestXViewConfig::envelopeRegister()
{
    QFETCH(QString, envelope);
    QFETCH(ConfigChange, change);
    QFETCH(QStringList, expected);

    FilterFixture f;
    QCOMPARE(f.checking, 1);
    QCOMPARE(f.savings, 2);
    // The row gives a name because the id is not known until the fixture exists. The result is
    // dereferenced at once, so a row must name an envelope that the fixture creates.
    const int id = f.data().envelopeList.getEnvelopeByName(envelope)->getId();
    XViewConfig config(XViewMode::Envelope, id, 0);
    change(config);
    QCOMPARE(f.listed(config), expected);
}

void TestXViewConfig::quickFilterParsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QDate>("after");
    QTest::addColumn<QDate>("before");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<bool>("isAmount");
    // The rows write qint64(0) because a plain 0 is an int and would not match this column's type.
    QTest::addColumn<qint64>("cents");

    // A null date stands for a field the parser must leave unset.
    const QDate none;
    const QDate d5(2024, 3, 5);
    const QDate d9(2024, 3, 9);
    QTest::newRow("one date") << u"3/5/2024"_s << d5 << none << none << none << none << false
                              << qint64(0);
    QTest::newRow("since") << u"since 3/5/2024"_s << none << d5 << none << none << none << false
                           << qint64(0);
    // The keyword decides the outcome: "12" alone would be an amount, but after "since" it is
    // neither a date nor an amount.
    QTest::newRow("since without a date ends there")
        << u"since 12"_s << none << none << none << none << none << false << qint64(0);
    QTest::newRow("before") << u"Before 3/5/2024"_s << none << none << d5 << none << none << false
                            << qint64(0);
    QTest::newRow("range") << u"3/5/2024 to 3/9/2024"_s << none << none << none << d5 << d9 << false
                           << qint64(0);
    // One unreadable end discards the good one too, so no half-open range is left.
    QTest::newRow("range with one bad end")
        << u"3/5/2024 to soon"_s << none << none << none << none << none << false << qint64(0);
    QTest::newRow("amount with money signs")
        << u"$1,250.5"_s << none << none << none << none << none << true << qint64(125050);
    // The sum is worked out before conversion: 10 + 2.5 is 12.50, a count of 1250.
    QTest::newRow("arithmetic") << u"10+2.5"_s << none << none << none << none << none << true
                                << qint64(1250);
    QTest::newRow("two words are text")
        << u"corner shop"_s << none << none << none << none << none << false << qint64(0);
    QTest::newRow("empty") << u"   "_s << none << none << none << none << none << false
                           << qint64(0);
}

void TestXViewConfig::quickFilterParsing()
{
    QFETCH(QString, text);
    QFETCH(QDate, day);
    QFETCH(QDate, after);
    QFETCH(QDate, before);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(bool, isAmount);
    QFETCH(qint64, cents);

    RegisterFixture f;
    XViewConfig config(XViewMode::Account, f.checking, 0);
    // This first call sets the amount flag and 1200 cents, so a parse that forgot to reset them
    // would fail in the rows that expect no amount.
    config.setQuickFilter(u"12"_s); // what the last parse left must not stay
    config.setQuickFilter(text);
    const XViewConfigData& d = config.data;
    QCOMPARE(d.quickText, text.trimmed());
    QCOMPARE(d.quickDay, day);
    QCOMPARE(d.quickAfter, after);
    QCOMPARE(d.quickBefore, before);
    QCOMPARE(d.quickFrom, from);
    QCOMPARE(d.quickTo, to);
    QCOMPARE(d.quickIsAmount, isAmount);
    QCOMPARE(d.quickAmount.count(), cents);
}

void TestXViewConfig::compareText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("regex");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<bool>("result");

    QTest::newRow("empty pattern occurs")
        << u"abc"_s << QString() << false << false << false << true;
    QTest::newRow("contains, any case")
        << u"Corner Shop"_s << u"SHOP"_s << false << false << false << true;
    QTest::newRow("contains, case-sensitive")
        << u"Corner Shop"_s << u"SHOP"_s << true << false << false << false;
    QTest::newRow("exact needs the whole text")
        << u"Corner Shop"_s << u"shop"_s << false << false << true << false;
    QTest::newRow("exact any case") << u"Shop"_s << u"SHOP"_s << false << false << true << true;
    // "op+" finds "opp" in the middle of the word; without the exact flag a partial match is
    // enough.
    QTest::newRow("expression anywhere")
        << u"Shopping"_s << u"op+"_s << false << true << false << true;
    // The match covers four of the eight characters, so it is refused. In the next row "sho.*"
    // reaches the end and passes, case being ignored.
    QTest::newRow("expression exact: first match too short")
        << u"Shopping"_s << u"Shop"_s << false << true << true << false;
    QTest::newRow("expression exact covering the text")
        << u"Shopping"_s << u"sho.*"_s << false << true << true << true;
    QTest::newRow("expression case-sensitive")
        << u"Shop"_s << u"shop"_s << true << true << false << false;
    // Text and pattern are the same string, so a fallback to literal comparison would give true.
    // The expected false rules that out.
    QTest::newRow("expression that does not compile")
        << u"a(b"_s << u"a(b"_s << false << true << false << false;
}

void TestXViewConfig::compareText()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, regex);
    QFETCH(bool, exact);
    QFETCH(bool, result);
    QCOMPARE(XViewConfig::compare(text, pattern, caseSensitive, regex, exact), result);
}

void TestXViewConfig::presetsKeepSearchValues()
{
    RegisterFixture f;
    XViewConfig config(XViewMode::Account, f.checking, 0);
    // A reference, so the checks below see what setFilterMode does to the config's own data.
    XViewConfigData& d = config.data;
    d.anyPayee = false;
    d.payeeText = true;
    d.payeeSearch = u"Shop"_s;
    d.payeeRegex = true;
    d.anyAmount = false;
    d.amountRange = true;
    d.amountTo = KvDecimal::fromCount(500);
    // The id needs no matching envelope, because this test lists no records; it only has to
    // survive the preset.
    d.envActId = 7;
    d.includeDescendants = false;
    config.setQuickFilter(u"since 3/5/2024"_s);

    // A preset resets the switches that choose a filter in each group, then sets its own, here
    // check numbers and not cleared. The search values and their options stay, so they are still
    // there when the user turns a group back on. The quick filter is the exception: its text and
    // parsed date are both emptied.
    config.setFilterMode(4);
    QVERIFY(d.anyPayee && !d.payeeText);
    QVERIFY(d.anyAmount && !d.amountRange);
    QVERIFY(!d.anyCode && d.codeNumbers);
    QVERIFY(!d.anyCleared && d.notClearedOrPending);
    QCOMPARE(d.payeeSearch, u"Shop"_s);
    QVERIFY(d.payeeRegex);
    QCOMPARE(d.amountTo.count(), 500);
    QCOMPARE(d.envActId, 7);
    QVERIFY(!d.includeDescendants);
    QVERIFY(d.quickText.isEmpty());
    QVERIFY(!d.quickAfter.isValid());
}

// A preset that filters on clearing moves the sum to the cleared mode of the register's own side,
// account or envelope. The import preset leaves clearing alone, so the sum stays on all amounts.
void TestXViewConfig::sumModeFollowsClearingGroup_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("sumMode");
    QTest::newRow("account, all") << 0 << 0 << int(XSumMode::All);
    QTest::newRow("account, pending") << 0 << 2 << int(XSumMode::AccountCleared);
    QTest::newRow("envelope, checks") << 1 << 4 << int(XSumMode::EnvelopeCleared);
    QTest::newRow("imports keep every amount") << 1 << 6 << int(XSumMode::All);
}

void TestXViewConfig::sumModeFollowsClearingGroup()
{
    QFETCH(int, kind);
    QFETCH(int, mode);
    QFETCH(int, sumMode);
    RegisterFixture f;
    // The kind is cast straight to XViewMode, and the id must fit it: an account for 0, an
    // envelope for 1.
    XViewConfig config(XViewMode(kind), kind == 0 ? f.checking : f.food, mode);
    QCOMPARE(int(config.getSumMode()), sumMode);
}

void TestXViewConfig::sortOrderFromSetting()
{
    RegisterFixture f;
    {
        XViewConfig config(XViewMode::Account, f.checking, 0);
        QCOMPARE(config.getSortInfo().field, XDataField::Date);
        QCOMPARE(config.getSortInfo().order, Qt::DescendingOrder);
    }
    // The setting is written before the second config is constructed. The test does not show
    // whether a config that already exists would follow the change.
    f.setApp(u"XModel.sortXTableAsc"_s, true);
    XViewConfig config(XViewMode::Account, f.checking, 0);
    QCOMPARE(config.getSortInfo().order, Qt::AscendingOrder);
}

void TestXViewConfig::byEnvelopeOnDeletedEnvelopeNeverThrows()
{
    FilterFixture f;
    XViewConfig config(XViewMode::Account, f.checking, 0);
    config.data.anyType = false;
    config.data.byEnvAct = true;
    config.data.envActId = f.groceries;
    // Shows that the filter does find records first, so the empty lists below come from the
    // deletion.
    QCOMPARE(f.listed(config), labels("shop import split"));

    // The config keeps the id of the deleted envelope. Listing must then give nothing rather than
    // throw, both when descendants are looked up and when only the id itself is compared.
    f.data().envelopeList.deleteEnvelope(f.groceries, f.rent);
    QCOMPARE(f.listed(config), QStringList());
    config.data.includeDescendants = false;
    QCOMPARE(f.listed(config), QStringList());
}

// Supplies main(). The moc output is included after it because the Q_OBJECT class is defined in
// this source file and not in a header.
QTEST_MAIN(TestXViewConfig)
#include "tst_xviewconfig.moc"
