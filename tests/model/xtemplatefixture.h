/*
 * Builds XTemplate values in memory, and small account and envelope trees whose ids those values
 * can point at. A test makes a TemplateTrees, picks ids from its constants and passes them to the
 * make functions, which set only the fields their kind of template needs and leave the others at
 * their defaults.
 */
#pragma once

#include "accountlist.h"
#include "envelopelist.h"
#include "xtemplate.h"

#include <QDate>
#include <QList>

// Small trees to validate templates against:
//   accounts: root 0 > group 1 "Bank" > checking 2; savings 3 and credit card 4 under the root
//   envelopes: root 0 > 1, 2, 3
struct TemplateTrees
{
    // These ids are not read back from the lists: they hold because the constructor inserts in
    // exactly this order into new lists. Inserting a node earlier or in another order shifts them.
    // Missing is an id that no insertion here reaches.
    static constexpr int Group = 1;
    static constexpr int Checking = 2;
    static constexpr int Savings = 3;
    static constexpr int Card = 4;
    static constexpr int Food = 1;
    static constexpr int Rent = 2;
    static constexpr int Fun = 3;
    static constexpr int Missing = 99;

    AccountList accounts;
    EnvelopeList envelopes;

    TemplateTrees()
    {
        const int group = accounts.insertAccount(0, AccountType::Group, 0);
        accounts.insertAccount(group, AccountType::Checking, 0);
        accounts.insertAccount(0, AccountType::Savings, 1);
        accounts.insertAccount(0, AccountType::CreditCard, 2);
        for (int row = 0; row < 3; ++row)
            envelopes.insertEnvelope(0, row);
    }
};

inline XTemplate makeSimple(int account, int envelope, qint64 cents)
{
    XTemplate t;
    t.type = XTemplateType::Simple;
    t.account = account;
    t.envelope = envelope;
    t.amount = KvDecimal::fromCount(cents);
    return t;
}

// Both dates are null unless given.
inline XTemplate makeTransfer(int account1, int envelope1, int account2, int envelope2,
                              qint64 cents, QDate date1 = {}, QDate date2 = {})
{
    XTemplate t;
    t.type = XTemplateType::Transfer;
    t.account = account1;
    t.envelope = envelope1;
    t.account2 = account2;
    t.envelope2 = envelope2;
    t.amount = KvDecimal::fromCount(cents);
    t.date = date1;
    t.date2 = date2;
    return t;
}

// The id is an account for an ActMultKidXfer line and an envelope for a line of any other type, so
// a caller passing Savings with the wrong type would point at envelope 3.
inline XTemplate makeLine(XTemplateType type, int id, qint64 cents)
{
    XTemplate t;
    t.type = type;
    if (type == XTemplateType::ActMultKidXfer)
        t.account = id;
    else
        t.envelope = id;
    t.amount = KvDecimal::fromCount(cents);
    return t;
}

inline XTemplate makeActSplit(int account, qint64 cents, const QList<XTemplate>& lines)
{
    XTemplate t;
    t.type = XTemplateType::ActMult;
    t.account = account;
    t.amount = KvDecimal::fromCount(cents);
    t.actLines = lines;
    return t;
}

inline XTemplate makeEnvSplit(int envelope, qint64 cents, const QList<XTemplate>& lines)
{
    XTemplate t;
    t.type = XTemplateType::EnvMult;
    t.envelope = envelope;
    t.amount = KvDecimal::fromCount(cents);
    t.envLines = lines;
    return t;
}
