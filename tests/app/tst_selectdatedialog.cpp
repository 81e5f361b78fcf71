#include "../fielddates.h"
#include "kvdatetools.h"
#include "selectdatedialog.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;

class TestSelectDateDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void showsDateAndPrompt();
    void typedDateIsReturned_data();
    void typedDateIsReturned();
    void validatorRewritesOnEditingFinished();
    void dateComesBackAsShownOrTyped_data();
    void dateComesBackAsShownOrTyped();
    void cancelGivesInvalidDate();
    void unreadableTextAsksAgain();
    void calendarPickIsWritten();
    void calendarOnUnreadableTextEmptiesField();

private:
    // Answers the modal date dialogs as they come up, one step per showing. A dialog left
    // open by its step, or shown more often than there are steps, is rejected so that the
    // test fails instead of hanging.
    void answer(QList<std::function<void(SelectDateDialog*)>> steps);
    // Runs `act` on the calendar pop-up once it shows; closes it afterwards.
    void whenPopUp(std::function<void(QMenu*)> act);

    int m_shown = 0;
    int m_popUps = 0;
    QTimer* m_poll = nullptr;      // answers date dialogs until the test ends
    QTimer* m_popUpPoll = nullptr; // answers one calendar pop-up
    QPointer<QWidget> m_handled;   // the dialog whose present showing was answered
};

void TestSelectDateDialog::initTestCase()
{
    // Dates are written and read in the default locale's short format: pin it.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(KvDateTools::formatShort(), u"M/d/yy"_s);
}

void TestSelectDateDialog::init()
{
    m_shown = 0;
    m_popUps = 0;
}

void TestSelectDateDialog::cleanup()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    delete m_poll;
    m_poll = nullptr;
    delete m_popUpPoll;
    m_popUpPoll = nullptr;
    m_handled = nullptr;
}

void TestSelectDateDialog::answer(QList<std::function<void(SelectDateDialog*)>> steps)
{
    m_poll = new QTimer(this);
    connect(m_poll, &QTimer::timeout, this, [this, steps]() {
        auto* dialog = qobject_cast<SelectDateDialog*>(QApplication::activeModalWidget());
        // getDate shows the same dialog again: a showing counts as new once the previous one
        // has finished.
        if (!dialog || !dialog->isVisible() || dialog == m_handled)
            return;
        m_handled = dialog;
        connect(
            dialog, &QDialog::finished, this, [this] { m_handled = nullptr; },
            Qt::SingleShotConnection);
        const int step = m_shown++;
        if (step < steps.size())
            steps[step](dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    m_poll->start(20);
}

void TestSelectDateDialog::whenPopUp(std::function<void(QMenu*)> act)
{
    m_popUpPoll = new QTimer(this);
    connect(m_popUpPoll, &QTimer::timeout, this, [this, act, tries = 0]() mutable {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu && ++tries < 250)
            return;
        m_popUpPoll->stop();
        if (!menu)
            return;
        ++m_popUps;
        act(menu);
        if (menu->isVisible())
            menu->close();
    });
    m_popUpPoll->start(20);
}

void TestSelectDateDialog::showsDateAndPrompt()
{
    SelectDateDialog dialog(nullptr, QDate(2025, 3, 4), u"As of:"_s);
    QCOMPARE(dialog.label->text(), u"As of:"_s);
    QCOMPARE(dialog.date->text(), u"3/4/25"_s);
    QCOMPARE(dialog.date->selectedText(), u"3/4/25"_s);
    QCOMPARE(dialog.windowTitle(), u"Date"_s);
    QCOMPARE(dialog.windowModality(), Qt::ApplicationModal);
    QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
    QCOMPARE(dialog.buttonCalendar->focusPolicy(), Qt::NoFocus);
}

void TestSelectDateDialog::typedDateIsReturned_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("short format") << u"12/31/24"_s << QDate(2024, 12, 31);
    QTest::newRow("year first") << u"2025/06/07"_s << QDate(2025, 6, 7);
    QTest::newRow("month name") << u"7 Jun 2025"_s << QDate(2025, 6, 7);
    QTest::newRow("dashes") << u"6-7-2025"_s << QDate(2025, 6, 7);
}

void TestSelectDateDialog::typedDateIsReturned()
{
    QFETCH(QString, typed);
    QFETCH(QDate, expected);
    answer({[&](SelectDateDialog* dialog) {
        dialog->date->selectAll();
        QTest::keyClicks(dialog->date, typed);
        QTest::mouseClick(dialog->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    }});
    QCOMPARE(SelectDateDialog::getDate(nullptr, QDate(2025, 1, 1), u"As of:"_s), expected);
    QCOMPARE(m_shown, 1);
}

void TestSelectDateDialog::validatorRewritesOnEditingFinished()
{
    QString afterEnter;
    answer({[&](SelectDateDialog* dialog) {
        dialog->date->selectAll();
        QTest::keyClicks(dialog->date, u"3/4/2025"_s);
        QTest::keyClick(dialog->date, Qt::Key_Return); // finishes editing and accepts
        afterEnter = dialog->date->text();
    }});
    QCOMPARE(SelectDateDialog::getDate(nullptr, QDate(2025, 1, 1), u"As of:"_s), QDate(2025, 3, 4));
    QCOMPARE(afterEnter, u"3/4/25"_s);
}

void TestSelectDateDialog::dateComesBackAsShownOrTyped_data()
{
    fielddates::addRows();
}

// Accepted as shown, the given date comes back; typed with a four-digit year, the typed one,
// however far from today.
void TestSelectDateDialog::dateComesBackAsShownOrTyped()
{
    QFETCH(QString, locale);
    QFETCH(QDate, date);
    QLocale::setDefault(QLocale(locale));
    answer({[](SelectDateDialog* dialog) {
        QTest::keyClick(dialog->date, Qt::Key_Return); // finishes editing and accepts
    }});
    QCOMPARE(SelectDateDialog::getDate(nullptr, date, u"As of:"_s), date);
    delete m_poll;
    m_shown = 0;

    answer({[&](SelectDateDialog* dialog) {
        dialog->date->selectAll();
        QTest::keyClicks(dialog->date, fielddates::typed(date));
        QTest::keyClick(dialog->date, Qt::Key_Return);
    }});
    QCOMPARE(SelectDateDialog::getDate(nullptr, QDate(2000, 1, 1), u"As of:"_s), date);
    QCOMPARE(m_shown, 1);
}

void TestSelectDateDialog::cancelGivesInvalidDate()
{
    answer({[](SelectDateDialog* dialog) {
        QTest::mouseClick(dialog->buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    }});
    QCOMPARE(SelectDateDialog::getDate(nullptr, QDate(2025, 1, 1), u"As of:"_s), QDate());
    QCOMPARE(m_shown, 1);
}

void TestSelectDateDialog::unreadableTextAsksAgain()
{
    QString secondText;
    answer({
        [](SelectDateDialog* dialog) {
            dialog->date->setText(u"not a date"_s);
            dialog->accept(); // Ok with text that does not read as a date
        },
        [&](SelectDateDialog* dialog) {
            secondText = dialog->date->text();
            QTest::mouseClick(dialog->buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        },
    });
    QCOMPARE(SelectDateDialog::getDate(nullptr, QDate(2025, 1, 1), u"As of:"_s), QDate());
    QCOMPARE(m_shown, 2);
    // The same dialog again; its validator emptied the unreadable text when the field lost
    // the focus.
    QCOMPARE(secondText, QString());
}

void TestSelectDateDialog::calendarPickIsWritten()
{
    SelectDateDialog dialog(nullptr, QDate(2025, 3, 4), u"As of:"_s);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QDate offered;
    whenPopUp([&](QMenu* menu) {
        auto* calendar = menu->findChild<QCalendarWidget*>();
        QVERIFY(calendar);
        offered = calendar->selectedDate();
        calendar->setSelectedDate(QDate(2025, 3, 18));
        QTest::keyClick(calendar->findChild<QTableView*>(), Qt::Key_Return);
    });
    QTest::mouseClick(dialog.buttonCalendar, Qt::LeftButton);
    QCOMPARE(m_popUps, 1);
    QCOMPARE(offered, QDate(2025, 3, 4));
    QCOMPARE(dialog.date->text(), u"3/18/25"_s);
}

void TestSelectDateDialog::calendarOnUnreadableTextEmptiesField()
{
    SelectDateDialog dialog(nullptr, QDate(2025, 3, 4), u"As of:"_s);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.date->setText(u"garbage"_s);
    whenPopUp([](QMenu* menu) { QTest::keyClick(menu, Qt::Key_Escape); });
    QTest::mouseClick(dialog.buttonCalendar, Qt::LeftButton);
    QCOMPARE(m_popUps, 1);
    QCOMPARE(dialog.date->text(), QString());
}

QTEST_MAIN(TestSelectDateDialog)
#include "tst_selectdatedialog.moc"
