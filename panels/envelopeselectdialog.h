#pragma once

#include "ui_envelopeselectdialog.h"

#include <QDialog>

class EnvelopeListModel;

// Picks one envelope (the root included) of the shared envelope tree model, shown by name
// only. The caller makes the dialog, sets the view's current index and the label, runs it and
// reads the first selected index of envelopeView. A double click on a row accepts. Changes
// nothing of the document.
class EnvelopeSelectDialog final : public QDialog, public Ui_EnvelopeSelectDialog
{
    Q_OBJECT
public:
    EnvelopeSelectDialog(EnvelopeListModel* model, QWidget* parent = nullptr);

public slots:
    // Opens the help topic "Select_Envelope".
    void onHelpRequested();
};
