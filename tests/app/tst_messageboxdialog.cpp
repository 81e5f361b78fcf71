/*
 * Runs message boxes that carry a "Stop showing this message." check box and checks when that
 * choice is stored. exec() blocks, so a test first hands whenModal() the clicks to make, then
 * opens the dialog, and a timer plays them inside the dialog's own event loop. Afterwards the test
 * checks m_acted, to be sure that the clicks took place, and reads the outcome through
 * shouldDisplay() or stored(). Every test and data row gets a fresh main window, whose settings
 * hold the choice, and cleanup() deletes the keys used.
 */
#include "mainwindow.h"
#include "messageboxdialog.h"

#include <QApplication>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

class TestMessageBoxDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void neverWrittenKeyIsShown();
    void answers_data();
    void answers();
    void silencedForEveryDataFile();
    void emptyKeyStoresNothing();
    void unkeyedBoxHidesCheckBox();
    void formFollowsArguments();
    void textFromDataIsNotRichText();

private:
    // Runs `act` on the modal dialog once it is up. When none comes up, or `act` leaves it
    // open, it is rejected so the test fails instead of hanging in exec().
    void whenModal(std::function<void(MessageBoxDialog*)> act);
    // shouldDisplay() takes no window, yet it answers from this same store, as
    // neverWrittenKeyIsShown() shows.
    BrelvoSettings& settings() { return m_window->data.settings; }
    QVariant stored(const QString& key)
    {
        // The default is a text that no box stores, so a key that was never written can be told
        // from one holding false.
        return settings().getSetting(BrelvoSettingsBin::App, key, u"<absent>"_s);
    }

    QTemporaryDir m_settingsDir;
    std::unique_ptr<MainWindow> m_window;
    // Set once whenModal() has found a dialog. Without it, a test whose clicks never ran could
    // pass on the state it started with.
    bool m_acted = false;
};

void TestMessageBoxDialog::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_settingsDir.isValid());
    // Redirects both formats to the temporary folder. This has to precede the first window, since
    // setPath() does not affect QSettings objects that already exist.
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, m_settingsDir.path());
}

void TestMessageBoxDialog::init()
{
    m_window = std::make_unique<MainWindow>(nullptr);
    m_acted = false;
}

void TestMessageBoxDialog::cleanup()
{
    // Goes before the reset, because settings() reaches through m_window. The empty key is
    // included since two tests check that nothing is stored under it.
    for (const QString& key : {u"Test.key"_s, u"Test.other"_s, QString()})
        settings().delSetting(BrelvoSettingsBin::App, key);
    m_window.reset();
}

// Call this before exec(); it only starts the timer and returns at once.
void TestMessageBoxDialog::whenModal(std::function<void(MessageBoxDialog*)> act)
{
    auto* poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, [this, poll, act, tries = 0]() mutable {
        auto* dialog = qobject_cast<MessageBoxDialog*>(QApplication::activeModalWidget());
        // Gives up on the 250th tick: 250 times 20 ms is about 5 seconds. m_acted then stays false
        // and the test's own check fails.
        if (!dialog && ++tries < 250)
            return;
        // Stopped before `act` runs, since simulated input can let events through and a further
        // tick would run `act` again. The timer is deleted later because this code is running from
        // its signal.
        poll->stop();
        poll->deleteLater();
        if (!dialog)
            return;
        m_acted = true;
        act(dialog);
        // The pointer is still good after `act` closed the dialog: exec() cannot return to the
        // test, which owns the dialog, until this slot is done.
        if (dialog->isVisible())
            dialog->reject();
    });
    poll->start(20);
}

void TestMessageBoxDialog::neverWrittenKeyIsShown()
{
    QVERIFY(MessageBoxDialog::shouldDisplay(u"Test.key"_s));
    // The stored value means "display", so false silences the box and a missing key shows it.
    settings().setSetting(BrelvoSettingsBin::App, u"Test.key"_s, false);
    QVERIFY(!MessageBoxDialog::shouldDisplay(u"Test.key"_s));
    QVERIFY(MessageBoxDialog::shouldDisplay(u"Test.other"_s));
}

// Only Ok with the box ticked may store anything. Ok without the tick leaves the key absent; it
// does not write true.
void TestMessageBoxDialog::answers_data()
{
    QTest::addColumn<bool>("tick");
    QTest::addColumn<QString>("answer"); // "ok", "cancel" or "escape"
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("silenced");

    QTest::newRow("ok ticked silences") << true << u"ok"_s << int(QDialog::Accepted) << true;
    QTest::newRow("ok unticked") << false << u"ok"_s << int(QDialog::Accepted) << false;
    QTest::newRow("cancel ticked stores nothing")
        << true << u"cancel"_s << int(QDialog::Rejected) << false;
    QTest::newRow("escape ticked stores nothing")
        << true << u"escape"_s << int(QDialog::Rejected) << false;
}

void TestMessageBoxDialog::answers()
{
    QFETCH(bool, tick);
    QFETCH(QString, answer);
    QFETCH(int, result);
    QFETCH(bool, silenced);

    whenModal([&](MessageBoxDialog* dialog) {
        // A check that fails in here leaves only the lambda, with the dialog still open;
        // whenModal() then rejects it so that exec() returns.
        QVERIFY(dialog->doNotDisplay->isVisible());
        QVERIFY(!dialog->doNotDisplay->isChecked());
        // Aims at the indicator near the left edge. The middle of a check box that is wider than
        // its text may not react to a click.
        if (tick)
            QTest::mouseClick(dialog->doNotDisplay, Qt::LeftButton, Qt::NoModifier,
                              QPoint(5, dialog->doNotDisplay->height() / 2));
        QCOMPARE(dialog->doNotDisplay->isChecked(), tick);
        if (answer == u"ok"_s)
            QTest::mouseClick(dialog->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        else if (answer == u"cancel"_s)
            QTest::mouseClick(dialog->buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        else
            QTest::keyClick(dialog, Qt::Key_Escape);
    });

    MessageBoxDialog dialog(u"Test.key"_s, u"Watchdog Alert"_s, u"Groceries is low."_s,
                            QDialogButtonBox::Ok | QDialogButtonBox::Cancel, m_window.get());
    QCOMPARE(dialog.exec(), result);
    QVERIFY(m_acted);
    QCOMPARE(MessageBoxDialog::shouldDisplay(u"Test.key"_s), !silenced);
    // Looks at the raw value too, because shouldDisplay() would not tell an absent key from a
    // stored true.
    QCOMPARE(stored(u"Test.key"_s), silenced ? QVariant(false) : QVariant(u"<absent>"_s));
}

void TestMessageBoxDialog::silencedForEveryDataFile()
{
    whenModal([](MessageBoxDialog* dialog) {
        dialog->doNotDisplay->setChecked(true);
        QTest::mouseClick(dialog->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    MessageBoxDialog dialog(u"Test.key"_s, u"Altered Amount"_s, u"Text"_s, QDialogButtonBox::Ok,
                            m_window.get());
    dialog.exec();
    QVERIFY(m_acted);
    // A new data file takes a new file stamp; the choice belongs to the application.
    m_window->data.clear();
    QVERIFY(!MessageBoxDialog::shouldDisplay(u"Test.key"_s));
}

// An empty key still gives the keyed form with its check box, but a tick has nowhere to go: the
// box closes as accepted and no entry appears under the empty key.
void TestMessageBoxDialog::emptyKeyStoresNothing()
{
    whenModal([](MessageBoxDialog* dialog) {
        QVERIFY(dialog->doNotDisplay->isVisible()); // the keyed form shows the box
        dialog->doNotDisplay->setChecked(true);
        QTest::mouseClick(dialog->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    MessageBoxDialog dialog(QString(), u"Title"_s, u"Text"_s, QDialogButtonBox::Ok, m_window.get());
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QVERIFY(m_acted);
    QCOMPARE(stored(QString()), QVariant(u"<absent>"_s));
}

void TestMessageBoxDialog::unkeyedBoxHidesCheckBox()
{
    whenModal([](MessageBoxDialog* dialog) {
        QVERIFY(!dialog->doNotDisplay->isVisible());
        dialog->doNotDisplay->setChecked(true); // even so, nothing may be stored
        QTest::mouseClick(dialog->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    // The constructor without a key, which differs from the call in emptyKeyStoresNothing() only
    // by the missing first argument.
    MessageBoxDialog dialog(u"Title"_s, u"Text"_s, QDialogButtonBox::Ok, m_window.get());
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QVERIFY(m_acted);
    QCOMPARE(stored(QString()), QVariant(u"<absent>"_s));
}

// The dialog is only built, never run, so no whenModal() is needed.
void TestMessageBoxDialog::formFollowsArguments()
{
    MessageBoxDialog dialog(u"Test.key"_s, u"Import Checkpoint"_s, u"A checkpoint was made."_s,
                            QDialogButtonBox::Ok, m_window.get());
    QCOMPARE(dialog.windowTitle(), u"Import Checkpoint"_s);
    QCOMPARE(dialog.label->text(), u"A checkpoint was made."_s);
    QCOMPARE(dialog.buttonBox->standardButtons(),
             QDialogButtonBox::StandardButtons(QDialogButtonBox::Ok));
    QCOMPARE(dialog.doNotDisplay->text(), u"Stop showing this message."_s);
    QCOMPARE(dialog.windowModality(), Qt::ApplicationModal);
    QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
}

void TestMessageBoxDialog::textFromDataIsNotRichText()
{
    // An envelope named by whoever wrote the data file.
    const QString text =
        u"<a href=\"file:///home\">Click</a> has triggered a watchdog. The new balance is 5.00."_s;
    // Makes sure that the sample is one Qt would show as rich text if the label were left to
    // detect the format; otherwise the checks below would prove little.
    QVERIFY(Qt::mightBeRichText(text));
    MessageBoxDialog dialog(u"Test.key"_s, u"Watchdog Alert"_s, text,
                            QDialogButtonBox::Ok | QDialogButtonBox::Cancel, m_window.get());
    QCOMPARE(dialog.label->textFormat(), Qt::PlainText);
    // The markup has to stay readable as typed, neither stripped nor escaped.
    QCOMPARE(dialog.label->text(), text);
    QVERIFY(!dialog.label->openExternalLinks());
    QVERIFY(!(dialog.label->textInteractionFlags() & Qt::LinksAccessibleByMouse));
}

QTEST_MAIN(TestMessageBoxDialog)
#include "tst_messageboxdialog.moc"
