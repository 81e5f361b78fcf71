#include "xindex.h"
#include "xitem.h"
#include "xitem_p.h"
#include "xmanager.h"
#include "xtemplate.h"

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Writes every field of a record that a template sets; the xid and the transient flags stay.
void write(XData& r, XDataType kind, qint32 account, qint32 envelope, qint32 parent, qint32 partner,
           const QDate& date, const QDate& postDate, qint32 accountStatus, qint32 envelopeStatus,
           KvDecimal amount, const QString& code, const QString& memo, const QString& payee,
           const QString& signature)
{
    r.kind = kind;
    r.account = account;
    r.envelope = envelope;
    r.parentXid = parent;
    r.partnerXid = partner;
    r.date = date;
    r.postDate = postDate;
    r.accountStatus = XData::narrowStatus(accountStatus);
    r.envelopeStatus = XData::narrowStatus(envelopeStatus);
    r.amount = amount;
    r.setCode(code);
    r.setMemo(memo);
    r.setPayee(payee);
    r.setImportSignature(signature);
}

// What a new split line says of itself until the user edits it.
QString newLineCode(XDataType kind)
{
    return kind == XDataType::ActMultKid ? XManager::tr("mult") : XManager::tr("mxfr");
}

QString newLineMemo(XDataType kind, const QString& splitPayee)
{
    return kind == XDataType::ActMultKid ? XManager::tr("(%1)").arg(splitPayee)
                                         : XManager::tr("Transfer");
}

// A split's new records are announced once all of them are written: the split first, then its
// lines, so that a listener finds each line's split already known.
void announceCreated(XManager& store, XItem& split, const QList<int>& lines)
{
    store.emitXItemCreated(split);
    for (int xid : lines)
        store.emitXItemCreated(store.getXItemPrivate(xid));
}

// The lines of a split being rewritten, sorted as the rewrite goes, and announced only once the
// whole split is written, so that no listener sees a split whose lines disagree with it.
struct SplitRewrite
{
    QList<int> dropped; // the old lines no line of the template keeps
    QList<int> added;
    QList<XDataUpdate> kept;

    // Where a template line goes, and the date, code and memo it keeps: a kept line its own
    // (from the template), a new line the split's date and the texts of a new line.
    struct Place
    {
        int xid;
        QDate date;
        QString code;
        QString memo;
    };

    Place place(XManager& store, const XTemplate& line, XDataType kind, const XTemplate& split)
    {
        if (line.xid == -1) {
            const int xid = store.getXid();
            added.append(xid);
            return {xid, split.date, newLineCode(kind), newLineMemo(kind, split.payee)};
        }
        dropped.removeOne(line.xid);
        kept.append(XDataUpdate{line.xid, store.getXData(line.xid)});
        return {line.xid, line.date, line.code, line.memo};
    }

    // The split changed, then the dropped lines deleted, the new ones created and the kept ones
    // changed.
    void announce(XManager& store, XItem& split, const XData& before) const
    {
        store.emitXItemChanged(split, before);
        for (int xid : dropped)
            store.deleteXItem(store.getXItemPrivate(xid));
        for (int xid : added)
            store.emitXItemCreated(store.getXItemPrivate(xid));
        for (const XDataUpdate& line : kept)
            store.emitXItemChanged(store.getXItemPrivate(line.xid), line.before);
    }
};

// One of XManager's makers (or rewriters) of a transaction of one kind.
using Builder = XItem& (XManager::*)(const XTemplate&);

// The builder for the template's kind, nullptr for a kind no transaction is made from.
Builder builderFor(XTemplateType type, Builder transfer, Builder simple, Builder actMult,
                   Builder envMult)
{
    switch (type) {
    case XTemplateType::Transfer:
        return transfer;
    case XTemplateType::Simple:
        return simple;
    case XTemplateType::ActMult:
        return actMult;
    case XTemplateType::EnvMult:
        return envMult;
    default:
        return nullptr;
    }
}

// Makes or rewrites a whole transaction as one store operation, then lets its main item finish
// it (a transfer's date rule, a split's line dates, memos and total). Throws refusal when no
// builder takes the template's kind, and whatever check throws, before anything changes.
template <typename Check>
XItem& buildWhole(XManager& store, const XTemplate& t, Builder build, const QString& refusal,
                  Check check)
{
    XOperationScope scope(store);
    if (!build)
        throw refusal;
    check();
    XItem& main = (store.*build)(t);
    main.update();
    return main;
}

// The record kinds a transaction of the template's type starts with.
XDataType mainKind(XTemplateType type)
{
    switch (type) {
    case XTemplateType::Transfer:
        return XDataType::Xfer;
    case XTemplateType::ActMult:
        return XDataType::ActMultMom;
    case XTemplateType::EnvMult:
        return XDataType::EnvMultMom;
    default:
        return XDataType::Simple;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// What the store can hold

void XManager::checkBooking(const XTemplate& t, qint64 replaced) const
{
    using XItemDetail::magnitude;
    // Every record as it will stand, in the order it is made; then the whole transaction
    // against the store's bound.
    const auto need = [this](XDataType kind, qint32 account, qint32 envelope, KvDecimal amount) {
        if (!XItemDetail::hasItsIds(kind, account, envelope) || !booksOnNodes(account, envelope) ||
            !amount.isStorable())
            throw XItemDetail::invalidMessage(kind);
    };
    // Checked as it grows, so that no sum over the records can overflow.
    qint64 total = 0;
    const auto add = [&total](XDataType kind, KvDecimal amount) {
        total += magnitude(amount);
        if (total > MaxMagnitude)
            throw XItemDetail::invalidMessage(kind);
    };
    switch (t.type) {
    case XTemplateType::Simple:
        need(XDataType::Simple, t.account, t.envelope, t.amount);
        add(XDataType::Simple, t.amount);
        break;
    case XTemplateType::Transfer:
        need(XDataType::Xfer, t.account, t.envelope, t.amount);
        need(XDataType::Xfer, t.account2, t.envelope2, -t.amount);
        add(XDataType::Xfer, t.amount);
        add(XDataType::Xfer, t.amount);
        break;
    case XTemplateType::ActMult:
    case XTemplateType::EnvMult: {
        const bool act = t.type == XTemplateType::ActMult;
        const XDataType split = mainKind(t.type);
        need(split, act ? t.account : -1, act ? -1 : t.envelope, t.amount);
        // Every line's part of the split is its template amount; its record may carry the
        // negation. The split's total becomes the sum of the parts.
        KvDecimal sum;
        for (const XTemplate& l : act ? t.actLines : t.envLines) {
            if (act && l.type == XTemplateType::ActMultKid) {
                need(XDataType::ActMultKid, -1, l.envelope, l.amount);
                add(XDataType::ActMultKid, l.amount);
            } else if (act && l.type == XTemplateType::ActMultKidXfer) {
                need(XDataType::ActMultKidXfer, l.account, -1, -l.amount);
                add(XDataType::ActMultKidXfer, l.amount);
            } else if (act) {
                continue; // a line the split does not make
            } else {
                need(XDataType::EnvMultKidXfer, -1, l.envelope, -l.amount);
                add(XDataType::EnvMultKidXfer, l.amount);
            }
            sum += l.amount;
        }
        if (!sum.isStorable())
            throw XItemDetail::invalidMessage(split);
        add(split, sum);
        break;
    }
    default:
        break;
    }
    if (total - replaced > MaxMagnitude - m_magnitude)
        throw XItemDetail::invalidMessage(mainKind(t.type));
}

void XManager::checkRewriteTarget(const XTemplate& t)
{
    const XData& main = getXData(t.xid);
    if (main.kind == XDataType::Free || main.kind > XDataType::EnvMultKidXfer)
        throw u"Attempt to use a deleted transaction."_s;
    // A transfer's other side is its own partner; a transaction of another kind gets a new one.
    if (t.type == XTemplateType::Transfer && main.kind == XDataType::Xfer &&
        t.partnerXid != main.partnerXid)
        throw u"Attempt to rewrite a transfer with another partner."_s;
    if (t.type != XTemplateType::ActMult && t.type != XTemplateType::EnvMult)
        return;
    // Every line kept must be a line of this very split, once.
    const bool act = t.type == XTemplateType::ActMult;
    std::vector<int> kept;
    for (const XTemplate& l : act ? t.actLines : t.envLines) {
        const bool written =
            !act || l.type == XTemplateType::ActMultKid || l.type == XTemplateType::ActMultKidXfer;
        if (!written || l.xid == -1)
            continue;
        lineOf(t.xid, mainKind(t.type), l.xid);
        if (std::find(kept.begin(), kept.end(), l.xid) != kept.end())
            throw u"Attempt to rewrite a split line twice."_s;
        kept.push_back(l.xid);
    }
}

// ---------------------------------------------------------------------------------------------
// Creating

XItem& XManager::createXItem(const XTemplate& t)
{
    return buildXItem(t, true);
}

XItem& XManager::buildXItem(const XTemplate& t, bool checked)
{
    return buildWhole(*this, t,
                      builderFor(t.type, &XManager::createXfer, &XManager::createSimple,
                                 &XManager::createActMMom, &XManager::createEnvMMom),
                      u"No transaction can be made from a template of this kind."_s, [&] {
                          if (checked)
                              checkBooking(t, 0);
                      });
}

XItem& XManager::createSimple(const XTemplate& t)
{
    const int xid = getXid();
    write(record(xid), XDataType::Simple, t.account, t.envelope, -1, -1, t.date, QDate(),
          t.accountStatus, t.envelopeStatus, t.amount, t.code, t.memo, t.payee, QString());
    XItem& item = getXItemPrivate(xid);
    emitXItemCreated(item);
    return item;
}

XItem& XManager::createXfer(const XTemplate& t)
{
    const int xid1 = getXid();
    const int xid2 = getXid();
    write(record(xid1), XDataType::Xfer, t.account, t.envelope, -1, xid2, t.date, QDate(),
          t.accountStatus, t.envelopeStatus, t.amount, t.code, t.memo, t.payee, QString());
    write(record(xid2), XDataType::Xfer, t.account2, t.envelope2, -1, xid1, t.date2, QDate(),
          t.accountStatus2, t.envelopeStatus2, -t.amount, t.code2, t.memo2, t.payee2, QString());
    XItem& side1 = getXItemPrivate(xid1);
    XItem& side2 = getXItemPrivate(xid2);
    emitXItemCreated(side1);
    emitXItemCreated(side2);
    return side1;
}

XItem& XManager::createActMMom(const XTemplate& t)
{
    const int split = getXid();
    write(record(split), XDataType::ActMultMom, t.account, -1, -1, -1, t.date, QDate(),
          t.accountStatus, 1, t.amount, t.code, t.memo, t.payee, QString());
    QList<int> lines;
    for (const XTemplate& l : t.actLines) {
        if (l.type == XTemplateType::ActMultKid) {
            const int xid = getXid();
            write(record(xid), XDataType::ActMultKid, -1, l.envelope, split, -1, t.date, QDate(),
                  l.accountStatus, l.envelopeStatus, l.amount, newLineCode(XDataType::ActMultKid),
                  newLineMemo(XDataType::ActMultKid, t.payee), l.payee, QString());
            noteKid(split, xid);
            lines.append(xid);
        } else if (l.type == XTemplateType::ActMultKidXfer) {
            const int xid = getXid();
            write(record(xid), XDataType::ActMultKidXfer, l.account, -1, split, -1, t.date, QDate(),
                  l.accountStatus, 0, -l.amount, newLineCode(XDataType::ActMultKidXfer),
                  newLineMemo(XDataType::ActMultKidXfer, t.payee), l.payee, QString());
            noteKid(split, xid);
            lines.append(xid);
        }
    }
    XItem& item = getXItemPrivate(split);
    announceCreated(*this, item, lines);
    return item;
}

XItem& XManager::createEnvMMom(const XTemplate& t)
{
    const int split = getXid();
    write(record(split), XDataType::EnvMultMom, -1, t.envelope, -1, -1, t.date, QDate(), 1,
          t.envelopeStatus, t.amount, t.code, t.memo, t.payee, QString());
    QList<int> lines;
    for (const XTemplate& l : t.envLines) {
        const int xid = getXid();
        write(record(xid), XDataType::EnvMultKidXfer, -1, l.envelope, split, -1, t.date, QDate(), 1,
              l.envelopeStatus, -l.amount, newLineCode(XDataType::EnvMultKidXfer),
              newLineMemo(XDataType::EnvMultKidXfer, t.payee), l.payee, QString());
        noteKid(split, xid);
        lines.append(xid);
    }
    XItem& item = getXItemPrivate(split);
    announceCreated(*this, item, lines);
    return item;
}

// ---------------------------------------------------------------------------------------------
// Rewriting

XItem& XManager::updateXItem(const XTemplate& t)
{
    return rebuildXItem(t, true);
}

XItem& XManager::rebuildXItem(const XTemplate& t, bool checked)
{
    return buildWhole(*this, t,
                      builderFor(t.type, &XManager::updateXfer, &XManager::updateSimple,
                                 &XManager::updateActMMom, &XManager::updateEnvMMom),
                      u"Attempt to update from invalid template type."_s, [&] {
                          checkRewriteTarget(t);
                          if (!checked)
                              return;
                          // What the transaction holds now goes, or is written over.
                          using XItemDetail::magnitude;
                          const XData& main = getXData(t.xid);
                          qint64 replaced = magnitude(main.amount);
                          if (main.kind == XDataType::Xfer) {
                              replaced += magnitude(getXData(main.partnerXid).amount);
                          } else if (main.kind == XDataType::ActMultMom ||
                                     main.kind == XDataType::EnvMultMom) {
                              for (const XIndexItem& entry : kidIndex(t.xid))
                                  replaced += magnitude(getXData(entry.xid).amount);
                          } else if (main.kind != XDataType::Simple) {
                              // A line rewritten on its own leaves its split to follow.
                              replaced = 0;
                          }
                          checkBooking(t, replaced);
                      });
}

XItem& XManager::updateSimple(const XTemplate& t)
{
    const int xid = t.xid;
    const XData before = getXData(xid);
    if (before.kind != XDataType::Simple)
        getXItemPrivate(xid).clear();
    write(record(xid), XDataType::Simple, t.account, t.envelope, -1, -1, t.date, t.postDate,
          t.accountStatus, t.envelopeStatus, t.amount, t.code, t.memo, t.payee, t.importSignature);
    retireXItem(xid);
    XItem& item = getXItemPrivate(xid);
    emitXItemChanged(item, before);
    return item;
}

XItem& XManager::updateXfer(const XTemplate& t)
{
    const int xid1 = t.xid;
    int xid2 = t.partnerXid;
    const XData before1 = getXData(xid1);
    const bool wasXfer = before1.kind == XDataType::Xfer;
    if (!wasXfer) {
        // Taken before the old shape is emptied, so side 2 never reuses a record that this
        // rewrite frees.
        xid2 = getXid();
        getXItemPrivate(xid1).clear();
    }
    const XData before2 = getXData(xid2);
    write(record(xid1), XDataType::Xfer, t.account, t.envelope, -1, xid2, t.date, t.postDate,
          t.accountStatus, t.envelopeStatus, t.amount, t.code, t.memo, t.payee, t.importSignature);
    write(record(xid2), XDataType::Xfer, t.account2, t.envelope2, -1, xid1, t.date2, t.postDate2,
          t.accountStatus2, t.envelopeStatus2, -t.amount, t.code2, t.memo2, t.payee2,
          t.importSignature2);
    retireXItem(xid1);
    retireXItem(xid2);
    XItem& side1 = getXItemPrivate(xid1);
    XItem& side2 = getXItemPrivate(xid2);
    emitXItemChanged(side1, before1);
    if (wasXfer)
        emitXItemChanged(side2, before2);
    else
        emitXItemCreated(side2);
    return side1;
}

XItem& XManager::updateActMMom(const XTemplate& t)
{
    const int split = t.xid;
    const XData before = getXData(split);
    SplitRewrite lines;
    if (before.kind == XDataType::ActMultMom) {
        for (const XIndexItem& entry : kidIndex(split))
            lines.dropped.append(entry.xid);
    } else {
        getXItemPrivate(split).clear();
    }
    write(record(split), XDataType::ActMultMom, t.account, -1, -1, -1, t.date, t.postDate,
          t.accountStatus, 1, t.amount, t.code, t.memo, t.payee, t.importSignature);

    for (const XTemplate& l : t.actLines) {
        const bool envelopeLine = l.type == XTemplateType::ActMultKid;
        if (!envelopeLine && l.type != XTemplateType::ActMultKidXfer)
            continue;
        const XDataType kind = envelopeLine ? XDataType::ActMultKid : XDataType::ActMultKidXfer;
        const SplitRewrite::Place at = lines.place(*this, l, kind, t);
        const int xid = at.xid;
        XData& r = record(xid);
        const XDataType oldKind = r.kind;
        if (envelopeLine)
            write(r, kind, -1, l.envelope, split, -1, at.date, l.postDate, 1, l.envelopeStatus,
                  l.amount, at.code, at.memo, l.payee, l.importSignature);
        else
            write(r, kind, l.account, -1, split, -1, at.date, l.postDate, l.accountStatus, 1,
                  -l.amount, at.code, at.memo, l.payee, l.importSignature);
        // A kept line normally keeps its wrapper; one whose kind changed needs a wrapper of
        // its new kind.
        if (oldKind != r.kind)
            retireXItem(xid);
        noteKid(split, xid);
    }

    retireXItem(split);
    XItem& item = getXItemPrivate(split);
    lines.announce(*this, item, before);
    return item;
}

XItem& XManager::updateEnvMMom(const XTemplate& t)
{
    const int split = t.xid;
    const XData before = getXData(split);
    SplitRewrite lines;
    if (before.kind == XDataType::EnvMultMom) {
        for (const XIndexItem& entry : kidIndex(split))
            lines.dropped.append(entry.xid);
    } else {
        getXItemPrivate(split).clear();
    }
    write(record(split), XDataType::EnvMultMom, -1, t.envelope, -1, -1, t.date, t.postDate, 1,
          t.envelopeStatus, t.amount, t.code, t.memo, t.payee, t.importSignature);

    for (const XTemplate& l : t.envLines) {
        const SplitRewrite::Place at = lines.place(*this, l, XDataType::EnvMultKidXfer, t);
        const int xid = at.xid;
        XData& r = record(xid);
        const XDataType oldKind = r.kind;
        write(r, XDataType::EnvMultKidXfer, -1, l.envelope, split, -1, at.date, l.postDate, 1,
              l.envelopeStatus, -l.amount, at.code, at.memo, l.payee, l.importSignature);
        if (oldKind != r.kind)
            retireXItem(xid);
        noteKid(split, xid);
    }

    retireXItem(split);
    XItem& item = getXItemPrivate(split);
    lines.announce(*this, item, before);
    return item;
}
