/*
 * Tests the panel that lists the stored templates: its model, its table view and the commands that
 * delete, clone, add, edit or use a template. A test usually fills the fixture's template list,
 * builds the panel in the fixture's window, selects a row by name and calls a command slot, then
 * reads back the rows, the selection and the stored data. Questions and dialogs are answered
 * through the fixture's prompter, by a queued button or a handler that works the dialog as a user
 * would.
 */
#include "editorfixture.h"
#include "xitemdialog.h"
#include "xtemplatedialog.h"
#include "xtemplatelistmodel.h"
#include "xtemplatelistview.h"
#include "xtemplatelistwidget.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QtTest>

#include <optional>

using namespace Qt::StringLiterals;

class TestXTemplateListPanel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rowsMirrorTheList();
    void inPlanFollowsTheStoredFlag();
    void rowAfterDelete_data();
    void rowAfterDelete();
    void deleteReselects_data();
    void deleteReselects();
    void deleteAnsweredNoKeepsEverything();
    void cloneTakesAFreeName();
    void addStoresAndSelects();
    void doubleClickEdits();
    void createTransactionIsDatedToday();
    void sortByInPlan();
    void storedSortIsRestored();
    void emptyListCommandsDoNothing();
    void widthsAreStored();
    void helpButtonOpensTheTopic();

private:
    void addTemplates(const QStringList& names, const QStringList& inPlan = {});
    void makePanel();
    QStringList rows() const;
    QString current() const;

    std::optional<EditorFixture> f;
    // Belongs to the window once it is the central widget, but cleanup() deletes it first. It
    // stays null in a test that builds no panel.
    XTemplateListWidget* m_panel = nullptr;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void TestXTemplateListPanel::init()
{
    f.emplace();
}

void TestXTemplateListPanel::cleanup()
{
    // The order matters: the tester watches the panel's model, and the panel uses the fixture's
    // data and window, so each goes before what it depends on.
    m_tester.reset();
    delete m_panel;
    m_panel = nullptr;
    f.reset();
}

// Stores one template per name, in the given order, and marks those also listed in inPlan. It may
// be called after makePanel() too, since the model follows the list.
void TestXTemplateListPanel::addTemplates(const QStringList& names, const QStringList& inPlan)
{
    for (const QString& name : names) {
        XTemplate t = RegisterFixture::simpleTemplate(f->checking, f->food, -1000, QDate());
        t.name = name;
        t.inPlan = inPlan.contains(name);
        f->data().templateList.create(t);
    }
}

// Call it after storing any settings the panel is to restore. The tester checks the model as it
// changes and reports an inconsistency as a test failure.
void TestXTemplateListPanel::makePanel()
{
    m_panel = new XTemplateListWidget(f->window.get());
    f->window->setCentralWidget(m_panel);
    f->window->resize(400, 300);
    m_tester = std::make_unique<QAbstractItemModelTester>(
        m_panel->model, QAbstractItemModelTester::FailureReportingMode::QtTest);
}

QStringList TestXTemplateListPanel::rows() const
{
    QStringList result;
    for (int row = 0; row < m_panel->model->rowCount(); ++row)
        result << m_panel->model->data(m_panel->model->index(row, 0)).toString();
    return result;
}

QString TestXTemplateListPanel::current() const
{
    return m_panel->view->selectedName();
}

// The rows are sorted without regard to case: a, b, C, where an order by character code would put
// C first.
void TestXTemplateListPanel::rowsMirrorTheList()
{
    addTemplates({u"b"_s, u"a"_s, u"C"_s}, {u"a"_s});
    makePanel();
    QCOMPARE(rows(), (QStringList{u"a"_s, u"b"_s, u"C"_s}));
    QCOMPARE(m_panel->model->headerData(0, Qt::Horizontal).toString(), u"Template"_s);
    QCOMPARE(m_panel->model->headerData(1, Qt::Horizontal).toString(), u"In Plan"_s);
    QCOMPARE(m_panel->model->data(m_panel->model->index(0, 1)).toString(), u"Yes"_s);
    QCOMPARE(m_panel->model->data(m_panel->model->index(1, 1)).toString(), u"No"_s);
    QCOMPARE(m_panel->model->data(m_panel->model->index(0, 1), Qt::TextAlignmentRole).toInt(),
             int(Qt::AlignCenter));
    QVERIFY(!(m_panel->model->flags(m_panel->model->index(0, 0)) & Qt::ItemIsEditable));
    f->data().templateList.remove(u"b"_s);
    QCOMPARE(rows(), (QStringList{u"a"_s, u"C"_s}));
}

void TestXTemplateListPanel::inPlanFollowsTheStoredFlag()
{
    addTemplates({u"Pay"_s});
    makePanel();
    QCOMPARE(m_panel->model->data(m_panel->model->index(0, 1)).toString(), u"No"_s);
    XTemplate t = f->data().templateList.getTemplate(u"Pay"_s);
    t.inPlan = true;
    f->data().templateList.update(u"Pay"_s, t);
    QCOMPARE(m_panel->model->data(m_panel->model->index(0, 1)).toString(), u"Yes"_s);
}

// The next row is numbered as before the removal: deleting row 0 of 3 selects row 1, the last row
// falls back to the one above, and -1 means that nothing is left.
void TestXTemplateListPanel::rowAfterDelete_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("next");
    QTest::newRow("first of three") << 3 << 0 << 1;
    QTest::newRow("middle of three") << 3 << 1 << 2;
    QTest::newRow("last of three") << 3 << 2 << 1;
    QTest::newRow("last of two") << 2 << 1 << 0;
    QTest::newRow("the only row") << 1 << 0 << -1;
}

void TestXTemplateListPanel::rowAfterDelete()
{
    QFETCH(int, count);
    QFETCH(int, row);
    QFETCH(int, next);
    QCOMPARE(XTemplateListView::rowAfterDelete(count, row), next);
}

void TestXTemplateListPanel::deleteReselects_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("current");
    QTest::newRow("middle") << QStringList{u"a"_s, u"b"_s, u"c"_s} << u"b"_s << u"c"_s;
    QTest::newRow("last") << QStringList{u"a"_s, u"b"_s, u"c"_s} << u"c"_s << u"b"_s;
    QTest::newRow("first") << QStringList{u"a"_s, u"b"_s} << u"a"_s << u"b"_s;
    QTest::newRow("only") << QStringList{u"a"_s} << u"a"_s << QString();
}

void TestXTemplateListPanel::deleteReselects()
{
    QFETCH(QStringList, names);
    QFETCH(QString, selected);
    QFETCH(QString, current);
    addTemplates(names);
    makePanel();
    m_panel->view->selectItem(selected, 0);
    // No answer is queued here, and the deletion is carried out; the test of a refusal queues No
    // for the same question.
    m_panel->view->onDelItem();
    QCOMPARE(f->prompter.titles(), QStringList{u"Delete Template"_s});
    QCOMPARE(f->prompter.boxes.at(0).text,
             u"Are you sure you want to delete the selected Template?"_s);
    QVERIFY(!f->data().templateList.exists(selected));
    QCOMPARE(m_panel->model->rowCount(), names.size() - 1);
    // The this-> is needed because the fetched variable current hides the method.
    QCOMPARE(this->current(), current);
}

void TestXTemplateListPanel::deleteAnsweredNoKeepsEverything()
{
    addTemplates({u"a"_s, u"b"_s});
    makePanel();
    m_panel->view->selectItem(u"b"_s, 0);
    f->prompter.boxAnswers.enqueue(QMessageBox::No);
    m_panel->view->onDelItem();
    QCOMPARE(rows(), (QStringList{u"a"_s, u"b"_s}));
    QCOMPARE(current(), u"b"_s);
}

// A copy of a copy keeps counting instead of nesting: cloning Rent (2) gives Rent (3), not Rent
// (2) (2). Each clone becomes the selection, which is why the second call works on Rent (2).
void TestXTemplateListPanel::cloneTakesAFreeName()
{
    addTemplates({u"Rent"_s});
    makePanel();
    m_panel->view->selectItem(u"Rent"_s, 0);
    m_panel->view->onCloneItem();
    QCOMPARE(rows(), (QStringList{u"Rent"_s, u"Rent (2)"_s}));
    QCOMPARE(current(), u"Rent (2)"_s);
    m_panel->view->onCloneItem();
    QCOMPARE(current(), u"Rent (3)"_s);
    QVERIFY(f->data().templateList.getTemplate(u"Rent (3)"_s).amount ==
            KvDecimal::fromCount(-1000));
    QVERIFY(f->prompter.dialogs == 0);
}

void TestXTemplateListPanel::addStoresAndSelects()
{
    addTemplates({u"Zoo"_s});
    makePanel();
    // Plays the user while the dialog is open. The value returned is the outcome the view sees, so
    // it has to be the editor's own result.
    f->prompter.onDialog = [](QDialog& dialog) {
        auto* editor = qobject_cast<XTemplateDialog*>(&dialog);
        if (!editor || editor->xType->currentIndex() != 0)
            return int(QDialog::Rejected);
        editor->name->setText(u"Zoo"_s);
        editor->accept(); // refused: the name is taken
        editor->name->setText(u"Coffee"_s);
        editor->accept();
        return editor->result();
    };
    m_panel->view->onAddItem();
    QCOMPARE(f->prompter.titles(), QStringList{u"Template Error"_s});
    QCOMPARE(rows(), (QStringList{u"Coffee"_s, u"Zoo"_s}));
    QCOMPARE(current(), u"Coffee"_s);
    QCOMPARE(f->data().templateList.getTemplate(u"Coffee"_s).type, XTemplateType::Simple);

    // A cancelled add leaves the selection.
    f->prompter.onDialog = {};
    m_panel->view->onAddItem();
    QCOMPARE(current(), u"Coffee"_s);
    QCOMPARE(m_panel->model->rowCount(), 2);
}

void TestXTemplateListPanel::doubleClickEdits()
{
    addTemplates({u"a"_s, u"b"_s});
    makePanel();
    // The window has to be shown and exposed first, so that the cell rectangle comes from a view
    // that has been laid out.
    f->window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f->window.get()));
    QString opened;
    f->prompter.onDialog = [&opened](QDialog& dialog) {
        auto* editor = qobject_cast<XTemplateDialog*>(&dialog);
        if (!editor)
            return int(QDialog::Rejected);
        opened = editor->name->text();
        editor->name->setText(u"renamed"_s);
        editor->accept();
        return editor->result();
    };
    const QRect cell = m_panel->view->visualRect(m_panel->model->index(1, 0));
    QTest::mouseDClick(m_panel->view->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(opened, u"b"_s);
    // The new name replaces the old one and does not add a template, so there are still two rows.
    QCOMPARE(rows(), (QStringList{u"a"_s, u"renamed"_s}));
    QVERIFY(!f->data().templateList.exists(u"b"_s));
}

void TestXTemplateListPanel::createTransactionIsDatedToday()
{
    // The date of 2001 is there to be ignored: it must show up neither in the new transaction,
    // dated today, nor in the stored template.
    XTemplate t = RegisterFixture::simpleTemplate(f->checking, f->rent, -50000, QDate(2001, 1, 1),
                                                  u"Landlord"_s);
    t.name = u"Rent"_s;
    f->data().templateList.create(t);
    makePanel();
    m_panel->view->selectItem(u"Rent"_s, 0);
    bool standalone = false;
    f->prompter.onDialog = [&standalone](QDialog& dialog) {
        auto* editor = qobject_cast<XItemDialog*>(&dialog);
        if (!editor)
            return int(QDialog::Rejected);
        // Noted while the editor is open, for a check after the command returns. Standalone means
        // that no view is behind it and Next is disabled.
        standalone = !editor->getView() && !editor->buttonNext->isEnabled();
        editor->onClose();
        return editor->result();
    };
    m_panel->view->onCreateXItem();
    QVERIFY(standalone);
    QCOMPARE(f->store().getCount(), 1);
    const XData& made = f->record(0);
    QCOMPARE(made.date, QDate::currentDate());
    QCOMPARE(made.getPayee(), u"Landlord"_s);
    QCOMPARE(made.envelope, f->rent);
    // The stored template is not changed.
    QVERIFY(!f->data().templateList.getTemplate(u"Rent"_s).date.isValid());
}

void TestXTemplateListPanel::sortByInPlan()
{
    addTemplates({u"a"_s, u"b"_s, u"c"_s}, {u"a"_s, u"c"_s});
    makePanel();
    // No sorts before Yes, so b, the one template outside the plan, is first when ascending and
    // last when descending. The order of a and c is not checked.
    m_panel->view->sortByColumn(1, Qt::AscendingOrder);
    QCOMPARE(rows().first(), u"b"_s);
    m_panel->view->sortByColumn(1, Qt::DescendingOrder);
    QCOMPARE(rows().last(), u"b"_s);
    const BrelvoSettings& settings = f->data().settings;
    QCOMPARE(
        settings.getSetting(BrelvoSettingsBin::App, u"XTemplateListModel.sortField"_s, -1).toInt(),
        XTemplateListModel::TypeInPlan);
    QCOMPARE(
        settings.getSetting(BrelvoSettingsBin::App, u"XTemplateListModel.sortOrder"_s, -1).toInt(),
        int(Qt::DescendingOrder));
}

// The settings are written before makePanel(), as they are restored when the panel is built. The
// names are stored as a, c, b, so neither insertion order nor its reverse passes for the
// descending one.
void TestXTemplateListPanel::storedSortIsRestored()
{
    f->setApp(u"XTemplateListModel.sortField"_s, XTemplateListModel::TypeName);
    f->setApp(u"XTemplateListModel.sortOrder"_s, int(Qt::DescendingOrder));
    addTemplates({u"a"_s, u"c"_s, u"b"_s});
    makePanel();
    QCOMPARE(rows(), (QStringList{u"c"_s, u"b"_s, u"a"_s}));
    QCOMPARE(m_panel->view->horizontalHeader()->sortIndicatorSection(), 0);
    QCOMPARE(m_panel->view->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    // A rebuild keeps it.
    addTemplates({u"d"_s});
    QCOMPARE(rows().first(), u"d"_s);
}

// With no row to work on, each command must return before it asks a question, opens a dialog or
// stores anything.
void TestXTemplateListPanel::emptyListCommandsDoNothing()
{
    makePanel();
    QCOMPARE(m_panel->model->rowCount(), 0);
    m_panel->view->onDelItem();
    m_panel->view->onEditItem();
    m_panel->view->onCloneItem();
    m_panel->view->onCreateXItem();
    QVERIFY(f->prompter.boxes.isEmpty());
    QCOMPARE(f->prompter.dialogs, 0);
    QCOMPARE(f->data().templateList.size(), 0);
}

void TestXTemplateListPanel::widthsAreStored()
{
    f->setApp(u"XTemplateListView.colWidthName"_s, 60.0);
    makePanel();
    f->window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f->window.get()));
    const int width = m_panel->view->viewport()->width();
    // Widths are weights, not pixels. With 60 set for the name and 20 as the plan column's
    // default, the latter gets 20/80 of the viewport: 100 of 400 pixels.
    QCOMPARE(m_panel->view->columnWidth(1), int(width * 20.0 / 80.0));
    m_panel->view->setBrelvoSettings();
    // The plan column's weight was not set above, so finding 20.0 instead of the 0.0 fallback
    // shows that it was stored.
    QCOMPARE(
        f->data()
            .settings.getSetting(BrelvoSettingsBin::App, u"XTemplateListView.colWidthInPlan"_s, 0.0)
            .toDouble(),
        20.0);
}

void TestXTemplateListPanel::helpButtonOpensTheTopic()
{
    makePanel();
    // Clicking the button, where other tests call a slot directly, also covers its connection to
    // the help command.
    m_panel->buttonTemplateHelp->click();
    QCOMPARE(f->prompter.urls.size(), 1);
    QVERIFY(f->prompter.urls.at(0).toString().endsWith(u"Templates"_s));
}

QTEST_MAIN(TestXTemplateListPanel)
#include "tst_xtemplatelistpanel.moc"
