/*
 * Drives a whole budget document through its life: change tracking, clearing, saving, loading and
 * checkpoints. A test usually fills a document with memory-only settings from the fixture, acts on
 * it, then compares its state or the text of what was thrown. Load tests mostly write their bytes
 * with DataFileWriter instead of the document's own save, so a file can carry old versions or
 * contradictory contents. One temporary folder serves the whole run, and files stay in it from one
 * test to the next, so tests use file names of their own. The helpers at the top hold what several
 * tests share: the exact save error, the meaning of an empty document and a simulated full disk.
 */
#include "brelvodata.h"

#include "datafilewriter.h"
#include "documentfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Truncates a file that already exists, so data rows can reuse a name. The QFile closes on return,
// which puts the bytes on disk before a load reads them. A failed QVERIFY leaves only this helper:
// the test is marked as failed, but its caller runs on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The text is compared whole, so a change of wording in the save error has to be made here too.
QString problemSaving(const QString& path)
{
    return u"Problem saving \"%1\". Make sure it is not write protected, or that the disk is not "
           "full. You can also use the Save As option to save it someplace else."_s.arg(path);
}

// Records of the fixture: an income, the two sides of a transfer, a split with two lines.
constexpr int FixtureRecords = 6;

// Empty does not mean without nodes: each tree keeps its root with id 0, which is why both tree
// counts are 1 and the next free id is 1. The store and the templates really are at zero.
bool isEmptyDocument(const BrelvoData& doc)
{
    const Account& accounts = doc.accountList.getRoot();
    const Envelope& envelopes = doc.envelopeList.getRoot();
    return doc.xManager.getCount() == 0 && doc.accountList.getCount(true) == 1 &&
           accounts.getId() == 0 && accounts.isGroup() && accounts.getName() == u"Accounts"_s &&
           doc.envelopeList.getCount() == 1 && envelopes.getId() == 0 &&
           envelopes.getName() == u"Envelopes"_s && doc.templateList.size() == 0 &&
           !doc.isModified() && doc.getOpenCount() == 0 && doc.accountList.getNextId() == 1 &&
           doc.envelopeList.getNextId() == 1;
}

// Writes beyond limit bytes fail for this process while it lives, as on a full disk.
class FileSizeLimit final
{
public:
    // The limit holds for the whole process, so an object of this class belongs in a narrow scope
    // around the one save that is meant to fail.
    explicit FileSizeLimit(rlim_t limit)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // By default SIGXFSZ ends the process. With the signal ignored, the write that crosses the
        // limit returns an error instead, which the save can report.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = m_saved;
        // Only the soft limit goes down. The hard limit stays as it was, so the destructor may
        // raise the soft one again without privileges.
        lowered.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_saved{};
    // The handler that std::signal replaced, given back by the destructor.
    void (*m_handler)(int) = nullptr;
};

} // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data supplies the
// rows for the slot of the same name without that ending.
class TestBrelvoData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs before each test, and before each row of a test with data.
    void init();

    void newDocument();
    void changesMarkTheDocumentModified_data();
    void changesMarkTheDocumentModified();
    void storeSignalsReachEnvelopesThenAccountsThenLaterReceivers();
    void deletedAccountReachesStoreBeforeTemplates();
    void clearEmptiesEverything();

    void saveAndLoadKeepTheBudget();
    void loadRefusesWhatIsNoDataFile_data();
    void loadRefusesWhatIsNoDataFile();
    void loadRefusesNewerVersions_data();
    void loadRefusesNewerVersions();
    void olderStreamVersionLoads();
    void damagedFileLeavesAnEmptyDocument();
    void recordFailingItsOwnTestNamesItself();
    void everyTemplateIsKeptAndTheFileLoads();
    void budgetAtTheLimitsSavesAndLoads();

    void saveFailureKeepsEverything_data();
    void saveFailureKeepsEverything();
    void saveIntoReadOnlyFolderFails();
    void failedWriteLeavesThePreviousFileIntact();

    void oldSplitsFollowIntoTheLoadedTrees();
    void oldSplitsDoNotReachThePreviousDocument();

    void checkpointIsPrivateAndUnique();
    void checkpointKeepsPercentInTheFolderName();

private:
    // Created with the test object and deleted with it, so it outlives each single test.
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }
};

void TestBrelvoData::initTestCase()
{
    // Keeps standard locations, such as those for settings, away from the real ones of the user
    // who runs the tests.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
}

void TestBrelvoData::init()
{
    // QDir::tempPath() follows TMPDIR, so checkpoints land in the test folder. It is set again
    // before each test because checkpointKeepsPercentInTheFolderName points it elsewhere.
    qputenv("TMPDIR", m_dir.path().toLocal8Bit());
}

void TestBrelvoData::newDocument()
{
    BrelvoData doc(BrelvoSettings::memoryOnly());
    QVERIFY(!doc.isModified());
    QCOMPARE(doc.getOpenCount(), 0);
    QCOMPARE(doc.getCreated(), QDate::currentDate());
    QCOMPARE(doc.xManager.getCount(), 0);
    QCOMPARE(doc.accountList.getCount(true), 1);
    QCOMPARE(doc.envelopeList.getCount(), 1);
    QVERIFY(doc.isValid());
}

// The number in each row picks the case of the switch in the test below, so the two have to be
// kept in step.
void TestBrelvoData::changesMarkTheDocumentModified_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<bool>("marks");

    QTest::newRow("a transaction made") << 0 << true;
    QTest::newRow("a transaction changed") << 1 << true;
    QTest::newRow("a transaction deleted") << 2 << true;
    QTest::newRow("an envelope renamed") << 3 << true;
    QTest::newRow("an account described") << 4 << true;
    QTest::newRow("a template removed") << 5 << true;
    QTest::newRow("a data-file setting") << 6 << true;
    QTest::newRow("an application setting") << 7 << false;
    QTest::newRow("a data-file setting set to its value") << 8 << false;
}

void TestBrelvoData::changesMarkTheDocumentModified()
{
    QFETCH(int, change);
    QFETCH(bool, marks);

    BrelvoData doc(BrelvoSettings::memoryOnly());
    fixture::build(doc);
    // Building the fixture marks the document modified. Without this reset, each row would read
    // true whatever its change did.
    doc.setModified(false);
    switch (change) {
    case 0:
        doc.xManager.createXItem(fixture::simpleTemplate(2, 1, 100, QDate(2024, 4, 1), {}));
        break;
    case 1:
        doc.xManager.getXItem(0).setField(XDataField::Memo, u"changed"_s);
        break;
    case 2:
        doc.xManager.deleteXItem(doc.xManager.getXItem(0));
        break;
    case 3:
        doc.envelopeList.getEnvelopeById(1)->setField(EnvelopeField::Name, u"Meals"_s);
        break;
    case 4:
        doc.accountList.getAccountById(2)->setField(AccountField::Description, u"x"_s);
        break;
    case 5:
        doc.templateList.remove(u"Rent"_s);
        break;
    case 6:
        doc.settings.setSetting(BrelvoSettingsBin::Data, u"Test.key"_s, 5);
        break;
    case 7:
        doc.settings.setSetting(BrelvoSettingsBin::App, u"Test.key"_s, 5);
        break;
    case 8:
        // The fixture already holds true under this key, so the call changes nothing and must not
        // mark the document.
        doc.settings.setSetting(BrelvoSettingsBin::Data, u"XImportDialog.2.checkboxWatchFile"_s,
                                true);
        break;
    }
    QCOMPARE(doc.isModified(), marks);
}

// Qt calls the receivers of a signal in the order they were connected. The lambdas here come after
// the connections the document made itself, so the recorded list shows in what state a later
// receiver finds the document.
void TestBrelvoData::storeSignalsReachEnvelopesThenAccountsThenLaterReceivers()
{
    BrelvoData doc(BrelvoSettings::memoryOnly());
    fixture::build(doc);
    doc.setModified(false);
    QStringList order;
    // Ties the lambdas to this scope. It is declared after the list they write to and so is
    // destroyed first, which ends the connections before the list goes.
    QObject context;
    // Receivers connected after the document's own: they find the flag and both trees updated.
    connect(&doc.envelopeList, &EnvelopeList::envelopeChanged, &context,
            [&](qint32 id, EnvelopeChange change) {
                // Only counter changes are noted, as other kinds of change would blur the order.
                // The flag is recorded with them to show that it was set before the trees were
                // told.
                if (change == EnvelopeChange::Counters)
                    order << u"envelope %1 modified=%2"_s.arg(id).arg(doc.isModified());
            });
    connect(&doc.accountList, &AccountList::accountChanged, &context,
            [&](qint32 id, AccountChange change) {
                if (change == AccountChange::Counters)
                    order << u"account %1"_s.arg(id);
            });
    connect(&doc.xManager, &XManager::xItemCreated, &context, [&](XItem& item) {
        order << u"late %1 balance %2"_s.arg(item.getXid())
                     .arg(doc.accountList.getAccountById(2)->getBalance().count());
    });
    const qint64 before = doc.accountList.getAccountById(2)->getBalance().count();
    doc.xManager.createXItem(fixture::simpleTemplate(2, 3, 500, QDate(2024, 4, 1), {}));
    // Ids count up from 0, so the newest record has the id count - 1: the fixture's 6 records
    // become 7, and the new one is 6.
    const int xid = doc.xManager.getCount() - 1;
    // The last entry proves that the trees are done before later receivers run: inside
    // xItemCreated, account 2 already shows its old balance plus the 500 just added.
    QCOMPARE(order, (QStringList{u"envelope 3 modified=1"_s, u"account 2"_s,
                                 u"late %1 balance %2"_s.arg(xid).arg(before + 500)}));
}

void TestBrelvoData::deletedAccountReachesStoreBeforeTemplates()
{
    BrelvoData doc(BrelvoSettings::memoryOnly());
    fixture::build(doc);
    QStringList order;
    QObject context;
    connect(&doc.xManager, &XManager::xItemDeleted, &context, [&](XItem&) {
        // Several deletions in a row count as one entry, so the test does not depend on how many
        // records the account held. A deletion after the template change would add a second entry
        // and fail the comparison.
        if (order.isEmpty() || order.last() != u"store"_s)
            order << u"store"_s;
    });
    connect(&doc.templateList, &XTemplateList::changed, &context, [&] { order << u"templates"_s; });
    // Checking holds records and the Rent template names it.
    doc.accountList.deleteAccount(2);
    QCOMPARE(order, (QStringList{u"store"_s, u"templates"_s}));
    // Deleting the account's records has to take the same sum out of both trees, so the roots
    // still agree.
    QCOMPARE(doc.accountList.getRoot().getBalance(), doc.envelopeList.getRoot().getBalance());
    // The template itself survives; only its reference to the deleted account becomes -1.
    QCOMPARE(doc.templateList.getTemplate(u"Rent"_s).account, -1);
}

void TestBrelvoData::clearEmptiesEverything()
{
    BrelvoData doc(BrelvoSettings::memoryOnly());
    fixture::build(doc);
    // The bytes are not needed. The call is made for the state it leaves in the document, such as
    // the open count of 1 checked below, so that clear has something to reset.
    const QByteArray bytes = fixture::pinnedFile(doc, path(u"clear.brv"_s));
    Q_UNUSED(bytes);
    QCOMPARE(doc.getOpenCount(), 1);
    // The spies are attached after the fixture is built, so they count only what clear sends: one
    // reload for each tree.
    QSignalSpy envelopesReloaded(&doc.envelopeList, &EnvelopeList::reloaded);
    QSignalSpy accountsReloaded(&doc.accountList, &AccountList::reloaded);
    doc.clear();
    QVERIFY(isEmptyDocument(doc));
    QCOMPARE(doc.getCreated(), QDate::currentDate());
    QVERIFY(doc.settings.getFileStamp() != fixture::PinnedStamp);
    QVERIFY(!doc.settings
                 .getSetting(BrelvoSettingsBin::Data, u"XImportDialog.2.checkboxWatchFile"_s, false)
                 .toBool());
    QCOMPARE(envelopesReloaded.count(), 1);
    QCOMPARE(accountsReloaded.count(), 1);
}

void TestBrelvoData::saveAndLoadKeepTheBudget()
{
    BrelvoData doc(BrelvoSettings::memoryOnly());
    fixture::build(doc);
    QVERIFY(doc.isModified());
    const QString file = path(u"fixture.brv"_s);
    doc.save(file);
    QVERIFY(!doc.isModified());

    BrelvoData copy(BrelvoSettings::memoryOnly());
    // The target starts with an account and a transaction of its own, so a load that added to the
    // old contents instead of replacing them would fail the comparison.
    const int account = copy.accountList.insertAccount(0, AccountType::Checking, 0);
    copy.xManager.createXItem(fixture::simpleTemplate(account, 0, 0, {}, {}));
    QSignalSpy reloaded(&copy.accountList, &AccountList::reloaded);
    copy.load(file);
    // An empty result means that no difference was found.
    QCOMPARE(fixture::compare(doc, copy), QString());
    // Loading adds one to the count stored in the file: saved with 0, read back as 1. That does
    // not mark the document modified.
    QCOMPARE(copy.getOpenCount(), 1);
    QCOMPARE(copy.getCreated(), doc.getCreated());
    QVERIFY(!copy.isModified());
    QVERIFY(reloaded.count() >= 1);
    QVERIFY(copy.isValid());
}

void TestBrelvoData::loadRefusesWhatIsNoDataFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");

    // QByteArray("") is empty but not null, while QByteArray() is null. The test writes a file
    // only for content that is not null, so this row gets a file of zero bytes and the last two
    // rows get none.
    QTest::newRow("zero bytes") << u"empty.brv"_s << QByteArray("");
    QTest::newRow("a text file") << u"text.brv"_s
                                 << QByteArray("Date,Payee,Amount\n2024-01-01,Shop,1.00\n");
    QTest::newRow("three bytes of the magic") << u"cut.brv"_s << QByteArray::fromHex("F736C9");
    QTest::newRow("a missing file") << u"missing.brv"_s << QByteArray();
    QTest::newRow("a folder") << u"folder.brv"_s << QByteArray();
}

void TestBrelvoData::loadRefusesWhatIsNoDataFile()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);

    const QString file = path(name);
    if (!content.isNull())
        writeFile(file, content);
    if (name == u"folder.brv"_s)
        QVERIFY(QDir().mkpath(file));
    BrelvoData doc(BrelvoSettings::memoryOnly());
    fixture::build(doc);
    // thrownBy returns the text of what the call threw, or an empty string if it threw nothing.
    QCOMPARE(thrownBy([&] { doc.load(file); }),
             u"The file \"%1\" does not appear to be a Brelvo data file."_s.arg(file));
    // Nothing of the open document was touched.
    QCOMPARE(doc.xManager.getCount(), FixtureRecords);
    QVERIFY(doc.isModified());
}

void TestBrelvoData::loadRefusesNewerVersions_data()
{
    QTest::addColumn<int>("stream");
    QTest::addColumn<int>("format");

    // Each row raises one of the two numbers and keeps the other at the lower value, so each
    // version check has to refuse the file by itself.
    QTest::newRow("stream version 13") << 13 << 19;
    QTest::newRow("format version 20") << 12 << 20;
}

void TestBrelvoData::loadRefusesNewerVersions()
{
    QFETCH(int, stream);
    QFETCH(int, format);

    FileVersions versions;
    versions.stream = stream;
    versions.format = format;
    const QString file = path(u"newer.brv"_s);
    // The body is a single byte that could not be read as a budget, so the expected message can
    // only appear if the versions are checked before the body is read.
    writeFile(file, DataFileWriter(smallBudget(), versions).fileAround(QByteArray("x"), 9));
    BrelvoData doc(BrelvoSettings::memoryOnly());
    fixture::build(doc);
    QCOMPARE(thrownBy([&] { doc.load(file); }),
             u"This file was last saved with a newer version of Brelvo. Update Brelvo to the newer "
             "version."_s);
    // The open document stays as it was, its header fields included.
    QCOMPARE(doc.xManager.getCount(), FixtureRecords);
    QCOMPARE(doc.getOpenCount(), 0);
    QCOMPARE(doc.getCreated(), QDate::currentDate());
}

void TestBrelvoData::olderStreamVersionLoads()
{
    FileVersions versions;
    versions.stream = 11;
    const QString file = path(u"stream11.brv"_s);
    writeFile(file, DataFileWriter(smallBudget(), versions).file(6, QDate(2019, 7, 1)));
    BrelvoData doc(BrelvoSettings::memoryOnly());
    doc.load(file);
    // The file is written with an open count of 6, and the load makes it 7.
    QCOMPARE(doc.getOpenCount(), 7);
    QCOMPARE(doc.getCreated(), QDate(2019, 7, 1));
    QCOMPARE(doc.xManager.getCount(), 9);
    QCOMPARE(doc.accountList.getRoot().getBalance(), KvDecimal::fromCount(242000));
}

void TestBrelvoData::damagedFileLeavesAnEmptyDocument()
{
    // Balances that no longer match the transactions.
    DataFileWriter writer(smallBudget());
    writer.setAccountCounters(3, {1, 29000, 0});
    const QString file = path(u"unbalanced.brv"_s);
    writeFile(file, writer.file());
    BrelvoData doc(BrelvoSettings::memoryOnly());
    fixture::build(doc);
    QCOMPARE(thrownBy([&] { doc.load(file); }), u"The file \"%1\" is corrupt."_s.arg(file));
    // A failure this late differs from a refusal at the header: the old contents are already gone,
    // so the document ends up empty rather than half loaded or as it was before.
    QVERIFY(isEmptyDocument(doc));
}

void TestBrelvoData::recordFailingItsOwnTestNamesItself()
{
    // A transfer whose sides do not mirror each other, with envelopes on both sides so that
    // the trees still agree with the store and with each other: only the record's own test
    // can refuse the file.
    FileBudget budget = smallBudget();
    budget.records[1].envelope = 1;
    budget.records[2].envelope = 3;
    // Records 1 and 2 are the two sides of one transfer. Only this side changes, so the amounts no
    // longer cancel out, while its envelope takes the same change as its account.
    budget.records[2].amount = 29000;
    const QString file = path(u"badtransfer.brv"_s);
    writeFile(file, DataFileWriter(budget).file());
    BrelvoData doc(BrelvoSettings::memoryOnly());
    fixture::build(doc);
    // The record's own message has to come through, not the general one about a corrupt file.
    QCOMPARE(thrownBy([&] { doc.load(file); }), u"The transfer is invalid."_s);
    QVERIFY(isEmptyDocument(doc));
}

void TestBrelvoData::everyTemplateIsKeptAndTheFileLoads()
{
    // Templates the trees no longer back are kept: an id naming no node reads as -1, as a
    // deletion would have left it, and a template is never a reason to refuse the file.
    FileBudget budget = smallBudget();
    FileTemplate lost;
    lost.name = u"Closed account"_s;
    lost.type = 2;
    lost.account = 77;
    lost.envelope = 1;
    budget.templates.append(lost);
    FileTemplate onGroup;
    onGroup.name = u"On the bank group"_s;
    onGroup.type = 2;
    onGroup.account = 1;
    onGroup.envelope = 0;
    budget.templates.append(onGroup);
    FileTemplate split;
    split.name = u"Split of closed things"_s;
    split.type = 3;
    split.account = 2;
    // No envelope 66 exists, nor envelope 9 or account 8 in the lines below, so these three ids
    // read as -1 while the split's account 2 stays.
    split.envelope2 = 66;
    split.amount = -300;
    FileTemplate envelopeLine;
    envelopeLine.type = 5;
    envelopeLine.envelope = 9;
    envelopeLine.amount = -100;
    FileTemplate transferLine;
    transferLine.type = 6;
    transferLine.account = 8;
    transferLine.amount = -100;
    split.actLines = {envelopeLine, transferLine};
    budget.templates.append(split);
    const QString file = path(u"kept-templates.brv"_s);
    writeFile(file, DataFileWriter(budget).file());

    BrelvoData doc(BrelvoSettings::memoryOnly());
    doc.load(file);
    // The names come back in alphabetical order, not in the order they were appended, with the
    // small budget's own two templates among them.
    QCOMPARE(doc.templateList.getTemplates(false),
             (QList<QString>{u"Closed account"_s, u"Groceries"_s, u"On the bank group"_s, u"Rent"_s,
                             u"Split of closed things"_s}));
    const XTemplate closed = doc.templateList.getTemplate(u"Closed account"_s);
    QCOMPARE(closed.account, -1);
    QCOMPARE(closed.envelope, 1);
    // Account 1 is a group, but it exists, so the id is kept. Only ids without a node are
    // replaced.
    QCOMPARE(doc.templateList.getTemplate(u"On the bank group"_s).account, 1);
    const XTemplate kept = doc.templateList.getTemplate(u"Split of closed things"_s);
    QCOMPARE(kept.account, 2);
    QCOMPARE(kept.envelope2, -1);
    // The lines add up to -200, yet the total stays at the stored -300: loading does not recompute
    // a template.
    QCOMPARE(kept.amount, KvDecimal::fromCount(-300));
    QCOMPARE(kept.actLines.size(), 2);
    QCOMPARE(kept.actLines.at(0).envelope, -1);
    QCOMPARE(kept.actLines.at(1).account, -1);
    QVERIFY(doc.isValid());
    // Replacing lost ids while loading does not count as a change by the user.
    QVERIFY(!doc.isModified());
}

void TestBrelvoData::budgetAtTheLimitsSavesAndLoads()
{
    // Every single amount at the largest the program takes in, as many as the store holds:
    // one more is refused, before anything changes, and what the store holds opens again.
    BrelvoData doc(BrelvoSettings::memoryOnly());
    const int account = doc.accountList.insertAccount(0, AccountType::Checking, 0);
    doc.accountList.getAccountById(account)->setName(u"Checking"_s);
    const int envelope = doc.envelopeList.insertEnvelope(0, 0);
    doc.envelopeList.getEnvelopeById(envelope)->setName(u"Food"_s);
    const KvDecimal largest = KvDecimal::fromCount(KvDecimal::MaxStorable);
    XTemplate t = fixture::simpleTemplate(account, envelope, 0, QDate(2024, 3, 1), u"Big"_s);
    t.amount = largest;
    int created = 0;
    QString refusal;
    // The cap of 2000 ends the loop if no refusal ever comes; the refusal is then still empty and
    // the next comparison fails.
    while (refusal.isEmpty() && created < 2000) {
        refusal = thrownBy([&] { doc.xManager.createXItem(t); });
        created += refusal.isEmpty() ? 1 : 0;
    }
    QCOMPARE(refusal, u"The transaction is invalid."_s);
    // The magnitudes of all amounts together stay within 2^60 cents.
    const qint64 total = (qint64(1) << 60);
    // Integer division gives the number of largest amounts that fit whole. The count goes up only
    // for accepted records, so the refused one is not in it.
    QCOMPARE(created, int(total / KvDecimal::MaxStorable));
    // What is left below the bound still goes in, as a payment as well as a deposit.
    t.amount = -KvDecimal::fromCount(total - created * KvDecimal::MaxStorable);
    doc.xManager.createXItem(t);
    t.amount = KvDecimal::fromCount(1);
    QCOMPARE(thrownBy([&] { doc.xManager.createXItem(t); }), u"The transaction is invalid."_s);
    // Nor may a change of an amount cross it.
    XItem& first = doc.xManager.getXItem(0);
    // Turning the sign leaves the magnitude as it was, so this is accepted even with the bound
    // used up.
    QCOMPARE(thrownBy([&] { first.setField(XDataField::Amount, QVariant::fromValue(-largest)); }),
             QString());
    // Ids start at 0, so the record with the id created is the remainder added last. A payment of
    // one cent does not raise the sum and is accepted.
    QCOMPARE(thrownBy([&] { doc.xManager.getXItem(created).setField(XDataField::Payment, 0.01); }),
             QString());
    // This would make created + 1 amounts of the largest size, one more than fit below 2^60, so
    // the change is refused.
    QCOMPARE(thrownBy([&] {
                 doc.xManager.getXItem(created).setField(XDataField::Amount,
                                                         QVariant::fromValue(-largest));
             }),
             u"The transaction is invalid."_s);

    const QString file = path(u"limits.brv"_s);
    doc.save(file);
    BrelvoData back(BrelvoSettings::memoryOnly());
    back.load(file);
    QCOMPARE(back.xManager.getCount(), created + 1);
    QCOMPARE(back.accountList.getRoot().getBalance(), doc.accountList.getRoot().getBalance());
    QCOMPARE(fixture::compare(doc, back), QString());
}

void TestBrelvoData::saveFailureKeepsEverything_data()
{
    QTest::addColumn<QString>("target");

    // Linux lets this device be opened but fails each write to it for lack of space. The other
    // rows name paths that cannot be created or replaced as a file.
    QTest::newRow("a full device") << u"/dev/full"_s;
    QTest::newRow("a folder that does not exist") << path(u"missing/budget.brv"_s);
    QTest::newRow("a folder that is a file") << path(u"plain-file/budget.brv"_s);
    QTest::newRow("a path that is a folder") << m_dir.path();
}

void TestBrelvoData::saveFailureKeepsEverything()
{
    QFETCH(QString, target);

    // Written again for each row, because the row whose folder is a file depends on it and the end
    // of the test checks that its contents survived.
    writeFile(path(u"plain-file"_s), "not a folder");
    BrelvoData doc(BrelvoSettings::memoryOnly());
    fixture::build(doc);
    QVERIFY(doc.isModified());
    QCOMPARE(thrownBy([&] { doc.save(target); }), problemSaving(target));
    QVERIFY(doc.isModified());
    QCOMPARE(doc.xManager.getCount(), FixtureRecords);
    QVERIFY(QFileInfo(path(u"plain-file"_s)).isFile());
    QCOMPARE(readAll(path(u"plain-file"_s)), QByteArray("not a folder"));
}

void TestBrelvoData::saveIntoReadOnlyFolderFails()
{
    if (geteuid() == 0)
        QSKIP("permission bits do not stop the superuser; the other save failures cover this");
    const QString folder = path(u"readonly"_s);
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + u"/budget.brv"_s;
    BrelvoData doc(BrelvoSettings::memoryOnly());
    fixture::build(doc);
    // This first save runs while the folder is still writable and leaves the file that the failing
    // save must not touch.
    doc.save(file);
    const QByteArray before = readAll(file);
    // The folder can still be entered and read, but no entry in it can be created, renamed or
    // removed.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // The first save cleared the flag. It is set again so that the test can tell whether the
    // failed save keeps it.
    doc.setModified(true);
    // The message is kept and compared only after the permissions are back. A failing QCOMPARE
    // returns at once and would leave a folder that the temporary directory could not clean up.
    const QString message = thrownBy([&] { doc.save(file); });
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(message, problemSaving(file));
    QVERIFY(doc.isModified());
    QCOMPARE(readAll(file), before);
}

void TestBrelvoData::failedWriteLeavesThePreviousFileIntact()
{
    // The previous file is small; the new content is larger than the process may now write,
    // as when the disk fills up in the middle of a save.
    const QString file = path(u"previous.brv"_s);
    BrelvoData doc(BrelvoSettings::memoryOnly());
    // Saves a document with nothing in it, so the file is as small as it can be before the random
    // budget is added.
    doc.save(file);
    const QByteArray before = readAll(file);
    fixture::buildRandom(doc, 7);
    QVERIFY(doc.isModified());
    {
        // The allowance is the old size plus 16 bytes, so the larger save gets under way and then
        // fails partway. The limit ends with this block, before the file is read and saved again.
        FileSizeLimit limit(rlim_t(before.size() + 16));
        QCOMPARE(thrownBy([&] { doc.save(file); }), problemSaving(file));
    }
    QVERIFY(doc.isModified());
    QCOMPARE(readAll(file), before);
    // Nothing is left behind beside the file, and the next save goes through.
    const QStringList left = QDir(m_dir.path()).entryList({u"previous.brv*"_s}, QDir::Files);
    QCOMPARE(left, QStringList{u"previous.brv"_s});
    doc.save(file);
    QVERIFY(!doc.isModified());
    BrelvoData back(BrelvoSettings::memoryOnly());
    back.load(file);
    QCOMPARE(fixture::compare(doc, back), QString());
}

void TestBrelvoData::oldSplitsFollowIntoTheLoadedTrees()
{
    // A version-4 file whose account split still carries a total that does not match its lines
    // (older programs did not keep it), with the account's counter as that program kept it.
    FileBudget budget = smallBudget();
    // The split's two lines add up to -12000, so this stored total is off by 1000. The load has to
    // take the sum of the lines.
    budget.records[4].amount = -11000;
    // The memo of this line is replaced as well: after the load it reads Market.
    budget.records[5].memo = u"stale memo"_s;
    FileVersions versions;
    versions.store = 4;
    DataFileWriter writer(budget, versions);
    const QString file = path(u"stale-split.brv"_s);
    writeFile(file, writer.file());

    BrelvoData doc(BrelvoSettings::memoryOnly());
    doc.load(file);
    QCOMPARE(doc.xManager.getXData(4).amount, KvDecimal::fromCount(-12000));
    QCOMPARE(doc.xManager.getXData(5).getMemo(), u"Market"_s);
    QCOMPARE(doc.accountList.getAccountById(2)->getBalance(), KvDecimal::fromCount(208000));
    QVERIFY(doc.isValid());
    // The corrections belong to the load and leave the document unmodified.
    QVERIFY(!doc.isModified());
    QCOMPARE(doc.getOpenCount(), 5);
}

void TestBrelvoData::oldSplitsDoNotReachThePreviousDocument()
{
    // The document open before the load has a group where the file has the split's account:
    // a correction announced to the old tree would throw "A transaction cannot be in an account
    // group".
    BrelvoData doc(BrelvoSettings::memoryOnly());
    const int group = doc.accountList.insertAccount(0, AccountType::Group, 0);
    const int account2 = doc.accountList.insertAccount(group, AccountType::Group, 0);
    // The ids have to line up for the test to mean anything: the first group gets 1 and this one
    // 2, the id of the split's account in the file.
    QCOMPARE(account2, 2);
    QSignalSpy changes(&doc.accountList, &AccountList::accountChanged);

    FileBudget budget = smallBudget();
    budget.records[4].amount = -11000;
    FileVersions versions;
    versions.store = 3;
    versions.header = 1;
    const QString file = path(u"old-split.brv"_s);
    writeFile(file, DataFileWriter(budget, versions).file());
    doc.load(file);
    QCOMPARE(doc.accountList.getAccountById(2)->getName(), u"Checking"_s);
    QCOMPARE(doc.accountList.getAccountById(2)->getBalance(), KvDecimal::fromCount(208000));
    // Header version 1 carries neither open count nor created date: the document's stay.
    QCOMPARE(doc.getOpenCount(), 1);
    QVERIFY(doc.isValid());
}

void TestBrelvoData::checkpointIsPrivateAndUnique()
{
    BrelvoData doc(BrelvoSettings::memoryOnly());
    fixture::build(doc);
    // A checkpoint also clears the modified flag, as a save does.
    const QString first = doc.checkpoint();
    QVERIFY(!doc.isModified());
    const QString second = doc.checkpoint();
    QVERIFY(first != second);
    // The expected name is the temporary folder, then a UUID in braces with lower-case hex digits.
    // The folder is escaped because its path may contain characters with a meaning in a pattern.
    const QRegularExpression form(
        u"^"_s + QRegularExpression::escape(QDir::tempPath()) +
        u"/\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}\\.brv$"_s);
    QVERIFY2(form.match(first).hasMatch(), qPrintable(first));
    // The keyword struct is needed because a function has the same name; the empty braces set the
    // fields to zero.
    struct stat status
    {
    };
    QCOMPARE(::stat(QFile::encodeName(first).constData(), &status), 0);
    // The mask drops the bits for the file type. What remains must let the owner read and write,
    // and nobody else do anything.
    QCOMPARE(status.st_mode & 0777, mode_t(0600));
    BrelvoData back(BrelvoSettings::memoryOnly());
    back.load(first);
    QCOMPARE(fixture::compare(doc, back), QString());
}

void TestBrelvoData::checkpointKeepsPercentInTheFolderName()
{
    // QString::arg would take these for place markers. If the path went through it as a format,
    // parts of the folder name would be replaced and the checkpoint would miss the folder.
    const QString folder = path(u"tmp %1 %2 %L1"_s);
    QVERIFY(QDir().mkpath(folder));
    qputenv("TMPDIR", folder.toLocal8Bit());
    BrelvoData doc(BrelvoSettings::memoryOnly());
    const QString checkpoint = doc.checkpoint();
    QVERIFY2(checkpoint.startsWith(folder + u"/{"_s), qPrintable(checkpoint));
    QVERIFY(QFileInfo(checkpoint).isFile());
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestBrelvoData)
#include "tst_brelvodata.moc"
