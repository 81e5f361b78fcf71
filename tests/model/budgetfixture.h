#pragma once

// A budget without the document: the transaction store and both trees, wired in the order the
// document wires them, with helpers to make transactions and to check the trees' counters
// against a recount of the store.

#include "accountlist.h"
#include "envelopelist.h"
#include "xitem.h"
#include "xmanager.h"
#include "xtemplate.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QStringList>

#include <set>

struct BudgetFixture
{
    XManager store;
    EnvelopeList envelopes;
    AccountList accounts;

    BudgetFixture()
    {
        // Same order as the document: the envelope tree hears of a record before the account
        // tree, and a deleted node reaches the store.
        QObject::connect(&store, &XManager::xItemChanged, &envelopes, &EnvelopeList::xItemChanged);
        QObject::connect(&store, &XManager::xItemCreated, &envelopes, &EnvelopeList::xItemCreated);
        QObject::connect(&store, &XManager::xItemDeleted, &envelopes, &EnvelopeList::xItemDeleted);
        QObject::connect(&envelopes, &EnvelopeList::envelopeDeleted, &store,
                         &XManager::envelopeDeleted);
        QObject::connect(&accounts, &AccountList::accountDeleted, &store,
                         &XManager::accountDeleted);
        QObject::connect(&store, &XManager::xItemChanged, &accounts, &AccountList::xItemChanged);
        QObject::connect(&store, &XManager::xItemCreated, &accounts, &AccountList::xItemCreated);
        QObject::connect(&store, &XManager::xItemDeleted, &accounts, &AccountList::xItemDeleted);
    }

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
        QHash<int, Figures> byAccount;
        QHash<int, Figures> byEnvelope;
        for (int xid = 0; xid < store.getCount(); ++xid) {
            const XData& d = store.getXData(xid);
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
            for (int j = 0; j < envelopes.getCount(); ++j) {
                const Envelope* other = envelopes.getEnvelopeByIndex(j);
                if (other != node && node->isDescendant(other->getId()))
                    below.insert(other->getId());
            }
            const Figures f = subtree(byEnvelope, node->getId(), below);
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
        if (accounts.getRoot().getBalance() != envelopes.getRoot().getBalance())
            return QStringLiteral("roots differ: accounts %1, envelopes %2")
                .arg(accounts.getRoot().getBalance().count())
                .arg(envelopes.getRoot().getBalance().count());
        return {};
    }
};

// Records the signals of a tree as text, in the order they arrive: "id:code" for a change,
// "reloaded", and "deleted:id" (accounts) or "deleted:id>heir" (envelopes).
class TreeLog
{
public:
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

    QObject m_context;
};
