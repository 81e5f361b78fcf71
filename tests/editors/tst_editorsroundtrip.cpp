/*
 * Enters a transaction of each listed type through the item dialog, then checks that the open
 * register pages, the store and a saved and reloaded file agree on it. Each data row carries a
 * function that fills the dialog, and a runner installed on XTableView calls it when editXItem
 * would show the dialog to a user. The runner passes the new xid back to the test, which reads the
 * transaction from the store and again from the file. The fixture is built anew for each row, so
 * the expected totals start from the same two deposits.
 */
#include "editorfixture.h"
#include "kvdatetools.h"
#include "xaccountview.h"
#include "xenvelopeview.h"
#include "xitemdialog.h"
#include "xtemplatemultmodel.h"
#include "xtemplatemultview.h"

#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QDate Day(2024, 6, 14);

// Imitates typing. setText clears the modified flag and does not emit editingFinished, so the flag
// is set after the text and the signal is sent by hand.
void enter(QLineEdit* field, const QString& text)
{
    field->setText(text);
    field->setModified(true);
    emit field->editingFinished();
}

// Adds a split line for what the amount leaves, then names its target and sets its payment,
// as a user does in the table.
void addLine(XItemDialog& d, bool accountSplit, const QString& target, const QString& payment)
{
    XTemplateMultView* view = accountSplit ? d.actMultView : d.envMultView;
    if (accountSplit)
        d.onAddMultAct();
    else
        d.onAddMultEnvXfr();
    XTemplateMultModel* model = view->multModel();
    // The new line is the last one before the blank rows that end the table. With 5 rows of which
    // 2 are blank, it is row 5 - 2 - 1 = 2.
    const int row = model->rowCount() - XTemplateMultModel::BlankRows - 1;
    // A failed check here leaves this helper but not its caller: the test is marked as failed and
    // the dialog goes on being filled.
    QVERIFY(model->setData(model->index(row, 2), target));
    if (!payment.isEmpty())
        QVERIFY(model->setData(model->index(row, 3), payment));
}

using Fill = std::function<void(XItemDialog&)>;

// The amount of a register page's balance line, as shown.
QString shownBalance(const XRegisterView& page)
{
    // The balance text is HTML, so it is reduced to plain text before everything up to the first
    // colon and space is cut off.
    QTextDocument text;
    text.setHtml(page.balanceText());
    return text.toPlainText().section(u": "_s, 1);
}

} // namespace

// Lets a std::function travel through a QVariant, which the data column and QFETCH rely on.
Q_DECLARE_METATYPE(Fill)

class TestEditorsRoundTrip : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void enteredSavedAndReopened_data();
    void enteredSavedAndReopened();

private:
    // Optional, so that init can build a fresh fixture for each row and cleanup can destroy it
    // before the next.
    std::optional<EditorFixture> f;
    // Shared by the rows, each of which overwrites the same file.
    QTemporaryDir m_dir;
};

void TestEditorsRoundTrip::init()
{
    f.emplace();
    // Money to move around: 500.00 in Checking on Food, 200.00 in Savings on Rent.
    f->simple(f->checking, f->food, 50000, Day.addDays(-10), u"Pay"_s);
    f->simple(f->savings, f->rent, 20000, Day.addDays(-10), u"Pay"_s);
}

void TestEditorsRoundTrip::cleanup()
{
    // The runner is static and holds references to locals of a test function that has already
    // returned, so it must be removed here. cleanup also runs after a failed check.
    XTableView::setItemDialogRunner({});
    f.reset();
}

void TestEditorsRoundTrip::enteredSavedAndReopened_data()
{
    QTest::addColumn<bool>("accountRegister");
    QTest::addColumn<int>("type");
    QTest::addColumn<Fill>("fill");
    // In hundredths and negative, seen from the side that pays: a payment of 42.50 is -4250.
    QTest::addColumn<qint64>("amount");

    QTest::newRow("simple") << true << int(XTemplateType::Simple) << Fill([](XItemDialog& d) {
        enter(d.pyto, u"Grocer"_s);
        enter(d.payment, u"42.50"_s);
        d.simpleEnvelope->setText(u"Groceries"_s);
    }) << qint64(-4250);
    QTest::newRow("account transfer")
        << true << int(XTemplateType::Transfer) << Fill([](XItemDialog& d) {
               d.cbAccountXfer->setChecked(true);
               d.xferAccountFrom->setText(u"Checking"_s);
               d.xferAccountTo->setText(u"Savings"_s);
               enter(d.pyto, u"To savings"_s);
               enter(d.payment, u"100"_s);
           })
        << qint64(-10000);
    QTest::newRow("envelope transfer")
        << false << int(XTemplateType::Transfer) << Fill([](XItemDialog& d) {
               d.cbEnvelopeXfer->setChecked(true);
               d.xferEnvelopeFrom->setText(u"Food"_s);
               d.xferEnvelopeTo->setText(u"Rent"_s);
               enter(d.pyto, u"Move"_s);
               enter(d.payment, u"30"_s);
           })
        << qint64(-3000);
    QTest::newRow("account split")
        << true << int(XTemplateType::ActMult) << Fill([](XItemDialog& d) {
               d.actMultAccount->setText(u"Checking"_s);
               enter(d.pyto, u"Market"_s);
               enter(d.payment, u"60"_s);
               addLine(d, true, u"Groceries"_s, u"25"_s);
               addLine(d, true, u"Rent"_s, QString()); // takes the remaining 35.00
           })
        << qint64(-6000);
    // Rent takes 40.00 of the 90.00, and the Groceries line, given no payment, keeps the remaining
    // 50.00.
    QTest::newRow("envelope split")
        << false << int(XTemplateType::EnvMult) << Fill([](XItemDialog& d) {
               d.envMultEnvelope->setText(u"Food"_s);
               enter(d.pyto, u"Budget"_s);
               enter(d.payment, u"90"_s);
               addLine(d, false, u"Rent"_s, u"40"_s);
               addLine(d, false, u"Groceries"_s, QString());
           })
        << qint64(-9000);
}

void TestEditorsRoundTrip::enteredSavedAndReopened()
{
    QFETCH(bool, accountRegister);
    QFETCH(int, type);
    QFETCH(Fill, fill);
    QFETCH(qint64, amount);
    QVERIFY(m_dir.isValid());
    f->openRegister(accountRegister ? XViewMode::Account : XViewMode::Envelope,
                    accountRegister ? f->checking : f->food);
    const int before = f->model->listedCount();
    // A register page of every account and envelope stays open while the dialog saves.
    QWidget pages;
    // The pages widget owns these views and deletes them at the end of the test; the vectors
    // merely point to them.
    const std::vector<XAccountView*> accountPages{new XAccountView(f->checking, 0, &pages),
                                                  new XAccountView(f->savings, 0, &pages)};
    const std::vector<XEnvelopeView*> envelopePages{new XEnvelopeView(f->food, 0, &pages),
                                                    new XEnvelopeView(f->groceries, 0, &pages),
                                                    new XEnvelopeView(f->rent, 0, &pages)};

    int saved = -1;
    // Runs inside editXItem, so capturing locals by reference works and saved is set when that
    // call returns. A check that fails in here just leaves the runner, with saved still -1, and
    // the test then stops below.
    XTableView::setItemDialogRunner(
        [&](int xid, const XTemplate& t, XTableView& table, XDataField field) {
            XItemDialog d(xid, t, &table, field, &table);
            QCOMPARE(d.xType->currentIndex(), XEditorDialog::typeIndex(XTemplateType(type)));
            // Written in the application's own short format, so that the dialog reads back the
            // same day.
            enter(d.date, Day.toString(KvDateTools::formatShort()));
            fill(d);
            d.onClose();
            QCOMPARE(d.result(), int(QDialog::Accepted));
            saved = d.getXid();
        });
    // The xid -1 asks for a new transaction of the given type.
    f->table->editXItem(-1, XDataField::Code, XTemplateType(type));
    QVERIFY(f->prompter.boxes.isEmpty());
    QVERIFY(saved != -1);
    // A split can list a line beside its own row (Groceries lies below Food).
    QVERIFY(f->model->listedCount() > before);
    for (const XAccountView* page : accountPages) {
        const Account* account = f->data().accountList.getAccountById(page->getId());
        // The test does not refresh the pages, so they must have followed the save by themselves.
        QCOMPARE(shownBalance(*page), account->getBalance().toString(1));
    }
    for (const XEnvelopeView* page : envelopePages) {
        const Envelope* envelope = f->data().envelopeList.getEnvelopeById(page->getId());
        QCOMPARE(shownBalance(*page), envelope->getBalance().toString(1));
    }
    const XTemplate entered(f->store().getXItem(saved));
    QCOMPARE(entered.type, XTemplateType(type));
    QCOMPARE(entered.amount, KvDecimal::fromCount(amount));
    QCOMPARE(entered.date, Day);

    const QString path = m_dir.filePath(u"roundtrip.brv"_s);
    f->data().save(path);
    // A separate data object with settings held in memory, so what is compared below can have come
    // from the file alone.
    BrelvoData reopened(BrelvoSettings::memoryOnly());
    reopened.load(path);
    QVERIFY(reopened.isValid());
    const XTemplate read(reopened.xManager.getXItem(saved));
    QVERIFY(read == entered);
    QCOMPARE(read.payee, entered.payee);
    QCOMPARE(read.actLines.size(), entered.actLines.size());
    QCOMPARE(read.envLines.size(), entered.envLines.size());
    const KvDecimal accounts = reopened.accountList.getRoot().getBalance();
    // Every amount belongs to an account and to an envelope, so both trees must have the same
    // total.
    QCOMPARE(accounts, reopened.envelopeList.getRoot().getBalance());
    QCOMPARE(accounts, f->data().accountList.getRoot().getBalance());
    // Money left only by what was spent: transfers and envelope splits move it around.
    const bool spent = type == int(XTemplateType::Simple) || type == int(XTemplateType::ActMult);
    // The 70000 are the two deposits from init, 500.00 and 200.00. The simple row leaves 70000 -
    // 4250 = 65750, the account split 64000, and the other three rows the full 70000.
    QCOMPARE(accounts, KvDecimal::fromCount(70000 + (spent ? amount : 0)));
}

QTEST_MAIN(TestEditorsRoundTrip)
#include "tst_editorsroundtrip.moc"
