/*
 * Feeds generated pairs of split and line to an XKidMap and checks it against a plain map of sets
 * that gets the same inserts and drops. The data-driven tests take their pairs from pairsIn in a
 * chosen order of arrival, then let differences compare both containers split by split through
 * linesOf. Reading and removing both go through visit, whose callback answers true to keep a pair
 * and false to drop it, so a helper that only reads has to answer true.
 */
#include "xkidmap.h"

#include <QtTest>

#include <algorithm>
#include <map>
#include <random>
#include <set>

namespace {

enum class Order
{
    Ascending,  // splits made one after the other, lines right after their split
    Descending, // every split before the last one: every pair arrives out of order
    Shuffled,   // reused xids and loaded files: any order
};

using Reference = std::map<qint32, std::set<qint32>>;

// Split i gets xid i * 10 and 1 + i % 5 lines, so five splits in a row own 1, 2, 3, 4 and 5 lines,
// and 2000 splits give 6000 pairs. Line xids count up from 100000 and do not repeat.
std::vector<std::pair<qint32, qint32>> pairsIn(Order order, int splits)
{
    std::vector<std::pair<qint32, qint32>> pairs;
    qint32 kid = 0;
    for (qint32 split = 0; split < splits; ++split) {
        for (int line = 0; line < 1 + split % 5; ++line)
            pairs.emplace_back(split * 10, 100000 + kid++);
    }
    if (order == Order::Descending)
        std::reverse(pairs.begin(), pairs.end());
    else if (order == Order::Shuffled)
        std::shuffle(pairs.begin(), pairs.end(), std::mt19937(7));
    return pairs;
}

// What the map holds for the split, sorted; every pair it visits is kept.
std::set<qint32> linesOf(XKidMap& map, qint32 split)
{
    std::set<qint32> lines;
    std::multiset<qint32> seen;
    map.visit(split, [&](qint32 kid) {
        lines.insert(kid);
        seen.insert(kid);
        return true;
    });
    // Line xids are not negative here, so -1 makes the comparison in differences fail although the
    // set has swallowed the duplicate.
    if (seen.size() != lines.size())
        lines.insert(-1); // a pair held twice
    return lines;
}

QString differences(XKidMap& map, const Reference& reference, qint32 lastSplit)
{
    // Steps by one and not by ten, so xids between and beyond the real splits have to come back
    // empty as well.
    for (qint32 split = -10; split <= lastSplit + 10; ++split) {
        const auto it = reference.find(split);
        const std::set<qint32> expected = it == reference.end() ? std::set<qint32>() : it->second;
        if (linesOf(map, split) != expected)
            return QStringLiteral("split %1").arg(split);
    }
    return QString();
}

} // namespace

Q_DECLARE_METATYPE(Order)

class TestXKidMap : public QObject
{
    Q_OBJECT

private slots:
    void holdsEachPairOnce_data();
    void holdsEachPairOnce();
    void droppedPairsAreGoneUntilAddedAgain_data();
    void droppedPairsAreGoneUntilAddedAgain();
    void clearForgetsEverything();
};

void TestXKidMap::holdsEachPairOnce_data()
{
    QTest::addColumn<Order>("order");
    QTest::addColumn<int>("splits");

    QTest::newRow("splits in creation order") << Order::Ascending << 2000;
    QTest::newRow("splits in reverse order, many merges") << Order::Descending << 2000;
    QTest::newRow("shuffled, many merges") << Order::Shuffled << 2000;
    QTest::newRow("shuffled, fewer than one merge") << Order::Shuffled << 40;
}

void TestXKidMap::holdsEachPairOnce()
{
    QFETCH(Order, order);
    QFETCH(int, splits);
    XKidMap map;
    Reference reference;
    const auto pairs = pairsIn(order, splits);
    for (const auto& [split, kid] : pairs) {
        map.insert(split, kid);
        reference[split].insert(kid);
    }
    // Every pair again, as a rewrite notes the lines it keeps: nothing doubles.
    for (const auto& [split, kid] : pairs)
        map.insert(split, kid);

    QCOMPARE(map.size(), pairs.size());
    QCOMPARE(differences(map, reference, splits * 10), QString());
}

void TestXKidMap::droppedPairsAreGoneUntilAddedAgain_data()
{
    QTest::addColumn<Order>("order");

    QTest::newRow("creation order") << Order::Ascending;
    QTest::newRow("shuffled") << Order::Shuffled;
}

void TestXKidMap::droppedPairsAreGoneUntilAddedAgain()
{
    QFETCH(Order, order);
    constexpr int Splits = 3000;
    XKidMap map;
    Reference reference;
    const auto pairs = pairsIn(order, Splits);
    for (const auto& [split, kid] : pairs) {
        map.insert(split, kid);
        reference[split].insert(kid);
    }

    // Two lines in three go stale, enough for the map to compact itself.
    std::vector<std::pair<qint32, qint32>> dropped;
    for (qint32 split = 0; split < Splits * 10; split += 10) {
        map.visit(split, [&](qint32 kid) {
            const bool keep = kid % 3 == 0;
            if (!keep) {
                dropped.emplace_back(split, kid);
                reference[split].erase(kid);
            }
            return keep;
        });
    }
    QCOMPARE(differences(map, reference, Splits * 10), QString());

    // A freed xid serving a line again, possibly of another split.
    for (std::size_t i = 0; i < dropped.size(); i += 7) {
        const qint32 split = i % 2 == 0 ? dropped[i].first : dropped[i].first + 10;
        map.insert(split, dropped[i].second);
        reference[split].insert(dropped[i].second);
    }
    std::size_t held = 0;
    for (const auto& entry : reference)
        held += entry.second.size();
    QCOMPARE(map.size(), held);
    QCOMPARE(differences(map, reference, Splits * 10), QString());
}

void TestXKidMap::clearForgetsEverything()
{
    XKidMap map;
    map.insert(5, 6);
    // Split 1 after split 5 is out of order, so clear has to forget a pair that came in that way
    // too.
    map.insert(1, 2);
    map.clear();
    QCOMPARE(map.size(), std::size_t(0));
    QCOMPARE(linesOf(map, 5), std::set<qint32>());
    map.insert(1, 2);
    QCOMPARE(linesOf(map, 1), std::set<qint32>({2}));
}

QTEST_GUILESS_MAIN(TestXKidMap)
#include "tst_xkidmap.moc"
