/*
 * Makes transactions through the store, then tests the trees by adding everything up again.
 * simple() and transfer() fill a template with a fixed date and payee and pass it to the store;
 * inconsistency() sums the store's records by account and by envelope, rolls the sums up each tree
 * and compares them with the nodes' counters. The free functions turn a tree into text or bytes
 * and back, and TreeLog keeps the signals a tree sends, so that states and sequences can be
 * compared as plain values.
 */
#pragma once

// A budget without the document (the store and both trees, wired as the document wires them),
// with helpers to make transactions and to check the trees' counters against a recount of the
// store.

#include "wiredbudget.h"
#include "xitem.h"
#include "xtemplate.h"

#include <QByteArray>
#include <QDataStream>
#include <QDate>
#include <QHash>
#include <QIODevice>
#include <QObject>
#include <QStringList>

#include <set>

// The store, accounts and envelopes are inherited from WiredBudget. simple() and transfer() touch
// only the store, so the trees' counters have to follow through its wiring, which is what
// inconsistency() then checks.
struct BudgetFixture : WiredBudget
{
    // The sign of cents is kept, so -500 lowers both the account and the envelope. A status of 1
    // keeps the amount out of the cleared sum that inconsistency() expects on that side; another
    // value puts it in.
    XItem& simple(int account, int envelope, qint64 cents, int accountStatus = 1,
                  int envelopeStatus = 1)
    {
        XTemplate t;
        t.type = XTemplateType::Simple;
        t.account = account;
        t.envelope = envelope;
        t.date = QDate(2024, 3, 15);
        t.amount = KvDecimal::fromCount(cents);
        t.accountStatus = accountStatus;
        t.envelopeStatus = envelopeStatus;
        t.payee = QStringLiteral("Corner Shop");
        return store.createXItem(t);
    }

    // A transfer of cents from side 1 to side 2; pass -1 for the ids a side does not use.
    XItem& transfer(int account1, int envelope1, int account2, int envelope2, qint64 cents)
    {
        XTemplate t;
        t.type = XTemplateType::Transfer;
        t.account = account1;
        t.envelope = envelope1;
        t.account2 = account2;
        t.envelope2 = envelope2;
        t.date = QDate(2024, 3, 15);
        t.date2 = QDate(2024, 3, 15);
        // The amount belongs to side 1, so it is negated: moving 500 gives side 1 -500.
        t.amount = KvDecimal::fromCount(-cents);
        t.payee = QStringLiteral("Transfer");
        t.payee2 = QStringLiteral("Transfer");
        return store.createXItem(t);
    }

    // Empty when both trees agree with a recount of the store and the two roots balance;
    // otherwise a description of the first disagreement.
    QString inconsistency() const
    {
        struct Figures
        {
            int count = 0;
            qint64 balance = 0;
            qint64 cleared = 0;
        };
        // Own figures by id, before any roll-up. Ids that match no node, such as -1 for an unused
        // side, gather sums here that are not compared with anything.
        QHash<int, Figures> byAccount;
        QHash<int, Figures> byEnvelope;
        for (int xid = 0; xid < store.getCount(); ++xid) {
            const XData& d = store.getXData(xid);
            // A free slot still has an xid below getCount(); counting it would add a transaction
            // that no node holds.
            if (d.kind == XDataType::Free)
                continue;
            Figures& a = byAccount[d.account];
            ++a.count;
            a.balance += d.amount.count();
            a.cleared += d.accountStatus != 1 ? d.amount.count() : 0;
            Figures& e = byEnvelope[d.envelope];
            ++e.count;
            e.balance += d.amount.count();
            e.cleared += d.envelopeStatus != 1 ? d.amount.count() : 0;
        }
        // Adds the figures of the ids in below to those of id. An id without records counts as
        // zeros, and below must not hold id itself, or its figures would be added twice. Own
        // figures of 2 items and -500 with a child's 1 item and 300 give 3 items and -200.
        auto subtree = [](const QHash<int, Figures>& own, int id, const std::set<int>& below) {
            Figures sum = own.value(id);
            for (int other : below) {
                const Figures f = own.value(other);
                sum.count += f.count;
                sum.balance += f.balance;
                sum.cleared += f.cleared;
            }
            return sum;
        };
        for (int i = 0; i < accounts.getCount(true); ++i) {
            const Account* node = accounts.getAccountByIndex(i);
            std::set<int> below;
            node->getDescendantIds(below);
            const Figures f = subtree(byAccount, node->getId(), below);
            if (f.count != node->getXCount() || f.balance != node->getBalance().count() ||
                f.cleared != node->getRecBalance().count())
                return QStringLiteral("account %1: tree %2/%3/%4, store %5/%6/%7")
                    .arg(node->getId())
                    .arg(node->getXCount())
                    .arg(node->getBalance().count())
                    .arg(node->getRecBalance().count())
                    .arg(f.count)
                    .arg(f.balance)
                    .arg(f.cleared);
        }
        for (int i = 0; i < envelopes.getCount(); ++i) {
            const Envelope* node = envelopes.getEnvelopeByIndex(i);
            std::set<int> below;
            // Each envelope is tested against every other to find those beneath it at any depth,
            // as the sums must cover the whole subtree.
            for (int j = 0; j < envelopes.getCount(); ++j) {
                const Envelope* other = envelopes.getEnvelopeByIndex(j);
                if (other != node && node->isDescendant(other->getId()))
                    below.insert(other->getId());
            }
            const Figures f = subtree(byEnvelope, node->getId(), below);
            // Envelopes give two counts, and both are checked: with two records of its own and
            // three in a child, a node must answer 2 for false and 5 for true.
            if (byEnvelope.value(node->getId()).count != node->getXCount(false) ||
                f.count != node->getXCount(true) || f.balance != node->getBalance().count() ||
                f.cleared != node->getRecBalance().count())
                return QStringLiteral("envelope %1: tree %2/%3/%4, store %5/%6/%7")
                    .arg(node->getId())
                    .arg(node->getXCount(true))
                    .arg(node->getBalance().count())
                    .arg(node->getRecBalance().count())
                    .arg(f.count)
                    .arg(f.balance)
                    .arg(f.cleared);
        }
        // Agreement with the store does not imply this: a record with an account but no envelope
        // passes both loops, yet moves only one root.
        if (accounts.getRoot().getBalance() != envelopes.getRoot().getBalance())
            return QStringLiteral("roots differ: accounts %1, envelopes %2")
                .arg(accounts.getRoot().getBalance().count())
                .arg(envelopes.getRoot().getBalance().count());
        return {};
    }
};

// A tree as text: a node's name, then its children's in brackets, e.g. "Root(A(B),C)".
template <typename Node>
QString shape(const Node& node)
{
    QString text = node.getName();
    if (node.getChildCount() > 0) {
        QStringList kids;
        for (int row = 0; row < node.getChildCount(); ++row)
            kids << shape(*node.getChildByIndex(row));
        text += u'(' + kids.join(u',') + u')';
    }
    return text;
}

// A tree's part of a data file (stream version 12), and a tree read back from one.
template <typename List>
QByteArray saved(const List& list)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Must match the version in loadInto(), since it decides how Qt types are encoded.
    out.setVersion(12);
    list.save(out);
    return bytes;
}

// The bytes must start at the tree's own part, as those from saved() do; a whole data file has
// other data in front.
template <typename List>
void loadInto(List& list, const QByteArray& bytes)
{
    QDataStream in(bytes);
    in.setVersion(12);
    list.load(in);
}

// Records the signals of a tree as text, in the order they arrive: "id:code" for a change,
// "reloaded", and "deleted:id" (accounts) or "deleted:id>heir" (envelopes).
class TreeLog
{
public:
    // The lambdas capture this, so m_context is the receiver: the connections end when it is
    // destroyed. Being a QObject, it also makes the log impossible to copy, which keeps the
    // captured pointer valid.
    explicit TreeLog(AccountList& list)
    {
        QObject::connect(&list, &AccountList::accountChanged, &m_context,
                         [this](int id, AccountChange c) { add(id, int(c)); });
        QObject::connect(&list, &AccountList::reloaded, &m_context,
                         [this] { lines << QStringLiteral("reloaded"); });
        QObject::connect(&list, &AccountList::accountDeleted, &m_context,
                         [this](int id) { lines << QStringLiteral("deleted:%1").arg(id); });
    }
    explicit TreeLog(EnvelopeList& list)
    {
        QObject::connect(&list, &EnvelopeList::envelopeChanged, &m_context,
                         [this](int id, EnvelopeChange c) { add(id, int(c)); });
        QObject::connect(&list, &EnvelopeList::reloaded, &m_context,
                         [this] { lines << QStringLiteral("reloaded"); });
        QObject::connect(&list, &EnvelopeList::envelopeDeleted, &m_context,
                         [this](int id, int heir) {
                             lines << QStringLiteral("deleted:%1>%2").arg(id).arg(heir);
                         });
    }

    QStringList lines;

private:
    void add(int id, int code) { lines << QStringLiteral("%1:%2").arg(id).arg(code); }

    // Declared after lines so that it is destroyed first, cutting the connections while lines
    // still exists.
    QObject m_context;
};
