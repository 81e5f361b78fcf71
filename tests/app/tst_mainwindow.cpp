// The main window's layout state, its idle tick, commands from other instances and watched
// import files.
#include "budgetfiles.h"
#include "capturedlog.h"
#include "ipcblock.h"
#include "mainwindow.h"
#include "namedpipe.h"
#include "scriptedprompter.h"
#include "ximport.h"
#include "xitem.h"
#include "xtemplate.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr auto App = BrelvoSettingsBin::App;
constexpr auto DataBin = BrelvoSettingsBin::Data;

// QVERIFY returns from this helper only: a failed open marks the test as failed, but the caller
// still runs on. Truncate makes a second call replace the content, as watchedImport() needs.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

} // namespace

// Qt Test runs the private slots in the order they are declared and hands each `_data` slot's rows
// to the test of the same name. The tests call init(), setSettings(), doIdleAction() and
// watchImports() by hand, so they need neither a visible window nor a running timer.
class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    // One folder for the whole run: files written by one test are still there in the next, so the
    // tests keep to different file names.
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // The process id gives test runs going on at the same time different keys.
        qputenv("BRELVO_IPC_KEY",
                "brelvo-test-" + QByteArray::number(QCoreApplication::applicationPid()));
    }

    void init()
    {
        // Called before every test and every data row. A tab order or file name stored by
        // setSettings() in one row must not decide how the window of the next one starts.
        clearAppSettings();
        qputenv("TMPDIR", m_dir.path().toLocal8Bit());
    }

    void firstRunLayout()
    {
        MainWindow w;
        w.init();
        // isVisible() is false for a child as long as its window is not shown, so isHidden() is
        // what tells tabs hidden on purpose from tabs that wait for their parent.
        QVERIFY(w.listTabs->isVisible() || !w.listTabs->isHidden());
        QCOMPARE(w.listTabs->count(), 3);
        QCOMPARE(w.listTabs->tabText(0), u"Accounts"_s);
        const QString guid = w.data.settings.getSetting(App, u"UserGUID"_s, QString()).toString();
        // A GUID written with braces: 32 hex digits, 4 hyphens and 2 braces make 38 characters.
        QCOMPARE(guid.size(), 38);
        QVERIFY(guid.startsWith(u'{'));
        QCOMPARE(w.windowTitle(),
                 u"Brelvo %1.%2"_s.arg(BRELVO_VERSION_MAJOR).arg(BRELVO_VERSION_MINOR));
    }

    // Each number is a panel (0 Accounts, 1 Envelopes, 2 Templates) and its place in the list is
    // the tab position, so {2, 0, 1} puts Templates first. {0, 0, 1} would leave Templates without
    // a tab, and 7 names no panel; in both cases the whole order is dropped, not just the bad
    // entry.
    void listTabOrder_data()
    {
        QTest::addColumn<QList<int>>("stored");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("a permutation is used")
            << QList<int>{2, 0, 1} << QStringList{u"Templates"_s, u"Accounts"_s, u"Envelopes"_s};
        QTest::newRow("a repeated panel gives the defaults")
            << QList<int>{0, 0, 1} << QStringList{u"Accounts"_s, u"Envelopes"_s, u"Templates"_s};
        QTest::newRow("an unknown panel gives the defaults")
            << QList<int>{0, 1, 7} << QStringList{u"Accounts"_s, u"Envelopes"_s, u"Templates"_s};
    }

    void listTabOrder()
    {
        QFETCH(QList<int>, stored);
        QFETCH(QStringList, titles);
        MainWindow w;
        // Stored before init(), which is where the window reads the order.
        for (int i = 0; i < 3; ++i)
            w.data.settings.setSetting(App, u"MainWindow.listTabs%1"_s.arg(i), stored.at(i));
        w.init();
        QStringList shown;
        for (int i = 0; i < w.listTabs->count(); ++i)
            shown.append(w.listTabs->tabText(i));
        QCOMPARE(shown, titles);
        // Closing stores the order shown.
        w.setSettings();
        // Indexed by panel number, the reverse of the stored list. In the first row listTabs0
        // holds 2 and names[2] is Templates, the first title. In the other rows the rejected order
        // must have been overwritten by 0, 1, 2. A key that was not written reads as -1, for which
        // value() gives an empty string, so the comparison fails without an out-of-range access.
        const QStringList names{u"Accounts"_s, u"Envelopes"_s, u"Templates"_s};
        for (int i = 0; i < 3; ++i) {
            const int panel =
                w.data.settings.getSetting(App, u"MainWindow.listTabs%1"_s.arg(i), -1).toInt();
            QCOMPARE(names.value(panel), titles.at(i));
        }
    }

    // The window opens at start-up the file named on the command line, else the one
    // remembered from the last run.
    void startupOpensFile_data()
    {
        QTest::addColumn<bool>("onCommandLine");
        QTest::addColumn<bool>("relative");
        QTest::addColumn<bool>("remembered");
        QTest::newRow("named by absolute path") << true << false << false;
        QTest::newRow("named by relative path") << true << true << false;
        // Both sources are set here, so this row fixes which one wins.
        QTest::newRow("named while another is remembered") << true << false << true;
        QTest::newRow("remembered") << false << false << true;
    }

    void startupOpensFile()
    {
        QFETCH(bool, onCommandLine);
        QFETCH(bool, relative);
        QFETCH(bool, remembered);
        ScriptedPrompter script;
        const QString file = m_dir.filePath(u"named.brv"_s);
        const QString other = m_dir.filePath(u"remembered.brv"_s);
        // The two files hold differently named accounts, so the account found later tells which
        // file was really loaded, not just which name was kept.
        writeDataFile(file, u"Named"_s);
        writeDataFile(other, u"Remembered"_s);
        const QString folder = QDir::currentPath();
        // The relative name resolves only from this folder. The old folder is put back right after
        // init(), ahead of the checks, because a failing check leaves the function at once and
        // later tests would run in the wrong folder.
        QVERIFY(QDir::setCurrent(m_dir.path()));

        MainWindow w;
        if (remembered)
            w.data.settings.setSetting(App, u"MainWindow.filename"_s, other);
        QStringList arguments{u"brelvo"_s};
        if (onCommandLine)
            arguments.append(relative ? u"named.brv"_s : file);
        w.setArguments(arguments);
        w.init();
        QVERIFY(QDir::setCurrent(folder));

        const QString expected = onCommandLine ? file : other;
        // A box here would mean that opening went wrong; its text becomes the failure message.
        QVERIFY2(script.boxes.isEmpty(), qPrintable(script.boxes.value(0).text));
        // In the relative row this also shows that "named.brv" was turned into a full path.
        QCOMPARE(w.fileName, expected);
        QVERIFY(w.data.accountList.accountExists(onCommandLine ? u"Named"_s : u"Remembered"_s));
        QVERIFY(!w.revertFile.isEmpty());
        QVERIFY(w.windowTitle().startsWith(QFileInfo(expected).baseName() + " - "_L1));
        // Remembered for the next start by its full path, whatever folder this one ran in.
        w.setSettings();
        QCOMPARE(w.data.settings.getSetting(App, u"MainWindow.filename"_s, QString()).toString(),
                 expected);
    }

    // A pipe named on the command line is no data file: nothing is opened, and the start
    // does not wait on the pipe.
    void startupWithNamedPipe()
    {
        ScriptedPrompter script;
        // On Unix, opening a pipe for reading normally blocks until someone opens it for writing,
        // so a start that treated it as a file would hang.
        NamedPipe pipe(m_dir.filePath(u"budget.brv"_s));
        QVERIFY(pipe.isValid());
        MainWindow w;
        w.setArguments({u"brelvo"_s, pipe.path()});
        w.init();
        QVERIFY2(!pipe.released(), "the start waited on the pipe");
        QVERIFY(script.boxes.isEmpty());
        QVERIFY(w.fileName.isEmpty());
        QCOMPARE(w.data.accountList.getCount(false), 0);
    }

    void openCommandFromAnotherInstance()
    {
        ScriptedPrompter script;
        IpcBlock block;
        // This process plays both parts: it claims the place of the first instance, then posts as
        // a second one would.
        QVERIFY(block.claimFirstInstance());
        const QString file = m_dir.filePath(u"posted.brv"_s);
        {
            // The file comes from a separate document that is gone before the window opens it, so
            // the window's own data is empty until the command is carried out.
            BrelvoData doc;
            doc.clear();
            addAccount(doc, u"Posted"_s);
            doc.save(file);
        }
        MainWindow w;
        QCOMPARE(IpcBlock::post(IpcBlock::OpenDataFile, file), IpcBlock::PostResult::Posted);
        // A single tick has to fetch the command and load the file.
        w.doIdleAction();
        QCOMPARE(w.fileName, file);
        QVERIFY(w.data.accountList.accountExists(u"Posted"_s));
        // Taken once: the command is gone from the block.
        QCOMPARE(IpcBlock::take().command, qint32(IpcBlock::None));
    }

    void watchedImport()
    {
        ScriptedPrompter script;
        QStringList imported;
        XImport::setRunner([&imported](const QString& path) { imported.append(path); });
        const QString watched = m_dir.filePath(u"statement.qif"_s);
        writeFile(watched, "!Type:Bank\n");
        MainWindow w;
        w.data.clear();
        const int id = addAccount(w.data, u"Checking"_s);
        // Watch options are kept per account: for id 1 the keys start with "XImportDialog.1.".
        const QString prefix = u"XImportDialog.%1."_s.arg(id);
        w.data.settings.setSetting(DataBin, prefix + "checkboxWatchFile"_L1, true);
        w.data.settings.setSetting(DataBin, prefix + "checkboxDeleteFile"_L1, true);
        w.data.settings.setSetting(DataBin, prefix + "importWatchFile"_L1, watched);
        // With checkpoints off, the question about the file is the only box expected, which keeps
        // the counts below exact.
        w.data.settings.setSetting(App, u"Import.Checkpoint"_s, false);

        // The first watched import of a document shows the full path and asks.
        script.boxAnswers.enqueue(QMessageBox::No);
        w.watchImports();
        QCOMPARE(script.boxes.size(), 1);
        QVERIFY(script.boxes.first().text.contains(watched));
        QVERIFY(imported.isEmpty());
        // Declined: not asked again while the file stays as it is.
        w.watchImports();
        QCOMPARE(script.boxes.size(), 1);

        // The content grows from 11 to 23 bytes, so the file is no longer the one that was
        // declined and may be asked about again.
        writeFile(watched, "!Type:Bank\nD01/02/2026\n");
        QFile(watched).setFileTime(QDateTime::currentDateTime().addSecs(5),
                                   QFileDevice::FileModificationTime);
        script.boxAnswers.enqueue(QMessageBox::Yes);
        w.watchImports();
        QCOMPARE(imported, QStringList{watched});
        // The import left the file (cancelled or failed): not imported again on every tick.
        w.watchImports();
        w.watchImports();
        QCOMPARE(imported.size(), 1);
        // One box for the declined file and one for the accepted one; the two extra ticks added
        // none.
        QCOMPARE(script.boxes.size(), 2);
        // The runner refers to the local list and is not tied to this window, so it is taken out
        // before the list goes away.
        XImport::setRunner({});
    }

    // Same setup as watchedImport(), but checkboxDeleteFile is never written. The file must then
    // be passed over without even a question.
    void watchedImportNeedsDeleteOption()
    {
        ScriptedPrompter script;
        QStringList imported;
        XImport::setRunner([&imported](const QString& path) { imported.append(path); });
        const QString watched = m_dir.filePath(u"keep.csv"_s);
        writeFile(watched, "a,b\n");
        MainWindow w;
        w.data.clear();
        const int id = addAccount(w.data, u"Checking"_s);
        const QString prefix = u"XImportDialog.%1."_s.arg(id);
        w.data.settings.setSetting(DataBin, prefix + "checkboxWatchFile"_L1, true);
        w.data.settings.setSetting(DataBin, prefix + "importWatchFile"_L1, watched);
        w.watchImports();
        QVERIFY(imported.isEmpty());
        QVERIFY(script.boxes.isEmpty());
        XImport::setRunner({});
    }

    void brokenBalanceBoxShownOnce()
    {
        CapturedLog log;
        ScriptedPrompter script;
        MainWindow w;
        int fatalEnds = 0;
        // Counts the fatal end instead of letting it end the test program.
        w.setFatalHandler([&fatalEnds] { ++fatalEnds; });
        const int account = addAccount(w.data, u"Checking"_s);
        const int envelope = w.data.envelopeList.insertEnvelope(0, 0);
        XTemplate t;
        t.type = XTemplateType::Simple;
        t.account = account;
        t.envelope = envelope;
        t.date = QDate(2026, 12, 1);
        t.amount = KvDecimal::fromCount(1234);
        // Books the amount on both sides. The extra xItemCreated() below then leaves the account
        // with a count of 2468 against 1234 in the envelope, and the check after it makes sure
        // that the balances really differ before any tick runs.
        XItem& item = w.data.xManager.createXItem(t);
        // Counting the record a second time on the account side breaks the balance.
        w.data.accountList.xItemCreated(item);
        QVERIFY(w.data.accountList.getAccountByIndex(0)->getBalance() !=
                w.data.envelopeList.getEnvelopeByIndex(0)->getBalance());

        // Ticks go on while the box is open: they must not stack further boxes.
        int nestedTicks = 0;
        // Replaces the script's own handler, so it has to record the box itself for titles() to
        // see it. With one box the handler runs once and makes one nested tick. The limit of 3
        // matters only if nested ticks open boxes of their own: it ends the recursion, and the
        // title list then shows the surplus.
        Prompter::setBoxHandler([&](const Prompter::Box& box) {
            script.boxes.append(box);
            if (nestedTicks < 3) {
                ++nestedTicks;
                w.doIdleAction();
            }
            return QMessageBox::Ok;
        });
        w.doIdleAction();
        // The box is closed by now, so this tick shows that it also stays away afterwards, not
        // just while open.
        w.doIdleAction();
        QCOMPARE(script.titles(), QStringList{u"Fatal Error"_s});
        QCOMPARE(fatalEnds, 1);
        // Why the program ended stays in the log.
        QVERIFY2(log.text().contains(u"Account and Envelope balances are not equal"_s),
                 qPrintable(log.text()));
    }

    // The window has a file name but no accounts or other data. The tick must drop the name
    // without a box; the path need not exist.
    void emptyDocumentStartsNew()
    {
        ScriptedPrompter script;
        MainWindow w;
        w.fileName = u"/nowhere/x.brv"_s;
        w.doIdleAction();
        QVERIFY(w.fileName.isEmpty());
        QVERIFY(script.boxes.isEmpty());
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
