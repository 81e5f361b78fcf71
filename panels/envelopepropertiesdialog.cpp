/*
 * Copies an envelope's properties from the caller's EnvelopeInit into the form and, after the name
 * checks, back again. The limit field shows either an amount or a notice, and limitText carries
 * the amount across the switch. The EnvelopeInit is held by reference, so it must outlive the
 * dialog.
 */
#include "envelopepropertiesdialog.h"

#include "kvvalidators.h"
#include "mainwindowbase.h"
#include "prompter.h"

#include <QIcon>

using namespace Qt::StringLiterals;

EnvelopePropertiesDialog::EnvelopePropertiesDialog(EnvelopeInit& init, bool isNew, QWidget* parent)
    : QDialog(parent)
    , m_init(init)
    , m_isNew(isNew)
{
    setupUi(this);
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) |
                   Qt::MSWindowsFixedSizeDialogHint);
    QIcon watchdog;
    // The On and Off pictures follow the button's checked state, so no code has to swap them.
    watchdog.addFile(u":/Images/watch.png"_s, QSize(), QIcon::Normal, QIcon::On);
    watchdog.addFile(u":/Images/nowatch.png"_s, QSize(), QIcon::Normal, QIcon::Off);
    showWatchdog->setIcon(watchdog);
    connect(showWatchdog, &QToolButton::clicked, this, &EnvelopePropertiesDialog::doClickWatchdog);
    connect(buttonBox, &QDialogButtonBox::helpRequested, this,
            &EnvelopePropertiesDialog::onHelpRequested);

    name->setText(init.name);
    name->selectAll();
    showWatchdog->setChecked(init.watchdog);
    // Must be set before doClickWatchdog() runs below, which writes limitText back into the field
    // when the watchdog is on.
    limitText = init.limit.toString(1);
    limit->setText(limitText);
    new KvMoneyValidator(limit, 1); // a child of the field
    // setChecked() does not emit clicked, so the field's first state has to be set by a direct
    // call.
    doClickWatchdog(init.watchdog);
    description->setPlainText(init.description);
    includeInPlan->setChecked(init.includeInPlan);
    displayBal->setChecked(init.showBalance);
    displayRec->setChecked(init.showRecBalance);
}

// Calls must alternate between on and off, since a second off in a row would put the notice aside
// as the limit. A typed 75 goes into limitText on off and returns to the field on on.
void EnvelopePropertiesDialog::doClickWatchdog(bool on)
{
    if (on) {
        limit->setText(limitText);
        limit->setEnabled(true);
        limit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    } else {
        // Opened with the watchdog off, the field still holds the formatted limit here.
        limitText = limit->text();
        limit->setText(tr("Watchdog Off"));
        limit->setAlignment(Qt::AlignCenter);
        limit->setEnabled(false);
    }
}

void EnvelopePropertiesDialog::accept()
{
    const QString text = name->text();
    const bool changed = text != m_init.name;
    if (text.trimmed().isEmpty()) {
        Prompter::warning(this, tr("Bad Envelope Name"),
                          tr("Each Envelope must have a name. Please provide a name."));
        return;
    }
    // An unchanged name skips the lookup, which would find the envelope being edited.
    if ((changed || m_isNew) &&
        MainWindowBase::mainWindow->data.envelopeList.envelopeExists(text)) {
        Prompter::warning(this, tr("Bad Envelope Name"),
                          tr("There is already an Envelope with that name. Please enter a "
                             "unique name."));
        return;
    }
    m_init.name = text.trimmed();
    m_init.watchdog = showWatchdog->isChecked();
    // With the watchdog off the field holds the notice and not a number, so the old limit stays
    // and an edit put aside is dropped.
    if (m_init.watchdog)
        m_init.limit = KvDecimal(limit->text());
    m_init.description = description->toPlainText();
    m_init.includeInPlan = includeInPlan->isChecked();
    m_init.showBalance = displayBal->isChecked();
    m_init.showRecBalance = displayRec->isChecked();
    // Closes the dialog as accepted, so it comes last, once m_init is complete.
    QDialog::accept();
}

void EnvelopePropertiesDialog::onHelpRequested()
{
    MainWindowBase::mainWindow->openHelpTopic(tr("Envelope_Properties"));
}
