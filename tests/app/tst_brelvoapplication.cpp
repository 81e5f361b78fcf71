#include "brelvoapplication.h"
#include "capturedlog.h"
#include "namedpipe.h"

#include <QDir>
#include <QFile>
#include <QFileOpenEvent>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

// Files opened from the desktop reach the application object as file-open events and must
// end up in the single-instance block as the command of their type.
class TestBrelvoApplication : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fileOpenEventPostsByType_data();
    void fileOpenEventPostsByType();
    void fileOpenEventWithOverLongPathPostsNothing();
    void fileOpenEventOnNamedPipePostsNothing();
    void otherEventsGoToQApplication();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<IpcBlock> m_owner;
    int m_serial = 0;
};

void TestBrelvoApplication::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.path()));
}

void TestBrelvoApplication::init()
{
    const QString key =
        u"brelvo-tst-app-%1-%2"_s.arg(QCoreApplication::applicationPid()).arg(++m_serial);
    qputenv("BRELVO_IPC_KEY", key.toUtf8());
    m_owner = std::make_unique<IpcBlock>();
    QVERIFY(m_owner->claimFirstInstance());
}

void TestBrelvoApplication::cleanup()
{
    m_owner.reset();
}

void TestBrelvoApplication::fileOpenEventPostsByType_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("contents"); // null: the file is not made
    QTest::addColumn<int>("command");

    const QByteArray magic = QByteArray::fromHex("F736C91D");
    QTest::newRow("data file") << u"budget.brv"_s << magic << 1;
    QTest::newRow("QIF") << u"bank.qif"_s << QByteArray("x") << 2;
    QTest::newRow("QFX") << u"bank.QFX"_s << QByteArray("x") << 3;
    QTest::newRow("CSV") << u"bank.csv"_s << QByteArray("x") << 4;
    QTest::newRow("allocation file") << u"plan.apw"_s << QByteArray("x") << 5;
    QTest::newRow("missing file") << u"gone.qif"_s << QByteArray() << 0;
    QTest::newRow("other kind") << u"notes.txt"_s << QByteArray("x") << 0;
    QTest::newRow("data suffix without magic") << u"fake.brv"_s << QByteArray("abcd") << 0;
}

void TestBrelvoApplication::fileOpenEventPostsByType()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, contents);
    QFETCH(int, command);

    const QString path = m_dir.filePath(name);
    if (!contents.isNull()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    QFileOpenEvent event(path);
    QVERIFY(QCoreApplication::sendEvent(qApp, &event)); // handled whatever the file

    const IpcBlock::Pending pending = IpcBlock::take();
    QCOMPARE(pending.command, command);
    QCOMPARE(pending.path, command ? path : QString());
}

void TestBrelvoApplication::fileOpenEventWithOverLongPathPostsNothing()
{
    // An existing statement whose path is longer than the block can carry.
    QString folder = m_dir.path();
    while (folder.size() < IpcBlock::pathUnits)
        folder += u'/' + QString(200, u'd');
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + u"/bank.ofx"_s;
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    CapturedLog log;
    QFileOpenEvent event(path);
    QVERIFY(QCoreApplication::sendEvent(qApp, &event));
    QCOMPARE(IpcBlock::take().command, 0);
    // Nothing is shown: the log is where the user finds why the file did not open.
    QVERIFY2(log.text().contains(path), qPrintable(log.text()));
}

// A pipe named like a data file is refused without waiting on it.
void TestBrelvoApplication::fileOpenEventOnNamedPipePostsNothing()
{
    NamedPipe pipe(m_dir.filePath(u"pipe.brv"_s));
    QVERIFY(pipe.isValid());
    QFileOpenEvent event(pipe.path());
    QVERIFY(QCoreApplication::sendEvent(qApp, &event));
    QVERIFY2(!pipe.released(), "the open event waited on the pipe");
    QCOMPARE(IpcBlock::take().command, 0);
}

void TestBrelvoApplication::otherEventsGoToQApplication()
{
    // QApplication leaves a focus event sent to the application unhandled; it must not be
    // swallowed as a file-open event would be.
    QEvent event(QEvent::FocusIn);
    QVERIFY(!QCoreApplication::sendEvent(qApp, &event));
    QCOMPARE(IpcBlock::take().command, 0);
}

int main(int argc, char** argv)
{
    BrelvoApplication app(argc, argv);
    TestBrelvoApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_brelvoapplication.moc"
