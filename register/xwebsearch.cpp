/*
 * Turns a payee into a search address in three steps: the settings pick an engine number, the
 * number picks a template, and the encoded payee replaces the placeholder in the template's query.
 * A step that fails ends in an empty QUrl.
 */
#include "xwebsearch.h"

#include "settings.h"

using namespace Qt::StringLiterals;

QStringList XWebSearch::defaultEngines()
{
    return {u"https://www.bing.com/search?q=%1"_s, u"https://search.yahoo.com/search?p=%1"_s,
            u"https://www.google.com/search?q=%1"_s};
}

QString XWebSearch::encodePayee(const QString& payee)
{
    // A typed plus is already "%2B" when spaces become "+", so the two stay distinct: " A+B & Co "
    // gives "A%2BB+%26+Co".
    const QByteArray encoded = QUrl::toPercentEncoding(payee.trimmed());
    return QString::fromLatin1(encoded).replace(u"%20"_s, u"+"_s);
}

QUrl XWebSearch::address(const BrelvoSettings& settings, const QString& payee)
{
    const auto chosen = [&settings](const char* key, bool fallback) {
        return settings.getSetting(BrelvoSettingsBin::App, QString::fromLatin1(key), fallback)
            .toBool();
    };
    // The last true setting wins: with Bing and Google both on, the result is 2.
    int engine = -1;
    if (chosen("Search.Bing", false))
        engine = 0;
    if (chosen("Search.Yahoo", false))
        engine = 1;
    if (chosen("Search.Google", true))
        engine = 2;
    if (engine < 0)
        return {};
    const QStringList engines =
        settings.getSetting(BrelvoSettingsBin::App, u"Search.Engines"_s, defaultEngines())
            .toStringList();
    // A list that is too short yields an empty string here, which the test for "?" then rejects.
    const QString pattern = engines.value(engine);

    // Scheme, host, path and key come from the template alone: only its query holds "%1".
    const qsizetype question = pattern.indexOf(u'?');
    if (question < 0)
        return {};
    const QUrl base(pattern.left(question), QUrl::StrictMode);
    const QString query = pattern.mid(question + 1);
    if (!base.isValid() || base.scheme() != "https"_L1 || base.host().isEmpty() ||
        base.toString().contains(u"%1"_s) || !query.contains(u"%1"_s))
        return {};
    QString value = query;
    value.replace(u"%1"_s, encodePayee(payee));
    const QUrl url(base.toString(QUrl::FullyEncoded) + u'?' + value, QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}
