#pragma once

#include "envelope.h"
#include "xregisterview.h"

// The register page of an envelope: the transactions of the envelope (and, by default, of the
// envelopes below it) with running balances, the filter buttons, the quick filter and the
// envelope's balance line. A change of the envelope or of any envelope below it rewrites the
// balance line; a new name of the envelope re-titles the tab and the label; the deletion of
// the envelope closes the page.
class XEnvelopeView final : public XRegisterView
{
    Q_OBJECT

public:
    XEnvelopeView(int id, XViewFilterMode mode, QWidget* parent = nullptr);

    // The name label of the form.
    QLabel* labelEnvelopeName = nullptr;

public slots:
    void envelopeChanged(qint32 id, EnvelopeChange change);
    // The heir takes the transactions; the page of the deleted envelope closes.
    void envelopeDeleted(qint32 id, qint32 heirId);
};
