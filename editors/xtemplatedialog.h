#pragma once

#include "xeditordialog.h"
#include "xtemplate.h"

#include "ui_xtemplatedialog.h"

// "Edit Transaction Template": edits the caller's template: its name, its kind with that
// kind's fields and, for the two split kinds, whether it is an income of the Allocation Plan
// and how often it comes (a count of times every so many days, weeks, months or years). OK
// builds a fresh template from the controls, checks it and copies it into the caller's
// template and marks the document modified; Cancel leaves both alone. Storing the template is
// the caller's work. Boxes go through Prompter; help through MainWindowBase::openHelpTopic.
// GUI thread only.
class XTemplateDialog final : public XEditorDialog, public Ui::XTemplateDialog
{
    Q_OBJECT

public:
    // t is held by reference and must outlive the dialog.
    explicit XTemplateDialog(XTemplate& t, QWidget* parent = nullptr);

    // Fills every control from t and gives the name field the focus.
    void load(const XTemplate& t);
    // The template the controls describe, named name, once the edits still in progress are
    // finished: a fresh template, so whatever no control shows has its default. Only split
    // templates carry the plan fields.
    XTemplate build();

public slots:
    // Refuses an empty name, a changed name that another template has (both "Template
    // Error"), and a template XTemplate::isValid refuses ("Transaction Error", its first
    // message); otherwise fills the caller's template and closes as accepted.
    void accept() override;
    void onHelpRequested();
    // Words the frequency row for its numbers: "time, every" for a count of 1, else "times,
    // every"; the span items singular for a period of 1, else plural.
    void updateFrequency();
    void onTypeChanged();
    // Loads the transaction xid picked in the payee's completion list, keeping the name.
    void onCompleterSelected(int xid);

private:
    XTemplate& m_template; // not owned: the caller's
    QString m_originalName;
};
