#pragma once

#include "brelvodata.h"

#include <QMainWindow>
#include <QString>

class AccountListModel;
class EnvelopeListModel;
class MainTabView;

// The main window as every layer below the shell sees it: the open document, the register
// tab view, help pages and the settings dialog. The panels, registers, editors, import and
// reports live in libraries that the shell itself links, so they cannot name the shell's
// window class; they reach the one window through MainWindowBase::mainWindow, and the
// shell's MainWindow derives from this class and supplies what needs the shell. A test of a
// lower layer makes a MainWindowBase (or a small subclass) of its own to stand in for the
// window. GUI thread only.
class MainWindowBase : public QMainWindow
{
    Q_OBJECT
public:
    // Sets mainWindow to the window being made.
    explicit MainWindowBase(QWidget* parent = nullptr);
    // Clears mainWindow when it is this window.
    ~MainWindowBase() override;

    // The one main window of the process, set by the constructor. Every model, view and
    // dialog reaches the document and the shared views through it, and uses it as the parent
    // of the boxes and dialogs it opens from outside a widget of its own.
    static MainWindowBase* mainWindow;

    // The open document.
    BrelvoData data;
    // The register tab view, a child of the window once the shell has made it; null in a
    // window that has none (a lower layer's test).
    MainTabView* tabView = nullptr;
    // The program's one account tree model and one envelope tree model, shared by every view
    // and dialog that shows a tree; each sets its pointer while it lives (not owned; null
    // before the panels are made).
    AccountListModel* accountListModel = nullptr;
    EnvelopeListModel* envelopeListModel = nullptr;

    // Opens the help page of a topic (words joined by underscores) in the browser, through
    // Prompter::openUrl.
    void openHelpTopic(const QString& topic);

    // Runs the settings dialog on a page (0 general, 1 accounts, 2 envelopes); when it is
    // accepted, updateSettings() is sent. This window has no settings dialog: it does
    // nothing; the shell's window runs the real one.
    virtual void settings(int tab);

signals:
    // The settings dialog was accepted; views read their settings again.
    void updateSettings();

public slots:
    // Help, Enable All Messages: turns every silenced message back on.
    void doResetMessages();
    // The help buttons of the account, envelope and template panels.
    void onActHelp();
    void onEnvHelp();
    void onTemplateHelp();
};
