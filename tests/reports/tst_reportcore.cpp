/*
 * Checks the figures and text that the three reports compute from a budget document, with no
 * window shown. The fixed cases build a SmallBudget, whose nine records sit around the edges of
 * April 2025, call refresh on a report with node ids and dates, and compare its rows, titles and
 * cells with literals. A second group fills documents from fixed random seeds and compares the
 * roll-up with literalBalances and literalActivity, which sum record by record. Presets, scaling
 * and text escaping are static functions and are called without a document. The default locale is
 * shared by the whole run, so a test that changes it has to put it back.
 */
#include "../model/documentfixture.h"
#include "accountbalancereport.h"
#include "envelopeactivityreport.h"
#include "envelopesummaryreport.h"
#include "reportdates.h"

#include <QtTest>

#include <set>

using namespace Qt::StringLiterals;

using DatePair = std::pair<QDate, QDate>;
// Test columns of this type travel through Qt's meta-type system. The alias is also needed for the
// macro itself: the comma in std::pair<QDate, QDate> would split it into two macro arguments.
Q_DECLARE_METATYPE(DatePair)

namespace {

// Envelopes: P [A, B], C. Accounts: G [X, Y], Z. Record by record, over April 2025:
//  r1 X/A +100.00 on 31 Mar (the day before the range), r2 X/A +50.00 on 1 Apr (its first
//  day), r3 Y/B -20.00 on 30 Apr (its last day, uncleared), r4 X/B -7.00 on 1 May (after it),
//  r5 A -> B 10.00 on 15 Apr, r6 Z/C 0.00 on 10 Apr, r7 X -> Z 30.00 on 12 Apr (accounts only,
//  uncleared), r8 a split of X on 20 Apr (uncleared): C +5.00 and 3.00 taken from Y, r9 a split
//  of C to A 2.00 and B 1.00 on 25 Apr.
struct SmallBudget
{
    // Each test that needs a SmallBudget makes its own, so renaming a node or adding an id in one
    // test does not reach another.
    BrelvoData doc{BrelvoSettings::memoryOnly()};
    // Accounts and envelopes share this one map, so a name may be used only once across both
    // trees; a second insert would replace the first id. A name that is not in the map reads as 0,
    // which is the id of the root.
    QHash<QString, int> id;

    // Nodes come first because the records look their ids up by name, and a group comes before its
    // children because they need its id as parent. With no date limit the accounts end at X 121.00
    // (100 + 50 - 7 - 30 + 8), Y -23.00 and Z 30.00, and the envelopes at A 142.00, B -16.00 and C
    // 2.00. A record added here changes the literals in many tests below.
    SmallBudget()
    {
        doc.clear();
        const int g = addAccount(u"G"_s, AccountType::Group, 0);
        addAccount(u"X"_s, AccountType::Checking, g);
        addAccount(u"Y"_s, AccountType::Savings, g);
        addAccount(u"Z"_s, AccountType::Cash, 0);
        const int p = addEnvelope(u"P"_s, 0);
        addEnvelope(u"A"_s, p);
        addEnvelope(u"B"_s, p);
        addEnvelope(u"C"_s, 0);
        simple(u"X"_s, u"A"_s, 10000, QDate(2025, 3, 31), 3);
        simple(u"X"_s, u"A"_s, 5000, QDate(2025, 4, 1), 3);
        simple(u"Y"_s, u"B"_s, -2000, QDate(2025, 4, 30), 1);
        simple(u"X"_s, u"B"_s, -700, QDate(2025, 5, 1), 3);
        XTemplate t;
        t.type = XTemplateType::Transfer;
        t.envelope = id[u"A"_s];
        t.envelope2 = id[u"B"_s];
        t.date = t.date2 = QDate(2025, 4, 15);
        // The sign is seen from the first side: -10.00 leaves A and B receives +10.00. The account
        // transfer further down follows the same rule for X and Z.
        t.amount = KvDecimal::fromCount(-1000);
        doc.xManager.createXItem(t);
        simple(u"Z"_s, u"C"_s, 0, QDate(2025, 4, 10), 3);
        XTemplate a;
        a.type = XTemplateType::Transfer;
        a.account = id[u"X"_s];
        a.account2 = id[u"Z"_s];
        a.date = a.date2 = QDate(2025, 4, 12);
        a.amount = KvDecimal::fromCount(-3000);
        doc.xManager.createXItem(a);
        XTemplate split;
        // This transfer sets no status, and neither do the split and the other templates built by
        // hand here. That is why X's 30.00 and 8.00 are missing from the reconciled figures.
        split.type = XTemplateType::ActMult;
        split.account = id[u"X"_s];
        split.date = QDate(2025, 4, 20);
        // Line amounts carry the sign of the account being split, and their sum has to equal the
        // total: 500 + 300 = 800. X therefore gains 8.00, C gains 5.00, and Y, being the other
        // side of a transfer line, loses 3.00.
        split.actLines = {fixture::line(XTemplateType::ActMultKid, -1, id[u"C"_s], 500),
                          fixture::line(XTemplateType::ActMultKidXfer, id[u"Y"_s], -1, 300)};
        split.amount = KvDecimal::fromCount(800);
        doc.xManager.createXItem(split);
        XTemplate share;
        share.type = XTemplateType::EnvMult;
        share.envelope = id[u"C"_s];
        share.date = QDate(2025, 4, 25);
        // Here the lines are negative like their total, -200 - 100 = -300: C loses 3.00, while A
        // gains 2.00 and B gains 1.00.
        share.envLines = {fixture::line(XTemplateType::EnvMultKidXfer, -1, id[u"A"_s], -200),
                          fixture::line(XTemplateType::EnvMultKidXfer, -1, id[u"B"_s], -100)};
        share.amount = KvDecimal::fromCount(-300);
        doc.xManager.createXItem(share);
    }

    // Parent 0 is the root. The id has to be stored here because the tests name their nodes and
    // never see the ids otherwise.
    int addAccount(const QString& name, AccountType type, int parent)
    {
        // The current child count as row appends the node after its siblings, so tree order equals
        // the order of the calls. The balance rows rely on it: G, X, Y, Z.
        const int row = doc.accountList.getAccountById(parent)->getChildCount();
        const int node = doc.accountList.insertAccount(parent, type, row);
        doc.accountList.getAccountById(node)->setName(name);
        id.insert(name, node);
        return node;
    }

    int addEnvelope(const QString& name, int parent)
    {
        const int row = doc.envelopeList.getEnvelopeById(parent)->getChildCount();
        const int node = doc.envelopeList.insertEnvelope(parent, row);
        doc.envelopeList.getEnvelopeById(node)->setName(name);
        id.insert(name, node);
        return node;
    }

    // One amount goes to an account and an envelope alike, positive meaning money in. It is given
    // in whole cents, so no rounding can enter the fixture.
    void simple(const QString& account, const QString& envelope, qint64 cents, const QDate& date,
                int status)
    {
        XTemplate t;
        t.type = XTemplateType::Simple;
        t.account = id[account];
        t.envelope = id[envelope];
        t.date = date;
        // Both sides get the same status. Status 1 keeps the amount out of the reconciled balance,
        // while the 3 used by the other records lets it in.
        t.accountStatus = t.envelopeStatus = status;
        t.amount = KvDecimal::fromCount(cents);
        doc.xManager.createXItem(t);
    }

    // Keeps the order of the names, which lets a test hand over a selection that is not in tree
    // order. An unknown name gives 0 and would select the root instead of failing.
    QList<int> ids(const QStringList& names) const
    {
        QList<int> result;
        for (const QString& name : names)
            result.append(id.value(name));
        return result;
    }
};

// The report lines the plain way: every record tested against every line, its subtree walked.
QList<std::pair<KvDecimal, KvDecimal>> literalBalances(const BrelvoData& doc,
                                                       const std::vector<AccountBalanceItem>& lines,
                                                       const QDate& asOf)
{
    // One pair per report line at the same index: first the balance, then the reconciled part,
    // both starting at zero. Only the id and the descendant set of a line are read, not the sums
    // it holds.
    QList<std::pair<KvDecimal, KvDecimal>> sums(qsizetype(lines.size()));
    for (int xid = 0; xid < doc.xManager.getCount(); ++xid) {
        const XData& r = doc.xManager.getXData(xid);
        // Deleted and free records keep their slot in the list and must be passed over. Account -1
        // marks a record without an account, such as a transfer between envelopes.
        if (r.deleting || r.kind == XDataType::Free || r.account == -1)
            continue;
        // The validity check matters: an invalid QDate sorts before every valid one, so without it
        // a report with no date would drop all records instead of counting them all. The as-of day
        // itself still counts.
        if (asOf.isValid() && QDate(r.date) > asOf)
            continue;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // No break after a match, since a record on X belongs to the lines of X, of G and of
            // the root when all three are selected.
            if (r.account == lines[i].id || lines[i].descendantIds.count(r.account)) {
                sums[qsizetype(i)].first += r.amount;
                if (r.accountStatus != 1)
                    sums[qsizetype(i)].second += r.amount;
            }
        }
    }
    return sums;
}

// Recomputes the activity report one record at a time. A record before the range goes to the start
// balance, one after it is dropped, and one inside it lands in exactly one of four sums, chosen by
// its kind and sign. The sums out are kept as positive figures.
QList<EnvActItem> literalActivity(const BrelvoData& doc, const QList<int>& ids, const QDate& from,
                                  const QDate& to)
{
    QList<EnvActItem> lines;
    for (const int id : ids) {
        EnvActItem line;
        line.id = id;
        lines.append(line);
    }
    for (int xid = 0; xid < doc.xManager.getCount(); ++xid) {
        const XData& r = doc.xManager.getXData(xid);
        if (r.deleting || r.kind == XDataType::Free || r.envelope == -1)
            continue;
        for (EnvActItem& line : lines) {
            // This relies on isDescendant being true for the envelope itself too; otherwise a leaf
            // such as A would have no activity of its own.
            if (!doc.envelopeList.getEnvelopeById(line.id)->isDescendant(r.envelope))
                continue;
            const QDate date = r.date;
            // An empty From needs no special case: no valid date is earlier than an invalid one,
            // so nothing reaches the start balance.
            if (date < from) {
                line.start += r.amount;
                continue;
            }
            // With an empty To every valid date is later, so no activity is counted. This differs
            // from the balance report, where an empty date means no limit.
            if (date > to)
                continue;
            // The mother of an envelope split counts as a transfer, so C's -3.00 is a transfer out
            // and not an expense. Lines of an account split are not in this list: C's +5.00 is an
            // allocation.
            const bool transfer = r.kind == XDataType::Xfer || r.kind == XDataType::EnvMultMom ||
                                  r.kind == XDataType::EnvMultKidXfer;
            if (transfer) {
                if (r.amount.count() > 0)
                    line.xfersIn += r.amount;
                else
                    line.xfersOut -= r.amount;
            } else if (r.amount.count() > 0) {
                line.allocs += r.amount;
            } else {
                // Zero takes this branch and adds nothing. Subtracting turns -20.00 into an
                // expense of 20.00.
                line.expenses -= r.amount;
            }
        }
    }
    return lines;
}

// Column codes in report order: 2 Alloc, 3 Expense, 4 X-In, 5 X-Out, 6 All-In, 7 All-Out, 8 Start,
// 9 End. With all of them shown, the cell index is the code minus one because the name is column
// 0.
const QList<int> AllColumns{2, 3, 4, 5, 6, 7, 8, 9};

} // namespace

// What the reports compute, without widgets: date presets, scaling, the lines of the account
// balance and envelope activity reports, and the sizes of the envelope summary.
class TestReportCore : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase once before the first test, and cleanup after each test function
    // and each of its data rows.
    void initTestCase();
    void cleanup();

    // Qt Test pairs slots by name: it calls the one ending in _data first and then runs its
    // partner once per row. Renaming only one of the two breaks the pair.
    void asOfPresets_data();
    void asOfPresets();
    void rangePresets_data();
    void rangePresets();
    void scaled_data();
    void scaled();
    void activityLines_data();
    void activityLines();
    void activityScalesOnlyTheRangeColumns();
    void activityTitle_data();
    void activityTitle();
    void balanceLines_data();
    void balanceLines();
    void balanceTitleAndColumns();
    void rollUpEqualsLiteralFilters_data();
    void rollUpEqualsLiteralFilters();
    void summarySizes_data();
    void summarySizes();
    void textCannotRunAsFormula_data();
    void textCannotRunAsFormula();
    void onlyTextColumnsAreMadeInert();
};

void TestReportCore::initTestCase()
{
    // Titles show dates in the short form of the default locale, so the literals such as 4/30/25
    // would fail on a machine set to another locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestReportCore::cleanup()
{
    // Hands ReportDates a null date after each row, also after a failed one, so a day set by one
    // test is not left in place for the next.
    ReportDates::setToday({});
}

// The entry is the position in the list of as-of choices. The first and the last of them, 0 and
// 11, have no preset and must give an invalid date.
void TestReportCore::asOfPresets_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QDate>("asOf");

    const QDate may15(2025, 5, 15);
    QTest::newRow("everything has no date") << may15 << 0 << QDate();
    QTest::newRow("end of this month") << may15 << 1 << QDate(2025, 5, 31);
    QTest::newRow("end of this quarter") << may15 << 2 << QDate(2025, 6, 30);
    QTest::newRow("end of this year") << may15 << 3 << QDate(2025, 12, 31);
    QTest::newRow("end of last month") << may15 << 4 << QDate(2025, 4, 30);
    QTest::newRow("end of last quarter") << may15 << 5 << QDate(2025, 3, 31);
    QTest::newRow("end of last year") << may15 << 6 << QDate(2024, 12, 31);
    // From 15 May the last quarter ended on 31 March, and each further entry steps back one more
    // quarter: 7 gives 31 December 2024, 8 gives 30 September, and so on to 31 March 2024 for 10.
    // Entry 7 meets entry 6 here only because of the day chosen.
    QTest::newRow("end of 2 quarters ago") << may15 << 7 << QDate(2024, 12, 31);
    QTest::newRow("end of 3 quarters ago") << may15 << 8 << QDate(2024, 9, 30);
    QTest::newRow("end of 4 quarters ago") << may15 << 9 << QDate(2024, 6, 30);
    QTest::newRow("end of 5 quarters ago") << may15 << 10 << QDate(2024, 3, 31);
    QTest::newRow("custom date has no preset") << may15 << 11 << QDate();
    QTest::newRow("31 January, end of this month") << QDate(2025, 1, 31) << 1 << QDate(2025, 1, 31);
    QTest::newRow("February of a leap year") << QDate(2024, 2, 10) << 1 << QDate(2024, 2, 29);
    QTest::newRow("1 January, end of last month") << QDate(2025, 1, 1) << 4 << QDate(2024, 12, 31);
    QTest::newRow("1 January, end of last quarter")
        << QDate(2025, 1, 1) << 5 << QDate(2024, 12, 31);
    QTest::newRow("31 December, end of this quarter")
        << QDate(2024, 12, 31) << 2 << QDate(2024, 12, 31);
    // The last quarter ended on 30 September; three more steps pass 30 June and 31 March and cross
    // the year to 31 December 2023.
    QTest::newRow("30 November, end of 4 quarters ago")
        << QDate(2024, 11, 30) << 9 << QDate(2023, 12, 31);
}

void TestReportCore::asOfPresets()
{
    QFETCH(QDate, today);
    QFETCH(int, entry);
    QFETCH(QDate, asOf);
    QCOMPARE(AccountBalanceReport::presetDate(entry, today), asOf);
}

// After 0 for custom, the indexes come in threes for week, month, quarter and year: the whole
// period, the period up to today, and the one before it. Both ends of a range are inclusive.
void TestReportCore::rangePresets_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("index");
    QTest::addColumn<DatePair>("range");

    const QDate wednesday(2025, 5, 14);
    QTest::newRow("custom has no range") << wednesday << 0 << DatePair();
    QTest::newRow("this week") << wednesday << 1 << DatePair{{2025, 5, 11}, {2025, 5, 17}};
    QTest::newRow("this week to date") << wednesday << 2 << DatePair{{2025, 5, 11}, wednesday};
    QTest::newRow("last week") << wednesday << 3 << DatePair{{2025, 5, 4}, {2025, 5, 10}};
    QTest::newRow("this month") << wednesday << 4 << DatePair{{2025, 5, 1}, {2025, 5, 31}};
    QTest::newRow("this month to date") << wednesday << 5 << DatePair{{2025, 5, 1}, wednesday};
    QTest::newRow("last month") << wednesday << 6 << DatePair{{2025, 4, 1}, {2025, 4, 30}};
    QTest::newRow("this quarter") << wednesday << 7 << DatePair{{2025, 4, 1}, {2025, 6, 30}};
    QTest::newRow("this quarter to date") << wednesday << 8 << DatePair{{2025, 4, 1}, wednesday};
    QTest::newRow("last quarter") << wednesday << 9 << DatePair{{2025, 1, 1}, {2025, 3, 31}};
    QTest::newRow("this year") << wednesday << 10 << DatePair{{2025, 1, 1}, {2025, 12, 31}};
    QTest::newRow("this year to date") << wednesday << 11 << DatePair{{2025, 1, 1}, wednesday};
    QTest::newRow("last year") << wednesday << 12 << DatePair{{2024, 1, 1}, {2024, 12, 31}};
    // Weeks run Sunday to Saturday.
    QTest::newRow("a Sunday begins its week")
        << QDate(2025, 5, 11) << 1 << DatePair{{2025, 5, 11}, {2025, 5, 17}};
    QTest::newRow("a Saturday ends its week")
        << QDate(2025, 5, 17) << 3 << DatePair{{2025, 5, 4}, {2025, 5, 10}};
    // 2 January 2025 is a Thursday in the week that began on 29 December, so the week before it
    // lies wholly in the old year.
    QTest::newRow("last week across the new year")
        << QDate(2025, 1, 2) << 3 << DatePair{{2024, 12, 22}, {2024, 12, 28}};
    // February has no day 31, so the month before must be found as a whole month, not by moving
    // the day back.
    QTest::newRow("last month from 31 March")
        << QDate(2025, 3, 31) << 6 << DatePair{{2025, 2, 1}, {2025, 2, 28}};
    QTest::newRow("last quarter from January")
        << QDate(2025, 1, 15) << 9 << DatePair{{2024, 10, 1}, {2024, 12, 31}};
    QTest::newRow("last year from 29 February")
        << QDate(2024, 2, 29) << 12 << DatePair{{2023, 1, 1}, {2023, 12, 31}};
}

void TestReportCore::rangePresets()
{
    QFETCH(QDate, today);
    QFETCH(int, index);
    QFETCH(DatePair, range);
    QCOMPARE(EnvelopeActivityReport::presetRange(index, today), range);
}

// The average code picks the period: 0 gross, 1 day, 2 week, 3 month, 4 quarter, 5 year. The rows
// fix the lengths at 7, 30, 91 and 365 days, and the range counts both its ends, so 1 to 30 April
// is 30 days.
void TestReportCore::scaled_data()
{
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<int>("average");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<qint64>("result");

    const QDate from(2025, 4, 1);
    const QDate day30(2025, 4, 30);
    QTest::newRow("gross") << qint64(123456) << 0 << from << day30 << qint64(123456);
    // 100 / 30 = 3.33, which gives 3 cents.
    QTest::newRow("per day of 30, rounded up") << qint64(100) << 1 << from << day30 << qint64(3);
    QTest::newRow("per day of 30, negative") << qint64(-100) << 1 << from << day30 << qint64(-3);
    // Adding 99 days makes a range of 100 days, so 50 cents come to exactly 0.5 a day, and the tie
    // goes to 1.
    QTest::newRow("half a cent away from zero")
        << qint64(50) << 1 << from << from.addDays(99) << qint64(1);
    QTest::newRow("per month of 30 days is gross")
        << qint64(98765) << 3 << from << day30 << qint64(98765);
    // 45 days hold one and a half months of 30 days: 9000 * 30 / 45 = 6000.
    QTest::newRow("per month of 45 days")
        << qint64(9000) << 3 << from << from.addDays(44) << qint64(6000);
    QTest::newRow("one day, per day is gross") << qint64(777) << 1 << from << from << qint64(777);
    QTest::newRow("one day, per week") << qint64(777) << 2 << from << from << qint64(5439);
    // 3000 * 91 / 30 = 9100. The next row does the same with 365 days and gives 36500.
    QTest::newRow("per quarter") << qint64(3000) << 4 << from << day30 << qint64(9100);
    QTest::newRow("per year") << qint64(3000) << 5 << from << day30 << qint64(36500);
    QTest::newRow("zero") << qint64(0) << 1 << from << day30 << qint64(0);
    // The inclusive day count is 0 here, so the factor has a zero divisor. In floating point, zero
    // times infinity is not a number, yet the expected result is plain 0 cents.
    QTest::newRow("To the day before From divides by zero")
        << qint64(0) << 1 << from << from.addDays(-1) << qint64(0);
    // 700 * 7 / 1 = 4900: a missing From makes the range one day long and not an immense span.
    QTest::newRow("an empty From counts one day")
        << qint64(700) << 2 << QDate() << day30 << qint64(4900);
    // A double holds whole numbers exactly only up to 2 to the power 53, so a pass through
    // floating point would lose the last cent of this sum. A gross amount has to come back
    // unchanged.
    QTest::newRow("a gross sum beyond a double's exact range")
        << (qint64(1) << 60) + 1 << 0 << from << day30 << (qint64(1) << 60) + 1;
}

void TestReportCore::scaled()
{
    QFETCH(qint64, cents);
    QFETCH(int, average);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(qint64, result);
    const double factor = EnvelopeActivityReport::scaleFactor(average, from, to);
    QCOMPARE(EnvelopeActivityReport::scaled(KvDecimal::fromCount(cents), factor).count(), result);
}

// Three columns follow from the others, which helps when a row is added: All-In is Alloc plus
// X-In, All-Out is Expense plus X-Out, and End is Start plus All-In minus All-Out. For P that is
// 50 + 13 = 63, 20 + 10 = 30 and 100 + 63 - 30 = 133.
void TestReportCore::activityLines_data()
{
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    // Per line: name, Alloc, Expense, X-In, X-Out, All-In, All-Out, Start, End.
    QTest::addColumn<QList<QStringList>>("lines");

    const QDate from(2025, 4, 1);
    const QDate to(2025, 4, 30);
    // The 10.00 moved from A to B stays inside P and still counts both in and out. X-In adds the
    // 2.00 and 1.00 that came from C, which makes 13.00. The record of 1 May is missing from every
    // column.
    QTest::newRow("a parent sums its subtree")
        << QStringList{u"P"_s} << from << to
        << QList<QStringList>{{u"P"_s, u"50.00"_s, u"20.00"_s, u"13.00"_s, u"10.00"_s, u"63.00"_s,
                               u"30.00"_s, u"100.00"_s, u"133.00"_s}};
    QTest::newRow("a parent and its child both count the child's records")
        << QStringList{u"P"_s, u"A"_s} << from << to
        << QList<QStringList>{{u"P"_s, u"50.00"_s, u"20.00"_s, u"13.00"_s, u"10.00"_s, u"63.00"_s,
                               u"30.00"_s, u"100.00"_s, u"133.00"_s},
                              {u"A"_s, u"50.00"_s, u"0.00"_s, u"2.00"_s, u"10.00"_s, u"52.00"_s,
                               u"10.00"_s, u"100.00"_s, u"142.00"_s}};
    QTest::newRow("a transfer between two envelopes is out of one and into the other")
        << QStringList{u"A"_s, u"B"_s} << from << to
        << QList<QStringList>{{u"A"_s, u"50.00"_s, u"0.00"_s, u"2.00"_s, u"10.00"_s, u"52.00"_s,
                               u"10.00"_s, u"100.00"_s, u"142.00"_s},
                              {u"B"_s, u"0.00"_s, u"20.00"_s, u"11.00"_s, u"0.00"_s, u"11.00"_s,
                               u"20.00"_s, u"0.00"_s, u"-9.00"_s}};
    QTest::newRow("split lines allocate, a split transfers out, zero is an expense")
        << QStringList{u"C"_s} << from << to
        << QList<QStringList>{{u"C"_s, u"5.00"_s, u"0.00"_s, u"0.00"_s, u"3.00"_s, u"5.00"_s,
                               u"3.00"_s, u"0.00"_s, u"2.00"_s}};
    // Start takes everything before 30 April: 100 + 50 - 10 + 10 + 2 + 1 = 153. The -20.00 of 30
    // April is not before From and yet is after To, so it appears nowhere.
    QTest::newRow("To before From: only Start, and End equals it")
        << QStringList{u"P"_s} << to << from
        << QList<QStringList>{{u"P"_s, u"0.00"_s, u"0.00"_s, u"0.00"_s, u"0.00"_s, u"0.00"_s,
                               u"0.00"_s, u"153.00"_s, u"153.00"_s}};
    // The 100.00 of 31 March moves from Start to Alloc, making it 150.00, while End stays at
    // 133.00.
    QTest::newRow("an empty From: no Start, everything up to To")
        << QStringList{u"P"_s} << QDate() << to
        << QList<QStringList>{{u"P"_s, u"150.00"_s, u"20.00"_s, u"13.00"_s, u"10.00"_s, u"163.00"_s,
                               u"30.00"_s, u"0.00"_s, u"133.00"_s}};
    QTest::newRow("an empty To: no activity, End equals Start")
        << QStringList{u"P"_s} << from << QDate()
        << QList<QStringList>{{u"P"_s, u"0.00"_s, u"0.00"_s, u"0.00"_s, u"0.00"_s, u"0.00"_s,
                               u"0.00"_s, u"100.00"_s, u"100.00"_s}};
    // At the root each transfer between envelopes appears once on both sides, so X-In and X-Out
    // agree at 13.00 (10 + 2 + 1).
    QTest::newRow("the root sums every envelope")
        << QStringList{u"Envelopes"_s} << from << to
        << QList<QStringList>{{u"Envelopes"_s, u"55.00"_s, u"20.00"_s, u"13.00"_s, u"13.00"_s,
                               u"68.00"_s, u"33.00"_s, u"100.00"_s, u"135.00"_s}};
}

void TestReportCore::activityLines()
{
    QFETCH(QStringList, selected);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QList<QStringList>, lines);

    SmallBudget budget;
    // The root is not made by SmallBudget, so its name is entered by hand for the row that selects
    // it.
    budget.id.insert(u"Envelopes"_s, 0);
    EnvelopeActivityReport report(budget.doc.envelopeList, budget.doc.xManager);
    report.refresh(budget.ids(selected), from, to, 0, AllColumns);
    QCOMPARE(report.titles(),
             (QStringList{u"Envelope"_s, u"Alloc"_s, u"Expense"_s, u"X-In"_s, u"X-Out"_s,
                          u"All-In"_s, u"All-Out"_s, u"Start"_s, u"End"_s}));
    // The row count is compared first, because lines.at(row) below would assert if the report had
    // more rows than expected.
    QCOMPARE(report.rowCount(), int(lines.size()));
    for (int row = 0; row < report.rowCount(); ++row)
        QCOMPARE(report.fields(row), lines.at(row));
}

void TestReportCore::activityScalesOnlyTheRangeColumns()
{
    SmallBudget budget;
    EnvelopeActivityReport report(budget.doc.envelopeList, budget.doc.xManager);
    // 30 days, per day: In and Out figures scaled once each (All-In is 63.00 / 30), Start and
    // End as they are, and on paper negative balances in parentheses.
    report.refresh(budget.ids({u"P"_s, u"B"_s}), QDate(2025, 4, 1), QDate(2025, 4, 30), 1,
                   AllColumns);
    QCOMPARE(report.fields(0), (QStringList{u"P"_s, u"1.67"_s, u"0.67"_s, u"0.43"_s, u"0.33"_s,
                                            u"2.10"_s, u"1.00"_s, u"100.00"_s, u"133.00"_s}));
    // B is row 1 and End is cell 8. The printed page shows -9.00 in parentheses, while fields
    // keeps the minus sign.
    QCOMPARE(report.pageCell(1, 8).text, u"(9.00)"_s);
    QCOMPARE(report.pageCell(1, 8).flags, 2);
    QCOMPARE(report.fields(1).at(8), u"-9.00"_s);
    // B's X-In per day: 11.00 / 30 = 0.366, shown as 0.37.
    QCOMPARE(report.pageCell(1, 3).text, u"0.37"_s);
    QCOMPARE(report.pageCell(0, 0).flags, 0x201);
    QCOMPARE(report.headerCell(0).flags, 0x44);

    // Only the checked columns, always in code order after the name.
    report.refresh(budget.ids({u"P"_s}), QDate(2025, 4, 1), QDate(2025, 4, 30), 0, {9, 2, 6});
    // The codes were passed as 9, 2, 6, but the columns come out as 2, 6, 9.
    QCOMPARE(report.titles(), (QStringList{u"Envelope"_s, u"Alloc"_s, u"All-In"_s, u"End"_s}));
    // The weights add up to 250. Each figure column takes 25 and the name gets what is left: 250 -
    // 3 * 25 = 175, or the full 250 when no column is checked.
    QCOMPARE(report.columnWeights(), (QList<int>{175, 25, 25, 25}));
    report.refresh(budget.ids({u"P"_s}), QDate(2025, 4, 1), QDate(2025, 4, 30), 0, {});
    QCOMPARE(report.columnWeights(), QList<int>{250});
}

void TestReportCore::activityTitle_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("title");
    QTest::newRow("en_US") << u"en_US"_s << QDate(2025, 4, 1) << QDate(2025, 4, 30)
                           << u"Envelope Activity - 4/1/25 to 4/30/25"_s;
    QTest::newRow("de_DE") << u"de_DE"_s << QDate(2025, 4, 1) << QDate(2025, 4, 30)
                           << u"Envelope Activity - 01.04.25 to 30.04.25"_s;
    // An empty date leaves empty text, which is why two blanks stand before the word "to".
    QTest::newRow("an empty From")
        << u"en_US"_s << QDate() << QDate(2025, 4, 30) << u"Envelope Activity -  to 4/30/25"_s;
}

void TestReportCore::activityTitle()
{
    QFETCH(QString, locale);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, title);
    QLocale::setDefault(QLocale(locale));
    SmallBudget budget;
    EnvelopeActivityReport report(budget.doc.envelopeList, budget.doc.xManager);
    report.refresh({}, from, to, 0, AllColumns);
    // The default goes back before the first QCOMPARE, since a failing comparison returns from the
    // function at once and would leave the locale changed for later tests. It also means the title
    // text must already be settled by refresh, as it is read only afterwards.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(report.title(), title);
    QCOMPARE(report.rowCount(), 0);
}

// Amounts are name, balance and reconciled balance. G holds no records itself, so its line is the
// sum of X and Y: 121 - 23 = 98.
void TestReportCore::balanceLines_data()
{
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QDate>("asOf");
    QTest::addColumn<QList<QStringList>>("lines"); // name, balance, reconciled

    QTest::newRow("everything, in tree order whatever the selection's order")
        << QStringList{u"Z"_s, u"Y"_s, u"G"_s, u"X"_s} << QDate()
        << QList<QStringList>{{u"G"_s, u"98.00"_s, u"143.00"_s},
                              {u"X"_s, u"121.00"_s, u"143.00"_s},
                              {u"Y"_s, u"-23.00"_s, u"0.00"_s},
                              {u"Z"_s, u"30.00"_s, u"0.00"_s}};
    // 98.00 for G and 30.00 for Z make 128.00. Transfers between accounts cancel out in the
    // balance.
    QTest::newRow("the root alone is the total")
        << QStringList{u"Accounts"_s} << QDate()
        << QList<QStringList>{{u"Accounts"_s, u"128.00"_s, u"143.00"_s}};
    QTest::newRow("a record on the as-of date counts")
        << QStringList{u"Y"_s} << QDate(2025, 4, 30)
        << QList<QStringList>{{u"Y"_s, u"-23.00"_s, u"0.00"_s}};
    // Only the 3.00 taken by the split of 20 April is left, since the -20.00 is dated 30 April.
    QTest::newRow("a record the day after does not")
        << QStringList{u"Y"_s} << QDate(2025, 4, 29)
        << QList<QStringList>{{u"Y"_s, u"-3.00"_s, u"0.00"_s}};
    QTest::newRow("before everything") << QStringList{u"G"_s} << QDate(2025, 3, 30)
                                       << QList<QStringList>{{u"G"_s, u"0.00"_s, u"0.00"_s}};
}

void TestReportCore::balanceLines()
{
    QFETCH(QStringList, selected);
    QFETCH(QDate, asOf);
    QFETCH(QList<QStringList>, lines);

    SmallBudget budget;
    budget.id.insert(u"Accounts"_s, 0);
    AccountBalanceReport report(budget.doc.accountList, budget.doc.xManager);
    // The two flags switch on the balance and the reconciled column, in that order.
    report.refresh(budget.ids(selected), asOf, true, true);
    QCOMPARE(report.rowCount(), int(lines.size()));
    for (int row = 0; row < report.rowCount(); ++row)
        QCOMPARE(report.fields(row), lines.at(row));
    // The root keeps totals of its own, read without a date, so this comparison fits the undated
    // row. A row that selects only the root with an as-of date would compare two different sums.
    if (selected == QStringList{u"Accounts"_s}) {
        const Account& root = budget.doc.accountList.getRoot();
        QCOMPARE(report.lines().front().balance, root.getBalance());
        QCOMPARE(report.lines().front().reconciled, root.getRecBalance());
    }
}

void TestReportCore::balanceTitleAndColumns()
{
    SmallBudget budget;
    AccountBalanceReport report(budget.doc.accountList, budget.doc.xManager);
    // An invalid date drops the date part from the title, and with both flags off the name column
    // takes the full weight.
    report.refresh(budget.ids({u"X"_s}), QDate(), false, false);
    QCOMPARE(report.title(), u"Account Balance"_s);
    QCOMPARE(report.titles(), QStringList{u"Account"_s});
    QCOMPARE(report.columnWeights(), QList<int>{250});
    QCOMPARE(report.fields(0), QStringList{u"X"_s});

    report.refresh(budget.ids({u"X"_s}), QDate(2025, 4, 30), false, true);
    QCOMPARE(report.title(), u"Account Balance - 4/30/25"_s);
    QCOMPARE(report.titles(), (QStringList{u"Account"_s, u"Reconciled"_s}));
    QCOMPARE(report.columnWeights(), (QList<int>{225, 25}));
    QCOMPARE(report.headerCell(1).text, u"Reconciled"_s);
    QCOMPARE(report.headerCell(1).flags, 0x204);
    QCOMPARE(report.pageCell(0, 0).flags, 0x201);
    QCOMPARE(report.pageCell(0, 1).flags, 2);

    // With nothing selected the clipboard text still holds its heading line.
    report.refresh({}, QDate(), true, true);
    QCOMPARE(report.rowCount(), 0);
    QCOMPARE(report.clipboardText(), u"Account\tBalance\tReconciled\n"_s);
}

// The fixed seeds make a failing case repeatable, and the seed stands in the row name. Without
// dates the balances cover every record, while the activity lines must all be zero, because an
// empty To lets nothing in.
void TestReportCore::rollUpEqualsLiteralFilters_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    for (quint32 seed : {1u, 2u, 3u, 17u, 2024u, 65537u}) {
        QTest::addRow("seed %u, a range", seed) << seed << QDate(2018, 1, 1) << QDate(2021, 6, 30);
        QTest::addRow("seed %u, no dates", seed) << seed << QDate() << QDate();
    }
}

void TestReportCore::rollUpEqualsLiteralFilters()
{
    QFETCH(quint32, seed);
    QFETCH(QDate, from);
    QFETCH(QDate, to);

    BrelvoData doc(BrelvoSettings::memoryOnly());
    fixture::buildRandom(doc, seed);

    // Every node selected: each record counts in every line above it.
    QList<int> accounts;
    for (const Account* node : doc.accountList.getPreOrder())
        accounts.append(node->getId());
    AccountBalanceReport balances(doc.accountList, doc.xManager);
    // The end of the range doubles as the as-of date, so one row of test data drives both reports.
    balances.refresh(accounts, to, true, true);
    QCOMPARE(balances.rowCount(), int(accounts.size()));
    // Passing the report's own lines keeps both results in the same order, which the comparison by
    // index below depends on.
    const auto expected = literalBalances(doc, balances.lines(), to);
    for (std::size_t i = 0; i < balances.lines().size(); ++i) {
        QCOMPARE(balances.lines()[i].balance, expected[qsizetype(i)].first);
        QCOMPARE(balances.lines()[i].reconciled, expected[qsizetype(i)].second);
    }

    QList<int> envelopes;
    for (const Envelope* node : doc.envelopeList.getPreOrder())
        envelopes.append(node->getId());
    EnvelopeActivityReport activity(doc.envelopeList, doc.xManager);
    activity.refresh(envelopes, from, to, 0, AllColumns);
    const QList<EnvActItem> literal = literalActivity(doc, envelopes, from, to);
    QCOMPARE(activity.lines().size(), literal.size());
    for (qsizetype i = 0; i < literal.size(); ++i) {
        const EnvActItem& a = activity.lines().at(i);
        const EnvActItem& b = literal.at(i);
        // The ids come first: were the two lists in different order, the sums after them would
        // belong to different envelopes.
        QCOMPARE(a.id, b.id);
        QCOMPARE(a.allocs, b.allocs);
        QCOMPARE(a.expenses, b.expenses);
        QCOMPARE(a.xfersIn, b.xfersIn);
        QCOMPARE(a.xfersOut, b.xfersOut);
        QCOMPARE(a.start, b.start);
    }
}

// Stored indexes from 0 to 5 are kept and anything outside falls back to 0, the standard size.
// Settings can hold such a number, so refresh has to turn it into a usable size.
void TestReportCore::summarySizes_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("form");
    QTest::newRow("standard") << 0 << 0 << u":/Forms/envltr.svg"_s;
    QTest::newRow("business cards") << 1 << 1 << u":/Forms/envmini.svg"_s;
    QTest::newRow("ten business cards") << 2 << 2 << u":/Forms/envcard10.svg"_s;
    QTest::newRow("organizer 3.75") << 3 << 3 << u":/Forms/envwla.svg"_s;
    QTest::newRow("organizer 4.25") << 4 << 4 << u":/Forms/envwlb.svg"_s;
    QTest::newRow("organizer 5.50") << 5 << 5 << u":/Forms/envwlc.svg"_s;
    QTest::newRow("past the last size") << 6 << 0 << u":/Forms/envltr.svg"_s;
    QTest::newRow("negative") << -1 << 0 << u":/Forms/envltr.svg"_s;
    QTest::newRow("far out") << 1000000 << 0 << u":/Forms/envltr.svg"_s;
}

void TestReportCore::summarySizes()
{
    QFETCH(int, stored);
    QFETCH(int, size);
    QFETCH(QString, form);
    SmallBudget budget;
    EnvelopeSummaryReport report(budget.doc.envelopeList);
    // No envelopes are selected here, and the report still has one page.
    report.refresh({}, stored);
    QCOMPARE(report.sizeIndex(), size);
    QCOMPARE(report.currentSize().formPath, form);
    QCOMPARE(report.pageCount(), 1);
}

// Spreadsheet programs may run a field as a formula when it begins with certain characters, and a
// leading apostrophe makes it text. The two columns differ because a CSV field stays one cell
// inside its quotes, while clipboard text is split at tabs and line breaks.
void TestReportCore::textCannotRunAsFormula_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("csv");       // as a CSV field holds it (before its quoting)
    QTest::addColumn<QString>("clipboard"); // as a cell of the clipboard text

    const QString link = u"=HYPERLINK(\"http://x.test\",\"Click\")"_s;
    QTest::newRow("equals") << link << u'\'' + link << u'\'' + link;
    QTest::newRow("plus") << u"+1+2"_s << u"'+1+2"_s << u"'+1+2"_s;
    QTest::newRow("minus") << u"-2+3"_s << u"'-2+3"_s << u"'-2+3"_s;
    QTest::newRow("at") << u"@SUM(A1:A9)"_s << u"'@SUM(A1:A9)"_s << u"'@SUM(A1:A9)"_s;
    // The tab is itself one of the leading characters and gets an apostrophe. On the clipboard it
    // also starts a new cell, so the equals sign after it needs a second one.
    QTest::newRow("tab") << u"\t=1+2"_s << u"'\t=1+2"_s << u"'\t'=1+2"_s;
    QTest::newRow("carriage return") << u"\r=1+2"_s << u"'\r=1+2"_s << u"'\r'=1+2"_s;
    QTest::newRow("plain text") << u"Corner Shop"_s << u"Corner Shop"_s << u"Corner Shop"_s;
    QTest::newRow("empty") << QString() << QString() << QString();
    // One sign with nothing after it cannot form a formula and stays as it is.
    QTest::newRow("a sign alone") << u"-"_s << u"-"_s << u"-"_s;
    QTest::newRow("a blank first") << u" =1+2"_s << u" =1+2"_s << u" =1+2"_s;
    QTest::newRow("already an apostrophe") << u"'=1+2"_s << u"'=1+2"_s << u"'=1+2"_s;
    QTest::newRow("a sign inside") << u"Save=Spend"_s << u"Save=Spend"_s << u"Save=Spend"_s;
    // On the clipboard a tab or a line break inside a field starts a new cell.
    QTest::newRow("after a tab") << u"Lunch\t=1+2"_s << u"Lunch\t=1+2"_s << u"Lunch\t'=1+2"_s;
    QTest::newRow("after a line feed")
        << u"Lunch\n@SUM(A1)"_s << u"Lunch\n@SUM(A1)"_s << u"Lunch\n'@SUM(A1)"_s;
    // The cell starts after the whole line end, so there is one apostrophe before the minus and
    // none between the carriage return and the line feed.
    QTest::newRow("after a line end")
        << u"a\r\n-1+1\tb"_s << u"a\r\n-1+1\tb"_s << u"a\r\n'-1+1\tb"_s;
    QTest::newRow("at both ends") << u"=1\t+2"_s << u"'=1\t+2"_s << u"'=1\t'+2"_s;
}

void TestReportCore::textCannotRunAsFormula()
{
    QFETCH(QString, text);
    QFETCH(QString, csv);
    QFETCH(QString, clipboard);

    QCOMPARE(ReportRows::inertText(text), csv);
    QCOMPARE(ReportRows::inertCell(text), clipboard);
    // A CSV field is wrapped in double quotes, and double quotes inside it become apostrophes, so
    // the field cannot end early. The replacement works on a copy because QString::replace changes
    // the string it is called on.
    QCOMPARE(ReportRows::csvLine({text}), u'"' + QString(csv).replace(u'"', u'\'') + u"\"\n"_s);
    QCOMPARE(ReportRows::clipboardLine({text}), clipboard + u'\n');
    // A column of money or dates is written as it is.
    QCOMPARE(ReportRows::csvLine({text}, {true}),
             u'"' + QString(text).replace(u'"', u'\'') + u"\"\n"_s);
    // The flag list is matched to the columns, and true turns the apostrophe off. Without it a
    // negative amount such as -23.00 would be pasted as text and could not be summed.
    QCOMPARE(ReportRows::clipboardLine({text}, {true}), text + u'\n');
}

void TestReportCore::onlyTextColumnsAreMadeInert()
{
    // Each report through its own columns: names become inert, money keeps its minus.
    SmallBudget b;
    // Only the names change. The ids stored in the budget stay valid, so the records still belong
    // to Y and B.
    b.doc.accountList.getAccountById(b.id.value(u"Y"_s))->setName(u"=Y()"_s);
    b.doc.envelopeList.getEnvelopeById(b.id.value(u"B"_s))->setName(u"+B"_s);

    AccountBalanceReport balance(b.doc.accountList, b.doc.xManager);
    balance.refresh({b.id.value(u"Y"_s)}, {}, true, true);
    QCOMPARE(balance.clipboardText(), u"Account\tBalance\tReconciled\n'=Y()\t-23.00\t0.00\n"_s);

    EnvelopeActivityReport activity(b.doc.envelopeList, b.doc.xManager);
    // Codes 3 and 9 are Expense and End. End is negative on purpose: it shows the minus kept in a
    // figure column next to a name that gained an apostrophe.
    activity.refresh({b.id.value(u"B"_s)}, QDate(2025, 4, 1), QDate(2025, 4, 30), 0, {3, 9});
    QCOMPARE(activity.clipboardText(), u"Envelope\tExpense\tEnd\n'+B\t20.00\t-9.00\n"_s);

    EnvelopeSummaryReport summary(b.doc.envelopeList);
    summary.refresh({b.id.value(u"B"_s)}, 0);
    // The summary takes no date, so B includes the -7.00 of 1 May: -9.00 - 7.00 = -16.00.
    QCOMPARE(summary.clipboardText(), u"Envelope\tBalance\n'+B\t-16.00\n"_s);
}

// Starts a QCoreApplication only, so the tests run without a display and must not create widgets.
// The moc include after it is needed because a class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_GUILESS_MAIN(TestReportCore)
#include "tst_reportcore.moc"
