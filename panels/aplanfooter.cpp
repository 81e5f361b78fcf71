/*
 * Draws the totals strip below the plan grid straight from the model's footerData, with no figures
 * of its own. Column widths come from the grid's header and the font from the grid, so the strip
 * lines up with the columns above it. Signals from the header and the model trigger each repaint,
 * so the view needs its model in place before the footer is built.
 */
#include "aplanfooter.h"

#include "aplanmodel.h"
#include "aplanview.h"

#include <QHeaderView>
#include <QPainter>

APlanFooter::APlanFooter(APlanView* view, QWidget* parent)
    : QWidget(parent)
    , m_view(view)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The header may not be laid out yet: its size hint is the height it takes.
    const int height = view->horizontalHeader()->sizeHint().height();
    // Equal minimum and maximum pin the strip to one header line, whatever height the layout has
    // to give.
    setMinimumHeight(height);
    setMaximumHeight(height);

    const auto repaintNow = [this] {
        repaint();
    };
    connect(view->horizontalHeader(), &QHeaderView::sectionResized, this, repaintNow);
    connect(view->planModel(), &QAbstractItemModel::modelReset, this, repaintNow);
    connect(view->planModel(), &QAbstractItemModel::dataChanged, this, repaintNow);
}

void APlanFooter::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    const auto* model = static_cast<const APlanModel*>(m_view->planModel());
    QPainter painter(this);
    painter.setFont(m_view->font());
    const int blank = painter.fontMetrics().horizontalAdvance(QLatin1Char(' '));
    const int h = height();

    int x = 0;
    for (int i = 0; i < model->columnCount(); ++i) {
        // Widths are read afresh at every paint, so a resized column needs a repaint and no stored
        // state.
        const int w = m_view->horizontalHeader()->sectionSize(i);
        const QRect cell(x, 0, w, h);

        painter.setPen(QPen(Qt::lightGray, 0, Qt::SolidLine));
        painter.drawLine(x + w, 0, x + w, h);

        painter.setPen(QPen(Qt::black));
        const int alignment = model->footerData(i, Qt::Horizontal, Qt::TextAlignmentRole).toInt() |
                              Qt::AlignVCenter | Qt::TextSingleLine;
        // The text is inset by one space on both sides, which keeps right-aligned amounts off the
        // separator line.
        painter.drawText(cell.adjusted(blank, 0, -blank, 0), alignment,
                         model->footerData(i, Qt::Horizontal, Qt::DisplayRole).toString());
        x += w;
    }

    // The last pixel inside the widget is at size minus one; lines drawn at width() or height()
    // would fall outside it.
    const int wd = width() - 1;
    const int hd = h - 1;
    painter.setPen(QPen(Qt::darkGray));
    painter.drawLine(0, 0, 0, hd);
    painter.drawLine(0, hd, wd, hd);
    painter.drawLine(wd, hd, wd, 0);
}
