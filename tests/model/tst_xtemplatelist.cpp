/*
 * Exercises a list of templates keyed by name: creating, updating, removing, reacting to deleted
 * accounts and envelopes, validating, and saving to and loading from a QDataStream. Each test
 * fills its own list with templates from the fixture's make functions, named through a local
 * helper, and then compares names, field values and the number of changed signals. The fixture's
 * account and envelope trees are the only state the tests share, and they serve just validation
 * and loading. No test depends on the list another one left behind.
 */
#include "xtemplatefixture.h"
#include "xtemplatelist.h"

#include <QDataStream>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

using T = TemplateTrees;

namespace {

// Takes the template by value, so the caller's copy keeps its name. The default argument serves
// tests in which only the name matters.
XTemplate named(const QString& name, XTemplate t = makeSimple(T::Checking, T::Food, -100))
{
    t.name = name;
    return t;
}

QByteArray savedList(const XTemplateList& list)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Must match the version set on the streams that read these bytes, because QDataStream's
    // encoding of Qt types depends on it. A fixed version also lets two saved lists be compared
    // byte by byte.
    out.setVersion(12);
    list.save(out);
    return bytes;
}

} // namespace

class TestXTemplateList : public QObject
{
    Q_OBJECT

private slots:
    void createFindsAFreeName_data();
    void createFindsAFreeName();
    void createStoresWithoutParticulars();
    void updateInPlace();
    void updateRenamesOntoAFreeName();
    void removeAlwaysSignals();
    void missingTemplateIsEmpty();
    void namesInCodeUnitOrder();
    void accountDeleted();
    void accountDeletedUnused();
    void envelopeDeleted();
    void validity();
    void saveAndLoad();
    void loadKeepsEveryTemplate();

private:
    // Lives as long as the test object, so the trees stay the same from one test to the next.
    TemplateTrees m_trees;
};

void TestXTemplateList::createFindsAFreeName_data()
{
    // Column names and types must match the QFETCH calls in createFindsAFreeName, or the fetch
    // fails at run time.
    QTest::addColumn<QList<QString>>("existing");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stored");

    using L = QList<QString>;
    QTest::newRow("first of its name") << L{} << u"Groceries"_s << u"Groceries"_s;
    QTest::newRow("second") << L{u"Groceries"_s} << u"Groceries"_s << u"Groceries (2)"_s;
    QTest::newRow("third") << L{u"Groceries"_s, u"Groceries (2)"_s} << u"Groceries"_s
                           << u"Groceries (3)"_s;
    // The search takes the lowest unused counter from 2 upwards, not one above the highest: with
    // "Rent" and "Rent (3)" stored, the next is "Rent (2)".
    QTest::newRow("first free counter")
        << L{u"Rent"_s, u"Rent (3)"_s} << u"Rent"_s << u"Rent (2)"_s;
    QTest::newRow("counter stripped in an empty list")
        << L{} << u"Groceries (2)"_s << u"Groceries"_s;
    // The counter and both blanks before it are dropped first, leaving "Trip". That name is taken,
    // so counting starts afresh at 2 and the 12 is lost.
    QTest::newRow("counter stripped with its blanks")
        << L{u"Trip"_s} << u"Trip  (12)"_s << u"Trip (2)"_s;
    QTest::newRow("counter not at the end stays") << L{} << u"Rent (2) old"_s << u"Rent (2) old"_s;
    // Stripping may leave nothing, and the empty string is then stored as a name like another.
    QTest::newRow("a counter alone becomes the empty name") << L{} << u"(4)"_s << QString();
    QTest::newRow("names differing in case are different")
        << L{u"rent"_s} << u"Rent"_s << u"Rent"_s;
    QTest::newRow("untrimmed name kept") << L{u"Rent"_s} << u" Rent"_s << u" Rent"_s;
}

void TestXTemplateList::createFindsAFreeName()
{
    QFETCH(QList<QString>, existing);
    QFETCH(QString, name);
    QFETCH(QString, stored);

    XTemplateList list;
    // Filled through update, which keeps an unused name as given. create would strip the counters
    // and turn "Rent (3)" into "Rent (2)" here.
    for (const QString& n : existing)
        list.update(n, named(n));
    // Attached after the list is filled, so only the signal from create is counted.
    QSignalSpy changed(&list, &XTemplateList::changed);
    QCOMPARE(list.create(named(name)), stored);
    QCOMPARE(changed.count(), 1);
    QVERIFY(list.exists(stored));
    // The stored template's own name has to follow the key when a counter is added or removed.
    QCOMPARE(list.getTemplate(stored).name, stored);
    QCOMPARE(list.size(), existing.size() + 1);
}

void TestXTemplateList::createStoresWithoutParticulars()
{
    XTemplateList list;
    XTemplate t = named(u"Check"_s);
    // These five fields get values that differ from the ones expected back, so the checks below
    // fail if create copies any of them through. The account is checked last to show that the rest
    // of the template survives.
    t.xid = 5;
    t.date = QDate(2024, 1, 2);
    t.code = u"1001"_s;
    t.accountStatus = 3;
    t.importSignature = u"sig"_s;
    list.create(t);

    const XTemplate stored = list.getTemplate(u"Check"_s);
    QCOMPARE(stored.xid, -1);
    QVERIFY(!stored.date.isValid());
    QVERIFY(stored.code.isEmpty());
    QCOMPARE(stored.accountStatus, 1);
    QVERIFY(stored.importSignature.isEmpty());
    QCOMPARE(stored.account, T::Checking);
}

void TestXTemplateList::updateInPlace()
{
    XTemplateList list;
    list.create(named(u"Rent"_s));
    XTemplate t = named(u"Rent"_s, makeSimple(T::Savings, T::Rent, -90000));
    // update has to reset this as create does; it reads back as -1 below.
    t.xid = 9;
    QSignalSpy changed(&list, &XTemplateList::changed);
    list.update(u"Rent"_s, t);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(list.getTemplates(false), QList<QString>{u"Rent"_s});
    QCOMPARE(list.getTemplate(u"Rent"_s).account, T::Savings);
    QCOMPARE(list.getTemplate(u"Rent"_s).xid, -1);

    // A name that is not stored yet is stored as it is.
    list.update(u"Water (2)"_s, named(u"Water (2)"_s));
    // create would have stored this one as "Water"; update doesn't strip the counter of a name
    // that is new to the list.
    QVERIFY(list.exists(u"Water (2)"_s));
}

void TestXTemplateList::updateRenamesOntoAFreeName()
{
    XTemplateList list;
    list.create(named(u"Rent"_s));
    list.create(named(u"Housing"_s));
    QSignalSpy changed(&list, &XTemplateList::changed);
    // The first argument is the name being replaced, and the template carries the new one.
    // "Housing" is taken, so the result goes to "Housing (2)", "Rent" disappears, and the existing
    // "Housing" keeps its Checking account. Listeners get one signal for the whole rename.
    list.update(u"Rent"_s, named(u"Housing"_s, makeSimple(T::Card, T::Fun, 1)));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(list.getTemplates(false), (QList<QString>{u"Housing"_s, u"Housing (2)"_s}));
    QCOMPARE(list.getTemplate(u"Housing (2)"_s).account, T::Card);
    QCOMPARE(list.getTemplate(u"Housing"_s).account, T::Checking);
}

void TestXTemplateList::removeAlwaysSignals()
{
    XTemplateList list;
    list.create(named(u"A"_s));
    QSignalSpy changed(&list, &XTemplateList::changed);
    // Signals although nothing was removed, unlike accountDeleted and envelopeDeleted, which stay
    // silent when no template changes.
    list.remove(u"missing"_s);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(list.size(), 1);
    list.remove(u"A"_s);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(list.size(), 0);
    list.create(named(u"B"_s));
    list.clear();
    // Two signals from remove, one from create and one from clear.
    QCOMPARE(changed.count(), 4);
    QCOMPARE(list.size(), 0);
}

void TestXTemplateList::missingTemplateIsEmpty()
{
    XTemplateList list;
    list.create(named(u"A"_s));
    // Lookup is case-sensitive, so "a" doesn't find "A". A miss yields an empty template of type
    // None rather than an error, and callers can tell it by that type.
    const XTemplate t = list.getTemplate(u"a"_s);
    QCOMPARE(t.type, XTemplateType::None);
    QVERIFY(t.name.isEmpty());
}

void TestXTemplateList::namesInCodeUnitOrder()
{
    XTemplateList list;
    for (const QString& n : {u"beta"_s, u"Zeta"_s, u"alpha"_s, u"Alpha"_s}) {
        XTemplate t = named(n);
        t.inPlan = n.startsWith(u'a') || n.startsWith(u'A');
        list.create(t);
    }
    // Upper case sorts before lower case, since "Z" is 0x5A and "a" is 0x61. The order doesn't
    // depend on the locale or on the order of insertion.
    QCOMPARE(list.getTemplates(false),
             (QList<QString>{u"Alpha"_s, u"Zeta"_s, u"alpha"_s, u"beta"_s}));
    // Passing true leaves only the templates with inPlan set, in the same order.
    QCOMPARE(list.getTemplates(true), (QList<QString>{u"Alpha"_s, u"alpha"_s}));
}

void TestXTemplateList::accountDeleted()
{
    XTemplateList list;
    list.create(named(u"Simple"_s, makeSimple(T::Savings, T::Food, -100)));
    list.create(named(u"Transfer"_s, makeTransfer(T::Checking, -1, T::Savings, -1, -300)));
    // The lines add up: -300 - 500 - 200 = -1000. Savings is in the first and last line, so both
    // must go, and the amount must drop to the remaining -500 for the split to stay valid.
    list.create(named(u"Split"_s,
                      makeActSplit(T::Checking, -1000,
                                   {makeLine(XTemplateType::ActMultKidXfer, T::Savings, -300),
                                    makeLine(XTemplateType::ActMultKid, T::Food, -500),
                                    makeLine(XTemplateType::ActMultKidXfer, T::Savings, -200)})));
    QSignalSpy changed(&list, &XTemplateList::changed);
    list.accountDeleted(T::Savings);
    // One signal covers all three changed templates.
    QCOMPARE(changed.count(), 1);

    // A template that loses its account stays in the list with -1 in its place; only split lines
    // are dropped.
    QCOMPARE(list.getTemplate(u"Simple"_s).account, -1);
    QCOMPARE(list.getTemplate(u"Transfer"_s).account, T::Checking);
    QCOMPARE(list.getTemplate(u"Transfer"_s).account2, -1);
    const XTemplate split = list.getTemplate(u"Split"_s);
    QCOMPARE(split.actLines.size(), 1);
    QCOMPARE(split.actLines.at(0).envelope, T::Food);
    // The split still adds up.
    QCOMPARE(split.amount, KvDecimal::fromCount(-500));
    QVERIFY(split.isValid(m_trees.accounts, m_trees.envelopes).ok);
}

void TestXTemplateList::accountDeletedUnused()
{
    XTemplateList list;
    list.create(named(u"Simple"_s, makeSimple(T::Savings, T::Food, -100)));
    QSignalSpy changed(&list, &XTemplateList::changed);
    list.accountDeleted(T::Card);
    QCOMPARE(changed.count(), 0);
    list.envelopeDeleted(T::Fun, T::Rent);
    QCOMPARE(changed.count(), 0);
}

// Deleting an envelope moves its uses to the replacement given as second argument, so split lines
// stay, where a deleted account takes its transfer lines along. The four templates put Fun in each
// place checked: the envelope, the second envelope of a transfer, an account split's line and an
// envelope split's own envelope.
void TestXTemplateList::envelopeDeleted()
{
    XTemplateList list;
    list.create(named(u"Simple"_s, makeSimple(T::Savings, T::Fun, -100)));
    list.create(named(u"Transfer"_s, makeTransfer(-1, T::Food, -1, T::Fun, 300)));
    list.create(named(u"Act"_s, makeActSplit(T::Checking, -100,
                                             {makeLine(XTemplateType::ActMultKid, T::Fun, -100)})));
    list.create(
        named(u"Env"_s,
              makeEnvSplit(T::Fun, 100, {makeLine(XTemplateType::EnvMultKidXfer, T::Food, 100)})));
    QSignalSpy changed(&list, &XTemplateList::changed);
    list.envelopeDeleted(T::Fun, T::Rent);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(list.getTemplate(u"Simple"_s).envelope, T::Rent);
    QCOMPARE(list.getTemplate(u"Transfer"_s).envelope, T::Food);
    QCOMPARE(list.getTemplate(u"Transfer"_s).envelope2, T::Rent);
    QCOMPARE(list.getTemplate(u"Act"_s).actLines.at(0).envelope, T::Rent);
    QCOMPARE(list.getTemplate(u"Env"_s).envelope, T::Rent);
    QCOMPARE(list.getTemplate(u"Env"_s).envLines.at(0).envelope, T::Food);
}

void TestXTemplateList::validity()
{
    XTemplateList list;
    list.create(named(u"A"_s));
    QVERIFY(list.isValid(m_trees.accounts, m_trees.envelopes));
    // A group account still counts as valid here; the list fails only once "C" names an account
    // that isn't in the tree.
    list.create(named(u"B"_s, makeSimple(T::Group, T::Food, 1)));
    QVERIFY(list.isValid(m_trees.accounts, m_trees.envelopes));
    list.create(named(u"C"_s, makeSimple(T::Missing, T::Food, 1)));
    QVERIFY(!list.isValid(m_trees.accounts, m_trees.envelopes));
}

void TestXTemplateList::saveAndLoad()
{
    XTemplateList list;
    XTemplate plan =
        named(u"Paycheck"_s, makeActSplit(T::Checking, 100000,
                                          {makeLine(XTemplateType::ActMultKid, T::Food, 60000),
                                           makeLine(XTemplateType::ActMultKid, T::Rent, 40000)}));
    plan.inPlan = true;
    plan.count = 2;
    list.create(plan);
    list.create(named(u"Move"_s, makeTransfer(T::Checking, -1, T::Savings, -1, -500)));
    list.create(named(u"Coffee"_s, makeSimple(T::Card, T::Fun, -450)));
    const QByteArray bytes = savedList(list);

    {
        // Reads the header by hand to pin the layout: two 32-bit integers, the format version and
        // the count, then the templates in name order. Coffee was created last but comes first.
        QDataStream raw(bytes);
        raw.setVersion(12);
        qint32 version = 0, count = 0;
        raw >> version >> count;
        QCOMPARE(version, 4);
        QCOMPARE(count, 3);
        XTemplate first;
        first.load(raw);
        QCOMPARE(first.name, u"Coffee"_s);
    }

    XTemplateList back;
    // Must be gone after loading, since load replaces the contents instead of adding to them.
    back.create(named(u"Replaced"_s));
    QSignalSpy changed(&back, &XTemplateList::changed);
    QDataStream in(bytes);
    in.setVersion(12);
    back.load(in, m_trees.accounts, m_trees.envelopes);
    QCOMPARE(changed.count(), 1);
    // Loading has to consume exactly what save wrote, or data following the list in the same
    // stream would be misread.
    QVERIFY(in.atEnd());
    QCOMPARE(back.getTemplates(false), list.getTemplates(false));
    for (const QString& n : list.getTemplates(false))
        QVERIFY(back.getTemplate(n) == list.getTemplate(n));
    QCOMPARE(savedList(back), bytes);
}

void TestXTemplateList::loadKeepsEveryTemplate()
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(12);
    // Header written by hand: version 4, then a count that must equal the number of templates
    // saved below. Five are written but four remain, because two share a name.
    out << qint32(4) << qint32(5);
    named(u"Gone account"_s, makeSimple(T::Missing, T::Food, 1)).save(out);
    named(u"On a group"_s, makeSimple(T::Group, T::Food, 1)).save(out);
    named(u"Gone envelopes"_s,
          makeEnvSplit(T::Missing, 100, {makeLine(XTemplateType::EnvMultKidXfer, T::Missing, 100)}))
        .save(out);
    named(u"Twice"_s, makeSimple(T::Checking, T::Food, 1)).save(out);
    named(u"Twice"_s, makeSimple(T::Savings, T::Food, 2)).save(out);

    XTemplateList list;
    QDataStream in(bytes);
    in.setVersion(12);
    list.load(in, m_trees.accounts, m_trees.envelopes);
    QCOMPARE(list.getTemplates(false),
             (QList<QString>{u"Gone account"_s, u"Gone envelopes"_s, u"On a group"_s, u"Twice"_s}));
    // An id naming no node reads as -1, as a deletion leaves it; a group stays.
    QCOMPARE(list.getTemplate(u"Gone account"_s).account, -1);
    QCOMPARE(list.getTemplate(u"Gone account"_s).envelope, int(T::Food));
    QCOMPARE(list.getTemplate(u"On a group"_s).account, int(T::Group));
    const XTemplate envelopes = list.getTemplate(u"Gone envelopes"_s);
    QCOMPARE(envelopes.envelope, -1);
    QCOMPARE(envelopes.envLines.at(0).envelope, -1);
    // The envelope split keeps its line and its amount even though neither envelope was found.
    QCOMPARE(envelopes.amount, KvDecimal::fromCount(100));
    // A later template of the same name replaces the earlier one.
    QCOMPARE(list.getTemplate(u"Twice"_s).account, int(T::Savings));
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestXTemplateList)
#include "tst_xtemplatelist.moc"
