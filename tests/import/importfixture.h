/*
 * Builds, for each fixture object, a fresh document whose ids the tests use to name accounts and
 * envelopes. record() puts a stored transaction into it by way of a template, while line() makes a
 * loose statement line that touches no document, so a test can set the two sides against each
 * other. Amounts on both sides are signed counts of cents: -450 is -4.50.
 */
#pragma once

// A small budget for the import's tests: a document with two accounts and a few envelopes, and
// helpers that enter transactions and statement lines the way the tests describe them.

#include "brelvodata.h"
#include "wiredbudget.h" // thrownBy
#include "ximportitem.h"
#include "xitem.h"
#include "xtemplate.h"

#include <QDate>
#include <QStandardPaths>
#include <QString>

#include <memory>

struct ImportFixture
{
    std::unique_ptr<BrelvoData> doc;
    int checking = -1;
    int savings = -1;
    int groceries = -1;
    int dining = -1;
    int rent = -1;

    ImportFixture()
    {
        // Test mode comes before the document is made, so that a standard path looked up from here
        // on is the test one and not the user's.
        QStandardPaths::setTestModeEnabled(true);
        doc = std::make_unique<BrelvoData>();
        doc->clear();
        checking = account(QStringLiteral("Checking"));
        savings = account(QStringLiteral("Savings"));
        groceries = envelope(QStringLiteral("Groceries"));
        dining = envelope(QStringLiteral("Dining"));
        rent = envelope(QStringLiteral("Rent"));
    }

    int account(const QString& name)
    {
        AccountList& list = doc->accountList;
        // The child count as position puts the new account last under the root, id 0. The type is
        // Checking whatever the name, so for Savings too.
        const int id = list.insertAccount(0, AccountType::Checking, list.getRoot().getChildCount());
        list.getAccountById(id)->setName(name);
        return id;
    }

    int envelope(const QString& name)
    {
        EnvelopeList& list = doc->envelopeList;
        const int id = list.insertEnvelope(0, list.getRoot().getChildCount());
        list.getEnvelopeById(id)->setName(name);
        return id;
    }

    // A simple transaction; a valid postDate and a signature are stored as an import would.
    XItem& record(int accountId, int envelopeId, const QDate& date, qint64 cents,
                  int accountStatus = 1, const QString& code = QString(),
                  const QString& payee = QStringLiteral("Typed"), const QDate& postDate = QDate(),
                  const QString& signature = QString())
    {
        XTemplate t;
        t.type = XTemplateType::Simple;
        t.account = accountId;
        t.envelope = envelopeId;
        t.date = date;
        t.amount = KvDecimal::fromCount(cents);
        t.accountStatus = accountStatus;
        t.code = code;
        t.payee = payee;
        XItem& item = doc->xManager.createXItem(t);
        if (postDate.isValid())
            item.setPost(postDate);
        if (!signature.isEmpty())
            item.setSign(signature);
        return item;
    }

    const XData& data(int xid) const { return doc->xManager.getXData(xid); }
};

inline XImportItem line(const QDate& date, qint64 cents, const QString& payee = QString(),
                        const QString& checkNo = QString(), const QString& memo = QString())
{
    // Fields not set here, such as cleared, keep the defaults of XImportItem.
    XImportItem l;
    l.date = date;
    l.amount = KvDecimal::fromCount(cents);
    l.payee = payee;
    l.checkNo = checkNo;
    l.memo = memo;
    return l;
}
