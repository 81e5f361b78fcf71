/*
 * Builds a value copy of a transaction, checks that it could be booked, compares two copies, and
 * writes or reads them as a binary stream. A type tag decides which fields count and steers
 * filling, validation and comparison to the code for that kind. A split holds its lines as nested
 * templates of the same class, so validation, equality, clearing and streaming recurse into them.
 * Line amounts are kept in the split's own sign, which lets them be added up and compared with its
 * amount. Saving and loading must keep the same field order, with a version number at the head of
 * each record.
 */
#include "xtemplate.h"

#include "accountlist.h"
#include "envelopelist.h"
#include "xindex.h"
#include "xitem.h"

#include <QIODevice>

#include <algorithm>

namespace {

// An invalid date counts as earlier than every valid one.
bool isEarlier(const QDate& a, const QDate& b)
{
    // Two invalid dates give false both ways round, so neither counts as earlier and the order
    // stays strict.
    if (!a.isValid())
        return b.isValid();
    if (!b.isValid())
        return false;
    return a < b;
}

// A code that is a check number belongs to one occurrence; codes made of letters describe the
// transaction and stay.
bool isCheckNumber(const QString& code)
{
    // The whole text has to parse as a positive decimal number: "1042" counts, while "0", "-5" and
    // "12a" do not. A number too large for 64 bits also leaves ok false, so such a code is kept.
    bool ok = false;
    const qlonglong number = code.toLongLong(&ok, 10);
    return ok && number > 0;
}

// For the checks that stop at the first problem; isValidSimple gathers its messages itself
// instead.
XTemplateValidation fail(const QString& message)
{
    return XTemplateValidation{false, {message}};
}

// Lines compare as a multiset: order does not matter, repetitions do.
bool isSameLineSet(const QList<XTemplate>& a, const QList<XTemplate>& b)
{
    // With equal sizes it is enough to walk one list: a line found only in b would leave some line
    // of a with a different count.
    if (a.size() != b.size())
        return false;
    for (const XTemplate& line : a) {
        const auto same = [&line](const XTemplate& other) {
            return other == line;
        };
        // For {x, x, y} against {x, y, y} the sizes agree, but x occurs twice in one and once in
        // the other, so the sets differ. The cost grows with the square of the number of lines,
        // each step being a full operator==.
        if (std::count_if(a.cbegin(), a.cend(), same) != std::count_if(b.cbegin(), b.cend(), same))
            return false;
    }
    return true;
}

// What every kind's template takes from the main record of its transaction.
void takeMain(XTemplate& t, const XData& r)
{
    // Accounts, envelopes, statuses and the amount are left to the callers, because which of them
    // apply depends on the kind.
    t.xid = r.xid;
    t.date = r.date;
    t.postDate = r.postDate;
    t.code = r.getCode();
    t.memo = r.getMemo();
    t.payee = r.getPayee();
    t.importSignature = r.getImportSignature();
}

// What a split's line takes from its record; its dates are always the split's.
void takeLine(XTemplate& line, const XData& record, const XData& split)
{
    // The import signature is not taken here; the callers add it for transfer lines only.
    line.xid = record.xid;
    line.date = split.date;
    line.postDate = split.postDate;
    line.code = record.getCode();
    line.memo = record.getMemo();
    line.payee = record.getPayee();
}

// The date and texts that every kind of template compares.
bool sameDateAndTexts(const XTemplate& a, const XTemplate& b)
{
    // Posting dates, record numbers and import signatures take no part, so a template can equal
    // one made from another record of the same content.
    return a.date == b.date && a.code == b.code && a.memo == b.memo && a.payee == b.payee;
}

// What the lines of a split template add up to, and whether any is invalid or names the split's
// own node (ownNode decides which id counts).
struct LineSummary
{
    KvDecimal sum;
    bool onOwnNode = false;
    bool bad = false;
};

// Gathers all three facts in one pass and does not stop at a bad line, so the sum is complete and
// the caller chooses which failure to report first.
template <typename OwnNode>
LineSummary summarise(const QList<XTemplate>& lines, const AccountList& accounts,
                      const EnvelopeList& envelopes, OwnNode ownNode)
{
    LineSummary summary;
    for (const XTemplate& line : lines) {
        // The line's own type selects the check, so one list may mix envelope lines and account
        // transfers.
        if (!line.isValid(accounts, envelopes).ok)
            summary.bad = true;
        summary.sum += line.amount;
        if (ownNode(line))
            summary.onOwnNode = true;
    }
    return summary;
}

// A line of the other split kind on the same envelope, in that kind's sign.
XTemplate convertedLine(const XTemplate& source, XTemplateType type)
{
    // Only envelope, payee and amount carry over; the other fields stay as a new template has
    // them. A line of -25.00 becomes 25.00.
    XTemplate line;
    line.type = type;
    line.envelope = source.envelope;
    line.payee = source.payee;
    line.amount = -source.amount;
    return line;
}

// The count comes first because loadLines needs it to know how many records follow. Each line is a
// complete record with its own version and its own two line lists, normally empty.
void saveLines(QDataStream& out, const QList<XTemplate>& lines)
{
    out << quint32(lines.size());
    for (const XTemplate& line : lines)
        line.save(out);
}

} // namespace

XTemplate::XTemplate() = default;

// Throws as init does when the item yields no template.
XTemplate::XTemplate(const XItem& item)
{
    init(item);
}

void XTemplate::clear()
{
    *this = XTemplate();
}

void XTemplate::init(const XTemplate& other)
{
    *this = other;
}

// The record's kind is what makes the static casts below valid, so an item's class and its kind
// must agree.
void XTemplate::init(const XItem& item)
{
    // Resets the type to None, which is how the end of this method learns whether a case filled
    // the template.
    clear();
    switch (item.getXData().kind) {
    case XDataType::Xfer:
        initTransfer(static_cast<const XXferItem&>(item));
        break;
    case XDataType::Simple:
        initSimple(static_cast<const XSimpleItem&>(item));
        break;
    case XDataType::ActMultMom:
        initActMMom(static_cast<const XActMultMomItem&>(item));
        break;
    case XDataType::ActMultKid:
    case XDataType::ActMultKidXfer: {
        // A line stands for its whole split.
        const XItem& mom = item.getXData().kind == XDataType::ActMultKid
                               ? static_cast<const XActMultKidItem&>(item).getMultMom()
                               : static_cast<const XActMultKidXferItem&>(item).getMultMom();
        // The cast is made only if the parent really is a split of this kind; otherwise the type
        // stays None and the call ends in the throw below.
        if (mom.getXData().kind == XDataType::ActMultMom)
            initActMMom(static_cast<const XActMultMomItem&>(mom));
        break;
    }
    case XDataType::EnvMultMom:
        initEnvMMom(static_cast<const XEnvMultMomItem&>(item));
        break;
    case XDataType::EnvMultKidXfer: {
        const XItem& mom = static_cast<const XEnvMultKidXferItem&>(item).getMultMom();
        if (mom.getXData().kind == XDataType::EnvMultMom)
            initEnvMMom(static_cast<const XEnvMultMomItem&>(mom));
        break;
    }
    default:
        break;
    }
    // Reached with None for a kind without a case above, or for a line whose parent has the wrong
    // kind. The exception is a QString, so callers must catch that type.
    if (type == XTemplateType::None) {
        clear();
        throw QStringLiteral("No template can be made from a deleted transaction.");
    }
}

void XTemplate::initSimple(const XSimpleItem& item)
{
    const XData& r = item.getXData();
    type = XTemplateType::Simple;
    takeMain(*this, r);
    account = r.account;
    envelope = r.envelope;
    accountStatus = r.accountStatus;
    envelopeStatus = r.envelopeStatus;
    amount = r.amount;
}

// The item passed in becomes side 1 and its buddy side 2. Starting from the other half gives a
// template with the sides exchanged, which operator== does not treat as the same.
void XTemplate::initTransfer(const XXferItem& item)
{
    const XData& r = item.getXData();
    const XData& p = item.getXferBuddy().getXData();
    type = XTemplateType::Transfer;
    takeMain(*this, r);
    partnerXid = p.xid;
    account = r.account;
    envelope = r.envelope;
    accountStatus = r.accountStatus;
    envelopeStatus = r.envelopeStatus;
    account2 = p.account;
    envelope2 = p.envelope;
    date2 = p.date;
    postDate2 = p.postDate;
    accountStatus2 = p.accountStatus;
    envelopeStatus2 = p.envelopeStatus;
    code2 = p.getCode();
    memo2 = p.getMemo();
    payee2 = p.getPayee();
    importSignature2 = p.getImportSignature();
    // One amount serves both sides: its sign, seen from side 1, tells which side receives.
    amount = r.amount;
}

// The split's own envelope is left unset, since the envelopes are named by its lines.
void XTemplate::initActMMom(const XActMultMomItem& item)
{
    const XData& r = item.getXData();
    type = XTemplateType::ActMult;
    takeMain(*this, r);
    account = r.account;
    accountStatus = r.accountStatus;
    amount = r.amount;

    // The index supplies the order and record numbers of the lines; the contents are fetched one
    // by one through getKidItem.
    const XIndex kids = item.getKidIndex();
    actLines.reserve(kids.size());
    for (const XIndexItem& kid : kids) {
        const XData& k = item.getKidItem(kid.xid).getXData();
        XTemplate line;
        takeLine(line, k, r);
        if (k.kind == XDataType::ActMultKid) {
            line.type = XTemplateType::ActMultKid;
            line.envelope = k.envelope;
            line.accountStatus = k.accountStatus;
            line.envelopeStatus = k.envelopeStatus;
            line.amount = k.amount;
        } else {
            // The record carries the amount as the other account sees it; the line is in the
            // split's sign.
            line.type = XTemplateType::ActMultKidXfer;
            line.account = k.account;
            line.accountStatus = k.accountStatus;
            // If a split of -100.00 moves 40.00 into another account, that account's record holds
            // 40.00 and the line becomes -40.00. Without the change of sign the lines could not
            // add up to the split's amount.
            line.amount = -k.amount;
            line.importSignature = k.getImportSignature();
        }
        actLines.append(std::move(line));
    }
}

// The mirror of initActMMom for a split on an envelope: here the account is left unset and there
// is only one kind of line.
void XTemplate::initEnvMMom(const XEnvMultMomItem& item)
{
    const XData& r = item.getXData();
    type = XTemplateType::EnvMult;
    takeMain(*this, r);
    envelope = r.envelope;
    envelopeStatus = r.envelopeStatus;
    amount = r.amount;

    const XIndex kids = item.getKidIndex();
    envLines.reserve(kids.size());
    for (const XIndexItem& kid : kids) {
        const XData& k = item.getKidItem(kid.xid).getXData();
        XTemplate line;
        takeLine(line, k, r);
        line.type = XTemplateType::EnvMultKidXfer;
        line.envelope = k.envelope;
        line.envelopeStatus = k.envelopeStatus;
        // Each line is a transfer recorded from the other envelope's side, so the sign is turned
        // in every case.
        line.amount = -k.amount;
        line.importSignature = k.getImportSignature();
        envLines.append(std::move(line));
    }
}

// Removes what ties the template to one occurrence and keeps what can be used again: name,
// accounts, envelopes, amounts, memo, payee and the plan fields.
void XTemplate::clearParticulars()
{
    xid = -1;
    partnerXid = -1;
    date = QDate();
    date2 = QDate();
    postDate = QDate();
    postDate2 = QDate();
    importSignature.clear();
    importSignature2.clear();
    accountStatus = 1;
    envelopeStatus = 1;
    accountStatus2 = 1;
    envelopeStatus2 = 1;
    // A code such as "1042" is dropped, while "ATM" stays.
    if (isCheckNumber(code))
        code.clear();
    if (isCheckNumber(code2))
        code2.clear();
    // Lines hold record numbers, dates and signatures of their own, so they need the same
    // treatment.
    for (XTemplate& line : actLines)
        line.clearParticulars();
    for (XTemplate& line : envLines)
        line.clearParticulars();
}

XTemplateValidation XTemplate::isValid(const AccountList& accounts,
                                       const EnvelopeList& envelopes) const
{
    switch (type) {
    case XTemplateType::Transfer:
        return isValidTransfer(accounts, envelopes);
    case XTemplateType::Simple:
        return isValidSimple(accounts, envelopes);
    case XTemplateType::ActMult:
        return isValidActMMom(accounts, envelopes);
    case XTemplateType::EnvMult:
        return isValidEnvMMom(accounts, envelopes);
    case XTemplateType::ActMultKid:
        return isValidActMKid(accounts, envelopes);
    case XTemplateType::ActMultKidXfer:
        return isValidActMKXfer(accounts, envelopes);
    case XTemplateType::EnvMultKidXfer:
        return isValidEnvMKXfer(accounts, envelopes);
    // Catches None and also values outside the enum, which load can produce because it casts the
    // stored number without checking it.
    default:
        return fail(tr("Invalid Template Type."));
    }
}

// The order of the checks matters: later ones rely on what earlier ones have ruled out. An id of
// -1 means that the side has no account or no envelope.
XTemplateValidation XTemplate::isValidTransfer(const AccountList& accounts,
                                               const EnvelopeList& envelopes) const
{
    // An absent id passes here; whether it may be absent is settled by the pairing checks.
    const auto badAccount = [&accounts](int id) {
        return id != -1 && !accounts.accountExists(id);
    };
    const auto badEnvelope = [&envelopes](int id) {
        return id != -1 && !envelopes.envelopeExists(id);
    };

    if (badAccount(account) || badAccount(account2))
        return fail(tr("Bad Account specified."));
    if (badEnvelope(envelope) || badEnvelope(envelope2))
        return fail(tr("Bad Envelope specified."));
    // Looking at side 1 is enough, since the pairing checks that follow reject a side 2 that does
    // not match it.
    if (account == -1 && envelope == -1)
        return fail(tr("No Envelope or Account specified."));
    if ((account == -1) != (account2 == -1))
        return fail(tr("Accounts unpaired."));
    if (account != -1) {
        // A transfer between accounts may leave out envelopes, but only on both sides together.
        if ((envelope == -1) != (envelope2 == -1))
            return fail(tr("Envelopes unpaired."));
        if (account == account2)
            return fail(tr("Accounts must be different."));
        // The test for -1 is needed because two absent envelopes are equal, and that is allowed
        // between accounts.
        if (envelope != -1 && envelope == envelope2)
            return fail(tr("Envelopes must be different."));
    } else {
        // Without accounts, side 1 is already known to have an envelope, so only side 2 can lack
        // one.
        if (envelope2 == -1)
            return fail(tr("Envelopes unpaired."));
        if (envelope == envelope2)
            return fail(tr("Envelopes must be different."));
    }

    // A positive amount makes side 1 the receiving side, which may not be dated before the
    // paying side.
    if (date != date2) {
        // With an amount of 50.00, a date of 3 March and a date2 of 5 March fail, as the money
        // would arrive before it left; with -50.00 the same dates pass. A zero amount has no
        // direction and is not restricted.
        const KvDecimal zero;
        if ((amount > zero && isEarlier(date, date2)) || (amount < zero && isEarlier(date2, date)))
            return fail(tr("Transfer deposit cannot occur before transfer payment."));
    }
    return {};
}

XTemplateValidation XTemplate::isValidSimple(const AccountList& accounts,
                                             const EnvelopeList& envelopes) const
{
    // Unlike the other checks this one reports both problems at once, and ok follows from whether
    // a message was added.
    XTemplateValidation result;
    if (!accounts.accountExists(account))
        result.messages.append(tr("Bad Account specified."));
    if (!envelopes.envelopeExists(envelope))
        result.messages.append(tr("Bad Envelope specified."));
    result.ok = result.messages.isEmpty();
    return result;
}

XTemplateValidation XTemplate::isValidActMMom(const AccountList& accounts,
                                              const EnvelopeList& envelopes) const
{
    const LineSummary lines =
        summarise(actLines, accounts, envelopes,
                  [this](const XTemplate& line) { return line.account == account; });

    // The split's own account is not looked at here; the store refuses to book it where it
    // cannot be.
    if (actLines.isEmpty() && amount != KvDecimal())
        return fail(tr("Total does not equal sum of child items."));
    // This comes before the sum and the bad lines, so a transfer back to the same account is
    // reported as such even if other things are wrong too.
    if (lines.onOwnNode)
        return fail(tr("Items include transfer to same Account as transaction."));
    // For an amount of -100.00, lines of -60.00 and -40.00 pass. The sum includes transfer lines,
    // which are already in the split's sign.
    if (lines.sum != amount)
        return fail(tr("Total does not equal sum of child items."));
    if (lines.bad)
        return fail(tr("Bad child item."));
    return {};
}

XTemplateValidation XTemplate::isValidEnvMMom(const AccountList& accounts,
                                              const EnvelopeList& envelopes) const
{
    const LineSummary lines =
        summarise(envLines, accounts, envelopes,
                  [this](const XTemplate& line) { return line.envelope == envelope; });

    // Here the split's own node is checked, which isValidActMMom leaves out for its account.
    if (!envelopes.envelopeExists(envelope))
        return fail(tr("Bad Envelope id."));
    if (lines.onOwnNode)
        return fail(tr("Items include transfer to same Envelope as transaction."));
    // This also covers a split without lines: its sum is zero, so only a zero amount passes.
    if (lines.sum != amount)
        return fail(tr("Total does not equal sum of child items."));
    if (lines.bad)
        return fail(tr("Bad child item."));
    return {};
}

// A line is checked only for the node it names; its amount and the ban on the split's own node are
// the split's concern.
XTemplateValidation XTemplate::isValidActMKid(const AccountList&,
                                              const EnvelopeList& envelopes) const
{
    if (!envelopes.envelopeExists(envelope))
        return fail(tr("Bad Envelope specified."));
    return {};
}

XTemplateValidation XTemplate::isValidActMKXfer(const AccountList& accounts,
                                                const EnvelopeList&) const
{
    if (!accounts.accountExists(account))
        return fail(tr("Bad Account specified."));
    return {};
}

XTemplateValidation XTemplate::isValidEnvMKXfer(const AccountList&,
                                                const EnvelopeList& envelopes) const
{
    if (!envelopes.envelopeExists(envelope))
        return fail(tr("Bad Envelope specified."));
    return {};
}

bool XTemplate::operator==(const XTemplate& other) const
{
    // Two templates of type None are equal whatever their other fields hold.
    if (other.type == XTemplateType::None)
        return type == XTemplateType::None;
    // Relies on the enum's order: the usable types must lie between these two. A type outside the
    // range equals nothing, not even itself.
    if (other.type < XTemplateType::Transfer || other.type > XTemplateType::EnvMultKidXfer)
        return false;
    // After this the types are known to be the same, so switching on the other's type serves for
    // both. The kind-specific checks need not look at type or amount again.
    if (name != other.name || inPlan != other.inPlan || count != other.count ||
        period != other.period || span != other.span || type != other.type ||
        amount != other.amount)
        return false;
    switch (other.type) {
    case XTemplateType::Transfer:
        return isEqualTransfer(other);
    case XTemplateType::Simple:
        return isEqualSimple(other);
    case XTemplateType::ActMult:
        return isEqualActMMom(other);
    case XTemplateType::EnvMult:
        return isEqualEnvMMom(other);
    default:
        return isEqualMultKid(other);
    }
}

bool XTemplate::isEqualTransfer(const XTemplate& other) const
{
    // Side 1 has the same fields as a simple transaction, so that comparison is reused and only
    // side 2 is added.
    return isEqualSimple(other) && account2 == other.account2 && envelope2 == other.envelope2 &&
           date2 == other.date2 && accountStatus2 == other.accountStatus2 &&
           envelopeStatus2 == other.envelopeStatus2 && code2 == other.code2 &&
           memo2 == other.memo2 && payee2 == other.payee2;
}

bool XTemplate::isEqualSimple(const XTemplate& other) const
{
    return account == other.account && envelope == other.envelope &&
           accountStatus == other.accountStatus && envelopeStatus == other.envelopeStatus &&
           sameDateAndTexts(*this, other);
}

bool XTemplate::isEqualActMMom(const XTemplate& other) const
{
    // The envelope is not compared, since it has no meaning for this kind. The lines go back
    // through operator==, in whatever order they stand.
    return account == other.account && accountStatus == other.accountStatus &&
           sameDateAndTexts(*this, other) && isSameLineSet(actLines, other.actLines);
}

bool XTemplate::isEqualEnvMMom(const XTemplate& other) const
{
    return envelope == other.envelope && envelopeStatus == other.envelopeStatus &&
           sameDateAndTexts(*this, other) && isSameLineSet(envLines, other.envLines);
}

bool XTemplate::isEqualMultKid(const XTemplate& other) const
{
    return isEqualSimple(other);
}

// Transfers and single lines fall to the default and give zero.
KvDecimal XTemplate::getEnvelopeTotal(int envelopeId) const
{
    KvDecimal total;
    switch (type) {
    case XTemplateType::Simple:
        if (envelope == envelopeId)
            total = amount;
        break;
    case XTemplateType::ActMult:
        for (const XTemplate& line : actLines) {
            // Transfer lines name an account, not an envelope, and are passed over. With lines of
            // -60.00 on envelope 1, -40.00 on 2 and -5.00 on 1, asking for 1 gives -65.00.
            if (line.type == XTemplateType::ActMultKid && line.envelope == envelopeId)
                total += line.amount;
        }
        break;
    case XTemplateType::EnvMult:
        for (const XTemplate& line : envLines) {
            // Only the lines count; the split's own envelope gives zero unless a line names it.
            if (line.envelope == envelopeId)
                total += line.amount;
        }
        break;
    default:
        break;
    }
    return total;
}

QList<XTemplate> XTemplate::getActMultList() const
{
    // Conversion is needed only from the other split kind; otherwise the stored list is returned
    // as it is.
    if (type != XTemplateType::EnvMult)
        return actLines;
    QList<XTemplate> lines;
    lines.reserve(envLines.size());
    for (const XTemplate& source : envLines)
        lines.append(convertedLine(source, XTemplateType::ActMultKid));
    return lines;
}

QList<XTemplate> XTemplate::getEnvMultList() const
{
    if (type != XTemplateType::ActMult)
        return envLines;
    QList<XTemplate> lines;
    for (const XTemplate& source : actLines) {
        // Transfer lines have no envelope to carry over, so they are dropped. The result can
        // therefore be shorter than the source, and its sum need not match the split's amount.
        if (source.type != XTemplateType::ActMultKidXfer)
            lines.append(convertedLine(source, XTemplateType::EnvMultKidXfer));
    }
    return lines;
}

void XTemplate::sort(QList<XTemplate>& list, XTemplateField field, Qt::SortOrder order,
                     const XTemplateSortContext& context)
{
    // Reordering a split's lines this way does not affect equality, which ignores their order.
    sortTemplates(list, field, order, context);
}

void XTemplate::save(QDataStream& out) const
{
    // This sequence is the stored format, and load must read it field by field in the same order
    // and widths. A change of layout needs a new version number and a matching branch in load.
    out << RecordVersion << name << qint32(type) << xid << partnerXid << account << envelope << date
        << postDate << accountStatus << envelopeStatus << code << memo << payee << importSignature
        << account2 << envelope2 << date2 << postDate2 << accountStatus2 << envelopeStatus2 << code2
        << memo2 << payee2 << importSignature2 << amount.count();
    saveLines(out, actLines);
    saveLines(out, envLines);
    // The plan fields come after the lines because later versions appended them to the record.
    out << inPlan << count << period << span;
}

// Failure is reported only through the stream's status, so callers have to check it; the list may
// then hold some of the lines.
void XTemplate::loadLines(QDataStream& in, QList<XTemplate>& lines, int depth)
{
    quint32 count = 0;
    in >> count;
    // An empty list returns before the depth check, so a record at the greatest depth still loads
    // if it has no lines.
    if (in.status() != QDataStream::Ok || count == 0)
        return;
    // A damaged count must not make lines the data cannot back, and a damaged nesting must not
    // run the reader off the stack.
    const qint64 left = in.device() ? in.device()->bytesAvailable() : 0;
    // With bytes left for exactly ten minimal records, a count of 10 is accepted and 11 refused
    // before a line is made. A stream without a device has zero bytes left, so it cannot load
    // lines.
    if (qint64(count) > left / MinRecordBytes || depth >= MaxDepth) {
        in.setStatus(QDataStream::ReadCorruptData);
        return;
    }
    // The status is tested before each line, so a failed read ends the loop instead of running
    // through the remaining count. The line being read when it failed is still appended.
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        XTemplate line;
        line.load(in, depth + 1);
        lines.append(std::move(line));
    }
}

void XTemplate::load(QDataStream& in)
{
    // The outermost template has depth 0, its lines depth 1, and so on.
    load(in, 0);
}

void XTemplate::load(QDataStream& in, int depth)
{
    // Fields that an older record lacks keep their defaults, and the line lists must be empty
    // because loadLines appends.
    clear();
    qint32 version = 0;
    qint32 kind = 0;
    qint32 dropped = 0;
    qint64 cents = 0;
    in >> version >> name >> kind >> xid >> partnerXid >> account >> envelope >> date >> postDate;
    // The number is not checked here; isValid rejects an unknown type later.
    type = XTemplateType(kind);
    // Records before version 4 carry a field between the dates and the statuses that no longer
    // means anything.
    if (version < 4)
        in >> dropped;
    in >> accountStatus >> envelopeStatus >> code >> memo >> payee >> importSignature >> account2 >>
        envelope2 >> date2 >> postDate2;
    if (version < 4)
        in >> dropped;
    in >> accountStatus2 >> envelopeStatus2 >> code2 >> memo2 >> payee2 >> importSignature2 >>
        cents;
    amount = KvDecimal::fromCount(cents);
    // Both lists start from the same depth, as they are siblings and not nested in each other.
    loadLines(in, actLines, depth);
    loadLines(in, envLines, depth);
    // A version 1 record ends after the lines, version 2 adds inPlan, and version 3 adds the three
    // fields below. Reading them from an older record would consume the start of the next one,
    // which matters above all for nested lines.
    if (version >= 2)
        in >> inPlan;
    if (version >= 3)
        in >> count >> period >> span;
}
