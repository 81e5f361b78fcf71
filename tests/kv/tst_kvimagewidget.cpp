/*
 * Checks what the picture widget paints, which sizes it reports and what it signals on a mouse
 * press. The tests save small flat-coloured PNG files with savePicture() into one temporary folder
 * and build a widget on the path. Painting tests then go through render(), which paints the widget
 * over a known background colour, and read the result back pixel by pixel, either as a bounding
 * box from areaOf() or at single points. The exact colour comparison relies on flat colours, so a
 * new test picture should keep to them.
 */
#include "kvimagewidget.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestKvImageWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void sizeHintIsImageSize();
    void unreadablePictureDrawsNothing();
    void placement_data();
    void placement();
    void transparentCornerLeavesBackground();
    void pressReportsRoundedPosition_data();
    void pressReportsRoundedPosition();

private:
    // Saves a w x h picture: `corner` at the top-left pixel, `fill` everywhere else.
    QString savePicture(const QString& name, int w, int h, QColor fill, QColor corner);
    // The widget as painted over a background of `under`.
    static QImage render(KvImageWidget& widget, QColor under);
    // The bounding box of the pixels of `colour` in `image`.
    static QRect areaOf(const QImage& image, QColor colour);

    // Shared by all tests and deleted with its files when the test object goes. Saving under a
    // name already used replaces the earlier picture, which the data rows of placement() rely on.
    QTemporaryDir m_dir;
};

void TestKvImageWidget::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

QString TestKvImageWidget::savePicture(const QString& name, int w, int h, QColor fill,
                                       QColor corner)
{
    // This format stores alpha next to unscaled colour values, so a half-transparent corner such
    // as (0, 255, 0, 128) reaches the PNG unchanged.
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(fill);
    // Has to follow fill(), which would overwrite the corner. It also needs a picture of at least
    // one pixel.
    image.setPixelColor(0, 0, corner);
    const QString path = m_dir.filePath(name);
    if (!image.save(path, "PNG"))
        qWarning("could not save the picture");
    return path;
}

QImage TestKvImageWidget::render(KvImageWidget& widget, QColor under)
{
    QImage out(widget.size(), QImage::Format_ARGB32);
    out.fill(under);
    // The empty flags matter: by default render() also paints the window background, which would
    // cover `under` and hide what the widget leaves unpainted.
    widget.render(&out, QPoint(), QRegion(), QWidget::RenderFlags());
    return out;
}

QRect TestKvImageWidget::areaOf(const QImage& image, QColor colour)
{
    // Uniting a null rectangle with a one-pixel one gives the latter, so the first match starts
    // the box. Without a match the result stays null.
    QRect area;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                area |= QRect(x, y, 1, 1);
    return area;
}

void TestKvImageWidget::sizeHintIsImageSize()
{
    KvImageWidget widget(savePicture(u"hint.png"_s, 37, 21, Qt::red, Qt::red));
    // Width and height differ, so swapping them would be noticed.
    QCOMPARE(widget.sizeHint(), QSize(37, 21));
    // The minimum does not follow the picture: a layout may shrink the widget to 10 by 10 although
    // the picture is 37 by 21.
    QCOMPARE(widget.minimumSize(), QSize(10, 10));
}

void TestKvImageWidget::unreadablePictureDrawsNothing()
{
    KvImageWidget widget(m_dir.filePath(u"missing.png"_s));
    // render() takes its image size from the widget, which is never shown here, so the size must
    // be set first.
    widget.resize(20, 20);
    const QImage out = render(widget, Qt::magenta);
    QCOMPARE(areaOf(out, Qt::magenta), QRect(0, 0, 20, 20));
}

void TestKvImageWidget::placement_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("widget");
    QTest::addColumn<KvImageWidget::Mode>("mode");
    QTest::addColumn<QRect>("drawn"); // where the picture's blue lands, clipped to the widget

    using M = KvImageWidget::Mode;
    // The smaller scale wins: min(100/200, 100/100) = 0.5 gives 100 by 50, and the top is (100 -
    // 50) / 2 = 25.
    QTest::newRow("wide picture fits: full width, centred")
        << QSize(200, 100) << QSize(100, 100) << M::Fit << QRect(0, 25, 100, 50);
    // The larger scale wins: max(0.5, 1) = 1 keeps 200 by 100, of which the widget can show only
    // 100 by 100.
    QTest::newRow("wide picture covers: full height, clipped")
        << QSize(200, 100) << QSize(100, 100) << M::Cover << QRect(0, 0, 100, 100);
    QTest::newRow("tall picture fits: full height, centred")
        << QSize(50, 100) << QSize(100, 100) << M::Fit << QRect(25, 0, 50, 100);
    QTest::newRow("same ratio fills the widget")
        << QSize(40, 20) << QSize(80, 40) << M::Fit << QRect(0, 0, 80, 40);
    // The scale is 21/30 = 0.7, so the height is 7 and the top is (21 - 7) / 2 = 7.
    QTest::newRow("odd sizes round down and centre")
        << QSize(30, 10) << QSize(21, 21) << M::Fit << QRect(0, 7, 21, 7);
}

void TestKvImageWidget::placement()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, widget);
    QFETCH(KvImageWidget::Mode, mode);
    QFETCH(QRect, drawn);

    // A transparent corner pixel keeps the ground out of the way, so every blue pixel is the
    // picture's.
    const QString path = savePicture(u"place.png"_s, picture.width(), picture.height(), Qt::blue,
                                     QColor(0, 0, 0, 0));
    KvImageWidget w(path, mode);
    w.resize(widget);
    const QImage out = render(w, Qt::magenta);
    // The see-through corner does not shrink the box, because other blue pixels of the top row and
    // left column still reach its edges.
    QCOMPARE(areaOf(out, QColor(Qt::blue)), drawn);
}

void TestKvImageWidget::transparentCornerLeavesBackground()
{
    struct Case
    {
        const char* name;
        QColor corner;
        QColor expectedGround;
    };
    // Blended over magenta this colour would give about (127, 128, 127). The last case expects
    // pure green instead, so the ground must be painted with the alpha dropped.
    const QColor halfGreen(0, 255, 0, 128);
    const Case cases[] = {
        {"transparent corner", QColor(0, 0, 0, 0), QColor(Qt::magenta)},
        {"opaque corner", QColor(Qt::green), QColor(Qt::green)},
        {"half-transparent corner filled opaque", halfGreen, QColor(Qt::green)},
    };
    for (const Case& c : cases) {
        const QString path = savePicture(u"ground.png"_s, 200, 100, Qt::blue, c.corner);
        KvImageWidget w(path, KvImageWidget::Mode::Fit);
        w.resize(100, 100);
        const QImage out = render(w, Qt::magenta);
        // The band above the picture (rows 0 to 24) shows the ground.
        QVERIFY2(out.pixelColor(50, 5) == c.expectedGround, c.name);
        // The picture covers rows 25 to 74, so row 94 lies in the band below it and row 50 inside
        // it.
        QVERIFY2(out.pixelColor(50, 94) == c.expectedGround, c.name);
        QVERIFY2(out.pixelColor(50, 50) == QColor(Qt::blue), c.name);
    }
}

void TestKvImageWidget::pressReportsRoundedPosition_data()
{
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<QPoint>("reported");
    QTest::newRow("fractions") << QPointF(10.6, 3.2) << QPoint(11, 3);
    QTest::newRow("halves away from zero") << QPointF(2.5, 7.5) << QPoint(3, 8);
    // A negative position can occur because the event is sent straight to the widget. -2.5 goes to
    // -3, while -0.4 is nearer to 0.
    QTest::newRow("negative halves away from zero") << QPointF(-2.5, -0.4) << QPoint(-3, 0);
}

void TestKvImageWidget::pressReportsRoundedPosition()
{
    QFETCH(QPointF, at);
    QFETCH(QPoint, reported);

    KvImageWidget widget(savePicture(u"press.png"_s, 20, 20, Qt::red, Qt::red));
    widget.resize(40, 40);
    QSignalSpy clicked(&widget, &KvImageWidget::clicked);
    // Built by hand because QTest::mousePress() takes whole pixels only and would lose the
    // fractions. The right button shows that the signal is not tied to the left one.
    QMouseEvent press(QEvent::MouseButtonPress, at, widget.mapToGlobal(at), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    // Delivered before the call returns, so the spy can be read at once without an event loop or a
    // shown widget.
    QCoreApplication::sendEvent(&widget, &press);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).toPoint(), reported);
}

QTEST_MAIN(TestKvImageWidget)
#include "tst_kvimagewidget.moc"
