/*
 * Holds the shared pointer to the main window and the few actions that need no shell: help topics
 * go through SiteAddresses to Prompter::openUrl, and silenced messages are switched back on.
 */
#include "mainwindowbase.h"

#include "prompter.h"
#include "siteaddresses.h"

using namespace Qt::StringLiterals;

MainWindowBase* MainWindowBase::mainWindow = nullptr;

MainWindowBase::MainWindowBase(QWidget* parent)
    : QMainWindow(parent)
{
    mainWindow = this;
}

MainWindowBase::~MainWindowBase()
{
    // A window made later may have taken the pointer over, and this one must not clear it then.
    if (mainWindow == this)
        mainWindow = nullptr;
}

void MainWindowBase::openHelpTopic(const QString& topic)
{
    Prompter::openUrl(SiteAddresses::helpPage(data.settings, topic));
}

void MainWindowBase::settings(int tab)
{
    Q_UNUSED(tab);
}

void MainWindowBase::doResetMessages()
{
    // True is what MessageBoxDialog::shouldDisplay reads as show.
    for (const QString& key :
         {u"APlanModel.showTweaks"_s, u"AutoFillDialog.display"_s,
          u"EnvelopeListView.watchdogWarnings"_s, u"ImportCheckpoint.information"_s})
        data.settings.setSetting(BrelvoSettingsBin::App, key, true);
}

void MainWindowBase::onActHelp()
{
    openHelpTopic(tr("Account_List"));
}

void MainWindowBase::onEnvHelp()
{
    openHelpTopic(tr("Envelope_List"));
}

void MainWindowBase::onTemplateHelp()
{
    openHelpTopic(tr("Templates"));
}
