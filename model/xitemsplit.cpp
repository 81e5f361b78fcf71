#include "xitem.h"

#include "envelope.h"
#include "envelopelist.h"
#include "xindex.h"
#include "xmanager.h"
#include "xtemplate.h"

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

} // namespace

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
    XItem& kid = store().getXItem(xid);
    const XData& r = kid.getXData();
    if (r.kind != XDataType::ActMultKid && r.kind != XDataType::ActMultKidXfer)
        throw u"Act Mult kid is wrong type."_s;
    if (r.parentXid != m_xid)
        throw u"Attempt to fetch child from wrong mult mom."_s;
    return kid;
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
    FlagUp clearing(m_clearing);
    const XIndex kids = getKidIndex();
    for (const XIndexItem& entry : kids)
        store().deleteXItem(store().getXItemPrivate(entry.xid));
    zeroRecord();
}

void XActMultMomItem::update()
{
    if (m_updating)
        return;
    FlagUp updating(m_updating);
    const XData& self = getXData();
    const KvDecimal remembered = self.amount;
    KvDecimal sum;
    const XIndex kids = getKidIndex();
    for (const XIndexItem& entry : kids) {
        XItem& kid = store().getXItemPrivate(entry.xid);
        const XData& line = kid.getXData();
        const bool transfer = line.kind == XDataType::ActMultKidXfer;
        sum += transfer ? -line.amount : line.amount;
        if (transfer) {
            // The transfer rule: the receiving account is never dated before the payment.
            if ((line.amount.count() < 0 && line.date > self.date) ||
                (line.amount.count() > 0 && line.date < self.date))
                kid.setFieldPrivate(XDataField::Date, self.date.toDate());
        } else if (line.date != self.date) {
            kid.setFieldPrivate(XDataField::Date, self.date.toDate());
        }
        const QString payee = self.getPayee();
        if (line.getMemo() != payee)
            kid.setFieldPrivate(XDataField::Memo, payee);
    }
    if (sum != remembered)
        setFieldPrivate(XDataField::Amount, sum.toDouble());
}

bool XActMultMomItem::isValid() const
{
    const XData& r = getXData();
    bool ok = r.kind == XDataType::ActMultMom && recordValid(r);
    KvDecimal sum;
    if (ok) {
        const XIndex kids = getKidIndex();
        for (const XIndexItem& entry : kids) {
            const XData& line = store().getXData(entry.xid);
            if (line.kind != XDataType::ActMultKid && line.kind != XDataType::ActMultKidXfer) {
                ok = false;
                break;
            }
            // A line that is not valid throws its own message.
            store().getXItemPrivate(entry.xid).isValid();
            sum += line.kind == XDataType::ActMultKidXfer ? -line.amount : line.amount;
        }
    }
    if (!ok || sum != r.amount)
        throw invalidMessage();
    return true;
}

bool XActMultMomItem::recordValid(const XData& record) const
{
    return record.account != -1 && record.envelope == -1;
}

bool XActMultMomItem::acceptsChange(const XData& prospective) const
{
    if (!recordValid(prospective))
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

QString XActMultMomItem::invalidMessage() const
{
    return u"XActMultMomItem is invalid."_s;
}

bool XActMultMomItem::canSetField(XDataField field) const
{
    switch (field) {
    case XDataField::Account:
    case XDataField::Date:
    case XDataField::AccountStatus:
    case XDataField::Code:
    case XDataField::Memo:
    case XDataField::Payee:
        return true;
    default:
        return false;
    }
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
        XTemplate t;
        t.type = XTemplateType::Simple;
        t.account = line.account;
        t.envelope = 0;
        t.date = line.date;
        t.accountStatus = line.accountStatus;
        t.envelopeStatus = 1;
        t.amount = line.amount;
        t.code = line.getCode();
        t.memo = line.getMemo();
        t.payee = line.getPayee();
        store().createXItem(t);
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
    XItem& kid = store().getXItem(xid);
    const XData& r = kid.getXData();
    if (r.kind != XDataType::EnvMultKidXfer)
        throw u"Env Mult kid is wrong type."_s;
    if (r.parentXid != m_xid)
        throw u"Attempt to fetch child from wrong mult mom."_s;
    return kid;
}

void XEnvMultMomItem::clear()
{
    if (m_clearing)
        return;
    FlagUp clearing(m_clearing);
    const XIndex kids = getKidIndex();
    for (const XIndexItem& entry : kids)
        store().deleteXItem(store().getXItemPrivate(entry.xid));
    zeroRecord();
}

void XEnvMultMomItem::update()
{
    if (m_updating)
        return;
    FlagUp updating(m_updating);
    const XData& self = getXData();
    const KvDecimal remembered = self.amount;
    KvDecimal sum;
    const XIndex kids = getKidIndex();
    for (const XIndexItem& entry : kids) {
        XItem& kid = store().getXItemPrivate(entry.xid);
        const XData& line = kid.getXData();
        sum -= line.amount;
        if (line.date != self.date)
            kid.setFieldPrivate(XDataField::Date, self.date.toDate());
        const QString payee = self.getPayee();
        if (line.getMemo() != payee)
            kid.setFieldPrivate(XDataField::Memo, payee);
    }
    if (sum != remembered)
        setFieldPrivate(XDataField::Amount, sum.toDouble());
}

bool XEnvMultMomItem::isValid() const
{
    const XData& r = getXData();
    bool ok = r.kind == XDataType::EnvMultMom && recordValid(r);
    KvDecimal sum;
    if (ok) {
        const XIndex kids = getKidIndex();
        for (const XIndexItem& entry : kids) {
            const XData& line = store().getXData(entry.xid);
            if (line.kind != XDataType::EnvMultKidXfer) {
                ok = false;
                break;
            }
            store().getXItemPrivate(entry.xid).isValid();
            sum -= line.amount;
        }
    }
    if (!ok || sum != r.amount)
        throw invalidMessage();
    return true;
}

bool XEnvMultMomItem::recordValid(const XData& record) const
{
    return record.account == -1 && record.envelope != -1;
}

bool XEnvMultMomItem::acceptsChange(const XData& prospective) const
{
    if (!recordValid(prospective))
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

QString XEnvMultMomItem::invalidMessage() const
{
    return u"XEnvMultMomItem is invalid."_s;
}

bool XEnvMultMomItem::canSetField(XDataField field) const
{
    switch (field) {
    case XDataField::Envelope:
    case XDataField::Date:
    case XDataField::EnvelopeStatus:
    case XDataField::Code:
    case XDataField::Memo:
    case XDataField::Payee:
        return true;
    default:
        return false;
    }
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
    FlagUp clearing(m_clearing);
    clearLine(store(), data());
}

void XItem::updateSplitOfLine()
{
    if (m_updating)
        return;
    FlagUp updating(m_updating);
    splitOfLine().update();
}

void XItem::requireValidKind(XDataType kind) const
{
    const XData& r = getXData();
    if (r.kind != kind || !recordValid(r))
        throw invalidMessage();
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

bool XActMultKidItem::isValid() const
{
    requireValidKind(XDataType::ActMultKid);
    return true;
}

bool XActMultKidItem::recordValid(const XData& record) const
{
    return record.account == -1 && record.envelope != -1;
}

QString XActMultKidItem::invalidMessage() const
{
    return u"XActMultKidItem is invalid."_s;
}

bool XActMultKidItem::canSetField(XDataField field) const
{
    switch (field) {
    case XDataField::Envelope:
    case XDataField::EnvelopeStatus:
    case XDataField::Amount:
    case XDataField::Payment:
    case XDataField::Deposit:
    case XDataField::Payee:
    case XDataField::Details:
        return true;
    default:
        return false;
    }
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

bool XActMultKidXferItem::isValid() const
{
    requireValidKind(XDataType::ActMultKidXfer);
    return true;
}

bool XActMultKidXferItem::recordValid(const XData& record) const
{
    return record.account != -1 && record.envelope == -1;
}

QString XActMultKidXferItem::invalidMessage() const
{
    return u"XActMultKidXferItem is invalid."_s;
}

bool XActMultKidXferItem::canSetField(XDataField field) const
{
    switch (field) {
    case XDataField::Date:
    case XDataField::AccountStatus:
    case XDataField::Amount:
    case XDataField::Payment:
    case XDataField::Deposit:
    case XDataField::Payee:
        return true;
    default:
        return false;
    }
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
    store().updateXItem(t);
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

bool XEnvMultKidXferItem::isValid() const
{
    requireValidKind(XDataType::EnvMultKidXfer);
    return true;
}

bool XEnvMultKidXferItem::recordValid(const XData& record) const
{
    return record.account == -1 && record.envelope != -1;
}

QString XEnvMultKidXferItem::invalidMessage() const
{
    return u"XEnvMultKidXferItem is invalid."_s;
}

bool XEnvMultKidXferItem::canSetField(XDataField field) const
{
    switch (field) {
    case XDataField::EnvelopeStatus:
    case XDataField::Amount:
    case XDataField::Payment:
    case XDataField::Deposit:
    case XDataField::Memo:
    case XDataField::Payee:
        return true;
    default:
        return false;
    }
}
