/*
 * Tests choose a page form and some envelopes in the dialog, have onCopy() make the report, and
 * compare the result with what that form should print. Paging is checked from the outside: a
 * weaver asks for every page, a recorder keeps the answers, and each cell is traced back to its
 * report row by the envelope's name. The form's index links the parts, as it selects the table
 * layout, the page orientation and the stored setting. Print and preview are caught by dialog
 * handlers that reject, so no test needs a real printer.
 */
#include "envelopesummarydialog.h"
#include "reportfixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPrintPreviewWidget>

#include <algorithm>

using namespace reportfixture;

using RectList = QList<QRectF>;

// The envelope summary's dialog: its printed pages, clipboard text and CSV file against golden
// files, paging over the tables of all six page forms through its answers to a weaver, the
// printer's orientation, the selection and the settings it keeps.
class TestEnvelopeSummaryDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void outputMatchesGolden();
    void paging_data();
    void paging();
    void orientation_data();
    void orientation();
    void storedSizeOutOfRange_data();
    void storedSizeOutOfRange();
    void allocationPlanSelection();
    void closeStoresEscapeDoesNot();
    void helpOpensTopic();

private:
    // One harness for all tests; its fixture also takes the extra envelopes that the paging test
    // adds.
    DialogHarness<EnvelopeSummaryDialog> m_h;
};

void TestEnvelopeSummaryDialog::initTestCase()
{
    m_h.initTestCase();
}

void TestEnvelopeSummaryDialog::init()
{
    m_h.init();
}

void TestEnvelopeSummaryDialog::cleanup()
{
    m_h.cleanup();
}

void TestEnvelopeSummaryDialog::outputMatchesGolden()
{
    EnvelopeSummaryDialog& dialog = m_h.open();
    // Form 0 is the default and the one the golden files are made with.
    QCOMPARE(dialog.cmbReportSize->currentIndex(), 0);
    QCOMPARE(dialog.cmbReportSize->itemText(2), u"Business Cards 1.75 x 3.25"_s);
    dialog.onSelectAll();

    m_h.checkOutput(dialog, u"envelope-summary"_s);
}

// Builds five row counts for each of the six forms. For the standard form, with 49 rows to a table
// and two tables, they are 0, 49, 50, 98 and 99, and only the last needs a second page.
void TestEnvelopeSummaryDialog::paging_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("tableRows"); // rows of every table, titles included
    QTest::addColumn<bool>("titles");
    QTest::addColumn<RectList>("tables"); // each table's area, by table number

    // Each rectangle is x, y, width and height. The position in the list is the table's number
    // less one, so the order of the entries decides which rows are expected where.
    const RectList standard{{59648, 77455.5, 357991, 943503}, {433213, 77455.5, 357543, 943503}};
    RectList cards;
    // Nine cards, numbered from left to right and then downwards: the height is the outer loop.
    for (const double y : {37122.0, 374622.0, 712122.0})
        for (const double x : {150000.0, 362500.0, 575000.0})
            cards.append({x, y, 187500, 312500});
    RectList tenCards;
    // Ten cards on a page that prints sideways. The numbering goes down each pair first and from
    // the largest x to the smallest, so table 1 is at x 862500 and table 3 at 662500.
    for (const double x : {862500.0, 662500.0, 462500.0, 262500.0, 62500.0})
        for (const double y : {87500.0, 437500.0})
            tenCards.append({x, y, 175000, 325000});
    const RectList organizerA{{221150, 105524, 319286, 635709}, {596255, 105524, 319286, 635709}};
    const RectList organizerB{{178333, 105141, 349146, 630691}, {603609, 102831, 349146, 630691}};
    const RectList organizerC{{97355.9, 50000, 402644, 750000}, {646091, 50000, 402644, 750000}};

    // The figures depend on each other: perPage is perTable times the number of tables, as in 25 *
    // 9 = 225, and tableRows is perTable plus one where the form has titles.
    struct Size
    {
        const char* name;
        int perTable;
        int perPage;
        int tableRows;
        bool titles;
        RectList tables;
    };
    // The order must match the entries of the size box, because the loop below passes the array
    // index on as the box's index.
    const Size sizes[] = {{"standard", 49, 98, 50, true, standard},
                          {"business cards", 25, 225, 25, false, cards},
                          {"ten business cards", 25, 250, 25, false, tenCards},
                          {"organizer 3.75", 34, 68, 35, true, organizerA},
                          {"organizer 4.25", 39, 78, 40, true, organizerB},
                          {"organizer 5.50", 39, 78, 40, true, organizerC}};
    for (int s = 0; s < 6; ++s) {
        const Size& size = sizes[s];
        const auto add = [&](const char* what, int rows, int pages) {
            QTest::addRow("%s, %s", size.name, what)
                << s << rows << pages << size.tableRows << size.titles << size.tables;
        };
        add("nothing", 0, 1);
        add("one table", size.perTable, 1);
        add("one table and one", size.perTable + 1, 1);
        add("one page", size.perPage, 1);
        add("one page and one", size.perPage + 1, 2);
    }
}

void TestEnvelopeSummaryDialog::paging()
{
    QFETCH(int, size);
    QFETCH(int, rows);
    QFETCH(int, pages);
    QFETCH(int, tableRows);
    QFETCH(bool, titles);
    QFETCH(RectList, tables);

    QList<int> chosen;
    QStringList names;
    for (int i = 0; i < rows; ++i) {
        // The largest case has 251 envelopes, E000 to E250, so three digits are enough for text
        // order to equal report order. The sort further down relies on this.
        names.append(u"E%1"_s.arg(i, 3, 10, QChar(u'0')));
        chosen.append(m_h.fixture->addEnvelope(names.last(), 0));
    }
    EnvelopeSummaryDialog& dialog = m_h.open();
    dialog.cmbReportSize->setCurrentIndex(size);
    select(dialog.envelopeView, chosen);
    dialog.onCopy(); // makes the report

    KvFormWeaver weaver;
    ReportOutput::connectWeaver(weaver, &dialog);
    AnswerRecorder recorder(weaver);
    AnswerRecorder::readAll(weaver);
    QCOMPARE(weaver.getPageCount(), pages);

    int tablesSeen = 0;
    for (const KvFormWeaver::RectInfo& area : std::as_const(recorder.areas)) {
        // Type 2 marks a table; the text areas have other properties and are checked at the end.
        if (area.type != 2)
            continue;
        ++tablesSeen;
        QCOMPARE(area.rows, tableRows);
        QCOMPARE(area.columnWidths, (QList<int>{70, 30}));
        QCOMPARE(area.flags, size == 1 || size == 2 ? 0 : 0x6000);
    }
    // Every page answers for all of its tables, including those that get no rows, so even an empty
    // report counts one full set.
    QCOMPARE(tablesSeen, int(tables.size()) * pages);

    // Each report row once, on its page, in the table the form's numbering gives, at its row;
    // the titles in every table of every page.
    const int perTable = tableRows - (titles ? 1 : 0);
    // Worked out from the row's other columns instead of taken from perPage in the data, so the
    // positions below follow from the table list itself.
    const int perPage = perTable * int(tables.size());
    QStringList seen;
    int titleCells = 0;
    for (const TableCell& cell : std::as_const(recorder.cells)) {
        if (titles && cell.row == 1) {
            ++titleCells;
            QCOMPARE(cell.text, cell.column == 1 ? u"Envelope"_s : u"Balance"_s);
            QCOMPARE(cell.fill, QColor(Qt::lightGray));
            continue;
        }
        if (cell.column != 1)
            continue;
        const int index = int(names.indexOf(cell.text));
        // indexOf() gives -1 for a name that was not selected. Stopping here, with the text shown,
        // keeps the arithmetic below from using it.
        QVERIFY2(index >= 0, qPrintable(cell.text));
        // For the standard form, row 60 belongs on page 60 / 98 + 1 = 1, in table 60 / 49 = 1, the
        // second, at table row 60 % 49 + 2 = 13. Row 98 starts page 2 in the first table.
        QCOMPARE(cell.page, index / perPage + 1);
        const int table = (index % perPage) / perTable;
        // Tests the middle of the cell, so that small rounding differences at a table's edge do
        // not matter.
        QVERIFY2(tables.at(table).contains(cell.rect.center()),
                 qPrintable(u"%1 outside table %2"_s.arg(cell.text).arg(table + 1)));
        QCOMPARE(cell.row, index % perTable + (titles ? 2 : 1));
        QCOMPARE(cell.flags, 0x201);
        seen.append(cell.text);
    }
    // The weaver asks the areas in document order, which is not the tables' order on every form.
    std::sort(seen.begin(), seen.end());
    // After sorting, equal lists mean that no envelope is missing and none was printed twice; the
    // place of each was checked in the loop.
    QCOMPARE(seen, names);
    // Two title cells to a table: the standard form on two pages has 2 * 2 * 2 = 8. Forms without
    // titles must have none.
    QCOMPARE(titleCells, titles ? 2 * int(tables.size()) * pages : 0);

    // The title on page 1 only (where the form has one), the footer on every page.
    for (const KvFormWeaver::RectInfo& area : std::as_const(recorder.areas)) {
        // Limits the text check to the standard form. On later pages its title area is still asked
        // for and answered with an empty text.
        if (size != 0 || area.type != 1)
            continue;
        if (area.area == 1)
            QCOMPARE(area.text, area.page == 1 ? u"Envelope Summary"_s : QString());
        else
            QCOMPARE(area.text, u"Page %1, 5/14/25"_s.arg(area.page));
    }
}

// Orientation belongs to the form: standard and the nine-card page are upright, the others
// sideways.
void TestEnvelopeSummaryDialog::orientation_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("orientation");
    QTest::newRow("standard") << 0 << int(QPageLayout::Portrait);
    QTest::newRow("business cards") << 1 << int(QPageLayout::Portrait);
    QTest::newRow("ten business cards") << 2 << int(QPageLayout::Landscape);
    QTest::newRow("organizer 3.75") << 3 << int(QPageLayout::Landscape);
    QTest::newRow("organizer 4.25") << 4 << int(QPageLayout::Landscape);
    QTest::newRow("organizer 5.50") << 5 << int(QPageLayout::Landscape);
}

void TestEnvelopeSummaryDialog::orientation()
{
    QFETCH(int, size);
    QFETCH(int, orientation);
    EnvelopeSummaryDialog& dialog = m_h.open();
    dialog.cmbReportSize->setCurrentIndex(size);
    // Stays at -1 if no print dialog appears, which matches neither orientation and so fails the
    // comparison.
    int printed = -1;
    // The handler stands in for the user. It notes the orientation of the printer the dialog was
    // given and rejects, so nothing is printed. It writes to a local variable by reference, so it
    // may run only while this function does.
    Prompter::setDialogHandler([&printed](QDialog& shown) {
        if (auto* print = qobject_cast<QPrintDialog*>(&shown))
            printed = int(print->printer()->pageLayout().orientation());
        return int(QDialog::Rejected);
    });
    dialog.onPrint();
    QCOMPARE(printed, orientation);

    int previewed = -1;
    Prompter::setDialogHandler([&previewed](QDialog& shown) {
        if (shown.inherits("PrintPreviewDialog")) {
            const auto* widget = shown.findChild<QPrintPreviewWidget*>();
            // The value -2 separates a preview dialog without a preview widget from no preview
            // dialog at all, which leaves -1.
            previewed = widget ? int(widget->orientation()) : -2;
        }
        return int(QDialog::Rejected);
    });
    dialog.onPreview();
    QCOMPARE(previewed, orientation);
}

// Valid indexes are 0 to 5. The rows test the last valid one and the nearest value outside at
// either end, both of which fall back to 0.
void TestEnvelopeSummaryDialog::storedSizeOutOfRange_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("shown");
    QTest::newRow("the last size") << 5 << 5;
    QTest::newRow("past the last size") << 6 << 0;
    QTest::newRow("negative") << -1 << 0;
}

void TestEnvelopeSummaryDialog::storedSizeOutOfRange()
{
    QFETCH(int, stored);
    QFETCH(int, shown);
    // Written straight to the settings before opening, since the size box itself cannot produce an
    // index that is out of range.
    m_h.fixture->window->data.settings.setSetting(BrelvoSettingsBin::App,
                                                  u"EnvelopeSummaryDialog.paperSize"_s, stored);
    EnvelopeSummaryDialog& dialog = m_h.open();
    QCOMPARE(dialog.cmbReportSize->currentIndex(), shown);
    select(dialog.envelopeView, m_h.envelopes({u"Fun"_s}));
    dialog.onCopy();
    // The report has to use the corrected index as well. A box showing 0 with a report still
    // holding 6 would pass the check above.
    QCOMPARE(dialog.report().sizeIndex(), shown);
    KvFormWeaver weaver;
    ReportOutput::connectWeaver(weaver, &dialog);
    AnswerRecorder recorder(weaver);
    AnswerRecorder::readAll(weaver);
    // Both sizes have titles: the one row follows them in the first table.
    const auto fun = std::find_if(recorder.cells.cbegin(), recorder.cells.cend(),
                                  [](const TableCell& cell) { return cell.text == u"Fun"_s; });
    // The iterator may be read only if a cell was found.
    QVERIFY(fun != recorder.cells.cend());
    QCOMPARE(fun->row, 2);
}

void TestEnvelopeSummaryDialog::allocationPlanSelection()
{
    EnvelopeSummaryDialog& dialog = m_h.open();
    select(dialog.envelopeView, m_h.envelopes({u"Unplanned"_s, u"Envelopes"_s}));
    QTest::mouseClick(dialog.btnSelectAllocPlan, Qt::LeftButton);
    dialog.onCopy();
    // The clipboard text shows the selection and its order in one comparison. Negative balances
    // have a minus sign here.
    QCOMPARE(QGuiApplication::clipboard()->text(),
             u"Envelope\tBalance\nHome\t2,600.00\nRent\t1,600.00\nPower \"Grid\"\t900.00\n"
             u"Food\tDining\t279.33\nFun\t-1,184.56\n"_s);
}

// Escape, Close, reading back and a change of data file follow each other, each opening building
// on what the one before left in the settings.
void TestEnvelopeSummaryDialog::closeStoresEscapeDoesNot()
{
    {
        EnvelopeSummaryDialog& dialog = m_h.open();
        select(dialog.envelopeView, m_h.envelopes({u"Fun"_s, u"Rent"_s}));
        dialog.cmbReportSize->setCurrentIndex(3);
        QTest::keyClick(&dialog, Qt::Key_Escape);
    }
    {
        EnvelopeSummaryDialog& dialog = m_h.open();
        dialog.onCopy();
        QCOMPARE(dialog.report().rowCount(), 0);
        QCOMPARE(dialog.cmbReportSize->currentIndex(), 0);
        select(dialog.envelopeView, m_h.envelopes({u"Fun"_s, u"Rent"_s}));
        dialog.cmbReportSize->setCurrentIndex(3);
        QTest::mouseClick(dialog.btnClose, Qt::LeftButton);
    }
    {
        EnvelopeSummaryDialog& dialog = m_h.open();
        dialog.onCopy();
        // Fun was named before Rent when selecting, but the report lists them in tree order.
        QCOMPARE(dialog.report().ids(), m_h.envelopes({u"Rent"_s, u"Fun"_s}));
        QCOMPARE(dialog.cmbReportSize->currentIndex(), 3);
    }
    // Another data file: the size stays, the selection does not.
    m_h.fixture->window->data.settings.clearDataSettings();
    EnvelopeSummaryDialog& dialog = m_h.open();
    dialog.onCopy();
    QCOMPARE(dialog.report().rowCount(), 0);
    QCOMPARE(dialog.cmbReportSize->currentIndex(), 3);
}

void TestEnvelopeSummaryDialog::helpOpensTopic()
{
    EnvelopeSummaryDialog& dialog = m_h.open();
    QTest::mouseClick(dialog.btnHelp, Qt::LeftButton);
    // Exactly one URL must be asked for; the ending then identifies the topic, whatever address
    // comes before it.
    QCOMPARE(m_h.prompter->urls.size(), 1);
    QVERIFY(m_h.prompter->urls.first().toString().endsWith(u"Envelope_Summary_Report"_s));
}

QTEST_MAIN(TestEnvelopeSummaryDialog)
#include "tst_envelopesummarydialog.moc"
