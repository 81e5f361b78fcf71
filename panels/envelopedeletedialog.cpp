/*
 * Lets the user pick one envelope from the shared tree and checks the choice against the list of
 * envelopes to be deleted. The constructor fills the form and attaches the model; accept() then
 * either warns and leaves the dialog open, or stores the choice in heirId before closing.
 */
#include "envelopedeletedialog.h"

#include "envelopelistmodel.h"
#include "mainwindowbase.h"
#include "prompter.h"
#include "treedialog.h"

EnvelopeDeleteDialog::EnvelopeDeleteDialog(const QList<int>& ids, QWidget* parent)
    : QDialog(parent)
    , m_ids(ids)
{
    setupUi(this);
    envelopeView->setHeaderHidden(true);
    label->setText(tr("<b>Note: </b>When deleting Envelopes that contain transactions or other "
                      "Envelopes, you must select a new Envelope to move items into."));
    // The help button leads to the page on choosing an envelope, which this dialog is.
    connect(buttonBox, &QDialogButtonBox::helpRequested, this,
            []() { MainWindowBase::mainWindow->openHelpTopic(tr("Select_Envelope")); });
    setUpTreeDialog(this, envelopeView, MainWindowBase::mainWindow->envelopeListModel);
}

void EnvelopeDeleteDialog::accept()
{
    const QModelIndexList selected = envelopeView->selectionModel()->selectedIndexes();
    if (selected.isEmpty()) {
        Prompter::warning(this, tr("Select Envelope"), tr("You must select an Envelope."));
        return;
    }
    // Every column of a row carries the same envelope id, so the first selected index is enough.
    const int candidate = int(selected.constFirst().internalId());
    const EnvelopeList& envelopes = MainWindowBase::mainWindow->data.envelopeList;
    // The choice must pass against every id before heirId is set. When envelope 4 with child 9 is
    // deleted, choosing 4 gives the first warning and 9 the second, while the root, 0, is
    // accepted.
    for (int id : m_ids) {
        if (candidate == id) {
            Prompter::warning(this, tr("Cannot Delete Envelope"),
                              tr("You cannot move items into the deleted Envelope. Please "
                                 "select a different Envelope."));
            return;
        }
        // The result is used without a null check, so the listed envelopes must still exist while
        // the dialog is open.
        if (envelopes.getEnvelopeById(id)->isDescendant(candidate)) {
            Prompter::warning(this, tr("Cannot Delete Envelope"),
                              tr("You cannot move items into a descendant of the deleted "
                                 "Envelope. Please select a different Envelope."));
            return;
        }
    }
    heirId = candidate;
    QDialog::accept();
}
