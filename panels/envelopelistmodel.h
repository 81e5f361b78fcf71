#pragma once

#include "brelvotreemodel.h"
#include "envelope.h"

#include <QIcon>

class BrelvoData;
class EnvelopeList;

// The document's envelope tree for Qt's item views, in four columns: 0 name, 1 watchdog ("!"),
// 2 balance, 3 cleared balance (figures summed over the subtree, shown only where the
// envelope's show flags ask). One instance exists, owned by the envelope panel and shared by
// every dialog that shows the envelope tree; while it lives,
// MainWindowBase::mainWindow->envelopeListModel points to it. Every envelope can take children
// (shown as a bundle) and keeps an expanded state; payload format "brelvo_mime_envelopes".
// Every dialog and box runs through the Prompter. GUI thread only.
class EnvelopeListModel final : public BrelvoTreeModel
{
    Q_OBJECT
public:
    // Loads the icons and follows the document of MainWindowBase::mainWindow: its envelope
    // tree's reloaded() and envelopeDeleted() reset the model, envelopeChanged repaints.
    explicit EnvelopeListModel(QObject* parent = nullptr);
    ~EnvelopeListModel() override;

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // Renames the envelope in column 0 (edit role); a refused name warns "Unable to Change
    // Envelope Name" unless the value is the present name.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Selectable, enabled and drop-enabled everywhere, draggable but the root, editable in
    // column 0.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool nodeExists(int id) const override;

    // Asks for the new envelope's properties and inserts it at the top of parentId. False when
    // the dialog was cancelled.
    bool insertEnvelope(int parentId);
    // Deletes the envelopes, in list order, in favour of one heir: asked with the deletion
    // dialog when any of them holds transactions of its own or children, else the root after a
    // Yes to "Delete Envelope(s)". Nothing changes when either is cancelled. The root must not
    // be in the list (the view refuses it first).
    void deleteEnvelopes(const QList<int>& ids);
    // Runs the envelope selection dialog with envelope id preselected (nothing when id names
    // none) and prompt in its label; the chosen id (the root can be chosen), or -1.
    int selectEnvelope(int id, const QString& prompt);

    QMap<int, int> getEnvelopeIndexes() const { return getNodeRows(); }
    void setEnvelopeIndexes(const QMap<int, int>& rows) { setNodeRows(rows); }

public slots:
    void envelopeChanged(qint32 id, EnvelopeChange change);
    // An envelope is being deleted (it is still in the tree): the views reset around the
    // deletion.
    void envelopeDeleted(qint32 id, qint32 heirId);

protected:
    int childId(int parentId, int row) const override;
    int childCount(int id) const override;
    int parentIdOf(int id) const override;
    int rowOf(int id) const override;
    QList<NodeRow> preOrder() const override;
    bool acceptsChildren(int id) const override;
    bool isInSubtree(int top, int id) const override;
    void moveNode(int id, int parentId, int row) override;
    bool isSortColumn(int column) const override;
    void sortNodes(int id, int column, Qt::SortOrder order, bool recursive) override;
    std::optional<bool> storedExpanded(int id) const override;
    void storeExpanded(int id, bool expanded) override;

private:
    EnvelopeList& list() const;
    const QIcon& bundleIcon(const Envelope& envelope) const;

    BrelvoData& m_data;
    bool m_deletionReset = false; // a reset spans a deletion made outside the model
    QIcon m_bundle;
    QIcon m_bundleWarn;
    QIcon m_envelope;
    QIcon m_watch;
    QIcon m_woof;
};
