/*
 * Drives KvFormWeaver with small SVG forms written to a temporary folder and checks what it reads
 * from them and what it asks of its client. A WeaverClient attached to each weaver answers the
 * requests and logs them as "doc", "page", "area" and "cell" entries, so one comparison of that
 * log covers the order of requests as well as the caching. Client fields such as formPath have to
 * be set before the first call that reads a page. The last tests need no form: they check the text
 * shortening against a plain search and for whole characters.
 */
#include "kvformweaver.h"
#include "weaverclient.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

using RectList = QList<QRectF>;
using IntList = QList<int>;

// Reading page forms: which elements are areas, the page rectangle, table cells and the order
// and caching of the client's requests.
class TestKvFormWeaver : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this slot before the others, and if it fails the tests are not run, so no test
    // has to check the folder again.
    void initTestCase();

    void readForm_data();
    void readForm();
    void tableCells();
    void tableWithoutRowsOrColumnsAsksNoCell_data();
    void tableWithoutRowsOrColumnsAsksNoCell();
    void areaPresets();
    void samePageIsReadOnce();
    void pageCountIsAskedUntilKnown();
    void resetDocumentAsksAgain();

    void shortenMatchesOneByOneSearch_data();
    void shortenMatchesOneByOneSearch();
    void shortenNeverSplitsSurrogatePair();

private:
    // Only joins the name to the folder and creates nothing. The tests share that folder, so each
    // uses a file name of its own.
    QString form(const QString& name) const { return m_dir.filePath(name); }

    // The folder and the forms in it are deleted when the test object is destroyed.
    QTemporaryDir m_dir;
};

void TestKvFormWeaver::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestKvFormWeaver::readForm_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("viewBox");
    QTest::addColumn<bool>("missingFile");
    QTest::addColumn<QRectF>("pageRect");
    QTest::addColumn<RectList>("areas");

    const QString box = u"0 0 1000 1000"_s;
    const QRectF page(0, 0, 1000, 1000);
    // The rectangle inside defs gives no area, while the one inside g counts like those at the top
    // level.
    QTest::newRow("rects in document order, defs skipped")
        << u"<rect x='1' y='2' width='30' height='40'/>"
           "<defs><rect x='5' y='5' width='5' height='5'/></defs>"
           "<g><rect x='10' y='20' width='300' height='400'/></g>"
           "<rect x='0.5' y='600' width='99.5' height='10.25'/>"_s
        << box << false << page
        << RectList{{1, 2, 30, 40}, {10, 20, 300, 400}, {0.5, 600, 99.5, 10.25}};
    // A missing height reads as zero, and a zero extent makes no area. The areas left are numbered
    // without a gap, so the third rectangle becomes area 1.
    QTest::newRow("zero width and missing height are no areas")
        << u"<rect x='1' y='2' width='0' height='40'/><rect x='1' y='2' width='30'/>"
           "<rect x='3' y='4' width='5' height='6'/>"_s
        << box << false << page << RectList{{3, 4, 5, 6}};
    QTest::newRow("unreadable attribute reads as zero")
        << u"<rect x='abc' y='2' width='30' height='40'/>"_s << box << false << page
        << RectList{{0, 2, 30, 40}};
    // Only an extent of exactly zero rules a rectangle out. A negative one is passed on as it
    // stands, without being normalised.
    QTest::newRow("negative extent is an area")
        << u"<rect x='10' y='10' width='-5' height='5'/>"_s << box << false << page
        << RectList{{10, 10, -5, 5}};
    QTest::newRow("path across then down") << u"<path d='M 10,20 H 110 V 70 H 10 Z'/>"_s << box
                                           << false << page << RectList{{10, 20, 100, 50}};
    // Lower-case letters are read like upper-case ones, as absolute positions: v70 goes down to y
    // = 70 and h110 across to x = 110, which gives 100 by 50 from the corner 10,20.
    QTest::newRow("path down then across, lower case")
        << u"<path d='m10,20 v70 h110 v20 z'/>"_s << box << false << page
        << RectList{{10, 20, 100, 50}};
    QTest::newRow("path drawn leftwards and upwards is normalised")
        << u"<path d='M 110,70 H 10 V 20 H 110 Z'/>"_s << box << false << page
        << RectList{{10, 20, 100, 50}};
    // The last line stops at x = 12 instead of the starting 10, so the outline does not count as a
    // rectangle.
    QTest::newRow("path not closed on its start")
        << u"<path d='M 10,20 H 110 V 70 H 12 Z'/>"_s << box << false << page << RectList{};
    QTest::newRow("path of another shape")
        << u"<path d='M 10,20 L 110,70 Z'/><circle cx='5' cy='5' r='5'/>"_s << box << false << page
        << RectList{};
    // Without four parts the page rectangle stays empty, yet the areas are still found and asked
    // for.
    QTest::newRow("viewBox of three parts")
        << u"<rect x='1' y='2' width='3' height='4'/>"_s << u"0 0 1000"_s << false
        << QRectF(0, 0, 0, 0) << RectList{{1, 2, 3, 4}};
    QTest::newRow("viewBox with a double space")
        << u""_s << u"0  0 1000 1000"_s << false << QRectF(0, 0, 0, 0) << RectList{};
    // Only the unreadable part turns into zero; the height of 500 is kept.
    QTest::newRow("viewBox with an unreadable number")
        << u""_s << u"0 0 abc 500"_s << false << QRectF(0, 0, 0, 500) << RectList{};
    QTest::newRow("missing file") << u""_s << box << true << QRectF(0, 0, 0, 0) << RectList{};
    // The closing g does not match the open rect, so parsing fails there. What was read earlier
    // stays, including the rectangle nested in the unclosed one.
    QTest::newRow("malformed XML keeps the areas before the error")
        << u"<rect x='1' y='2' width='3' height='4'/><rect x='5' y='6' width='7' height='8'>"
           "<rect x='9' y='9' width='9' height='9'/></g>"_s
        << box << false << page << RectList{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 9, 9, 9}};
}

void TestKvFormWeaver::readForm()
{
    QFETCH(QString, body);
    QFETCH(QString, viewBox);
    QFETCH(bool, missingFile);
    QFETCH(QRectF, pageRect);
    QFETCH(RectList, areas);

    const QString path = form(u"read.svg"_s);
    // The rows share one file name, so a form left by the row before would otherwise be found in
    // the missing file case.
    QFile::remove(path);
    if (!missingFile)
        QVERIFY(writeForm(path, body, viewBox));

    KvFormWeaver weaver;
    WeaverClient client(weaver);
    client.formPath = path;
    QCOMPARE(weaver.getPageRects(2), areas);
    // This is answered from the page the call above has read. The log checked below has room for a
    // single page request.
    QCOMPARE(weaver.getPageRect(2), pageRect);

    // A page is requested once, even if its file is missing, and then its areas in order, counted
    // from 1. For two areas the log reads "page 2", "area 2/1", "area 2/2".
    QStringList expected{u"page 2"_s};
    for (int a = 1; a <= areas.size(); ++a)
        expected.append(u"area 2/%1"_s.arg(a));
    QCOMPARE(client.calls, expected);
    for (int a = 0; a < client.areasSeen.size(); ++a) {
        QCOMPARE(client.areasSeen[a].area, a + 1);
        QCOMPARE(client.areasSeen[a].rect, areas[a]);
    }
}

void TestKvFormWeaver::tableCells()
{
    const QString path = form(u"table.svg"_s);
    // The second rectangle shows that the cells of a table are asked for before the next area.
    QVERIFY(writeForm(path, u"<rect x='10' y='5' width='100' height='30'/>"
                            "<rect x='0' y='900' width='50' height='10'/>"_s));
    KvFormWeaver weaver;
    WeaverClient client(weaver);
    client.formPath = path;
    // The callback changes the request in place. Setting type 2 with rows and column widths is
    // what makes the weaver go on to ask for cells.
    client.area = [](KvFormWeaver::RectInfo& info) {
        if (info.area == 1) {
            info.type = 2;
            info.rows = 3;
            // The widths add up to 100, the width of the area, so each column is exactly as wide
            // as its number says.
            info.columnWidths = {50, 25, 25};
        }
    };
    weaver.getPageRects(1);

    QStringList expected{u"page 1"_s, u"area 1/1"_s};
    // Cells come row by row, with the columns running fastest and both counted from 1.
    for (int r = 1; r <= 3; ++r) {
        for (int c = 1; c <= 3; ++c)
            expected.append(u"cell 1/1/%1/%2"_s.arg(r).arg(c));
    }
    expected.append(u"area 1/2"_s);
    QCOMPARE(client.calls, expected);

    const QList<double> lefts{10, 60, 85};
    const QList<double> widths{50, 25, 25};
    for (const KvFormWeaver::RectInfo& cell : std::as_const(client.cellsSeen)) {
        QCOMPARE(cell.area, 1);
        // The height of 30 is split evenly over three rows. The cell in row 2, column 3 starts at
        // x = 85, y = 5 + 10 = 15 and measures 25 by 10.
        QCOMPARE(cell.rect, QRectF(lefts[cell.column - 1], 5 + (cell.row - 1) * 10.0,
                                   widths[cell.column - 1], 10));
        QCOMPARE(cell.columnWidths, (IntList{50, 25, 25}));
        // A cell keeps the column widths of its table but not its type, which starts again at 0.
        QCOMPARE(cell.type, 0);
        QCOMPARE(cell.text, QString());
    }
}

void TestKvFormWeaver::tableWithoutRowsOrColumnsAsksNoCell_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<IntList>("widths");
    QTest::newRow("no rows") << 0 << IntList{1, 2};
    // A negative row count has to behave like zero and must not lead to any cell request.
    QTest::newRow("negative rows") << -2 << IntList{1, 2};
    QTest::newRow("no columns") << 4 << IntList{};
}

void TestKvFormWeaver::tableWithoutRowsOrColumnsAsksNoCell()
{
    QFETCH(int, rows);
    QFETCH(IntList, widths);
    const QString path = form(u"empty-table.svg"_s);
    QVERIFY(writeForm(path, u"<rect x='10' y='5' width='100' height='30'/>"_s));
    KvFormWeaver weaver;
    WeaverClient client(weaver);
    client.formPath = path;
    client.area = [&](KvFormWeaver::RectInfo& info) {
        info.type = 2;
        info.rows = rows;
        info.columnWidths = widths;
        info.flags = 0x6000;
    };
    QImage image(100, 100, QImage::Format_ARGB32);
    // Declared after the image so that it is destroyed first; a painter must not outlive the
    // device it paints on. The pixels are never looked at, only the requests made while painting.
    QPainter painter(&image);
    weaver.renderPage(1, painter); // draws the lines of a table without cells
    QCOMPARE(client.calls, (QStringList{u"page 1"_s, u"area 1/1"_s}));
}

void TestKvFormWeaver::areaPresets()
{
    const QString path = form(u"presets.svg"_s);
    QVERIFY(writeForm(path, u"<rect x='1' y='2' width='3' height='4'/>"_s));
    KvFormWeaver weaver;
    WeaverClient client(weaver);
    client.formPath = path;
    // No area callback is set, so the recorded request shows the values the weaver fills in before
    // the client changes anything.
    weaver.getPageRects(7);
    QCOMPARE(client.areasSeen.size(), 1);
    const KvFormWeaver::RectInfo& info = client.areasSeen.first();
    QCOMPARE(info.page, 7);
    QCOMPARE(info.row, 0);
    QCOMPARE(info.column, 0);
    QCOMPARE(info.type, 0);
    QCOMPARE(info.flags, 0);
    QCOMPARE(info.text, QString());
    QCOMPARE(info.fontFamily, u"sans-serif"_s);
    QCOMPARE(info.margin, 0.1);
    QCOMPARE(info.textColor, QColor(Qt::black));
    // An invalid colour stands for no fill set, which is different from black or white.
    QVERIFY(!info.fillColor.isValid());
    QCOMPARE(info.lineWidth, 0.0);
    QCOMPARE(info.rows, 0);
    QVERIFY(info.columnWidths.isEmpty());
}

void TestKvFormWeaver::samePageIsReadOnce()
{
    const QString path = form(u"pages.svg"_s);
    QVERIFY(writeForm(path, u"<rect x='1' y='2' width='3' height='4'/>"_s));
    KvFormWeaver weaver;
    WeaverClient client(weaver);
    client.formPath = path;
    weaver.getPageRects(1);
    weaver.getPageRect(1);
    QCOMPARE(client.calls, (QStringList{u"page 1"_s, u"area 1/1"_s}));
    weaver.getPageRects(2);
    // Only one page is held at a time. Reading page 2 replaces page 1, so going back asks for page
    // 1 again.
    weaver.getPageRects(1);
    QCOMPARE(client.pagesAsked(), (IntList{1, 2, 1}));

    // Page 0 before any page was read is the empty page held at the start: nothing is asked.
    KvFormWeaver fresh;
    WeaverClient freshClient(fresh);
    QCOMPARE(fresh.getPageRects(0), RectList{});
    QVERIFY(freshClient.calls.isEmpty());
}

void TestKvFormWeaver::pageCountIsAskedUntilKnown()
{
    KvFormWeaver weaver;
    WeaverClient client(weaver);
    client.pageCount = 0;
    // A count of 0 means not known yet and is not kept, so the next call asks again. Once 5 has
    // been given it stays, and the later 9 is never seen.
    QCOMPARE(weaver.getPageCount(), 0);
    client.pageCount = 5;
    QCOMPARE(weaver.getPageCount(), 5);
    client.pageCount = 9;
    QCOMPARE(weaver.getPageCount(), 5);
    QCOMPARE(client.calls, (QStringList{u"doc"_s, u"doc"_s}));
}

void TestKvFormWeaver::resetDocumentAsksAgain()
{
    const QString path = form(u"reset.svg"_s);
    QVERIFY(writeForm(path, u"<rect x='1' y='2' width='3' height='4'/>"_s));
    KvFormWeaver weaver;
    WeaverClient client(weaver);
    client.formPath = path;
    client.pageCount = 3;
    weaver.getPageCount();
    weaver.getPageRects(1);
    // Drops both the page count and the page held. Without the second part, the request for page 1
    // below would be answered from memory and the log would end after the second "doc".
    weaver.resetDocument();
    client.pageCount = 4;
    QCOMPARE(weaver.getPageCount(), 4);
    weaver.getPageRects(1);
    QCOMPARE(client.calls, (QStringList{u"doc"_s, u"page 1"_s, u"area 1/1"_s, u"doc"_s, u"page 1"_s,
                                        u"area 1/1"_s}));
}

namespace {

// A measure in which each character has a width: wide letters 3, "." 1, everything else 2.
int measure(const QString& text)
{
    int width = 0;
    // The || binds tighter than the ?:, so W and M both give 3. "Grocer" measures 6 * 2 = 12.
    for (QChar c : text)
        width += c == u'W' || c == u'M' ? 3 : (c == u'.' ? 1 : 2);
    return width;
}

// The cut the shortening rule describes: drop one more character at a time until the text
// with "..." fits, and stop at "..." alone.
QString oneByOne(const QString& text, int available)
{
    // Text that fits is returned untouched, without dots. "Grocer" in 11 first becomes "Groce..."
    // at 13, then "Groc..." at 11, which fits. The bound on k ends the search at the dots alone,
    // even if they are too wide.
    QString s = text;
    for (qsizetype k = 1; measure(s) > available && k <= text.size(); ++k)
        s = text.left(text.size() - k) + u"..."_s;
    return s;
}

} // namespace

void TestKvFormWeaver::shortenMatchesOneByOneSearch_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("available");

    const QString memo = u"POS PURCHASE 4821 WWW MARKET MAIN ST SPRINGFIELD"_s;
    QTest::newRow("fits with room") << u"Grocer"_s << 20;
    QTest::newRow("fits exactly") << u"Grocer"_s << 12;
    QTest::newRow("one character too many") << u"Grocer"_s << 11;
    QTest::newRow("long memo, room for a third") << memo << 35;
    // The memo measures 101 and the room is 100. Dropping one letter but adding dots gives 102, so
    // two letters have to go.
    QTest::newRow("long memo, room for all but one") << memo << measure(memo) - 1;
    QTest::newRow("wide letters mixed in") << u"WMWMaWMWMaWMWMa"_s << 20;
    QTest::newRow("room for the ellipsis only") << memo << 3;
    // The dots alone measure 3 and are still the result, although the room is 1.
    QTest::newRow("room for less than the ellipsis") << memo << 1;
    QTest::newRow("single character too wide") << u"W"_s << 2;
    QTest::newRow("empty text") << u""_s << 0;
    // The ten letters measure 20, so the steps up to 18 cut the text and those from 21 on leave it
    // whole.
    for (int available = 3; available <= 30; available += 3)
        QTest::addRow("ten characters into %d", available) << u"abcdefghij"_s << available;
}

void TestKvFormWeaver::shortenMatchesOneByOneSearch()
{
    QFETCH(QString, text);
    QFETCH(int, available);
    int measured = 0;
    const QString result = KvFormWeaver::shorten(text, u"..."_s, [&](const QString& s) {
        ++measured;
        return measure(s) <= available;
    });
    QCOMPARE(result, oneByOne(text, available));
    // Bisection: a handful of measurements however long the text.
    QVERIFY2(measured <= 2 + 8, qPrintable(u"%1 measurements"_s.arg(measured)));
}

void TestKvFormWeaver::shortenNeverSplitsSurrogatePair()
{
    // "ab" followed by three characters outside the basic plane (two UTF-16 units each).
    const QString text = u"ab\U0001F600\U0001F601\U0001F602"_s;
    // A cut by units alone would go wrong at width 9: "ab" plus half a pair measures 6, and with
    // the dots exactly 9. The pair has to go as a whole, which leaves "ab..." at 7. That is why
    // the plain search above is no yardstick here.
    for (int available = 0; available <= 20; ++available) {
        const QString result = KvFormWeaver::shorten(
            text, u"..."_s, [&](const QString& s) { return measure(s) <= available; });
        for (qsizetype i = 0; i < result.size(); ++i) {
            if (result.at(i).isHighSurrogate())
                QVERIFY2(i + 1 < result.size() && result.at(i + 1).isLowSurrogate(),
                         qPrintable(u"half a character at width %1"_s.arg(available)));
            if (result.at(i).isLowSurrogate())
                QVERIFY(i > 0 && result.at(i - 1).isHighSurrogate());
        }
        // The dots alone are the one result allowed to be wider than the room, as happens for
        // widths 0 to 2.
        QVERIFY(measure(result) <= available || result == u"..."_s);
    }
}

// Creates a GUI application object, which Qt's fonts need when a page is painted. The moc include
// below belongs to the class defined in this source file.
QTEST_MAIN(TestKvFormWeaver)
#include "tst_kvformweaver.moc"
