// The file commands of the main window: new, open, load, save, backups, revert, checkpoints,
// import entry, autosave and the close sequence.
#include "mainwindow.h"

#include "filetype.h"
#include "maintabview.h"
#include "prompter.h"
#include "startwizarddialog.h"
#include "ximport.h"
#include "xtemplatelistview.h"
#include "xtemplatelistwidget.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

constexpr auto App = BrelvoSettingsBin::App;
constexpr auto AppFile = BrelvoSettingsBin::AppFile;

QString fileFilter()
{
    return MainWindow::tr("Brelvo Files (*.brv)");
}

// Shows the wait cursor for as long as it lives, however the block is left.
class WaitCursor final
{
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Backup number n of the file base in folder dir. One multi-argument arg, so a "%" in the
// folder or the file name is never taken for a placeholder.
QString backupName(const QString& dir, const QString& base, int n)
{
    return u"%1/%2.backup-%3.brv"_s.arg(dir, base, QString::number(n));
}

QString openDir(const BrelvoSettings& settings)
{
    return settings
        .getSetting(App, u"AppSettings.openDir"_s,
                    QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        .toString();
}

} // namespace

void MainWindow::forgetDocumentState()
{
    // A checkpoint belongs to the document it was made from; restoring it into another file
    // would put one budget under another's name.
    checkpointFile.clear();
    checkpointTime = QDateTime();
    checkpointModified = false;
    m_autosaveDeclined = false;
    m_watchConfirmed = false;
    m_watchTried.clear();
}

void MainWindow::doFileNew()
{
    if (data.isModified()) {
        const auto answer = Prompter::question(
            this, tr("Save File?"),
            tr("File has changed. Would you like to save the changes before creating a new "
               "one?"),
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel || answer == QMessageBox::NoButton)
            return;
        if (answer == QMessageBox::Save && !fileSave(true))
            return;
    }
    tabView->closeAll();
    data.clear();
    fileName.clear();
    revertFile.clear();
    forgetDocumentState();
    updateWindowTitle();
    data.setModified(false);
    lastSave = now();
    // Set up now, while the document is new: else the first load of its file would take it
    // for a file that never had backup settings and put the starting values over the ones
    // the user chose.
    adoptBackupDefaults();
    // The wizard fills a new document in; switched off, it applies its defaults unseen.
    StartWizardDialog wizard(QString(), this);
    if (showStartWizard)
        Prompter::exec(wizard);
    else
        wizard.reject();
    showStartWizard = true;
}

void MainWindow::doFileOpen()
{
    fileOpen(QString());
}

bool MainWindow::fileOpen(const QString& path)
{
    QString chosen = path;
    if (chosen.isEmpty()) {
        chosen =
            Prompter::getOpenFileName(this, tr("Open File"), openDir(data.settings), fileFilter());
        if (chosen.isEmpty())
            return true;
        data.settings.setSetting(App, u"AppSettings.openDir"_s, QFileInfo(chosen).absolutePath());
    }
    if (data.isModified()) {
        const auto answer = Prompter::question(
            this, tr("Save File?"),
            tr("File has changed. Would you like to save the changes before opening another "
               "file?"),
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel || answer == QMessageBox::NoButton)
            return true;
        if (answer == QMessageBox::Save && !fileSave(true))
            return true;
    }
    loadFile(chosen);
    return true;
}

void MainWindow::loadFile(QString path)
{
    const int type = getFileType(path);
    if (type != FileType::Data) {
        // Nothing is read from a file that is no data file, so the open document and its
        // name stay as they were.
        if (type == FileType::Missing || type == FileType::Other) {
            const QString shown = QFileInfo(path).filePath();
            const QString text = type == FileType::Missing
                                     ? tr("File \"%1\" does not exist.").arg(shown)
                                     : tr("\"%1\" is an unknown file type.").arg(shown);
            Prompter::warning(nullptr, tr("Error Loading File"), text);
        }
        return;
    }

    tabView->closeAll();
    QString failure;
    {
        WaitCursor wait;
        fileName.clear();
        try {
            data.load(path);
            fileName = path;
        } catch (const QString& text) {
            failure = text;
        } catch (...) {
            failure = tr("Unknown error opening \"%1\".").arg(QFileInfo(path).filePath());
        }
        revertFile.clear();
        forgetDocumentState();
        if (failure.isEmpty()) {
            // Without a snapshot there is merely no revert; the file itself opened fine.
            try {
                revertFile = makeCheckpoint();
            } catch (...) {
                qWarning("No revert snapshot of %s: the temporary folder is not writable",
                         qUtf8Printable(path));
            }
        }
    }
    if (!failure.isEmpty()) {
        data.clear();
        showStartWizard = false;
        Prompter::warning(nullptr, tr("Error Loading File"), failure);
    }
    updateWindowTitle();
    data.setModified(false);
    backupDone = false;
    lastSave = now();
    adoptBackupDefaults();
}

void MainWindow::adoptBackupDefaults()
{
    if (data.settings.getSetting(AppFile, u"AppSettings.newBackup"_s, false).toBool())
        return;
    for (const auto& [key, value] :
         {std::pair{u"AppSettings.backupOn"_s, QVariant(false)},
          std::pair{u"AppSettings.backupDepth"_s, QVariant(5)},
          std::pair{u"AppSettings.backupDirectory"_s, QVariant(QString())}})
        data.settings.setSetting(AppFile, key, data.settings.getSetting(App, key, value));
    data.settings.setSetting(AppFile, u"AppSettings.newBackup"_s, true);
}

QString MainWindow::makeCheckpoint()
{
    const bool modified = data.isModified();
    const QString path = data.checkpoint();
    data.setModified(modified);
    m_tempFiles.append(path);
    return path;
}

void MainWindow::doFileSave()
{
    m_autosaveDeclined = false;
    fileSave(true);
}

bool MainWindow::fileSave(bool backup)
{
    if (fileName.isEmpty())
        return fileSaveAs();
    bool saved = false;
    QString failure;
    {
        WaitCursor wait;
        try {
            if (backup && !doBackup())
                throw tr("Brelvo encountered an error while creating a backup of your file. "
                         "Check to make sure the backup directory is available. The old copy "
                         "of your file has not been overwritten and your changes have not been "
                         "saved.");
            data.save(fileName);
            saved = true;
        } catch (const QString& text) {
            failure = text;
        }
        // Set before any box: autosave counts from here, so a failing save is not retried
        // (and its box not shown again) on every tick while the box is open.
        lastSave = now();
    }
    if (!failure.isEmpty())
        Prompter::warning(this, tr("Error"), failure);
    return saved;
}

void MainWindow::doFileSaveAs()
{
    m_autosaveDeclined = false;
    fileSaveAs();
}

bool MainWindow::fileSaveAs()
{
    const QString start = fileName.isEmpty() ? openDir(data.settings) : fileName;
    QString chosen = Prompter::getSaveFileName(this, tr("Save File"), start, fileFilter());
    if (chosen.isEmpty())
        return false;
    // Only files with the data suffix are opened again, so any other name gets it added, also
    // one with a suffix of its own ("budget.2024" becomes "budget.2024.brv").
    if (!chosen.endsWith(".brv"_L1, Qt::CaseInsensitive))
        chosen += ".brv"_L1;
    fileName = chosen;
    data.settings.setSetting(App, u"AppSettings.openDir"_s, QFileInfo(chosen).absolutePath());
    updateWindowTitle();
    return fileSave(false);
}

bool MainWindow::doBackup()
{
    const bool on = data.settings.getSetting(AppFile, u"AppSettings.backupOn"_s, false).toBool();
    const int depth = data.settings.getSetting(AppFile, u"AppSettings.backupDepth"_s, 5).toInt();
    const QString dirSetting =
        data.settings.getSetting(AppFile, u"AppSettings.backupDirectory"_s, QString()).toString();
    if (!on || backupDone || fileName.isEmpty())
        return true;

    const QString dir = QDir(dirSetting).absolutePath();
    const QString base = QFileInfo(fileName).completeBaseName();
    bool result = false;
    for (int n = depth - 1; n >= 0; --n) {
        const QString dst = backupName(dir, base, n + 1);
        if (n == depth - 1)
            QFile::remove(dst);
        if (n > 0) {
            QFile::remove(dst);
            QFile::rename(backupName(dir, base, n), dst);
        } else {
            QFile::remove(dst);
            result = QFile::copy(fileName, dst);
        }
    }
    backupDone = result;
    return result;
}

void MainWindow::doFileRevert()
{
    if (Prompter::question(this, u"Revert"_s,
                           tr("Are you sure you want to revert the file and discard all "
                              "changes?"),
                           QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    tabView->closeAll();
    if (revertFile.isEmpty()) {
        data.setModified(false);
        doFileNew();
        return;
    }
    if (getFileType(revertFile) != FileType::Data) {
        // The snapshot is gone or damaged before anything was read: the document is intact.
        Prompter::warning(this, u"Revert"_s,
                          tr("The file \"%1\" does not appear to be a Brelvo data file.")
                              .arg(QFileInfo(revertFile).filePath()));
        revertFile.clear();
        return;
    }
    try {
        data.load(revertFile);
        data.setModified(true);
    } catch (const QString& text) {
        dropDocument();
        Prompter::warning(this, u"Revert"_s, text);
    }
}

void MainWindow::dropDocument()
{
    // The load may have replaced part of the budget; saving that under the real file's name
    // would overwrite the user's file with a mix of two states.
    data.clear();
    fileName.clear();
    revertFile.clear();
    forgetDocumentState();
    showStartWizard = false;
    updateWindowTitle();
    data.setModified(false);
}

void MainWindow::doFileCreateCheckpoint()
{
    checkpointModified = data.isModified();
    try {
        checkpointFile = makeCheckpoint();
        checkpointTime = now();
        data.setModified(checkpointModified);
    } catch (const QString& text) {
        data.setModified(checkpointModified);
        checkpointFile.clear();
        checkpointTime = QDateTime();
        checkpointModified = false;
        Prompter::warning(this, u"Create Checkpoint"_s, text);
    }
}

void MainWindow::doFileRestoreCheckpoint()
{
    if (checkpointFile.isEmpty()) {
        Prompter::warning(this, u"Restore Checkpoint"_s, tr("There is no checkpoint to restore."));
        return;
    }
    if (Prompter::question(this, u"Restore Checkpoint"_s,
                           tr("Are you sure you want to restore the last checkpoint and discard "
                              "all changes?"),
                           QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    tabView->closeAll();
    const auto forget = [this] {
        checkpointFile.clear();
        checkpointTime = QDateTime();
        checkpointModified = false;
    };
    if (getFileType(checkpointFile) != FileType::Data) {
        Prompter::warning(this, u"Restore Checkpoint"_s,
                          tr("The file \"%1\" does not appear to be a Brelvo data file.")
                              .arg(QFileInfo(checkpointFile).filePath()));
        forget();
        return;
    }
    try {
        data.load(checkpointFile);
        data.setModified(lastSave > checkpointTime ? true : checkpointModified);
    } catch (const QString& text) {
        dropDocument();
        forget();
        Prompter::warning(this, u"Restore Checkpoint"_s, text);
    }
}

void MainWindow::doFileImport()
{
    fileImport(QString());
}

void MainWindow::fileImport(const QString& path)
{
    if (data.settings.getSetting(App, u"Import.Checkpoint"_s, true).toBool())
        doFileCreateCheckpoint();
    XImport::import(path);
}

void MainWindow::autosave()
{
    if (m_inAutosave)
        return;
    if (!data.settings.getSetting(App, u"AppSettings.autoSave"_s, false).toBool())
        return;
    if (!data.isModified()) {
        lastSave = now();
        return;
    }
    const int minutes =
        data.settings.getSetting(App, u"AppSettings.autoSaveMins"_s, u"5"_s).toInt();
    if (minutes <= 0 || m_autosaveDeclined)
        return;
    if (now() <= lastSave.addSecs(qint64(minutes) * 60))
        return;
    m_inAutosave = true;
    const bool untitled = fileName.isEmpty();
    fileSave(true);
    // A cancelled save dialog is the user's answer for this change; asking again every few
    // minutes would nag.
    if (untitled && fileName.isEmpty())
        m_autosaveDeclined = true;
    m_inAutosave = false;
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    const bool autoSave =
        data.settings.getSetting(App, u"AppSettings.autoSave"_s, false).toBool() &&
        !fileName.isEmpty();
    if (data.isModified() && !autoSave) {
        const auto answer = Prompter::question(
            this, tr("Save File?"),
            tr("File has changed. Would you like to save the changes before exiting?"),
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel || answer == QMessageBox::NoButton ||
            (answer == QMessageBox::Save && !fileSave(true))) {
            event->ignore();
            return;
        }
    } else if (data.isModified() && autoSave && !fileSave(true)) {
        event->ignore();
        return;
    }
    setSettings();
    templateListWidget->view->setBrelvoSettings();
    QMainWindow::closeEvent(event);
    // Only this run's own snapshots: another running copy, or another program, may keep
    // files of the same pattern in the shared temporary folder.
    for (const QString& path : std::as_const(m_tempFiles))
        QFile::remove(path);
    m_tempFiles.clear();
}
