#pragma once

#include "xtemplate.h"

#include <QDialog>

class QPlainTextEdit;

// The transaction dialog for a new transaction prepared by the caller (no register attached,
// transaction id -1). For now it shows the prepared transaction read-only: its kind, date,
// envelope or account, payee and amount, and each split line. OK checks the transaction against
// the open document's trees and books it once through XManager::createXItem; a transaction
// that does not pass is refused with its first message under "Transaction Error" and the dialog
// stays open. Cancel or closing books nothing. The caller's template is never changed.
class XItemDialog final : public QDialog
{
    Q_OBJECT
public:
    XItemDialog(const XTemplate& tmpl, QWidget* parent = nullptr);

    // Validates and books (see above); a second OK after the booking books nothing more.
    void accept() override;

    // The read-only text of the prepared transaction.
    QPlainTextEdit* details = nullptr; // child of the dialog

private:
    QString describe() const;

    XTemplate m_template;
    bool m_booked = false;
};
