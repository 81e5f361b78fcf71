#pragma once

#include "xdata.h"
#include "xeditordialog.h"
#include "xtemplate.h"

#include "ui_xitemdialog.h"

class QAction;
class QMenu;
class XTableView;

// "Edit Transaction": the one editor of every kind of transaction (simple, transfer, account
// split "Regular Multiple", envelope split "Multiple Envelope Transfer"). It edits an
// XTemplate and hands it to the store: XManager::createXItem for a new transaction (xid -1),
// updateXItem for a stored one. Run modally with exec(); callers use nothing of it afterwards.
//
// Opened from a register it moves through the register's rows (previous, next, new, delete,
// clone) and keeps the register's selection in step; each move first asks to save pending
// edits. Opened without a register (from a template, or the zero-out) it makes one new
// transaction: Previous, Next, Clone and New are disabled, "Save && &New" is hidden, and
// "Save && &Close" books the entries once, changed or not.
//
// Three templates matter: defaultTemplate (fixed), baseTemplate (the one last loaded or
// saved: what every template built from the controls starts from, the reference of the
// change test and what "&Revert" restores), and getTemplate() (the controls over
// baseTemplate). Statuses, posted dates, import signatures and partner ids always come from
// baseTemplate. Boxes, the auto-fill question and the template dialog go through Prompter;
// help through MainWindowBase::openHelpTopic. GUI thread only.
class XItemDialog final : public XEditorDialog, public Ui::XItemDialog
{
    Q_OBJECT

public:
    // The dialog of a register: transaction xid (-1 a new one), the register's default
    // transaction (its kind set by the caller for a new one), the table, and the field whose
    // control gets the focus after each load. An xid of a split line loads the whole split.
    XItemDialog(int xid, const XTemplate& defaultTemplate, XTableView* view, XDataField focusField,
                QWidget* parent = nullptr);
    // A new transaction filled from t, without a register. The template saved from it carries
    // no name and no plan data of t.
    XItemDialog(const XTemplate& t, QWidget* parent = nullptr);

    // The template of the entries: baseTemplate with the controls of the combo's kind laid
    // over, once the edits still in progress are finished.
    XTemplate getTemplate();
    // Validates and saves the entries (see the class comment); true when the caller may go
    // on. explicitSave false asks "Transaction Changed" first for changed entries (Cancel:
    // false, No: true without saving). clone marks every split line uncleared. An unchanged
    // entry is not saved when the dialog has a register.
    bool doSave(bool explicitSave, bool clone);
    // Fills every control from t.
    void initControls(const XTemplate& t);
    // XTemplate::isValid against the document; the first message under "Transaction Error".
    bool validate(const XTemplate& t) const;
    // The entries of the template menu: every stored template (sorted case-sensitively), a
    // separator and "Save Transaction as Template" (data 123).
    void fillTemplateMenu(QMenu& menu) const;

    int getXid() const { return xid; }
    XTableView* getView() const { return view; }
    XDataField getFocusField() const { return focusField; }
    const XTemplate& getBaseTemplate() const { return baseTemplate; }
    const XTemplate& getDefaultTemplate() const { return defaultTemplate; }

    // The action data of the template menu's save entry.
    static constexpr int SaveAsTemplate = 123;

public slots:
    // Move to the previous or next row of the register, or to a new transaction.
    void onPrev();
    void onNext();
    void onNew();
    // After "Confirm Delete", moves off the transaction (previous, else next, else new) and
    // deletes it, the whole transaction shown; when a move cannot leave it (the save question
    // cancelled, or the entries refused) nothing is deleted and no further move is tried.
    void onDelete();
    // Saves the entries as a new transaction with uncleared lines and shows it.
    void onClone();
    void onTemplateMenu();
    void onNextCheck();
    // "Save && &New" and "Save && &Close".
    void onOk();
    void onClose();
    void onHelpRequested();
    // "&Revert": the controls back to baseTemplate.
    void onReset();
    // A template menu entry: 123 saves the entries as a template through the template
    // dialog; a template's name applies that template to the entries.
    void onTemplateMenuAction(QAction* action);
    void onTypeChanged();
    // Auto-fill from the earlier transaction xid picked in the payee's completion list.
    void onCompleterSelected(int xid);
    void onCalendar();
    void onCalendarXfer();
    // The deposit side of a transfer is never dated before its payment side.
    void onDateChange();

private:
    void init();
    // Sets baseTemplate from defaultTemplate or the stored transaction xid and loads it.
    void reload();
    // The moves; false when the save question or validation kept the dialog where it was.
    bool movePrev();
    bool moveNext();
    bool moveNew();
    void select(int id);
    // The xids of the register's rows in display order; empty without a register.
    int rowCount() const;
    int rowXid(int row) const;
    // A template made for the entries from t (applied template or auto-fill): dates, codes
    // and the register's account or envelope taken from the entries c.
    void adoptParticulars(XTemplate& t, const XTemplate& c) const;
    void setTitle(int index);
    void setFocusByField(XTemplateType type);

    int xid = -1;
    XTemplate defaultTemplate;
    XTableView* view = nullptr; // not owned
    XDataField focusField = XDataField::None;
    XTemplate baseTemplate;
};
