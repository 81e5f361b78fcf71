/*
 * Checks what KvFormWeaver paints on a page by catching the painting in memory. Each test passes
 * draw() one area and callbacks that fill in the RectInfo of the area and of its table cells;
 * draw() writes the form, has a weaver paint page 1 on a RecordingDevice and returns the
 * Recording. The device's engine appends to it in painting order, so an index also tells what lies
 * beneath what. Expected positions are worked out from the area's rectangle and, for text, from
 * the metrics of the recorded font.
 */
#include "kvformweaver.h"
#include "weaverclient.h"

#include <QFontDatabase>
#include <QPaintEngine>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// What a page drew: texts with their position and font, lines, and filled rectangles.
struct Recording
{
    struct Text
    {
        QString text;
        QPointF position;
        QFont font;
    };
    struct Fill
    {
        QRectF rect;
        QColor colour;
    };
    QList<Text> texts;
    QList<QLineF> lines;
    QList<Fill> fills;
};

// A paint engine that records instead of drawing. It takes the painter's transformations as
// state, so it is handed logical coordinates; fills are recorded mapped to the device.
class RecordingEngine final : public QPaintEngine
{
public:
    // The engine keeps only a reference, so the recording must outlive it. Claiming AllFeatures
    // stops QPainter from emulating features itself, which could turn a plain rectangle into a
    // path, and paths are not recorded.
    explicit RecordingEngine(Recording& recording)
        : QPaintEngine(QPaintEngine::AllFeatures)
        , m_recording(recording)
    {
    }
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    Type type() const override { return QPaintEngine::User; }

    // p is the start of the baseline, not the top left corner of the text; placement() therefore
    // adds an ascent to the top of its box.
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        m_recording.texts.append({item.text(), p, item.font()});
    }
    void drawLines(const QLineF* lines, int count) override
    {
        for (int i = 0; i < count; ++i)
            m_recording.lines.append(lines[i]);
    }
    void drawLines(const QLine* lines, int count) override
    {
        for (int i = 0; i < count; ++i)
            m_recording.lines.append(QLineF(lines[i]));
    }
    // The brush is read from the painter at the time of the call, since updateState() stores
    // nothing. A rectangle with an outline only leaves no record, neither as a fill nor as lines.
    void drawRects(const QRectF* rects, int count) override
    {
        const QBrush brush = painter()->brush();
        if (brush.style() == Qt::NoBrush)
            return;
        for (int i = 0; i < count; ++i)
            m_recording.fills.append(
                {painter()->combinedTransform().mapRect(rects[i]), brush.color()});
    }
    void drawRects(const QRect* rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QRectF r(rects[i]);
            drawRects(&r, 1);
        }
    }
    // Shapes that arrive as paths or polygons leave no trace, so a fill counts here only if it is
    // painted as a rectangle.
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}

private:
    Recording& m_recording;
};

// A 1000 x 1000 device at 96 dpi whose drawing is recorded.
class RecordingDevice final : public QPaintDevice
{
public:
    RecordingDevice()
        : m_engine(recording)
    {
    }
    QPaintEngine* paintEngine() const override { return &m_engine; }
    // Must stay declared before m_engine, which binds a reference to it during construction and is
    // destroyed first.
    Recording recording;

protected:
    // The sizes agree with each other: 1000 pixels at 96 dpi are 1000 / 96 * 25.4 = 264.6 mm,
    // rounded to 265.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 1000;
        case PdmWidthMM:
        case PdmHeightMM:
            return 265;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    mutable RecordingEngine m_engine;
};

const QString Family = u"DejaVu Sans"_s;

} // namespace

// Drawing a page: texts (placement, style, shortening), table fills and lines.
class TestKvFormWeaverDraw : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void tableLines_data();
    void tableLines();
    void fillWithoutText();
    void tableFillAndCellFills();
    void placement_data();
    void placement();
    void styleFlags();
    void shortening_data();
    void shortening();
    void areasLandInViewBoxUnits();

private:
    // Draws page 1 of a form of one area (x, y, w, h in a 1000 x 1000 viewBox) answered by
    // answer, and, for a table, cells answered by cell.
    Recording draw(const QRectF& area, std::function<void(KvFormWeaver::RectInfo&)> answer,
                   std::function<void(KvFormWeaver::RectInfo&)> cell = {},
                   const QString& viewBox = u"0 0 1000 1000"_s);
    // The inner rectangle a text is placed in.
    static QRectF inner(const QRectF& rect, double margin = 0.1);

    QTemporaryDir m_dir;
};

void TestKvFormWeaverDraw::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(QFontDatabase::hasFamily(Family), "the DejaVu fonts are not installed");
}

// Uses a new weaver and client for each call, so only the form's file name is shared between
// calls. With the default viewBox one unit is one device pixel, which lets tests compare recorded
// fills directly with area coordinates. The callbacks may capture the caller's locals by
// reference, because the client holding them is gone on return.
Recording TestKvFormWeaverDraw::draw(const QRectF& area,
                                     std::function<void(KvFormWeaver::RectInfo&)> answer,
                                     std::function<void(KvFormWeaver::RectInfo&)> cell,
                                     const QString& viewBox)
{
    const QString path = m_dir.filePath(u"draw.svg"_s);
    writeForm(path,
              u"<rect x='%1' y='%2' width='%3' height='%4' fill='none'/>"_s.arg(area.x())
                  .arg(area.y())
                  .arg(area.width())
                  .arg(area.height()),
              viewBox);
    KvFormWeaver weaver;
    WeaverClient client(weaver);
    client.formPath = path;
    client.area = std::move(answer);
    client.cell = std::move(cell);
    RecordingDevice device;
    {
        QPainter painter(&device);
        weaver.renderPage(1, painter);
    }
    return device.recording;
}

// The inset is the same on all four sides and comes from the height alone: 0.05 of it plus the
// margin. For 800 x 50 at (100, 100) that is 2.5 + 5 = 7.5, which leaves 785 x 35 at (107.5,
// 107.5).
QRectF TestKvFormWeaverDraw::inner(const QRectF& rect, double margin)
{
    const float m = float(margin * rect.height());
    const float e = float(rect.height() * 0.05 + m);
    return QRectF(rect.x() + e, rect.y() + e, rect.width() - 2 * e, rect.height() - 2 * e);
}

void TestKvFormWeaverDraw::tableLines_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("vertical");
    QTest::addColumn<int>("horizontal");
    // 0x6000 joins 0x2000, the column lines, and 0x4000, the row lines. Both outer edges are drawn
    // too, so 3 rows need 4 lines and 5 rows need 6.
    QTest::newRow("both") << 0x6000 << 3 << 4 << 4;
    QTest::newRow("columns only") << 0x2000 << 3 << 4 << 0;
    QTest::newRow("rows only") << 0x4000 << 5 << 0 << 6;
    QTest::newRow("none") << 0 << 3 << 0 << 0;
}

void TestKvFormWeaverDraw::tableLines()
{
    QFETCH(int, flags);
    QFETCH(int, rows);
    QFETCH(int, vertical);
    QFETCH(int, horizontal);
    const QRectF rect(100, 200, 400, 300);
    const Recording r = draw(rect, [&](KvFormWeaver::RectInfo& info) {
        info.type = 2;
        info.flags = flags;
        info.rows = rows;
        info.columnWidths = {50, 25, 25};
    });
    QList<double> xs;
    QList<double> ys;
    for (const QLineF& line : r.lines) {
        // Sorting by direction also checks the extent: a column line must span the full height and
        // a row line the full width, so lines drawn cell by cell would fail.
        if (line.x1() == line.x2()) {
            QCOMPARE(line.y1(), rect.top());
            QCOMPARE(line.y2(), rect.bottom());
            xs.append(line.x1());
        } else {
            QCOMPARE(line.y1(), line.y2());
            QCOMPARE(line.x1(), rect.left());
            QCOMPARE(line.x2(), rect.right());
            ys.append(line.y1());
        }
    }
    QCOMPARE(xs.size(), vertical);
    QCOMPARE(ys.size(), horizontal);
    // Column widths are shares of their sum: 50, 25 and 25 over 400 units put the edges at 100,
    // 300, 400 and 500, expected from left to right.
    if (vertical)
        QCOMPARE(xs, (QList<double>{100, 300, 400, 500}));
    if (horizontal) {
        QCOMPARE(ys.first(), rect.top());
        QCOMPARE(ys.last(), rect.bottom());
    }
    QVERIFY(r.texts.isEmpty());
}

// A cell whose type stays 0 is still filled, but its text is dropped. The shares 1 and 2 split the
// 300 units into 100 and 200.
void TestKvFormWeaverDraw::fillWithoutText()
{
    const Recording r = draw(
        QRectF(100, 100, 300, 100),
        [](KvFormWeaver::RectInfo& info) {
            info.type = 2;
            info.rows = 1;
            info.columnWidths = {1, 2};
        },
        [](KvFormWeaver::RectInfo& info) {
            info.fillColor = Qt::green; // type left at 0
            info.text = u"never drawn"_s;
        });
    QCOMPARE(r.fills.size(), 2);
    QCOMPARE(r.fills[0].rect, QRectF(100, 100, 100, 100));
    QCOMPARE(r.fills[1].rect, QRectF(200, 100, 200, 100));
    QCOMPARE(r.fills[1].colour, QColor(Qt::green));
    QVERIFY(r.texts.isEmpty());
}

void TestKvFormWeaverDraw::tableFillAndCellFills()
{
    const Recording r = draw(
        QRectF(0, 0, 200, 100),
        [](KvFormWeaver::RectInfo& info) {
            info.type = 2;
            info.rows = 2;
            info.columnWidths = {1};
            info.fillColor = Qt::lightGray;
        },
        [](KvFormWeaver::RectInfo& info) {
            info.type = 1;
            info.text = u"Row %1"_s.arg(info.row);
            info.fillColor = info.row == 1 ? QColor(Qt::white) : QColor();
            info.flags = 1;
        });
    // The table first, then the filled cell (as a cell and again as a text area); the cell
    // without a fill colour gets none.
    QVERIFY(r.fills.size() >= 2);
    QCOMPARE(r.fills[0].colour, QColor(Qt::lightGray));
    QCOMPARE(r.fills[0].rect, QRectF(0, 0, 200, 100));
    // The number of repeats is left open, but each one must be white and cover row 1, which is 100
    // / 2 = 50 high.
    for (qsizetype i = 1; i < r.fills.size(); ++i) {
        QCOMPARE(r.fills[i].colour, QColor(Qt::white));
        QCOMPARE(r.fills[i].rect, QRectF(0, 0, 200, 50));
    }
    QCOMPARE(r.texts.size(), 2);
    QCOMPARE(r.texts[0].text, u"Row 1"_s);
    QCOMPARE(r.texts[1].text, u"Row 2"_s);
}

void TestKvFormWeaverDraw::placement_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("where");
    QTest::newRow("no alignment flag is left") << 0 << u"left"_s;
    QTest::newRow("left") << 1 << u"left"_s;
    QTest::newRow("right") << 2 << u"right"_s;
    QTest::newRow("centre") << 4 << u"centre"_s;
}

void TestKvFormWeaverDraw::placement()
{
    QFETCH(int, flags);
    QFETCH(QString, where);
    const QRectF rect(100, 100, 800, 50);
    const QString text = u"Placed"_s;
    const Recording r = draw(rect, [&](KvFormWeaver::RectInfo& info) {
        info.type = 1;
        info.flags = flags;
        info.text = text;
        info.fontFamily = Family;
    });
    QCOMPARE(r.texts.size(), 1);
    const Recording::Text& drawn = r.texts.first();
    QCOMPARE(drawn.text, text);
    const QRectF box = inner(rect);
    const double width = QFontMetricsF(drawn.font).horizontalAdvance(text);
    // The inner box runs from 107.5 to 892.5: left text starts at 107.5, right text ends at 892.5
    // and centred text has its middle at 500.
    const double left = where == u"left"_s    ? box.left()
                        : where == u"right"_s ? box.right() - width
                                              : box.center().x() - width / 2;
    QVERIFY2(qAbs(drawn.position.x() - left) < 1.5,
             qPrintable(u"x %1, expected %2"_s.arg(drawn.position.x()).arg(left)));
    // At the top of the inner rectangle: the baseline one ascent below its top.
    const double baseline = box.top() + QFontMetricsF(drawn.font).ascent();
    QVERIFY2(qAbs(drawn.position.y() - baseline) < 1.5,
             qPrintable(u"y %1, expected %2"_s.arg(drawn.position.y()).arg(baseline)));
    // The glyphs take the inner height less the descent's share.
    const QFontMetricsF plain{QFont(Family)};
    // Only the ratio of descent to ascent is taken from the plain font, not its size. A ratio of
    // 0.25, for example, gives 35 * 0.75 = 26.25, so 26 pixels.
    const int pixels = qRound(box.height() * (1 - plain.descent() / plain.ascent()));
    QCOMPARE(drawn.font.pixelSize(), pixels);
}

void TestKvFormWeaverDraw::styleFlags()
{
    const Recording r = draw(QRectF(0, 0, 400, 40), [](KvFormWeaver::RectInfo& info) {
        info.type = 1;
        info.flags = 0x40 | 0x80 | 0x100 | 0x20;
        info.text = u"Styled"_s;
        info.fontFamily = Family;
    });
    QCOMPARE(r.texts.size(), 1);
    const QFont font = r.texts.first().font;
    QCOMPARE(font.weight(), QFont::Bold);
    QCOMPARE(font.style(), QFont::StyleItalic);
    QVERIFY(font.underline());
    QCOMPARE(font.family(), Family);
    const QFontMetricsF plain{QFont(Family)};
    // Here the descent's share is added where the normal size subtracts it. The inner height is 40
    // - 2 * 6 = 28, so a ratio of 0.25 would give 35 pixels instead of 21.
    const int large =
        qRound(inner(QRectF(0, 0, 400, 40)).height() * (1 + plain.descent() / plain.ascent()));
    QCOMPARE(font.pixelSize(), large);
}

void TestKvFormWeaverDraw::shortening_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("width");
    QTest::addColumn<QString>("drawn"); // what must be drawn; empty: any longest fitting cut

    const QString thirty = u"Grocery run at the Main Market"_s;
    // A height of 24 makes the inset 3.6, so the widths 120, 40 and 12 leave 112.8, 32.8 and 4.8
    // for the text.
    QTest::newRow("thirty characters in room for ten") << thirty << 120.0 << QString();
    QTest::newRow("room for one character and the ellipsis") << thirty << 40.0 << QString();
    QTest::newRow("room for nothing gives the ellipsis alone") << thirty << 12.0 << u"..."_s;
    QTest::newRow("a text that fits is whole") << u"Cafe"_s << 300.0 << u"Cafe"_s;
    // Each of the six symbols takes two UTF-16 units, so a cut counted in units could split one.
    QTest::newRow("characters outside the basic plane")
        << u"Gifts \U0001F381\U0001F381\U0001F381\U0001F381\U0001F381\U0001F381"_s << 90.0
        << QString();
}

// Most rows fix no result, as it depends on the font's metrics. The test checks instead that the
// drawn text is a prefix plus three dots, that it fits, and that a longer prefix would not. With
// an empty prefix the dots are accepted even if they are wider than the room.
void TestKvFormWeaverDraw::shortening()
{
    QFETCH(QString, text);
    QFETCH(double, width);
    QFETCH(QString, drawn);
    const QRectF rect(100, 100, width, 24);
    const Recording r = draw(rect, [&](KvFormWeaver::RectInfo& info) {
        info.type = 1;
        info.flags = 0x201;
        info.text = text;
        info.fontFamily = Family;
    });
    QCOMPARE(r.texts.size(), 1);
    if (!drawn.isEmpty())
        QCOMPARE(r.texts.first().text, drawn);
    const QString shown = r.texts.first().text;
    const QFontMetricsF metrics(r.texts.first().font);
    const double room = inner(rect).width();
    const auto fits = [&](const QString& s) {
        return metrics.horizontalAdvance(s) <= room;
    };
    if (shown == text) {
        QVERIFY(fits(text));
        return;
    }
    QVERIFY2(shown.endsWith(u"..."_s), qPrintable(shown));
    const QString prefix = shown.chopped(3);
    QVERIFY(text.startsWith(prefix));
    QVERIFY2(prefix.isEmpty() || fits(shown), qPrintable(shown));
    // The longest prefix that fits: one more character (a whole one) does not.
    qsizetype more = prefix.size() + 1;
    // Takes both halves of a surrogate pair: after the 6 units of "Gifts ", more goes from 7 to 8.
    if (more < text.size() && text.at(more - 1).isHighSurrogate())
        ++more;
    if (more < text.size())
        QVERIFY2(!fits(text.left(more) + u"..."_s), qPrintable(shown));
    QVERIFY(prefix.isEmpty() || !prefix.back().isHighSurrogate());
}

void TestKvFormWeaverDraw::areasLandInViewBoxUnits()
{
    // A viewBox ten times the device: the area's fill lands at a tenth of its coordinates.
    const Recording r = draw(
        QRectF(1000, 2000, 3000, 1000),
        [](KvFormWeaver::RectInfo& info) {
            info.type = 1;
            info.text = u"Scaled"_s;
            info.fillColor = Qt::red;
        },
        {}, u"0 0 10000 10000"_s);
    // The fill shows the scale because the engine maps it to the device. The text is only counted,
    // as its position is recorded in logical units.
    QCOMPARE(r.fills.size(), 1);
    QCOMPARE(r.fills.first().rect, QRectF(100, 200, 300, 100));
    QCOMPARE(r.texts.size(), 1);
}

QTEST_MAIN(TestKvFormWeaverDraw)
#include "tst_kvformweaverdraw.moc"
