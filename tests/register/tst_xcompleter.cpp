/*
 * Turns transactions into lists of payees and checks which are offered, in what order, and which
 * transaction id a choice reports; the last tests cover the auto-fill question and its remembered
 * answer. The usual path is to build a RegisterFixture, add transactions, then load a completer or
 * its model, in that order, because a load does not see later entries. The default locale, the C
 * library's locale and the dialog handler are shared by the whole process: a new fixture pins the
 * first to US English, and cleanup resets the other two.
 */
#include "../completiontexts.h"
#include "autofilldialog.h"
#include "kvlineedit.h"
#include "registerfixture.h"
#include "xcompleter.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

#include <clocale>

using namespace Qt::StringLiterals;

namespace {

// Takes Tab itself, as a register's in-place editor does, so the completer's own handling of
// the key activates nothing and the choice rests on the completer's filter.
class TabTakingEdit final : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    // Overridden here and not in keyPressEvent because QWidget::event uses Tab to move the focus
    // before keyPressEvent is reached.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab) {
            event->accept();
            return true;
        }
        return QLineEdit::event(event);
    }
};

// Reads the rows through the general model interface, so it serves the pop-up's model as well as
// an XCompleterModel.
QStringList texts(const QAbstractItemModel& model)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result.append(model.index(row, 0).data().toString());
    return result;
}

// Types the text letter by letter as a keyboard would, letters beyond Latin-1 included.
void type(QWidget* widget, const QString& text)
{
    // A line edit inserts the text an event carries, whatever its key code, so letters without a
    // key of their own can be typed too.
    for (const QChar letter : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(letter), Qt::NoModifier);
}

} // namespace

class TestXCompleter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void listOrderAndLookup();
    void popUpListsPayeesInLocaleOrder_data();
    void popUpListsPayeesInLocaleOrder();
    void typingFirstLettersOffersEveryPayee_data();
    void typingFirstLettersOffersEveryPayee();
    void everyBeginningOffersItsPayee();
    void windowOfMonths_data();
    void windowOfMonths();
    void newestTransactionPerPayee();
    void scopes_data();
    void scopes();
    void choiceSignalsOnce();

    void autoFillOption_data();
    void autoFillOption();
    void autoFillSilenced();
};

void TestXCompleter::initTestCase()
{
    // Sends the standard paths to a test location, and must precede the first fixture, which
    // empties the application settings.
    QStandardPaths::setTestModeEnabled(true);
}

void TestXCompleter::cleanup()
{
    // The handlers are lambdas that capture locals of a test by reference, so none may stay
    // installed once that test has returned. This runs after a failed test as well.
    Prompter::setDialogHandler({});
    std::setlocale(LC_ALL, "C.UTF-8");
}

void TestXCompleter::listOrderAndLookup()
{
    // No fixture is built here to pin the locale, and the expected order below is that of US
    // English.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString kelvin = u"\u212A"_s; // the Kelvin sign, which collates as K
    XCompleterItemList list;
    for (const auto& [xid, text] : {std::pair{1, u"Zebra"_s},
                                    {2, u"apple"_s},
                                    {3, u"Apple"_s},
                                    {4, u"éclair"_s},
                                    {5, u"Bank"_s},
                                    {6, QString()},
                                    {7, kelvin},
                                    {8, u"K"_s}}) {
        // Each text is new when compared exactly, so even the pairs that differ in case or collate
        // alike are accepted.
        QVERIFY(list.insert({xid, text}));
    }
    // An exact duplicate is refused and the first entry stays: the lookups below still give 2 for
    // apple and 7 for the Kelvin sign, not 9.
    QVERIFY(!list.insert({9, u"apple"_s}));
    QVERIFY(!list.insert({9, kelvin}));
    QStringList order;
    for (int row = 0; row < list.size(); ++row)
        order.append(list.at(row).text);
    // K went in after the Kelvin sign and still comes out ahead of it, so entries that collate
    // alike do not simply keep the order of insertion. The empty text sorts first.
    QCOMPARE(order, (QStringList{QString(), u"apple"_s, u"Apple"_s, u"Bank"_s, u"éclair"_s, u"K"_s,
                                 kelvin, u"Zebra"_s}));
    QCOMPARE(list.find(u"apple"_s), 2);
    QCOMPARE(list.find(u"Apple"_s), 3);
    // The lookup is exact: neither another letter case nor a trailing space finds an entry, and -1
    // means none.
    QCOMPARE(list.find(u"APPLE"_s), -1);
    // An empty payee is an ordinary entry with an xid of its own.
    QCOMPARE(list.find(QString()), 6);
    QCOMPARE(list.find(u"Bank "_s), -1);
    // Equal in the collation, told apart exactly.
    QCOMPARE(list.find(kelvin), 7);
    QCOMPARE(list.find(u"K"_s), 8);
}

void TestXCompleter::popUpListsPayeesInLocaleOrder_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("shown");   // the pop-up's rows, top to bottom
    QTest::addColumn<QString>("current");     // its highlighted row, empty for none
    QTest::addColumn<QStringList>("offered"); // the completions of the typed text, in order

    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale swedish(QLocale::Swedish, QLocale::Sweden);
    // Accents and letter case weigh less than the letters themselves; lower case goes first.
    const QStringList inEnglish{u"apple"_s,   u"Apple Store"_s, u"éclair"_s,       u"Éclat"_s,
                                u"Eclipse"_s, u"ice"_s,         u"İzmir Bazaar"_s, u"Move"_s,
                                u"oak"_s,     u"Oak"_s,         u"Öl"_s,           u"ſtraße Shop"_s,
                                u"Zebra"_s};
    // Swedish has Ö as a letter of its own, after Z.
    QStringList inSwedish = inEnglish;
    // Of the 13 payees only Öl moves, from index 10 to 12; the two behind it each go up one place.
    inSwedish.move(inSwedish.indexOf(u"Öl"_s), inSwedish.size() - 1);

    QTest::newRow("US English, nothing typed")
        << english << QString() << inEnglish << QString() << inEnglish;
    // Both oaks are offered but Öl is not: in matching, letter case is ignored and an accent is
    // not.
    QTest::newRow("US English, a letter that begins a lower-case and a capitalised payee")
        << english << u"O"_s << inEnglish << u"oak"_s << QStringList{u"oak"_s, u"Oak"_s};
    // Eclipse stays out for the same reason, although it sorts right behind these two.
    QTest::newRow("US English, an accented letter")
        << english << u"é"_s << inEnglish << u"éclair"_s << QStringList{u"éclair"_s, u"Éclat"_s};
    // The long s folds to a plain s when case is ignored, so a payee that begins with it answers
    // to the ordinary key.
    QTest::newRow("US English, the long s typed as s")
        << english << u"st"_s << inEnglish << u"ſtraße Shop"_s << QStringList{u"ſtraße Shop"_s};
    QTest::newRow("Swedish, nothing typed")
        << swedish << QString() << inSwedish << QString() << inSwedish;
    QTest::newRow("Swedish, ö") << swedish << u"ö"_s << inSwedish << u"Öl"_s
                                << QStringList{u"Öl"_s};
}

// The register's payee cell: an editor on a completer loaded for the account.
void TestXCompleter::popUpListsPayeesInLocaleOrder()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, typed);
    QFETCH(QStringList, shown);
    QFETCH(QString, current);
    QFETCH(QStringList, offered);

    RegisterFixture f;
    // After the fixture, whose constructor pins US English, and before the load, so that the list
    // is sorted by the row's locale.
    QLocale::setDefault(locale);
    const QDate today = QDate::currentDate();
    for (const QString& payee :
         {u"apple"_s, u"ice"_s, u"Move"_s, u"Oak"_s, u"ſtraße Shop"_s, u"Zebra"_s, u"éclair"_s,
          u"Éclat"_s, u"Öl"_s, u"İzmir Bazaar"_s, u"Apple Store"_s, u"oak"_s, u"Eclipse"_s})
        f.simple(f.checking, f.food, -100, today, payee);
    // Belongs to the other account, so it must not turn up in a list loaded for Checking.
    f.simple(f.savings, f.food, -100, today, u"Another Account"_s);

    QWidget window;
    auto* completer = new XCompleter(&window);
    completer->load(XCompleterModel::AccountScope, f.checking);
    auto* edit = new KvLineEdit(completer, false, &window);
    // The editor wants its completer at construction, so the completer starts under the window and
    // moves to the editor once that exists.
    completer->setParent(edit);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    // Typing brings the list up by itself; an empty field needs the Down key.
    if (typed.isEmpty())
        QTest::keyClick(edit, Qt::Key_Down);
    else
        type(edit, typed);
    QAbstractItemView* popup = completer->popup();
    QTRY_VERIFY(popup->isVisible());

    // Bringing up the list, even with a row highlighted, must not alter what was typed.
    QCOMPARE(edit->text(), typed);
    // The pop-up keeps the whole list and only highlights a match, while the completer's own
    // completions hold just the matches. After typing O it shows all 13 payees with oak
    // highlighted, and the completions are oak and Oak.
    QCOMPARE(texts(*popup->model()), shown);
    QCOMPARE(popup->currentIndex().data().toString(), current);
    QStringList completions;
    // setCurrentRow returns false for a row past the last completion, which ends the loop.
    for (int row = 0; completer->setCurrentRow(row); ++row)
        completions.append(completer->currentCompletion());
    QCOMPARE(completions, offered);
}

void TestXCompleter::typingFirstLettersOffersEveryPayee_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("C") << u"C"_s;
    QTest::newRow("en_US") << u"en_US"_s;
}

// QCompleter searches a case-insensitively sorted model by binary search: a list ordered any
// other way (the C locale's collation puts "apple" behind "Zebra") hides payees from it.
void TestXCompleter::typingFirstLettersOffersEveryPayee()
{
    QFETCH(QString, locale);
    // Both locales are switched because Qt's default and the C library's are separate settings,
    // and either could decide how strings collate.
    if (locale == u"C"_s) {
        QLocale::setDefault(QLocale::c());
        std::setlocale(LC_ALL, "C");
    } else {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        std::setlocale(LC_ALL, "en_US.UTF-8");
    }
    RegisterFixture f;
    // The fixture has just put US English back, so the C locale is set again before the load that
    // sorts the list.
    if (locale == u"C"_s)
        QLocale::setDefault(QLocale::c());
    const QStringList payees{u"Zebra Market"_s, u"apple store"_s,   u"Apple Store"_s,
                             u"éclair café"_s,  u"Éclair Bakery"_s, u"bakery"_s,
                             u"Ölmühle"_s,      u"Ω Insurance"_s,   u"10 Downing"_s};
    const QDate today = QDate::currentDate();
    for (const QString& payee : payees)
        f.simple(f.checking, f.food, -100, today, payee);

    XCompleter completer;
    completer.load(XCompleterModel::AllScope, 0);
    // Nine payees give nine rows: apple store and Apple Store are not merged.
    QCOMPARE(completer.listModel()->rowCount(), payees.size());
    for (const QString& payee : payees) {
        // Tries each beginning, from one letter to the whole name: bakery is typed as b, ba, bak
        // and so on, six prefixes in all.
        for (int letters = 1; letters <= payee.size(); ++letters) {
            const QString typed = payee.left(letters);
            completer.setCompletionPrefix(typed);
            // Several payees can share a beginning, so the current completion need not be this
            // payee, only one that starts with the typed text.
            QVERIFY2(completer.currentCompletion().startsWith(typed, Qt::CaseInsensitive),
                     qPrintable(typed + u" offers "_s + completer.currentCompletion()));
        }
        completer.setCompletionPrefix(payee);
        // Case is ignored because apple store and Apple Store answer to the same prefix, and
        // either may come first.
        QCOMPARE(completer.currentCompletion().compare(payee, Qt::CaseInsensitive), 0);
    }
}

void TestXCompleter::everyBeginningOffersItsPayee()
{
    RegisterFixture f;
    const QStringList payees = completiontexts::names();
    for (const QString& payee : payees)
        f.simple(f.checking, f.food, -100, QDate::currentDate(), payee);
    XCompleter completer;
    completer.load(XCompleterModel::AllScope, 0);
    // Rows equal to names means that no two names were taken for the same payee, which makes the
    // exact lookups below meaningful.
    QCOMPARE(completer.listModel()->rowCount(), payees.size());
    QCOMPARE(completiontexts::missed(completer), QStringList());
    for (const QString& payee : payees)
        QVERIFY(completer.listModel()->find(payee) >= 0);
}

void TestXCompleter::windowOfMonths_data()
{
    QTest::addColumn<QVariant>("depth");
    QTest::addColumn<QStringList>("offered");
    // The invalid variant stands for a setting never stored. Edge, exactly twelve months old, is
    // still in; Older, one day before it, is out.
    QTest::newRow("default twelve months, the first day included")
        << QVariant() << QStringList{u"Edge"_s, u"Today"_s, u"Week"_s};
    QTest::newRow("six months") << QVariant(6) << QStringList{u"Today"_s, u"Week"_s};
    // The window then starts today, so the week-old payee is already outside it.
    QTest::newRow("depth 0: today and later") << QVariant(0) << QStringList{u"Today"_s};
}

void TestXCompleter::windowOfMonths()
{
    QFETCH(QVariant, depth);
    QFETCH(QStringList, offered);
    RegisterFixture f;
    if (depth.isValid())
        f.setApp(u"XCompleterFilter.autoCompleteDepth"_s, depth);
    const QDate today = QDate::currentDate();
    f.simple(f.checking, f.food, -100, today, u"Today"_s);
    f.simple(f.checking, f.food, -100, today.addDays(-7), u"Week"_s);
    f.simple(f.checking, f.food, -100, today.addMonths(-12), u"Edge"_s);
    // addMonths falls back to the last day of a shorter month: from 29 February it gives 28
    // February a year earlier. Counting the extra day from that result keeps Older exactly one day
    // before Edge.
    f.simple(f.checking, f.food, -100, today.addMonths(-12).addDays(-1), u"Older"_s);

    XCompleterModel model;
    model.load(XCompleterModel::AllScope, 0);
    QCOMPARE(texts(model), offered);
}

void TestXCompleter::newestTransactionPerPayee()
{
    RegisterFixture f;
    const QDate today = QDate::currentDate();
    f.simple(f.checking, f.food, -100, today.addDays(-3), u"Shop"_s);
    // The newest by date, though neither the first nor the last one entered: the Shop entered
    // after it is dated a day earlier and must not replace it.
    const int newer = f.simple(f.checking, f.food, -200, today.addDays(-1), u"Shop"_s);
    f.simple(f.checking, f.food, -300, today.addDays(-2), u"Shop"_s);
    // Differs only in letter case, so it counts as a payee of its own and keeps its own xid.
    const int lower = f.simple(f.checking, f.food, -400, today.addDays(-2), u"shop"_s);
    const int empty = f.simple(f.checking, f.food, -500, today.addDays(-2), QString());

    XCompleterModel model;
    model.load(XCompleterModel::AllScope, 0);
    QCOMPARE(texts(model), (QStringList{QString(), u"shop"_s, u"Shop"_s}));
    QCOMPARE(model.find(u"Shop"_s), newer);
    QCOMPARE(model.find(u"shop"_s), lower);
    QCOMPARE(model.find(QString()), empty);
    // The internal id of an index carries the xid, so a row leads to its transaction without a
    // lookup by text.
    QCOMPARE(model.index(2, 0).internalId(), quintptr(newer));
    // There are three payees, so row 3 is one past the end.
    QVERIFY(!model.index(3, 0).isValid());
    QVERIFY(!model.index(0, 0).data(Qt::ToolTipRole).isValid());

    // Entered after the load: not offered until the next one.
    f.simple(f.checking, f.food, -500, today, u"Later"_s);
    QCOMPARE(model.find(u"Later"_s), -1);
}

void TestXCompleter::scopes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("node");
    QTest::addColumn<QStringList>("offered");
    // Their is missing because it was paid from Savings, and Move and Transfer because that
    // transaction names envelopes and no account.
    QTest::newRow("one account") << 0 << u"Checking"_s
                                 << QStringList{u"Market"_s, u"Own"_s, u"Pay"_s};
    // Pay is missing because it went to Groceries, a child of Food. Market is missing although its
    // line goes to Food.
    QTest::newRow("one envelope, not its children")
        << 1 << u"Food"_s << QStringList{u"Own"_s, u"Their"_s};
    QTest::newRow("everything") << 2 << QString()
                                << QStringList{u"Market"_s, u"Move"_s,  u"Own"_s,
                                               u"Pay"_s,    u"Their"_s, u"Transfer"_s};
}

// Split lines never supply a payee: the split does.
void TestXCompleter::scopes()
{
    QFETCH(int, mode);
    QFETCH(QString, node);
    QFETCH(QStringList, offered);
    RegisterFixture f;
    const QDate today = QDate::currentDate();
    f.simple(f.checking, f.food, -100, today, u"Own"_s);
    f.simple(f.savings, f.food, -100, today, u"Their"_s);
    f.simple(f.checking, f.groceries, -100, today, u"Pay"_s);
    // Built by hand because the fixture's accountSplit gives its lines no payee, and this test
    // needs one that must stay hidden.
    XTemplate split;
    split.type = XTemplateType::ActMult;
    split.account = f.checking;
    split.date = today;
    split.payee = u"Market"_s;
    XTemplate line;
    line.type = XTemplateType::ActMultKid;
    line.envelope = f.food;
    line.payee = u"Line"_s;
    line.amount = KvDecimal::fromCount(-300);
    split.actLines.append(line);
    // With a single line, the total of the split is simply the amount of that line, -300.
    split.amount = line.amount;
    f.store().createXItem(split);
    const int move = f.transfer(-1, f.rent, -1, f.groceries, 100, today);
    // Both sides start with the payee Transfer and only side 1 is renamed, which is why the full
    // scope expects Move and Transfer.
    f.store().getXItem(move).setField(XDataField::Payee, u"Move"_s);

    int id = 0;
    if (mode == 0)
        id = f.data().accountList.getAccountByName(node)->getId();
    else if (mode == 1)
        id = f.data().envelopeList.getEnvelopeByName(node)->getId();
    XCompleterModel model;
    model.load(mode, id);
    QCOMPARE(texts(model), offered);
}

void TestXCompleter::choiceSignalsOnce()
{
    RegisterFixture f;
    const QDate today = QDate::currentDate();
    const int alpha = f.simple(f.checking, f.food, -100, today, u"Alpha"_s);
    const int beta = f.simple(f.checking, f.food, -100, today, u"Beta"_s);

    QWidget window;
    auto* edit = new TabTakingEdit(&window);
    auto* completer = new XCompleter(edit);
    completer->load(XCompleterModel::AccountScope, f.checking);
    edit->setCompleter(completer);
    window.show();
    // The completer works on the field that has the focus, which only an active window gives.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    QSignalSpy chosen(completer, &XCompleter::onSelected);
    QAbstractItemView* popup = completer->popup();

    // A click or Return: QCompleter's own activation.
    completer->complete();
    QVERIFY(popup->isVisible());
    // Emitted on the base class with the plain text. The completer has to turn that text into the
    // xid of Beta.
    emit completer->QCompleter::activated(u"Beta"_s);
    QCOMPARE(chosen.count(), 1);
    // Taking the entry also empties the spy, so each later count starts from zero.
    QCOMPARE(chosen.takeFirst().at(0).toInt(), beta);

    // Tab without the arrow keys picks nothing.
    completer->complete();
    // Highlights a row from code, without a key press, so the completer has no arrow key to go by.
    popup->setCurrentIndex(popup->model()->index(0, 0));
    QTest::keyClick(popup, Qt::Key_Tab);
    QCOMPARE(chosen.count(), 0);

    // Down, then Tab: one signal, for the entry the arrow key reached.
    completer->complete();
    popup->setCurrentIndex(popup->model()->index(0, 0));
    QTest::keyClick(popup, Qt::Key_Down);
    // The row reached is read back, not assumed, and the expected xid is chosen from its text.
    const QString reached = popup->currentIndex().data().toString();
    QVERIFY(!reached.isEmpty());
    QTest::keyClick(popup, Qt::Key_Tab);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.takeFirst().at(0).toInt(), reached == u"Alpha"_s ? alpha : beta);

    // Escape forgets the arrow keys.
    completer->complete();
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Escape);
    completer->complete();
    popup->setCurrentIndex(popup->model()->index(0, 0));
    // Were the earlier Down still remembered, this Tab would report the highlighted row as a
    // choice.
    QTest::keyClick(popup, Qt::Key_Tab);
    QCOMPARE(chosen.count(), 0);
}

void TestXCompleter::autoFillOption_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("ticked"); // the button ticked when the dialog opens
    QTest::addColumn<QString>("choose"); // the button the user ticks, if any
    QTest::addColumn<bool>("always");    // the permanent choice
    QTest::addColumn<bool>("accept");
    QTest::addColumn<int>("result");
    QTest::addColumn<QVariant>("storedAfter");

    // The rows show the stored numbers: 1 is scale, 2 copy all and 3 text only. With nothing
    // stored, copy all is ticked, and accepting stores 2.
    QTest::newRow("first use: copy all, accepted")
        << QVariant() << u"rdoCopyAll"_s << QString() << false << true << 2 << QVariant(2);
    // Copy all is ticked and then the dialog is rejected: the answer is 3, neither the ticked 2
    // nor the stored 1, and the stored 1 survives.
    QTest::newRow("cancelled: text only, nothing stored")
        << QVariant(1) << u"rdoScale"_s << u"rdoCopyAll"_s << false << false << 3 << QVariant(1);
    QTest::newRow("scale chosen") << QVariant(3) << u"rdoTextOnly"_s << u"rdoScale"_s << false
                                  << true << 1 << QVariant(1);
    // With 7 stored and no button ticked, accepting counts as text only, and 3 replaces the 7.
    QTest::newRow("stored value outside the options ticks nothing")
        << QVariant(7) << QString() << QString() << false << true << 3 << QVariant(3);
}

void TestXCompleter::autoFillOption()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, ticked);
    QFETCH(QString, choose);
    QFETCH(bool, always);
    QFETCH(bool, accept);
    QFETCH(int, result);
    QFETCH(QVariant, storedAfter);

    RegisterFixture f;
    if (stored.isValid())
        f.setApp(u"AutoFillDialog.option"_s, stored);
    // Tells a dialog that never ran from one that opened with no button ticked, which leaves the
    // text empty.
    QString seen = u"not shown"_s;
    Prompter::setDialogHandler([&](QDialog& dialog) {
        auto& d = dynamic_cast<AutoFillDialog&>(dialog);
        seen.clear();
        // The initial tick is recorded before the choice below changes it.
        for (QRadioButton* b : {d.rdoCopyAll, d.rdoTextOnly, d.rdoScale}) {
            if (b->isChecked())
                seen = b->objectName();
        }
        if (!choose.isEmpty())
            d.findChild<QRadioButton*>(choose)->setChecked(true);
        d.cbNoDisplay->setChecked(always);
        return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    QCOMPARE(AutoFillDialog::getOption(f.window.get()), result);
    QCOMPARE(seen, ticked);
    const BrelvoSettings& settings = f.data().settings;
    QCOMPARE(settings.getSetting(BrelvoSettingsBin::App, u"AutoFillDialog.option"_s, QVariant()),
             storedAfter);
    // No row ticks the permanent choice, so the question must stay switched on. The default of
    // true also covers a setting never written.
    QCOMPARE(settings.getSetting(BrelvoSettingsBin::App, u"AutoFillDialog.display"_s, true),
             QVariant(true));
}

void TestXCompleter::autoFillSilenced()
{
    RegisterFixture f;
    int shown = 0;
    Prompter::setDialogHandler([&](QDialog& dialog) {
        auto& d = dynamic_cast<AutoFillDialog&>(dialog);
        ++shown;
        d.rdoScale->setChecked(true);
        d.cbNoDisplay->setChecked(true);
        return int(QDialog::Accepted);
    });
    // The first call asks and stores 1 with the question silenced. The second is answered from the
    // settings, so the dialog count stays at one. No parent window is needed.
    QCOMPARE(AutoFillDialog::getOption(nullptr), 1);
    QCOMPARE(AutoFillDialog::getOption(nullptr), 1);
    QCOMPARE(shown, 1);

    // Turned back on (the Help menu's reset), the question comes again.
    f.window->doResetMessages();
    // The handler ticks the box again, so the question is silenced once more for the step below.
    QCOMPARE(AutoFillDialog::getOption(nullptr), 1);
    QCOMPARE(shown, 2);

    // Silenced with a value outside the options: answered as stored.
    f.setApp(u"AutoFillDialog.option"_s, 9);
    // Unlike the shown dialog, which turns an unknown value into 3 on acceptance, the silenced
    // path returns the stored number unchanged.
    QCOMPARE(AutoFillDialog::getOption(nullptr), 9);
    QCOMPARE(shown, 2);
}

QTEST_MAIN(TestXCompleter)
#include "tst_xcompleter.moc"
