// The start wizard: dividing incomes among the default envelopes, quitting on each page, the
// allocation-file reader, and a whole run as a new user makes it, saved and read back.
#include "accountlistmodel.h"
#include "accountlistview.h"
#include "accountlistwidget.h"
#include "accountpropertiesdialog.h"
#include "aplandialog.h"
#include "aplanmodel.h"
#include "budgetfiles.h"
#include "mainwindow.h"
#include "scriptedprompter.h"
#include "startwizarddialog.h"
#include "xtemplatenewdialog.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

using CentsList = QList<qint64>;

namespace {

// Envelope names in alphabetical order. The order matters: division() matches the nth expected
// amount with the nth name here. The tests compare this list with getEnvelopes(false).mid(1), so
// the first entry of the budget's own list is left out of the comparison.
const QStringList DefaultEnvelopes{u"Charity"_s,        u"Food"_s,       u"Housing"_s,
                                   u"Insurance"_s,      u"Medical"_s,    u"Miscellaneous"_s,
                                   u"Personal"_s,       u"Recreation"_s, u"Savings"_s,
                                   u"Transportation"_s, u"Utilities"_s};

// Builds a template without lines that is in the plan, so that initAPlan() has something to
// divide. The amount is given in cents: 333 stands for 3.33.
XTemplate income(const QString& name, XTemplateType type, int account, qint64 cents)
{
    XTemplate t;
    t.name = name;
    t.payee = name;
    t.type = type;
    t.account = account;
    // An envelope transfer takes envelope 0 as its source; with another type the field holds -1,
    // for no envelope.
    t.envelope = type == XTemplateType::EnvMult ? 0 : -1;
    t.inPlan = true;
    t.amount = KvDecimal::fromCount(cents);
    return t;
}

// Everything a budget holds that the wizard and the plan make: accounts with type and balance,
// envelopes with balance and plan flag, templates with kind, frequency, lines and validity.
QString describe(const BrelvoData& doc)
{
    QStringList lines;
    // These maps turn ids into names, so two budgets compare equal by what their templates refer
    // to, whatever ids they use. An id that is not in the map comes out as an empty string.
    QMap<int, QString> accounts;
    QMap<int, QString> envelopes;
    doc.accountList.getMap(accounts);
    doc.envelopeList.getMap(envelopes);
    for (const QString& name : doc.accountList.getAccounts(false, true)) {
        const Account* a = doc.accountList.getAccountByName(name);
        lines.append(u"account %1 type %2 balance %3"_s.arg(name)
                         .arg(int(a->getType()))
                         .arg(a->getBalance().toString(1)));
    }
    for (const QString& name : doc.envelopeList.getEnvelopes(false)) {
        const Envelope* e = doc.envelopeList.getEnvelopeByName(name);
        lines.append(u"envelope %1 balance %2 plan %3"_s.arg(name)
                         .arg(e->getBalance().toString(1))
                         .arg(e->isInPlan()));
    }
    for (const QString& name : doc.templateList.getTemplates(false)) {
        const XTemplate t = doc.templateList.getTemplate(name);
        // The two-string arg() call fills %7 and %8 in one pass, so a percent sign in the account
        // name cannot be taken for the envelope's place marker. %10 is read as marker ten and is
        // filled last.
        lines.append(u"template %1 type %2 plan %3 %4x%5/%6 account %7 envelope %8 amount %9 "
                     "valid %10"_s.arg(name)
                         .arg(int(t.type))
                         .arg(t.inPlan)
                         .arg(t.count)
                         .arg(t.period)
                         .arg(t.span)
                         .arg(accounts.value(t.account), envelopes.value(t.envelope))
                         .arg(t.amount.toString(1))
                         .arg(t.isValid(doc.accountList, doc.envelopeList).ok));
        // Account lines come first, then envelope lines, each in stored order, so a reordering of
        // lines shows up as a difference.
        for (const QList<XTemplate>* list : {&t.actLines, &t.envLines}) {
            for (const XTemplate& l : *list)
                lines.append(u"  line %1 %2 %3 %4"_s.arg(int(l.type))
                                 .arg(envelopes.value(l.envelope), l.payee, l.amount.toString(1)));
        }
    }
    return lines.join(u'\n');
}

} // namespace

// Each test row runs against a fresh main window and an emptied budget, made by init(). Wizards
// under test are created on that window and change its budget directly, so the tests check the
// outcome through doc(). Dialogs and message boxes go to the scripted prompter, where a test
// answers them through onDialog or reads what was recorded.
class TestStartWizard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void division_data();
    void division();
    void quit_data();
    void quit();
    void newDocumentWithWizardOff();
    void nextNeedsAnAccount();
    void pagesAndButtons();
    void readAllocationFile_data();
    void readAllocationFile();
    void allocationFileSkipsIncomePage();
    void helpAndIntroductionLink();
    void fullRunSavedAndReadBack();

private:
    // Usable only between init() and cleanup(), as the budget belongs to the window.
    BrelvoData& doc() { return m_window->data; }
    // The wizard moved on to page, adding an account before the accounts page is left.
    void goTo(StartWizardDialog& wizard, int page);
    // Returns the path even when the file could not be opened for writing.
    QString writeFile(const QString& name, const QByteArray& content);

    // Lives as long as the test object, so files written by one row are still there for the next;
    // writeFile() truncates for that reason.
    QTemporaryDir m_dir;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<ScriptedPrompter> m_prompter;
};

void TestStartWizard::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QStandardPaths::setTestModeEnabled(true);
    // QSettings::setPath() affects only objects created afterwards, so both formats are redirected
    // here, before init() makes the first window. The user's own settings stay out of the tests.
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, m_dir.filePath(u"settings"_s));
    // The process id keeps test runs going on at the same time from sharing one key.
    qputenv("BRELVO_IPC_KEY",
            "brelvo-test-" + QByteArray::number(QCoreApplication::applicationPid()));
}

void TestStartWizard::init()
{
    // Settings are cleared before the window is made, so a value stored by an earlier test is gone
    // by the time the window could read it.
    clearAppSettings();
    m_window = std::make_unique<MainWindow>();
    m_prompter = std::make_unique<ScriptedPrompter>();
    doc().clear();
}

void TestStartWizard::cleanup()
{
    // The prompter goes first, the reverse of the order in init().
    m_prompter.reset();
    m_window.reset();
}

// Clicks Next until the page is reached, as a user would, so whatever Next does on the way happens
// too: leaving page 3 opens the plan dialog through the prompter. Page 1 is passed over when the
// wizard has no allocation file. The final QCOMPARE ends only this helper; the calling test runs
// on after a mismatch.
void TestStartWizard::goTo(StartWizardDialog& wizard, int page)
{
    while (wizard.page() < page) {
        // Next refuses to leave page 2 while there is no account, so without this the loop would
        // not end.
        if (wizard.page() == 2 && doc().accountList.getCount(false) == 0)
            addAccount(doc(), u"Bank"_s);
        wizard.btnNext->click();
    }
    QCOMPARE(wizard.page(), page);
}

QString TestStartWizard::writeFile(const QString& name, const QByteArray& content)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
    // The file is closed on leaving this function, so its contents are written out before the
    // caller uses the path.
    return path;
}

void TestStartWizard::division_data()
{
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<int>("type");
    QTest::addColumn<CentsList>("lines");

    const int act = int(XTemplateType::ActMult);
    const int env = int(XTemplateType::EnvMult);
    QTest::newRow("3.33") << 333LL << act << CentsList{33, 30, 83, 27, 27, 17, 17, 17, 33, 27, 22};
    // The amounts fit shares of 10, 9, 25, 8, 8, 5, 5, 5, 10, 8 and 7 percent, each rounded to the
    // cent, with the last envelope taking what is left. For 333 cents the first ten come to 311,
    // so Utilities gets 22, although 7 percent would round to 23.
    QTest::newRow("1234.56") << 123456LL << act << CentsList{12346, 11111, 30864, 9876, 9876, 6173,
                                                             6173,  6173,  12346, 9876, 8642};
    // Each share of one cent rounds to zero, even the 25 percent one, so the remainder rule gives
    // the whole cent to the last envelope.
    QTest::newRow("0.01") << 1LL << act << CentsList{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    // Negative amounts round as the mirror image of positive ones: 9 percent of -333 is -29.97 and
    // becomes -30.
    QTest::newRow("-3.33") << -333LL << act
                           << CentsList{-33, -30, -83, -27, -27, -17, -17, -17, -33, -27, -22};
    // The same division is expected for an envelope transfer; only the list that holds the lines
    // and their type differ.
    QTest::newRow("an envelope transfer of 3.33")
        << 333LL << env << CentsList{33, 30, 83, 27, 27, 17, 17, 17, 33, 27, 22};
}

void TestStartWizard::division()
{
    QFETCH(qint64, amount);
    QFETCH(int, type);
    QFETCH(CentsList, lines);

    const int account = addAccount(doc(), u"Bank"_s);
    doc().templateList.create(income(u"Salary"_s, XTemplateType(type), account, amount));
    XTemplate other = income(u"Gift"_s, XTemplateType::ActMult, account, 500);
    // Out of the plan, this template serves as the control: initAPlan() must divide Salary and
    // leave Gift without lines.
    other.inPlan = false;
    doc().templateList.create(other);

    StartWizardDialog wizard(QString(), m_window.get());
    // Called directly, without going through the pages, so only the division is tested.
    wizard.initAPlan();

    QCOMPARE(doc().envelopeList.getEnvelopes(false).mid(1), DefaultEnvelopes);
    const XTemplate t = doc().templateList.getTemplate(u"Salary"_s);
    const bool accountSplit = type == int(XTemplateType::ActMult);
    // An account template keeps its split in actLines, an envelope transfer in envLines. The other
    // list has to stay empty, or the amount would be split twice.
    const QList<XTemplate>& made = accountSplit ? t.actLines : t.envLines;
    QVERIFY((accountSplit ? t.envLines : t.actLines).isEmpty());
    CentsList cents;
    for (int i = 0; i < made.size(); ++i) {
        const XTemplate& line = made.at(i);
        cents.append(line.amount.count());
        QCOMPARE(line.type,
                 accountSplit ? XTemplateType::ActMultKid : XTemplateType::EnvMultKidXfer);
        QCOMPARE(line.payee, accountSplit ? u"Allocation"_s : u"Transfer"_s);
        QCOMPARE(doc().envelopeList.getEnvelopeById(line.envelope)->getName(),
                 DefaultEnvelopes.at(i));
    }
    QCOMPARE(cents, lines);
    // Dividing must not change the template's own amount, which the expected lines add up to
    // exactly, such as 33 + 30 + 83 and so on up to 333.
    QCOMPARE(t.amount.count(), amount);
    QVERIFY(t.isValid(doc().accountList, doc().envelopeList).ok);
    // A template out of the plan is left alone.
    QVERIFY(doc().templateList.getTemplate(u"Gift"_s).actLines.isEmpty());
}

void TestStartWizard::quit_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("income");
    // The accounts expected after quitting. With none added, the wizard leaves a checking account
    // called "New Account", so the budget can be used at once.
    QTest::addColumn<QStringList>("accounts");

    QTest::newRow("first page of a new document") << 0 << false << QStringList{u"New Account"_s};
    QTest::newRow("after an account was added") << 2 << false << QStringList{u"Bank"_s};
    QTest::newRow("after an income was added") << 3 << true << QStringList{u"Bank"_s};
    QTest::newRow("the last page adds nothing") << 4 << true << QStringList{u"Bank"_s};
}

void TestStartWizard::quit()
{
    QFETCH(int, page);
    QFETCH(bool, income);
    QFETCH(QStringList, accounts);

    StartWizardDialog wizard(QString(), m_window.get());
    // The account is added up front, so goTo() finds one and does not add a second.
    if (page >= 2)
        addAccount(doc(), u"Bank"_s);
    // The leading :: is needed because the fetched bool named income hides the helper function.
    // Both rows with an income also have page 3 or 4, so the account at index 1 exists by now.
    if (income)
        doc().templateList.create(::income(u"Salary"_s, XTemplateType::ActMult,
                                           doc().accountList.getAccountByIndex(1)->getId(), 333));
    goTo(wizard, page);
    const QString before = describe(doc());
    // The last page offers no Cancel button, but reject() can still be reached, for instance with
    // the Escape key, and then must not change the finished budget.
    if (page == 4)
        QVERIFY(wizard.btnCancel->isHidden());
    wizard.reject();

    QCOMPARE(wizard.result(), int(QDialog::Rejected));
    if (page == 4)
        QCOMPARE(describe(doc()), before);
    QCOMPARE(doc().accountList.getAccounts(false, false), accounts);
    QCOMPARE(doc().accountList.getAccountByName(accounts.first())->getType(),
             AccountType::Checking);
    QCOMPARE(doc().envelopeList.getEnvelopes(false).mid(1), DefaultEnvelopes);
    // The window's account tree has to show the one account under its first top-level row, which
    // proves that the view was brought up to date as well as the data.
    QCOMPARE(m_window->accountListWidget->model->rowCount(
                 m_window->accountListWidget->model->index(0, 0)),
             1);
    // On page 3 the plan dialog has not been opened yet, but quitting there still has to leave the
    // income divided, with one line for each of the 11 default envelopes.
    if (income) {
        const XTemplate t = doc().templateList.getTemplate(u"Salary"_s);
        QCOMPARE(t.actLines.size(), 11);
        QVERIFY(t.isValid(doc().accountList, doc().envelopeList).ok);
    } else {
        QCOMPARE(doc().templateList.size(), 0);
    }
}

void TestStartWizard::newDocumentWithWizardOff()
{
    addAccount(doc(), u"Old"_s);
    // An unmodified budget lets doFileNew() go ahead without a question about unsaved changes.
    doc().setModified(false);
    m_window->showStartWizard = false;
    m_window->doFileNew();
    QCOMPARE(m_prompter->dialogs, 0);
    // Turning the wizard off holds for one new document only: doFileNew() sets the flag again, and
    // the second call below relies on that.
    QVERIFY(m_window->showStartWizard);
    QCOMPARE(doc().accountList.getAccounts(false, false), QStringList{u"New Account"_s});
    QCOMPARE(doc().envelopeList.getEnvelopes(false).mid(1), DefaultEnvelopes);
    QCOMPARE(doc().templateList.size(), 0);

    // With the wizard on, it is shown.
    int shown = 0;
    // Answers the dialog without pressing anything in it; the test only counts whether a start
    // wizard was asked for.
    m_prompter->onDialog = [&](QDialog& dialog) {
        shown += qobject_cast<StartWizardDialog*>(&dialog) ? 1 : 0;
        return int(QDialog::Accepted);
    };
    doc().setModified(false);
    m_window->doFileNew();
    QCOMPARE(shown, 1);
}

void TestStartWizard::nextNeedsAnAccount()
{
    StartWizardDialog wizard(QString(), m_window.get());
    // Without an allocation file, Next leads from page 0 straight to page 2.
    wizard.btnNext->click();
    QCOMPARE(wizard.page(), 2);
    wizard.btnNext->click();
    QCOMPARE(wizard.page(), 2);
    // Exactly one box so far: the first click went through without a complaint and the second was
    // refused.
    QCOMPARE(m_prompter->titles(), QStringList{u"No Accounts"_s});
    QCOMPARE(m_prompter->boxes.first().text, u"You must add at least one Account."_s);
    // A group is no account.
    doc().accountList.insertAccount(0, AccountType::Group, 0);
    wizard.btnNext->click();
    QCOMPARE(wizard.page(), 2);
    addAccount(doc(), u"Bank"_s);
    wizard.btnNext->click();
    QCOMPARE(wizard.page(), 3);
}

void TestStartWizard::pagesAndButtons()
{
    StartWizardDialog wizard(QString(), m_window.get());
    QCOMPARE(wizard.windowTitle(), u"Start Wizard"_s);
    QVERIFY(!(wizard.windowFlags() & Qt::WindowContextHelpButtonHint));
    // Indexed by page number, so panels[page] is the one panel that may be visible on that page.
    QFrame* const panels[] = {wizard.frIntro, wizard.frAPRIntro, wizard.frAccount, wizard.frIncome,
                              wizard.frFinal};
    int dialogs = 0;
    // Rejecting the plan dialog does not hold the wizard back: it still reaches page 4.
    m_prompter->onDialog = [&](QDialog& dialog) {
        dialogs += qobject_cast<APlanDialog*>(&dialog) ? 1 : 0;
        return int(QDialog::Rejected);
    };
    // Page 1 is missing because this wizard has no allocation file. Each goTo() carries on from
    // the page before; the step from 2 to 3 also adds the account.
    for (const int page : {0, 2, 3, 4}) {
        goTo(wizard, page);
        for (int p = 0; p < 5; ++p)
            QCOMPARE(panels[p]->isHidden(), p != page);
        QCOMPARE(wizard.btnCancel->isHidden(), page == 4);
        QCOMPARE(wizard.btnNext->text(), page == 4 ? u"Finish"_s : u"&Next"_s);
    }
    // Next on the income page opened the plan over the wizard.
    QCOMPARE(dialogs, 1);
    wizard.btnNext->click();
    QCOMPARE(wizard.result(), int(QDialog::Accepted));

    // No file of this name needs to exist here: a path that is not empty is enough to make the
    // wizard open on page 1.
    StartWizardDialog withFile(m_dir.filePath(u"plan.apw"_s), m_window.get());
    QCOMPARE(withFile.page(), 1);
    QVERIFY(!withFile.frAPRIntro->isHidden());
    QVERIFY(withFile.frIntro->isHidden());
}

void TestStartWizard::readAllocationFile_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("expected"); // described templates, "" for none

    // The nth amount after an envelope's label belongs to the nth template. Food gives 100.00 to
    // Pay and 5 to Bonus; Rent gives 0 to Pay, which makes no line, and 1,000.50 to Bonus. Bonus
    // thus totals 1,005.50. The expected text lists Bonus first, not in file order.
    const QByteArray two = "<plan><templates><label>Pay</label><label>Bonus</label></templates>"
                           "<envelopes><label>Food</label><amount>100.00</amount>"
                           "<amount>5</amount><label>Rent</label><amount>0</amount>"
                           "<amount>1,000.50</amount></envelopes></plan>";
    QTest::newRow("two templates, two envelopes")
        << two << true << u"Bonus 1,005.50 | Food 5.00 | Rent 1,000.50\nPay 100.00 | Food 100.00"_s;
    // Both amounts go to Pay, as two separate lines for the same envelope that total 3.00. Bonus
    // is still created, with an amount of zero and no lines.
    QTest::newRow("a second label starts again at the first template")
        << QByteArray("<p><templates><label>Pay</label><label>Bonus</label></templates>"
                      "<envelopes><label>Food</label><amount>1</amount><label>Food</label>"
                      "<amount>2</amount></envelopes></p>")
        << true << u"Bonus 0.00\nPay 3.00 | Food 1.00 | Food 2.00"_s;
    QTest::newRow("amounts past the templates are skipped")
        << QByteArray("<p><templates><label>Pay</label></templates><envelopes><label>Food"
                      "</label><amount>1</amount><amount>2</amount></envelopes></p>")
        << true << u"Pay 1.00 | Food 1.00"_s;
    QTest::newRow("amounts before any envelope are skipped")
        << QByteArray("<p><templates><label>Pay</label></templates><envelopes><amount>7"
                      "</amount><label>Food</label><amount>1</amount></envelopes></p>")
        << true << u"Pay 1.00 | Food 1.00"_s;
    QTest::newRow("a label of blanks names no envelope")
        << QByteArray("<p><templates><label>Pay</label></templates><envelopes><label>  "
                      "</label><amount>4</amount></envelopes></p>")
        << true << u"Pay 0.00"_s;
    QTest::newRow("no template label") << QByteArray("<p><envelopes><label>Food</label>"
                                                     "<amount>1</amount></envelopes></p>")
                                       << false << QString();
    // Only the closing tag of the root is missing, so the error shows up after every label and
    // amount has been read. Even so, no template may be left in the budget.
    QTest::newRow("not well-formed")
        << QByteArray("<p><templates><label>Pay</label></templates><envelopes><label>Food"
                      "</label><amount>1</amount></envelopes>")
        << false << QString();
}

void TestStartWizard::readAllocationFile()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, result);
    QFETCH(QString, expected);

    // The only account in the budget, and the one that templates read from the file have to be
    // assigned to.
    const int account = addAccount(doc(), u"Bank"_s);
    StartWizardDialog wizard(writeFile(u"plan.apw"_s, xml), m_window.get());
    QCOMPARE(wizard.readAPW(), result);

    QStringList templates;
    for (const QString& name : doc().templateList.getTemplates(false)) {
        const XTemplate t = doc().templateList.getTemplate(name);
        QCOMPARE(t.type, XTemplateType::ActMult);
        QVERIFY(t.inPlan);
        QCOMPARE(t.account, account);
        QCOMPARE(t.span, 2);
        QVERIFY(t.isValid(doc().accountList, doc().envelopeList).ok);
        // Rebuilds the notation of the expected column: name and total, then each envelope with
        // its amount, separated by bars.
        QStringList parts{name + u' ' + t.amount.toString(1)};
        for (const XTemplate& line : t.actLines) {
            QCOMPARE(line.payee, u"Allocation"_s);
            parts.append(doc().envelopeList.getEnvelopeById(line.envelope)->getName() + u' ' +
                         line.amount.toString(1));
        }
        templates.append(parts.join(u" | "_s));
    }
    QCOMPARE(templates.join(u'\n'), expected);
    // Envelopes named by the file stay, read or not.
    if (xml.contains("<label>Food</label>") && xml.contains("<envelopes>"))
        QVERIFY(doc().envelopeList.envelopeExists(u"Food"_s));
    // Guards the row with the blank label: skipping its amounts is not enough, as no envelope with
    // an empty-looking name may be created either.
    for (const QString& name : doc().envelopeList.getEnvelopes(false))
        QVERIFY(!name.trimmed().isEmpty());
}

void TestStartWizard::allocationFileSkipsIncomePage()
{
    const QString path = writeFile(
        u"plan.apw"_s, "<p><templates><label>Pay</label></templates><envelopes><label>Food"
                       "</label><amount>10</amount></envelopes></p>");
    QStringList opened;
    m_prompter->onDialog = [&](QDialog& dialog) {
        opened.append(QString::fromLatin1(dialog.metaObject()->className()));
        return int(QDialog::Rejected);
    };
    addAccount(doc(), u"Bank"_s);
    StartWizardDialog wizard(path, m_window.get());
    // One click, from the allocation-file page to the accounts page; the account added above keeps
    // goTo() from adding another.
    goTo(wizard, 2);
    // Leaving the accounts page reads the file. When that works, the incomes are known, so the
    // wizard passes over page 3, opens the plan and ends up on page 4.
    wizard.btnNext->click();
    QCOMPARE(wizard.page(), 4);
    QCOMPARE(opened, QStringList{u"APlanDialog"_s});
    QVERIFY(doc().templateList.exists(u"Pay"_s));

    // A file that does not read leads to the income page.
    StartWizardDialog missing(m_dir.filePath(u"none.apw"_s), m_window.get());
    goTo(missing, 2);
    missing.btnNext->click();
    QCOMPARE(missing.page(), 3);
}

void TestStartWizard::helpAndIntroductionLink()
{
    StartWizardDialog wizard(QString(), m_window.get());
    wizard.btnHelp->click();
    // Emits the label's signal by hand in place of a mouse click. The prompter records the
    // address, so no browser is opened.
    emit wizard.label_2->linkActivated(u"Introduction"_s);
    QCOMPARE(m_prompter->urls.size(), 2);
    QVERIFY(m_prompter->urls.at(0).toString().endsWith(u"Start_Wizard"_s));
    QVERIFY(m_prompter->urls.at(1).toString().endsWith(u"Introduction"_s));
    // If the label opened links by itself, QLabel would not emit linkActivated and the handler
    // tested above would not run for a real click.
    QVERIFY(!wizard.label_2->openExternalLinks());
}

void TestStartWizard::fullRunSavedAndReadBack()
{
    // A new user: File, New; Next; an account with a starting balance; Next; a monthly income;
    // Next; the plan, with one envelope's share changed, accepted; Finish.
    QStringList seen;
    // This handler is entered again while it is still running: a click inside the wizard branch
    // opens the next dialog, which is answered by a nested call before click() returns. The names
    // in seen therefore stand in order of opening.
    m_prompter->onDialog = [&](QDialog& dialog) -> int {
        seen.append(QString::fromLatin1(dialog.metaObject()->className()));
        if (auto* wizard = qobject_cast<StartWizardDialog*>(&dialog)) {
            // The six clicks are: to the accounts page, add an account, to the income page, add an
            // income, through the plan dialog to the last page, and Finish.
            wizard->btnNext->click();
            wizard->btnAddAccount->click();
            wizard->btnNext->click();
            wizard->btnAddIncome->click();
            wizard->btnNext->click();
            wizard->btnNext->click();
            return wizard->result();
        }
        if (auto* account = qobject_cast<AccountPropertiesDialog*>(&dialog)) {
            account->name->setText(u"Bank"_s);
            account->startBal->setText(u"1,500.00"_s);
            // accept() runs the dialog's own checks and sets its result, which is handed back as
            // if the user had closed the dialog.
            account->accept();
            return account->result();
        }
        if (auto* incomeDialog = qobject_cast<XTemplateNewDialog*>(&dialog)) {
            incomeDialog->name->setText(u"Salary"_s);
            incomeDialog->editAmount->setText(u"2,000.00"_s);
            incomeDialog->accept();
            return incomeDialog->result();
        }
        if (auto* plan = qobject_cast<APlanDialog*>(&dialog)) {
            APlanModel* model = plan->model();
            // Rows are looked up by name, so the test does not depend on how the plan orders its
            // items.
            const int food = model->getItemRow(u"Food"_s);
            const int fun = model->getItemRow(u"Recreation"_s);
            // 180.00 and 100.00 of the month become 200.00 and 80.00.
            model->setData(model->index(food, 2), u"200"_s);
            // Recreation gives up the 20.00 that Food gains, so the plan still adds up to the
            // income of 2,000.00.
            model->setData(model->index(fun, 2), u"80"_s);
            plan->accept();
            return plan->result();
        }
        return int(QDialog::Rejected);
    };
    m_window->doFileNew();
    QCOMPARE(seen, (QStringList{u"StartWizardDialog"_s, u"AccountPropertiesDialog"_s,
                                u"XTemplateNewDialog"_s, u"APlanDialog"_s}));

    QCOMPARE(doc().accountList.getAccounts(false, false), QStringList{u"Bank"_s});
    QCOMPARE(doc().accountList.getAccountByName(u"Bank"_s)->getBalance().count(), 150000);
    QCOMPARE(doc().envelopeList.getEnvelopes(false).mid(1), DefaultEnvelopes);
    // The starting balance of 1,500.00, or 150000 cents, also has to appear in the balance of the
    // root envelope.
    QCOMPARE(doc().envelopeList.getRoot().getBalance().count(), 150000);
    const XTemplate salary = doc().templateList.getTemplate(u"Salary"_s);
    QCOMPARE(salary.amount.count(), 200000);
    // Changing two shares must alter existing lines, not add new ones: there is still one line for
    // each default envelope.
    QCOMPARE(salary.actLines.size(), 11);
    QCOMPARE(salary.getEnvelopeTotal(doc().envelopeList.getEnvelopeByName(u"Food"_s)->getId()),
             KvDecimal::fromCount(20000));
    QCOMPARE(
        salary.getEnvelopeTotal(doc().envelopeList.getEnvelopeByName(u"Recreation"_s)->getId()),
        KvDecimal::fromCount(8000));
    QVERIFY(doc().templateList.isValid(doc().accountList, doc().envelopeList));

    const QString path = m_dir.filePath(u"budget.brv"_s);
    doc().save(path);
    BrelvoData reread(BrelvoSettings::memoryOnly());
    reread.load(path);
    QVERIFY(reread.isValid());
    // Compares the two budgets as text, so a failure shows the differing content, and anything
    // describe() covers that is lost in saving or loading is caught.
    QCOMPARE(describe(reread), describe(doc()));
}

// Unlike a test run without a GUI, this one creates real widgets and therefore needs the full
// application object that QTEST_MAIN sets up.
QTEST_MAIN(TestStartWizard)
#include "tst_startwizard.moc"
