#pragma once

#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>

class QMouseEvent;
class QPaintEvent;

// Paints one picture scaled with its aspect ratio kept and centred, on a background of the
// picture's top-left pixel, and reports every mouse press with its position.
class KvImageWidget final : public QWidget
{
    Q_OBJECT

public:
    // Fit draws the whole picture inside the widget; any other value makes the picture cover
    // the widget (and be clipped by it).
    enum class Mode
    {
        Fit = 0,
        Cover = 1,
    };

    // Loads the picture from `path` (a file or resource path; a picture that cannot be read
    // leaves the widget blank) and sets a minimum size of 10 x 10. Mode Fit.
    explicit KvImageWidget(const QString& path, QWidget* parent = nullptr);
    KvImageWidget(const QString& path, Mode mode, QWidget* parent = nullptr);

    // The picture's size.
    QSize sizeHint() const override;

signals:
    // A mouse button was pressed at `position` (widget coordinates, each rounded to the nearest
    // pixel, halves away from zero).
    void clicked(QPoint position);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
    Mode m_mode;
};
