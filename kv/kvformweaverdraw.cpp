// Drawing and printing pages of a form.

#include "kvformweaver.h"

#include "kvformweaver_p.h"
#include "kvmodaldialog.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace {

// The largest font ascent in pixels that a text is laid out with. Font engines keep metrics in
// fixed point that runs out at 16,384 pixels.
constexpr double MaxAscentPixels = 15000.0;

} // namespace

void KvFormWeaver::I::renderPage(int page, QPainter& painter)
{
    readPage(page);

    painter.save();
    renderer(formPath).render(&painter);
    painter.restore();

    painter.save();
    // Areas are given in viewBox units: map them onto the painter as the form is drawn.
    painter.setWindow(pageRect.toRect());
    for (const RectInfo& info : std::as_const(areas)) {
        if (info.type == 1)
            renderText(painter, info);
        else if (info.type == 2)
            renderTable(painter, info, tableCells.value(info.area));
    }
    painter.restore();
}

void KvFormWeaver::I::renderText(QPainter& painter, const RectInfo& info) const
{
    painter.save();
    QFont font(info.fontFamily);
    if (info.flags & 0x40)
        font.setWeight(QFont::Bold);
    if (info.flags & 0x80)
        font.setStyle(QFont::StyleItalic);
    if (info.flags & 0x100)
        font.setUnderline(true);

    const QRectF& rect = info.rect;
    const float margin = float(info.margin * rect.height());
    const float edge = float(rect.height() * 0.05 + margin);
    const QRectF inner(rect.x() + edge, rect.y() + edge, rect.width() - 2 * edge,
                       rect.height() - 2 * edge);

    // The font's descent as a share of its ascent decides how much of the inner height the
    // glyphs' pixel size takes.
    const QFontMetrics metrics(font);
    const double q = (metrics.descent() * 1000.0) / (metrics.ascent() * 1000.0);
    const double pixels = std::round(inner.height() * ((info.flags & 0x20) ? 1.0 + q : 1.0 - q));

    if (info.fillColor.isValid()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QBrush(info.fillColor, Qt::SolidPattern));
        painter.drawRect(rect);
    }

    // A form's units are fine (a letter page is 850,000 wide), so a large text's pixel size in
    // them passes what font engines hold: a larger font's ascent comes out negative (the text
    // lands above its area) and past 65,535 pixels no font loads (nothing is drawn). Such a
    // text is laid out and drawn in units scaled up just enough to bring its ascent within
    // bounds; the glyphs keep the size that the form's units give them. Texts within bounds
    // are drawn in the form's own units.
    QRectF box = inner;
    if (pixels > 0) {
        const QFontInfo unsized(font);
        const double largest =
            std::max(1.0, std::floor(MaxAscentPixels * std::max(unsized.pixelSize(), 1) /
                                     std::max({metrics.ascent(), metrics.descent(), 1})));
        double drawn = pixels; // the pixel size in the units the text is drawn in
        if (pixels > largest) {
            drawn = largest;
            const double unit = pixels / drawn; // form units in one unit of the drawing
            painter.scale(unit, unit);
            box = QRectF(inner.topLeft() / unit, inner.size() / unit);
        }
        font.setPixelSize(int(drawn));
    }
    painter.setFont(font);
    painter.setPen(info.textColor);
    painter.setBrush(Qt::NoBrush);

    int flags = (info.flags & 7) | Qt::TextSingleLine | Qt::TextIncludeTrailingSpaces;
    if (!(info.flags & 8))
        flags |= Qt::TextDontClip;

    QString text = info.text;
    if ((info.flags & 0x200) && !text.isEmpty()) {
        const double available = box.width();
        text = KvFormWeaver::shorten(text, KvFormWeaver::tr("..."), [&](const QString& s) {
            return painter.boundingRect(box, flags, s).width() <= available;
        });
    }
    painter.drawText(box, flags, text);
    painter.restore();
}

void KvFormWeaver::I::renderTable(QPainter& painter, const RectInfo& info,
                                  const QList<QList<RectInfo>>& cells) const
{
    painter.save();
    const QRectF& rect = info.rect;
    if (info.fillColor.isValid()) {
        painter.setPen(info.fillColor);
        painter.setBrush(QBrush(info.fillColor, Qt::SolidPattern));
        painter.drawRect(rect);
    }
    for (const QList<RectInfo>& row : cells) {
        for (const RectInfo& cell : row) {
            if (cell.fillColor.isValid()) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(QBrush(cell.fillColor, Qt::SolidPattern));
                painter.drawRect(cell.rect);
            }
            if (cell.type == 1)
                renderText(painter, cell);
        }
    }

    const QPen pen(QBrush(info.textColor, Qt::SolidPattern), info.lineWidth, Qt::SolidLine,
                   Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(pen);
    forEachRuling(info, [&painter](double x1, double y1, double x2, double y2) {
        painter.drawLine(QPointF(x1, y1).toPoint(), QPointF(x2, y2).toPoint());
    });
    painter.restore();
}

void KvFormWeaver::I::print(int shownPage, QPrinter& printer, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    // A document without pages prints as one empty page, as a preview shows it, rather than
    // offering the range 1 to 0.
    const int count = std::max(getPageCount(), 1);
    dialog.setMinMax(1, count);
    dialog.setFromTo(1, count);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, shownPage != 0);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    if (Kv::ModalDialog::exec(dialog) != QDialog::Accepted)
        return;

    int from = 1;
    int to = count;
    if (dialog.printRange() == QAbstractPrintDialog::CurrentPage) {
        from = to = shownPage;
    } else if (dialog.printRange() == QAbstractPrintDialog::PageRange) {
        from = dialog.fromPage();
        to = dialog.toPage();
    }
    if (to > count || from <= 0 || to < from)
        return;

    QPainter painter(&printer);
    if (!painter.isActive())
        return;
    for (int page = from; page <= to; ++page) {
        emit owner->progress(100 * (page - from) / (to - from + 1));
        renderPage(page, painter);
        if (page != to)
            printer.newPage();
    }
    painter.end();
    emit owner->progress(100);
}
