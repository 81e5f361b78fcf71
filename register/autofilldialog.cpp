/*
 * Turns a stored setting or a ticked radio button into the number of the fill option. getOption()
 * reads both settings first and builds the dialog only while the question is switched on.
 */
#include "autofilldialog.h"

#include "mainwindowbase.h"
#include "prompter.h"

namespace {

const QString OptionKey = QStringLiteral("AutoFillDialog.option");
const QString DisplayKey = QStringLiteral("AutoFillDialog.display");

} // namespace

AutoFillDialog::AutoFillDialog(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) |
                   Qt::MSWindowsFixedSizeDialogHint);
    adjustSize();
}

int AutoFillDialog::getOption(QWidget* parent)
{
    BrelvoSettings& settings = MainWindowBase::mainWindow->data.settings;
    // Until a choice has been stored, option 2 is the default and comes up ticked.
    const int stored = settings.getSetting(BrelvoSettingsBin::App, OptionKey, 2).toInt();
    if (!settings.getSetting(BrelvoSettingsBin::App, DisplayKey, true).toBool())
        return stored;

    AutoFillDialog dialog(parent);
    dialog.rdoScale->setChecked(stored == 1);
    dialog.rdoCopyAll->setChecked(stored == 2);
    dialog.rdoTextOnly->setChecked(stored == 3);
    dialog.cbNoDisplay->setChecked(false);
    if (Prompter::exec(dialog) != QDialog::Accepted)
        return 3;

    int result = 3;
    if (dialog.rdoTextOnly->isChecked())
        result = 3;
    else if (dialog.rdoCopyAll->isChecked())
        result = 2;
    else if (dialog.rdoScale->isChecked())
        result = 1;
    // The option is stored even when the question stays on, so it is ticked next time. Choosing 1
    // with the box ticked stores 1 and false, and the next call returns 1 without a dialog.
    settings.setSetting(BrelvoSettingsBin::App, OptionKey, result);
    settings.setSetting(BrelvoSettingsBin::App, DisplayKey, !dialog.cbNoDisplay->isChecked());
    return result;
}
