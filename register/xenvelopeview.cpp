/*
 * Keeps an envelope's register page in step with the envelope list: the constructor fills the page
 * through its own handler before connecting the signals that drive it from then on.
 */
#include "xenvelopeview.h"

#include "brelvodata.h"
#include "mainwindowbase.h"

XEnvelopeView::XEnvelopeView(int id, XViewFilterMode mode, QWidget* parent)
    : XRegisterView(XViewMode::Envelope, id, mode, parent)
    , labelEnvelopeName(labelName)
{
    envelopeChanged(id, EnvelopeChange::Name);
    EnvelopeList& envelopes = MainWindowBase::mainWindow->data.envelopeList;
    connect(&envelopes, &EnvelopeList::envelopeChanged, this, &XEnvelopeView::envelopeChanged);
    connect(&envelopes, &EnvelopeList::envelopeDeleted, this, &XEnvelopeView::envelopeDeleted);
    finishConstruction(mode);
}

void XEnvelopeView::envelopeChanged(qint32 id, EnvelopeChange change)
{
    const EnvelopeList& envelopes = MainWindowBase::mainWindow->data.envelopeList;
    // Tests the page's own envelope, not id, because own is needed below to judge the changed one.
    // The isDescendant() test must also pass for the envelope's own id, or its new name would not
    // reach retitle().
    if (!envelopes.envelopeExists(getId()))
        return;
    const Envelope* own = envelopes.getEnvelopeById(getId());
    // The envelope's balance holds the balances of every envelope below it.
    if (!own->isDescendant(id))
        return;
    updateBalance();
    if (change == EnvelopeChange::Name && id == getId())
        retitle(own->getName());
}

void XEnvelopeView::envelopeDeleted(qint32 id, qint32)
{
    if (id == getId())
        closePage();
}
