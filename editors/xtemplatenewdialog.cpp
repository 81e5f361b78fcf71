/*
 * Collects one new income template from form fields and builds an XTemplate from them on OK. The
 * constructor fills in starting values and links the two number fields to updateFrequency(), so
 * the frequency row is reworded after each finished edit. accept() checks the name against the
 * caller's list, then combines the fields with ids from the main window's account and envelope
 * trees.
 */
#include "xtemplatenewdialog.h"

#include "kvvalidators.h"
#include "mainwindowbase.h"
#include "prompter.h"
#include "xplanfrequency.h"

#include <limits>

XTemplateNewDialog::XTemplateNewDialog(const QStringList& names, bool withAmount, QWidget* parent)
    : QDialog(parent)
    , m_names(names)
{
    setupUi(this);
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) |
                   Qt::MSWindowsFixedSizeDialogHint);

    name->setText(tr("New Template"));
    // Children of their fields.
    new KvIntValidator(editCount, 1, std::numeric_limits<int>::max());
    new KvIntValidator(editPeriod, 1, std::numeric_limits<int>::max());
    editCount->setText(QStringLiteral("1"));
    editPeriod->setText(QStringLiteral("1"));
    cbSpan->setCurrentIndex(2);
    // setText() does not emit editingFinished, so the starting values need this direct call to be
    // worded.
    updateFrequency();
    new KvMoneyValidator(editAmount, 1);
    if (!withAmount) {
        labelAmount->hide();
        editAmount->hide();
    }

    // The validators were connected first, so the text is tidied before it is worded.
    connect(editCount, &QLineEdit::editingFinished, this, &XTemplateNewDialog::updateFrequency);
    connect(editPeriod, &QLineEdit::editingFinished, this, &XTemplateNewDialog::updateFrequency);
    connect(buttonBox, &QDialogButtonBox::helpRequested, this,
            &XTemplateNewDialog::onHelpRequested);

    // Comes after the amount row may have been hidden, so the size fits the rows that remain.
    adjustSize();
    name->setFocus();
    name->selectAll();
}

int XTemplateNewDialog::firstAccountId(const AccountList& accounts)
{
    // The count includes the root at index 0: a count of 1 gives -1, a count of 2 gives the node
    // at index 1.
    return accounts.getCount(true) > 1 ? accounts.getAccountByIndex(1)->getId() : -1;
}

void XTemplateNewDialog::onHelpRequested()
{
    MainWindowBase::mainWindow->openHelpTopic(tr("New_Allocation_Plan_Template"));
}

void XTemplateNewDialog::updateFrequency()
{
    wordPlanFrequency(labelFrequency, cbSpan, editCount, editPeriod);
}

void XTemplateNewDialog::accept()
{
    const QString text = name->text();
    if (text.isEmpty()) {
        Prompter::warning(this, tr("Template Error"), tr("The Template must have a name."));
        return;
    }
    if (m_names.contains(text)) {
        Prompter::warning(this, tr("Template Error"), tr("The Template must have a unique name."));
        return;
    }

    const BrelvoData& data = MainWindowBase::mainWindow->data;
    XTemplate t;
    // Any index but 1, even the -1 of an empty selection, gives an account split.
    t.type = xType->currentIndex() == 1 ? XTemplateType::EnvMult : XTemplateType::ActMult;
    t.name = text;
    t.payee = text;
    t.amount = KvDecimal(editAmount->text());
    t.inPlan = true;
    t.count = planNumber(editCount);
    t.period = planNumber(editPeriod);
    const int span = cbSpan->currentIndex();
    // With no selection the index is -1, and the template keeps its default span.
    if (span >= 0 && span <= 3)
        t.span = span;
    t.account = firstAccountId(data.accountList);
    // An envelope transfer needs an envelope to pay from; the income has none of its own,
    // so it comes out of the root, where money not yet given to an envelope sits.
    if (t.type == XTemplateType::EnvMult)
        t.envelope = data.envelopeList.getRoot().getId();
    // Set before QDialog::accept() ends the dialog, so the caller finds the finished template; a
    // refused name returns earlier and leaves xTemplate untouched.
    xTemplate = t;
    QDialog::accept();
}
