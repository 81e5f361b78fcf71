#pragma once

#include "envelope.h"

#include "ui_envelopepropertiesdialog.h"

#include <QDialog>

// Edits the properties of one envelope: name, watchdog and its limit, the plan and display
// flags, and the description. The dialog never touches the document: OK checks the name against
// the envelope tree of MainWindowBase::mainWindow's document, fills the caller's EnvelopeInit
// and closes accepted; the caller applies it. While the watchdog is off the limit field shows
// "Watchdog Off" and keeps the limit text aside. Application modal, fixed size.
class EnvelopePropertiesDialog final : public QDialog, public Ui_EnvelopePropertiesDialog
{
    Q_OBJECT
public:
    EnvelopePropertiesDialog(EnvelopeInit& init, bool isNew, QWidget* parent = nullptr);

    // Refuses an empty (blank) name, and a name the tree already holds when the text differs
    // from init's name or the envelope is new, with "Bad Envelope Name"; the dialog stays open
    // and init is untouched. Otherwise init takes the trimmed name, the watchdog flag, the limit
    // (only with the watchdog on), the description and the three flags.
    void accept() override;

public slots:
    // The watchdog switched on (the limit text comes back, editable) or off ("Watchdog Off",
    // disabled; the text is put aside).
    void doClickWatchdog(bool on);
    // Opens the help topic "Envelope_Properties".
    void onHelpRequested();

private:
    EnvelopeInit& m_init;
    bool m_isNew;
    QString limitText; // the limit text put aside while the watchdog is off
};
