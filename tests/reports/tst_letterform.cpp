#include "kvformweaver.h"
#include "weaverclient.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QtTest>

using namespace Qt::StringLiterals;

// The letter page form of the resource bundle: its size, viewBox and three areas, which the
// listings recognise by number.
class TestLetterForm : public QObject
{
    Q_OBJECT

private slots:
    void pageAndAreas();
    void areasAreEmptyRects();
};

void TestLetterForm::pageAndAreas()
{
    KvFormWeaver weaver;
    WeaverClient client(weaver);
    client.formPath = u":/Forms/letter.svg"_s;
    QCOMPARE(weaver.getPageRect(1), QRectF(0, 0, 850000, 1100000));
    const QList<QRectF> areas = weaver.getPageRects(1);
    QCOMPARE(areas.size(), 3);
    QCOMPARE(areas[0], QRectF(59239.4, 40939.4, 731535, 29070.5)); // title
    QCOMPARE(areas[1], QRectF(59239.4, 77439.4, 731535, 943503));  // table
    QCOMPARE(areas[2], QRectF(317686, 1042580, 473088, 16473.6));  // page footer
}

void TestLetterForm::areasAreEmptyRects()
{
    QFile form(u":/Forms/letter.svg"_s);
    QVERIFY(form.open(QIODevice::ReadOnly));
    QXmlStreamReader reader(&form);
    int rects = 0;
    int texts = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        if (reader.name() == "svg"_L1) {
            QCOMPARE(reader.attributes().value("width"_L1), "8.5in"_L1);
            QCOMPARE(reader.attributes().value("height"_L1), "11in"_L1);
        } else if (reader.name() == "rect"_L1) {
            ++rects;
            QCOMPARE(reader.attributes().value("fill"_L1), "none"_L1);
            QCOMPARE(reader.attributes().value("stroke"_L1), "#ffffff"_L1);
            QCOMPARE(reader.attributes().value("stroke-width"_L1), "300"_L1);
            reader.readNext();
            while (reader.isWhitespace())
                reader.readNext();
            QVERIFY2(reader.isEndElement(), "an area rect has child elements");
        } else if (reader.name() == "text"_L1) {
            ++texts;
        }
    }
    QVERIFY(!reader.hasError());
    QCOMPARE(rects, 3);
    QCOMPARE(texts, 0); // the logotype does not depend on installed fonts
}

QTEST_MAIN(TestLetterForm)
#include "tst_letterform.moc"
