#pragma once

#include "ui_autofilldialog.h"

#include <QDialog>

// Asks how a transaction is filled from an earlier one whose payee the user picked: 1 all
// details with the amounts scaled to the amount already entered, 2 all details, 3 the payee
// text only. The choice can be made permanent ("AutoFillDialog.display" false), after which
// the stored choice ("AutoFillDialog.option") is answered without asking.
class AutoFillDialog final : public QDialog, public Ui::AutoFillDialog
{
    Q_OBJECT

public:
    explicit AutoFillDialog(QWidget* parent = nullptr);

    // The option: the stored one, unchanged, while the question is switched off; otherwise
    // the dialog's answer (run through Prompter::exec), stored with the permanent choice when
    // accepted; 3 when cancelled, nothing stored then. A stored option outside 1 to 3 ticks
    // no button, and accepting without a choice answers 3.
    static int getOption(QWidget* parent);
};
