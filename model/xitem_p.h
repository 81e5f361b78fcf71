#pragma once

// What the transaction kinds' wrappers and the store share across their source files: the
// rules of each kind that can be told from a record alone. Private to the data model.

#include "xdata.h"
#include "xtemplate.h"

#include <QVariant>

#include <algorithm>
#include <initializer_list>

namespace XItemDetail {

// A simple transaction on the root envelope holding what record moved on record's account:
// how an account keeps the money a transfer brought it when the account on the other side is
// deleted.
XTemplate simpleOnRootEnvelope(const XData& record);

// Whether field is one of fields: each kind's list of the fields an edit may change.
inline bool isOneOf(XDataField field, std::initializer_list<XDataField> fields)
{
    return std::find(fields.begin(), fields.end(), field) != fields.end();
}

// Whether a record of that kind with these ids names what its kind needs, each id set (not -1)
// or unset as the kind requires. False for a kind that is no transaction kind.
bool hasItsIds(XDataType kind, qint32 account, qint32 envelope);
inline bool hasItsIds(const XData& record)
{
    return hasItsIds(record.kind, record.account, record.envelope);
}

// The message a refused change, a refused booking or a failed consistency test gives for a
// record of that kind.
QString invalidMessage(XDataType kind);

// Whether a record of kind lineKind may be a line of a split of kind splitKind.
bool isLineOf(XDataType splitKind, XDataType lineKind);

// A line's part of its split's amount: an account split's envelope line counts in the split's
// sign, and every transfer line (of either split) against it.
inline KvDecimal shareOfSplit(const XData& line)
{
    return line.kind == XDataType::ActMultKid ? line.amount : -line.amount;
}

// The magnitude of an amount in cents; the store keeps the sum of them within its bound.
inline qint64 magnitude(KvDecimal amount)
{
    return amount.count() < 0 ? -amount.count() : amount.count();
}

// The amount a change carries: money (KvDecimal) and numbers exactly, rounded to the cent
// half away from zero as typed money is; text as typed money is read (so text beyond the
// largest amount reads as 0). A number beyond the largest amount gives an amount that is not
// storable, so that the change is refused rather than taken as something else.
KvDecimal amountOf(const QVariant& value);

} // namespace XItemDetail
