#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>

#include <memory>

class QPainter;
class QPrinter;
class QWidget;

// Composes printed pages from SVG page forms. Each page of a document has a form; the form's
// rect elements outside defs (and paths drawn as closed axis-parallel rectangles) with a
// non-zero width and height are fill-in areas, numbered 1, 2, 3 ... in document order. The
// weaver knows nothing of the document: it asks its client, through request signals that the
// client answers synchronously by filling the record it is handed, for the page count, each
// page's form, what goes into each area and, for table areas, into each cell. It then draws a
// page with a QPainter, writes it as SVG text, or prints a range of pages.
//
// Only one page is held at a time: every page operation first reads its page, which asks the
// client for the page's form and areas unless that page is the one held, and discards what
// was held before. A client that would answer differently calls resetDocument() (or makes a
// new weaver). Nothing is reported: a form that cannot be opened is an empty page, malformed
// XML ends the walk with the areas found so far. GUI thread only.
class KvFormWeaver : public QObject
{
    Q_OBJECT
public:
    // Answered to getDocInfo.
    struct DocInfo
    {
        int pageCount = 0;
    };

    // Answered to getPageInfo: page is given (from 1), formPath is filled (a file or
    // resource path).
    struct PageInfo
    {
        int page = 0;
        QString formPath;
    };

    // One area or one table cell. The weaver gives page, area, row and column (cells only, from
    // 1), rect (in the form's viewBox units) and, for a cell, its table's columnWidths; the
    // client fills the rest, which holds the defaults below on entry.
    struct RectInfo
    {
        int page = 0;
        int area = 0;
        int row = 0;
        int column = 0;
        // 0 nothing drawn (the form's element stays in SVG output), 1 text, 2 table (rows x
        // columnWidths cells, each asked with getTableRectInfo), 5 nothing drawn (the form's
        // element is dropped from SVG output); others draw nothing.
        int type = 0;
        QRectF rect;
        // Flags: 0x1 left, 0x2 right, 0x4 centred; 0x8 clip the text to its area; 0x20 large
        // font; 0x40 bold, 0x80 italic, 0x100 underline; 0x200 shorten a text that does not
        // fit, ending it with "..." (drawing only); 0x2000 table column lines, 0x4000 table
        // row lines; 0x8000 SVG output copies the form's element ahead of the content,
        // 0x10000 keeps it after the content.
        int flags = 0;
        QString text;
        QString fontFamily = QStringLiteral("sans-serif");
        double margin = 0.1;          // a fraction of the area's height
        QColor textColor = Qt::black; // also the colour of table lines
        QColor fillColor;             // invalid: no fill
        double lineWidth = 0.0;       // table lines; 0 is the thinnest the device draws
        int rows = 0;                 // tables
        QList<int> columnWidths;      // tables: relative widths, one per column
    };

    explicit KvFormWeaver(QObject* parent = nullptr);
    ~KvFormWeaver() override;
    KvFormWeaver(const KvFormWeaver&) = delete;
    KvFormWeaver& operator=(const KvFormWeaver&) = delete;

    // The page count; asks getDocInfo while it is not known (0 counts as not known).
    int getPageCount();
    // The page's viewBox; (0, 0, 0, 0) when its form has none of four numbers.
    QRectF getPageRect(int page);
    // The page's area rectangles in document order.
    QList<QRectF> getPageRects(int page);
    // Forgets the page held and the page count, so that everything is asked again.
    void resetDocument();

    // Draws the page: the whole form, then the answered areas over it (texts and tables),
    // with the form's viewBox mapped onto the painter's window.
    void renderPage(int page, QPainter& painter);
    // The page's form with its areas turned into SVG elements, as UTF-8 text; empty when the
    // form cannot be opened.
    QByteArray getPageSVG(int page);
    // Writes getPageSVG(page) to path; nothing when the file cannot be opened for writing.
    void savePageSVG(int page, const QString& path);
    // Offers the print dialog (through Kv::ModalDialog) over printer: all pages, a page range,
    // or the current page when shownPage is not 0; then prints the chosen pages, emitting
    // progress. A document without pages prints as one empty page. A cancelled dialog, a range
    // outside 1 ... page count or a painter that does not open prints nothing and emits no
    // progress.
    void print(int shownPage, QPrinter& printer, QWidget* parent);

    // The longest form of text that the measure accepts: the whole text, else its longest
    // prefix followed by ellipsis, else the ellipsis alone. A prefix never ends inside a
    // surrogate pair. fits must grow no more willing as the text grows; it is asked about
    // O(log n) candidates.
    template <typename Fits>
    static QString shorten(const QString& text, const QString& ellipsis, Fits fits);

signals:
    // Printing: the share of the pages started (0 ... 99), then 100 at the end.
    void progress(int percent);
    void getDocInfo(KvFormWeaver::DocInfo& info);
    void getPageInfo(KvFormWeaver::PageInfo& info);
    void getRectInfo(KvFormWeaver::RectInfo& info);
    void getTableRectInfo(KvFormWeaver::RectInfo& info);

private:
    class I;
    std::unique_ptr<I> m_i; // owned private state
};

template <typename Fits>
QString KvFormWeaver::shorten(const QString& text, const QString& ellipsis, Fits fits)
{
    if (text.isEmpty() || fits(text))
        return text;
    // A cut between the two halves of a surrogate pair would leave half a character behind.
    const auto boundary = [&text](qsizetype length) {
        if (length > 0 && text.at(length - 1).isHighSurrogate() && text.at(length).isLowSurrogate())
            return length - 1;
        return length;
    };
    // The longest prefix length in [0, L - 1] that fits, by bisection; 0 ("..." alone) when
    // none does.
    qsizetype low = 0;
    qsizetype high = text.size() - 1;
    while (low < high) {
        const qsizetype middle = low + (high - low + 1) / 2;
        if (fits(text.left(boundary(middle)) + ellipsis))
            low = middle;
        else
            high = middle - 1;
    }
    return text.left(boundary(low)) + ellipsis;
}
