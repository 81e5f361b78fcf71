// File commands of the main window, driven end to end offscreen with scripted answers.
#include "brelvodata.h"
#include "budgetfiles.h"
#include "configdialog.h"
#include "mainwindow.h"
#include "namedpipe.h"
#include "scriptedprompter.h"
#include "startwizarddialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// App settings apply to the whole application, while AppFile settings belong to the file currently
// loaded. The tests set AppFile values only after a load, because the load decides which file they
// belong to.
constexpr auto App = BrelvoSettingsBin::App;
constexpr auto AppFile = BrelvoSettingsBin::AppFile;

// Gives an empty array when the file cannot be opened, so a missing file and an empty one look
// alike. Comparisons of two results only mean something when the file is known to exist.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Keeps the header of a data file and drops the rest, so that its type still reads as a data
// file and only the load itself fails, part-way.
bool cutAfterHeader(const QString& path)
{
    // The bytes are taken before the file is opened for writing, because Truncate empties it at
    // once.
    const QByteArray bytes = bytesOf(path).left(40);
    QFile f(path);
    // The size test comes first and short-circuits: a file with fewer than 40 bytes is left
    // untouched and the result is false, so the caller's QVERIFY stops the test instead of
    // damaging the wrong part.
    return bytes.size() == 40 && f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           f.write(bytes) == bytes.size();
}

// After a load that failed part-way, whatever it left must never be saved over the user's
// file: the window has dropped the file name, so a later Save asks for a name (cancelled here)
// and the file on disk stays as it was.
bool nothingSavedOver(MainWindow& w, ScriptedPrompter& script, const QString& file)
{
    // The disk content is read before the save attempt so that there is something to compare with.
    // The empty answer is the cancelled file dialog; it has to be queued before fileSave asks. If
    // the window still has a file name, the chain stops before fileSave and nothing is written by
    // this check itself.
    const QByteArray onDisk = bytesOf(file);
    script.fileAnswers.enqueue(QString());
    return w.fileName.isEmpty() && !w.fileSave(true) && bytesOf(file) == onDisk;
}

// Matches names in braces with the data suffix, whoever made them. Counts taken from it therefore
// include foreign files that follow the same pattern.
QStringList snapshotsIn(const QString& dir)
{
    return QDir(dir).entryList({u"{*}.brv"_s}, QDir::Files);
}

} // namespace

// Qt Test runs each private slot as a test, with a slot of the same name plus "_data" supplying
// its rows, and init() and cleanup() around each row. Every test creates its ScriptedPrompter
// before the first MainWindow, queues answers in the order the window will ask, calls a file
// command directly, and then checks the recorded boxes and file requests, the window's state and
// the bytes on disk. Time passes only when a test moves m_now, and autosave ticks are plain calls
// to autosave().
class TestFileCommands : public QObject
{
    Q_OBJECT

private:
    // Both folders live as long as the test object, not one test, so cleanup() has to empty them
    // between rows.
    QTemporaryDir m_tmp;  // stands in for the system's temporary folder
    QTemporaryDir m_work; // data files of the test
    // Read only by windows that were passed to useClock(); moving it has no effect on the others.
    QDateTime m_now;

    QString work(const QString& name) const { return m_work.filePath(name); }

    // The window gets a function that reads m_now at each call, so later changes to m_now are seen
    // without setting the clock again. It is called before loadFile where load times matter, so
    // that the load is already stamped with test time.
    void useClock(MainWindow& w)
    {
        w.setClock([this] { return m_now; });
    }

private slots:
    // Runs before each row, so the clock starts at 9:00 again and stored settings of an earlier
    // row cannot leak into the next one. A failed check here keeps the row from running.
    void init()
    {
        clearAppSettings();
        QVERIFY(m_tmp.isValid());
        QVERIFY(m_work.isValid());
        // Qt takes the temporary folder from TMPDIR on Unix. It must point here before a window
        // loads a file, since the snapshots land in that folder and closeSequence() counts them.
        qputenv("TMPDIR", m_tmp.path().toLocal8Bit());
        m_now = QDateTime(QDate(2026, 1, 10), QTime(9, 0));
    }

    // Also runs after a failed row, so it must cope with whatever state a test left behind.
    void cleanup()
    {
        for (const QString& f : QDir(m_tmp.path()).entryList(QDir::Files))
            QFile::remove(m_tmp.filePath(f));
        for (const QString& f :
             QDir(m_work.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
            // failedSave() leaves a folder without write permission. Its entries could not be
            // removed while it is locked, so the owner's rights come back first.
            QFile(work(f)).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QFileInfo(work(f)).isDir() ? void(QDir(work(f)).removeRecursively())
                                       : void(QFile::remove(work(f)));
        }
    }

    // Values in a row follow the order of the columns. Names are relative to the work folder; an
    // empty answer stands for a cancelled dialog.
    void saveAs_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("expectedFile");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("reopens");
        QTest::newRow("name without suffix gets .brv")
            << u"budget"_s << u"budget.brv"_s << true << true;
        QTest::newRow("name with suffix kept") << u"home.brv"_s << u"home.brv"_s << true << true;
        QTest::newRow("other suffix gets .brv")
            << u"home.dat"_s << u"home.dat.brv"_s << true << true;
        // The part after the last dot is "2024", but only "brv", in any case, counts as the data
        // suffix. Anything else is kept as part of the name: "budget.2024" becomes
        // "budget.2024.brv".
        QTest::newRow("year as suffix gets .brv")
            << u"budget.2024"_s << u"budget.2024.brv"_s << true << true;
        QTest::newRow("upper-case suffix kept") << u"home.BRV"_s << u"home.BRV"_s << true << true;
        QTest::newRow("mixed-case suffix kept") << u"home.Brv"_s << u"home.Brv"_s << true << true;
        // Ends in the letters "brv" but has no dot before them, so the suffix is still added.
        QTest::newRow("suffix only as part of a word")
            << u"homebrv"_s << u"homebrv.brv"_s << true << true;
        QTest::newRow("cancelled") << QString() << QString() << false << false;
    }

    void saveAs()
    {
        QFETCH(QString, answer);
        QFETCH(QString, expectedFile);
        QFETCH(bool, saved);
        QFETCH(bool, reopens);
        ScriptedPrompter script;
        MainWindow w;
        // Makes the new document modified, which the cancelled row needs to show that the changes
        // are still pending afterwards.
        addAccount(w.data, u"Checking"_s);
        // work() of an empty name would give the folder's path, not an empty answer, so the
        // cancelled row passes an empty string directly.
        script.fileAnswers.enqueue(answer.isEmpty() ? QString() : work(answer));

        // Save on a new document asks for a name.
        QCOMPARE(w.fileSave(true), saved);
        QCOMPARE(script.files.size(), 1);
        QCOMPARE(script.files.first().mode, Prompter::FileRequest::Mode::Save);
        QCOMPARE(script.files.first().caption, u"Save File"_s);
        // A cancelled Save As must leave the document untitled and modified, as if Save had not
        // been chosen.
        if (!saved) {
            QVERIFY(w.fileName.isEmpty());
            QVERIFY(w.data.isModified());
            return;
        }
        QCOMPARE(w.fileName, work(expectedFile));
        QVERIFY(!w.data.isModified());
        // baseName() stops at the first dot, so "home.dat.brv" is expected to show as "home - "
        // and "budget.2024.brv" as "budget - ".
        QVERIFY(w.windowTitle().startsWith(QFileInfo(expectedFile).baseName() + " - "_L1));
        QCOMPARE(w.data.settings.getSetting(App, u"AppSettings.openDir"_s, QString()).toString(),
                 m_work.path());
        // What was saved under the data suffix opens again.
        MainWindow other;
        other.loadFile(work(expectedFile));
        QCOMPARE(other.fileName, reopens ? work(expectedFile) : QString());
        if (!reopens)
            return;
        QCOMPARE(other.data.accountList.getCount(false), 1);
    }

    // Each round loads the file in a fresh window and saves twice. Round 1 backs up v0 as number
    // 1; round 2 pushes it to 2, round 3 to 3. At the end number 1 holds what round 3 loaded and
    // number 3 holds v0.
    void backupsRotateOncePerLoad()
    {
        ScriptedPrompter script;
        const QString file = work(u"budget.brv"_s);
        const QString dir = work(u"backups"_s);
        QVERIFY(QDir().mkpath(dir));
        writeDataFile(file, u"v0"_s);
        QList<QByteArray> loaded;
        for (int round = 1; round <= 3; ++round) {
            MainWindow w;
            w.loadFile(file);
            QCOMPARE(w.fileName, file);
            w.data.settings.setSetting(AppFile, u"AppSettings.backupOn"_s, true);
            w.data.settings.setSetting(AppFile, u"AppSettings.backupDepth"_s, 3);
            w.data.settings.setSetting(AppFile, u"AppSettings.backupDirectory"_s, dir);
            // Taken before the save replaces the content. Prepending keeps the newest load first,
            // so backup n is compared with entry n - 1.
            loaded.prepend(bytesOf(file));
            addAccount(w.data, u"r%1"_s.arg(round));
            QVERIFY(w.fileSave(true));
            // A second save of the same loaded file adds no backup.
            addAccount(w.data, u"again%1"_s.arg(round));
            QVERIFY(w.fileSave(true));
        }
        // The contents show the once-per-load rule, not the count: with depth 3, a backup made by
        // the second save would also leave three files, but number 1 would then hold round 3's
        // first save instead of the loaded state.
        QVERIFY(script.boxes.isEmpty());
        for (int n = 1; n <= 3; ++n)
            QCOMPARE(bytesOf(QDir(dir).filePath(u"budget.backup-%1.brv"_s.arg(n))),
                     loaded.at(n - 1));
        QVERIFY(!QFile::exists(QDir(dir).filePath(u"budget.backup-4.brv"_s)));
    }

    void newDocumentKeepsItsBackupSettings_data()
    {
        QTest::addColumn<bool>("wizard");
        QTest::newRow("start wizard shown") << true;
        QTest::newRow("start wizard applied unseen") << false;
    }

    // A new budget, saved, given backups in the settings dialog: started again and loaded,
    // it keeps them and its next autosave makes a backup.
    void newDocumentKeepsItsBackupSettings()
    {
        QFETCH(bool, wizard);
        ScriptedPrompter script;
        const QString file = work(u"budget.brv"_s);
        const QString dir = work(u"backups"_s);
        QVERIFY(QDir().mkpath(dir));
        int wizards = 0;
        // Stands in for the user in each dialog the window runs. The settings dialog is filled in
        // and accepted, any other dialog is rejected, and start wizards are counted so that the
        // test can tell whether one was shown.
        script.onDialog = [&](QDialog& dialog) {
            if (auto* config = qobject_cast<ConfigDialog*>(&dialog)) {
                config->tabWidget->setCurrentIndex(ConfigTabBackup);
                config->groupBoxBackup->setChecked(true);
                config->editBackupDepth->setText(u"100"_s);
                // The folder has to be queued before the click, because the button asks for it
                // during click() and takes the next file answer.
                script.fileAnswers.enqueue(dir);
                config->buttonBackupDirectory->click();
                config->accept();
            } else {
                wizards += qobject_cast<StartWizardDialog*>(&dialog) ? 1 : 0;
                dialog.reject(); // Quit Wizard
            }
            return dialog.result();
        };
        {
            MainWindow w;
            w.showStartWizard = wizard;
            w.doFileNew();
            QCOMPARE(wizards, wizard ? 1 : 0);
            QCOMPARE(w.data.accountList.getCount(false), 1);
            script.fileAnswers.enqueue(file);
            w.doFileSaveAs();
            QCOMPARE(w.fileName, file);
            w.doFileSettings();
            QVERIFY(w.close());
        }
        QVERIFY(script.boxes.isEmpty());
        // The only save came before backups were switched on, so the folder is still empty and the
        // backup found at the end can only come from the autosave.
        QVERIFY(QDir(dir).isEmpty());

        MainWindow w;
        useClock(w);
        w.data.settings.setSetting(App, u"AppSettings.autoSave"_s, true);
        w.data.settings.setSetting(App, u"AppSettings.autoSaveMins"_s, 1);
        w.loadFile(file);
        QCOMPARE(w.fileName, file);
        const QByteArray loaded = bytesOf(file);
        {
            // Builds the dialog directly on its backup page to see what the user would see; it
            // goes out of scope before the autosave part.
            ConfigDialog page(ConfigTabBackup, &w);
            QVERIFY(page.groupBoxBackup->isChecked());
            QCOMPARE(page.editBackupDepth->text(), u"100"_s);
            QCOMPARE(page.editBackupDirectory->text(), QDir::toNativeSeparators(dir));
        }
        addAccount(w.data, u"Later"_s);
        // The clock has not moved since the load, so this tick is not yet due. The one after 61
        // seconds passes the one-minute interval and saves.
        w.autosave();
        m_now = m_now.addSecs(61);
        w.autosave();
        QVERIFY(!w.data.isModified());
        QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList{u"budget.backup-1.brv"_s});
        // The backup holds the file as it was loaded, without the account added later.
        QCOMPARE(bytesOf(QDir(dir).filePath(u"budget.backup-1.brv"_s)), loaded);
        QVERIFY(script.boxes.isEmpty());
    }

    // A file that never had backup settings of its own takes the application-wide starting
    // values at its first load, and only then.
    void fileWithoutBackupSettingsTakesStartingValues()
    {
        ScriptedPrompter script;
        const QString file = work(u"old.brv"_s);
        // The folder is never created. Nothing is saved in this test, so the path is only compared
        // as a setting.
        const QString dir = work(u"backups"_s);
        writeDataFile(file, u"Checking"_s);
        {
            MainWindow w;
            // These have to be set before the load, because the load is what copies them to the
            // file's own settings.
            w.data.settings.setSetting(App, u"AppSettings.backupOn"_s, true);
            w.data.settings.setSetting(App, u"AppSettings.backupDepth"_s, 3);
            w.data.settings.setSetting(App, u"AppSettings.backupDirectory"_s, dir);
            w.loadFile(file);
            QCOMPARE(w.fileName, file);
            const BrelvoSettings& s = w.data.settings;
            // The fallback values differ from the expected ones (false for true, 5 for 3, empty
            // for the folder), so a setting that was never stored fails the comparison instead of
            // passing by default.
            QCOMPARE(s.getSetting(AppFile, u"AppSettings.backupOn"_s, false), QVariant(true));
            QCOMPARE(s.getSetting(AppFile, u"AppSettings.backupDepth"_s, 5).toInt(), 3);
            QCOMPARE(s.getSetting(AppFile, u"AppSettings.backupDirectory"_s, QString()),
                     QVariant(dir));
            // The user switches them off for this file.
            w.data.settings.setSetting(AppFile, u"AppSettings.backupOn"_s, false);
        }
        // There is no fileSave between the two windows: a file's backup settings are kept even if
        // the document itself is not written. The false set above must win over the
        // application-wide true.
        MainWindow w;
        w.loadFile(file);
        QCOMPARE(w.data.settings.getSetting(AppFile, u"AppSettings.backupOn"_s, true),
                 QVariant(false));
    }

    void backupNamesWithPercent()
    {
        // A "%" in the folder or the file name must not be taken for a placeholder.
        ScriptedPrompter script;
        // With chained arg() calls, a folder inserted first would bring its own "%1" and "%2" into
        // the pattern, and the next call would fill those instead of the intended places.
        const QString dir = work(u"b%2%1"_s);
        QVERIFY(QDir().mkpath(dir));
        const QString file = work(u"x%1y.brv"_s);
        writeDataFile(file, u"first"_s);
        // Two loads give two backups, so the renaming of number 1 to number 2 is tried with these
        // names as well, not just the first copy.
        for (int round = 0; round < 2; ++round) {
            MainWindow w;
            w.loadFile(file);
            w.data.settings.setSetting(AppFile, u"AppSettings.backupOn"_s, true);
            w.data.settings.setSetting(AppFile, u"AppSettings.backupDepth"_s, 2);
            w.data.settings.setSetting(AppFile, u"AppSettings.backupDirectory"_s, dir);
            addAccount(w.data, u"r%1"_s.arg(round));
            QVERIFY(w.fileSave(true));
        }
        QCOMPARE(QDir(dir).entryList(QDir::Files),
                 (QStringList{u"x%1y.backup-1.brv"_s, u"x%1y.backup-2.brv"_s}));
        QVERIFY(script.boxes.isEmpty());
    }

    void failedSave_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("full disk") << u"full"_s;
        QTest::newRow("read-only folder") << u"readonly"_s;
        QTest::newRow("missing backup folder") << u"backup"_s;
    }

    // Each row makes the save fail in a different way after a good load. The original budget.brv
    // must stay byte for byte the same, and the document must stay modified.
    void failedSave()
    {
        QFETCH(QString, where);
        ScriptedPrompter script;
        const QString file = work(u"budget.brv"_s);
        writeDataFile(file, u"Checking"_s);
        const QByteArray before = bytesOf(file);
        MainWindow w;
        useClock(w);
        w.loadFile(file);
        addAccount(w.data, u"Savings"_s);
        if (where == "full"_L1) {
            if (!QFileInfo(u"/dev/full"_s).exists())
                QSKIP("no /dev/full here");
            // On Linux, writes to this device fail as on a full disk. Changing the name after the
            // load sends the save there while budget.brv stays available for comparison.
            w.fileName = u"/dev/full"_s;
        } else if (where == "readonly"_L1) {
            const QString dir = work(u"locked"_s);
            QVERIFY(QDir().mkpath(dir));
            if (geteuid() == 0) {
                // Root writes through permission bits; a folder path that runs through a
                // plain file cannot be written by anybody.
                QFile plain(work(u"plain"_s));
                QVERIFY(plain.open(QIODevice::WriteOnly));
                w.fileName = work(u"plain/budget.brv"_s);
            } else {
                // Without write permission no new file can be created in the folder, though it can
                // still be entered.
                QVERIFY(QFile(dir).setPermissions(QFile::ReadOwner | QFile::ExeOwner));
                w.fileName = QDir(dir).filePath(u"budget.brv"_s);
            }
        } else {
            // A backup that cannot be made must stop the whole save: fileSave returns false and
            // the data file is not replaced.
            w.data.settings.setSetting(AppFile, u"AppSettings.backupOn"_s, true);
            w.data.settings.setSetting(AppFile, u"AppSettings.backupDirectory"_s,
                                       work(u"nowhere"_s));
        }
        w.data.settings.setSetting(App, u"AppSettings.autoSave"_s, true);
        w.data.settings.setSetting(App, u"AppSettings.autoSaveMins"_s, 1);

        // Moves the clock off the load time, so that lastSave can equal m_now below only if the
        // failed attempt set it.
        m_now = m_now.addSecs(10);
        QVERIFY(!w.fileSave(true));
        QCOMPARE(script.titles(), QStringList{u"Error"_s});
        QVERIFY(w.data.isModified());
        QCOMPARE(w.lastSave, m_now);
        QCOMPARE(bytesOf(file), before);

        // Autosave does not repeat the failure on every tick, only after its interval.
        for (int i = 0; i < 5; ++i) {
            m_now = m_now.addSecs(5);
            w.autosave();
        }
        QCOMPARE(script.boxes.size(), 1);
        m_now = m_now.addSecs(61);
        w.autosave();
        QCOMPARE(script.boxes.size(), 2);
    }

    // Ticks go on while autosave's failure box or save dialog is open; they must not start
    // a second autosave inside the first.
    void autosaveNotReentered_data()
    {
        QTest::addColumn<bool>("untitled");
        QTest::newRow("failure box of a save") << false;
        QTest::newRow("save dialog of an untitled document") << true;
    }

    void autosaveNotReentered()
    {
        QFETCH(bool, untitled);
        ScriptedPrompter script;
        MainWindow w;
        useClock(w);
        if (!untitled) {
            // A folder path through a plain file: nobody, root included, can save there.
            QFile plain(work(u"plain"_s));
            QVERIFY(plain.open(QIODevice::WriteOnly));
            w.fileName = work(u"plain/budget.brv"_s);
        }
        w.data.settings.setSetting(App, u"AppSettings.autoSave"_s, true);
        w.data.settings.setSetting(App, u"AppSettings.autoSaveMins"_s, 1);
        // No file was loaded, so the start of the interval is set by hand.
        w.lastSave = m_now;
        addAccount(w.data, u"Checking"_s);

        int nested = 0;
        // Each nested tick first moves the clock by 120 seconds, so it would be due by time alone
        // and only the guard against re-entry can stop it. The limit of 3 ends the recursion if
        // that guard is lost, so the test fails instead of running on.
        const auto tickInside = [&] {
            if (nested++ < 3) {
                m_now = m_now.addSecs(120);
                w.autosave();
            }
        };
        // These handlers answer in place of the scripted queues, so they have to add to the
        // script's lists themselves for the counts below to work.
        Prompter::setBoxHandler([&](const Prompter::Box& box) {
            script.boxes.append(box);
            tickInside();
            return QMessageBox::Ok;
        });
        Prompter::setFileHandler([&](const Prompter::FileRequest& request) {
            script.files.append(request);
            tickInside();
            return QString();
        });
        m_now = m_now.addSecs(120);
        w.autosave();
        // One box or dialog ran one nested tick. A second autosave inside the first would open
        // another and raise the count.
        QCOMPARE(nested, 1);
        QCOMPARE(script.boxes.size(), untitled ? 0 : 1);
        QCOMPARE(script.files.size(), untitled ? 1 : 0);
        QVERIFY(w.data.isModified());
    }

    // The waits lie just beside the limits: 59 and 61 seconds around one minute, 299 just below
    // five. With zero minutes even an hour must not lead to a save.
    void autosave_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("waitSeconds");
        QTest::addColumn<bool>("saves");
        QTest::newRow("before the interval") << 1 << 59 << false;
        QTest::newRow("after the interval") << 1 << 61 << true;
        QTest::newRow("five minutes not yet") << 5 << 299 << false;
        QTest::newRow("zero minutes is off") << 0 << 3600 << false;
    }

    void autosave()
    {
        QFETCH(int, minutes);
        QFETCH(int, waitSeconds);
        QFETCH(bool, saves);
        ScriptedPrompter script;
        const QString file = work(u"budget.brv"_s);
        writeDataFile(file, u"Checking"_s);
        MainWindow w;
        useClock(w);
        w.loadFile(file);
        w.data.settings.setSetting(App, u"AppSettings.autoSave"_s, true);
        w.data.settings.setSetting(App, u"AppSettings.autoSaveMins"_s, minutes);
        // The interval counts from the first tick that finds the document modified.
        m_now = m_now.addSecs(600);
        // This tick runs while the document is still unmodified, ten minutes after the load, and
        // moves the start of the interval forward. Counted from the load, the 59-second row would
        // be at 659 seconds and would save.
        w.autosave();
        addAccount(w.data, u"Savings"_s);
        m_now = m_now.addSecs(waitSeconds);
        w.autosave();
        QCOMPARE(!w.data.isModified(), saves);
        QVERIFY(script.boxes.isEmpty());
    }

    void autosaveUntitledAsksOnce()
    {
        ScriptedPrompter script;
        MainWindow w;
        useClock(w);
        w.data.settings.setSetting(App, u"AppSettings.autoSave"_s, true);
        w.data.settings.setSetting(App, u"AppSettings.autoSaveMins"_s, 1);
        w.lastSave = m_now;
        addAccount(w.data, u"Checking"_s);
        // All four ticks are due, yet only the first may open the dialog; otherwise a user who
        // cancelled would be asked again every minute without having changed anything.
        for (int i = 0; i < 4; ++i) {
            m_now = m_now.addSecs(120);
            w.autosave();
        }
        QCOMPARE(script.files.size(), 1);
        // The next change may ask again.
        addAccount(w.data, u"Savings"_s);
        m_now = m_now.addSecs(120);
        w.autosave();
        QCOMPARE(script.files.size(), 2);
    }

    void openRefusesOtherFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        // Empty content means the file is not created at all.
        QTest::newRow("missing") << u"gone.brv"_s << QByteArray() << u"does not exist"_s;
        QTest::newRow("text file")
            << u"notes.txt"_s << QByteArray("hello") << u"is an unknown file type"_s;
        // The right suffix is not enough; the content decides whether it is a data file.
        QTest::newRow("data suffix, wrong magic")
            << u"fake.brv"_s << QByteArray("abcdefgh") << u"is an unknown file type"_s;
    }

    void openRefusesOtherFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        ScriptedPrompter script;
        const QString file = work(u"budget.brv"_s);
        writeDataFile(file, u"Checking"_s);
        if (!content.isEmpty()) {
            QFile f(work(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        MainWindow w;
        w.loadFile(file);
        addAccount(w.data, u"Unsaved"_s);
        script.fileAnswers.enqueue(work(name));
        // Answers the question about unsaved changes, which comes before the chosen file is
        // examined.
        script.boxAnswers.enqueue(QMessageBox::Discard);
        // True does not mean that a file was loaded: the refused ones give true as well.
        QVERIFY(w.fileOpen(QString()));
        QCOMPARE(script.titles(), (QStringList{u"Save File?"_s, u"Error Loading File"_s}));
        QVERIFY(script.boxes.last().text.contains(message));
        QCOMPARE(w.fileName, file);
        // Although the user chose Discard, both accounts are still there: the open document is
        // given up only once the new file has proved to be a data file.
        QCOMPARE(w.data.accountList.getCount(false), 2);
    }

    // File Open of a pipe named like a data file refuses it at once, as any other file that
    // is no data file.
    void openRefusesNamedPipe()
    {
        ScriptedPrompter script;
        const QString file = work(u"budget.brv"_s);
        writeDataFile(file, u"Checking"_s);
        // Opening a pipe for reading normally blocks until someone opens it for writing, so
        // examining the file by simply reading it would freeze the window.
        NamedPipe pipe(work(u"pipe.brv"_s));
        QVERIFY(pipe.isValid());
        MainWindow w;
        w.loadFile(file);
        script.fileAnswers.enqueue(pipe.path());
        QVERIFY(w.fileOpen(QString()));
        QVERIFY2(!pipe.released(), "File Open waited on the pipe");
        // The document is unmodified, so no question about saving comes before the error.
        QCOMPARE(script.titles(), QStringList{u"Error Loading File"_s});
        QVERIFY(script.boxes.first().text.contains(u"is an unknown file type"_s));
        QCOMPARE(w.fileName, file);
        QVERIFY(w.data.accountList.accountExists(u"Checking"_s));
    }

    void openModifiedCancelled()
    {
        ScriptedPrompter script;
        writeDataFile(work(u"a.brv"_s), u"A"_s);
        writeDataFile(work(u"b.brv"_s), u"B"_s);
        MainWindow w;
        w.loadFile(work(u"a.brv"_s));
        addAccount(w.data, u"Unsaved"_s);
        script.boxAnswers.enqueue(QMessageBox::Cancel);
        w.fileOpen(work(u"b.brv"_s));
        QCOMPARE(w.fileName, work(u"a.brv"_s));
        QVERIFY(w.data.accountList.accountExists(u"Unsaved"_s));
    }

    void revert()
    {
        ScriptedPrompter script;
        const QString file = work(u"budget.brv"_s);
        writeDataFile(file, u"Checking"_s);
        MainWindow w;
        w.loadFile(file);
        // The load itself takes the snapshot that Revert goes back to.
        QVERIFY(!w.revertFile.isEmpty());
        addAccount(w.data, u"Later"_s);
        script.boxAnswers.enqueue(QMessageBox::Yes);
        w.doFileRevert();
        QVERIFY(!w.data.accountList.accountExists(u"Later"_s));
        // The content came from the snapshot and not from the file on disk, so it counts as
        // unsaved even though the file name stays.
        QVERIFY(w.data.isModified());
        QCOMPARE(w.fileName, file);
    }

    void revertSnapshotFails()
    {
        // No room for the snapshot is no reason to refuse a good file.
        ScriptedPrompter script;
        const QString file = work(u"budget.brv"_s);
        writeDataFile(file, u"Checking"_s);
        // Nobody, root included, can create files in /proc.
        qputenv("TMPDIR", "/proc");
        MainWindow w;
        w.loadFile(file);
        qputenv("TMPDIR", m_tmp.path().toLocal8Bit());
        QCOMPARE(w.fileName, file);
        // An empty name means that there is no snapshot to revert to; the load itself counts as
        // successful and shows no box.
        QVERIFY(w.revertFile.isEmpty());
        QVERIFY(script.boxes.isEmpty());
        QCOMPARE(w.data.accountList.getCount(false), 1);
    }

    void failedRevertDropsTheFileName()
    {
        ScriptedPrompter script;
        const QString file = work(u"budget.brv"_s);
        writeDataFile(file, u"Checking"_s);
        MainWindow w;
        w.loadFile(file);
        // A snapshot damaged behind its header: the load fails part-way.
        QVERIFY(cutAfterHeader(w.revertFile));
        script.boxAnswers.enqueue(QMessageBox::Yes);
        w.doFileRevert();
        QCOMPARE(script.titles().last(), u"Revert"_s);
        // The damaged snapshot is forgotten, so a second Revert cannot run into it.
        QVERIFY(w.revertFile.isEmpty());
        QVERIFY(nothingSavedOver(w, script, file));
    }

    void failedRestoreDropsTheFileName()
    {
        ScriptedPrompter script;
        const QString file = work(u"budget.brv"_s);
        writeDataFile(file, u"Checking"_s);
        MainWindow w;
        w.loadFile(file);
        w.doFileCreateCheckpoint();
        QVERIFY(!w.checkpointFile.isEmpty());
        QVERIFY(cutAfterHeader(w.checkpointFile));
        addAccount(w.data, u"After"_s);
        script.boxAnswers.enqueue(QMessageBox::Yes);
        w.doFileRestoreCheckpoint();
        // The same title twice: first the question, then the message that restoring failed.
        QCOMPARE(script.titles(), (QStringList{u"Restore Checkpoint"_s, u"Restore Checkpoint"_s}));
        QVERIFY(w.checkpointFile.isEmpty());
        // What is left after the failure does not count as a change, so it gives no reason to
        // offer a save.
        QVERIFY(!w.data.isModified());
        QVERIFY(nothingSavedOver(w, script, file));
    }

    // After a restore the document is modified if it was so at the checkpoint or if the file was
    // saved since. In the last row the disk already holds "After", which the restored data lack,
    // so they differ from the file.
    void restoreCheckpoint_data()
    {
        QTest::addColumn<bool>("modifiedAtCheckpoint");
        QTest::addColumn<bool>("savedSince");
        QTest::addColumn<bool>("modifiedAfter");
        QTest::newRow("clean, not saved since") << false << false << false;
        QTest::newRow("modified, not saved since") << true << false << true;
        QTest::newRow("clean, saved since") << false << true << true;
    }

    void restoreCheckpoint()
    {
        QFETCH(bool, modifiedAtCheckpoint);
        QFETCH(bool, savedSince);
        QFETCH(bool, modifiedAfter);
        ScriptedPrompter script;
        const QString file = work(u"budget.brv"_s);
        writeDataFile(file, u"Checking"_s);
        MainWindow w;
        useClock(w);
        w.loadFile(file);
        if (modifiedAtCheckpoint)
            addAccount(w.data, u"AtCheckpoint"_s);
        // The steps of 5 seconds give load, checkpoint and later save different times on the
        // window's clock.
        m_now = m_now.addSecs(5);
        w.doFileCreateCheckpoint();
        // Creating a checkpoint is not a save: it must leave the modified state as it was.
        QCOMPARE(w.data.isModified(), modifiedAtCheckpoint);
        addAccount(w.data, u"After"_s);
        if (savedSince) {
            m_now = m_now.addSecs(5);
            QVERIFY(w.fileSave(false));
        }
        script.boxAnswers.enqueue(QMessageBox::Yes);
        w.doFileRestoreCheckpoint();
        QVERIFY(!w.data.accountList.accountExists(u"After"_s));
        QCOMPARE(w.data.isModified(), modifiedAfter);
        QVERIFY(!w.checkpointFile.isEmpty()); // can be restored again
        QCOMPARE(script.titles(), QStringList{u"Restore Checkpoint"_s});
    }

    void checkpointStaysWithItsFile()
    {
        ScriptedPrompter script;
        writeDataFile(work(u"a.brv"_s), u"A"_s);
        writeDataFile(work(u"b.brv"_s), u"B"_s);
        MainWindow w;
        w.loadFile(work(u"a.brv"_s));
        w.doFileCreateCheckpoint();
        // Loading another file drops the checkpoint. Otherwise a restore would put the data of
        // a.brv under the name b.brv.
        w.loadFile(work(u"b.brv"_s));
        w.doFileRestoreCheckpoint();
        QCOMPARE(script.titles(), QStringList{u"Restore Checkpoint"_s});
        QCOMPARE(script.boxes.first().text, u"There is no checkpoint to restore."_s);
        QVERIFY(w.data.accountList.accountExists(u"B"_s));
    }

    void newDocument_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("discard") << int(QMessageBox::Discard) << true;
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << false;
        QTest::newRow("save") << int(QMessageBox::Save) << true;
    }

    void newDocument()
    {
        QFETCH(int, answer);
        QFETCH(bool, cleared);
        ScriptedPrompter script;
        const QString file = work(u"budget.brv"_s);
        writeDataFile(file, u"Checking"_s);
        MainWindow w;
        w.loadFile(file);
        addAccount(w.data, u"Unsaved"_s);
        script.boxAnswers.enqueue(QMessageBox::StandardButton(answer));
        w.doFileNew();
        QCOMPARE(w.fileName.isEmpty(), cleared);
        QCOMPARE(w.data.accountList.getCount(false), cleared ? 0 : 2);
        // Read back in a second window, because the first one has already been cleared.
        if (answer == QMessageBox::Save) {
            MainWindow reread;
            reread.loadFile(file);
            QVERIFY(reread.data.accountList.accountExists(u"Unsaved"_s));
        }
    }

    void closeSequence_data()
    {
        QTest::addColumn<bool>("autoSave");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("savedToDisk");
        // Answer 0 means that no box is expected, so none is queued.
        QTest::newRow("autosave on saves silently") << true << 0 << true << false << true;
        QTest::newRow("question, discard")
            << false << int(QMessageBox::Discard) << true << true << false;
        QTest::newRow("question, save") << false << int(QMessageBox::Save) << true << true << true;
        QTest::newRow("question, cancel")
            << false << int(QMessageBox::Cancel) << false << true << false;
    }

    void closeSequence()
    {
        QFETCH(bool, autoSave);
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QFETCH(bool, asked);
        QFETCH(bool, savedToDisk);
        ScriptedPrompter script;
        // Someone else's file of the same pattern stays.
        QFile foreign(m_tmp.filePath(u"{not-ours}.brv"_s));
        QVERIFY(foreign.open(QIODevice::WriteOnly));
        foreign.close();
        const QString file = work(u"budget.brv"_s);
        writeDataFile(file, u"Checking"_s);
        MainWindow w;
        w.loadFile(file);
        w.doFileCreateCheckpoint();
        // The foreign file, the snapshot taken by the load and the checkpoint.
        QCOMPARE(snapshotsIn(m_tmp.path()).size(), 3);
        w.data.settings.setSetting(App, u"AppSettings.autoSave"_s, autoSave);
        addAccount(w.data, u"Unsaved"_s);
        if (answer)
            script.boxAnswers.enqueue(QMessageBox::StandardButton(answer));
        w.show();
        QCOMPARE(w.close(), closes);
        QCOMPARE(!script.boxes.isEmpty(), asked);
        // Opened after the close, so it reads what is really on disk. Its load adds a snapshot of
        // its own, which the count below includes.
        MainWindow reread;
        reread.loadFile(file);
        QCOMPARE(reread.data.accountList.accountExists(u"Unsaved"_s), savedToDisk);
        if (closes) {
            QCOMPARE(snapshotsIn(m_tmp.path()).size(), 2); // the foreign one and reread's
            QVERIFY(QFile::exists(foreign.fileName()));
            // Closing also records the open file in the application settings.
            QCOMPARE(
                w.data.settings.getSetting(App, u"MainWindow.filename"_s, QString()).toString(),
                file);
        }
    }
};

// The include after this line is needed because the Q_OBJECT class is defined in a source file, so
// its generated code has to be compiled here.
QTEST_MAIN(TestFileCommands)
#include "tst_filecommands.moc"
