/*
 * Checks the property, selection and deletion dialogs of accounts and envelopes without running
 * them modally: a test builds a dialog on the stack, sets its widgets and calls accept() or clicks
 * a button directly. The property dialogs write to an init record passed by reference, so the
 * outcome is read from that record, from result() and from the message boxes that m_prompter
 * records. The selection and deletion dialogs show tree models and are judged by which rows they
 * accept. init() builds a new window, prompter and pair of models for each test, and cleanup()
 * also sets the default locale, since some tests change it.
 */
#include "../fielddates.h"
#include "accountlistmodel.h"
#include "accountpropertiesdialog.h"
#include "accountselectdialog.h"
#include "envelopedeletedialog.h"
#include "envelopelistmodel.h"
#include "envelopepropertiesdialog.h"
#include "envelopeselectdialog.h"
#include "kvdatetools.h"
#include "panelfixture.h"

#include <QHeaderView>
#include <QPushButton>
#include <QtTest>

#include <optional>

using namespace Qt::StringLiterals;

class TestTreeDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void accountAccept_data();
    void accountAccept();
    void groupOffersOnlyGroup();
    void newAccountStartup();
    void typedStartDateKeepsItsCentury_data();
    void typedStartDateKeepsItsCentury();
    void envelopeAccept_data();
    void envelopeAccept();
    void watchdogToggleKeepsLimitText();
    void envelopeOpenedWithWatchdogOff();
    void accountSelectRefusesGroups();
    void selectDialogsShowNamesAndLeaveExpandedState();
    void heirChoices_data();
    void heirChoices();
    void helpTopics();

private:
    BrelvoData& data() { return m_fixture->window->data; }
    QModelIndex envelopeIndex(const QString& name)
    {
        return m_envelopes->getIndexFromId(m_fixture->envelope.value(name));
    }

    QTemporaryDir m_settingsDir;
    std::optional<PanelFixture> m_fixture;
    std::optional<ScriptedPrompter> m_prompter;
    AccountListModel* m_accounts = nullptr;
    EnvelopeListModel* m_envelopes = nullptr;
};

void TestTreeDialogs::initTestCase()
{
    QVERIFY(m_settingsDir.isValid());
    useTemporarySettings(m_settingsDir);
}

void TestTreeDialogs::init()
{
    clearAppSettings();
    m_fixture.emplace();
    m_prompter.emplace();
    m_accounts = new AccountListModel(m_fixture->window.get());
    m_envelopes = new EnvelopeListModel(m_fixture->window.get());
}

void TestTreeDialogs::cleanup()
{
    // Done after each test, passed or failed, so a locale chosen by one test does not reach the
    // next.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    m_prompter.reset();
    m_fixture.reset();
}

void TestTreeDialogs::accountAccept_data()
{
    QTest::addColumn<bool>("isNew");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("warning"); // empty: none
    QTest::addColumn<QString>("name");    // init's name afterwards

    const QString empty = u"Each Account must have a name. Please enter a non-blank name."_s;
    const QString taken =
        u"There is already an Account or Group with that name. Please enter a unique name."_s;
    // The dialog edits account A.
    QTest::newRow("empty") << false << QString() << false << empty << u"A"_s;
    QTest::newRow("blanks only") << false << u"   "_s << false << empty << u"A"_s;
    QTest::newRow("taken") << false << u"B"_s << false << taken << u"A"_s;
    QTest::newRow("taken by a group") << false << u"G"_s << false << taken << u"A"_s;
    QTest::newRow("taken after trimming") << false << u" C "_s << false << taken << u"A"_s;
    // The text is compared with the original before it is trimmed; being equal, it skips the
    // search for other holders of the name.
    QTest::newRow("unchanged") << false << u"A"_s << true << QString() << u"A"_s;
    QTest::newRow("trailing blank counts as a change, finds itself")
        << false << u"A "_s << false << taken << u"A"_s;
    QTest::newRow("new name trimmed")
        << false << u"  Wallet "_s << true << QString() << u"Wallet"_s;
    // A new account has no name of its own to leave unchanged, so the name it opens with is
    // checked like any other.
    QTest::newRow("new account under a taken name") << true << u"A"_s << false << taken << u"A"_s;
}

void TestTreeDialogs::accountAccept()
{
    QFETCH(bool, isNew);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(QString, warning);
    QFETCH(QString, name);
    // A copy of A's data: the dialog changes this record on acceptance, and the checks below read
    // it.
    AccountInit init = data().accountList.getAccountByName(u"A"_s)->getInit();
    // Set before the dialog is built, so that the last check can see the address survive both
    // outcomes.
    init.url = u"bank.example"_s;
    AccountPropertiesDialog dialog(init, isNew, nullptr);
    dialog.name->setText(typed);
    dialog.description->setPlainText(u"Everyday"_s);
    // The enum value serves as the list index, so the dialog has to list the types in enum order
    // at least up to Cash.
    dialog.type->setCurrentIndex(int(AccountType::Cash));
    // Called without exec(): a refused accept() leaves result() at its starting value, which is
    // Rejected.
    dialog.accept();

    QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
    QCOMPARE(init.name, name);
    if (warning.isEmpty()) {
        QVERIFY(m_prompter->boxes.isEmpty());
    } else {
        QCOMPARE(m_prompter->boxes.size(), 1);
        QCOMPARE(m_prompter->boxes[0].title, u"Bad Account Name"_s);
        QCOMPARE(m_prompter->boxes[0].text, warning);
    }
    // A refusal changes nothing of init; an acceptance takes the rest of the form.
    QCOMPARE(init.description, accepted ? u"Everyday"_s : QString());
    QCOMPARE(init.type, accepted ? AccountType::Cash : AccountType::Checking);
    QCOMPARE(init.url, u"bank.example"_s);
}

void TestTreeDialogs::groupOffersOnlyGroup()
{
    AccountInit init{u"New Account Group"_s, AccountType::Group, QString(), QString()};
    AccountPropertiesDialog dialog(init, true, nullptr);
    QCOMPARE(dialog.type->count(), 1);
    QCOMPARE(dialog.type->itemText(0), u"Group"_s);
    // The dialog is never shown, so isVisible() would be false for everything; isHidden() tells
    // whether the widget itself was hidden.
    QVERIFY(dialog.editURL->isHidden());
    QVERIFY(dialog.startInfo->isHidden());
    dialog.name->setText(u"Old Accounts"_s);
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(init.type, AccountType::Group);
    QCOMPARE(init.name, u"Old Accounts"_s);
    // A group has no starting balance: the startup record stays at zero with an invalid date.
    QCOMPARE(dialog.startup.balance, KvDecimal());
    QVERIFY(!dialog.startup.date.isValid());

    // An account offers every type but Group and keeps its web address.
    AccountInit account{u"Card"_s, AccountType::CreditCard, QString(), u"card.example"_s};
    AccountPropertiesDialog edit(account, false, nullptr);
    QCOMPARE(edit.type->count(), 6);
    QCOMPARE(edit.type->currentText(), u"Credit Card"_s);
    QCOMPARE(edit.editURL->text(), u"card.example"_s);
    // Hidden because the account is not new; newAccountStartup() expects the block for a new one.
    QVERIFY(edit.startInfo->isHidden());
}

void TestTreeDialogs::newAccountStartup()
{
    // cleanup() sets this locale only after a test, so the first one to run would otherwise read
    // 3/4/2024 and 20.5 by the system's rules.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    AccountInit init{u"New Account"_s, AccountType::Checking, QString(), QString()};
    AccountPropertiesDialog dialog(init, true, nullptr);
    QVERIFY(!dialog.startInfo->isHidden());
    QCOMPARE(dialog.startBal->text(), u"0.00"_s);
    QCOMPARE(dialog.startNote->text(), u"Starting Balance"_s);
    QCOMPARE(KvDateTools::parse(dialog.startDate->text()), QDate::currentDate());
    dialog.name->setText(u"Cheque"_s);
    // The field takes a sum: 100 + 20.5 = 120.50, kept as 12,050 hundredths.
    dialog.startBal->setText(u"100+20.5"_s);
    dialog.startDate->setText(u"3/4/2024"_s);
    dialog.accept();
    QCOMPARE(dialog.startup.balance, KvDecimal::fromCount(12050));
    QCOMPARE(dialog.startup.date, QDate(2024, 3, 4));
    QCOMPARE(dialog.startup.note, u"Starting Balance"_s);
}

void TestTreeDialogs::typedStartDateKeepsItsCentury_data()
{
    fielddates::addRows();
}

// A starting date typed with all four digits of its year, and the edit finished, is that date
// however far from today.
void TestTreeDialogs::typedStartDateKeepsItsCentury()
{
    QFETCH(QString, locale);
    QFETCH(QDate, date);
    // Set before the dialog is built, so that the date field is created under the row's locale.
    QLocale::setDefault(QLocale(locale));
    AccountInit init{u"New Account"_s, AccountType::Checking, QString(), QString()};
    AccountPropertiesDialog dialog(init, true, nullptr);
    dialog.name->setText(u"Old Savings"_s);
    // The field opens with today's date; selecting it makes the typed text replace it.
    dialog.startDate->selectAll();
    QTest::keyClicks(dialog.startDate, fielddates::typed(date));
    // Ends the edit, so whatever the field does to a finished text has happened before accept()
    // reads the date.
    QTest::keyClick(dialog.startDate, Qt::Key_Return);
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.startup.date, date);
}

void TestTreeDialogs::envelopeAccept_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("watchdog");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("limit"); // init's limit afterwards, cents

    const QString empty = u"Each Envelope must have a name. Please provide a name."_s;
    const QString taken =
        u"There is already an Envelope with that name. Please enter a unique name."_s;
    // The dialog edits envelope A, limit 25.00; the form's limit reads 40.00.
    QTest::newRow("empty") << QString() << true << false << empty << u"A"_s << qint64(2500);
    QTest::newRow("taken") << u"C"_s << true << false << taken << u"A"_s << qint64(2500);
    QTest::newRow("root's name taken")
        << u"Envelopes"_s << true << false << taken << u"A"_s << qint64(2500);
    QTest::newRow("unchanged, watchdog on takes the limit")
        << u"A"_s << true << true << QString() << u"A"_s << qint64(4000);
    // The form reads 40.00 before the click, but with the watchdog off the limit is not taken
    // over, so 25.00 stays.
    QTest::newRow("watchdog off keeps the limit")
        << u"Food"_s << false << true << QString() << u"Food"_s << qint64(2500);
}

void TestTreeDialogs::envelopeAccept()
{
    QFETCH(QString, typed);
    QFETCH(bool, watchdog);
    QFETCH(bool, accepted);
    QFETCH(QString, warning);
    QFETCH(QString, name);
    QFETCH(qint64, limit);
    EnvelopeInit init = data().envelopeList.getEnvelopeByName(u"A"_s)->getInit();
    // Known starting values that differ from what the form will hold, so a change made by a
    // refused accept() would show.
    init.limit = KvDecimal::fromCount(2500);
    init.showRecBalance = false;
    EnvelopePropertiesDialog dialog(init, false, nullptr);
    dialog.name->setText(typed);
    dialog.limit->setText(u"40.00"_s);
    // click() toggles, so this relies on envelope A coming from the fixture with its watchdog on.
    if (!watchdog)
        dialog.showWatchdog->click();
    dialog.displayRec->setChecked(true);
    dialog.accept();

    QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
    QCOMPARE(init.name, name);
    QCOMPARE(init.limit, KvDecimal::fromCount(limit));
    QCOMPARE(init.watchdog, accepted ? watchdog : true);
    QCOMPARE(init.showRecBalance, accepted);
    QCOMPARE(m_prompter->boxes.isEmpty(), warning.isEmpty());
    if (!warning.isEmpty()) {
        QCOMPARE(m_prompter->boxes[0].title, u"Bad Envelope Name"_s);
        QCOMPARE(m_prompter->boxes[0].text, warning);
    }
}

void TestTreeDialogs::watchdogToggleKeepsLimitText()
{
    // The fifth value is the watchdog; envelopeOpenedWithWatchdogOff() passes false there.
    EnvelopeInit init{u"Food"_s, KvDecimal::fromCount(123456), QString(), true, true, true, false};
    EnvelopePropertiesDialog dialog(init, true, nullptr);
    QCOMPARE(dialog.limit->text(), u"1,234.56"_s);
    // Changed by hand, so that the text coming back must be the typed 99.00 and not the 1,234.56
    // of the record.
    dialog.limit->setText(u"99.00"_s);
    dialog.showWatchdog->click();
    QCOMPARE(dialog.limit->text(), u"Watchdog Off"_s);
    QVERIFY(!dialog.limit->isEnabled());
    dialog.showWatchdog->click();
    QCOMPARE(dialog.limit->text(), u"99.00"_s);
    QVERIFY(dialog.limit->isEnabled());
}

void TestTreeDialogs::envelopeOpenedWithWatchdogOff()
{
    EnvelopeInit init{u"Food"_s, KvDecimal::fromCount(5000), QString(), true, false, true, false};
    EnvelopePropertiesDialog dialog(init, false, nullptr);
    QCOMPARE(dialog.limit->text(), u"Watchdog Off"_s);
    QVERIFY(!dialog.showWatchdog->isChecked());
    // The limit has not been on screen yet, so its first showing has to come from the record:
    // 5,000 hundredths read 50.00.
    dialog.showWatchdog->click();
    QCOMPARE(dialog.limit->text(), u"50.00"_s);
}

void TestTreeDialogs::accountSelectRefusesGroups()
{
    AccountSelectDialog dialog(m_accounts, true, nullptr);
    // ClearAndSelect replaces the earlier choice, so the dialog sees one row at a time.
    const auto select = [&](const QString& name) {
        const QModelIndex index = m_accounts->getIndexFromId(m_fixture->account.value(name));
        dialog.accountView->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect |
                                                                QItemSelectionModel::Rows);
    };
    select(u"G"_s);
    dialog.accept();
    // The refused dialog stays usable: the same one accepts D below.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(m_prompter->titles(), QStringList{u"Invalid Account"_s});
    select(u"D"_s);
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    // Without accountsOnly a group is a choice.
    AccountSelectDialog any(m_accounts, false, nullptr);
    any.accountView->selectionModel()->select(m_accounts->index(0, 0),
                                              QItemSelectionModel::ClearAndSelect);
    any.accept();
    QCOMPARE(any.result(), int(QDialog::Accepted));
}

void TestTreeDialogs::selectDialogsShowNamesAndLeaveExpandedState()
{
    const int a = m_fixture->envelope.value(u"A"_s);
    // Collapsed in the data, so the dialog opens with A closed. Expanding it there must not be
    // written back, or browsing in the dialog would change the stored state.
    data().envelopeList.getEnvelopeById(a)->collapse();
    EnvelopeSelectDialog dialog(m_envelopes, nullptr);
    QCOMPARE(dialog.windowTitle(), u"Select Envelope"_s);
    for (int column = 1; column < 4; ++column)
        QVERIFY(dialog.envelopeView->isColumnHidden(column));
    QVERIFY(!dialog.envelopeView->header()->isHidden());
    QVERIFY(!dialog.envelopeView->isExpanded(envelopeIndex(u"A"_s)));
    dialog.envelopeView->expand(envelopeIndex(u"A"_s));
    QVERIFY(!data().envelopeList.getEnvelopeById(a)->isExpanded());

    EnvelopeDeleteDialog heir({a}, nullptr);
    QVERIFY(heir.envelopeView->header()->isHidden());
    QVERIFY(!heir.envelopeView->currentIndex().isValid());
    // No choice is -1 and not 0, because 0 is the id of the root, which is a valid heir.
    QCOMPARE(heir.heirId, -1);
}

void TestTreeDialogs::heirChoices_data()
{
    QTest::addColumn<QStringList>("deleted");
    QTest::addColumn<QString>("chosen"); // empty: nothing selected
    QTest::addColumn<QString>("title");  // empty: accepted
    QTest::addColumn<QString>("text");

    const QString itself =
        u"You cannot move items into the deleted Envelope. Please select a different Envelope."_s;
    const QString below = u"You cannot move items into a descendant of the deleted Envelope. "
                          "Please select a different Envelope."_s;
    QTest::newRow("nothing") << QStringList{u"A"_s} << QString() << u"Select Envelope"_s
                             << u"You must select an Envelope."_s;
    QTest::newRow("a deleted envelope")
        << QStringList{u"A"_s, u"B"_s} << u"A"_s << u"Cannot Delete Envelope"_s << itself;
    // The ids are checked in list order. A comes first and B lies below it, so the descendant
    // message appears before B is compared with itself.
    QTest::newRow("the deleted child, listed after its parent")
        << QStringList{u"A"_s, u"B"_s} << u"B"_s << u"Cannot Delete Envelope"_s << below;
    QTest::newRow("below a deleted envelope")
        << QStringList{u"A"_s} << u"B"_s << u"Cannot Delete Envelope"_s << below;
    QTest::newRow("another envelope") << QStringList{u"A"_s} << u"C"_s << QString() << QString();
    // The root is above both deleted envelopes, not below them, so it may take their items.
    QTest::newRow("the root") << QStringList{u"A"_s, u"C"_s} << u"Envelopes"_s << QString()
                              << QString();
}

void TestTreeDialogs::heirChoices()
{
    QFETCH(QStringList, deleted);
    QFETCH(QString, chosen);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QList<int> ids;
    for (const QString& name : deleted)
        ids << m_fixture->envelope.value(name);
    // The dialog is given only ids and no model, so the window's model has to be in place before
    // it is built; the indexes set below belong to this same model.
    m_fixture->window->envelopeListModel = m_envelopes;
    EnvelopeDeleteDialog dialog(ids, nullptr);
    // With nothing chosen the view is left without a current row, and accept() has to refuse.
    if (!chosen.isEmpty())
        dialog.envelopeView->setCurrentIndex(chosen == "Envelopes"_L1 ? m_envelopes->index(0, 0)
                                                                      : envelopeIndex(chosen));
    dialog.accept();
    if (title.isEmpty()) {
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // If the map has no entry for the root, value() gives 0, which is the root's id.
        QCOMPARE(dialog.heirId, m_fixture->envelope.value(chosen));
        QVERIFY(m_prompter->boxes.isEmpty());
    } else {
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(dialog.heirId, -1);
        QCOMPARE(m_prompter->titles(), QStringList{title});
        QCOMPARE(m_prompter->boxes[0].text, text);
    }
}

void TestTreeDialogs::helpTopics()
{
    AccountInit account{u"A"_s, AccountType::Checking, QString(), QString()};
    // The unnamed dialog lives to the end of the statement, so the click is handled while it
    // exists.
    AccountPropertiesDialog(account, false, nullptr)
        .buttonBox->button(QDialogButtonBox::Help)
        ->click();
    EnvelopeInit envelope;
    EnvelopePropertiesDialog(envelope, false, nullptr)
        .buttonBox->button(QDialogButtonBox::Help)
        ->click();
    AccountSelectDialog(m_accounts, true, nullptr)
        .buttonBox->button(QDialogButtonBox::Help)
        ->click();
    EnvelopeSelectDialog(m_envelopes, nullptr).buttonBox->button(QDialogButtonBox::Help)->click();
    EnvelopeDeleteDialog({}, nullptr).buttonBox->button(QDialogButtonBox::Help)->click();
    QStringList topics;
    // Only the last part of the path is compared, so the topics are checked whatever address
    // stands in front of them.
    for (const QUrl& url : std::as_const(m_prompter->urls))
        topics << url.path().section(u'/', -1);
    // The delete dialog comes last and shares the help topic of the envelope selection.
    QCOMPARE(topics,
             (QStringList{u"Account_Properties"_s, u"Envelope_Properties"_s, u"Select_Account"_s,
                          u"Select_Envelope"_s, u"Select_Envelope"_s}));
}

QTEST_MAIN(TestTreeDialogs)
#include "tst_treedialogs.moc"
