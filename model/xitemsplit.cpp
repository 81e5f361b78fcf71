#include "xitem.h"

#include "envelope.h"
#include "envelopelist.h"
#include "xindex.h"
#include "xitem_p.h"
#include "xmanager.h"
#include "xtemplate.h"

#include <QScopedValueRollback>

using namespace Qt::StringLiterals;

namespace {

// Whether a line may bring its split up to date: not while the split is being emptied or
// deleted (the wrapper in the cache and the record flag are both asked, since the deletion may
// have been started through a wrapper the store no longer caches).
bool splitOpenForUpdate(XManager& store, int splitXid)
{
    if (splitXid < 0 || splitXid >= store.getCount())
        return false;
    const XData& split = store.getXData(splitXid);
    if (split.deleting ||
        (split.kind != XDataType::ActMultMom && split.kind != XDataType::EnvMultMom))
        return false;
    return !store.getXItemPrivate(splitXid).isClearing();
}

// The two split kinds differ only in which line kinds they hold and in the rules below; the
// walks over their lines are one.

void deleteLines(XManager& store, const XIndex& kids)
{
    for (const XIndexItem& entry : kids)
        store.deleteXItem(store.getXItemPrivate(entry.xid));
}

// Brings every line's date and memo to the split's and returns the split's amount by its lines.
KvDecimal followSplit(XManager& store, const XIndex& kids, const XData& split)
{
    KvDecimal sum;
    const QString payee = split.getPayee();
    for (const XIndexItem& entry : kids) {
        XItem& kid = store.getXItemPrivate(entry.xid);
        const XData& line = kid.getXData();
        sum += XItemDetail::shareOfSplit(line);
        if (line.kind == XDataType::ActMultKidXfer) {
            // The transfer rule: the receiving account is never dated before the payment.
            if ((line.amount.count() < 0 && line.date > split.date) ||
                (line.amount.count() > 0 && line.date < split.date))
                kid.setFieldPrivate(XDataField::Date, split.date.toDate());
        } else if (line.date != split.date) {
            kid.setFieldPrivate(XDataField::Date, split.date.toDate());
        }
        if (line.getMemo() != payee)
            kid.setFieldPrivate(XDataField::Memo, payee);
    }
    return sum;
}

} // namespace

XTemplate XItemDetail::simpleOnRootEnvelope(const XData& record)
{
    XTemplate t;
    t.type = XTemplateType::Simple;
    t.account = record.account;
    t.envelope = 0;
    t.date = record.date;
    t.accountStatus = record.accountStatus;
    t.envelopeStatus = 1;
    t.amount = record.amount;
    t.code = record.getCode();
    t.memo = record.getMemo();
    t.payee = record.getPayee();
    return t;
}

// ---------------------------------------------------------------------------------------------
// Account split

XActMultMomItem::XActMultMomItem(int xid, XManager& store)
    : XItem(xid, store)
{
}

XIndex XActMultMomItem::getKidIndex() const
{
    return store().kidIndex(m_xid);
}

XItem& XActMultMomItem::getKidItem(int xid) const
{
    store().lineOf(m_xid, XDataType::ActMultMom, xid);
    return store().getXItemPrivate(xid);
}

bool XActMultMomItem::includesEnvelope(int envelopeId, bool withDescendants,
                                       const EnvelopeList& envelopes) const
{
    const Envelope* envelope = envelopes.getEnvelopeById(envelopeId);
    const XIndex kids = getKidIndex();
    for (const XIndexItem& entry : kids) {
        const XData& line = store().getXData(entry.xid);
        if (line.kind != XDataType::ActMultKid)
            continue;
        if (line.envelope == envelopeId ||
            (withDescendants && envelope->isDescendant(line.envelope)))
            return true;
    }
    return false;
}

void XActMultMomItem::clear()
{
    if (m_clearing)
        return;
    const QScopedValueRollback<bool> clearing(m_clearing, true);
    deleteLines(store(), getKidIndex());
    zeroRecord();
}

void XActMultMomItem::update()
{
    if (m_updating)
        return;
    const QScopedValueRollback<bool> updating(m_updating, true);
    const KvDecimal remembered = getXData().amount;
    const KvDecimal sum = followSplit(store(), getKidIndex(), getXData());
    if (sum != remembered)
        setFieldPrivate(XDataField::Amount, QVariant::fromValue(sum));
}

bool XActMultMomItem::acceptsChange(const XData& prospective) const
{
    if (!XItem::acceptsChange(prospective))
        return false;
    // A transfer line to the split's own account moves nothing, and when that account goes
    // the line's money could only be kept on the account being deleted. Only a move of the
    // split is asked: a split that already names a line's account (from an old file) may still
    // have its other fields edited.
    if (prospective.account == getXData().account)
        return true;
    const XIndex kids = getKidIndex();
    for (const XIndexItem& entry : kids) {
        const XData& line = store().getXData(entry.xid);
        if (line.kind == XDataType::ActMultKidXfer && line.account == prospective.account)
            return false;
    }
    return true;
}

bool XActMultMomItem::canSetField(XDataField field) const
{
    return XItemDetail::isOneOf(field,
                                {XDataField::Account, XDataField::Date, XDataField::AccountStatus,
                                 XDataField::Code, XDataField::Memo, XDataField::Payee});
}

void XActMultMomItem::breakActXfer()
{
    // The split's account is being deleted, and the split goes with all its lines. Money that
    // a transfer line moved to another account stays there, as a simple transaction on the
    // root envelope, as for a plain transfer; the lines themselves need no rewrite. A line to
    // the split's own account (an old file can hold one) moved nothing off it, and a record
    // made for it would be left on the account being deleted.
    const qint32 deleted = getXData().account;
    const XIndex kids = getKidIndex();
    for (const XIndexItem& entry : kids) {
        const XData& line = store().getXData(entry.xid);
        if (line.kind != XDataType::ActMultKidXfer || line.account == -1 || line.account == deleted)
            continue;
        createKept(XItemDetail::simpleOnRootEnvelope(line));
    }
}

// ---------------------------------------------------------------------------------------------
// Envelope split

XEnvMultMomItem::XEnvMultMomItem(int xid, XManager& store)
    : XItem(xid, store)
{
}

XIndex XEnvMultMomItem::getKidIndex() const
{
    return store().kidIndex(m_xid);
}

XItem& XEnvMultMomItem::getKidItem(int xid) const
{
    store().lineOf(m_xid, XDataType::EnvMultMom, xid);
    return store().getXItemPrivate(xid);
}

void XEnvMultMomItem::clear()
{
    if (m_clearing)
        return;
    const QScopedValueRollback<bool> clearing(m_clearing, true);
    deleteLines(store(), getKidIndex());
    zeroRecord();
}

void XEnvMultMomItem::update()
{
    if (m_updating)
        return;
    const QScopedValueRollback<bool> updating(m_updating, true);
    const KvDecimal remembered = getXData().amount;
    const KvDecimal sum = followSplit(store(), getKidIndex(), getXData());
    if (sum != remembered)
        setFieldPrivate(XDataField::Amount, QVariant::fromValue(sum));
}

bool XEnvMultMomItem::acceptsChange(const XData& prospective) const
{
    if (!XItem::acceptsChange(prospective))
        return false;
    // A line to the split's own envelope moves nothing; the editors refuse such a split. Only a
    // move of the split is asked: deleting an envelope may have put a line on the split's own
    // envelope, and the split's other fields stay editable.
    if (prospective.envelope == getXData().envelope)
        return true;
    const XIndex kids = getKidIndex();
    for (const XIndexItem& entry : kids) {
        if (store().getXData(entry.xid).envelope == prospective.envelope)
            return false;
    }
    return true;
}

bool XEnvMultMomItem::canSetField(XDataField field) const
{
    return XItemDetail::isOneOf(field,
                                {XDataField::Envelope, XDataField::Date, XDataField::EnvelopeStatus,
                                 XDataField::Code, XDataField::Memo, XDataField::Payee});
}

// ---------------------------------------------------------------------------------------------
// Lines

namespace {

// Emptying a line: zero it, then let the split follow the remaining lines, unless the split
// itself is going.
void clearLine(XManager& store, XData& record)
{
    const int splitXid = record.parentXid;
    record.zero();
    if (splitOpenForUpdate(store, splitXid))
        store.getXItemPrivate(splitXid).update();
}

} // namespace

XItem& XItem::splitOfLine() const
{
    return store().getXItem(getXData().parentXid);
}

void XItem::clearSplitLine()
{
    if (m_clearing)
        return;
    const QScopedValueRollback<bool> clearing(m_clearing, true);
    clearLine(store(), data());
}

void XItem::updateSplitOfLine()
{
    if (m_updating)
        return;
    const QScopedValueRollback<bool> updating(m_updating, true);
    splitOfLine().update();
}

XActMultKidItem::XActMultKidItem(int xid, XManager& store)
    : XItem(xid, store)
{
}

XItem& XActMultKidItem::getMultMom() const
{
    return splitOfLine();
}

void XActMultKidItem::clear()
{
    clearSplitLine();
}

void XActMultKidItem::update()
{
    updateSplitOfLine();
}

bool XActMultKidItem::canSetField(XDataField field) const
{
    return XItemDetail::isOneOf(
        field, {XDataField::Envelope, XDataField::EnvelopeStatus, XDataField::Amount,
                XDataField::Payment, XDataField::Deposit, XDataField::Payee, XDataField::Details});
}

XActMultKidXferItem::XActMultKidXferItem(int xid, XManager& store)
    : XItem(xid, store)
{
}

XItem& XActMultKidXferItem::getMultMom() const
{
    return splitOfLine();
}

void XActMultKidXferItem::clear()
{
    clearSplitLine();
}

void XActMultKidXferItem::update()
{
    updateSplitOfLine();
}

bool XActMultKidXferItem::canSetField(XDataField field) const
{
    return XItemDetail::isOneOf(field,
                                {XDataField::Date, XDataField::AccountStatus, XDataField::Amount,
                                 XDataField::Payment, XDataField::Deposit, XDataField::Payee});
}

void XActMultKidXferItem::breakActXfer()
{
    // This line's account is being deleted: its part goes to the root envelope instead, so
    // the split's total stays. The emptied line is deleted with the account's records.
    const XData& self = getXData();
    XTemplate t(*this);
    XTemplate line;
    line.type = XTemplateType::ActMultKid;
    line.xid = -1;
    line.account = -1;
    line.envelope = 0;
    line.amount = -self.amount;
    line.payee = self.getPayee();
    line.memo = self.getMemo();
    for (XTemplate& existing : t.actLines) {
        if (existing.xid == m_xid)
            existing.amount = KvDecimal();
    }
    t.actLines.append(line);
    rewriteKept(t);
}

XEnvMultKidXferItem::XEnvMultKidXferItem(int xid, XManager& store)
    : XItem(xid, store)
{
}

XItem& XEnvMultKidXferItem::getMultMom() const
{
    return splitOfLine();
}

void XEnvMultKidXferItem::clear()
{
    clearSplitLine();
}

void XEnvMultKidXferItem::update()
{
    updateSplitOfLine();
}

bool XEnvMultKidXferItem::canSetField(XDataField field) const
{
    return XItemDetail::isOneOf(field, {XDataField::EnvelopeStatus, XDataField::Amount,
                                        XDataField::Payment, XDataField::Deposit, XDataField::Memo,
                                        XDataField::Payee});
}
