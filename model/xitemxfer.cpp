#include "xitem.h"

#include "xitem_p.h"
#include "xmanager.h"
#include "xtemplate.h"

#include <QScopedValueRollback>

using namespace Qt::StringLiterals;

XXferItem::XXferItem(int xid, XManager& store)
    : XItem(xid, store)
{
}

XItem& XXferItem::getXferBuddy() const
{
    return store().getXItem(getXData().partnerXid);
}

void XXferItem::clear()
{
    if (m_clearing)
        return;
    const QScopedValueRollback<bool> clearing(m_clearing, true);
    const qint32 partnerXid = getXData().partnerXid;
    if (partnerXid >= 0 && partnerXid < store().getCount()) {
        const XData& partner = store().getXData(partnerXid);
        // The partner's record flag is asked as well as its wrapper: a caller may hold a
        // wrapper the store no longer caches, and the partner must not be deleted twice.
        if (partner.kind != XDataType::Free && !partner.deleting) {
            XItem& buddy = store().getXItemPrivate(partnerXid);
            if (!buddy.isClearing())
                store().deleteXItem(buddy);
        }
    }
    zeroRecord();
}

void XXferItem::update()
{
    if (m_updating)
        return;
    const QScopedValueRollback<bool> updating(m_updating, true);
    const XData& self = getXData();
    const QDate date = self.date;
    const KvDecimal amount = self.amount;
    XItem& buddy = getXferBuddy();
    const QDate buddyDate = buddy.getXData().date;
    const KvDecimal buddyAmount = buddy.getXData().amount;

    buddy.setFieldPrivate(XDataField::Amount, QVariant::fromValue(-amount));
    // A deposit is never dated before its payment. The dates and amounts read above decide,
    // not those left by the partner's own update.
    if (amount.count() < 0 && date > buddyDate)
        buddy.setFieldPrivate(XDataField::Date, date);
    if (buddyAmount.count() < 0 && buddyDate > date)
        buddy.setFieldPrivate(XDataField::Date, date);
}

bool XXferItem::canSetField(XDataField field) const
{
    return XItemDetail::isOneOf(field, {XDataField::Date, XDataField::AccountStatus,
                                        XDataField::EnvelopeStatus, XDataField::Amount,
                                        XDataField::Payment, XDataField::Deposit, XDataField::Code,
                                        XDataField::Memo, XDataField::Payee});
}

void XXferItem::breakActXfer()
{
    const qint32 deleted = getXData().account;
    if (deleted == -1)
        return;
    // The other account keeps its money: its side becomes a simple transaction on the root
    // envelope. A transfer within the one account (only an old file can hold one) has no
    // other account, and a record made for it would stay on the account being deleted.
    const XData& partner = store().getXData(getXData().partnerXid);
    if (partner.account == deleted)
        return;
    createKept(XItemDetail::simpleOnRootEnvelope(partner));
}
