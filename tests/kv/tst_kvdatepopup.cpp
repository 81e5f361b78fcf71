/*
 * Drives a date popup whose getDate call blocks in a modal menu until a day is picked or the menu
 * is closed. Because nothing after that call runs meanwhile, each test first queues its key
 * presses with whenShown and then calls getDate. m_acted tells afterwards whether the menu really
 * appeared; without it, a getDate that returned the right date at once could pass unnoticed.
 */
#include "kvdatepopup.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <functional>

class TestKvDatePopUp : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void escapeGivesBackTheDate_data();
    void escapeGivesBackTheDate();
    void activatedDayIsReturned();
    void calendarOpensBelowTheWidget();

private:
    // Runs `act` on the calendar's menu once it is showing; when no menu shows within a few
    // seconds, or `act` leaves it open, the menu is closed so that the test fails instead of
    // hanging in the modal loop.
    void whenShown(std::function<void(QMenu*)> act);

    QWidget* m_window = nullptr;
    QLineEdit* m_field = nullptr;
    bool m_acted = false;
};

void TestKvDatePopUp::init()
{
    m_window = new QWidget;
    m_window->resize(300, 200);
    m_field = new QLineEdit(m_window);
    m_field->setGeometry(20, 30, 150, 24);
    m_window->move(40, 50);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_acted = false;
}

void TestKvDatePopUp::cleanup()
{
    delete m_window;
    m_window = nullptr;
    m_field = nullptr;
}

void TestKvDatePopUp::whenShown(std::function<void(QMenu*)> act)
{
    auto* poll = new QTimer(this);
    // Ticks come every 20 ms, so the 250th gives up after about 5 seconds.
    connect(poll, &QTimer::timeout, this, [this, poll, act, tries = 0]() mutable {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu && ++tries < 250)
            return;
        // The timer stops before act runs, so a tick during act's key events can't start it again.
        // This code runs inside the timer's own timeout signal, hence deleteLater and not delete.
        poll->stop();
        poll->deleteLater();
        if (!menu)
            return; // getDate never showed its menu: nothing to close, the caller fails
        m_acted = true;
        act(menu);
        // A failed QVERIFY inside act returns from that lambda alone, so control still arrives
        // here and closes the menu.
        if (menu->isVisible())
            menu->close();
    });
    poll->start(20);
}

void TestKvDatePopUp::escapeGivesBackTheDate_data()
{
    QTest::addColumn<QDate>("date");
    QTest::newRow("valid date") << QDate(2025, 3, 4);
    QTest::newRow("invalid date") << QDate();
}

void TestKvDatePopUp::escapeGivesBackTheDate()
{
    QFETCH(QDate, date);
    QDate shownSelection;
    whenShown([&](QMenu* menu) {
        if (auto* calendar = menu->findChild<QCalendarWidget*>())
            shownSelection = calendar->selectedDate();
        // Moving the selection without activating it must not count as a pick.
        if (auto* calendar = menu->findChild<QCalendarWidget*>())
            calendar->setSelectedDate(QDate(2030, 1, 1));
        QTest::keyClick(menu, Qt::Key_Escape);
        QVERIFY(!menu->isVisible());
    });

    QCOMPARE(KvDatePopUp::getDate(date, m_field), date);
    QVERIFY(m_acted);
    // An invalid date names no day to select, so nothing is expected of the calendar's selection
    // then.
    if (date.isValid())
        QCOMPARE(shownSelection, date);
}

void TestKvDatePopUp::activatedDayIsReturned()
{
    const QDate picked(2025, 3, 18);
    whenShown([&](QMenu* menu) {
        auto* calendar = menu->findChild<QCalendarWidget*>();
        QVERIFY(calendar);
        calendar->setSelectedDate(picked);
        auto* grid = calendar->findChild<QTableView*>();
        QVERIFY(grid);
        // Return in the calendar's inner table activates the selected day; setting the selection
        // by itself is no pick.
        QTest::keyClick(grid, Qt::Key_Return);
        QVERIFY(!menu->isVisible());
    });

    QCOMPARE(KvDatePopUp::getDate(QDate(2025, 3, 4), m_field), picked);
    QVERIFY(m_acted);
}

void TestKvDatePopUp::calendarOpensBelowTheWidget()
{
    QPoint topLeft;
    whenShown([&](QMenu* menu) {
        topLeft = menu->geometry().topLeft();
        QTest::keyClick(menu, Qt::Key_Escape);
    });

    KvDatePopUp::getDate(QDate(2025, 3, 4), m_field);
    QVERIFY(m_acted);
    // bottomLeft() of a 24-pixel-high field is (0, 23), the field's last pixel row, which is (20,
    // 53) in the window.
    QCOMPARE(topLeft, m_field->mapToGlobal(m_field->rect().bottomLeft()));
}

QTEST_MAIN(TestKvDatePopUp)
#include "tst_kvdatepopup.moc"
