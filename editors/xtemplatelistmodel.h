#pragma once

#include "kvtableviewmodel.h"

#include <QList>
#include <QString>

// The rows of the template list panel: one per stored template, by name, with whether it is
// an income of the Allocation Plan. Rebuilt from the document's XTemplateList when made and
// on every XTemplateList::changed; a row's key is the template's name. The sort field and
// order live in the application settings ("XTemplateListModel.sortField" and
// "XTemplateListModel.sortOrder"), read when the model is made and written after every sort.
// Reaches the document through MainWindowBase::mainWindow. GUI thread only.
class XTemplateListModel final : public KvTableViewModel
{
    Q_OBJECT

public:
    // The field ids, also the view's width keys.
    static constexpr int TypeName = 0;
    static constexpr int TypeInPlan = 1;

    struct Item
    {
        QString name;
        bool inPlan = false; // as it was at the last rebuild
    };

    explicit XTemplateListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    // Display and edit roles: the name, or "Yes" / "No" for the plan flag of the template as
    // stored now; alignment left for the name and centred for the flag. Nothing for a row
    // outside the items.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Selectable and enabled, never editable; none outside the items.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The row's name; rows must be valid.
    QVariant getItemId(int row) const override;
    // The first row whose name equals the key's text exactly; -1 when none.
    int getItemRow(const QVariant& key) const override;
    // By name (locale-aware) or by the plan flag (not in the plan first when ascending); any
    // other field keeps the order. Writes the sort to the settings.
    void doSort(int fieldId, Qt::SortOrder order) override;

    // The sort field and order from the settings, and back.
    void getSettings();
    void setSettings();

    int getSortField() const { return sortField; }
    Qt::SortOrder getSortOrder() const { return sortOrder; }
    const QList<Item>& items() const { return m_items; }

public slots:
    // Rebuilds the rows from the template list and sorts them, inside a model reset.
    void onUpdate();

private:
    QList<Item> m_items;
};
