/*
 * Fills the dialog's widgets directly, calls its slots without showing it, and reads the outcome
 * from its result code, its xTemplate and what the prompter recorded. A run starts with cleared
 * settings and a new main window holding one account group with one account in it. The prompter
 * collects message boxes and opened addresses, so refusals and help can be checked without a user.
 * Settings paths are redirected once, before the first window exists.
 */
#include "mainwindowbase.h"
#include "scriptedprompter.h"
#include "xtemplatenewdialog.h"

#include <QSettings>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

// "Create Income Template": what OK builds, what it refuses, and how the frequency reads.
class TestXTemplateNewDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void accept_data();
    void accept();
    void opensReadyToType();
    void frequencyWording_data();
    void frequencyWording();
    void withoutAccountsNoAccount();
    void helpOpensTopic();

private:
    // Holds the settings written during the tests and is deleted together with the test object.
    QTemporaryDir m_dir;
    std::unique_ptr<MainWindowBase> m_window;
    // Has to exist before a dialog reports anything, since the tests read boxes and urls from it.
    std::unique_ptr<ScriptedPrompter> m_prompter;
    int m_group = -1; // the first node below the account root: a group
};

// QSettings::setPath() does not affect settings objects that already exist, so this runs before
// the first window is created.
void TestXTemplateNewDialog::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QStandardPaths::setTestModeEnabled(true);
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, m_dir.path());
}

// Settings are cleared before the window is built, so it cannot start with values left by the
// previous run.
void TestXTemplateNewDialog::init()
{
    clearAppSettings();
    m_window = std::make_unique<MainWindowBase>();
    m_prompter = std::make_unique<ScriptedPrompter>();
    AccountList& accounts = m_window->data.accountList;
    // The group sits directly below root 0 and the checking account inside the group, so a
    // template that gets m_group took the first node, not the first real account.
    m_group = accounts.insertAccount(0, AccountType::Group, 0);
    accounts.getAccountById(m_group)->setField(AccountField::Name, u"Bank"_s);
    const int checking = accounts.insertAccount(m_group, AccountType::Checking, 0);
    accounts.getAccountById(checking)->setField(AccountField::Name, u"Checking"_s);
}

void TestXTemplateNewDialog::cleanup()
{
    m_prompter.reset();
    m_window.reset();
}

// The type column holds the number of the expected XTemplateType: kind 0 gives 3 and kind 1, the
// envelope transfer, gives 4. For refused rows type and cents are not looked at.
void TestXTemplateNewDialog::accept_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("withAmount");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("period");
    QTest::addColumn<int>("span");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("refusal"); // empty: accepted
    QTest::addColumn<int>("type");
    QTest::addColumn<qint64>("cents");

    // A null string, unlike an empty one, tells the test to leave the amount field untouched.
    const QString noAmount;
    QTest::newRow("OK at once") << u"New Template"_s << false << 0 << u"1"_s << u"1"_s << 2
                                << noAmount << QString() << 3 << 0LL;
    QTest::newRow("empty") << QString() << true << 0 << u"1"_s << u"1"_s << 2 << u"5"_s
                           << u"The Template must have a name."_s << 0 << 0LL;
    QTest::newRow("exact repeat") << u"Pay"_s << true << 0 << u"1"_s << u"1"_s << 2 << u"5"_s
                                  << u"The Template must have a unique name."_s << 0 << 0LL;
    // Names are compared with regard to case, so "pay" is accepted beside the existing "Pay".
    QTest::newRow("other case") << u"pay"_s << true << 0 << u"1"_s << u"1"_s << 2 << u"5"_s
                                << QString() << 3 << 500LL;
    // The name is not trimmed: three blanks are neither empty nor a repeat, and they are stored as
    // they are.
    QTest::newRow("blanks") << u"   "_s << true << 0 << u"1"_s << u"1"_s << 2 << u"5"_s << QString()
                            << 3 << 500LL;
    QTest::newRow("envelope transfer")
        << u"Bonus"_s << true << 1 << u"1"_s << u"1"_s << 3 << u"12"_s << QString() << 4 << 1200LL;
    QTest::newRow("thousands separators") << u"Salary"_s << true << 0 << u"2"_s << u"3"_s << 1
                                          << u"1,234.50"_s << QString() << 3 << 123450LL;
    // setText() does not emit editingFinished, so the correction seen in frequencyWording() does
    // not run here. The text "x" reaches accept() and is stored as a count of 0.
    QTest::newRow("no number in the count")
        << u"Odd"_s << true << 0 << u"x"_s << u"1"_s << 0 << u"1"_s << QString() << 3 << 100LL;
}

void TestXTemplateNewDialog::accept()
{
    QFETCH(QString, name);
    QFETCH(bool, withAmount);
    QFETCH(int, kind);
    QFETCH(QString, count);
    QFETCH(QString, period);
    QFETCH(int, span);
    QFETCH(QString, amount);
    QFETCH(QString, refusal);
    QFETCH(int, type);
    QFETCH(qint64, cents);

    const QStringList names{u"Pay"_s, u"Rent"_s};
    XTemplateNewDialog dialog(names, withAmount, m_window.get());
    dialog.name->setText(name);
    dialog.xType->setCurrentIndex(kind);
    dialog.editCount->setText(count);
    dialog.editPeriod->setText(period);
    dialog.cbSpan->setCurrentIndex(span);
    if (!amount.isNull())
        dialog.editAmount->setText(amount);
    dialog.accept();

    // Rejected is also the result code of a dialog that has not finished, so the message box and
    // the untouched type None are what prove the refusal.
    if (!refusal.isEmpty()) {
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(m_prompter->boxes.size(), 1);
        QCOMPARE(m_prompter->boxes.first().title, u"Template Error"_s);
        QCOMPARE(m_prompter->boxes.first().text, refusal);
        QCOMPARE(dialog.xTemplate.type, XTemplateType::None);
        return;
    }
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(m_prompter->boxes.isEmpty());
    const XTemplate& t = dialog.xTemplate;
    QCOMPARE(int(t.type), type);
    QCOMPARE(t.name, name);
    QCOMPARE(t.payee, name);
    QCOMPARE(t.amount.count(), cents);
    QVERIFY(t.inPlan);
    QCOMPARE(t.count, count.toInt());
    QCOMPARE(t.period, period.toInt());
    QCOMPARE(t.span, span);
    // The first node below the root, a group though it is.
    QCOMPARE(t.account, m_group);
    // An envelope transfer pays from the root envelope.
    QCOMPARE(t.envelope, type == 4 ? 0 : -1);
    QVERIFY(t.actLines.isEmpty() && t.envLines.isEmpty());
    // Of the accepted rows just "OK at once" has a zero amount, so the validity check covers the
    // untouched default template.
    if (cents == 0)
        QVERIFY(t.isValid(m_window->data.accountList, m_window->data.envelopeList).ok);
}

// The whole default name is selected and has the focus, so the first key typed replaces it.
void TestXTemplateNewDialog::opensReadyToType()
{
    XTemplateNewDialog dialog({}, false, m_window.get());
    QCOMPARE(dialog.windowTitle(), u"Create Income Template"_s);
    QCOMPARE(dialog.name->text(), u"New Template"_s);
    QCOMPARE(dialog.name->selectedText(), u"New Template"_s);
    QCOMPARE(dialog.focusWidget(), dialog.name);
    // isHidden() tells whether a widget was hidden explicitly. isVisible() would be false for all
    // of them, because the dialog is not shown.
    QVERIFY(dialog.labelAmount->isHidden());
    QVERIFY(dialog.editAmount->isHidden());
    QCOMPARE(dialog.cbSpan->currentIndex(), 2);
    QCOMPARE(dialog.xType->currentIndex(), 0);
    QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
    XTemplateNewDialog withAmount({}, true, m_window.get());
    QVERIFY(!withAmount.editAmount->isHidden());
}

// The count decides between "time" and "times", the period between "Month" and "Months". A count
// of 0 or without a number is rewritten as 1, so its label is singular.
void TestXTemplateNewDialog::frequencyWording_data()
{
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("countShown");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("month");

    QTest::newRow("once a month") << u"1"_s << u"1"_s << u"1"_s << u"time, every"_s << u"Month"_s;
    QTest::newRow("twice every 2 months")
        << u"2"_s << u"2"_s << u"2"_s << u"times, every"_s << u"Months"_s;
    QTest::newRow("zero becomes once")
        << u"0"_s << u"3"_s << u"1"_s << u"time, every"_s << u"Months"_s;
    QTest::newRow("letters become once")
        << u"often"_s << u"1"_s << u"1"_s << u"time, every"_s << u"Month"_s;
}

void TestXTemplateNewDialog::frequencyWording()
{
    QFETCH(QString, count);
    QFETCH(QString, period);
    QFETCH(QString, countShown);
    QFETCH(QString, label);
    QFETCH(QString, month);

    XTemplateNewDialog dialog({}, true, m_window.get());
    // Selects an entry other than the month, to show that renaming entry 2 does not move the
    // selection.
    dialog.cbSpan->setCurrentIndex(3);
    dialog.editCount->setText(count);
    // Emitted by hand because setText() does not do it; in use it comes with Enter or with leaving
    // the field.
    emit dialog.editCount->editingFinished();
    dialog.editPeriod->setText(period);
    emit dialog.editPeriod->editingFinished();
    QCOMPARE(dialog.editCount->text(), countShown);
    QCOMPARE(dialog.labelFrequency->text(), label);
    QCOMPARE(dialog.cbSpan->itemText(2), month);
    QCOMPARE(dialog.cbSpan->currentIndex(), 3);
}

// A missing account is no reason to refuse: the template is accepted and carries -1 as its account
// id.
void TestXTemplateNewDialog::withoutAccountsNoAccount()
{
    m_window->data.clear();
    XTemplateNewDialog dialog({}, false, m_window.get());
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.xTemplate.account, -1);
}

// Checks just the end of the address, the topic name, so the test does not depend on where the
// help is hosted.
void TestXTemplateNewDialog::helpOpensTopic()
{
    XTemplateNewDialog dialog({}, false, m_window.get());
    dialog.onHelpRequested();
    QCOMPARE(m_prompter->urls.size(), 1);
    QVERIFY(m_prompter->urls.first().toString().endsWith(u"New_Allocation_Plan_Template"_s));
}

QTEST_MAIN(TestXTemplateNewDialog)
#include "tst_xtemplatenewdialog.moc"
