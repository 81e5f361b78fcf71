#include "brelvosplash.h"
#include "version.h"

#include <QFontMetrics>
#include <QPointer>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestBrelvoSplash : public QObject
{
    Q_OBJECT

private slots:
    void timeBombDeletesTarget_data();
    void timeBombDeletesTarget();
    void splashDeletesItselfLater_data();
    void splashDeletesItselfLater();
    void showsOnTop();
    void drawsVersionAndFrame();
    void narrowSplashKeepsVersionOnOneLine();
    void bundledPictureLoads();

private:
    // A plain picture without white or black, so both the text and the frame stand out.
    static QPixmap plain(int w, int h);
    // The bounding box of the pure white pixels.
    static QRect whiteArea(const QImage& image);
    static int margin();
};

QPixmap TestBrelvoSplash::plain(int w, int h)
{
    QPixmap pixmap(w, h);
    pixmap.fill(QColor(40, 90, 100));
    return pixmap;
}

QRect TestBrelvoSplash::whiteArea(const QImage& image)
{
    QRect area;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == QColor(Qt::white))
                area |= QRect(x, y, 1, 1);
    return area;
}

int TestBrelvoSplash::margin()
{
    const QFontMetrics metrics(QFont(u"Arial"_s, 10, QFont::Medium, false));
    return int((metrics.ascent() + metrics.descent()) * 0.5);
}

void TestBrelvoSplash::timeBombDeletesTarget_data()
{
    QTest::addColumn<int>("seconds");
    QTest::newRow("zero") << 0;
    QTest::newRow("negative") << -10;
}

void TestBrelvoSplash::timeBombDeletesTarget()
{
    QFETCH(int, seconds);
    QPointer<QObject> target = new QObject;
    QElapsedTimer clock;
    clock.start();
    BrelvoSplash::timeBomb(seconds, target);
    // No sleeping: far below the ten seconds that sleeping the size of -10 would take, so a
    // busy machine does not fail it.
    QVERIFY(clock.elapsed() < 5000);
    QVERIFY(!target.isNull()); // deferred, not deleted on the spot
    QTRY_VERIFY(target.isNull());
}

void TestBrelvoSplash::splashDeletesItselfLater_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("shownAtLeastMs");
    QTest::newRow("zero: at once") << 0 << 0;
    QTest::newRow("negative: at once") << -1 << 0;
    QTest::newRow("one second") << 1 << 1000;
}

// Waits for the deletion and measures how long the splash lived: a busy machine can only make
// that longer, so the lower bound holds however late the deletion comes.
void TestBrelvoSplash::splashDeletesItselfLater()
{
    QFETCH(int, seconds);
    QFETCH(int, shownAtLeastMs);

    QElapsedTimer clock;
    clock.start();
    QPointer<BrelvoSplash> splash = new BrelvoSplash(plain(100, 60), seconds);
    QTRY_VERIFY_WITH_TIMEOUT(splash.isNull(), 30000);
    QVERIFY2(clock.elapsed() >= shownAtLeastMs, qPrintable(QString::number(clock.elapsed())));
}

void TestBrelvoSplash::showsOnTop()
{
    QPointer<BrelvoSplash> splash = new BrelvoSplash(plain(100, 60), 0);
    QVERIFY(splash->isVisible());
    QVERIFY(splash->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(splash->windowFlags() & Qt::SplashScreen);
    QTRY_VERIFY(splash.isNull());
}

void TestBrelvoSplash::drawsVersionAndFrame()
{
    QPointer<BrelvoSplash> splash = new BrelvoSplash(plain(300, 120), 0);
    const QImage image = splash->grab().toImage();
    QTRY_VERIFY(splash.isNull());

    const QColor black(Qt::black);
    for (const QPoint at : {QPoint(0, 0), QPoint(299, 0), QPoint(0, 119), QPoint(299, 119),
                            QPoint(150, 0), QPoint(150, 119), QPoint(0, 60), QPoint(299, 60)})
        QVERIFY2(
            image.pixelColor(at) == black,
            qPrintable(u"%1,%2: %3"_s.arg(at.x()).arg(at.y()).arg(image.pixelColor(at).name())));
    QCOMPARE(image.pixelColor(1, 60), QColor(40, 90, 100)); // one pixel wide

    const int m = margin();
    const QRect text = whiteArea(image);
    QVERIFY(!text.isEmpty());
    QVERIFY2(text.left() >= m && text.top() >= m,
             qPrintable(u"text at %1,%2, margin %3"_s.arg(text.left()).arg(text.top()).arg(m)));
    // Aligned left and top: the first glyph's pure white starts within one character of the
    // margin.
    const QFontMetrics metrics(QFont(u"Arial"_s, 10, QFont::Medium, false));
    QVERIFY2(text.left() <= m + metrics.maxWidth() && text.top() <= m + metrics.height() / 2,
             qPrintable(u"text at %1,%2, margin %3"_s.arg(text.left()).arg(text.top()).arg(m)));
    QVERIFY(text.width() <= metrics.horizontalAdvance(getVersionString()) + 2);
}

void TestBrelvoSplash::narrowSplashKeepsVersionOnOneLine()
{
    QPointer<BrelvoSplash> splash = new BrelvoSplash(plain(50, 120), 0);
    const QImage image = splash->grab().toImage();
    QTRY_VERIFY(splash.isNull());

    const int m = margin();
    const QRect text = whiteArea(image);
    QVERIFY(!text.isEmpty());
    const QFontMetrics metrics(QFont(u"Arial"_s, 10, QFont::Medium, false));
    QVERIFY2(text.bottom() < m + metrics.height(), "the version wrapped onto a second line");
    QVERIFY(text.right() < 50 - m); // cut off at the margin
}

void TestBrelvoSplash::bundledPictureLoads()
{
    // main shows this picture; it is our own and compiled into the program.
    QVERIFY(!QPixmap(u":/Images/splash.png"_s).isNull());
}

QTEST_MAIN(TestBrelvoSplash)
#include "tst_brelvosplash.moc"
