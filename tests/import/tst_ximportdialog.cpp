/*
 * Exercises the import options dialog against a fresh ImportWindow per test, so no settings carry
 * over from one test to the next. A test typically builds the dialog, picks an account with
 * choose(), edits or clicks controls, then calls accept() or reject() and looks at the widgets, at
 * options() or at the stored settings. Options are kept per account under the prefix from
 * XImportOptions::keyPrefix(). Picking an account loads them into the controls, and accept()
 * writes them back. Tests of persistence open a second dialog, so the values can only have come
 * from the settings.
 */
#include "importwindow.h"
#include "ximportdialog.h"

#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QString statement = u"/tmp/bank/statement.csv"_s;

// Every option control with what it shows: a line edit's text, a box's state, the envelope's
// name.
QVariant shown(XImportDialog& d, const QString& control)
{
    // The lookup goes by objectName, so the strings in the data table must match the widgets'
    // object names exactly. An unknown name gives a null pointer, falls through every cast and
    // ends as an invalid QVariant.
    QWidget* w = d.findChild<QWidget*>(control);
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text();
    if (auto* box = qobject_cast<QCheckBox*>(w))
        return box->isChecked();
    if (auto* group = qobject_cast<QGroupBox*>(w))
        return group->isChecked();
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->currentText();
    return QVariant();
}

// Selects by visible text through the combo box, so the dialog reacts as it would to an index
// change. Choosing the account that is already current changes no index and therefore triggers no
// reload. A name that isn't in the list gives -1, which clears the selection.
void choose(XImportDialog& d, const QString& account)
{
    d.comboAct->setCurrentIndex(d.comboAct->findText(account));
}

// The account's stored options: every key the dialog writes.
QStringList storedKeys(const BrelvoData& data, int accountId)
{
    QStringList keys;
    for (const char* key :
         {"editThreshold", "editTypePlus", "editTypeMinus", "editMaxCheckNo", "editPayToFilter",
          "editMemoFilter", "editEnvThreshold", "editEnvCutoff", "checkboxUnclear",
          "groupboxAutomatic", "checkboxUniqueChecks", "checkboxSwapPaytoMemo",
          "checkboxSwapPaymentDeposit", "checkboxDeleteFile", "checkboxWatchFile",
          "checkboxSetEnvelopes", "checkboxReverseDates", "comboEnv", "importWatchFile"}) {
        const QString full = XImportOptions::keyPrefix(accountId) + QLatin1String(key);
        // The invalid default tells a key that was never written from one holding false, 0 or an
        // empty string, since those are still valid variants.
        if (data.settings.getSetting(BrelvoSettingsBin::Data, full, QVariant()).isValid())
            keys << QLatin1String(key);
    }
    return keys;
}

} // namespace

// Qt Test runs the private slots in declaration order, except that defaults_data() only supplies
// the rows for defaults().
class Test_tst_ximportdialog : public QObject
{
    Q_OBJECT

private slots:
    void startsOnSelectAccount();
    void defaults_data();
    void defaults();
    void eachAccountKeepsItsOptions();
    void cancelStoresNothing();
    void acceptWithoutAccountWarns();
    void deleteFileGovernsWatch();
    void watchStoredWithoutDeleteShowsUnwatched();
    void missingDefaultEnvelopeShowsTheRoot();
    void selectAccountAgainKeepsTexts();
    void watchedPathOnlyWhenWatching();
    void numberFieldsTidied();
    void help();
};

void Test_tst_ximportdialog::startsOnSelectAccount()
{
    ImportWindow w;
    // The checking account is passed in here, yet the combo box must still start at index 0,
    // "Select Account".
    XImportDialog d(w.checking, statement, w.window.get());
    QCOMPARE(d.windowTitle(), u"Import Transactions"_s);
    QVERIFY(d.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!(d.windowFlags() & Qt::WindowContextHelpButtonHint));
    QCOMPARE(d.editFileName->text(), QDir::toNativeSeparators(statement));
    QVERIFY(!d.editFileName->isEnabled());
    QStringList accounts;
    for (int i = 0; i < d.comboAct->count(); ++i)
        accounts << d.comboAct->itemText(i);
    QCOMPARE(accounts, (QStringList{u"Select Account"_s, u"Checking"_s, u"Visa"_s, u"Savings"_s}));
    QCOMPARE(d.comboAct->currentIndex(), 0);
    QStringList envelopes;
    for (int i = 0; i < d.comboEnv->count(); ++i)
        envelopes << d.comboEnv->itemText(i);
    QCOMPARE(envelopes, (QStringList{u"Envelopes"_s, u"Groceries"_s, u"Dining"_s}));
    // Until an account is chosen, the option controls must be disabled, because there is no
    // account to store them for.
    for (QWidget* c : std::initializer_list<QWidget*>{d.comboEnv, d.editTypePlus, d.editTypeMinus,
                                                      d.checkboxDeleteFile, d.checkboxWatchFile,
                                                      d.groupboxAutomatic, d.groupboxTransform})
        QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
    // These are the texts before any account is chosen. They differ from the per-account defaults:
    // the threshold shows 1 here but 5 once an account is picked, and the check number shows "-"
    // instead of "none".
    QCOMPARE(d.editThreshold->text(), u"1"_s);
    QCOMPARE(d.editEnvThreshold->text(), u"50"_s);
    QCOMPARE(d.editEnvCutoff->text(), u"90"_s);
    QCOMPARE(d.editMaxCheckNo->text(), u"-"_s);
    QCOMPARE(d.tabImport->currentIndex(), 0);
    QCOMPARE(d.tabImport->tabPosition(), QTabWidget::South);
}

// One row per control, named after it so that a failure points to the control. Each value must
// have the type shown() returns for that widget: a string for line edits and the combo box, a bool
// for boxes.
void Test_tst_ximportdialog::defaults_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("editThreshold") << u"editThreshold"_s << QVariant(u"5"_s);
    QTest::newRow("editTypePlus") << u"editTypePlus"_s << QVariant(u"credit"_s);
    QTest::newRow("editTypeMinus") << u"editTypeMinus"_s << QVariant(u"debit"_s);
    QTest::newRow("editMaxCheckNo") << u"editMaxCheckNo"_s << QVariant(u"none"_s);
    QTest::newRow("editPayToFilter") << u"editPayToFilter"_s << QVariant(QString());
    QTest::newRow("editMemoFilter") << u"editMemoFilter"_s << QVariant(QString());
    QTest::newRow("editEnvThreshold") << u"editEnvThreshold"_s << QVariant(u"50"_s);
    QTest::newRow("editEnvCutoff") << u"editEnvCutoff"_s << QVariant(u"90"_s);
    QTest::newRow("checkboxUnclear") << u"checkboxUnclear"_s << QVariant(true);
    QTest::newRow("groupboxAutomatic") << u"groupboxAutomatic"_s << QVariant(true);
    QTest::newRow("checkboxUniqueChecks") << u"checkboxUniqueChecks"_s << QVariant(true);
    QTest::newRow("checkboxSwapPaytoMemo") << u"checkboxSwapPaytoMemo"_s << QVariant(false);
    QTest::newRow("checkboxSwapPaymentDeposit")
        << u"checkboxSwapPaymentDeposit"_s << QVariant(false);
    QTest::newRow("checkboxDeleteFile") << u"checkboxDeleteFile"_s << QVariant(false);
    QTest::newRow("checkboxWatchFile") << u"checkboxWatchFile"_s << QVariant(false);
    QTest::newRow("checkboxSetEnvelopes") << u"checkboxSetEnvelopes"_s << QVariant(true);
    QTest::newRow("checkboxReverseDates") << u"checkboxReverseDates"_s << QVariant(false);
    QTest::newRow("comboEnv") << u"comboEnv"_s << QVariant(u"Envelopes"_s);
}

void Test_tst_ximportdialog::defaults()
{
    QFETCH(QString, control);
    QFETCH(QVariant, value);
    ImportWindow w;
    XImportDialog d(-1, statement, w.window.get());
    // Nothing has been stored for Savings in this new window, so what appears is the default and
    // not a saved value.
    choose(d, u"Savings"_s);
    QCOMPARE(shown(d, control), value);
    QVERIFY(d.groupboxAutomatic->isEnabled());
    QVERIFY(d.comboEnv->isEnabled());
}

void Test_tst_ximportdialog::eachAccountKeepsItsOptions()
{
    ImportWindow w;
    ScriptedPrompter script;
    {
        XImportDialog d(-1, statement, w.window.get());
        choose(d, u"Checking"_s);
        d.editThreshold->setText(u"9"_s);
        d.editTypeMinus->setText(u"payment"_s);
        d.editMaxCheckNo->setText(u"5000"_s);
        d.editPayToFilter->setText(u"^POS (.*)$"_s);
        d.groupboxAutomatic->setChecked(false);
        d.checkboxReverseDates->setChecked(true);
        d.checkboxSetEnvelopes->setChecked(false);
        d.comboEnv->setCurrentText(u"Dining"_s);
        // The spy is created after the edits, so the signals it counts come from accept().
        QSignalSpy modified(&w.data().settings, &BrelvoSettings::modifiedData);
        d.accept();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(modified.count() > 0);
        QVERIFY(w.data().isModified());
    }
    // The envelope is stored by its id, while the combo box and options() deal in its name.
    QCOMPARE(w.setting(w.checking, u"comboEnv"_s).toInt(), w.dining);
    // 19 is the full length of the list in storedKeys(). Accepting writes every key, including
    // ones left at their default and importWatchFile with watching off. A new option needs both
    // the list and this number changed.
    QCOMPARE(storedKeys(w.data(), w.checking).size(), 19);
    QVERIFY(storedKeys(w.data(), w.savings).isEmpty());
    {
        XImportDialog d(-1, statement, w.window.get());
        choose(d, u"Checking"_s);
        QCOMPARE(d.editThreshold->text(), u"9"_s);
        QCOMPARE(d.editTypeMinus->text(), u"payment"_s);
        QCOMPARE(d.editMaxCheckNo->text(), u"5000"_s);
        QCOMPARE(d.editPayToFilter->text(), u"^POS (.*)$"_s);
        QVERIFY(!d.groupboxAutomatic->isChecked());
        QVERIFY(d.checkboxReverseDates->isChecked());
        QVERIFY(!d.checkboxSetEnvelopes->isChecked());
        QCOMPARE(d.comboEnv->currentText(), u"Dining"_s);
        const XImportOptions o = d.options();
        QCOMPARE(o.account, u"Checking"_s);
        QCOMPARE(o.envelope, u"Dining"_s);
        QCOMPARE(o.threshold, u"9"_s);
        QVERIFY(!o.automatic);
        QVERIFY(o.reverseDates);

        // Switching accounts inside one dialog must replace the values loaded for Checking.
        // Savings has nothing stored, so 9 goes back to 5, "payment" to "debit" and Dining to the
        // root.
        choose(d, u"Savings"_s);
        QCOMPARE(d.editThreshold->text(), u"5"_s);
        QCOMPARE(d.editTypeMinus->text(), u"debit"_s);
        QVERIFY(d.groupboxAutomatic->isChecked());
        QCOMPARE(d.comboEnv->currentText(), u"Envelopes"_s);
    }
    // Accepting the same options again changes nothing.
    w.data().setModified(false);
    {
        XImportDialog d(-1, statement, w.window.get());
        choose(d, u"Checking"_s);
        d.accept();
    }
    // The first accept left the data modified, so the flag had to be cleared beforehand for this
    // check to say anything about the second one.
    QVERIFY(!w.data().isModified());
}

void Test_tst_ximportdialog::cancelStoresNothing()
{
    ImportWindow w;
    XImportDialog d(-1, statement, w.window.get());
    choose(d, u"Checking"_s);
    d.editThreshold->setText(u"30"_s);
    d.checkboxUnclear->setChecked(false);
    // Edits live only in the widgets until accept(), so rejecting leaves neither stored keys nor a
    // modified flag.
    d.reject();
    QCOMPARE(d.result(), int(QDialog::Rejected));
    QVERIFY(storedKeys(w.data(), w.checking).isEmpty());
    QVERIFY(!w.data().isModified());
}

void Test_tst_ximportdialog::acceptWithoutAccountWarns()
{
    ImportWindow w;
    ScriptedPrompter script;
    XImportDialog d(-1, statement, w.window.get());
    // Gives the result a known starting value. QDialog::accept() would turn it into Accepted, so
    // finding Rejected afterwards shows that the dialog refused to finish.
    d.setResult(QDialog::Rejected);
    d.accept();
    // Comparing the whole list proves there was exactly one warning. It also ends the test on a
    // mismatch, before first() could be called on an empty list.
    QCOMPARE(script.titles(), QStringList{u"Import Warning"_s});
    QCOMPARE(script.boxes.first().text, u"You must select an account."_s);
    QCOMPARE(d.result(), int(QDialog::Rejected));
    QVERIFY(!w.data().isModified());
}

void Test_tst_ximportdialog::deleteFileGovernsWatch()
{
    ImportWindow w;
    XImportDialog d(-1, statement, w.window.get());
    d.show();
    // The simulated mouse clicks below need a window that is really on screen, unlike the click()
    // calls used in other tests.
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    choose(d, u"Checking"_s);
    d.tabImport->setCurrentIndex(0);
    QVERIFY(!d.checkboxWatchFile->isEnabled());
    QTest::mouseClick(d.checkboxDeleteFile, Qt::LeftButton);
    QVERIFY(d.checkboxDeleteFile->isChecked());
    QVERIFY(d.checkboxWatchFile->isEnabled());
    // Checking the delete box only makes the watch box available; it doesn't check it.
    QVERIFY(!d.checkboxWatchFile->isChecked());
    QTest::mouseClick(d.checkboxWatchFile, Qt::LeftButton);
    QVERIFY(d.checkboxWatchFile->isChecked());
    QTest::mouseClick(d.checkboxDeleteFile, Qt::LeftButton);
    // Unchecking the delete box must clear the watch box as well as disable it, or a disabled box
    // would still read as checked.
    QVERIFY(!d.checkboxWatchFile->isChecked());
    QVERIFY(!d.checkboxWatchFile->isEnabled());
}

void Test_tst_ximportdialog::watchStoredWithoutDeleteShowsUnwatched()
{
    ImportWindow w;
    const QString prefix = XImportOptions::keyPrefix(w.checking);
    // Writes the settings directly, because the dialog's own controls don't allow watching without
    // deleting.
    w.data().settings.setSetting(BrelvoSettingsBin::Data, prefix + "checkboxWatchFile"_L1, true);
    w.data().settings.setSetting(BrelvoSettingsBin::Data, prefix + "checkboxDeleteFile"_L1, false);
    XImportDialog d(-1, statement, w.window.get());
    choose(d, u"Checking"_s);
    QVERIFY(!d.checkboxWatchFile->isChecked());
    QVERIFY(!d.checkboxWatchFile->isEnabled());

    w.data().settings.setSetting(BrelvoSettingsBin::Data, prefix + "checkboxDeleteFile"_L1, true);
    // Checking is already current, so choosing it again would reload nothing. The detour through
    // Savings forces a new read, which picks up the changed delete setting and shows the stored
    // watch value again.
    choose(d, u"Savings"_s);
    choose(d, u"Checking"_s);
    QVERIFY(d.checkboxWatchFile->isChecked());
    QVERIFY(d.checkboxWatchFile->isEnabled());
}

void Test_tst_ximportdialog::missingDefaultEnvelopeShowsTheRoot()
{
    ImportWindow w;
    // 999 stands for an envelope id that the combo box has no entry for.
    w.data().settings.setSetting(BrelvoSettingsBin::Data,
                                 XImportOptions::keyPrefix(w.checking) + "comboEnv"_L1, 999);
    XImportDialog d(-1, statement, w.window.get());
    // Moves the combo box off the root first. Otherwise it would already show "Envelopes", and the
    // test would pass even if loading left it alone.
    d.comboEnv->setCurrentText(u"Dining"_s);
    choose(d, u"Checking"_s);
    QCOMPARE(d.comboEnv->currentText(), u"Envelopes"_s);
    d.accept();
    // Accepting replaces the unknown id 999 with 0, the value stored for the root.
    QCOMPARE(w.setting(w.checking, u"comboEnv"_s).toInt(), 0);
}

void Test_tst_ximportdialog::selectAccountAgainKeepsTexts()
{
    ImportWindow w;
    XImportDialog d(-1, statement, w.window.get());
    choose(d, u"Checking"_s);
    d.editTypePlus->setText(u"deposit"_s);
    // Going back to "Select Account" disables the controls but leaves their texts as they were,
    // instead of resetting them.
    d.comboAct->setCurrentIndex(0);
    QCOMPARE(d.editTypePlus->text(), u"deposit"_s);
    QVERIFY(!d.editTypePlus->isEnabled());
    QVERIFY(!d.groupboxTransform->isEnabled());
}

void Test_tst_ximportdialog::watchedPathOnlyWhenWatching()
{
    ImportWindow w;
    {
        XImportDialog d(-1, statement, w.window.get());
        choose(d, u"Checking"_s);
        // The delete box has to come first: the watch box is disabled until then, and click() does
        // nothing on a disabled button.
        d.checkboxDeleteFile->click();
        d.checkboxWatchFile->click();
        d.accept();
    }
    QCOMPARE(w.setting(w.checking, u"importWatchFile"_s).toString(), statement);
    QCOMPARE(w.setting(w.checking, u"checkboxWatchFile"_s).toBool(), true);
    {
        XImportDialog d(-1, statement, w.window.get());
        choose(d, u"Checking"_s);
        // The stored state loads as checked, so this click turns watching off. The delete box
        // stays checked.
        d.checkboxWatchFile->click();
        d.accept();
    }
    // The path is overwritten with an empty string and the key is kept, so it still counts as
    // stored.
    QCOMPARE(w.setting(w.checking, u"importWatchFile"_s), QVariant(QString()));
}

void Test_tst_ximportdialog::numberFieldsTidied()
{
    ImportWindow w;
    XImportDialog d(-1, statement, w.window.get());
    choose(d, u"Checking"_s);
    d.editThreshold->setText(u"-4"_s);
    // setText() doesn't emit editingFinished, so the signal is sent by hand to run the tidying.
    // The threshold is raised to at least 0 (-4 becomes 0) and the cutoff to at least 1 (0 becomes
    // 1), while the word "none" is left alone as a check number.
    emit d.editThreshold->editingFinished();
    QCOMPARE(d.editThreshold->text(), u"0"_s);
    d.editEnvCutoff->setText(u"0"_s);
    emit d.editEnvCutoff->editingFinished();
    QCOMPARE(d.editEnvCutoff->text(), u"1"_s);
    d.editMaxCheckNo->setText(u"none"_s);
    emit d.editMaxCheckNo->editingFinished();
    QCOMPARE(d.editMaxCheckNo->text(), u"none"_s);
}

void Test_tst_ximportdialog::help()
{
    ImportWindow w;
    ScriptedPrompter script;
    XImportDialog d(-1, statement, w.window.get());
    d.buttonBox->button(QDialogButtonBox::Help)->click();
    // The opened address is recorded by the script object. The size check guards the first() call
    // that follows.
    QCOMPARE(script.urls.size(), 1);
    QVERIFY(script.urls.first().toString().endsWith(u"Import_Transactions"_s));
}

// Supplies main() with an application object, which the widgets need. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(Test_tst_ximportdialog)
#include "tst_ximportdialog.moc"
