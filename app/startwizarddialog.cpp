/*
 * Leads a new user from an empty document to a first allocation plan. m_page drives it: 0 or 1 is
 * the introduction, 2 the accounts, 3 the income, 4 the end, and onNext decides each step. Page 2
 * does not pass without an account. With an allocation file that reads well, readAPW builds
 * templates and envelopes and page 3 is skipped; otherwise initAPlan creates the standard
 * envelopes and divides the income over them. Changes go straight into the main window's document,
 * so leaving early does not undo them; reject fills in what is still needed instead.
 */
#include "startwizarddialog.h"

#include "accountlistmodel.h"
#include "accountlistview.h"
#include "accountlistwidget.h"
#include "aplanmodel.h"
#include "mainwindow.h"
#include "prompter.h"
#include "xtemplatelistview.h"
#include "xtemplatelistwidget.h"
#include "xtemplatenewdialog.h"

#include <QFile>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

// The shares add up to 1.00. QT_TRANSLATE_NOOP only marks the names for translation; tr() turns
// them into the user's language where they are used, since this table is built before a translator
// can be installed.
const std::array<StartWizardDialog::WizardItem, 11> StartWizardDialog::WizardItems{{
    {QT_TRANSLATE_NOOP("StartWizardDialog", "Charity"), 0.10},
    {QT_TRANSLATE_NOOP("StartWizardDialog", "Food"), 0.09},
    {QT_TRANSLATE_NOOP("StartWizardDialog", "Housing"), 0.25},
    {QT_TRANSLATE_NOOP("StartWizardDialog", "Insurance"), 0.08},
    {QT_TRANSLATE_NOOP("StartWizardDialog", "Medical"), 0.08},
    {QT_TRANSLATE_NOOP("StartWizardDialog", "Miscellaneous"), 0.05},
    {QT_TRANSLATE_NOOP("StartWizardDialog", "Personal"), 0.05},
    {QT_TRANSLATE_NOOP("StartWizardDialog", "Recreation"), 0.05},
    {QT_TRANSLATE_NOOP("StartWizardDialog", "Savings"), 0.10},
    {QT_TRANSLATE_NOOP("StartWizardDialog", "Transportation"), 0.08},
    {QT_TRANSLATE_NOOP("StartWizardDialog", "Utilities"), 0.07},
}};

namespace {

// The cast is unchecked: the wizard needs the shell's MainWindow as the main window, and a plain
// MainWindowBase here would be undefined behaviour.
MainWindow& shellWindow()
{
    return *static_cast<MainWindow*>(MainWindowBase::mainWindow);
}

BrelvoData& document()
{
    return MainWindowBase::mainWindow->data;
}

} // namespace

StartWizardDialog::StartWizardDialog(const QString& allocationFile, QWidget* parent)
    : QDialog(parent)
    , m_allocationFile(allocationFile)
    , m_page(allocationFile.isEmpty() ? 0 : 1)
{
    setupUi(this);
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) |
                   Qt::MSWindowsFixedSizeDialogHint);
    init();

    connect(btnNext, &QPushButton::clicked, this, &StartWizardDialog::onNext);
    connect(btnHelp, &QPushButton::clicked, this, &StartWizardDialog::onHelp);
    connect(btnAddAccount, &QPushButton::clicked, this, &StartWizardDialog::onAddAccount);
    connect(btnAddIncome, &QPushButton::clicked, this, &StartWizardDialog::onAddIncome);
    // The pages' links open help pages through the main window, never by themselves.
    for (QLabel* text : {label_2, label_6})
        connect(text, &QLabel::linkActivated, this, &StartWizardDialog::onLink);

    adjustSize();
}

StartWizardDialog::~StartWizardDialog() = default;

void StartWizardDialog::init()
{
    // In the order of m_page, which is the index into this array.
    QFrame* const panels[] = {frIntro, frAPRIntro, frAccount, frIncome, frFinal};
    for (QFrame* panel : panels)
        panel->hide();
    if (m_page >= 0 && m_page < 5)
        panels[m_page]->show();
    if (m_page == 4) {
        btnCancel->hide();
        btnNext->setText(tr("Finish"));
    }
}

void StartWizardDialog::showPage(int page)
{
    m_page = page;
    init();
}

void StartWizardDialog::onNext()
{
    switch (m_page) {
    case 0:
    case 1:
        showPage(2);
        break;
    case 2:
        onNextAccounts();
        break;
    case 3:
        showPage(4);
        // The envelopes and template lines must exist before openPlan shows the plan.
        initAPlan();
        openPlan();
        break;
    case 4:
        accept();
        break;
    default:
        break;
    }
}

void StartWizardDialog::onNextAccounts()
{
    if (document().accountList.getCount(false) == 0) {
        Prompter::warning(this, tr("No Accounts"), tr("You must add at least one Account."));
        return;
    }
    // A file that cannot be used is no dead end: the wizard goes on to the income page as if none
    // had been named.
    if (!m_allocationFile.isEmpty() && readAPW()) {
        showPage(4);
        openPlan();
        return;
    }
    showPage(3);
}

void StartWizardDialog::openPlan()
{
    shellWindow().templateListWidget->view->onEditAPlan();
}

void StartWizardDialog::onHelp()
{
    MainWindowBase::mainWindow->openHelpTopic(tr("Start_Wizard"));
}

void StartWizardDialog::onLink(const QString& link)
{
    MainWindowBase::mainWindow->openHelpTopic(link);
}

void StartWizardDialog::onAddAccount()
{
    shellWindow().accountListWidget->view->onInsertAccount();
}

void StartWizardDialog::onAddIncome()
{
    XTemplateList& templates = document().templateList;
    const QStringList names = templates.getTemplates(false);
    XTemplateNewDialog dialog(names, true, this);
    if (Prompter::exec(dialog) == QDialog::Accepted)
        templates.create(dialog.xTemplate);
}

// Inserts one envelope per WizardItem, then divides the amount of each template that
// getTemplates(true) lists over them. Lines are appended, so this counts on templates that have
// none yet.
void StartWizardDialog::initAPlan()
{
    BrelvoData& data = document();
    EnvelopeList& envelopes = data.envelopeList;
    for (const WizardItem& item : WizardItems) {
        const int id = envelopes.insertEnvelope(0, 0);
        envelopes.getEnvelopeById(id)->setField(EnvelopeField::Name, tr(item.name));
    }
    envelopes.sort(0, EnvelopeField::Name, Qt::AscendingOrder, true);

    XTemplateList& templates = data.templateList;
    for (const QString& name : templates.getTemplates(true)) {
        XTemplate t = templates.getTemplate(name);
        const bool accountSplit = t.type == XTemplateType::ActMult;
        QList<XTemplate>& lines = accountSplit ? t.actLines : t.envLines;
        KvDecimal sum;
        for (const WizardItem& item : WizardItems) {
            XTemplate line;
            line.type = accountSplit ? XTemplateType::ActMultKid : XTemplateType::EnvMultKidXfer;
            line.payee = accountSplit ? tr("Allocation") : tr("Transfer");
            // For an amount of 10.01, Charity gets 1.00, Housing 2.50 and Utilities 0.70; the
            // eleven rounded shares make 10.00, so the cent left over raises Utilities to 0.71.
            line.amount = APlanModel::roundToCents(item.share * double(t.amount.count()) / 100.0);
            const QString envelope = tr(item.name);
            if (envelopes.envelopeExists(envelope))
                line.envelope = envelopes.getEnvelopeByName(envelope)->getId();
            sum += line.amount;
            lines.append(line);
        }
        // The last share takes what rounding the others left, so the lines add up exactly.
        lines.last().amount += t.amount - sum;
        templates.update(name, t);
    }
}

// Reads the allocation file in one pass, templates first: the amounts under an envelope belong to
// the templates by position. Envelopes go into the document as they are read, while templates wait
// in read until the whole file has proved good. Returns false when the file cannot be opened, is
// not well-formed or names no template.
bool StartWizardDialog::readAPW()
{
    QFile file(m_allocationFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;

    BrelvoData& data = document();
    EnvelopeList& envelopes = data.envelopeList;
    const int account = XTemplateNewDialog::firstAccountId(data.accountList);
    QList<XTemplate> read;
    int envelope = -1;
    int counter = 0;
    enum class Mode
    {
        None,
        Templates,
        Envelopes,
    } mode = Mode::None;

    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto name = xml.name();
        if (name == "templates"_L1) {
            counter = 0;
            mode = Mode::Templates;
        } else if (name == "envelopes"_L1) {
            counter = 0;
            mode = Mode::Envelopes;
        } else if (mode == Mode::Templates && name == "label"_L1) {
            XTemplate t;
            t.name = xml.readElementText();
            t.type = XTemplateType::ActMult;
            t.inPlan = true;
            t.count = 1;
            t.period = 1;
            t.span = 2;
            t.account = account;
            read.append(t);
        } else if (mode == Mode::Envelopes && name == "label"_L1) {
            const QString text = xml.readElementText();
            // A label of blanks names no envelope: the tree would refuse the name and leave an
            // envelope without one.
            if (!text.trimmed().isEmpty()) {
                // A label that already exists is reused, so repeated names feed one envelope.
                if (envelopes.envelopeExists(text)) {
                    envelope = envelopes.getEnvelopeByName(text)->getId();
                } else {
                    envelope = envelopes.insertEnvelope(0, 0);
                    envelopes.getEnvelopeById(envelope)->setField(EnvelopeField::Name, text);
                }
            }
            counter = 0;
        } else if (mode == Mode::Envelopes && name == "amount"_L1) {
            const KvDecimal amount(xml.readElementText());
            // An amount past the templates read, or before any envelope, has nowhere to go.
            if (amount != KvDecimal() && counter < read.size() && envelope != -1) {
                XTemplate line;
                line.type = XTemplateType::ActMultKid;
                line.payee = tr("Allocation");
                line.amount = amount;
                line.envelope = envelope;
                read[counter].actLines.append(line);
                read[counter].amount += amount;
            }
            // Counted for zero amounts too, or the later ones would shift to the wrong template:
            // amounts 0, 50 and 20 give the first template no line, the second 50 and the third
            // 20.
            ++counter;
        }
    }

    // A truncated file also ends the loop, and only hasError tells it from a complete one.
    const bool result = !read.isEmpty() && !xml.hasError();
    if (result) {
        for (const XTemplate& t : std::as_const(read)) {
            // A template without a name stayed in read to keep the positions right and is dropped
            // only here.
            if (!t.name.isEmpty())
                data.templateList.create(t);
        }
    }
    return result;
}

// Runs for Escape and the window's close button as well, and leaves at least one account behind.
void StartWizardDialog::reject()
{
    BrelvoData& data = document();
    if (data.accountList.getCount(false) == 0) {
        const int id = data.accountList.insertAccount(0, AccountType::Checking, 0);
        data.accountList.getAccountById(id)->setField(AccountField::Name, tr("New Account"));
        shellWindow().accountListWidget->model->onReloaded();
    }
    // An income added before quitting carries its amount but no lines yet: it is divided as
    // Next would have, so it leaves the wizard balanced.
    if (data.envelopeList.getCount() == 1)
        initAPlan();
    // Last, so that the document is complete when the dialog's caller goes on.
    QDialog::reject();
}
