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

} // namespace

// ---------------------------------------------------------------------------------------------
// Creating

XItem& XManager::createXItem(const XTemplate& t)
{
    XOperationScope scope(*this);
    XItem* main = nullptr;
    switch (t.type) {
    case XTemplateType::Transfer:
        main = &createXfer(t);
        break;
    case XTemplateType::Simple:
        main = &createSimple(t);
        break;
    case XTemplateType::ActMult:
        main = &createActMMom(t);
        break;
    case XTemplateType::EnvMult:
        main = &createEnvMMom(t);
        break;
    default:
        throw u"Attempt to create invalid XItem type from template."_s;
    }
    // Finishes the transaction: a transfer's date rule, a split's line dates, memos and total.
    main->update();
    return *main;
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
                  l.accountStatus, l.envelopeStatus, l.amount, tr("mult"), tr("(%1)").arg(t.payee),
                  l.payee, QString());
            noteKid(split, xid);
            lines.append(xid);
        } else if (l.type == XTemplateType::ActMultKidXfer) {
            const int xid = getXid();
            write(record(xid), XDataType::ActMultKidXfer, l.account, -1, split, -1, t.date, QDate(),
                  l.accountStatus, 0, -l.amount, tr("mxfr"), tr("Transfer"), l.payee, QString());
            noteKid(split, xid);
            lines.append(xid);
        }
    }
    XItem& item = getXItemPrivate(split);
    emit xItemCreated(item);
    for (int xid : std::as_const(lines))
        emit xItemCreated(getXItemPrivate(xid));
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
              l.envelopeStatus, -l.amount, tr("mxfr"), tr("Transfer"), l.payee, QString());
        noteKid(split, xid);
        lines.append(xid);
    }
    XItem& item = getXItemPrivate(split);
    emit xItemCreated(item);
    for (int xid : std::as_const(lines))
        emit xItemCreated(getXItemPrivate(xid));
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
    XOperationScope scope(*this);
    XItem* main = nullptr;
    switch (t.type) {
    case XTemplateType::Transfer:
        main = &updateXfer(t);
        break;
    case XTemplateType::Simple:
        main = &updateSimple(t);
        break;
    case XTemplateType::ActMult:
        main = &updateActMMom(t);
        break;
    case XTemplateType::EnvMult:
        main = &updateEnvMMom(t);
        break;
    default:
        throw u"Attempt to update from invalid template type."_s;
    }
    main->update();
    return *main;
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
    QList<int> oldLines;
    QList<int> newLines;
    QList<XDataUpdate> kept;
    if (before.kind == XDataType::ActMultMom) {
        for (const XIndexItem& entry : kidIndex(split))
            oldLines.append(entry.xid);
    } else {
        getXItemPrivate(split).clear();
    }
    write(record(split), XDataType::ActMultMom, t.account, -1, -1, -1, t.date, t.postDate,
          t.accountStatus, 1, t.amount, t.code, t.memo, t.payee, t.importSignature);

    for (const XTemplate& l : t.actLines) {
        const bool envelopeLine = l.type == XTemplateType::ActMultKid;
        if (!envelopeLine && l.type != XTemplateType::ActMultKidXfer)
            continue;
        int xid = l.xid;
        QDate date;
        QString code;
        QString memo;
        if (xid == -1) {
            xid = getXid();
            newLines.append(xid);
            date = t.date;
            code = envelopeLine ? tr("mult") : tr("mxfr");
            memo = envelopeLine ? tr("(%1)").arg(t.payee) : tr("Transfer");
        } else {
            oldLines.removeOne(xid);
            kept.append(XDataUpdate{xid, getXData(xid)});
            date = l.date;
            code = l.code;
            memo = l.memo;
        }
        XData& r = record(xid);
        const XDataType oldKind = r.kind;
        if (envelopeLine)
            write(r, XDataType::ActMultKid, -1, l.envelope, split, -1, date, l.postDate, 1,
                  l.envelopeStatus, l.amount, code, memo, l.payee, l.importSignature);
        else
            write(r, XDataType::ActMultKidXfer, l.account, -1, split, -1, date, l.postDate,
                  l.accountStatus, 1, -l.amount, code, memo, l.payee, l.importSignature);
        // A kept line normally keeps its wrapper; one whose kind changed needs a wrapper of
        // its new kind.
        if (oldKind != r.kind)
            retireXItem(xid);
        noteKid(split, xid);
    }

    retireXItem(split);
    XItem& item = getXItemPrivate(split);
    emit xItemChanged(item, before);
    for (int xid : std::as_const(oldLines))
        deleteXItem(getXItemPrivate(xid));
    for (int xid : std::as_const(newLines))
        emit xItemCreated(getXItemPrivate(xid));
    for (const XDataUpdate& line : std::as_const(kept))
        emit xItemChanged(getXItemPrivate(line.xid), line.before);
    return item;
}

XItem& XManager::updateEnvMMom(const XTemplate& t)
{
    const int split = t.xid;
    checkRewriteTarget(split);
    const XData before = getXData(split);
    QList<int> oldLines;
    QList<int> newLines;
    QList<XDataUpdate> kept;
    if (before.kind == XDataType::EnvMultMom) {
        for (const XIndexItem& entry : kidIndex(split))
            oldLines.append(entry.xid);
    } else {
        getXItemPrivate(split).clear();
    }
    write(record(split), XDataType::EnvMultMom, -1, t.envelope, -1, -1, t.date, t.postDate, 1,
          t.envelopeStatus, t.amount, t.code, t.memo, t.payee, t.importSignature);

    for (const XTemplate& l : t.envLines) {
        int xid = l.xid;
        QDate date;
        QString code;
        QString memo;
        if (xid == -1) {
            xid = getXid();
            newLines.append(xid);
            date = t.date;
            code = tr("mxfr");
            memo = tr("Transfer");
        } else {
            oldLines.removeOne(xid);
            kept.append(XDataUpdate{xid, getXData(xid)});
            date = l.date;
            code = l.code;
            memo = l.memo;
        }
        XData& r = record(xid);
        const XDataType oldKind = r.kind;
        write(r, XDataType::EnvMultKidXfer, -1, l.envelope, split, -1, date, l.postDate, 1,
              l.envelopeStatus, -l.amount, code, memo, l.payee, l.importSignature);
        if (oldKind != r.kind)
            retireXItem(xid);
        noteKid(split, xid);
    }

    retireXItem(split);
    XItem& item = getXItemPrivate(split);
    emit xItemChanged(item, before);
    for (int xid : std::as_const(oldLines))
        deleteXItem(getXItemPrivate(xid));
    for (int xid : std::as_const(newLines))
        emit xItemCreated(getXItemPrivate(xid));
    for (const XDataUpdate& line : std::as_const(kept))
        emit xItemChanged(getXItemPrivate(line.xid), line.before);
    return item;
}
