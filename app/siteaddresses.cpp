/*
 * Finds the product's web addresses: the text in the application settings wins, and the built-in
 * constant fills in when that text is missing or only blanks.
 */
#include "siteaddresses.h"

#include "settings.h"

using namespace Qt::StringLiterals;

namespace {

QUrl address(const BrelvoSettings& settings, const QString& key, const char* builtIn)
{
    QString text = settings.getSetting(BrelvoSettingsBin::App, key, QString()).toString();
    if (text.trimmed().isEmpty())
        text = QString::fromUtf8(builtIn);
    return QUrl(text.trimmed(), QUrl::TolerantMode);
}

} // namespace

QUrl SiteAddresses::updateServer(const BrelvoSettings& settings)
{
    return address(settings, u"AppSettings.updateServer"_s, BRELVO_UPDATE_SERVER);
}

QUrl SiteAddresses::helpSite(const BrelvoSettings& settings)
{
    return address(settings, u"AppSettings.helpSite"_s, BRELVO_HELP_SITE);
}

QUrl SiteAddresses::webSite(const BrelvoSettings& settings)
{
    return address(settings, u"AppSettings.webSite"_s, BRELVO_WEB_SITE);
}

QUrl SiteAddresses::helpPage(const BrelvoSettings& settings, const QString& topic)
{
    QString base = helpSite(settings).toString();
    // The slash is added only when missing, so bases ending in help and in help/ both give
    // help/wiki/Templates for the topic Templates.
    if (!base.endsWith(u'/'))
        base += u'/';
    return QUrl(base + "wiki/"_L1 + topic, QUrl::TolerantMode);
}
