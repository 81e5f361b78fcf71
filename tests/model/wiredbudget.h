#pragma once

// The real document, on no platform settings store, with short names for the transaction store
// and both trees: the base of the model tests' budget fixtures, with what their tests share.
// Its members are connected by the document itself, so the tests check the program's wiring.

#include "accountlist.h"
#include "brelvodata.h"
#include "envelopelist.h"
#include "xmanager.h"
#include "xtemplatelist.h"

#include <QList>
#include <QString>

#include <algorithm>

struct WiredBudget
{
    BrelvoData document{BrelvoSettings::memoryOnly()};
    XManager& store = document.xManager;
    EnvelopeList& envelopes = document.envelopeList;
    AccountList& accounts = document.accountList;
    XTemplateList& templates = document.templateList;

    WiredBudget() = default;
    WiredBudget(const WiredBudget&) = delete;
    WiredBudget& operator=(const WiredBudget&) = delete;
};

// Whether two records hold the same, field by field, the transient flags included.
inline bool sameRecord(const XData& a, const XData& b)
{
    return a.xid == b.xid && a.kind == b.kind && a.deleting == b.deleting &&
           a.importing == b.importing && a.account == b.account && a.envelope == b.envelope &&
           a.parentXid == b.parentXid && a.partnerXid == b.partnerXid && a.date == b.date &&
           a.postDate == b.postDate && a.accountStatus == b.accountStatus &&
           a.envelopeStatus == b.envelopeStatus && a.amount == b.amount &&
           std::equal(a.code, a.code + XData::CodeSize, b.code) &&
           std::equal(a.memo, a.memo + XData::TextSize, b.memo) &&
           std::equal(a.payee, a.payee + XData::TextSize, b.payee) &&
           std::equal(a.importSignature, a.importSignature + XData::TextSize, b.importSignature);
}

// Every record of the store, free ones included, in xid order.
inline QList<XData> snapshot(const XManager& store)
{
    QList<XData> records;
    records.reserve(store.getCount());
    for (int xid = 0; xid < store.getCount(); ++xid)
        records << store.getXData(xid);
    return records;
}

// Empty when the store holds exactly the records of the snapshot; otherwise the first that
// differs.
inline QString changedSince(const QList<XData>& before, const XManager& store)
{
    if (store.getCount() != before.size())
        return QStringLiteral("the store holds %1 records instead of %2")
            .arg(store.getCount())
            .arg(before.size());
    for (int xid = 0; xid < store.getCount(); ++xid) {
        if (!sameRecord(before.at(xid), store.getXData(xid)))
            return QStringLiteral("record %1 changed").arg(xid);
    }
    return {};
}

// The message of a QString thrown by f, or an empty text when nothing was thrown.
template <typename F>
QString thrownBy(F&& f)
{
    try {
        f();
    } catch (const QString& message) {
        return message;
    }
    return {};
}
