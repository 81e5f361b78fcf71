/*
 * Sets up the envelope picker: setupUi() creates the tree view, then setUpTreeDialog() gives it
 * the shared model, and the caller reads the choice.
 */
#include "envelopeselectdialog.h"

#include "envelopelistmodel.h"
#include "mainwindowbase.h"
#include "treedialog.h"

EnvelopeSelectDialog::EnvelopeSelectDialog(EnvelopeListModel* model, QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    connect(buttonBox, &QDialogButtonBox::helpRequested, this,
            &EnvelopeSelectDialog::onHelpRequested);
    setUpTreeDialog(this, envelopeView, model);
}

void EnvelopeSelectDialog::onHelpRequested()
{
    MainWindowBase::mainWindow->openHelpTopic(tr("Select_Envelope"));
}
