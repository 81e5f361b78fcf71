#pragma once

// Records written straight into a transaction store, for the index, sorting and search tests:
// any shape a record can take (invalid dates, zero amounts, dangling links, any kind) without
// going through the creation rules.

#include "xdata.h"
#include "xitem.h"
#include "xmanager.h"

#include <QDate>
#include <QString>

struct RecordSpec
{
    XDataType kind = XDataType::Simple;
    qint32 account = 1;
    qint32 envelope = 1;
    QDate date = QDate(2024, 5, 10);
    qint64 cents = 0;
    QString code;
    QString memo;
    QString payee;
    qint32 accountStatus = 1;
    qint32 envelopeStatus = 1;
    qint32 parentXid = -1;
    qint32 partnerXid = -1;
    QString signature;
};

inline XData& writable(XManager& store, int xid)
{
    return store.getXData(XItem::getXManagerKey(), xid);
}

// Adds one record and returns its xid.
inline int addRecord(XManager& store, const RecordSpec& spec)
{
    const int xid = store.getXid();
    XData& r = writable(store, xid);
    r.kind = spec.kind;
    r.account = spec.account;
    r.envelope = spec.envelope;
    r.date = spec.date;
    r.amount = KvDecimal::fromCount(spec.cents);
    r.setCode(spec.code);
    r.setMemo(spec.memo);
    r.setPayee(spec.payee);
    r.accountStatus = spec.accountStatus;
    r.envelopeStatus = spec.envelopeStatus;
    r.parentXid = spec.parentXid;
    r.partnerXid = spec.partnerXid;
    r.setImportSignature(spec.signature);
    return xid;
}
