/*
 * Decides for one transaction record at a time whether a query includes it. The filters hold only
 * what they were built with (an id, a text or a reference to a tree node) and read the record
 * without changing it. Free records are turned away by their kind, because a freed record reads as
 * account 0, envelope 0 and parent 0 and could otherwise pass for a match on id 0.
 */
#include "xfilter.h"

#include "account.h"
#include "envelope.h"

XFilter::~XFilter() = default;

XFilterAccount::XFilterAccount(int accountId)
    : m_accountId(accountId)
{
}

bool XFilterAccount::match(const XData& record) const
{
    return record.kind != XDataType::Free && record.account == m_accountId;
}

XFilterAccountDesc::XFilterAccountDesc(const Account& account)
    : m_account(account)
{
}

bool XFilterAccountDesc::match(const XData& record) const
{
    // The kind is tested first, so the tree is not asked about a freed record's account 0.
    return record.kind != XDataType::Free && m_account.isDescendant(record.account);
}

XFilterEnvelope::XFilterEnvelope(int envelopeId)
    : m_envelopeId(envelopeId)
{
}

bool XFilterEnvelope::match(const XData& record) const
{
    return record.kind != XDataType::Free && record.envelope == m_envelopeId;
}

XFilterEnvelopeDesc::XFilterEnvelopeDesc(const Envelope& envelope)
    : m_envelope(envelope)
{
}

bool XFilterEnvelopeDesc::match(const XData& record) const
{
    return record.kind != XDataType::Free && m_envelope.isDescendant(record.envelope);
}

XFilterMultKids::XFilterMultKids(int parentXid)
    : m_parentXid(parentXid)
{
}

bool XFilterMultKids::match(const XData& record) const
{
    switch (record.kind) {
    case XDataType::ActMultKid:
    case XDataType::ActMultKidXfer:
    case XDataType::EnvMultKidXfer:
        return record.parentXid == m_parentXid;
    default:
        return false;
    }
}

XFilterXSign::XFilterXSign(const QString& signature)
    : m_signature(signature)
{
}

bool XFilterXSign::match(const XData& record) const
{
    if (record.kind == XDataType::Free)
        return false;
    // Compared in place: an import looks up each of its lines, so no text is made per record.
    // The record's text ends at its first zero unit, so a text holding a zero never equals it.
    const qsizetype length = m_signature.size();
    if (length > XData::TextSize)
        return false;
    const char16_t* units = record.importSignature;
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t unit = m_signature.at(i).unicode();
        if (unit == 0 || units[i] != unit)
            return false;
    }
    // A stored text that merely begins with the signature must fail: "AB" against "ABC" passes the
    // loop, but units[2] is not zero. At the full 64 units there is no terminator to read.
    return length == XData::TextSize || units[length] == 0;
}
