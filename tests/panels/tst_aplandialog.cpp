/*
 * Drives an APlanDialog over a document with known amounts and checks what it shows, stores and
 * puts out. Before each test, init builds a new window, a scripted prompter and the small plan;
 * the test then adjusts the document or the settings and makes the dialog through open(). The
 * prompter answers and records the boxes, dialogs and file requests, so no test waits for a user.
 * Results are read back from the settings, the document, the clipboard, written files and the
 * dialog's answers to a form weaver. The printed, exported and copied plans are brought to one
 * common form, a list of lines of cells, so that one set of checks fits all three.
 */
#include "../goldenfile.h"
#include "../kv/storedsizecases.h"
#include "aplandialog.h"
#include "aplanmodel.h"
#include "aplanview.h"
#include "planfixture.h"
#include "printpreviewdialog.h"
#include "reportdates.h"
#include "reportoutput.h"
#include "xtemplatenewdialog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

// The Allocation Plan dialog: its settings, tool menus, printed pages, export and copy. Set
// BRELVO_UPDATE_GOLDEN=1 to write the golden files anew.
class TestAPlanDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls init and cleanup around every data row too, so each row of a data-driven test
    // gets its own window, document and settings.
    void init();
    void cleanup();

    void opensOnStoredSpan_data();
    void opensOnStoredSpan();
    void storedSizeIsBoundedOrIgnored_data();
    void storedSizeIsBoundedOrIgnored();
    void okStoresAndSaves();
    void okRefusesAPlanThatCannotBeBooked();
    void okKeepsLinesTheGridDoesNotShow();
    void cancelStoresNothing();
    void addMenu_data();
    void addMenu();
    void addWithoutChoiceCreatesAtOnce_data();
    void addWithoutChoiceCreatesAtOnce();
    void menuCommands();
    void unsortRestoresTreeOrder();
    void pageCount_data();
    void pageCount();
    void answersToWeaverGolden();
    void printsOnePageToPdf();
    void previewShowsPages();
    void exportGolden();
    void exportCancelled();
    void exportFailureIsShown();
    void copyGolden();
    void outputsHoldEveryNamedRowOnce_data();
    void outputsHoldEveryNamedRowOnce();
    void textCannotRunAsFormula_data();
    void textCannotRunAsFormula();
    void helpOpensTopic();

private:
    APlanDialog& open();
    // Refers into the current window, so it may be used only between init and cleanup.
    BrelvoData& doc() { return m_window->data; }
    // The default text tells a key that was never written from one that holds an empty value;
    // tests compare with it to show that nothing was stored.
    QVariant stored(const QString& key) const
    {
        return m_window->data.settings.getSetting(BrelvoSettingsBin::App, key, u"<absent>"_s);
    }
    // A plan of n envelopes "Envelope 001" ... in the plan, one monthly income "Pay" putting
    // i dollars on the i-th.
    void buildRows(int n);
    // The menu's entries as "<text>#<data>", a separator as "-".
    static QStringList entries(const QMenu& menu);
    // A made-up menu entry.
    QAction* action(const QString& text, int data);
    // Every answer the dialog gives the weaver for the whole document, one line an area or a
    // table row.
    QString weaverDump();
    void compareGolden(const QString& name, const QString& actual);
    // The plan's lines as the printed pages hold them: the headings, the filled rows of every
    // page in order, the totals; each line the ten cells' texts. Fails when a page repeats
    // other headings or totals, or leaves an empty row above a filled one.
    QList<QStringList> printedLines();
    // Exports to a new file and reads its lines back, each field without its quotes.
    QList<QStringList> exportedLines();
    QList<QStringList> copiedLines();

    QTemporaryDir m_dir;
    // The dialog is declared after the window and the prompter it uses, so even without cleanup it
    // would be destroyed before them.
    std::unique_ptr<MainWindowBase> m_window;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    std::unique_ptr<APlanDialog> m_dialog;
    std::unique_ptr<QObject> m_actions; // parent of made-up actions
};

// Runs once, before the first init makes a window. A failed QVERIFY here stops the whole run, so
// no test goes on to touch settings outside the temporary folder.
void TestAPlanDialog::initTestCase()
{
    QVERIFY(m_dir.isValid());
    plan::useSettingsIn(m_dir);
}

// The window comes first because doc() reaches through it. Settings are cleared before that, since
// the platform store outlives the window and would carry values from one test to the next. The
// report font is fixed because the weaver's answers, and so a golden file, contain the font
// family.
void TestAPlanDialog::init()
{
    clearAppSettings();
    m_window = std::make_unique<MainWindowBase>();
    doc().settings.setSetting(BrelvoSettingsBin::App, u"AppSettings.reportFont"_s,
                              u"DejaVu Sans"_s);
    m_prompter = std::make_unique<ScriptedPrompter>();
    m_actions = std::make_unique<QObject>();
    plan::build(doc());
}

// Takes things down in the reverse of the order they were made: the dialog works on the window's
// document and asks through the prompter, so both must still exist while it is destroyed.
void TestAPlanDialog::cleanup()
{
    m_dialog.reset();
    m_actions.reset();
    m_prompter.reset();
    m_window.reset();
}

APlanDialog& TestAPlanDialog::open()
{
    // The old dialog is destroyed before the new one is built. Assigning alone would construct the
    // new one first, while the old one still existed.
    m_dialog.reset();
    m_dialog = std::make_unique<APlanDialog>(m_window.get());
    return *m_dialog;
}

// Numbers are padded to three digits so that sorting by name gives the numeric order: 010 comes
// after 009. The income's amount is kept equal to the sum of its lines; for n = 69 that is 1 + 2 +
// ... + 69 = 2,415.00. With n = 0 the plan has an income without lines and no envelope row.
void TestAPlanDialog::buildRows(int n)
{
    doc().clear();
    const int account = plan::addAccount(doc(), u"Checking"_s);
    XTemplate pay = plan::income(u"Pay"_s, XTemplateType::ActMult, account, 1, 1, 2);
    for (int i = 1; i <= n; ++i) {
        const int id = plan::addEnvelope(doc(), u"Envelope %1"_s.arg(i, 3, 10, QLatin1Char('0')));
        pay.actLines.append(fixture::line(XTemplateType::ActMultKid, -1, id, 100LL * i));
        pay.amount += KvDecimal::fromCount(100LL * i);
    }
    doc().templateList.create(pay);
}

// The data is part of the text because the dialog's menu handlers are given an entry with both:
// the number selects the command and the text can name a template.
QStringList TestAPlanDialog::entries(const QMenu& menu)
{
    QStringList result;
    for (const QAction* a : menu.actions())
        result.append(a->isSeparator() ? u"-"_s : a->text() + u'#' + a->data().toString());
    return result;
}

// The action belongs to m_actions and not to the caller, which is why tests can pass the result
// straight to a handler without keeping it.
QAction* TestAPlanDialog::action(const QString& text, int data)
{
    auto* a = new QAction(text, m_actions.get());
    a->setData(data);
    return a;
}

// Works on the dialog that open() made last, so open() has to come first. It asks in the order a
// weaver needs: the document for the page count, each page for its form, each area for its layout,
// and then the cells of the table with the rows and columns that layout gave.
QString TestAPlanDialog::weaverDump()
{
    APlanDialog& dialog = *m_dialog;
    QStringList lines;
    KvFormWeaver::DocInfo docInfo;
    dialog.getDocInfo(docInfo);
    lines.append(u"pages %1"_s.arg(docInfo.pageCount));
    // The pages may carry the current date. It is replaced by a fixed mark further down, or the
    // golden file would match only on the day it was written.
    const QString today = ReportDates::format(ReportDates::today());
    const auto colour = [](const QColor& c) {
        return c.isValid() ? c.name() : u"none"_s;
    };
    for (int page = 1; page <= docInfo.pageCount; ++page) {
        KvFormWeaver::PageInfo pageInfo;
        pageInfo.page = page;
        dialog.getPageInfo(pageInfo);
        lines.append(u"page %1 %2"_s.arg(page).arg(pageInfo.formPath));
        // Declared inside the page loop, so that a page without a table does not list the cells of
        // the page before.
        KvFormWeaver::RectInfo table;
        for (int area = 1; area <= 4; ++area) {
            // A new RectInfo for each question, so that a field the dialog leaves alone shows its
            // default and not the previous area's answer.
            KvFormWeaver::RectInfo info;
            info.page = page;
            info.area = area;
            dialog.getRectInfo(info);
            QStringList widths;
            for (int w : info.columnWidths)
                widths.append(QString::number(w));
            lines.append(u" area %1 type %2 flags 0x%3 font %4 text '%5' colour %6 fill %7 "
                         "line %8 rows %9 widths %10"_s.arg(area)
                             .arg(info.type)
                             .arg(info.flags, 0, 16)
                             .arg(info.fontFamily, QString(info.text).replace(today, u"<today>"_s),
                                  colour(info.textColor), colour(info.fillColor))
                             .arg(info.lineWidth)
                             .arg(info.rows)
                             .arg(widths.join(u',')));
            // Type 2 marks the table; its area number, row count and column widths drive the cell
            // loop below.
            if (info.type == 2)
                table = info;
        }
        for (int row = 1; row <= table.rows; ++row) {
            QStringList cells;
            for (int column = 1; column <= table.columnWidths.size(); ++column) {
                KvFormWeaver::RectInfo cell;
                cell.page = page;
                cell.area = table.area;
                cell.row = row;
                cell.column = column;
                dialog.getTableRectInfo(cell);
                cells.append(u"%1{%2 0x%3 %4 %5}"_s.arg(cell.text)
                                 .arg(cell.type)
                                 .arg(cell.flags, 0, 16)
                                 .arg(colour(cell.fillColor), colour(cell.textColor)));
            }
            lines.append(u"  %1: %2"_s.arg(row).arg(cells.join(u" | "_s)));
        }
    }
    return lines.join(u'\n') + u'\n';
}

// The path starts at the source folder, so the golden files are found there whatever folder the
// test is run from.
void TestAPlanDialog::compareGolden(const QString& name, const QString& actual)
{
    const QString path = QStringLiteral(BRELVO_TEST_SOURCE_DIR) + u"/golden/"_s + name;
    QCOMPARE(actual, goldenText(path, actual, m_dir.path()));
}

// Pay puts 100.00 a month on Food. Seen by the week that is 100.00 * 12 / 52 = 23.08, rounded, and
// by the year 100.00 * 12 = 1,200.00. The choice has the indexes 0 to 3, so 7 and -1 lie just
// outside what can be shown and fall back to the month, index 2.
void TestAPlanDialog::opensOnStoredSpan_data()
{
    QTest::addColumn<QVariant>("span");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("payOnFood");

    QTest::newRow("nothing stored: month") << QVariant() << 2 << u"100.00"_s;
    QTest::newRow("week") << QVariant(1) << 1 << u"23.08"_s;
    QTest::newRow("year") << QVariant(3) << 3 << u"1,200.00"_s;
    QTest::newRow("out of range: month") << QVariant(7) << 2 << u"100.00"_s;
    QTest::newRow("negative: month") << QVariant(-1) << 2 << u"100.00"_s;
}

void TestAPlanDialog::opensOnStoredSpan()
{
    QFETCH(QVariant, span);
    QFETCH(int, shown);
    QFETCH(QString, payOnFood);

    // An invalid QVariant stands for a setting that was never written.
    if (span.isValid())
        doc().settings.setSetting(BrelvoSettingsBin::App, u"APlanDialog.span"_s, span);
    APlanDialog& dialog = open();
    QCOMPARE(dialog.cbSpan->currentIndex(), shown);
    QCOMPARE(dialog.model()->getSpan(), shown);
    // Column 0 is the name and column 1 the total, then come the incomes by name: Bonus in column
    // 2, Pay in column 3. Row 0 is Food, the first envelope by name.
    QCOMPARE(dialog.model()->data(dialog.model()->index(0, 3)).toString(), payOnFood);
    KvFormWeaver::RectInfo title;
    title.page = 1;
    title.area = 1;
    dialog.getRectInfo(title);
    QCOMPARE(title.text, u"Allocation Plan - "_s + dialog.cbSpan->itemText(shown));

    // With no stored size the dialog takes two thirds of the whole screen, not of the area left
    // free by panels. The product is formed before the division, as in the dialog: a width of 1024
    // gives 2048 / 3 = 682.
    const QSize screen = QGuiApplication::screens().first()->geometry().size();
    QCOMPARE(dialog.size(), QSize(2 * screen.width() / 3, 2 * screen.height() / 3));
    QCOMPARE(dialog.windowTitle(), u"Allocation Plan"_s);
    QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
    QCOMPARE(dialog.cbSpan->count(), 4);
}

void TestAPlanDialog::storedSizeIsBoundedOrIgnored_data()
{
    storedsize::addRows();
}

void TestAPlanDialog::storedSizeIsBoundedOrIgnored()
{
    // Inside this test the name stored is the fetched value and hides the member function
    // stored(), so settings cannot be read back here through that function.
    QFETCH(QVariant, stored);
    QFETCH(QString, expected);
    if (stored.isValid())
        doc().settings.setSetting(BrelvoSettingsBin::App, u"APlanDialog.size"_s, stored);
    QScreen* screen = m_window->screen();
    QVERIFY(screen);
    const QSize size = storedsize::expected(stored, expected, screen->availableSize());

    // Measured before the dialog is shown: a window of the stored size would not paint.
    APlanDialog& dialog = open();
    QCOMPARE(dialog.size(), size);

    // Shown, it is no smaller than its controls need.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // expandedTo takes the larger width and the larger height separately. The comparison is
    // retried because the window system may apply the final size only after the window is exposed.
    QTRY_COMPARE(dialog.size(), size.expandedTo(dialog.minimumSizeHint()));
}

// The rename is made in the grid's model only; it is accept() that carries it to the document,
// where the envelope is then found under its new name.
void TestAPlanDialog::okStoresAndSaves()
{
    APlanDialog& dialog = open();
    dialog.resize(700, 500);
    dialog.cbSpan->setCurrentIndex(0);
    QCOMPARE(dialog.model()->getSpan(), 0);
    QVERIFY(dialog.model()->setData(dialog.model()->index(0, 0), u"Groceries"_s));
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(stored(u"APlanDialog.span"_s).toInt(), 0);
    QCOMPARE(stored(u"APlanDialog.size"_s).toSize(), QSize(700, 500));
    QVERIFY(doc().envelopeList.envelopeExists(u"Groceries"_s));
}

void TestAPlanDialog::okRefusesAPlanThatCannotBeBooked()
{
    APlanDialog& dialog = open();
    APlanModel& model = *dialog.model();
    dialog.cbSpan->setCurrentIndex(3); // Bonus comes once a year: a yearly view stores as typed
    const QString full = u"9,999,999,999,999.99"_s;
    // Each row is looked up by name, and column 2 is Bonus. The line for Food alone just reaches
    // the limit, so the sum first goes over it at the next row, Fun, which is the line the message
    // names.
    for (const QString& name : {u"Food"_s, u"Fun"_s, u"Rent"_s})
        QVERIFY(model.setData(model.index(model.getItemRow(name), 2), full));
    // A second, harmless change, to show below that a refused plan is not written in part.
    QVERIFY(model.setData(model.index(model.getItemRow(u"Food"_s), 0), u"Groceries"_s));

    dialog.accept();
    QCOMPARE(m_prompter->boxes.size(), 1);
    QCOMPARE(m_prompter->boxes.first().title, u"Allocation Plan"_s);
    QCOMPARE(m_prompter->boxes.first().text,
             u"The plan cannot be saved: the income \"Bonus\" would come to more than "
             "9,999,999,999,999.99 (the largest amount a transaction can hold) with its line for "
             "the envelope \"Fun\"."_s);
    QVERIFY(dialog.result() != QDialog::Accepted);
    QCOMPARE(stored(u"APlanDialog.span"_s).toString(), u"<absent>"_s);
    // Nothing of the plan was written, the rename included.
    QCOMPARE(plan::describeLines(doc(), u"Bonus"_s), u"Food 12.00; Rent 24.00; = 36.00"_s);
    QVERIFY(doc().envelopeList.envelopeExists(u"Food"_s));
    QVERIFY(!doc().envelopeList.envelopeExists(u"Groceries"_s));

    // Mended in the open dialog, the plan saves and its income books.
    QVERIFY(model.setData(model.index(model.getItemRow(u"Fun"_s), 2), u"0"_s));
    QVERIFY(model.setData(model.index(model.getItemRow(u"Rent"_s), 2), u"-1.00"_s));
    dialog.accept();
    // Still the one box from the refusal: the second accept() raised none.
    QCOMPARE(m_prompter->boxes.size(), 1);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(plan::describeLines(doc(), u"Bonus"_s),
             u"Groceries 9,999,999,999,999.99; Rent -1.00; = 9,999,999,999,998.99"_s);
    XTemplate bonus = doc().templateList.getTemplate(u"Bonus"_s);
    bonus.date = QDate(2025, 1, 1);
    const int before = doc().xManager.getCount();
    doc().xManager.createXItem(bonus);
    // Three records: one for the split itself and one for each of its two lines.
    QCOMPARE(doc().xManager.getCount(), before + 3);
}

void TestAPlanDialog::okKeepsLinesTheGridDoesNotShow()
{
    // An income that puts part of itself on an envelope out of the plan: the grid shows only
    // Rent, and OK without an edit keeps the income whole.
    doc().clear();
    const int checking = plan::addAccount(doc(), u"Checking"_s);
    const int rent = plan::addEnvelope(doc(), u"Rent"_s);
    const int savings = plan::addEnvelope(doc(), u"Savings"_s, false);
    XTemplate salary = plan::income(u"Salary"_s, XTemplateType::ActMult, checking, 1, 1, 2);
    salary.actLines = {fixture::line(XTemplateType::ActMultKid, -1, rent, 120000),
                       fixture::line(XTemplateType::ActMultKid, -1, savings, 30000)};
    salary.amount = KvDecimal::fromCount(150000);
    doc().templateList.create(salary);

    APlanDialog& dialog = open();
    QCOMPARE(dialog.model()->getActiveItemCount(), 1);
    // The footer of the income's column counts only the rows in the grid, 1,200.00, while the
    // income itself is 1,500.00. Saving from the footer would lose the 300.00 for Savings.
    QCOMPARE(dialog.model()->footerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
             u"1,200.00"_s);
    // Clicks the real button instead of calling accept(), so the button's connection is tested as
    // well.
    dialog.buttonBox->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(m_prompter->boxes.isEmpty());
    QCOMPARE(plan::describeLines(doc(), u"Salary"_s),
             u"Rent 1,200.00; Savings 300.00; = 1,500.00"_s);
    // Keeping the hidden line must not pull its envelope into the plan.
    QCOMPARE(plan::planEnvelopes(doc()), QStringList{u"Rent"_s});
}

void TestAPlanDialog::cancelStoresNothing()
{
    APlanDialog& dialog = open();
    dialog.cbSpan->setCurrentIndex(3);
    QVERIFY(dialog.model()->setData(dialog.model()->index(0, 0), u"Groceries"_s));
    dialog.reject();
    // The dialog is destroyed before the settings are read, so that anything it or its grid writes
    // while closing is covered. The reference named dialog must not be used after this.
    m_dialog.reset();
    QCOMPARE(stored(u"APlanDialog.span"_s).toString(), u"<absent>"_s);
    QCOMPARE(stored(u"APlanDialog.size"_s).toString(), u"<absent>"_s);
    QVERIFY(!doc().envelopeList.envelopeExists(u"Groceries"_s));
    // The grid's own state is kept all the same.
    QCOMPARE(stored(u"APlanModel::sortField"_s).toInt(), 256);
    QCOMPARE(stored(u"APlanView::AmountWidth"_s).toDouble(), 50.0);
}

// An ampersand is doubled in the entry because a single one in an action's text marks the shortcut
// letter. The names come sorted, although Gift is created before A&B. Without the extra templates
// only Pay and Bonus exist; both are already in the plan, so the menu stays empty.
void TestAPlanDialog::addMenu_data()
{
    QTest::addColumn<bool>("extra");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("only splits out of the plan, by name")
        << true << QStringList{u"A&&B#1"_s, u"Gift#1"_s, u"-"_s, u"Add New Template...#2"_s};
    QTest::newRow("none qualifies") << false << QStringList{};
}

void TestAPlanDialog::addMenu()
{
    QFETCH(bool, extra);
    QFETCH(QStringList, expected);

    if (extra) {
        XTemplate gift = plan::income(u"Gift"_s, XTemplateType::ActMult, 1, 1, 1, 2);
        gift.inPlan = false;
        doc().templateList.create(gift);
        XTemplate both = plan::income(u"A&B"_s, XTemplateType::EnvMult, 1, 1, 1, 2);
        both.inPlan = false;
        both.envelope = 0;
        doc().templateList.create(both);
        // In no plan either, but a simple template and not a split, so it must not appear in the
        // menu.
        XTemplate simple = plan::income(u"Coffee"_s, XTemplateType::Simple, 1, 1, 1, 2);
        simple.inPlan = false;
        doc().templateList.create(simple);
    }
    APlanDialog& dialog = open();
    QMenu menu;
    // The result tells whether there is anything to choose from; false goes with an empty menu.
    QCOMPARE(dialog.fillAddMenu(menu), !expected.isEmpty());
    QCOMPARE(entries(menu), expected);

    if (extra) {
        // The name comes back from the entry's text as the template list holds it.
        dialog.doAddMenu(menu.actions().first());
        QCOMPARE(dialog.model()->getTemplates().last().name, u"A&B"_s);
    }
}

void TestAPlanDialog::addWithoutChoiceCreatesAtOnce_data()
{
    QTest::addColumn<bool>("emptyList");
    QTest::newRow("no template at all") << true;
    QTest::newRow("every split in the plan") << false;
}

// With nothing to offer, onAdd() opens the dialog for a new template directly instead of showing a
// menu. The two rows reach that by different ways: an empty template list, and a list whose splits
// are all in the plan. The scripted answer cancels the dialog.
void TestAPlanDialog::addWithoutChoiceCreatesAtOnce()
{
    QFETCH(bool, emptyList);
    if (emptyList)
        doc().templateList.clear();
    QStringList opened;
    m_prompter->onDialog = [&](QDialog& dialog) {
        opened.append(QString::fromLatin1(dialog.metaObject()->className()));
        return int(QDialog::Rejected);
    };
    APlanDialog& dialog = open();
    dialog.onAdd();
    QCOMPARE(opened, QStringList{u"XTemplateNewDialog"_s});
}

// Walks one dialog through the commands of its three menus in turn, so each step starts from the
// state the last one left. The handlers are given made-up entries, which spares the test from
// popping up a menu.
void TestAPlanDialog::menuCommands()
{
    XTemplate gift = plan::income(u"Gift"_s, XTemplateType::ActMult, 1, 1, 1, 2);
    gift.inPlan = false;
    doc().templateList.create(gift);
    QStringList opened;
    m_prompter->onDialog = [&](QDialog& d) {
        opened.append(QString::fromLatin1(d.metaObject()->className()));
        return int(QDialog::Rejected);
    };
    APlanDialog& dialog = open();
    const auto names = [&dialog] {
        QStringList result;
        for (const XTemplate& t : dialog.model()->getTemplates())
            result.append(t.name);
        return result;
    };

    QMenu remove;
    dialog.fillRemoveMenu(remove);
    // The extra parentheses are needed because braces do not keep a list's commas from separating
    // macro arguments.
    QCOMPARE(entries(remove),
             (QStringList{u"Bonus#1"_s, u"Pay#1"_s, u"-"_s, u"Remove All Templates#2"_s}));
    QMenu print;
    dialog.fillPrintMenu(print);
    QCOMPARE(entries(print), (QStringList{u"Print Plan#1"_s, u"Preview Plan#2"_s,
                                          u"Export Plan#3"_s, u"Copy Plan to Clipboard#4"_s}));

    dialog.doAddMenu(action(u"Gift"_s, 1));
    // An added income goes to the end and is not sorted in: Gift stands after Pay.
    QCOMPARE(names(), (QStringList{u"Bonus"_s, u"Pay"_s, u"Gift"_s}));
    dialog.doAddMenu(action(u"Add New Template..."_s, 2));
    QCOMPARE(opened, QStringList{u"XTemplateNewDialog"_s});
    dialog.doRemoveMenu(action(u"Pay"_s, 1));
    QCOMPARE(names(), (QStringList{u"Bonus"_s, u"Gift"_s}));
    dialog.doRemoveMenu(action(u"Remove All Templates"_s, 2));
    QVERIFY(names().isEmpty());
    // Removing every income leaves the envelope rows in place, with totals of zero, as the copied
    // text below shows.
    QCOMPARE(dialog.model()->data(dialog.model()->index(0, 0)).toString(), u"Food"_s);

    // Each line has ten cells, and so nine tabs, however few incomes there are: name, total and
    // eight columns, all blank here.
    dialog.doPrintAction(action(u"Copy Plan to Clipboard"_s, 4));
    QCOMPARE(
        QGuiApplication::clipboard()->text(),
        u"Envelope\tTotal\t\t\t\t\t\t\t\t\nFood\t0.00\t\t\t\t\t\t\t\t\nFun\t0.00\t\t\t\t\t\t\t\t\n"
        "Rent\t0.00\t\t\t\t\t\t\t\t\nTotal\t0.00\t\t\t\t\t\t\t\t\n"_s);
    dialog.doPrintAction(action(u"Preview Plan"_s, 2));
    QCOMPARE(opened.last(), u"PrintPreviewDialog"_s);
    dialog.doPrintAction(action(u"Print Plan"_s, 1));
    QCOMPARE(opened.last(), u"QPrintDialog"_s);
    dialog.doPrintAction(action(u"Export Plan"_s, 3));
    // No file answer is queued, so this export ends as if cancelled; the recorded request is
    // enough to show that the command arrived.
    QCOMPARE(m_prompter->files.size(), 1);
}

// The dialog opens sorted by name: Food, Fun, Rent. The document was built in the order Food,
// Rent, Fun, so the second row tells the two orders apart.
void TestAPlanDialog::unsortRestoresTreeOrder()
{
    APlanDialog& dialog = open();
    QCOMPARE(dialog.model()->data(dialog.model()->index(1, 0)).toString(), u"Fun"_s);
    dialog.onUnsort();
    QStringList names;
    for (int r = 0; r < 3; ++r)
        names.append(dialog.model()->data(dialog.model()->index(r, 0)).toString());
    QCOMPARE(names, (QStringList{u"Food"_s, u"Rent"_s, u"Fun"_s}));
}

// A page's table has 70 rows: headings in row 1, totals in row 70 and 68 plan rows between them.
// The cases stand on both sides of each page boundary, and 137 = 2 * 68 + 1 needs a third page. A
// plan without rows still prints one page.
void TestAPlanDialog::pageCount_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pages");

    QTest::newRow("no row") << 0 << 1;
    QTest::newRow("one row") << 1 << 1;
    QTest::newRow("a full page") << 68 << 1;
    QTest::newRow("one more") << 69 << 2;
    QTest::newRow("two full pages") << 136 << 2;
    QTest::newRow("and one more") << 137 << 3;
}

void TestAPlanDialog::pageCount()
{
    QFETCH(int, rows);
    QFETCH(int, pages);

    buildRows(rows);
    APlanDialog& dialog = open();
    KvFormWeaver weaver;
    // Only the document's question is connected, which is what the page count is worked out from.
    // The cells below are asked of the dialog directly.
    connect(&weaver, &KvFormWeaver::getDocInfo, &dialog, &APlanDialog::getDocInfo);
    QCOMPARE(weaver.getPageCount(), pages);

    // Every plan row is printed once, in the grid's order; the rest of the last page is empty.
    QStringList printed;
    int emptyRows = 0;
    for (int page = 1; page <= pages; ++page) {
        for (int row = 2; row <= 69; ++row) {
            KvFormWeaver::RectInfo cell;
            cell.page = page;
            cell.area = 2;
            cell.row = row;
            cell.column = 1;
            dialog.getTableRectInfo(cell);
            if (cell.text.isEmpty())
                ++emptyRows;
            else
                printed.append(cell.text);
        }
    }
    QCOMPARE(printed.size(), rows);
    for (int i = 0; i < rows; ++i)
        QCOMPARE(printed.at(i), u"Envelope %1"_s.arg(i + 1, 3, 10, QLatin1Char('0')));
    // With 69 rows on two pages, 2 * 68 - 69 = 67 rows stay empty.
    QCOMPARE(emptyRows, pages * 68 - rows);
}

void TestAPlanDialog::answersToWeaverGolden()
{
    // One row more than a page holds, so the golden file covers both a full page and one with a
    // single plan row.
    buildRows(69);
    open();
    compareGolden(u"aplan-69-rows.txt"_s, weaverDump());
}

// The scripted print dialog sets the printer to write a PDF file, so the test needs no real
// printer. Any other dialog is refused, and then the file would be missing.
void TestAPlanDialog::printsOnePageToPdf()
{
    const QString pdf = m_dir.filePath(u"plan.pdf"_s);
    m_prompter->onDialog = [&](QDialog& dialog) {
        auto* print = qobject_cast<QPrintDialog*>(&dialog);
        if (!print)
            return int(QDialog::Rejected);
        print->printer()->setOutputFormat(QPrinter::PdfFormat);
        print->printer()->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    };
    APlanDialog& dialog = open();
    dialog.reportPrint();
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The lookahead keeps the page tree's /Pages entry from being counted as a page. Reading the
    // file as Latin-1 turns every byte into one character, so the binary parts of the PDF cannot
    // upset the search.
    static const QRegularExpression page(u"/Type\\s*/Page(?![a-zA-Z])"_s);
    QCOMPARE(QString::fromLatin1(file.readAll()).count(page), 1);
}

void TestAPlanDialog::previewShowsPages()
{
    buildRows(69);
    // Stays 0 if no preview dialog comes up, so the comparison at the end also proves that one
    // did.
    int pages = 0;
    m_prompter->onDialog = [&](QDialog& dialog) {
        if (auto* preview = qobject_cast<PrintPreviewDialog*>(&dialog))
            pages = preview->pageCount();
        return int(QDialog::Accepted);
    };
    APlanDialog& dialog = open();
    dialog.reportPreview();
    QCOMPARE(pages, 2);
}

// The envelope's name holds double quotes, which would otherwise end a CSV field early. The golden
// file fixes how they are written.
void TestAPlanDialog::exportGolden()
{
    doc().envelopeList.getEnvelopeByName(u"Fun"_s)->setField(EnvelopeField::Name, u"Fun \"Out\""_s);
    QDir(m_dir.path()).mkpath(u"x"_s);
    const QString path = m_dir.filePath(u"x/plan.csv"_s);
    m_prompter->fileAnswers.enqueue(path);
    APlanDialog& dialog = open();
    dialog.reportExport();

    QCOMPARE(m_prompter->files.first().mode, Prompter::FileRequest::Mode::Save);
    QCOMPARE(m_prompter->files.first().caption, u"Open File for Export"_s);
    // No folder has been stored yet, so the proposal is an empty folder followed by the file name.
    QCOMPARE(m_prompter->files.first().dir, u"/aplan.csv"_s);
    QCOMPARE(m_prompter->files.first().filter, u"CSV Text (*.csv)"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    compareGolden(u"aplan-export.csv"_s, QString::fromUtf8(file.readAll()));
    const QString folder = m_dir.filePath(u"x"_s);
    // After a successful export both settings hold the folder, without the file name.
    QCOMPARE(stored(u"Default.ExportDir"_s).toString(), folder);
    QCOMPARE(stored(u"APlanDialog.ExportFileName"_s).toString(), folder);

    // The next export proposes the folder.
    dialog.reportExport();
    QCOMPARE(m_prompter->files.last().dir, folder);
}

// Only the general export folder is stored here, so the proposal is that folder with aplan.csv.
// With no answer queued the request counts as cancelled, which must leave both settings as they
// were and show no message.
void TestAPlanDialog::exportCancelled()
{
    doc().settings.setSetting(BrelvoSettingsBin::App, u"Default.ExportDir"_s, m_dir.path());
    APlanDialog& dialog = open();
    dialog.reportExport();
    QCOMPARE(m_prompter->files.size(), 1);
    QCOMPARE(m_prompter->files.first().dir, m_dir.filePath(u"aplan.csv"_s));
    QCOMPARE(stored(u"Default.ExportDir"_s).toString(), m_dir.path());
    QCOMPARE(stored(u"APlanDialog.ExportFileName"_s).toString(), u"<absent>"_s);
    QVERIFY(m_prompter->boxes.isEmpty());
}

void TestAPlanDialog::exportFailureIsShown()
{
    // A folder that is a file cannot hold the export, whoever runs the test.
    QFile blocker(m_dir.filePath(u"blocker"_s));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    // Closing leaves an empty file of this name on disk, and the path below treats it as a folder.
    blocker.close();
    const QString path = m_dir.filePath(u"blocker/plan.csv"_s);
    m_prompter->fileAnswers.enqueue(path);
    APlanDialog& dialog = open();
    dialog.reportExport();
    QCOMPARE(m_prompter->boxes.size(), 1);
    QCOMPARE(m_prompter->boxes.first().title, u"Export Plan"_s);
    // The message shows the path with the platform's own separators, so the expected text is
    // converted before the search. The second argument prints the whole message if the path is not
    // in it.
    QVERIFY2(m_prompter->boxes.first().text.contains(QDir::toNativeSeparators(path)),
             qPrintable(m_prompter->boxes.first().text));
    // A failed export must not become the folder proposed next time.
    QCOMPARE(stored(u"Default.ExportDir"_s).toString(), u"<absent>"_s);
    QCOMPARE(stored(u"APlanDialog.ExportFileName"_s).toString(), u"<absent>"_s);
}

void TestAPlanDialog::copyGolden()
{
    // The same quoted name as in the export test, since the clipboard text treats quotes in
    // another way than the CSV file does.
    doc().envelopeList.getEnvelopeByName(u"Fun"_s)->setField(EnvelopeField::Name, u"Fun \"Out\""_s);
    APlanDialog& dialog = open();
    dialog.reportCopy();
    compareGolden(u"aplan-copy.txt"_s, QGuiApplication::clipboard()->text());
}

QList<QStringList> TestAPlanDialog::printedLines()
{
    // The answers the dialog gives a weaver, as the weaver asks for them when it draws pages
    // for the printer or the preview.
    KvFormWeaver weaver;
    ReportOutput::connectWeaver(weaver, m_dialog.get());
    QMap<std::tuple<int, int, int>, QString> texts; // page, row, column
    // Connected after the dialog on purpose. Slots run in the order they were connected, so the
    // dialog has already filled info when its text is noted here; the other way round every text
    // would be empty.
    connect(&weaver, &KvFormWeaver::getTableRectInfo, this, [&](KvFormWeaver::RectInfo& info) {
        texts.insert({info.page, info.row, info.column}, info.text);
    });
    const int pages = weaver.getPageCount();
    for (int page = 1; page <= pages; ++page)
        weaver.getPageRects(page);

    // A cell the weaver never asked about comes back as an empty string, the same as one the
    // dialog left empty.
    const auto line = [&](int page, int row) {
        QStringList cells;
        for (int column = 1; column <= 10; ++column)
            cells.append(texts.value({page, row, column}));
        return cells;
    };
    QList<QStringList> lines{line(1, 1)};
    // Lives outside the page loop, so an empty row on one page also forbids filled rows on every
    // later page.
    bool ended = false;
    for (int page = 1; page <= pages; ++page) {
        if (line(page, 1) != lines.first() || line(page, 70) != line(1, 70)) {
            // QFAIL cannot be used here: it contains a plain return, and this function returns a
            // value. The caller then gets an empty list.
            QTest::qFail("a page with other headings or totals", __FILE__, __LINE__);
            return {};
        }
        for (int row = 2; row <= 69; ++row) {
            const QStringList cells = line(page, row);
            const bool empty = cells.join(QString()).isEmpty();
            if (!empty && ended) {
                QTest::qFail("an empty printed row above a filled one", __FILE__, __LINE__);
                return {};
            }
            ended = ended || empty;
            if (!empty)
                lines.append(cells);
        }
    }
    // Any page would do, since the loop has checked that all pages carry the same totals.
    lines.append(line(1, 70));
    return lines;
}

QList<QStringList> TestAPlanDialog::exportedLines()
{
    // The number of file requests so far makes the name new each time: the first export of a test
    // writes lines-0.csv, the next lines-1.csv.
    const QString path = m_dir.filePath(u"lines-%1.csv"_s.arg(m_prompter->files.size()));
    m_prompter->fileAnswers.enqueue(path);
    m_dialog->reportExport();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A field may be matched up to the next double quote because the export writes quotes within a
    // text as apostrophes. Empty fields match too, so the cells keep their column numbers.
    static const QRegularExpression field(u"\"([^\"]*)\""_s);
    QList<QStringList> lines;
    for (const QString& text : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        QStringList cells;
        for (const QRegularExpressionMatch& m : field.globalMatch(text))
            cells.append(m.captured(1));
        lines.append(cells);
    }
    return lines;
}

QList<QStringList> TestAPlanDialog::copiedLines()
{
    m_dialog->reportCopy();
    QList<QStringList> lines;
    for (const QString& text :
         QGuiApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts))
        lines.append(text.split(u'\t'));
    return lines;
}

// Each case clears one envelope and names one blank row, so the number of named rows stays the
// same while a gap opens. With 69 envelopes, 68 remain and Zeta makes 69 again, one more than a
// page holds. In the small plan, row 3 is the first blank row after Food, Fun and Rent.
void TestAPlanDialog::outputsHoldEveryNamedRowOnce_data()
{
    QTest::addColumn<int>("envelopes"); // 0: the small plan
    QTest::addColumn<QString>("cleared");
    QTest::addColumn<int>("named"); // the grid row of the blank row given a name
    QTest::addColumn<int>("pages");

    QTest::newRow("the first row cleared, a blank row named below") << 0 << u"Food"_s << 10 << 1;
    QTest::newRow("69 rows: the new one on the second page") << 69 << u"Envelope 001"_s << 120 << 2;
    QTest::newRow("a row cleared in the middle") << 0 << u"Fun"_s << 3 << 1;
}

void TestAPlanDialog::outputsHoldEveryNamedRowOnce()
{
    QFETCH(int, envelopes);
    QFETCH(QString, cleared);
    QFETCH(int, named);
    QFETCH(int, pages);

    if (envelopes > 0)
        buildRows(envelopes);
    APlanDialog& dialog = open();
    APlanModel& model = *dialog.model();
    // Taken from the grid before it is edited, with the cleared name left out and the new one
    // added; sorted, because it is compared with names sorted in the same way.
    QStringList expected;
    for (const APlanModel::Item& item : model.getItems()) {
        if (!item.name.isEmpty() && item.name != cleared)
            expected.append(item.name);
    }
    expected.append(u"Zeta"_s);
    expected.sort();

    // Left where they are in the grid, as a user leaves them: no sort puts them in order.
    QVERIFY(model.setData(model.index(model.getItemRow(cleared), 0), QString()));
    QVERIFY(!model.getItems().at(named).name.size());
    QVERIFY(model.setData(model.index(named, 0), u"Zeta"_s));
    // The incomes start in column 2, so the last of n is in column n + 1: column 3 in the small
    // plan, and column 2 in the plan from buildRows, which has only Pay.
    const int pay = model.getTemplates().size() + 1; // Pay is the last template, by name
    QVERIFY(model.setData(model.index(named, pay), u"7.25"_s));
    QCOMPARE(model.getActiveItemCount(), expected.size());

    int previewPages = 0;
    m_prompter->onDialog = [&](QDialog& d) {
        if (auto* preview = qobject_cast<PrintPreviewDialog*>(&d))
            previewPages = preview->pageCount();
        return int(QDialog::Accepted);
    };
    dialog.reportPreview();
    QCOMPARE(previewPages, pages);

    // The three lists are made one after another from the same open dialog, so a difference
    // between them comes from the output and not from the plan.
    const QList<std::pair<const char*, QList<QStringList>>> outputs = {
        {"printed", printedLines()}, {"exported", exportedLines()}, {"copied", copiedLines()}};
    for (const auto& [output, lines] : outputs) {
        const QByteArray what = output;
        // Two lines more than there are named rows: the headings and the totals.
        QVERIFY2(lines.size() == expected.size() + 2, what);
        QCOMPARE(lines.first().first(), u"Envelope"_s);
        QStringList names;
        for (int i = 1; i < lines.size() - 1; ++i)
            names.append(lines.at(i).first());
        // In the grid's order: by name, as the view sorted it, with Zeta where it was named.
        QStringList gridOrder;
        for (const APlanModel::Item& item : model.getItems()) {
            if (!item.name.isEmpty())
                gridOrder.append(item.name);
        }
        // Two checks on the same names: first their order against the grid, then, sorted, against
        // the expected set, which a lost or repeated row would fail.
        QVERIFY2(names == gridOrder, what);
        names.sort();
        QVERIFY2(names == expected, what);
        // Every money column of the rows adds up to the totals line.
        const QStringList totals = lines.last();
        QCOMPARE(totals.first(), u"Total"_s);
        // Column 1 is the total and the incomes follow, which makes the last used column the
        // number of incomes plus 1. The columns after it are blank and hold nothing to add.
        for (int c = 1; c < model.getTemplates().size() + 2; ++c) {
            KvDecimal sum;
            for (int i = 1; i < lines.size() - 1; ++i)
                sum += KvDecimal(lines.at(i).at(c));
            QVERIFY2(sum.toString(1) == totals.at(c),
                     qPrintable(u"%1 column %2: %3 against %4"_s.arg(QString::fromLatin1(what))
                                    .arg(c)
                                    .arg(sum.toString(1), totals.at(c))));
        }
    }
}

// A spreadsheet takes a cell starting with one of these signs for a formula, so the outputs put an
// apostrophe in front. A sign further inside, or a lone minus, is left as it is. An envelope loses
// a leading tab or carriage return by trimming, while an income's heading keeps it; on the
// clipboard the part after that character can start a cell of its own and gets a second
// apostrophe. The CSV file also turns double quotes into apostrophes; the clipboard keeps them.
void TestAPlanDialog::textCannotRunAsFormula_data()
{
    // One name for an envelope (which trims its name) and for an income: the envelope's cell
    // and the income's heading as the CSV file and the clipboard hold them.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("csvCell");
    QTest::addColumn<QString>("copiedCell");
    QTest::addColumn<QString>("csvHeading");
    QTest::addColumn<QString>("copiedHeading");

    const QString link = u"=HYPERLINK(\"http://x.test\",\"Pay\")"_s;
    QTest::newRow("=") << link << u"'=HYPERLINK('http://x.test','Pay')"_s << u'\'' + link
                       << u"'=HYPERLINK('http://x.test','Pay')"_s << u'\'' + link;
    QTest::newRow("+") << u"+1+2"_s << u"'+1+2"_s << u"'+1+2"_s << u"'+1+2"_s << u"'+1+2"_s;
    QTest::newRow("-") << u"-2+3"_s << u"'-2+3"_s << u"'-2+3"_s << u"'-2+3"_s << u"'-2+3"_s;
    QTest::newRow("@") << u"@SUM(A1:A9)"_s << u"'@SUM(A1:A9)"_s << u"'@SUM(A1:A9)"_s
                       << u"'@SUM(A1:A9)"_s << u"'@SUM(A1:A9)"_s;
    QTest::newRow("tab") << u"\t=1+2"_s << u"'=1+2"_s << u"'=1+2"_s << u"'\t=1+2"_s
                         << u"'\t'=1+2"_s;
    QTest::newRow("carriage return")
        << u"\r=1+2"_s << u"'=1+2"_s << u"'=1+2"_s << u"'\r=1+2"_s << u"'\r'=1+2"_s;
    QTest::newRow("a sign inside") << u"Save=Spend"_s << u"Save=Spend"_s << u"Save=Spend"_s
                                   << u"Save=Spend"_s << u"Save=Spend"_s;
    QTest::newRow("a minus alone") << u"-"_s << u"-"_s << u"-"_s << u"-"_s << u"-"_s;
}

void TestAPlanDialog::textCannotRunAsFormula()
{
    QFETCH(QString, name);
    QFETCH(QString, csvCell);
    QFETCH(QString, copiedCell);
    QFETCH(QString, csvHeading);
    QFETCH(QString, copiedHeading);

    doc().envelopeList.getEnvelopeByName(u"Fun"_s)->setField(EnvelopeField::Name, name);
    XTemplate pay = doc().templateList.getTemplate(u"Pay"_s);
    // The income is taken out under its old name and put back under the new one, so the plan still
    // has two incomes.
    doc().templateList.remove(u"Pay"_s);
    pay.name = name;
    doc().templateList.create(pay);
    APlanDialog& dialog = open();
    APlanModel& model = *dialog.model();
    QCOMPARE(model.getTemplates().size(), 2);
    // Incomes stand in name order, so the renamed one can come before or after Bonus: +1+2 goes to
    // column 2, Save=Spend to column 3.
    const int column = model.getTemplates().first().name == name ? 2 : 3;
    // A negative amount in the row: money keeps its minus.
    const int row = model.getItemRow(name.trimmed());
    QVERIFY(row != -1);
    // Bonus has no line for this envelope, so the total beside the name is also -25.50. That is
    // the cell the checks below look for, and it must have no apostrophe.
    QVERIFY(model.setData(model.index(row, column), u"-25.50"_s));

    const QString path = m_dir.filePath(u"formula.csv"_s);
    m_prompter->fileAnswers.enqueue(path);
    dialog.reportExport();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString csv = QString::fromUtf8(file.readAll());
    const QString heading = column == 2 ? u"\"Envelope\",\"Total\",\"%1\",\"Bonus\","_s
                                        : u"\"Envelope\",\"Total\",\"Bonus\",\"%1\","_s;
    QVERIFY2(csv.startsWith(heading.arg(csvHeading)), qPrintable(csv));
    // The line break in front ties the match to the start of a row, so the same name in the
    // heading line cannot satisfy it.
    QVERIFY2(csv.contains(u"\n\"%1\",\"-25.50\","_s.arg(csvCell)), qPrintable(csv));

    dialog.reportCopy();
    const QString copied = QGuiApplication::clipboard()->text();
    const QString copiedHead =
        column == 2 ? u"Envelope\tTotal\t%1\tBonus\t"_s : u"Envelope\tTotal\tBonus\t%1\t"_s;
    QVERIFY2(copied.startsWith(copiedHead.arg(copiedHeading)), qPrintable(copied));
    QVERIFY2(copied.contains(u"\n%1\t-25.50\t"_s.arg(copiedCell)), qPrintable(copied));
}

// The prompter records the address instead of opening a browser. Only its ending is checked, which
// names the topic and does not depend on where the help is kept.
void TestAPlanDialog::helpOpensTopic()
{
    APlanDialog& dialog = open();
    dialog.onHelpRequested();
    QCOMPARE(m_prompter->urls.size(), 1);
    QVERIFY(m_prompter->urls.first().toString().endsWith(u"Allocation_Plan"_s));
}

// Supplies main() with the application object that the windows and the clipboard need. The moc
// output is included after it because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_MAIN(TestAPlanDialog)
#include "tst_aplandialog.moc"
