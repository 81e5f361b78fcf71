#include "messageboxdialog.h"

#include "mainwindowbase.h"

MessageBoxDialog::MessageBoxDialog(const QString& key, const QString& title, const QString& text,
                                   QDialogButtonBox::StandardButtons buttons, QWidget* parent)
    : QDialog(parent)
    , m_key(key)
{
    build(title, text, buttons);
}

MessageBoxDialog::MessageBoxDialog(const QString& title, const QString& text,
                                   QDialogButtonBox::StandardButtons buttons, QWidget* parent)
    : QDialog(parent)
{
    build(title, text, buttons);
    doNotDisplay->hide();
}

void MessageBoxDialog::build(const QString& title, const QString& text,
                             QDialogButtonBox::StandardButtons buttons)
{
    setupUi(this);
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(title);
    // The form keeps the label plain: a name out of a data file such as "<a href=...>" must
    // show as typed, never as a live link or markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    buttonBox->setStandardButtons(buttons);
    adjustSize();
}

bool MessageBoxDialog::shouldDisplay(const QString& key)
{
    return MainWindowBase::mainWindow->data.settings.getSetting(BrelvoSettingsBin::App, key, true)
        .toBool();
}

void MessageBoxDialog::accept()
{
    QDialog::accept();
    if (!m_key.isEmpty() && doNotDisplay->isChecked())
        MainWindowBase::mainWindow->data.settings.setSetting(BrelvoSettingsBin::App, m_key, false);
}
