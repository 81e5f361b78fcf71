/*
 * Asks for a single date, typed or picked from a calendar. getDate keeps one dialog object for the
 * whole loop, which is why a text it could not read is still in the field when the dialog returns.
 */
#include "selectdatedialog.h"

#include "kvdatepopup.h"
#include "kvdatetools.h"
#include "kvvalidators.h"
#include "prompter.h"

SelectDateDialog::SelectDateDialog(QWidget* parent, const QDate& date, const QString& prompt)
    : QDialog(parent)
{
    setupUi(this);
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) |
                   Qt::MSWindowsFixedSizeDialogHint);
    label->setText(prompt);
    // The parameter hides the form's field of the same name, so the field needs this->.
    this->date->setText(KvDateTools::fieldText(date));
    new KvDateValidator(this->date, KvDateTools::formatShort(), false); // a child of the field
    this->date->selectAll();
    connect(buttonCalendar, &QToolButton::clicked, this, &SelectDateDialog::onCalendar);
}

QDate SelectDateDialog::getDate(QWidget* parent, const QDate& date, const QString& prompt)
{
    SelectDateDialog dialog(parent, date, prompt);
    while (Prompter::exec(dialog) == QDialog::Accepted) {
        const QDate result = KvDateTools::fieldDate(dialog.date->text(), date);
        if (result.isValid())
            return result;
    }
    return QDate();
}

void SelectDateDialog::onCalendar()
{
    const QDate shown = KvDateTools::parse(date->text());
    const QDate picked = KvDatePopUp::getDate(shown, date);
    date->setText(KvDateTools::fieldText(picked));
}
