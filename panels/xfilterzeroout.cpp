/*
 * Picks out the records whose total zeroOutEntries() takes as one envelope's amount.
 */
#include "xfilterzeroout.h"

XFilterZeroOut::XFilterZeroOut(int envelopeId, const QDate& asOf)
    : m_envelopeId(envelopeId)
    , m_asOf(asOf)
{
}

bool XFilterZeroOut::match(const XData& record) const
{
    return record.kind != XDataType::Free && record.envelope == m_envelopeId &&
           record.date <= m_asOf;
}
