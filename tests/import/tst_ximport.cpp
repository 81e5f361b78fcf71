/*
 * Drives XImport::import from end to end against a real in-memory data set. A typical test builds
 * a window with accounts, installs scripted answers for message boxes and dialogs, writes a small
 * bank statement to a temporary folder, imports it, and then compares the stored transactions, the
 * balances and the messages shown. The answers must be in place before the import starts, because
 * it opens its dialogs while it runs. The tests share the pinned current day, the default locale,
 * the dialog handler and the temporary folder, so a test that changes one of these has to leave it
 * fit for the next.
 */
#include "importwindow.h"
#include "maintabview.h"
#include "messageboxdialog.h"
#include "xaccountview.h"
#include "xenvelopeview.h"
#include "ximport.h"
#include "ximportdialog.h"
#include "xitem.h"
#include "xmodel.h"
#include "xtemplate.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The day the importer is told it is. It lies after the dates of the statements below, which run
// to March 15, so the results do not depend on when the tests run.
const QDate today(2024, 3, 20);

// The same statement in each format: a coffee, a salary and the rent check.
const QByteArray csvStatement = "Date,Check,Description,Amount\n"
                                "03/08/2024,,COFFEE SHOP 12,-4.50\n"
                                "03/09/2024,,PAYROLL,1500.00\n"
                                "03/10/2024,1042,LANDLORD,-900.00\n";
// Values have no closing tags, as the SGML form of OFX allows. Dates are written yyyymmdd, so
// there is no question here of whether day or month comes first.
const QByteArray ofxStatement =
    "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nCHARSET:1252\n\n<OFX><BANKTRANLIST>\n"
    "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240308<TRNAMT>-4.50<NAME>COFFEE SHOP 12</STMTTRN>\n"
    "<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20240309<TRNAMT>1500.00<NAME>PAYROLL</STMTTRN>\n"
    "<STMTTRN><TRNTYPE>CHECK<DTPOSTED>20240310<TRNAMT>-900.00<CHECKNUM>1042<NAME>LANDLORD"
    "</STMTTRN>\n</BANKTRANLIST></OFX>\n";
// The salary has a thousands separator here and not in the other two formats, so "1,500.00" must
// still read as 150000 cents. The check number is in the N field of the third record only.
const QByteArray qifStatement = "!Type:Bank\n"
                                "D03/08/2024\nT-4.50\nPCOFFEE SHOP 12\n^\n"
                                "D03/09/2024\nT1,500.00\nPPAYROLL\n^\n"
                                "D03/10/2024\nT-900.00\nN1042\nPLANDLORD\n^\n";

// Answers the import dialog: chooses the account, lets the test set the controls, accepts;
// counts the other dialogs (the checkpoint notice), accepting them.
struct DialogScript
{
    // The entry to pick in the dialog's account list. An empty string makes the script reject the
    // import dialog instead.
    QString account = u"Checking"_s;
    // Runs after the account is chosen and before the dialog is accepted, so what it sets is the
    // last change to the controls. May be left empty.
    std::function<void(XImportDialog&)> set;
    // Counts import dialogs that were opened, including those the script then rejects.
    int importDialogs = 0;
    // Window titles of the message dialogs, in the order they appeared.
    QStringList notices;

    // The handler keeps a pointer to this object, so the script must outlive each import that may
    // open a dialog. The fields are read when a dialog opens, not here, so they may still be
    // changed after this call.
    void install()
    {
        Prompter::setDialogHandler([this](QDialog& dialog) {
            if (auto* d = qobject_cast<XImportDialog*>(&dialog)) {
                ++importDialogs;
                // Leaves the controls as they are; the dialog has already been counted, so a test
                // can tell "opened and cancelled" from "never opened".
                if (account.isEmpty())
                    return int(QDialog::Rejected);
                // A name that is not in the list gives index -1, which leaves no account selected.
                d->comboAct->setCurrentIndex(d->comboAct->findText(account));
                if (set)
                    set(*d);
                // Goes through the dialog's own accept() and returns its result, so the importer
                // sees the outcome the dialog reached and not one made up here.
                d->accept();
                return d->result();
            }
            // A dialog of another class is accepted as well, but leaves no trace in the notices.
            if (auto* box = qobject_cast<MessageBoxDialog*>(&dialog))
                notices << box->windowTitle();
            dialog.accept();
            return int(QDialog::Accepted);
        });
    }
};

// A coffee of 4.50 at Starbucks, typed into the checking account without a check number.
int typeCoffee(ImportWindow& w, const QDate& date)
{
    // The account status is left at its default, so a later status of 2 can only come from the
    // import.
    XTemplate coffee;
    coffee.type = XTemplateType::Simple;
    coffee.account = w.checking;
    coffee.envelope = w.dining;
    coffee.date = date;
    coffee.payee = u"Starbucks"_s;
    // Counts are in cents and money going out is negative: -450 is -4.50.
    coffee.amount = KvDecimal::fromCount(-450);
    // The id lets the caller look the same record up again after the import and see whether it was
    // confirmed.
    return w.data().xManager.createXItem(coffee).getXid();
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the slot of the same name. The tests build a window of their own, so no
// transactions carry over from one to the next, but files in the temporary folder do, and several
// tests reuse a file name.
class Test_tst_ximport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void noAccountsRefused();
    void asksForAFile();
    void suffix_data();
    void suffix();
    void cancelledDialogChangesNothing();
    void fileWithoutLinesIsKept();
    void importsAndConfirms_data();
    void importsAndConfirms();
    void checkpointNotice_data();
    void checkpointNotice();
    void deletesTheImportedFile();
    void dayFirstOption_data();
    void dayFirstOption();
    void refusalShownAsAProblem();
    void runnerReplacesTheImport();
    void withdrawalDepositAndBalanceColumns();
    void typedCoffeeIsConfirmed_data();
    void typedCoffeeIsConfirmed();
    void overlappingStatementRepeatingAnAmount_data();
    void overlappingStatementRepeatingAnAmount();
    void overlappingStatementRewordingItsLines();
    void saysWhatWasLeftOut_data();
    void saysWhatWasLeftOut();
    void openRegistersFollowOnce();

private:
    // Returns the full path of the written file, ready to hand to the importer.
    QString write(const QString& name, const QByteArray& bytes);

    // Removed with everything in it when the test object is destroyed.
    QTemporaryDir m_dir;
};

void Test_tst_ximport::initTestCase()
{
    // Fixes the starting locale whatever the machine uses. saysWhatWasLeftOut changes it for a
    // while and sets it back to this one.
    QLocale::setDefault(QLocale(u"en_US"_s));
    // A failure here stops the whole run, since the other tests have nowhere to write their
    // statements.
    QVERIFY(m_dir.isValid());
    XImport::setToday(today);
}

void Test_tst_ximport::cleanupTestCase()
{
    // Replaces the pinned day with a null date, so that it does not outlast the tests.
    XImport::setToday(QDate());
}

// Replaces an existing file of that name. The file is closed when the function returns, so its
// bytes are on disk before the importer opens it.
QString Test_tst_ximport::write(const QString& name, const QByteArray& bytes)
{
    const QString path = m_dir.filePath(name);
    QFile f(path);
    // A short write is as fatal as a failed open: a truncated statement would make a test fail for
    // a misleading reason. QVERIFY cannot be used because it returns without a value.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void Test_tst_ximport::noAccountsRefused()
{
    ScriptedPrompter script;
    DialogScript dialogs;
    dialogs.install();
    // The plain base window is used instead of ImportWindow, which comes with accounts.
    MainWindowBase window;
    window.data.clear();
    XImport::import(write(u"a.csv"_s, csvStatement));
    QCOMPARE(script.titles(), QStringList{u"Problem Importing File"_s});
    // Only the opening sentence is compared, so the rest of the message may be reworded freely.
    QVERIFY(script.boxes.first().text.startsWith(
        u"You cannot import transactions into a Brelvo data file with no Accounts."_s));
    QCOMPARE(script.boxes.first().kind, Prompter::Kind::Warning);
    // The refusal comes before the import dialog, even though the file itself is a good statement.
    QCOMPARE(dialogs.importDialogs, 0);
}

void Test_tst_ximport::asksForAFile()
{
    ImportWindow w;
    ScriptedPrompter script;
    DialogScript dialogs;
    dialogs.install();
    // The folder the file chooser is expected to start in.
    w.data().settings.setSetting(BrelvoSettingsBin::App, u"XImport.Dir"_s, m_dir.path());
    // An empty path makes the importer ask for a file. No answer is queued yet, so the chooser
    // gives nothing back and the import has to end without a message or a dialog.
    XImport::import(QString());
    QCOMPARE(script.files.size(), 1);
    QCOMPARE(script.files.first().caption, u"Import Data"_s);
    QCOMPARE(script.files.first().dir, m_dir.path());
    QCOMPARE(script.files.first().filter, u"Importable Files (*.csv *.qif *.ofx *.qfx)"_s);
    QCOMPARE(script.files.first().parent, w.window.get());
    QVERIFY(script.boxes.isEmpty());
    QCOMPARE(dialogs.importDialogs, 0);

    // With an answer queued, the same call goes on to import the chosen file.
    script.fileAnswers.enqueue(write(u"chosen.qif"_s, qifStatement));
    XImport::import(QString());
    QCOMPARE(dialogs.importDialogs, 1);
    // All three lines reach the account: -4.50 + 1500.00 - 900.00 = 595.50, or 59550 cents.
    QCOMPARE(w.data().accountList.getAccountById(w.checking)->getBalance().count(),
             qint64(-450 + 150000 - 90000));
}

void Test_tst_ximport::suffix_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("csv") << u"s.csv"_s << true;
    QTest::newRow("upper case") << u"S.QIF"_s << true;
    QTest::newRow("qfx") << u"s.qfx"_s << true;
    QTest::newRow("ofx") << u"s.Ofx"_s << true;
    QTest::newRow("text") << u"s.txt"_s << false;
    // The suffix is what follows the last dot, here "bak", so the "csv" in the middle does not
    // help.
    QTest::newRow("last dot counts") << u"s.csv.bak"_s << false;
    QTest::newRow("none") << u"statement"_s << false;
}

void Test_tst_ximport::suffix()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    ImportWindow w;
    ScriptedPrompter script;
    DialogScript dialogs;
    // The import dialog is rejected in this test, so an accepted name goes no further than opening
    // it. That is why no file has to exist: the suffix alone decides.
    dialogs.account.clear();
    dialogs.install();
    const QString sub = m_dir.filePath(u"folder"_s);
    // Succeeds also when an earlier row has already made the folder.
    QDir().mkpath(sub);
    const QString path = sub + u'/' + name;
    XImport::import(path);
    QCOMPARE(dialogs.importDialogs, accepted ? 1 : 0);
    if (accepted) {
        QVERIFY(script.boxes.isEmpty());
        // The file's folder is remembered for next time although the dialog was cancelled.
        QCOMPARE(w.data().settings.getSetting(BrelvoSettingsBin::App, u"XImport.Dir"_s, QString()),
                 QVariant(QFileInfo(sub).absoluteFilePath()));
    } else {
        QCOMPARE(script.titles(), QStringList{u"Problem Importing File"_s});
        QCOMPARE(script.boxes.first().text,
                 u"Bad file type. You can only import CSV, QIF, OFX or QFX files."_s);
    }
}

void Test_tst_ximport::cancelledDialogChangesNothing()
{
    ImportWindow w;
    ScriptedPrompter script;
    DialogScript dialogs;
    dialogs.account.clear();
    dialogs.install();
    const QString path = write(u"cancel.csv"_s, csvStatement);
    // Turns on the saved delete option for the checking account. Without it the file would survive
    // anyway and the check below would prove nothing about cancelling.
    w.data().settings.setSetting(BrelvoSettingsBin::Data,
                                 XImportOptions::keyPrefix(w.checking) + "checkboxDeleteFile"_L1,
                                 true);
    const int count = w.data().xManager.getCount();
    XImport::import(path);
    QCOMPARE(dialogs.importDialogs, 1);
    QCOMPARE(w.data().xManager.getCount(), count);
    QVERIFY(QFile::exists(path));
    QVERIFY(script.boxes.isEmpty());
}

// Nothing was taken from the file, so it stays even with "Delete File After Import".
void Test_tst_ximport::fileWithoutLinesIsKept()
{
    ImportWindow w;
    ScriptedPrompter script;
    DialogScript dialogs;
    // Asks for deletion, so that the file's survival is due to the empty statement and not to the
    // option being off.
    dialogs.set = [](XImportDialog& d) {
        d.checkboxDeleteFile->setChecked(true);
    };
    dialogs.install();
    // Well-formed OFX, but with no transaction in it.
    const QString path = write(u"empty.ofx"_s, "<OFX></OFX>");
    XImport::import(path);
    QCOMPARE(script.titles(), QStringList{u"Importing File"_s});
    QCOMPARE(script.boxes.first().text,
             u"No valid transactions in File \"%1.\""_s.arg(QDir::toNativeSeparators(path)));
    QCOMPARE(script.boxes.first().kind, Prompter::Kind::Information);
    QVERIFY(QFile::exists(path));
    // Nothing was added, so there is no checkpoint to tell the user about.
    QVERIFY(dialogs.notices.isEmpty());
}

void Test_tst_ximport::importsAndConfirms_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("csv") << u"statement.csv"_s << csvStatement;
    QTest::newRow("ofx") << u"statement.ofx"_s << ofxStatement;
    // QFX is given the very same bytes as OFX: only the suffix differs.
    QTest::newRow("qfx") << u"statement.qfx"_s << ofxStatement;
    QTest::newRow("qif") << u"statement.qif"_s << qifStatement;
}

// What I had typed is confirmed, not doubled; new lines arrive pending, in the envelope I used
// for that payee before. Importing the same statement again adds nothing.
void Test_tst_ximport::importsAndConfirms()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    ImportWindow w;
    ScriptedPrompter script;
    DialogScript dialogs;
    dialogs.install();
    BrelvoData& data = w.data();

    // The rent check as typed, and a coffee imported last month into Dining.
    XTemplate typed;
    // The typed rent differs from the bank's line in its date, March 7 against March 10, and in
    // the case of the payee. The amount and check number 1042 agree, and that has to be enough to
    // pair them.
    typed.type = XTemplateType::Simple;
    typed.account = w.checking;
    typed.envelope = w.groceries;
    typed.date = QDate(2024, 3, 7);
    typed.code = u"1042"_s;
    typed.payee = u"Landlord"_s;
    typed.amount = KvDecimal::fromCount(-90000);
    const int rentXid = data.xManager.createXItem(typed).getXid();
    // Starts as a copy of the rent, so the payee stays "Landlord". Only the import signature set
    // below ties this record to a coffee shop.
    XTemplate coffee = typed;
    coffee.envelope = w.dining;
    coffee.date = QDate(2024, 2, 20);
    coffee.code.clear();
    coffee.amount = KvDecimal::fromCount(-380);
    coffee.accountStatus = 3;
    XItem& earlier = data.xManager.createXItem(coffee);
    earlier.setPost(coffee.date);
    // The statement says "COFFEE SHOP 12". The shop numbers differ, so the envelope is found only
    // if the match looks past them.
    earlier.setSign(u"COFFEE SHOP 7"_s);
    // Ids are handed out in sequence from 0, so the count before the import is also the id of the
    // first transaction it creates. Other tests rely on this too.
    const int before = data.xManager.getCount();

    const QString path = write(name, bytes);
    XImport::import(path);
    QCOMPARE(dialogs.importDialogs, 1);
    QCOMPARE(dialogs.notices, QStringList{u"Import Checkpoint"_s});
    QVERIFY(script.boxes.isEmpty());
    QVERIFY(QFile::exists(path));

    const XData& rent = data.xManager.getXData(rentXid);
    QCOMPARE(int(rent.accountStatus), 2);
    // The post date takes the bank's day, March 10, not the day that was typed.
    QCOMPARE(rent.postDate.toDate(), QDate(2024, 3, 10));
    QCOMPARE(rent.getImportSignature(), u"LANDLORD"_s);
    // Of the three lines one confirms the rent, which leaves two to be created: the coffee first,
    // then the salary, as in the file.
    QCOMPARE(data.xManager.getCount(), before + 2);
    const XData& cafe = data.xManager.getXData(before);
    QCOMPARE(cafe.getPayee(), u"COFFEE SHOP 12"_s);
    QCOMPARE(cafe.envelope, w.dining);
    QCOMPARE(int(cafe.accountStatus), 2);
    QCOMPARE(cafe.amount.count(), qint64(-450));
    const XData& pay = data.xManager.getXData(before + 1);
    // No earlier transaction matches the payroll line, so it gets no envelope of its own.
    QCOMPARE(pay.envelope, 0);
    // The line has no check number, and its code is "credit" in each of the formats.
    QCOMPARE(pay.getCode(), u"credit"_s);
    QCOMPARE(pay.amount.count(), qint64(150000));
    QVERIFY(data.isModified());

    // Now all three lines match something in the store, the two just created included, so the only
    // outcome is a message.
    XImport::import(path);
    QCOMPARE(data.xManager.getCount(), before + 2);
    QCOMPARE(script.titles(), QStringList{u"Importing"_s});
    QCOMPARE(script.boxes.first().text, u"There are no new transactions to import."_s);
    // Still the one notice from the first import: an import that adds nothing shows none.
    QCOMPARE(dialogs.notices.size(), 1);
}

void Test_tst_ximport::checkpointNotice_data()
{
    QTest::addColumn<bool>("checkpoints");
    QTest::addColumn<bool>("silenced");
    QTest::addColumn<bool>("shown");
    // The notice needs both conditions: checkpoints are made and the user has not silenced it.
    QTest::newRow("shown") << true << false << true;
    QTest::newRow("silenced") << true << true << false;
    QTest::newRow("no checkpoints made") << false << false << false;
}

void Test_tst_ximport::checkpointNotice()
{
    QFETCH(bool, checkpoints);
    QFETCH(bool, silenced);
    QFETCH(bool, shown);
    ImportWindow w;
    ScriptedPrompter script;
    DialogScript dialogs;
    dialogs.install();
    w.data().settings.setSetting(BrelvoSettingsBin::App, u"Import.Checkpoint"_s, checkpoints);
    // The setting says whether to show the notice, hence the negation of "silenced".
    w.data().settings.setSetting(BrelvoSettingsBin::App, u"ImportCheckpoint.information"_s,
                                 !silenced);
    XImport::import(write(u"notice.csv"_s, csvStatement));
    QCOMPARE(dialogs.notices.size(), shown ? 1 : 0);
    QVERIFY(script.boxes.isEmpty());
}

void Test_tst_ximport::deletesTheImportedFile()
{
    ImportWindow w;
    ScriptedPrompter script;
    DialogScript dialogs;
    // Deleting and watching are asked for together; the two must not get in each other's way.
    dialogs.set = [](XImportDialog& d) {
        d.checkboxDeleteFile->setChecked(true);
        d.checkboxWatchFile->setChecked(true);
    };
    dialogs.install();
    const QString path = write(u"gone.qif"_s, qifStatement);
    XImport::import(path);
    QVERIFY(!QFile::exists(path));
    // The path is remembered for the account even though the file itself has just been deleted.
    QCOMPARE(w.setting(w.checking, u"importWatchFile"_s).toString(), path);

    // A statement with nothing new is still done with.
    write(u"gone.qif"_s, qifStatement);
    XImport::import(path);
    QCOMPARE(script.titles(), QStringList{u"Importing"_s});
    // Unlike a file without any transactions, this one was read and its lines were recognised, so
    // the delete option applies.
    QVERIFY(!QFile::exists(path));
}

void Test_tst_ximport::dayFirstOption_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    // 02/03/2024 is a real date in either order, so a wrong reading cannot be noticed by the
    // importer and only the option can decide.
    QTest::newRow("csv") << u"dayfirst.csv"_s
                         << QByteArray("Date,Description,Amount\n02/03/2024,Shop,-1.00\n");
    QTest::newRow("qif") << u"dayfirst.qif"_s
                         << QByteArray("!Type:Bank\nD02/03/2024\nT-1.00\nPShop\n^\n");
}

void Test_tst_ximport::dayFirstOption()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    // A new window for each order: in a shared one the first import could influence the second.
    for (const bool dayFirst : {false, true}) {
        ImportWindow w;
        ScriptedPrompter script;
        DialogScript dialogs;
        dialogs.set = [dayFirst](XImportDialog& d) {
            d.checkboxReverseDates->setChecked(dayFirst);
        };
        dialogs.install();
        const int before = w.data().xManager.getCount();
        XImport::import(write(name, bytes));
        // Month first gives February 3, day first gives March 2.
        QCOMPARE(w.data().xManager.getXData(before).date.toDate(),
                 dayFirst ? QDate(2024, 3, 2) : QDate(2024, 2, 3));
    }
}

// The account goes away while the dialog is open: the import says so and leaves the file.
void Test_tst_ximport::refusalShownAsAProblem()
{
    ImportWindow w;
    ScriptedPrompter script;
    // DialogScript does not fit here, because the account has to vanish after the dialog is
    // accepted and before the importer uses the choice.
    Prompter::setDialogHandler([&w](QDialog& dialog) {
        auto* d = qobject_cast<XImportDialog*>(&dialog);
        if (!d)
            return int(QDialog::Rejected);
        d->comboAct->setCurrentIndex(d->comboAct->findText(u"Savings"_s));
        // Deletion is asked for, so the file is kept only because the import was refused.
        d->checkboxDeleteFile->setChecked(true);
        d->accept();
        // Comes after accept(), so the dialog still saw a valid account and only the importer
        // meets the missing one.
        w.data().accountList.deleteAccount(w.savings);
        return d->result();
    });
    const QString path = write(u"refused.csv"_s, csvStatement);
    XImport::import(path);
    QCOMPARE(script.titles(), QStringList{u"Problem Importing File"_s});
    QCOMPARE(script.boxes.first().text, u"Bad Account name"_s);
    QVERIFY(QFile::exists(path));
}

void Test_tst_ximport::runnerReplacesTheImport()
{
    ImportWindow w;
    ScriptedPrompter script;
    QStringList handed;
    // The runner stores paths in a local list, so it must be taken out again before this test
    // ends.
    XImport::setRunner([&handed](const QString& path) { handed << path; });
    XImport::import(u"x.csv"_s);
    // Setting a runner returns the one before it. A non-empty result shows that ours was
    // installed, and the empty one passed in removes it. This is done before the comparisons, so a
    // failure there cannot leave it behind.
    QVERIFY(bool(XImport::setRunner({})));
    QCOMPARE(handed, QStringList{u"x.csv"_s});
    QVERIFY(script.boxes.isEmpty());
}

// A checking-account export with separate withdrawal and deposit columns and a running
// balance: the account moves as the statement does, not by the balances.
void Test_tst_ximport::withdrawalDepositAndBalanceColumns()
{
    ImportWindow w;
    ScriptedPrompter script;
    DialogScript dialogs;
    dialogs.install();
    // Both amount columns are unsigned, so the column alone gives the direction. "0115" in the
    // card purchase is part of the description, while 1043 stands in the check number column.
    // Lines end in CR LF.
    const QByteArray csv =
        "Date,Status,Type,CheckNumber,Description,Withdrawal,Deposit,RunningBalance\r\n"
        "03/02/2024,Posted,DEBIT,,CHECKCARD 0115 STARBUCKS,4.50,,3945.65\r\n"
        "03/03/2024,Posted,CHECK,1043,CHECK 1043,120.00,,3825.65\r\n"
        "03/04/2024,Posted,CREDIT,,PAYROLL ACME CORP,,1500.00,5325.65\r\n"
        "03/05/2024,Posted,DEBIT,,ELECTRIC COMPANY,90.77,,5234.88\r\n"
        "03/06/2024,Posted,ACH,,TRANSFER TO SAVINGS,1500.00,,3734.88\r\n";
    // The coffee as typed, without a number: the card purchase confirms it.
    const int typed = typeCoffee(w, QDate(2024, 3, 2));
    const int before = w.data().xManager.getCount();

    XImport::import(write(u"checking.csv"_s, csv));
    QVERIFY(script.boxes.isEmpty());
    // -4.50 - 120.00 + 1500.00 - 90.77 - 1500.00 = -215.27, with the coffee counted once. The
    // running balances play no part: the account starts at 0 here, not at the bank's figure.
    QCOMPARE(w.data().accountList.getAccountById(w.checking)->getBalance().count(), qint64(-21527));
    QCOMPARE(int(w.data().xManager.getXData(typed).accountStatus), 2);
    // Five lines, of which one confirms the typed coffee.
    QCOMPARE(w.data().xManager.getCount(), before + 4);
    // The coffee line created nothing, so the first new record is the check of March 3.
    QCOMPARE(w.data().xManager.getXData(before).getCode(), u"1043"_s);
}

void Test_tst_ximport::typedCoffeeIsConfirmed_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    // In these rows a number stands near the payee: 4412, 0115 or 1234. Were it taken for a check
    // number, the line would no longer agree with the typed coffee, which has none.
    QTest::newRow("csv: a short memo under its header")
        << u"coffee.csv"_s
        << QByteArray("Date,Description,Memo,Amount\n03/08/2024,STARBUCKS,Card 4412,-4.50\n");
    QTest::newRow("csv: a card purchase")
        << u"coffee.csv"_s
        << QByteArray("Date,Description,Amount\n03/08/2024,CHECKCARD 0115 STARBUCKS,-4.50\n");
    // The line break is inside quotes, so this is one record whose memo spans two lines, and
    // "1234" does not start a new one.
    QTest::newRow("csv: a memo over two lines")
        << u"coffee.csv"_s
        << QByteArray("Date,Description,Memo,Amount\n03/08/2024,STARBUCKS,\"Card\n1234\",-4.50\n");
    QTest::newRow("qif: a card purchase")
        << u"coffee.qif"_s
        << QByteArray("!Type:Bank\nD03/08/2024\nT-4.50\nPCHECKCARD 0115 STARBUCKS\n^\n");
}

// A coffee typed without a check number is confirmed by the bank's line of it, not doubled by
// a check number the line does not have.
void Test_tst_ximport::typedCoffeeIsConfirmed()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    ImportWindow w;
    ScriptedPrompter script;
    DialogScript dialogs;
    dialogs.install();
    const int typed = typeCoffee(w, QDate(2024, 3, 8));
    // Taken after the coffee is typed, so an unchanged count means that the line was matched and
    // not added.
    const int count = w.data().xManager.getCount();

    XImport::import(write(name, bytes));
    QVERIFY(script.boxes.isEmpty());
    QCOMPARE(w.data().xManager.getCount(), count);
    QCOMPARE(int(w.data().xManager.getXData(typed).accountStatus), 2);
    QCOMPARE(w.data().accountList.getAccountById(w.checking)->getBalance().count(), qint64(-450));
}

void Test_tst_ximport::overlappingStatementRepeatingAnAmount_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    // The files share only the payroll of March 13. The second one's coffees are three days after
    // the last coffee of the first, close enough in date and equal in amount to be mistaken for
    // it.
    QTest::newRow("csv") << u"coffee.csv"_s
                         << QByteArray("Date,Description,Amount\n03/10/2024,COFFEE,-4.50\n"
                                       "03/12/2024,COFFEE,-4.50\n03/13/2024,PAYROLL,1500.00\n")
                         << QByteArray("Date,Description,Amount\n03/13/2024,PAYROLL,1500.00\n"
                                       "03/15/2024,COFFEE,-4.50\n03/15/2024,COFFEE,-4.50\n");
    QTest::newRow("qif") << u"coffee.qif"_s
                         << QByteArray("!Type:Bank\nD03/10/2024\nT-4.50\nPCOFFEE\n^\n"
                                       "D03/12/2024\nT-4.50\nPCOFFEE\n^\n"
                                       "D03/13/2024\nT1500.00\nPPAYROLL\n^\n")
                         << QByteArray("!Type:Bank\nD03/13/2024\nT1500.00\nPPAYROLL\n^\n"
                                       "D03/15/2024\nT-4.50\nPCOFFEE\n^\n"
                                       "D03/15/2024\nT-4.50\nPCOFFEE\n^\n");
}

// The second statement overlaps the first by a day and has two more coffees of the same
// amount: they are new, not the coffees the first statement already confirmed.
void Test_tst_ximport::overlappingStatementRepeatingAnAmount()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    ImportWindow w;
    ScriptedPrompter script;
    DialogScript dialogs;
    dialogs.install();
    // Refers to the live account, so its balance can be read again after each import.
    const Account& checking = *w.data().accountList.getAccountById(w.checking);

    XImport::import(write(name, first));
    // Two coffees of 4.50 and one salary: 150000 - 900 = 149100 cents.
    QCOMPARE(checking.getBalance().count(), qint64(150000 - 900));
    const int count = w.data().xManager.getCount();

    XImport::import(write(name, second));
    QVERIFY(script.boxes.isEmpty());
    QCOMPARE(dialogs.notices.size(), 2);
    // The payroll is recognised and both coffees are added, although they are identical to each
    // other in date, payee and amount.
    QCOMPARE(w.data().xManager.getCount(), count + 2);
    QCOMPARE(checking.getBalance().count(), qint64(150000 - 1800));
    QCOMPARE(w.data().xManager.getXData(count).date.toDate(), QDate(2024, 3, 15));

    // The same statement once more brings nothing.
    XImport::import(write(name, second));
    QCOMPARE(script.titles(), QStringList{u"Importing"_s});
    QCOMPARE(checking.getBalance().count(), qint64(150000 - 1800));
}

// The bank words the lines of the overlap otherwise in the second download than in the first:
// they are still the transactions the first statement confirmed, which stay confirmed, and
// only what is really new is added: 5 transactions, then 3 more. A second coffee of Mar 8 is
// new although it reads as the first one does now.
void Test_tst_ximport::overlappingStatementRewordingItsLines()
{
    ImportWindow w;
    ScriptedPrompter script;
    DialogScript dialogs;
    // The ticks are set again for every import in this test, the repeated one included.
    dialogs.set = [](XImportDialog& d) {
        d.groupboxAutomatic->setChecked(true);
        d.checkboxUnclear->setChecked(true);
    };
    dialogs.install();
    const XManager& store = w.data().xManager;
    const Account& checking = *w.data().accountList.getAccountById(w.checking);

    XImport::import(write(u"march-1.csv"_s, "Date,Description,Amount\n"
                                            "03/01/2024,COFFEE HOUSE,-4.50\n"
                                            "03/03/2024,GREEN GROCER 118,-62.10\n"
                                            "03/05/2024,PAYROLL ACME,\"1,500.00\"\n"
                                            "03/06/2024,CHECKCARD 0306 FUEL STOP,-40.00\n"
                                            "03/08/2024,COFFEE HOUSE,-4.50\n"));
    // The store starts empty, so these five have the ids 0 to 4 and the next import continues at
    // 5.
    QCOMPARE(store.getCount(), 5);
    // Six lines. The payroll, the fuel and one of the two coffees of March 8 are known under other
    // wording; the other coffee of that day, the groceries and the coffee of March 12 are new.
    const QString second = write(u"march-2.csv"_s, "Date,Description,Amount\n"
                                                   "03/05/2024,PAYROLL ACME INC,\"1,500.00\"\n"
                                                   "03/06/2024,CHECKCARD 0306 FUEL STOP "
                                                   "SPRINGFIELD,-40.00\n"
                                                   "03/08/2024,Coffee House #12,-4.50\n"
                                                   "03/08/2024,Coffee House #12,-4.50\n"
                                                   "03/10/2024,GREEN GROCER 118,-23.75\n"
                                                   "03/12/2024,Coffee House #12,-4.50\n");
    XImport::import(second);
    QVERIFY(script.boxes.isEmpty());
    QCOMPARE(dialogs.importDialogs, 2);
    QCOMPARE(store.getCount(), 8);
    // Includes the lines of March 1 and 3, which the second statement does not mention: they must
    // not lose their status for being absent from it.
    for (int xid = 0; xid < 5; ++xid)
        QCOMPARE(int(store.getXData(xid).accountStatus), 2);
    QList<QDate> added;
    for (int xid = 5; xid < 8; ++xid)
        added << store.getXData(xid).date.toDate();
    // The new ones arrive in file order. The extra parentheses keep the commas of the braced list
    // from splitting the macro's arguments.
    QCOMPARE(added, (QList<QDate>{QDate(2024, 3, 8), QDate(2024, 3, 10), QDate(2024, 3, 12)}));
    // The five lines of the first statement and the three added later, 135615 cents. A doubled or
    // a lost transaction would change the sum.
    const qint64 total = -450 - 6210 + 150000 - 4000 - 450 - 450 - 2375 - 450;
    QCOMPARE(checking.getBalance().count(), total);
    // The cleared balance equals the full one only if each of the eight counts as cleared.
    QCOMPARE(checking.getRecBalance().count(), total);

    // The second download once more brings nothing and leaves everything cleared.
    XImport::import(second);
    QCOMPARE(script.titles(), QStringList{u"Importing"_s});
    QCOMPARE(script.boxes.first().text, u"There are no new transactions to import."_s);
    QCOMPARE(store.getCount(), 8);
    QCOMPARE(checking.getRecBalance().count(), total);
}

void Test_tst_ximport::saysWhatWasLeftOut_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("dayFirst");
    // How many transactions the file should add. Together with the lines named in the message it
    // accounts for the whole file.
    QTest::addColumn<int>("created");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text"); // %1: the file's path

    const QString monthFirstHint =
        u"If the file writes the day first, tick \"Use dd/mm/yyyy Date Format\" on the "
        u"Advanced tab and import the file again."_s;
    // Month first, 13/03 has no valid month. "2.00-" with its trailing minus and "1 234,56" with
    // its space and decimal comma are refused, not guessed at. So 1 of the 4 lines is imported and
    // 3 are reported.
    QTest::newRow("csv: a date and two amounts")
        << u"left.csv"_s
        << QByteArray("Date,Description,Amount\n03/08/2024,COFFEE,-4.50\n"
                      "13/03/2024,TEA,-3.00\n03/09/2024,FEE,2.00-\n03/10/2024,TAX,\"1 234,56\"\n")
        << false << 1 << u"Importing File"_s
        << u"3 lines of the file \"%1\" were left out:\n\n"
           u"- 1 line without a date that reads as month/day/year. "_s +
               monthFirstHint + u"\n- 2 lines with an amount that could not be read."_s;
    // February 31 does not exist and there is no month 31, so neither order gives a date. The hint
    // is now the reverse one, because the option is already on.
    QTest::newRow("csv, day first: a date in neither order")
        << u"left.csv"_s
        << QByteArray("Date,Description,Amount\n08/03/2024,COFFEE,-4.50\n31/02/2024,TEA,-3.00\n")
        << true << 1 << u"Importing File"_s
        << u"1 line of the file \"%1\" was left out:\n\n"
           u"- 1 line without a date that reads as day/month/year. If the file writes the "
           u"month first, untick \"Use dd/mm/yyyy Date Format\" on the Advanced tab and import "
           u"the file again."_s;
    // The coffee and the tea on either side of the blank line both arrive, and only "2.00-" is
    // left out. If the blank line ended the list, the tea would be missing.
    QTest::newRow("qif: a blank line after a record ends only the record")
        << u"left.qif"_s
        << QByteArray("!Type:Bank\nD03/08/2024\nT-4.50\nPCOFFEE\n^\n\nD03/09/2024\nT-1.00\n"
                      "PTEA\n^\nD03/10/2024\nT2.00-\nPFEE\n^\n")
        << false << 2 << u"Importing File"_s
        << u"1 line of the file \"%1\" was left out:\n\n"
           u"- 1 line with an amount that could not be read."_s;
    // OFX dates have a fixed order, so advice to change the option would not help.
    QTest::newRow("ofx: no hint about the day-first option")
        << u"left.ofx"_s
        << QByteArray("<OFX><STMTTRN><DTPOSTED>20240308<TRNAMT>-4.50<NAME>COFFEE</STMTTRN>"
                      "<STMTTRN><DTPOSTED>NOT A DATE<TRNAMT>-1.00<NAME>TEA</STMTTRN></OFX>")
        << false << 1 << u"Importing File"_s
        << u"1 line of the file \"%1\" was left out:\n\n"
           u"- 1 line without a date that could be read."_s;
    // Nothing is imported, so the usual message for an empty file comes first and the reason
    // follows. The path appears twice; a single arg() call fills in both places.
    QTest::newRow("csv: only a balance column")
        << u"balance.csv"_s
        << QByteArray("Date,Description,Running Balance\n03/08/2024,COFFEE,995.50\n"
                      "03/09/2024,TEA,992.50\n")
        << false << 0 << u"Importing File"_s
        << u"No valid transactions in File \"%1.\"\n\n2 lines of the file \"%1\" were left "
           u"out:\n\n- 2 lines, because the file has no column of amounts (a balance, a card "
           u"number or an account number is never taken as the amount)."_s;
}

// Every line of the file is imported or named in the message that ends the import, whatever
// the system's locale.
void Test_tst_ximport::saysWhatWasLeftOut()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, dayFirst);
    QFETCH(int, created);
    QFETCH(QString, title);
    QFETCH(QString, text);
    // The two locales write short dates in opposite orders. The outcome must be the same under
    // both, because only the dialog's option may decide.
    for (const QString& locale : {u"en_US"_s, u"en_GB"_s}) {
        QLocale::setDefault(QLocale(locale));
        ImportWindow w;
        ScriptedPrompter script;
        DialogScript dialogs;
        dialogs.set = [dayFirst](XImportDialog& d) {
            d.checkboxReverseDates->setChecked(dayFirst);
        };
        dialogs.install();
        const int before = w.data().xManager.getCount();
        const QString path = write(name, bytes);
        XImport::import(path);
        // Put back before the first comparison: a failing QCOMPARE returns at once and would leave
        // the other locale to the tests that follow.
        QLocale::setDefault(QLocale(u"en_US"_s));
        QCOMPARE(w.data().xManager.getCount(), before + created);
        QCOMPARE(script.titles(), QStringList{title});
        QCOMPARE(script.boxes.last().text, text.arg(QDir::toNativeSeparators(path)));
        QCOMPARE(script.boxes.last().kind, Prompter::Kind::Information);
        // The checkpoint notice comes first; the count of what was left out ends the import.
        QCOMPARE(dialogs.notices.size(), created > 0 ? 1 : 0);
    }
}

// With the account's register and the root envelope's register open, an import brings each
// up to date once and neither moves row by row: the account's register is built once, as it
// turns to the uncleared and pending transactions, and the root's catches up in one layout
// change.
void Test_tst_ximport::openRegistersFollowOnce()
{
    ImportWindow w;
    ScriptedPrompter script;
    DialogScript dialogs;
    dialogs.install();
    XManager& store = w.data().xManager;
    // Owned by the window it is created for, so it is not deleted here.
    auto* tabs = new MainTabView(w.window.get());
    // The window has to know its tabs, so that the import can reach the open registers through it.
    w.window->tabView = tabs;
    const auto cleared = [&](int account, int envelope, int day, qint64 cents) {
        XTemplate t;
        t.type = XTemplateType::Simple;
        t.account = account;
        t.envelope = envelope;
        t.date = QDate(2024, 3, day);
        t.payee = u"Corner shop"_s;
        t.amount = KvDecimal::fromCount(cents);
        t.accountStatus = 3;
        return store.createXItem(t).getXid();
    };
    // Even days go to checking and odd days to savings, so the root envelope's register lists rows
    // that the account's register does not.
    for (int day = 1; day <= 6; ++day)
        cleared(day % 2 == 0 ? w.checking : w.savings, w.groceries, day, -100 * day);
    const int coffee = typeCoffee(w, QDate(2024, 3, 8));          // the statement confirms it
    const int unmarked = cleared(w.checking, w.dining, 9, -1234); // the statement lacks it

    // The account opens first and becomes tab 0, the root envelope tab 1; the casts below depend
    // on this order.
    tabs->openAccountView(w.checking, 0);
    tabs->openEnvelopeView(0, 0);
    QCOMPARE(tabs->count(), 2);
    auto* account = qobject_cast<XAccountView*>(tabs->widget(0));
    auto* root = qobject_cast<XEnvelopeView*>(tabs->widget(1));
    QVERIFY(account && root);
    // Spies cannot be copied, so they are held by pointer. Their order in the array is the order
    // of the expected counts below.
    const auto watch = [](XModel* model) {
        return std::array<std::unique_ptr<QSignalSpy>, 4>{
            std::make_unique<QSignalSpy>(model, &QAbstractItemModel::rowsInserted),
            std::make_unique<QSignalSpy>(model, &QAbstractItemModel::rowsRemoved),
            std::make_unique<QSignalSpy>(model, &QAbstractItemModel::modelReset),
            std::make_unique<QSignalSpy>(model, &QAbstractItemModel::layoutChanged)};
    };
    const auto counts = [](const std::array<std::unique_ptr<QSignalSpy>, 4>& spies) {
        QList<int> result;
        for (const auto& spy : spies)
            result.append(int(spy->count()));
        return result;
    };
    // Watching starts once the registers are open and filled, so only the signals of the import
    // are counted.
    const auto accountSignals = watch(account->model);
    const auto rootSignals = watch(root->model);

    XImport::import(write(u"open.csv"_s, csvStatement));
    QVERIFY(script.boxes.isEmpty());
    QCOMPARE(tabs->count(), 2);
    // The account's register is in front after the import, although the root's was opened last.
    QCOMPARE(tabs->currentWidget(), account);
    QCOMPARE(account->filterMode(), 2);
    // Rows inserted, removed, resets, layout changes.
    QCOMPARE(counts(accountSignals), (QList<int>{0, 0, 1, 0}));
    QCOMPARE(counts(rootSignals), (QList<int>{0, 0, 0, 1}));

    // The typed coffee now has the bank's confirmation. The record the statement lacks falls from
    // 3 to 1, even though its date lies within the statement's days.
    QCOMPARE(int(store.getXData(coffee).accountStatus), 2);
    QCOMPARE(int(store.getXData(unmarked).accountStatus), 1);
    // The signal counts say how often the registers changed, not whether they are right. Each list
    // is therefore compared with one built afresh from the same settings: a row missing, out of
    // order or with a stale running sum shows up here.
    for (XRegisterView* page :
         {static_cast<XRegisterView*>(account), static_cast<XRegisterView*>(root)}) {
        XIndex fresh;
        store.refreshXIndex(fresh, page->config.getSumMode(), page->config,
                            page->config.getSortInfo(), XSortContext());
        const XIndex& listed = page->model->getXIndex();
        QCOMPARE(listed.size(), fresh.size());
        for (int row = 0; row < fresh.size(); ++row) {
            QCOMPARE(listed[row].xid, fresh[row].xid);
            QCOMPARE(listed[row].sum, fresh[row].sum);
        }
    }
    // Having lost its cleared status, the unmatched record must be listed in the account's
    // filtered register.
    QVERIFY(account->model->indexFromId(unmarked, 0).isValid());
    // The balance line shows the cleared balance the import left.
    const KvDecimal balance = w.data().accountList.getAccountById(w.checking)->getRecBalance();
    // Prints the actual line on failure, since a plain check would only report that it was false.
    QVERIFY2(account->balanceText().contains(u"Cleared: "_s + balance.toString(1)),
             qPrintable(account->balanceText()));
}

QTEST_MAIN(Test_tst_ximport)
#include "tst_ximport.moc"
