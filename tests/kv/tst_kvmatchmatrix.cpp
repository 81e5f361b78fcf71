/*
 * Checks which pairs KvMatchMatrix reports, and in what order, for its two modes: all, which may
 * use an element many times, and unique, which uses each left and each right element at most once.
 * A data row gives two side lengths and a sparse score table. run() turns these into index
 * vectors, calls the chosen mode and flattens the matches to (left, right, score) tuples, which
 * are compared in order. A separate test counts how often the score callback runs.
 */
#include "kvmatchmatrix.h"

#include <QtTest>

#include <map>
#include <tuple>

namespace {

using Scores = std::map<std::pair<int, int>, int>;
using Triple = std::tuple<int, int, int>;

// Left and right elements are their own indices; the score comes from a table (missing
// pairs score 0).
std::vector<Triple> run(bool unique, int leftCount, int rightCount, const Scores& scores)
{
    std::vector<int> left(static_cast<std::size_t>(leftCount));
    std::vector<int> right(static_cast<std::size_t>(rightCount));
    for (int i = 0; i < leftCount; ++i)
        left[std::size_t(i)] = i;
    for (int j = 0; j < rightCount; ++j)
        right[std::size_t(j)] = j;
    // A lookup with find leaves the const table untouched and lets a row list only the pairs that
    // matter.
    auto score = [&scores](const int& a, const int& b) {
        const auto it = scores.find({a, b});
        return it == scores.end() ? 0 : it->second;
    };
    const auto matches =
        unique ? KvMatchMatrix::unique(left, right, score) : KvMatchMatrix::all(left, right, score);
    std::vector<Triple> result;
    for (const auto& m : matches)
        result.emplace_back(int(m.left), int(m.right), m.score);
    return result;
}

} // namespace

// QTest stores column values in QVariant, so both types must be declared as metatypes, at global
// scope and before addColumn or QFETCH uses them.
Q_DECLARE_METATYPE(Scores)
Q_DECLARE_METATYPE(std::vector<Triple>)

class TestKvMatchMatrix : public QObject
{
    Q_OBJECT

private slots:
    void match_data();
    void match();
    void scoreCalledOncePerPair();
};

void TestKvMatchMatrix::match_data()
{
    QTest::addColumn<bool>("unique");
    QTest::addColumn<int>("leftCount");
    QTest::addColumn<int>("rightCount");
    QTest::addColumn<Scores>("scores");
    QTest::addColumn<std::vector<Triple>>("expected");

    QTest::newRow("all of empty left") << false << 0 << 3 << Scores{} << std::vector<Triple>{};
    QTest::newRow("unique of empty right") << true << 3 << 0 << Scores{} << std::vector<Triple>{};
    // All four pairs score 0 and none is reported: zero means no match, even in all mode.
    QTest::newRow("all zero scores") << false << 2 << 2 << Scores{} << std::vector<Triple>{};
    QTest::newRow("all sorted by score, ties in scoring order")
        << false << 2 << 2 << Scores{{{0, 0}, 5}, {{0, 1}, 9}, {{1, 1}, 9}, {{1, 0}, 1}}
        << std::vector<Triple>{{0, 1, 9}, {1, 1, 9}, {0, 0, 5}, {1, 0, 1}};
    // Only zero is dropped. A negative score still counts as a match and sorts below the positive
    // ones.
    QTest::newRow("all keeps negative scores last")
        << false << 1 << 2 << Scores{{{0, 0}, -3}, {{0, 1}, 2}}
        << std::vector<Triple>{{0, 1, 2}, {0, 0, -3}};
    // Same table as the sorted row above. (0,1) and (1,1) tie at 9 and the lower left index wins;
    // that uses up left 0 and right 1, so only (1,0) with score 1 remains.
    QTest::newRow("tie goes to lower left index")
        << true << 2 << 2 << Scores{{{0, 0}, 5}, {{0, 1}, 9}, {{1, 1}, 9}, {{1, 0}, 1}}
        << std::vector<Triple>{{0, 1, 9}, {1, 0, 1}};
    QTest::newRow("tie on one left goes to lower right index")
        << true << 1 << 3 << Scores{{{0, 2}, 4}, {{0, 1}, 4}} << std::vector<Triple>{{0, 1, 4}};
    // Taking (0,0) at 7 rules out (1,0) at 3, because right 0 is used. (1,1) then has both sides
    // free and is taken despite its -2.
    QTest::newRow("negative score chosen when both sides are free")
        << true << 2 << 2 << Scores{{{0, 0}, 7}, {{1, 1}, -2}, {{1, 0}, 3}}
        << std::vector<Triple>{{0, 0, 7}, {1, 1, -2}};
    // The 10 is taken first and blocks both 9s, although these would total 18. The pair left over,
    // (1,1), scores 0 and is dropped.
    QTest::newRow("greedy, not best total")
        << true << 2 << 2 << Scores{{{0, 0}, 10}, {{0, 1}, 9}, {{1, 0}, 9}}
        << std::vector<Triple>{{0, 0, 10}};
}

void TestKvMatchMatrix::match()
{
    QFETCH(bool, unique);
    QFETCH(int, leftCount);
    QFETCH(int, rightCount);
    QFETCH(Scores, scores);
    QFETCH(std::vector<Triple>, expected);
    QCOMPARE(run(unique, leftCount, rightCount, scores), expected);
}

void TestKvMatchMatrix::scoreCalledOncePerPair()
{
    const std::vector<QString> left{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    const std::vector<double> right{1.0, 2.0};
    int calls = 0;
    const auto matches =
        KvMatchMatrix::unique(left, right, [&calls](const QString&, const double&) {
            ++calls;
            return 1;
        });
    // Three left times two right elements give 6 calls. Every pair scores 1, so the shorter side
    // limits the unique matches to 2.
    QCOMPARE(calls, 6);
    QCOMPARE(matches.size(), std::size_t(2));
}

QTEST_GUILESS_MAIN(TestKvMatchMatrix)
#include "tst_kvmatchmatrix.moc"
