#pragma once

#include <QStyledItemDelegate>

// Gives every editable cell of the Allocation Plan grid a plain line edit, without validator:
// the model reads the typed text itself (a name as typed, an amount as arithmetic).
class APlanTableDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
};
