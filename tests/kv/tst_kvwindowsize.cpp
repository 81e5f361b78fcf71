/*
 * Checks the size that Kv gives a window from a stored value, against the size storedsize works
 * out for the primary screen's available area.
 */
#include "kvwindowsize.h"
#include "storedsizecases.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QtTest>

class TestKvWindowSize : public QObject
{
    Q_OBJECT

private slots:
    void openingSize_data();
    void openingSize();
};

void TestKvWindowSize::openingSize_data()
{
    storedsize::addRows();
}

void TestKvWindowSize::openingSize()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, expected);

    const QScreen* screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    const QSize available = screen->availableSize();
    const QSize size = storedsize::expected(stored, expected, available);
    QVERIFY(!size.isEmpty());
    // The expected size itself must fit the screen, so a match below shows that openingSize's
    // result fits too.
    QVERIFY(size.width() <= available.width() && size.height() <= available.height());

    QCOMPARE(Kv::openingSize(stored, nullptr), size);
    QWidget parent;
    // A parent that was never shown must not change the result.
    QCOMPARE(Kv::openingSize(stored, &parent), size);

    // A window made under a parent opens at that size.
    auto* window = new QWidget(&parent, Qt::Window);
    Kv::resizeToStored(*window, stored);
    QCOMPARE(window->size(), size);
}

QTEST_MAIN(TestKvWindowSize)
#include "tst_kvwindowsize.moc"
