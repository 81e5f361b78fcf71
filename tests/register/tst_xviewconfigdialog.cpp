/*
 * Drives the filter dialog of a register against an in-memory filter record and checks what the
 * record holds afterwards. A typical test builds a fixture, constructs the dialog over a record,
 * works its widgets by keys, clicks or direct setters, then accepts or cancels. Accepting writes
 * the widgets back into the same record, so the record must outlive the dialog and any snapshot of
 * it has to be taken beforehand. The default locale and the prompter's dialog handler are shared
 * by the whole process, so they are put back after each test.
 */
#include "../fielddates.h"
#include "registerfixture.h"
#include "xviewconfig.h"
#include "xviewconfigdialog.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Every field the dialog shows, as text, so two records compare in one QCOMPARE.
QStringList fieldsOf(const XViewConfigData& d)
{
    const auto b = [](bool v) {
        return v ? u"1"_s : u"0"_s;
    };
    // Dates are written in ISO form and amounts as whole counts, so the text does not depend on
    // the locale under test and no cent is lost to formatting. An invalid date becomes an empty
    // string. A field left out of this list would go unchecked by the tests that compare records.
    return {b(d.anyDate),
            b(d.specificDay),
            b(d.dateRange),
            d.day.toString(Qt::ISODate),
            d.dateFrom.toString(Qt::ISODate),
            d.dateTo.toString(Qt::ISODate),
            b(d.anyCode),
            b(d.codeNumbers),
            b(d.codeNonNumbers),
            b(d.codeText),
            d.codeSearch,
            b(d.codeExact),
            b(d.codeRegex),
            b(d.codeCaseSensitive),
            b(d.anyPayee),
            b(d.payeeText),
            d.payeeSearch,
            b(d.payeeExact),
            b(d.payeeRegex),
            b(d.payeeCaseSensitive),
            b(d.anyType),
            b(d.transfersOnly),
            b(d.multiplesOnly),
            b(d.byEnvAct),
            b(d.includeDescendants),
            QString::number(d.envActId),
            b(d.anyAmount),
            b(d.anyDeposit),
            b(d.anyPayment),
            b(d.specificAmount),
            b(d.amountRange),
            QString::number(d.amount.count()),
            QString::number(d.amountFrom.count()),
            QString::number(d.amountTo.count()),
            b(d.anyCleared),
            b(d.clearedOnly),
            b(d.notCleared),
            b(d.notClearedOrPending),
            b(d.anyMemo),
            b(d.memoText),
            d.memoSearch,
            b(d.memoExact),
            b(d.memoRegex),
            b(d.memoCaseSensitive),
            b(d.anyImport),
            b(d.importsNew),
            b(d.importsNone),
            d.quickText};
}

// Acts on the pop-up menu of a date button once it is shown.
void whenPoppedUp(QObject* owner, std::function<void(QMenu*)> act)
{
    // The timer has to be running before the button is clicked, because the click does not return
    // until the pop-up has closed; the ticks arrive from the event loop that runs meanwhile.
    auto* poll = new QTimer(owner);
    QObject::connect(poll, &QTimer::timeout, owner, [poll, act, tries = 0]() mutable {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Without a menu the tick is counted and the wait goes on. At 20 ms a tick, the 250th miss
        // comes after about five seconds; then polling ends and act is not called.
        if (!menu && ++tries < 250)
            return;
        // Polling ends before act runs, so events processed inside act cannot trigger it a second
        // time.
        poll->stop();
        poll->deleteLater();
        if (menu)
            act(menu);
    });
    poll->start(20);
}

} // namespace

// The view filter dialog over a register's filter record: the record through the dialog and
// back, criteria that select themselves when a value is entered, the other side's list, and
// how dates and amounts are read.
class TestXViewConfigDialog : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    // Qt Test calls the slot with the _data suffix first and then runs its partner once for each
    // row it added, with cleanup() after each run.
    void unchangedRecordComesBackEqual_data();
    void unchangedRecordComesBackEqual();
    void newAccountRegisterDefaults();
    void envelopeRegisterListsAccounts();
    void enteringAValueSelectsItsCriterion();
    void calendarSelectsTheDate();
    void datesComeBackAsShownOrTyped_data();
    void datesComeBackAsShownOrTyped();
    void valuesAreRead();
    void cancelLeavesTheRecord();
    void checksPresetOpensAsChecks();
    void editRunsTheDialog();
};

// Undoes the process-wide changes a test may have made, even when it stopped early at a failed
// check. Without this, a German locale or a leftover handler would carry over into the next test.
void TestXViewConfigDialog::cleanup()
{
    Prompter::setDialogHandler({});
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// Three locales, each with a default and a filled record, give six rows. The locales differ in day
// and month order and in decimal sign, which the dialog's text fields have to survive in both
// directions.
void TestXViewConfigDialog::unchangedRecordComesBackEqual_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("filled");
    for (const char* locale : {"en_US", "en_GB", "de_DE"}) {
        QTest::addRow("%s, defaults", locale) << QString::fromLatin1(locale) << false;
        QTest::addRow("%s, every criterion set", locale) << QString::fromLatin1(locale) << true;
    }
}

void TestXViewConfigDialog::unchangedRecordComesBackEqual()
{
    QFETCH(QString, locale);
    QFETCH(bool, filled);
    RegisterFixture f;
    QLocale::setDefault(QLocale(locale));
    XViewConfigData data(XViewMode::Account);
    // Accepting stores the box's current entry even when any type is chosen, and an id without an
    // entry would come back as that of the first one. The record therefore starts with an id the
    // box can show.
    data.envActId = 0;
    if (filled) {
        data.anyDate = false;
        data.dateRange = true;
        // Values of criteria that are not chosen are set as well, here a single day beside a date
        // range, because they too must come back unchanged.
        data.day = QDate(2024, 2, 29);
        data.dateFrom = QDate(2023, 12, 1);
        data.dateTo = QDate(2025, 1, 13);
        data.anyCode = false;
        data.codeText = true;
        // The blanks around the text are deliberate: trimming the search text would make the
        // comparison fail.
        data.codeSearch = u"  10?  "_s;
        data.codeRegex = true;
        data.codeExact = true;
        data.anyPayee = false;
        data.payeeText = true;
        data.payeeSearch = u"Joe's \"Deli\""_s;
        data.payeeCaseSensitive = true;
        data.anyType = false;
        data.byEnvAct = true;
        data.envActId = f.groceries;
        data.includeDescendants = false;
        data.anyAmount = false;
        data.amountRange = true;
        // Counts are hundredths, so this is -0.05, and the range below runs from -1,234,567.89 to
        // 10,000.00. That covers a negative value under one unit as well as digit grouping.
        data.amount = KvDecimal::fromCount(-5);
        data.amountFrom = KvDecimal::fromCount(-123456789);
        data.amountTo = KvDecimal::fromCount(1000000);
        data.anyCleared = false;
        data.notCleared = true;
        data.anyMemo = false;
        data.memoText = true;
        data.memoSearch = u"rent"_s;
        data.memoExact = true;
        data.anyImport = false;
        data.importsNone = true;
        data.quickText = u"since 1/2/25"_s;
    }
    const QStringList before = fieldsOf(data);
    XViewConfigDialog dialog(data);
    dialog.show();
    // Focus can be given to a field only in an active window, so being merely exposed would not be
    // enough for the loop below.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // Focus passes through every field, as when a user tabs over them, then OK.
    for (QLineEdit* field : dialog.findChildren<QLineEdit*>()) {
        // A disabled field cannot take focus, and waiting for it would time out.
        if (!field->isEnabled())
            continue;
        field->setFocus();
        // Waits until the focus has really arrived. Moving on makes the previous field finish its
        // edit, which must neither rewrite its value nor select its criterion.
        QTRY_VERIFY(field->hasFocus());
    }
    dialog.buttonBox->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(fieldsOf(data), before);
}

void TestXViewConfigDialog::newAccountRegisterDefaults()
{
    RegisterFixture f;
    XViewConfig config(XViewMode::Account, f.checking, 0);
    XViewConfigDialog dialog(config.data);
    // Walks the "any" button of each of the eight criteria; the object name in the message tells
    // which one failed.
    for (QRadioButton* any :
         {dialog.rbAnyDate, dialog.rbAnyCode, dialog.rbAnyPyto, dialog.rbAnyType,
          dialog.rbAnyAmount, dialog.rbAnyCleared, dialog.rbAnyMemo, dialog.rbAnyImport})
        QVERIFY2(any->isChecked(), qPrintable(any->objectName()));
    QVERIFY(dialog.cbDescendants->isChecked());
    const QString today = QDate::currentDate().toString(u"M/d/yy"_s);
    QCOMPARE(dialog.editDay->text(), today);
    QCOMPARE(dialog.editDateFrom->text(), today);
    QCOMPARE(dialog.editDateTo->text(), today);
    QCOMPARE(dialog.editAmount->text(), u"0.00"_s);
    QCOMPARE(dialog.editAmountFrom->text(), u"0.00"_s);
    QCOMPARE(dialog.editAmountTo->text(), u"0.00"_s);
    QVERIFY(dialog.editCodeText->text().isEmpty());
    QVERIFY(dialog.editPytoText->text().isEmpty());
    QVERIFY(dialog.editMemoText->text().isEmpty());
    QCOMPARE(dialog.rbEnvAct->text(), u"Envelope"_s);
    QCOMPARE(dialog.comboEnvAct->currentText(), u"Envelopes"_s);
    QStringList entries;
    for (int i = 0; i < dialog.comboEnvAct->count(); ++i)
        entries.append(dialog.comboEnvAct->itemText(i));
    // An account register filters by envelope, so the box lists envelopes in tree order, beginning
    // with the root entry that is also the current one.
    QCOMPARE(entries, (QStringList{u"Envelopes"_s, u"Food"_s, u"Groceries"_s, u"Rent"_s}));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
}

void TestXViewConfigDialog::envelopeRegisterListsAccounts()
{
    RegisterFixture f;
    // Adds a group after the two existing accounts and puts a card inside it, so the list has a
    // nested account to find and a group to leave out.
    const int group = f.data().accountList.insertAccount(0, AccountType::Group, 2);
    f.data().accountList.getAccountById(group)->setName(u"Cards"_s);
    const int visa = f.data().accountList.insertAccount(group, AccountType::CreditCard, 0);
    f.data().accountList.getAccountById(visa)->setName(u"Visa"_s);
    XViewConfigData data(XViewMode::Envelope);
    data.envActId = visa;
    XViewConfigDialog dialog(data);
    QCOMPARE(dialog.rbEnvAct->text(), u"Account"_s);
    QStringList entries;
    for (int i = 0; i < dialog.comboEnvAct->count(); ++i)
        entries.append(dialog.comboEnvAct->itemText(i));
    // Neither the root nor the group "Cards" is offered, while "Visa" inside the group is. This
    // differs from the envelope list, which does include its root.
    QCOMPARE(entries, (QStringList{u"Checking"_s, u"Savings"_s, u"Visa"_s}));
    QCOMPARE(dialog.comboEnvAct->currentText(), u"Visa"_s);

    // An id that names no account leaves the first entry current.
    data.envActId = 4711;
    XViewConfigDialog other(data);
    QCOMPARE(other.comboEnvAct->currentIndex(), 0);
    // With "Any Transaction Type" chosen the box's entry is still stored.
    other.accept();
    QVERIFY(data.anyType);
    QCOMPARE(data.envActId, f.checking);
}

void TestXViewConfigDialog::enteringAValueSelectsItsCriterion()
{
    RegisterFixture f;
    XViewConfigData data(XViewMode::Account);
    XViewConfigDialog dialog(data);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    // Selecting the old text first makes the typed keys replace it instead of being added to it.
    const auto type = [](QLineEdit* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
    };
    type(dialog.editPytoText, u"Deli"_s);
    QVERIFY(dialog.rbPytoText->isChecked());
    type(dialog.editCodeText, u"1"_s);
    QVERIFY(dialog.rbCodeText->isChecked());
    type(dialog.editMemoText, u"m"_s);
    QVERIFY(dialog.rbMemoText->isChecked());
    type(dialog.editDay, u"3/4/25"_s);
    QVERIFY(dialog.rbSpecificDay->isChecked());
    // The day typed just before had chosen the single-day criterion; an entry in a range field
    // moves the choice on. The amounts below behave alike, so the criterion edited last wins.
    type(dialog.editDateTo, u"3/9/25"_s);
    QVERIFY(dialog.rbDateRange->isChecked());
    type(dialog.editAmount, u"5"_s);
    QVERIFY(dialog.rbAmountSpecific->isChecked());
    type(dialog.editAmountFrom, u"1"_s);
    QVERIFY(dialog.rbAmountRange->isChecked());
    QVERIFY(dialog.rbAnyType->isChecked());
    dialog.comboEnvAct->setFocus();
    // One step down from the root entry "Envelopes" reaches "Food", and changing the entry by key
    // selects the criterion just as typing does.
    QTest::keyClick(dialog.comboEnvAct, Qt::Key_Down);
    QVERIFY(dialog.rbEnvAct->isChecked());
    QCOMPARE(dialog.comboEnvAct->currentText(), u"Food"_s);

    dialog.accept();
    QVERIFY(data.payeeText && !data.anyPayee);
    QCOMPARE(data.payeeSearch, u"Deli"_s);
    QVERIFY(data.byEnvAct);
    QCOMPARE(data.envActId, f.food);
    QVERIFY(data.amountRange && !data.specificAmount);
    QVERIFY(data.dateRange && !data.specificDay);
}

void TestXViewConfigDialog::calendarSelectsTheDate()
{
    RegisterFixture f;
    XViewConfigData data(XViewMode::Account);
    data.dateFrom = QDate(2025, 3, 4);
    XViewConfigDialog dialog(data);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    // Closing the calendar without a pick changes nothing.
    whenPoppedUp(this, [](QMenu* menu) { QTest::keyClick(menu, Qt::Key_Escape); });
    dialog.buttonCalendarDateFrom->click();
    QCOMPARE(dialog.editDateFrom->text(), u"3/4/25"_s);
    QVERIFY(dialog.rbAnyDate->isChecked());

    // Proves that the callback found the calendar and ran to its end; otherwise a menu that did
    // not appear could not be told from a pick that had no effect.
    bool picked = false;
    whenPoppedUp(this, [&picked](QMenu* menu) {
        auto* calendar = menu->findChild<QCalendarWidget*>();
        if (!calendar)
            return;
        calendar->setSelectedDate(QDate(2025, 3, 18));
        // Setting the selected date only marks the day. Return, sent to the table inside the
        // calendar widget, confirms it as a user would.
        QTest::keyClick(calendar->findChild<QTableView*>(), Qt::Key_Return);
        picked = true;
    });
    dialog.buttonCalendarDateFrom->click();
    QVERIFY(picked);
    QCOMPARE(dialog.editDateFrom->text(), u"3/18/25"_s);
    QVERIFY(dialog.rbDateRange->isChecked());
}

void TestXViewConfigDialog::datesComeBackAsShownOrTyped_data()
{
    fielddates::addRows();
}

// The record's dates through the dialog untouched, or typed with four-digit years, come back
// as they were, however far from today.
void TestXViewConfigDialog::datesComeBackAsShownOrTyped()
{
    QFETCH(QString, locale);
    QFETCH(QDate, date);
    RegisterFixture f;
    QLocale::setDefault(QLocale(locale));
    XViewConfigData data(XViewMode::Account);
    // One date goes into all three fields, so each of them is tested with each row.
    data.day = data.dateFrom = data.dateTo = date;
    {
        XViewConfigDialog dialog(data);
        for (QLineEdit* field : {dialog.editDay, dialog.editDateFrom, dialog.editDateTo})
            QTest::keyClick(field, Qt::Key_Return); // each field finishes its edit
        dialog.accept();
    }
    QCOMPARE(data.day, date);
    QCOMPARE(data.dateFrom, date);
    QCOMPARE(data.dateTo, date);

    // Starts the second pass from a different date, so that a dialog which ignored the typing
    // would not pass by handing back the old value.
    data.day = data.dateFrom = data.dateTo = QDate(2000, 1, 1);
    XViewConfigDialog dialog(data);
    for (QLineEdit* field : {dialog.editDay, dialog.editDateFrom, dialog.editDateTo}) {
        field->selectAll();
        QTest::keyClicks(field, fielddates::typed(date));
        QTest::keyClick(field, Qt::Key_Return);
    }
    dialog.accept();
    QCOMPARE(data.day, date);
    QCOMPARE(data.dateFrom, date);
    QCOMPARE(data.dateTo, date);
}

void TestXViewConfigDialog::valuesAreRead()
{
    RegisterFixture f;
    XViewConfigData data(XViewMode::Account);
    XViewConfigDialog dialog(data);
    // Texts are set directly and no field finishes an edit, so accept() itself has to read them.
    // Text that is no date, or an empty field, yields an invalid date.
    dialog.editDay->setText(u"3/4/2025"_s);
    dialog.editDateFrom->setText(u"someday"_s);
    dialog.editDateTo->clear();
    // Amount fields accept arithmetic: 2*3.333 is 6.666, which rounds to 6.67 and is stored as
    // 667. "$1,234.5" gives 123450 with its sign and grouping ignored, and unreadable text gives
    // zero.
    dialog.editAmount->setText(u"2*3.333"_s);
    dialog.editAmountFrom->setText(u"$1,234.5"_s);
    dialog.editAmountTo->setText(u"lots"_s);
    dialog.accept();
    QCOMPARE(data.day, QDate(2025, 3, 4));
    QVERIFY(!data.dateFrom.isValid());
    QVERIFY(!data.dateTo.isValid());
    QCOMPARE(data.amount.count(), qint64(667));
    QCOMPARE(data.amountFrom.count(), qint64(123450));
    QCOMPARE(data.amountTo.count(), qint64(0));
}

void TestXViewConfigDialog::cancelLeavesTheRecord()
{
    RegisterFixture f;
    XViewConfigData data(XViewMode::Account);
    const QStringList before = fieldsOf(data);
    XViewConfigDialog dialog(data);
    dialog.editPytoText->setText(u"x"_s);
    dialog.rbClearedCleared->setChecked(true);
    // Both a text and a radio button were changed before this, so an equal record shows that edits
    // stay in the widgets until the dialog is accepted.
    dialog.buttonBox->button(QDialogButtonBox::Cancel)->click();
    QCOMPARE(fieldsOf(data), before);
}

void TestXViewConfigDialog::checksPresetOpensAsChecks()
{
    RegisterFixture f;
    // The last argument picks a preset: 0 gives the plain defaults tested above, while 4 asks for
    // numbered codes that are not yet cleared and leaves the payee open.
    XViewConfig config(XViewMode::Account, f.checking, 4);
    XViewConfigDialog dialog(config.data);
    QVERIFY(dialog.rbCodeNumber->isChecked());
    QVERIFY(dialog.rbClearedPending->isChecked());
    QVERIFY(dialog.rbAnyPyto->isChecked());
}

void TestXViewConfigDialog::editRunsTheDialog()
{
    RegisterFixture f;
    ScriptedPrompter prompter;
    XViewConfig config(XViewMode::Account, f.checking, 0);
    // The handler stands in for the user: it receives the dialog that edit() wants answered, and
    // its return value counts as the dialog's result. Any other kind of dialog is turned down,
    // which would make edit() report failure.
    Prompter::setDialogHandler([](QDialog& dialog) {
        auto* filter = qobject_cast<XViewConfigDialog*>(&dialog);
        if (!filter)
            return int(QDialog::Rejected);
        filter->rbTypeXfer->setChecked(true);
        filter->accept();
        return filter->result();
    });
    QVERIFY(config.edit(nullptr));
    QVERIFY(config.data.transfersOnly && !config.data.anyType);
    // The second run is rejected, so edit() must return false and the choice stored by the first
    // run must still be there.
    Prompter::setDialogHandler([](QDialog&) { return int(QDialog::Rejected); });
    QVERIFY(!config.edit(nullptr));
    QVERIFY(config.data.transfersOnly);
}

// Supplies main() with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestXViewConfigDialog)
#include "tst_xviewconfigdialog.moc"
