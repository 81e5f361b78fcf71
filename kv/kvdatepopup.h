#pragma once

#include <QDate>
#include <QObject>

class QCalendarWidget;
class QMenu;
class QWidget;

// A calendar shown in a pop-up menu below a widget; getDate() returns the day the user picks.
class KvDatePopUp final : public QObject
{
    Q_OBJECT

public:
    // Shows a calendar with `date` selected, its top-left corner at the bottom-left corner of
    // `below`, and waits modally until it closes. Returns the day the user activated (double
    // click or Enter), or `date` when the calendar was closed without one (Escape, a click
    // outside).
    static QDate getDate(QDate date, QWidget* below);

    // Builds the calendar, with `date` selected, inside `menu`, which becomes the parent.
    KvDatePopUp(QDate date, QMenu* menu);

public slots:
    // Keeps the calendar's selected day as the pick and closes the menu.
    void onActivated(const QDate& date);

private:
    QMenu* m_menu;               // not owned: our parent
    QDate m_picked;              // invalid until the user activates a day
    QCalendarWidget* m_calendar; // owned by the menu
};
