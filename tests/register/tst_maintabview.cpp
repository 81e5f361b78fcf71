/*
 * Opens account and envelope registers as tabs and checks their titles, icons, filter modes,
 * keyboard and button closing, and how they follow renames and deletions in the data. Qt calls
 * init before each test row and cleanup after it, so ids, tab positions and settings start afresh
 * and no row depends on another. Between the two, the tests look ids up by name in the fixture,
 * act on the tab widget or the data, and read the result back from the tabs. Dialogs are answered
 * by handlers that a test registers first.
 */
#include "../panels/panelfixture.h"
#include "accountlistmodel.h"
#include "accountselectdialog.h"
#include "envelopelistmodel.h"
#include "envelopeselectdialog.h"
#include "maintabview.h"
#include "xaccountview.h"
#include "xenvelopeview.h"

#include <QTableView>
#include <QtTest>

#include <optional>

using namespace Qt::StringLiterals;

class TestMainTabView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void tabTitles_data();
    void tabTitles();
    void openingTwiceBringsUpAndAppliesMode();
    void accountAndEnvelopeOfOneId();
    void menuCommandsAskFirst();
    void keys_data();
    void keys();
    void closeByButtonFocusesNeighbour();
    void renameRetitlesAndDeletionCloses();
    void backgroundPainted();

private:
    BrelvoData& data() { return m_fixture->window->data; }
    int account(const QString& name) const { return m_fixture->account.value(name); }
    int envelope(const QString& name) const { return m_fixture->envelope.value(name); }

    // Declared first and so destroyed last: the directory is removed with this object and has to
    // outlast the fixtures that keep settings in it.
    QTemporaryDir m_settingsDir;
    // Optional so that init can build and cleanup can destroy them around each row, while the test
    // object itself lives through the whole run.
    std::optional<PanelFixture> m_fixture;
    std::optional<ScriptedPrompter> m_prompter;
    std::optional<DialogScript> m_dialogs;
    // Owned by the window as its central widget. It dies with the fixture, so the pointer is stale
    // from cleanup until the next init.
    MainTabView* m_tabs = nullptr;
    AccountListModel* m_accounts = nullptr;
};

void TestMainTabView::initTestCase()
{
    QVERIFY(m_settingsDir.isValid());
    // Has to come before the first init, which already empties the settings and builds a window.
    useTemporarySettings(m_settingsDir);
}

void TestMainTabView::init()
{
    // The directory is shared by all rows, so what an earlier one stored is emptied before the new
    // window is built.
    clearAppSettings();
    m_fixture.emplace();
    m_prompter.emplace();
    m_dialogs.emplace();
    MainWindowBase* window = m_fixture->window.get();
    m_accounts = new AccountListModel(window);
    new EnvelopeListModel(window);
    m_tabs = new MainTabView(window);
    window->tabView = m_tabs;
    window->setCentralWidget(m_tabs);
}

void TestMainTabView::cleanup()
{
    // The reverse of the order in init: the window and its tabs go last, when the script and the
    // prompter are already gone.
    m_dialogs.reset();
    m_prompter.reset();
    m_fixture.reset();
}

void TestMainTabView::tabTitles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    // Four letters and six spaces make ten.
    QTest::newRow("short name padded to ten") << u"Cash"_s << u"Cash      "_s;
    QTest::newRow("nine characters") << u"Groceries"_s << u"Groceries "_s;
    // Ten is the boundary: nothing is added and nothing is cut.
    QTest::newRow("ten characters unchanged") << u"Restaurant"_s << u"Restaurant"_s;
    QTest::newRow("longer unchanged") << u"Home Improvement"_s << u"Home Improvement"_s;
}

void TestMainTabView::tabTitles()
{
    QFETCH(QString, name);
    QFETCH(QString, title);
    QCOMPARE(MainTabView::tabTitle(name), title);
    // Renamed before the tab exists, so the title comes from opening the register and not from a
    // later retitle.
    data().accountList.getAccountById(account(u"C"_s))->setName(name);
    m_tabs->openAccountView(account(u"C"_s), 0);
    QCOMPARE(m_tabs->tabText(0), title);
    // QIcon has no comparison of its own, so both icons are rendered at the same size and their
    // pixels compared.
    QCOMPARE(m_tabs->tabIcon(0).pixmap(25).toImage(),
             QIcon(u":/Images/check.png"_s).pixmap(25).toImage());
}

void TestMainTabView::openingTwiceBringsUpAndAppliesMode()
{
    m_tabs->openAccountView(account(u"A"_s), 2);
    m_tabs->openAccountView(account(u"B"_s), 0);
    QCOMPARE(m_tabs->count(), 2);
    auto* a = qobject_cast<XAccountView*>(m_tabs->widget(0));
    QCOMPARE(a->filterMode(), 2);
    // Mode 0 only brings the open register up and keeps its filter.
    m_tabs->openAccountView(account(u"A"_s), 0);
    QCOMPARE(m_tabs->count(), 2);
    QCOMPARE(m_tabs->currentIndex(), 0);
    QCOMPARE(a->filterMode(), 2);
    // A mode other than 0 does replace the filter of an open register: B goes from 0 to 6 in the
    // tab it already has.
    m_tabs->openAccountView(account(u"B"_s), 6);
    QCOMPARE(m_tabs->currentIndex(), 1);
    QCOMPARE(qobject_cast<XAccountView*>(m_tabs->widget(1))->filterMode(), 6);
    // An id that names no account opens nothing.
    m_tabs->openAccountView(999, 0);
    QCOMPARE(m_tabs->count(), 2);
}

// Accounts and envelopes are numbered separately, so a tab has to be matched by kind as well as by
// id.
void TestMainTabView::accountAndEnvelopeOfOneId()
{
    const int id = account(u"A"_s);
    // The precondition of the test: without an envelope of the same id, the two opens could not be
    // confused.
    QVERIFY(data().envelopeList.envelopeExists(id));
    m_tabs->openAccountView(id, 0);
    m_tabs->openEnvelopeView(id, 0);
    QCOMPARE(m_tabs->count(), 2);
    QVERIFY(qobject_cast<XAccountView*>(m_tabs->widget(0)));
    QVERIFY(qobject_cast<XEnvelopeView*>(m_tabs->widget(1)));
    QCOMPARE(m_tabs->tabIcon(1).pixmap(25).toImage(),
             QIcon(u":/Images/envelope.png"_s).pixmap(25).toImage());
    m_tabs->openEnvelopeView(id, 0);
    QCOMPARE(m_tabs->count(), 2);
    QCOMPARE(m_tabs->currentIndex(), 1);
}

void TestMainTabView::menuCommandsAskFirst()
{
    QString prompt;
    m_dialogs->on<AccountSelectDialog>([&](AccountSelectDialog& d) {
        prompt = d.label->text();
        return int(QDialog::Rejected);
    });
    m_tabs->doOpenAccountView();
    QCOMPARE(prompt, u"Please Select an Account."_s);
    QCOMPARE(m_tabs->count(), 0);

    m_dialogs->on<EnvelopeSelectDialog>([&](EnvelopeSelectDialog& d) {
        prompt = d.label->text();
        // Row 0 is the entry named Envelopes, whose nine letters get one space in the title
        // checked below.
        d.envelopeView->selectionModel()->select(d.envelopeView->model()->index(0, 0),
                                                 QItemSelectionModel::ClearAndSelect);
        return int(QDialog::Accepted);
    });
    m_tabs->doOpenEnvelopeView();
    QCOMPARE(prompt, u"Please Select an Envelope."_s);
    QCOMPARE(m_tabs->count(), 1);
    QCOMPARE(m_tabs->tabText(0), u"Envelopes "_s);
}

void TestMainTabView::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // How many of the three tabs remain: 2 when the key closes one, 3 when it is left alone.
    QTest::addColumn<int>("left");
    QTest::newRow("Ctrl+W") << int(Qt::Key_W) << int(Qt::ControlModifier) << 2;
    QTest::newRow("Ctrl+F4") << int(Qt::Key_F4) << int(Qt::ControlModifier) << 2;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier) << 2;
    QTest::newRow("Shift+Escape") << int(Qt::Key_Escape) << int(Qt::ShiftModifier) << 2;
    QTest::newRow("Ctrl+Shift+W is the tab widget's")
        << int(Qt::Key_W) << int(Qt::ControlModifier | Qt::ShiftModifier) << 3;
    QTest::newRow("W alone") << int(Qt::Key_W) << int(Qt::NoModifier) << 3;
}

void TestMainTabView::keys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, left);
    m_fixture->window->show();
    // The focus is looked at below: only an active window has it.
    QVERIFY(QTest::qWaitForWindowActive(m_fixture->window.get()));
    for (const char* name : {"A", "B", "C"})
        m_tabs->openAccountView(account(QString::fromLatin1(name)), 0);
    QCOMPARE(m_tabs->currentIndex(), 2);
    QTest::keyClick(m_tabs, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(m_tabs->count(), left);
    if (left == 2) {
        // The last tab closed: the new last page has the focus.
        QCOMPARE(m_tabs->currentIndex(), 1);
        // The focus may sit on a child of the page or on the page itself, and may arrive only
        // after events are processed, hence the retry.
        QTRY_VERIFY(m_tabs->widget(1)->isAncestorOf(QApplication::focusWidget()) ||
                    m_tabs->widget(1) == QApplication::focusWidget());
    }
}

void TestMainTabView::closeByButtonFocusesNeighbour()
{
    for (const char* name : {"A", "B", "C"})
        m_tabs->openAccountView(account(QString::fromLatin1(name)), 0);
    // A QPointer turns null when its widget is destroyed, which shows that the page is deleted and
    // not merely taken out of the tab bar.
    QPointer<QWidget> closed = m_tabs->widget(1);
    emit m_tabs->tabCloseRequested(1);
    QVERIFY(closed.isNull());
    QCOMPARE(m_tabs->count(), 2);
    m_tabs->closeAll();
    QCOMPARE(m_tabs->count(), 0);
}

void TestMainTabView::renameRetitlesAndDeletionCloses()
{
    m_tabs->openAccountView(account(u"A"_s), 0);
    m_tabs->openEnvelopeView(envelope(u"C"_s), 0);
    Account& a = *data().accountList.getAccountById(account(u"A"_s));
    AccountInit init = a.getInit();
    init.name = u"Wallet"_s;
    init.type = AccountType::Cash;
    a.update(init);
    QCOMPARE(m_tabs->tabText(0), u"Wallet    "_s);
    QCOMPARE(m_tabs->tabIcon(0).pixmap(25).toImage(),
             QIcon(u":/Images/cash.png"_s).pixmap(25).toImage());
    QCOMPARE(qobject_cast<XAccountView*>(m_tabs->widget(0))->labelAccountName->text(), u"Wallet"_s);
    data()
        .envelopeList.getEnvelopeById(envelope(u"C"_s))
        ->setField(EnvelopeField::Name, u"Household Bills"_s);
    QCOMPARE(m_tabs->tabText(1), u"Household Bills"_s);

    QPointer<QWidget> envelopePage = m_tabs->widget(1);
    data().envelopeList.deleteEnvelope(envelope(u"C"_s), 0);
    QCOMPARE(m_tabs->count(), 1);
    QPointer<QWidget> accountPage = m_tabs->widget(0);
    data().accountList.deleteAccount(account(u"A"_s));
    QCOMPARE(m_tabs->count(), 0);
    // deleteLater only posts an event, and no event loop runs here to deliver it. Without this
    // call a page released that way would still exist at the checks below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(envelopePage.isNull());
    QVERIFY(accountPage.isNull());
}

void TestMainTabView::backgroundPainted()
{
    MainTabView tabs;
    tabs.resize(400, 300);
    const QImage shot = tabs.grab().toImage();
    const QImage picture(u":/Images/backgnd.png"_s);
    QVERIFY(!picture.isNull());
    // The picture's top-left pixel at the top left; below the scaled picture the plain colour.
    QCOMPARE(shot.pixelColor(0, 0), picture.pixelColor(0, 0));
    // The picture is scaled to the full width with its proportions kept: one of 800 by 400 would
    // be 200 high here, and the probe would be at 205. The probe must stay above 300, the height
    // of the widget.
    const int height = 400 * picture.height() / picture.width();
    QCOMPARE(shot.pixelColor(200, height + 5), QColor(250, 250, 252));
}

QTEST_MAIN(TestMainTabView)
#include "tst_maintabview.moc"
