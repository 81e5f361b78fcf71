/*
 * Exercises the transaction dialog through its widgets and slots, and checks what it then shows,
 * what the store holds, what the register table selects and which questions were asked. Around
 * each test init() builds a fixture with three payments and an open register, open() puts a dialog
 * on it, and cleanup() takes both down again. Message boxes are answered from the queue in the
 * fixture's prompter, so a test enqueues its answers before the call that asks. Amounts are whole
 * cents, negative for a payment and positive for a deposit seen from the transaction's first side.
 * Tests with a matching _data function run once for each of its rows, with a new fixture each
 * time.
 */
#include "../fielddates.h"
#include "editorfixture.h"
#include "kvdatetools.h"
#include "xitem.h"
#include "xitemdialog.h"
#include "xtemplatedialog.h"
#include "xtemplatemultmodel.h"
#include "xtemplatemultview.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The dates ascend so that the transactions init() gives them stand in the register in the same
// order as they were created.
const QDate Day1(2024, 3, 1);
const QDate Day2(2024, 3, 2);
const QDate Day3(2024, 3, 3);

// Types text into a field as a user would and leaves it.
void enter(QLineEdit* field, const QString& text)
{
    // QLineEdit::setText() clears the modified flag, so the flag has to be set after the text. The
    // dialog's mirrors look at it: untouchedFieldRunsNoMirror() shows that a field without it
    // changes nothing.
    field->setText(text);
    field->setModified(true);
    // Emitted by hand because no key press or focus change takes place here; it lets the entry
    // rules run without an active window.
    emit field->editingFinished();
}

QString shortDate(const QDate& date)
{
    // Uses the application's own short format, so that a text written into a date field or
    // compared with one matches what the dialog shows, whatever the locale.
    return date.toString(KvDateTools::formatShort());
}

// Reduces lines to their amounts, sorted ascending, so that a comparison doesn't depend on the
// order in which a split keeps its lines. Payments of 20.00 and 10.00 come out as -2000, -1000.
QList<qint64> cents(const QList<XTemplate>& lines)
{
    QList<qint64> result;
    for (const XTemplate& l : lines)
        result << l.amount.count();
    std::sort(result.begin(), result.end());
    return result;
}

// What a move in the navigation table is.
enum Move
{
    Prev,
    Next,
    New,
    Delete,
};

// What the user does while a split line's cell editor is still open.
enum PendingEditAction
{
    ClickPrev,
    ClickNext,
    ClickNew,
    ClickDelete,
    ClickClone,
    ClickAddLine,
    ClickDeleteLine,
    AltC,
    AltN,
};

} // namespace

class TestXItemDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void moves_data();
    void moves();
    void deleteOnASplitLineDeletesTheWholeSplit();
    void openCellEditIsCommitted_data();
    void openCellEditIsCommitted();
    void openMoneyEditIsApplied_data();
    void openMoneyEditIsApplied();
    void saveKeepsUnchangedEntries();
    void refusedEntriesBlockTheSave();
    void negativePaymentIsADeposit_data();
    void negativePaymentIsADeposit();
    void mirrors_data();
    void mirrors();
    void untouchedFieldRunsNoMirror();
    void transferDateRule_data();
    void transferDateRule();
    void simpleSwitchedToTransfer();
    void loadedTransferShowsItsSecondSide();
    void newTransferStartsOnTheFirstDate();
    void splitSeenFromTheOtherSide_data();
    void splitSeenFromTheOtherSide();
    void oddKindsLoadAsSimple();
    void addLineProposesTheRemainder();
    void autoFillScales_data();
    void autoFillScales();
    void autoFillOfClearedTransactionWarnsOnce_data();
    void autoFillOfClearedTransactionWarnsOnce();
    void autoFillTextOnly();
    void cloneMakesANewTransaction();
    void cloneOfTheDefaultCreatesNothing();
    void templateMenuLists();
    void applyTemplate();
    void saveAsTemplate();
    void withoutRegister();
    void nextCheckNumber();
    void calendarClosedFromATimer();
    void helpOpensTheTopic();
    void destroyedWithAFocusedField();
    void documentWithoutAccounts();
    void oldDateSurvivesAnEdit_data();
    void oldDateSurvivesAnEdit();

private:
    // Replaces the dialog held in m_dialog, so a pointer returned by an earlier call is dangling
    // after the next one. The type counts only for a new transaction, xid -1; a stored one brings
    // its own.
    XItemDialog* open(int xid, XDataField field = XDataField::Code,
                      XTemplateType type = XTemplateType::Simple);

    // Optional, so that every test can start from a newly built fixture and
    // documentWithoutAccounts() can drop it early.
    std::optional<EditorFixture> f;
    // Declared after the fixture, so that member destruction also removes the dialog first.
    std::unique_ptr<XItemDialog> m_dialog;
    // Ids of the three transactions init() creates. The value -1 is no transaction; given to
    // open() it means a new one.
    int m_a = -1;
    int m_b = -1;
    int m_c = -1;
};

// QtTest calls this before every test function and again before every data row, so no row sees the
// changes of the one before.
void TestXItemDialog::init()
{
    f.emplace();
    // Payments of 10.00, 20.00 and 30.00 from checking, together -6000 cents. The rent envelope is
    // touched by the last one alone, at -3000; deleteOnASplitLineDeletesTheWholeSplit() relies on
    // both sums.
    m_a = f->simple(f->checking, f->food, -1000, Day1, u"A"_s);
    m_b = f->simple(f->checking, f->food, -2000, Day2, u"B"_s);
    m_c = f->simple(f->checking, f->rent, -3000, Day3, u"C"_s);
    // Rows 0, 1 and 2 now hold m_a, m_b and m_c, the mapping moves() uses to turn row numbers into
    // ids.
    f->openRegister(XViewMode::Account, f->checking);
}

// The dialog has to go first: it was constructed with the fixture's table and host, which end with
// the fixture. QtTest calls this after a failed test too.
void TestXItemDialog::cleanup()
{
    m_dialog.reset();
    f.reset();
}

XItemDialog* TestXItemDialog::open(int xid, XDataField field, XTemplateType type)
{
    // The register's default transaction is passed along for stored transactions as well; the
    // dialog falls back on it when the user moves on to a new one.
    XTemplate t = f->model->getDefaultItem();
    if (xid == -1)
        t.type = type;
    // The new dialog is constructed before the assignment deletes the old one, so for a moment two
    // dialogs exist on the same table.
    m_dialog = std::make_unique<XItemDialog>(xid, t, f->table, field, f->host.get());
    return m_dialog.get();
}

// Rows are numbered as they stand before the move. In "prev, first row stays" the dialog shows row
// 0 while the register selects row 2: there is nothing before row 0, so the dialog stays and the
// selection is left at 2 too. Where a move reaches a listed transaction, the selection goes with
// it.
void TestXItemDialog::moves_data()
{
    QTest::addColumn<int>("rows");     // transactions in the register: 0 to 3
    QTest::addColumn<int>("shown");    // its row; -1 a new one, -2 one filtered out
    QTest::addColumn<int>("selected"); // the register's selected row; -1 none
    // Enumerators and message box buttons are stored as int, because a value streamed into a row
    // must have exactly the type its column was declared with.
    QTest::addColumn<int>("move");
    QTest::addColumn<int>("answer");    // to the save question for an edited memo; 0 no edit
    QTest::addColumn<int>("xid");       // the row shown afterwards; -1 new, -2 the filtered one
    QTest::addColumn<int>("selection"); // the selected row afterwards
    QTest::addColumn<bool>("deleted");  // the transaction shown first is gone

    const int yes = QMessageBox::Yes;
    const int no = QMessageBox::No;
    const int cancel = QMessageBox::Cancel;
    // clang-format off
    QTest::newRow("prev, new goes to the last row") << 3 << -1 << -1 << int(Prev) << 0 << 2 << 2 << false;
    QTest::newRow("prev, middle row") << 3 << 1 << 1 << int(Prev) << 0 << 0 << 0 << false;
    QTest::newRow("prev, first row stays") << 3 << 0 << 2 << int(Prev) << 0 << 0 << 2 << false;
    QTest::newRow("prev, filtered goes to the selection") << 3 << -2 << 1 << int(Prev) << 0 << 1 << 1 << false;
    QTest::newRow("prev, filtered without selection") << 3 << -2 << -1 << int(Prev) << 0 << 2 << 2 << false;
    QTest::newRow("prev, empty register") << 0 << -1 << -1 << int(Prev) << 0 << -1 << -1 << false;
    // The dialog stays on a new transaction, yet the register, which had no selection, ends on its
    // last row.
    QTest::newRow("next, new stays new") << 3 << -1 << -1 << int(Next) << 0 << -1 << 2 << false;
    // A new transaction has no row of its own, so the selection remains on row 2, the one just
    // left.
    QTest::newRow("next, last row gives a new one") << 3 << 2 << 2 << int(Next) << 0 << -1 << 2 << false;
    QTest::newRow("next, first row") << 3 << 0 << 0 << int(Next) << 0 << 1 << 1 << false;
    QTest::newRow("next, filtered goes to the selection") << 3 << -2 << 0 << int(Next) << 0 << 0 << 0 << false;
    QTest::newRow("next, filtered without selection") << 3 << -2 << -1 << int(Next) << 0 << -1 << -1 << false;
    QTest::newRow("next, empty register") << 0 << -1 << -1 << int(Next) << 0 << -1 << -1 << false;
    // The selection starts on row 0 and the dialog on row 1. Afterwards the selection is 1: it
    // follows the transaction that was shown, not the one selected before.
    QTest::newRow("new keeps the register on the row left") << 3 << 1 << 0 << int(New) << 0 << -1 << 1 << false;
    QTest::newRow("edit, Cancel stays") << 3 << 1 << 1 << int(Next) << cancel << 1 << 1 << false;
    QTest::newRow("edit, No drops it") << 3 << 1 << 1 << int(Next) << no << 2 << 2 << false;
    QTest::newRow("edit, Yes saves it") << 3 << 1 << 1 << int(Prev) << yes << 0 << 0 << false;
    QTest::newRow("delete moves to the previous row") << 3 << 1 << 1 << int(Delete) << 0 << 0 << 0 << true;
    // Row 0 has no predecessor, so its successor is shown. Expected row 1 means m_b, which by then
    // has closed up to row 0.
    QTest::newRow("delete on the first row moves on") << 3 << 0 << 0 << int(Delete) << 0 << 1 << 1 << true;
    QTest::newRow("delete the only transaction") << 1 << 0 << 0 << int(Delete) << 0 << -1 << -1 << true;
    // No drops the edit only; the deletion that was already confirmed goes on.
    QTest::newRow("delete with edits, No") << 3 << 2 << 2 << int(Delete) << no << 1 << 1 << true;
    // Cancel at the save question also calls off the confirmed deletion, so transaction, entries
    // and selection all stay.
    QTest::newRow("delete with edits, Cancel") << 3 << 2 << 2 << int(Delete) << cancel << 2 << 2 << false;
    // clang-format on
}

// Brings the register to the state the row describes, makes one move and compares dialog,
// selection and store. Expected rows are turned into ids before the move, while the numbering
// still holds.
void TestXItemDialog::moves()
{
    QFETCH(int, rows);
    QFETCH(int, shown);
    QFETCH(int, selected);
    QFETCH(int, move);
    QFETCH(int, answer);
    QFETCH(int, xid);
    QFETCH(int, selection);
    QFETCH(bool, deleted);

    XManager& store = f->store();
    const QList<int> listed{m_a, m_b, m_c};
    // Deletes from the first surplus row on: with rows = 1, m_b and m_c go and m_a is left; with
    // rows = 0 all three go.
    for (int i = rows; i < 3; ++i)
        store.deleteXItem(store.getXItem(listed.at(i)));
    // Booked on savings, so the checking register doesn't list it. It is the transaction that row
    // number -2 stands for.
    const int other = f->simple(f->savings, f->food, -700, Day1, u"Elsewhere"_s);
    f->openRegister(XViewMode::Account, f->checking);
    QCOMPARE(f->model->listedCount(), rows);
    // After a deletion the rows close up: name the expected rows by their transactions.
    const auto idOf = [&](int row) {
        return row == -2 ? other : row == -1 ? -1 : listed.at(row);
    };
    const int shownId = idOf(shown);
    const int expectedId = idOf(xid);
    const int expectedSelection = idOf(selection);

    // Removes whatever selection opening the register may have left, so that the rows with
    // selected = -1 really start without one.
    f->table->clearSelection();
    if (selected >= 0)
        f->table->selectItem(f->rowXid(selected), XDataField::None);
    XItemDialog* d = open(shownId);
    if (answer != 0) {
        // One changed field is enough to make the entries differ from the stored transaction and
        // bring up the save question.
        d->memo->setText(u"edited"_s);
        f->prompter.boxAnswers.enqueue(QMessageBox::StandardButton(answer));
    }
    // A deletion asks for its confirmation before the save question, so the Ok has to stand ahead
    // of the answer already queued. "delete with edits, No" thus leaves Ok, No in the queue.
    if (move == Delete)
        f->prompter.boxAnswers.prepend(QMessageBox::Ok);

    switch (move) {
    case Prev:
        d->onPrev();
        break;
    case Next:
        d->onNext();
        break;
    case New:
        d->onNew();
        break;
    default:
        d->onDelete();
        break;
    }

    QCOMPARE(d->getXid(), expectedId);
    QCOMPARE(f->table->getSelectedItem(), expectedSelection);
    // The record of a deleted transaction can still be read by its id and has the kind Free. The
    // test for -1 comes first so that no record is looked up for a new transaction.
    const bool gone = shownId == -1 || store.getXData(shownId).kind == XDataType::Free;
    // A new transaction counts as gone above, to skip the memo checks, but never as deleted; the
    // first condition keeps the two apart.
    QCOMPARE(shownId != -1 && gone, deleted);
    // Only Yes may bring the edit into the store. After No, Cancel or no edit at all, a
    // transaction that still exists has its empty memo.
    if (answer == QMessageBox::Yes)
        QCOMPARE(store.getXData(shownId).getMemo(), u"edited"_s);
    else if (shownId != -1 && !gone)
        QCOMPARE(store.getXData(shownId).getMemo(), QString());
    if (answer == QMessageBox::Cancel)
        QCOMPARE(d->memo->text(), u"edited"_s);
    // The save question comes at most once, also for a deletion that cannot leave.
    QCOMPARE(f->prompter.titles().count(u"Transaction Changed"_s), answer != 0 ? 1 : 0);
    QVERIFY(f->data().isValid());
}

// A line of a split stands for the whole split: opening it loads all lines, and deleting from
// there removes them all. The harder case is tested, where the line the dialog was opened on has
// already been removed by the save that precedes the deletion.
void TestXItemDialog::deleteOnASplitLineDeletesTheWholeSplit()
{
    const int split = f->accountSplit(f->checking, {{f->food, 2000}, {f->rent, 3000}}, Day2);
    f->openRegister(XViewMode::Envelope, f->rent);
    // The rent register lists the split's rent line, not the split itself.
    int line = -1;
    // Looks the line up by its kind, since the rent register also lists m_c, a simple transaction.
    for (int row = 0; row < f->model->listedCount(); ++row) {
        if (f->record(f->rowXid(row)).kind == XDataType::ActMultKid)
            line = f->rowXid(row);
    }
    QVERIFY(line != split);
    QCOMPARE(f->record(line).kind, XDataType::ActMultKid);
    // Opened with the id of the line, the dialog shows type index 2, the account split, with both
    // of its lines.
    XItemDialog* d = open(line);
    QCOMPARE(d->xType->currentIndex(), 2);
    QCOMPARE(d->actLines.size(), 2);

    // The user removes the rent line itself, then deletes and saves the edit first.
    const int rentRow = d->actLines.at(0).envelope == f->rent ? 0 : 1;
    // onDelMultItem() takes no argument, so the line is chosen through the view's current index.
    // Its row was looked up by envelope because the order of the lines isn't taken for granted.
    d->actMultView->setCurrentIndex(d->actMultView->multModel()->index(rentRow, 1));
    d->actMultView->onDelMultItem();
    // Ok confirms the deletion and Yes saves the edited split first; the titles checked below show
    // that the questions come in this order.
    f->prompter.boxAnswers.enqueue(QMessageBox::Ok);
    f->prompter.boxAnswers.enqueue(QMessageBox::Yes);
    d->onDelete();

    QCOMPARE(f->prompter.titles(), (QStringList{u"Confirm Delete"_s, u"Transaction Changed"_s}));
    QCOMPARE(f->record(split).kind, XDataType::Free);
    QCOMPARE(f->record(line).kind, XDataType::Free);
    // With the split gone, checking is back at the three payments of init(): -1000 - 2000 - 3000 =
    // -6000. Had the split survived, its remaining food line would still weigh on it.
    const Account& checking = *f->data().accountList.getAccountById(f->checking);
    QCOMPARE(checking.getBalance(), KvDecimal::fromCount(-6000));
    QCOMPARE(f->data().envelopeList.getEnvelopeById(f->rent)->getBalance(),
             KvDecimal::fromCount(-3000));
    QVERIFY(f->data().isValid());
}

// An edit typed into a cell but not yet confirmed must count for whatever the user clicks next.
// The rows differ in whether that click saves, and so in whether the typed amount reaches the
// store or just the dialog's lines.
void TestXItemDialog::openCellEditIsCommitted_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("question");         // "Transaction Changed" is asked (answered Yes)
    QTest::addColumn<QList<qint64>>("saved");   // the stored split's lines; empty: it is deleted
    QTest::addColumn<QList<qint64>>("entries"); // the dialog's lines; empty: it moved on

    // The split pays 10.00 and 20.00; 44 is typed over the 10.00 line's payment.
    const QList<qint64> typed{-4400, -2000};
    const QList<qint64> stored{-2000, -1000};
    // The empty list is a marker and not an expected amount. Its meaning depends on the column, as
    // described at the column declarations.
    const QList<qint64> none;
    QTest::newRow("previous") << int(ClickPrev) << true << typed << none;
    QTest::newRow("next") << int(ClickNext) << true << typed << none;
    QTest::newRow("new") << int(ClickNew) << true << typed << none;
    QTest::newRow("delete transaction") << int(ClickDelete) << true << none << none;
    // The edit goes to the copy: the saved lines are those of the new transaction, and the test
    // checks separately that the original keeps its own.
    QTest::newRow("clone") << int(ClickClone) << false << typed << typed;
    // The split's total is -3000. With 44 typed the lines add up to -4400 - 2000 = -6400, so the
    // new line gets -3000 + 6400 = 3400 and the total is kept. Nothing is saved, hence the old
    // amounts in the store.
    QTest::newRow("add line takes the remainder")
        << int(ClickAddLine) << false << stored << QList<qint64>{-4400, -2000, 3400};
    // The line being edited is the one removed, so its typed amount goes with it and the 20.00
    // line is left in the dialog. The store still has both lines.
    QTest::newRow("delete line") << int(ClickDeleteLine) << false << stored << QList<qint64>{-2000};
    QTest::newRow("save and close by Alt+C") << int(AltC) << false << typed << none;
    QTest::newRow("save and new by Alt+N") << int(AltN) << false << typed << none;
}

// Types into a cell and leaves its editor open, then acts through real clicks and keys. Calling
// the slots directly would leave out the way a click or a mnemonic reaches the dialog past the
// open editor.
void TestXItemDialog::openCellEditIsCommitted()
{
    QFETCH(int, action);
    QFETCH(bool, question);
    QFETCH(QList<qint64>, saved);
    QFETCH(QList<qint64>, entries);
    const int split = f->accountSplit(f->checking, {{f->food, 1000}, {f->rent, 2000}}, Day2);
    f->openRegister(XViewMode::Account, f->checking);
    XItemDialog* d = open(split);
    // The editor needs the keyboard focus, which a widget gets only in an active window, so this
    // test shows the dialog and waits.
    d->show();
    QVERIFY(QTest::qWaitForWindowActive(d));
    // Finds the row of the 10.00 line by its amount, since the order of the lines isn't fixed. The
    // iterator is used just for the row number, before anything changes the list.
    const auto line =
        std::find_if(d->actLines.cbegin(), d->actLines.cend(),
                     [](const XTemplate& l) { return l.amount == KvDecimal::fromCount(-1000); });
    QVERIFY(line != d->actLines.cend());
    // Column 3 is the payment column: 44 entered there becomes -4400 in the line.
    QLineEdit* editor =
        EditorFixture::typeIntoCell(d->actMultView, int(line - d->actLines.cbegin()), 3, u"44"_s);
    QVERIFY(editor);
    QCOMPARE(editor->text(), u"44"_s);

    switch (action) {
    case ClickPrev:
        QTest::mouseClick(d->buttonPrev, Qt::LeftButton);
        break;
    case ClickNext:
        QTest::mouseClick(d->buttonNext, Qt::LeftButton);
        break;
    case ClickNew:
        QTest::mouseClick(d->buttonNew, Qt::LeftButton);
        break;
    case ClickDelete:
        QTest::mouseClick(d->buttonDelete, Qt::LeftButton);
        break;
    case ClickClone:
        QTest::mouseClick(d->buttonClone, Qt::LeftButton);
        break;
    case ClickAddLine:
        QTest::mouseClick(d->btnAddActMultItem, Qt::LeftButton);
        break;
    case ClickDeleteLine:
        QTest::mouseClick(d->btnDelActMultItem, Qt::LeftButton);
        break;
    case AltC:
        // A mnemonic clicks its button after a short animation.
        QTest::keyClick(editor, Qt::Key_C, Qt::AltModifier);
        // The mnemonic takes effect later, from the event loop, so the outcome is polled for
        // instead of checked at once.
        QTRY_VERIFY(!d->isVisible());
        QCOMPARE(d->result(), int(QDialog::Accepted));
        break;
    case AltN:
        QTest::keyClick(editor, Qt::Key_N, Qt::AltModifier);
        QTRY_COMPARE(d->getXid(), -1);
        break;
    }

    // Looks for the one title instead of comparing the whole list, because deleting brings up a
    // confirmation as well.
    QCOMPARE(f->prompter.titles().contains(u"Transaction Changed"_s), question);
    // After cloning, the dialog shows the copy, so its id leads to the transaction that received
    // the edit.
    const int savedXid = action == ClickClone ? d->getXid() : split;
    if (saved.isEmpty()) {
        QCOMPARE(f->record(split).kind, XDataType::Free);
    } else {
        QCOMPARE(cents(XTemplate(f->store().getXItem(savedXid)).actLines), saved);
    }
    if (action == ClickClone) {
        QVERIFY(savedXid != split);
        QCOMPARE(cents(XTemplate(f->store().getXItem(split)).actLines),
                 (QList<qint64>{-2000, -1000}));
    }
    if (!entries.isEmpty())
        QCOMPARE(cents(d->actLines), entries);
    QVERIFY(f->data().isValid());
}

void TestXItemDialog::openMoneyEditIsApplied_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<qint64>("amount");
    // The transfer pays 50.00; 60 is typed into a field of its second side.
    QTest::newRow("second side's deposit") << u"xferDepositTo"_s << qint64(-6000);
    // A payment on the second side is a deposit on the first, so the direction turns round: the
    // transfer that paid 50.00 out of checking now brings 60.00 in, stored as +6000.
    QTest::newRow("second side's payment") << u"xferPaymentTo"_s << qint64(6000);
}

// The counterpart of openCellEditIsCommitted() for a plain money field: the amount is typed and
// Next is clicked with the cursor still in the field, so the mirror to the first side has to run
// before the dialog compares and saves.
void TestXItemDialog::openMoneyEditIsApplied()
{
    QFETCH(QString, field);
    QFETCH(qint64, amount);
    const int xfer = f->transfer(f->checking, -1, f->savings, -1, 5000, Day2);
    f->openRegister(XViewMode::Account, f->checking);
    XItemDialog* d = open(xfer);
    d->show();
    QVERIFY(QTest::qWaitForWindowActive(d));
    // The data rows name the field by its object name, which is how findChild() looks it up.
    auto* money = d->findChild<QLineEdit*>(field);
    money->setFocus();
    QTRY_VERIFY(money->hasFocus());
    // Selects the old amount so that the typed digits replace it instead of being inserted into
    // it.
    money->selectAll();
    QTest::keyClicks(money, u"60"_s);
    QTest::mouseClick(d->buttonNext, Qt::LeftButton);

    QCOMPARE(f->prompter.titles(), QStringList{u"Transaction Changed"_s});
    QCOMPARE(f->record(xfer).amount, KvDecimal::fromCount(amount));
}

void TestXItemDialog::saveKeepsUnchangedEntries()
{
    // The spies count what reaches the store. The dialog's result alone wouldn't tell, as closing
    // is accepted whether or not something was written.
    QSignalSpy changed(&f->store(), &XManager::xItemChanged);
    QSignalSpy created(&f->store(), &XManager::xItemCreated);
    XItemDialog* d = open(m_b);
    QCOMPARE(d->labelTitle->text(), u"Edit Simple"_s);
    // True means that the dialog may go on, which includes the case that there was nothing to
    // save.
    QVERIFY(d->doSave(false, false)); // nothing to ask, nothing saved
    d->onClose();
    QCOMPARE(d->result(), int(QDialog::Accepted));
    QCOMPARE(changed.size(), 0);

    // This call deletes the dialog d points to, so d must not be used from here on.
    XItemDialog* fresh = open(-1);
    QCOMPARE(fresh->labelTitle->text(), u"New Simple"_s);
    fresh->onClose();
    QCOMPARE(created.size(), 0);
    QVERIFY(f->prompter.boxes.isEmpty());
}

// A save refused for wrong entries has to stop the move that started it. Otherwise Next would load
// another transaction over the entries the user still has to correct.
void TestXItemDialog::refusedEntriesBlockTheSave()
{
    XItemDialog* d = open(m_b);
    d->xType->setCurrentIndex(1);
    d->cbAccountXfer->setChecked(true);
    // The same account on both sides is the wrong entry here; type, date and amount come from m_b.
    d->xferAccountFrom->setText(u"Checking"_s);
    d->xferAccountTo->setText(u"Checking"_s);
    d->onNext();
    QCOMPARE(f->prompter.titles(), QStringList{u"Transaction Error"_s});
    QCOMPARE(f->prompter.boxes.at(0).text, u"Accounts must be different."_s);
    QCOMPARE(d->getXid(), m_b);
    QCOMPARE(d->xType->currentIndex(), 1); // the entries stay for correction
    QCOMPARE(f->record(m_b).kind, XDataType::Simple);
}

void TestXItemDialog::negativePaymentIsADeposit_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("payment");
    QTest::addColumn<QString>("deposit");
    QTest::addColumn<qint64>("amount");
    QTest::newRow("simple payment") << 0 << u"25"_s << u"0.00"_s << qint64(-2500);
    // A minus sign in the payment field turns the direction round: -25 is stored as +2500, a
    // deposit of 25.00.
    QTest::newRow("simple, negative payment") << 0 << u"-25"_s << u"0.00"_s << qint64(2500);
    QTest::newRow("simple deposit") << 0 << u"0.00"_s << u"12.5"_s << qint64(1250);
    QTest::newRow("transfer, negative payment") << 1 << u"-25"_s << u"0.00"_s << qint64(2500);
}

// Covers the conversion from fields to amount when no mirror has tidied the fields first. The
// amount is checked twice, in the template the dialog builds and in the record after saving.
void TestXItemDialog::negativePaymentIsADeposit()
{
    QFETCH(int, index);
    QFETCH(QString, payment);
    QFETCH(QString, deposit);
    QFETCH(qint64, amount);
    XItemDialog* d = open(-1);
    d->xType->setCurrentIndex(index);
    d->date->setText(shortDate(Day3));
    if (index == 1) {
        // A transfer needs a second side to be accepted, so account and date are filled in for
        // that type only.
        d->cbAccountXfer->setChecked(true);
        d->xferAccountTo->setText(u"Savings"_s);
        d->xferDateTo->setText(shortDate(Day3));
    }
    // Set without the mirrors, as text pasted and saved at once would be.
    d->payment->setText(payment);
    d->deposit->setText(deposit);
    QCOMPARE(d->getTemplate().amount, KvDecimal::fromCount(amount));
    d->onClose();
    QCOMPARE(f->prompter.titles(), QStringList());
    QCOMPARE(d->result(), int(QDialog::Accepted));
    // The dialog was opened with -1; after saving, getXid() gives the id of the transaction just
    // created.
    QCOMPARE(f->record(d->getXid()).amount, KvDecimal::fromCount(amount));
}

// Each row types into one of four fields and expects all four to agree: a payment on one side
// equals the deposit on the other, and the remaining two read 0.00. The arrow points from the
// paying side to the receiving one.
void TestXItemDialog::mirrors_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("texts"); // payment, deposit, payment to, deposit to
    QTest::addColumn<QString>("arrow");
    QTest::addColumn<qint64>("amount"); // what a save stores
    QTest::newRow("payment") << u"payment"_s << u"25"_s
                             << QStringList{u"25.00"_s, u"0.00"_s, u"0.00"_s, u"25.00"_s} << u"->"_s
                             << qint64(-2500);
    QTest::newRow("deposit") << u"deposit"_s << u"25"_s
                             << QStringList{u"0.00"_s, u"25.00"_s, u"25.00"_s, u"0.00"_s} << u"<-"_s
                             << qint64(2500);
    // The second side pays 1,234.50, so the first receives it: deposit on the first side, arrow
    // pointing back, +123450 cents stored. The text is also brought into the two-decimal, grouped
    // form.
    QTest::newRow("payment to") << u"xferPaymentTo"_s << u"1234.5"_s
                                << QStringList{u"0.00"_s, u"1,234.50"_s, u"1,234.50"_s, u"0.00"_s}
                                << u"<-"_s << qint64(123450);
    QTest::newRow("deposit to") << u"xferDepositTo"_s << u"10"_s
                                << QStringList{u"10.00"_s, u"0.00"_s, u"0.00"_s, u"10.00"_s}
                                << u"->"_s << qint64(-1000);
    // A money field evaluates arithmetic before it mirrors: 2*3 becomes 6.00 in the payment and in
    // the second side's deposit.
    QTest::newRow("arithmetic") << u"payment"_s << u"2*3"_s
                                << QStringList{u"6.00"_s, u"0.00"_s, u"0.00"_s, u"6.00"_s}
                                << u"->"_s << qint64(-600);
    // A negative value is an amount the other way: it moves to the other field of its side.
    QTest::newRow("negative payment is a deposit")
        << u"payment"_s << u"-1234.5"_s
        << QStringList{u"0.00"_s, u"1,234.50"_s, u"1,234.50"_s, u"0.00"_s} << u"<-"_s
        << qint64(123450);
    QTest::newRow("negative deposit is a payment")
        << u"deposit"_s << u"-25"_s << QStringList{u"25.00"_s, u"0.00"_s, u"0.00"_s, u"25.00"_s}
        << u"->"_s << qint64(-2500);
    QTest::newRow("negative payment to")
        << u"xferPaymentTo"_s << u"-10"_s
        << QStringList{u"10.00"_s, u"0.00"_s, u"0.00"_s, u"10.00"_s} << u"->"_s << qint64(-1000);
    QTest::newRow("negative deposit to")
        << u"xferDepositTo"_s << u"-10"_s
        << QStringList{u"0.00"_s, u"10.00"_s, u"10.00"_s, u"0.00"_s} << u"<-"_s << qint64(1000);
    // The sign is judged after the calculation: 2-3 is -1, so the payment is cleared and a deposit
    // of 1.00 appears, stored as +100.
    QTest::newRow("negative arithmetic")
        << u"payment"_s << u"2-3"_s << QStringList{u"0.00"_s, u"1.00"_s, u"1.00"_s, u"0.00"_s}
        << u"<-"_s << qint64(100);
}

void TestXItemDialog::mirrors()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QStringList, texts);
    QFETCH(QString, arrow);
    QFETCH(qint64, amount);
    XItemDialog* d = open(-1, XDataField::Code, XTemplateType::Transfer);
    // Start from a deposit on both money fields of the first side.
    enter(d->deposit, u"99"_s);
    // The deposit of 99 entered before has already filled two of the fields, so a mirror that set
    // its own pair and forgot to clear the other would leave 99.00 behind.
    enter(d->findChild<QLineEdit*>(field), text);
    QCOMPARE((QStringList{d->payment->text(), d->deposit->text(), d->xferPaymentTo->text(),
                          d->xferDepositTo->text()}),
             texts);
    QCOMPARE(d->xferAccountArrow->text(), arrow);
    QCOMPARE(d->xferEnvelopeArrow->text(), arrow);
    // The mirrors leave no field marked as modified, neither the one typed into nor those they
    // fill. A mark left behind would start another mirror as soon as the focus passed through that
    // field.
    for (QLineEdit* money : {d->payment, d->deposit, d->xferPaymentTo, d->xferDepositTo})
        QVERIFY(!money->isModified());
    QCOMPARE(d->getTemplate().amount, KvDecimal::fromCount(amount));
}

void TestXItemDialog::untouchedFieldRunsNoMirror()
{
    XItemDialog* d = open(-1, XDataField::Code, XTemplateType::Transfer);
    enter(d->deposit, u"25"_s);
    // Emitted directly and not through enter(), which would mark the field as modified. The
    // payment reads 0.00 at this point, so a mirror run from it would wipe out the 25.00 on both
    // sides.
    emit d->payment->editingFinished(); // the focus passed through it
    QCOMPARE(d->deposit->text(), u"25.00"_s);
    QCOMPARE(d->xferPaymentTo->text(), u"25.00"_s);
}

// The rule behind the rows: money can't arrive before it was paid. If entering the first date puts
// the payment later than the deposit, the second date is set to the first; otherwise it is left
// alone. In the first row the deposit is on March 5 and the payment on March 10, so the second
// date becomes March 5.
void TestXItemDialog::transferDateRule_data()
{
    QTest::addColumn<QString>("field"); // the money field typed into
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("second");
    QTest::addColumn<QDate>("after");
    const QDate march5(2024, 3, 5);
    const QDate march10(2024, 3, 10);
    const QString payment = u"payment"_s;
    const QString deposit = u"deposit"_s;
    QTest::newRow("deposit dated before the payment")
        << deposit << u"25"_s << march5 << march10 << march5;
    QTest::newRow("payment dated after the deposit")
        << payment << u"25"_s << march10 << march5 << march10;
    QTest::newRow("deposit after the payment stays")
        << deposit << u"25"_s << march10 << march5 << march5;
    QTest::newRow("payment before the deposit stays")
        << payment << u"25"_s << march5 << march10 << march10;
    // A negative payment is saved as a deposit, and dated as one.
    QTest::newRow("negative payment dated before the payment")
        << payment << u"-25"_s << march5 << march10 << march5;
    // The mirror image: -25 in the deposit field is a payment on March 10 for a deposit on March
    // 5, so the second date moves to March 10.
    QTest::newRow("negative deposit dated after the deposit")
        << deposit << u"-25"_s << march10 << march5 << march10;
}

void TestXItemDialog::transferDateRule()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QDate, first);
    QFETCH(QDate, second);
    QFETCH(QDate, after);
    XItemDialog* d = open(-1, XDataField::Code, XTemplateType::Transfer);
    // The amount comes first, since its sign and field decide which side pays, and with that which
    // way the dates are compared.
    enter(d->findChild<QLineEdit*>(field), text);
    // Set without finishing the edit, so that the rule runs just once, when the first date is
    // entered on the next line.
    d->xferDateTo->setText(shortDate(second));
    enter(d->date, shortDate(first));
    QCOMPARE(d->xferDateTo->text(), shortDate(after));
}

void TestXItemDialog::simpleSwitchedToTransfer()
{
    XItemDialog* d = open(m_b);
    d->xType->setCurrentIndex(1);
    // The dialog isn't shown in this test, so isVisible() would be false throughout. isVisibleTo()
    // tells whether the frame would appear together with the dialog.
    QVERIFY(d->frameXfer->isVisibleTo(d) && d->frameXferDetails->isVisibleTo(d));
    QVERIFY(!d->frameSimple->isVisibleTo(d));
    QCOMPARE(d->labelTitle->text(), u"Edit Transfer"_s);
    QCOMPARE(d->xferCodeTo->text(), u"xfer"_s);
    QCOMPARE(d->xferDateTo->text(), d->date->text());
    QCOMPARE(d->xferPaytoTo->text(), QString());
    QCOMPARE(d->xferMemoTo->text(), QString());
    QCOMPARE(d->xferAccountArrow->text(), u"->"_s);
    // Switching the type doesn't choose what is transferred: both boxes start unticked and the
    // name fields they control are disabled.
    QVERIFY(!d->cbAccountXfer->isChecked() && !d->xferAccountFrom->isEnabled());
    QVERIFY(!d->cbEnvelopeXfer->isChecked() && !d->xferEnvelopeTo->isEnabled());
    QCOMPARE(d->xferPaymentTo->text(), u"0.00"_s);
    // The 20.00 payment of m_b carries over as the second side's deposit, without anything being
    // typed.
    QCOMPARE(d->xferDepositTo->text(), u"20.00"_s);
    // Both totals read 0.00 in black for a simple transaction.
    QCOMPARE(d->actMultTotal->text(), u"<font color='black'>0.00</font>"_s);

    // A payee entered now goes to the second side while it is empty.
    enter(d->pyto, u"Bank"_s);
    QCOMPARE(d->xferPaytoTo->text(), u"Bank"_s);
}

void TestXItemDialog::loadedTransferShowsItsSecondSide()
{
    const int xfer = f->transfer(f->checking, -1, f->savings, -1, 5000, Day2);
    f->store().getXItem(xfer); // the pair as the store made it
    // With an account transfer loaded, the requested Account field is the first side's account,
    // which is where the focus is expected below.
    XItemDialog* d = open(xfer, XDataField::Account);
    QCOMPARE(d->xType->currentIndex(), 1);
    QVERIFY(d->cbAccountXfer->isChecked() && d->xferAccountTo->isEnabled());
    QVERIFY(!d->cbEnvelopeXfer->isChecked());
    QCOMPARE(d->xferAccountFrom->text(), u"Checking"_s);
    QCOMPARE(d->xferAccountTo->text(), u"Savings"_s);
    QCOMPARE(d->xferPaytoTo->text(), u"Transfer"_s);
    QCOMPARE(d->xferDateTo->text(), shortDate(Day2));
    QCOMPARE(d->payment->text(), u"50.00"_s);
    QCOMPARE(d->xferDepositTo->text(), u"50.00"_s);
    // focusWidget() gives the child that has the focus inside the dialog, so it works without the
    // dialog being shown or active.
    QCOMPARE(d->focusWidget(), d->xferAccountFrom);
    // Unchanged, it round-trips to the store unchanged.
    QVERIFY(d->getTemplate() == d->getBaseTemplate());
}

void TestXItemDialog::newTransferStartsOnTheFirstDate()
{
    // The register's default transaction has a date and no second date.
    XItemDialog* d = open(-1, XDataField::Code, XTemplateType::Transfer);
    QVERIFY(!d->getDefaultTemplate().date2.isValid());
    // The missing second date is filled from the first, which for a new transaction is today. Left
    // empty, it would stand in the way of the save tested below.
    QCOMPARE(d->xferDateTo->text(), shortDate(QDate::currentDate()));
    d->cbAccountXfer->setChecked(true);
    d->xferAccountTo->setText(u"Savings"_s);
    enter(d->payment, u"10"_s);
    d->onClose();
    QVERIFY(f->prompter.boxes.isEmpty());
    QCOMPARE(d->result(), int(QDialog::Accepted));
}

void TestXItemDialog::splitSeenFromTheOtherSide_data()
{
    QTest::addColumn<bool>("accountSplit");
    QTest::newRow("account split as an envelope split") << true;
    QTest::newRow("envelope split as an account split") << false;
}

// A split stored from one side is also offered from the other, with the amounts negated. Both
// lists are filled on loading, and changing the type index between 2 and 3 decides which of them
// getTemplate() uses.
void TestXItemDialog::splitSeenFromTheOtherSide()
{
    QFETCH(bool, accountSplit);
    f->setApp(u"AccountSettings.enableMultActXfer"_s, true);
    int xid = -1;
    if (accountSplit) {
        // A negated id makes the line a transfer to that account; a positive one names an
        // envelope. The split pays 20.00, 30.00 and 10.00.
        xid = f->accountSplit(f->checking, {{f->food, 2000}, {f->rent, 3000}, {-f->savings, 1000}},
                              Day2);
        f->openRegister(XViewMode::Account, f->checking);
    } else {
        xid = f->envelopeSplit(f->food, {{f->rent, 2000}, {f->groceries, 3000}}, Day2);
        f->openRegister(XViewMode::Envelope, f->food);
    }
    XItemDialog* d = open(xid);
    QCOMPARE(d->xType->currentIndex(), accountSplit ? 2 : 3);
    QCOMPARE(d->labelTitle->text(), u"Edit Multiple"_s);
    if (accountSplit) {
        QCOMPARE(cents(d->actLines), (QList<qint64>{-3000, -2000, -1000}));
        // The envelope lines negated; the account transfer line left out.
        QCOMPARE(cents(d->envLines), (QList<qint64>{2000, 3000}));
        // The account side counts all three lines, -3000 - 2000 - 1000 = -6000. The envelope side
        // lacks the transfer line and comes to 2000 + 3000 = 5000.
        QCOMPARE(d->actMultTotal->text(), u"<font color='red'>-60.00</font>"_s);
        QCOMPARE(d->envMultTotal->text(), u"<font color='black'>50.00</font>"_s);
        d->xType->setCurrentIndex(3);
        QVERIFY(d->frameEnvMom->isVisibleTo(d) && !d->frameActMom->isVisibleTo(d));
        // After the switch the amount is the sum of the envelope lines, 5000, and no longer the
        // stored -6000.
        QCOMPARE(d->getTemplate().amount, KvDecimal::fromCount(5000));
    } else {
        QCOMPARE(cents(d->envLines), (QList<qint64>{-3000, -2000}));
        QCOMPARE(cents(d->actLines), (QList<qint64>{2000, 3000}));
        QCOMPARE(d->envMultTotal->text(), u"<font color='red'>-50.00</font>"_s);
        QCOMPARE(d->actMultTotal->text(), u"<font color='black'>50.00</font>"_s);
        d->xType->setCurrentIndex(2);
        QVERIFY(d->frameActMom->isVisibleTo(d) && !d->frameEnvMom->isVisibleTo(d));
        const XTemplate t = d->getTemplate();
        QCOMPARE(t.type, XTemplateType::ActMult);
        QCOMPARE(t.amount, KvDecimal::fromCount(5000));
        // Lines taken over from the envelope side have to become proper account split lines, with
        // the matching kind and the split's own date.
        for (const XTemplate& line : t.actLines) {
            QCOMPARE(line.type, XTemplateType::ActMultKid);
            QCOMPARE(line.date, Day2);
        }
    }
}

// Kinds that have no page of their own in the dialog fall back to the simple page, index 0, so
// some page is always shown.
void TestXItemDialog::oddKindsLoadAsSimple()
{
    for (const XTemplateType type : {XTemplateType::None, XTemplateType::ActMultKid}) {
        XTemplate t;
        t.type = type;
        XItemDialog d(t, nullptr);
        QCOMPARE(d.xType->currentIndex(), 0);
        QVERIFY(d.frameSimple->isVisibleTo(&d));
        QCOMPARE(d.simpleEnvelope->text(), u"Envelopes"_s); // -1 shows the root
        QCOMPARE(d.simpleAccount->text(), u"Checking"_s);   // and the first account
    }
}

// A new line is given what is still missing to the entered amount. That way a split can be filled
// in line by line until nothing is left over.
void TestXItemDialog::addLineProposesTheRemainder()
{
    XItemDialog* d = open(-1, XDataField::Code, XTemplateType::ActMult);
    QVERIFY(d->btnAddActMultItem->isVisibleTo(d));
    QVERIFY(!d->btnAddActMultActItem->isVisibleTo(d));
    // With no lines yet, the whole 100.00 is open, so the first line takes -10000.
    d->payment->setText(u"100.00"_s);
    d->onAddMultAct();
    QCOMPARE(cents(d->actLines), QList<qint64>{-10000});
    QCOMPARE(d->actLines.at(0).type, XTemplateType::ActMultKid);
    QCOMPARE(d->actMultTotal->text(), u"<font color='red'>-100.00</font>"_s);
    QVERIFY(
        d->actMultView->multModel()->setData(d->actMultView->multModel()->index(0, 3), u"60"_s));
    // The first line was cut to 60.00, so 100.00 - 60.00 = 40.00 is left for the second one,
    // -4000.
    d->onAddMultAct();
    QCOMPARE(cents(d->actLines), (QList<qint64>{-6000, -4000}));
    // The split's amount is its lines' sum, whatever the money fields say.
    d->payment->setText(u"1.00"_s);
    QCOMPARE(d->getTemplate().amount, KvDecimal::fromCount(-10000));
    // With nothing entered the first line is 0.00.
    XItemDialog* e = open(-1, XDataField::Code, XTemplateType::EnvMult);
    e->onAddMultEnvXfr();
    QCOMPARE(cents(e->envLines), QList<qint64>{0});
    QCOMPARE(e->envLines.at(0).type, XTemplateType::EnvMultKidXfer);
}

void TestXItemDialog::autoFillScales_data()
{
    QTest::addColumn<QString>("payment");
    QTest::addColumn<QString>("deposit");
    QTest::addColumn<QList<qint64>>("picked"); // the picked split's lines (payments)
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<QList<qint64>>("lines");
    QTest::newRow("nothing entered: taken unchanged")
        << u"0.00"_s << u"0.00"_s << QList<qint64>{2000, 3000} << qint64(-5000)
        << QList<qint64>{-3000, -2000};
    // The picked split pays 50.00 and 100 is entered, so each line is doubled: -2000 to -4000 and
    // -3000 to -6000.
    QTest::newRow("doubled") << u"100"_s << u"0.00"_s << QList<qint64>{2000, 3000} << qint64(-10000)
                             << QList<qint64>{-6000, -4000};
    // Three lines of 1000 scaled to 10000 give 3333 each, 9999 in all; the missing cent goes to
    // one line so that the sum is exact. In the sorted list that line stands last.
    QTest::newRow("a third each, the cent to the first line")
        << u"0.00"_s << u"100"_s << QList<qint64>{-1000, -1000, -1000} << qint64(10000)
        << QList<qint64>{3333, 3333, 3334};
}

void TestXItemDialog::autoFillScales()
{
    QFETCH(QString, payment);
    QFETCH(QString, deposit);
    QFETCH(QList<qint64>, picked);
    QFETCH(qint64, amount);
    QFETCH(QList<qint64>, lines);
    // No selection dialog is to appear. With option 1 the picked lines are fitted to the amount
    // entered; under option 2, in autoFillOfClearedTransactionWarnsOnce(), the picked amount
    // replaces it.
    f->setApp(u"AutoFillDialog.display"_s, false);
    f->setApp(u"AutoFillDialog.option"_s, 1);
    QList<std::pair<int, qint64>> split;
    for (qint64 c : picked)
        split.append({f->food, c});
    // Account and date differ from those of the dialog, savings against checking and Day1 against
    // Day3, so the checks below can tell which of the two came through.
    const int source = f->accountSplit(f->savings, split, Day1, u"Market"_s);
    XItemDialog* d = open(-1);
    d->date->setText(shortDate(Day3));
    d->payment->setText(payment);
    d->deposit->setText(deposit);
    d->onCompleterSelected(source);

    const XTemplate t = d->getTemplate();
    QCOMPARE(t.type, XTemplateType::ActMult);
    QCOMPARE(t.amount, KvDecimal::fromCount(amount));
    QCOMPARE(cents(t.actLines), lines);
    QCOMPARE(t.account, f->checking); // the register's account
    QCOMPARE(t.date, Day3);           // the entered date
    QCOMPARE(t.payee, u"Market"_s);
    QVERIFY(f->prompter.boxes.isEmpty());
    QCOMPARE(d->focusWidget(), d->code); // a split focuses the code after an auto-fill
}

void TestXItemDialog::autoFillOfClearedTransactionWarnsOnce_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("boxes");
    QTest::newRow("cleared") << 3 << 1;
    QTest::newRow("uncleared") << 1 << 0;
}

// Filling in another amount changes a transaction already marked as cleared, so the user is told
// and the status falls back to 1 on saving. An uncleared one is filled without a box.
void TestXItemDialog::autoFillOfClearedTransactionWarnsOnce()
{
    QFETCH(int, status);
    QFETCH(int, boxes);
    f->setApp(u"AutoFillDialog.display"_s, false);
    f->setApp(u"AutoFillDialog.option"_s, 2);
    f->store().getXItem(m_b).setField(XDataField::AccountStatus, status);
    XItemDialog* d = open(m_b);
    // m_c brings 30.00 and the rent envelope where m_b has 20.00 and food; both are expected in
    // the saved record.
    d->onCompleterSelected(m_c); // another amount
    QCOMPARE(f->prompter.boxes.size(), boxes);
    if (boxes)
        QCOMPARE(f->prompter.titles(), QStringList{u"Transaction Cleared."_s});
    d->onClose();
    QCOMPARE(f->record(m_b).amount, KvDecimal::fromCount(qint64(-3000)));
    QCOMPARE(f->record(m_b).envelope, f->rent);
    QCOMPARE(f->record(m_b).accountStatus, 1);
    QCOMPARE(f->record(m_b).date, Day2); // the date entered stays
}

// With option 3 the payee is taken from the picked transaction while envelope and amount stay: m_a
// keeps Food and 10.00, although m_c has Rent and 30.00.
void TestXItemDialog::autoFillTextOnly()
{
    f->setApp(u"AutoFillDialog.display"_s, false);
    f->setApp(u"AutoFillDialog.option"_s, 3);
    XItemDialog* d = open(m_a);
    d->onCompleterSelected(m_c);
    QCOMPARE(d->pyto->text(), u"C"_s);
    QCOMPARE(d->simpleEnvelope->text(), u"Food"_s);
    QCOMPARE(d->payment->text(), u"10.00"_s);
}

void TestXItemDialog::cloneMakesANewTransaction()
{
    const int split = f->accountSplit(f->checking, {{f->food, 2000}, {f->rent, 3000}}, Day2);
    // Each line of a split carries its own status, set here through the line's id. The copy's
    // lines must start again at 1, so the source lines are given a different value.
    for (const XTemplate& line : XTemplate(f->store().getXItem(split)).actLines)
        f->store().getXItem(line.xid).setField(XDataField::EnvelopeStatus, 3);
    f->openRegister(XViewMode::Account, f->checking);
    XItemDialog* d = open(split);
    // An edit not yet saved when Clone is pressed belongs to the copy alone.
    d->memo->setText(u"copy"_s);
    const int before = f->model->listedCount();
    d->onClone();

    const int copy = d->getXid();
    QVERIFY(copy != split && copy != -1);
    // One row more, not three: the checking register lists the split itself and not its two lines.
    QCOMPARE(f->model->listedCount(), before + 1);
    QCOMPARE(f->table->getSelectedItem(), copy);
    QCOMPARE(f->record(copy).getMemo(), u"copy"_s);
    QCOMPARE(f->record(split).getMemo(), QString()); // the original is not changed
    const XTemplate cloned(f->store().getXItem(copy));
    QCOMPARE(cloned.actLines.size(), 2);
    for (const XTemplate& line : cloned.actLines)
        QCOMPARE(line.envelopeStatus, 1);
    QCOMPARE(d->labelTitle->text(), u"Edit Multiple"_s);
}

// An untouched new transaction has nothing worth copying, so cloning it leaves the store and the
// dialog as they were.
void TestXItemDialog::cloneOfTheDefaultCreatesNothing()
{
    QSignalSpy created(&f->store(), &XManager::xItemCreated);
    XItemDialog* d = open(-1);
    d->onClone();
    QCOMPARE(created.size(), 0);
    QCOMPARE(d->getXid(), -1);
}

void TestXItemDialog::templateMenuLists()
{
    XItemDialog* d = open(-1);
    QMenu empty;
    d->fillTemplateMenu(empty);
    QCOMPARE(empty.actions().size(), 2);
    QVERIFY(empty.actions().at(0)->isSeparator());
    QCOMPARE(empty.actions().at(1)->text(), u"Save Transaction as Template"_s);
    // The number in the action's data tells this entry from the templates, which are chosen by
    // their text. A template with the same text would therefore not be mistaken for it.
    QCOMPARE(empty.actions().at(1)->data().toInt(), XItemDialog::SaveAsTemplate);

    XTemplateList& templates = f->data().templateList;
    // Created out of order, and with two names that differ in case only: both are kept, and the
    // menu lists capitals before small letters.
    for (const QString& name : {u"b"_s, u"B"_s, u"a"_s}) {
        XTemplate t = RegisterFixture::simpleTemplate(f->checking, f->food, -100, Day1);
        t.name = name;
        templates.create(t);
    }
    QMenu menu;
    d->fillTemplateMenu(menu);
    QStringList names;
    for (QAction* action : menu.actions())
        names << action->text();
    QCOMPARE(names,
             (QStringList{u"B"_s, u"a"_s, u"b"_s, QString(), u"Save Transaction as Template"_s}));
}

void TestXItemDialog::applyTemplate()
{
    XTemplate t =
        RegisterFixture::simpleTemplate(f->checking, f->rent, -55500, Day1, u"Landlord"_s);
    t.name = u"Rent"_s;
    t.code = u"RENT"_s;
    f->data().templateList.create(t);
    // The register is on savings while the template was made for checking, so the checks show
    // which account wins.
    f->openRegister(XViewMode::Account, f->savings);
    XItemDialog* d = open(-1, XDataField::Payee);
    d->date->setText(shortDate(Day3));
    d->code->setText(u"101"_s);
    // The action carries no data, as opposed to the one in saveAsTemplate(), and so is taken as
    // the template named by its text.
    QAction action(u"Rent"_s);
    d->onTemplateMenuAction(&action);

    QCOMPARE(d->getXid(), -1);
    QCOMPARE(d->pyto->text(), u"Landlord"_s);
    QCOMPARE(d->simpleEnvelope->text(), u"Rent"_s);
    QCOMPARE(d->simpleAccount->text(), u"Savings"_s); // the register's account
    QCOMPARE(d->payment->text(), u"555.00"_s);
    QCOMPARE(d->code->text(), u"101"_s);
    QCOMPARE(d->date->text(), shortDate(Day3));
    // The dialog was opened for the payee field; applying the template moves the starting field to
    // the code.
    QCOMPARE(d->getFocusField(), XDataField::Code);
    d->onClose();
    const XData& saved = f->record(d->getXid());
    QCOMPARE(saved.account, f->savings);
    QCOMPARE(saved.amount, KvDecimal::fromCount(-55500));

    // An applied template keeps the transaction shown: saving updates it.
    XItemDialog* e = open(m_a);
    e->onTemplateMenuAction(&action);
    QCOMPARE(e->getXid(), m_a);
    // Saves over m_a. Its date stays, while payee and code come from the template, unlike the code
    // 101 typed above, which was kept.
    e->onClose();
    QCOMPARE(f->record(m_a).getPayee(), u"Landlord"_s);
    QCOMPARE(f->record(m_a).date, Day1);
    QCOMPARE(f->record(m_a).getCode(), u"RENT"_s);
}

void TestXItemDialog::saveAsTemplate()
{
    XItemDialog* d = open(m_b);
    d->code->setText(u"1042"_s);
    bool accepted = false;
    // Stands in for the user when the template editor opens: it checks the proposed name and
    // accepts, then hands the result back as the dialog's answer.
    f->prompter.onDialog = [&accepted](QDialog& dialog) {
        auto* editor = qobject_cast<XTemplateDialog*>(&dialog);
        // Any dialog but the template editor is turned down, which leaves accepted false and lets
        // the test fail.
        if (!editor)
            return int(QDialog::Rejected);
        accepted = editor->name->text() == u"B"_s;
        editor->accept();
        return editor->result();
    };
    QAction save(u"Save Transaction as Template"_s);
    save.setData(XItemDialog::SaveAsTemplate);
    d->onTemplateMenuAction(&save);
    QVERIFY(accepted); // named after the payee
    const XTemplate stored = f->data().templateList.getTemplate(u"B"_s);
    QCOMPARE(stored.type, XTemplateType::Simple);
    QCOMPARE(stored.amount, KvDecimal::fromCount(-2000));
    QCOMPARE(stored.envelope, f->food);
    // A template is used on other days, so the transaction's date isn't stored with it.
    QVERIFY(!stored.date.isValid());
    QCOMPARE(stored.code, QString()); // a check number belongs to one transaction
    // A second save gets a free name.
    d->onTemplateMenuAction(&save);
    QVERIFY(f->data().templateList.exists(u"B (2)"_s));
}

// Without a register there is no row to move to, nothing to clone and no new transaction to start,
// so those buttons are off. The given template is the transaction to be booked.
void TestXItemDialog::withoutRegister()
{
    XTemplate t;
    t.type = XTemplateType::Transfer;
    // Name, plan flag and count belong to a template and not to a transaction. They are set to
    // unusual values here to show that the dialog resets them.
    t.name = u"Plan income"_s;
    t.inPlan = true;
    t.count = 2;
    t.account = f->checking;
    t.account2 = f->savings;
    t.amount = KvDecimal::fromCount(-1500);
    t.date = Day3;
    t.date2 = Day3;
    XItemDialog d(t, nullptr);
    QVERIFY(!d.buttonPrev->isEnabled() && !d.buttonNext->isEnabled());
    QVERIFY(!d.buttonClone->isEnabled() && !d.buttonNew->isEnabled());
    // isHidden() reads the button's own state, so it holds although the dialog is never shown.
    QVERIFY(d.buttonBox->button(QDialogButtonBox::Ok)->isHidden());
    QVERIFY(d.buttonBox->button(QDialogButtonBox::Close)->isDefault());
    QCOMPARE(d.getBaseTemplate().name, QString());
    QVERIFY(!d.getBaseTemplate().inPlan);
    QCOMPARE(d.getBaseTemplate().count, 1);
    QSignalSpy created(&f->store(), &XManager::xItemCreated);
    // In saveKeepsUnchangedEntries() closing an unchanged new transaction books nothing. Here the
    // template came from outside and is meant to be booked as it stands.
    d.onClose(); // unchanged, and still booked
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(created.size(), 2);
    // A transfer is stored as a pair, hence the two creations: checking gives 15.00 and savings
    // receives +1500.
    QCOMPARE(f->data().accountList.getAccountById(f->savings)->getBalance(),
             KvDecimal::fromCount(1500));
}

void TestXItemDialog::nextCheckNumber()
{
    // The next number is the highest one used in the account plus one, here 117 + 1 = 118.
    f->store().getXItem(m_a).setField(XDataField::Code, u"117"_s);
    XItemDialog* d = open(-1);
    d->onNextCheck();
    QCOMPARE(d->code->text(), u"118"_s);
    // A transfer between envelopes has no account: nothing is asked.
    d->code->clear();
    // Neither transfer box is ticked after the switch, so there is no account whose numbers could
    // be continued and the field stays empty.
    d->xType->setCurrentIndex(1);
    d->onNextCheck();
    QCOMPARE(d->code->text(), QString());
}

void TestXItemDialog::calendarClosedFromATimer()
{
    XItemDialog* d = open(m_a);
    d->show();
    QVERIFY(QTest::qWaitForWindowActive(d));
    const QDate picked(2024, 3, 17);
    bool shown = false;
    // onCalendar() doesn't return until the pop-up has ended, so whatever is to happen in the
    // pop-up has to be started beforehand and run from a timer.
    auto* poll = new QTimer(d);
    // Looks for the pop-up every 20 ms and gives up on the 250th try, after about 5 seconds. The
    // counter lives in the lambda, which has to be mutable for that.
    connect(poll, &QTimer::timeout, this, [poll, picked, &shown, tries = 0]() mutable {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu && ++tries < 250)
            return;
        // Stopped before the pop-up is touched, so that no further tick can act on it while it
        // closes.
        poll->stop();
        if (!menu)
            return;
        shown = true;
        auto* calendar = menu->findChild<QCalendarWidget*>();
        calendar->setSelectedDate(picked);
        // setSelectedDate() changes the selection only; the activated signal, which a user causes
        // by a double click or Return, has to be emitted separately.
        emit calendar->activated(picked);
        // Ends the pop-up in case picking the date hasn't closed it; onCalendar() would otherwise
        // go on waiting.
        if (menu->isVisible())
            menu->close();
    });
    poll->start(20);
    d->onCalendar();
    QVERIFY(shown);
    QCOMPARE(d->date->text(), shortDate(picked));
    // The payee field is the dialog's focus: it has the keyboard once the dialog is active
    // again, which the window system decides after the pop-up's end (on a loaded machine the
    // headless one at times never does).
    QCOMPARE(d->focusWidget(), d->pyto);
}

void TestXItemDialog::helpOpensTheTopic()
{
    XItemDialog* d = open(-1);
    d->onHelpRequested();
    QCOMPARE(f->prompter.urls.size(), 1);
    QVERIFY(f->prompter.urls.at(0).toString().endsWith(u"Edit_Transaction"_s));
}

void TestXItemDialog::destroyedWithAFocusedField()
{
    // Destroying the dialog takes the focus from the field, which then finishes its editing:
    // nothing of the dialog may run by then.
    XItemDialog* d = open(m_a);
    d->show();
    QVERIFY(QTest::qWaitForWindowActive(d));
    // A payee is copied to the second side while that side is empty. Clearing the field gives a
    // late handler something to do, so that it would show up here.
    d->xferPaytoTo->clear();
    d->pyto->setFocus();
    QTRY_VERIFY(d->pyto->hasFocus());
    d->pyto->setText(u"typed"_s);
    // Without this mark the field would count as untouched and the case would prove nothing.
    d->pyto->setModified(true);
    // Deleted here and not left to cleanup(), because the record is to be checked after the
    // destruction.
    m_dialog.reset();
    QCOMPARE(f->record(m_a).getPayee(), u"A"_s);
}

void TestXItemDialog::documentWithoutAccounts()
{
    // Drops what init() has built, dialog first, since this test needs a document of its own.
    // cleanup() finds both already empty, which reset() allows.
    m_dialog.reset();
    f.reset();
    clearAppSettings();
    ScriptedPrompter prompter;
    FixtureWindow empty;
    empty.data.settings.setSetting(BrelvoSettingsBin::App, u"AccountSettings.enableMultActXfer"_s,
                                   true);
    XTemplate t;
    t.type = XTemplateType::ActMult;
    XItemDialog d(t, nullptr);
    for (QLineEdit* name : {d.simpleAccount, d.xferAccountFrom, d.xferAccountTo, d.actMultAccount})
        QCOMPARE(name->text(), QString());
    QCOMPARE(d.simpleEnvelope->text(), u"Envelopes"_s);
    // There is no account to transfer to, so no line is added, even though the setting for such
    // lines is on.
    d.onAddMultActXfr();
    QVERIFY(d.actLines.isEmpty());
    d.onClose();
    QCOMPARE(empty.data.xManager.getCount(), 0);
    // The save fails with an error, so closing isn't accepted and the store remains empty.
    QCOMPARE(d.result(), int(QDialog::Rejected));
    QCOMPARE(prompter.titles(), QStringList{u"Transaction Error"_s});
}

void TestXItemDialog::oldDateSurvivesAnEdit_data()
{
    // Supplies the locale and date columns which the test fetches.
    fielddates::addRows();
}

// A date is shown so that its text alone reads back as the same date, and a transaction saved
// with its date untouched keeps it, however far the date lies from today.
void TestXItemDialog::oldDateSurvivesAnEdit()
{
    QFETCH(QString, locale);
    QFETCH(QDate, date);
    // A default-constructed QLocale is a copy of the current default, kept here to be put back
    // later.
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    // A failing QCOMPARE returns from the function at once. The guard restores the locale on that
    // way out too, so the tests that follow aren't run in a foreign one.
    const auto restore = qScopeGuard([&before] { QLocale::setDefault(before); });
    const int xid = f->simple(f->checking, f->food, -500, date, u"Old"_s);
    f->openRegister(XViewMode::Account, f->checking);
    XItemDialog* d = open(xid);
    QCOMPARE(KvDateTools::parse(d->date->text()), date);
    // Merely loading the date and reading it back must not count as a change, or every old
    // transaction would ask to be saved.
    QVERIFY(d->getTemplate() == d->getBaseTemplate());
    // Changes another field so that closing really writes the transaction; unchanged, it would be
    // skipped and the date would not be tested.
    d->memo->setText(u"noted"_s);
    d->onClose();
    QCOMPARE(f->record(xid).date, date);
    QCOMPARE(f->record(xid).getMemo(), u"noted"_s);
}

// Creates the QApplication that widgets need and runs the slots. The include after it brings in
// the meta-object code, necessary because the Q_OBJECT class is defined in a source file and not
// in a header.
QTEST_MAIN(TestXItemDialog)
#include "tst_xitemdialog.moc"
