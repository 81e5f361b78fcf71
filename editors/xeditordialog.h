#pragma once

#include "kvdecimal.h"
#include "xtemplate.h"

#include <QDialog>
#include <QList>

class KvLineEdit;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;
class XTemplateMultModel;
class XTemplateMultView;

// The controls that the transaction dialog and the template dialog have in common, by the
// names both forms give them. Not owned: they belong to the dialog's form.
struct XEditorWidgets
{
    QComboBox* xType = nullptr;
    QLineEdit* code = nullptr;
    KvLineEdit* pyto = nullptr;
    QLineEdit* payment = nullptr;
    QLineEdit* deposit = nullptr;
    QLineEdit* memo = nullptr;

    QWidget* frameSimple = nullptr;
    QWidget* frameXferDetails = nullptr;
    QWidget* frameXfer = nullptr;
    QWidget* frameActMom = nullptr;
    QWidget* frameEnvMom = nullptr;

    KvLineEdit* simpleEnvelope = nullptr;
    KvLineEdit* simpleAccount = nullptr;

    QCheckBox* cbAccountXfer = nullptr;
    KvLineEdit* xferAccountFrom = nullptr;
    KvLineEdit* xferAccountTo = nullptr;
    QLabel* xferAccountArrow = nullptr;
    QCheckBox* cbEnvelopeXfer = nullptr;
    KvLineEdit* xferEnvelopeFrom = nullptr;
    KvLineEdit* xferEnvelopeTo = nullptr;
    QLabel* xferEnvelopeArrow = nullptr;
    QLineEdit* xferCodeTo = nullptr;
    QLineEdit* xferPaytoTo = nullptr;
    QLineEdit* xferPaymentTo = nullptr;
    QLineEdit* xferDepositTo = nullptr;
    QLineEdit* xferMemoTo = nullptr;

    KvLineEdit* actMultAccount = nullptr;
    QBoxLayout* multAccountLayout = nullptr;
    QToolButton* btnAddActMultEnvItem = nullptr;
    QToolButton* btnAddActMultActItem = nullptr;
    QToolButton* btnAddActMultItem = nullptr;
    QToolButton* btnDelActMultItem = nullptr;
    QLabel* actMultTotal = nullptr;

    KvLineEdit* envMultEnvelope = nullptr;
    QBoxLayout* multEnvelopeLayout = nullptr;
    QToolButton* btnAddEnvMultItem = nullptr;
    QToolButton* btnDelEnvMultItem = nullptr;
    QLabel* envMultTotal = nullptr;

    // The controls of a form that names them as above.
    template <class Form>
    static XEditorWidgets of(Form& f)
    {
        return {f.xType,
                f.code,
                f.pyto,
                f.payment,
                f.deposit,
                f.memo,
                f.frameSimple,
                f.frameXferDetails,
                f.frameXfer,
                f.frameActMom,
                f.frameEnvMom,
                f.simpleEnvelope,
                f.simpleAccount,
                f.cbAccountXfer,
                f.xferAccountFrom,
                f.xferAccountTo,
                f.xferAccountArrow,
                f.cbEnvelopeXfer,
                f.xferEnvelopeFrom,
                f.xferEnvelopeTo,
                f.xferEnvelopeArrow,
                f.xferCodeTo,
                f.xferPaytoTo,
                f.xferPaymentTo,
                f.xferDepositTo,
                f.xferMemoTo,
                f.actMultAccount,
                f.multAccountLayout,
                f.btnAddActMultEnvItem,
                f.btnAddActMultActItem,
                f.btnAddActMultItem,
                f.btnDelActMultItem,
                f.actMultTotal,
                f.envMultEnvelope,
                f.multEnvelopeLayout,
                f.btnAddEnvMultItem,
                f.btnDelEnvMultItem,
                f.envMultTotal};
    }
};

// What the transaction dialog and the template dialog share: the type panels (simple,
// transfer, account split, envelope split) with their name fields, the payment and deposit
// fields mirrored onto a transfer's second side, the transfer arrows, the split-line tables
// with their totals, and filling the panels from a template and reading them back.
//
// Amounts: a template's amount is shown as two positive texts, payment for a negative amount
// and deposit for a positive one, and is read back as the negated payment whenever the
// payment is not 0 (a negative payment is thus a deposit), else as the deposit.
//
// Reaches the document through MainWindowBase::mainWindow. GUI thread only.
class XEditorDialog : public QDialog
{
    Q_OBJECT

public:
    // Cuts the connections of the controls to the dialog first: destroying a focused field
    // sends editingFinished, which must not reach a dialog already half destroyed.
    ~XEditorDialog() override;

    // The type combo's index for a template kind: transfer 1, account split 2, envelope split
    // 3, anything else (simple, none, a line kind) 0.
    static int typeIndex(XTemplateType type);
    // The kind the combo's index stands for (any index but 1 to 3 is simple).
    static XTemplateType indexType(int index);

    // The name shown for an account or envelope id; for -1, or an id no longer in the tree,
    // the first account in tree order (empty in a document without accounts) or the root
    // envelope's name.
    static QString accountText(int id);
    static QString envelopeText(int id);
    // The id of the first node of that name; -1 when no node has it.
    static int accountId(const QString& name);
    static int envelopeId(const QString& name);

    // The amount the money fields hold: -payment when the payment is not 0, else the deposit.
    KvDecimal enteredAmount() const;

    // The lines of the two split panels, and their tables (children of the dialog).
    QList<XTemplate> actLines;
    QList<XTemplate> envLines;
    XTemplateMultView* actMultView = nullptr;
    XTemplateMultView* envMultView = nullptr;

    // Finishes the edits still in progress, as leaving their fields would: commits an open
    // cell editor of either split table and applies a money field edited since its text was
    // last set. The tool buttons and shortcuts take no focus, so without this an action they
    // start would read the entries as they were before the typing. Everything that reads the
    // entries runs this first (readPanels, adding a split line).
    void finishEdits();

public slots:
    // The money fields, each acting only when its own field was edited since its text was
    // last set: the amount it holds is shown again on all four fields, so the edited side
    // keeps its value, the other field of its side reads "0.00" and the second side of a
    // transfer shows the same amount on the opposite field. A negative value moves to the
    // other field of its side (a negative payment is a deposit), so the fields, the arrows
    // and the transfer date rule show the amount that is saved.
    void updatePayment();
    void updateDeposit();
    void updatePaymentTo();
    void updateDepositTo();
    // Both arrows read "->" while the deposit reads exactly "0.00", else "<-".
    void orientXferArrows();
    // The transfer's second payee takes the payee while it is empty.
    void updatePyto();
    // Writes a split's total into its label, in red when below 0 (type 3 the account split's,
    // type 4 the envelope split's; other types are ignored).
    void updateMultTotal(XTemplateType type, KvDecimal total);
    // Adds a split line holding what the entered amount leaves after the lines there:
    // an envelope line or an account transfer line to the account split, an envelope line to
    // the envelope split. The edits still in progress are finished first.
    void onAddMultAct();
    void onAddMultActXfr();
    void onAddMultEnvXfr();

protected:
    explicit XEditorDialog(QWidget* parent = nullptr);

    // Wires the shared controls; run once by the derived dialog after its form is set up
    // (and after validators of its own that must run first): money validators, the mirrors,
    // the name lists, the split tables in their layouts and their buttons.
    void setUpEditor(const XEditorWidgets& widgets);

    // Hides every panel and shows those of the index (any index but 1 to 3 counts as 0);
    // returns the index counted.
    int showPanels(int index);
    // Shows a signed amount on the money fields: its magnitude as payment when below 0, as
    // deposit when above, "0.00" in the other; the second side of a transfer the opposite way
    // round. Then the arrows follow.
    void showAmount(KvDecimal amount);
    // Fills the money fields and every panel from t; the panel of t's own kind also takes
    // its split lines (the other split's lines derived from them) and totals. The transfer's
    // second side takes t's second code, payee and memo only for a transfer; otherwise its
    // code reads "xfer" and its payee and memo are emptied.
    void initPanels(const XTemplate& t);
    // Reads the panels of the combo index into t, after finishEdits: its kind, code, payee
    // and memo, the accounts and envelopes of that kind, a transfer's second code, payee and
    // memo, the amount (the money fields, or the sum of the split's lines) and the split's
    // lines. What the kind does not read is left as it is in t.
    void readPanels(XTemplate& t, int index);

    XEditorWidgets w;
    XTemplateMultModel* actMultModel = nullptr; // child of the dialog
    XTemplateMultModel* envMultModel = nullptr; // child of the dialog
};
