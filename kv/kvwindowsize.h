#pragma once

#include <QSize>

class QVariant;
class QWidget;

namespace Kv {

// The size a window opens at, from the value stored for it: the stored size when it is a
// QSize with both sides positive; otherwise (nothing stored, or a value of another type from
// an edited or foreign settings store) two thirds of the first screen. Either way no larger
// than the available area of the screen the window opens on (its parent's, or the primary
// screen for a window without parent). Empty only when there is no screen and nothing usable
// was stored.
QSize openingSize(const QVariant& stored, const QWidget* parent);

// Resizes window to openingSize(stored, its parent), unless that is empty. For a window not
// shown yet.
void resizeToStored(QWidget& window, const QVariant& stored);

} // namespace Kv
