#pragma once

class QComboBox;
class QLabel;
class QLineEdit;

// The frequency row of the dialogs that make plan incomes: a count, "time(s), every", a
// period and a span (day, week, month, year).

// The whole number a field holds; 0 when its text is none.
int planNumber(const QLineEdit* edit);
// Words the row after its numbers: "time, every" for a count of 1, else "times, every"; the
// span items in the singular for a period of 1, else in the plural. The chosen span stays.
void wordPlanFrequency(QLabel* label, QComboBox* span, const QLineEdit* count,
                       const QLineEdit* period);
