/*
 * Gives access to a stored transaction record through a wrapper that holds only its xid and the
 * store, and keeps edits within the rules of the record's kind. An edit enters at setField, which
 * turns a payment or deposit into a signed amount, tries the change on a copy and refuses it
 * before the store's record is touched. setFieldPrivate then writes the record, lets update() run
 * and announces the change together with the former values. The simple item adds its own list of
 * settable fields, and its clearing frees the record.
 */
#include "xitem.h"

#include "kvdatetools.h"
#include "modelerror.h"
#include "xitem_p.h"
#include "xmanager.h"

#include <QMetaType>
#include <QScopedValueRollback>
#include <QtGlobal>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Any fixed value works; it only has to be the same for the wrappers and the store.
constexpr unsigned XManagerKey = 0x5A17C3E9u;

} // namespace

// ---------------------------------------------------------------------------------------------
// The kinds' rules on a record alone

bool XItemDetail::hasItsIds(XDataType kind, qint32 account, qint32 envelope)
{
    // Only -1 means no id; 0 counts as one. A transfer side passes with either id, a simple record
    // needs both, and splits and their lines need exactly one. Free records and unknown kinds fail
    // whatever ids they hold.
    const bool hasAccount = account != -1;
    const bool hasEnvelope = envelope != -1;
    switch (kind) {
    case XDataType::Xfer:
        return hasAccount || hasEnvelope;
    case XDataType::Simple:
        return hasAccount && hasEnvelope;
    case XDataType::ActMultMom:
    case XDataType::ActMultKidXfer:
        return hasAccount && !hasEnvelope;
    case XDataType::EnvMultMom:
    case XDataType::ActMultKid:
    case XDataType::EnvMultKidXfer:
        return !hasAccount && hasEnvelope;
    default:
        return false;
    }
}

QString XItemDetail::invalidMessage(XDataType kind)
{
    switch (kind) {
    case XDataType::Xfer:
        return u"The transfer is invalid."_s;
    case XDataType::ActMultMom:
        return u"The account split is invalid."_s;
    case XDataType::EnvMultMom:
        return u"The envelope split is invalid."_s;
    case XDataType::ActMultKid:
        return u"An envelope line of the account split is invalid."_s;
    case XDataType::ActMultKidXfer:
        return u"A transfer line of the account split is invalid."_s;
    case XDataType::EnvMultKidXfer:
        return u"A line of the envelope split is invalid."_s;
    default:
        return u"The transaction is invalid."_s;
    }
}

bool XItemDetail::isLineOf(XDataType splitKind, XDataType lineKind)
{
    if (splitKind == XDataType::ActMultMom)
        return lineKind == XDataType::ActMultKid || lineKind == XDataType::ActMultKidXfer;
    return splitKind == XDataType::EnvMultMom && lineKind == XDataType::EnvMultKidXfer;
}

KvDecimal XItemDetail::amountOf(const QVariant& value)
{
    // Stands for any number beyond the largest amount: not storable, so refused.
    const auto beyond = [](bool negative) {
        return KvDecimal::fromCount(negative ? -KvDecimal::MaxStorable - 1
                                             : KvDecimal::MaxStorable + 1);
    };
    // The variant's type decides the unit: floating point and integers are whole currency units,
    // so the integer 5 becomes 500 cents, while a KvDecimal is taken as it is.
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        // The rounding of typed money: half a cent away from zero, then truncation.
        const double units = value.toDouble();
        // 12.34 becomes 12.345, then about 1234.5, and truncates to 1234 cents. Zero takes the
        // negative branch, giving -0.5, which truncates to 0.
        const double cents = (units > 0 ? units + 0.005 : units - 0.005) * 100.0;
        // This has to come before the cast below, because converting a NaN, an infinity or a
        // number too large for qint64 is undefined behaviour.
        if (!std::isfinite(cents) || std::fabs(cents) > double(KvDecimal::MaxStorable) + 1.0)
            return beyond(units < 0);
        return KvDecimal::fromCount(qint64(cents));
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        bool ok = false;
        const qlonglong units = value.toLongLong(&ok);
        // The limit is divided by 100 so that it is compared in whole units; the multiplication
        // below then cannot leave the storable range.
        if (!ok || units > KvDecimal::MaxStorable / 100 || units < -KvDecimal::MaxStorable / 100)
            return beyond(value.toDouble() < 0);
        return KvDecimal::fromCount(units * 100);
    }
    default:
        // setField relies on this branch: a payment it has already converted and negated passes
        // through here again without a second rounding.
        if (value.metaType() == QMetaType::fromType<KvDecimal>())
            return value.value<KvDecimal>();
        return KvDecimal(value.toString());
    }
}

// ---------------------------------------------------------------------------------------------

XItem::XItem(int xid, XManager& store)
    : m_xid(xid)
    , m_store(store)
{
}

// The record is looked up by xid on each call, so the wrapper keeps no pointer to it.
const XData& XItem::getXData() const
{
    return m_store.getXData(m_xid);
}

XData& XItem::data()
{
    return m_store.getXData(getXManagerKey(), m_xid);
}

void XItem::zeroRecord()
{
    data().zero();
}

unsigned XItem::getXManagerKey()
{
    return XManagerKey;
}

void XItem::breakActXfer() {}

// This setter and the two after it write straight into the record: no operation scope, no validity
// check and no change signal, unlike setField.
void XItem::setImporting()
{
    data().importing = true;
}

void XItem::setPost(QDate date)
{
    data().postDate = date;
}

void XItem::setSign(QString signature)
{
    data().setImportSignature(signature);
}

QString XItem::kindLetter(XDataType kind)
{
    switch (kind) {
    case XDataType::Xfer:
        return tr("X");
    case XDataType::Simple:
        return tr("S");
    case XDataType::ActMultMom:
    case XDataType::EnvMultMom:
        return tr("M");
    case XDataType::ActMultKid:
        return tr("m");
    case XDataType::ActMultKidXfer:
    case XDataType::EnvMultKidXfer:
        return tr("x");
    default:
        return tr("U");
    }
}

// Statuses are widened to int so that the variant holds a plain number, and amounts come out in
// currency units. Fields a record does not hold give an invalid QVariant.
QVariant XItem::getField(XDataField field) const
{
    const XData& r = getXData();
    switch (field) {
    case XDataField::Kind:
        return kindLetter(r.kind);
    case XDataField::Account:
        return int(r.account);
    case XDataField::Envelope:
        return int(r.envelope);
    case XDataField::Date:
        return r.date.toDate();
    case XDataField::AccountStatus:
        return int(r.accountStatus);
    case XDataField::EnvelopeStatus:
        return int(r.envelopeStatus);
    case XDataField::Amount:
        return r.amount.toDouble();
    case XDataField::Payment:
        // A zero amount gives 0.0, not -0.0, so it compares and shows as zero.
        return r.amount.count() < 0 ? (-r.amount).toDouble() : 0.0;
    // An amount of -1234 cents reads as payment 12.34 and deposit 0.0; a positive amount does the
    // reverse.
    case XDataField::Deposit:
        return r.amount.count() > 0 ? r.amount.toDouble() : 0.0;
    case XDataField::Code:
        return r.getCode();
    case XDataField::Memo:
        return r.getMemo();
    case XDataField::Payee:
        return r.getPayee();
    default:
        return QVariant();
    }
}

// Works on the record it is given, so setField can use it on a trial copy. False means the field
// has no place in a record; Payment and Deposit are among these and must be turned into Amount
// first.
bool XItem::writeField(XData& record, XDataField field, const QVariant& value)
{
    switch (field) {
    case XDataField::Account:
        record.account = value.toInt();
        return true;
    case XDataField::Envelope:
        record.envelope = value.toInt();
        return true;
    case XDataField::Date:
        record.date = KvDateTools::parse(value);
        return true;
    case XDataField::AccountStatus:
    case XDataField::EnvelopeStatus: {
        // Setting 3 on a record with status 1 gives 2, and setting 3 again leaves it at 2. Setting
        // 1 takes effect from any status.
        qint8& status =
            field == XDataField::AccountStatus ? record.accountStatus : record.envelopeStatus;
        // No single change makes an uncleared record cleared: it becomes pending first.
        if (value.toInt() == 1)
            status = 1;
        else if (status == 1)
            status = 2;
        // True even when the status did not move; setFieldPrivate finds that out by comparing the
        // records.
        return true;
    }
    case XDataField::Amount:
        record.amount = XItemDetail::amountOf(value);
        return true;
    case XDataField::Code:
        record.setCode(value.toString());
        return true;
    case XDataField::Memo:
        record.setMemo(value.toString());
        return true;
    case XDataField::Payee:
        record.setPayee(value.toString());
        return true;
    default:
        return false;
    }
}

// Texts are compared over the whole field, not just up to the first zero. That works because
// writeText zeroes the field before copying, so equal texts leave equal units behind them. A field
// that writeField cannot write counts as unchanged.
bool XItem::sameField(const XData& a, const XData& b, XDataField field)
{
    switch (field) {
    case XDataField::Account:
        return a.account == b.account;
    case XDataField::Envelope:
        return a.envelope == b.envelope;
    case XDataField::Date:
        return a.date == b.date;
    case XDataField::AccountStatus:
        return a.accountStatus == b.accountStatus;
    case XDataField::EnvelopeStatus:
        return a.envelopeStatus == b.envelopeStatus;
    case XDataField::Amount:
        return a.amount == b.amount;
    case XDataField::Code:
        return std::equal(a.code, a.code + XData::CodeSize, b.code);
    case XDataField::Memo:
        return std::equal(a.memo, a.memo + XData::TextSize, b.memo);
    case XDataField::Payee:
        return std::equal(a.payee, a.payee + XData::TextSize, b.payee);
    default:
        return true;
    }
}

void XItem::setFieldPrivate(XDataField field, const QVariant& value)
{
    if (getField(field) == value)
        return;
    XOperationScope scope(m_store);
    // This must be a copy: getXData() refers to the very record written below, so a reference
    // would show the new values and no change would ever be found.
    const XData before = getXData();
    XData& record = data();
    if (!writeField(record, field, value))
        return;
    // A value of another type can name what the field already holds (a text for an amount, a
    // status that cannot move): that is no change and is not announced.
    if (sameField(before, record, field))
        return;
    // update() runs before the announcement, so listeners are told only after the item has done
    // its own follow-up work.
    update();
    m_store.emitXItemChanged(*this, before);
}

void XItem::setField(XDataField field, const QVariant& value)
{
    if (!canSetField(field))
        throw u"Attempt to change unchangeable field"_s;
    XDataField target = field;
    QVariant targetValue = value;
    if (field == XDataField::Deposit) {
        target = XDataField::Amount;
    } else if (field == XDataField::Payment) {
        target = XDataField::Amount;
        // A payment of 12.34 becomes an amount of -1234 cents, carried as a KvDecimal so that
        // writeField takes it over exactly.
        targetValue = QVariant::fromValue(-XItemDetail::amountOf(value));
    }
    XOperationScope scope(m_store);
    // The translated field is asked about separately, as an item may accept Payment but not
    // Amount. In that case nothing is written and only the validity check below remains.
    if (canSetField(target)) {
        // Refuse a change that would leave the record invalid before anything is written, so
        // neither the record nor the trees that follow its signals are left half changed.
        XData prospective = getXData();
        // A field that writeField does not know skips the acceptance test, and setFieldPrivate
        // then leaves the record alone as well.
        if (writeField(prospective, target, targetValue) && !acceptsChange(prospective))
            throw invalidMessage();
        setFieldPrivate(target, targetValue);
    }
    if (!isValid())
        throw u"The transaction is invalid."_s;
}

QString XItem::invalidMessage() const
{
    return XItemDetail::invalidMessage(getXDataType());
}

bool XItem::isValid() const
{
    const XData& r = getXData();
    // A wrapper held past a rewrite that gave its record another kind is no longer its record's.
    if (r.kind != getXDataType()) {
        // A simple item answers false, as happens after clear() has made its record free; the
        // other kinds throw instead, so their callers must expect an exception as well as a
        // result.
        if (getXDataType() == XDataType::Simple)
            return false;
        throw InvalidRecordError(invalidMessage());
    }
    return m_store.isValidRecord(r);
}

bool XItem::acceptsChange(const XData& prospective) const
{
    const XData& current = getXData();
    // Only an id that changes is handed to booksOnNodes, with -1 in place of an unchanged one, so
    // editing a memo does not depend on the nodes already booked. An unchanged amount likewise
    // skips the amount test.
    return XItemDetail::hasItsIds(prospective) &&
           m_store.booksOnNodes(prospective.account != current.account ? prospective.account : -1,
                                prospective.envelope != current.envelope ? prospective.envelope
                                                                         : -1) &&
           (prospective.amount == current.amount || admitsAmount(prospective.amount));
}

// Adds up how far the magnitudes of all amounts touched by the edit would grow, and lets the store
// judge the sum. Nothing has been written yet, so the stored records still give the old values.
// The growth is negative when amounts shrink.
bool XItem::admitsAmount(KvDecimal amount) const
{
    using XItemDetail::magnitude;
    if (!amount.isStorable())
        return false;
    const XData& r = getXData();
    qint64 growth = magnitude(amount) - magnitude(r.amount);
    switch (r.kind) {
    case XDataType::Xfer:
        // The partner follows with the negated amount.
        growth += magnitude(amount) - magnitude(m_store.getXData(r.partnerXid).amount);
        break;
    case XDataType::ActMultKid:
    case XDataType::ActMultKidXfer:
    case XDataType::EnvMultKidXfer: {
        // The split's total follows the sum of its lines.
        const XData& split = m_store.getXData(r.parentXid);
        XData line = r;
        line.amount = amount;
        // The stored sum still contains this line's old share, which is swapped for the new one:
        // shares of 30.00 and 50.00 add up to 80.00, and changing the first to 45.00 gives 95.00.
        const KvDecimal total = m_store.lineTotal(r.parentXid) - XItemDetail::shareOfSplit(r) +
                                XItemDetail::shareOfSplit(line);
        // A line that is storable by itself can still push the split's total out of range.
        if (!total.isStorable())
            return false;
        growth += magnitude(total) - magnitude(split.amount);
        break;
    }
    default:
        break;
    }
    return m_store.admitsGrowth(growth);
}

XItem& XItem::createKept(const XTemplate& t)
{
    return m_store.buildXItem(t, false);
}

XItem& XItem::rewriteKept(const XTemplate& t)
{
    return m_store.rebuildXItem(t, false);
}

// ---------------------------------------------------------------------------------------------

XSimpleItem::XSimpleItem(int xid, XManager& store)
    : XItem(xid, store)
{
}

// A call that arrives while clearing is under way returns at once. The rollback lowers the flag on
// leaving, even through an exception. The record keeps its xid, so the wrapper still finds it, now
// as a free one.
void XSimpleItem::clear()
{
    if (m_clearing)
        return;
    const QScopedValueRollback<bool> clearing(m_clearing, true);
    zeroRecord();
}

// A simple record has no partner and no split lines, so nothing has to follow its changes.
void XSimpleItem::update() {}

bool XSimpleItem::canSetField(XDataField field) const
{
    switch (field) {
    case XDataField::Account:
    case XDataField::Envelope:
    case XDataField::Date:
    case XDataField::AccountStatus:
    case XDataField::EnvelopeStatus:
    case XDataField::Amount:
    // Payment and Deposit can be accepted because setField stores them as Amount.
    case XDataField::Payment:
    case XDataField::Deposit:
    case XDataField::Code:
    case XDataField::Memo:
    case XDataField::Payee:
    // Accepted without an error, but writeField has no place for it, so setting it changes
    // nothing.
    case XDataField::Details:
        return true;
    default:
        return false;
    }
}
