#pragma once

#include <QUrl>

class BrelvoSettings;

// The addresses of the update server, the help site and the product's web site. Each is fixed
// at build time and may be overridden in the application settings (a non-empty text under
// "AppSettings.updateServer", "AppSettings.helpSite" or "AppSettings.webSite").
class SiteAddresses final
{
public:
    SiteAddresses() = delete;

    static QUrl updateServer(const BrelvoSettings& settings);
    static QUrl helpSite(const BrelvoSettings& settings);
    static QUrl webSite(const BrelvoSettings& settings);

    // The help page of a topic: the help site's base address followed by "wiki/" and the
    // topic, parsed tolerantly.
    static QUrl helpPage(const BrelvoSettings& settings, const QString& topic);
};
