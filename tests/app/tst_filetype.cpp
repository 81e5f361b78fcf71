/*
 * Checks how getFileType sorts a path into a numeric type, using real files, folders, links and
 * pipes made in one temporary folder. Each data function supplies rows that Qt Test feeds to the
 * test of the same name, which creates the entry and then compares the result. The folder is
 * shared by all rows and tests, so a name made by one is still there for the next.
 */
#include "filetype.h"
#include "namedpipe.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestFileType : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void classifies_data();
    void classifies();
    void directoryWithDataSuffixIsOther();
    void onlyRegularFilesAreRead_data();
    void onlyRegularFilesAreRead();
    void namedPipeIsOtherAtOnce_data();
    void namedPipeIsOtherAtOnce();

private:
    // Lives as long as the test object, so names must stay distinct across tests: mkdir and link
    // fail on a name already taken.
    QTemporaryDir m_dir;
};

void TestFileType::initTestCase()
{
    // A failure here makes Qt Test skip the test functions, none of which could create its files.
    QVERIFY(m_dir.isValid());
}

namespace {
// The four bytes in the order they stand in the file; the same bytes reversed must not match.
const QByteArray magic = QByteArray::fromHex("F736C91D");
}

void TestFileType::classifies_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("create");
    QTest::addColumn<QByteArray>("contents");
    // Plain numbers rather than enumerators, so renumbering the types makes rows fail.
    QTest::addColumn<int>("expected");

    QTest::newRow("data file, upper-case suffix, magic")
        << u"budget.BRV"_s << true << magic + QByteArray("rest of file") << 0;
    QTest::newRow("data file, lower-case suffix, magic only")
        << u"budget.brv"_s << true << magic << 0;
    // Five bytes, one more than the magic, so the mismatch comes from the value and not from a
    // short file.
    QTest::newRow("data suffix, other first word")
        << u"other.brv"_s << true << QByteArray::fromHex("0000000000") << 6;
    QTest::newRow("data suffix, magic in little-endian order")
        << u"swapped.brv"_s << true << QByteArray::fromHex("1DC936F7") << 6;
    QTest::newRow("data suffix, three bytes of the magic")
        << u"short.brv"_s << true << magic.left(3) << 6;
    QTest::newRow("data suffix, empty file") << u"empty.brv"_s << true << QByteArray() << 6;
    QTest::newRow("qif") << u"bank.qif"_s << true << QByteArray("!Type:Bank\n") << 1;
    QTest::newRow("two dots, last suffix qif")
        << u"bank.2024.qif"_s << true << QByteArray("x") << 1;
    QTest::newRow("ofx") << u"bank.ofx"_s << true << QByteArray("x") << 2;
    QTest::newRow("qfx in mixed case") << u"bank.Qfx"_s << true << QByteArray("x") << 2;
    QTest::newRow("csv in upper case") << u"bank.CSV"_s << true << QByteArray("x") << 3;
    QTest::newRow("allocation file") << u"plan.apw"_s << true << QByteArray("<x/>") << 4;
    QTest::newRow("qif as a middle suffix only")
        << u"bank.qif.txt"_s << true << QByteArray("x") << 6;
    QTest::newRow("no dot") << u"statement"_s << true << QByteArray("x") << 6;
    // A missing file gives 5 whatever its suffix, so no row or test may create a name starting
    // with "gone".
    QTest::newRow("missing qif") << u"gone.qif"_s << false << QByteArray() << 5;
    QTest::newRow("missing data file") << u"gone.brv"_s << false << QByteArray() << 5;
    QTest::newRow("missing without suffix") << u"gone"_s << false << QByteArray() << 5;
}

void TestFileType::classifies()
{
    QFETCH(QString, name);
    QFETCH(bool, create);
    QFETCH(QByteArray, contents);
    QFETCH(int, expected);

    const QString path = m_dir.filePath(name);
    if (create) {
        // The inner scope closes the file, flushing its buffer, before getFileType looks at it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(contents), contents.size());
    }
    QCOMPARE(getFileType(path), expected);
}

// A data-file name that cannot be opened for reading is not a data file.
void TestFileType::directoryWithDataSuffixIsOther()
{
    const QString path = m_dir.filePath(u"folder.brv"_s);
    QVERIFY(QDir().mkdir(path));
    QCOMPARE(getFileType(path), int(FileType::Other));
}

void TestFileType::onlyRegularFilesAreRead_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("target"); // what the name links to; empty: a folder is made
    QTest::addColumn<int>("expected");

    QTest::newRow("folder with a statement suffix") << u"folder.qif"_s << QString() << 6;
    // Zero bytes differ from the magic, so reading the device would also end in 6; the .csv row
    // below is the one that shows a device is not judged by suffix.
    QTest::newRow("link to a device, data suffix") << u"zero.brv"_s << u"/dev/zero"_s << 6;
    QTest::newRow("link to a device, statement suffix") << u"zero.csv"_s << u"/dev/zero"_s << 6;
    QTest::newRow("link to a data file") << u"link.brv"_s << u"real.brv"_s << 0;
    QTest::newRow("link to a statement") << u"link.ofx"_s << u"real.ofx"_s << 2;
    // The link itself exists, yet the result is 5, as for a missing file.
    QTest::newRow("dangling link") << u"dangling.brv"_s << u"nowhere.brv"_s << 5;
}

// Only regular files are classified by their suffix; a folder or a device behind any name is
// not a file the program can take, and a link is judged by what it points to.
void TestFileType::onlyRegularFilesAreRead()
{
    QFETCH(QString, name);
    QFETCH(QString, target);
    QFETCH(int, expected);

    // Both targets are rewritten for each row. real.ofx starts with the magic too, yet its row
    // expects 2: the data-file magic does not override a statement suffix.
    for (const QString& real : {u"real.brv"_s, u"real.ofx"_s}) {
        QFile file(m_dir.filePath(real));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(magic + "data");
    }
    const QString path = m_dir.filePath(name);
    // An absolute target such as /dev/zero is linked as it stands; a bare name is first placed in
    // the temporary folder.
    if (target.isEmpty())
        QVERIFY(QDir().mkdir(path));
    else
        QVERIFY(QFile::link(target.startsWith(u'/') ? target : m_dir.filePath(target), path));
    QCOMPARE(getFileType(path), expected);
}

void TestFileType::namedPipeIsOtherAtOnce_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("data suffix") << u"pipe.brv"_s;
    QTest::newRow("statement suffix") << u"pipe.qif"_s;
    QTest::newRow("allocation suffix") << u"pipe.apw"_s;
}

// Reading a pipe waits for a writer that never comes: getFileType must not even open it.
void TestFileType::namedPipeIsOtherAtOnce()
{
    QFETCH(QString, name);
    NamedPipe pipe(m_dir.filePath(name));
    QVERIFY(pipe.isValid());
    QCOMPARE(getFileType(pipe.path()), int(FileType::Other));
    // Other alone would not prove the pipe stayed unopened, so this is asked after the call has
    // returned.
    QVERIFY2(!pipe.released(), "getFileType waited on the pipe");
}

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestFileType)
#include "tst_filetype.moc"
