#pragma once

#include "ui_configdialog.h"

#include <QDialog>

// The page the settings dialog opens on.
enum ConfigTab : int
{
    ConfigTabApplication = 0,
    ConfigTabAccounts = 1,
    ConfigTabEnvelopes = 2,
    ConfigTabBackup = 3,
    ConfigTabSearch = 4,
};

// "Brelvo Settings": the application's options on five pages (Application, Accounts,
// Envelopes, Backup, Search). The controls show the settings store's values when the dialog
// is made and are the only state while it is open; Ok writes all 49 settings, changed or not,
// as booleans or as the texts of the number fields; Cancel writes nothing. The backup
// settings are those of the open data file. Application modal and of fixed size. Reaches the
// settings store through MainWindowBase::mainWindow; the folder choice goes through Prompter.
class ConfigDialog final : public QDialog, public Ui_ConfigDialog
{
    Q_OBJECT

public:
    // Opens on page tab (a ConfigTab; any other value shows the first page).
    explicit ConfigDialog(int tab, QWidget* parent = nullptr);
    ~ConfigDialog() override;

    // Writes every setting from its control, then closes as accepted.
    void accept() override;

public slots:
    // Put the controls of one page back to their defaults; nothing is stored until Ok. The
    // Backup and Search pages have none.
    void appDefaults();
    void actDefaults();
    void envDefaults();
    // Asks for the backup folder, starting at the one shown; a cancelled choice changes
    // nothing.
    void backupDirectory();
    // Opens the help topic "Settings".
    void onHelpRequested();

private:
    struct Entry;
    // The settings of the dialog in the order Ok writes them.
    QList<Entry> entries() const;
    // Sets the controls of the entries of one page (or, with page -1, of all) to their
    // defaults.
    void resetPage(int page);
};
