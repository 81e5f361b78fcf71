/*
 * Checks what a register table prints, copies to the clipboard and exports as CSV, and which
 * address a web search for a payee opens. A test prepares settings and transactions in a
 * ListingFixture, opens the register, and starts one output by its menu number. File questions and
 * opened addresses go to a ScriptedPrompter, whose answers must be queued before the action that
 * asks. Page layout is read by letting a KvFormWeaver ask the table for its areas and cells, with
 * a recorder noting the answers. The temporary directory is shared by the whole run, while the
 * fixture is new for each test and data row.
 */
#include "../reports/printcapture.h"
#include "registerfixture.h"
#include "reportdates.h"
#include "reportoutput.h"
#include "xmodel.h"
#include "xtableview.h"
#include "xviewconfig.h"
#include "xwebsearch.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace reportfixture;

namespace {

// A register table of Checking over the fixture budget, not shown: its listing is read from
// the model alone.
struct ListingFixture : RegisterFixture
{
    // Declared before window and so destroyed after it: the model is built from a reference to
    // this object and goes away with the window.
    std::unique_ptr<XViewConfig> config;
    std::unique_ptr<QWidget> window;
    // The model and the table get window as their parent, which deletes them; these pointers do
    // not own anything.
    XModel* model = nullptr;
    XTableView* table = nullptr;
    ScriptedPrompter prompter;

    ListingFixture()
    {
        // The footer prints the current day, so it is pinned here to keep pages comparable. The
        // font is named for the same reason, as paging checks it in every area.
        ReportDates::setToday(QDate(2025, 5, 14));
        setApp(u"AppSettings.reportFont"_s, u"DejaVu Sans"_s);
    }
    // The pinned day is static state and would otherwise carry over into the next test.
    ~ListingFixture() { ReportDates::setToday({}); }

    // Opens the register; settings made before it apply.
    void open(XViewMode kind = XViewMode::Account)
    {
        // An account view lists Checking; any other kind lists the Food envelope.
        config =
            std::make_unique<XViewConfig>(kind, kind == XViewMode::Account ? checking : food, 0);
        window = std::make_unique<QWidget>();
        model = new XModel(*config, window.get());
        table = new XTableView(model, window.get());
        model->invalidate(true);
    }

    // The print menu's entry of that number.
    void menu(int number) const
    {
        // The table reads only the number stored in the action, so a local action without a menu
        // is enough. In these tests 1 prints, 3 exports to a file and 4 copies to the clipboard.
        QAction action;
        action.setData(number);
        table->doPrintAction(&action);
    }
};

} // namespace

// The register listing: its printed pages, clipboard text and CSV file, the columns each takes
// from the table, paging, the export's proposal, and the web search of a payee.
class TestXTableListing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void outputMatchesGolden();
    void paging_data();
    void paging();
    void columnsFollowTheScreen();
    void exportColumns_data();
    void exportColumns();
    void textCannotRunAsFormula_data();
    void textCannotRunAsFormula();
    void exportProposal();
    void otherMenuNumbersDoNothing();
    void encodePayee_data();
    void encodePayee();
    void webSearch_data();
    void webSearch();
    void webSearchNeedsASelection();

private:
    // Tests that write files use different names in here; the rows of a data-driven test overwrite
    // the same one.
    QTemporaryDir m_dir;
};

void TestXTableListing::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QStandardPaths::setTestModeEnabled(true);
    // Both formats are redirected to the temporary directory, so the settings of the person
    // running the tests are neither read nor changed. QSettings applies a new path only to objects
    // created afterwards, which is why this happens before the first fixture.
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, m_dir.filePath(u"settings"_s));
}

void TestXTableListing::outputMatchesGolden()
{
    ListingFixture f;
    f.setApp(u"XActTable.displayMemo"_s, true);
    // The quotes here, and the tab and quotes in the memo below, are characters that CSV cells and
    // tab-separated text have to treat specially. With the transfer and the split, the listing
    // covers a deposit, a payment, a transfer and a transaction over several envelopes.
    f.simple(f.checking, f.food, 250000, QDate(2025, 4, 1), u"Employer \"Big\" Inc"_s);
    const int rent = f.simple(f.checking, f.rent, -180000, QDate(2025, 4, 3), u"Landlord"_s);
    f.store().getXItem(rent).setField(XDataField::Memo, u"May\trent \"late\""_s);
    f.store().getXItem(rent).setField(XDataField::AccountStatus, 3);
    f.transfer(f.checking, -1, f.savings, -1, 50000, QDate(2025, 4, 6));
    f.accountSplit(f.checking, {{f.groceries, 4567}, {f.rent, 123456}}, QDate(2025, 4, 8));
    f.open();

    const QString pdf = m_dir.filePath(u"ledger.pdf"_s);
    // The target has to be set before the menu entry starts printing.
    printTo(pdf);
    f.menu(1);
    const QString text = pdfText(pdf);
    // Checked before the golden comparison, so that a machine without the text extraction tool
    // gets this message and not a long difference.
    QVERIFY2(!text.isEmpty(), "no PDF text (is pdftotext installed?)");
    QVERIFY(matchesGolden(u"ledger.pdf.txt"_s, text, m_dir));

    f.menu(4);
    QVERIFY(matchesGolden(u"ledger.clip.txt"_s, QGuiApplication::clipboard()->text(), m_dir));

    const QString csv = m_dir.filePath(u"ledger.csv"_s);
    // The export asks for its file while the menu entry runs, so the answer has to be waiting
    // already.
    f.prompter.fileAnswers.enqueue(csv);
    f.menu(3);
    QVERIFY(matchesGolden(u"ledger.csv"_s, readText(csv), m_dir));
}

void TestXTableListing::paging_data()
{
    QTest::addColumn<int>("transactions");
    QTest::addColumn<int>("pages");
    // A page holds 65 rows, the first of them the headings, which leaves 64 transactions. So 64
    // fit on one page, 65 need two, and 128 fill two exactly; an empty register still prints one
    // page with its headings.
    QTest::newRow("an empty register") << 0 << 1;
    QTest::newRow("one transaction") << 1 << 1;
    QTest::newRow("a full page") << 64 << 1;
    QTest::newRow("one over") << 65 << 2;
    QTest::newRow("two full pages") << 128 << 2;
}

void TestXTableListing::paging()
{
    QFETCH(int, transactions);
    QFETCH(int, pages);
    ListingFixture f;
    // Each transaction gets its own day, amount and zero-padded payee such as "Payee 007", so a
    // repeated, lost or misplaced row can be told from its neighbours.
    for (int i = 0; i < transactions; ++i)
        f.simple(f.checking, f.food, -100 - i, QDate(2024, 1, 1).addDays(i),
                 u"Payee %1"_s.arg(i, 3, 10, QChar(u'0')));
    f.open();
    QStringList listed; // the payees in the register's order
    // The expected order is read from the model, not assumed from the order of creation, because
    // the register sorts its rows. Model columns count from 0, so 2 is the payee here.
    for (int row = 0; row < f.model->listedCount(); ++row)
        listed.append(f.model->data(f.model->index(row, 2)).toString());

    KvFormWeaver weaver;
    // The table is connected as the source of the answers, then the recorder is attached, and only
    // then is the document read through. The areas and cells compared below are filled by that
    // reading, without printing.
    ReportOutput::connectWeaver(weaver, f.table);
    AnswerRecorder recorder(weaver);
    AnswerRecorder::readAll(weaver);
    QCOMPARE(weaver.getPageCount(), pages);

    // Title, table of 65 rows in the shown columns' weights, footer, on every page.
    QCOMPARE(recorder.areas.size(), 3 * pages);
    for (const KvFormWeaver::RectInfo& area : std::as_const(recorder.areas)) {
        QCOMPARE(area.fontFamily, u"DejaVu Sans"_s);
        if (area.area == 1)
            QCOMPARE(area.text, u"Checking"_s);
        if (area.area == 2) {
            QCOMPARE(area.rows, 65);
            QCOMPARE(area.columnWidths, (QList<int>{120, 140, 360, 300, 30, 140, 140, 140}));
        }
        if (area.area == 3)
            QCOMPARE(area.text, u"Page %1, 5/14/25"_s.arg(area.page));
    }
    QStringList printed;
    QStringList titles;
    for (const TableCell& cell : std::as_const(recorder.cells)) {
        // Row 1 of every page is the heading row. Its texts are collected from the first page
        // only, but its flags are checked on all pages.
        if (cell.row == 1) {
            if (cell.page == 1)
                titles.append(cell.text);
            QCOMPARE(cell.flags, 4);
            continue;
        }
        // Printed columns count from 1, so 3 is the payee: the same column as 2 in the model.
        if (cell.column != 3)
            continue;
        // Turns page and row into a position in the register. The first transaction on page 2 is
        // row 2, which gives 1 * 64 + 2 - 2 = 64, the 65th entry.
        QCOMPARE(cell.text, listed.at((cell.page - 1) * 64 + cell.row - 2));
        QCOMPARE(cell.flags, 0x201);
        printed.append(cell.text);
    }
    // The loop checks only cells that were delivered; this comparison also finds rows that were
    // never asked for or came twice.
    QCOMPARE(printed, listed);
    QCOMPARE(titles, (QStringList{u"Code"_s, u"Date"_s, u"Payable To"_s, u"Details"_s, u"X"_s,
                                  u"Payment"_s, u"Deposit"_s, u"Balance"_s}));
}

void TestXTableListing::columnsFollowTheScreen()
{
    ListingFixture f;
    // Code and payee are switched off before opening, and each of the three outputs must then
    // leave them out.
    f.setApp(u"XActTable.displayPyto"_s, false);
    f.setApp(u"XActTable.displayCode"_s, false);
    f.simple(f.checking, f.food, -1000, QDate(2025, 1, 2), u"Hidden payee"_s);
    f.open();

    f.menu(4);
    const QString clip = QGuiApplication::clipboard()->text();
    // The clipboard has the same columns as the screen, with payment, deposit and balance apart.
    // The file below merges the money into one signed amount and has no balance.
    QCOMPARE(clip.section(u'\n', 0, 0), u"Date\tEnvelope/Transfer\tX\tPayment\tDeposit\tBalance"_s);
    QVERIFY(!clip.contains(u"Hidden payee"_s));

    const QString csv = m_dir.filePath(u"hidden.csv"_s);
    f.prompter.fileAnswers.enqueue(csv);
    f.menu(3);
    QCOMPARE(
        readText(csv),
        u"\"Date\",\"Envelope/Transfer\",\"X\",\"Amount\"\n\"1/2/25\",\"Food\",\"\",\"-10.00\"\n"_s);

    KvFormWeaver weaver;
    ReportOutput::connectWeaver(weaver, f.table);
    AnswerRecorder recorder(weaver);
    AnswerRecorder::readAll(weaver);
    QStringList printed;
    for (const TableCell& cell : std::as_const(recorder.cells)) {
        if (cell.row == 1)
            printed.append(cell.text);
    }
    // The printed heading is "Details" where the clipboard and the file say "Envelope/Transfer".
    QCOMPARE(printed, (QStringList{u"Date"_s, u"Details"_s, u"X"_s, u"Payment"_s, u"Deposit"_s,
                                   u"Balance"_s}));
}

void TestXTableListing::exportColumns_data()
{
    QTest::addColumn<bool>("combine");
    QTest::addColumn<bool>("runningTotal");
    QTest::addColumn<bool>("moneyShown");
    QTest::addColumn<bool>("balanceShown");
    // Header and value are joined by a slash and split again in the test. The money texts contain
    // no slash themselves; the date, which does, belongs to the fixed part of the line.
    QTest::addColumn<QString>("money"); // the header and the line after the status column

    QTest::newRow("combined amounts")
        << true << false << true << true << u"\"Amount\"/\"-12.50\""_s;
    // The combined amount belongs to neither money column, so hiding both does not remove it.
    // Exported separately, payment and deposit do follow the screen, as the row "neither when
    // hidden" shows.
    QTest::newRow("combined with both money columns hidden")
        << true << false << false << true << u"\"Amount\"/\"-12.50\""_s;
    QTest::newRow("payment and deposit")
        << false << false << true << true << u"\"Payment\",\"Deposit\"/\"12.50\",\"0.00\""_s;
    QTest::newRow("neither when hidden") << false << false << false << true << QString();
    // The running total adds the balance column, but only while the balance is displayed. With a
    // single transaction the balance equals its amount, -12.50.
    QTest::newRow("running total")
        << true << true << true << true << u"\"Amount\",\"Balance\"/\"-12.50\",\"-12.50\""_s;
    QTest::newRow("running total, balance hidden")
        << true << true << true << false << u"\"Amount\"/\"-12.50\""_s;
}

void TestXTableListing::exportColumns()
{
    QFETCH(bool, combine);
    QFETCH(bool, runningTotal);
    QFETCH(bool, moneyShown);
    QFETCH(bool, balanceShown);
    QFETCH(QString, money);
    ListingFixture f;
    f.setApp(u"Export.CombineAmounts"_s, combine);
    f.setApp(u"Export.RunningTotal"_s, runningTotal);
    f.setApp(u"XActTable.displayPayment"_s, moneyShown);
    f.setApp(u"XActTable.displayDeposit"_s, moneyShown);
    f.setApp(u"XActTable.displayBalance"_s, balanceShown);
    f.simple(f.checking, f.food, -1250, QDate(2025, 1, 2), u"Shop"_s);
    f.open();
    const QString csv = m_dir.filePath(u"columns.csv"_s);
    f.prompter.fileAnswers.enqueue(csv);
    f.menu(3);
    const QStringList lines = readText(csv).split(u'\n');
    const QString header = u"\"Code\",\"Date\",\"Payable To\",\"Envelope/Transfer\",\"X\""_s;
    const QString line = u"\"\",\"1/2/25\",\"Shop\",\"Food\",\"\""_s;
    const QStringList parts = money.split(u'/');
    // value() gives an empty string when the file has too few lines, so a short export fails the
    // comparison instead of stopping the program. Without money columns parts has a single empty
    // entry, which is why at(1) is reached only in the other branch.
    QCOMPARE(lines.value(0), money.isEmpty() ? header : header + u',' + parts.at(0));
    QCOMPARE(lines.value(1), money.isEmpty() ? line : line + u',' + parts.at(1));
}

void TestXTableListing::textCannotRunAsFormula_data()
{
    // A payee, memo or code as a statement or the user wrote it, and as the CSV file and the
    // clipboard hold it.
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("csvCell");
    QTest::addColumn<QString>("copiedCell");

    const int payee = int(XDataField::Payee);
    const int memo = int(XDataField::Memo);
    const int code = int(XDataField::Code);
    const QString link = u"=HYPERLINK(\"http://x.test\",\"Refund\")"_s;
    // A text that starts with a sign a spreadsheet takes for a formula gets an apostrophe in
    // front. In the file the inner double quotes also turn into single ones; the clipboard keeps
    // them.
    QTest::newRow("payee =") << payee << link << u"'=HYPERLINK('http://x.test','Refund')"_s
                             << u'\'' + link;
    QTest::newRow("memo +") << memo << u"+1+2"_s << u"'+1+2"_s << u"'+1+2"_s;
    QTest::newRow("code -") << code << u"-2+3"_s << u"'-2+3"_s << u"'-2+3"_s;
    QTest::newRow("payee @") << payee << u"@SUM(A1:A9)"_s << u"'@SUM(A1:A9)"_s << u"'@SUM(A1:A9)"_s;
    // In the file the tab lies inside a quoted cell, so one apostrophe at the start is enough. On
    // the clipboard a tab begins a new cell, so the part after it is marked as well; the carriage
    // return below is handled in the same way.
    QTest::newRow("memo tab") << memo << u"\t=1+2"_s << u"'\t=1+2"_s << u"'\t'=1+2"_s;
    QTest::newRow("payee carriage return") << payee << u"\r=1+2"_s << u"'\r=1+2"_s << u"'\r'=1+2"_s;
    // The file's cell begins with "Lunch" and stays as it is, while pasted text would put "=1+2"
    // at the start of a cell of its own, so only the clipboard marks it.
    QTest::newRow("memo, a formula after a tab")
        << memo << u"Lunch\t=1+2"_s << u"Lunch\t=1+2"_s << u"Lunch\t'=1+2"_s;
    // A sign in the middle of a text does not start a cell and must not be changed.
    QTest::newRow("payee, a sign inside")
        << payee << u"Refund -5"_s << u"Refund -5"_s << u"Refund -5"_s;
}

void TestXTableListing::textCannotRunAsFormula()
{
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(QString, csvCell);
    QFETCH(QString, copiedCell);

    ListingFixture f;
    f.setApp(u"XActTable.displayMemo"_s, true);
    const bool payee = XDataField(field) == XDataField::Payee;
    const int xid =
        f.simple(f.checking, f.food, -1250, QDate(2025, 1, 2), payee ? text : u"Shop"_s);
    // A payee is given when the transaction is made; a memo or code is written to the stored
    // transaction afterwards, still before the register opens.
    if (!payee)
        f.store().getXItem(xid).setField(XDataField(field), text);
    f.open();

    // Code, date, payee, memo, the envelope, the status and the money, as they stand.
    QStringList csv = {QString(), u"1/2/25"_s, u"Shop"_s,  QString(),
                       u"Food"_s, QString(),   u"-12.50"_s};
    // The clipboard line has nine cells because it shows payment, deposit and balance, here 12.50,
    // 0.00 and -12.50. The file's line has seven and ends with the signed amount.
    QStringList copied = {QString(), u"1/2/25"_s, u"Shop"_s, QString(),  u"Food"_s,
                          QString(), u"12.50"_s,  u"0.00"_s, u"-12.50"_s};
    // Code, payee and memo stand at the same positions in both lines: 0, 2 and 3.
    const int at = XDataField(field) == XDataField::Code ? 0 : (payee ? 2 : 3);
    csv[at] = QString(csvCell).replace(u'"', u'\'');
    copied[at] = copiedCell;

    const QString path = m_dir.filePath(u"formula.csv"_s);
    f.prompter.fileAnswers.enqueue(path);
    f.menu(3);
    // Everything after the first line break is compared, which skips the headings but still covers
    // the final line break. The same cut is used for the clipboard, where a tab within the text
    // simply adds a cell to both sides.
    QCOMPARE(readText(path).section(u'\n', 1), u'"' + csv.join(u"\",\""_s) + u"\"\n"_s);
    f.menu(4);
    QCOMPARE(QGuiApplication::clipboard()->text().section(u'\n', 1), copied.join(u'\t') + u'\n');
}

void TestXTableListing::exportProposal()
{
    ListingFixture f;
    f.open();
    // No answer is queued, so this call only records what the file dialog was offered. No export
    // folder is stored yet, which leaves nothing in front of the slash in the proposal.
    f.menu(3);
    QCOMPARE(f.prompter.files.size(), 1);
    QCOMPARE(f.prompter.files.first().dir, u"/ledger.csv"_s);
    QCOMPARE(f.prompter.files.first().parent, f.table);
    QCOMPARE(f.prompter.files.first().caption, u"Open File for Export"_s);

    const QString csv = m_dir.filePath(u"first.csv"_s);
    f.prompter.fileAnswers.enqueue(csv);
    f.menu(3);
    // An empty register still writes its heading line.
    QCOMPARE(readText(csv), u"\"Code\",\"Date\",\"Payable To\",\"Envelope/Transfer\",\"X\","
                            u"\"Amount\"\n"_s);
    const QString folder = QFileInfo(csv).absolutePath();
    f.menu(3);
    // After an export the dialog starts in the folder used last, without a file name; the folder
    // is also kept in the settings.
    QCOMPARE(f.prompter.files.last().dir, folder);
    QCOMPARE(
        f.data().settings.getSetting(BrelvoSettingsBin::App, u"Default.ExportDir"_s, {}).toString(),
        folder);
}

void TestXTableListing::otherMenuNumbersDoNothing()
{
    ListingFixture f;
    f.open();
    int dialogs = 0;
    // Counts and rejects any dialog, so an entry that did open one would fail the count below
    // instead of waiting for input.
    Prompter::setDialogHandler([&dialogs](QDialog&) {
        ++dialogs;
        return int(QDialog::Rejected);
    });
    // A known text makes an unwanted copy visible.
    QGuiApplication::clipboard()->setText(u"before"_s);
    for (const int number : {0, 5, -1})
        f.menu(number);
    // Removed before the first comparison, because a failing QCOMPARE leaves the function at once
    // and the handler refers to the local counter.
    Prompter::setDialogHandler({});
    QCOMPARE(dialogs, 0);
    QVERIFY(f.prompter.files.isEmpty());
    QCOMPARE(QGuiApplication::clipboard()->text(), u"before"_s);
}

void TestXTableListing::encodePayee_data()
{
    QTest::addColumn<QString>("payee");
    QTest::addColumn<QString>("value");
    // Outer blanks are dropped and inner ones become plus signs.
    QTest::newRow("blanks around and between") << u"  Joe Corner Deli  "_s << u"Joe+Corner+Deli"_s;
    // A plus sign in the name has to be written as %2B, since a bare one in a query stands for a
    // blank. An ampersand would start the next parameter and a hash the fragment.
    QTest::newRow("signs that would end the value")
        << u"C++ & Sons #2"_s << u"C%2B%2B+%26+Sons+%232"_s;
    QTest::newRow("equals and percent") << u"a=b 100%"_s << u"a%3Db+100%25"_s;
    // Other letters are written as their UTF-8 bytes, so one letter becomes two percent codes
    // here.
    QTest::newRow("letters beyond ASCII") << u"Café"_s << u"Caf%C3%A9"_s;
}

void TestXTableListing::encodePayee()
{
    QFETCH(QString, payee);
    QFETCH(QString, value);
    QCOMPARE(XWebSearch::encodePayee(payee), value);
}

void TestXTableListing::webSearch_data()
{
    QTest::addColumn<QStringList>("choices"); // Search.Bing, Search.Yahoo, Search.Google
    QTest::addColumn<QVariant>("engines");    // Search.Engines, or none stored
    QTest::addColumn<QString>("address");     // empty: nothing is opened

    const QStringList googleOnly{u"false"_s, u"false"_s, u"true"_s};
    QTest::newRow("Google by default")
        << googleOnly << QVariant() << u"https://www.google.com/search?q=C%2B%2B+%26+Sons+%232"_s;
    QTest::newRow("Bing") << QStringList{u"true"_s, u"false"_s, u"false"_s} << QVariant()
                          << u"https://www.bing.com/search?q=C%2B%2B+%26+Sons+%232"_s;
    // Several choices can be on at once: Yahoo goes before Bing, and Google before both.
    QTest::newRow("Yahoo after Bing")
        << QStringList{u"true"_s, u"true"_s, u"false"_s} << QVariant()
        << u"https://search.yahoo.com/search?p=C%2B%2B+%26+Sons+%232"_s;
    QTest::newRow("Google wins over both")
        << QStringList{u"true"_s, u"true"_s, u"true"_s} << QVariant()
        << u"https://www.google.com/search?q=C%2B%2B+%26+Sons+%232"_s;
    QTest::newRow("no engine chosen")
        << QStringList{u"false"_s, u"false"_s, u"false"_s} << QVariant() << QString();
    // The stored list follows the order Bing, Yahoo, Google, so the Google choice takes the third
    // address. The encoded payee replaces %1, and the other parameters of the address stay.
    QTest::newRow("an engine of the setting")
        << googleOnly
        << QVariant(QStringList{u"https://a.example/s?q=%1"_s, u"https://b.example/s?q=%1"_s,
                                u"https://c.example/find?lang=en&term=%1"_s})
        << u"https://c.example/find?lang=en&term=C%2B%2B+%26+Sons+%232"_s;
    // An address from the settings is opened only over https.
    QTest::newRow("an http address opens nothing")
        << googleOnly << QVariant(QStringList{QString(), QString(), u"http://c.example/s?q=%1"_s})
        << QString();
    // The place for the payee must lie in the query; here it is in the path, so nothing is opened.
    QTest::newRow("a payee outside the query opens nothing")
        << googleOnly << QVariant(QStringList{QString(), QString(), u"https://c.example/%1?q=x"_s})
        << QString();
    // The Google choice needs a third entry, and this list has only one. The search opens nothing
    // and does not fall back to the default address.
    QTest::newRow("no address for the choice")
        << googleOnly << QVariant(QStringList{u"https://a.example/s?q=%1"_s}) << QString();
}

void TestXTableListing::webSearch()
{
    QFETCH(QStringList, choices);
    QFETCH(QVariant, engines);
    QFETCH(QString, address);
    ListingFixture f;
    f.setApp(u"Search.Bing"_s, choices.at(0) == u"true"_s);
    f.setApp(u"Search.Yahoo"_s, choices.at(1) == u"true"_s);
    f.setApp(u"Search.Google"_s, choices.at(2) == u"true"_s);
    // An invalid variant means that the setting is not written at all, which leaves the default
    // addresses in force.
    if (engines.isValid())
        f.setApp(u"Search.Engines"_s, engines);
    f.simple(f.checking, f.food, -1000, QDate(2025, 1, 2), u"C++ & Sons #2"_s);
    f.open();
    // The search takes its payee from the selected transaction, so a selection has to exist first.
    f.table->selectItem(f.model->getXid(0), XDataField::Payee);
    f.table->onSearchWWW();
    // The number of opened addresses is checked first, so first() is reached only when there is
    // one. The full encoding shows the percent codes as they are sent.
    QCOMPARE(f.prompter.urls.size(), address.isEmpty() ? 0 : 1);
    if (!address.isEmpty())
        QCOMPARE(f.prompter.urls.first().toString(QUrl::FullyEncoded), address);
}

void TestXTableListing::webSearchNeedsASelection()
{
    ListingFixture f;
    f.simple(f.checking, f.food, -1000, QDate(2025, 1, 2), u"Shop"_s);
    f.open();
    f.table->selectionModel()->clearSelection();
    // Clearing the selection leaves the current index in place, so it is reset separately;
    // otherwise the table could still point at a transaction.
    f.table->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    f.table->onSearchWWW();
    QVERIFY(f.prompter.urls.isEmpty());
}

QTEST_MAIN(TestXTableListing)
#include "tst_xtablelisting.moc"
