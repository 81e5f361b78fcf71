#pragma once

#include "ui_selectdatedialog.h"

#include <QDate>
#include <QDialog>
#include <QString>

// A small application-modal dialog that asks for one date: a prompt, a date field that tidies
// what is typed into the system locale's short date format (the year in four digits where two
// would read as another date), and a calendar button.
class SelectDateDialog final : public QDialog, public Ui_SelectDateDialog
{
    Q_OBJECT

public:
    // The field shows `date` as KvDateTools::fieldText writes it, selected; the label `prompt`.
    SelectDateDialog(QWidget* parent, const QDate& date, const QString& prompt);

    // Runs the dialog until the user accepts a text that reads as a date (returned) or
    // cancels (the invalid date). Accepting a text that does not read as a date shows the
    // dialog again with the text as typed; no message is shown.
    static QDate getDate(QWidget* parent, const QDate& date, const QString& prompt);

public slots:
    // Opens the calendar pop-up below the field at the field's date and writes the day it
    // returns back into the field; a field without a readable date, closed without a pick,
    // becomes empty.
    void onCalendar();
};
