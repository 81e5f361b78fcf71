#pragma once

#include "ui_ximportdialog.h"
#include "ximportoptions.h"

#include <QDialog>
#include <QString>

// The modal dialog every import shows once its file is chosen: the account to import into and
// the options of this import, which each account remembers in the data-file settings
// (XImportOptions). Choosing an account loads its options; accepting stores them. The caller
// runs it through Prompter::exec and, when it was accepted, takes options() once. The document
// is that of MainWindowBase::mainWindow. GUI thread only.
class XImportDialog final : public QDialog, public Ui::XImportDialog
{
    Q_OBJECT

public:
    // accountId is not used: the dialog always starts on "Select Account". path is the file
    // being imported, shown in the dialog and stored as the watched file.
    XImportDialog(int accountId, const QString& path, QWidget* parent = nullptr);

    // What the controls show now: the account's and the default envelope's names, the fields'
    // texts and the boxes' states.
    XImportOptions options() const;

    // Without an account chosen: warns "You must select an account." and stays open. Otherwise
    // closes as accepted and stores the options under the chosen account.
    void accept() override;

public slots:
    // An account was chosen (or "Select Account" again): the account's controls are enabled
    // exactly while one is chosen, and its stored options are shown. A stored default envelope
    // that no longer exists shows as the root envelope.
    void onAccountChanged(const QString& name);
    // "Watch for this File" only makes sense for a file that goes after its import: it is
    // unchecked, and enabled only while "Delete File After Import" is ticked.
    void onDeleteFileClicked(bool checked);
    // The help page "Import_Transactions".
    void onHelpRequested();

private:
    void showOptions(const XImportOptions& options);
    bool accountChosen() const;

    QString m_path;
};
