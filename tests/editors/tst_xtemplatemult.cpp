/*
 * Builds a table of split lines over a plain list, drives it through its model, view and item
 * delegate, and checks what happens to the list, the cells, the emitted total and the stored
 * settings. A test fills m_lines, calls makeTable() and then acts on m_model or m_view. The model
 * works on m_lines itself, so edits, sorts and deletions are checked in that list, and changes
 * made directly to it are announced with invalidate(). Names, ids and settings come from the
 * fixture, which is built anew before a test function or data row and has to outlive the table.
 */
#include "kvlineedit.h"
#include "registerfixture.h"
#include "xtemplatemultmodel.h"
#include "xtemplatemultview.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The amount is a signed count of cents, so -123456 means -1,234.56. Negative amounts are payments
// and positive ones deposits.
XTemplate line(XTemplateType type, int target, qint64 cents, const QString& payee = {})
{
    XTemplate l;
    l.type = type;
    // Just this type keeps its target as an account id. EnvMultKidXfer is a transfer too, but its
    // target is an envelope and takes the other branch.
    if (type == XTemplateType::ActMultKidXfer)
        l.account = target;
    else
        l.envelope = target;
    l.amount = KvDecimal::fromCount(cents);
    l.payee = payee;
    l.memo = payee;
    return l;
}

} // namespace

// QtTest runs init() and cleanup() around each test function and around each row of its _data()
// table, so rows do not see one another's lines or settings.
class TestXTemplateMult : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void blankRowsHaveNothing();
    void indexOutsideTheTableIsInvalid_data();
    void indexOutsideTheTableIsInvalid();
    void cellTexts();
    void headersFollowTheSplitAndTheSetting();
    void setData_data();
    void setData();
    void addLineTakesTheRemainder_data();
    void addLineTakesTheRemainder();
    void accountLineNeedsAnAccount();
    void deleteLine_data();
    void deleteLine();
    void sortByEachColumn_data();
    void sortByEachColumn();
    void sortIsReadBackFromTheSettings();
    void columnWidthsShareTheViewport();
    void moneyColumnsShareOneWeight();
    void targetEditorCompletesNames_data();
    void targetEditorCompletesNames();

private:
    // Needs a live fixture, or another window with data such as FixtureWindow, because the table
    // looks up names and settings there.
    void makeTable(XTemplateType type);

    // Optional so that it can be rebuilt for the next run and dropped in the middle of a test that
    // needs different data.
    std::optional<RegisterFixture> m_fixture;
    // Shared with the model rather than copied: setData(), sort() and the view's add and delete
    // functions change this list.
    QList<XTemplate> m_lines;
    // Parent of the model and the view, so resetting it deletes both.
    std::unique_ptr<QWidget> m_window;
    // Both pointers are owned by m_window and stay valid until it is reset or makeTable() runs
    // again.
    XTemplateMultModel* m_model = nullptr;
    XTemplateMultView* m_view = nullptr;
    // Declared last and thus destroyed first, before the window that owns the model it watches.
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

// The same test object serves all runs, so lines appended by an earlier row would otherwise still
// be in the list.
void TestXTemplateMult::init()
{
    m_fixture.emplace();
    m_lines.clear();
}

// Goes from the dependent to what it depends on: the tester watches the model, the window owns
// model and view, and these use the fixture's data.
void TestXTemplateMult::cleanup()
{
    m_tester.reset();
    m_window.reset();
    m_fixture.reset();
}

// A second call within one test replaces the window and with it the earlier model and view.
// Pointers and indexes taken from the old table must not be used afterwards.
void TestXTemplateMult::makeTable(XTemplateType type)
{
    m_window = std::make_unique<QWidget>();
    m_model = new XTemplateMultModel(type, m_lines, m_window.get());
    // Reports a breach of the item model contract, such as wrong row signals, as a test failure.
    // It is attached before the view exists, so it also watches the model while the view is being
    // set up.
    m_tester = std::make_unique<QAbstractItemModelTester>(
        m_model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_view = new XTemplateMultView(m_model, type, m_window.get());
    m_view->resize(600, 300);
}

// With no lines the table still has BlankRows rows. They have valid indexes but no data, no flags
// and no editing, and the view does not put its cursor on them.
void TestXTemplateMult::blankRowsHaveNothing()
{
    makeTable(XTemplateType::ActMult);
    QSignalSpy totals(m_model, &XTemplateMultModel::updateMultTotal);
    m_model->invalidate(true, true);
    QCOMPARE(m_model->rowCount(), XTemplateMultModel::BlankRows);
    const QModelIndex blank = m_model->index(0, 1);
    QCOMPARE(m_model->flags(blank), Qt::NoItemFlags);
    QVERIFY(!m_model->data(blank).isValid());
    QVERIFY(!m_model->setData(blank, u"x"_s));
    QVERIFY(!m_view->currentIndex().isValid());
    // A total is sent even for an empty list, and it is zero.
    QCOMPARE(totals.size(), 1);
    QCOMPARE(totals.at(0).at(1).value<KvDecimal>(), KvDecimal());
}

// One line plus the blanks gives rows 0 to BlankRows, so 1 + BlankRows is the first row outside.
// Columns run from 0 to 4, which makes 5 the first one outside.
void TestXTemplateMult::indexOutsideTheTableIsInvalid_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::newRow("row before the first") << -1 << 1;
    QTest::newRow("row past the blanks") << 1 + XTemplateMultModel::BlankRows << 1;
    QTest::newRow("column before the first") << 0 << -1;
    QTest::newRow("column past the last") << 0 << 5;
}

void TestXTemplateMult::indexOutsideTheTableIsInvalid()
{
    QFETCH(int, row);
    QFETCH(int, column);
    m_lines = {line(XTemplateType::ActMultKid, m_fixture->food, -500, u"Bread"_s)};
    makeTable(XTemplateType::ActMult);
    const QModelIndex index = m_model->index(row, column);
    QVERIFY(!index.isValid());
    QVERIFY(!m_model->data(index).isValid());
    QCOMPARE(m_model->flags(index), Qt::NoItemFlags);
    QVERIFY(!m_model->setData(index, u"9"_s));
    // The refused write must not have reached the line: -5.00 is still there, not the 9 that was
    // offered.
    QCOMPARE(m_lines.at(0).amount, KvDecimal::fromCount(-500));
}

// One signed amount feeds two columns. -1,234.56 shows as 1,234.56 in column 3 and 0.00 in column
// 4, while +7.00 shows as 0.00 and 7.00. The sign itself is not displayed.
void TestXTemplateMult::cellTexts()
{
    m_lines = {line(XTemplateType::ActMultKid, m_fixture->food, -123456, u"Bread"_s),
               line(XTemplateType::ActMultKidXfer, m_fixture->savings, 700),
               line(XTemplateType::ActMultKid, -1, 0)};
    makeTable(XTemplateType::ActMult);
    const auto text = [this](int row, int column) {
        return m_model->data(m_model->index(row, column)).toString();
    };
    QCOMPARE(QStringList({text(0, 0), text(0, 1), text(0, 2), text(0, 3), text(0, 4)}),
             QStringList({u"E"_s, u"Bread"_s, u"Food"_s, u"1,234.56"_s, u"0.00"_s}));
    QCOMPARE(QStringList({text(1, 0), text(1, 2), text(1, 3), text(1, 4)}),
             QStringList({u"T"_s, u"Savings"_s, u"0.00"_s, u"7.00"_s}));
    // Envelope id -1 stands for no envelope and still gets a text, unlike a blank row, whose data
    // is invalid.
    QCOMPARE(text(2, 2), u"None"_s);
    QCOMPARE(m_model->data(m_model->index(0, 3), Qt::TextAlignmentRole).toInt(),
             int(Qt::AlignRight | Qt::AlignVCenter));
    // The kind cell can be selected but not edited, which matches setData() refusing column 0.
    QCOMPARE(m_model->flags(m_model->index(0, 0)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    QVERIFY(m_model->flags(m_model->index(0, 2)) & Qt::ItemIsEditable);
}

void TestXTemplateMult::headersFollowTheSplitAndTheSetting()
{
    // Asks the model again at each call, so a changed setting can be seen without building a new
    // table.
    const auto headers = [this] {
        QStringList result;
        for (int c = 0; c < XTemplateMultModel::Columns; ++c)
            result << m_model->headerData(c, Qt::Horizontal).toString();
        return result;
    };
    makeTable(XTemplateType::ActMult);
    QCOMPARE(headers(),
             (QStringList{u"T"_s, u"Description"_s, u"Envelope"_s, u"Payment"_s, u"Deposit"_s}));
    // The model already exists at this point, so the header has to consult the setting when it is
    // read, not once at construction.
    m_fixture->setApp(u"AccountSettings.enableMultActXfer"_s, true);
    QCOMPARE(headers().at(2), u"Env/Act"_s);
    makeTable(XTemplateType::EnvMult);
    // The setting is still on here, yet the third header stays "Envelope": it affects the account
    // split alone.
    QCOMPARE(headers(), (QStringList{u"T"_s, u"Description"_s, u"Envelope"_s, u"Out"_s, u"In"_s}));
}

// Columns 3 and 4 edit the same amount with opposite signs. Text in column 3 is stored negated, so
// 12.5 becomes -1250 and -5 becomes 500; text in column 4 keeps its sign, so 3 becomes 300 and -4
// becomes -400.
void TestXTemplateMult::setData_data()
{
    QTest::addColumn<int>("kind"); // XTemplateType of the line
    QTest::addColumn<qint64>("before");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<qint64>("after");
    QTest::addColumn<QString>("target"); // the target cell afterwards

    const int kid = int(XTemplateType::ActMultKid);
    const int xfer = int(XTemplateType::ActMultKidXfer);
    QTest::newRow("payment becomes negative")
        << kid << qint64(0) << 3 << u"12.5"_s << true << qint64(-1250) << u"Food"_s;
    // A leading equals sign starts a calculation: 2*3+1 is 7, stored as -700 because it is a
    // payment.
    QTest::newRow("payment arithmetic")
        << kid << qint64(0) << 3 << u"=2*3+1"_s << true << qint64(-700) << u"Food"_s;
    QTest::newRow("negative payment makes a deposit")
        << kid << qint64(0) << 3 << u"-5"_s << true << qint64(500) << u"Food"_s;
    QTest::newRow("payment unchanged")
        << kid << qint64(-500) << 3 << u"5.00"_s << false << qint64(-500) << u"Food"_s;
    // A deposit of 25.00 shows 0.00 in the payment column. Opening that cell and leaving it with
    // its text untouched must not overwrite the 2500 with zero.
    QTest::newRow("deposit line left with its 0.00 payment")
        << kid << qint64(2500) << 3 << u"0.00"_s << false << qint64(2500) << u"Food"_s;
    QTest::newRow("payment line left with its 0.00 deposit")
        << kid << qint64(-2500) << 4 << u"0.00"_s << false << qint64(-2500) << u"Food"_s;
    // Here the cell showed 25.00, so a zero is a real edit and clears the amount, unlike in the
    // two rows above.
    QTest::newRow("payment 0 clears a payment")
        << kid << qint64(-2500) << 3 << u"0"_s << true << qint64(0) << u"Food"_s;
    QTest::newRow("deposit replaces a payment")
        << kid << qint64(-2500) << 4 << u"3"_s << true << qint64(300) << u"Food"_s;
    QTest::newRow("negative deposit makes a payment")
        << kid << qint64(0) << 4 << u"-4"_s << true << qint64(-400) << u"Food"_s;
    // Text that is no number is not refused: it counts as 0, replaces the 9.00 and is reported as
    // a change.
    QTest::newRow("unreadable deposit is 0")
        << kid << qint64(900) << 4 << u"abc"_s << true << qint64(0) << u"Food"_s;
    QTest::newRow("envelope by name")
        << kid << qint64(-100) << 2 << u"Rent"_s << true << qint64(-100) << u"Rent"_s;
    // Amounts are compared with what is there, but a known name in the target column is accepted
    // even if it is the current one, and the total is sent again.
    QTest::newRow("same envelope counts as a change")
        << kid << qint64(-100) << 2 << u"Food"_s << true << qint64(-100) << u"Food"_s;
    QTest::newRow("unknown envelope refused")
        << kid << qint64(-100) << 2 << u"Nowhere"_s << false << qint64(-100) << u"Food"_s;
    // The line's type decides which names are looked up. Savings exists, but as an account, so an
    // envelope line does not find it.
    QTest::newRow("account name refused for an envelope line")
        << kid << qint64(-100) << 2 << u"Savings"_s << false << qint64(-100) << u"Food"_s;
    QTest::newRow("account by name")
        << xfer << qint64(-100) << 2 << u"Savings"_s << true << qint64(-100) << u"Savings"_s;
    QTest::newRow("envelope name refused for a transfer line")
        << xfer << qint64(-100) << 2 << u"Rent"_s << false << qint64(-100) << u"Checking"_s;
    QTest::newRow("kind column refused")
        << kid << qint64(-100) << 0 << u"T"_s << false << qint64(-100) << u"Food"_s;
}

// Checks an edit in four places: the return value, the list, the target cell and the signal. A
// refused or empty edit must send no total.
void TestXTemplateMult::setData()
{
    QFETCH(int, kind);
    QFETCH(qint64, before);
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(bool, changed);
    QFETCH(qint64, after);
    QFETCH(QString, target);
    const auto type = XTemplateType(kind);
    const int targetId =
        type == XTemplateType::ActMultKidXfer ? m_fixture->checking : m_fixture->food;
    // The second line is left alone and proves that the total covers the whole list: a payment of
    // 12.50 gives -1250 - 1000 = -2250.
    m_lines = {line(type, targetId, before, u"Line"_s),
               line(XTemplateType::ActMultKid, m_fixture->rent, -1000)};
    makeTable(XTemplateType::ActMult);
    // Connected after the table is built, so just the signals caused by the edit are counted.
    QSignalSpy totals(m_model, &XTemplateMultModel::updateMultTotal);

    QCOMPARE(m_model->setData(m_model->index(0, column), text), changed);
    QCOMPARE(m_lines.at(0).amount, KvDecimal::fromCount(after));
    QCOMPARE(m_model->data(m_model->index(0, 2)).toString(), target);
    QCOMPARE(totals.size(), changed ? 1 : 0);
    if (changed) {
        QCOMPARE(totals.at(0).at(0).value<XTemplateType>(), XTemplateType::ActMult);
        QCOMPARE(totals.at(0).at(1).value<KvDecimal>(), KvDecimal::fromCount(after - 1000));
    }
    // Only the edit role edits.
    QVERIFY(!m_model->setData(m_model->index(0, 3), u"77"_s, Qt::DisplayRole));
}

// The added amount is the wanted total minus the sum of the lines present: -10000 - (-6000) =
// -4000. With a total of 0 and one line of -3000 it is 0 - (-3000) = +3000.
void TestXTemplateMult::addLineTakesTheRemainder_data()
{
    QTest::addColumn<int>("split");
    QTest::addColumn<QList<qint64>>("present");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("added");
    QTest::addColumn<int>("kind");

    const int act = int(XTemplateType::ActMult);
    const int env = int(XTemplateType::EnvMult);
    QTest::newRow("first line takes the total") << act << QList<qint64>{} << qint64(-10000)
                                                << qint64(-10000) << int(XTemplateType::ActMultKid);
    QTest::newRow("what the lines leave") << act << QList<qint64>{-6000} << qint64(-10000)
                                          << qint64(-4000) << int(XTemplateType::ActMultKid);
    QTest::newRow("lines already add up") << act << QList<qint64>{-6000, -4000} << qint64(-10000)
                                          << qint64(0) << int(XTemplateType::ActMultKid);
    QTest::newRow("no total, lines below zero")
        << env << QList<qint64>{-3000} << qint64(0) << qint64(3000)
        << int(XTemplateType::EnvMultKidXfer);
}

// The new line goes to the end and gets the cursor in its description cell. Its row equals the
// former number of lines, ahead of the blank rows.
void TestXTemplateMult::addLineTakesTheRemainder()
{
    QFETCH(int, split);
    QFETCH(QList<qint64>, present);
    QFETCH(qint64, total);
    QFETCH(qint64, added);
    QFETCH(int, kind);
    for (qint64 cents : present)
        m_lines.append(line(XTemplateType(kind), m_fixture->food, cents));
    makeTable(XTemplateType(split));
    m_window->show();
    QSignalSpy totals(m_model, &XTemplateMultModel::updateMultTotal);
    m_view->addEnvItem(KvDecimal::fromCount(total));

    QCOMPARE(m_lines.size(), present.size() + 1);
    const XTemplate& last = m_lines.last();
    QCOMPARE(last.type, XTemplateType(kind));
    QCOMPARE(last.envelope, 0); // the root, until the user picks one
    QCOMPARE(last.amount, KvDecimal::fromCount(added));
    QCOMPARE(m_model->data(m_model->index(int(present.size()), 2)).toString(), u"Envelopes"_s);
    QCOMPARE(m_view->currentIndex(), m_model->index(int(present.size()), 1));
    QCOMPARE(totals.size(), 1);
    // The lines now add up to the total that was passed in: -6000 and the added -4000 make -10000.
    QCOMPARE(totals.at(0).at(1).value<KvDecimal>(), KvDecimal::fromCount(total));
}

void TestXTemplateMult::accountLineNeedsAnAccount()
{
    makeTable(XTemplateType::ActMult);
    m_view->addActItem(KvDecimal::fromCount(-2500));
    QCOMPARE(m_lines.size(), 1);
    QCOMPARE(m_lines.at(0).type, XTemplateType::ActMultKidXfer);
    QCOMPARE(m_lines.at(0).account, m_fixture->checking); // the first account of the tree
    QCOMPARE(m_lines.at(0).amount, KvDecimal::fromCount(-2500));

    // A document without accounts has nothing to transfer to: nothing is added.
    m_tester.reset();
    // The first table has to go before the fixture it used, and the fixture before the empty
    // document takes its place.
    m_window.reset();
    m_fixture.reset();
    m_lines.clear();
    FixtureWindow empty;
    makeTable(XTemplateType::ActMult);
    m_view->addActItem(KvDecimal::fromCount(-2500));
    QVERIFY(m_lines.isEmpty());
    // The local document dies at the end of this function, which is before cleanup() runs, so the
    // table using it is taken down here.
    m_tester.reset();
    m_window.reset();
}

// The cursor stays on the row number of the deleted line, which now holds its successor. Deleting
// row 2 of 3 leaves rows 0 and 1, so it moves up to 1. With nothing selected no line goes and the
// cursor is on row 0.
void TestXTemplateMult::deleteLine_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("selected"); // -1 none
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("current"); // the current row afterwards; -1 none
    QTest::newRow("middle line") << 3 << 1 << 2 << 1;
    QTest::newRow("first line") << 3 << 0 << 2 << 0;
    QTest::newRow("last line") << 3 << 2 << 2 << 1;
    QTest::newRow("only line") << 1 << 0 << 0 << -1;
    QTest::newRow("nothing selected") << 2 << -1 << 2 << 0;
}

void TestXTemplateMult::deleteLine()
{
    QFETCH(int, lines);
    QFETCH(int, selected);
    QFETCH(int, left);
    QFETCH(int, current);
    // Payees L0, L1 and so on are unique, so the deleted line can be recognised afterwards by its
    // payee.
    for (int i = 0; i < lines; ++i)
        m_lines.append(
            line(XTemplateType::EnvMultKidXfer, m_fixture->food, -(i + 1) * 100, u"L%1"_s.arg(i)));
    makeTable(XTemplateType::EnvMult);
    m_window->show();
    m_window->activateWindow();
    // A widget has keyboard focus only in an active window, and the last check is about focus.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // Drops the selection but leaves the current index where it was, so the row without a
    // selection does not test a missing cursor.
    m_view->clearSelection();
    if (selected >= 0)
        m_view->setCurrentIndex(m_model->index(selected, 1));
    const QString removed = selected >= 0 ? m_lines.at(selected).payee : QString();
    m_view->onDelMultItem();

    QCOMPARE(m_lines.size(), left);
    for (const XTemplate& l : std::as_const(m_lines))
        QVERIFY(l.payee != removed || removed.isEmpty());
    // Once the last line is gone, either no current index or one on a blank row, which has no
    // flags, is accepted.
    if (current < 0)
        QVERIFY(!m_view->currentIndex().isValid() ||
                m_model->flags(m_view->currentIndex()) == Qt::NoItemFlags);
    else
        QCOMPARE(m_view->currentIndex(), m_model->index(current, 1));
    // Focus may arrive through the event loop, so this polls for it instead of checking once.
    QTRY_VERIFY(m_view->hasFocus());
}

// The four lines differ enough for each column to give a recognisable order. The kind column is
// the exception: it leaves the list as it is.
void TestXTemplateMult::sortByEachColumn_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("payees");
    // Lines: "b" Food -3.00, "a" Rent +1.00, "c" Savings (transfer) -5.00, "d" Food -1.00.
    QTest::newRow("kind keeps the order")
        << 0 << int(Qt::AscendingOrder) << QStringList{u"b"_s, u"a"_s, u"c"_s, u"d"_s};
    QTest::newRow("description ascending")
        << 1 << int(Qt::AscendingOrder) << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s};
    QTest::newRow("description descending")
        << 1 << int(Qt::DescendingOrder) << QStringList{u"d"_s, u"c"_s, u"b"_s, u"a"_s};
    // c is the transfer. Food comes before Rent, and within Food -1.00 is larger than -3.00, so d
    // precedes b.
    QTest::newRow("target: transfers first, then by name, larger amount first")
        << 2 << int(Qt::AscendingOrder) << QStringList{u"c"_s, u"d"_s, u"b"_s, u"a"_s};
    // Compares the negated amounts: a is -1.00, d 1.00, b 3.00 and c 5.00. A deposit thus counts
    // as a payment below zero.
    QTest::newRow("payment: smallest payment first")
        << 3 << int(Qt::AscendingOrder) << QStringList{u"a"_s, u"d"_s, u"b"_s, u"c"_s};
    // Compares the signed amounts: -5.00, -3.00, -1.00, +1.00.
    QTest::newRow("deposit: smaller amount first")
        << 4 << int(Qt::AscendingOrder) << QStringList{u"c"_s, u"b"_s, u"d"_s, u"a"_s};
    QTest::newRow("deposit descending")
        << 4 << int(Qt::DescendingOrder) << QStringList{u"a"_s, u"d"_s, u"b"_s, u"c"_s};
}

void TestXTemplateMult::sortByEachColumn()
{
    QFETCH(int, column);
    QFETCH(int, order);
    QFETCH(QStringList, payees);
    makeTable(XTemplateType::ActMult);
    m_lines = {line(XTemplateType::ActMultKid, m_fixture->food, -300, u"b"_s),
               line(XTemplateType::ActMultKid, m_fixture->rent, 100, u"a"_s),
               line(XTemplateType::ActMultKidXfer, m_fixture->savings, -500, u"c"_s),
               line(XTemplateType::ActMultKid, m_fixture->food, -100, u"d"_s)};
    // The list was filled behind the model's back, so the model is told first. The second argument
    // is false, which leaves the sorting to the call below.
    m_model->invalidate(true, false);
    m_model->sort(column, Qt::SortOrder(order));
    QStringList result;
    for (const XTemplate& l : std::as_const(m_lines))
        result << l.payee;
    QCOMPARE(result, payees);
    // The column is stored as the field that columnMap gives for it, not as its position. The
    // default of -1 would show that nothing was written.
    const BrelvoSettings& settings = m_fixture->data().settings;
    QCOMPARE(settings.getSetting(BrelvoSettingsBin::App, u"XTemplateMultModelAct.sortField"_s, -1)
                 .toInt(),
             int(XTemplateMultModel::columnMap[column]));
    QCOMPARE(settings.getSetting(BrelvoSettingsBin::App, u"XTemplateMultModelAct.sortOrder"_s, -1)
                 .toInt(),
             order);
}

// The settings are written before makeTable(), because sort field and header arrow are expected to
// be right as soon as the table exists. Field 3 reads back as Payee, shown in section 1, and order
// 0 is ascending.
void TestXTemplateMult::sortIsReadBackFromTheSettings()
{
    m_fixture->setApp(u"XTemplateMultModelEnv.sortField"_s, 3);
    m_fixture->setApp(u"XTemplateMultModelEnv.sortOrder"_s, 0);
    // Target and amount are equal, so the payee alone can put a before b.
    m_lines = {line(XTemplateType::EnvMultKidXfer, m_fixture->food, -100, u"b"_s),
               line(XTemplateType::EnvMultKidXfer, m_fixture->food, -100, u"a"_s)};
    makeTable(XTemplateType::EnvMult);
    QCOMPARE(m_model->getSortField(), XTemplateField::Payee);
    QCOMPARE(m_view->horizontalHeader()->sortIndicatorSection(), 1);
    QCOMPARE(m_view->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    m_model->invalidate(true, true);
    QCOMPARE(m_lines.at(0).payee, u"a"_s);
    // A line added afterwards stays last until the next sort.
    m_view->addEnvItem(KvDecimal());
    // "0" sorts ahead of "a", so the line would move to the front if invalidate() sorted without
    // being asked to.
    m_lines.last().payee = u"0"_s;
    m_model->invalidate(true, false);
    QCOMPARE(m_lines.last().payee, u"0"_s);
}

// Widths are shares of the viewport, cut to whole pixels, and the description takes what is left.
// For a viewport of 590 that is 124 for the label, 93 for each money column and 280 for the
// description, so no gap remains.
void TestXTemplateMult::columnWidthsShareTheViewport()
{
    makeTable(XTemplateType::ActMult);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_view->resetColumns();
    const int w = m_view->viewport()->width();
    // Default weights: description 450, label 200, money 150 (twice).
    const int label = int(w * 200.0 / 950.0);
    const int money = int(w * 150.0 / 950.0);
    QCOMPARE(m_view->columnWidth(2), label);
    QCOMPARE(m_view->columnWidth(3), money);
    QCOMPARE(m_view->columnWidth(4), money);
    QCOMPARE(m_view->columnWidth(1), w - label - 2 * money);
    QVERIFY(m_view->isColumnHidden(0));
}

// Resizing one money column changes the weight both use, by the ratio of new to old size: 150 *
// 150 / 100 = 225. The description shrinks to make room, and the weight is saved under a single
// key.
void TestXTemplateMult::moneyColumnsShareOneWeight()
{
    makeTable(XTemplateType::EnvMult);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    const int description = m_view->columnWidth(1);
    m_view->sectionResized(3, 100, 150);
    QCOMPARE(m_view->weight(3), 225.0);
    QCOMPARE(m_view->columnWidth(3), m_view->columnWidth(4));
    QVERIFY(m_view->columnWidth(1) < description);
    const BrelvoSettings& settings = m_fixture->data().settings;
    QCOMPARE(settings.getSetting(BrelvoSettingsBin::App, u"XTemplateMultViewEnv.colWidthMoney"_s, 0)
                 .toDouble(),
             225.0);
    // A size of 0 (a hidden column) changes nothing.
    m_view->sectionResized(2, 0, 80);
    QCOMPARE(m_view->weight(2), 200.0);
}

void TestXTemplateMult::targetEditorCompletesNames_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("envelope line")
        << int(XTemplateType::ActMultKid)
        << QStringList{u"Envelopes"_s, u"Food"_s, u"Groceries"_s, u"Rent"_s};
    QTest::newRow("transfer line")
        << int(XTemplateType::ActMultKidXfer) << QStringList{u"Checking"_s, u"Savings"_s};
}

// The line's type picks the offered names. The target id is 0 in both rows, so it cannot be what
// makes the difference.
void TestXTemplateMult::targetEditorCompletesNames()
{
    QFETCH(int, kind);
    QFETCH(QStringList, names);
    m_lines = {line(XTemplateType(kind), 0, -100)};
    makeTable(XTemplateType::ActMult);
    XTemplateMultDelegate delegate;
    // The editor also has m_window as its parent. It is deleted at the end of this function, which
    // removes it from the window before cleanup() deletes that.
    std::unique_ptr<QWidget> editor(
        delegate.createEditor(m_window.get(), {}, m_model->index(0, 2)));
    auto* field = qobject_cast<KvLineEdit*>(editor.get());
    QVERIFY(field);
    QStringList offered;
    // Collects the names that are found, so a failure shows which one is missing. The order comes
    // from the expected list and says nothing about the editor's own order.
    for (const QString& name : names)
        if (field->indexOf(name) >= 0)
            offered << name;
    QCOMPARE(offered, names);
    // A name of the other kind must be absent, or the editor would offer a target that setData()
    // refuses.
    QCOMPARE(field->indexOf(kind == int(XTemplateType::ActMultKid) ? u"Savings"_s : u"Food"_s), -1);
}

// Supplies main() with an application object. The moc file is included below because the Q_OBJECT
// class is declared in a source file, not in a header.
QTEST_MAIN(TestXTemplateMult)
#include "tst_xtemplatemult.moc"
