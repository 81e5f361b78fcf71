/*
 * Drives a template editing dialog through its widgets and slots and checks what it writes back. A
 * typical test builds an XTemplate, constructs the dialog on it, fills in fields and calls
 * accept(); the dialog then changes that same object, or refuses and leaves it alone. Message
 * boxes and help links go to the fixture's prompter, which records them for the checks. The
 * fixture is rebuilt around each test and starts with one stored template, Other, to provoke name
 * clashes.
 */
#include "editorfixture.h"
#include "xtemplatedialog.h"
#include "xtemplatemultmodel.h"
#include "xtemplatemultview.h"

#include <QtTest>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Imitates a user finishing an edit. setText() clears the modified flag and emits no
// editingFinished, so the flag has to be set after the text and the signal sent by hand.
void enter(QLineEdit* field, const QString& text)
{
    field->setText(text);
    field->setModified(true);
    emit field->editingFinished();
}

} // namespace

// Qt Test calls init() and cleanup() around each test slot, and again for each row of a slot with
// a _data partner, so a row does not see data left by the one before.
class TestXTemplateDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void ok_data();
    void ok();
    void cancelLeavesTheTemplate();
    void loadsEveryKind();
    void planControlsFollowTheKind();
    void frequencyWording_data();
    void frequencyWording();
    void moneyMirrors();
    void addItemTakesTheEnteredAmount();
    void openCellEditIsCommitted_data();
    void openCellEditIsCommitted();
    void payeeChoiceKeepsTheName();
    void helpOpensTheTopic();

private:
    // Optional so that it can be rebuilt while the test object lives on. The dialogs are locals of
    // the test slots, so they are gone before the fixture is destroyed.
    std::optional<EditorFixture> f;
};

void TestXTemplateDialog::init()
{
    f.emplace();
    XTemplate other = RegisterFixture::simpleTemplate(f->checking, f->food, -100, QDate());
    other.name = u"Other"_s;
    f->data().templateList.create(other);
    // Clears the flag after the setup, so that a later isModified() reports what the dialog did
    // and not this preparation.
    f->data().setModified(false);
}

void TestXTemplateDialog::cleanup()
{
    f.reset();
}

// An empty original starts a new template, otherwise the stored one of that name is edited.
// Amounts are counted in hundredths with payments negative, so 12.50 paid is -1250. The amount of
// a refused row is not compared.
void TestXTemplateDialog::ok_data()
{
    QTest::addColumn<QString>("original"); // the name of the template edited
    QTest::addColumn<QString>("name");     // the name typed
    QTest::addColumn<int>("index");        // the kind chosen
    QTest::addColumn<QString>("payment");
    QTest::addColumn<QString>("message"); // empty: accepted
    QTest::addColumn<qint64>("amount");

    QTest::newRow("simple") << u""_s << u"Groceries"_s << 0 << u"12.50"_s << QString()
                            << qint64(-1250);
    // Two signs cancel here: a payment of 25 would be -2500, so a payment of -25 is stored as
    // 2500.
    QTest::newRow("negative payment is a deposit")
        << u""_s << u"Refund"_s << 0 << u"-25"_s << QString() << qint64(2500);
    QTest::newRow("empty name") << u""_s << u""_s << 0 << u"1"_s
                                << u"The Template must have a name."_s << qint64(0);
    QTest::newRow("name of another template")
        << u""_s << u"Other"_s << 0 << u"1"_s << u"The Template must have a unique name."_s
        << qint64(0);
    // The name check distinguishes case: other is accepted although Other exists.
    QTest::newRow("another template's name in other letters")
        << u""_s << u"other"_s << 0 << u"1"_s << QString() << qint64(-100);
    QTest::newRow("its own name kept")
        << u"Other"_s << u"Other"_s << 0 << u"3"_s << QString() << qint64(-300);
    QTest::newRow("transfer between the same accounts")
        << u""_s << u"Move"_s << 1 << u"5"_s << u"Accounts must be different."_s << qint64(0);
    // The 5 typed as payment does not become the amount: with no lines, the split's amount is
    // expected to be 0.
    QTest::newRow("account split without lines")
        << u""_s << u"Split"_s << 2 << u"5"_s << QString() << qint64(0);
}

void TestXTemplateDialog::ok()
{
    QFETCH(QString, original);
    QFETCH(QString, name);
    QFETCH(int, index);
    QFETCH(QString, payment);
    QFETCH(QString, message);
    QFETCH(qint64, amount);

    XTemplate t = original.isEmpty() ? XTemplate() : f->data().templateList.getTemplate(original);
    if (original.isEmpty())
        t.type = XTemplateType::Simple;
    const XTemplate before = t;
    XTemplateDialog d(t, nullptr);
    d.xType->setCurrentIndex(index);
    d.name->setText(name);
    d.simpleEnvelope->setText(u"Food"_s);
    if (index == 1) {
        d.cbAccountXfer->setChecked(true);
        d.xferAccountFrom->setText(u"Savings"_s);
        d.xferAccountTo->setText(u"Savings"_s);
    }
    d.payment->setText(payment);
    d.deposit->setText(u"0.00"_s);
    d.accept();

    if (!message.isEmpty()) {
        // Rejected is also the result of a dialog that has not been closed yet, so this shows that
        // accept() was refused.
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(f->prompter.boxes.size(), 1);
        QCOMPARE(f->prompter.boxes.at(0).text, message);
        QVERIFY(t == before);
        QVERIFY(!f->data().isModified());
        return;
    }
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QVERIFY(f->prompter.boxes.isEmpty());
    QCOMPARE(t.name, name);
    QCOMPARE(t.type, XEditorDialog::indexType(index));
    QCOMPARE(t.amount, KvDecimal::fromCount(amount));
    QCOMPARE(t.xid, -1);
    QVERIFY(!t.date.isValid());
    QVERIFY(f->data().isModified());
    // The account is not typed in this test: checking comes from the stored template, or from what
    // the dialog fills in for a new one.
    if (index == 0) {
        QCOMPARE(t.envelope, f->food);
        QCOMPARE(t.account, f->checking);
    }
}

void TestXTemplateDialog::cancelLeavesTheTemplate()
{
    XTemplate t = f->data().templateList.getTemplate(u"Other"_s);
    const XTemplate before = t;
    XTemplateDialog d(t, nullptr);
    d.name->setText(u"Changed"_s);
    d.reject();
    QVERIFY(t == before);
    QVERIFY(!f->data().isModified());
}

// Round trips for a transfer and an envelope split: the widgets must show the template's values,
// and accepting without a change must write the same values back.
void TestXTemplateDialog::loadsEveryKind()
{
    XTemplate t;
    t.type = XTemplateType::Transfer;
    t.name = u"Saving"_s;
    t.account = f->checking;
    t.account2 = f->savings;
    t.code = u"X"_s;
    t.code2 = u"Y"_s;
    t.payee2 = u"To savings"_s;
    t.amount = KvDecimal::fromCount(-5000);
    XTemplateDialog d(t, nullptr);
    QCOMPARE(d.xType->currentIndex(), 1);
    QCOMPARE(d.labelTitle->text(), u"Transfer"_s);
    QVERIFY(d.cbAccountXfer->isChecked() && d.xferAccountTo->isEnabled());
    // No envelope on the second side: the envelope fields are off and read back as none.
    QVERIFY(!d.cbEnvelopeXfer->isChecked() && !d.xferEnvelopeFrom->isEnabled());
    QCOMPARE(d.xferCodeTo->text(), u"Y"_s);
    QCOMPARE(d.xferPaytoTo->text(), u"To savings"_s);
    QCOMPARE(d.xferDepositTo->text(), u"50.00"_s);
    QCOMPARE(d.xferAccountArrow->text(), u"->"_s);
    d.accept();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    // With the envelope box off, both sides are stored as -1, which stands for no envelope.
    QCOMPARE(t.envelope, -1);
    QCOMPARE(t.envelope2, -1);
    QCOMPARE(t.account2, f->savings);
    QCOMPARE(t.code2, u"Y"_s);

    XTemplate split;
    split.type = XTemplateType::EnvMult;
    split.name = u"Payday"_s;
    split.envelope = 0;
    split.inPlan = true;
    split.count = 2;
    split.span = 1;
    for (const auto& [envelope, cents] : {std::pair{f->food, 3000}, std::pair{f->rent, 7000}}) {
        XTemplate line;
        line.type = XTemplateType::EnvMultKidXfer;
        line.envelope = envelope;
        line.amount = KvDecimal::fromCount(-cents);
        split.envLines.append(line);
        split.amount -= line.amount;
    }
    split.amount = KvDecimal::fromCount(-10000);
    XTemplateDialog e(split, nullptr);
    QCOMPARE(e.xType->currentIndex(), 3);
    QCOMPARE(e.envLines.size(), 2);
    QCOMPARE(e.actLines.size(), 2); // the same split seen from the account side
    QVERIFY(e.cbAllocationPlan->isChecked() && e.editCount->isEnabled());
    QCOMPARE(e.editCount->text(), u"2"_s);
    QCOMPARE(e.cbSpan->currentIndex(), 1);
    // The lines of -3000 and -7000 add up to -10000, displayed in red as -100.00.
    QCOMPARE(e.envMultTotal->text(), u"<font color='red'>-100.00</font>"_s);
    e.accept();
    QCOMPARE(e.result(), int(QDialog::Accepted));
    QCOMPARE(split.envLines.size(), 2);
    QVERIFY(split.inPlan);
    QCOMPARE(split.count, 2);
    QCOMPARE(split.span, 1);
    QVERIFY(split.actLines.isEmpty()); // the other panel's lines are not kept
}

// The kind decides whether the plan box is enabled. The frequency fields need both a kind that
// allows a plan and a ticked box.
void TestXTemplateDialog::planControlsFollowTheKind()
{
    XTemplate t;
    t.type = XTemplateType::Simple;
    XTemplateDialog d(t, nullptr);
    QVERIFY(!d.cbAllocationPlan->isEnabled());
    QVERIFY(!d.editCount->isEnabled() && !d.cbSpan->isEnabled());
    d.xType->setCurrentIndex(2);
    QVERIFY(d.cbAllocationPlan->isEnabled());
    QVERIFY(!d.editCount->isEnabled());
    d.cbAllocationPlan->setChecked(true);
    QVERIFY(d.editCount->isEnabled() && d.editPeriod->isEnabled() && d.cbSpan->isEnabled());
    enter(d.editCount, u"3"_s);
    d.cbSpan->setCurrentIndex(3);
    // Going back to index 0 has to drop the plan: neither the count 3 nor the span 3 may reach the
    // template, which gets 1, 1 and 2 instead.
    d.xType->setCurrentIndex(0);
    QVERIFY(!d.cbAllocationPlan->isEnabled() && !d.editCount->isEnabled());
    d.name->setText(u"Plain"_s);
    d.accept();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QVERIFY(!t.inPlan);
    QCOMPARE(t.count, 1);
    QCOMPARE(t.period, 1);
    QCOMPARE(t.span, 2);
}

// The label follows the count and the span's word follows the period, each on its own: 3 and 2
// give times and Months, while x and 7 give time and Months because x counts as 1.
void TestXTemplateDialog::frequencyWording_data()
{
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("span");
    QTest::newRow("once a month") << u"1"_s << u"1"_s << u"time, every"_s << u"Month"_s;
    QTest::newRow("three times every two months")
        << u"3"_s << u"2"_s << u"times, every"_s << u"Months"_s;
    QTest::newRow("0 is raised to 1") << u"0"_s << u"0"_s << u"time, every"_s << u"Month"_s;
    QTest::newRow("not a number is 1") << u"x"_s << u"7"_s << u"time, every"_s << u"Months"_s;
}

void TestXTemplateDialog::frequencyWording()
{
    QFETCH(QString, count);
    QFETCH(QString, period);
    QFETCH(QString, label);
    QFETCH(QString, span);
    XTemplate t;
    t.type = XTemplateType::ActMult;
    XTemplateDialog d(t, nullptr);
    d.cbAllocationPlan->setChecked(true);
    enter(d.editCount, count);
    enter(d.editPeriod, period);
    QCOMPARE(d.labelFrequency->text(), label);
    QCOMPARE(d.cbSpan->currentText(), span);
    QCOMPARE(d.cbSpan->currentIndex(), 2); // the chosen span stays
}

// A transfer shows one amount on two sides, so a payment on the first is a deposit on the second.
// Typing into one field must clear its opposite and turn the arrow to match.
void TestXTemplateDialog::moneyMirrors()
{
    XTemplate t;
    t.type = XTemplateType::Transfer;
    XTemplateDialog d(t, nullptr);
    enter(d.payment, u"25"_s);
    QCOMPARE((QStringList{d.payment->text(), d.deposit->text(), d.xferPaymentTo->text(),
                          d.xferDepositTo->text(), d.xferEnvelopeArrow->text()}),
             (QStringList{u"25.00"_s, u"0.00"_s, u"0.00"_s, u"25.00"_s, u"->"_s}));
    enter(d.deposit, u"7"_s);
    QCOMPARE((QStringList{d.payment->text(), d.deposit->text(), d.xferPaymentTo->text(),
                          d.xferDepositTo->text(), d.xferEnvelopeArrow->text()}),
             (QStringList{u"0.00"_s, u"7.00"_s, u"7.00"_s, u"0.00"_s, u"<-"_s}));
    // A negative payment is a deposit, shown as one.
    enter(d.payment, u"-25"_s);
    QCOMPARE((QStringList{d.payment->text(), d.deposit->text(), d.xferPaymentTo->text(),
                          d.xferDepositTo->text(), d.xferEnvelopeArrow->text()}),
             (QStringList{u"0.00"_s, u"25.00"_s, u"25.00"_s, u"0.00"_s, u"<-"_s}));
}

// A new line takes what the other lines leave of the entered amount. With 100.00 paid, the first
// line gets -10000 and the second gets 0, since nothing is left over.
void TestXTemplateDialog::addItemTakesTheEnteredAmount()
{
    XTemplate t;
    t.type = XTemplateType::ActMult;
    XTemplateDialog d(t, nullptr);
    d.payment->setText(u"100.00"_s);
    d.payment->setModified(true);
    d.onAddMultAct(); // applies the pending edit first
    QCOMPARE(d.deposit->text(), u"0.00"_s);
    QCOMPARE(d.actLines.size(), 1);
    QCOMPARE(d.actLines.at(0).envelope, 0);
    QCOMPARE(d.actLines.at(0).amount, KvDecimal::fromCount(-10000));
    d.onAddMultAct();
    QCOMPARE(d.actLines.at(1).amount, KvDecimal());
    QCOMPARE(d.actMultTotal->text(), u"<font color='red'>-100.00</font>"_s);
    // A negative payment proposes a deposit.
    XTemplate e;
    e.type = XTemplateType::EnvMult;
    XTemplateDialog g(e, nullptr);
    g.payment->setText(u"-40"_s);
    g.onAddMultEnvXfr();
    QCOMPARE(g.envLines.at(0).amount, KvDecimal::fromCount(4000));
}

// The template's amount is -3000. After the edit the lines sum to -4400 - 2000 = -6400, so an
// added line gets -3000 + 6400 = 3400. The values are listed in ascending order because the test
// sorts its result.
void TestXTemplateDialog::openCellEditIsCommitted_data()
{
    QTest::addColumn<int>("type"); // the split's kind
    QTest::addColumn<bool>("add"); // add a line, else delete the edited one
    QTest::addColumn<QList<qint64>>("lines");
    // The split pays 10.00 and 20.00; 44 is typed over the 10.00 line's payment.
    QTest::newRow("account split, add line")
        << int(XTemplateType::ActMult) << true << QList<qint64>{-4400, -2000, 3400};
    QTest::newRow("envelope split, add line")
        << int(XTemplateType::EnvMult) << true << QList<qint64>{-4400, -2000, 3400};
    QTest::newRow("account split, delete line")
        << int(XTemplateType::ActMult) << false << QList<qint64>{-2000};
}

// Types into a cell and clicks a button with the edit still open. The typed value must be in the
// lines before the button acts, or an added line would be worked out from the old 10.00 and come
// to 0.
void TestXTemplateDialog::openCellEditIsCommitted()
{
    QFETCH(int, type);
    QFETCH(bool, add);
    QFETCH(QList<qint64>, lines);
    const bool accountSplit = XTemplateType(type) == XTemplateType::ActMult;
    XTemplate t;
    t.type = XTemplateType(type);
    t.name = u"Split"_s;
    t.account = f->checking;
    t.envelope = f->food;
    for (const auto& [envelope, cents] : {std::pair{f->food, 1000}, std::pair{f->rent, 2000}}) {
        XTemplate line;
        line.type = accountSplit ? XTemplateType::ActMultKid : XTemplateType::EnvMultKidXfer;
        line.envelope = accountSplit ? envelope : f->groceries;
        line.amount = KvDecimal::fromCount(-cents);
        (accountSplit ? t.actLines : t.envLines).append(line);
        t.amount += line.amount;
    }
    XTemplateDialog d(t, nullptr);
    d.show();
    // Typing into the cell needs keyboard focus, which the platform gives to an active window.
    QVERIFY(QTest::qWaitForWindowActive(&d));
    XTemplateMultView* view = accountSplit ? d.actMultView : d.envMultView;
    const QList<XTemplate>& shown = accountSplit ? d.actLines : d.envLines;
    // Searched by amount, so the test does not depend on the order in which the dialog lists the
    // lines.
    const auto line = std::find_if(shown.cbegin(), shown.cend(), [](const XTemplate& l) {
        return l.amount == KvDecimal::fromCount(-1000);
    });
    QVERIFY(line != shown.cend());
    QVERIFY(EditorFixture::typeIntoCell(view, int(line - shown.cbegin()), 3, u"44"_s));

    QToolButton* button = !add ? (accountSplit ? d.btnDelActMultItem : d.btnDelEnvMultItem)
                          : accountSplit ? d.btnAddActMultItem
                                         : d.btnAddEnvMultItem;
    QTest::mouseClick(button, Qt::LeftButton);
    d.accept();

    QCOMPARE(d.result(), int(QDialog::Accepted));
    QList<qint64> result;
    for (const XTemplate& l : accountSplit ? t.actLines : t.envLines)
        result << l.amount.count();
    std::sort(result.begin(), result.end());
    QCOMPARE(result, lines);
}

// Choosing an earlier transaction loads its kind, payee and lines into the dialog. The name typed
// for the template must survive, while the plan settings go back to off, a count of 1 and span
// index 2.
void TestXTemplateDialog::payeeChoiceKeepsTheName()
{
    const int split =
        f->accountSplit(f->checking, {{f->food, 2000}, {f->rent, 3000}}, QDate(2024, 3, 2));
    XTemplate t;
    t.type = XTemplateType::EnvMult;
    t.inPlan = true;
    t.count = 4;
    XTemplateDialog d(t, nullptr);
    d.name->setText(u"Weekly"_s);
    d.cbAllocationPlan->setChecked(true);
    d.onCompleterSelected(split);
    QCOMPARE(d.name->text(), u"Weekly"_s);
    QCOMPARE(d.xType->currentIndex(), 2);
    QCOMPARE(d.pyto->text(), u"Market"_s);
    QCOMPARE(d.actLines.size(), 2);
    QVERIFY(!d.cbAllocationPlan->isChecked());
    QCOMPARE(d.editCount->text(), u"1"_s);
    QCOMPARE(d.cbSpan->currentIndex(), 2);
    d.accept();
    QCOMPARE(t.name, u"Weekly"_s);
    QCOMPARE(t.amount, KvDecimal::fromCount(-5000));
}

void TestXTemplateDialog::helpOpensTheTopic()
{
    XTemplate t;
    XTemplateDialog d(t, nullptr);
    d.onHelpRequested();
    QCOMPARE(f->prompter.urls.size(), 1);
    QVERIFY(f->prompter.urls.at(0).toString().endsWith(u"Edit_Template"_s));
}

// Supplies main() with an application object. The moc output is included after it because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestXTemplateDialog)
#include "tst_xtemplatedialog.moc"
