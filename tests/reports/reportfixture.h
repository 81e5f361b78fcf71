#pragma once

// The small budget the report tests print, copy and export, with today, the locale and the
// report font pinned, the shared tree models over it, and helpers to print to a PDF file, read
// its text back, compare with golden files and record the answers a dialog gives a weaver.
//
// Accounts: "Accounts" holds the group "Bank" [Checking, Savings "Rainy Day"], the account
// "Cash<tab>Wallet" and the credit card "Visa".
// Envelopes: "Envelopes" holds "Home" [Rent, Power "Grid"], "Food<tab>Dining", "Fun" and
// "Unplanned" (the only one outside the Allocation Plan). Fun and Visa end below zero.

#include "../app/scriptedprompter.h"
#include "../model/documentfixture.h"
#include "accountlistmodel.h"
#include "envelopelistmodel.h"
#include "kvformweaver.h"
#include "mainwindowbase.h"
#include "printcapture.h"
#include "reportdates.h"
#include "reportoutput.h"
#include "xitem.h"
#include "xtemplate.h"

#include <QAbstractPrintDialog>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QLocale>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include <functional>
#include <memory>
#include <type_traits>

using namespace Qt::StringLiterals;

namespace reportfixture {

inline const QDate Today(2025, 5, 14); // a Wednesday

// Pins what the reports' output depends on; call from init().
inline void pin(BrelvoData& data)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ReportDates::setToday(Today);
    data.settings.setSetting(BrelvoSettingsBin::App, u"AppSettings.reportFont"_s, u"DejaVu Sans"_s);
}

// Settings in a temporary folder for the whole test run (call once from initTestCase).
inline void useTemporarySettings(const QTemporaryDir& dir)
{
    QStandardPaths::setTestModeEnabled(true);
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, dir.path());
}

} // namespace reportfixture

struct ReportFixture
{
    ReportFixture()
        : window(std::make_unique<MainWindowBase>())
    {
        BrelvoData& data = window->data;
        data.clear();
        reportfixture::pin(data);
        const int bank = addAccount(u"Bank"_s, AccountType::Group, 0);
        addAccount(u"Checking"_s, AccountType::Checking, bank);
        addAccount(u"Savings \"Rainy Day\""_s, AccountType::Savings, bank);
        addAccount(u"Cash\tWallet"_s, AccountType::Cash, 0);
        addAccount(u"Visa"_s, AccountType::CreditCard, 0);
        envelope.insert(u"Envelopes"_s, 0);
        const int home = addEnvelope(u"Home"_s, 0);
        addEnvelope(u"Rent"_s, home);
        addEnvelope(u"Power \"Grid\""_s, home);
        addEnvelope(u"Food\tDining"_s, 0);
        addEnvelope(u"Fun"_s, 0);
        addEnvelope(u"Unplanned"_s, 0);
        data.envelopeList.getEnvelopeById(envelope.value(u"Unplanned"_s))
            ->setField(EnvelopeField::InPlan, false);
        data.envelopeList.init();

        const int checking = account.value(u"Checking"_s);
        const int savings = account.value(u"Savings \"Rainy Day\""_s);
        const int rent = envelope.value(u"Rent"_s);
        const int power = envelope.value(u"Power \"Grid\""_s);
        const int food = envelope.value(u"Food\tDining"_s);
        const int fun = envelope.value(u"Fun"_s);
        const int unplanned = envelope.value(u"Unplanned"_s);
        simple(savings, unplanned, 1234567, QDate(2024, 12, 31), 3);
        simple(account.value(u"Cash\tWallet"_s), food, -4567, QDate(2025, 3, 20), 3);
        simple(checking, rent, 250000, QDate(2025, 4, 1), 3);
        simple(checking, power, 30000, QDate(2025, 4, 1), 1);

        XTemplate paycheck;
        paycheck.type = XTemplateType::ActMult;
        paycheck.account = checking;
        paycheck.date = QDate(2025, 5, 1);
        paycheck.accountStatus = 3;
        paycheck.payee = u"Employer"_s;
        // 2,000.00 shared among envelopes, 1,000.00 of it moved on to savings.
        using fixture::line;
        paycheck.actLines = {line(XTemplateType::ActMultKid, -1, food, 40000),
                             line(XTemplateType::ActMultKid, -1, home, 10000),
                             line(XTemplateType::ActMultKid, -1, rent, 100000),
                             line(XTemplateType::ActMultKid, -1, power, 50000),
                             line(XTemplateType::ActMultKidXfer, savings, -1, -100000)};
        for (const XTemplate& l : std::as_const(paycheck.actLines))
            paycheck.amount += l.amount;
        data.xManager.createXItem(paycheck);

        simple(checking, rent, -180000, QDate(2025, 5, 3), 3);
        transfer(-1, rent, -1, power, 10000, QDate(2025, 5, 5));
        transfer(checking, -1, savings, -1, 50000, QDate(2025, 5, 6));

        XTemplate share;
        share.type = XTemplateType::EnvMult;
        share.envelope = food;
        share.date = QDate(2025, 5, 7);
        share.payee = u"Share out"_s;
        share.envLines = {line(XTemplateType::EnvMultKidXfer, -1, fun, -5000),
                          line(XTemplateType::EnvMultKidXfer, -1, unplanned, -2500)};
        for (const XTemplate& l : std::as_const(share.envLines))
            share.amount += l.amount;
        data.xManager.createXItem(share);

        simple(account.value(u"Visa"_s), fun, -123456, QDate(2025, 5, 10), 1);
        simple(checking, food, 0, QDate(2025, 5, 12), 1);

        accountModel = std::make_unique<AccountListModel>();
        envelopeModel = std::make_unique<EnvelopeListModel>();
    }

    ~ReportFixture()
    {
        envelopeModel.reset();
        accountModel.reset();
        window.reset();
    }

    int addAccount(const QString& name, AccountType type, int parent)
    {
        AccountList& list = window->data.accountList;
        const int row = list.getAccountById(parent)->getChildCount();
        const int id = list.insertAccount(parent, type, row);
        list.getAccountById(id)->setName(name);
        account.insert(name, id);
        return id;
    }

    int addEnvelope(const QString& name, int parent)
    {
        EnvelopeList& list = window->data.envelopeList;
        const int id = list.insertEnvelope(parent, list.getEnvelopeById(parent)->getChildCount());
        list.getEnvelopeById(id)->setName(name);
        envelope.insert(name, id);
        return id;
    }

    XItem& simple(int accountId, int envelopeId, qint64 cents, const QDate& date, int status)
    {
        XTemplate t;
        t.type = XTemplateType::Simple;
        t.account = accountId;
        t.envelope = envelopeId;
        t.date = date;
        t.accountStatus = status;
        t.envelopeStatus = status;
        t.amount = KvDecimal::fromCount(cents);
        t.payee = u"Corner Shop"_s;
        return window->data.xManager.createXItem(t);
    }

    // cents move from side 1 to side 2.
    XItem& transfer(int account1, int envelope1, int account2, int envelope2, qint64 cents,
                    const QDate& date)
    {
        XTemplate t;
        t.type = XTemplateType::Transfer;
        t.account = account1;
        t.envelope = envelope1;
        t.account2 = account2;
        t.envelope2 = envelope2;
        t.date = t.date2 = date;
        t.accountStatus = t.accountStatus2 = 3;
        t.amount = KvDecimal::fromCount(-cents);
        t.payee = t.payee2 = u"Transfer"_s;
        return window->data.xManager.createXItem(t);
    }

    std::unique_ptr<MainWindowBase> window;
    std::unique_ptr<AccountListModel> accountModel;
    std::unique_ptr<EnvelopeListModel> envelopeModel;
    QHash<QString, int> account;
    QHash<QString, int> envelope;
};

namespace reportfixture {

// Selects exactly the rows of the given ids in a report tree.
inline void select(QTreeView* view, const QList<int>& ids)
{
    view->clearSelection();
    const std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& index) {
        if (ids.contains(int(index.internalId())))
            view->selectionModel()->select(index,
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        for (int row = 0; row < view->model()->rowCount(index); ++row)
            walk(view->model()->index(row, 0, index));
    };
    walk(view->model()->index(0, 0));
}

// What every report dialog test keeps: the fixture budget with its pins, scripted answers for
// every box and file dialog, settings in a temporary folder, and the dialog under test, made
// over the shared tree model it reports on.
template <class Dialog>
struct DialogHarness
{
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        useTemporarySettings(dir);
    }
    void init()
    {
        clearAppSettings();
        fixture = std::make_unique<ReportFixture>();
        prompter = std::make_unique<ScriptedPrompter>();
    }
    void cleanup()
    {
        Prompter::setDialogHandler({});
        dialog.reset();
        prompter.reset();
        fixture.reset();
        ReportDates::setToday({});
    }

    // A new dialog, as the panels make it (the one before it goes first).
    Dialog& open()
    {
        dialog.reset();
        if constexpr (std::is_constructible_v<Dialog, AccountListModel*, QWidget*>)
            dialog = std::make_unique<Dialog>(fixture->accountModel.get(), fixture->window.get());
        else
            dialog = std::make_unique<Dialog>(fixture->envelopeModel.get(), fixture->window.get());
        return *dialog;
    }

    QList<int> envelopes(const QStringList& names) const
    {
        QList<int> ids;
        for (const QString& name : names)
            ids.append(fixture->envelope.value(name));
        return ids;
    }

    // Prints, copies and exports through the dialog's buttons and compares the PDF's text, the
    // clipboard and the file with the golden files "<name>.pdf.txt", "<name>.clip.txt" and
    // "<name>.csv".
    void checkOutput(Dialog& d, const QString& name)
    {
        const QString pdf = dir.filePath(name + u".pdf"_s);
        printTo(pdf);
        QTest::mouseClick(d.btnPrint, Qt::LeftButton);
        const QString text = pdfText(pdf);
        QVERIFY2(!text.isEmpty(), "no PDF text (is pdftotext installed?)");
        QVERIFY(matchesGolden(name + u".pdf.txt"_s, text, dir));

        QTest::mouseClick(d.btnCopy, Qt::LeftButton);
        QVERIFY(matchesGolden(name + u".clip.txt"_s, QGuiApplication::clipboard()->text(), dir));

        const QString csv = dir.filePath(name + u".csv"_s);
        prompter->fileAnswers.enqueue(csv);
        QTest::mouseClick(d.btnExport, Qt::LeftButton);
        QVERIFY(matchesGolden(name + u".csv"_s, readText(csv), dir));
    }

    QTemporaryDir dir;
    std::unique_ptr<ReportFixture> fixture;
    std::unique_ptr<ScriptedPrompter> prompter;
    std::unique_ptr<Dialog> dialog;
};

} // namespace reportfixture
