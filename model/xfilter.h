#pragma once

#include "xdata.h"

#include <QString>

class Account;
class Envelope;

// A predicate over transaction records: every query of the transaction store (totals, index
// building) takes one. The data model brings the filters below; each asking subsystem derives
// its own. A free record (kind 0) never passes a filter of the data model.
class XFilter
{
public:
    XFilter() = default;
    virtual ~XFilter();

    // Whether the record belongs to the query. Called once per record while the store walks
    // its records, so it must be cheap and must not touch the store.
    virtual bool match(const XData& record) const = 0;

protected:
    XFilter(const XFilter&) = default;
    XFilter& operator=(const XFilter&) = default;
};

// Records in use on one account.
class XFilterAccount final : public XFilter
{
public:
    explicit XFilterAccount(int accountId);
    bool match(const XData& record) const override;

private:
    qint32 m_accountId;
};

// Records in use on an account or any account below it. The node must outlive the filter; the
// subtree is asked for every record, so a tree change shows in the next match.
class XFilterAccountDesc final : public XFilter
{
public:
    explicit XFilterAccountDesc(const Account& account);
    bool match(const XData& record) const override;

private:
    const Account& m_account;
};

// Records in use on one envelope.
class XFilterEnvelope final : public XFilter
{
public:
    explicit XFilterEnvelope(int envelopeId);
    bool match(const XData& record) const override;

private:
    qint32 m_envelopeId;
};

// Records in use on an envelope or any envelope below it. The node must outlive the filter.
class XFilterEnvelopeDesc final : public XFilter
{
public:
    explicit XFilterEnvelopeDesc(const Envelope& envelope);
    bool match(const XData& record) const override;

private:
    const Envelope& m_envelope;
};

// The lines (kinds 5 to 7) of one split.
class XFilterMultKids final : public XFilter
{
public:
    explicit XFilterMultKids(int parentXid);
    bool match(const XData& record) const override;

private:
    qint32 m_parentXid;
};

// Records in use whose import signature equals the text exactly (case-sensitive); an empty
// text accepts every record in use without a signature.
class XFilterXSign final : public XFilter
{
public:
    explicit XFilterXSign(const QString& signature);
    bool match(const XData& record) const override;

private:
    QString m_signature;
};
