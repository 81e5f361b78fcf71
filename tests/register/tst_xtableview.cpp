/*
 * Drives a visible register table with keys, mouse clicks and direct calls, and reads the outcome
 * from the table, its model or the stored transactions. TableFixture builds the data, model, table
 * and an active window. It puts a static runner in place of the transaction dialog, so each
 * request to open it is noted and not shown, while message boxes are answered by the prompter.
 * Rows stand newest first and move when transactions are added, so tests turn rows into ids with
 * getXid and ids into rows with indexFromId. Settings and box answers have to be in place before
 * the action that reads them.
 */
#include "../fielddates.h"
#include "kvdatetools.h"
#include "kvlineedit.h"
#include "registerfixture.h"
#include "xcompleter.h"
#include "xmodel.h"
#include "xtableview.h"
#include "xviewconfig.h"

#include <QCompleter>
#include <QHeaderView>
#include <QMenu>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// What the transaction dialog was opened with.
struct DialogCall
{
    // An id of -1 asks for a new transaction instead of opening an existing one.
    int xid = 0;
    XTemplateType type = XTemplateType::None;
    XDataField field = XDataField::None;
    bool rows = false; // the table selected whole rows meanwhile
};

// A shown register table over three transactions of Checking, newest first: rows c, b, a.
struct TableFixture : RegisterFixture
{
    // Ids from the oldest to the newest transaction; one that was not created stays at -1.
    int a = -1;
    int b = -1;
    int c = -1;
    // Must outlive the model, which is built from a reference to it, and so is declared before the
    // window that owns the model.
    std::unique_ptr<XViewConfig> config;
    std::unique_ptr<QWidget> window;
    XModel* model = nullptr;
    XTableView* table = nullptr;
    ScriptedPrompter prompter;
    QList<DialogCall> dialogs;

    // At most three transactions can be asked for, since the lists of dates and ids have three
    // entries. They are payments of 10.00, 20.00 and 30.00 named "Payee 0" to "Payee 2", so c in
    // row 0 is "Payee 2" with -3000 cents.
    explicit TableFixture(int transactions = 3, XViewMode kind = XViewMode::Account)
    {
        const QList<QDate> dates{QDate(2024, 1, 10), QDate(2024, 1, 20), QDate(2024, 1, 30)};
        const QList<int*> ids{&a, &b, &c};
        for (int i = 0; i < transactions; ++i)
            *ids[i] = simple(checking, food, -1000 * (i + 1), dates[i],
                             QStringLiteral("Payee %1").arg(i));
        config =
            std::make_unique<XViewConfig>(kind, kind == XViewMode::Account ? checking : food, 0);
        window = std::make_unique<QWidget>();
        window->resize(900, 500);
        model = new XModel(*config, window.get());
        table = new XTableView(model, window.get());
        table->resize(880, 480);
        model->invalidate(true);
        // The runner is shared by all tables. It notes the selection behaviour during the call
        // because the table changes it only while the dialog is open.
        XTableView::setItemDialogRunner(
            [this](int xid, const XTemplate& t, XTableView& view, XDataField field) {
                dialogs.append({xid, t.type, field,
                                view.selectionBehavior() == QAbstractItemView::SelectRows});
            });
        window->show();
        // Active, so that the focus can move in it: in-place editors commit when they lose it.
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("window not active");
        table->setFocus();
    }
    // The runner holds a pointer to this fixture and has to go before the fixture does.
    ~TableFixture() { XTableView::setItemDialogRunner({}); }

    QModelIndex cell(int row, XDataField field) const
    {
        return model->index(row, XModel::mapXDataField(field));
    }
    void select(int row, XDataField field) const
    {
        // Sets the current cell and the selection together, leaving exactly one cell selected. It
        // goes through the selection model and not a click, so it also reaches columns that are
        // hidden, such as Memo by default.
        table->selectionModel()->setCurrentIndex(cell(row, field),
                                                 QItemSelectionModel::ClearAndSelect);
    }
    QPoint centre(int row, XDataField field) const
    {
        // In viewport coordinates, so mouse events built from it must be sent to the table's
        // viewport and not to the table.
        return table->visualRect(cell(row, field)).center();
    }
};

} // namespace

// The register table as its user meets it: moving and editing by key or mouse, the context menu,
// column widths, the editors in the cells, and filling a transaction from an earlier one.
class TestXTableView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void keys_data();
    void keys();
    void keysOnAnEmptyRegisterMoveNothing();
    void typingLettersDoesNotMove();
    void deleteAsksAndKeepsThePlace_data();
    void deleteAsksAndKeepsThePlace();
    void toggleClearedCycle();
    void doubleClicks_data();
    void doubleClicks();
    void contextMenuEntries_data();
    void contextMenuEntries();
    void columnsFillTheViewport();
    void draggingAColumnStoresProportions();
    void draggingTheDetailsColumnStoresItsWeight_data();
    void draggingTheDetailsColumnStoresItsWeight();
    void dateEditorLeftUnchangedKeepsTheDate_data();
    void dateEditorLeftUnchangedKeepsTheDate();
    void settingsShowOnlyOwnSide();
    void inPlaceEditors();
    void autoFillTextOnly();
    void autoFillScalesSplitLines();
    void autoFillUnclearsOnNewAmount_data();
    void autoFillUnclearsOnNewAmount();
    void autoFillFromItselfDoesNothing();
    void autoFillRefusesAnInvalidResult();
    void payeePickedInPlaceIsKept_data();
    void payeePickedInPlaceIsKept();
    void sortKeepsSelection();
};

void TestXTableView::initTestCase()
{
    // Keeps files in standard locations apart from those of the person running the tests.
    QStandardPaths::setTestModeEnabled(true);
}

void TestXTableView::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("startRow");
    QTest::addColumn<int>("startField");
    QTest::addColumn<int>("endRow");
    QTest::addColumn<int>("endField");
    QTest::addColumn<int>("dialogXid"); // -2: no dialog; 0, 1, 2: rows c, b, a
    QTest::addColumn<int>("dialogField");

    const int code = int(XDataField::Code);
    const int payee = int(XDataField::Payee);
    const int date = int(XDataField::Date);
    const int status = int(XDataField::AccountStatus);
    const int none = int(Qt::NoModifier);
    const int ctrl = int(Qt::ControlModifier);
    // The next cell is the one to the right in the same row, here from code to date.
    QTest::newRow("Return moves to the next cell")
        << int(Qt::Key_Return) << none << 1 << code << 1 << date << -2 << 0;
    QTest::newRow("Ctrl+Return edits the selected transaction")
        << int(Qt::Key_Return) << ctrl << 1 << payee << 1 << payee << 1 << payee;
    // The new transaction opens at the field that was selected, not at the first one.
    QTest::newRow("Ctrl+Insert opens a new one")
        << int(Qt::Key_Insert) << ctrl << 1 << payee << 1 << payee << -1 << payee;
    // Home changes the column to code, while End below keeps the column it started from.
    QTest::newRow("Ctrl+Home: first, code column")
        << int(Qt::Key_Home) << ctrl << 2 << payee << 0 << code << -2 << 0;
    QTest::newRow("Ctrl+End: last, same column")
        << int(Qt::Key_End) << ctrl << 0 << payee << 2 << payee << -2 << 0;
    // Marks the transaction and steps down a row, so repeated presses work through a statement.
    // Outside the status column the key neither marks nor moves.
    QTest::newRow("Ctrl+X in the status column moves down")
        << int(Qt::Key_X) << ctrl << 0 << status << 1 << status << -2 << 0;
    QTest::newRow("Ctrl+X elsewhere stays")
        << int(Qt::Key_X) << ctrl << 0 << payee << 0 << payee << -2 << 0;
    QTest::newRow("F5 refreshes in place")
        << int(Qt::Key_F5) << none << 1 << payee << 1 << payee << -2 << 0;
    // The modifiers must match exactly; an additional Shift leaves both status and selection
    // alone.
    QTest::newRow("Ctrl+Shift+X is not Ctrl+X")
        << int(Qt::Key_X) << int(Qt::ControlModifier | Qt::ShiftModifier) << 0 << status << 0
        << status << -2 << 0;
}

void TestXTableView::keys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, startRow);
    QFETCH(int, startField);
    QFETCH(int, endRow);
    QFETCH(int, endField);
    QFETCH(int, dialogXid);
    QFETCH(int, dialogField);
    const int ctrlOnly = int(Qt::ControlModifier);

    TableFixture f;
    f.select(startRow, XDataField(startField));
    QTest::keyClick(f.table, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(f.table->getSelectedRow(), endRow);
    QCOMPARE(f.table->getSelectedField(), XDataField(endField));
    if (dialogXid == -2) {
        QVERIFY(f.dialogs.isEmpty());
    } else {
        QCOMPARE(f.dialogs.size(), 1);
        // The data holds a row number, because ids exist only once the fixture has been built. Row
        // 1, for example, gives the id of b.
        const int expected = dialogXid == -1 ? -1 : f.model->getXid(dialogXid);
        QCOMPARE(f.dialogs[0].xid, expected);
        QCOMPARE(f.dialogs[0].field, XDataField(dialogField));
        QCOMPARE(f.dialogs[0].type, XTemplateType::Simple);
        // Whole rows are selected while the dialog is open, and the table must be back to single
        // cells when it has closed.
        QVERIFY(f.dialogs[0].rows);
        QCOMPARE(f.table->selectionBehavior(), QAbstractItemView::SelectItems);
    }
    // Column 8 shows the status. The start row is read, not the current one, because Ctrl+X has
    // already moved on.
    if (key == Qt::Key_X && XDataField(startField) == XDataField::AccountStatus)
        QCOMPARE(f.model->index(startRow, 8).data().toString(),
                 modifiers == ctrlOnly ? u"*"_s : QString());
}

void TestXTableView::keysOnAnEmptyRegisterMoveNothing()
{
    TableFixture f(0);
    // With no transactions the movement keys have no row to go to, and Ctrl+Delete must not even
    // ask for confirmation.
    for (Qt::Key key : {Qt::Key_Home, Qt::Key_End, Qt::Key_X, Qt::Key_Delete})
        QTest::keyClick(f.table, key, Qt::ControlModifier);
    QCOMPARE(f.table->getSelectedRow(), -1);
    QVERIFY(f.prompter.boxes.isEmpty());
    QTest::keyClick(f.table, Qt::Key_Insert, Qt::ControlModifier);
    QCOMPARE(f.dialogs.size(), 1);
    QCOMPARE(f.dialogs[0].xid, -1);
    // Without a selected cell there is no field to take over, so the new transaction starts at the
    // code.
    QCOMPARE(f.dialogs[0].field, XDataField::Code);
}

void TestXTableView::typingLettersDoesNotMove()
{
    TableFixture f;
    f.select(0, XDataField::Payee);
    // Item views normally jump to the next row whose text starts with the typed letters. "Payee 0"
    // is in row 2, so the selection would leave row 0 if that search were active.
    QTest::keyClicks(f.table, u"Payee 0"_s);
    QCOMPARE(f.table->getSelectedRow(), 0);
}

void TestXTableView::deleteAsksAndKeepsThePlace_data()
{
    QTest::addColumn<int>("transactions");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<int>("listed");
    QTest::addColumn<int>("selected");
    // The row number is kept, not the transaction: after row 1 goes, the former row 2 moves up and
    // is selected. When the last row goes, the selection falls back to the new last row, and to -1
    // when none is left.
    QTest::newRow("middle row: the next takes its place") << 3 << 1 << true << 2 << 1;
    QTest::newRow("last row: the new last") << 3 << 2 << true << 2 << 1;
    QTest::newRow("only row: no selection") << 1 << 0 << true << 0 << -1;
    QTest::newRow("cancelled") << 3 << 1 << false << 3 << 1;
}

void TestXTableView::deleteAsksAndKeepsThePlace()
{
    QFETCH(int, transactions);
    QFETCH(int, row);
    QFETCH(bool, confirm);
    QFETCH(int, listed);
    QFETCH(int, selected);

    TableFixture f(transactions);
    f.select(row, XDataField::Memo);
    // The question is asked while the key is being handled, so the answer is queued first.
    f.prompter.boxAnswers.enqueue(confirm ? QMessageBox::Ok : QMessageBox::Cancel);
    QTest::keyClick(f.table, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(f.prompter.titles(), QStringList{u"Confirm Delete"_s});
    QCOMPARE(f.prompter.boxes[0].text,
             u"Are you sure you would like to delete the selected transaction?"_s);
    QCOMPARE(f.model->listedCount(), listed);
    QCOMPARE(f.table->getSelectedRow(), selected);
    if (selected >= 0)
        QCOMPARE(f.table->getSelectedField(), XDataField::Memo);
}

void TestXTableView::toggleClearedCycle()
{
    TableFixture f(1);
    // Starts from 2, which the status column shows as an asterisk; toggling goes to 1 and back to
    // 2.
    f.store().getXItem(f.a).setField(XDataField::AccountStatus, 2);
    f.select(0, XDataField::Payee);
    f.table->toggleCleared();
    QCOMPARE(f.record(f.a).accountStatus, 1);
    f.table->toggleCleared();
    QCOMPARE(f.record(f.a).accountStatus, 2);
    // Each transaction has one status for its account and one for its envelope; an account
    // register must change only the first.
    QCOMPARE(f.record(f.a).envelopeStatus, 1); // only the register's side
    QCOMPARE(f.model->index(0, 8).data().toString(), u"*"_s);
}

void TestXTableView::doubleClicks_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("dialogXid"); // -2 none, -1 new, else the row's
    QTest::addColumn<QString>("status");
    QTest::newRow("on a payee opens it") << 1 << int(XDataField::Payee) << 1 << QString();
    QTest::newRow("on the cleared column toggles")
        << 1 << int(XDataField::AccountStatus) << -2 << u"*"_s;
    // The model offers blank rows after the listed ones, so row 10 exists with only three
    // transactions. The field clicked there does not count: the new transaction starts at the
    // code.
    QTest::newRow("on a blank row opens a new one, code first")
        << 10 << int(XDataField::Payee) << -1 << QString();
}

void TestXTableView::doubleClicks()
{
    QFETCH(int, row);
    QFETCH(int, field);
    QFETCH(int, dialogXid);
    QFETCH(QString, status);

    TableFixture f;
    const QPoint at = f.centre(row, XDataField(field));
    // A real double click begins with a single one, which makes the cell current before the second
    // arrives.
    QTest::mouseClick(f.table->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(f.table->viewport(), Qt::LeftButton, {}, at);
    if (dialogXid == -2) {
        QVERIFY(f.dialogs.isEmpty());
        // A double click on the status marks the transaction in place and must not open the dialog
        // as well.
        QCOMPARE(f.model->index(row, 8).data().toString(), status);
        return;
    }
    QCOMPARE(f.dialogs.size(), 1);
    QCOMPARE(f.dialogs[0].xid, dialogXid == -1 ? -1 : f.model->getXid(row));
    QCOMPARE(f.dialogs[0].field, dialogXid == -1 ? XDataField::Code : XDataField(field));
}

void TestXTableView::contextMenuEntries_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QList<int>>("numbers");
    // The separator appears as an empty text with the number 0. Delete, Toggle Cleared and the
    // separator are offered only when a transaction is selected.
    QTest::newRow("account register, a row selected") << 0 << true
                                                      << QStringList{u"Delete"_s,
                                                                     u"Toggle Cleared"_s,
                                                                     QString(),
                                                                     u"Insert New Simple"_s,
                                                                     u"Insert New Transfer"_s,
                                                                     u"Insert New Multiple"_s}
                                                      << QList<int>{1, 2, 0, 3, 4, 5};
    // The entry for several lines has its own number in each kind of register: 5 for an account, 6
    // for an envelope.
    QTest::newRow("envelope register, nothing selected")
        << 1 << false
        << QStringList{u"Insert New Simple"_s, u"Insert New Transfer"_s,
                       u"Insert New Multiple Transfer"_s}
        << QList<int>{3, 4, 6};
}

void TestXTableView::contextMenuEntries()
{
    QFETCH(int, kind);
    QFETCH(bool, selected);
    QFETCH(QStringList, entries);
    QFETCH(QList<int>, numbers);

    TableFixture f(3, XViewMode(kind));
    if (selected)
        f.select(1, XDataField::Payee);
    QMenu menu;
    // The menu is filled without being shown, so its entries can be read and passed on one by one.
    f.table->fillContextMenu(menu);
    QStringList texts;
    QList<int> data;
    for (QAction* action : menu.actions()) {
        texts.append(action->text());
        data.append(action->data().toInt());
    }
    QCOMPARE(texts, entries);
    QCOMPARE(data, numbers);

    // Each insert entry opens a new transaction of its kind.
    const QList<XTemplateType> types{XTemplateType::Simple, XTemplateType::Transfer,
                                     XTemplateType::ActMult, XTemplateType::EnvMult};
    for (QAction* action : menu.actions()) {
        const int number = action->data().toInt();
        // Numbers below 3 are the separator and the entries that act on the selected transaction;
        // running Delete here would change the rows under test.
        if (number < 3)
            continue;
        // Emptied for each entry, so the one call found below belongs to this entry.
        f.dialogs.clear();
        f.table->doContextMenu(action);
        QCOMPARE(f.dialogs.size(), 1);
        QCOMPARE(f.dialogs[0].xid, -1);
        // The types are listed from number 3 on, so entry 5 takes types[2], the split over an
        // account, and 6 takes types[3].
        QCOMPARE(f.dialogs[0].type, types[number - 3]);
    }
    if (selected) {
        // Taken by position, which relies on Delete being the first entry. Row 1 starts without a
        // mark, so one toggle must show the asterisk.
        f.table->doContextMenu(menu.actions().at(1)); // Toggle Cleared
        QCOMPARE(f.model->index(1, 8).data().toString(), u"*"_s);
    }
}

void TestXTableView::columnsFillTheViewport()
{
    TableFixture f;
    const QHeaderView* header = f.table->horizontalHeader();
    int total = 0;
    for (int c = 0; c < XModel::Columns; ++c) {
        QCOMPARE(f.table->isColumnHidden(c), !f.table->isDisplayed(c));
        if (!f.table->isColumnHidden(c))
            total += header->sectionSize(c);
    }
    // The widths must add up exactly, so pixels left over from rounding have to be handed to some
    // column; otherwise a gap or a horizontal scroll bar would appear.
    QCOMPARE(total, f.table->viewport()->width());
    // Memo, kind, account and envelope columns are off by default in an account register.
    for (XDataField hidden :
         {XDataField::Memo, XDataField::Kind, XDataField::Account, XDataField::Envelope})
        QVERIFY(f.table->isColumnHidden(XModel::mapXDataField(hidden)));
}

void TestXTableView::draggingAColumnStoresProportions()
{
    TableFixture f;
    QHeaderView* header = f.table->horizontalHeader();
    const int date = XModel::mapXDataField(XDataField::Date);
    const double before = f.table->weightOf(date);
    const int width = header->sectionSize(date);
    // The header reports this like a drag by the user. The table turns the new width into a weight
    // and fits all columns to the viewport again, so the column may end up narrower than asked
    // while its weight is still doubled.
    header->resizeSection(date, width * 2);
    // Weights are floating-point numbers, hence the small tolerance.
    QVERIFY(qAbs(f.table->weightOf(date) - before * 2) < 1e-9);
    int total = 0;
    for (int c = 0; c < XModel::Columns; ++c)
        total += f.table->isColumnHidden(c) ? 0 : header->sectionSize(c);
    QCOMPARE(total, f.table->viewport()->width());
    QCOMPARE(f.data()
                 .settings.getSetting(BrelvoSettingsBin::App, u"XActTable.colWidthDate"_s, 0)
                 .toDouble(),
             before * 2);
    // A narrowing keeps a weight above zero.
    header->resizeSection(date, 40);
    QVERIFY(f.table->weightOf(date) > 0);
}

void TestXTableView::draggingTheDetailsColumnStoresItsWeight_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("key");
    // Each kind of register stores its widths under its own prefix, so the same column has two
    // settings.
    QTest::newRow("account register") << int(XViewMode::Account) << u"XActTable.colWidthDetails"_s;
    QTest::newRow("envelope register")
        << int(XViewMode::Envelope) << u"XEnvTable.colWidthDetails"_s;
}

// The details column ("Envelope/Transfer", "Account/Transfer") is sized by the user like any
// other: a drag of its edge on the header changes its weight, which is stored.
void TestXTableView::draggingTheDetailsColumnStoresItsWeight()
{
    QFETCH(int, kind);
    QFETCH(QString, key);
    TableFixture f(3, XViewMode(kind));
    QHeaderView* header = f.table->horizontalHeader();
    const int details = XModel::mapXDataField(XDataField::Details);
    QVERIFY(!f.table->isColumnHidden(details));
    const double before = f.table->weightOf(details);
    const int width = header->sectionSize(details);

    // The section's right edge, dragged 60 pixels to the right.
    const int edge = header->sectionViewportPosition(details) + width - 1;
    const int y = header->height() / 2;
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
    // Two moves make this a drag under way and not a single jump. The events go to the header's
    // viewport, which is where a header receives the mouse.
    QTest::mouseMove(header->viewport(), QPoint(edge + 30, y));
    QTest::mouseMove(header->viewport(), QPoint(edge + 60, y));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + 60, y));

    // The widened column shares the viewport with the others again, so the exact weight is not
    // predicted; a growth of more than a tenth shows that the drag was taken up.
    QVERIFY2(f.table->weightOf(details) > before * 1.1,
             qPrintable(u"weight %1 -> %2"_s.arg(before).arg(f.table->weightOf(details))));
    QVERIFY(header->sectionSize(details) > width);
    QCOMPARE(f.data().settings.getSetting(BrelvoSettingsBin::App, key, 0).toDouble(),
             f.table->weightOf(details));
    int total = 0;
    for (int c = 0; c < XModel::Columns; ++c)
        total += f.table->isColumnHidden(c) ? 0 : header->sectionSize(c);
    QCOMPARE(total, f.table->viewport()->width());
}

void TestXTableView::dateEditorLeftUnchangedKeepsTheDate_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("close");
    // Every way of closing is combined with every locale and date, and each row is named after all
    // three, so a failure names its case.
    for (const QString& close : {u"Enter"_s, u"Tab"_s, u"click"_s}) {
        for (const QString& locale : fielddates::locales()) {
            for (const QDate& date : fielddates::dates())
                QTest::addRow("%s %s %s", qPrintable(close), qPrintable(locale),
                              qPrintable(date.toString(Qt::ISODate)))
                    << locale << date << close;
        }
    }
}

// F2 opens the date cell's editor; closing it without typing must not store its text back as
// another date.
void TestXTableView::dateEditorLeftUnchangedKeepsTheDate()
{
    QFETCH(QString, locale);
    QFETCH(QDate, date);
    QFETCH(QString, close);
    TableFixture f(0);
    // Set before the editor exists, because its text is written and read back in the default
    // locale.
    QLocale::setDefault(QLocale(locale));
    const int xid = f.simple(f.checking, f.food, -1000, date);
    // A second transaction gives the click a place outside the editor and shows that no other row
    // received the date.
    const int other = f.simple(f.checking, f.food, -2000, QDate(2024, 6, 1));
    // The rows are sorted and the dates vary, so the row of the transaction has to be looked up.
    f.select(f.model->indexFromId(xid, 0).row(), XDataField::Date);
    f.table->setFocus();
    QTRY_VERIFY(f.table->hasFocus());

    QTest::keyClick(f.table, Qt::Key_F2);
    KvLineEdit* editor = nullptr;
    // The editor is created as a child of the viewport. Both it and its focus are waited for,
    // since focus changes arrive through the event loop.
    QTRY_VERIFY((editor = f.table->viewport()->findChild<KvLineEdit*>()));
    QTRY_VERIFY(editor->hasFocus());
    // Checks the text before closing: if the displayed date did not read back as the same day,
    // storing it unchanged would already move the transaction.
    QCOMPARE(KvDateTools::parse(editor->text()), date);
    if (close == u"Enter"_s) {
        QTest::keyClick(editor, Qt::Key_Return);
    } else if (close == u"Tab"_s) {
        QTest::keyClick(editor, Qt::Key_Tab);
    } else {
        const QPoint elsewhere = f.centre(f.model->indexFromId(other, 0).row(), XDataField::Memo);
        QTest::mouseClick(f.table->viewport(), Qt::LeftButton, {}, elsewhere);
    }
    // The view removes its editor with a delay, so its disappearance is awaited before the records
    // are read.
    QTRY_VERIFY(!f.table->viewport()->findChild<KvLineEdit*>());
    QCOMPARE(f.record(xid).date, date);
    QCOMPARE(f.record(other).date, QDate(2024, 6, 1));
}

void TestXTableView::settingsShowOnlyOwnSide()
{
    TableFixture f;
    f.setApp(u"XActTable.displayEnvelope"_s, true);
    f.setApp(u"XActTable.displayAccount"_s, true);
    f.setApp(u"XActTable.displayMemo"_s, true);
    // An open table takes up changed settings through this signal; setting the values alone does
    // not reach it.
    emit MainWindowBase::mainWindow->updateSettings();
    QVERIFY(!f.table->isColumnHidden(XModel::mapXDataField(XDataField::Account)));
    QVERIFY(!f.table->isColumnHidden(XModel::mapXDataField(XDataField::Memo)));
    // In an account register the envelope column stays hidden even when its setting is on, while
    // the account column follows its own.
    QVERIFY(f.table->isColumnHidden(XModel::mapXDataField(XDataField::Envelope)));
}

void TestXTableView::inPlaceEditors()
{
    TableFixture f;
    // The small first letter matters: "alpha" comes before "Checking" only when case is ignored,
    // and after it in the accounts' own order.
    f.data().accountList.getAccountById(f.savings)->setName(u"alpha"_s);
    // Dated after the other three, the split takes row 0. Row 1, used for most editors below, is
    // therefore the simple transaction c.
    const int split = f.accountSplit(f.checking, {{f.food, 100}}, QDate(2024, 2, 1));
    const int splitRow = f.model->indexFromId(split, 0).row();
    QWidget* parent = f.table->viewport();
    QAbstractItemDelegate* delegate = f.table->itemDelegate();
    const QStyleOptionViewItem option;

    // Reads the list behind the editor's completer, which holds all proposals and not just those
    // matching the typed text.
    const auto names = [](QWidget* editor) {
        QStringList result;
        const QAbstractItemModel* m = static_cast<KvLineEdit*>(editor)->completer()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            result.append(m->index(r, 0).data().toString());
        return result;
    };
    // The delegate is asked directly, so no cell goes into editing. The editors are children of
    // the viewport, but these pointers are declared after the fixture and delete them before it
    // goes.
    std::unique_ptr<QWidget> details(
        delegate->createEditor(parent, option, f.cell(1, XDataField::Details)));
    QVERIFY(details);
    QCOMPARE(names(details.get()),
             (QStringList{u"Envelopes"_s, u"Food"_s, u"Groceries"_s, u"Rent"_s}));
    // A transaction over several envelopes has no single one to choose, so its details cell gets
    // no editor.
    QVERIFY(!delegate->createEditor(parent, option, f.cell(splitRow, XDataField::Details)));

    std::unique_ptr<QWidget> account(
        delegate->createEditor(parent, option, f.cell(1, XDataField::Account)));
    QCOMPARE(names(account.get()), (QStringList{u"Checking"_s, u"alpha"_s})); // tree order
    f.setApp(u"AppSettings.sortAutocompletes"_s, true);
    // The order of the proposals is settled when the editor is made, so a new one is needed to see
    // the changed setting.
    account.reset(delegate->createEditor(parent, option, f.cell(1, XDataField::Account)));
    QCOMPARE(names(account.get()), (QStringList{u"alpha"_s, u"Checking"_s}));

    std::unique_ptr<QWidget> payee(
        delegate->createEditor(parent, option, f.cell(1, XDataField::Payee)));
    auto* completer = qobject_cast<XCompleter*>(static_cast<KvLineEdit*>(payee.get())->completer());
    QVERIFY(completer);
    // Being a child of its editor, the completer is deleted along with it.
    QCOMPARE(completer->parent(), payee.get());

    std::unique_ptr<QWidget> memo(
        delegate->createEditor(parent, option, f.cell(1, XDataField::Memo)));
    QVERIFY(!static_cast<KvLineEdit*>(memo.get())->completer());
}

void TestXTableView::autoFillTextOnly()
{
    TableFixture f;
    // With the dialog switched off, the stored option is used without asking. Option 3 takes over
    // the text and leaves the amount.
    f.setApp(u"AutoFillDialog.display"_s, false);
    f.setApp(u"AutoFillDialog.option"_s, 3);
    f.select(0, XDataField::Payee);
    // The argument is the transaction to copy from; the one to fill is the selected one. Here a
    // gives its payee to c.
    f.table->onXCompleterSelected(f.a);
    QCOMPARE(f.record(f.c).getPayee(), u"Payee 0"_s);
    QCOMPARE(f.record(f.c).amount.count(), -3000);
}

void TestXTableView::autoFillScalesSplitLines()
{
    TableFixture f;
    f.setApp(u"AutoFillDialog.display"_s, false);
    // Option 1 takes over the split but keeps the amount and date of the transaction being filled.
    f.setApp(u"AutoFillDialog.option"_s, 1);
    // The lines come to 100.00 and are scaled to 10.00. Each gives 3.33 when cut to whole cents,
    // 9.99 together, and the last cent goes to the Food line: 334 + 333 + 333 = 1000.
    const int split =
        f.accountSplit(f.checking, {{f.food, 3333}, {f.groceries, 3333}, {f.rent, 3334}},
                       QDate(2023, 12, 1), u"Big Shop"_s);
    const int target = f.simple(f.checking, f.food, -1000, QDate(2024, 2, 1), u"x"_s);
    f.select(f.model->indexFromId(target, 0).row(), XDataField::Payee);
    f.table->onXCompleterSelected(split);

    const XData& rewritten = f.record(target);
    QCOMPARE(rewritten.kind, XDataType::ActMultMom);
    QCOMPARE(rewritten.amount.count(), -1000);
    QCOMPARE(rewritten.getPayee(), u"Big Shop"_s);
    QCOMPARE(rewritten.date, QDate(2024, 2, 1));
    QMap<int, qint64> lines;
    // The lines of a split are records of their own that name their main transaction in parentXid,
    // so the whole store is searched for those of the target.
    for (int xid = 0; xid < f.store().getCount(); ++xid) {
        const XData& r = f.record(xid);
        if (r.kind == XDataType::ActMultKid && r.parentXid == target)
            lines[r.envelope] = r.amount.count();
    }
    QCOMPARE(lines.value(f.food), -334);
    QCOMPARE(lines.value(f.groceries), -333);
    QCOMPARE(lines.value(f.rent), -333);
    // The amount did not change, so there is nothing to tell the user about the cleared state.
    QVERIFY(f.prompter.boxes.isEmpty());
}

void TestXTableView::autoFillUnclearsOnNewAmount_data()
{
    QTest::addColumn<qint64>("sourceCents");
    QTest::addColumn<bool>("warned");
    QTest::newRow("another amount: unclear") << qint64(-5000) << true;
    QTest::newRow("the same amount: stays cleared") << qint64(-1000) << false;
}

void TestXTableView::autoFillUnclearsOnNewAmount()
{
    QFETCH(qint64, sourceCents);
    QFETCH(bool, warned);
    TableFixture f(0);
    f.setApp(u"AutoFillDialog.display"_s, false);
    // Option 2 copies the amount and envelope as well, but the transaction keeps its own code.
    f.setApp(u"AutoFillDialog.option"_s, 2);
    const int source = f.simple(f.checking, f.rent, sourceCents, QDate(2023, 5, 1), u"Rent Co"_s);
    // Built from a template so that both states and the code are in place when the transaction is
    // created.
    XTemplate t = RegisterFixture::simpleTemplate(f.checking, f.food, -1000, QDate(2024, 2, 1));
    t.accountStatus = 3;
    t.envelopeStatus = 3;
    t.code = u"77"_s;
    const int target = f.store().createXItem(t).getXid();
    f.select(f.model->indexFromId(target, 0).row(), XDataField::Payee);
    f.table->onXCompleterSelected(source);

    const XData& r = f.record(target);
    QCOMPARE(r.amount.count(), sourceCents);
    QCOMPARE(r.envelope, f.rent);
    QCOMPARE(r.getCode(), u"77"_s);
    // A different amount no longer agrees with what was cleared, so the account's status goes back
    // to 1 and a message says so. The envelope's status stays at 3 in both cases, as this is an
    // account register.
    QCOMPARE(r.accountStatus, warned ? 1 : 3);
    QCOMPARE(r.envelopeStatus, 3);
    QCOMPARE(f.prompter.titles(), warned ? QStringList{u"Transaction Cleared."_s} : QStringList());
}

void TestXTableView::autoFillFromItselfDoesNothing()
{
    TableFixture f;
    f.select(0, XDataField::Payee);
    f.table->onXCompleterSelected(f.c);
    // Clears the current cell along with the selection, so the next call finds no transaction to
    // fill.
    f.table->selectionModel()->clear();
    f.table->onXCompleterSelected(f.a); // nothing selected
    // Both calls must end before the options are asked for, hence the dialog count as well as the
    // unchanged payee.
    QCOMPARE(f.prompter.dialogs, 0);
    QCOMPARE(f.record(f.c).getPayee(), u"Payee 2"_s);
}

// A transfer from this account, filled into this account's register, would pay the account to
// itself: refused with the template's first message, the transaction left as it was.
void TestXTableView::autoFillRefusesAnInvalidResult()
{
    TableFixture f(0);
    f.setApp(u"AutoFillDialog.display"_s, false);
    // Copying everything would also turn the simple payment into a transfer. The result has to be
    // checked before anything is stored, which is why kind and amount are compared after the
    // refusal.
    f.setApp(u"AutoFillDialog.option"_s, 2);
    const int transfer = f.transfer(f.savings, -1, f.checking, -1, 2500, QDate(2024, 1, 5));
    const int target = f.simple(f.checking, f.food, -1000, QDate(2024, 2, 1));
    f.select(f.model->indexFromId(target, 0).row(), XDataField::Payee);
    f.table->onXCompleterSelected(transfer); // its other side is this account
    QCOMPARE(f.prompter.titles(), QStringList{u"Transaction Error"_s});
    QCOMPARE(f.prompter.boxes[0].text, u"Accounts must be different."_s);
    QCOMPARE(f.record(target).kind, XDataType::Simple);
    QCOMPARE(f.record(target).amount.count(), -1000);
}

void TestXTableView::payeePickedInPlaceIsKept_data()
{
    QTest::addColumn<int>("option");
    QTest::newRow("text only") << 3;
    QTest::newRow("copy all") << 2;
}

// Picking an earlier payee in the cell's pop-up fills the transaction; the editor then closes
// without writing the letters typed so far over the chosen payee.
void TestXTableView::payeePickedInPlaceIsKept()
{
    QFETCH(int, option);
    TableFixture f;
    f.setApp(u"AutoFillDialog.display"_s, false);
    f.setApp(u"AutoFillDialog.option"_s, option);
    const QDate today = QDate::currentDate();
    const int earlier = f.simple(f.checking, f.rent, -4321, today.addDays(-3), u"Zebra Lodge"_s);
    // The new transaction is dated later than the others and pushes c down from row 0, so its row
    // is looked up.
    f.select(f.model->indexFromId(f.c, 0).row(), XDataField::Payee);
    const QModelIndex cell = f.table->currentIndex();
    f.table->edit(cell);
    auto* editor = f.table->viewport()->findChild<KvLineEdit*>();
    QVERIFY(editor);
    QTRY_VERIFY(editor->hasFocus());
    // Makes the typed letters replace the old payee, so the editor holds just "zeb" when the
    // choice is made.
    editor->selectAll();
    QTest::keyClicks(editor, u"zeb"_s);
    QCompleter* completer = editor->completer();
    // The pop-up is opened explicitly and does not depend on how the editor reacts to the keys
    // sent above.
    completer->setCompletionPrefix(u"zeb"_s);
    completer->complete();
    QAbstractItemView* popup = completer->popup();
    QTRY_VERIFY(popup->isVisible());
    // The row belongs to the filtered list, so the index has to come from completionModel() and
    // not from the model behind it.
    popup->setCurrentIndex(completer->completionModel()->index(completer->currentRow(), 0));
    QTest::keyClick(popup, Qt::Key_Return);
    QTRY_VERIFY(!f.table->viewport()->findChild<KvLineEdit*>());
    // Lets events that are still waiting run, so that a late write of the editor's "zeb" would
    // show in the checks below.
    QCoreApplication::processEvents();
    QCOMPARE(f.record(f.c).getPayee(), u"Zebra Lodge"_s);
    // Copying everything brings the earlier amount of -4321 along; taking only the text leaves
    // -3000.
    QCOMPARE(f.record(f.c).amount.count(), option == 2 ? -4321 : -3000);
    QCOMPARE(f.record(earlier).getPayee(), u"Zebra Lodge"_s);
}

void TestXTableView::sortKeepsSelection()
{
    TableFixture f;
    f.select(2, XDataField::Memo);
    // Remembered by id, because sorting may give the transaction another row.
    const int xid = f.table->getSelectedItem();
    // Changing the indicator has the same effect as a click on the header: the table sorts, and
    // the choice is stored in the view's configuration.
    f.table->horizontalHeader()->setSortIndicator(XModel::mapXDataField(XDataField::Payee),
                                                  Qt::DescendingOrder);
    QCOMPARE(f.config->getSortInfo().field, XDataField::Payee);
    QCOMPARE(f.table->getSelectedItem(), xid);
    QCOMPARE(f.table->getSelectedField(), XDataField::Memo);
    // The kind letter column cannot sort: the indicator goes back to the payee.
    f.table->horizontalHeader()->setSortIndicator(XModel::mapXDataField(XDataField::Kind),
                                                  Qt::AscendingOrder);
    // The refused column must not leave a trace: both the section and the descending order of the
    // last valid sort come back.
    QCOMPARE(f.table->horizontalHeader()->sortIndicatorSection(),
             XModel::mapXDataField(XDataField::Payee));
    QCOMPARE(f.table->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
}

QTEST_MAIN(TestXTableView)
#include "tst_xtableview.moc"
