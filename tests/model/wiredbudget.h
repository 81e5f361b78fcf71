#pragma once

// The transaction store and both trees, connected in the order the document connects them, so
// that the trees' counters follow every change the way they do in the program. The base of the
// model tests' budget fixtures, with what their tests share.

#include "accountlist.h"
#include "envelopelist.h"
#include "xmanager.h"

#include <QObject>
#include <QString>

struct WiredBudget
{
    XManager store;
    EnvelopeList envelopes;
    AccountList accounts;

    WiredBudget()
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
    WiredBudget(const WiredBudget&) = delete;
    WiredBudget& operator=(const WiredBudget&) = delete;
};

// The message of a QString thrown by f, or an empty text when nothing was thrown.
template <typename F>
QString thrownBy(F&& f)
{
    try {
        f();
    } catch (const QString& message) {
        return message;
    }
    return {};
}
