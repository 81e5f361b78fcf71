#pragma once

#include "treereportdialog.h"

class EnvelopeListModel;

// The dialog of the envelope summary report; it will print the balances of the chosen envelopes.
// For now it shows the shared tree to choose from and a Close button.
class EnvelopeSummaryDialog final : public TreeReportDialog
{
    Q_OBJECT
public:
    EnvelopeSummaryDialog(EnvelopeListModel* model, QWidget* parent = nullptr);
};
