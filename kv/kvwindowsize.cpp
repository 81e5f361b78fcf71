#include "kvwindowsize.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVariant>
#include <QWidget>

namespace Kv {

QSize openingSize(const QVariant& stored, const QWidget* parent)
{
    QSize size;
    if (stored.typeId() == QMetaType::QSize && !stored.toSize().isEmpty()) {
        size = stored.toSize();
    } else if (const QList<QScreen*> screens = QGuiApplication::screens(); !screens.isEmpty()) {
        const QSize screen = screens.first()->size();
        size = QSize(2 * screen.width() / 3, 2 * screen.height() / 3);
    }
    // A size past the screen (one stored on a larger screen, or edited) would leave the window
    // beyond reach, and a huge one makes every paint of it fail.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableSize());
    return size;
}

void resizeToStored(QWidget& window, const QVariant& stored)
{
    const QSize size = openingSize(stored, window.parentWidget());
    if (!size.isEmpty())
        window.resize(size);
}

} // namespace Kv
