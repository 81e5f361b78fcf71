#pragma once

#include "xtemplate.h"

#include "ui_xtemplatenewdialog.h"

#include <QDialog>
#include <QStringList>

class AccountList;

// "Create Income Template": the small dialog in which the user makes one income of the
// Allocation Plan: a name (also the payee), the kind of split, how often the income arrives
// and, when asked for, its amount. OK fills xTemplate and closes as accepted; the dialog stores
// nothing, the caller keeps a copy of the template. Application modal; its boxes go through
// Prompter. Reaches the document's trees through MainWindowBase::mainWindow.
class XTemplateNewDialog final : public QDialog, public Ui_XTemplateNewDialog
{
    Q_OBJECT

public:
    // names: the names the new one must not equal (exact comparison), held by reference; the
    // caller keeps the list alive while the dialog runs. Without withAmount the amount row is
    // hidden and the amount stays 0. The name field shows "New Template", selected and focused.
    XTemplateNewDialog(const QStringList& names, bool withAmount, QWidget* parent = nullptr);

    // The account a new income goes into: the first node below the root group, whatever its
    // type; -1 when the tree holds nothing but its root.
    static int firstAccountId(const AccountList& accounts);

    // The template built by accept(): type 3 (account split, "Regular Multiple") or 4
    // (envelope split, "Multiple Envelope Transfer"), the name as typed for name and payee,
    // the amount, in the plan, count, period and span, the account of firstAccountId(); an
    // envelope split takes from the root envelope, where unassigned money sits. Empty (type 0)
    // until accept() succeeds.
    XTemplate xTemplate;

public slots:
    // Opens the help topic "New_Allocation_Plan_Template".
    void onHelpRequested();
    // Words the frequency row after its numbers: "time, every" or "times, every", and the span
    // items in the singular for a period of 1, else in the plural; the chosen span stays.
    void updateFrequency();
    // Refuses an empty name ("The Template must have a name.") or one in the name list ("The
    // Template must have a unique name.") with a "Template Error" box, the dialog staying
    // open; otherwise fills xTemplate and closes as accepted.
    void accept() override;

private:
    const QStringList& m_names; // not owned
};
