/*
 * Moves settings between the store and the form through one table. entries() pairs each key with
 * its control and default; the constructor shows the stored value of every row, resetPage shows
 * the defaults of one page's rows, and accept writes every row back. The stacked-layout button has
 * no row, so it is set from the tab button whenever the first page is filled. The constructor and
 * accept reach the store through MainWindowBase::mainWindow, which must be set by then.
 */
#include "configdialog.h"

#include "kvvalidators.h"
#include "mainwindowbase.h"
#include "prompter.h"

#include <QDir>

using namespace Qt::StringLiterals;

// One setting and the control that shows it: a check box, radio button or checkable group
// box (kept as a bool), or a line edit (kept as its text).
struct ConfigDialog::Entry
{
    // Index of the tab the control belongs to, 0 to 4; resetPage selects rows by it.
    int page;
    BrelvoSettingsBin bin;
    QString key;
    // Serves twice: as the default handed to getSetting when the dialog is made, and as the value
    // resetPage shows.
    QVariant fallback;
    // Each row sets exactly one of these three pointers. value() and show() test edit, then group,
    // and use button without a test, so a row with none of them would dereference null.
    QAbstractButton* button = nullptr;
    QGroupBox* group = nullptr;
    QLineEdit* edit = nullptr;

    QVariant value() const
    {
        // Text is returned as it stands in the field, so numbers reach the store as strings ("5",
        // not 5) and a folder keeps its native separators.
        if (edit)
            return edit->text();
        return group ? group->isChecked() : button->isChecked();
    }
    void show(const QVariant& v) const
    {
        // toString lets a number fill a text field: the backupDepth default 5 appears as "5". The
        // separator conversion is meant for the folder row and leaves digits unchanged.
        if (edit)
            edit->setText(QDir::toNativeSeparators(v.toString()));
        else if (group)
            group->setChecked(v.toBool());
        else
            button->setChecked(v.toBool());
    }
};

namespace {

constexpr auto App = BrelvoSettingsBin::App;
constexpr auto AppFile = BrelvoSettingsBin::AppFile;

} // namespace

ConfigDialog::ConfigDialog(int tab, QWidget* parent)
    : QDialog(parent)
{
    // Creates the controls, so it has to run before the connections, the validators and entries()
    // use their pointers.
    setupUi(this);
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) |
                   Qt::MSWindowsFixedSizeDialogHint);
    if (tab >= 0 && tab < tabWidget->count())
        tabWidget->setCurrentIndex(tab);
    else
        tabWidget->setCurrentIndex(0);

    connect(buttonBox, &QDialogButtonBox::helpRequested, this, &ConfigDialog::onHelpRequested);
    connect(buttonAppDefaults, &QPushButton::clicked, this, &ConfigDialog::appDefaults);
    connect(buttonActDefaults, &QPushButton::clicked, this, &ConfigDialog::actDefaults);
    connect(buttonEnvDefaults, &QPushButton::clicked, this, &ConfigDialog::envDefaults);
    connect(buttonBackupDirectory, &QPushButton::clicked, this, &ConfigDialog::backupDirectory);

    // Children of their fields; each tidies its field when editing finishes.
    new KvIntValidator(editAutoSaveMins, 1, 1000);
    new KvIntValidator(editAutoUpdateDays, 1, 365);
    new KvIntValidator(editBackupDepth, 1, 100);

    const BrelvoSettings& settings = MainWindowBase::mainWindow->data.settings;
    for (const Entry& entry : entries())
        entry.show(settings.getSetting(entry.bin, entry.key, entry.fallback));
    // The stacked layout has no key of its own: it is the other choice.
    rdoStackMode->setChecked(!rdoTabMode->isChecked());
    // Set directly from the loaded state, because a check box that already had the loaded value
    // emits no toggled signal that could do it.
    editAutoSaveMins->setEnabled(checkBoxAutoSave->isChecked());
    editAutoUpdateDays->setEnabled(checkBoxAutoUpdate->isChecked());

    adjustSize();
}

ConfigDialog::~ConfigDialog() = default;

// Builds the table afresh on each call. The rows point at the live controls, so value() gives what
// the user sees at that moment, and showing, resetting and storing all cover the same settings.
QList<ConfigDialog::Entry> ConfigDialog::entries() const
{
    const auto box = [](int page, const char* key, bool fallback, QAbstractButton* button) {
        return Entry{page, App, QString::fromLatin1(key), fallback, button, nullptr, nullptr};
    };
    // The default is a QVariant here because the text rows mix types: the strings "5" and "1", the
    // int 5 and an empty string.
    const auto text = [](int page, BrelvoSettingsBin bin, const char* key, const QVariant& fallback,
                         QLineEdit* edit) {
        return Entry{page, bin, QString::fromLatin1(key), fallback, nullptr, nullptr, edit};
    };
    return {
        box(0, "AppSettings.autoOpen", true, checkBoxAutoOpen),
        box(0, "AppSettings.autoSave", false, checkBoxAutoSave),
        box(0, "AppSettings.autoUpdate", true, checkBoxAutoUpdate),
        text(0, App, "AppSettings.autoSaveMins", u"5"_s, editAutoSaveMins),
        text(0, App, "AppSettings.autoUpdateDays", u"1"_s, editAutoUpdateDays),
        box(0, "MainWindow.tabMode", true, rdoTabMode),
        box(0, "AutoFillDialog.display", true, checkBoxAutoFillDisplay),
        box(0, "XModel.sortXTableAsc", false, rdoXTableAsc),
        box(0, "XModel.sortXTableDesc", true, rdoXTableDesc),
        box(0, "XModel.locked", false, checkBoxLockLedgers),
        box(0, "Import.Checkpoint", true, checkBoxCheckpointImport),
        box(0, "Export.CombineAmounts", true, checkBoxExportCombineAmounts),
        box(0, "Export.RunningTotal", false, checkBoxExportRunningTotal),

        box(1, "AccountListView.alternateColors", false, checkBoxActListAlternateColors),
        box(1, "AccountListView.displayBalance", true, checkBoxActListDisplayBalance),
        box(1, "AccountListView.displayRecBalance", false, checkBoxActListDisplayRecBalance),
        box(1, "XActTable.displayCode", true, checkBoxActDisplayCode),
        box(1, "XActTable.displayDate", true, checkBoxActDisplayDate),
        box(1, "XActTable.displayMemo", false, checkBoxActDisplayMemo),
        box(1, "XActTable.displayAccount", false, checkBoxActDisplayAccount),
        box(1, "XActTable.displayDetails", true, checkBoxActDisplayDetails),
        box(1, "XActTable.displayActClr", true, checkBoxActDisplayActClr),
        box(1, "XActTable.displayEnvClr", false, checkBoxActDisplayEnvClr),
        box(1, "XActTable.displayPayment", true, checkBoxActDisplayPayment),
        box(1, "XActTable.displayDeposit", true, checkBoxActDisplayDeposit),
        box(1, "XActTable.displayBalance", true, checkBoxActDisplayBalance),
        box(1, "AccountSettings.enableMultActXfer", false, cbEnableMultActXfer),

        box(2, "EnvelopeListView.alternateColors", false, checkBoxEnvListAlternateColors),
        box(2, "EnvelopeListView.displayBalance", true, checkBoxEnvListDisplayBalance),
        box(2, "EnvelopeListView.displayRecBalance", false, checkBoxEnvListDisplayRecBalance),
        box(2, "EnvelopeListView.displayWatchdogs", true, checkBoxEnvListDisplayWatchdogs),
        box(2, "EnvelopeListView.watchdogWarnings", true, checkBoxEnvListWatchdogWarnings),
        box(2, "EnvelopeListView.bundleWarnings", true, checkBoxEnvListBundleWarnings),
        box(2, "XEnvTable.displayCode", true, checkBoxEnvDisplayCode),
        box(2, "XEnvTable.displayDate", true, checkBoxEnvDisplayDate),
        box(2, "XEnvTable.displayMemo", false, checkBoxEnvDisplayMemo),
        box(2, "XEnvTable.displayEnvelope", false, checkBoxEnvDisplayEnvelope),
        box(2, "XEnvTable.displayDetails", true, checkBoxEnvDisplayDetails),
        box(2, "XEnvTable.displayActClr", false, checkBoxEnvDisplayActClr),
        box(2, "XEnvTable.displayEnvClr", true, checkBoxEnvDisplayEnvClr),
        box(2, "XEnvTable.displayPayment", true, checkBoxEnvDisplayPayment),
        box(2, "XEnvTable.displayDeposit", true, checkBoxEnvDisplayDeposit),
        box(2, "XEnvTable.displayBalance", true, checkBoxEnvDisplayBalance),

        Entry{3, AppFile, u"AppSettings.backupOn"_s, false, nullptr, groupBoxBackup, nullptr},
        text(3, AppFile, "AppSettings.backupDepth", 5, editBackupDepth),
        text(3, AppFile, "AppSettings.backupDirectory", QString(), editBackupDirectory),

        // Radio buttons of one group exclude each other: of several set, the last one wins.
        box(4, "Search.Bing", false, rdoBing),
        box(4, "Search.Yahoo", false, rdoYahoo),
        box(4, "Search.Google", true, rdoGoogle),
    };
}

void ConfigDialog::resetPage(int page)
{
    for (const Entry& entry : entries()) {
        // Rows are matched by their exact page number: 0 resets the thirteen rows of the first
        // page, while a number no row carries changes nothing.
        if (entry.page == page)
            entry.show(entry.fallback);
    }
}

void ConfigDialog::accept()
{
    BrelvoSettings& settings = MainWindowBase::mainWindow->data.settings;
    // The stacked layout is stored through its counterpart: with rdoStackMode chosen, rdoTabMode
    // is unchecked and MainWindow.tabMode is written as false.
    for (const Entry& entry : entries())
        settings.setSetting(entry.bin, entry.key, entry.value());
    // Comes last because it closes the dialog and emits accepted: whoever reacts to that finds the
    // new values already in the store.
    QDialog::accept();
}

void ConfigDialog::appDefaults()
{
    resetPage(0);
    // resetPage does not reach rdoStackMode, which has no row. The tabMode default is true, so
    // after a reset this gives false.
    rdoStackMode->setChecked(!rdoTabMode->isChecked());
}

void ConfigDialog::actDefaults()
{
    resetPage(1);
}

void ConfigDialog::envDefaults()
{
    resetPage(2);
}

void ConfigDialog::backupDirectory()
{
    const QString chosen =
        Prompter::getExistingDirectory(this, tr("Backup Directory"), editBackupDirectory->text());
    // An empty result leaves the field alone. A chosen folder goes only into the field and reaches
    // the store when accept runs.
    if (!chosen.isEmpty())
        editBackupDirectory->setText(QDir::toNativeSeparators(chosen));
}

void ConfigDialog::onHelpRequested()
{
    // The topic name passes through tr, so with a translation loaded the help is asked for the
    // translated name.
    MainWindowBase::mainWindow->openHelpTopic(tr("Settings"));
}
