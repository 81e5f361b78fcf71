/*
 * Checks how the plan grid is built from a budget, how edits change its rows and amounts, and what
 * saving writes back. For each test or data row, init() builds a new window and budget, open()
 * puts a model on it, and the test edits that model and calls save(). Results are then compared as
 * text: dump() for the grid, describeLines() for the stored templates. The budget lives in the
 * window and the model works on it, so the window must exist before open() and outlive the model.
 * Edits stay in the model until save(), so a check on doc() before then sees the old budget.
 */
#include "aplanmodel.h"
#include "messageboxdialog.h"
#include "planfixture.h"
#include "xtemplatenewdialog.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

// The Allocation Plan model without a view, over the small plan budget.
class TestAPlanModel : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase() once, but init() and cleanup() around every data row of every
    // test. No edit, setting or saved template therefore carries over from one row to the next.
    void initTestCase();
    void init();
    void cleanup();

    // A slot ending in _data fills the table for the slot of the same name without the ending,
    // which then runs once for each row. The pairing is by name alone, so both must be renamed
    // together.
    void convert_data();
    void convert();
    void grid_data();
    void grid();
    void flagsFollowRows();
    void setAmount_data();
    void setAmount();
    void refusedEdits_data();
    void refusedEdits();
    void namingRows();
    void sorting_data();
    void sorting();
    void rowKeys();
    void save_data();
    void save();
    void saveKeepsLinesTheGridDoesNotShow_data();
    void saveKeepsLinesTheGridDoesNotShow();
    void saveRefusesWhatCannotBeBooked_data();
    void saveRefusesWhatCannotBeBooked();
    void saveWritesLineKinds();
    void ninthTemplateLeavesPlan();
    void addAndRemoveTemplates();
    void clearKeepsRows();
    void newTemplateThroughDialog();
    void sortStateKept();

private:
    // Replaces the current model and returns the new one. The reference is good until the next
    // open() or reset of m_model, so a test that opens twice must go on with the second reference.
    APlanModel& open();
    BrelvoData& doc() { return m_window->data; }
    // The grid's display texts, one line a named row plus the footer, cells joined by "|".
    QString dump() const;
    // The row that stands for the envelope of that name at init.
    int rowOf(const QString& envelope) const;
    // Column of a plan template by name.
    int columnOf(const QString& name) const;
    // Failures inside edit() end only edit() itself, since the Qt Test macros just return from the
    // function they stand in. Callers in a loop check QTest::currentTestFailed() after each step,
    // or they would go on to save a half-edited plan.
    void edit(const QString& step);

    // Members are destroyed in reverse order, so if cleanup() has not run, the tester still goes
    // before the model, the model before the window, and the directory last. Keep that order when
    // adding a member.
    QTemporaryDir m_dir;
    std::unique_ptr<MainWindowBase> m_window;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    std::unique_ptr<APlanModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void TestAPlanModel::initTestCase()
{
    // This must hold before the settings are pointed at the directory, as an invalid one has no
    // usable path for them.
    QVERIFY(m_dir.isValid());
    plan::useSettingsIn(m_dir);
}

void TestAPlanModel::init()
{
    // The model keeps its sort field and order in the settings, as sortStateKept() shows, and the
    // notice switch of setAmount() is there too. Without this, one test's sorting would change the
    // row order that the next one expects.
    clearAppSettings();
    m_window = std::make_unique<MainWindowBase>();
    m_prompter = std::make_unique<ScriptedPrompter>();
    plan::build(doc());
}

void TestAPlanModel::cleanup()
{
    // The tester watches the model and the model works on the window's data, so they are torn down
    // from the outside in. The window goes last because the model may still reach its settings
    // while being destroyed.
    m_tester.reset();
    m_model.reset();
    m_prompter.reset();
    m_window.reset();
}

APlanModel& TestAPlanModel::open()
{
    // The tester goes first so that it doesn't outlive the model it watches. The assignment below
    // builds the new model before it deletes the old one; a test that needs the old model gone
    // before the new one reads the budget or settings resets m_model itself.
    m_tester.reset();
    m_model = std::make_unique<APlanModel>();
    // From here on the tester checks the model's signals and indexes at each change and reports a
    // breach as a failure of the running test. Every edit in this file is thereby also a check of
    // the model's contract with views.
    m_tester = std::make_unique<QAbstractItemModelTester>(
        m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    return *m_model;
}

QString TestAPlanModel::dump() const
{
    QStringList lines;
    const int columns = m_model->columnCount();
    QStringList header;
    // All ten columns are joined, also those without a template, so an unused column shows up as
    // an empty cell between two bars. Expected texts must carry those trailing bars.
    for (int c = 0; c < columns; ++c)
        header.append(m_model->headerData(c, Qt::Horizontal).toString());
    lines.append(header.join(u'|'));
    for (int r = 0; r < m_model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < columns; ++c)
            cells.append(m_model->data(m_model->index(r, c)).toString());
        // A row without a name gives no valid data in column 0, and that is what leaves the blank
        // rows out. They are skipped and not counted, so the number of blank rows has to be
        // checked separately, as grid() does.
        if (m_model->data(m_model->index(r, 0)).isValid())
            lines.append(cells.join(u'|'));
    }
    QStringList footer;
    for (int c = 0; c < columns; ++c)
        footer.append(m_model->footerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    lines.append(footer.join(u'|'));
    return lines.join(u'\n');
}

int TestAPlanModel::rowOf(const QString& envelope) const
{
    // The search goes by envelope id and not by the name in the row. A row keeps its id when it is
    // renamed or cleared, so "Food" still finds the same row after "Food>Rent". The place in
    // getItems() is the row number under the current sorting, so a result is stale after
    // sortByField().
    const int id = plan::envelopeId(m_window->data, envelope);
    const QList<APlanModel::Item>& items = m_model->getItems();
    for (int r = 0; r < items.size(); ++r) {
        if (items.at(r).envelopeId == id)
            return r;
    }
    return -1;
}

int TestAPlanModel::columnOf(const QString& name) const
{
    const QList<XTemplate>& templates = m_model->getTemplates();
    for (int k = 0; k < templates.size(); ++k) {
        // Templates sit in the list in column order behind the two leading columns, Envelope and
        // Total. With Bonus and Pay in the plan, Pay is at 1 in the list and so in column 3.
        if (templates.at(k).name == name)
            return k + APlanModel::FirstTemplateColumn;
    }
    return -1;
}

// "Food>Rent": the row of envelope Food is named Rent ("Food>" clears it); "+Spare": the first
// blank row is named Spare; "Spare:Pay=20.00": the amount typed in the Pay column of the first
// row named Spare.
void TestAPlanModel::edit(const QString& step)
{
    // The marks are tested in this order: a leading "+", then ">", and what is left is taken as an
    // amount. An envelope name holding one of these marks can't be used in a step.
    if (step.startsWith(u'+')) {
        const QList<APlanModel::Item>& items = m_model->getItems();
        for (int r = 0; r < items.size(); ++r) {
            // An empty name alone isn't enough, because a cleared row also has one but still
            // carries the id of its envelope. Asking for the id -1 as well makes sure that "+Food"
            // lands on an unused row and not on the one just cleared.
            if (items.at(r).name.isEmpty() && items.at(r).envelopeId == -1) {
                QVERIFY(m_model->setData(m_model->index(r, 0), step.mid(1)));
                return;
            }
        }
        QFAIL("no blank row");
    }
    if (step.contains(u'>')) {
        // Both rows of a swap can be addressed by their original envelopes: after "Food>Rent", the
        // step "Rent>Food" still finds the row that began as Rent, though two rows bear that name
        // by then. A lookup by name would be ambiguous there.
        const int row = rowOf(step.section(u'>', 0, 0));
        QVERIFY(row != -1);
        QVERIFY(m_model->setData(m_model->index(row, 0), step.section(u'>', 1)));
        return;
    }
    // For "Spare:Pay=20.00" the name is Spare, the column Pay and the text 20.00. The row is found
    // by its present name here, unlike in the renaming steps, so a new row has to be named by a
    // "+" step before it can take an amount. A step that makes two rows share a name belongs after
    // their amounts.
    const QString name = step.section(u':', 0, 0);
    const QString column = step.section(u':', 1).section(u'=', 0, 0);
    const int row = m_model->getItemRow(name);
    QVERIFY(row != -1);
    QVERIFY(m_model->setData(m_model->index(row, columnOf(column)), step.section(u'=', 1)));
}

void TestAPlanModel::convert_data()
{
    // A template happens count times in every period spans. The spans in these rows are 0 for day,
    // 1 for week, 2 for month and 3 for year, and the expected values follow from 365 days, 52
    // weeks and 12 months to a year. Amounts are in cents.
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("templateSpan");
    QTest::addColumn<int>("viewSpan");
    QTest::addColumn<int>("direction");
    QTest::addColumn<qint64>("expected");

    const int toView = APlanModel::ToView;
    const int toTemplate = APlanModel::ToTemplate;
    // 100.00 twice a month is 24 times a year: 10000 * 2 * 12 = 240000.
    QTest::newRow("twice a month viewed by year")
        << 10000LL << 2 << 1 << 2 << 3 << toView << 240000LL;
    // The yearly 240000 is divided by 52 weeks, which gives 4615.38 and so 4615. A year counted as
    // 365 / 7 weeks would give another result, so this row fixes the 52.
    QTest::newRow("twice a month viewed by week, rounded down")
        << 10000LL << 2 << 1 << 2 << 1 << toView << 4615LL;
    // 1000 * 52 / 12 = 4333.33, stored as 4333. The next row takes that rounded value back: 4333 *
    // 12 / 52 = 999.92, which rounds to 1000, so the user sees the amount that was typed.
    QTest::newRow("typed by week into a monthly template")
        << 1000LL << 1 << 1 << 2 << 1 << toTemplate << 4333LL;
    QTest::newRow("and back by week") << 4333LL << 1 << 1 << 2 << 1 << toView << 1000LL;
    QTest::newRow("one cent by day into a yearly template")
        << 1LL << 1 << 1 << 3 << 0 << toTemplate << 365LL;
    // 50 / 365 is about 0.14 cents. An amount typed in a coarse view can thus vanish in a template
    // of a fine span.
    QTest::newRow("by year into a daily template rounds to nothing")
        << 50LL << 1 << 1 << 0 << 3 << toTemplate << 0LL;
    // One occurrence in three months gives 200 / 3 = 66.67 a month, rounded to the nearest cent.
    // The negative row gives -67 by the same rule, so the sign doesn't change the size of the
    // result.
    QTest::newRow("every third month viewed by month, rounded up")
        << 200LL << 1 << 3 << 2 << 2 << toView << 67LL;
    QTest::newRow("negative, rounded away from zero")
        << -200LL << 1 << 3 << 2 << 2 << toView << -67LL;
    QTest::newRow("negative typed by week") << -1000LL << 1 << 1 << 2 << 1 << toTemplate << -4333LL;
    // Spans larger than Year aren't spread over several years: with span 7 the factor is 1, and
    // 100 stays 100 in a yearly view.
    QTest::newRow("a span past Year counts once a year")
        << 100LL << 1 << 1 << 7 << 3 << toView << 100LL;
    // The largest amount times 365 can't be held, and the result is then 0, neither a wrapped
    // value nor one clipped to the limit.
    QTest::newRow("beyond the largest amount gives 0")
        << KvDecimal::MaxStorable << 1 << 1 << 0 << 3 << toView << 0LL;
    // A count or a period of 0 leaves no rate to convert with. The result is 0 in both directions,
    // so a period of 0 must not reach a division.
    QTest::newRow("no occurrences gives 0") << 100LL << 0 << 1 << 2 << 2 << toView << 0LL;
    QTest::newRow("no period gives 0") << 100LL << 1 << 0 << 2 << 2 << toTemplate << 0LL;
}

void TestAPlanModel::convert()
{
    QFETCH(qint64, amount);
    QFETCH(int, count);
    QFETCH(int, period);
    QFETCH(int, templateSpan);
    QFETCH(int, viewSpan);
    QFETCH(int, direction);
    QFETCH(qint64, expected);

    APlanModel& model = open();
    // The view span is state of the model, while the template's own frequency comes in with t. The
    // template is passed directly and needn't be in the plan or in the list.
    model.updateSpan(viewSpan);
    XTemplate t = plan::income(u"T"_s, XTemplateType::ActMult, -1, count, period, templateSpan);
    QCOMPARE(model.convert(KvDecimal::fromCount(amount), t, APlanModel::CVT(direction)).count(),
             expected);
}

void TestAPlanModel::grid_data()
{
    QTest::addColumn<int>("span");
    QTest::addColumn<QString>("expected");

    // Eight template columns follow Envelope and Total, of which Bonus and Pay fill two. Bonus is
    // yearly and Pay monthly, so one view shows both only after conversion: by month, Food has
    // 12.00 / 12 = 1.00 from Bonus and 100.00 from Pay, together 101.00. By year the same lines
    // give 12.00 and 1,200.00.
    const QString header = u"Envelope|Total|Bonus|Pay||||||\n"_s;
    QTest::newRow("by month") << 2
                              << header + u"Food|101.00|1.00|100.00||||||\n"
                                          u"Fun|50.00|0.00|50.00||||||\n"
                                          u"Rent|152.00|2.00|150.00||||||\n"
                                          u"Total|303.00|3.00|300.00||||||"_s;
    QTest::newRow("by year") << 3
                             << header + u"Food|1,212.00|12.00|1,200.00||||||\n"
                                         u"Fun|600.00|0.00|600.00||||||\n"
                                         u"Rent|1,824.00|24.00|1,800.00||||||\n"
                                         u"Total|3,636.00|36.00|3,600.00||||||"_s;
}

void TestAPlanModel::grid()
{
    QFETCH(int, span);
    QFETCH(QString, expected);

    APlanModel& model = open();
    model.updateSpan(span);
    QCOMPARE(model.columnCount(), 10);
    // The blank rows belong to the row count but not to the active count, so the first blank row
    // is at getActiveItemCount() as long as the named rows stand first.
    QCOMPARE(model.rowCount(), 3 + APlanModel::BlankRows);
    QCOMPARE(model.getActiveItemCount(), 3);
    QCOMPARE(dump(), expected);
    // These are Qt alignment flags: 0x80 centres vertically, and 1, 2 and 4 add left, right and
    // horizontal centre. Names stand to the left, amounts to the right, in the cells as in the
    // footer, and template headers in the middle.
    QCOMPARE(model.data(model.index(0, 0), Qt::TextAlignmentRole).toInt(), 0x81);
    QCOMPARE(model.data(model.index(0, 3), Qt::TextAlignmentRole).toInt(), 0x82);
    QCOMPARE(model.footerData(0, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), 0x81);
    QCOMPARE(model.footerData(9, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), 0x82);
    QCOMPARE(model.headerData(3, Qt::Horizontal, Qt::ToolTipRole).toString(), u"Pay"_s);
    QCOMPARE(model.headerData(3, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), 0x84);
    QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
}

void TestAPlanModel::flagsFollowRows()
{
    APlanModel& model = open();
    const auto editable = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    // With the named rows sorted in front, their count is also the number of the first blank row.
    const int blank = model.getActiveItemCount();
    QCOMPARE(model.flags(model.index(0, 0)), editable);
    QCOMPARE(model.flags(model.index(0, 1)), Qt::ItemIsEnabled);     // Total
    QCOMPARE(model.flags(model.index(0, 3)), editable);              // Pay
    QCOMPARE(model.flags(model.index(0, 4)), Qt::ItemIsEnabled);     // no template
    QCOMPARE(model.flags(model.index(blank, 0)), editable);          // a blank row's name
    QCOMPARE(model.flags(model.index(blank, 2)), Qt::ItemIsEnabled); // its amounts
    // An index past the last row isn't an item, yet the flags still come back as enabled only,
    // without any right to edit.
    QCOMPARE(model.flags(model.index(model.rowCount(), 0)), Qt::ItemIsEnabled);
}

void TestAPlanModel::setAmount_data()
{
    QTest::addColumn<int>("span");
    QTest::addColumn<QString>("income");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("silenced");
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("notice");

    // 10.00 by week is stored as 1000 * 52 / 12 = 4333 cents and shown as 4333 * 12 / 52, rounded
    // to 10.00. The stored value was rounded, but the typed one comes back unchanged, so no notice
    // is due. What counts is the round trip, not the rounding itself.
    QTest::newRow("monthly by week, round trip exact")
        << 1 << u"Pay"_s << u"10.00"_s << false << 4333LL << u"10.00"_s << false;
    QTest::newRow("monthly by week, one dollar")
        << 1 << u"Pay"_s << u"1.00"_s << false << 433LL << u"1.00"_s << false;
    QTest::newRow("yearly by day")
        << 0 << u"Bonus"_s << u"1.00"_s << false << 36500LL << u"1.00"_s << false;
    QTest::newRow("yearly by day, one cent")
        << 0 << u"Bonus"_s << u"0.01"_s << false << 365LL << u"0.01"_s << false;
    // 100.05 by year is 10005 / 12 = 833.75 cents a month, stored as 834. Shown by year again that
    // is 834 * 12 = 10008, or 100.08, which differs from what was typed and brings the notice.
    QTest::newRow("monthly by year, altered")
        << 3 << u"Pay"_s << u"100.05"_s << false << 834LL << u"100.08"_s << true;
    QTest::newRow("negative, altered")
        << 3 << u"Pay"_s << u"-100.05"_s << false << -834LL << u"-100.08"_s << true;
    // The setting stops only the notice. The stored and shown amounts are the same as in the row
    // without it.
    QTest::newRow("altered but silenced")
        << 3 << u"Pay"_s << u"100.05"_s << true << 834LL << u"100.08"_s << false;
    // The text is worked out as an expression before it is converted: 2 * 5 + 0.5 is 10.50. The
    // view is by month like Pay, so the result is stored as it is, at 1050 cents.
    QTest::newRow("arithmetic") << 2 << u"Pay"_s << u"2*5+0.5"_s << false << 1050LL << u"10.50"_s
                                << false;
    QTest::newRow("thousands separators")
        << 2 << u"Pay"_s << u"1,234.50"_s << false << 123450LL << u"1,234.50"_s << false;
    // Text that can't be worked out is still an accepted edit and sets the amount to zero;
    // setData() doesn't return false for it.
    QTest::newRow("not arithmetic is 0")
        << 2 << u"Pay"_s << u"lots"_s << false << 0LL << u"0.00"_s << false;
}

void TestAPlanModel::setAmount()
{
    QFETCH(int, span);
    QFETCH(QString, income);
    QFETCH(QString, typed);
    QFETCH(bool, silenced);
    QFETCH(qint64, stored);
    QFETCH(QString, shown);
    QFETCH(bool, notice);

    if (silenced)
        doc().settings.setSetting(BrelvoSettingsBin::App, u"APlanModel.showTweaks"_s, false);
    QStringList notices;
    // The handler answers dialogs in place of a user. Only message boxes are recorded, title and
    // text together, and the returned Accepted lets the edit go on. It must be set before
    // setData(), since the notice comes up during that call.
    m_prompter->onDialog = [&](QDialog& dialog) {
        if (auto* box = qobject_cast<MessageBoxDialog*>(&dialog))
            notices.append(box->windowTitle() + u": "_s + box->label->text());
        return int(QDialog::Accepted);
    };
    APlanModel& model = open();
    model.updateSpan(span);
    const int row = rowOf(u"Fun"_s);
    const int column = columnOf(income);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    QVERIFY(model.setData(model.index(row, column), typed));
    // The amounts of a row are indexed by template, without the two leading columns: Pay in column
    // 3 is amounts[1]. They are held at the template's own frequency, so this value is compared
    // with the stored cents and the next one with the text in the view's frequency.
    QCOMPARE(model.getItems().at(row).amounts[column - 2].count(), stored);
    QCOMPARE(model.data(model.index(row, column)).toString(), shown);
    // One edit sends one dataChanged, although the row's total changes along with the cell.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(notices.size(), notice ? 1 : 0);
    if (notice)
        QCOMPARE(notices.first(),
                 u"Altered Amount: The amount you entered will be altered slightly because the "
                 "frequency of the template doesn't fit perfectly with the current frequency of "
                 "the view.\n\nIt may be easier to change the view frequency to match the "
                 "template you are editing."_s);
}

void TestAPlanModel::refusedEdits_data()
{
    QTest::addColumn<bool>("blankRow");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("role");

    QTest::newRow("display role") << false << 3 << int(Qt::DisplayRole);
    QTest::newRow("the Total column") << false << 1 << int(Qt::EditRole);
    QTest::newRow("a column without template") << false << 4 << int(Qt::EditRole);
    // The ten columns run from 0 to 9, so 10 is the first that doesn't exist.
    QTest::newRow("past the columns") << false << 10 << int(Qt::EditRole);
    QTest::newRow("an amount of a blank row") << true << 3 << int(Qt::EditRole);
}

void TestAPlanModel::refusedEdits()
{
    QFETCH(bool, blankRow);
    QFETCH(int, column);
    QFETCH(int, role);

    APlanModel& model = open();
    const int row = blankRow ? model.getActiveItemCount() : rowOf(u"Food"_s);
    // The whole grid is compared, so a refused edit that changed some other cell or the totals
    // would be noticed as well. The text 7.00 occurs nowhere in the plan at the start.
    const QString before = dump();
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QVERIFY(!model.setData(model.index(row, column), u"7.00"_s, role));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(dump(), before);
    // An amount cell of a blank row has no value at all, not a zero, and the refused edit must not
    // have given it one.
    QVERIFY(!model.data(model.index(model.getActiveItemCount(), 3)).isValid());
}

void TestAPlanModel::namingRows()
{
    APlanModel& model = open();
    const int blank = model.getActiveItemCount();

    // Blanks only leave the row blank: no name, no amounts, no new place.
    const int blankOrder = model.getItems().at(blank).order;
    QVERIFY(model.setData(model.index(blank, 0), u"   "_s));
    // The name is trimmed before it is judged, so three blanks count as no name. The edit itself
    // is accepted, but the row goes on showing nothing in any column.
    QVERIFY(!model.data(model.index(blank, 0)).isValid());
    QCOMPARE(model.getItems().at(blank).order, 1000);
    QVERIFY(blankOrder != 1000);
    QVERIFY(!model.setData(model.index(blank, 3), u"5"_s));

    // A name makes it a row that sorts first by Order; its amounts now take edits.
    QVERIFY(model.setData(model.index(blank, 0), u"Travel"_s));
    QCOMPARE(model.getItems().at(blank).order, -1);
    // Naming the row turns its amounts from absent into zeros, which is why the same edit that was
    // refused above now succeeds.
    QCOMPARE(model.data(model.index(blank, 3)).toString(), u"0.00"_s);
    QVERIFY(model.setData(model.index(blank, 3), u"5"_s));

    // Clearing a name zeroes its amounts at once and sends it last.
    const int food = rowOf(u"Food"_s);
    QVERIFY(model.setData(model.index(food, 0), QString()));
    QCOMPARE(model.getItems().at(food).order, 1000);
    for (const KvDecimal& amount : model.getItems().at(food).amounts)
        QCOMPARE(amount, KvDecimal());

    // Edits set the order value but don't move rows by themselves; the places change only with
    // this sort. Travel with -1 comes before the envelopes, and the cleared row with 1000 ends
    // behind even the blank rows that were never touched.
    model.sortByField(APlanModel::FieldOrder, Qt::AscendingOrder);
    QCOMPARE(model.data(model.index(0, 0)).toString(), u"Travel"_s);
    // The cleared row still has the id of Food, which is how it can be told from the other
    // nameless rows here.
    QCOMPARE(model.getItems().last().envelopeId, plan::envelopeId(doc(), u"Food"_s));
}

void TestAPlanModel::sorting_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("expected");

    const int asc = Qt::AscendingOrder;
    const int desc = Qt::DescendingOrder;
    // Fields from 256 up are the fixed ones: 256 the name, 257 the total, 258 the tree order. A
    // small number is the place of a template in the plan, so 0 is Bonus.
    QTest::newRow("by name") << 256 << asc << QStringList{u"Food"_s, u"Fun"_s, u"Rent"_s};
    QTest::newRow("by name, descending")
        << 256 << desc << QStringList{u"Rent"_s, u"Fun"_s, u"Food"_s};
    // The monthly totals are Fun 50.00, Food 101.00 and Rent 152.00. This order differs from both
    // the names and the tree, so a mix-up of fields would be seen.
    QTest::newRow("by total") << 257 << asc << QStringList{u"Fun"_s, u"Food"_s, u"Rent"_s};
    QTest::newRow("by total, descending")
        << 257 << desc << QStringList{u"Rent"_s, u"Food"_s, u"Fun"_s};
    // Bonus gives Rent 2.00, Food 1.00 and Fun 0.00 a month.
    QTest::newRow("by the first template")
        << 0 << desc << QStringList{u"Rent"_s, u"Food"_s, u"Fun"_s};
    QTest::newRow("by tree order") << 258 << asc << QStringList{u"Food"_s, u"Rent"_s, u"Fun"_s};
}

void TestAPlanModel::sorting()
{
    QFETCH(int, field);
    QFETCH(int, order);
    QFETCH(QStringList, expected);

    APlanModel& model = open();
    model.sortByField(field, Qt::SortOrder(order));
    QStringList names;
    for (int r = 0; r < 3; ++r)
        names.append(model.data(model.index(r, 0)).toString());
    QCOMPARE(names, expected);
    // Blank rows come after the named ones in every direction.
    for (int r = 3; r < model.rowCount(); ++r)
        QVERIFY(model.getItems().at(r).name.isEmpty());
}

void TestAPlanModel::rowKeys()
{
    APlanModel& model = open();
    // A named row is known by its name and a blank one by a made-up key with its row number. Both
    // directions have to agree, so that a key taken from a row leads back to it.
    QCOMPARE(model.getItemId(0), QVariant(u"Food"_s));
    QCOMPARE(model.getItemRow(u"Food"_s), 0);
    QCOMPARE(model.getItemId(57), QVariant(u"APLANROW:57"_s));
    QCOMPARE(model.getItemRow(u"APLANROW:57"_s), 57);
    QCOMPARE(model.getItemRow(u"Nowhere"_s), -1);
    // An empty key finds nothing, although many rows have an empty name.
    QCOMPARE(model.getItemRow(QString()), -1);
}

void TestAPlanModel::save_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("inPlan");
    QTest::addColumn<QString>("pay");
    QTest::addColumn<QString>("bonus");
    QTest::addColumn<QStringList>("envelopes");

    const int asc = Qt::AscendingOrder;
    const int desc = Qt::DescendingOrder;
    const QStringList all{u"Food"_s, u"Fun"_s, u"Rent"_s, u"Spare"_s};
    // In these texts "->" marks the line that goes to another account, the others go to envelopes,
    // and the last figure is the template's amount. The 40.00 to Savings has no cell in the grid,
    // so every expected text for Pay shows that saving keeps it and counts it in.
    const QString pay = u"-> Savings 40.00; Food 100.00; Fun 50.00; Rent 150.00; = 340.00"_s;
    const QString bonus = u"Food 12.00; Rent 24.00; = 36.00"_s;

    QTest::newRow("unchanged") << QStringList{} << asc
                               << QStringList{u"Food"_s, u"Fun"_s, u"Rent"_s} << pay << bonus
                               << all;
    // Save meets the rows in the order of the grid, so each case that reuses a name runs with the
    // rows both ways round. A rename that depends on another row giving up its name first would
    // come out right in one order and wrong in the other.
    for (const int order : {asc, desc}) {
        const char* suffix = order == asc ? "" : ", rows reversed";
        // Food's amounts go to Rent and Rent's own are dropped: Pay is 40.00 + 50.00 + 100.00 =
        // 190.00. Food isn't renamed, because an envelope called Rent exists already; it stays in
        // the list and only leaves the plan.
        QTest::addRow("renamed onto a row that is cleared%s", suffix)
            << QStringList{u"Food>Rent"_s, u"Rent>"_s} << order << QStringList{u"Fun"_s, u"Rent"_s}
            << u"-> Savings 40.00; Fun 50.00; Rent 100.00; = 190.00"_s << u"Rent 12.00; = 12.00"_s
            << all;
        // The amounts change places while both envelopes remain, so the list of envelopes is as
        // before.
        QTest::addRow("two names swapped%s", suffix)
            << QStringList{u"Food>Rent"_s, u"Rent>Food"_s} << order
            << QStringList{u"Food"_s, u"Fun"_s, u"Rent"_s}
            << u"-> Savings 40.00; Food 150.00; Fun 50.00; Rent 100.00; = 340.00"_s
            << u"Food 24.00; Rent 12.00; = 36.00"_s << all;
        // Food becomes Groceries along with its lines, and the new row then makes a fresh Food.
        // That one has no amounts, so it joins the plan without a line in either income.
        QTest::addRow("a renamed envelope's old name on a new row%s", suffix)
            << QStringList{u"Food>Groceries"_s, u"+Food"_s} << order
            << QStringList{u"Food"_s, u"Fun"_s, u"Groceries"_s, u"Rent"_s}
            << u"-> Savings 40.00; Fun 50.00; Groceries 100.00; Rent 150.00; = 340.00"_s
            << u"Groceries 12.00; Rent 24.00; = 36.00"_s
            << QStringList{u"Food"_s, u"Fun"_s, u"Groceries"_s, u"Rent"_s, u"Spare"_s};
        // Four envelopes are left and none is called Food: its row has taken the name Fun with the
        // 100.00, while the former Fun has become Travel with its 50.00.
        QTest::addRow("renamed onto a name another row gives up%s", suffix)
            << QStringList{u"Food>Fun"_s, u"Fun>Travel"_s} << order
            << QStringList{u"Fun"_s, u"Rent"_s, u"Travel"_s}
            << u"-> Savings 40.00; Fun 100.00; Rent 150.00; Travel 50.00; = 340.00"_s
            << u"Fun 12.00; Rent 24.00; = 36.00"_s
            << QStringList{u"Fun"_s, u"Rent"_s, u"Spare"_s, u"Travel"_s};
        // Each name in the chain is free only once the next row has given it up, and the new row
        // wants the one freed first. Rent's 150.00 ends on Fun, Fun's 50.00 on Food and Food's
        // 100.00 on Groceries, while the new Rent has no line.
        QTest::addRow("a chain of renames under a new row%s", suffix)
            << QStringList{u"Rent>Fun"_s, u"Fun>Food"_s, u"Food>Groceries"_s, u"+Rent"_s} << order
            << QStringList{u"Food"_s, u"Fun"_s, u"Groceries"_s, u"Rent"_s}
            << u"-> Savings 40.00; Food 50.00; Fun 150.00; Groceries 100.00; = 340.00"_s
            << u"Fun 24.00; Groceries 12.00; = 36.00"_s
            << QStringList{u"Food"_s, u"Fun"_s, u"Groceries"_s, u"Rent"_s, u"Spare"_s};
    }
    // Groceries isn't in the list yet, so the row's own envelope takes the name: the count of
    // envelopes stays at four and Food is gone.
    QTest::newRow("a new name renames the envelope")
        << QStringList{u"Food>Groceries"_s} << asc
        << QStringList{u"Fun"_s, u"Groceries"_s, u"Rent"_s}
        << u"-> Savings 40.00; Fun 50.00; Groceries 100.00; Rent 150.00; = 340.00"_s
        << u"Groceries 12.00; Rent 24.00; = 36.00"_s
        << QStringList{u"Fun"_s, u"Groceries"_s, u"Rent"_s, u"Spare"_s};
    QTest::newRow("a cleared row leaves the plan")
        << QStringList{u"Fun>"_s} << asc << QStringList{u"Food"_s, u"Rent"_s}
        << u"-> Savings 40.00; Food 100.00; Rent 150.00; = 290.00"_s << bonus << all;
    QTest::newRow("a name of blanks clears the row")
        << QStringList{u"Fun>  "_s} << asc << QStringList{u"Food"_s, u"Rent"_s}
        << u"-> Savings 40.00; Food 100.00; Rent 150.00; = 290.00"_s << bonus << all;
    QTest::newRow("a blank row named with blanks makes nothing")
        << QStringList{u"+  "_s} << asc << QStringList{u"Food"_s, u"Fun"_s, u"Rent"_s} << pay
        << bonus << all;
    QTest::newRow("an envelope out of the plan joins it")
        << QStringList{u"+Spare"_s, u"Spare:Pay=20.00"_s} << asc
        << QStringList{u"Food"_s, u"Fun"_s, u"Rent"_s, u"Spare"_s}
        << u"-> Savings 40.00; Food 100.00; Fun 50.00; Rent 150.00; Spare 20.00; = 360.00"_s
        << bonus << all;
    // Spare exists, so the row's amounts move to it and nothing is renamed. Fun stays in the list
    // but out of the plan.
    QTest::newRow("a row renamed onto an envelope out of the plan")
        << QStringList{u"Fun>Spare"_s} << asc << QStringList{u"Food"_s, u"Rent"_s, u"Spare"_s}
        << u"-> Savings 40.00; Food 100.00; Rent 150.00; Spare 50.00; = 340.00"_s << bonus << all;
    QTest::newRow("a new envelope") << QStringList{u"+Travel"_s, u"Travel:Pay=25.00"_s} << asc
                                    << QStringList{u"Food"_s, u"Fun"_s, u"Rent"_s, u"Travel"_s}
                                    << u"-> Savings 40.00; Food 100.00; Fun 50.00; Rent 150.00; "
                                       "Travel 25.00; = 365.00"_s
                                    << bonus << (QStringList(all) << u"Travel"_s);
    // Both rows are named Food when saved, and their amounts become one line: 100.00 + 50.00 =
    // 150.00. Neither row's amount may overwrite the other's.
    QTest::newRow("two rows on one envelope add up")
        << QStringList{u"Fun>Food"_s} << desc << QStringList{u"Food"_s, u"Rent"_s}
        << u"-> Savings 40.00; Food 150.00; Rent 150.00; = 340.00"_s << bonus << all;
}

void TestAPlanModel::save()
{
    QFETCH(QStringList, steps);
    QFETCH(int, order);
    QFETCH(QStringList, inPlan);
    QFETCH(QString, pay);
    QFETCH(QString, bonus);
    QFETCH(QStringList, envelopes);

    APlanModel& model = open();
    // The sorting comes before the steps, because it decides which rows save() reaches first. The
    // steps find their rows by id or name and so work in either direction.
    model.sortByField(APlanModel::FieldEnvelope, Qt::SortOrder(order));
    for (const QString& step : steps) {
        edit(step);
        if (QTest::currentTestFailed())
            return;
    }
    model.save();

    QCOMPARE(plan::planEnvelopes(doc()), inPlan);
    QCOMPARE(plan::describeLines(doc(), u"Pay"_s), pay);
    QCOMPARE(plan::describeLines(doc(), u"Bonus"_s), bonus);
    // The first name of the list is left out of the comparison, as the expected lists don't hold
    // it.
    QCOMPARE(doc().envelopeList.getEnvelopes(true).mid(1), envelopes);
    // The texts compare amounts and names only; this also makes sure that every saved template
    // still fits the accounts and envelopes.
    QVERIFY(doc().templateList.isValid(doc().accountList, doc().envelopeList));

    // A plan opened again shows what was saved.
    m_tester.reset();
    m_model.reset();
    APlanModel& again = open();
    QCOMPARE(again.getActiveItemCount(), inPlan.size());
}

void TestAPlanModel::saveKeepsLinesTheGridDoesNotShow_data()
{
    // Each income gets a line on the envelope "on" (none when empty; "<root>" is the root),
    // which the grid does not show: Spare is out of the plan, the root never in it. "untick"
    // takes an envelope out of the plan before the grid is built, or with "+" after it. Steps
    // as save's; the view is by month.
    QTest::addColumn<QString>("on");
    QTest::addColumn<QString>("untick");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("inPlan");
    QTest::addColumn<QString>("pay");
    QTest::addColumn<QString>("bonus");

    const QStringList three{u"Food"_s, u"Fun"_s, u"Rent"_s};
    const QString pay = u"-> Savings 40.00; Food 100.00; Fun 50.00; Rent 150.00; = 340.00"_s;
    const QString bonus = u"Food 12.00; Rent 24.00; = 36.00"_s;

    // The extra lines are 300.00 on Pay and 6.00 on Bonus, so the amounts rise to 340.00 + 300.00
    // = 640.00 and 36.00 + 6.00 = 42.00. They have no cell in the grid and must still be in the
    // templates after a save.
    QTest::newRow("a line on an envelope out of the plan")
        << u"Spare"_s << QString() << QStringList{} << three
        << u"-> Savings 40.00; Food 100.00; Fun 50.00; Rent 150.00; Spare 300.00; = 640.00"_s
        << u"Food 12.00; Rent 24.00; Spare 6.00; = 42.00"_s;
    QTest::newRow("a line on the root")
        << u"<root>"_s << QString() << QStringList{} << three
        << u"-> Savings 40.00; Envelopes 300.00; Food 100.00; Fun 50.00; Rent 150.00; = 640.00"_s
        << u"Envelopes 6.00; Food 12.00; Rent 24.00; = 42.00"_s;
    // Rent has no row, so its lines can't come from the grid. They stay with their amounts, and
    // Rent itself stays out of the plan.
    QTest::newRow("lines on an envelope taken out of the plan")
        << QString() << u"Rent"_s << QStringList{} << QStringList{u"Food"_s, u"Fun"_s} << pay
        << bonus;
    // Its row is still in the grid: the row's amounts are saved, and it is back in the plan.
    QTest::newRow("an envelope taken out of the plan while the plan is open")
        << QString() << u"+Rent"_s << QStringList{} << three << pay << bonus;

    // The view is by month, so 2.00 typed for the yearly Bonus is stored as 24.00, while 110.00
    // for the monthly Pay stays as typed.
    QTest::newRow("edited, beside a line out of the plan")
        << u"Spare"_s << QString() << QStringList{u"Food:Pay=110.00"_s, u"Food:Bonus=2.00"_s}
        << three
        << u"-> Savings 40.00; Food 110.00; Fun 50.00; Rent 150.00; Spare 300.00; = 650.00"_s
        << u"Food 24.00; Rent 24.00; Spare 6.00; = 54.00"_s;
    QTest::newRow("edited, beside lines on an envelope taken out of the plan")
        << QString() << u"Rent"_s << QStringList{u"Fun:Pay=60.00"_s, u"Food:Bonus=2.00"_s}
        << QStringList{u"Food"_s, u"Fun"_s}
        << u"-> Savings 40.00; Food 100.00; Fun 60.00; Rent 150.00; = 350.00"_s
        << u"Food 24.00; Rent 24.00; = 48.00"_s;
    QTest::newRow("a cleared row drops its line, not the one out of the plan")
        << u"Spare"_s << QString() << QStringList{u"Fun>"_s} << QStringList{u"Food"_s, u"Rent"_s}
        << u"-> Savings 40.00; Food 100.00; Rent 150.00; Spare 300.00; = 590.00"_s
        << u"Food 12.00; Rent 24.00; Spare 6.00; = 42.00"_s;
    // The kept line of 300.00 and the row's 50.00 remain two lines for Spare. This differs from
    // two rows on one envelope, whose amounts are merged into one line.
    QTest::newRow("a row renamed onto the envelope adds its line beside the kept one")
        << u"Spare"_s << QString() << QStringList{u"Fun>Spare"_s}
        << QStringList{u"Food"_s, u"Rent"_s, u"Spare"_s}
        << u"-> Savings 40.00; Food 100.00; Rent 150.00; Spare 300.00; Spare 50.00; = 640.00"_s
        << u"Food 12.00; Rent 24.00; Spare 6.00; = 42.00"_s;
}

void TestAPlanModel::saveKeepsLinesTheGridDoesNotShow()
{
    QFETCH(QString, on);
    QFETCH(QString, untick);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, inPlan);
    QFETCH(QString, pay);
    QFETCH(QString, bonus);

    if (!on.isEmpty()) {
        // The root has the id 0 and is given by that id, not looked up by name.
        const int envelope = on == u"<root>"_s ? 0 : plan::envelopeId(doc(), on);
        for (const auto& [name, cents] : {std::pair(u"Pay"_s, 30000), std::pair(u"Bonus"_s, 600)}) {
            XTemplate t = doc().templateList.getTemplate(name);
            // The kind of the added line has to follow the kind of the template: an ActMult
            // template holds its lines in actLines, the other kind in envLines.
            const XTemplateType type = t.type == XTemplateType::ActMult
                                           ? XTemplateType::ActMultKid
                                           : XTemplateType::EnvMultKidXfer;
            (t.type == XTemplateType::ActMult ? t.actLines : t.envLines)
                .append(fixture::line(type, -1, envelope, cents));
            // The amount of a template is the sum of its lines, so it grows with the added one.
            // The template here is a copy, and update() puts it back into the list.
            t.amount += KvDecimal::fromCount(cents);
            doc().templateList.update(name, t);
        }
    }
    const auto takeOut = [this](const QString& name) {
        doc().envelopeList.getEnvelopeByName(name)->setField(EnvelopeField::InPlan, false);
    };
    if (!untick.isEmpty() && !untick.startsWith(u'+'))
        takeOut(untick);
    APlanModel& model = open();
    // The grid takes its rows when it is built. Taking the envelope out only now leaves its row in
    // place, and saving that row puts the envelope back into the plan.
    if (untick.startsWith(u'+'))
        takeOut(untick.mid(1));
    for (const QString& step : steps) {
        edit(step);
        if (QTest::currentTestFailed())
            return;
    }
    QVERIFY(model.save());

    QCOMPARE(plan::planEnvelopes(doc()), inPlan);
    QCOMPARE(plan::describeLines(doc(), u"Pay"_s), pay);
    QCOMPARE(plan::describeLines(doc(), u"Bonus"_s), bonus);
    // Opened again and saved without an edit, every income keeps its amount and what it puts
    // on each envelope.
    QMap<int, QString> envelopes;
    doc().envelopeList.getMap(envelopes);
    // Totals per envelope are compared and not single lines. An envelope with a kept line and a
    // row's line may come back as one row after opening, so only the sum is bound to stay the
    // same.
    const auto amounts = [&](const QString& name) {
        const XTemplate t = doc().templateList.getTemplate(name);
        QStringList result{t.amount.toString(1)};
        for (auto e = envelopes.cbegin(); e != envelopes.cend(); ++e)
            result.append(e.value() + u' ' + t.getEnvelopeTotal(e.key()).toString(1));
        return result;
    };
    const QStringList payAmounts = amounts(u"Pay"_s);
    const QStringList bonusAmounts = amounts(u"Bonus"_s);
    m_tester.reset();
    m_model.reset();
    QVERIFY(open().save());
    QCOMPARE(amounts(u"Pay"_s), payAmounts);
    QCOMPARE(amounts(u"Bonus"_s), bonusAmounts);
}

void TestAPlanModel::saveRefusesWhatCannotBeBooked_data()
{
    // Steps as save's; the view span is the template's own, so amounts are stored as typed.
    // "outOfPlan" names an envelope taken out of the plan before the grid is built.
    QTest::addColumn<QString>("outOfPlan");
    QTest::addColumn<int>("span");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("refusal"); // empty: saved

    // This is the largest amount itself, so one full cell is still allowed and any cent on top is
    // too much.
    const QString full = u"9,999,999,999,999.99"_s;
    const QString total = u"The plan cannot be saved: the income \"%1\" would come to more than "
                          "9,999,999,999,999.99 (the largest amount a transaction can hold) with "
                          "its line for the envelope \"%2\"."_s;
    const QString line = u"The plan cannot be saved: the income \"%1\" would put more than "
                         "9,999,999,999,999.99 (the largest amount a transaction can hold) in the "
                         "envelope \"%2\"."_s;
    // The refusal names the envelope at which the running sum passes the limit: Food alone just
    // reaches it, and Fun takes it over.
    QTest::newRow("three full cells on one income")
        << QString() << 3
        << QStringList{u"Food:Bonus="_s + full, u"Fun:Bonus="_s + full, u"Rent:Bonus="_s + full}
        << total.arg(u"Bonus"_s, u"Fun"_s);
    // The 40.00 to Savings and Food's 100.00 count as well, so one full cell is too much for Pay
    // though it would fit on its own.
    QTest::newRow("a full cell beside an account transfer")
        << QString() << 2 << QStringList{u"Fun:Pay="_s + full} << total.arg(u"Pay"_s, u"Fun"_s);
    // Each cell holds less than the limit, but on one envelope they make 12,000,000,000,000.00.
    // This has its own message, as a single line is too large here. The rename comes last, because
    // the steps before it find their rows by name.
    QTest::newRow("two rows ending on one envelope")
        << QString() << 3
        << QStringList{u"Food:Bonus=6,000,000,000,000"_s, u"Fun:Bonus=6,000,000,000,000"_s,
                       u"Fun>Food"_s}
        << line.arg(u"Bonus"_s, u"Food"_s);
    QTest::newRow("a negative total")
        << QString() << 3 << QStringList{u"Food:Bonus=-"_s + full, u"Rent:Bonus=-"_s + full}
        << total.arg(u"Bonus"_s, u"Rent"_s);
    // Rent's 24.00 has to go first; with it the income would pass the limit.
    QTest::newRow("the largest amount itself")
        << QString() << 3 << QStringList{u"Food:Bonus="_s + full, u"Rent:Bonus=0"_s} << QString();
    // The sum goes over at Fun and returns to exactly the limit at Rent. Only the final amount
    // decides whether the plan is refused, not the sums on the way.
    QTest::newRow("lines that come back under the largest")
        << QString() << 3
        << QStringList{u"Food:Bonus="_s + full, u"Fun:Bonus="_s + full, u"Rent:Bonus=-"_s + full}
        << QString();
    // Rent has no row but its 24.00 is kept and counted, so Food's full cell goes over. The next
    // case leaves just that room: 9,999,999,999,975.99 + 24.00 is the limit exactly.
    QTest::newRow("a full cell beside a line out of the plan")
        << u"Rent"_s << 3 << QStringList{u"Food:Bonus="_s + full}
        << total.arg(u"Bonus"_s, u"Food"_s);
    QTest::newRow("a cell that a line out of the plan brings to the largest")
        << u"Rent"_s << 3 << QStringList{u"Food:Bonus=9,999,999,999,975.99"_s} << QString();
}

void TestAPlanModel::saveRefusesWhatCannotBeBooked()
{
    QFETCH(QString, outOfPlan);
    QFETCH(int, span);
    QFETCH(QStringList, steps);
    QFETCH(QString, refusal);

    // Taken before any edit, to be compared after a refusal. The envelope names are part of it,
    // since saving could otherwise rename some of them before it finds an amount that is too
    // large.
    const QString pay = plan::describeLines(doc(), u"Pay"_s);
    const QString bonus = plan::describeLines(doc(), u"Bonus"_s);
    const QStringList envelopes = doc().envelopeList.getEnvelopes(true);
    if (!outOfPlan.isEmpty())
        doc().envelopeList.getEnvelopeByName(outOfPlan)->setField(EnvelopeField::InPlan, false);
    APlanModel& model = open();
    model.updateSpan(span);
    for (const QString& step : steps) {
        edit(step);
        if (QTest::currentTestFailed())
            return;
    }
    QString refused;
    QCOMPARE(model.save(&refused), refusal.isEmpty());
    // On success the text must stay empty, so a caller can't mistake an old or partial message for
    // a refusal.
    QCOMPARE(refused, refusal);
    if (!refusal.isEmpty()) {
        // Nothing was written: neither the templates nor the renames.
        QCOMPARE(plan::describeLines(doc(), u"Pay"_s), pay);
        QCOMPARE(plan::describeLines(doc(), u"Bonus"_s), bonus);
        QCOMPARE(doc().envelopeList.getEnvelopes(true), envelopes);
        return;
    }
    // What was saved can be booked.
    for (const QString& name : {u"Pay"_s, u"Bonus"_s}) {
        XTemplate t = doc().templateList.getTemplate(name);
        // The template is booked as a transaction on this day, which shows that what save() lets
        // through is also accepted when it is used. Booking reports failure by throwing a QString,
        // which is turned into a test failure with the name of the income.
        t.date = QDate(2025, 1, 1);
        try {
            doc().xManager.createXItem(t);
        } catch (const QString& message) {
            QFAIL(qPrintable(name + u": "_s + message));
        }
    }
}

void TestAPlanModel::saveWritesLineKinds()
{
    APlanModel& model = open();
    model.save();
    const XTemplate pay = doc().templateList.getTemplate(u"Pay"_s);
    QVERIFY(pay.inPlan);
    QVERIFY(pay.envLines.isEmpty());
    // Pay gives to envelopes from an account, so all its lines are in actLines, the account
    // transfer among them. That one isn't made from a cell and is passed over here.
    for (const XTemplate& line : pay.actLines) {
        if (line.type == XTemplateType::ActMultKidXfer)
            continue;
        QCOMPARE(line.type, XTemplateType::ActMultKid);
        QCOMPARE(line.payee, u"Allocation"_s);
    }
    const XTemplate bonus = doc().templateList.getTemplate(u"Bonus"_s);
    QVERIFY(bonus.actLines.isEmpty());
    // Bonus has two lines for three rows: Fun has a zero amount, and a zero cell writes no line.
    QCOMPARE(bonus.envLines.size(), 2);
    for (const XTemplate& line : bonus.envLines) {
        QCOMPARE(line.type, XTemplateType::EnvMultKidXfer);
        QCOMPARE(line.payee, u"Transfer"_s);
    }
    QCOMPARE(bonus.envelope, 0);
}

void TestAPlanModel::ninthTemplateLeavesPlan()
{
    // With Bonus and Pay, seven more make nine templates in the plan.
    for (int i = 1; i <= 7; ++i)
        doc().templateList.create(plan::income(u"T%1"_s.arg(i), XTemplateType::ActMult,
                                               plan::addAccount(doc(), u"A%1"_s.arg(i)), 1, 1, 2));
    APlanModel& model = open();
    QStringList headers;
    for (int c = 2; c < model.columnCount(); ++c)
        headers.append(model.headerData(c, Qt::Horizontal).toString());
    QCOMPARE(headers, (QStringList{u"Bonus"_s, u"Pay"_s, u"T1"_s, u"T2"_s, u"T3"_s, u"T4"_s,
                                   u"T5"_s, u"T6"_s}));
    // Saving takes the template without a column out of the plan, but doesn't delete it from the
    // list.
    model.save();
    QCOMPARE(
        doc().templateList.getTemplates(true),
        (QStringList{u"Bonus"_s, u"Pay"_s, u"T1"_s, u"T2"_s, u"T3"_s, u"T4"_s, u"T5"_s, u"T6"_s}));
    QVERIFY(doc().templateList.exists(u"T7"_s));
}

void TestAPlanModel::addAndRemoveTemplates()
{
    XTemplate gift = plan::income(u"Gift"_s, XTemplateType::ActMult, 1, 1, 1, 2);
    // Outside the plan at first, so the grid opens with two templates and Gift can come in through
    // addTemplate().
    gift.inPlan = false;
    gift.actLines = {
        fixture::line(XTemplateType::ActMultKid, -1, plan::envelopeId(doc(), u"Fun"_s), 700)};
    gift.amount = KvDecimal::fromCount(700);
    doc().templateList.create(gift);

    APlanModel& model = open();
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.addTemplate(u"Nothing by this name"_s);
    // An unknown name changes nothing. The single reset counted below belongs to Gift and shows
    // that this call didn't send one.
    QCOMPARE(model.getTemplates().size(), 2);
    model.addTemplate(u"Gift"_s);
    QCOMPARE(resets.count(), 1);
    QCOMPARE(model.headerData(4, Qt::Horizontal).toString(), u"Gift"_s);
    QCOMPARE(model.data(model.index(rowOf(u"Fun"_s), 4)).toString(), u"7.00"_s);

    // Taking out the middle one moves the last into its column with its amounts.
    model.removeTemplate(u"Pay"_s);
    QCOMPARE(resets.count(), 2);
    QCOMPARE(model.headerData(3, Qt::Horizontal).toString(), u"Gift"_s);
    QCOMPARE(model.data(model.index(rowOf(u"Fun"_s), 3)).toString(), u"7.00"_s);
    QVERIFY(!model.data(model.index(rowOf(u"Fun"_s), 4)).isValid());
    QCOMPARE(model.headerData(4, Qt::Horizontal).toString(), QString());
    // The amounts sit in fixed places by column, so the place that Gift left must be zeroed.
    // Otherwise its 7.00 would turn up again under the next template added there.
    QCOMPARE(model.getItems().at(rowOf(u"Fun"_s)).amounts[2], KvDecimal());
    model.removeTemplate(u"Pay"_s);
    // Pay is no longer in the plan, so removing it again has no effect and sends no reset.
    QCOMPARE(resets.count(), 2);

    model.save();
    QCOMPARE(doc().templateList.getTemplates(true), (QStringList{u"Bonus"_s, u"Gift"_s}));
    // Pay left the plan with its lines as they were.
    QCOMPARE(plan::describeLines(doc(), u"Pay"_s),
             u"-> Savings 40.00; Food 100.00; Fun 50.00; Rent 150.00; = 340.00"_s);
}

void TestAPlanModel::clearKeepsRows()
{
    APlanModel& model = open();
    model.clear();
    QVERIFY(model.getTemplates().isEmpty());
    // The rows keep their names and their places; only the templates and with them the amounts are
    // gone, so the totals fall to zero.
    QCOMPARE(dump(), u"Envelope|Total||||||||\nFood|0.00||||||||\nFun|0.00||||||||\n"
                     "Rent|0.00||||||||\nTotal|0.00||||||||"_s);
    model.save();
    // The templates only leave the plan here, while the envelopes stay in it, so an empty grid can
    // be filled again from the same rows.
    QVERIFY(doc().templateList.getTemplates(true).isEmpty());
    QCOMPARE(plan::planEnvelopes(doc()), (QStringList{u"Food"_s, u"Fun"_s, u"Rent"_s}));
}

void TestAPlanModel::newTemplateThroughDialog()
{
    QStringList refused;
    // The handler plays the user of the dialog. A dialog of another kind, or one that shows the
    // amount field, is rejected, and the checks after newTemplate() would then fail.
    m_prompter->onDialog = [&](QDialog& dialog) {
        auto* newDialog = qobject_cast<XTemplateNewDialog*>(&dialog);
        if (!newDialog)
            return int(QDialog::Rejected);
        if (!newDialog->editAmount->isHidden())
            return int(QDialog::Rejected);
        // A name the plan or the list holds is refused; a fresh one goes.
        for (const QString& name : {u"Pay"_s, u"Tips"_s}) {
            newDialog->name->setText(name);
            newDialog->accept();
            if (newDialog->result() != QDialog::Accepted)
                refused.append(name);
        }
        return newDialog->result();
    };
    APlanModel& model = open();
    model.newTemplate();
    QCOMPARE(refused, QStringList{u"Pay"_s});
    QCOMPARE(model.headerData(4, Qt::Horizontal).toString(), u"Tips"_s);
    QCOMPARE(model.data(model.index(rowOf(u"Food"_s), 4)).toString(), u"0.00"_s);
    QVERIFY(model.setData(model.index(rowOf(u"Food"_s), 4), u"8.00"_s));
    // The new template exists only in the model until it is saved, so leaving the plan without
    // saving leaves nothing behind in the list.
    QVERIFY(!doc().templateList.exists(u"Tips"_s));

    model.save();
    const XTemplate tips = doc().templateList.getTemplate(u"Tips"_s);
    QVERIFY(tips.inPlan);
    QCOMPARE(tips.type, XTemplateType::ActMult);
    QCOMPARE(plan::describeLines(doc(), u"Tips"_s), u"Food 8.00; = 8.00"_s);
    QVERIFY(tips.isValid(doc().accountList, doc().envelopeList).ok);

    // Eight templates: no dialog.
    const int dialogs = m_prompter->dialogs;
    // Bonus, Pay and the saved Tips make three, and five more fill all eight columns. A full plan
    // neither opens the dialog nor takes another template.
    for (int i = 1; i <= 5; ++i)
        doc().templateList.create(
            plan::income(u"T%1"_s.arg(i), XTemplateType::ActMult, 1, 1, 1, 2));
    APlanModel& full = open();
    QCOMPARE(full.getTemplates().size(), 8);
    full.newTemplate();
    QCOMPARE(m_prompter->dialogs, dialogs);
    full.addTemplate(u"Gift"_s);
    QCOMPARE(full.getTemplates().size(), 8);
}

void TestAPlanModel::sortStateKept()
{
    {
        APlanModel& model = open();
        model.sortByField(APlanModel::FieldTotal, Qt::DescendingOrder);
        // The model is destroyed before the settings are read, and before the next one is opened.
        // The block ends the reference to it at the same point.
        m_tester.reset();
        m_model.reset();
    }
    const BrelvoSettings& settings = doc().settings;
    QCOMPARE(settings.getSetting(BrelvoSettingsBin::App, u"APlanModel::sortField"_s, {}).toInt(),
             257);
    QCOMPARE(settings.getSetting(BrelvoSettingsBin::App, u"APlanModel::sortOrder"_s, {}).toInt(),
             int(Qt::DescendingOrder));
    APlanModel& model = open();
    // The new model sorts by the stored field without being told: Rent has the largest total,
    // 152.00, while by name Food would be on top.
    QCOMPARE(model.data(model.index(0, 0)).toString(), u"Rent"_s);
}

// The tests open dialogs and a main window, so the main function made here has to set up an
// application for widgets. The include after it brings in the meta-object code of the class, which
// is needed because the class is declared in a source file and not in a header.
QTEST_MAIN(TestAPlanModel)
#include "tst_aplanmodel.moc"
