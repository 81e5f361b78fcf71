/*
 * Edits one template held by reference: load spreads a template over the controls, and build makes
 * a fresh one from them. The constructor installs the completer before its first load, because
 * load fetches it back from the payee field. A new kind in the combo runs onTypeChanged, which
 * swaps the panels and switches the plan controls. accept checks the name, then the built
 * template, and writes to the caller's reference last, so a refused or cancelled dialog leaves
 * that template as it was.
 */
#include "xtemplatedialog.h"

#include "kvvalidators.h"
#include "mainwindowbase.h"
#include "prompter.h"
#include "xcompleter.h"
#include "xitem.h"
#include "xplanfrequency.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace {

BrelvoData& document()
{
    return MainWindowBase::mainWindow->data;
}

} // namespace

XTemplateDialog::XTemplateDialog(XTemplate& t, QWidget* parent)
    : XEditorDialog(parent)
    , m_template(t)
    , m_originalName(t.name)
{
    setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    // Children of their fields, connected before the wording below.
    new KvIntValidator(editCount, 1, std::numeric_limits<int>::max());
    new KvIntValidator(editPeriod, 1, std::numeric_limits<int>::max());
    connect(buttonBox, &QDialogButtonBox::accepted, this, &XTemplateDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &XTemplateDialog::reject);
    connect(buttonBox, &QDialogButtonBox::helpRequested, this, &XTemplateDialog::onHelpRequested);
    connect(editCount, &QLineEdit::editingFinished, this, &XTemplateDialog::updateFrequency);
    connect(editPeriod, &QLineEdit::editingFinished, this, &XTemplateDialog::updateFrequency);
    // These connections look at the tick alone, not at the kind; onTypeChanged applies the kind as
    // well.
    for (QWidget* field : std::initializer_list<QWidget*>{editCount, editPeriod, cbSpan})
        connect(cbAllocationPlan, &QCheckBox::toggled, field, &QWidget::setEnabled);

    setUpEditor(XEditorWidgets::of(*this));

    auto* completer = new XCompleter(pyto); // child of the payee field
    pyto->setCompleter(completer);
    connect(completer, &XCompleter::onSelected, this, &XTemplateDialog::onCompleterSelected);

    connect(xType, &QComboBox::currentIndexChanged, this, &XTemplateDialog::onTypeChanged);
    xType->setCurrentIndex(3);
    load(t);
}

void XTemplateDialog::load(const XTemplate& t)
{
    xType->setCurrentIndex(typeIndex(t.type));
    name->setText(t.name);
    code->setText(t.code);
    pyto->setText(t.payee);
    memo->setText(t.memo);
    editCount->setText(QString::number(t.count));
    editPeriod->setText(QString::number(t.period));
    // A span outside 0 to 3 matches no item, so the combo then keeps the choice it had.
    if (t.span >= 0 && t.span <= 3)
        cbSpan->setCurrentIndex(t.span);
    // QLineEdit::setText does not emit editingFinished, so the wording has to be refreshed by hand
    // here.
    updateFrequency();
    // A changed tick enables the count, period and span even for a simple template, which is why
    // onTypeChanged must run after this line. It is called directly because the combo emits
    // nothing when its index stays the same.
    cbAllocationPlan->setChecked(t.inPlan);
    initPanels(t);
    // The plan controls follow the kind and the plan flag as they stand now.
    onTypeChanged();
    static_cast<XCompleter*>(pyto->completer())->load(XCompleterModel::AllScope, 0);
}

void XTemplateDialog::onTypeChanged()
{
    const int index = showPanels(xType->currentIndex());
    const bool split = index >= 2;
    labelTitle->setText(index == 1 ? tr("Transfer") : split ? tr("Multiple") : tr("Simple"));
    cbAllocationPlan->setEnabled(split);
    // Index 2 with the box ticked enables the frequency fields; index 1 disables them even if the
    // tick remains. The tick survives a change of kind, so returning to a split kind brings the
    // frequency back.
    const bool frequency = split && cbAllocationPlan->isChecked();
    editCount->setEnabled(frequency);
    editPeriod->setEnabled(frequency);
    cbSpan->setEnabled(frequency);
    name->setFocus(Qt::OtherFocusReason);
    name->selectAll();
    adjustSize();
}

void XTemplateDialog::updateFrequency()
{
    wordPlanFrequency(labelFrequency, cbSpan, editCount, editPeriod);
}

XTemplate XTemplateDialog::build()
{
    XTemplate t;
    t.name = name->text();
    // The kind has to be read into t before the test below, which decides by t.type whether the
    // plan fields are taken over.
    readPanels(t, xType->currentIndex());
    if (t.type == XTemplateType::ActMult || t.type == XTemplateType::EnvMult) {
        t.inPlan = cbAllocationPlan->isChecked();
        t.count = planNumber(editCount);
        t.period = planNumber(editPeriod);
        t.span = cbSpan->currentIndex();
    }
    return t;
}

void XTemplateDialog::accept()
{
    const QString text = name->text();
    if (text.isEmpty()) {
        Prompter::warning(this, tr("Template Error"), tr("The Template must have a name."));
        return;
    }
    BrelvoData& data = document();
    // The template's own name is exempt, since the stored copy would otherwise count as a
    // duplicate. Opened as "Rent", it may be saved as "Rent", but not as "Food" when a "Food"
    // exists.
    if (text != m_originalName && data.templateList.exists(text)) {
        Prompter::warning(this, tr("Template Error"), tr("The Template must have a unique name."));
        return;
    }
    const XTemplate t = build();
    const XTemplateValidation result = t.isValid(data.accountList, data.envelopeList);
    if (!result.ok && !result.messages.isEmpty()) {
        Prompter::warning(MainWindowBase::mainWindow, tr("Transaction Error"),
                          result.messages.first());
        return;
    }
    m_template = t;
    data.setModified(true);
    QDialog::accept();
}

void XTemplateDialog::onHelpRequested()
{
    MainWindowBase::mainWindow->openHelpTopic(tr("Edit_Template"));
}

void XTemplateDialog::onCompleterSelected(int xid)
{
    // load overwrites the name field along with the other controls, so the typed name is put aside
    // first and restored afterwards.
    const QString kept = name->text();
    load(XTemplate(document().xManager.getXItem(xid)));
    name->setText(kept);
}
