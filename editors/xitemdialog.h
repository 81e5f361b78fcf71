#pragma once

#include "xdata.h"
#include "xtemplate.h"

#include <QDialog>

class XTableView;

// The transaction dialog. For now a stand-in: it shows which transaction it was opened for and
// closes again, changing nothing.
class XItemDialog final : public QDialog
{
    Q_OBJECT

public:
    // The dialog of a register: transaction xid (-1 a new one, filled from tmpl), attached to
    // the register's table, the cursor in field's column.
    XItemDialog(int xid, const XTemplate& tmpl, XTableView* table, XDataField field,
                QWidget* parent = nullptr);

    int getXid() const { return m_xid; }
    const XTemplate& getTemplate() const { return m_template; }
    XDataField getField() const { return m_field; }

private:
    int m_xid;
    XTemplate m_template;
    XTableView* m_table; // not owned
    XDataField m_field;
};
