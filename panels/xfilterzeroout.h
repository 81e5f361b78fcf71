#pragma once

#include "xfilter.h"

#include <QDate>

// The records a zero-out takes off one envelope: in use, booked on exactly that envelope (its
// descendants do not count) and dated on or before the as-of date.
class XFilterZeroOut final : public XFilter
{
public:
    XFilterZeroOut(int envelopeId, const QDate& asOf);
    bool match(const XData& record) const override;

private:
    qint32 m_envelopeId;
    QDate m_asOf;
};
