#pragma once

// The window and the small budget the register tests share: a MainWindowBase with its
// document (application settings in test mode, emptied first), two accounts and an envelope
// tree Food > Groceries plus Rent, the locale pinned to US English, and helpers that make one
// transaction of each kind.

#include "brelvodata.h"
#include "mainwindowbase.h"
#include "scriptedprompter.h"
#include "xindex.h"
#include "xitem.h"
#include "xtemplate.h"

#include <QDate>
#include <QLocale>
#include <QString>

#include <memory>

// The window, recording the settings pages it is asked to open.
class FixtureWindow final : public MainWindowBase
{
public:
    void settings(int tab) override { settingsTabs.append(tab); }
    QList<int> settingsTabs;
};

struct RegisterFixture
{
    std::unique_ptr<FixtureWindow> window;
    int checking = -1;
    int savings = -1;
    int food = -1;
    int groceries = -1;
    int rent = -1;

    RegisterFixture()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        clearAppSettings();
        window = std::make_unique<FixtureWindow>();
        AccountList& accounts = data().accountList;
        checking = accounts.insertAccount(0, AccountType::Checking, 0);
        accounts.getAccountById(checking)->setName(QStringLiteral("Checking"));
        savings = accounts.insertAccount(0, AccountType::Savings, 1);
        accounts.getAccountById(savings)->setName(QStringLiteral("Savings"));
        EnvelopeList& envelopes = data().envelopeList;
        food = envelopes.insertEnvelope(0, 0);
        envelopes.getEnvelopeById(food)->setName(QStringLiteral("Food"));
        groceries = envelopes.insertEnvelope(food, 0);
        envelopes.getEnvelopeById(groceries)->setName(QStringLiteral("Groceries"));
        rent = envelopes.insertEnvelope(0, 1);
        envelopes.getEnvelopeById(rent)->setName(QStringLiteral("Rent"));
    }
    RegisterFixture(const RegisterFixture&) = delete;
    RegisterFixture& operator=(const RegisterFixture&) = delete;

    BrelvoData& data() const { return window->data; }
    XManager& store() const { return window->data.xManager; }
    const XData& record(int xid) const { return store().getXData(xid); }

    void setApp(const QString& key, const QVariant& value) const
    {
        data().settings.setSetting(BrelvoSettingsBin::App, key, value);
    }

    static XTemplate simpleTemplate(int account, int envelope, qint64 cents, const QDate& date,
                                    const QString& payee = QStringLiteral("Shop"))
    {
        XTemplate t;
        t.type = XTemplateType::Simple;
        t.account = account;
        t.envelope = envelope;
        t.date = date;
        t.amount = KvDecimal::fromCount(cents);
        t.payee = payee;
        return t;
    }

    int simple(int account, int envelope, qint64 cents, const QDate& date,
               const QString& payee = QStringLiteral("Shop")) const
    {
        return store().createXItem(simpleTemplate(account, envelope, cents, date, payee)).getXid();
    }

    // Side 1 pays cents to side 2; -1 for the ids a side does not use. Returns side 1's xid.
    int transfer(int account1, int envelope1, int account2, int envelope2, qint64 cents,
                 const QDate& date) const
    {
        XTemplate t;
        t.type = XTemplateType::Transfer;
        t.account = account1;
        t.envelope = envelope1;
        t.account2 = account2;
        t.envelope2 = envelope2;
        t.date = date;
        t.date2 = date;
        t.amount = KvDecimal::fromCount(-cents);
        t.payee = QStringLiteral("Transfer");
        t.payee2 = QStringLiteral("Transfer");
        return store().createXItem(t).getXid();
    }

    // An account split on account paying the cents of each envelope line; a negative envelope
    // id makes the line a transfer to account -id instead.
    int accountSplit(int account, const QList<std::pair<int, qint64>>& lines, const QDate& date,
                     const QString& payee = QStringLiteral("Market")) const
    {
        XTemplate t;
        t.type = XTemplateType::ActMult;
        t.account = account;
        t.date = date;
        t.payee = payee;
        for (const auto& [target, cents] : lines) {
            XTemplate l;
            if (target >= 0) {
                l.type = XTemplateType::ActMultKid;
                l.envelope = target;
            } else {
                l.type = XTemplateType::ActMultKidXfer;
                l.account = -target;
            }
            l.amount = KvDecimal::fromCount(-cents);
            t.amount -= KvDecimal::fromCount(cents);
            t.actLines.append(l);
        }
        return store().createXItem(t).getXid();
    }

    // An envelope split moving the cents of each line from envelope to the line's envelope.
    int envelopeSplit(int envelope, const QList<std::pair<int, qint64>>& lines,
                      const QDate& date) const
    {
        XTemplate t;
        t.type = XTemplateType::EnvMult;
        t.envelope = envelope;
        t.date = date;
        t.payee = QStringLiteral("Reallocate");
        for (const auto& [target, cents] : lines) {
            XTemplate l;
            l.type = XTemplateType::EnvMultKidXfer;
            l.envelope = target;
            l.amount = KvDecimal::fromCount(-cents);
            t.amount -= KvDecimal::fromCount(cents);
            t.envLines.append(l);
        }
        return store().createXItem(t).getXid();
    }

    // The xids of an index in its order.
    static QList<int> xids(const XIndex& index)
    {
        QList<int> result;
        for (const XIndexItem& item : index)
            result.append(item.xid);
        return result;
    }
};
