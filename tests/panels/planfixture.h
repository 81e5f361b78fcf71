#pragma once

// A small budget for the Allocation Plan tests, built in a stand-in main window's document: an
// account "Checking" and an account "Savings", the envelopes "Food", "Rent" and "Fun" in the
// plan and "Spare" out of it, and two incomes in the plan:
// - "Pay", an account split of Checking, once a month: Food 100.00, Rent 150.00, Fun 50.00 and
//   a transfer of 40.00 to Savings (amount 340.00);
// - "Bonus", an envelope split from the root, once a year: Food 12.00, Rent 24.00.
// Settings live in a temporary folder and start empty.

#include "documentfixture.h" // fixture::line
#include "mainwindowbase.h"
#include "scriptedprompter.h"
#include "xtemplate.h"

#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

using namespace Qt::StringLiterals;

namespace plan {

// Points the platform settings at dir (call once, before any window is made).
inline void useSettingsIn(const QTemporaryDir& dir)
{
    QStandardPaths::setTestModeEnabled(true);
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, dir.path());
}

inline int addEnvelope(BrelvoData& doc, const QString& name, bool inPlan = true)
{
    const int id = doc.envelopeList.insertEnvelope(0, doc.envelopeList.getRoot().getChildCount());
    Envelope* envelope = doc.envelopeList.getEnvelopeById(id);
    envelope->setField(EnvelopeField::Name, name);
    envelope->setField(EnvelopeField::InPlan, inPlan);
    return id;
}

inline int addAccount(BrelvoData& doc, const QString& name)
{
    AccountList& accounts = doc.accountList;
    const int id =
        accounts.insertAccount(0, AccountType::Checking, accounts.getRoot().getChildCount());
    accounts.getAccountById(id)->setField(AccountField::Name, name);
    return id;
}

inline int envelopeId(const BrelvoData& doc, const QString& name)
{
    return doc.envelopeList.getEnvelopeByName(name)->getId();
}

// An income in the plan of the given kind and frequency, without lines.
inline XTemplate income(const QString& name, XTemplateType type, int account, int count, int period,
                        int span)
{
    XTemplate t;
    t.name = name;
    t.payee = name;
    t.type = type;
    t.account = account;
    t.inPlan = true;
    t.count = count;
    t.period = period;
    t.span = span;
    return t;
}

inline void build(BrelvoData& doc)
{
    doc.clear();
    const int checking = addAccount(doc, u"Checking"_s);
    const int savings = addAccount(doc, u"Savings"_s);
    const int food = addEnvelope(doc, u"Food"_s);
    const int rent = addEnvelope(doc, u"Rent"_s);
    const int fun = addEnvelope(doc, u"Fun"_s);
    addEnvelope(doc, u"Spare"_s, false);

    XTemplate pay = income(u"Pay"_s, XTemplateType::ActMult, checking, 1, 1, 2);
    pay.actLines = {fixture::line(XTemplateType::ActMultKid, -1, food, 10000),
                    fixture::line(XTemplateType::ActMultKid, -1, rent, 15000),
                    fixture::line(XTemplateType::ActMultKid, -1, fun, 5000),
                    fixture::line(XTemplateType::ActMultKidXfer, savings, -1, 4000)};
    pay.amount = KvDecimal::fromCount(34000);
    doc.templateList.create(pay);

    XTemplate bonus = income(u"Bonus"_s, XTemplateType::EnvMult, checking, 1, 1, 3);
    bonus.envelope = 0;
    bonus.envLines = {fixture::line(XTemplateType::EnvMultKidXfer, -1, food, 1200),
                      fixture::line(XTemplateType::EnvMultKidXfer, -1, rent, 2400)};
    bonus.amount = KvDecimal::fromCount(3600);
    doc.templateList.create(bonus);
}

// The names of the envelopes in the plan, sorted.
inline QStringList planEnvelopes(const BrelvoData& doc)
{
    QStringList names;
    for (const QString& name : doc.envelopeList.getEnvelopes(true)) {
        if (doc.envelopeList.getEnvelopeByName(name)->isInPlan())
            names.append(name);
    }
    return names;
}

// A template's lines as "<envelope> <amount>" (an account transfer as "-> <account>
// <amount>"), sorted, then "= <amount>".
inline QString describeLines(const BrelvoData& doc, const QString& name)
{
    const XTemplate t = doc.templateList.getTemplate(name);
    QStringList lines;
    for (const QList<XTemplate>* list : {&t.actLines, &t.envLines}) {
        for (const XTemplate& l : *list) {
            const QString amount = l.amount.toString(1);
            if (l.type == XTemplateType::ActMultKidXfer)
                lines.append(u"-> %1 %2"_s.arg(doc.accountList.getAccountById(l.account)->getName(),
                                               amount));
            else
                lines.append(u"%1 %2"_s.arg(doc.envelopeList.getEnvelopeById(l.envelope)->getName(),
                                            amount));
        }
    }
    lines.sort();
    lines.append(u"= "_s + t.amount.toString(1));
    return lines.join(u"; "_s);
}

} // namespace plan
