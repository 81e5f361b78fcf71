#pragma once

#include "kvformweaver.h"

#include <QMap>
#include <QXmlStreamReader>

#include <memory>

class QSvgRenderer;
class QIODevice;

// One pass over a page form with the weaver's rules: the viewBox of each svg start element,
// the defs block (whose content is never an area), and the area test of every other token.
class KvFormWalker final
{
public:
    enum class Token
    {
        End,        // the end of the form, or the first XML error
        Svg,        // an svg start element; viewBox() holds its rectangle when it has one
        DefsStart,  // the start of defs
        InsideDefs, // a token inside defs
        DefsEnd,    // the end tag that closes defs
        Area,       // an area; area() holds its rectangle
        Other,      // any other token
    };

    explicit KvFormWalker(QIODevice* device);

    // Reads the next token and classifies it.
    Token next();
    QXmlStreamReader& reader() { return m_reader; }
    // After Svg: whether the viewBox has four parts, and its rectangle when it has.
    const QRectF& viewBox() const { return m_viewBox; }
    bool hasViewBox() const { return m_hasViewBox; }
    // Valid after Area.
    const QRectF& area() const { return m_area; }

    // True, with its rectangle, when the reader's token is an area: a rect, or a path drawn as
    // a closed axis-parallel rectangle (its corners normalised), with a non-zero width and
    // height.
    static bool areaOf(const QXmlStreamReader& reader, QRectF& rect);
    // The rectangle of an svg element's viewBox: four parts split at single spaces.
    static bool parseViewBox(const QString& text, QRectF& rect);

private:
    QXmlStreamReader m_reader;
    bool m_inDefs = false;
    bool m_hasViewBox = false;
    QRectF m_viewBox;
    QRectF m_area;
};

// The width of one unit of a table's relative column widths.
inline double columnUnit(const KvFormWeaver::RectInfo& table)
{
    double total = 0.0;
    for (int width : table.columnWidths)
        total += width;
    return table.rect.width() / total;
}

// Calls line(x1, y1, x2, y2) for each ruling of a table: with flag 0x2000 the left edge, one
// line after each column and the right edge; with flag 0x4000 (and rows not negative) the top
// edge, one line after each row and the bottom edge.
template <typename Line>
void forEachRuling(const KvFormWeaver::RectInfo& table, Line line)
{
    const QRectF& rect = table.rect;
    if (table.flags & 0x2000) {
        const double unit = columnUnit(table);
        const qsizetype n = table.columnWidths.size();
        double x = rect.x();
        for (qsizetype i = 0; i <= n; ++i) {
            line(x, rect.y(), x, rect.y() + rect.height());
            if (i < n)
                x += table.columnWidths[i] * unit;
        }
    }
    if ((table.flags & 0x4000) && table.rows >= 0) {
        const double rowHeight = rect.height() / table.rows;
        double y = rect.y();
        for (int i = 0; i <= table.rows; ++i) {
            line(rect.x(), y, rect.x() + rect.width(), y);
            y += rowHeight;
        }
    }
}

class KvFormWeaver::I
{
public:
    explicit I(KvFormWeaver* owner);
    ~I();

    int getPageCount();
    // Reads the page unless it is the one held: asks its form and areas, and the cells of its
    // tables.
    void readPage(int page);
    void clearPage();

    // Drawing (kvformweaverdraw.cpp).
    void renderPage(int page, QPainter& painter);
    void renderText(QPainter& painter, const RectInfo& info) const;
    void renderTable(QPainter& painter, const RectInfo& info,
                     const QList<QList<RectInfo>>& cells) const;
    void print(int shownPage, QPrinter& printer, QWidget* parent);
    // The form's renderer, made once per form path.
    QSvgRenderer& renderer(const QString& path);

    // SVG output (kvformweaversvg.cpp).
    QByteArray getPageSVG(int page);

    KvFormWeaver* owner; // not owned: the object whose signals are emitted
    int pageCount = 0;
    int currentPage = 0;
    QString formPath;
    QRectF pageRect;
    QList<QRectF> areaRects;
    QList<RectInfo> areas;
    QMap<int, QList<QList<RectInfo>>> tableCells;

private:
    QMap<QString, std::shared_ptr<QSvgRenderer>> m_renderers;
};
