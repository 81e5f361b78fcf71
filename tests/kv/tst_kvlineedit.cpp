/*
 * Drives the line edit with key, mouse and focus events and through its setters. It covers the
 * limit that holds the text to the entries of a list, the order and lookup of those entries, when
 * the completion pop-up opens, and keys that arrive while the field is hidden. Tests that need a
 * window get their field from makeField(), which parents it to m_window, and cleanup() deletes
 * that window afterwards. Tests of lookup and completer handling build a field on the stack, with
 * no window at all.
 */
#include "../completiontexts.h"
#include "kvlineedit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QSignalSpy>
#include <QStringListModel>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestKvLineEdit : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this after each test function and each data row, also when a failed check has
    // returned early, so a window is not left to disturb the next test.
    void cleanup();

    void limitKeepsTextToEntries_data();
    void limitKeepsTextToEntries();
    void limitTypingSequence();
    void limitOffKeepsAnyText();
    void exactEntryIsLeftAlone();
    void limitWithEmptyListKeepsTheText();
    void limitUsesTextBeforeCursor();
    void sortedLimitedFieldTakesEveryEntry_data();
    void sortedLimitedFieldTakesEveryEntry();
    void everyBeginningOffersItsEntry_data();
    void everyBeginningOffersItsEntry();

    void indexOfIsExactAndCaseSensitive();
    void indexOfWithoutCompleter();
    void setListReplacesModel();
    void givenCompleterIsUsed();

    void focusInOpensPopUpOnlyWhenAsked_data();
    void focusInOpensPopUpOnlyWhenAsked();
    void doubleClickOpensPopUp_data();
    void doubleClickOpensPopUp();
    void downKeyOpensPopUp();
    void downKeyInOpenPopUpMoves();
    void activatingEntrySignals();

    void keyBeforeShownIsReplayed();
    void onlyFirstHiddenKeyIsKept();

private:
    // A shown top-level window holding one field over the given list.
    KvLineEdit* makeField(const QStringList& list, bool limit, bool show = true,
                          bool sorted = false);

    // Owns the field that makeField() returns and is null between tests. Call makeField() once per
    // test: a second call would overwrite the pointer and leak the first window.
    QWidget* m_window = nullptr;
};

KvLineEdit* TestKvLineEdit::makeField(const QStringList& list, bool limit, bool show, bool sorted)
{
    m_window = new QWidget;
    m_window->resize(300, 100);
    // The constructor takes `sorted` before `limit`, the reverse of makeField(). Both are bool, so
    // swapping them would compile without complaint.
    auto* field = new KvLineEdit(list, sorted, limit, m_window);
    field->setGeometry(10, 10, 200, 24);
    if (show) {
        m_window->show();
        m_window->activateWindow();
        // The field gets real keyboard focus only in an active window, so the wait comes before
        // setFocus(). A timeout only warns here, and the checks of the test decide.
        if (!QTest::qWaitForWindowActive(m_window))
            qWarning("window did not become active");
        field->setFocus();
    }
    return field;
}

void TestKvLineEdit::cleanup()
{
    // Deletes the field too, as a child of the window. Deleting null is fine for tests that made
    // no window, and the reset below keeps the next cleanup from deleting twice.
    delete m_window;
    m_window = nullptr;
}

void TestKvLineEdit::limitKeepsTextToEntries_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");

    // Both entries begin with "c" and the first in the list wins. The cursor stays behind the one
    // typed letter, so the next key continues from there.
    QTest::newRow("first letter picks first entry") << u"c"_s << u"Cash"_s << 1;
    QTest::newRow("case-insensitive continuation") << u"CH"_s << u"Checking"_s << 2;
    // After "ch" the text is "Checking" with the cursor at 2. No entry begins with "chx", so the x
    // leaves both as they were.
    QTest::newRow("unknown letter undone") << u"chx"_s << u"Checking"_s << 2;
    // Nothing typed is left once the z is refused, so the first entry shows with the cursor at 0.
    QTest::newRow("no entry begins with it") << u"z"_s << u"Cash"_s << 0;
    QTest::newRow("whole entry typed") << u"cash"_s << u"Cash"_s << 4;
}

void TestKvLineEdit::limitKeepsTextToEntries()
{
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(int, cursor);

    KvLineEdit* field = makeField({u"Cash"_s, u"Checking"_s}, true);
    // Sends one key per letter, so the limit acts after each: "CH" goes through "Cash" with the
    // cursor at 1 before it reaches "Checking" with the cursor at 2.
    QTest::keyClicks(field, typed);
    QCOMPARE(field->text(), text);
    QCOMPARE(field->cursorPosition(), cursor);
}

void TestKvLineEdit::limitTypingSequence()
{
    // Walks the path of the "chx" row above, but checks the text and cursor after each key, so a
    // failure shows which step went wrong.
    KvLineEdit* field = makeField({u"Cash"_s, u"Checking"_s}, true);
    QTest::keyClick(field, Qt::Key_C);
    QCOMPARE(field->text(), u"Cash"_s);
    QCOMPARE(field->cursorPosition(), 1);
    QTest::keyClick(field, Qt::Key_H);
    QCOMPARE(field->text(), u"Checking"_s);
    QCOMPARE(field->cursorPosition(), 2);
    QTest::keyClick(field, Qt::Key_X);
    QCOMPARE(field->text(), u"Checking"_s);
    QCOMPARE(field->cursorPosition(), 2);
}

void TestKvLineEdit::limitOffKeepsAnyText()
{
    KvLineEdit* field = makeField({u"Cash"_s, u"Checking"_s}, false);
    QTest::keyClicks(field, u"chx"_s);
    QCOMPARE(field->text(), u"chx"_s);
    // Without the limit, text set by the program is not held to the list either.
    field->setText(u"anything"_s);
    QCOMPARE(field->text(), u"anything"_s);
}

void TestKvLineEdit::exactEntryIsLeftAlone()
{
    KvLineEdit* field = makeField({u"Cash"_s, u"Checking"_s}, true);
    field->setText(u"Checking"_s);
    QCOMPARE(field->text(), u"Checking"_s);
    // Setting the text leaves the cursor at the end, after the 8 letters. "Cash" stands earlier in
    // the list but must not replace an exact entry.
    QCOMPARE(field->cursorPosition(), 8);
}

// With no entry to hold the text to, the limit has nothing to go by: the text stays as typed
// or set, also when the list is emptied later.
void TestKvLineEdit::limitWithEmptyListKeepsTheText()
{
    KvLineEdit* field = makeField({}, true);
    QTest::keyClicks(field, u"abc"_s);
    QCOMPARE(field->text(), u"abc"_s);
    QCOMPARE(field->cursorPosition(), 3);
    field->setText(u"pasted"_s);
    QCOMPARE(field->text(), u"pasted"_s);

    field->setList({u"Cash"_s}, false);
    field->setText(u"Cash"_s);
    field->setList({}, false);
    // The cursor stands at 4 after setText(), so the x is appended. Had the limit kept to the old
    // list, the text would have returned to "Cash".
    QTest::keyClick(field, Qt::Key_X);
    QCOMPARE(field->text(), u"Cashx"_s);
}

void TestKvLineEdit::limitUsesTextBeforeCursor()
{
    // Editing in the middle: only what stands before the cursor counts as typed, even when
    // the whole text would begin another entry ("Acd" begins "Acdx").
    KvLineEdit* field = makeField({u"Abcd"_s, u"Acdx"_s}, true);
    field->setText(u"Abcd"_s);
    field->setCursorPosition(2);
    // Removes the b, which leaves "Acd" with the cursor at 1. Only "A" counts as typed, and the
    // first entry that begins with it is "Abcd".
    QTest::keyClick(field, Qt::Key_Backspace);
    QCOMPARE(field->text(), u"Abcd"_s);
    QCOMPARE(field->cursorPosition(), 1);

    field->setText(u"Acdx"_s);
    field->setCursorPosition(1);
    // Puts a b after the "A", so "Ab" stands before the cursor. That fits "Abcd" alone, and the
    // rest of the old text is replaced.
    QTest::keyClick(field, Qt::Key_B);
    QCOMPARE(field->text(), u"Abcd"_s);
    QCOMPARE(field->cursorPosition(), 2);
}

void TestKvLineEdit::sortedLimitedFieldTakesEveryEntry_data()
{
    QTest::addColumn<QString>("typed");
    // In the case-sensitive order of the given list, "apple" stands after "Zebra". A search that
    // expects case-insensitive order could stop too early and refuse it.
    QTest::newRow("lower-case name after upper-case ones") << u"apple"_s;
    QTest::newRow("lower-case name in the middle") << u"bills"_s;
    QTest::newRow("upper-case name") << u"Zebra"_s;
    // "Bank" and "bank" both match when case is ignored. "Bank" comes first in the field's order,
    // so its spelling is the one that must remain.
    QTest::newRow("name that differs from another only in case") << u"Bank"_s;
}

// The account and envelope lists come sorted case-sensitively; a sorted field tells its
// completer the order is case-insensitive, so it must be, or typing a name is refused.
void TestKvLineEdit::sortedLimitedFieldTakesEveryEntry()
{
    QFETCH(QString, typed);
    KvLineEdit* field =
        makeField({u"Bank"_s, u"Zebra"_s, u"apple"_s, u"bank"_s, u"bills"_s}, true, true, true);
    QTest::keyClicks(field, typed);
    QCOMPARE(field->text(), typed);

    // Reads the order from the completer's own model, since that is what the completer searches.
    const QAbstractItemModel* model = field->completer()->model();
    QStringList order;
    for (int row = 0; row < model->rowCount(); ++row)
        order.append(model->index(row, 0).data().toString());
    // Ignoring case, "Bank" and "bank" compare equal, and they are expected in the order in which
    // the list gave them.
    QCOMPARE(order, (QStringList{u"apple"_s, u"Bank"_s, u"bank"_s, u"bills"_s, u"Zebra"_s}));
}

void TestKvLineEdit::everyBeginningOffersItsEntry_data()
{
    QTest::addColumn<bool>("sorted");
    QTest::newRow("sorted") << true;
    QTest::newRow("in the list's order") << false;
}

void TestKvLineEdit::everyBeginningOffersItsEntry()
{
    QFETCH(bool, sorted);
    KvLineEdit field(completiontexts::names(), sorted, false, nullptr);
    // The completer is handed over as the field set it up, so its sorting and case settings are
    // part of the check. An empty result means that no name was missed.
    QCOMPARE(completiontexts::missed(*field.completer()), QStringList());
}

void TestKvLineEdit::indexOfIsExactAndCaseSensitive()
{
    // "Cash" appears twice on purpose: the lookup must return the first row, 0. Other letter case,
    // a mere beginning and a null string must all give -1.
    KvLineEdit field({u"Cash"_s, u"Checking"_s, u"Cash"_s}, false, false, nullptr);
    QCOMPARE(field.indexOf(u"Cash"_s), 0);
    QCOMPARE(field.indexOf(u"Checking"_s), 1);
    QCOMPARE(field.indexOf(u"cash"_s), -1);
    QCOMPARE(field.indexOf(u"Cas"_s), -1);
    QCOMPARE(field.indexOf(QString()), -1);
}

void TestKvLineEdit::indexOfWithoutCompleter()
{
    KvLineEdit field(nullptr);
    QCOMPARE(field.indexOf(u"x"_s), -1);
    // With no completer there is no list to hold the text to, so switching the limit on must leave
    // free text alone.
    field.setLimit(true);
    field.setText(u"free text"_s);
    QCOMPARE(field.text(), u"free text"_s);
}

void TestKvLineEdit::setListReplacesModel()
{
    KvLineEdit field({u"One"_s}, false, false, nullptr);
    QCompleter* completer = field.completer();
    QVERIFY(completer);
    // In this mode the pop-up lists all entries, and the typed text does not filter them.
    QCOMPARE(completer->completionMode(), QCompleter::UnfilteredPopupCompletion);
    // Letter case is ignored.
    completer->setCompletionPrefix(u"oN"_s);
    QCOMPARE(completer->currentCompletion(), u"One"_s);
    // A QPointer turns null when its object is deleted, which lets the check below see that the
    // old model is gone without touching freed memory.
    QPointer<QAbstractItemModel> oldModel = completer->model();

    // The entries are given out of order, so the row numbers checked below show whether the field
    // sorted them.
    field.setList({u"Two"_s, u"Three"_s}, true);
    QCOMPARE(field.completer(), completer); // the same completer, a new model
    QVERIFY(oldModel.isNull());             // the replaced model is not leaked
    QCOMPARE(completer->model()->rowCount(), 2);
    // Told sorted, the field orders the entries itself.
    QCOMPARE(field.indexOf(u"Three"_s), 0);
    QCOMPARE(field.indexOf(u"Two"_s), 1);
    QCOMPARE(field.indexOf(u"One"_s), -1);
}

void TestKvLineEdit::givenCompleterIsUsed()
{
    // Declared before the completer, which only points to the model and must be destroyed first.
    QStringListModel model({u"Alpha"_s, u"Beta"_s});
    // The field does not take the completer over (QLineEdit::setCompleter), so it is ours to
    // free; it outlives the field.
    QCompleter completer(&model);
    KvLineEdit field(&completer, true, nullptr);
    QCOMPARE(field.completer(), &completer);
    QCOMPARE(field.indexOf(u"Beta"_s), 1);

    QSignalSpy selected(&field, &KvLineEdit::onCompleterSelected);
    // Emitted by hand in place of a user's choice. The field must be connected to a completer it
    // was given, not only to one it made itself.
    emit completer.activated(model.index(1, 0));
    QCOMPARE(selected.count(), 1);
}

void TestKvLineEdit::focusInOpensPopUpOnlyWhenAsked_data()
{
    QTest::addColumn<bool>("focusPopUp");
    QTest::newRow("flag on") << true;
    QTest::newRow("flag off (default)") << false;
}

void TestKvLineEdit::focusInOpensPopUpOnlyWhenAsked()
{
    QFETCH(bool, focusPopUp);
    KvLineEdit* field = makeField({u"Cash"_s, u"Checking"_s, u"Savings"_s}, false, true);
    auto* other = new QLineEdit(m_window);
    other->setGeometry(10, 50, 100, 24);
    other->show();
    // makeField() has already focused the field, and setting focus again would send no focus-in
    // event. Focus therefore has to move away first.
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    // Set before the focus returns, because the pop-up is to open on the row of the current text,
    // here row 1.
    field->setText(u"Checking"_s);
    field->setFocusPopUp(focusPopUp);

    field->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(field->hasFocus());
    QAbstractItemView* popup = field->completer()->popup();
    QCOMPARE(popup->isVisible(), focusPopUp);
    if (focusPopUp) {
        QCOMPARE(popup->currentIndex().row(), 1);
        // The current row and the selected row are separate in an item view, so both are checked.
        QVERIFY(popup->selectionModel()->isRowSelected(1, QModelIndex()));
    }
}

void TestKvLineEdit::doubleClickOpensPopUp_data()
{
    QTest::addColumn<bool>("mousePopUp");
    QTest::newRow("flag on (default)") << true;
    QTest::newRow("flag off") << false;
}

void TestKvLineEdit::doubleClickOpensPopUp()
{
    QFETCH(bool, mousePopUp);
    KvLineEdit* field = makeField({u"Cash"_s, u"Checking"_s, u"Savings"_s}, false);
    field->setText(u"Savings"_s);
    // The "flag on" row does not call the setter, so it also proves the default.
    if (!mousePopUp)
        field->setMousePopUp(false);

    QTest::mouseDClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QAbstractItemView* popup = field->completer()->popup();
    QCOMPARE(popup->isVisible(), mousePopUp);
    if (mousePopUp)
        QCOMPARE(popup->currentIndex().row(), 2);
}

void TestKvLineEdit::downKeyOpensPopUp()
{
    KvLineEdit* field = makeField({u"Cash"_s, u"Checking"_s, u"Savings"_s}, false);
    field->setText(u"Checking"_s);
    QAbstractItemView* popup = field->completer()->popup();
    QVERIFY(!popup->isVisible());

    QTest::keyClick(field, Qt::Key_Down);
    QVERIFY(popup->isVisible());
    // The pop-up opens on the row of the field's text, so this first Down must not move on to row
    // 2.
    QCOMPARE(popup->currentIndex().row(), 1);
    QCOMPARE(field->text(), u"Checking"_s); // Down does not edit the text
}

void TestKvLineEdit::downKeyInOpenPopUpMoves()
{
    KvLineEdit* field = makeField({u"Cash"_s, u"Checking"_s, u"Savings"_s}, false);
    field->setText(u"Cash"_s);
    QTest::keyClick(field, Qt::Key_Down);
    QAbstractItemView* popup = field->completer()->popup();
    QVERIFY(popup->isVisible());
    QCOMPARE(popup->currentIndex().row(), 0);

    // With the pop-up shown the completer owns the key and moves down the list.
    QTest::keyClick(popup, Qt::Key_Down);
    QVERIFY(popup->isVisible());
    QCOMPARE(popup->currentIndex().row(), 1);
}

void TestKvLineEdit::activatingEntrySignals()
{
    KvLineEdit* field = makeField({u"Cash"_s, u"Checking"_s}, false);
    QSignalSpy selected(field, &KvLineEdit::onCompleterSelected);
    QTest::keyClick(field, Qt::Key_Down);
    QAbstractItemView* popup = field->completer()->popup();
    QVERIFY(popup->isVisible());
    // The field is empty, so the pop-up opens with no current row. This second Down reaches row 0,
    // "Cash", and Return then activates it.
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    QCOMPARE(selected.count(), 1);
    QCOMPARE(field->text(), u"Cash"_s);
}

void TestKvLineEdit::keyBeforeShownIsReplayed()
{
    KvLineEdit* field = makeField({}, false);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    field->hide();

    // Goes straight to the widget, so the key arrives although a hidden field cannot have focus.
    QTest::keyClick(field, Qt::Key_A, Qt::NoModifier);
    QCOMPARE(field->text(), QString()); // kept, not typed while hidden

    // The kept key is typed during show() itself, so the text can be compared at once. Focus may
    // take longer, hence the waiting check after it.
    field->show();
    QCOMPARE(field->text(), u"a"_s);
    QTRY_VERIFY(field->hasFocus());

    // The kept key is typed once only.
    field->hide();
    field->show();
    QCOMPARE(field->text(), u"a"_s);
}

void TestKvLineEdit::onlyFirstHiddenKeyIsKept()
{
    KvLineEdit* field = makeField({}, false);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    field->hide();

    // The list is empty, so no completion changes the letters. The y enters the text while the
    // field is hidden, and the kept x follows it on showing.
    QTest::keyClick(field, Qt::Key_X);
    QTest::keyClick(field, Qt::Key_Y); // a pending key exists: normal handling
    field->show();
    // The first key is kept and typed on showing; the second one was handled at once.
    QCOMPARE(field->text(), u"yx"_s);
}

QTEST_MAIN(TestKvLineEdit)
#include "tst_kvlineedit.moc"
