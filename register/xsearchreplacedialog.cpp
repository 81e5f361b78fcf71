/*
 * Lets the user edit a register's search record and runs the replacement with it: run shows the
 * dialog, accept writes the controls back into the record, and the store then works from that
 * record.
 */
#include "xsearchreplacedialog.h"

#include "mainwindowbase.h"
#include "prompter.h"
#include "xmanager.h"
#include "xsearchreplace.h"

XSearchReplaceDialog::XSearchReplaceDialog(QWidget* parent, XSearchReplaceData& data)
    : QDialog(parent)
    , m_data(data)
{
    setupUi(this);
    cbCode->setChecked(data.code);
    cbMemo->setChecked(data.memo);
    cbPyto->setChecked(data.payee);
    edFindText->setText(data.searchText);
    edReplaceText->setText(data.replaceText);
    // The previous text starts out selected, so typing replaces it.
    edFindText->selectAll();
    cbCaseSens->setChecked(data.caseSensitive);
    cbExact->setChecked(data.wholeField);
    cbRegex->setChecked(data.regExp);
    connect(buttonBox, &QDialogButtonBox::helpRequested, this,
            &XSearchReplaceDialog::onHelpRequested);
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) |
                   Qt::MSWindowsFixedSizeDialogHint);
    adjustSize();
}

void XSearchReplaceDialog::accept()
{
    // This only ends the modal loop; exec returns after the whole method has finished, so the
    // copying below is done before run reads the record.
    QDialog::accept();
    m_data.code = cbCode->isChecked();
    m_data.memo = cbMemo->isChecked();
    m_data.payee = cbPyto->isChecked();
    m_data.searchText = edFindText->text();
    m_data.replaceText = edReplaceText->text();
    m_data.caseSensitive = cbCaseSens->isChecked();
    m_data.wholeField = cbExact->isChecked();
    m_data.regExp = cbRegex->isChecked();
}

int XSearchReplaceDialog::run(QWidget* parent, XSearchReplaceData& data, XManager& store,
                              const XIndex& index)
{
    XSearchReplaceDialog dialog(parent, data);
    if (Prompter::exec(dialog) != QDialog::Accepted)
        return -1;
    int count = 0;
    try {
        count = store.searchReplace(index, data);
    } catch (const QString& message) {
        // A change the store refuses ends the run; what was replaced before it stays.
        Prompter::warning(parent, tr("Search and Replace"), message);
        // The same answer as for a cancelled dialog, although some transactions may already have
        // changed.
        return -1;
    }
    // Zero takes the plural as well: "0 Transactions Modified."
    const QString text =
        count == 1 ? tr("%0 Transaction Modified.") : tr("%0 Transactions Modified.");
    Prompter::information(parent, tr("Search and Replace"), text.arg(count));
    return count;
}

void XSearchReplaceDialog::onHelpRequested()
{
    MainWindowBase::mainWindow->openHelpTopic(tr("Search_Replace"));
}
