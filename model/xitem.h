#pragma once

#include "xdata.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QVariant>

class EnvelopeList;
class XIndex;
class XManager;
class XTemplate;

// The wrapper over one transaction record: it knows the record's kind and carries that kind's
// rules (which fields may change, what a change does to the related records, what makes the
// record valid, how it is emptied on deletion). Only the store makes wrappers
// (XManager::getXItem) and keeps one per record in use; callers hold them by reference while
// they work, however many other wrappers they look up meanwhile, but not across a return to
// the event loop, where the store may let go of them.
//
// Failures are thrown as a QString holding an untranslated message.
class XItem : public QObject
{
    Q_OBJECT

public:
    XItem(int xid, XManager& store);

    int getXid() const { return m_xid; }
    // The record, read-only.
    const XData& getXData() const;

    // The guarded change used by the register, the editors and search and replace. Throws
    // "Attempt to change unchangeable field" when canSetField refuses the field. Payment (8)
    // and deposit (9) become a change of the amount (payment negated). Amounts are taken as
    // XItemDetail::amountOf reads them: money and numbers exactly, text as typed money.
    //
    // A change the store cannot hold is refused before anything is written: nothing changes,
    // nothing is announced, and the kind's message is thrown ("Invalid item after public
    // setField" for a simple transaction, the kind's own isValid message for the others). So
    // are refused: an id the kind needs left unset; a new account that is no node of the account
    // tree or is a group (the root is one); a new envelope that is no node of the envelope tree;
    // a split moved onto the account or envelope of one of its lines; a new amount beyond
    // KvDecimal::MaxStorable, or one that would put its split's total beyond it, or the store's
    // sum of magnitudes beyond XManager::MaxMagnitude.
    void setField(XDataField field, const QVariant& value);

    // 1 kind letter, 2 account, 3 envelope, 4 date, 5 and 6 statuses, 7 amount, 8 payment,
    // 9 deposit (doubles, cents / 100), 10 code, 11 memo, 12 payee; anything else (13, 14
    // included) an invalid QVariant.
    QVariant getField(XDataField field) const;
    // The kind letter of field 1 for a record of that kind ("U" for a free record).
    static QString kindLetter(XDataType kind);

    // The unchecked change used inside the data model. Nothing happens when the field already
    // holds value. Otherwise the field is written, the related records are brought in line
    // (update(), whose own changes are announced first) and then XManager::xItemChanged is
    // sent for this record with a copy of it as it was. Statuses: 1 makes the record uncleared,
    // any other value marks an uncleared record pending and leaves pending or cleared alone.
    // The amount is read from the value's text (arithmetic allowed); texts are cut to the
    // record's lengths. Fields other than 2 to 7 and 10 to 12 change nothing. Nothing is tested:
    // the store's own code passes amounts as KvDecimal.
    void setFieldPrivate(XDataField field, const QVariant& value);

    bool isClearing() const { return m_clearing; }
    bool isUpdating() const { return m_updating; }

    // For the bank-file import, right after it made the transaction: set the importing flag,
    // the posted date, and the import signature (cut to 63 units). No check, no update and no
    // signal.
    void setImporting();
    void setPost(QDate date);
    void setSign(QString signature);

    // The write-guard constant for XManager::getXData(unsigned, int).
    static unsigned getXManagerKey();

    // Empties the record (and what hangs on it) when the transaction is deleted; called by
    // XManager::deleteXItem after xItemDeleted went out.
    virtual void clear() = 0;
    // Brings the related records (transfer partner, split lines, split total) in line after a
    // change of this record.
    virtual void update() = 0;
    // Whether the record is consistent (its ids, a transfer's opposite amounts, a split's lines
    // of the right kinds adding up to it). Only the simple kind answers false; the others throw
    // their kind's message as an InvalidRecordError: "The transfer is invalid.", "The account
    // split is invalid.", "The envelope split is invalid.", "An envelope line of the account split
    // is invalid.", "A transfer line of the account split is invalid.", "A line of the envelope
    // split is invalid."; a split throws an invalid line's message before its own.
    virtual bool isValid() const;
    virtual XDataType getXDataType() const = 0;
    virtual bool canSetField(XDataField field) const = 0;
    // Called on every transaction of an account being deleted, just before the deletion, so
    // the money that crossed to other accounts stays there.
    virtual void breakActXfer();

protected:
    // Whether setField may leave the record as prospective (the rules of setField); a split also
    // asks that none of its lines names the split's own account or envelope (such a split could
    // no longer be edited, and deleting that account would leave money behind on it).
    virtual bool acceptsChange(const XData& prospective) const;
    // The message a refused change or a failed isValid throws for this kind.
    QString invalidMessage() const;
    // Whether the record may take amount: storable, a split it belongs to keeps a storable
    // total, and the store's sum of magnitudes stays within its bound.
    bool admitsAmount(KvDecimal amount) const;

    // Shared by the lines of a split. splitOfLine() is the split's wrapper; clearSplitLine()
    // zeroes the line and lets the split follow the remaining lines (unless the split itself is
    // going); updateSplitOfLine() lets the split follow this line. Both ignore re-entry.
    XItem& splitOfLine() const;
    void clearSplitLine();
    void updateSplitOfLine();
    // Makes or rewrites a transaction the store's way without the refusals of a booking, for a
    // kind that keeps on other accounts what an account being deleted held: the amounts and ids
    // come from records already in the store.
    XItem& createKept(const XTemplate& t);
    XItem& rewriteKept(const XTemplate& t);

    XManager& store() const { return m_store; }
    // The record for writing, through the write guard.
    XData& data();
    // Frees the record (every field zero, xid kept).
    void zeroRecord();

    qint32 m_xid;
    XManager& m_store;
    bool m_clearing = false;
    bool m_updating = false;

private:
    // Writes value into the field of record by the rules of setFieldPrivate; false when the
    // field is not one a change can write.
    static bool writeField(XData& record, XDataField field, const QVariant& value);
    // Whether the field holds the same value in both records.
    static bool sameField(const XData& a, const XData& b, XDataField field);
};

// A simple transaction: one account and one envelope.
class XSimpleItem final : public XItem
{
    Q_OBJECT

public:
    XSimpleItem(int xid, XManager& store);

    void clear() override;
    void update() override;
    XDataType getXDataType() const override { return XDataType::Simple; }
    bool canSetField(XDataField field) const override;
};

// One side of a transfer between two accounts or two envelopes. The two sides name each other
// as partner and carry opposite amounts; a deposit is never dated before its payment.
class XXferItem final : public XItem
{
    Q_OBJECT

public:
    XXferItem(int xid, XManager& store);

    // The other side's wrapper.
    XItem& getXferBuddy() const;

    void clear() override;
    void update() override;
    XDataType getXDataType() const override { return XDataType::Xfer; }
    bool canSetField(XDataField field) const override;
    // An account transfer leaves the other side's money on its account as a simple
    // transaction on the root envelope.
    void breakActXfer() override;
};

// An account split: one payment or deposit on an account divided among envelopes (kind-5
// lines) and other accounts (kind-6 lines). Its amount is the sum of the kind-5 line amounts
// minus the sum of the kind-6 line amounts.
class XActMultMomItem final : public XItem
{
    Q_OBJECT

public:
    XActMultMomItem(int xid, XManager& store);

    // The split's lines (kinds 5 to 7 whose parent is this split, not being deleted), in xid
    // order, without running sums.
    XIndex getKidIndex() const;
    // The wrapper of one of this split's lines. Throws "Account split line of the wrong kind."
    // for a record that is not of kind 5 or 6, "Attempt to read a line of another split." for a
    // line of another split.
    XItem& getKidItem(int xid) const;
    // Whether a kind-5 line is on envelopeId, or, withDescendants, on it or an envelope below
    // it. Throws the envelope tree's message when envelopeId is not in the tree.
    bool includesEnvelope(int envelopeId, bool withDescendants,
                          const EnvelopeList& envelopes) const;

    void clear() override;
    void update() override;
    XDataType getXDataType() const override { return XDataType::ActMultMom; }
    bool canSetField(XDataField field) const override;
    // Turns the split's transfer lines into envelope lines on the root envelope.
    void breakActXfer() override;

protected:
    bool acceptsChange(const XData& prospective) const override;
};

// An envelope split: money of one envelope moved to several envelopes (kind-7 lines). Its
// amount is minus the sum of its line amounts.
class XEnvMultMomItem final : public XItem
{
    Q_OBJECT

public:
    XEnvMultMomItem(int xid, XManager& store);

    // As XActMultMomItem::getKidIndex.
    XIndex getKidIndex() const;
    // Throws "Envelope split line of the wrong kind." for a record that is not of kind 7,
    // "Attempt to read a line of another split." for a line of another split.
    XItem& getKidItem(int xid) const;

    void clear() override;
    void update() override;
    XDataType getXDataType() const override { return XDataType::EnvMultMom; }
    bool canSetField(XDataField field) const override;

protected:
    bool acceptsChange(const XData& prospective) const override;
};

// A line of an account split putting part of the amount on an envelope, in the split's sign.
class XActMultKidItem final : public XItem
{
    Q_OBJECT

public:
    XActMultKidItem(int xid, XManager& store);

    // The split's wrapper.
    XItem& getMultMom() const;

    void clear() override;
    void update() override;
    XDataType getXDataType() const override { return XDataType::ActMultKid; }
    bool canSetField(XDataField field) const override;
};

// A line of an account split moving part of the amount to another account; it carries the
// amount as seen on that account (the opposite sign of the split's).
class XActMultKidXferItem final : public XItem
{
    Q_OBJECT

public:
    XActMultKidXferItem(int xid, XManager& store);

    XItem& getMultMom() const;

    void clear() override;
    void update() override;
    XDataType getXDataType() const override { return XDataType::ActMultKidXfer; }
    bool canSetField(XDataField field) const override;
    // The line's account is being deleted: the split keeps its total, the line's part going
    // to the root envelope instead.
    void breakActXfer() override;
};

// A line of an envelope split moving part of the amount to another envelope; it carries what
// that envelope receives.
class XEnvMultKidXferItem final : public XItem
{
    Q_OBJECT

public:
    XEnvMultKidXferItem(int xid, XManager& store);

    XItem& getMultMom() const;

    void clear() override;
    void update() override;
    XDataType getXDataType() const override { return XDataType::EnvMultKidXfer; }
    bool canSetField(XDataField field) const override;
};
