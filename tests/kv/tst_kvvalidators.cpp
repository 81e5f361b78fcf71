/*
 * Checks how the Kv validators rewrite the text of a QLineEdit, both when they are attached and
 * when an edit is finished. The table tests put a text in the field, attach a validator through
 * attachedText and compare what the field then shows; the other tests work the field with focus
 * changes, key presses or a direct call of onEdit. init builds a new window with two fields before
 * each row and cleanup deletes it, so no text or selection carries over. The default locale is
 * shared by the whole process: init sets en_US, and a test that needs another one sets it before
 * it asks for the date format.
 */
#include "../fielddates.h"
#include "kvdatetools.h"
#include "kvvalidators.h"

#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;

// Attaches one kind of validator to a field.
using Attach = std::function<QObject*(QLineEdit*)>;
// Makes the alias known to the meta-type system, through which addColumn and QFETCH carry the
// attach column of a test table.
Q_DECLARE_METATYPE(Attach)

class TestKvValidators : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    // Runs once, after the last test, and takes back the default locale that the tests have
    // changed.
    void cleanupTestCase() { QLocale::setDefault(QLocale::system()); }

    void money_data();
    void money();
    void date_data();
    void date();
    void time_data();
    void time();
    void integer_data();
    void integer();
    void number_data();
    void number();
    void lists_data();
    void lists();

    void typedTextIsRewrittenOnFocusOut();
    void enterRewritesBeforeLaterReceivers();
    void wholeSelectionSurvives_data();
    void wholeSelectionSurvives();
    void modifiedFlagSurvives_data();
    void modifiedFlagSurvives();
    void dateFieldKeepsItsDateInEveryLocale_data();
    void dateFieldKeepsItsDateInEveryLocale();
    void typedYearKeepsItsCentury_data();
    void typedYearKeepsItsCentury();
    void numberFieldKeepsItsOwnText();
    void validatorGoesWithItsField();

private:
    // Sets the field's text as the program would (not modified), then attaches.
    QString attachedText(const QString& text, const Attach& attach);
    // The user presses Enter in the field.
    void pressEnter() { QTest::keyClick(m_field, Qt::Key_Return); }

    QWidget* m_window = nullptr;
    QLineEdit* m_field = nullptr; // owned by m_window
    QLineEdit* m_other = nullptr; // owned by m_window; takes the focus away from m_field
};

void TestKvValidators::init()
{
    // The expected texts, such as 1,234.50 and 3/4/25, hold for this locale and must not depend on
    // the machine's own.
    QLocale::setDefault(QLocale(u"en_US"_s));
    m_window = new QWidget;
    auto* layout = new QVBoxLayout(m_window);
    m_field = new QLineEdit(m_window);
    m_other = new QLineEdit(m_window);
    layout->addWidget(m_field);
    layout->addWidget(m_other);
    m_window->show();
    // A widget has the focus only while its window is active, so the hasFocus checks in the tests
    // depend on this wait.
    QVERIFY(QTest::qWaitForWindowActive(m_window));
}

void TestKvValidators::cleanup()
{
    // The window deletes its child fields too, so their pointers are dangling from here until they
    // are cleared below.
    delete m_window;
    m_window = nullptr;
    m_field = m_other = nullptr;
}

QString TestKvValidators::attachedText(const QString& text, const Attach& attach)
{
    // The text has to be in place before the validator is attached, because attaching is what
    // rewrites it here; no edit is finished afterwards.
    m_field->setText(text);
    QObject* validator = attach(m_field);
    // A missing validator gives a text that no row expects, so the comparison fails and shows the
    // reason.
    return validator ? m_field->text() : u"<no validator>"_s;
}

void TestKvValidators::money_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // Text that holds no amount becomes zero rather than an empty field; the row "word" checks the
    // same for letters.
    QTest::newRow("empty") << QString() << u"0.00"_s;
    QTest::newRow("negative") << u"-5"_s << u"-5.00"_s;
    QTest::newRow("thousands") << u"1,234.5"_s << u"1,234.50"_s;
    // A leading = makes the text a sum to work out: 12*3 gives 36, shown with two decimals.
    QTest::newRow("arithmetic") << u"=12*3"_s << u"36.00"_s;
    // The currency sign is dropped, the digits are grouped and the third decimal is rounded away.
    QTest::newRow("dollar sign, rounding") << u"$1234567.891"_s << u"1,234,567.89"_s;
    QTest::newRow("word") << u"abc"_s << u"0.00"_s;
}

void TestKvValidators::money()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(attachedText(text, [](QLineEdit* e) { return new KvMoneyValidator(e, 1); }), expected);
}

void TestKvValidators::date_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("allowNone");
    QTest::addColumn<QString>("expected");

    // The locale decides the order of day and month: 3-4-25 is 4 March here and 3 April in the
    // en_GB row, whose format also shows that the year 25 was read as 2025.
    QTest::newRow("en_US dashes") << u"en_US"_s << u"3-4-25"_s << false << u"3/4/25"_s;
    QTest::newRow("en_GB dashes") << u"en_GB"_s << u"3-4-25"_s << false << u"03/04/2025"_s;
    // 2000 was a leap year and 1900 was not, so this date exists only if 00 is read as 2000.
    QTest::newRow("de_DE leap day 2000") << u"de_DE"_s << u"29-2-00"_s << false << u"29.02.00"_s;
    QTest::newRow("en_US month name") << u"en_US"_s << u"5 Jan 2025"_s << false << u"1/5/25"_s;
    // 31/31 is no date in either order; allowNone then decides between an empty field here and the
    // text "none" in the next row.
    QTest::newRow("bad date, none refused") << u"en_US"_s << u"31/31"_s << false << QString();
    QTest::newRow("bad date, none allowed") << u"en_US"_s << u"31/31"_s << true << u"none"_s;
    QTest::newRow("word") << u"en_GB"_s << u"abc"_s << false << QString();
    QTest::newRow("none reads as none") << u"en_GB"_s << u"none"_s << true << u"none"_s;
}

void TestKvValidators::date()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(bool, allowNone);
    QFETCH(QString, expected);
    // formatShort takes no locale, so the default must be the row's locale before it is called.
    QLocale::setDefault(QLocale(locale));
    const QString format = KvDateTools::formatShort();
    QCOMPARE(
        attachedText(text, [&](QLineEdit* e) { return new KvDateValidator(e, format, allowNone); }),
        expected);
}

void TestKvValidators::time_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("short form") << u"hh:mm"_s << u"9:5"_s << u"09:05"_s;
    // An hour without minutes is not taken as a time, so the field gets the fallback text that
    // time() passes as the last argument.
    QTest::newRow("hour only") << u"hh:mm"_s << u"9"_s << u"--"_s;
    QTest::newRow("out of range") << u"hh:mm"_s << u"25:00"_s << u"--"_s;
    // The text the validator writes must be readable to it, or finishing an edit a second time
    // would lose the time.
    QTest::newRow("own 12-hour form reads back") << u"h:mm AP"_s << u"9:05 PM"_s << u"9:05 PM"_s;
    // The text may be in 24-hour form whatever the output format is: 21:5 is 21 - 12 = 9 PM, with
    // the minutes padded to 05.
    QTest::newRow("24-hour into 12-hour") << u"h:mm AP"_s << u"21:5"_s << u"9:05 PM"_s;
}

void TestKvValidators::time()
{
    QFETCH(QString, format);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(
        attachedText(text, [&](QLineEdit* e) { return new KvTimeValidator(e, format, u"--"_s); }),
        expected);
}

void TestKvValidators::integer_data()
{
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("raised to min") << 1 << 10 << u"0"_s << u"1"_s;
    QTest::newRow("lowered to max") << 1 << 10 << u"99"_s << u"10"_s;
    // Text that is no int counts as 0 and is then brought into the range, here up to 1.
    QTest::newRow("letters are 0") << 1 << 10 << u"x"_s << u"1"_s;
    QTest::newRow("empty is 0") << 0 << 10 << QString() << u"0"_s;
    QTest::newRow("inside") << -5 << 5 << u"-3"_s << u"-3"_s;
    // The fraction is not cut off to give 2; the whole text counts as unreadable, and 0 lies
    // inside the range.
    QTest::newRow("not an int is 0") << -5 << 5 << u"2.5"_s << u"0"_s;
    // With the bounds crossed the maximum wins: 1 is raised to 5 and then lowered to 3. Lowering
    // first would leave 5.
    QTest::newRow("min above max, low") << 5 << 3 << u"1"_s << u"3"_s;
    QTest::newRow("min above max, high") << 5 << 3 << u"9"_s << u"3"_s;
    // The largest 32-bit int serves as bound and as value, so a step past the maximum would
    // overflow here.
    QTest::newRow("full int range") << 1 << 2147483647 << u"2147483647"_s << u"2147483647"_s;
}

void TestKvValidators::integer()
{
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(attachedText(text, [&](QLineEdit* e) { return new KvIntValidator(e, min, max); }),
             expected);
}

void TestKvValidators::number_data()
{
    QTest::addColumn<int>("precision");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // A bound of 0 means no bound; otherwise -12.5 would be raised to 0.
    QTest::newRow("no bounds keep negatives")
        << 6 << 0.0 << 0.0 << QString() << QString() << u"-12.5"_s << u"-12.5"_s;
    // Only the minimum counts here: a maximum of 0 taken literally would pull the 2 down to 0.
    QTest::newRow("raised to min") << 6 << 2.0 << 0.0 << QString() << QString() << u"1"_s << u"2"_s;
    // The arithmetic comes before the bounds: 2*8 gives 16, which is lowered to 10.
    QTest::newRow("lowered to max")
        << 6 << 0.0 << 10.0 << QString() << QString() << u"2*8"_s << u"10"_s;
    QTest::newRow("negative min") << 6 << -1.0 << 0.0 << QString() << QString() << u"-4"_s
                                  << u"-1"_s;
    // The precision counts significant digits, not decimals, so 3 digits leave 3.14 and not 3.142.
    QTest::newRow("precision") << 3 << 0.0 << 0.0 << QString() << QString() << u"3.14159"_s
                               << u"3.14"_s;
    QTest::newRow("prefix and suffix")
        << 6 << 0.0 << 0.0 << u"x "_s << u" %"_s << u"(1+2)/4"_s << u"x 0.75 %"_s;
    // Unreadable text empties the field: it is not raised to the minimum of 2, and neither prefix
    // nor suffix is added.
    QTest::newRow("not arithmetic is empty")
        << 6 << 2.0 << 9.0 << u"x "_s << u" %"_s << u"abc"_s << QString();
}

void TestKvValidators::number()
{
    QFETCH(int, precision);
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(QString, prefix);
    QFETCH(QString, suffix);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(attachedText(text,
                          [&](QLineEdit* e) {
                              return new KvFloatValidator(e, precision, min, max, prefix, suffix);
                          }),
             expected);
}

void TestKvValidators::lists_data()
{
    QTest::addColumn<Attach>("attach");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // The bool says whether duplicates are kept, and the last argument is the text shown for an
    // empty list.
    const Attach ints = [](QLineEdit* e) {
        return new KvIntListValidator(e, false, u"none"_s);
    };
    const Attach intsDup = [](QLineEdit* e) {
        return new KvIntListValidator(e, true, u"none"_s);
    };
    const Attach floats = [](QLineEdit* e) {
        return new KvFloatListValidator(e, false, u"-"_s);
    };

    // Unreadable items are left out and the first of equal numbers stays in its place; the list is
    // not sorted.
    QTest::newRow("ints without duplicates") << ints << u"3, 1, 3, x, 2"_s << u"3, 1, 2"_s;
    QTest::newRow("ints with duplicates") << intsDup << u"3,1,3"_s << u"3, 1, 3"_s;
    QTest::newRow("ints, nothing readable") << ints << u"x, y"_s << u"none"_s;
    QTest::newRow("ints, own none text") << ints << u"none"_s << u"none"_s;
    // Duplicates are found by value, so 1.50 equals 1.5 and goes. The items are joined by a comma
    // alone, while the int list adds a space.
    QTest::newRow("floats") << floats << u"1.5, 2, 1.50"_s << u"1.5,2"_s;
    QTest::newRow("floats, empty") << floats << QString() << u"-"_s;
}

void TestKvValidators::lists()
{
    QFETCH(Attach, attach);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(attachedText(text, attach), expected);
}

void TestKvValidators::typedTextIsRewrittenOnFocusOut()
{
    new KvMoneyValidator(m_field, 1);
    QCOMPARE(m_field->text(), u"0.00"_s);

    m_field->setFocus();
    // The focus change may arrive later through the event loop, so the check is repeated until it
    // holds.
    QTRY_VERIFY(m_field->hasFocus());
    m_field->selectAll();
    QTest::keyClicks(m_field, u"=1200+34.5"_s);
    QCOMPARE(m_field->text(), u"=1200+34.5"_s); // nothing is refused or changed while typing

    // Losing the focus finishes the edit, and 1200 + 34.5 is then shown as 1,234.50.
    m_other->setFocus();
    QTRY_VERIFY(m_other->hasFocus());
    QCOMPARE(m_field->text(), u"1,234.50"_s);
}

void TestKvValidators::enterRewritesBeforeLaterReceivers()
{
    // The validator has to be attached before the receiver connects: slots of one signal run in
    // the order of their connection, so the receiver reads 100 and not the typed 250.
    new KvIntValidator(m_field, 1, 100);
    QString seenByLaterReceiver;
    QObject receiver; // ends the connection with this function; the field outlives it
    connect(m_field, &QLineEdit::editingFinished, &receiver,
            [&] { seenByLaterReceiver = m_field->text(); });

    m_field->setFocus();
    QTRY_VERIFY(m_field->hasFocus());
    m_field->selectAll();
    QTest::keyClicks(m_field, u"250"_s);
    pressEnter();
    QCOMPARE(m_field->text(), u"100"_s);
    QCOMPARE(seenByLaterReceiver, u"100"_s);
}

void TestKvValidators::wholeSelectionSurvives_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<int>("selectionLength");
    QTest::addColumn<bool>("allSelectedAfter");

    QTest::newRow("whole text") << u"12"_s << 0 << 2 << true;
    QTest::newRow("part of the text") << u"12"_s << 0 << 1 << false;
    // Without a selection the start is used as the cursor position, here between the two digits.
    QTest::newRow("no selection") << u"12"_s << 1 << 0 << false;
    // An empty field counts as wholly selected, so the 0.00 put there is selected and the next key
    // replaces it.
    QTest::newRow("empty field") << QString() << 0 << 0 << true;
}

void TestKvValidators::wholeSelectionSurvives()
{
    QFETCH(QString, text);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionLength);
    QFETCH(bool, allSelectedAfter);

    auto* validator = new KvMoneyValidator(m_field, 1);
    m_field->setFocus();
    QTRY_VERIFY(m_field->hasFocus());
    // The text is set after attaching and stays as it is until onEdit, because setText does not
    // finish an edit.
    m_field->setText(text);
    if (selectionLength > 0)
        m_field->setSelection(selectionStart, selectionLength);
    else
        m_field->setCursorPosition(selectionStart);

    // Called directly, so that only the rewrite, and no key or focus change, can touch the
    // selection.
    validator->onEdit();
    const QString expected = text.isEmpty() ? u"0.00"_s : u"12.00"_s;
    QCOMPARE(m_field->text(), expected);
    // A whole selection grows with the text, from 12 to 12.00; a partial one is dropped, not kept.
    QCOMPARE(m_field->selectedText(), allSelectedAfter ? expected : QString());
}

void TestKvValidators::modifiedFlagSurvives_data()
{
    QTest::addColumn<Attach>("attach");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");

    // In each row the expected text differs from the typed one, so the field's text is really
    // replaced, a step in which QLineEdit::setText would clear the modified flag.
    QTest::newRow("money") << Attach([](QLineEdit* e) { return new KvMoneyValidator(e, 1); })
                           << u"7"_s << u"7.00"_s;
    QTest::newRow("date") << Attach([](QLineEdit* e) {
        // The format is asked for when the function is called, after init has set en_US; the table
        // itself is filled before init runs.
        return new KvDateValidator(e, KvDateTools::formatShort(), false);
    }) << u"3-4-2025"_s << u"3/4/25"_s;
    QTest::newRow("int") << Attach([](QLineEdit* e) { return new KvIntValidator(e, 1, 5); })
                         << u"9"_s << u"5"_s;
}

void TestKvValidators::modifiedFlagSurvives()
{
    QFETCH(Attach, attach);
    QFETCH(QString, typed);
    QFETCH(QString, expected);

    // Set by the program: the rewrite alone must not mark the field as edited.
    m_field->setText(typed);
    QVERIFY(!m_field->isModified());
    attach(m_field);
    QCOMPARE(m_field->text(), expected);
    QVERIFY(!m_field->isModified());
    // This edit is finished without any typing, so the flag must stay unset.
    pressEnter();
    QVERIFY(!m_field->isModified());

    // Typed by the user: the rewrite must not hide the edit.
    m_field->setFocus();
    QTRY_VERIFY(m_field->hasFocus());
    // Typing replaces the selected text; without this the keys would be added to the rewritten
    // one.
    m_field->selectAll();
    QTest::keyClicks(m_field, typed);
    QVERIFY(m_field->isModified());
    pressEnter();
    QCOMPARE(m_field->text(), expected);
    QVERIFY(m_field->isModified());
}

void TestKvValidators::dateFieldKeepsItsDateInEveryLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDate>("date");

    for (const QString& locale : {u"C"_s, u"en_US"_s, u"en_GB"_s, u"de_DE"_s}) {
        // 4 March turns into a valid 3 April when day and month are swapped, 29 February needs the
        // right year, and the last two dates lie on either side of a change of century.
        for (const QDate& date :
             {QDate(2025, 3, 4), QDate(2024, 2, 29), QDate(1999, 12, 31), QDate(2000, 1, 1)})
            QTest::addRow("%s %s", qPrintable(locale), qPrintable(date.toString(Qt::ISODate)))
                << locale << date;
    }
}

// A date field shows its date in the locale's short format; finishing the edit again and
// again must leave the same date there, not swap day and month or move the century.
void TestKvValidators::dateFieldKeepsItsDateInEveryLocale()
{
    QFETCH(QString, locale);
    QFETCH(QDate, date);
    QLocale::setDefault(QLocale(locale));
    const QString format = KvDateTools::formatShort();
    const QString shown = date.toString(format);

    m_field->setText(shown);
    new KvDateValidator(m_field, format, false);
    QCOMPARE(m_field->text(), shown);
    // Counts the finished edits, since unchanged text proves nothing if Enter never reached the
    // validator.
    const QSignalSpy finished(m_field, &QLineEdit::editingFinished);
    for (int i = 0; i < 3; ++i) {
        pressEnter();
        QCOMPARE(m_field->text(), shown);
    }
    QCOMPARE(finished.count(), 3);
    // The text alone could stay the same and still name another century, so the date is read back
    // as well.
    QCOMPARE(KvDateTools::parse(m_field->text()), date);
}

void TestKvValidators::typedYearKeepsItsCentury_data()
{
    // The rows must fill the columns locale and date, which the test fetches.
    fielddates::addRows();
}

// A date typed with all four digits of its year must not come back with two that name another
// century; finishing the edit again keeps it too.
void TestKvValidators::typedYearKeepsItsCentury()
{
    QFETCH(QString, locale);
    QFETCH(QDate, date);
    QLocale::setDefault(QLocale(locale));
    new KvDateValidator(m_field, KvDateTools::formatShort(), false);
    m_field->setFocus();
    QTRY_VERIFY(m_field->hasFocus());
    // Nothing is selected first, so this relies on the validator leaving an empty field empty when
    // it is attached.
    QTest::keyClicks(m_field, fielddates::typed(date));
    pressEnter();
    // The table gives no expected text, so the result is checked by the date it reads back as.
    QCOMPARE(KvDateTools::parse(m_field->text()), date);
    const QString shown = m_field->text();
    pressEnter();
    QCOMPARE(m_field->text(), shown);
}

// With a prefix or a suffix the validator's own text is not arithmetic; finishing the edit
// again must keep the value rather than empty the field.
void TestKvValidators::numberFieldKeepsItsOwnText()
{
    m_field->setText(u"3*1.5"_s);
    // Both bounds are 0 and so switched off; 3*1.5 gives 4.5, which is put between prefix and
    // suffix.
    new KvFloatValidator(m_field, 6, 0, 0, u"$"_s, u"%"_s);
    QCOMPARE(m_field->text(), u"$4.5%"_s);
    pressEnter();
    QCOMPARE(m_field->text(), u"$4.5%"_s);

    m_field->setFocus();
    QTRY_VERIFY(m_field->hasFocus());
    m_field->selectAll();
    // New arithmetic must still be worked out after the field has kept its own text: 10/4 gives
    // 2.5.
    QTest::keyClicks(m_field, u"10/4"_s);
    pressEnter();
    QCOMPARE(m_field->text(), u"$2.5%"_s);
}

void TestKvValidators::validatorGoesWithItsField()
{
    // This field has no parent, so the test can delete it itself, apart from the window.
    auto* field = new QLineEdit;
    // QPointer turns null when its object is destroyed, which shows below that the field deleted
    // its validator. Callers can therefore create one with new and drop the pointer.
    QPointer<QObject> validator = new KvDateValidator(field, u"yyyy-MM-dd"_s, true);
    QCOMPARE(validator->parent(), field);
    delete field;
    QVERIFY(validator.isNull());
}

QTEST_MAIN(TestKvValidators)
#include "tst_kvvalidators.moc"
