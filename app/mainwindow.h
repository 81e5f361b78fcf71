#pragma once

#include "mainwindowbase.h"
#include "updateinfo.h"

#include "ui_mainwindow.h"

#include <QDateTime>
#include <QHash>
#include <QMainWindow>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSet>

#include <functional>
#include <optional>

class AccountListWidget;
class EnvelopeListWidget;
class MainTabView;
class QNetworkReply;
class QTimer;
class XTemplateListWidget;

// The program's one top-level window and the owner of the open document. It builds the menus,
// holds the account, envelope and template panels and the register tab view, runs the file
// commands, the idle tick and the update check, and keeps its own state in the application
// settings. Every box, question and file dialog goes through Prompter. GUI thread only.
class MainWindow final : public MainWindowBase, public Ui::MainWindow
{
    Q_OBJECT
public:
    // Sets mainWindow to the window being made (through the base); builds the form, the
    // panels and the tab view.
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Sizes the window to 80 % of the first screen, builds the menus and the list area,
    // restores the stored window state and opens the data file named on the command line (or
    // the remembered one). Called once, right after construction.
    void init();

    AccountListWidget* accountListWidget = nullptr;    // child of the window
    EnvelopeListWidget* envelopeListWidget = nullptr;  // child of the window
    XTemplateListWidget* templateListWidget = nullptr; // child of the window

    // Path of the open data file; empty for a new document.
    QString fileName;
    // The last save, save attempt, load or new document (autosave counts from it).
    QDateTime lastSave;
    UpdateInfo updateInfo;
    bool updateChecked = false; // the automatic update check was considered in this run
    bool backupDone = false;    // the rotating backup of this file was made since its load
    bool showStartWizard = true;
    QString revertFile;     // the revert snapshot of the loaded file; empty: none
    QString checkpointFile; // the last checkpoint of this document; empty: none
    QDateTime checkpointTime;
    bool checkpointModified = false;

    // The window title: "Brelvo <major>.<minor>".
    QString title() const;
    // Sets the title, preceded by the open file's base name and " - ".
    void updateWindowTitle();

    // Steps of init and of the close sequence.
    void initMenu();
    // Puts the three panels into the tabs or the stacked frames, as "MainWindow.tabMode"
    // says; moves nothing when the wanted container is already shown.
    void initListViews();
    void getSettings();
    void setSettings();
    void processCmdLine();

    // File commands. fileOpen asks for a file when path is empty and always returns true.
    bool fileOpen(const QString& path);
    // Loads a data file. A file that is no data file (missing, of another type) is refused
    // with a box and leaves the open document and its name as they were; a data file that
    // fails to load leaves an empty document without a name. path is taken by value: callers
    // pass fileName itself, which the load empties first.
    void loadFile(QString path);
    // Saves to fileName (asking for one when there is none), with the rotating backup first
    // when backup is true. True when saved; a failure has been shown.
    bool fileSave(bool backup);
    // Asks for a name (adding ".brv" unless it already ends in it, in any letter case, since
    // only such files open again) and saves without backup.
    bool fileSaveAs();
    // The rotating backup; true when made or not needed.
    bool doBackup();
    // Makes a checkpoint when "Import.Checkpoint" says so, then imports the file.
    void fileImport(const QString& path);
    // Saves a modified document once "AppSettings.autoSaveMins" minutes have passed.
    void autosave();

    // Steps of the idle tick.
    void validate();
    void doIPCCmd();
    void watchImports();
    void checkNew();

    // Update check: the automatic check, sending the request, showing the result.
    void initUpdate();
    void helpUpdates(bool automatic);
    void procUpdate();

    // Runs the settings dialog on a page; when accepted, sends updateSettings() and
    // rearranges the list area.
    void settings(int tab) override;

    // Test seams. The clock gives "now" to every file command and to autosave; an empty
    // function restores the system clock. The fatal handler ends the program after the
    // broken-balance box (by default a fatal log message). The timeout bounds the update
    // request. The arguments stand in for the process's command line (the program path
    // first) in processCmdLine.
    void setClock(std::function<QDateTime()> clock);
    void setArguments(const QStringList& arguments) { m_arguments = arguments; }
    void setFatalHandler(std::function<void()> handler);
    void setUpdateTimeout(int milliseconds) { m_updateTimeoutMs = milliseconds; }
    // The manager that sends the update request; init() connects its replies.
    QNetworkAccessManager& networkManager() { return m_networkManager; }

public slots:
    void doFileNew();
    void doFileOpen();
    void doFileSave();
    void doFileSaveAs();
    void doFileRevert();
    void doFileImport();
    void doFileCreateCheckpoint();
    void doFileRestoreCheckpoint();
    void doFileSettings();
    void doFileExit();
    void doHelpContents();
    void doHelpUpdates();
    void doHelpWebsite();
    void doHelpAbout();
    // One tick of the idle timer.
    void doIdleAction();
    // Makes and starts the repeating 250 ms idle timer; a second call does nothing.
    void startIdleAction();
    void configAct();
    void configEnv();
    void processNetworkRequest(QNetworkReply* reply);

protected:
    // The close sequence: save or ask, store the window state, remove this run's temporary
    // files.
    void closeEvent(QCloseEvent* event) override;

private:
    QDateTime now() const;
    // Checkpoints the document into the temporary folder and remembers the file for removal
    // at close. The modified flag is left as it was. Throws what BrelvoData::checkpoint throws.
    QString makeCheckpoint();
    // Empties the document after a load that failed part-way, so nothing half loaded can be
    // saved over a file.
    void dropDocument();
    // Forgets what belongs to the previous document: its checkpoint, the declined autosave,
    // the confirmation of watched imports.
    void forgetDocumentState();
    // Gives the document its own backup settings (on, depth, folder), copied from the
    // application-wide starting values, and marks them as its own; a document that has them
    // already keeps them. Run for every new document and every load.
    void adoptBackupDefaults();
    void onDocumentChanged();
    void showFatalBalance();

    QTimer* idleTimer = nullptr; // child of the window; null until startIdleAction
    QNetworkAccessManager m_networkManager;
    QPointer<QNetworkReply> m_updateReply; // the request in flight, owned by the manager
    int m_updateTimeoutMs = 30000;

    std::function<QDateTime()> m_clock;
    std::optional<QStringList> m_arguments; // set by tests; else the process's own
    std::function<void()> m_fatalHandler;
    QStringList m_tempFiles;         // revert snapshots and checkpoints made by this run
    bool m_inAutosave = false;       // an autosave (and its boxes or dialog) is running
    bool m_autosaveDeclined = false; // the autosave's save dialog was cancelled
    bool m_fatalShown = false;
    bool m_watchConfirmed = false; // the user agreed to watched imports for this document
    // Watched files that were tried (or declined) and their state then: path -> size and time.
    QHash<QString, QPair<qint64, QDateTime>> m_watchTried;
};
