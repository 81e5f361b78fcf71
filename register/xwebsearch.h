#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

class BrelvoSettings;

// The web search of a payee: the engine the settings choose and its address with the payee as
// the query value. The engines' address templates are the application setting
// "Search.Engines", one https address a choice in the order Bing, Yahoo, Google, each with "%1"
// in its query where the payee goes; the choice is "Search.Bing" (default false), then
// "Search.Yahoo" (false), then "Search.Google" (true), each that is true replacing the one
// before it.
class XWebSearch final
{
public:
    XWebSearch() = delete;

    // The public search pages of the three engines.
    static QStringList defaultEngines();
    // The payee as a query value: trimmed, spaces as "+", every character other than letters,
    // digits, "-", ".", "_" and "~" percent-encoded (UTF-8), so it can never end the value.
    static QString encodePayee(const QString& payee);
    // The search address of the payee; an empty QUrl when no engine is chosen, when the
    // chosen template is not an https address with a host and "%1" in its query, or when the
    // result is not a valid address.
    static QUrl address(const BrelvoSettings& settings, const QString& payee);
};
