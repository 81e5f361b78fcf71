#pragma once

#include "xdata.h"
#include "xtemplate.h"

#include <QDialog>

class QPlainTextEdit;
class XTableView;

// The transaction dialog for a new transaction prepared by the caller (no register attached,
// transaction id -1). For now it shows the prepared transaction read-only: its kind, date,
// envelope or account, payee and amount, and each split line. OK checks the transaction against
// the open document's trees and books it once through XManager::createXItem; a transaction
// that does not pass is refused with its first message under "Transaction Error" and the dialog
// stays open. Cancel or closing books nothing. The caller's template is never changed.
//
// Opened by a register for one of its transactions (or a new one) it is a stand-in for now: it
// shows what it was opened for and closes again with nothing changed.
class XItemDialog final : public QDialog
{
    Q_OBJECT
public:
    XItemDialog(const XTemplate& tmpl, QWidget* parent = nullptr);
    // The dialog of a register: transaction xid (-1 a new one, filled from tmpl), attached to
    // the register's table, the cursor in field's column. Books nothing.
    XItemDialog(int xid, const XTemplate& tmpl, XTableView* table, XDataField field,
                QWidget* parent = nullptr);

    // The transaction, the table and the field the dialog was opened for (-1, none and code
    // for a prepared transaction).
    int getXid() const { return m_xid; }
    XTableView* getTable() const { return m_table; }
    XDataField getField() const { return m_field; }

    // Validates and books (see above); a second OK after the booking books nothing more.
    void accept() override;

    // The read-only text of the prepared transaction.
    QPlainTextEdit* details = nullptr; // child of the dialog

private:
    QString describe() const;

    // The read-only details and the buttons.
    void build(bool canBook);

    XTemplate m_template;
    bool m_booked = false;
    int m_xid = -1;
    XTableView* m_table = nullptr; // not owned
    XDataField m_field = XDataField::Code;
};
