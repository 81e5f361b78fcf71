/*
 * Each test opens the dialog through the shared harness, sets its widgets by hand or by simulated
 * input, and calls onCopy() so that a report is made from the current choices. The checks then
 * read that report, the widgets themselves, or the answers the dialog gives to a weaver that asks
 * for its pages. Expected dates rest on the fixture's today, 14 May 2025. Settings tests open the
 * dialog several times in one function, since what an earlier opening stored shows only in a later
 * one.
 */
#include "../fielddates.h"
#include "accountbalancedialog.h"
#include "kvdatetools.h"
#include "reportfixture.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace reportfixture;

// The account balance report's dialog over the fixture budget: its printed pages, clipboard
// text and CSV file against golden files, paging through its answers to a weaver, the as-of
// presets and the settings it keeps.
class TestAccountBalanceDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void outputMatchesGolden();
    void paging_data();
    void paging();
    void presets_data();
    void presets();
    void typedDateSwitchesToCustom();
    void typedAsOfDateKeepsItsCentury_data();
    void typedAsOfDateKeepsItsCentury();
    void customAfterEverythingFillsToday();
    void selectAllFollowsTheTree();
    void closeStoresEscapeDoesNot();
    void selectionIsKeptPerDataFile();
    void helpOpensTopic();

private:
    // Gives the ids in pre-order, parents before children, with the root "Accounts" first; the
    // report of a full selection has the same number of rows.
    QList<int> allAccounts() const;

    // Shared by all test functions. It holds the fixture budget, the prompter that records opened
    // URLs, and the open() call that gives each test its dialog.
    DialogHarness<AccountBalanceDialog> m_h;
};

// Qt Test calls this once before the first test function, while init() and cleanup() run around
// every function and every data row.
void TestAccountBalanceDialog::initTestCase()
{
    m_h.initTestCase();
}

void TestAccountBalanceDialog::init()
{
    m_h.init();
}

void TestAccountBalanceDialog::cleanup()
{
    m_h.cleanup();
}

QList<int> TestAccountBalanceDialog::allAccounts() const
{
    QList<int> ids;
    for (const Account* node : m_h.fixture->window->data.accountList.getPreOrder())
        ids.append(node->getId());
    return ids;
}

// Uses the widest form of the report: every account including the root, a date in the title and
// the Reconciled column besides Balance. A change to any of these changes what the golden files
// must hold.
void TestAccountBalanceDialog::outputMatchesGolden()
{
    AccountBalanceDialog& dialog = m_h.open();
    select(dialog.accountView, allAccounts());
    dialog.cmbDates->setCurrentIndex(1); // end of this month: 5/31/25
    dialog.cbReconciled->setChecked(true);

    m_h.checkOutput(dialog, u"account-balance"_s);
}

// A page's table has 65 rows, one of them for titles, so 64 accounts fit. The counts sit on both
// sides of that limit: 64 gives one page, 65 gives two. An empty report still has one page.
void TestAccountBalanceDialog::paging_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pages");
    QTest::newRow("no rows") << 0 << 1;
    QTest::newRow("one row") << 1 << 1;
    QTest::newRow("a full page") << 64 << 1;
    QTest::newRow("one row over") << 65 << 2;
    QTest::newRow("two full pages") << 128 << 2;
}

void TestAccountBalanceDialog::paging()
{
    QFETCH(int, rows);
    QFETCH(int, pages);
    QList<int> ids;
    QStringList names;
    for (int i = 0; i < rows; ++i) {
        // The number is padded to three digits, from "Extra 000" to "Extra 127" at most, so that
        // text order and creation order agree.
        names.append(u"Extra %1"_s.arg(i, 3, 10, QChar(u'0')));
        ids.append(m_h.fixture->addAccount(names.last(), AccountType::Checking, 0));
    }
    AccountBalanceDialog& dialog = m_h.open();
    select(dialog.accountView, ids);
    dialog.onCopy(); // makes the report

    KvFormWeaver weaver;
    ReportOutput::connectWeaver(weaver, &dialog);
    // The recorder has to exist before readAll() runs the weaver, because the checks below look at
    // nothing but what it gathered on the way.
    AnswerRecorder recorder(weaver);
    AnswerRecorder::readAll(weaver);
    QCOMPARE(weaver.getPageCount(), pages);

    // Every page: title, a table of 65 rows with the report's columns, the footer.
    QCOMPARE(recorder.areas.size(), 3 * pages);
    // Area 2 is the table and area 3 the footer. Area 1, the title, is checked here for its font
    // alone.
    for (const KvFormWeaver::RectInfo& area : std::as_const(recorder.areas)) {
        QCOMPARE(area.fontFamily, u"DejaVu Sans"_s);
        if (area.area == 2) {
            QCOMPARE(area.type, 2);
            QCOMPARE(area.rows, 65);
            QCOMPARE(area.flags, 0x6000);
            QCOMPARE(area.columnWidths, (QList<int>{225, 25}));
        } else if (area.area == 3) {
            // The footer's date is the fixture's today and not the as-of date, which this test
            // leaves at "everything".
            QCOMPARE(area.text, u"Page %1, 5/14/25"_s.arg(area.page));
            QCOMPARE(area.flags, 2);
        }
    }
    // Each report row exactly once, at its place; titles on every page; the rest empty.
    QStringList seen;
    for (const TableCell& cell : std::as_const(recorder.cells)) {
        if (cell.row == 1) {
            QCOMPARE(cell.fill, QColor(Qt::lightGray));
            QCOMPARE(cell.text, cell.column == 1 ? u"Account"_s : u"Balance"_s);
            continue;
        }
        QCOMPARE(cell.fill, QColor(Qt::white));
        // Counting a row by its first cell alone keeps the balance cell from adding it a second
        // time.
        if (cell.column != 1)
            continue;
        // Turns page and table row back into a report row. Row 2 is the first below the titles, so
        // page 2, row 2 gives (2 - 1) * 64 + 2 - 2 = 64, which is "Extra 064".
        const int index = (cell.page - 1) * 64 + cell.row - 2;
        // A failed QVERIFY leaves the function, so names.at() below is not reached with an index
        // past the end.
        QVERIFY(index < rows);
        QCOMPARE(cell.text, names.at(index));
        seen.append(cell.text);
    }
    // The names were gathered in the order of the answers, so this comparison catches a missing
    // row, a repeated row and a wrong order alike.
    QCOMPARE(seen, names);
    // Two columns of each unused row are answered as empty. With 65 rows on two pages that is (128
    // - 65) * 2 = 126 cells; with no rows it is 128.
    QCOMPARE(recorder.emptyCells, (pages * 64 - rows) * 2);
}

// Counted from 14 May 2025, in the second quarter. Five quarters back from there is the first
// quarter of 2024, hence 3/31/24 for entry 10.
void TestAccountBalanceDialog::presets_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("everything") << 0 << QString() << false;
    QTest::newRow("end of this month") << 1 << u"5/31/25"_s << true;
    QTest::newRow("end of this quarter") << 2 << u"6/30/25"_s << true;
    QTest::newRow("end of last year") << 6 << u"12/31/24"_s << true;
    QTest::newRow("end of 5 quarters ago") << 10 << u"3/31/24"_s << true;
}

void TestAccountBalanceDialog::presets()
{
    QFETCH(int, entry);
    QFETCH(QString, field);
    QFETCH(bool, enabled);
    AccountBalanceDialog& dialog = m_h.open();
    QCOMPARE(dialog.cmbDates->currentIndex(), 0);
    QVERIFY(!dialog.editDate->isEnabled());
    // The dialog opens at entry 0, and a combo box signals only a real change of index. Going
    // through entry 3 first makes the "everything" row a change too, which has to empty and
    // disable a filled field.
    dialog.cmbDates->setCurrentIndex(3);
    dialog.cmbDates->setCurrentIndex(entry);
    QCOMPARE(dialog.editDate->text(), field);
    QCOMPARE(dialog.editDate->isEnabled(), enabled);
    dialog.onCopy();
    const QString title = dialog.report().title();
    QCOMPARE(title, field.isEmpty() ? u"Account Balance"_s : u"Account Balance - "_s + field);
}

void TestAccountBalanceDialog::typedDateSwitchesToCustom()
{
    AccountBalanceDialog& dialog = m_h.open();
    dialog.show();
    // A widget reports focus only in the active window, so the test waits for that before it sets
    // the focus and types.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.cmbDates->setCurrentIndex(1);
    dialog.editDate->setFocus();
    QTRY_VERIFY(dialog.editDate->hasFocus());
    // Selecting the text first makes the typed keys replace the preset's date instead of adding to
    // it.
    dialog.editDate->selectAll();
    QTest::keyClicks(dialog.editDate, u"4-15-2025"_s);
    // Return ends the edit. The field then reads "4-15-2025", shows it in its own form as 4/15/25,
    // and the box moves from the preset to entry 11, custom.
    QTest::keyClick(dialog.editDate, Qt::Key_Return);
    QCOMPARE(dialog.cmbDates->currentIndex(), 11);
    QCOMPARE(dialog.editDate->text(), u"4/15/25"_s);

    // An unreadable date is emptied: no date limit, and no date in the title.
    dialog.editDate->selectAll();
    QTest::keyClicks(dialog.editDate, u"soon"_s);
    QTest::keyClick(dialog.editDate, Qt::Key_Return);
    QCOMPARE(dialog.editDate->text(), QString());
    QCOMPARE(dialog.cmbDates->currentIndex(), 11);
    dialog.onCopy();
    QCOMPARE(dialog.report().title(), u"Account Balance"_s);
}

void TestAccountBalanceDialog::typedAsOfDateKeepsItsCentury_data()
{
    fielddates::addRows();
}

// An as-of date typed with all four digits of its year is the date the report is made for,
// however far from today: a later one includes every transaction, an earlier one none.
void TestAccountBalanceDialog::typedAsOfDateKeepsItsCentury()
{
    QFETCH(QString, locale);
    QFETCH(QDate, date);
    // The default locale is set before the dialog is opened, so that locale-dependent reading and
    // writing of the date is under test from the start.
    QLocale::setDefault(QLocale(locale));
    AccountBalanceDialog& dialog = m_h.open();
    select(dialog.accountView, {m_h.fixture->account.value(u"Savings \"Rainy Day\""_s)});
    dialog.onCopy();
    QCOMPARE(dialog.report().rowCount(), 1);
    const QString everything = dialog.report().fields(0).at(1);
    // The two outcomes below can be told apart only if the unlimited balance is not zero.
    QVERIFY(everything != u"0.00"_s);

    dialog.cmbDates->setCurrentIndex(11); // custom
    dialog.editDate->selectAll();
    QTest::keyClicks(dialog.editDate, fielddates::typed(date));
    QTest::keyClick(dialog.editDate, Qt::Key_Return);
    // Parsing the field's text back compares the full date, whatever form the locale gives it. A
    // field that loses the century fails here even if its text looks right.
    QCOMPARE(KvDateTools::parse(dialog.editDate->text()), date);
    // A year such as 2125 must give the same balance as no limit, and 1925 must give 0.00. Data
    // rows have to lie outside the span named below, since a date within it may include part of
    // the transactions.
    dialog.onCopy();
    // The fixture's transactions lie between 31 December 2024 and 12 May 2025.
    QCOMPARE(dialog.report().fields(0).at(1), date > QDate(2025, 5, 12) ? everything : u"0.00"_s);
}

// The field is empty under "everything", so custom has no date to keep and takes today. The new
// text is selected, which lets the user type over it at once.
void TestAccountBalanceDialog::customAfterEverythingFillsToday()
{
    AccountBalanceDialog& dialog = m_h.open();
    dialog.cmbDates->setCurrentIndex(11);
    QCOMPARE(dialog.editDate->text(), u"5/14/25"_s);
    QVERIFY(dialog.editDate->isEnabled());
    QCOMPARE(dialog.editDate->selectedText(), u"5/14/25"_s);
}

void TestAccountBalanceDialog::selectAllFollowsTheTree()
{
    AccountBalanceDialog& dialog = m_h.open();
    dialog.onSelectAll();
    dialog.onCopy();
    // The root counts as a row of its own, so the number of rows equals the whole tree and not
    // just the accounts below the root.
    QCOMPARE(dialog.report().rowCount(), int(allAccounts().size()));
    QCOMPARE(dialog.report().fields(0).first(), u"Accounts"_s);
    dialog.onSelectNone();
    dialog.onCopy();
    QCOMPARE(dialog.report().rowCount(), 0);

    // A click toggles a row.
    dialog.show();
    // The row's rectangle and the click need a view that is laid out and on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QModelIndex visa =
        m_h.fixture->accountModel->getIndexFromId(m_h.fixture->account.value(u"Visa"_s));
    const QPoint centre = dialog.accountView->visualRect(visa).center();
    // visualRect() is in viewport coordinates, so the click goes to the viewport and not to the
    // view around it.
    QTest::mouseClick(dialog.accountView->viewport(), Qt::LeftButton, {}, centre);
    dialog.onCopy();
    QCOMPARE(dialog.report().titles().size(), 2);
    QCOMPARE(dialog.report().rowCount(), 1);
    // The same point again takes the row out of the selection; a plain single selection would have
    // kept it.
    QTest::mouseClick(dialog.accountView->viewport(), Qt::LeftButton, {}, centre);
    dialog.onCopy();
    QCOMPARE(dialog.report().rowCount(), 0);
}

// The first opening changes everything and is left with Escape, the second finds the defaults and
// is closed with the button, and the third must find those choices.
void TestAccountBalanceDialog::closeStoresEscapeDoesNot()
{
    const QList<int> chosen{m_h.fixture->account.value(u"Bank"_s),
                            m_h.fixture->account.value(u"Visa"_s)};
    {
        AccountBalanceDialog& dialog = m_h.open();
        select(dialog.accountView, chosen);
        dialog.cbBalance->setChecked(false);
        dialog.cbReconciled->setChecked(true);
        dialog.cmbDates->setCurrentIndex(3);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
    {
        // Checks that nothing from the rejected dialog was stored before making the same choices
        // again, so the third opening can owe its state only to Close.
        AccountBalanceDialog& dialog = m_h.open();
        dialog.onCopy();
        QCOMPARE(dialog.report().rowCount(), 0);
        QVERIFY(dialog.cbBalance->isChecked());
        QVERIFY(!dialog.cbReconciled->isChecked());
        select(dialog.accountView, chosen);
        dialog.cbBalance->setChecked(false);
        dialog.cbReconciled->setChecked(true);
        dialog.cmbDates->setCurrentIndex(3);
        QTest::mouseClick(dialog.btnClose, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    AccountBalanceDialog& dialog = m_h.open();
    dialog.onCopy();
    // The title list shows both stored check boxes at once: Balance is gone and Reconciled has
    // joined.
    QCOMPARE(dialog.report().titles(), (QStringList{u"Account"_s, u"Reconciled"_s}));
    QCOMPARE(dialog.report().fields(0).first(), u"Bank"_s);
    QCOMPARE(dialog.report().fields(1).first(), u"Visa"_s);
    // The as-of choice is not kept.
    QCOMPARE(dialog.cmbDates->currentIndex(), 0);
    QVERIFY(dialog.editDate->text().isEmpty());
}

void TestAccountBalanceDialog::selectionIsKeptPerDataFile()
{
    {
        AccountBalanceDialog& dialog = m_h.open();
        select(dialog.accountView, {m_h.fixture->account.value(u"Visa"_s)});
        dialog.cbReconciled->setChecked(true);
        // Accepting stores the settings, just as the Close button does.
        dialog.accept();
    }
    // Another data file (a new file stamp): no selection, the same columns.
    m_h.fixture->window->data.settings.clearDataSettings();
    AccountBalanceDialog& dialog = m_h.open();
    dialog.onCopy();
    QCOMPARE(dialog.report().rowCount(), 0);
    QVERIFY(dialog.cbReconciled->isChecked());
}

void TestAccountBalanceDialog::helpOpensTopic()
{
    AccountBalanceDialog& dialog = m_h.open();
    QTest::mouseClick(dialog.btnHelp, Qt::LeftButton);
    // The prompter records the URL that was asked for. The count is checked first because first()
    // needs a list that is not empty.
    QCOMPARE(m_h.prompter->urls.size(), 1);
    QVERIFY(m_h.prompter->urls.first().toString().endsWith(u"Account_Activity_Report"_s));
}

QTEST_MAIN(TestAccountBalanceDialog)
#include "tst_accountbalancedialog.moc"
