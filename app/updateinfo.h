#pragma once

#include <QString>
#include <QUrl>

class QIODevice;

// State and result of the update check, held by the main window.
struct UpdateInfo
{
    // The largest reply taken in; the check is aborted, as failed, when the server announces
    // or sends more. A real reply is a few hundred bytes.
    static constexpr qint64 maxReplySize = 1024 * 1024;

    bool ready = false;     // a reply has been handled and waits to be shown
    bool error = false;     // the check failed: a network error, a time-out or a reply too long
    bool automatic = false; // the request was started by the automatic check
    bool pending = false;   // a request has been sent and its reply not yet handled
    qint32 major = 0;
    qint32 minor = 0;
    qint32 build = 0;
    QString dlink; // download address of the reply

    // Empties major, minor, build and dlink.
    void clearResult();

    // Reads the reply document: the elements "major", "minor", "build" (decimal integers; text
    // that is no 32-bit number reads as 0) and "dlink", wherever they stand. Other elements are
    // skipped; a broken document keeps what was read before the break.
    void readReply(QIODevice& reply);

    // True when the reply names a version after major.minor.build.
    bool isNewerThan(int runningMajor, int runningMinor, int runningBuild) const;

    // The request address: "updates.xml" at the root of server with the query items product,
    // platform, version ("major.minor.build.0") and guid (braces removed), in that order.
    static QUrl requestUrl(const QUrl& server, int major, int minor, int build,
                           const QString& guid);
};
