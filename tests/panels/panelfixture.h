#pragma once

// A main window of the panels' own kind (the shell's window is above them), its document with
// a small budget, and scripted answers for every box and dialog.
//
// Accounts: the root "Accounts" holds the group G = [A, B, C, D, E] (accounts, Checking).
// Envelopes: the root "Envelopes" holds A (with the child B) and C.

#include "../app/scriptedprompter.h"
#include "mainwindowbase.h"
#include "xtemplate.h"

#include <QDialog>
#include <QHash>
#include <QQueue>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// Answers modal dialogs from a queue of actions, each given the dialog as the user would see
// it; a dialog without an action is cancelled. Records the class of every dialog run.
class DialogScript final
{
public:
    using Action = std::function<int(QDialog&)>;

    DialogScript()
    {
        Prompter::setDialogHandler([this](QDialog& dialog) {
            shown.append(QString::fromLatin1(dialog.metaObject()->className()));
            if (actions.isEmpty())
                return int(QDialog::Rejected);
            return actions.dequeue()(dialog);
        });
    }
    ~DialogScript() { Prompter::setDialogHandler({}); }
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    // An action on a dialog of class D.
    template <class D>
    void on(std::function<int(D&)> act)
    {
        actions.enqueue([act](QDialog& dialog) {
            auto* d = qobject_cast<D*>(&dialog);
            if (!d)
                return int(QDialog::Rejected);
            return act(*d);
        });
    }
    // Presses OK: the dialog's own accept runs its checks.
    void accept()
    {
        actions.enqueue([](QDialog& dialog) {
            dialog.accept();
            return dialog.result();
        });
    }
    void cancel()
    {
        actions.enqueue([](QDialog&) { return int(QDialog::Rejected); });
    }

    QQueue<Action> actions;
    QStringList shown;
};

// Settings in a temporary folder for the whole test run (call once from initTestCase).
inline void useTemporarySettings(const QTemporaryDir& dir)
{
    QStandardPaths::setTestModeEnabled(true);
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, dir.path());
}

struct PanelFixture
{
    PanelFixture()
        : window(std::make_unique<MainWindowBase>())
    {
        BrelvoData& data = window->data;
        data.clear();
        const int g = data.accountList.insertAccount(0, AccountType::Group, 0);
        data.accountList.getAccountById(g)->setName(QStringLiteral("G"));
        account.insert(QStringLiteral("G"), g);
        for (const char* name : {"A", "B", "C", "D", "E"}) {
            const int row = data.accountList.getAccountById(g)->getChildCount();
            const int id = data.accountList.insertAccount(g, AccountType::Checking, row);
            data.accountList.getAccountById(id)->setName(QString::fromLatin1(name));
            account.insert(QString::fromLatin1(name), id);
        }
        envelope.insert(QStringLiteral("Envelopes"), 0);
        addEnvelope(QStringLiteral("A"), 0);
        addEnvelope(QStringLiteral("B"), envelope.value(QStringLiteral("A")));
        addEnvelope(QStringLiteral("C"), 0);
        data.envelopeList.init();
    }

    int addEnvelope(const QString& name, int parent)
    {
        EnvelopeList& list = window->data.envelopeList;
        const int id = list.insertEnvelope(parent, list.getEnvelopeById(parent)->getChildCount());
        list.getEnvelopeById(id)->setName(name);
        envelope.insert(name, id);
        return id;
    }

    // A simple transaction of cents on an account and an envelope.
    XItem& simple(int accountId, int envelopeId, qint64 cents,
                  const QDate& date = QDate(2024, 3, 15))
    {
        XTemplate t;
        t.type = XTemplateType::Simple;
        t.account = accountId;
        t.envelope = envelopeId;
        t.date = date;
        t.amount = KvDecimal::fromCount(cents);
        t.payee = QStringLiteral("Corner Shop");
        return window->data.xManager.createXItem(t);
    }

    // Names of the children of an account group or an envelope, in order.
    QStringList accountChildren(int id) const
    {
        QStringList names;
        const Account* node = window->data.accountList.getAccountById(id);
        for (int row = 0; row < node->getChildCount(); ++row)
            names << node->getChildByIndex(row)->getName();
        return names;
    }
    QStringList envelopeChildren(int id) const
    {
        QStringList names;
        const Envelope* node = window->data.envelopeList.getEnvelopeById(id);
        for (int row = 0; row < node->getChildCount(); ++row)
            names << node->getChildByIndex(row)->getName();
        return names;
    }

    std::unique_ptr<MainWindowBase> window;
    QHash<QString, int> account;
    QHash<QString, int> envelope;
};
