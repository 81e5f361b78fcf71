/*
 * Fills a form from the caller's AccountInit and writes it back only when OK passes the name
 * checks. The type box relies on its entries standing at the positions of the AccountType values,
 * which the constructor uses to preset the type and accept uses to read it. The caller's
 * AccountInit is held by reference and must outlive the dialog.
 */
#include "accountpropertiesdialog.h"

#include "kvdatetools.h"
#include "kvvalidators.h"
#include "mainwindowbase.h"
#include "prompter.h"

#include <QDate>

AccountPropertiesDialog::AccountPropertiesDialog(AccountInit& init, bool isNew, QWidget* parent)
    : QDialog(parent)
    , m_init(init)
    , m_isNew(isNew)
{
    setupUi(this);
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) |
                   Qt::MSWindowsFixedSizeDialogHint);
    connect(buttonBox, &QDialogButtonBox::helpRequested, this,
            &AccountPropertiesDialog::onHelpRequested);

    name->setText(init.name);
    const bool group = init.type == AccountType::Group;
    if (!isNew || group)
        startInfo->hide();
    if (group) {
        // Only "Group" is left: a group is never turned into an account.
        for (int i = 0; i < 6; ++i)
            type->removeItem(0);
        labelURL->hide();
        editURL->hide();
    } else {
        editURL->setText(init.url);
        type->removeItem(int(AccountType::Group));
        type->setCurrentIndex(int(init.type));
        if (isNew) {
            startBal->setText(QStringLiteral("0.00"));
            startDate->setText(KvDateTools::fieldText(QDate::currentDate()));
            startNote->setText(tr("Starting Balance"));
        }
        new KvMoneyValidator(startBal, 1); // children of their fields
        new KvDateValidator(startDate, KvDateTools::formatShort(), false);
    }
    description->setPlainText(init.description);
    name->setFocus(Qt::OtherFocusReason);
    name->selectAll();
}

void AccountPropertiesDialog::accept()
{
    const QString text = name->text();
    // Compares the text as typed, before trimming, with the name the node came with.
    const bool changed = text != m_init.name;
    if (text.trimmed().isEmpty()) {
        Prompter::warning(this, tr("Bad Account Name"),
                          tr("Each Account must have a name. Please enter a non-blank name."));
        return;
    }
    // An unchanged name of an existing node skips the lookup, which would otherwise find the node
    // itself. A new node is always looked up, even when its preset name was kept.
    if ((changed || m_isNew) && MainWindowBase::mainWindow->data.accountList.accountExists(text)) {
        Prompter::warning(
            this, tr("Bad Account Name"),
            tr("There is already an Account or Group with that name. Please enter a unique name."));
        return;
    }
    // From here on nothing refuses, so the caller's data is never left half filled.
    m_init.name = text.trimmed();
    m_init.description = description->toPlainText();
    // A group must skip this: its box has a single entry at position 0, which would be read back
    // as another type. For a new group, startup therefore keeps its initial values.
    if (m_init.type != AccountType::Group) {
        m_init.type = AccountType(type->currentIndex());
        m_init.url = editURL->text();
        if (m_isNew) {
            startup.note = startNote->text();
            startup.balance = KvDecimal(startBal->text());
            startup.date = KvDateTools::parse(startDate->text());
        }
    }
    QDialog::accept();
}

void AccountPropertiesDialog::onHelpRequested()
{
    MainWindowBase::mainWindow->openHelpTopic(tr("Account_Properties"));
}
