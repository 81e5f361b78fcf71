#pragma once

#include "accountbalancereport.h"
#include "kvformweaver.h"
#include "ui_accountbalancedialog.h"

#include <QDialog>

class AccountListModel;

// The account balance report's dialog: the accounts and groups to report, chosen in the shared
// account tree; the as-of date (a preset or a typed date); the money columns; and Print,
// Preview, Copy to Clipboard and Export to File, each of which makes the report anew from the
// document first. Reaches the document, its settings and help through
// MainWindowBase::mainWindow; changes nothing but its own settings, the clipboard and the
// export file. Close stores the choices (the selection per data file); Escape stores nothing.
// The as-of choice always starts at "Everything".
class AccountBalanceDialog final : public QDialog, public Ui_AccountBalanceDialog
{
    Q_OBJECT
public:
    AccountBalanceDialog(AccountListModel* model, QWidget* parent = nullptr);

    // The report as the last refresh made it.
    const AccountBalanceReport& report() const { return m_report; }

    // Stores the settings, then accepts.
    void accept() override;

public slots:
    void onSelectAll();
    void onSelectNone();
    // The date field was edited: the choice becomes "As of Custom Date".
    void onDateChanged();
    // Applies the present as-of preset (the argument is not used).
    void onDatesChanged(int index);
    void onPrint();
    void onPreview();
    void onCopy();
    void onExport();
    void getDocInfo(KvFormWeaver::DocInfo& info);
    void getPageInfo(KvFormWeaver::PageInfo& info);
    void getRectInfo(KvFormWeaver::RectInfo& info);
    void getTableRectInfo(KvFormWeaver::RectInfo& info);
    void onHelpRequested();

private:
    void initReport();
    // The ids of the selected rows, ascending, each once.
    QList<int> getSelected() const;
    void getSettings();
    void setSettings();

    AccountBalanceReport m_report;
};
