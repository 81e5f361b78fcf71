/*
 * Reads the geometry of SVG form pages and lets connected code fill in the rest. A streaming
 * walker turns the XML into tokens, reporting the view box and the rectangles outside defs;
 * readPage() consumes them, keeps the results for one page at a time, and emits a signal per page,
 * area and table cell. These signals act as questions: the slot writes its answer into the passed
 * struct, so it must run directly, before emit returns. The page geometry getters call readPage()
 * first, and resetDocument() makes the next call ask again.
 */
#include "kvformweaver.h"

#include "kvformweaver_p.h"

#include <QFile>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <cmath>

using namespace Qt::StringLiterals;

KvFormWalker::KvFormWalker(QIODevice* device)
    : m_reader(device)
{
}

KvFormWalker::Token KvFormWalker::next()
{
    m_reader.readNext();
    // Malformed XML ends the walk just as the end of the file does, so areas found before the
    // error are kept.
    if (m_reader.atEnd() || m_reader.hasError())
        return Token::End;
    if (m_inDefs) {
        // Everything up to the first end tag named defs belongs to defs.
        if (!m_reader.isStartElement() && m_reader.name() == "defs"_L1) {
            m_inDefs = false;
            return Token::DefsEnd;
        }
        return Token::InsideDefs;
    }
    if (m_reader.isStartElement()) {
        if (m_reader.name() == "svg"_L1) {
            m_hasViewBox =
                parseViewBox(m_reader.attributes().value("viewBox"_L1).toString(), m_viewBox);
            return Token::Svg;
        }
        if (m_reader.name() == "defs"_L1) {
            m_inDefs = true;
            return Token::DefsStart;
        }
    }
    if (areaOf(m_reader, m_area))
        return Token::Area;
    return Token::Other;
}

bool KvFormWalker::parseViewBox(const QString& text, QRectF& rect)
{
    // Parts are split at single blanks and empty ones count: "0 0 612 792" gives 612 by 792, while
    // a doubled blank makes five parts and is refused.
    const QStringList parts = text.split(u' ', Qt::KeepEmptyParts);
    if (parts.size() != 4)
        return false;
    rect =
        QRectF(parts[0].toDouble(), parts[1].toDouble(), parts[2].toDouble(), parts[3].toDouble());
    return true;
}

bool KvFormWalker::areaOf(const QXmlStreamReader& reader, QRectF& rect)
{
    if (!reader.isStartElement())
        return false;
    const QXmlStreamAttributes attributes = reader.attributes();
    QRectF found;
    if (reader.name() == "rect"_L1) {
        found = QRectF(attributes.value("x"_L1).toDouble(), attributes.value("y"_L1).toDouble(),
                       attributes.value("width"_L1).toDouble(),
                       attributes.value("height"_L1).toDouble());
    } else if (reader.name() == "path"_L1) {
        // Closed rectangles only: M x0,y0 H x1 V y1 H x0 Z or M x0,y0 V y1 H x1 V y0 Z.
        static const QRegularExpression shape(
            u"m([^,]*),([^hv]*)([hv])([^hv]*)([hv])([^hv]*)([hv])([^z]*)z"_s);
        const QRegularExpressionMatch match =
            shape.match(attributes.value("d"_L1).toString().toLower());
        if (!match.hasMatch())
            return false;
        const auto part = [&match](int n) {
            return match.captured(n).trimmed();
        };
        const QString x0 = part(1);
        const QString y0 = part(2);
        // Coordinates are compared as text, so the path must spell the starting value the same way
        // on its return. "M10,20 H110 V70 H10 Z" has part 8 equal to "10", so the corner is (110,
        // 70) and the area 100 by 50.
        const bool across = part(3) == "h"_L1 && part(8) == x0;
        const bool down = part(3) == "v"_L1 && part(8) == y0;
        if (!across && !down)
            return false;
        const QPointF start(x0.toDouble(), y0.toDouble());
        const QPointF corner = across ? QPointF(part(4).toDouble(), part(6).toDouble())
                                      : QPointF(part(6).toDouble(), part(4).toDouble());
        found = QRectF(start, corner).normalized();
    } else {
        return false;
    }
    // A NaN extent counts as non-zero.
    if (found.width() == 0.0 || found.height() == 0.0)
        return false;
    rect = found;
    return true;
}

KvFormWeaver::I::I(KvFormWeaver* owner)
    : owner(owner)
{
}

KvFormWeaver::I::~I() = default;

int KvFormWeaver::I::getPageCount()
{
    // Zero doubles as "not asked yet", so a document of no pages is asked about on every call.
    if (pageCount == 0) {
        DocInfo info;
        emit owner->getDocInfo(info);
        pageCount = info.pageCount;
    }
    return pageCount;
}

void KvFormWeaver::I::clearPage()
{
    currentPage = 0;
    formPath.clear();
    pageRect = QRectF(0, 0, 0, 0);
    areaRects.clear();
    areas.clear();
    tableCells.clear();
}

void KvFormWeaver::I::readPage(int page)
{
    if (page == currentPage)
        return;
    clearPage();
    // Set before anything is read, so a form that cannot be opened is not retried until another
    // page or a reset, and a slot asking for this page meanwhile does not start the read again.
    currentPage = page;

    PageInfo pageInfo;
    pageInfo.page = page;
    emit owner->getPageInfo(pageInfo);
    formPath = pageInfo.formPath;

    QFile form(formPath);
    if (!form.open(QIODevice::ReadOnly))
        return;
    KvFormWalker walker(&form);
    for (KvFormWalker::Token token = walker.next(); token != KvFormWalker::Token::End;
         token = walker.next()) {
        if (token == KvFormWalker::Token::Svg) {
            if (walker.hasViewBox())
                pageRect = walker.viewBox();
        } else if (token == KvFormWalker::Token::Area) {
            // Areas are numbered from 1 in document order, so area n sits at index n - 1 of both
            // lists.
            const int area = int(areas.size()) + 1;
            areaRects.append(walker.area());
            RectInfo info;
            info.page = page;
            info.area = area;
            info.rect = walker.area();
            emit owner->getRectInfo(info);
            areas.append(info);
            if (info.type != 2)
                continue;

            // The entry is made even when the table has no rows or columns, leaving an empty grid
            // for that area.
            QList<QList<RectInfo>>& cells = tableCells[area];
            const int rows = info.rows;
            const qsizetype columns = info.columnWidths.size();
            if (rows <= 0 || columns == 0)
                continue;
            // A height of 100 in 4 rows gives 25 each, so row 3 starts 50 below the area's top.
            const double rowHeight = info.rect.height() / rows;
            const double unit = columnUnit(info);
            cells.reserve(rows);
            for (int r = 1; r <= rows; ++r) {
                QList<RectInfo> row;
                row.reserve(columns);
                const double y = info.rect.y() + (r - 1) * rowHeight;
                double x = info.rect.x();
                for (qsizetype c = 1; c <= columns; ++c) {
                    const double width = info.columnWidths[c - 1] * unit;
                    RectInfo cell;
                    cell.page = page;
                    cell.area = area;
                    cell.row = r;
                    cell.column = int(c);
                    cell.rect = QRectF(x, y, width, rowHeight);
                    cell.columnWidths = info.columnWidths;
                    emit owner->getTableRectInfo(cell);
                    row.append(cell);
                    // Advances by the computed width, so a slot that changes cell.rect does not
                    // move the cells after it.
                    x += width;
                }
                cells.append(row);
            }
        }
    }
}

QSvgRenderer& KvFormWeaver::I::renderer(const QString& path)
{
    // The reference is into the map itself, so assigning through it stores the renderer; later
    // calls with the same path reuse it.
    std::shared_ptr<QSvgRenderer>& renderer = m_renderers[path];
    if (!renderer)
        renderer = std::make_shared<QSvgRenderer>(path);
    return *renderer;
}

KvFormWeaver::KvFormWeaver(QObject* parent)
    : QObject(parent)
    , m_i(std::make_unique<I>(this))
{
}

KvFormWeaver::~KvFormWeaver() = default;

int KvFormWeaver::getPageCount()
{
    return m_i->getPageCount();
}

QRectF KvFormWeaver::getPageRect(int page)
{
    m_i->readPage(page);
    return m_i->pageRect;
}

QList<QRectF> KvFormWeaver::getPageRects(int page)
{
    m_i->readPage(page);
    return m_i->areaRects;
}

void KvFormWeaver::resetDocument()
{
    // clearPage() leaves the page count alone, so that is reset separately.
    m_i->clearPage();
    m_i->pageCount = 0;
}

void KvFormWeaver::renderPage(int page, QPainter& painter)
{
    m_i->renderPage(page, painter);
}

QByteArray KvFormWeaver::getPageSVG(int page)
{
    return m_i->getPageSVG(page);
}

void KvFormWeaver::savePageSVG(int page, const QString& path)
{
    QFile file(path);
    // Opened first, so a path that cannot be written returns before the SVG is asked for.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(getPageSVG(page));
}

void KvFormWeaver::print(int shownPage, QPrinter& printer, QWidget* parent)
{
    m_i->print(shownPage, printer, parent);
}
