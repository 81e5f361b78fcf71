/*
 * Sets up a store with account and envelope trees, logs the signals the store sends and recounts
 * its records to check the totals the trees keep. A test builds a transaction template with one of
 * the maker functions, hands it to the store, then looks at the logged events and asks for a
 * mismatch, where an empty text means agreement. The scene ties these together and owns both the
 * budget and the recorder, which must be created after the budget and deleted before it.
 */
#pragma once

// Shared by the transaction store's tests: a budget wired as the document wires it, a recorder
// of the store's announcements, and makers of templates.

#include "account.h"
#include "accountlist.h"
#include "envelope.h"
#include "envelopelist.h"
#include "wiredbudget.h"
#include "xfilter.h"
#include "xitem.h"
#include "xmanager.h"
#include "xtemplate.h"

#include <QMap>
#include <QObject>
#include <QStringList>

#include <functional>

using namespace Qt::StringLiterals;

inline KvDecimal cents(qint64 count)
{
    return KvDecimal::fromCount(count);
}

// A day in March 2024, so d has to be from 1 to 31; anything else gives an invalid QDate.
inline QDate day(int d)
{
    return QDate(2024, 3, d);
}

// The store's announcements in order: "created 3", "changed 4", "deleted 5". The before
// copies of the changes are kept in the same order.
class Recorder final
{
public:
    // The connections use m_context as their receiver, so they end when the recorder is destroyed
    // and the captured pointer is not used after that. The store must outlive this call only, not
    // the recorder.
    explicit Recorder(XManager& store)
    {
        QObject::connect(&store, &XManager::xItemCreated, &m_context,
                         [this](XItem& item) { events << u"created %1"_s.arg(item.getXid()); });
        // Only changes add a before copy, so its index counts "changed" events and not all events.
        // After "created 3" and "changed 3", the copy for the second event is befores[0].
        QObject::connect(&store, &XManager::xItemChanged, &m_context,
                         [this](XItem& item, const XData& before) {
                             events << u"changed %1"_s.arg(item.getXid());
                             befores << before;
                         });
        QObject::connect(&store, &XManager::xItemDeleted, &m_context,
                         [this](XItem& item) { events << u"deleted %1"_s.arg(item.getXid()); });
    }
    // Clears both lists together, since the copies are matched to the change events by their
    // order. The connections stay in place.
    void reset()
    {
        events.clear();
        befores.clear();
    }

    QStringList events;
    QList<XData> befores;

private:
    // Declared last and so destroyed first, which cuts the connections while the two lists still
    // exist.
    QObject m_context;
};

// The wired store and trees, with helpers to grow the trees and to check them against the store.
class Budget final : public WiredBudget
{
public:
    // Inserts at row 0 under the root, so a newer account stands before the older ones.
    int addAccount(const QString& name)
    {
        const int id = accounts.insertAccount(0, AccountType::Checking, 0);
        accounts.getAccountById(id)->setName(name);
        return id;
    }

    int addEnvelope(const QString& name, int parent = 0)
    {
        const int id = envelopes.insertEnvelope(parent, 0);
        envelopes.getEnvelopeById(id)->setName(name);
        return id;
    }

    // Empty when the trees agree with a recount of the store and the two roots balance;
    // otherwise what differs.
    QString mismatch() const
    {
        // The first pass adds up each record under the ids it names, using the store alone. The
        // second compares these sums with the trees' own totals, where an id without records reads
        // as zero.
        QMap<int, qint64> accountSum, accountCleared, envelopeSum, envelopeCleared;
        QMap<int, int> accountCount, envelopeCount;
        for (int xid = 0; xid < store.getCount(); ++xid) {
            const XData& r = store.getXData(xid);
            if (r.kind == XDataType::Free)
                continue;
            // -1 means the record has no account, and the same holds for envelopes below. A record
            // with both is counted once on each side.
            if (r.account != -1) {
                accountSum[r.account] += r.amount.count();
                accountCount[r.account] += 1;
                // Every status but 1 counts towards the cleared sum, the same split that
                // fixture::storedStatus makes.
                if (r.accountStatus != 1)
                    accountCleared[r.account] += r.amount.count();
            }
            if (r.envelope != -1) {
                envelopeSum[r.envelope] += r.amount.count();
                envelopeCount[r.envelope] += 1;
                if (r.envelopeStatus != 1)
                    envelopeCleared[r.envelope] += r.amount.count();
            }
        }
        QStringList problems;
        if (accounts.getRoot().getBalance() != envelopes.getRoot().getBalance())
            problems << u"roots differ"_s;
        QMap<int, QString> ids;
        accounts.getMap(ids);
        for (auto it = ids.cbegin(); it != ids.cend(); ++it) {
            const Account* a = accounts.getAccountById(it.key());
            // An account's totals include those of its children, while the recount knows only its
            // own records. Taking off the direct children is enough, as theirs already include the
            // levels below: 500 with children of 300 and 150 leaves 50.
            qint64 balance = a->getBalance().count();
            qint64 cleared = a->getRecBalance().count();
            int count = a->getXCount();
            for (int row = 0; row < a->getChildCount(); ++row) {
                balance -= a->getChildByIndex(row)->getBalance().count();
                cleared -= a->getChildByIndex(row)->getRecBalance().count();
                count -= a->getChildByIndex(row)->getXCount();
            }
            if (balance != accountSum.value(it.key()) ||
                cleared != accountCleared.value(it.key()) || count != accountCount.value(it.key()))
                problems << u"account %1"_s.arg(it.key());
        }
        envelopes.getMap(ids);
        for (auto it = ids.cbegin(); it != ids.cend(); ++it) {
            const Envelope* e = envelopes.getEnvelopeById(it.key());
            qint64 balance = e->getBalance().count();
            qint64 cleared = e->getRecBalance().count();
            for (int row = 0; row < e->getChildCount(); ++row) {
                balance -= e->getChildByIndex(row)->getBalance().count();
                cleared -= e->getChildByIndex(row)->getRecBalance().count();
            }
            // Unlike the balances, this count is compared without taking off the children, so
            // getXCount(false) has to give the envelope's own records only.
            if (balance != envelopeSum.value(it.key()) ||
                cleared != envelopeCleared.value(it.key()) ||
                e->getXCount(false) != envelopeCount.value(it.key()))
                problems << u"envelope %1"_s.arg(it.key());
        }
        return problems.join(u", "_s);
    }

    // The balance includes child accounts. The id must exist, because the pointer that is looked
    // up is used without a check.
    KvDecimal accountBalance(int id) const { return accounts.getAccountById(id)->getBalance(); }
    KvDecimal envelopeBalance(int id) const { return envelopes.getEnvelopeById(id)->getBalance(); }
};

inline QString thrown(const std::function<void()>& f)
{
    return thrownBy(f);
}

// What the store's test classes start every test from: accounts Checking and Savings, envelopes
// Food and Rent, and a recorder that hears only what the test itself does. A test class derives
// from it, calls setUpScene() from init() and tearDownScene() from cleanup() after its checks.
class StoreScene
{
protected:
    void setUpScene()
    {
        // The recorder comes last, once accounts and envelopes are in place. Each call needs a
        // tearDownScene() before the next one, since the pointers are simply overwritten.
        b = new Budget;
        checking = b->addAccount(u"Checking"_s);
        savings = b->addAccount(u"Savings"_s);
        food = b->addEnvelope(u"Food"_s);
        rent = b->addEnvelope(u"Rent"_s);
        rec = new Recorder(b->store);
    }

    void tearDownScene()
    {
        // The recorder goes first, so it is disconnected while the store still exists and hears
        // nothing of the store's destruction. With the pointers reset to null, a second call does
        // nothing.
        delete rec;
        delete b;
        rec = nullptr;
        b = nullptr;
    }

    Budget* b = nullptr;     // owned
    Recorder* rec = nullptr; // owned
    // These ids are valid only after setUpScene(); until then they are 0, which is the root's id
    // in both trees.
    int checking = 0;
    int savings = 0;
    int food = 0;
    int rent = 0;
};

// Templates of the four kinds of transaction.

inline XTemplate simpleTemplate(int account, int envelope, qint64 amount, QDate date,
                                const QString& payee = u"Shop"_s)
{
    // Takes the same parameters as fixture::simpleTemplate, so a file that includes both headers
    // and also opens that namespace would make calls with five arguments ambiguous.
    XTemplate t;
    t.type = XTemplateType::Simple;
    t.account = account;
    t.envelope = envelope;
    t.amount = cents(amount);
    t.date = date;
    t.payee = payee;
    return t;
}

// Side 1 pays (or receives) amount on its account; side 2 the opposite on the other.
inline XTemplate accountTransfer(int account1, int account2, qint64 amount, QDate date1,
                                 QDate date2)
{
    // The single amount carries the sign of side 1: -5000 takes 50.00 from account1 and gives it
    // to account2. The two dates are separate so that a test can let the sides fall on different
    // days.
    XTemplate t;
    t.type = XTemplateType::Transfer;
    t.account = account1;
    t.account2 = account2;
    t.amount = cents(amount);
    t.date = date1;
    t.date2 = date2;
    t.payee = u"Move"_s;
    t.payee2 = u"Move"_s;
    return t;
}

// Only the envelopes are set and the account fields keep their defaults. Both sides share one
// date, and no payee is given.
inline XTemplate envelopeTransfer(int envelope1, int envelope2, qint64 amount, QDate date)
{
    XTemplate t;
    t.type = XTemplateType::Transfer;
    t.envelope = envelope1;
    t.envelope2 = envelope2;
    t.amount = cents(amount);
    t.date = date;
    t.date2 = date;
    return t;
}

// Makes a line for accountSplit() that leaves the account at its default and has no date of its
// own.
inline XTemplate envelopeLine(int envelope, qint64 amount, const QString& payee = u"Food"_s)
{
    XTemplate l;
    l.type = XTemplateType::ActMultKid;
    l.envelope = envelope;
    l.amount = cents(amount);
    l.payee = payee;
    return l;
}

// The counterpart of envelopeLine() for money going to another account, with the envelope left at
// its default.
inline XTemplate transferLine(int account, qint64 amount, const QString& payee = u"Saving"_s)
{
    XTemplate l;
    l.type = XTemplateType::ActMultKidXfer;
    l.account = account;
    l.amount = cents(amount);
    l.payee = payee;
    return l;
}

// The amount is taken as given and not summed from the lines, so the caller has to make them
// agree, for instance 50000 with lines of 30000 and 20000. A test can also pass a total that does
// not fit.
inline XTemplate accountSplit(int account, qint64 amount, QDate date, const QList<XTemplate>& lines)
{
    XTemplate t;
    t.type = XTemplateType::ActMult;
    t.account = account;
    t.amount = cents(amount);
    t.date = date;
    t.payee = u"Payday"_s;
    t.actLines = lines;
    return t;
}

inline XTemplate envelopeSplit(int envelope, qint64 amount, QDate date,
                               const QList<XTemplate>& lines)
{
    XTemplate t;
    t.type = XTemplateType::EnvMult;
    t.envelope = envelope;
    t.amount = cents(amount);
    t.date = date;
    t.payee = u"Shuffle"_s;
    // Each line is copied and its type overwritten, so lines made with envelopeLine() can be
    // passed here although they start as account split lines. The caller's list stays unchanged.
    for (XTemplate l : lines) {
        l.type = XTemplateType::EnvMultKidXfer;
        t.envLines << l;
    }
    return t;
}
