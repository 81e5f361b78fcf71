/*
 * Presents the document's templates as a flat two-column table. onUpdate copies the names and plan
 * flags into m_items, sorts them and runs again whenever the list reports a change. Sorting works
 * on these copies, while data looks the plan flag up in the document by name. The sort field and
 * order go through the application settings, so the next model starts with them.
 */
#include "xtemplatelistmodel.h"

#include "mainwindowbase.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

BrelvoData& document()
{
    return MainWindowBase::mainWindow->data;
}

const QString SortFieldKey = u"XTemplateListModel.sortField"_s;
const QString SortOrderKey = u"XTemplateListModel.sortOrder"_s;

} // namespace

XTemplateListModel::XTemplateListModel(QObject* parent)
    : KvTableViewModel(parent)
{
    fields.append({TypeName, tr("Template"), 0, true});
    fields.append({TypeInPlan, tr("In Plan"), 1, true});
    // The stored sort is read before the first rebuild, because onUpdate passes sortOrder on to
    // sort, and doSort writes the settings back.
    getSettings();
    onUpdate();
    connect(&document().templateList, &XTemplateList::changed, this, &XTemplateListModel::onUpdate);
}

int XTemplateListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a row of this flat table, and rows have no children.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant XTemplateListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const int field = mapColToFieldId(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        const Item& item = m_items.at(index.row());
        if (field == TypeName)
            return item.name;
        if (field == TypeInPlan)
            return document().templateList.getTemplate(item.name).inPlan ? tr("Yes") : tr("No");
        return {};
    }
    case Qt::TextAlignmentRole:
        // Type 1 is the third value given to the In Plan field in the constructor; the name field
        // has 0.
        return getField(field).type == 1 ? int(Qt::AlignCenter)
                                         : int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

Qt::ItemFlags XTemplateListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

QVariant XTemplateListModel::getItemId(int row) const
{
    return m_items.at(row).name;
}

int XTemplateListModel::getItemRow(const QVariant& key) const
{
    const QString name = key.toString();
    for (int row = 0; row < m_items.size(); ++row) {
        if (m_items.at(row).name == name)
            return row;
    }
    return -1;
}

void XTemplateListModel::doSort(int fieldId, Qt::SortOrder order)
{
    const bool ascending = order == Qt::AscendingOrder;
    if (fieldId == TypeName) {
        std::sort(m_items.begin(), m_items.end(), [ascending](const Item& a, const Item& b) {
            // Equal names give c == 0 and false in both directions, as std::sort requires;
            // negating the ascending test for descending order would break that.
            const int c = QString::localeAwareCompare(a.name, b.name);
            return ascending ? c < 0 : c > 0;
        });
    } else if (fieldId == TypeInPlan) {
        std::sort(m_items.begin(), m_items.end(), [ascending](const Item& a, const Item& b) {
            // False counts as smaller, so No, Yes, No becomes No, No, Yes when ascending.
            // std::sort is not stable: templates with the same flag come in no particular order
            // among themselves.
            return ascending ? (!a.inPlan && b.inPlan) : (a.inPlan && !b.inPlan);
        });
    }
    setSettings();
}

void XTemplateListModel::getSettings()
{
    const BrelvoSettings& settings = document().settings;
    // Without stored values the zeros mean TypeName and Qt::AscendingOrder.
    sortField = settings.getSetting(BrelvoSettingsBin::App, SortFieldKey, 0).toInt();
    sortOrder = Qt::SortOrder(settings.getSetting(BrelvoSettingsBin::App, SortOrderKey, 0).toInt());
}

void XTemplateListModel::setSettings()
{
    BrelvoSettings& settings = document().settings;
    settings.setSetting(BrelvoSettingsBin::App, SortFieldKey, sortField);
    settings.setSetting(BrelvoSettingsBin::App, SortOrderKey, int(sortOrder));
}

void XTemplateListModel::onUpdate()
{
    beginUpdate();
    const XTemplateList& templates = document().templateList;
    m_items.clear();
    for (const QString& name : templates.getTemplates(false))
        m_items.append({name, templates.getTemplate(name).inPlan});
    sort(-1, sortOrder);
    endUpdate();
}
