/*
 * Tests the search-and-replace dialog built directly over a record, opened from a register table,
 * and started through the static run call that returns a count. The dialog fills its widgets from
 * the record and writes them back on acceptance, so each test keeps the record outside the dialog
 * and compares it afterwards. Modal runs are answered by a handler installed in Prompter; that
 * handler is shared by the whole program and is taken out after each test. A ScriptedPrompter
 * collects message boxes and opened addresses, so nothing waits for a user.
 */
#include "registerfixture.h"
#include "xmodel.h"
#include "xsearchreplace.h"
#include "xsearchreplacedialog.h"
#include "xtableview.h"
#include "xviewconfig.h"

#include <QPushButton>
#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Runs the next modal dialog through act, which plays the user and returns the result.
void answer(std::function<int(XSearchReplaceDialog&)> act)
{
    // The callback is copied into the handler, which stays installed after this function returns
    // and answers every later dialog until it is replaced. Whatever the callback captured by
    // reference must therefore outlive the last run.
    Prompter::setDialogHandler([act](QDialog& dialog) {
        auto* search = qobject_cast<XSearchReplaceDialog*>(&dialog);
        // The cast gives null for a dialog of another class; that one is rejected instead of being
        // passed to act.
        return search ? act(*search) : int(QDialog::Rejected);
    });
}

// A field added to the record has to be added here too, or the round-trip check would not notice
// that it was lost.
bool sameChoices(const XSearchReplaceData& a, const XSearchReplaceData& b)
{
    return a.code == b.code && a.memo == b.memo && a.payee == b.payee &&
           a.searchText == b.searchText && a.caseSensitive == b.caseSensitive &&
           a.regExp == b.regExp && a.wholeField == b.wholeField && a.replaceText == b.replaceText;
}

} // namespace

// The search-and-replace dialog over a register's record, and the register's run with its
// count message.
class TestXSearchReplaceDialog : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls a slot of this name after each test function and after each data row, also when
    // the test failed.
    void cleanup();

    void showsAndWritesTheRecord();
    void cancelLeavesTheRecord();
    void registerStartsWithPayeeOnlyAndKeepsItsChoices();
    void countMessages_data();
    void countMessages();
    void helpOpensTopic();
};

void TestXSearchReplaceDialog::cleanup()
{
    // The handlers hold references to local variables of the test that has just ended, so they
    // must not survive into the next one.
    Prompter::setDialogHandler({});
}

void TestXSearchReplaceDialog::showsAndWritesTheRecord()
{
    RegisterFixture f;
    ScriptedPrompter prompter;
    XSearchReplaceData data;
    data.code = true;
    data.memo = false;
    data.payee = true;
    data.searchText = u"Corner"_s;
    data.caseSensitive = true;
    data.regExp = false;
    data.wholeField = true;
    data.replaceText = u"Shop"_s;
    // Copied before the dialog gets the record by reference, so the comparison below has the
    // untouched values.
    const XSearchReplaceData before = data;
    {
        // The inner scope destroys this dialog before the next one is built over the same record.
        XSearchReplaceDialog dialog(nullptr, data);
        QVERIFY(dialog.cbCode->isChecked());
        QVERIFY(!dialog.cbMemo->isChecked());
        QVERIFY(dialog.cbPyto->isChecked());
        QCOMPARE(dialog.edFindText->text(), u"Corner"_s);
        // The whole text is selected on opening; the typing further down depends on that to
        // replace "Corner" instead of adding to it.
        QCOMPARE(dialog.edFindText->selectedText(), u"Corner"_s);
        QCOMPARE(dialog.edReplaceText->text(), u"Shop"_s);
        QVERIFY(dialog.cbCaseSens->isChecked());
        QVERIFY(dialog.cbExact->isChecked());
        QVERIFY(!dialog.cbRegex->isChecked());
        QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
        dialog.accept();
    }
    QVERIFY(sameChoices(data, before));

    // Typed over: the search text was selected, so the keys replace it; texts stay as typed.
    XSearchReplaceDialog dialog(nullptr, data);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.edFindText->setFocus();
    QTest::keyClicks(dialog.edFindText, u" (.*) Deli "_s);
    dialog.edReplaceText->clear();
    // Space flips each box: memo and regular expression go on, case sensitivity goes off. The
    // code, payee and whole-field boxes are not touched and must keep their values.
    QTest::keyClick(dialog.cbMemo, Qt::Key_Space);
    QTest::keyClick(dialog.cbRegex, Qt::Key_Space);
    QTest::keyClick(dialog.cbCaseSens, Qt::Key_Space);
    dialog.buttonBox->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(data.searchText, u" (.*) Deli "_s);
    QCOMPARE(data.replaceText, QString());
    QCOMPARE(QList<bool>({data.code, data.memo, data.payee}), QList<bool>({true, true, true}));
    QVERIFY(data.regExp && data.wholeField && !data.caseSensitive);
}

void TestXSearchReplaceDialog::cancelLeavesTheRecord()
{
    RegisterFixture f;
    ScriptedPrompter prompter;
    XSearchReplaceData data;
    data.payee = true;
    data.searchText = u"old"_s;
    XSearchReplaceDialog dialog(nullptr, data);
    // Each edit differs from the record, so a dialog that wrote on every change instead of on
    // acceptance would be caught. The flags for code and regular expression are not set above, so
    // the last check also relies on their defaults being false.
    dialog.edFindText->setText(u"new"_s);
    dialog.cbCode->setChecked(true);
    dialog.cbRegex->setChecked(true);
    dialog.buttonBox->button(QDialogButtonBox::Cancel)->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(data.searchText, u"old"_s);
    QVERIFY(!data.code && !data.regExp && data.payee);
}

void TestXSearchReplaceDialog::registerStartsWithPayeeOnlyAndKeepsItsChoices()
{
    RegisterFixture f;
    ScriptedPrompter prompter;
    f.simple(f.checking, f.food, -1000, QDate(2025, 1, 2), u"Corner Deli"_s);
    XViewConfig config(XViewMode::Account, f.checking, 0);
    XModel model(config);
    model.invalidate(true);
    XTableView table(&model);

    QStringList shown;
    // Unchecked boxes become empty strings, which keeps five entries in a fixed order: code, memo,
    // payee, search text, replacement.
    const auto record = [&shown](XSearchReplaceDialog& dialog) {
        shown = {dialog.cbCode->isChecked() ? u"code"_s : QString(),
                 dialog.cbMemo->isChecked() ? u"memo"_s : QString(),
                 dialog.cbPyto->isChecked() ? u"payee"_s : QString(), dialog.edFindText->text(),
                 dialog.edReplaceText->text()};
    };
    answer([&](XSearchReplaceDialog& dialog) {
        record(dialog);
        dialog.edFindText->setText(u"Deli"_s);
        dialog.edReplaceText->setText(u"Diner"_s);
        dialog.accept();
        // The dialog's own result is returned, not a constant, so an accept that did not close the
        // dialog would count as a rejection.
        return dialog.result();
    });
    table.onSearchReplace();
    QCOMPARE(shown, (QStringList{QString(), QString(), u"payee"_s, QString(), QString()}));
    // Only "Deli" inside "Corner Deli" is exchanged, so the default choices do not ask for a match
    // of the whole field.
    QCOMPARE(f.record(model.getXid(0)).getPayee(), u"Corner Diner"_s);
    QCOMPARE(prompter.boxes.size(), 1);

    // The same register shows the last run's choices; a cancelled run keeps them.
    answer([&](XSearchReplaceDialog& dialog) {
        // Recorded before the edit, so shown holds what the register offered and not "ignored".
        record(dialog);
        dialog.edFindText->setText(u"ignored"_s);
        return int(QDialog::Rejected);
    });
    table.onSearchReplace();
    QCOMPARE(shown, (QStringList{QString(), QString(), u"payee"_s, u"Deli"_s, u"Diner"_s}));
    // The second cancelled run shows whether the text typed in the first one was kept by mistake.
    // The number of boxes stays at one because a cancelled run reports no count.
    table.onSearchReplace();
    QCOMPARE(shown, (QStringList{QString(), QString(), u"payee"_s, u"Deli"_s, u"Diner"_s}));
    QCOMPARE(prompter.boxes.size(), 1);

    // A new register starts from the defaults again.
    XTableView other(&model);
    // Both tables share one model, so the remembered choices must belong to the table. The
    // rejecting handler from above still answers here.
    other.onSearchReplace();
    QCOMPARE(shown, (QStringList{QString(), QString(), u"payee"_s, QString(), QString()}));
}

void TestXSearchReplaceDialog::countMessages_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("message");
    // A run that changes nothing still reports, and zero takes the plural; only a count of one
    // takes the singular.
    QTest::newRow("none") << u"Nowhere"_s << 0 << u"0 Transactions Modified."_s;
    QTest::newRow("one") << u"Deli"_s << 1 << u"1 Transaction Modified."_s;
    QTest::newRow("two") << u"Corner"_s << 2 << u"2 Transactions Modified."_s;
}

void TestXSearchReplaceDialog::countMessages()
{
    QFETCH(QString, search);
    QFETCH(int, count);
    QFETCH(QString, message);
    RegisterFixture f;
    ScriptedPrompter prompter;
    f.simple(f.checking, f.food, -1000, QDate(2025, 1, 2), u"Corner Deli"_s);
    f.simple(f.checking, f.rent, -2000, QDate(2025, 1, 3), u"Corner Flats"_s);
    f.simple(f.savings, f.rent, -3000, QDate(2025, 1, 4), u"Corner Bank"_s); // not listed
    XViewConfig config(XViewMode::Account, f.checking, 0);
    XModel model(config);
    model.invalidate(true);

    XSearchReplaceData data;
    data.payee = true;
    answer([&search](XSearchReplaceDialog& dialog) {
        dialog.edFindText->setText(search);
        dialog.edReplaceText->setText(u"X"_s);
        dialog.accept();
        return dialog.result();
    });
    // The index passed in limits the run to the listed rows: "Corner" occurs in three payees, but
    // the one in Savings is outside the list, which gives 2.
    QCOMPARE(XSearchReplaceDialog::run(nullptr, data, f.store(), model.getXIndex()), count);
    QCOMPARE(prompter.boxes.size(), 1);
    QCOMPARE(prompter.boxes.first().kind, Prompter::Kind::Information);
    QCOMPARE(prompter.boxes.first().title, u"Search and Replace"_s);
    QCOMPARE(prompter.boxes.first().text, message);
    // Rows are newest first, so "Corner Flats" is row 0 and "Corner Deli" row 1. Replacing
    // "Corner" makes row 0 "X Flats"; replacing "Deli" makes row 1 "Corner X"; with "Nowhere"
    // neither contains an X.
    QCOMPARE(f.record(model.getXid(0)).getPayee().startsWith(u'X') ||
                 f.record(model.getXid(1)).getPayee().contains(u'X'),
             count > 0);
}

void TestXSearchReplaceDialog::helpOpensTopic()
{
    RegisterFixture f;
    ScriptedPrompter prompter;
    XSearchReplaceData data;
    XSearchReplaceDialog dialog(nullptr, data);
    dialog.buttonBox->button(QDialogButtonBox::Help)->click();
    QCOMPARE(prompter.urls.size(), 1);
    // Only the end of the address is compared, so the place where the help is kept can change
    // without touching this test.
    QVERIFY(prompter.urls.first().toString().endsWith(u"Search_Replace"_s));
}

QTEST_MAIN(TestXSearchReplaceDialog)
#include "tst_xsearchreplacedialog.moc"
