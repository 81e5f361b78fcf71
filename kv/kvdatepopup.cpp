/*
 * Shows a calendar inside a menu and turns its activation signal into a return value: the slot
 * stores the day and closes the menu, which ends exec() in getDate().
 */
#include "kvdatepopup.h"

#include <QCalendarWidget>
#include <QMenu>
#include <QWidgetAction>

KvDatePopUp::KvDatePopUp(QDate date, QMenu* menu)
    : QObject(menu)
    , m_menu(menu)
    , m_calendar(new QCalendarWidget(menu))
{
    m_calendar->setSelectedDate(date);

    auto* action = new QWidgetAction(menu);
    action->setEnabled(true);
    action->setDefaultWidget(m_calendar);
    menu->addAction(action);

    connect(m_calendar, &QCalendarWidget::activated, this, &KvDatePopUp::onActivated);
}

void KvDatePopUp::onActivated(const QDate&)
{
    // The calendar's own selection is what the user sees highlighted when activating.
    m_picked = m_calendar->selectedDate();
    m_menu->close();
}

QDate KvDatePopUp::getDate(QDate date, QWidget* below)
{
    QMenu menu(below);
    const KvDatePopUp* popUp = new KvDatePopUp(date, &menu); // deleted with the menu
    if (below)
        menu.move(below->mapToGlobal(below->rect().bottomLeft()));
    menu.exec();
    // Read while the menu still exists, since leaving the function destroys it and the pop-up; an
    // invalid pick means no day was activated.
    return popUp->m_picked.isValid() ? popUp->m_picked : date;
}
