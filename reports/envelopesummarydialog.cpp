#include "envelopesummarydialog.h"

#include "envelopelistmodel.h"

EnvelopeSummaryDialog::EnvelopeSummaryDialog(EnvelopeListModel* model, QWidget* parent)
    : TreeReportDialog(model, tr("Envelope Summary"), parent)
{
}
