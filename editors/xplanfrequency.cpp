/*
 * Reads the numbers of a plan's frequency row and words the row to match them.
 */
#include "xplanfrequency.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>

int planNumber(const QLineEdit* edit)
{
    bool ok = false;
    const int value = edit->text().toInt(&ok);
    return ok ? value : 0;
}

void wordPlanFrequency(QLabel* label, QComboBox* span, const QLineEdit* count,
                       const QLineEdit* period)
{
    // Free functions have no tr() of their own, so the texts are looked up in the XTemplateDialog
    // context, whichever dialog owns the row.
    const auto tr = [](const char* text) {
        return QCoreApplication::translate("XTemplateDialog", text);
    };
    label->setText(planNumber(count) == 1 ? tr("time, every") : tr("times, every"));
    const bool one = planNumber(period) == 1;
    const QStringList units = one ? QStringList{tr("Day"), tr("Week"), tr("Month"), tr("Year")}
                                  : QStringList{tr("Days"), tr("Weeks"), tr("Months"), tr("Years")};
    // Renaming items in place keeps the current index; clearing and refilling would lose it.
    for (int i = 0; i < units.size() && i < span->count(); ++i)
        span->setItemText(i, units.at(i));
}
