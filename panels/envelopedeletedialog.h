#pragma once

#include "ui_envelopeselectdialog.h"

#include <QDialog>
#include <QList>

// Picks the heir of envelopes about to be deleted: the envelope that receives their
// transactions, template lines and children. It shows the program's envelope model
// (MainWindowBase::mainWindow->envelopeListModel) by name only, without header and without a
// preselected envelope. Its Help button opens "Select_Envelope". Changes nothing of the
// document: the caller reads heirId after an accepted exec.
class EnvelopeDeleteDialog final : public QDialog, public Ui_EnvelopeSelectDialog
{
    Q_OBJECT
public:
    // ids must outlive the dialog.
    EnvelopeDeleteDialog(const QList<int>& ids, QWidget* parent = nullptr);

    // Refuses no choice ("Select Envelope"), and a choice that is one of the envelopes to be
    // deleted or lies below one ("Cannot Delete Envelope"), the dialog staying open; otherwise
    // sets heirId and closes accepted.
    void accept() override;

    int heirId = -1; // the chosen heir once accepted

private:
    const QList<int>& m_ids;
};
