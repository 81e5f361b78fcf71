/*
 * Makes a main window without stored settings and fills its document with accounts and envelopes
 * nested one level deep, so that tests meet a group and a child envelope too. The constructor
 * keeps the ids for the tests, and setting() reads back what was stored for one account.
 */
#pragma once

// The main window the import's dialog and flow reach: a MainWindowBase holding a document with
// a group, three accounts and a few envelopes.

#include "mainwindowbase.h"
#include "scriptedprompter.h"

#include <QString>

#include <memory>

struct ImportWindow
{
    std::unique_ptr<MainWindowBase> window;
    int checking = -1;
    int savings = -1;
    int card = -1;
    int groceries = -1;
    int dining = -1;

    ImportWindow()
    {
        // Before the window is made, so that it cannot start with what an earlier test stored.
        clearAppSettings();
        window = std::make_unique<MainWindowBase>();
        BrelvoData& d = window->data;
        d.clear();
        checking = account(0, QStringLiteral("Checking"), AccountType::Checking);
        const int group = account(0, QStringLiteral("Cards"), AccountType::Group);
        card = account(group, QStringLiteral("Visa"), AccountType::CreditCard);
        savings = account(0, QStringLiteral("Savings"), AccountType::Savings);
        groceries = envelope(0, QStringLiteral("Groceries"));
        dining = envelope(groceries, QStringLiteral("Dining"));
        // Last, so that the entries made above do not count as unsaved changes.
        d.setModified(false);
    }

    BrelvoData& data() { return window->data; }

    int account(int parent, const QString& name, AccountType type)
    {
        AccountList& list = data().accountList;
        // parent must be an existing id, 0 for the root: it is used without a check.
        const int id =
            list.insertAccount(parent, type, list.getAccountById(parent)->getChildCount());
        list.getAccountById(id)->setName(name);
        return id;
    }

    int envelope(int parent, const QString& name)
    {
        EnvelopeList& list = data().envelopeList;
        const int id = list.insertEnvelope(parent, list.getEnvelopeById(parent)->getChildCount());
        list.getEnvelopeById(id)->setName(name);
        return id;
    }

    QVariant setting(int accountId, const QString& key) const
    {
        // Account 3 and key "x" read "XImportDialog.3.x"; a setting that was not stored gives an
        // invalid QVariant.
        return window->data.settings.getSetting(
            BrelvoSettingsBin::Data, QStringLiteral("XImportDialog.%1.").arg(accountId) + key,
            QVariant());
    }
};
