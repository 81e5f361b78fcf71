#pragma once

#include "ui_xsearchreplacedialog.h"

#include <QDialog>

class XIndex;
class XManager;
struct XSearchReplaceData;

// The choices of a search and replace over a register's transactions: the text sought, the
// fields searched (code, memo, payee), the replacement and how the text matches (letter case,
// the entire field, a regular expression). It shows the caller's record and writes every
// control back into it when accepted; Cancel leaves the record as it was. Nothing is checked:
// an empty text, no field ticked or an invalid expression go to the engine as they are.
class XSearchReplaceDialog final : public QDialog, public Ui_XSearchReplaceDialog
{
    Q_OBJECT
public:
    XSearchReplaceDialog(QWidget* parent, XSearchReplaceData& data);

    // Closes the dialog as accepted, then copies the controls into the record (the texts as
    // typed).
    void accept() override;

    // The register's run: shows the dialog over data, modally through the Prompter; when it is
    // accepted, replaces in the index's transactions and tells how many changed ("Search and
    // Replace": "%0 Transaction Modified." or "%0 Transactions Modified."). The count; -1 when
    // the dialog was cancelled or the store refused a change (shown as a warning).
    static int run(QWidget* parent, XSearchReplaceData& data, XManager& store, const XIndex& index);

public slots:
    void onHelpRequested();

private:
    XSearchReplaceData& m_data; // not owned: the register's record
};
