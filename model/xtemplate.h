#pragma once

#include "kvdecimal.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDate>
#include <QList>
#include <QString>

class AccountList;
class EnvelopeList;
class XItem;
class XSimpleItem;
class XXferItem;
class XActMultMomItem;
class XEnvMultMomItem;
enum class XTemplateField : qint32;
struct XTemplateSortContext;

// Kind of transaction a template describes. The values are stored in the data file.
enum class XTemplateType : qint32
{
    None = 0,           // an empty template
    Transfer = 1,       // between two accounts or two envelopes; both sides in use
    Simple = 2,         // one account, one envelope
    ActMult = 3,        // account split; lines in actLines (types 5 and 6)
    EnvMult = 4,        // envelope split; lines in envLines (type 7)
    ActMultKid = 5,     // account-split line putting part of the amount on an envelope
    ActMultKidXfer = 6, // account-split line moving part of the amount to another account
    EnvMultKidXfer = 7, // envelope-split line moving part of the amount to another envelope
};

// The result of XTemplate::isValid: ok is false exactly when messages holds at least one
// translated text, in the order the faults were found.
struct XTemplateValidation
{
    bool ok = true;
    QList<QString> messages;
};

// One whole transaction, independent of the transaction store: the edit buffer through which
// transactions are created and rewritten, a memorised transaction of the template list, and,
// with the plan fields, an income of the Allocation Plan. A plain value: copies carry every
// field, the line lists included. The fields are public; editors and the store read and write
// them directly.
//
// Side 1 fields (account ... importSignature) describe the record named by xid; the fields
// ending in 2 describe a transfer's other record. Statuses: 1 uncleared, 2 pending, 3 cleared.
// A split's amount is the total of its lines; line amounts are in the split's sign.
class XTemplate final
{
    Q_DECLARE_TR_FUNCTIONS(XTemplate)

public:
    XTemplate();
    // Filled from a transaction of the store; see init(const XItem&).
    explicit XTemplate(const XItem& item);
    XTemplate(const XTemplate& other) = default;
    XTemplate& operator=(const XTemplate& other) = default;
    XTemplate(XTemplate&& other) noexcept = default;
    XTemplate& operator=(XTemplate&& other) noexcept = default;

    // Every field back to its default, both line lists emptied.
    void clear();

    // Replaces this template by the whole transaction item belongs to: a transfer with both
    // sides, a simple transaction, or a split with all its lines (a line item gives its split).
    // Throws "No template can be made from a deleted transaction." for a free record; the
    // template is then empty.
    void init(const XItem& item);
    // A copy of every field of other, name, plan fields and line lists included.
    void init(const XTemplate& other);
    void initSimple(const XSimpleItem& item);
    void initTransfer(const XXferItem& item);
    void initActMMom(const XActMultMomItem& item);
    void initEnvMMom(const XEnvMultMomItem& item);

    // Drops what belongs to one occurrence of the transaction: xids, dates, posted dates,
    // import signatures and check numbers (codes reading as a positive whole number); every
    // status becomes uncleared. The same for every line. Name, plan fields, type, ids, memos,
    // payees and amounts stay.
    void clearParticulars();

    // Checks the template against the two trees. Ids must exist; the root and groups count (a
    // template may name them; the store refuses to book a transaction on one). An account
    // split's own account is not looked at. Never throws.
    XTemplateValidation isValid(const AccountList& accounts, const EnvelopeList& envelopes) const;

    // Equality by the fields that describe the transaction (chosen by other's type): name, plan
    // fields, type and amount, then the kind's own fields; split lines compare as a multiset.
    // Xids, posted dates and import signatures never take part.
    bool operator==(const XTemplate& other) const;

    // What the template puts on envelopeId: a simple template's amount, or the sum of the
    // matching lines of a split (type-5 lines of an account split, the lines of an envelope
    // split); 0 for any other type.
    KvDecimal getEnvelopeTotal(int envelopeId) const;

    // Lines for turning an envelope split into an account split: one type-5 line per envelope
    // line (envelope and payee, amount negated). Other types: a copy of actLines.
    QList<XTemplate> getActMultList() const;
    // Lines for turning an account split into an envelope split: one type-7 line per line that
    // is not a transfer line (envelope and payee, amount negated). Other types: a copy of
    // envLines.
    QList<XTemplate> getEnvMultList() const;

    // Sorts a list of templates (a split's lines in the transaction editor) in place by field,
    // with the template comparators; a field without one leaves the list as it is.
    static void sort(QList<XTemplate>& list, XTemplateField field, Qt::SortOrder order,
                     const XTemplateSortContext& context);

    // The template record of the data file (record version 4). load() starts from an empty
    // template and reads records of versions 1 to 4; fields an older record lacks keep their
    // defaults. Lines nested deeper than MaxDepth, or more lines than the data left can hold,
    // set the stream's status to ReadCorruptData.
    void save(QDataStream& out) const;
    void load(QDataStream& in);

    static constexpr qint32 RecordVersion = 4;
    // Lines never hold lines of their own; this leaves room and still bounds a damaged file.
    static constexpr int MaxDepth = 16;
    // The fewest bytes a template record of any version takes on file.
    static constexpr qint64 MinRecordBytes = 116;

    QString name;
    bool inPlan = false;
    qint32 count = 1;  // plan: occurrences per period
    qint32 period = 1; // plan: length of the period in spans
    qint32 span = 2;   // plan: 0 day, 1 week, 2 month, 3 year
    XTemplateType type = XTemplateType::None;
    qint32 xid = -1;
    qint32 partnerXid = -1;

    qint32 account = -1;
    qint32 envelope = -1;
    QDate date;
    QDate postDate;
    qint32 accountStatus = 1;
    qint32 envelopeStatus = 1;
    QString code;
    QString memo;
    QString payee;
    QString importSignature;

    qint32 account2 = -1;
    qint32 envelope2 = -1;
    QDate date2;
    QDate postDate2;
    qint32 accountStatus2 = 1;
    qint32 envelopeStatus2 = 1;
    QString code2;
    QString memo2;
    QString payee2;
    QString importSignature2;

    KvDecimal amount;
    QList<XTemplate> actLines; // lines of an account split (types 5 and 6)
    QList<XTemplate> envLines; // lines of an envelope split (type 7)

private:
    void load(QDataStream& in, int depth);
    static void loadLines(QDataStream& in, QList<XTemplate>& lines, int depth);

    XTemplateValidation isValidTransfer(const AccountList& accounts,
                                        const EnvelopeList& envelopes) const;
    XTemplateValidation isValidSimple(const AccountList& accounts,
                                      const EnvelopeList& envelopes) const;
    XTemplateValidation isValidActMMom(const AccountList& accounts,
                                       const EnvelopeList& envelopes) const;
    XTemplateValidation isValidEnvMMom(const AccountList& accounts,
                                       const EnvelopeList& envelopes) const;
    XTemplateValidation isValidActMKid(const AccountList& accounts,
                                       const EnvelopeList& envelopes) const;
    XTemplateValidation isValidActMKXfer(const AccountList& accounts,
                                         const EnvelopeList& envelopes) const;
    XTemplateValidation isValidEnvMKXfer(const AccountList& accounts,
                                         const EnvelopeList& envelopes) const;

    bool isEqualTransfer(const XTemplate& other) const;
    bool isEqualSimple(const XTemplate& other) const;
    bool isEqualActMMom(const XTemplate& other) const;
    bool isEqualEnvMMom(const XTemplate& other) const;
    bool isEqualMultKid(const XTemplate& other) const;
};
