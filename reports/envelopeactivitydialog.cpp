#include "envelopeactivitydialog.h"

#include "envelopelistmodel.h"

EnvelopeActivityDialog::EnvelopeActivityDialog(EnvelopeListModel* model, QWidget* parent)
    : TreeReportDialog(model, tr("Envelope Activity"), parent)
{
}
