/*
 * Supplies the envelope tree's texts, icons, colours and editing to the views, and runs the
 * dialogs that insert, delete and select envelopes. The base class handles indexes, drops and
 * sorts and reaches the tree through the small overrides at the end. Structural edits made here
 * are wrapped in the model's own insert or reset signals. A deletion started elsewhere is handled
 * by two slots in turn: envelopeDeleted opens a reset and envelopeChanged closes it, with
 * m_deletionReset linking them.
 */
#include "envelopelistmodel.h"

#include "envelopedeletedialog.h"
#include "envelopepropertiesdialog.h"
#include "envelopeselectdialog.h"
#include "mainwindowbase.h"
#include "prompter.h"

#include <QColor>
#include <QFont>

using namespace Qt::StringLiterals;

EnvelopeListModel::EnvelopeListModel(QObject* parent)
    : BrelvoTreeModel(u"brelvo_mime_envelopes"_s, parent)
    , m_data(MainWindowBase::mainWindow->data)
    , m_bundle(u":/Images/bundle.png"_s)
    , m_bundleWarn(u":/Images/bundle-warn.png"_s)
    , m_envelope(u":/Images/envelope.png"_s)
    , m_watch(u":/Images/watch.png"_s)
    , m_woof(u":/Images/woof.png"_s)
{
    // The main window and its document must exist before this model, since m_data keeps a
    // reference into it.
    MainWindowBase::mainWindow->envelopeListModel = this;
    connect(&list(), &EnvelopeList::reloaded, this, &EnvelopeListModel::onReloaded);
    connect(&list(), &EnvelopeList::envelopeDeleted, this, &EnvelopeListModel::envelopeDeleted);
    connect(&list(), &EnvelopeList::envelopeChanged, this, &EnvelopeListModel::envelopeChanged);
}

EnvelopeListModel::~EnvelopeListModel()
{
    // The main window may already be gone, and the pointer may by now belong to another model; it
    // is cleared only if it still names this one.
    if (MainWindowBase::mainWindow && MainWindowBase::mainWindow->envelopeListModel == this)
        MainWindowBase::mainWindow->envelopeListModel = nullptr;
}

EnvelopeList& EnvelopeListModel::list() const
{
    return m_data.envelopeList;
}

int EnvelopeListModel::columnCount(const QModelIndex&) const
{
    return 4;
}

const QIcon& EnvelopeListModel::bundleIcon(const Envelope& envelope) const
{
    // An envelope without children gets the plain icon even if it holds transactions; the warning
    // is for a bundle with transactions of its own. Two children and three own transactions give
    // the warning icon, two children and none the normal one.
    if (envelope.getChildCount() == 0)
        return m_envelope;
    // Read at every call, so a change in the settings dialog shows at the next repaint.
    const bool warn =
        m_data.settings
            .getSetting(BrelvoSettingsBin::App, u"EnvelopeListView.bundleWarnings"_s, true)
            .toBool();
    return warn && envelope.getXCount(false) != 0 ? m_bundleWarn : m_bundle;
}

QVariant EnvelopeListModel::data(const QModelIndex& index, int role) const
{
    // A view may still hold an index whose envelope has been deleted, so the id is checked before
    // the lookup is dereferenced.
    if (!index.isValid() || !nodeExists(int(index.internalId())))
        return {};
    const Envelope& envelope = *list().getEnvelopeById(int(index.internalId()));
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (column == 0)
            return envelope.getName();
        if (column == 2 && envelope.isShowBalance())
            return envelope.getBalance().toString(1);
        if (column == 3 && envelope.isShowRecBalance())
            return envelope.getRecBalance().toString(1);
        return {};
    case Qt::DecorationRole:
        if (column == 0)
            return bundleIcon(envelope);
        if (column == 1 && envelope.isWatchdog())
            return envelope.getBalance() < envelope.getLimit() ? m_woof : m_watch;
        // The comparison above is strict: with a limit of 50, a balance of 40 shows m_woof and a
        // balance of exactly 50 shows m_watch.
        return {};
    case Qt::ForegroundRole:
        // The colour does not depend on the show flags.
        if (column == 2 && envelope.getBalance() < KvDecimal())
            return QColor(Qt::red);
        if (column == 3 && envelope.getRecBalance() < KvDecimal())
            return QColor(Qt::red);
        return {};
    case Qt::TextAlignmentRole:
        if (column == 0 || column == 1)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        if (column == 2 || column == 3)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

bool EnvelopeListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() != 0 ||
        !nodeExists(int(index.internalId())))
        return false;
    Envelope& envelope = *list().getEnvelopeById(int(index.internalId()));
    // No dataChanged is sent from here; the repaint depends on the tree announcing the change,
    // which arrives through envelopeChanged.
    if (envelope.setField(EnvelopeField::Name, value))
        return true;
    // setField can also return false for an unchanged name, so the texts are compared to avoid a
    // warning when an edit is closed without a change.
    if (value.toString() != envelope.getName())
        Prompter::warning(MainWindowBase::mainWindow, tr("Unable to Change Envelope Name"),
                          tr("You must enter a unique, non-blank Envelope name."));
    return false;
}

QVariant EnvelopeListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (section) {
        case 0:
            return tr("Envelope");
        case 1:
            return tr("!");
        case 2:
            return tr("Balance");
        case 3:
            return tr("Cleared");
        default:
            return {};
        }
    case Qt::TextAlignmentRole:
        return int(Qt::AlignHCenter | Qt::AlignVCenter);
    case Qt::FontRole:
        if (section == 1) {
            QFont bold;
            bold.setWeight(QFont::Bold);
            return bold;
        }
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags EnvelopeListModel::flags(const QModelIndex& index) const
{
    // Drops are enabled for the invalid index as well, so a drop on the empty area reaches
    // dropMimeData, which takes it as a drop on the root.
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDropEnabled;
    if (!index.isValid())
        return result;
    // Matches dropMimeData, which refuses a payload containing id 0.
    if (index.internalId() != 0)
        result |= Qt::ItemIsDragEnabled;
    if (index.column() == 0)
        result |= Qt::ItemIsEditable;
    return result;
}

bool EnvelopeListModel::nodeExists(int id) const
{
    return list().envelopeExists(id);
}

bool EnvelopeListModel::insertEnvelope(int parentId)
{
    // These are the values the dialog starts from; the same object is applied to the new envelope
    // after the dialog is accepted.
    EnvelopeInit init;
    init.name = tr("New Envelope");
    init.limit = KvDecimal();
    init.includeInPlan = true;
    init.watchdog = true;
    init.showBalance = true;
    init.showRecBalance = false;
    EnvelopePropertiesDialog dialog(init, true, MainWindowBase::mainWindow);
    if (Prompter::exec(dialog) != QDialog::Accepted)
        return false;

    // Looked up after the dialog has closed, so the row is the parent's present one. parentId must
    // name an envelope.
    const QModelIndex parent = indexOfNode(parentId, 0);
    // The busy count alone is not enough here: it silences nodeChanged, but onReloaded looks only
    // at this flag.
    inserting = true;
    beginInsertRows(parent, 0, 0);
    const int newId = list().insertEnvelope(parentId, 0);
    // Done before endInsertRows, so the views first read the row with its final name and settings.
    list().getEnvelopeById(newId)->update(init);
    endInsertRows();
    inserting = false;
    return true;
}

void EnvelopeListModel::deleteEnvelopes(const QList<int>& ids)
{
    int transactions = 0;
    int children = 0;
    // Totals over the whole list: if one envelope is empty and another has two children, the sum
    // of 2 already calls for an heir.
    for (int id : ids) {
        const Envelope& envelope = *list().getEnvelopeById(id);
        transactions += envelope.getXCount(false);
        children += envelope.getChildCount();
    }

    // Id 0 is the root, which takes the heir's place when there is nothing to hand over.
    int heir = 0;
    if (transactions != 0 || children != 0) {
        EnvelopeDeleteDialog dialog(ids, MainWindowBase::mainWindow);
        if (Prompter::exec(dialog) != QDialog::Accepted)
            return;
        // The dialog has ruled out the listed envelopes and everything below them, so the heir is
        // not removed by one of the deletions in the loop.
        heir = dialog.heirId;
    } else {
        const QString word = ids.size() < 2 ? tr("Envelope") : tr("Envelopes");
        if (Prompter::question(MainWindowBase::mainWindow, tr("Delete %0").arg(word),
                               tr("Are you sure you want to delete the %0?").arg(word),
                               QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) != QMessageBox::Yes)
            return;
    }

    // Opened before the first deletion so that envelopeDeleted finds the model busy and does not
    // start a second reset. The whole list then costs the views one reset.
    beginResetModel();
    for (int id : ids)
        list().deleteEnvelope(id, heir);
    endResetModel();
}

int EnvelopeListModel::selectEnvelope(int id, const QString& prompt)
{
    EnvelopeSelectDialog dialog(this, MainWindowBase::mainWindow);
    const QModelIndex current = getIndexFromId(id);
    if (current.isValid())
        dialog.envelopeView->setCurrentIndex(current);
    dialog.label->setText(prompt);
    if (Prompter::exec(dialog) != QDialog::Accepted)
        return -1;
    const QModelIndexList selected = dialog.envelopeView->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return -1;
    // A chosen row may yield several indexes, one per column, all with the same id.
    return int(selected.constFirst().internalId());
}

void EnvelopeListModel::envelopeChanged(qint32 id, EnvelopeChange change)
{
    // A deletion from outside the model ends with the envelope leaving its parent.
    if (m_deletionReset && change == EnvelopeChange::Children) {
        // Cleared before the reset ends, so a change triggered by a view reacting to modelReset
        // takes the normal path.
        m_deletionReset = false;
        endResetModel();
        return;
    }
    // The enumerators' numeric values must agree with the codes that nodeChanged switches on.
    nodeChanged(id, int(change));
}

void EnvelopeListModel::envelopeDeleted(qint32 id, qint32 heirId)
{
    Q_UNUSED(id);
    Q_UNUSED(heirId);
    // The model's own deletions already run inside a reset. Any other deletion is announced
    // while the envelope is still in the tree: the reset spans the deletion, so no view lays
    // itself out over an envelope that is about to go.
    if (isBusy())
        return;
    // From here until the next Children change the model counts as busy, so figures that change
    // during the deletion send no repaint.
    m_deletionReset = true;
    beginResetModel();
}

int EnvelopeListModel::childId(int parentId, int row) const
{
    return list().getEnvelopeByParent(parentId, row)->getId();
}

int EnvelopeListModel::childCount(int id) const
{
    // An index of a deleted envelope reports no children instead of failing. The lookups below
    // have no such check and need an id that exists.
    return nodeExists(id) ? list().getEnvelopeById(id)->getChildCount() : 0;
}

int EnvelopeListModel::parentIdOf(int id) const
{
    return list().getEnvelopeById(id)->getParentId();
}

int EnvelopeListModel::rowOf(int id) const
{
    return list().getEnvelopeById(id)->getIndex();
}

QList<BrelvoTreeModel::NodeRow> EnvelopeListModel::preOrder() const
{
    return walk(list().getRoot());
}

bool EnvelopeListModel::acceptsChildren(int) const
{
    return true;
}

bool EnvelopeListModel::isInSubtree(int top, int id) const
{
    return list().getEnvelopeById(top)->isDescendant(id);
}

void EnvelopeListModel::moveNode(int id, int parentId, int row)
{
    list().moveEnvelope(id, parentId, row);
}

bool EnvelopeListModel::isSortColumn(int column) const
{
    // The bound has to stay in step with columnCount and with the field table in sortNodes. Column
    // -1, which a view reset asks for, is refused here.
    return column >= 0 && column < 4;
}

void EnvelopeListModel::sortNodes(int id, int column, Qt::SortOrder order, bool recursive)
{
    // The watchdog column sorts by balance.
    static constexpr EnvelopeField fields[] = {EnvelopeField::Name, EnvelopeField::Balance,
                                               EnvelopeField::Balance, EnvelopeField::RecBalance};
    // Guards the table access: column 1 picks the second entry, the balance, while -1 or 4 would
    // read outside the array.
    if (isSortColumn(column))
        list().sort(id, fields[column], order, recursive);
}

std::optional<bool> EnvelopeListModel::storedExpanded(int id) const
{
    // Always holds a value, so in this model expanding or collapsing any existing envelope is
    // stored, and syncExpandCollapse skips none.
    return list().getEnvelopeById(id)->isExpanded();
}

void EnvelopeListModel::storeExpanded(int id, bool expanded)
{
    Envelope& envelope = *list().getEnvelopeById(id);
    if (expanded)
        envelope.expand();
    else
        envelope.collapse();
}
