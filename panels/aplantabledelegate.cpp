/*
 * Creates a bare line edit owned by the given parent, whatever the cell or style.
 */
#include "aplantabledelegate.h"

#include <QLineEdit>

QWidget* APlanTableDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const
{
    Q_UNUSED(option);
    Q_UNUSED(index);
    return new QLineEdit(parent);
}
