/*
 * Builds the main window, restores its layout and last document from the settings, and writes them
 * back through setSettings. The constructor makes the widgets and connects the document's change
 * signals; init must follow once, before the window is shown, to place the panels, restore the
 * layout and load a document. The settings object inside data is the shared store: the layout, the
 * tab order and the remembered file name all go through it. fileName links the steps: getSettings
 * fills it, processCmdLine may replace it and loads it, and updateWindowTitle shows it.
 */
#include "mainwindow.h"

#include "aboutdialog.h"
#include "accountlistwidget.h"
#include "configdialog.h"
#include "envelopelistwidget.h"
#include "filetype.h"
#include "ipcblock.h"
#include "maintabview.h"
#include "prompter.h"
#include "siteaddresses.h"
#include "version.h"
#include "ximport.h"
#include "xitemdialog.h"
#include "xtableview.h"
#include "xtemplatelistview.h"
#include "xtemplatelistwidget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace {

// The first argument of each settings call here, so reads and writes meet in the same section.
constexpr auto App = BrelvoSettingsBin::App;
} // namespace

MainWindow::MainWindow(QWidget* parent)
    : MainWindowBase(parent)
{
    // Must come first: the tabs, splitters, layouts and actions used from here on exist only after
    // it.
    setupUi(this);

    // The three panels are made once and live as long as the window; initListViews moves them
    // between the tabs and the splitter.
    accountListWidget = new AccountListWidget(this);
    envelopeListWidget = new EnvelopeListWidget(this);
    templateListWidget = new XTemplateListWidget(this);
    // Both containers start hidden so that the first initListViews finds the chosen one hidden and
    // fills it.
    listTabs->hide();
    listSplitter->hide();

    tabView = new MainTabView(this);
    mainTabLayout->addWidget(tabView);
    // The registers open the transaction dialog, which lives in a layer above them.
    XTableView::setItemDialogRunner(
        [](int xid, const XTemplate& tmpl, XTableView& table, XDataField field) {
            // The dialog lives on the stack, so it is gone once exec returns. The table is also
            // its parent, which places it over the window holding that register.
            XItemDialog dialog(xid, tmpl, &table, field, &table);
            Prompter::exec(dialog);
        });

    updateInfo = UpdateInfo();
    data.setModified(false);

    // A change after a cancelled autosave dialog may ask again; these are the document's own
    // change signals.
    connect(&data.xManager, &XManager::xItemChanged, this, &MainWindow::onDocumentChanged);
    connect(&data.xManager, &XManager::xItemCreated, this, &MainWindow::onDocumentChanged);
    connect(&data.xManager, &XManager::xItemDeleted, this, &MainWindow::onDocumentChanged);
    connect(&data.envelopeList, &EnvelopeList::envelopeChanged, this,
            &MainWindow::onDocumentChanged);
    connect(&data.accountList, &AccountList::accountChanged, this, &MainWindow::onDocumentChanged);
    connect(&data.templateList, &XTemplateList::changed, this, &MainWindow::onDocumentChanged);
    connect(&data.settings, &BrelvoSettings::modifiedData, this, &MainWindow::onDocumentChanged);
}

MainWindow::~MainWindow() = default;

// The order matters. The default size comes first so that a stored geometry can override it, the
// panels are placed before getSettings orders their tabs, and the title is set last, when fileName
// is final.
void MainWindow::init()
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (!screens.isEmpty()) {
        const QRect screen = screens.first()->geometry();
        const int w = screen.width();
        const int h = screen.height();
        // Four fifths of the first screen, centred. On 1920 by 1080 this gives 1536 by 864 at
        // (192, 108), with the splitter at 480 and 1056; the second part is computed as the
        // remainder, so rounding loses no pixel.
        const int width = (8 * w) / 10;
        const int height = (8 * h) / 10;
        resize(width, height);
        move((w - width) / 2, (h - height) / 2);
        mainSplitter->setSizes({width * 5 / 16, width - width * 5 / 16});
    }
    initMenu();
    initListViews();
    getSettings();
    processCmdLine();
    updateWindowTitle();
    connect(&m_networkManager, &QNetworkAccessManager::finished, this,
            &MainWindow::processNetworkRequest);
}

// Call it once: a second call would connect each action again and run its slot twice per click.
// Some actions go straight to tabView and the template list's view, so the constructor must have
// made those.
void MainWindow::initMenu()
{
    connect(actionOpen, &QAction::triggered, this, &MainWindow::doFileOpen);
    connect(actionSave, &QAction::triggered, this, &MainWindow::doFileSave);
    connect(actionNew, &QAction::triggered, this, &MainWindow::doFileNew);
    connect(actionSave_As, &QAction::triggered, this, &MainWindow::doFileSaveAs);
    connect(actionRevert, &QAction::triggered, this, &MainWindow::doFileRevert);
    connect(actionImport, &QAction::triggered, this, &MainWindow::doFileImport);
    connect(actionCreate_Checkpoint, &QAction::triggered, this,
            &MainWindow::doFileCreateCheckpoint);
    connect(actionRestore_Checkpoint, &QAction::triggered, this,
            &MainWindow::doFileRestoreCheckpoint);
    connect(actionSettings, &QAction::triggered, this, &MainWindow::doFileSettings);
    connect(actionExit, &QAction::triggered, this, &MainWindow::doFileExit);
    connect(actionOpen_Account_Ledger, &QAction::triggered, tabView,
            &MainTabView::doOpenAccountView);
    connect(actionOpen_Envelope_Ledger, &QAction::triggered, tabView,
            &MainTabView::doOpenEnvelopeView);
    connect(actionView_Allocation_Plan, &QAction::triggered, templateListWidget->view,
            &XTemplateListView::onEditAPlan);
    connect(actionHelp_Contents, &QAction::triggered, this, &MainWindow::doHelpContents);
    connect(actionCheck_for_Updates, &QAction::triggered, this, &MainWindow::doHelpUpdates);
    connect(actionOpen_Website, &QAction::triggered, this, &MainWindow::doHelpWebsite);
    connect(actionEnable_All_Messages, &QAction::triggered, this, &MainWindow::doResetMessages);
    connect(actionAbout, &QAction::triggered, this, &MainWindow::doHelpAbout);
}

// Runs at start and again after the settings dialog is accepted. When the mode has not changed,
// the wanted container is already showing and neither branch runs, so the current tab stays.
// isHidden tells whether a widget was hidden explicitly, so the test also works before the window
// is shown.
void MainWindow::initListViews()
{
    const bool tabMode = data.settings.getSetting(App, u"MainWindow.tabMode"_s, true).toBool();
    if (tabMode && listTabs->isHidden()) {
        listTabs->show();
        listSplitter->hide();
        // Adding a widget to a layout gives it the page as its new parent and takes it away from
        // the old container, so no removal is needed on a switch.
        accountTab->layout()->addWidget(accountListWidget);
        envelopeTab->layout()->addWidget(envelopeListWidget);
        xTemplateTab->layout()->addWidget(templateListWidget);
        listTabs->setCurrentIndex(0);
    } else if (!tabMode && listSplitter->isHidden()) {
        listTabs->hide();
        listSplitter->show();
        accountFrame->layout()->addWidget(accountListWidget);
        envelopeFrame->layout()->addWidget(envelopeListWidget);
        xTemplateFrame->layout()->addWidget(templateListWidget);
    }
}

// A value that was never stored comes back as an empty array and is skipped, which leaves the
// defaults set by init in place.
void MainWindow::getSettings()
{
    const auto bytes = [this](const char* name) {
        return data.settings
            .getSetting(App, "MainWindow."_L1 + QLatin1StringView(name), QByteArray())
            .toByteArray();
    };
    if (const QByteArray b = bytes("state"); !b.isEmpty())
        restoreState(b, 0);
    if (const QByteArray b = bytes("geometry"); !b.isEmpty())
        restoreGeometry(b);
    if (const QByteArray b = bytes("mainSplitterState"); !b.isEmpty())
        mainSplitter->restoreState(b);
    if (const QByteArray b = bytes("mainSplitterGeometry"); !b.isEmpty())
        mainSplitter->restoreGeometry(b);
    if (const QByteArray b = bytes("listSplitterState"); !b.isEmpty())
        listSplitter->restoreState(b);
    if (const QByteArray b = bytes("listSplitterGeometry"); !b.isEmpty())
        listSplitter->restoreGeometry(b);

    // A stored order is used only when it names each panel once; anything else would lose a
    // panel from the tabs for good.
    QList<int> order;
    // Each position defaults to its own number, so empty settings give 0, 1, 2. Stored values 0,
    // 2, 2 form the set {0, 2}, fail the test below and are replaced by the default order.
    for (int i = 0; i < 3; ++i)
        order.append(data.settings.getSetting(App, u"MainWindow.listTabs%1"_s.arg(i), i).toInt());
    if (QSet<int>(order.cbegin(), order.cend()) != QSet<int>{0, 1, 2})
        order = {0, 1, 2};
    // removeTab takes the page out without deleting it, so the same pages can be inserted again
    // below.
    while (listTabs->count() > 0)
        listTabs->removeTab(0);
    for (int i = 0; i < 3; ++i) {
        switch (order.at(i)) {
        case 0:
            listTabs->insertTab(i, accountTab, tr("Accounts"));
            break;
        case 1:
            listTabs->insertTab(i, envelopeTab, tr("Envelopes"));
            break;
        // Stands for 2, the one value left after the check above.
        default:
            listTabs->insertTab(i, xTemplateTab, tr("Templates"));
            break;
        }
    }
    listTabs->setCurrentIndex(0);

    // An empty name does not exist as a file either, so a first start ends here with fileName
    // empty.
    fileName = data.settings.getSetting(App, u"MainWindow.filename"_s, QString()).toString();
    if (!QFileInfo::exists(fileName) ||
        !data.settings.getSetting(App, u"AppSettings.autoOpen"_s, true).toBool())
        fileName.clear();

    // Created only when none is stored, so an existing id is kept from one start to the next.
    if (data.settings.getSetting(App, u"UserGUID"_s, QString()).toString().isEmpty())
        data.settings.setSetting(App, u"UserGUID"_s, QUuid::createUuid().toString());
}

// The counterpart of getSettings: a key changed here must be changed there too.
void MainWindow::setSettings()
{
    BrelvoSettings& s = data.settings;
    // The version number 0 must match the one given to restoreState, which otherwise refuses the
    // stored state.
    s.setSetting(App, u"MainWindow.state"_s, saveState(0));
    s.setSetting(App, u"MainWindow.geometry"_s, saveGeometry());
    s.setSetting(App, u"MainWindow.mainSplitterState"_s, mainSplitter->saveState());
    s.setSetting(App, u"MainWindow.mainSplitterGeometry"_s, mainSplitter->saveGeometry());
    s.setSetting(App, u"MainWindow.listSplitterState"_s, listSplitter->saveState());
    s.setSetting(App, u"MainWindow.listSplitterGeometry"_s, listSplitter->saveGeometry());
    // Maps tab position to panel number, the form getSettings reads. With Templates dragged to the
    // front, the positions of panels 0, 1 and 2 are 1, 2 and 0, so 2, 0, 1 is stored.
    QMap<int, int> panelAt;
    panelAt[listTabs->indexOf(accountTab)] = 0;
    panelAt[listTabs->indexOf(envelopeTab)] = 1;
    panelAt[listTabs->indexOf(xTemplateTab)] = 2;
    for (int i = 0; i < 3; ++i)
        s.setSetting(App, u"MainWindow.listTabs%1"_s.arg(i), panelAt.value(i, 0));
    s.setSetting(App, u"MainWindow.filename"_s, fileName);
}

// Runs after getSettings, since a data file named on the command line takes precedence over the
// remembered one. A statement file leaves the remembered document to be loaded and is not imported
// here.
void MainWindow::processCmdLine()
{
    // Arguments set in m_arguments replace those of the process. The first entry is the program
    // name, so a file argument needs at least two entries.
    const QStringList args = m_arguments ? *m_arguments : QCoreApplication::arguments();
    if (args.size() >= 2) {
        switch (getFileType(args.at(1))) {
        case FileType::Qif:
        case FileType::Ofx:
        case FileType::Csv:
            break;
        case FileType::Data:
            // Remembered at close and opened again at the next start, so it must not depend
            // on the folder this run was started in.
            fileName = QFileInfo(args.at(1)).absoluteFilePath();
            break;
        default:
            return;
        }
    }
    if (!fileName.isEmpty())
        loadFile(fileName);
}

QString MainWindow::title() const
{
    // arg fills the lowest numbered marker first, so the major version goes to %0 and the minor to
    // %1: 3 and 7 give "Brelvo 3.7".
    return tr("Brelvo %0.%1").arg(getVersionMajor()).arg(getVersionMinor());
}

void MainWindow::updateWindowTitle()
{
    // baseName stops at the first dot, so "/home/budget.old.dat" shows as "budget".
    if (fileName.isEmpty())
        setWindowTitle(title());
    else
        setWindowTitle(QFileInfo(fileName).baseName() + " - "_L1 + title());
}

// tab selects the page the dialog opens on. Cancelling changes nothing here; accepting tells the
// listeners and then places the panels again, as the tab mode may have changed.
void MainWindow::settings(int tab)
{
    ConfigDialog dialog(tab, this);
    if (Prompter::exec(dialog) != QDialog::Accepted)
        return;
    emit updateSettings();
    initListViews();
}

void MainWindow::doFileSettings()
{
    settings(ConfigTabApplication);
}

void MainWindow::configAct()
{
    settings(ConfigTabAccounts);
}

void MainWindow::configEnv()
{
    settings(ConfigTabEnvelopes);
}

void MainWindow::doFileExit()
{
    // Goes through the close event, so leaving by the menu takes the same path as closing the
    // window by its frame.
    close();
}

void MainWindow::doHelpAbout()
{
    AboutDialog about(this);
    Prompter::exec(about);
}

void MainWindow::doHelpContents()
{
    openHelpTopic(tr("Contents"));
}

void MainWindow::doHelpWebsite()
{
    Prompter::openUrl(SiteAddresses::webSite(mainWindow->data.settings));
}

// Replaces the time source behind now(); an empty function brings back the system clock.
void MainWindow::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
}

void MainWindow::setFatalHandler(std::function<void()> handler)
{
    m_fatalHandler = std::move(handler);
}

QDateTime MainWindow::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

void MainWindow::onDocumentChanged()
{
    m_autosaveDeclined = false;
}
