/*
 * Sets up the plan's table view with its column weights, colours and delegate, and opens an editor
 * on a double click. The weights live in the inherited widths map, filled on construction and
 * written back on destruction, so the main window must exist at both times.
 */
#include "aplanview.h"

#include "aplanmodel.h"
#include "aplantabledelegate.h"
#include "mainwindowbase.h"

#include <QItemSelectionModel>
#include <QPalette>

using namespace Qt::StringLiterals;

namespace {

constexpr auto App = BrelvoSettingsBin::App;
const QString EnvelopeWidthKey = u"APlanView::EnvelopeWidth"_s;
const QString AmountWidthKey = u"APlanView::AmountWidth"_s;

} // namespace

APlanView::APlanView(APlanModel* model, QWidget* parent)
    : KvTableView(model, QString(), {}, APlanModel::FieldEnvelope, Qt::AscendingOrder, parent)
    , m_model(model)
{
    // Comes before resetColumns() below, so that the columns are laid out with the stored weights.
    getBrelvoSettings();

    QPalette colours = palette();
    // All three groups are set so that the stripes stay the same when the window loses focus or
    // the view is disabled.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colours.setColor(group, QPalette::Base, Qt::white);
        colours.setColor(group, QPalette::AlternateBase, QColor(194, 242, 255));
    }
    setPalette(colours);
    setAlternatingRowColors(true);
    setDragDropOverwriteMode(false);

    setItemDelegate(new APlanTableDelegate(this)); // a child of the view
    resetColumns();
}

APlanView::~APlanView()
{
    setBrelvoSettings();
}

void APlanView::getBrelvoSettings()
{
    const BrelvoSettings& settings = MainWindowBase::mainWindow->data.settings;
    widths.clear();
    widths[APlanModel::TypeEnvelope] = settings.getSetting(App, EnvelopeWidthKey, 100.0).toDouble();
    widths[APlanModel::TypeAmount] = settings.getSetting(App, AmountWidthKey, 50.0).toDouble();
    widths[APlanModel::TypeOrder] = 10.0;
}

void APlanView::setBrelvoSettings()
{
    BrelvoSettings& settings = MainWindowBase::mainWindow->data.settings;
    settings.setSetting(App, EnvelopeWidthKey, widths.value(APlanModel::TypeEnvelope));
    settings.setSetting(App, AmountWidthKey, widths.value(APlanModel::TypeAmount));
}

void APlanView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base goes first so that the selection read next already reflects the click.
    KvTableView::mouseDoubleClickEvent(event);
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (!selected.isEmpty())
        edit(selected.first());
}
