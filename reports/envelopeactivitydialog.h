#pragma once

#include "treereportdialog.h"

class EnvelopeListModel;

// The dialog of the envelope activity report; it will print the activity of the chosen envelopes
// over a date range. For now it shows the shared tree to choose from and a Close button.
class EnvelopeActivityDialog final : public TreeReportDialog
{
    Q_OBJECT
public:
    EnvelopeActivityDialog(EnvelopeListModel* model, QWidget* parent = nullptr);
};
