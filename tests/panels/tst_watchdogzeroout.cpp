/*
 * Tests two behaviours of the envelope list view against an in-memory fixture: watchdog messages
 * raised from doIdleAction() when a balance falls below its limit, and the zero-out run that moves
 * balances as of a date into another envelope. Dialogs are never answered by hand: a test queues
 * actions in m_dialogs first, triggers the view, then compares the recorded texts, the dialogs
 * shown and the booked balances. The queue has to be filled before the trigger and in the order
 * the dialogs open. Static helpers of the view are also called directly to check dates, order and
 * amounts. Fixture, prompter, script and panel are rebuilt for each test, so balances and recorded
 * alerts do not carry over.
 */
#include "envelopelistmodel.h"
#include "envelopelistview.h"
#include "envelopelistwidget.h"
#include "envelopeselectdialog.h"
#include "kvdatetools.h"
#include "messageboxdialog.h"
#include "panelfixture.h"
#include "selectdatedialog.h"
#include "xfilter.h"
#include "xitemdialog.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QtTest>

#include <optional>

using namespace Qt::StringLiterals;

class TestWatchdogZeroOut : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these slots by name: initTestCase() runs once, init() and cleanup() run around
    // each test function and again for each data row, and a slot ending in _data supplies the rows
    // for its namesake.
    void initTestCase();
    void init();
    void cleanup();

    void alertsOncePerDrop();
    void laterInPreOrderFirstAndCancelEndsPass();
    void silencedStaysSilent();
    void nameShownLiterally();
    void nothingTestedWhileModal();
    void proposal_data();
    void proposal();
    void amounts_data();
    void amounts();
    void zeroOutBooksAfterConfirmation();
    void zeroOutRefusesTargetInsideSelection_data();
    void zeroOutRefusesTargetInsideSelection();
    void zeroOutCancelledSteps_data();
    void zeroOutCancelledSteps();
    void allZeroStillOpensDialog();
    void transactionDialogValidatesAndBooksOnce();

private:
    BrelvoData& data() { return m_fixture->window->data; }
    int id(const QString& name) const { return m_fixture->envelope.value(name); }
    // The lookup result is dereferenced at once, so the name has to exist in the fixture.
    Envelope& envelope(const QString& name)
    {
        return *data().envelopeList.getEnvelopeById(id(name));
    }
    void watch(const QString& name, qint64 limitCents)
    {
        // The current settings are read first and written back with two fields changed, so the
        // rest of the envelope's setup survives. The limit is in cents: 10000 means 100.00.
        EnvelopeInit init = envelope(name).getInit();
        init.watchdog = true;
        init.limit = KvDecimal::fromCount(limitCents);
        envelope(name).update(init);
    }
    // Moves the envelope's balance to cents with one transaction on account A.
    void setBalance(const QString& name, qint64 cents)
    {
        // The fixture books a movement, not a target balance, so the difference is computed here:
        // going from 12000 to 9000 books -3000.
        const qint64 now = envelope(name).getBalance().count();
        m_fixture->simple(m_fixture->account.value(u"A"_s), id(name), cents - now);
    }
    void select(const QStringList& names)
    {
        // The selection is cleared once and then extended name by name; clearing inside the loop
        // would leave the last name alone selected.
        m_view->selectionModel()->clearSelection();
        for (const QString& name : names)
            m_view->selectionModel()->select(m_model->getIndexFromId(id(name)),
                                             QItemSelectionModel::Select |
                                                 QItemSelectionModel::Rows);
    }
    // Answers the zero-out's date dialog with date, its target dialog with target (empty:
    // cancelled) and the transaction dialog with OK.
    void scriptZeroOut(const QDate& date, const QString& target, bool confirm = true);

    // Lives as long as the test object, because the settings directory must exist for the whole
    // run and is deleted with this member.
    QTemporaryDir m_settingsDir;
    // Optional so that init() can build fresh objects and cleanup() can destroy them at a chosen
    // moment and in a chosen order.
    std::optional<PanelFixture> m_fixture;
    std::optional<ScriptedPrompter> m_prompter;
    std::optional<DialogScript> m_dialogs;
    // Not owned here: the panel is a child of the fixture's window, and all three pointers dangle
    // once cleanup() has reset the fixture, until init() sets them again.
    EnvelopeListWidget* m_panel = nullptr;
    EnvelopeListView* m_view = nullptr;
    EnvelopeListModel* m_model = nullptr;
    QStringList m_alerts;            // texts of the watchdog messages shown
    QList<bool> m_answers;           // Ok (true) or Cancel for the next messages; Ok when empty
    bool m_silence = false;          // tick "Stop showing this message." before Ok
    std::optional<XTemplate> m_seen; // the transfer shown in the transaction dialog
    // The transaction dialog showed the transfer as a new "Multiple Envelope Transfer" that
    // cannot move through a register: Previous, Next, Clone and New off, "Save && &New" hidden.
    bool m_standalone = false;
};

void TestWatchdogZeroOut::initTestCase()
{
    QVERIFY(m_settingsDir.isValid());
    useTemporarySettings(m_settingsDir);
    // Expected texts such as "70.00" need a decimal point, so the locale is fixed instead of taken
    // from the machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestWatchdogZeroOut::init()
{
    // Comes before the window is built, so that a "Stop showing this message." stored by one test
    // cannot mute the watchdog in the next.
    clearAppSettings();
    m_fixture.emplace();
    m_prompter.emplace();
    m_dialogs.emplace();
    m_panel = new EnvelopeListWidget(m_fixture->window.get());
    m_view = m_panel->view;
    m_model = m_panel->model;
    // Replaces the view's clock with a fixed day, which keeps results independent of the date on
    // which the tests run.
    m_view->today = []() {
        return QDate(2024, 5, 20);
    };
    m_alerts.clear();
    m_answers.clear();
    m_silence = false;
    m_seen.reset();
    m_standalone = false;
}

void TestWatchdogZeroOut::cleanup()
{
    // Reverse of the order in init(): the script and the prompter go first, the window and the
    // panel inside it last.
    m_dialogs.reset();
    m_prompter.reset();
    m_fixture.reset();
}

// The watchdog's messages: recorded and answered from m_answers.
static DialogScript::Action watchdogAnswer(QStringList& alerts, QList<bool>& answers, bool& silence)
{
    // The lists and the flag are captured by reference, so they must outlive the action, and
    // values set after queuing still count: silencedStaysSilent() sets m_silence only after
    // filling the queue.
    return [&alerts, &answers, &silence](QDialog& dialog) {
        // The cast is unchecked; an action from here must meet a message box and no other dialog.
        auto& box = static_cast<MessageBoxDialog&>(dialog);
        alerts << box.label->text();
        const bool ok = answers.isEmpty() ? true : answers.takeFirst();
        // Cancel leaves before the box is ticked, so it never silences later messages. The int()
        // gives both returns the same type, which the lambda's deduced return type requires.
        if (!ok)
            return int(QDialog::Rejected);
        box.doNotDisplay->setChecked(silence);
        box.accept();
        return box.result();
    };
}

void TestWatchdogZeroOut::alertsOncePerDrop()
{
    watch(u"C"_s, 10000);
    setBalance(u"C"_s, 12000);
    // With a limit of 100.00, 90.00 alerts, 80.00 is a further drop and alerts again, 85.00 is
    // still below the limit but a rise and stays quiet, 70.00 alerts a third time.
    const QList<qint64> balances{9000, 8000, 8500, 7000};
    const QList<int> expected{1, 2, 2, 3};
    m_dialogs->actions.clear();
    // More answers than the three expected, so an extra message would show up as a wrong count.
    for (int i = 0; i < 10; ++i)
        m_dialogs->actions.enqueue(watchdogAnswer(m_alerts, m_answers, m_silence));
    m_view->doIdleAction(); // 120.00: nothing
    QVERIFY(m_alerts.isEmpty());
    for (int i = 0; i < balances.size(); ++i) {
        setBalance(u"C"_s, balances[i]);
        m_view->doIdleAction();
        QCOMPARE(m_alerts.size(), expected[i]);
        m_view->doIdleAction(); // the same balance again: nothing new
        QCOMPARE(m_alerts.size(), expected[i]);
    }
    QCOMPARE(m_alerts.last(), u"C has triggered a watchdog. The new balance is 70.00."_s);
    QCOMPARE(m_dialogs->shown, QStringList(3, u"MessageBoxDialog"_s));
}

void TestWatchdogZeroOut::laterInPreOrderFirstAndCancelEndsPass()
{
    // Pre-order: Envelopes, A, B, C. B and C fall below their limits on one tick.
    watch(u"B"_s, 1000);
    watch(u"C"_s, 1000);
    for (int i = 0; i < 4; ++i)
        m_dialogs->actions.enqueue(watchdogAnswer(m_alerts, m_answers, m_silence));
    setBalance(u"B"_s, 2000);
    setBalance(u"C"_s, 2000);
    // Records 20.00 for both envelopes, above their 10.00 limits, so the next tick sees two drops
    // at once.
    m_view->doIdleAction();
    setBalance(u"B"_s, 500);
    setBalance(u"C"_s, 400);
    // Used up by the first message; the list is then empty and later messages are answered with
    // Ok.
    m_answers = {false}; // Cancel on the first message
    m_view->doIdleAction();
    QCOMPARE(m_alerts.size(), 1);
    QVERIFY(m_alerts[0].startsWith(u"C has"_s));
    // B's balance was recorded all the same: no message until it falls further.
    m_view->doIdleAction();
    QCOMPARE(m_alerts.size(), 1);
    // A drop from 5.00 to 3.00 is new again, which shows that Cancel ended one pass and did not
    // switch the watchdog off.
    setBalance(u"B"_s, 300);
    m_view->doIdleAction();
    QCOMPARE(m_alerts.size(), 2);
    QVERIFY(m_alerts[1].startsWith(u"B has"_s));
}

void TestWatchdogZeroOut::silencedStaysSilent()
{
    watch(u"C"_s, 1000);
    for (int i = 0; i < 3; ++i)
        m_dialogs->actions.enqueue(watchdogAnswer(m_alerts, m_answers, m_silence));
    m_silence = true;
    setBalance(u"C"_s, 2000);
    m_view->doIdleAction();
    setBalance(u"C"_s, 500);
    m_view->doIdleAction();
    QCOMPARE(m_alerts.size(), 1);
    QVERIFY(!MessageBoxDialog::shouldDisplay(u"EnvelopeListView.watchdogWarnings"_s));
    // Falls further, from 5.00 to 1.00, which would raise a second message if the first had not
    // been silenced.
    setBalance(u"C"_s, 100);
    m_view->doIdleAction();
    QCOMPARE(m_alerts.size(), 1);
    // The "!" column still shows the state.
    QCOMPARE(
        m_model->data(m_model->getIndexFromId(id(u"C"_s)).siblingAtColumn(1), Qt::DecorationRole)
            .value<QIcon>()
            .pixmap(32)
            .toImage(),
        QIcon(u":/Images/woof.png"_s).pixmap(32).toImage());
}

void TestWatchdogZeroOut::nameShownLiterally()
{
    envelope(u"C"_s).setName(u"<b>Food</b>"_s);
    watch(u"C"_s, 1000);
    // Starts at a value other than the expected one, so the final comparison fails if the dialog
    // never opened.
    Qt::TextFormat format = Qt::AutoText;
    m_dialogs->actions.enqueue([&](QDialog& dialog) {
        auto& box = static_cast<MessageBoxDialog&>(dialog);
        m_alerts << box.label->text();
        format = box.label->textFormat();
        return int(QDialog::Accepted);
    });
    // No tick has run before this drop: an envelope already below its limit is reported on the
    // first one.
    setBalance(u"C"_s, -250);
    m_view->doIdleAction();
    QCOMPARE(m_alerts,
             QStringList{u"<b>Food</b> has triggered a watchdog. The new balance is -2.50."_s});
    QCOMPARE(format, Qt::PlainText);
}

void TestWatchdogZeroOut::nothingTestedWhileModal()
{
    watch(u"C"_s, 1000);
    m_dialogs->actions.enqueue(watchdogAnswer(m_alerts, m_answers, m_silence));
    setBalance(u"C"_s, 2000);
    m_view->doIdleAction();
    setBalance(u"C"_s, 500);
    QDialog modal;
    modal.setWindowModality(Qt::ApplicationModal);
    // show() returns at once, unlike exec(), so the test can tick while the window is up. The
    // check below makes sure Qt really counts it as modal; otherwise the test would prove nothing.
    modal.show();
    QVERIFY(QApplication::activeModalWidget());
    m_view->doIdleAction();
    QVERIFY(m_alerts.isEmpty());
    modal.hide();
    // The balance was not recorded while the window was up: the drop is still reported.
    m_view->doIdleAction();
    QCOMPARE(m_alerts.size(), 1);
}

void TestWatchdogZeroOut::proposal_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("proposed");
    // The proposal is the latest month end not after today: the 31st proposes itself, while 30
    // January 2025 goes back across the year to 31 December 2024.
    QTest::newRow("last day of the month") << QDate(2025, 1, 31) << QDate(2025, 1, 31);
    QTest::newRow("the day before") << QDate(2025, 1, 30) << QDate(2024, 12, 31);
    QTest::newRow("after a leap February") << QDate(2024, 3, 1) << QDate(2024, 2, 29);
    QTest::newRow("last day of a leap February") << QDate(2024, 2, 29) << QDate(2024, 2, 29);
}

void TestWatchdogZeroOut::proposal()
{
    QFETCH(QDate, today);
    QFETCH(QDate, proposed);
    QCOMPARE(EnvelopeListView::zeroOutProposal(today), proposed);
}

void TestWatchdogZeroOut::amounts_data()
{
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QList<qint64>>("amounts");

    // A holds 10.00 on 1 May and 5.00 on 1 June, B 7.00 on 1 May, C -3.00 on 1 May; as of
    // 31 May.
    QTest::newRow("as-of date leaves later records out")
        << QStringList{u"A"_s} << QStringList{u"A"_s} << QList<qint64>{1000};
    QTest::newRow("a child's records are its own")
        << QStringList{u"A"_s, u"B"_s} << QStringList{u"B"_s, u"A"_s} << QList<qint64>{700, 1000};
    QTest::newRow("negative") << QStringList{u"C"_s} << QStringList{u"C"_s} << QList<qint64>{-300};
    // B lies below A and therefore comes first; C and A are equally deep and keep their selected
    // order, giving 7.00, -3.00, 10.00 and a transfer total of 14.00.
    QTest::newRow("deepest first, else as selected")
        << QStringList{u"C"_s, u"A"_s, u"B"_s} << QStringList{u"B"_s, u"C"_s, u"A"_s}
        << QList<qint64>{700, -300, 1000};
}

void TestWatchdogZeroOut::amounts()
{
    QFETCH(QStringList, selected);
    QFETCH(QStringList, order);
    QFETCH(QList<qint64>, amounts);
    const int account = m_fixture->account.value(u"A"_s);
    m_fixture->simple(account, id(u"A"_s), 1000, QDate(2024, 5, 1));
    m_fixture->simple(account, id(u"A"_s), 500, QDate(2024, 6, 1));
    m_fixture->simple(account, id(u"B"_s), 700, QDate(2024, 5, 1));
    m_fixture->simple(account, id(u"C"_s), -300, QDate(2024, 5, 1));
    QList<int> ids;
    for (const QString& name : selected)
        ids << id(name);

    // Entries and transfer are built without opening a dialog or booking anything, so the order
    // and the amounts can be checked on their own.
    const QList<ZeroOut> entries = EnvelopeListView::zeroOutEntries(ids, QDate(2024, 5, 31));
    QCOMPARE(entries.size(), order.size());
    for (int i = 0; i < entries.size(); ++i) {
        QCOMPARE(entries[i].id, id(order[i]));
        QCOMPARE(entries[i].amount, KvDecimal::fromCount(amounts[i]));
    }
    const XTemplate transfer = EnvelopeListView::zeroOutTransfer(entries, 0, QDate(2024, 5, 31));
    QCOMPARE(transfer.type, XTemplateType::EnvMult);
    QCOMPARE(transfer.envelope, 0);
    QCOMPARE(transfer.code, u"xfer"_s);
    QCOMPARE(transfer.payee, u"Zero Out Envelopes"_s);
    QCOMPARE(transfer.envLines.size(), entries.size());
    qint64 sum = 0;
    for (int i = 0; i < entries.size(); ++i) {
        QCOMPARE(transfer.envLines[i].type, XTemplateType::EnvMultKidXfer);
        QCOMPARE(transfer.envLines[i].envelope, entries[i].id);
        QCOMPARE(transfer.envLines[i].amount, entries[i].amount);
        QCOMPARE(transfer.envLines[i].payee, u"Zero Out Envelope"_s);
        // Summed with signs, so a negative envelope reduces the transfer's total.
        sum += amounts[i];
    }
    QCOMPARE(transfer.amount, KvDecimal::fromCount(sum));
}

void TestWatchdogZeroOut::scriptZeroOut(const QDate& date, const QString& target, bool confirm)
{
    // Date, target and confirmation are captured by value, because these actions run after this
    // function has returned.
    m_dialogs->on<SelectDateDialog>([date](SelectDateDialog& d) {
        d.date->setText(date.toString(KvDateTools::formatShort()));
        return int(QDialog::Accepted);
    });
    // A cancelled target ends the run, so no answer is queued for a transaction dialog.
    if (target.isEmpty()) {
        m_dialogs->cancel();
        return;
    }
    const int targetId = id(target);
    m_dialogs->on<EnvelopeSelectDialog>([this, targetId](EnvelopeSelectDialog& d) {
        // The index comes from m_model, so the dialog's view has to be showing that same model.
        d.envelopeView->selectionModel()->select(m_model->getIndexFromId(targetId),
                                                 QItemSelectionModel::ClearAndSelect |
                                                     QItemSelectionModel::Rows);
        return int(QDialog::Accepted);
    });
    m_dialogs->on<XItemDialog>([this, confirm](XItemDialog& d) {
        // Taken before onClose(), so it holds what the user would see on opening. A refused
        // confirmation still leaves m_seen and m_standalone filled.
        m_seen = d.getTemplate();
        m_standalone = d.xType->currentText() == u"Multiple Envelope Transfer"_s &&
                       !d.buttonPrev->isEnabled() && !d.buttonNext->isEnabled() &&
                       !d.buttonClone->isEnabled() && !d.buttonNew->isEnabled() &&
                       d.buttonBox->button(QDialogButtonBox::Ok)->isHidden();
        if (!confirm)
            return int(QDialog::Rejected);
        // Runs the dialog's own closing step, with its checks and booking, instead of merely
        // returning Accepted.
        d.onClose();
        return d.result();
    });
}

void TestWatchdogZeroOut::zeroOutBooksAfterConfirmation()
{
    const int account = m_fixture->account.value(u"A"_s);
    // As of 30 April B holds 42.00 and A -15.00, so C should receive 27.00; the 9.00 of 2 May lies
    // after the date and stays in B.
    m_fixture->simple(account, id(u"B"_s), 4200, QDate(2024, 4, 2));
    m_fixture->simple(account, id(u"A"_s), -1500, QDate(2024, 4, 3));
    m_fixture->simple(account, id(u"B"_s), 900, QDate(2024, 5, 2));
    select({u"B"_s, u"A"_s});
    scriptZeroOut(QDate(2024, 4, 30), u"C"_s);
    m_view->onZeroEnvelopes();

    QCOMPARE(m_dialogs->shown,
             (QStringList{u"SelectDateDialog"_s, u"EnvelopeSelectDialog"_s, u"XItemDialog"_s}));
    // B keeps only what came after the date; A is left at 0; C got the sum.
    QCOMPARE(envelope(u"B"_s).getBalance(), KvDecimal::fromCount(900));
    // Two records: the original -15.00 and the line of 15.00 that cancels it.
    QCOMPARE(envelope(u"A"_s).getXCount(false), 2);
    QCOMPARE(data().xManager.getTotal(XFilterEnvelope(id(u"A"_s))), KvDecimal());
    QCOMPARE(envelope(u"C"_s).getBalance(), KvDecimal::fromCount(2700));
    QVERIFY(data().isValid());
    QCOMPARE(m_seen->type, XTemplateType::EnvMult);
    QVERIFY(m_standalone);
}

void TestWatchdogZeroOut::zeroOutRefusesTargetInsideSelection_data()
{
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("target");
    QTest::newRow("itself") << QStringList{u"C"_s} << u"C"_s;
    // B is below A, the second name selected, so the target has to be checked against the whole
    // selection and not just its first entry.
    QTest::newRow("a descendant") << QStringList{u"C"_s, u"A"_s} << u"B"_s;
    QTest::newRow("the root selected") << QStringList{u"Envelopes"_s} << u"C"_s;
}

void TestWatchdogZeroOut::zeroOutRefusesTargetInsideSelection()
{
    QFETCH(QStringList, selected);
    QFETCH(QString, target);
    m_fixture->simple(m_fixture->account.value(u"A"_s), id(u"C"_s), 100, QDate(2024, 4, 2));
    select(selected);
    scriptZeroOut(QDate(2024, 4, 30), target);
    m_view->onZeroEnvelopes();
    QCOMPARE(m_prompter->titles(), QStringList{u"Zero Out Error"_s});
    QCOMPARE(m_prompter->boxes[0].text,
             u"You cannot Zero Out an Envelope against itself or a Descendant."_s);
    QVERIFY(!m_dialogs->shown.contains(u"XItemDialog"_s));
    // The one record is the one booked above, so the refusal added nothing.
    QCOMPARE(data().xManager.getCount(), 1);
}

void TestWatchdogZeroOut::zeroOutCancelledSteps_data()
{
    QTest::addColumn<int>("step"); // 0 date, 1 target, 2 transaction dialog, 3 no selection
    QTest::newRow("date cancelled") << 0;
    QTest::newRow("target cancelled") << 1;
    QTest::newRow("transaction cancelled") << 2;
    QTest::newRow("nothing selected") << 3;
}

void TestWatchdogZeroOut::zeroOutCancelledSteps()
{
    QFETCH(int, step);
    m_fixture->simple(m_fixture->account.value(u"A"_s), id(u"B"_s), 100, QDate(2024, 4, 2));
    if (step != 3)
        select({u"B"_s});
    if (step == 0)
        m_dialogs->cancel();
    else
        scriptZeroOut(QDate(2024, 4, 30), step == 1 ? QString() : u"C"_s, false);
    m_view->onZeroEnvelopes();
    QCOMPARE(data().xManager.getCount(), 1);
    QVERIFY(m_prompter->boxes.isEmpty());
    // Steps 0 to 2 stop at dialog number step + 1. With nothing selected the run ends after a
    // single dialog, although answers for all three are queued.
    QCOMPARE(m_dialogs->shown.size(), step == 3 ? 1 : step + 1);
}

void TestWatchdogZeroOut::allZeroStillOpensDialog()
{
    select({u"C"_s});
    scriptZeroOut(QDate(2024, 4, 30), u"A"_s);
    m_view->onZeroEnvelopes();
    // QVERIFY leaves the test on failure, so m_seen is not read below unless the transaction
    // dialog has filled it.
    QVERIFY(m_dialogs->shown.contains(u"XItemDialog"_s));
    QCOMPARE(m_seen->amount, KvDecimal());
}

void TestWatchdogZeroOut::transactionDialogValidatesAndBooksOnce()
{
    // A line back into the envelope the transfer takes from is refused.
    XTemplate bad = EnvelopeListView::zeroOutTransfer({{id(u"C"_s), KvDecimal::fromCount(250)}},
                                                      id(u"C"_s), QDate(2024, 4, 30));
    XItemDialog refused(bad, nullptr);
    // Called without exec(), so the closing step runs directly and no event loop waits for input.
    refused.onClose();
    QCOMPARE(refused.result(), int(QDialog::Rejected));
    QCOMPARE(m_prompter->titles(), QStringList{u"Transaction Error"_s});
    QCOMPARE(data().xManager.getCount(), 0);

    QList<ZeroOut> entries{{id(u"C"_s), KvDecimal::fromCount(250)}};
    XTemplate transfer = EnvelopeListView::zeroOutTransfer(entries, id(u"A"_s), QDate(2024, 4, 30));
    const XTemplate copy = transfer;
    // Counts creations from here on, so booking the transfer twice would give 4 signals instead of
    // 2.
    QSignalSpy created(&data().xManager, &XManager::xItemCreated);
    XItemDialog dialog(transfer, nullptr);
    dialog.onClose();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(created.size(), 2); // the split and its one line, once
    QCOMPARE(data().xManager.getCount(), 2);
    // C had no records, so taking 2.50 leaves it at -2.50: the amount comes from the entry and is
    // not limited by the balance.
    QCOMPARE(envelope(u"C"_s).getBalance(), KvDecimal::fromCount(-250));
    QCOMPARE(envelope(u"A"_s).getBalance(), KvDecimal::fromCount(250));
    // The dialog receives a non-const template; booking must leave the caller's copy unchanged.
    QVERIFY(transfer == copy);
}

// The widgets need the QApplication that this main creates. The .moc include after it is required
// because a class with Q_OBJECT is defined in a source file.
QTEST_MAIN(TestWatchdogZeroOut)
#include "tst_watchdogzeroout.moc"
