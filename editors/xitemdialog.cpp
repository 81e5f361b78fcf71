#include "xitemdialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

XItemDialog::XItemDialog(int xid, const XTemplate& tmpl, XTableView* table, XDataField field,
                         QWidget* parent)
    : QDialog(parent)
    , m_xid(xid)
    , m_template(tmpl)
    , m_table(table)
    , m_field(field)
{
    setWindowTitle(xid == -1 ? tr("New Transaction") : tr("Edit Transaction"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(tr("The transaction editor is not available yet."), this);
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}
