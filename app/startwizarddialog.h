#pragma once

#include "ui_startwizarddialog.h"

#include <QDialog>
#include <QString>

#include <array>

// The start wizard of a new, empty document: it walks the user through adding accounts with
// their starting balances and income templates, then creates eleven standard envelopes,
// divides every income of the Allocation Plan among them by fixed shares and opens the plan
// so that the user can adjust it. Quitting instead still leaves a usable document: one
// account, the eleven envelopes, and any income added so far divided among them. The
// wizard can also start from an allocation file (XML naming income templates and each
// envelope's amounts), which skips the income page. Application modal; everything it opens
// goes through Prompter. Reaches the document and the panels through the main window.
class StartWizardDialog final : public QDialog, public Ui_StartWizardDialog
{
    Q_OBJECT

public:
    // One default envelope and its share of every income.
    struct WizardItem
    {
        const char* name;
        double share;
    };
    // The eleven default envelopes in table order; the shares add up to 1.
    static const std::array<WizardItem, 11> WizardItems;

    // Starts on the allocation file's page when one is named, else on the welcome page.
    explicit StartWizardDialog(const QString& allocationFile, QWidget* parent = nullptr);
    ~StartWizardDialog() override;

    // The page shown: 0 welcome, 1 welcome with an allocation file, 2 accounts, 3 incomes, 4
    // the end.
    int page() const { return m_page; }

    // Shows the current page's panel; the last page hides Quit Wizard and turns Next into
    // Finish.
    void init();
    // Next on the accounts page: "No Accounts" while the document has no account other than
    // groups; else the allocation file's plan (page 4) when it reads, or the income page.
    void onNextAccounts();
    // Creates the eleven envelopes under the root, sorted by name, and divides every income of
    // the plan among them: one line an envelope (type 5 "Allocation" for an account split,
    // type 7 "Transfer" otherwise), each the envelope's share rounded to the cent, halves away
    // from zero, the last line taking what rounding left, so the lines add up to the income.
    void initAPlan();
    // Reads the allocation file; true when it held at least one template and no XML error,
    // and only then are its templates stored. An amount with no template at its position, or
    // before any envelope, is skipped. Envelopes it made stay either way.
    bool readAPW();
    // Fills in what a usable document lacks (an account "New Account"; the eleven envelopes
    // with the incomes added so far divided among them), then closes as rejected. Also run
    // unseen for a new document when the wizard is switched off.
    void reject() override;

public slots:
    void onNext();
    // Opens the help topic "Start_Wizard".
    void onHelp();
    // Adds an account, with its starting balance, as the account panel does.
    void onAddAccount();
    // Runs the new-template dialog (with the amount) and stores the income it makes.
    void onAddIncome();

private:
    // Goes to page and shows it.
    void showPage(int page);
    // Runs the Allocation Plan dialog over the wizard.
    void openPlan();
    // A link of a page's text: "Introduction" opens the help page of that topic.
    void onLink(const QString& link);

    QString m_allocationFile;
    int m_page = 0;
};
