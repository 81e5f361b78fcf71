// The import pairs lines with records and guesses envelopes without scoring every pair or
// querying the whole store per line. On seeded random budgets and statements it must choose
// exactly what the plain algorithms choose: KvMatchMatrix::unique over every pair scored by
// ScoreFunctor, and, for each new line, a query of the store as it stands with
// XFilterPytoMatch.

#include "importfixture.h"
#include "xenvelopeguess.h"
#include "xfilter.h"
#include "ximportmatch.h"
#include "ximportrun.h"
#include "xindex.h"
#include "xsort.h"

#include <QtTest>

#include <random>

using namespace Qt::StringLiterals;

namespace {

const QDate base(2024, 3, 10);

const QStringList payees{u"COFFEE SHOP 12"_s,
                         u"COFFEE SHOP 40"_s,
                         u"Coffee Shop"_s,
                         u"POS STORE 1 MAIN"_s,
                         u"POS CAFE 1 MAIN"_s,
                         u"POS STORE 2"_s,
                         u"BOOK STORE"_s,
                         u"BOOK NOOK"_s,
                         u"AT&T"_s,
                         u"***"_s,
                         QString()};
const qint64 amounts[] = {-1000, -2000, -2500, 500, -999, 12000};
// Lines also carry amounts no record has, so they are new at any threshold.
const qint64 lineAmounts[] = {-1000, -2000, -2500, 500, -999, 12000, -333, -4444, 777};
const int guessThresholds[] = {0, 5, 45, 50, 94, 95, 400};
const QStringList codes{QString(), QString(),  u"1001"_s,  u"1002"_s,
                        u"1003"_s, u"debit"_s, u"90210"_s, u"0"_s};

class Seeded final
{
public:
    explicit Seeded(quint64 seed)
        : m_engine(seed)
    {
    }
    int below(int n) { return int(m_engine() % quint64(n)); }
    template <typename List>
    auto pick(const List& list)
    {
        return list[below(int(std::size(list)))];
    }

private:
    std::mt19937_64 m_engine;
};

// The budget: records of every kind on the account, some on another one.
void makeRecords(ImportFixture& f, Seeded& random)
{
    const int envelopes[] = {f.groceries, f.dining, f.rent};
    for (int i = 0; i < 90; ++i) {
        const QDate date = base.addDays(random.below(120) - 70);
        const int accountId = random.below(8) == 0 ? f.savings : f.checking;
        const int kind = random.below(20);
        const int payee = random.below(int(payees.size()));
        XItem* made = nullptr;
        if (kind == 0) {
            XTemplate t;
            t.type = XTemplateType::Transfer;
            t.account = accountId;
            t.account2 = accountId == f.checking ? f.savings : f.checking;
            t.date = t.date2 = date;
            t.amount = KvDecimal::fromCount(random.pick(amounts));
            t.accountStatus = 1 + random.below(3);
            made = &f.doc->xManager.createXItem(t);
        } else if (kind == 1) {
            XTemplate t;
            t.type = XTemplateType::ActMult;
            t.account = accountId;
            t.date = date;
            t.accountStatus = 1 + random.below(3);
            for (const qint64 part : {qint64(-400), qint64(-600)}) {
                XTemplate l;
                l.type = XTemplateType::ActMultKid;
                l.envelope = random.pick(envelopes);
                l.amount = KvDecimal::fromCount(part);
                t.actLines.append(l);
                t.amount += l.amount;
            }
            made = &f.doc->xManager.createXItem(t);
        } else {
            // Mostly one envelope per payee, so that guesses agree as often as they differ.
            const int envelope =
                random.below(6) == 0 ? random.pick(envelopes) : envelopes[payee % 3];
            made = &f.record(accountId, envelope, date, random.pick(amounts), 1 + random.below(3),
                             random.pick(codes));
        }
        if (random.below(2) == 0)
            made->setPost(date.addDays(random.below(9) - 4));
        if (random.below(4) != 0)
            made->setSign(payees[payee]);
    }
    // Purchases an import confirmed with another of the same amount and posted date, as two
    // coffees of one day, so that several records compete for the lines of that day.
    for (int i = 0; i < 12; ++i) {
        const XData& r = f.data(random.below(f.doc->xManager.getCount()));
        if (r.kind != XDataType::Simple || !r.postDate.isValid())
            continue;
        f.record(r.account, random.pick(envelopes), r.date.toDate().addDays(random.below(5) - 2),
                 r.amount.count(), 2 + random.below(2), random.pick(codes), u"Twin"_s, r.postDate,
                 random.pick(payees));
    }
}

// A payee as a bank may print it again: with a number or a town added, in other letter case,
// without its last word, behind a processor's prefix, or another shop's altogether.
QString reworded(const QString& payee, Seeded& random)
{
    switch (random.below(6)) {
    case 0:
        return payee + u" #12"_s;
    case 1:
        return payee + u" SPRINGFIELD"_s;
    case 2:
        return payee.toLower();
    case 3:
        return payee.section(u' ', 0, -2);
    case 4:
        return u"SQ *"_s + payee;
    default:
        return random.pick(payees);
    }
}

// Lines of their own, and lines of an overlapping statement: a record's posted date, amount
// and signature as an earlier import left them, the same reworded by the bank (now and then
// beside the line as it was), or its date and amount as it was typed.
std::vector<XImportItem> makeLines(const ImportFixture& f, Seeded& random)
{
    std::vector<XImportItem> lines;
    const XManager& store = f.doc->xManager;
    for (int i = 0; i < 45; ++i) {
        const XData& r = store.getXData(random.below(store.getCount()));
        const int shape = random.below(5);
        if (shape == 0 && r.postDate.isValid()) {
            lines.push_back(
                line(r.postDate, r.amount.count(), r.getImportSignature(), r.getCode()));
            continue;
        }
        if (shape == 4 && r.postDate.isValid()) {
            lines.push_back(line(r.postDate, r.amount.count(),
                                 reworded(r.getImportSignature(), random), r.getCode()));
            if (random.below(3) == 0)
                lines.push_back(
                    line(r.postDate, r.amount.count(), r.getImportSignature(), r.getCode()));
            continue;
        }
        if (shape == 1 && r.date.isValid()) {
            lines.push_back(line(r.date.toDate().addDays(random.below(7) - 3), r.amount.count(),
                                 random.pick(payees)));
            continue;
        }
        QString payee = random.pick(payees);
        if (random.below(4) == 0)
            payee += u" %1"_s.arg(random.below(3));
        lines.push_back(line(base.addDays(random.below(100) - 50), random.pick(lineAmounts), payee,
                             random.pick(codes)));
    }
    return lines;
}

// Accepts what another filter accepts, except one record.
class AllBut final : public XFilter
{
public:
    AllBut(const XFilter& filter, int xid)
        : m_filter(filter)
        , m_xid(xid)
    {
    }
    bool match(const XData& record) const override
    {
        return record.xid != m_xid && m_filter.match(record);
    }

private:
    const XFilter& m_filter;
    int m_xid;
};

} // namespace

class Test_tst_ximportproperty : public QObject
{
    Q_OBJECT

private slots:
    void sameAsTheLiteralAlgorithm_data();
    void sameAsTheLiteralAlgorithm();
};

void Test_tst_ximportproperty::sameAsTheLiteralAlgorithm_data()
{
    QTest::addColumn<int>("threshold");
    QTest::addColumn<quint64>("seed");
    for (const int threshold : {0, 5, 94, 95, 400}) {
        for (quint64 seed = 1; seed <= 30; ++seed)
            QTest::addRow("threshold %d, seed %llu", threshold, seed) << threshold << seed;
    }
}

void Test_tst_ximportproperty::sameAsTheLiteralAlgorithm()
{
    QFETCH(int, threshold);
    QFETCH(quint64, seed);
    Seeded random(seed * 7919 + quint64(threshold));
    ImportFixture f;
    makeRecords(f, random);
    const std::vector<XImportItem> lines = makeLines(f, random);

    XImportOptions options;
    options.account = u"Checking"_s;
    options.envelope = u"Groceries"_s;
    options.threshold = QString::number(threshold);
    const int guessThreshold = random.pick(guessThresholds);
    options.envThreshold = QString::number(guessThreshold);
    options.envCutoff = QString::number(20 + random.below(100));
    options.uniqueChecks = seed % 2 == 0;
    options.maxCheckNo = seed % 3 == 0 ? u"1002"_s : u"none"_s;
    const QDate today = base.addDays(random.below(40) - 20);
    XManager& store = f.doc->xManager;

    // The pairs, against every pair scored.
    QDate minDate = today;
    for (const XImportItem& l : lines)
        minDate = std::min(minDate, l.date);
    XIndex candidates;
    store.refreshXIndex(candidates, XSumMode::None, XImportFilter(f.checking, minDate.addDays(-30)),
                        XSortInfo{XDataField::Date, Qt::AscendingOrder}, XSortContext{});
    const ScoreFunctor score(store, options, minDate);
    const std::vector<KvMatchMatrix::Match> literal =
        KvMatchMatrix::unique<XIndexItem, XImportItem>(candidates.items(), lines, score);
    qint64 scored = 0;
    const std::vector<KvMatchMatrix::Match> fast =
        XImportMatcher::match(candidates, lines, score, &scored);
    QCOMPARE(fast.size(), literal.size());
    for (std::size_t i = 0; i < literal.size(); ++i) {
        QCOMPARE(fast[i].left, literal[i].left);
        QCOMPARE(fast[i].right, literal[i].right);
        QCOMPARE(fast[i].score, literal[i].score);
    }
    QVERIFY(scored <= qint64(candidates.size()) * qint64(lines.size()));

    // The envelopes: each new transaction's, as the store stood when it was made.
    std::vector<bool> paired(lines.size(), false);
    for (const KvMatchMatrix::Match& m : literal)
        paired[m.right] = true;
    std::vector<std::size_t> unpaired;
    for (std::size_t j = 0; j < lines.size(); ++j) {
        if (!paired[j])
            unpaired.push_back(j);
    }
    const QDate since = options.guessSince(today);
    std::size_t made = 0;
    int checked = 0;
    int guessedAway = 0;
    const QMetaObject::Connection watch =
        connect(&store, &XManager::xItemCreated, this, [&](XItem& item) {
            QVERIFY(made < unpaired.size());
            const XImportItem& l = lines[unpaired[made++]];
            const XFilterPytoMatch resembling(l.payee, f.checking, since, guessThreshold);
            XIndex found;
            store.refreshXIndex(found, XSumMode::None, AllBut(resembling, item.getXid()),
                                XSortInfo{XDataField::Date, Qt::DescendingOrder}, XSortContext{});
            QSet<int> envelopes;
            for (const XIndexItem& r : found)
                envelopes.insert(store.getXData(r.xid).envelope);
            const int expected = envelopes.size() == 1 && *envelopes.begin() != -1
                                     ? *envelopes.begin()
                                     : f.groceries;
            QCOMPARE(item.getXData().envelope, expected);
            ++checked;
            guessedAway += expected != f.groceries ? 1 : 0;
        });
    XImportRun run(store, f.doc->accountList, f.doc->envelopeList, options, lines, today);
    const XImportResult result = run.run();
    disconnect(watch);
    QCOMPARE(result.paired, int(literal.size()));
    QCOMPARE(result.created, int(unpaired.size()));
    QCOMPARE(checked, int(unpaired.size()));
}

QTEST_GUILESS_MAIN(Test_tst_ximportproperty)
#include "tst_ximportproperty.moc"
