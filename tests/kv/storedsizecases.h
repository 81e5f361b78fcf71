#pragma once

// The values a window may find stored as its size, for the tests of every window that opens
// at a stored size, with the size it should open at.

#include <QGuiApplication>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QString>
#include <QVariant>
#include <QtTest>

namespace storedsize {

// Adds the columns "stored" (QVariant) and "expected" ("default", "screen" or "stored") and
// one row per case.
inline void addRows()
{
    using namespace Qt::StringLiterals;
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("expected");

    QTest::newRow("nothing stored") << QVariant() << u"default"_s;
    QTest::newRow("larger than the screen") << QVariant(QSize(100000, 100000)) << u"screen"_s;
    QTest::newRow("wider than the screen") << QVariant(QSize(100000, 400)) << u"screen"_s;
    QTest::newRow("taller than the screen") << QVariant(QSize(400, 100000)) << u"screen"_s;
    QTest::newRow("within the screen") << QVariant(QSize(640, 400)) << u"stored"_s;
    QTest::newRow("a text") << QVariant(u"640x480"_s) << u"default"_s;
    QTest::newRow("a number") << QVariant(640) << u"default"_s;
    QTest::newRow("a point") << QVariant(QPoint(640, 480)) << u"default"_s;
    QTest::newRow("a rectangle") << QVariant(QRect(0, 0, 640, 480)) << u"default"_s;
    QTest::newRow("an empty size") << QVariant(QSize(0, 480)) << u"default"_s;
    QTest::newRow("a negative size") << QVariant(QSize(-640, -480)) << u"default"_s;
}

// The size a window should open at for a row, on a screen whose available area is available:
// the stored size, the stored size bounded by the screen, or two thirds of the first screen.
inline QSize expected(const QVariant& stored, const QString& expected, const QSize& available)
{
    using namespace Qt::StringLiterals;
    const QSize first = QGuiApplication::screens().first()->size();
    if (expected == u"stored"_s)
        return stored.toSize();
    if (expected == u"screen"_s)
        return stored.toSize().boundedTo(available);
    return QSize(2 * first.width() / 3, 2 * first.height() / 3).boundedTo(available);
}

} // namespace storedsize
