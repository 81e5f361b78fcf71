#include "xenvelopeview.h"

#include "registerpage.h"

XEnvelopeView::XEnvelopeView(int envelopeId, XViewFilterMode mode, QWidget* parent)
    : QWidget(parent)
    , m_id(envelopeId)
{
    setObjectName(QStringLiteral("XEnvelopeView"));
    RegisterPage::build(this, labelEnvelopeName, table, QStringLiteral("labelEnvelopeName"));
    EnvelopeList& envelopes = MainWindowBase::mainWindow->data.envelopeList;
    labelEnvelopeName->setText(envelopes.getEnvelopeById(envelopeId)->getName());
    connect(&envelopes, &EnvelopeList::envelopeChanged, this, &XEnvelopeView::envelopeChanged);
    connect(&envelopes, &EnvelopeList::envelopeDeleted, this, &XEnvelopeView::envelopeDeleted);
    setFilterMode(mode);
}

void XEnvelopeView::setFilterMode(XViewFilterMode mode)
{
    RegisterPage::applyFilterMode(mode, m_mode, table);
}

void XEnvelopeView::envelopeChanged(qint32 id, EnvelopeChange change)
{
    if (id != m_id || change != EnvelopeChange::Name)
        return;
    RegisterPage::retitle(
        this, labelEnvelopeName,
        MainWindowBase::mainWindow->data.envelopeList.getEnvelopeById(id)->getName(), nullptr);
}

void XEnvelopeView::envelopeDeleted(qint32 id, qint32 heirId)
{
    Q_UNUSED(heirId);
    if (id != m_id)
        return;
    RegisterPage::closeForDeletion(this);
}
