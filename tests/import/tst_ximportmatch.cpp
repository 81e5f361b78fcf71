/*
 * Tests how records already in the store are matched with lines of an imported statement, and how
 * an envelope is guessed from earlier records. One group of tests pins the score of a single
 * record and line pair, another the word score of two payee texts. The remaining tests build a
 * small store with ImportFixture, query it into an index and check which pairs or envelope come
 * out. Where a faster route exists, its result is also compared with a plain one: the matcher with
 * a matrix over every pair, the guesser with a filtered query of the store.
 */
#include "importfixture.h"
#include "xenvelopeguess.h"
#include "xfilter.h"
#include "ximportmatch.h"
#include "ximportoptions.h"
#include "xindex.h"
#include "xsort.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Day zero for the matching tests: record, posted and statement dates are given as offsets from
// it, so a row reads as a distance in days.
const QDate lineDay(2024, 3, 10);
// No posted date.
constexpr int NoPost = 9999;

} // namespace

// Qt Test finds the private slots through the meta-object and runs a test once per row of the slot
// with the same name plus _data. Each run builds its own ImportFixture where it needs a store, so
// no row sees records of another.
class Test_tst_ximportmatch : public QObject
{
    Q_OBJECT

private slots:
    void score_data();
    void score();
    void wordScore_data();
    void wordScore();
    void guess_data();
    void guess();
    void equalScoresGoToTheEarlierLine();
    void confirmedRecordsPairWithRewordedLines_data();
    void confirmedRecordsPairWithRewordedLines();
    void pairsAsTheMatrixChooses();
};

// The rows without a confirmed record follow one sum: 94 minus the days between record and line,
// plus 5 when the signature equals the payee. Three days apart gives 91, and equal signatures five
// days apart give 94 - 5 + 5 = 94. Equal check numbers or the very same line give 100, and a
// refused pair gives 0.
void Test_tst_ximportmatch::score_data()
{
    // Values streamed into a row must follow the order and types of these columns, since a
    // mismatch shows up only when the test runs.
    QTest::addColumn<int>("recordDays"); // from the line's date
    QTest::addColumn<qint64>("recordCents");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("postDays");
    QTest::addColumn<QString>("signature");
    QTest::addColumn<qint64>("lineCents");
    QTest::addColumn<QString>("checkNo");
    QTest::addColumn<QString>("payee");
    QTest::addColumn<QString>("threshold");
    QTest::addColumn<bool>("unique");
    QTest::addColumn<QString>("maxCheckNo");
    QTest::addColumn<int>("score");

    const QString shop = u"Shop"_s;
    const QString five = u"5"_s;
    // Text that is no number leaves check numbers without an upper limit: 1042 still counts as a
    // number in the rows that use it.
    const QString none = u"none"_s;
    QTest::newRow("typed three days apart")
        << -3 << qint64(-1000) << 1 << QString() << NoPost << QString() << qint64(-1000)
        << QString() << shop << five << true << none << 91;
    // Six days is one more than the threshold of five, so the pair is refused instead of scoring
    // 94 - 6 = 88.
    QTest::newRow("typed six days apart")
        << 6 << qint64(-1000) << 1 << QString() << NoPost << QString() << qint64(-1000) << QString()
        << shop << five << true << none << 0;
    // Amounts have to be equal to the cent; a near amount does not merely lower the score.
    QTest::newRow("amounts differ by a cent")
        << 0 << qint64(-1000) << 1 << QString() << NoPost << QString() << qint64(-1001) << QString()
        << shop << five << true << none << 0;
    QTest::newRow("signature equal, same day")
        << 0 << qint64(-1000) << 1 << QString() << NoPost << shop << qint64(-1000) << QString()
        << shop << five << true << none << 99;
    QTest::newRow("signature equal, five days")
        << 5 << qint64(-1000) << 1 << QString() << NoPost << shop << qint64(-1000) << QString()
        << shop << five << true << none << 94;
    // The typed date is twenty days off, far outside the threshold, but posted date, amount and
    // signature all equal the line's, and that alone gives 100.
    QTest::newRow("made from this very line before")
        << -20 << qint64(-1000) << 2 << QString() << 0 << shop << qint64(-1000) << QString() << shop
        << five << true << none << 100;
    QTest::newRow("equal check numbers, whatever the dates")
        << -200 << qint64(-1000) << 1 << u"1042"_s << NoPost << QString() << qint64(-1000)
        << u"1042"_s << shop << five << true << none << 100;
    QTest::newRow("another check number")
        << 0 << qint64(-1000) << 1 << u"1042"_s << NoPost << QString() << qint64(-1000) << u"1043"_s
        << shop << five << true << none << 0;
    // While numbers are unique, a number on one side only is as much a mismatch as two different
    // numbers, even on the same day.
    QTest::newRow("numbered record, line without number")
        << 0 << qint64(-1000) << 1 << u"1042"_s << NoPost << QString() << qint64(-1000) << QString()
        << shop << five << true << none << 0;
    // A code that is not a number counts as no number, so this is again a numbered line against an
    // unnumbered record.
    QTest::newRow("record's code a word, line numbered")
        << 0 << qint64(-1000) << 1 << u"debit"_s << NoPost << QString() << qint64(-1000)
        << u"1042"_s << shop << five << true << none << 0;
    // 90210 exceeds 5000 and is ignored, which leaves both sides unnumbered and the dates to
    // decide: 94 for the same day. Without the maximum this pair would be refused.
    QTest::newRow("line's number above the maximum counts as none")
        << 0 << qint64(-1000) << 1 << QString() << NoPost << QString() << qint64(-1000)
        << u"90210"_s << shop << five << true << u"5000"_s << 94;
    QTest::newRow("record's number above the maximum counts as none")
        << 0 << qint64(-1000) << 1 << u"90210"_s << NoPost << QString() << qint64(-1000)
        << QString() << shop << five << true << u"5000"_s << 94;
    QTest::newRow("numbers not unique: dates decide")
        << 0 << qint64(-1000) << 1 << u"1042"_s << NoPost << QString() << qint64(-1000) << u"1043"_s
        << shop << five << false << none << 94;
    // The typed date equals the line's, yet the posted date is six days earlier. For a confirmed
    // record with a signature the posted date counts, so the same payee and amount belong to
    // another purchase.
    QTest::newRow("confirmed by an older statement")
        << 0 << qint64(-1000) << 3 << QString() << -6 << shop << qint64(-1000) << QString() << shop
        << five << true << none << 0;
    // Without a signature the record is treated like a typed one: the score comes from its own
    // date, 94 - 1 = 93, and not from the posted date five days back.
    QTest::newRow("pending, posted within the threshold")
        << -1 << qint64(-1000) << 2 << QString() << -5 << QString() << qint64(-1000) << QString()
        << shop << five << true << none << 93;
    QTest::newRow("uncleared with an old posted date")
        << -1 << qint64(-1000) << 1 << QString() << -60 << QString() << qint64(-1000) << QString()
        << shop << five << true << none << 93;
    // A large threshold lets the sum run below zero: 94 - 100 = -6. The score is not clamped, so
    // code using it has to expect negative values.
    QTest::newRow("threshold 400, a hundred days: below zero")
        << 100 << qint64(-1000) << 1 << QString() << NoPost << QString() << qint64(-1000)
        << QString() << shop << u"400"_s << true << none << -6;
    // Here 94 - 94 gives 0 although the pair is within the threshold, the same value a refused
    // pair gets.
    QTest::newRow("threshold 94, 94 days: exactly zero")
        << -94 << qint64(-1000) << 1 << QString() << NoPost << QString() << qint64(-1000)
        << QString() << shop << u"94"_s << true << none << 0;
    QTest::newRow("threshold 94, 94 days, signature equal")
        << -94 << qint64(-1000) << 1 << QString() << NoPost << shop << qint64(-1000) << QString()
        << shop << u"94"_s << true << none << 5;
    // A threshold that is no number acts as zero days: the same day still scores 94, and one day
    // apart is refused.
    QTest::newRow("threshold no number: same day only")
        << 0 << qint64(-1000) << 1 << QString() << NoPost << QString() << qint64(-1000) << QString()
        << shop << u"soon"_s << true << none << 94;
    QTest::newRow("threshold no number, a day apart")
        << 1 << qint64(-1000) << 1 << QString() << NoPost << QString() << qint64(-1000) << QString()
        << shop << u"soon"_s << true << none << 0;
    // Seventy characters exceed what a signature holds. The uncleared record then misses the 5
    // points for an equal signature and stays at 94, while the imported record further down is
    // still recognised as its own line with 100.
    const QString longPayee = QString(70, u'P');
    QTest::newRow("uncleared: a payee longer than a signature never equals it")
        << 0 << qint64(-1000) << 1 << QString() << 0 << longPayee << qint64(-1000) << QString()
        << longPayee << five << true << none << 94;
    // A record an import confirmed pairs only with a line of its posted date: its own line
    // again first, then one the bank reworded, the more words they share the higher.
    QTest::newRow("imported: its own line with a payee longer than a signature")
        << 0 << qint64(-1000) << 2 << QString() << 0 << longPayee << qint64(-1000) << QString()
        << longPayee << five << true << none << 100;
    // Three days would be within the threshold for a typed record, but the posted date has to be
    // the line's own day. This keeps a repeated purchase at the same shop from being taken for the
    // earlier one.
    QTest::newRow("imported: the same amount three days on")
        << -3 << qint64(-1000) << 2 << QString() << -3 << shop << qint64(-1000) << QString() << shop
        << five << true << none << 0;
    // The lowest score of a confirmed record on its posted date, with no shared word. It is one
    // above the 94 that a typed record without a signature can reach.
    QTest::newRow("imported: the same day, another payee")
        << 0 << qint64(-1000) << 3 << QString() << 0 << shop << qint64(-1000) << QString()
        << u"Cafe"_s << five << true << none << 95;
    // Two shared words lift the score from 95 to 97. The record's own date, four days earlier,
    // takes nothing off, because only the posted date is compared.
    QTest::newRow("imported: reworded with a number, typed days before")
        << -4 << qint64(-1000) << 2 << QString() << 0 << u"COFFEE HOUSE"_s << qint64(-1000)
        << QString() << u"Coffee House #12"_s << five << true << none << 97;
    QTest::newRow("imported: a card purchase gaining the town")
        << 0 << qint64(-4000) << 3 << QString() << 0 << u"CHECKCARD 0306 FUEL"_s << qint64(-4000)
        << QString() << u"CHECKCARD 0306 FUEL SPRINGFIELD"_s << five << true << none << 98;
    // The words are compared regardless of their position here, unlike in payeeWordScore, which
    // would find no word of these two texts in the same place.
    QTest::newRow("imported: reworded, words moved")
        << 0 << qint64(150000) << 2 << QString() << 0 << u"ACME PAYROLL"_s << qint64(150000)
        << QString() << u"PAYROLL ACME INC"_s << five << true << none << 97;
    QTest::newRow("imported: reworded, the day after its posted date")
        << 0 << qint64(-1000) << 2 << QString() << -1 << u"COFFEE HOUSE"_s << qint64(-1000)
        << QString() << u"Coffee House #12"_s << five << true << none << 0;
    QTest::newRow("imported: reworded, a cent apart")
        << 0 << qint64(-1000) << 2 << QString() << 0 << u"COFFEE HOUSE"_s << qint64(-1001)
        << QString() << u"Coffee House #12"_s << five << true << none << 0;
    // The rule on check numbers comes before the rewording rule: a numbered line never falls back
    // to words while numbers are unique.
    QTest::newRow("imported: reworded, the line numbered, numbers unique")
        << 0 << qint64(-1000) << 2 << QString() << 0 << u"COFFEE HOUSE"_s << qint64(-1000)
        << u"1042"_s << u"Coffee House #12"_s << five << true << none << 0;
    QTest::newRow("imported: posted the day before, typed on the line's day")
        << 0 << qint64(-1000) << 2 << QString() << -1 << shop << qint64(-1000) << QString() << shop
        << five << true << none << 0;
    // The reverse holds too: equal check numbers give 100 although the posted date is twenty days
    // off and the payee differs.
    QTest::newRow("imported, numbered: the check number decides")
        << -20 << qint64(-1000) << 3 << u"1042"_s << -20 << shop << qint64(-1000) << u"1042"_s
        << u"Cafe"_s << five << true << none << 100;
    // Cleared, but with neither posted date nor signature, so no import confirmed it and the sum
    // for typed records applies: 94 - 3 = 91.
    QTest::newRow("cleared by hand: its date decides")
        << -3 << qint64(-1000) << 3 << QString() << NoPost << QString() << qint64(-1000)
        << QString() << shop << five << true << none << 91;
}

// Builds one record and one line from the row and scores them directly, without index or matcher,
// so a failure points at the scoring rule itself.
void Test_tst_ximportmatch::score()
{
    QFETCH(int, recordDays);
    QFETCH(qint64, recordCents);
    QFETCH(int, status);
    QFETCH(QString, code);
    QFETCH(int, postDays);
    QFETCH(QString, signature);
    QFETCH(qint64, lineCents);
    QFETCH(QString, checkNo);
    QFETCH(QString, payee);
    QFETCH(QString, threshold);
    QFETCH(bool, unique);
    QFETCH(QString, maxCheckNo);
    QFETCH(int, score);

    ImportFixture f;
    // NoPost becomes a null QDate, which stands for a record without a posted date; other values
    // are offsets from the line's day.
    XItem& r =
        f.record(f.checking, f.groceries, lineDay.addDays(recordDays), recordCents, status, code,
                 u"Typed"_s, postDays == NoPost ? QDate() : lineDay.addDays(postDays), signature);
    XImportOptions options;
    options.threshold = threshold;
    options.uniqueChecks = unique;
    options.maxCheckNo = maxCheckNo;
    // The scorer is given the options after they are filled in. The index entry needs just the
    // record's id, from which the scorer reaches the record in the store.
    const ScoreFunctor scoring(f.doc->xManager, options, lineDay);
    QCOMPARE(scoring(XIndexItem{r.getXid(), {}}, line(lineDay, lineCents, payee, checkNo)), score);
}

// Words are compared place by place, ignoring case, and the first four places are worth 40, 20, 10
// and 5. First, third and fourth equal give 40 + 10 + 5 = 55. Four equal words thus reach 75 at
// most, and only equal texts give 100.
void Test_tst_ximportmatch::wordScore_data()
{
    QTest::addColumn<QString>("payee");
    QTest::addColumn<QString>("signature");
    QTest::addColumn<int>("score");

    QTest::newRow("equal") << u"COFFEE SHOP #12"_s << u"COFFEE SHOP #12"_s << 100;
    QTest::newRow("first and second words") << u"Coffee Shop 12"_s << u"COFFEE SHOP 99"_s << 60;
    QTest::newRow("first, third and fourth") << u"POS STORE 1 MAIN"_s << u"POS CAFE 1 MAIN"_s << 55;
    QTest::newRow("first and third") << u"POS STORE 1"_s << u"POS CAFE 1"_s << 50;
    QTest::newRow("first and fourth") << u"A B C D"_s << u"A X Y D"_s << 45;
    QTest::newRow("second word alone") << u"A B"_s << u"X B"_s << 20;
    // The fifth words are equal but have no weight, so the sum stays 0.
    QTest::newRow("fifth word not compared") << u"A B C D E"_s << u"X Y Z W E"_s << 0;
    QTest::newRow("punctuation separates") << u"POS-1234*STORE"_s << u"pos 1234 store"_s << 70;
    // The underscore belongs to a word, so the words are "A_B", "C" against "A", "B", "C" and no
    // place agrees.
    QTest::newRow("underscore joins") << u"A_B C"_s << u"A B C"_s << 0;
    // The accented letter ends the word, leaving "Caf" and "Bar", which equal the signature's two
    // words: 40 + 20 = 60.
    QTest::newRow("non-ASCII letters separate") << u"Café Bar"_s << u"CAF BAR"_s << 60;
    QTest::newRow("punctuation only") << u"***"_s << u"---"_s << 0;
    QTest::newRow("empty payee") << QString() << u"SHOP"_s << 0;
    QTest::newRow("empty signature") << u"SHOP"_s << QString() << 0;
    // Equal texts score 100 before any words are counted, and that includes two empty ones. The
    // guesser relies on it for lines without a payee.
    QTest::newRow("both empty") << QString() << QString() << 100;
}

void Test_tst_ximportmatch::wordScore()
{
    QFETCH(QString, payee);
    QFETCH(QString, signature);
    QFETCH(int, score);
    QCOMPARE(payeeWordScore(payee, signature), score);
}

// A guess is made only when all records scoring above the threshold, on the same account and
// recent enough, share one envelope. Otherwise the caller's default comes back.
void Test_tst_ximportmatch::guess_data()
{
    // Records of the past: "signature|envelope|days ago[|savings]" (envelope G, D, R or X for
    // a transfer, which has none).
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QString>("payee");
    QTest::addColumn<int>("threshold");
    QTest::addColumn<QString>("envelope"); // "" for the default

    const QStringList coffee{u"COFFEE SHOP 12|D|3"_s, u"COFFEE SHOP 12|D|10"_s,
                             u"COFFEE SHOP 40|D|20"_s};
    QTest::newRow("all in one envelope") << coffee << u"COFFEE SHOP 99"_s << 50 << u"D"_s;
    // All four signatures score 40 + 20 = 60 against the payee, above 50. They name two envelopes,
    // and the majority of three to one does not count.
    QTest::newRow("one in another envelope")
        << (coffee + QStringList{u"COFFEE SHOP 7|G|5"_s}) << u"COFFEE SHOP 99"_s << 50 << QString();
    QTest::newRow("the other one is too old")
        << (coffee + QStringList{u"COFFEE SHOP 7|G|95"_s}) << u"COFFEE SHOP 99"_s << 50 << u"D"_s;
    QTest::newRow("the other one is on another account")
        << (coffee + QStringList{u"COFFEE SHOP 7|G|5|savings"_s}) << u"COFFEE SHOP 99"_s << 50
        << u"D"_s;
    QTest::newRow("nothing resembles") << coffee << u"BOOK STORE"_s << 50 << QString();
    QTest::newRow("a transfer has no envelope")
        << QStringList{u"ATM WITHDRAWAL|X|3"_s} << u"ATM WITHDRAWAL"_s << 50 << QString();
    // The score of 40 + 10 equals the threshold, and it has to be greater. The next row lowers the
    // threshold by one and gets the envelope.
    QTest::newRow("first and third words are not above 50")
        << QStringList{u"POS CAFE 1|R|3"_s} << u"POS STORE 1"_s << 50 << QString();
    QTest::newRow("first and third words are above 49")
        << QStringList{u"POS CAFE 1|R|3"_s} << u"POS STORE 1"_s << 49 << u"R"_s;
    QTest::newRow("first word only at a low threshold")
        << QStringList{u"POS CAFE|R|3"_s} << u"POS STORE"_s << 0 << u"R"_s;
    // The five-word signature shares four words and gets 75, which is not above 75. Just the equal
    // one, with 100, remains, so G is not contested by R.
    QTest::newRow("only equal signatures from 75 on")
        << QStringList{u"A B C D E|R|3"_s, u"A B C D|G|3"_s} << u"A B C D"_s << 75 << u"G"_s;
    QTest::newRow("nothing above 100")
        << QStringList{u"SHOP|R|3"_s} << u"SHOP"_s << 100 << QString();
    // Even a score of 0 is above -1, so the payee plays no part and the common envelope of all
    // records is returned.
    QTest::newRow("below zero takes every record")
        << QStringList{u"SHOP|R|3"_s, u"OTHER|R|3"_s} << u"ZZZ"_s << -1 << u"R"_s;
    // An empty signature equals the empty payee and scores 100, while SHOP scores 0. Records
    // without a signature therefore decide.
    QTest::newRow("an empty payee takes the typed records")
        << QStringList{u"|G|3"_s, u"|G|4"_s, u"SHOP|R|3"_s} << QString() << 50 << u"G"_s;
}

// Fills the store from the row's text records, asks the guesser, then works out the same answer
// from a filtered query, so that the two ways cannot drift apart.
void Test_tst_ximportmatch::guess()
{
    QFETCH(QStringList, records);
    QFETCH(QString, payee);
    QFETCH(int, threshold);
    QFETCH(QString, envelope);

    ImportFixture f;
    const QDate today(2024, 3, 10);
    const QMap<QString, int> envelopes{{u"G"_s, f.groceries}, {u"D"_s, f.dining}, {u"R"_s, f.rent}};
    for (const QString& r : std::as_const(records)) {
        const QStringList parts = r.split(u'|');
        // The presence of a fourth part is what moves the record to savings; its text is not read.
        const int accountId = parts.size() > 3 ? f.savings : f.checking;
        const QDate date = today.addDays(-parts[2].toInt());
        // A transfer is built from a template because it links two accounts and carries no
        // envelope, which the fixture's record call would demand.
        if (parts[1] == "X"_L1) {
            XTemplate t;
            t.type = XTemplateType::Transfer;
            t.account = accountId;
            t.account2 = f.savings;
            t.date = t.date2 = date;
            t.amount = KvDecimal::fromCount(-500);
            f.doc->xManager.createXItem(t).setSign(parts[0]);
        } else {
            f.record(accountId, envelopes.value(parts[1]), date, -500, 2, QString(), u"Typed"_s,
                     date, parts[0]);
        }
    }
    // Ninety days back is the limit, so the record 95 days old in the rows above falls outside it.
    const QDate since = today.addDays(-90);
    const XEnvelopeGuesser guesser(f.doc->xManager, f.checking, since, threshold);
    // The default -7 differs from the -1 of a record without an envelope, so falling back cannot
    // be confused with returning a transfer's missing envelope.
    const int got = guesser.guess(payee, -7);
    QCOMPARE(got, envelope.isEmpty() ? -7 : envelopes.value(envelope));

    // The same as a query of the store with the filter gives.
    XIndex index;
    f.doc->xManager.refreshXIndex(index, XSumMode::None,
                                  XFilterPytoMatch(payee, f.checking, since, threshold),
                                  XSortInfo{XDataField::Date, Qt::DescendingOrder}, XSortContext{});
    QSet<int> found;
    for (const XIndexItem& i : index)
        found.insert(f.data(i.xid).envelope);
    // The set holds each envelope once, so a size of one means that all records found agree. The
    // lone value -1 comes from transfers and has to give the default as well.
    const int literal = found.size() == 1 && *found.begin() != -1 ? *found.begin() : -7;
    QCOMPARE(got, literal);
}

// Both lines have the record's day and amount and differ in payee alone, so their scores tie. The
// order of the lines in the statement then decides, and the record is used once.
void Test_tst_ximportmatch::equalScoresGoToTheEarlierLine()
{
    ImportFixture f;
    const XItem& r = f.record(f.checking, f.groceries, lineDay, -1000);
    const std::vector<XImportItem> lines{line(lineDay, -1000, u"A"_s),
                                         line(lineDay, -1000, u"B"_s)};
    XIndex index;
    f.doc->xManager.refreshXIndex(index, XSumMode::None, XImportFilter(f.checking, lineDay),
                                  XSortInfo{XDataField::Date, Qt::AscendingOrder}, XSortContext{});
    const XImportOptions options;
    const ScoreFunctor scoring(f.doc->xManager, options, lineDay);
    const std::vector<KvMatchMatrix::Match> pairs = XImportMatcher::match(index, lines, scoring);
    QCOMPARE(pairs.size(), std::size_t(1));
    // The left side of a pair is a position in the index and the right side one in the lines, so
    // the record's id has to be looked up through the index.
    QCOMPARE(index[int(pairs[0].left)].xid, r.getXid());
    QCOMPARE(pairs[0].right, std::uint64_t(0));
}

// The expected pairs follow from the scores: 100 for the very line, 97 for the reworded coffee, 95
// for a confirmed record with no shared word, 94 for a typed one on the day. The highest pair is
// taken first, and each record and line is used at most once.
void Test_tst_ximportmatch::confirmedRecordsPairWithRewordedLines_data()
{
    // Records of 4.50, in the order they are entered: "days|status|posted days|signature"
    // (days from the line's day; no posted date when empty). Lines of 4.50: "days|payee".
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QList<int>>("pairedWith"); // per line, the record's position, -1 for none

    const QString coffee = u"0|2|0|COFFEE HOUSE"_s;
    const QString reworded = u"0|Coffee House #12"_s;
    QTest::newRow("reworded, same posted date and amount")
        << QStringList{coffee} << QStringList{reworded} << QList<int>{0};
    QTest::newRow("reworded, another day: new")
        << QStringList{coffee} << QStringList{u"2|Coffee House #12"_s} << QList<int>{-1};
    QTest::newRow("its very line ranks above a reworded one")
        << QStringList{coffee} << QStringList{reworded, u"0|COFFEE HOUSE"_s} << QList<int>{-1, 0};
    QTest::newRow("a second coffee of the day beside its very line: new")
        << QStringList{coffee} << QStringList{u"0|COFFEE HOUSE"_s, u"0|COFFEE HOUSE"_s}
        << QList<int>{0, -1};
    // All four combinations score the same, whether the record is pending or cleared, so ties are
    // settled by order: first record with first line, second with second.
    QTest::newRow("two confirmed, two reworded: one to one")
        << QStringList{coffee, u"0|3|0|COFFEE HOUSE"_s} << QStringList{reworded, reworded}
        << QList<int>{0, 1};
    QTest::newRow("the reworded line ranks above another shop's of the day")
        << QStringList{coffee} << QStringList{u"0|BOOK NOOK"_s, reworded} << QList<int>{-1, 0};
    // The typed record comes first in date order; the line shares no word with the record.
    QTest::newRow("the bank's record ranks above one typed on the day")
        << QStringList{u"0|1||"_s, coffee} << QStringList{u"0|COFFEEHOUSE 12"_s} << QList<int>{1};
    QTest::newRow("a typed record takes the second coffee of the day")
        << QStringList{u"0|1||"_s, coffee} << QStringList{reworded, reworded} << QList<int>{1, 0};
    QTest::newRow("pending without a signature: its date decides")
        << QStringList{u"-1|2|0|"_s} << QStringList{reworded} << QList<int>{0};
}

// The fast pairing and the matrix over every pair agree on the rows' pairs.
void Test_tst_ximportmatch::confirmedRecordsPairWithRewordedLines()
{
    QFETCH(QStringList, records);
    QFETCH(QStringList, lines);
    QFETCH(QList<int>, pairedWith);

    ImportFixture f;
    // Ids in the order of entry, needed because the index is sorted by date and its positions
    // differ from the positions used in the rows.
    QList<int> xids;
    for (const QString& r : std::as_const(records)) {
        const QStringList parts = r.split(u'|');
        const QDate posted = parts[2].isEmpty() ? QDate() : lineDay.addDays(parts[2].toInt());
        xids << f.record(f.checking, f.groceries, lineDay.addDays(parts[0].toInt()), -450,
                         parts[1].toInt(), QString(), u"Coffee"_s, posted, parts[3])
                    .getXid();
    }
    std::vector<XImportItem> statement;
    for (const QString& l : std::as_const(lines)) {
        const QStringList parts = l.split(u'|');
        statement.push_back(line(lineDay.addDays(parts[0].toInt()), -450, parts[1]));
    }
    XIndex index;
    // The query starts thirty days before the line's day, so that a record dated earlier, like the
    // one at -1, is among the candidates.
    f.doc->xManager.refreshXIndex(index, XSumMode::None,
                                  XImportFilter(f.checking, lineDay.addDays(-30)),
                                  XSortInfo{XDataField::Date, Qt::AscendingOrder}, XSortContext{});
    const XImportOptions options;
    const ScoreFunctor scoring(f.doc->xManager, options, lineDay);
    // Turns pairs into one entry per line: the position at which its record was entered, or -1
    // when the line stays unpaired and would be new. Both pairings go through it, so they are
    // compared in the same form as the row.
    const auto paired = [&](const std::vector<KvMatchMatrix::Match>& pairs) {
        QList<int> records(qsizetype(statement.size()), -1);
        for (const KvMatchMatrix::Match& m : pairs)
            records[qsizetype(m.right)] = int(xids.indexOf(index[int(m.left)].xid));
        return records;
    };
    QCOMPARE(paired(XImportMatcher::match(index, statement, scoring)), pairedWith);
    QCOMPARE(
        paired(KvMatchMatrix::unique<XIndexItem, XImportItem>(index.items(), statement, scoring)),
        pairedWith);
}

// Records and lines whose scores tie and cross: the pairs and their order are those of the
// matrix over every pair.
void Test_tst_ximportmatch::pairsAsTheMatrixChooses()
{
    ImportFixture f;
    for (int day = 0; day < 6; ++day) {
        f.record(f.checking, f.groceries, lineDay.addDays(day), -1000);
        // Odd days carry a signature equal to the lines' payee. The line of day 0 therefore scores
        // 99 - 1 = 98 with the record of day 1 but 94 with the one of its own day, so the nearest
        // date is not always the best pair.
        f.record(f.checking, f.groceries, lineDay.addDays(day), -2000, 1, QString(), u"T"_s,
                 QDate(), day % 2 ? u"SHOP"_s : QString());
    }
    f.record(f.checking, f.groceries, lineDay, -3000, 1, u"77"_s);
    std::vector<XImportItem> lines;
    for (int day = 0; day < 6; ++day) {
        // These lines run from the last day to the first, opposite to the index, so that ties are
        // not settled alike by chance of equal order.
        lines.push_back(line(lineDay.addDays(5 - day), -1000, u"SHOP"_s));
        lines.push_back(line(lineDay.addDays(day), -2000, u"SHOP"_s));
    }
    // With unique numbers the record numbered 77 belongs to this line, forty days away. Without
    // them the dates decide and the unnumbered line of the same day wins, so the two passes of the
    // loop below choose differently.
    lines.push_back(line(lineDay.addDays(40), -3000, u"SHOP"_s, u"77"_s));
    lines.push_back(line(lineDay, -3000, u"SHOP"_s));
    XIndex index;
    f.doc->xManager.refreshXIndex(index, XSumMode::None, XImportFilter(f.checking, lineDay),
                                  XSortInfo{XDataField::Date, Qt::AscendingOrder}, XSortContext{});
    for (const bool unique : {true, false}) {
        XImportOptions options;
        options.uniqueChecks = unique;
        const ScoreFunctor scoring(f.doc->xManager, options, lineDay);
        const auto fast = XImportMatcher::match(index, lines, scoring);
        const auto all =
            KvMatchMatrix::unique<XIndexItem, XImportItem>(index.items(), lines, scoring);
        // The sizes are compared first because QCOMPARE leaves the function on failure, which
        // keeps the loop from indexing past the end of a shorter result.
        QCOMPARE(fast.size(), all.size());
        for (std::size_t i = 0; i < all.size(); ++i) {
            QCOMPARE(fast[i].left, all[i].left);
            QCOMPARE(fast[i].right, all[i].right);
            QCOMPARE(fast[i].score, all[i].score);
        }
    }
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc include after it is
// required because the class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(Test_tst_ximportmatch)
#include "tst_ximportmatch.moc"
