// The settings dialog: what it shows, what Ok writes, its Defaults buttons, its number fields,
// its folder choice, and the main window's reaction when it is accepted.
#include "configdialog.h"
#include "mainwindow.h"
#include "scriptedprompter.h"
#include "xtemplatelistwidget.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The bins as plain ints, so that they fit the int column of the test data. okWritesEveryKey casts
// them back to BrelvoSettingsBin.
constexpr int App = int(BrelvoSettingsBin::App);
constexpr int AppFile = int(BrelvoSettingsBin::AppFile);

// The value a control shows: a bool for a check box, radio button or checkable group box, the
// text of a line edit.
QVariant shown(const QDialog& dialog, const QString& control)
{
    QObject* child = dialog.findChild<QObject*>(control);
    if (auto* edit = qobject_cast<QLineEdit*>(child))
        return edit->text();
    // QGroupBox is not a QAbstractButton although it can be checked, so it needs a cast of its
    // own.
    if (auto* group = qobject_cast<QGroupBox*>(child))
        return group->isChecked();
    if (auto* button = qobject_cast<QAbstractButton*>(child))
        return button->isChecked();
    // A misspelt or missing control ends here too. The invalid value equals none of the expected
    // ones, so the test fails instead of passing by accident.
    return {};
}

} // namespace

// Each test starts from cleared settings, a new main window and a new prompter. The usual course
// is to put values into the window's store, build a ConfigDialog that loads its controls from it,
// work the controls, accept or reject, and read the store back. The last two tests instead let the
// main window open the dialog itself and work it through the prompter's onDialog.
class TestConfigDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // QTest finds test data by the name of the test plus "_data". Both tests forward to the same
    // table, so a key added there is checked for its default and for being written.
    void showsDefaultsOfEmptyStore_data() { keys_data(); }
    void showsDefaultsOfEmptyStore();
    void okWritesEveryKey_data() { keys_data(); }
    void okWritesEveryKey();
    void showsStoredValues();
    void defaultsThenCancelWritesNothing();
    void defaultsSparePagesWithoutButton();
    void numberFieldsClamp_data();
    void numberFieldsClamp();
    void autoSaveUntickedDisablesMinutes();
    void choicesExcludeEachOther();
    void pageOpened_data();
    void pageOpened();
    void backupFolderChoice();
    void helpOpensTopic();
    void acceptedRearrangesLists();
    void rejectedChangesNothing();

private:
    // Every key of the dialog: bin, key, control and the value an empty store gives.
    void keys_data();
    // The store lives inside the window, so the reference must not be kept beyond cleanup.
    BrelvoSettings& settings() { return m_window->data.settings; }

    QTemporaryDir m_dir;
    std::unique_ptr<MainWindow> m_window;
    // Declared after the window, so it would also be destroyed before it if cleanup did not run.
    std::unique_ptr<ScriptedPrompter> m_prompter;
};

void TestConfigDialog::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QStandardPaths::setTestModeEnabled(true);
    // The redirection has to be in place before init opens the first settings object, since
    // setPath does not change objects that exist already.
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, m_dir.path());
}

void TestConfigDialog::init()
{
    // Clearing comes before the window is built, so that the window cannot pick up values an
    // earlier row wrote with Ok.
    clearAppSettings();
    m_window = std::make_unique<MainWindow>();
    // Its records start empty for each row, which lets the tests compare exact counts such as one
    // folder request.
    m_prompter = std::make_unique<ScriptedPrompter>();
}

void TestConfigDialog::cleanup()
{
    // The prompter's destructor removes its handlers, so nothing can call into it while the window
    // is being destroyed.
    m_prompter.reset();
    m_window.reset();
}

void TestConfigDialog::keys_data()
{
    QTest::addColumn<int>("bin");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("control");
    // A QVariant because the type matters as well as the value: check boxes and radio buttons are
    // stored as bool, line edits as text.
    QTest::addColumn<QVariant>("value");

    // The key doubles as the row name, so a failure names the setting at once. Keys must therefore
    // stay distinct.
    const auto add = [](int bin, const char* key, const char* control, const QVariant& value) {
        QTest::newRow(key) << bin << QString::fromLatin1(key) << QString::fromLatin1(control)
                           << value;
    };
    add(App, "AppSettings.autoOpen", "checkBoxAutoOpen", true);
    add(App, "AppSettings.autoSave", "checkBoxAutoSave", false);
    add(App, "AppSettings.autoUpdate", "checkBoxAutoUpdate", true);
    // Number fields are stored as the text of the edit, "5" and not 5. An int here would fail the
    // type check in okWritesEveryKey.
    add(App, "AppSettings.autoSaveMins", "editAutoSaveMins", u"5"_s);
    add(App, "AppSettings.autoUpdateDays", "editAutoUpdateDays", u"1"_s);
    // One key covers both list layouts: true is the tabbed one and false the stacked one, so
    // rdoStackMode has no row.
    add(App, "MainWindow.tabMode", "rdoTabMode", true);
    add(App, "AutoFillDialog.display", "checkBoxAutoFillDisplay", true);
    // The sort order takes two keys, one for each radio button. In a consistent store exactly one
    // of them is true.
    add(App, "XModel.sortXTableAsc", "rdoXTableAsc", false);
    add(App, "XModel.sortXTableDesc", "rdoXTableDesc", true);
    add(App, "XModel.locked", "checkBoxLockLedgers", false);
    add(App, "Import.Checkpoint", "checkBoxCheckpointImport", true);
    add(App, "Export.CombineAmounts", "checkBoxExportCombineAmounts", true);
    add(App, "Export.RunningTotal", "checkBoxExportRunningTotal", false);
    add(App, "AccountListView.alternateColors", "checkBoxActListAlternateColors", false);
    add(App, "AccountListView.displayBalance", "checkBoxActListDisplayBalance", true);
    add(App, "AccountListView.displayRecBalance", "checkBoxActListDisplayRecBalance", false);
    add(App, "XActTable.displayCode", "checkBoxActDisplayCode", true);
    add(App, "XActTable.displayDate", "checkBoxActDisplayDate", true);
    add(App, "XActTable.displayMemo", "checkBoxActDisplayMemo", false);
    add(App, "XActTable.displayAccount", "checkBoxActDisplayAccount", false);
    add(App, "XActTable.displayDetails", "checkBoxActDisplayDetails", true);
    add(App, "XActTable.displayActClr", "checkBoxActDisplayActClr", true);
    add(App, "XActTable.displayEnvClr", "checkBoxActDisplayEnvClr", false);
    add(App, "XActTable.displayPayment", "checkBoxActDisplayPayment", true);
    add(App, "XActTable.displayDeposit", "checkBoxActDisplayDeposit", true);
    add(App, "XActTable.displayBalance", "checkBoxActDisplayBalance", true);
    add(App, "AccountSettings.enableMultActXfer", "cbEnableMultActXfer", false);
    add(App, "EnvelopeListView.alternateColors", "checkBoxEnvListAlternateColors", false);
    add(App, "EnvelopeListView.displayBalance", "checkBoxEnvListDisplayBalance", true);
    add(App, "EnvelopeListView.displayRecBalance", "checkBoxEnvListDisplayRecBalance", false);
    add(App, "EnvelopeListView.displayWatchdogs", "checkBoxEnvListDisplayWatchdogs", true);
    add(App, "EnvelopeListView.watchdogWarnings", "checkBoxEnvListWatchdogWarnings", true);
    add(App, "EnvelopeListView.bundleWarnings", "checkBoxEnvListBundleWarnings", true);
    add(App, "XEnvTable.displayCode", "checkBoxEnvDisplayCode", true);
    add(App, "XEnvTable.displayDate", "checkBoxEnvDisplayDate", true);
    add(App, "XEnvTable.displayMemo", "checkBoxEnvDisplayMemo", false);
    add(App, "XEnvTable.displayEnvelope", "checkBoxEnvDisplayEnvelope", false);
    add(App, "XEnvTable.displayDetails", "checkBoxEnvDisplayDetails", true);
    add(App, "XEnvTable.displayActClr", "checkBoxEnvDisplayActClr", false);
    add(App, "XEnvTable.displayEnvClr", "checkBoxEnvDisplayEnvClr", true);
    add(App, "XEnvTable.displayPayment", "checkBoxEnvDisplayPayment", true);
    add(App, "XEnvTable.displayDeposit", "checkBoxEnvDisplayDeposit", true);
    add(App, "XEnvTable.displayBalance", "checkBoxEnvDisplayBalance", true);
    // The three backup settings belong to the data file, so they use the other bin.
    add(AppFile, "AppSettings.backupOn", "groupBoxBackup", false);
    add(AppFile, "AppSettings.backupDepth", "editBackupDepth", u"5"_s);
    // No folder is set by default. The stored value must still be a string, though an empty one.
    add(AppFile, "AppSettings.backupDirectory", "editBackupDirectory", QString());
    add(App, "Search.Bing", "rdoBing", false);
    add(App, "Search.Yahoo", "rdoYahoo", false);
    add(App, "Search.Google", "rdoGoogle", true);
}

void TestConfigDialog::showsDefaultsOfEmptyStore()
{
    QFETCH(QString, control);
    QFETCH(QVariant, value);
    ConfigDialog dialog(ConfigTabApplication, m_window.get());
    QCOMPARE(shown(dialog, control), value);
    // The stacked layout is the other choice of the list layout.
    QCOMPARE(dialog.rdoStackMode->isChecked(), false);
    // Auto save is off by default and auto update is on, so of the two number fields just the days
    // can be edited.
    QVERIFY(!dialog.editAutoSaveMins->isEnabled());
    QVERIFY(dialog.editAutoUpdateDays->isEnabled());
}

void TestConfigDialog::okWritesEveryKey()
{
    QFETCH(int, bin);
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    {
        // The dialog is gone before the store is read, so the values checked below cannot come
        // from its controls.
        ConfigDialog dialog(ConfigTabApplication, m_window.get());
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    // The invalid fallback makes a key that was never written show up. With the usual default as
    // fallback, a missing key would look correct.
    const QVariant stored = settings().getSetting(BrelvoSettingsBin(bin), key, {});
    // Compared apart from the value, so that a bool stored as the number 1 fails whatever
    // QVariant's own comparison makes of it.
    QCOMPARE(stored.typeId(), value.typeId());
    QCOMPARE(stored, value);
    // A setting of the data file stays out of the application's own bin, and the other way.
    const auto other = bin == App ? BrelvoSettingsBin::AppFile : BrelvoSettingsBin::App;
    // Even a value equal to the right one is an error in the wrong bin: the key must be absent
    // there.
    QVERIFY(!settings().getSetting(other, key, {}).isValid());
}

void TestConfigDialog::showsStoredValues()
{
    // Each value differs from its default, for example 15 minutes instead of 5, so a dialog that
    // ignored the store would fail.
    settings().setSetting(BrelvoSettingsBin::App, u"AppSettings.autoSave"_s, true);
    settings().setSetting(BrelvoSettingsBin::App, u"AppSettings.autoSaveMins"_s, u"15"_s);
    settings().setSetting(BrelvoSettingsBin::App, u"MainWindow.tabMode"_s, false);
    settings().setSetting(BrelvoSettingsBin::AppFile, u"AppSettings.backupDepth"_s, u"9"_s);
    settings().setSetting(BrelvoSettingsBin::AppFile, u"AppSettings.backupDirectory"_s,
                          u"/srv/backups"_s);
    ConfigDialog dialog(ConfigTabApplication, m_window.get());
    QVERIFY(dialog.checkBoxAutoSave->isChecked());
    // The stored tick must also enable the minutes field, which is disabled while auto save is
    // off.
    QVERIFY(dialog.editAutoSaveMins->isEnabled());
    QCOMPARE(dialog.editAutoSaveMins->text(), u"15"_s);
    QVERIFY(dialog.rdoStackMode->isChecked());
    QVERIFY(!dialog.rdoTabMode->isChecked());
    QCOMPARE(dialog.editBackupDepth->text(), u"9"_s);
    QCOMPARE(dialog.editBackupDirectory->text(), QDir::toNativeSeparators(u"/srv/backups"_s));

    // Another data file shows its own backup settings.
    m_window->data.settings.clearDataSettings();
    ConfigDialog other(ConfigTabBackup, m_window.get());
    QCOMPARE(other.editBackupDepth->text(), u"5"_s);
    QCOMPARE(other.editBackupDirectory->text(), QString());
}

void TestConfigDialog::defaultsThenCancelWritesNothing()
{
    // One setting for each page that has a Defaults button, each stored as the opposite of its
    // default. Pressing the button must therefore visibly flip the control.
    settings().setSetting(BrelvoSettingsBin::App, u"XModel.locked"_s, true);
    settings().setSetting(BrelvoSettingsBin::App, u"XActTable.displayMemo"_s, true);
    settings().setSetting(BrelvoSettingsBin::App, u"EnvelopeListView.bundleWarnings"_s, false);
    ConfigDialog dialog(ConfigTabApplication, m_window.get());
    dialog.buttonAppDefaults->click();
    dialog.buttonActDefaults->click();
    dialog.buttonEnvDefaults->click();
    QVERIFY(!dialog.checkBoxLockLedgers->isChecked());
    QVERIFY(!dialog.checkBoxActDisplayMemo->isChecked());
    QVERIFY(dialog.checkBoxEnvListBundleWarnings->isChecked());
    // The buttons changed the controls alone. Rejecting must leave the stored values as they were
    // set at the start.
    dialog.reject();

    QCOMPARE(settings().getSetting(BrelvoSettingsBin::App, u"XModel.locked"_s, {}), QVariant(true));
    QCOMPARE(settings().getSetting(BrelvoSettingsBin::App, u"XActTable.displayMemo"_s, {}),
             QVariant(true));
    QCOMPARE(
        settings().getSetting(BrelvoSettingsBin::App, u"EnvelopeListView.bundleWarnings"_s, {}),
        QVariant(false));
    // This key was never stored, and Ok would have written it. Its absence shows that cancelling
    // wrote nothing, not even unchanged values.
    QVERIFY(
        !settings().getSetting(BrelvoSettingsBin::App, u"AppSettings.autoOpen"_s, {}).isValid());
}

void TestConfigDialog::defaultsSparePagesWithoutButton()
{
    // All six values are the opposite of their defaults. The search and backup values must survive
    // the three calls, while the layout and sort order on the Application page must be reset.
    settings().setSetting(BrelvoSettingsBin::App, u"Search.Yahoo"_s, true);
    settings().setSetting(BrelvoSettingsBin::App, u"Search.Google"_s, false);
    settings().setSetting(BrelvoSettingsBin::AppFile, u"AppSettings.backupOn"_s, true);
    settings().setSetting(BrelvoSettingsBin::App, u"MainWindow.tabMode"_s, false);
    settings().setSetting(BrelvoSettingsBin::App, u"XModel.sortXTableAsc"_s, true);
    settings().setSetting(BrelvoSettingsBin::App, u"XModel.sortXTableDesc"_s, false);
    ConfigDialog dialog(ConfigTabApplication, m_window.get());
    // The functions behind the buttons are called directly, all three on one dialog, so a reset
    // that reached into a foreign page would show.
    dialog.appDefaults();
    dialog.actDefaults();
    dialog.envDefaults();
    QVERIFY(dialog.rdoYahoo->isChecked());
    QVERIFY(dialog.groupBoxBackup->isChecked());
    // The Application page's own choices go back to theirs.
    QVERIFY(dialog.rdoTabMode->isChecked());
    // Both buttons of a pair are checked, since a reset that set one without clearing the other
    // would leave two choices active.
    QVERIFY(!dialog.rdoStackMode->isChecked());
    QVERIFY(dialog.rdoXTableDesc->isChecked());
    QVERIFY(!dialog.rdoXTableAsc->isChecked());
}

void TestConfigDialog::numberFieldsClamp_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");

    // The rows show minutes held to 1 to 1000, days to 1 to 365 and backups to at most 100. So
    // 5000 minutes become 1000 and 400 days become 365.
    QTest::newRow("minutes below the range") << u"editAutoSaveMins"_s << u"0"_s << u"1"_s;
    QTest::newRow("minutes above the range") << u"editAutoSaveMins"_s << u"5000"_s << u"1000"_s;
    // Text that is no number ends at the lowest value, and so does an empty field in the days row
    // below.
    QTest::newRow("minutes in letters") << u"editAutoSaveMins"_s << u"soon"_s << u"1"_s;
    QTest::newRow("days above the range") << u"editAutoUpdateDays"_s << u"400"_s << u"365"_s;
    QTest::newRow("days left empty") << u"editAutoUpdateDays"_s << QString() << u"1"_s;
    QTest::newRow("backups above the range") << u"editBackupDepth"_s << u"101"_s << u"100"_s;
    // A value inside the range must come back unchanged, so 12 stays 12.
    QTest::newRow("backups in range") << u"editBackupDepth"_s << u"12"_s << u"12"_s;
}

void TestConfigDialog::numberFieldsClamp()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, result);

    ConfigDialog dialog(ConfigTabApplication, m_window.get());
    auto* edit = dialog.findChild<QLineEdit*>(field);
    QVERIFY(edit);
    edit->setText(typed);
    // setText does not emit this signal, which normally follows Enter or loss of focus. Without it
    // the clamping would not be triggered here.
    emit edit->editingFinished();
    QCOMPARE(edit->text(), result);
    // The minutes field is disabled at this point because auto save is off by default, yet its
    // value must still be written.
    dialog.accept();
    // The backup depth is kept with the data file, the other two fields with the application, so
    // bin and key both follow from the field.
    const auto bin =
        field == u"editBackupDepth"_s ? BrelvoSettingsBin::AppFile : BrelvoSettingsBin::App;
    const QString key = field == u"editAutoSaveMins"_s     ? u"AppSettings.autoSaveMins"_s
                        : field == u"editAutoUpdateDays"_s ? u"AppSettings.autoUpdateDays"_s
                                                           : u"AppSettings.backupDepth"_s;
    // The clamped text is what gets stored, not what was typed.
    QCOMPARE(settings().getSetting(bin, key, {}), QVariant(result));
}

void TestConfigDialog::autoSaveUntickedDisablesMinutes()
{
    settings().setSetting(BrelvoSettingsBin::App, u"AppSettings.autoSave"_s, true);
    ConfigDialog dialog(ConfigTabApplication, m_window.get());
    QVERIFY(dialog.editAutoSaveMins->isEnabled());
    // A value other than the default 5, so that a fallback to the default on Ok would be noticed.
    dialog.editAutoSaveMins->setText(u"20"_s);
    dialog.checkBoxAutoSave->click();
    QVERIFY(!dialog.editAutoSaveMins->isEnabled());
    // Auto update is on in an empty store, so a single click unticks it.
    dialog.checkBoxAutoUpdate->click();
    QVERIFY(!dialog.editAutoUpdateDays->isEnabled());
    dialog.accept();
    // Disabling the field must not discard its value: the 20 minutes are there again when auto
    // save is ticked later.
    QCOMPARE(settings().getSetting(BrelvoSettingsBin::App, u"AppSettings.autoSaveMins"_s, {}),
             QVariant(u"20"_s));
    QCOMPARE(settings().getSetting(BrelvoSettingsBin::App, u"AppSettings.autoSave"_s, {}),
             QVariant(false));
}

void TestConfigDialog::choicesExcludeEachOther()
{
    // Of several engines stored as chosen, the last in the order Bing, Yahoo, Google wins.
    settings().setSetting(BrelvoSettingsBin::App, u"Search.Bing"_s, true);
    // Google is not stored and so counts as chosen by default. All three engines therefore claim
    // the choice when the dialog loads.
    settings().setSetting(BrelvoSettingsBin::App, u"Search.Yahoo"_s, true);
    ConfigDialog dialog(ConfigTabSearch, m_window.get());
    // Ok writes all three keys again, which turns the contradictory store into one with a single
    // engine chosen.
    dialog.accept();
    QCOMPARE(settings().getSetting(BrelvoSettingsBin::App, u"Search.Bing"_s, {}), QVariant(false));
    QCOMPARE(settings().getSetting(BrelvoSettingsBin::App, u"Search.Yahoo"_s, {}), QVariant(false));
    QCOMPARE(settings().getSetting(BrelvoSettingsBin::App, u"Search.Google"_s, {}), QVariant(true));
}

void TestConfigDialog::pageOpened_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("page");

    // The numbers are the page positions a caller may pass, in the order of the tabs.
    QTest::newRow("application") << 0 << u"tabApp"_s;
    QTest::newRow("accounts") << 1 << u"tabAct"_s;
    QTest::newRow("envelopes") << 2 << u"tabEnv"_s;
    QTest::newRow("backup") << 3 << u"tabBck"_s;
    QTest::newRow("search") << 4 << u"tabWWW"_s;
    // A number outside 0 to 4, on either side, opens the first page instead of leaving no page or
    // the wrong one.
    QTest::newRow("past the pages") << 5 << u"tabApp"_s;
    QTest::newRow("negative") << -1 << u"tabApp"_s;
}

void TestConfigDialog::pageOpened()
{
    QFETCH(int, tab);
    QFETCH(QString, page);
    ConfigDialog dialog(tab, m_window.get());
    QCOMPARE(dialog.tabWidget->currentWidget()->objectName(), page);
    QCOMPARE(dialog.windowTitle(), u"Brelvo Settings"_s);
    QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
}

void TestConfigDialog::backupFolderChoice()
{
    settings().setSetting(BrelvoSettingsBin::AppFile, u"AppSettings.backupDirectory"_s,
                          u"/srv/old"_s);
    ConfigDialog dialog(ConfigTabBackup, m_window.get());
    // The folder is chosen while backups are on; off, the box keeps its rows disabled.
    QVERIFY(!dialog.buttonBackupDirectory->isEnabled());
    // Ticking the box enables its rows. A click on a disabled button would do nothing and no
    // folder request would arrive.
    dialog.groupBoxBackup->setChecked(true);
    // The answer must be queued before the click, because the handler replies while the click is
    // still being processed.
    m_prompter->fileAnswers.enqueue(u"/srv/new"_s);
    dialog.buttonBackupDirectory->click();
    QCOMPARE(m_prompter->files.size(), 1);
    // A reference into the prompter's list. The second click below appends to that list and may
    // move its contents, so the reference must not be used after it.
    const Prompter::FileRequest& request = m_prompter->files.first();
    QCOMPARE(request.mode, Prompter::FileRequest::Mode::Folder);
    QCOMPARE(request.caption, u"Backup Directory"_s);
    // The chooser starts in the folder the field shows, here the stored one.
    QCOMPARE(request.dir, QDir::toNativeSeparators(u"/srv/old"_s));
    QCOMPARE(request.parent, &dialog);
    QCOMPARE(dialog.editBackupDirectory->text(), QDir::toNativeSeparators(u"/srv/new"_s));

    // A cancelled choice changes nothing.
    dialog.buttonBackupDirectory->click();
    QCOMPARE(dialog.editBackupDirectory->text(), QDir::toNativeSeparators(u"/srv/new"_s));
    dialog.accept();
    QCOMPARE(
        settings().getSetting(BrelvoSettingsBin::AppFile, u"AppSettings.backupDirectory"_s, {}),
        QVariant(QDir::toNativeSeparators(u"/srv/new"_s)));
}

void TestConfigDialog::helpOpensTopic()
{
    ConfigDialog dialog(ConfigTabApplication, m_window.get());
    dialog.buttonBox->button(QDialogButtonBox::Help)->click();
    QCOMPARE(m_prompter->urls.size(), 1);
    // Only the end of the address is compared, which keeps the test independent of where the help
    // pages are.
    QVERIFY(m_prompter->urls.first().toString().endsWith(u"Settings"_s));
}

void TestConfigDialog::acceptedRearrangesLists()
{
    MainWindow& w = *m_window;
    w.initListViews();
    // isHidden is used because the main window is never shown here: isVisible would be false for
    // both widgets and could not tell them apart.
    QVERIFY(!w.listTabs->isHidden());
    QVERIFY(w.listSplitter->isHidden());
    QSignalSpy updated(&w, &MainWindowBase::updateSettings);
    // Starts at a value no page has, so the comparison below also fails when the settings dialog
    // never reached the handler.
    int page = -1;
    // Runs inside configEnv in place of the modal loop, so the captured locals are still alive
    // whenever it is called.
    m_prompter->onDialog = [&](QDialog& dialog) {
        auto* config = qobject_cast<ConfigDialog*>(&dialog);
        if (!config)
            return int(QDialog::Rejected);
        page = config->tabWidget->currentIndex();
        // The radio buttons of the layout exclude each other, so choosing the stack also unticks
        // the default tab mode.
        config->rdoStackMode->setChecked(true);
        config->accept();
        // Returns what the dialog itself holds after accept, so the main window sees the same
        // result as after a real Ok.
        return config->result();
    };
    w.configEnv();
    QCOMPARE(page, int(ConfigTabEnvelopes));
    // One accepted dialog must announce the change exactly once.
    QCOMPARE(updated.count(), 1);
    QVERIFY(w.listTabs->isHidden());
    QVERIFY(!w.listSplitter->isHidden());
    // Showing the splitter is not enough: the lists have to be moved into it. The template list
    // stands for them here.
    QVERIFY(w.listSplitter->isAncestorOf(w.templateListWidget));
}

void TestConfigDialog::rejectedChangesNothing()
{
    MainWindow& w = *m_window;
    w.initListViews();
    QSignalSpy updated(&w, &MainWindowBase::updateSettings);
    m_prompter->onDialog = [&](QDialog& dialog) {
        // The layout is changed before the rejection, so there is something the main window could
        // wrongly apply.
        if (auto* config = qobject_cast<ConfigDialog*>(&dialog))
            config->rdoStackMode->setChecked(true);
        return int(QDialog::Rejected);
    };
    w.doFileSettings();
    // Proves that the dialog was really asked for. Without this, the checks below would also pass
    // if nothing had opened.
    QCOMPARE(m_prompter->dialogs, 1);
    QCOMPARE(updated.count(), 0);
    QVERIFY(!w.listTabs->isHidden());
    // The layout key was never stored in this test, so after a rejection it must still be missing,
    // not merely true.
    QVERIFY(!settings().getSetting(BrelvoSettingsBin::App, u"MainWindow.tabMode"_s, {}).isValid());
}

QTEST_MAIN(TestConfigDialog)
#include "tst_configdialog.moc"
