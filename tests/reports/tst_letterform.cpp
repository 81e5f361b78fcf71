#include "kvformweaver.h"
#include "kvmodaldialog.h"
#include "weaverclient.h"

#include <QDialog>
#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <cstdlib>
#include <functional>

using namespace Qt::StringLiterals;

// The letter page form of the resource bundle: its size, viewBox and three areas, which the
// listings recognise by number, and texts of any height drawn inside their areas on it.
class TestLetterForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void pageAndAreas();
    void areasAreEmptyRects();
    void textLandsInItsArea_data();
    void textLandsInItsArea();

private:
    // What draw paints on a white image of the page at 1700 x 2200 pixels (a pixel is 500
    // units).
    static QImage picture(const std::function<void(QPainter&)>& draw);
    // The page printed to a PDF file and rasterised at 100 dpi (a pixel is a thousand units);
    // a null image when that failed.
    QImage printed(KvFormWeaver& weaver);

    QTemporaryDir m_dir;
    int m_prints = 0;
};

namespace {

// The letter form whose table area holds rows rows of one column; row 2 shows text with the
// flags, every other area and cell holds nothing.
struct TallRowClient
{
    TallRowClient(int rows, int flags, const QString& text)
        : client(weaver)
    {
        client.formPath = u":/Forms/letter.svg"_s;
        client.area = [rows](KvFormWeaver::RectInfo& info) {
            if (info.area != 2)
                return;
            info.type = 2;
            info.rows = rows;
            info.columnWidths = {1};
        };
        client.cell = [flags, text](KvFormWeaver::RectInfo& info) {
            if (info.row != 2)
                return;
            info.type = 1;
            info.flags = flags;
            info.text = text;
            info.fontFamily = u"sans-serif"_s;
        };
    }
    // The rectangle of the row with text, in the form's units.
    QRectF textRow(int rows)
    {
        const QRectF table = weaver.getPageRects(1).value(1);
        const double height = table.height() / rows;
        return QRectF(table.x(), table.y() + height, table.width(), height);
    }

    KvFormWeaver weaver;
    WeaverClient client;
};

// The bounding rectangle of the pixels in which two images of one size differ; empty when
// none does.
QRect inkBetween(const QImage& blank, const QImage& drawn)
{
    const QImage a = blank.convertToFormat(QImage::Format_Grayscale8);
    const QImage b = drawn.convertToFormat(QImage::Format_Grayscale8);
    QRect ink;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* left = a.constScanLine(y);
        const uchar* right = b.constScanLine(y);
        for (int x = 0; x < a.width(); ++x) {
            if (std::abs(left[x] - right[x]) > 64)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

} // namespace

void TestLetterForm::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestLetterForm::cleanup()
{
    Kv::ModalDialog::setHandler({});
}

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

QImage TestLetterForm::picture(const std::function<void(QPainter&)>& draw)
{
    QImage image(1700, 2200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        draw(painter);
    }
    return image;
}

QImage TestLetterForm::printed(KvFormWeaver& weaver)
{
    const QString base = m_dir.filePath(u"page%1"_s.arg(++m_prints));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setFullPage(true);
    printer.setOutputFileName(base + u".pdf"_s);
    Kv::ModalDialog::setHandler([](QDialog&) { return int(QDialog::Accepted); });
    weaver.print(1, printer, nullptr);

    QProcess raster;
    raster.start(u"pdftoppm"_s,
                 {u"-r"_s, u"100"_s, u"-gray"_s, u"-singlefile"_s, base + u".pdf"_s, base});
    if (!raster.waitForFinished(120000) || raster.exitStatus() != QProcess::NormalExit ||
        raster.exitCode() != 0) {
        qWarning() << "pdftoppm failed:" << raster.errorString() << raster.readAllStandardError();
        return {};
    }
    return QImage(base + u".pgm"_s);
}

void TestLetterForm::textLandsInItsArea_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("text");

    // The table area is 943,503 units high: its rows run from about 20,000 units (47 rows) to
    // about 189,000 (5 rows).
    const QString plain = u"Gym 12.50"_s;
    QTest::newRow("20,000 units") << 47 << 1 << plain;
    QTest::newRow("36,000 units") << 26 << 1 << plain;
    QTest::newRow("73,000 units, right") << 13 << 2 << plain;
    QTest::newRow("135,000 units") << 7 << 1 << plain;
    QTest::newRow("189,000 units, centred") << 5 << 4 << plain;
    // The large font reaches below the line for descenders by design: capitals only.
    QTest::newRow("large font, 36,000 units") << 26 << 0x21 << u"HEM 1"_s;
    QTest::newRow("large font, 189,000 units") << 5 << 0x21 << u"HEM 1"_s;
}

void TestLetterForm::textLandsInItsArea()
{
    QFETCH(int, rows);
    QFETCH(int, flags);
    QFETCH(QString, text);

    TallRowClient blank(rows, flags, QString());
    TallRowClient filled(rows, flags, text);
    const QRectF row = filled.textRow(rows);

    // The ink lies inside the row (antialiasing may reach a pixel past it) and, where
    // sized, takes a fair share of its height: it is neither lost nor shifted across an edge.
    const auto check = [&](const QRect& ink, double pixelsPerUnit, const QString& where,
                           bool sized) {
        const QRectF area(row.topLeft() * pixelsPerUnit, row.size() * pixelsPerUnit);
        const QString found = u"%1: ink %2,%3 %4x%5 in the row %6,%7 %8x%9"_s.arg(where)
                                  .arg(ink.x())
                                  .arg(ink.y())
                                  .arg(ink.width())
                                  .arg(ink.height())
                                  .arg(area.x())
                                  .arg(area.y())
                                  .arg(area.width())
                                  .arg(area.height());
        QVERIFY2(!ink.isEmpty(), qPrintable(found));
        QVERIFY2(area.adjusted(-1.5, -1.5, 1.5, 1.5).contains(QRectF(ink)), qPrintable(found));
        if (sized)
            QVERIFY2(ink.height() > 0.3 * area.height(), qPrintable(found));
    };

    const auto drawn = [](KvFormWeaver& weaver) {
        return picture([&weaver](QPainter& painter) { weaver.renderPage(1, painter); });
    };
    check(inkBetween(drawn(blank.weaver), drawn(filled.weaver)), 0.002, u"drawn"_s, true);
    if (QTest::currentTestFailed())
        return;

    // The same page as SVG text, drawn by an SVG renderer, puts the text in the row too. The
    // renderer caps font sizes, so how tall the text comes out there is its own affair.
    const auto svg = [](KvFormWeaver& weaver) {
        return picture([&weaver](QPainter& painter) {
            QSvgRenderer renderer(weaver.getPageSVG(1));
            renderer.render(&painter);
        });
    };
    check(inkBetween(svg(blank.weaver), svg(filled.weaver)), 0.002, u"SVG"_s, false);
    if (QTest::currentTestFailed())
        return;

    const QImage blankPdf = printed(blank.weaver);
    const QImage filledPdf = printed(filled.weaver);
    QVERIFY(!blankPdf.isNull() && !filledPdf.isNull());
    QCOMPARE(blankPdf.size(), QSize(850, 1100));
    QCOMPARE(filledPdf.size(), QSize(850, 1100));
    check(inkBetween(blankPdf, filledPdf), 0.001, u"printed"_s, true);
}

QTEST_MAIN(TestLetterForm)
#include "tst_letterform.moc"
