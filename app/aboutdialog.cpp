/*
 * Fills two placeholders in the info label with the program's version and the open document's
 * session count, adds a clickable picture to the form's layout, then fits the window to the
 * result. A click on the picture builds an address from the same document's settings, so the
 * constructor and the slot both need MainWindow::mainWindow.
 */
#include "aboutdialog.h"

#include "kvimagewidget.h"
#include "mainwindow.h"
#include "prompter.h"
#include "siteaddresses.h"
#include "version.h"

using namespace Qt::StringLiterals;

AboutDialog::AboutDialog(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) |
                   Qt::MSWindowsFixedSizeDialogHint);

    const qint32 openCount = MainWindow::mainWindow->data.getOpenCount();
    QString info = labelInfo->text();
    info.replace(u"VERSION_INFO"_s,
                 tr("Version: %1.%2 Build: %3")
                     .arg(getVersionMajor())
                     .arg(getVersionMinor())
                     .arg(getVersionBuild()),
                 Qt::CaseSensitive);
    info.replace(u"SESSION_INFO"_s, tr("Data File Session: %1").arg(openCount), Qt::CaseSensitive);
    labelInfo->setText(info);

    auto* link = new KvImageWidget(u":/Images/youtube.png"_s, this);
    link->setAutoFillBackground(false);
    link->setMaximumHeight(36);
    layoutYouTube->addWidget(link);
    connect(link, &KvImageWidget::clicked, this, &AboutDialog::onYouTube);

    adjustSize();
}

void AboutDialog::onYouTube()
{
    QString base = SiteAddresses::webSite(MainWindow::mainWindow->data.settings).toString();
    // With or without a final slash, the base gives one separator: "site" and "site/" both become
    // "site/youtube".
    if (!base.endsWith(u'/'))
        base += u'/';
    Prompter::openUrl(QUrl(base + "youtube"_L1, QUrl::TolerantMode));
}
