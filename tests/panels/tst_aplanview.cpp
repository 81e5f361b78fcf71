/*
 * Drives the plan grid and its footer on a shown window through key presses, double clicks and
 * header resizes. Each test gets a new window with cleared settings and a freshly built budget,
 * then calls open(), which puts model, grid and footer together in one frame. Settings link one
 * opening to the next: the grid stores its column weights when it is destroyed, and a second
 * open() in the same test reads them back. Teardown runs from the frame to the model to the
 * window.
 */
#include "aplanfooter.h"
#include "aplanmodel.h"
#include "aplanview.h"
#include "planfixture.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

// The Allocation Plan grid and its totals line over the small plan budget.
class TestAPlanView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensSortedByName();
    void resizeChangesClassWeight();
    void footerFollowsColumns();
    void tabMovesWithoutOpeningEditor_data();
    void tabMovesWithoutOpeningEditor();
    void doubleClickOpensOnlyEditableCells_data();
    void doubleClickOpensOnlyEditableCells();

private:
    // A shown view (with its footer below) over a new model.
    void open();
    QLineEdit* openEditor() const { return m_view->viewport()->findChild<QLineEdit*>(); }
    QVariant stored(const QString& key) const
    {
        return m_window->data.settings.getSetting(BrelvoSettingsBin::App, key, {});
    }

    QTemporaryDir m_dir;
    std::unique_ptr<MainWindowBase> m_window;
    std::unique_ptr<APlanModel> m_model;
    std::unique_ptr<QWidget> m_frame;
    APlanView* m_view = nullptr;     // child of m_frame
    APlanFooter* m_footer = nullptr; // child of m_frame
};

void TestAPlanView::initTestCase()
{
    QVERIFY(m_dir.isValid());
    plan::useSettingsIn(m_dir);
}

void TestAPlanView::init()
{
    clearAppSettings();
    m_window = std::make_unique<MainWindowBase>();
    plan::build(m_window->data);
}

void TestAPlanView::cleanup()
{
    // The view and footer go with the frame while the model still exists; the window, which holds
    // the budget, goes last.
    m_frame.reset();
    m_model.reset();
    m_window.reset();
}

void TestAPlanView::open()
{
    // A second open() in one test replaces the model, so the old view must be gone before the
    // assignment below destroys the model it points to.
    m_frame.reset();
    m_model = std::make_unique<APlanModel>();
    m_frame = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(m_frame.get());
    layout->setSpacing(0);
    m_view = new APlanView(m_model.get(), m_frame.get());
    m_footer = new APlanFooter(m_view, m_frame.get());
    layout->addWidget(m_view);
    layout->addWidget(m_footer);
    m_frame->resize(900, 400);
    m_frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
}

void TestAPlanView::opensSortedByName()
{
    // Stored before open(), so the new model and view meet these values when they are built.
    m_window->data.settings.setSetting(BrelvoSettingsBin::App, u"APlanModel::sortField"_s, 257);
    m_window->data.settings.setSetting(BrelvoSettingsBin::App, u"APlanModel::sortOrder"_s, 1);
    open();
    QStringList names;
    for (int r = 0; r < 3; ++r)
        names.append(m_model->data(m_model->index(r, 0)).toString());
    QCOMPARE(names, (QStringList{u"Food"_s, u"Fun"_s, u"Rent"_s}));
    QCOMPARE(m_view->horizontalHeader()->sortIndicatorSection(), 0);
    QCOMPARE(m_view->palette().color(QPalette::AlternateBase), QColor(194, 242, 255));
    QVERIFY(m_view->alternatingRowColors());
}

void TestAPlanView::resizeChangesClassWeight()
{
    open();
    // Nine amount columns of weight 50; one dragged from 100 to 145 pixels adds 45 / 9 = 5
    // pixels a column, 5 x 50 / 100 of weight.
    m_view->onSectionResized(3, 100, 145);
    const QHeaderView* header = m_view->horizontalHeader();
    for (int c = 2; c < 10; ++c)
        QCOMPARE(header->sectionSize(c), header->sectionSize(1));
    const int amounts = 9 * header->sectionSize(1);
    // The name column takes what the nine equal amount columns leave, so pixels lost to rounding
    // end up in it.
    QCOMPARE(header->sectionSize(0), m_view->viewport()->width() - amounts);

    m_frame.reset(); // the view writes its weights as it goes
    QCOMPARE(stored(u"APlanView::AmountWidth"_s).toDouble(), 52.5);
    QCOMPARE(stored(u"APlanView::EnvelopeWidth"_s).toDouble(), 100.0);

    // The next view lays its columns out with the kept weights.
    open();
    const int width = m_view->viewport()->width();
    // For a viewport of 900 pixels: 52.5 x 900 / 572.5 = 82.5, cut to 82, which leaves 900 - 9 x
    // 82 = 162 for the name.
    const int amount = int(52.5 * width / (100.0 + 9 * 52.5));
    QCOMPARE(m_view->horizontalHeader()->sectionSize(2), amount);
}

void TestAPlanView::footerFollowsColumns()
{
    open();
    QCOMPARE(m_footer->height(), m_view->horizontalHeader()->sizeHint().height());
    m_view->horizontalHeader()->resizeSection(0, 300);
    const QImage image = m_footer->grab().toImage();
    const int middle = image.height() / 2;
    // Read back and not taken as 300, so the check holds for whatever width the header ends up
    // with. The pixel at this x is the first one right of the name column.
    const int right = m_view->horizontalHeader()->sectionSize(0);
    QCOMPARE(QColor(image.pixel(right, middle)), QColor(Qt::lightGray));
    QCOMPARE(QColor(image.pixel(image.width() - 1, middle)), QColor(Qt::darkGray));
}

void TestAPlanView::tabMovesWithoutOpeningEditor_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("next");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    // Column 1 is the total that the double-click rows below expect not to open; Tab still stops
    // there.
    QTest::newRow("Tab from the name")
        << 0 << int(Qt::Key_Tab) << 1 << u"Groceries"_s << u"Groceries"_s;
    QTest::newRow("Tab from an amount") << 3 << int(Qt::Key_Tab) << 4 << u"70"_s << u"70.00"_s;
    QTest::newRow("Backtab from an amount")
        << 3 << int(Qt::Key_Backtab) << 2 << u"1,000.5"_s << u"1,000.50"_s;
}

void TestAPlanView::tabMovesWithoutOpeningEditor()
{
    QFETCH(int, column);
    QFETCH(int, key);
    QFETCH(int, next);
    QFETCH(QString, typed);
    QFETCH(QString, shown);

    open();
    // Renaming row 0 must not move it at once: sorted by name, Groceries would stand after Fun,
    // yet this same index has to show the new text.
    const QModelIndex cell = m_model->index(0, column);
    m_view->setCurrentIndex(cell);
    m_view->edit(cell);
    QLineEdit* editor = openEditor();
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, typed);
    QTest::keyClick(editor, Qt::Key(key));
    // A closed editor is freed through a deferred delete, which waits for the event loop; sending
    // it here keeps openEditor() from finding the old one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QCOMPARE(m_model->data(cell).toString(), shown);
    QCOMPARE(m_view->currentIndex(), m_model->index(0, next));
    QTRY_VERIFY(!openEditor());
}

void TestAPlanView::doubleClickOpensOnlyEditableCells_data()
{
    QTest::addColumn<bool>("blankRow");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("text");

    QTest::newRow("a named row's amount") << false << 3 << true << u"100.00"_s;
    QTest::newRow("a blank row's name") << true << 0 << true << QString();
    QTest::newRow("a blank row's amount") << true << 3 << false << QString();
    QTest::newRow("a total") << false << 1 << false << QString();
}

void TestAPlanView::doubleClickOpensOnlyEditableCells()
{
    QFETCH(bool, blankRow);
    QFETCH(int, column);
    QFETCH(bool, opens);
    QFETCH(QString, text);

    open();
    // Rows count from 0, so the number of active items is also the index of the first row after
    // them.
    const int row = blankRow ? m_model->getActiveItemCount() : 0;
    const QModelIndex cell = m_model->index(row, column);
    // The click goes to viewport coordinates, so the row has to lie inside the viewport before
    // visualRect() is asked for.
    m_view->scrollTo(cell);
    QTest::mouseDClick(m_view->viewport(), Qt::LeftButton, {}, m_view->visualRect(cell).center());
    QLineEdit* editor = openEditor();
    // An editor that exists but is hidden counts as not opened.
    QCOMPARE(editor != nullptr && editor->isVisible(), opens);
    if (opens)
        QCOMPARE(editor->text(), text);
}

QTEST_MAIN(TestAPlanView)
#include "tst_aplanview.moc"
