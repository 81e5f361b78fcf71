/*
 * Tests a table model that maps fields to columns and sorts by field, and a view that shares its
 * width among the columns by weight, keeps the selection on an item and stores widths and sorting
 * in settings. A small model with four rows supplies data and counts its sorts, and a thin view
 * subclass opens up the weights and the editing state. Tests that need a view create the model
 * first, because the view works on it. Tests of stored settings install a global settings object
 * before the view is created, since its constructor reads from it; cleanup() removes it after each
 * test.
 */
#include "kvsettings.h"
#include "kvtableview.h"
#include "kvtableviewmodel.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

using Field = KvTableViewModel::Field;
using FieldList = QList<Field>;
using IntList = QList<int>;
using WidthMap = QMap<int, double>;

// Rows of (key, name) with editable cells; sorted by key (field 1) or by name (field 2).
class TestModel final : public KvTableViewModel
{
public:
    // A field is given as id, header text, width type and visibility. The type is the key into the
    // view's weights, and type 0 marks a fill column.
    explicit TestModel(const FieldList& list = {{1, u"Key"_s, 1, true},
                                                {2, u"Name"_s, 0, true},
                                                {3, u"Note"_s, 2, true}})
    {
        fields = list;
        // Keys and names start out of order but run in parallel, so sorting by either field gives
        // the same sequence of rows.
        rows = {{4, u"d"_s}, {1, u"a"_s}, {3, u"c"_s}, {2, u"b"_s}};
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // The table is flat: a cell has no child rows, which the model tester also checks.
        return parent.isValid() ? 0 : int(rows.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rows.size())
            return {};
        // Display and edit role share one value, so an editor opens with the text shown in the
        // cell.
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        const auto& [key, name] = rows[index.row()];
        // Decides by field id and not by column, so a hidden field does not shift the contents of
        // the columns behind it.
        switch (mapColToFieldId(index.column())) {
        case 1:
            return key;
        case 2:
            return name;
        default:
            return u"note %1"_s.arg(key);
        }
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // An invalid index has no flags in the base class. Adding the editable bit regardless
        // would turn that into a non-empty set, which modelPassesTester() rules out.
        const Qt::ItemFlags base = KvTableViewModel::flags(index);
        return base ? base | Qt::ItemIsEditable : base;
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        // Only the name can be changed. Edits of other fields are refused here, although flags()
        // marks their cells editable too.
        if (role != Qt::EditRole || mapColToFieldId(index.column()) != 2)
            return false;
        rows[index.row()].second = value.toString();
        emit dataChanged(index, index);
        return true;
    }
    // value() returns a default pair for a row out of range, so the id is then 0, a key that the
    // rows in these tests do not use.
    QVariant getItemId(int row) const override { return rows.value(row).first; }
    int getItemRow(const QVariant& key) const override
    {
        // Returns -1 for an unknown key; nothingSelectedStaysUnselected() relies on that with key
        // 99.
        for (int row = 0; row < rows.size(); ++row) {
            if (QVariant(rows[row].first) == key)
                return row;
        }
        return -1;
    }
    void doSort(int fieldId, Qt::SortOrder order) override
    {
        ++sorts;
        // Column 0 differs from the column used by the outer request, so an accepted inner request
        // would show in the sort field. It would also call doSort() again without end.
        if (sortRequestInside)
            sort(0, Qt::DescendingOrder); // must be ignored: a sort is running
        std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
            const bool less = fieldId == 2 ? a.second < b.second : a.first < b.first;
            // Descending order swaps the operands instead of negating less: the comparison must be
            // false for equal rows, or std::stable_sort has undefined behaviour.
            const bool more = fieldId == 2 ? b.second < a.second : b.first < a.first;
            return order == Qt::AscendingOrder ? less : more;
        });
    }

    int currentSortField() const { return sortField; }
    Qt::SortOrder currentSortOrder() const { return sortOrder; }

    // Public so that tests can rearrange the rows directly, without the model sending signals.
    QList<std::pair<int, QString>> rows;
    int sorts = 0;
    bool sortRequestInside = false;
};

// Exposes the weights.
class TestView final : public KvTableView
{
public:
    TestView(TestModel* model, const QString& viewName = {}, const WidthMap& widths = {},
             int defaultSortField = -1)
        : KvTableView(model, viewName, widths, defaultSortField, Qt::AscendingOrder)
    {
    }
    // A reference to the view's live map, not a copy.
    QMap<int, double>& weights() { return widths; }
    bool editing() const { return state() == EditingState; }
    // Gives the viewport exactly this width.
    void setViewportWidth(int width)
    {
        // Frame, headers and scroll bars take space from the window. Their share is measured at a
        // first size and added to the wanted width, so that the viewport ends up with exactly that
        // width.
        resize(300, 200);
        show();
        const int extra = this->width() - viewport()->width();
        resize(width + extra, 200);
        // A shown window's new size reaches the viewport through the window system's events.
        QTRY_COMPARE(viewport()->width(), width);
    }
};

} // namespace

// Qt Test runs the private slots as tests, except for initTestCase(), cleanup() and the _data
// slots, which it calls around them.
class TestKvTableView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void modelPassesTester();
    void columnMapping_data();
    void columnMapping();
    void headerData();

    void sortRequest_data();
    void sortRequest();
    void sortRequestDuringSortIsIgnored();
    void sortByFieldInsideUpdateNeedsNoReset();

    void resetColumns_data();
    void resetColumns();
    void resizeChangesWeight_data();
    void resizeChangesWeight();

    void selectionFollowsItemAcrossReset();
    void nothingSelectedStaysUnselected();
    void tabMovesWithoutOpeningEditor_data();
    void tabMovesWithoutOpeningEditor();

    void settingsReadAtConstruction();
    void settingsWrittenOnResizeAndSort();
    void noViewNameWritesNothing();

private:
    // Shared by the settings tests, which use a different file name each and so do not read one
    // another's values.
    QTemporaryDir m_dir;
    // Owned here and outside the test functions, so the object outlives the local views that use
    // it through the global pointer.
    std::unique_ptr<Kv::Settings> m_settings;
};

void TestKvTableView::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
}

void TestKvTableView::cleanup()
{
    // Runs after each test, also after a failed one. The global pointer is cleared first, so that
    // it does not point to a deleted object.
    Kv::Settings::setGlobal(nullptr);
    m_settings.reset();
}

void TestKvTableView::modelPassesTester()
{
    // The hidden field stands first, so positions in the field list and column numbers differ:
    // column 1 is the name, the third entry.
    TestModel model({{9, u"Hidden"_s, 1, false}, {1, u"Key"_s, 1, true}, {2, u"Name"_s, 0, true}});
    // The tester listens to the model's signals as long as it lives, so it also checks the resets
    // caused by the two sorts below and reports problems as test failures.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.sort(1, Qt::DescendingOrder);
    model.sortByField(1, Qt::AscendingOrder);
    // The model has four rows, so row 4 is one past the end and its index is invalid.
    QVERIFY(!model.flags(model.index(4, 0)));
    QVERIFY(model.flags(model.index(3, 0)) & Qt::ItemIsSelectable);
    QVERIFY(!model.flags(QModelIndex()));
}

void TestKvTableView::columnMapping_data()
{
    QTest::addColumn<FieldList>("fields");
    QTest::addColumn<int>("columns");
    QTest::addColumn<IntList>("idOfColumn"); // columns -1 ... columns
    QTest::addColumn<IntList>("fieldIds");   // asked of mapFieldIdToCol
    QTest::addColumn<IntList>("columnOfId");

    // The hidden 258 has no column, and the others are numbered from 0 as if it were not there.
    // The unknown id 999 gives -1 as well.
    QTest::newRow("hidden field takes no column")
        << FieldList{{258, u"c"_s, 2, false}, {256, u"a"_s, 0, true}, {257, u"b"_s, 1, true}} << 2
        << IntList{-1, 256, 257, -1} << IntList{258, 256, 257, 999} << IntList{-1, 0, 1, -1};
    QTest::newRow("hidden field in the middle")
        << FieldList{{1, u"a"_s, 0, true}, {2, u"b"_s, 1, false}, {3, u"c"_s, 1, true}} << 2
        << IntList{-1, 1, 3, -1} << IntList{1, 2, 3} << IntList{0, -1, 1};
    // Column 0 shows the second field with id 5, but looking up id 5 stops at the first one, which
    // is hidden, and gives -1. The two mappings are no inverses here.
    QTest::newRow("duplicate id maps to its first field")
        << FieldList{{5, u"a"_s, 0, false}, {5, u"b"_s, 1, true}, {6, u"c"_s, 1, true}} << 2
        << IntList{-1, 5, 6, -1} << IntList{5, 6} << IntList{-1, 1};
    QTest::newRow("no fields") << FieldList{} << 0 << IntList{-1, -1} << IntList{1} << IntList{-1};
}

void TestKvTableView::columnMapping()
{
    QFETCH(FieldList, fields);
    QFETCH(int, columns);
    QFETCH(IntList, idOfColumn);
    QFETCH(IntList, fieldIds);
    QFETCH(IntList, columnOfId);
    TestModel model(fields);
    QCOMPARE(model.columnCount(), columns);
    QCOMPARE(model.columnCount(model.index(0, 0)), columns);
    // The expected list starts with column -1, so column c is found at c + 1.
    for (int c = -1; c <= columns; ++c)
        QCOMPARE(model.mapColToFieldId(c), idOfColumn[c + 1]);
    for (qsizetype i = 0; i < fieldIds.size(); ++i)
        QCOMPARE(model.mapFieldIdToCol(fieldIds[i]), columnOfId[i]);
}

void TestKvTableView::headerData()
{
    TestModel model({{7, u"Hidden"_s, 1, false}, {8, u"Amount"_s, 0, true}});
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), u"Amount"_s);
    // 0x84 is Qt::AlignCenter, the sum of AlignVCenter (0x80) and AlignHCenter (0x04).
    QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), 0x84);
    QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
    model.sortByField(8, Qt::DescendingOrder);
    // A header view asks for this role to learn in which direction a column should be sorted
    // first.
    QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::InitialSortOrderRole).toInt(),
             int(Qt::DescendingOrder));
    QVERIFY(!model.setData(model.index(0, 0), 1, Qt::DisplayRole));
}

void TestKvTableView::sortRequest_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("expectedOrder");
    QTest::addColumn<IntList>("keys");

    // Starts sorted by name (field 2) ascending.
    const int asc = Qt::AscendingOrder;
    const int desc = Qt::DescendingOrder;
    // Column 0 shows the key, which is field 1, so both field and order change.
    QTest::newRow("column of another field") << 0 << desc << 1 << desc << IntList{4, 3, 2, 1};
    // A column without a field sorts again by the current one. The order passed along is dropped
    // too: descending is asked for, ascending stays.
    QTest::newRow("column -1 keeps field and order")
        << -1 << desc << 2 << asc << IntList{1, 2, 3, 4};
    QTest::newRow("column past the end keeps both") << 7 << desc << 2 << asc << IntList{1, 2, 3, 4};
}

void TestKvTableView::sortRequest()
{
    QFETCH(int, column);
    QFETCH(int, order);
    QFETCH(int, field);
    QFETCH(int, expectedOrder);
    QFETCH(IntList, keys);
    TestModel model;
    model.sortByField(2, Qt::AscendingOrder);
    // Scrambled behind the model's back, so the expected keys appear only if sort() really sorts,
    // even where field and order stay as they were.
    model.rows = {{3, u"c"_s}, {1, u"a"_s}, {4, u"d"_s}, {2, u"b"_s}};
    // Created after sortByField(), so that only the reset made by sort() is counted.
    QSignalSpy resets(&model, &QAbstractItemModel::modelAboutToBeReset);
    model.sort(column, Qt::SortOrder(order));
    QCOMPARE(resets.count(), 1);
    QCOMPARE(model.currentSortField(), field);
    QCOMPARE(int(model.currentSortOrder()), expectedOrder);
    IntList got;
    for (const auto& row : std::as_const(model.rows))
        got.append(row.first);
    QCOMPARE(got, keys);
}

void TestKvTableView::sortRequestDuringSortIsIgnored()
{
    TestModel model;
    model.sortRequestInside = true;
    QSignalSpy resets(&model, &QAbstractItemModel::modelAboutToBeReset);
    // Column 1 is field 2. The request made from inside names column 0, so field 2, ascending
    // order, one sort and one reset together show that it had no effect.
    model.sort(1, Qt::AscendingOrder);
    QCOMPARE(resets.count(), 1);
    QCOMPARE(model.sorts, 1);
    QCOMPARE(model.currentSortField(), 2);
    QCOMPARE(model.currentSortOrder(), Qt::AscendingOrder);

    // And the guard is lifted afterwards.
    model.sortRequestInside = false;
    model.sort(0, Qt::DescendingOrder);
    QCOMPARE(resets.count(), 2);
    QCOMPARE(model.currentSortField(), 1);
}

void TestKvTableView::sortByFieldInsideUpdateNeedsNoReset()
{
    TestModel model;
    QSignalSpy resets(&model, &QAbstractItemModel::modelAboutToBeReset);
    // Sorts between beginUpdate() and endUpdate() share one reset. Each still does its work: the
    // second keeps field 1 and descending order because column -1 names no field.
    model.beginUpdate();
    model.sortByField(1, Qt::DescendingOrder);
    model.sort(-1, Qt::AscendingOrder);
    model.endUpdate();
    QCOMPARE(resets.count(), 1);
    QCOMPARE(model.sorts, 2);
    QCOMPARE(model.currentSortOrder(), Qt::DescendingOrder);
    QCOMPARE(model.rows.first().first, 4);
}

void TestKvTableView::resetColumns_data()
{
    QTest::addColumn<FieldList>("fields");
    QTest::addColumn<WidthMap>("weights");
    QTest::addColumn<int>("viewport");
    QTest::addColumn<IntList>("pixels"); // by column; -1: not laid out

    // The weights add up to 120. The second column gets 1000 * 20 / 120 = 166 pixels, rounded
    // down, and the fill column the remaining 834.
    QTest::newRow("fill takes the rest")
        << FieldList{{1, u"fill"_s, 0, true}, {2, u"one"_s, 1, true}} << WidthMap{{0, 100}, {1, 20}}
        << 1000 << IntList{834, 166};
    // The weight of a type counts once per column: 25 + 25 + 50 = 100, so the columns get 250, 250
    // and 500 pixels.
    QTest::newRow("two fields of one type share its weight")
        << FieldList{{1, u"a"_s, 1, true}, {2, u"b"_s, 1, true}, {3, u"fill"_s, 0, true}}
        << WidthMap{{0, 50}, {1, 25}} << 1000 << IntList{250, 250, 500};
    // The middle column gets 901 * 10 / 30 = 300 pixels. The remaining 601 are halved to 300 each,
    // and one pixel stays unused.
    QTest::newRow("two fill fields split the rest")
        << FieldList{{1, u"a"_s, 0, true}, {2, u"b"_s, 1, true}, {3, u"c"_s, 0, true}}
        << WidthMap{{0, 10}, {1, 10}} << 901 << IntList{300, 300, 300};
    // The weight 1000 of the hidden field is left out of the total of 100; otherwise the last
    // column would shrink from 200 to 18 pixels.
    QTest::newRow("hidden field counts for nothing")
        << FieldList{{1, u"a"_s, 0, true}, {2, u"b"_s, 1, false}, {3, u"c"_s, 2, true}}
        << WidthMap{{0, 60}, {1, 1000}, {2, 40}} << 500 << IntList{300, 200};
    // 600 * 1 / 1001 rounds down to 0 pixels, so the minimum applies and the fill column gets what
    // is left.
    QTest::newRow("small weight raised to the minimum")
        << FieldList{{1, u"a"_s, 0, true}, {2, u"b"_s, 1, true}} << WidthMap{{0, 1000}, {1, 1}}
        << 600 << IntList{-4, -3};
    QTest::newRow("type without weight") << FieldList{{1, u"a"_s, 0, true}, {2, u"b"_s, 7, true}}
                                         << WidthMap{{0, 10}} << 400 << IntList{-4, -3};
    // The total weight is 0 here, so the layout must not divide by it.
    QTest::newRow("no weights at all") << FieldList{{1, u"a"_s, 0, true}, {2, u"b"_s, 1, true}}
                                       << WidthMap{} << 400 << IntList{-4, -3};
    QTest::newRow("no fill field leaves the remainder")
        << FieldList{{1, u"a"_s, 1, true}, {2, u"b"_s, 2, true}} << WidthMap{{1, 1}, {2, 3}} << 400
        << IntList{100, 300};
}

void TestKvTableView::resetColumns()
{
    QFETCH(FieldList, fields);
    QFETCH(WidthMap, weights);
    QFETCH(int, viewport);
    QFETCH(IntList, pixels);
    TestModel model(fields);
    TestView view(&model, {}, weights);
    view.setViewportWidth(viewport);
    // A failed check inside setViewportWidth() returns only from that helper, so the width is
    // checked again before the layout is judged.
    QCOMPARE(view.viewport()->width(), viewport);
    view.resetColumns();
    // The minimum depends on style and font, so the table holds the markers -3 and -4 instead of
    // fixed pixels.
    const int minimum = view.horizontalHeader()->minimumSectionSize();
    for (int c = 0; c < pixels.size(); ++c) {
        // -3: the minimum; -4: what a column at the minimum leaves.
        int expected = pixels[c];
        if (expected == -3)
            expected = minimum;
        else if (expected == -4)
            expected = std::max(viewport - minimum, minimum);
        QCOMPARE(view.columnWidth(c), expected);
    }
}

void TestKvTableView::resizeChangesWeight_data()
{
    QTest::addColumn<int>("newSize");
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<double>("weight");
    // Ten columns of weight 50 share 1000 pixels, so one pixel is worth 0.5. The 45 extra pixels
    // are spread over the nine columns of the type, 5 each, which adds 2.5 to the weight.
    QTest::newRow("wider by 45 over nine columns") << 145 << false << 52.5;
    // 18 pixels less are 2 per column, which takes 1.0 off the weight.
    QTest::newRow("narrower by 18 over nine columns") << 82 << false << 49.0;
    // 8 pixels over nine columns come to 0 whole pixels each, so the weight stays.
    QTest::newRow("less than one pixel per column") << 108 << false << 50.0;
    QTest::newRow("hidden column (new size 0)") << 0 << false << 50.0;
    QTest::newRow("fixed widths") << 145 << true << 50.0;
}

void TestKvTableView::resizeChangesWeight()
{
    QFETCH(int, newSize);
    QFETCH(bool, fixed);
    QFETCH(double, weight);
    FieldList fields;
    for (int id = 1; id <= 9; ++id)
        fields.append({id, u"c%1"_s.arg(id), 1, true});
    fields.append({10, u"fill"_s, 0, true});
    TestModel model(fields);
    TestView view(&model, {}, WidthMap{{0, 50}, {1, 50}});
    view.setViewportWidth(1000);
    QCOMPARE(view.columnWidth(0), 100);
    view.setFixedWidths(fixed);
    view.horizontalHeader()->resizeSection(0, newSize); // what a drag of its edge does
    QCOMPARE(view.weights().value(1), weight);
    if (weight != 50.0) {
        // Every column of the type follows the new weight.
        const int px = int(weight * 1000 / (9 * weight + 50));
        for (int c = 0; c < 9; ++c)
            QCOMPARE(view.columnWidth(c), px);
    }
}

void TestKvTableView::selectionFollowsItemAcrossReset()
{
    TestModel model;
    TestView view(&model);
    view.setViewportWidth(400);
    QCOMPARE(model.rows[2].first, 3);
    view.selectItem(3, 1);
    QCOMPARE(view.getSelection(), (std::pair<QVariant, int>(3, 1)));

    model.sortByField(1, Qt::DescendingOrder); // key 3 moves from row 2 to row 1
    QCOMPARE(model.getItemRow(3), 1);
    // A model reset clears a view's current index and selection, so the view has to remember the
    // key and column and look up the new row.
    QCOMPARE(view.currentIndex().row(), 1);
    QCOMPARE(view.currentIndex().column(), 1);
    QCOMPARE(view.getSelection(), (std::pair<QVariant, int>(3, 1)));
}

void TestKvTableView::nothingSelectedStaysUnselected()
{
    TestModel model;
    TestView view(&model);
    view.setViewportWidth(400);
    // No selection is reported as an invalid QVariant and column -1.
    QCOMPARE(view.getSelection(), (std::pair<QVariant, int>(QVariant(), -1)));
    model.sortByField(2, Qt::DescendingOrder);
    QVERIFY(view.selectionModel()->selectedIndexes().isEmpty());
    view.selectItem(99, 0); // no such key
    QVERIFY(view.selectionModel()->selectedIndexes().isEmpty());
}

void TestKvTableView::tabMovesWithoutOpeningEditor_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    // Both start from row 1, column 1, and move one column within the row.
    QTest::newRow("tab") << int(Qt::Key_Tab) << 1 << 2;
    QTest::newRow("backtab") << int(Qt::Key_Backtab) << 1 << 0;
}

void TestKvTableView::tabMovesWithoutOpeningEditor()
{
    QFETCH(int, key);
    QFETCH(int, row);
    QFETCH(int, column);
    TestModel model;
    TestView view(&model);
    view.setViewportWidth(400);
    view.activateWindow();
    // Keyboard focus reaches the editor only in an active window.
    QVERIFY(QTest::qWaitForWindowActive(&view));
    view.setCurrentIndex(model.index(1, 1));
    // The typed letter also becomes the new content of the cell, replacing the old name.
    QTest::keyClick(view.viewport(), Qt::Key_X); // any key opens the editor
    QVERIFY(view.editing());
    // Focus may arrive late, so this waits for it; the pointer is fetched afterwards, when the
    // editor is known to have focus.
    QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    // Qt's standard delegate commits on Tab and asks for an editor in the next cell. Here the
    // current cell must move and the value be stored, but no new editor may open.
    QTest::keyClick(editor, Qt::Key(key));
    QCOMPARE(view.currentIndex(), model.index(row, column));
    QVERIFY(!view.editing());
    QCOMPARE(model.rows[1].second, u"x"_s); // the edit was committed
}

void TestKvTableView::settingsReadAtConstruction()
{
    m_settings = std::make_unique<Kv::Settings>(m_dir.filePath(u"read.ini"_s));
    // One width is stored as text and the other as a number, and both must be read. The key
    // consists of the view name, FieldWidth and the width type.
    m_settings->setWithKey(u"Grid.FieldWidth-1"_s, u"30"_s);
    m_settings->setWithKey(u"Grid.FieldWidth-2"_s, 70.0);
    m_settings->setWithKey(u"Grid.SortField"_s, 1);
    m_settings->setWithKey(u"Grid.SortOrder"_s, int(Qt::DescendingOrder));
    // Must come before the view is created, because the constructor reads the settings.
    Kv::Settings::setGlobal(m_settings.get());

    // Column 0, descending, is where the header's indicator starts: the model is sorted all
    // the same.
    TestModel model;
    // Stored values win over the arguments: type 1 goes from 1 to 30, type 2 from 2 to 70, and
    // sort field 2 gives way to 1. Type 0 has no stored width and keeps its 10.
    TestView view(&model, u"Grid"_s, WidthMap{{0, 10}, {1, 1}, {2, 2}}, 2);
    QCOMPARE(view.weights(), (WidthMap{{0, 10}, {1, 30}, {2, 70}}));
    QCOMPARE(view.horizontalHeader()->sortIndicatorSection(), 0);
    QCOMPARE(view.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(model.currentSortField(), 1);
    QCOMPARE(model.rows.first().first, 4);
}

void TestKvTableView::settingsWrittenOnResizeAndSort()
{
    m_settings = std::make_unique<Kv::Settings>(m_dir.filePath(u"write.ini"_s));
    Kv::Settings::setGlobal(m_settings.get());
    TestModel model;
    TestView view(&model, u"Grid"_s, WidthMap{{0, 60}, {1, 20}, {2, 20}}, 1);
    view.setViewportWidth(1000);
    QCOMPARE(view.columnWidth(0), 200);
    // The weights add up to 100 over 1000 pixels, so 100 extra pixels on the only column of type 1
    // raise its weight from 20 to 30.
    view.horizontalHeader()->resizeSection(0, 300);
    QCOMPARE(m_settings->getWithKey(u"Grid.FieldWidth-1"_s, {}).toDouble(), 30.0);
    QCOMPARE(m_settings->getWithKey(u"Grid.FieldWidth-0"_s, {}).toDouble(), 60.0);

    // Clicks ten pixels inside the second column, away from the edge where a press would start a
    // resize. That column shows field 2.
    QTest::mouseClick(view.horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(view.horizontalHeader()->sectionViewportPosition(1) + 10, 5));
    QCOMPARE(model.currentSortField(), 2);
    QCOMPARE(m_settings->getWithKey(u"Grid.SortField"_s, {}).toInt(), 2);
    QCOMPARE(m_settings->getWithKey(u"Grid.SortOrder"_s, {}).toInt(),
             int(model.currentSortOrder()));
}

void TestKvTableView::noViewNameWritesNothing()
{
    m_settings = std::make_unique<Kv::Settings>(m_dir.filePath(u"none.ini"_s));
    Kv::Settings::setGlobal(m_settings.get());
    TestModel model;
    TestView view(&model, {}, WidthMap{{0, 60}, {1, 20}, {2, 20}}, 1);
    view.setViewportWidth(1000);
    view.horizontalHeader()->resizeSection(0, 300);
    // Asks for writing explicitly, on top of the resize, so that both routes are covered.
    view.setSettings();
    // Forces out whatever was set. A file that is absent or has no content both count as nothing
    // written.
    m_settings->save();
    QVERIFY(!QFile::exists(m_dir.filePath(u"none.ini"_s)) ||
            QFileInfo(m_dir.filePath(u"none.ini"_s)).size() == 0);
}

// Creates a QApplication, which the widgets in these tests need.
QTEST_MAIN(TestKvTableView)
#include "tst_kvtableview.moc"
