// The update check against a local HTTP server started by the test.
#include "mainwindow.h"
#include "scriptedprompter.h"
#include "updateinfo.h"

#include <QBuffer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

constexpr auto App = BrelvoSettingsBin::App;

// Answers each request with a fixed status and body, or not at all, or with a body that goes
// on without a length until streamCap bytes (or the client's close).
class LocalServer final : public QObject
{
public:
    // The switches are tested in order: silent wins over stream, and stream over status and body.
    // A streamed answer has a 200 of its own, so status and body count for nothing there.
    int status = 200;
    QByteArray body;
    bool silent = false;
    bool stream = false;
    qint64 streamCap = 0;
    // Counts padding handed to the socket, not what the client has read, and leaves out the
    // response head and the opening tag.
    qint64 streamed = 0;
    QList<QByteArray> requestLines;

    LocalServer()
    {
        // One signal may stand for several waiting connections, so the loop takes them until
        // nextPendingConnection returns null.
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // TCP may deliver a request in pieces. They are gathered per socket, and
                    // nothing is recorded or answered until the blank line that ends the headers
                    // has arrived.
                    buffer[socket] += socket->readAll();
                    if (!buffer[socket].contains("\r\n\r\n"))
                        return;
                    // Recorded before the silent test, so a request that gets no answer is still
                    // counted. The line is kept without its line break, from the method to the
                    // HTTP version.
                    requestLines.append(buffer[socket].left(buffer[socket].indexOf("\r\n")));
                    if (silent)
                        return;
                    if (stream) {
                        startStream(socket);
                        return;
                    }
                    // The length is taken from body itself, so the client can tell a complete
                    // reply from a broken one. An empty body is sent with length 0.
                    socket->write("HTTP/1.1 " + QByteArray::number(status) +
                                  " X\r\nContent-Type: text/xml\r\nConnection: close\r\n"
                                  "Content-Length: " +
                                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    // Closes after the queued bytes are written; an immediate abort could lose the
                    // end of a large body.
                    socket->disconnectFromHost();
                });
            }
        });
    }
    // No port is given, so the system picks a free one. address() is useful once this has
    // succeeded, because it reads the port from the listening server.
    bool listen() { return server.listen(QHostAddress::LocalHost); }
    QString address() const { return u"http://127.0.0.1:%1/"_s.arg(server.serverPort()); }

private:
    // Keeps a piece or two on the way, writing more as they leave.
    void startStream(QTcpSocket* socket)
    {
        constexpr qint64 piece = 64 * 1024;
        // With neither a length nor chunked encoding, the body lasts until the connection closes,
        // so the client cannot learn the size in advance.
        socket->write("HTTP/1.1 200 X\r\nContent-Type: text/xml\r\n\r\n<brelvo>");
        const auto more = [this, socket] {
            // Refills while less than one piece is queued, so under two pieces (128 KiB) of
            // padding wait at a time. Without that limit the loop would queue everything up to
            // streamCap at once, and streamed would no longer show when the client hung up.
            while (socket->state() == QAbstractSocket::ConnectedState &&
                   socket->bytesToWrite() < piece && streamed < streamCap) {
                socket->write(QByteArray(piece, ' '));
                streamed += piece;
            }
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, more);
        more();
    }

    QTcpServer server;
    QHash<QTcpSocket*, QByteArray> buffer;
};

QByteArray reply(int major, int minor, int build, const QByteArray& link)
{
    // The link is inserted as it is, so a link with an ampersand would have to be passed already
    // escaped. An empty link leaves an empty dlink element.
    return "<?xml version=\"1.0\"?><brelvo><release><major>" + QByteArray::number(major) +
           "</major><minor>" + QByteArray::number(minor) + "</minor><build>" +
           QByteArray::number(build) + "</build></release><dlink>" + link + "</dlink></brelvo>";
}

// A reply of exactly size bytes, padded with white space after the document.
QByteArray paddedReply(qsizetype size)
{
    // size must be at least the length of this document: a smaller one adds no padding and returns
    // the document whole. XML allows white space after the root element, so the padding changes
    // the size but not the content.
    const QByteArray document = reply(4, 1, 240, "https://d.invalid/get");
    return document + QByteArray(size - document.size(), ' ');
}

} // namespace

class TestUpdateCheck : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and again before each data row, so a date or server stored by
    // one row does not reach the next.
    void init() { clearAppSettings(); }

    void requestAddress()
    {
        // The configured path is replaced by /updates.xml, the braces are dropped from the GUID,
        // and the version 4, 1, 239 is sent with a fourth part, as 4.1.239.0.
        const QUrl url = UpdateInfo::requestUrl(QUrl(u"https://up.example.invalid/some/path"_s), 4,
                                                1, 239, u"{ab-cd}"_s);
        QCOMPARE(url.host(), u"up.example.invalid"_s);
        QCOMPARE(url.path(), u"/updates.xml"_s);
        const QList<QPair<QString, QString>> items = QUrlQuery(url).queryItems();
        // Compares a list, so the order of the query items counts as well as their values.
        QCOMPARE(items, (QList<QPair<QString, QString>>{{u"product"_s, u"brelvo"_s},
                                                        {u"platform"_s, u"4"_s},
                                                        {u"version"_s, u"4.1.239.0"_s},
                                                        {u"guid"_s, u"ab-cd"_s}}));
    }

    void readReply_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("build");
        QTest::addColumn<QString>("dlink");
        QTest::addColumn<bool>("newer");
        QTest::newRow("newer build, nested elements")
            << reply(4, 1, 240, "https://d.invalid/x") << 4 << 1 << 240 << u"https://d.invalid/x"_s
            << true;
        QTest::newRow("newer major") << reply(5, 0, 1, "") << 5 << 0 << 1 << QString() << true;
        // The minor number decides before the build: 4.0.999 is older than 4.1.239 although 999 is
        // greater than 239.
        QTest::newRow("older minor, big build")
            << reply(4, 0, 999, "") << 4 << 0 << 999 << QString() << false;
        QTest::newRow("same version")
            << reply(4, 1, 239, "") << 4 << 1 << 239 << QString() << false;
        // The letter and the number too large for a 32-bit int both give 0, while the valid build
        // 7 is still read. The result 0.0.7 is not newer than 4.1.239. The elements also sit
        // directly under another root here, so neither brelvo nor release is required.
        QTest::newRow("malformed numbers read as 0")
            << QByteArray("<r><major>x</major><minor>99999999999</minor><build>7</build></r>") << 0
            << 0 << 7 << QString() << false;
        QTest::newRow("not xml") << QByteArray("garbage") << 0 << 0 << 0 << QString() << false;
    }

    void readReply()
    {
        QFETCH(QByteArray, xml);
        // The buffer reads from xml without owning it, so xml has to stay alive and unchanged
        // until readReply returns.
        QBuffer buffer(&xml);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        UpdateInfo info;
        info.readReply(buffer);
        // QTEST compares with the named column of the current row and needs the same type on both
        // sides, hence the casts to int.
        QTEST(int(info.major), "major");
        QTEST(int(info.minor), "minor");
        QTEST(int(info.build), "build");
        QTEST(info.dlink, "dlink");
        QTEST(info.isNewerThan(4, 1, 239), "newer");
    }

    // An empty boxText means that no box may appear, and an empty opened that no address may be
    // opened. dateStored follows whether the check got a usable reply, not whether a newer version
    // was found.
    void replies_data()
    {
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QString>("boxText");
        QTest::addColumn<bool>("dateStored");
        QTest::addColumn<QString>("opened");
        QTest::newRow("newer, automatic, https link opened")
            << true << 200 << reply(4, 1, 240, "https://d.invalid/get") << false
            << u"New version 4.1 Build 240 is now available. Would you like to download it now?"_s
            << true << u"https://d.invalid/get"_s;
        // The box is shown and answered with Yes as in the row above, so what keeps this link from
        // being opened is its file scheme.
        QTest::newRow("newer, manual, file link not opened")
            << false << 200 << reply(5, 0, 1, "file:///etc/passwd") << false
            << u"New version 5.0 Build 1 is now available. Would you like to download it now?"_s
            << true << QString();
        QTest::newRow("up to date, manual")
            << false << 200 << reply(4, 1, 239, "") << false
            << u"Your copy of Brelvo is up to date."_s << true << QString();
        QTest::newRow("up to date, automatic: silent")
            << true << 200 << reply(4, 0, 999, "") << false << QString() << true << QString();
        QTest::newRow("server error, manual")
            << false << 500 << QByteArray() << false
            << u"Brelvo encountered a network error while trying to check for updates."_s << false
            << QString();
        QTest::newRow("server error, automatic: silent")
            << true << 500 << QByteArray() << false << QString() << false << QString();
        // This row and the next pin the bound from both sides: maxReplySize bytes are accepted,
        // and one more turns the same document into a network error.
        QTest::newRow("reply of the largest size, manual")
            << false << 200 << paddedReply(UpdateInfo::maxReplySize) << false
            << u"New version 4.1 Build 240 is now available. Would you like to download it now?"_s
            << true << u"https://d.invalid/get"_s;
        QTest::newRow("reply a byte past the largest size, manual: fails")
            << false << 200 << paddedReply(UpdateInfo::maxReplySize + 1) << false
            << u"Brelvo encountered a network error while trying to check for updates."_s << false
            << QString();
        QTest::newRow("no answer, manual: times out")
            << false << 200 << QByteArray() << true
            << u"Brelvo encountered a network error while trying to check for updates."_s << false
            << QString();
    }

    void replies()
    {
        QFETCH(bool, automatic);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, silent);
        QFETCH(QString, boxText);
        QFETCH(bool, dateStored);
        QFETCH(QString, opened);
        LocalServer server;
        server.status = status;
        server.body = body;
        server.silent = silent;
        QVERIFY(server.listen());
        ScriptedPrompter script;
        // Answers the download question with Yes, so that whether an address is opened depends on
        // the link alone.
        script.boxAnswers.enqueue(QMessageBox::Yes);
        MainWindow w;
        // Only the server that never answers waits for the timeout; a short one elsewhere
        // would fail an answer that a busy machine delivers late.
        w.setUpdateTimeout(silent ? 500 : 60000);
        // A fixed clock makes the stored check date predictable: 1 February 2026 in the rows that
        // store one.
        w.setClock([] { return QDateTime(QDate(2026, 2, 1), QTime(12, 0)); });
        w.data.settings.setSetting(App, u"AppSettings.updateServer"_s, server.address());
        w.data.settings.setSetting(App, u"UserGUID"_s, u"{1234-abcd}"_s);
        connect(&w.networkManager(), &QNetworkAccessManager::finished, &w,
                &MainWindow::processNetworkRequest);

        w.helpUpdates(automatic);
        // pending is set within the call, before the event loop has run, which is what lets the
        // second call below be recognised as a duplicate.
        QVERIFY(w.updateInfo.pending);
        w.helpUpdates(automatic); // dropped while one is pending
        // Client and server share this thread, so the wait has to run the event loop; a blocking
        // wait would keep the server from answering.
        QTRY_VERIFY_WITH_TIMEOUT(w.updateInfo.ready, 60000);
        QVERIFY(!w.updateInfo.pending);
        // Holds for the silent server too, and proves that the second helpUpdates call sent
        // nothing.
        QCOMPARE(server.requestLines.size(), 1);
        QVERIFY(server.requestLines.first().startsWith(
            "GET /updates.xml?product=brelvo&platform=4&version=4.1.239.0&guid=1234-abcd "));
        // The network side just leaves its result in updateInfo; procUpdate turns it into a box, a
        // stored date and an opened address, and clears ready.
        w.procUpdate();
        QCOMPARE(w.updateInfo.ready, false);
        // Comparing emptiness first makes an unexpected box fail the row and guards the call of
        // first() below.
        QCOMPARE(script.boxes.isEmpty(), boxText.isEmpty());
        if (!boxText.isEmpty())
            QCOMPARE(script.boxes.first().text, boxText);
        // The default is an invalid QDate, so a failed check must leave the setting unset.
        QCOMPARE(
            w.data.settings.getSetting(App, u"AppSettings.autoUpdateLastCheck"_s, QDate()).toDate(),
            dateStored ? QDate(2026, 2, 1) : QDate());
        QCOMPARE(script.urls.isEmpty(), opened.isEmpty());
        if (!opened.isEmpty())
            QCOMPARE(script.urls.first(), QUrl(opened));

        // A later check is not blocked.
        w.helpUpdates(false);
        QVERIFY(w.updateInfo.pending);
        QTRY_VERIFY_WITH_TIMEOUT(!w.updateInfo.pending, 60000);
    }

    // A server that keeps sending is cut off near the bound: neither the time-out (bytes keep
    // coming) nor the end of the reply stops it.
    void endlessReplyFailsTheCheck()
    {
        LocalServer server;
        server.stream = true;
        // The cap lies far above the bound, so the server cannot run out of data before the client
        // should have given up.
        server.streamCap = 256 * UpdateInfo::maxReplySize;
        QVERIFY(server.listen());
        ScriptedPrompter script;
        MainWindow w;
        w.setUpdateTimeout(60000);
        w.data.settings.setSetting(App, u"AppSettings.updateServer"_s, server.address());
        connect(&w.networkManager(), &QNetworkAccessManager::finished, &w,
                &MainWindow::processNetworkRequest);

        w.helpUpdates(false);
        // The wait of 10 seconds is shorter than the 60 second time-out set above, so a result
        // that arrives in time cannot come from the time-out.
        QTRY_VERIFY_WITH_TIMEOUT(w.updateInfo.ready, 10000);
        QVERIFY(w.updateInfo.error);
        // A quarter of the cap is 64 times maxReplySize. The slack allows for bytes queued in
        // socket buffers that the client had not counted when it stopped.
        QVERIFY2(server.streamed < server.streamCap / 4,
                 qPrintable(u"%1 bytes sent"_s.arg(server.streamed)));
        w.procUpdate();
        QCOMPARE(script.boxes.size(), 1);
        QCOMPARE(script.boxes.first().text,
                 u"Brelvo encountered a network error while trying to check for updates."_s);
    }

    void automaticCheckDue_data()
    {
        QTest::addColumn<bool>("autoUpdate");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<bool>("sent");
        QTest::newRow("two days after release") << true << QDate(2025, 11, 27) << true;
        QTest::newRow("one day after release") << true << QDate(2025, 11, 26) << false;
        // The date is months past the release, so the setting is what holds this check back.
        QTest::newRow("switched off") << false << QDate(2026, 6, 1) << false;
    }

    void automaticCheckDue()
    {
        QFETCH(bool, autoUpdate);
        QFETCH(QDate, today);
        QFETCH(bool, sent);
        ScriptedPrompter script;
        MainWindow w;
        w.setClock([today] { return QDateTime(today, QTime(8, 0)); });
        w.data.settings.setSetting(App, u"AppSettings.autoUpdate"_s, autoUpdate);
        // No answer is needed from this address: pending is read straight after initUpdate, before
        // the event loop can deliver a result.
        w.data.settings.setSetting(App, u"AppSettings.updateServer"_s, u"http://127.0.0.1:9/"_s);
        w.initUpdate();
        QCOMPARE(w.updateInfo.pending, sent);
        // updateChecked follows the setting, not the request: one day after release it becomes
        // true although nothing was sent.
        QCOMPARE(w.updateChecked, autoUpdate);
    }

    void helpPages()
    {
        ScriptedPrompter script;
        MainWindow w;
        w.data.settings.setSetting(App, u"AppSettings.helpSite"_s, u"https://h.invalid/base/"_s);
        w.onEnvHelp();
        // The page path is appended to the configured base, keeping its /base/ part, and exactly
        // one address is opened.
        QCOMPARE(script.urls, QList<QUrl>{QUrl(u"https://h.invalid/base/wiki/Envelope_List"_s)});
        // An unconfigured build points nowhere real.
        w.data.settings.delSetting(App, u"AppSettings.helpSite"_s);
        w.doHelpContents();
        // The earlier address is still in the list, so the last one is examined. The .invalid
        // domain is reserved and does not resolve.
        QVERIFY(script.urls.last().host().endsWith(u".invalid"_s));
    }
};

QTEST_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
