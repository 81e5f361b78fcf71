/*
 * Fills a document in one of two ways, with fixed content or from a seed, and reports where two
 * documents disagree. Both builders start by clearing the document, then create accounts and
 * envelopes first, because transactions, templates and settings refer to the ids those insertions
 * return. The fixed content can also be turned into repeatable file bytes by overwriting the
 * created date in a saved file and passing it through one more load and save. The comparison walks
 * trees, records, templates and settings in turn and returns a text for the first mismatch, so an
 * empty string means equal.
 */
#pragma once

// Documents for the data-file tests: the small fixture whose bytes are pinned, seeded random
// budgets made through the model's own operations, and a comparison of two documents field by
// field.

#include "brelvodata.h"
#include "wiredbudget.h" // thrownBy
#include "xitem.h"
#include "xtemplate.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QRandomGenerator>
#include <QStringList>
#include <QtEndian>

using namespace Qt::StringLiterals;

// The whole content of a file; empty when it cannot be read.
inline QByteArray readAll(const QString& path)
{
    // The file is closed when the local object goes out of scope, so no handle stays open while a
    // test rewrites the same path.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

namespace fixture {

// The default stamp for pinFileStamp, shared so that each document built by build() carries the
// same one.
inline constexpr qint64 PinnedStamp = 1700000000000;
inline const QDate PinnedCreated{2024, 3, 1};

// Gives the document a known file stamp (and an empty data-file bin), as a file would.
inline void pinFileStamp(BrelvoData& doc, qint64 stamp = PinnedStamp)
{
    // The stamp goes in through loadDataSettings, so a small settings block is written in memory
    // and read back. The field order (number, map, stamp) has to match what that loader reads.
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // Writer and reader both use stream version 12. Without it the encoding would follow the
        // default of the Qt in use, and the two sides could differ from the data format.
        out.setVersion(12);
        out << qint32(2) << QVariantMap() << stamp;
    }
    QDataStream in(bytes);
    in.setVersion(12);
    doc.settings.loadDataSettings(in);
}

// Sets both sides of one transaction. The amount is a signed count of cents, so an expense is
// passed as a negative number, and a null date is accepted, as the rent template in build() shows.
inline XTemplate simpleTemplate(int account, int envelope, qint64 cents, QDate date,
                                const QString& payee)
{
    XTemplate t;
    t.type = XTemplateType::Simple;
    t.account = account;
    t.envelope = envelope;
    t.amount = KvDecimal::fromCount(cents);
    t.date = date;
    t.payee = payee;
    return t;
}

// A line uses one side only: callers pass -1 for the account or the envelope that does not take
// part. Lines get no date or payee here.
inline XTemplate line(XTemplateType type, int account, int envelope, qint64 cents)
{
    XTemplate t;
    t.type = type;
    t.account = account;
    t.envelope = envelope;
    t.amount = KvDecimal::fromCount(cents);
    return t;
}

// Two accounts in a group, three envelopes, an income, a transfer, an account split with an
// envelope line and a transfer line, a template and a data-file setting.
inline void build(BrelvoData& doc)
{
    // Order matters from here on: the ids returned by the insertions are used by the transactions,
    // the template and the settings key below. The pinned bytes depend on this content and its
    // order, so any change here changes them.
    doc.clear();
    pinFileStamp(doc);
    AccountList& accounts = doc.accountList;
    // The arguments are parent id, type and row among the parent's children. Parent 0 is the root,
    // and the group's own id then becomes the parent of the two accounts.
    const int bank = accounts.insertAccount(0, AccountType::Group, 0);
    accounts.getAccountById(bank)->update({u"Bank"_s, AccountType::Group, {}, {}});
    const int checking = accounts.insertAccount(bank, AccountType::Checking, 0);
    accounts.getAccountById(checking)->update(
        {u"Checking"_s, AccountType::Checking, u"Everyday"_s, u"https://bank.example"_s});
    const int savings = accounts.insertAccount(bank, AccountType::Savings, 1);
    accounts.getAccountById(savings)->update({u"Savings"_s, AccountType::Savings, {}, {}});

    EnvelopeList& envelopes = doc.envelopeList;
    const int food = envelopes.insertEnvelope(0, 0);
    envelopes.getEnvelopeById(food)->update(
        {u"Food"_s, KvDecimal::fromCount(20000), u"Groceries"_s, true, true, true, false});
    const int rent = envelopes.insertEnvelope(0, 1);
    envelopes.getEnvelopeById(rent)->update({u"Rent"_s, {}, {}, true, false, true, true});
    const int fun = envelopes.insertEnvelope(0, 2);
    envelopes.getEnvelopeById(fun)->update({u"Fun"_s, {}, {}, false, false, true, true});

    XManager& store = doc.xManager;
    XTemplate income = simpleTemplate(checking, food, 150000, QDate(2024, 3, 1), u"Employer"_s);
    income.code = u"DEP"_s;
    income.accountStatus = 3;
    income.envelopeStatus = 3;
    store.createXItem(income);

    // Only the account side is filled in, so the envelope fields keep their defaults. The sign
    // belongs to the first account: -20000 takes the money out of checking and puts it into
    // savings.
    XTemplate transfer;
    transfer.type = XTemplateType::Transfer;
    transfer.account = checking;
    transfer.account2 = savings;
    transfer.amount = KvDecimal::fromCount(-20000);
    transfer.date = transfer.date2 = QDate(2024, 3, 5);
    transfer.payee = transfer.payee2 = u"To savings"_s;
    store.createXItem(transfer);

    // The total has to equal the sum of its lines: -8000 for food and -4000 to savings make
    // -12000.
    XTemplate split;
    split.type = XTemplateType::ActMult;
    split.account = checking;
    split.amount = KvDecimal::fromCount(-12000);
    split.date = QDate(2024, 3, 10);
    split.code = u"1001"_s;
    split.payee = u"Market"_s;
    split.actLines = {line(XTemplateType::ActMultKid, -1, food, -8000),
                      line(XTemplateType::ActMultKidXfer, savings, -1, -4000)};
    store.createXItem(split);

    // This goes to the template list and not to the store, so it adds no record and moves no
    // balance. Its date stays null.
    XTemplate rentTemplate = simpleTemplate(checking, rent, -90000, {}, u"Landlord"_s);
    rentTemplate.name = u"Rent"_s;
    rentTemplate.inPlan = true;
    doc.templateList.create(rentTemplate);

    // The key contains the checking account's id, put in by arg(), so it follows whatever id the
    // insertion returned.
    doc.settings.setSetting(BrelvoSettingsBin::Data,
                            u"XImportDialog.%1.checkboxWatchFile"_s.arg(checking), true);
}

// The fixture as the program writes it once created date and file stamp are pinned: saved,
// given the pinned created date, loaded and saved again (so its open count is 1).
inline QByteArray pinnedFile(BrelvoData& doc, const QString& path)
{
    // The first save only produces a file to patch. The created date is changed in the bytes on
    // disk, and loading them makes the document adopt it, so the second save writes it out again.
    build(doc);
    doc.save(path);
    QFile file(path);
    file.open(QIODevice::ReadWrite);
    QByteArray bytes = file.readAll();
    // Overwrites four bytes at offset 20 in big-endian order, the order QDataStream uses by
    // default. 1 March 2024 is Julian day 2460371, written as 00 25 8A D3. The file must hold at
    // least 24 bytes, and a change of layout before this field would make the offset wrong.
    qToBigEndian<quint32>(quint32(PinnedCreated.toJulianDay()), bytes.data() + 20);
    // Reading left the position at the end of the file, so without this the patched bytes would be
    // appended. The length is unchanged, so nothing needs truncating.
    file.seek(0);
    file.write(bytes);
    // Closing flushes the patched bytes; otherwise the load below could read the file before they
    // reach it.
    file.close();
    doc.load(path);
    doc.save(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// A budget of every kind of node, record and template, made through the model's operations
// with deletions in between, so free records and reused xids appear too.
inline void buildRandom(BrelvoData& doc, quint32 seed)
{
    doc.clear();
    // All random choices come from this one generator. One draw more, fewer or in another place
    // shifts everything drawn after it, so even a small edit gives a different budget for the same
    // seed.
    QRandomGenerator rng(seed);
    // The list must not be empty, since there would be no valid index to draw.
    const auto pick = [&rng](const QList<int>& ids) {
        return ids.at(int(rng.bounded(quint32(ids.size()))));
    };
    // Gives 0 to maxLength UTF-16 units, so an empty text is possible. The clef in the alphabet
    // takes up two units, and each is drawn on its own.
    const auto text = [&rng](int maxLength) {
        static const QString letters = u"abcdefgh XYZ0123456789äöü€𝄞-"_s;
        QString s;
        const int length = int(rng.bounded(quint32(maxLength + 1)));
        while (s.size() < length)
            s += letters.at(int(rng.bounded(quint32(letters.size()))));
        return s;
    };
    // Adds 0 to 3649 days, which gives dates from 1 January 2015 to 28 December 2024.
    const auto date = [&rng] {
        return QDate(2015, 1, 1).addDays(rng.bounded(3650));
    };
    // Ranges from -1000000 to 999999 cents, so both signs and zero can occur.
    const auto amount = [&rng] {
        return qint64(rng.bounded(2000000)) - 1000000;
    };

    // Groups and ordinary accounts are kept apart: only groups, starting with the root 0, become
    // parents, and only ordinary accounts are later used in transactions.
    QList<int> groups{0};
    QList<int> accounts;
    // Runs until there are three ordinary accounts, then goes on with a chance of three in four
    // per round. No continuation number is drawn before the minimum is reached, and the check at
    // the bottom stops at thirteen.
    while (accounts.size() < 3 || rng.bounded(4) != 0) {
        const bool group = rng.bounded(4) == 0;
        const int parent = pick(groups);
        const AccountType type = group ? AccountType::Group : AccountType(rng.bounded(6));
        // The +1 lets the new node also go after the last child: with two children the row is 0, 1
        // or 2.
        const int row =
            int(rng.bounded(quint32(doc.accountList.getAccountById(parent)->getChildCount() + 1)));
        const int id = doc.accountList.insertAccount(parent, type, row);
        doc.accountList.getAccountById(id)->update(
            {u"Account %1"_s.arg(id), type, text(20), rng.bounded(2) ? text(30) : QString()});
        (group ? groups : accounts).append(id);
        if (accounts.size() > 12)
            break;
    }
    // The root counts as an entry here, so the loop makes at least three envelopes and at most
    // fifteen. Any earlier envelope can be a parent, which gives nesting, and later picks can also
    // return 0.
    QList<int> envelopes{0};
    while (envelopes.size() < 4 || rng.bounded(5) != 0) {
        const int parent = pick(envelopes);
        const int id = doc.envelopeList.insertEnvelope(parent, 0);
        doc.envelopeList.getEnvelopeById(id)->update(
            {u"Envelope %1"_s.arg(id), KvDecimal::fromCount(rng.bounded(100000)), text(20),
             rng.bounded(2) != 0, rng.bounded(2) != 0, rng.bounded(2) != 0, rng.bounded(2) != 0});
        if (rng.bounded(3) == 0)
            doc.envelopeList.getEnvelopeById(id)->collapse();
        envelopes.append(id);
        if (envelopes.size() > 15)
            break;
    }
    // Draws again until the id differs from the excluded one. It would never end if the list held
    // nothing else, which the minimum of three accounts and three envelopes above rules out.
    const auto other = [&](const QList<int>& ids, int not_) {
        int id = pick(ids);
        while (id == not_)
            id = pick(ids);
        return id;
    };

    XManager& store = doc.xManager;
    const int transactions = 20 + int(rng.bounded(40));
    // Each round fills the common fields first, then one of five equally likely kinds sets its
    // sides and, for splits, replaces the amount.
    for (int n = 0; n < transactions; ++n) {
        XTemplate t;
        t.date = t.date2 = date();
        t.amount = KvDecimal::fromCount(amount());
        t.code = text(20);
        t.memo = text(70);
        t.payee = text(70);
        t.accountStatus = 1 + int(rng.bounded(3));
        t.envelopeStatus = 1 + int(rng.bounded(3));
        switch (rng.bounded(5)) {
        case 0:
            t.type = XTemplateType::Transfer;
            t.account = pick(accounts);
            t.account2 = other(accounts, t.account);
            t.payee2 = text(10);
            t.date2 = t.date;
            break;
        case 1:
            t.type = XTemplateType::Transfer;
            t.envelope = pick(envelopes);
            t.envelope2 = other(envelopes, t.envelope);
            t.date2 = t.date;
            break;
        case 2: {
            t.type = XTemplateType::ActMult;
            t.account = pick(accounts);
            // The random amount set above is dropped for the sum of the lines, so the split and
            // its lines agree. Lines of 500 and -200, for example, give 300.
            KvDecimal total;
            for (int l = 1 + int(rng.bounded(4)); l > 0; --l) {
                // About one line in three moves money to another account; the rest go to an
                // envelope. The split's own account is excluded, so no line transfers to the
                // account it comes from.
                const bool transferLine = rng.bounded(3) == 0;
                XTemplate kid =
                    transferLine ? line(XTemplateType::ActMultKidXfer, other(accounts, t.account),
                                        -1, amount())
                                 : line(XTemplateType::ActMultKid, -1, pick(envelopes), amount());
                kid.envelopeStatus = 1 + int(rng.bounded(3));
                total += kid.amount;
                t.actLines.append(kid);
            }
            t.amount = total;
            break;
        }
        // Each of the one to three lines moves money to an envelope other than the split's own. As
        // with the account split, the total comes from the lines.
        case 3: {
            t.type = XTemplateType::EnvMult;
            t.envelope = pick(envelopes);
            KvDecimal total;
            for (int l = 1 + int(rng.bounded(3)); l > 0; --l) {
                XTemplate kid =
                    line(XTemplateType::EnvMultKidXfer, -1, other(envelopes, t.envelope), amount());
                total += kid.amount;
                t.envLines.append(kid);
            }
            t.amount = total;
            break;
        }
        default:
            t.type = XTemplateType::Simple;
            t.account = pick(accounts);
            t.envelope = pick(envelopes);
            break;
        }
        // The reference is used for the signature, the post date and the template below, all
        // before the deletion step, which may pick this very item.
        XItem& item = store.createXItem(t);
        if (rng.bounded(4) == 0) {
            item.setSign(text(70));
            item.setPost(date());
        }
        if (rng.bounded(6) == 0)
            doc.templateList.create([&] {
                // The template is copied from the item as it now stands, with any signature or
                // post date already set. The name has 0 to 12 units, so it can be empty or repeat
                // an earlier one.
                XTemplate memorised(item);
                memorised.name = text(12);
                memorised.inPlan = rng.bounded(2) != 0;
                memorised.count = 1 + int(rng.bounded(4));
                memorised.span = int(rng.bounded(4));
                return memorised;
            }());
        // Delete now and then, so the store holds free records and reuses their xids.
        if (rng.bounded(5) == 0 && store.getCount() > 0) {
            // Any record can be drawn, including one deleted in an earlier round, so free ones are
            // skipped. The count check above keeps the range of the draw from being empty.
            const int xid = int(rng.bounded(quint32(store.getCount())));
            if (store.getXData(xid).kind != XDataType::Free)
                store.deleteXItem(store.getXItem(xid));
        }
    }
    // One setting each of bool, int, string, string list and date, so several value types go
    // through the settings' storage.
    doc.settings.setSetting(BrelvoSettingsBin::Data, u"Random.bool"_s, rng.bounded(2) != 0);
    doc.settings.setSetting(BrelvoSettingsBin::Data, u"Random.int"_s, int(rng.bounded(1000)));
    doc.settings.setSetting(BrelvoSettingsBin::Data, u"Random.text"_s, text(40));
    doc.settings.setSetting(BrelvoSettingsBin::Data, u"Random.list"_s,
                            QStringList{text(5), text(5)});
    doc.settings.setSetting(BrelvoSettingsBin::Data, u"Random.date"_s, date());
}

// The bytes of something written through a save(QDataStream&) operation.
template <typename F>
QByteArray bytesOf(F&& write)
{
    // The callable writes straight into the local array through the stream, so the result is
    // complete once it returns. Version 12 is set as in pinFileStamp, which keeps the bytes of
    // both compared sides in one encoding.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(12);
    write(out);
    return bytes;
}

// Keeps 1 and turns any other value into 3, so 2 and 3 compare as equal while 1 against 2 is still
// a difference.
inline qint32 storedStatus(qint32 status)
{
    return status == 1 ? 1 : 3;
}

// Checks a node before its children and stops at the first difference, so the id in the text is
// that of the deepest node reached, not of the root. Children are paired by row, which makes a
// different order a difference.
template <typename Node>
QString compareAccountNodes(const Node& a, const Node& b)
{
    const QString where = u"account %1: "_s.arg(a.getId());
    if (a.getId() != b.getId() || a.getName() != b.getName() || a.getType() != b.getType() ||
        a.getFlags() != b.getFlags() || a.getDescription() != b.getDescription() ||
        a.getURL() != b.getURL())
        return where + u"properties differ"_s;
    if (a.getBalance() != b.getBalance() || a.getRecBalance() != b.getRecBalance() ||
        a.getXCount() != b.getXCount())
        return where + u"counters differ"_s;
    // The counts have to match before the loop, because it uses the rows of the first node to
    // index the children of the second.
    if (a.getChildCount() != b.getChildCount())
        return where + u"children differ"_s;
    for (int row = 0; row < a.getChildCount(); ++row) {
        const QString inner = compareAccountNodes(*a.getChildByIndex(row), *b.getChildByIndex(row));
        if (!inner.isEmpty())
            return inner;
    }
    return {};
}

// Works like compareAccountNodes, with the envelope's limit and its flags added, the expanded
// state among them.
template <typename Node>
QString compareEnvelopeNodes(const Node& a, const Node& b)
{
    const QString where = u"envelope %1: "_s.arg(a.getId());
    if (a.getId() != b.getId() || a.getName() != b.getName() || a.getLimit() != b.getLimit() ||
        a.getDescription() != b.getDescription() || a.isInPlan() != b.isInPlan() ||
        a.isWatchdog() != b.isWatchdog() || a.isExpanded() != b.isExpanded() ||
        a.isShowBalance() != b.isShowBalance() || a.isShowRecBalance() != b.isShowRecBalance())
        return where + u"properties differ"_s;
    if (a.getBalance() != b.getBalance() || a.getRecBalance() != b.getRecBalance() ||
        a.getXCount(false) != b.getXCount(false))
        return where + u"counters differ"_s;
    if (a.getChildCount() != b.getChildCount())
        return where + u"children differ"_s;
    for (int row = 0; row < a.getChildCount(); ++row) {
        const QString inner =
            compareEnvelopeNodes(*a.getChildByIndex(row), *b.getChildByIndex(row));
        if (!inner.isEmpty())
            return inner;
    }
    return {};
}

// Both records are looked up under the same xid, and the links to parent and partner are compared
// as plain xids. Two budgets with equal transactions but different numbering therefore count as
// different.
inline QString compareRecords(const XData& a, const XData& b)
{
    const QString where = u"record %1: "_s.arg(a.xid);
    if (a.xid != b.xid || a.kind != b.kind || a.account != b.account || a.envelope != b.envelope ||
        a.parentXid != b.parentXid || a.partnerXid != b.partnerXid)
        return where + u"kind or ids differ"_s;
    if (a.date != b.date || a.postDate != b.postDate || a.amount != b.amount)
        return where + u"date or amount differ"_s;
    if (storedStatus(a.accountStatus) != storedStatus(b.accountStatus) ||
        storedStatus(a.envelopeStatus) != storedStatus(b.envelopeStatus))
        return where + u"statuses differ"_s;
    if (a.getCode() != b.getCode() || a.getMemo() != b.getMemo() || a.getPayee() != b.getPayee() ||
        a.getImportSignature() != b.getImportSignature())
        return where + u"texts differ"_s;
    return {};
}

// Empty when the two documents hold the same budget; otherwise the first difference found.
// Pending statuses compare as cleared, the way the file keeps them.
inline QString compare(const BrelvoData& a, const BrelvoData& b)
{
    if (QString d = compareAccountNodes(a.accountList.getRoot(), b.accountList.getRoot());
        !d.isEmpty())
        return d;
    // Equal trees are not enough: if the next ids differ, the two documents would number the next
    // account differently.
    if (a.accountList.getNextId() != b.accountList.getNextId())
        return u"next account ids differ"_s;
    if (QString d = compareEnvelopeNodes(a.envelopeList.getRoot(), b.envelopeList.getRoot());
        !d.isEmpty())
        return d;
    if (a.envelopeList.getNextId() != b.envelopeList.getNextId())
        return u"next envelope ids differ"_s;
    if (a.xManager.getCount() != b.xManager.getCount())
        return u"record counts differ"_s;
    // Free records are included, since their kind is compared too. The equal counts checked above
    // make each xid valid in both stores.
    for (int xid = 0; xid < a.xManager.getCount(); ++xid) {
        if (QString d = compareRecords(a.xManager.getXData(xid), b.xManager.getXData(xid));
            !d.isEmpty())
            return d;
    }
    // The order of the names counts as well. Once the lists are equal, each name taken from the
    // first document can be looked up in the second.
    if (a.templateList.getTemplates(false) != b.templateList.getTemplates(false))
        return u"template names differ"_s;
    for (const QString& name : a.templateList.getTemplates(false)) {
        const XTemplate ta = a.templateList.getTemplate(name);
        const XTemplate tb = b.templateList.getTemplate(name);
        // Templates are compared by the bytes they save, so a field that save() does not write
        // would go unnoticed here.
        if (bytesOf([&](QDataStream& out) { ta.save(out); }) !=
            bytesOf([&](QDataStream& out) { tb.save(out); }))
            return u"template %1 differs"_s.arg(name);
    }
    if (a.settings.getFileStamp() != b.settings.getFileStamp() ||
        bytesOf([&](QDataStream& out) { a.settings.saveDataSettings(out); }) !=
            bytesOf([&](QDataStream& out) { b.settings.saveDataSettings(out); }))
        return u"data-file settings differ"_s;
    return {};
}

// The order in which the store hands out free xids. Takes them, so call it last.
inline QList<int> drainFreeXids(XManager& store)
{
    // The count is read once, before anything is taken. An xid at or past it means no free one is
    // left: with ten records and 4 and 7 free, the calls might give 7, 4 and then 10, which ends
    // the loop. That last xid has been taken too but is not in the list.
    QList<int> xids;
    const int count = store.getCount();
    for (int xid = store.getXid(); xid < count; xid = store.getXid())
        xids.append(xid);
    return xids;
}

} // namespace fixture
