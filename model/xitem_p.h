#pragma once

// What the transaction kinds' wrappers share across their source files. Private to the
// wrappers.

#include "xdata.h"
#include "xtemplate.h"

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

} // namespace XItemDetail
