// The update check of the main window: the automatic check, the request, the reply and the
// boxes that show its result.
#include "mainwindow.h"

#include "prompter.h"
#include "siteaddresses.h"
#include "version.h"

#include <QNetworkReply>
#include <QNetworkRequest>

using namespace Qt::StringLiterals;

namespace {
constexpr auto App = BrelvoSettingsBin::App;
const QDate releaseDate(2025, 11, 25);
} // namespace

void MainWindow::initUpdate()
{
    if (updateChecked)
        return;
    if (!data.settings.getSetting(App, u"AppSettings.autoUpdate"_s, true).toBool())
        return;
    updateChecked = true;
    const int days = data.settings.getSetting(App, u"AppSettings.autoUpdateDays"_s, 1).toInt();
    const QDate last =
        data.settings.getSetting(App, u"AppSettings.autoUpdateLastCheck"_s, releaseDate).toDate();
    if (!last.isValid() || now().date() > last.addDays(days))
        helpUpdates(true);
}

void MainWindow::doHelpUpdates()
{
    helpUpdates(false);
}

void MainWindow::helpUpdates(bool automatic)
{
    if (updateInfo.pending)
        return;
    updateInfo.clearResult();
    updateInfo.automatic = automatic;
    updateInfo.pending = true;
    const QUrl url = UpdateInfo::requestUrl(
        SiteAddresses::updateServer(data.settings), getVersionMajor(), getVersionMinor(),
        getVersionBuild(), data.settings.getSetting(App, u"UserGUID"_s, QString()).toString());
    QNetworkRequest request(url);
    // A server that accepts the connection and never answers must not leave the check
    // pending for the rest of the run.
    request.setTransferTimeout(m_updateTimeoutMs);
    QNetworkReply* reply = m_networkManager.get(request);
    // Nor may one that keeps sending fill memory: the timeout does not end a reply in which
    // bytes keep coming. Checked as the head and each piece of the body arrive (the progress
    // signal comes too seldom for this); aborting ends the reply as an error.
    const auto bound = [reply] {
        if (reply->bytesAvailable() > UpdateInfo::maxReplySize ||
            reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() >
                UpdateInfo::maxReplySize)
            reply->abort();
    };
    connect(reply, &QNetworkReply::metaDataChanged, reply, bound);
    connect(reply, &QNetworkReply::readyRead, reply, bound);
    m_updateReply = reply;
    updateChecked = true;
}

void MainWindow::processNetworkRequest(QNetworkReply* reply)
{
    // Every reply is released, also one that is not the update request's: an ignored reply
    // would otherwise stay alive for the rest of the run.
    reply->deleteLater();
    if (reply != m_updateReply)
        return;
    m_updateReply = nullptr;
    updateInfo.error = reply->error() != QNetworkReply::NoError;
    if (!updateInfo.error) {
        updateInfo.readReply(*reply);
        data.settings.setSetting(App, u"AppSettings.autoUpdateLastCheck"_s, now().date());
    }
    updateInfo.ready = true;
    updateInfo.pending = false;
}

void MainWindow::procUpdate()
{
    if (!updateInfo.ready)
        return;
    // Cleared first: the boxes below run their own event loops, and the ticks in them must
    // not show the same result again.
    updateInfo.ready = false;
    if (updateInfo.error) {
        if (!updateInfo.automatic)
            Prompter::warning(this, tr("Check Updates"),
                              tr("Brelvo encountered a network error while trying to check for "
                                 "updates."));
        return;
    }
    if (updateInfo.isNewerThan(getVersionMajor(), getVersionMinor(), getVersionBuild())) {
        if (Prompter::information(this, tr("Check Updates"),
                                  tr("New version %1.%2 Build %3 is now available. Would you "
                                     "like to download it now?")
                                      .arg(updateInfo.major)
                                      .arg(updateInfo.minor)
                                      .arg(updateInfo.build),
                                  QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
            Prompter::openUrl(QUrl(updateInfo.dlink, QUrl::StrictMode));
        return;
    }
    if (!updateInfo.automatic)
        Prompter::information(this, tr("Check Updates"), tr("Your copy of Brelvo is up to date."));
}
