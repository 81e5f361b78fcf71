/*
 * Checks the SVG text that getPageSVG() returns and savePageSVG() writes. initTestCase() writes a
 * sample form once, and answerSample() sets up a client whose answers depend only on the area, row
 * and column, so each test can start with its own weaver and still get the same page. dump() turns
 * the SVG into normalised lines for the golden comparison, while other tests look at the bytes or
 * the element names directly. The last two use a form that does not exist and one without defs.
 */
#include "../goldenfile.h"
#include "kvformweaver.h"
#include "weaverclient.h"

#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

using namespace Qt::StringLiterals;

// A page written as SVG text, compared with a golden dump beside the test. Set
// BRELVO_UPDATE_GOLDEN=1 to write the golden file anew.
class TestKvFormWeaverSvg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pageMatchesGolden();
    void streamingTwiceGivesSameBytes();
    void elementsHavePlainNames();
    void savePageSvgWritesTheText();
    void unreadableFormGivesEmptyText();
    void clipWithoutDefsHasNoClipPath();

private:
    // The weaver's client for the sample form: every kind of area.
    void answerSample(WeaverClient& client) const;

    QTemporaryDir m_dir;
    QString m_form;
};

namespace {

// The SVG text as one line per element or text, indented by depth, with the attributes in
// their order and every number in six significant digits.
QString dump(const QByteArray& svg)
{
    QXmlStreamReader reader(svg);
    QStringList lines;
    int depth = 0;
    const auto normalise = [](const QString& value) {
        bool ok = false;
        const double number = value.toDouble(&ok);
        return ok ? QString::number(number, 'g', 6) : value;
    };
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            QString line = QString(depth * 2, u' ') + reader.qualifiedName().toString();
            const QXmlStreamAttributes attributes = reader.attributes();
            // Name and value go into one arg() call, so a percent sign in the name is not taken
            // for a place marker.
            for (const QXmlStreamAttribute& a : attributes)
                line += u" %1=\"%2\""_s.arg(a.qualifiedName().toString(),
                                            normalise(a.value().toString()));
            lines.append(line);
            ++depth;
        } else if (reader.isEndElement()) {
            --depth;
        } else if (reader.isCharacters() && !reader.isWhitespace()) {
            lines.append(QString(depth * 2, u' ') + u"\"%1\""_s.arg(reader.text().toString()));
        }
    }
    // The reader also stops at an error, so this line keeps a broken document from looking like a
    // short but valid one.
    if (reader.hasError())
        lines.append(u"XML error: "_s + reader.errorString());
    return lines.join(u'\n') + u'\n';
}

} // namespace

void TestKvFormWeaverSvg::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_form = m_dir.filePath(u"sample.svg"_s);
    // The numbers are those answerSample() switches on. They follow document order and skip the
    // rect inside the clipPath, so adding a shape in between shifts all later cases.
    QVERIFY(
        writeForm(m_form,
                  u"<defs><clipPath id='own'><rect x='0' y='0' width='5' height='5'/>"
                  "</clipPath></defs>\n"
                  "<rect x='100' y='50' width='800' height='40' fill='none'/>\n"    // 1 text
                  "<rect x='100' y='100' width='300' height='20'/>\n"               // 2 clipped
                  "<rect x='100' y='200' width='600' height='100'/>\n"              // 3 table
                  "<rect x='100' y='400' width='50' height='50' fill='#123456'/>\n" // 4 type 0
                  "<path d='M 200,400 H 250 V 450 H 200 Z' fill='red'/>\n"        // 5 type 5 0x8000
                  "<rect x='300' y='400' width='50' height='50' fill='blue'/>\n"  // 6 type 7 kept
                  "<rect x='400' y='400' width='50' height='50' fill='green'/>\n" // 7 type 7
                  "<rect x='500' y='400' width='50' height='50'/>\n" // 8 text, no alignment
                  "<circle cx='10' cy='10' r='5' fill='gray'/>"_s,
                  u"0 0 1000 1000"_s));
}

void TestKvFormWeaverSvg::answerSample(WeaverClient& client) const
{
    client.formPath = m_form;
    client.area = [](KvFormWeaver::RectInfo& info) {
        switch (info.area) {
        case 1:
            info.type = 1;
            // The ampersand and angle brackets must be escaped in the SVG; otherwise the reader in
            // dump() would report an error or see an element.
            info.text = u"Account Balances & <Totals>"_s;
            info.flags = 0x44;
            info.fontFamily = u"Helvetica"_s;
            break;
        case 2:
            info.type = 1;
            info.text = u"A clipped, large, italic and underlined right text"_s;
            info.flags = 0x8 | 0x20 | 0x80 | 0x100 | 0x2;
            info.textColor = QColor(0x20, 0x40, 0x60);
            info.fillColor = Qt::yellow;
            break;
        case 3:
            info.type = 2;
            info.rows = 2;
            // Shares of 2 and 1 over a width of 600 give columns of 400 and 200, and the two rows
            // are 50 high each.
            info.columnWidths = {2, 1};
            info.flags = 0x6000;
            info.fillColor = Qt::lightGray;
            info.lineWidth = 1.5;
            break;
        case 5:
            info.type = 5;
            info.flags = 0x8000;
            break;
        case 6:
            info.type = 7;
            info.flags = 0x10000;
            break;
        case 7:
            info.type = 7;
            break;
        case 8:
            info.type = 1;
            info.text = u"No alignment"_s;
            break;
        default:
            break; // area 4 stays type 0
        }
    };
    // Covers three kinds of cell: a filled heading in row 1, left text with further flags in row
    // 2, and a cell that keeps type 0 and has only a fill.
    client.cell = [](KvFormWeaver::RectInfo& info) {
        if (info.row == 1) {
            info.type = 1;
            info.flags = 4;
            info.fillColor = Qt::lightGray;
            info.text = info.column == 1 ? u"Name"_s : u"Balance"_s;
        } else if (info.column == 1) {
            info.type = 1;
            info.flags = 0x201 | 0x8;
            info.fillColor = Qt::white;
            info.text = u"Checking"_s;
        } else {
            info.fillColor = Qt::white; // a fill without text
        }
    };
}

void TestKvFormWeaverSvg::pageMatchesGolden()
{
    KvFormWeaver weaver;
    WeaverClient client(weaver);
    answerSample(client);
    const QString actual = dump(weaver.getPageSVG(1));

    const QString goldenPath =
        QStringLiteral(BRELVO_TEST_SOURCE_DIR) + u"/golden/weaver-page.txt"_s;
    QCOMPARE(actual, goldenText(goldenPath, actual, m_dir.path()));
}

void TestKvFormWeaverSvg::streamingTwiceGivesSameBytes()
{
    KvFormWeaver weaver;
    WeaverClient client(weaver);
    answerSample(client);
    const QByteArray first = weaver.getPageSVG(1);
    QVERIFY(!first.isEmpty());
    QCOMPARE(weaver.getPageSVG(1), first);
    // A single entry after two calls: the second text is made without asking the client for the
    // page again.
    QCOMPARE(client.pagesAsked(), QList<int>{1});
}

// Every element must belong to the SVG namespace without a prefix, declared just once on the whole
// page. The lower bound on the element count keeps the loop from passing on an almost empty
// document.
void TestKvFormWeaverSvg::elementsHavePlainNames()
{
    KvFormWeaver weaver;
    WeaverClient client(weaver);
    answerSample(client);
    const QByteArray svg = weaver.getPageSVG(1);
    QXmlStreamReader reader(svg);
    int elements = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        ++elements;
        QVERIFY2(!reader.qualifiedName().contains(u':'),
                 qPrintable(reader.qualifiedName().toString()));
        QCOMPARE(reader.namespaceUri(), "http://www.w3.org/2000/svg"_L1);
    }
    QVERIFY(!reader.hasError());
    QVERIFY(elements > 10);
    QCOMPARE(svg.count("xmlns="), 1);
}

void TestKvFormWeaverSvg::savePageSvgWritesTheText()
{
    KvFormWeaver weaver;
    WeaverClient client(weaver);
    answerSample(client);
    const QString path = m_dir.filePath(u"page.svg"_s);
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(100000, 'x')); // longer than the page: must be truncated
    }
    // The file is compared byte for byte with getPageSVG(), so any rest of the longer old content
    // would show.
    weaver.savePageSVG(1, path);
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), weaver.getPageSVG(1));

    weaver.savePageSVG(1, m_dir.filePath(u"missing-folder/page.svg"_s)); // no crash, no file
    QVERIFY(!QFile::exists(m_dir.filePath(u"missing-folder/page.svg"_s)));
}

// A form that cannot be read gives an empty result instead of a partial page.
void TestKvFormWeaverSvg::unreadableFormGivesEmptyText()
{
    KvFormWeaver weaver;
    WeaverClient client(weaver);
    client.formPath = m_dir.filePath(u"no-such-form.svg"_s);
    QVERIFY(weaver.getPageSVG(1).isEmpty());
}

// With flag 0x8 the drawn text refers to a clip path, but a form without a defs element gets no
// clipPath element. The two checks do not clash, because the attribute is spelled "clip-path" and
// the search is case-sensitive.
void TestKvFormWeaverSvg::clipWithoutDefsHasNoClipPath()
{
    const QString path = m_dir.filePath(u"nodefs.svg"_s);
    QVERIFY(writeForm(path, u"<rect x='1' y='2' width='300' height='40'/>"_s));
    KvFormWeaver weaver;
    WeaverClient client(weaver);
    client.formPath = path;
    client.area = [](KvFormWeaver::RectInfo& info) {
        info.type = 1;
        info.flags = 0x8 | 1;
        info.text = u"clipped"_s;
    };
    const QString text = dump(weaver.getPageSVG(1));
    QVERIFY(text.contains(u"clip-path=\"url(#clip_1_0_0)\""_s));
    QVERIFY(!text.contains(u"clipPath"_s));
}

QTEST_MAIN(TestKvFormWeaverSvg)
#include "tst_kvformweaversvg.moc"
