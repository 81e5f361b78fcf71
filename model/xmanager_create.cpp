#include "xindex.h"
#include "xitem.h"
#include "xmanager.h"
#include "xtemplate.h"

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
    emit store.xItemCreated(split);
    for (int xid : lines)
        emit store.xItemCreated(store.getXItemPrivate(xid));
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
        emit store.xItemChanged(split, before);
        for (int xid : dropped)
            store.deleteXItem(store.getXItemPrivate(xid));
        for (int xid : added)
            emit store.xItemCreated(store.getXItemPrivate(xid));
        for (const XDataUpdate& line : kept)
            emit store.xItemChanged(store.getXItemPrivate(line.xid), line.before);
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
// builder takes the template's kind.
XItem& buildWhole(XManager& store, const XTemplate& t, Builder build, const QString& refusal)
{
    XOperationScope scope(store);
    if (!build)
        throw refusal;
    XItem& main = (store.*build)(t);
    main.update();
    return main;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Creating

XItem& XManager::createXItem(const XTemplate& t)
{
    return buildWhole(*this, t,
                      builderFor(t.type, &XManager::createXfer, &XManager::createSimple,
                                 &XManager::createActMMom, &XManager::createEnvMMom),
                      u"Attempt to create invalid XItem type from template."_s);
}

XItem& XManager::createSimple(const XTemplate& t)
{
    const int xid = getXid();
    write(record(xid), XDataType::Simple, t.account, t.envelope, -1, -1, t.date, QDate(),
          t.accountStatus, t.envelopeStatus, t.amount, t.code, t.memo, t.payee, QString());
    XItem& item = getXItemPrivate(xid);
    emit xItemCreated(item);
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
    emit xItemCreated(side1);
    emit xItemCreated(side2);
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

void XManager::checkRewriteTarget(int xid)
{
    // Throws for an xid outside the store or a free record, before anything is taken or freed.
    getXItemPrivate(xid);
}

XItem& XManager::updateXItem(const XTemplate& t)
{
    return buildWhole(*this, t,
                      builderFor(t.type, &XManager::updateXfer, &XManager::updateSimple,
                                 &XManager::updateActMMom, &XManager::updateEnvMMom),
                      u"Attempt to update from invalid template type."_s);
}

XItem& XManager::updateSimple(const XTemplate& t)
{
    const int xid = t.xid;
    checkRewriteTarget(xid);
    const XData before = getXData(xid);
    if (before.kind != XDataType::Simple)
        getXItemPrivate(xid).clear();
    write(record(xid), XDataType::Simple, t.account, t.envelope, -1, -1, t.date, t.postDate,
          t.accountStatus, t.envelopeStatus, t.amount, t.code, t.memo, t.payee, t.importSignature);
    retireXItem(xid);
    XItem& item = getXItemPrivate(xid);
    emit xItemChanged(item, before);
    return item;
}

XItem& XManager::updateXfer(const XTemplate& t)
{
    const int xid1 = t.xid;
    checkRewriteTarget(xid1);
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
    emit xItemChanged(side1, before1);
    if (wasXfer)
        emit xItemChanged(side2, before2);
    else
        emit xItemCreated(side2);
    return side1;
}

XItem& XManager::updateActMMom(const XTemplate& t)
{
    const int split = t.xid;
    checkRewriteTarget(split);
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
    checkRewriteTarget(split);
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
