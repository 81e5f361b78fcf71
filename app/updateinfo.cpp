/*
 * Asks about updates in three steps: requestUrl builds the address, readReply takes the answer's
 * numbers and link, and isNewerThan compares them with the running version. readReply overwrites
 * only the fields whose elements occur, so clearResult has to run before it, or values of an
 * earlier reply remain. When an element occurs twice, the later one counts.
 */
#include "updateinfo.h"

#include <QUrlQuery>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

void UpdateInfo::clearResult()
{
    major = 0;
    minor = 0;
    build = 0;
    dlink.clear();
}

void UpdateInfo::readReply(QIODevice& reply)
{
    QXmlStreamReader xml(&reply);
    while (!xml.atEnd()) {
        // A syntax error makes readNext return Invalid and atEnd true, so the loop ends there.
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.name();
        if (name == "major"_L1 || name == "minor"_L1 || name == "build"_L1) {
            const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            bool ok = false;
            const int value = text.trimmed().toInt(&ok, 10);
            qint32& field = name == "major"_L1 ? major : name == "minor"_L1 ? minor : build;
            field = ok ? value : 0;
        } else if (name == "dlink"_L1) {
            dlink = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        }
    }
}

bool UpdateInfo::isNewerThan(int runningMajor, int runningMinor, int runningBuild) const
{
    // The first differing number decides: 2.0.0 is newer than 1.9.9, although its minor and build
    // are smaller.
    if (major != runningMajor)
        return major > runningMajor;
    if (minor != runningMinor)
        return minor > runningMinor;
    return build > runningBuild;
}

QUrl UpdateInfo::requestUrl(const QUrl& server, int major, int minor, int build,
                            const QString& guid)
{
    QUrl url = server;
    // Replaces whatever path the server address carries.
    url.setPath(u"/updates.xml"_s);
    QString plainGuid = guid;
    plainGuid.remove(u'{').remove(u'}');
    QUrlQuery query;
    query.addQueryItem(u"product"_s, u"brelvo"_s);
    query.addQueryItem(u"platform"_s, u"4"_s);
    query.addQueryItem(u"version"_s, u"%1.%2.%3.%4"_s.arg(major).arg(minor).arg(build).arg(0));
    query.addQueryItem(u"guid"_s, plainGuid);
    url.setQuery(query);
    return url;
}
