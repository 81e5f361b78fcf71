#include "xitemdialog.h"

#include "mainwindowbase.h"
#include "prompter.h"
#include "xitem.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

XItemDialog::XItemDialog(const XTemplate& tmpl, QWidget* parent)
    : QDialog(parent)
    , m_template(tmpl)
{
    m_template.xid = -1;
    build(true);
}

XItemDialog::XItemDialog(int xid, const XTemplate& tmpl, XTableView* table, XDataField field,
                         QWidget* parent)
    : QDialog(parent)
    , m_template(tmpl)
    , m_xid(xid)
    , m_table(table)
    , m_field(field)
{
    if (xid != -1)
        m_template = XTemplate(MainWindowBase::mainWindow->data.xManager.getXItem(xid));
    build(false);
}

void XItemDialog::build(bool canBook)
{
    setWindowTitle(tr("Transaction"));
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* layout = new QVBoxLayout(this);
    details = new QPlainTextEdit(this);
    details->setReadOnly(true);
    details->setMinimumSize(420, 220);
    // Names come from the data file: plain text only.
    details->setPlainText(describe());
    layout->addWidget(details);
    auto* buttons = new QDialogButtonBox(
        canBook ? QDialogButtonBox::Ok | QDialogButtonBox::Cancel : QDialogButtonBox::Close, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &XItemDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &XItemDialog::reject);
}

QString XItemDialog::describe() const
{
    const BrelvoData& data = MainWindowBase::mainWindow->data;
    const auto envelopeName = [&data](int id) {
        return data.envelopeList.envelopeExists(id)
                   ? data.envelopeList.getEnvelopeById(id)->getName()
                   : QString();
    };
    const auto accountName = [&data](int id) {
        return data.accountList.accountExists(id) ? data.accountList.getAccountById(id)->getName()
                                                  : QString();
    };
    QStringList lines;
    switch (m_template.type) {
    case XTemplateType::EnvMult:
        lines << tr("Multiple Envelope Transfer");
        break;
    case XTemplateType::ActMult:
        lines << tr("Regular Multiple");
        break;
    case XTemplateType::Transfer:
        lines << tr("Transfer");
        break;
    default:
        lines << tr("Regular");
        break;
    }
    lines << tr("Date: %1").arg(QLocale().toString(m_template.date, QLocale::ShortFormat));
    if (m_template.account != -1)
        lines << tr("Account: %1").arg(accountName(m_template.account));
    if (m_template.envelope != -1)
        lines << tr("Envelope: %1").arg(envelopeName(m_template.envelope));
    lines << tr("Payee: %1").arg(m_template.payee);
    lines << tr("Amount: %1").arg(m_template.amount.toString(1));
    for (const XTemplate& line : m_template.envLines)
        lines << u"    %1  %2"_s.arg(envelopeName(line.envelope), line.amount.toString(1));
    for (const XTemplate& line : m_template.actLines) {
        const QString name = line.type == XTemplateType::ActMultKidXfer
                                 ? accountName(line.account)
                                 : envelopeName(line.envelope);
        lines << u"    %1  %2"_s.arg(name, line.amount.toString(1));
    }
    return lines.join(u'\n');
}

void XItemDialog::accept()
{
    // A register's dialog books nothing yet.
    if (m_booked || m_table)
        return;
    BrelvoData& data = MainWindowBase::mainWindow->data;
    const XTemplateValidation validation = m_template.isValid(data.accountList, data.envelopeList);
    if (!validation.ok) {
        Prompter::warning(this, tr("Transaction Error"), validation.messages.value(0));
        return;
    }
    // The store refuses what it cannot hold (an amount too large, a booking on a group) with
    // a message of its own; the dialog stays open with nothing booked.
    try {
        data.xManager.createXItem(m_template);
    } catch (const QString& message) {
        Prompter::warning(this, tr("Transaction Error"), message);
        return;
    }
    m_booked = true;
    QDialog::accept();
}
