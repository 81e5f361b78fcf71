// The idle tick of the main window: the balance check, autosave, commands from other
// instances, the new-document check, the update check and watched import files.
#include "mainwindow.h"

#include "envelopelistview.h"
#include "envelopelistwidget.h"
#include "ipcblock.h"
#include "prompter.h"
#include "startup.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
constexpr auto DataBin = BrelvoSettingsBin::Data;
}

void MainWindow::startIdleAction()
{
    if (idleTimer)
        return;
    idleTimer = new QTimer(this);
    idleTimer->start(250);
    connect(idleTimer, &QTimer::timeout, this, &MainWindow::doIdleAction);
    connect(idleTimer, &QTimer::timeout, envelopeListWidget->view, &EnvelopeListView::doIdleAction);
}

void MainWindow::doIdleAction()
{
    validate();
    autosave();
    if (QApplication::activeModalWidget())
        return;
    doIPCCmd();
    checkNew();
    initUpdate();
    procUpdate();
    watchImports();
}

void MainWindow::validate()
{
    if (m_fatalShown)
        return;
    if (data.accountList.getAccountByIndex(0)->getBalance() ==
        data.envelopeList.getEnvelopeByIndex(0)->getBalance())
        return;
    showFatalBalance();
}

void MainWindow::showFatalBalance()
{
    // Ticks go on inside the box's own event loop; one box is enough.
    m_fatalShown = true;
    const QString text =
        tr("Account and Envelope balances are not equal. This means that the data file is "
           "corrupt. Please write down a description of what you did just before getting this "
           "message and report it to us as soon as possible.The program will quit.");
    // The program ends after the box: the reason must outlive it in the log.
    Startup::logCritical(Startup::logCategory, text);
    Prompter::warning(this, tr("Fatal Error"), text);
    if (m_fatalHandler)
        m_fatalHandler();
    else
        qFatal("Fatal data error.");
}

void MainWindow::doIPCCmd()
{
    // take() holds the block's lock only while it copies and clears the command, so a box or
    // dialog below cannot hold up (or deadlock against) a post, also from this process.
    const IpcBlock::Pending pending = IpcBlock::take();
    if (pending.command == IpcBlock::None)
        return;
    activateWindow();
    switch (pending.command) {
    case IpcBlock::OpenDataFile:
        fileOpen(pending.path);
        break;
    case IpcBlock::ImportQif:
    case IpcBlock::ImportOfx:
    case IpcBlock::ImportCsv:
        fileImport(pending.path);
        break;
    default:
        // An allocation file is read by the start wizard, which is opened without one; the
        // command is dropped so it does not raise the window on every tick.
        break;
    }
}

void MainWindow::checkNew()
{
    if (data.accountList.getCount(false) == 0)
        doFileNew();
}

void MainWindow::watchImports()
{
    const QList<QString> names = data.accountList.getAccounts(false, false);
    for (const QString& name : names) {
        const int id = data.accountList.getAccountByName(name)->getId();
        const QString prefix = u"XImportDialog.%1."_s.arg(id);
        const auto flag = [&](const QString& key) {
            return data.settings.getSetting(DataBin, prefix + key, false).toBool();
        };
        if (!flag(u"checkboxWatchFile"_s) || !flag(u"checkboxDeleteFile"_s))
            continue;
        const QString path =
            data.settings.getSetting(DataBin, prefix + "importWatchFile"_L1, QString()).toString();
        const QFileInfo info(path);
        if (path.isEmpty() || !info.exists())
            continue;
        const QPair<qint64, QDateTime> state{info.size(), info.lastModified()};
        // A file whose import was cancelled, refused or failed stays where it is; it is tried
        // again only once it has changed.
        if (m_watchTried.value(info.absoluteFilePath()) == state)
            continue;
        m_watchTried.insert(info.absoluteFilePath(), state);
        if (!m_watchConfirmed) {
            // The path and the delete option come from the data file, which may have come from
            // someone else; the user sees exactly which file would be read and deleted.
            if (Prompter::question(this, tr("Import Watched File"),
                                   tr("This data file watches the file \"%1\" and imports it "
                                      "into the account \"%2\", deleting the file afterwards. "
                                      "Import it now?")
                                       .arg(info.absoluteFilePath(), name),
                                   QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
                return;
            m_watchConfirmed = true;
        }
        fileImport(path);
        return;
    }
}
