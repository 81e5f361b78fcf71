#include "kvimagewidget.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

KvImageWidget::KvImageWidget(const QString& path, QWidget* parent)
    : KvImageWidget(path, Mode::Fit, parent)
{
}

KvImageWidget::KvImageWidget(const QString& path, Mode mode, QWidget* parent)
    : QWidget(parent)
    , m_image(path)
    , m_mode(mode)
{
    setMinimumSize(10, 10);
}

QSize KvImageWidget::sizeHint() const
{
    return m_image.size();
}

void KvImageWidget::mousePressEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    emit clicked(QPoint(int(std::lround(at.x())), int(std::lround(at.y()))));
}

void KvImageWidget::paintEvent(QPaintEvent*)
{
    const int W = width();
    const int H = height();
    const int w = m_image.width();
    const int h = m_image.height();
    if (w <= 0 || h <= 0 || W <= 0 || H <= 0)
        return;

    QPainter painter(this);
    // The picture's own corner colour fills the bands that scaling leaves free, so a picture
    // drawn on a plain ground blends into whatever size the layout gives the widget.
    QColor ground = m_image.pixelColor(0, 0);
    if (ground.alpha() != 0) {
        ground.setAlpha(255);
        painter.fillRect(rect(), ground);
    }

    const double imageRatio = double(h) / w;
    const double widgetRatio = double(H) / W;
    int targetW = W;
    int targetH = H;
    if (imageRatio != widgetRatio) {
        const bool imageWider = imageRatio < widgetRatio;
        const bool fit = m_mode == Mode::Fit;
        // Fitting a wider picture (or covering with a taller one) spans the full width.
        if (imageWider == fit)
            targetH = int(std::floor(imageRatio * W));
        else
            targetW = int(std::floor(H / imageRatio));
    }
    const int left = (W - 1) / 2 - (targetW - 1) / 2;
    const int top = (H - 1) / 2 - (targetH - 1) / 2;

    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(left, top, targetW, targetH), m_image);
}
