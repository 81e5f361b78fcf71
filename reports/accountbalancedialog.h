#pragma once

#include "accountbalancereport.h"
#include "reportdialog.h"
#include "ui_accountbalancedialog.h"

class AccountListModel;

// The account balance report's dialog: the accounts and groups to report, chosen in the shared
// account tree; the as-of date (a preset or a typed date); the money columns; and the outputs
// of every report dialog. Close stores the selection (per data file) and the column boxes;
// the as-of choice always starts at "Everything".
class AccountBalanceDialog final : public ReportDialog, public Ui_AccountBalanceDialog
{
    Q_OBJECT
public:
    AccountBalanceDialog(AccountListModel* model, QWidget* parent = nullptr);
    ~AccountBalanceDialog() override;

    // The report as the last refresh made it.
    const AccountBalanceReport& report() const { return m_report; }

public slots:
    // The tree view's own select-all: every row shown.
    void onSelectAll();
    // The date field was edited: the choice becomes "As of Custom Date".
    void onDateChanged();
    // Applies the present as-of preset (the argument is not used).
    void onDatesChanged(int index);
    void onHelpRequested();

private:
    void initReport() override;
    const ReportRows& rows() const override { return m_report; }
    const LetterReport* letterReport() const override { return &m_report; }
    // The ids of the selected rows, ascending, each once.
    QList<int> getSelected() const override;
    void getSettings() override;
    void setSettings() override;

    AccountBalanceReport m_report;
};
