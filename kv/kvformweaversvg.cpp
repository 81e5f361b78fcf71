// Writing a page as SVG text: the form copied token by token, its areas turned into SVG
// elements.

#include "kvformweaver.h"

#include "kvformweaver_p.h"

#include <QBuffer>
#include <QFile>
#include <QXmlStreamWriter>

using namespace Qt::StringLiterals;

namespace {

// Produces a page's SVG by a second pass over its form, after readPage has collected the client's
// answers. The walker classifies the tokens and getPageSVG copies them through, except that each
// area token is paired by position with its held answer and may be replaced by text or table
// elements. Clip paths go out when defs closes and are tied to the texts that use them only by the
// id that clipId builds. The helpers hold no state and append to the one writer, so the order of
// calls is the order in the output and thus the stacking order on the page.
const QString SvgNamespace = u"http://www.w3.org/2000/svg"_s;

// Six significant digits are kept: 850000 stays as it is, 123456.7 becomes 123457, and 1234567
// turns into exponent form, 1.23457e+06.
QString number(double value)
{
    return QString::number(value, 'g', 6);
}

// Call this directly after starting an element: the stream writer accepts attributes only until
// other content is written.
void writeRectAttributes(QXmlStreamWriter& writer, const QRectF& rect)
{
    writer.writeAttribute("x"_L1, number(rect.x()));
    writer.writeAttribute("y"_L1, number(rect.y()));
    writer.writeAttribute("width"_L1, number(rect.width()));
    writer.writeAttribute("height"_L1, number(rect.height()));
}

void writeClipPath(QXmlStreamWriter& writer, const QString& id, const QRectF& rect)
{
    writer.writeStartElement(SvgNamespace, "clipPath"_L1);
    writer.writeAttribute("id"_L1, id);
    writer.writeEmptyElement(SvgNamespace, "rect"_L1);
    writeRectAttributes(writer, rect);
    writer.writeEndElement();
}

// An area's own record keeps row and column at 0 while cells count from 1, so area 3 gives
// clip_3_0_0 and its cell in row 2, column 1 gives clip_3_2_1, and the two cannot collide.
QString clipId(const KvFormWeaver::RectInfo& info)
{
    return u"clip_%1_%2_%3"_s.arg(info.area).arg(info.row).arg(info.column);
}

void writeText(QXmlStreamWriter& writer, const KvFormWeaver::RectInfo& info)
{
    const QRectF& rect = info.rect;
    const float margin = float(info.margin * rect.height());
    QString anchor;
    double x = 0.0;
    double y = 0.0;
    // When several alignments are set, the last of left, right and centre wins.
    if (info.flags & 1) {
        anchor = u"start"_s;
        x = rect.x() + margin;
        y = rect.y() + rect.height() - margin;
    }
    if (info.flags & 2) {
        anchor = u"end"_s;
        x = rect.x() + rect.width() - margin;
        y = rect.y() + rect.height() - margin;
    }
    if (info.flags & 4) {
        anchor = u"middle"_s;
        x = rect.x() + rect.width() * 0.5;
        y = rect.y() + rect.height() - margin;
    }
    // SVG places text by its baseline, so y starts at the lower margin and is adjusted with the
    // font size. For an area at y 0 with height 100 and margin 0.1, the margin is 10 and y is 90.
    // The large font gets 80 * 1.25 = 100 and stays at 90; the normal one gets 80 / 1.25 = 64 and
    // is lifted by 16 to 74, which leaves room for descenders.
    double fontSize = 0.0;
    if (info.flags & 0x20) {
        fontSize = (rect.height() - 2 * margin) * 1.25;
    } else {
        fontSize = (rect.height() - 2 * margin) / 1.25;
        y -= 0.25 * fontSize;
    }

    writer.writeStartElement(SvgNamespace, "text"_L1);
    writer.writeAttribute("font-size"_L1, number(fontSize));
    writer.writeAttribute("font-style"_L1, (info.flags & 0x80) ? u"italic"_s : u"normal"_s);
    writer.writeAttribute("font-family"_L1, info.fontFamily);
    writer.writeAttribute("font-weight"_L1, (info.flags & 0x40) ? u"bold"_s : u"normal"_s);
    writer.writeAttribute("x"_L1, number(x));
    writer.writeAttribute("y"_L1, number(y));
    writer.writeAttribute("text-anchor"_L1, anchor);
    writer.writeAttribute("text-decoration"_L1,
                          (info.flags & 0x100) ? u"underline"_s : u"normal"_s);
    writer.writeAttribute("fill"_L1, info.textColor.name());
    writer.writeAttribute("stroke"_L1, info.fillColor.name());
    if (info.flags & 8)
        writer.writeAttribute("clip-path"_L1, u"url(#%1)"_s.arg(clipId(info)));
    writer.writeCharacters(info.text);
    writer.writeEndElement();
}

void writeFillRect(QXmlStreamWriter& writer, const QRectF& rect, const QColor& fill)
{
    writer.writeEmptyElement(SvgNamespace, "rect"_L1);
    writeRectAttributes(writer, rect);
    writer.writeAttribute("fill"_L1, fill.name());
    writer.writeAttribute("stroke"_L1, u"none"_s);
}

void writeLine(QXmlStreamWriter& writer, const KvFormWeaver::RectInfo& info, double x1, double y1,
               double x2, double y2)
{
    writer.writeEmptyElement(SvgNamespace, "line"_L1);
    writer.writeAttribute("x1"_L1, number(x1));
    writer.writeAttribute("y1"_L1, number(y1));
    writer.writeAttribute("x2"_L1, number(x2));
    writer.writeAttribute("y2"_L1, number(y2));
    writer.writeAttribute("stroke"_L1, info.textColor.name());
    writer.writeAttribute("stroke-width"_L1, number(info.lineWidth));
}

// Later SVG elements cover earlier ones, so the table's fill comes first, then each cell's fill
// and text, and the rulings last, where no cell fill can hide them.
void writeTable(QXmlStreamWriter& writer, const KvFormWeaver::RectInfo& info,
                const QList<QList<KvFormWeaver::RectInfo>>& cells)
{
    const QRectF& rect = info.rect;
    if (info.fillColor.isValid())
        writeFillRect(writer, rect, info.fillColor);
    for (const QList<KvFormWeaver::RectInfo>& row : cells) {
        for (const KvFormWeaver::RectInfo& cell : row) {
            if (cell.fillColor.isValid())
                writeFillRect(writer, cell.rect, cell.fillColor);
            if (cell.type == 1)
                writeText(writer, cell);
        }
    }
    // The positions are computed by the same template that the painter uses, so both outputs rule
    // a table alike: relative widths 1 and 3 in a table 200 wide at x 0 give lines at 0, 50 and
    // 200.
    forEachRuling(info, [&](double x1, double y1, double x2, double y2) {
        writeLine(writer, info, x1, y1, x2, y2);
    });
}

} // namespace

QByteArray KvFormWeaver::I::getPageSVG(int page)
{
    // Must come first: it fills formPath, areas and tableCells, which everything below relies on.
    readPage(page);
    QFile form(formPath);
    if (!form.open(QIODevice::ReadOnly))
        return {};

    QByteArray result;
    QXmlStreamWriter writer(&result);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(2);
    KvFormWalker walker(&form);
    QXmlStreamReader& reader = walker.reader();
    bool rootWritten = false;
    // Index into areas from 0, whereas RectInfo::area counts from 1. It moves on with each area
    // token, so it relies on areas being in document order.
    qsizetype area = 0;
    for (KvFormWalker::Token token = walker.next(); token != KvFormWalker::Token::End;
         token = walker.next()) {
        // The writer's own indentation lays the output out; the form's whitespace between
        // elements would only break it up.
        if (reader.isWhitespace())
            continue;
        switch (token) {
        case KvFormWalker::Token::Svg:
            if (!rootWritten) {
                // Declared before the root is copied, so copied and written elements alike
                // come out with plain names rather than generated prefixes.
                writer.writeDefaultNamespace(SvgNamespace);
                rootWritten = true;
            }
            writer.writeCurrentToken(reader);
            break;
        case KvFormWalker::Token::DefsEnd:
            // Written before the closing tag is copied, so the clip paths land inside defs, behind
            // the form's own definitions. Areas get one only with flag 0x8; cells get one whatever
            // their flags.
            for (const RectInfo& info : std::as_const(areas)) {
                if (info.flags & 8)
                    writeClipPath(writer, clipId(info), info.rect);
            }
            for (auto it = tableCells.cbegin(); it != tableCells.cend(); ++it) {
                for (const QList<RectInfo>& row : it.value()) {
                    for (const RectInfo& cell : row)
                        writeClipPath(writer, clipId(cell), cell.rect);
                }
            }
            writer.writeCurrentToken(reader);
            break;
        case KvFormWalker::Token::Area: {
            if (area >= areas.size()) {
                // The form changed since it was read: nothing is held for this area.
                writer.writeCurrentToken(reader);
                break;
            }
            // A reference, so the flag changes made below stay in the held page. Repeating the
            // call is harmless, as the same type sets or clears the same bit again.
            RectInfo& info = areas[area++];
            bool copied = false;
            // The copy is closed at once because the rest of the form's element is skipped further
            // down. Coming ahead of the content, it lies beneath it.
            if (info.flags & 0x8000) {
                writer.writeCurrentToken(reader);
                writer.writeEndElement();
                copied = true;
            }
            switch (info.type) {
            case 0:
                // With nothing to draw, the form's element is kept by way of the flag tested after
                // the switch.
                info.flags |= 0x10000;
                break;
            case 1:
                writeText(writer, info);
                break;
            case 2:
                writeTable(writer, info, tableCells.value(info.area));
                break;
            case 5:
                info.flags &= ~0x10000;
                break;
            default:
                break;
            }
            // Only the start tag is copied here; the children and the end tag follow as ordinary
            // tokens in later rounds. Otherwise the reader is moved past the matching end tag, so
            // that no stray end tag reaches the writer.
            if ((info.flags & 0x10000) && !copied)
                writer.writeCurrentToken(reader);
            else
                reader.skipCurrentElement();
            break;
        }
        default:
            writer.writeCurrentToken(reader);
            break;
        }
    }
    // Malformed XML also ends the loop, so the result then holds what was written up to the error.
    return result;
}
