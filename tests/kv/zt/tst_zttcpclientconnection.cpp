// The TCP/TLS connection, with the HTTP requester, against servers on 127.0.0.1.
#include "logcapture.h"
#include "loopbackserver.h"
#include "ztsimplehttprequester.h"
#include "zttcpclientconnection.h"

#include <QtTest>

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;
using Verb = Zt::HTTP::Verb;
using Config = Zt::TCPClientConnection::Config;

namespace {

// Category numbers passed to LogCapture::texts(). The tests look for messages that begin with
// TCPClientConnection under the first and for those of HTTPRequesterBase under the second, so one
// failed exchange can be checked on both sides. Several tests expect an empty list, and a wrong
// number here could let those pass without checking anything.
constexpr int connectionCategory = 0;
constexpr int exceptionCategory = 5;
constexpr int errorLevel = 1;
constexpr int detailLevel = 5;

// Waits of the client where a test expects no wait at all: an exchange that takes even half of
// it waited for the time-out instead of noticing what had happened.
constexpr int longTimeout = 20000;
// Waits of the client where a test expects it to run out.
constexpr int shortTimeout = 300;
// How long such a failure may take on a loaded machine: well below LoopbackServer::wait, which
// is how long those servers hold the connection.
constexpr qint64 shortFailureLimit = 3000;

// Holds the status line alone, 17 bytes with its line end. Users add their own header lines and
// the empty line that ends the head, and a test can leave that empty line out to get a head that
// never ends.
const QByteArray okHead = "HTTP/1.1 200 OK\r\n";

// Builds a complete response whose end the client can tell from the length: "hello" gives
// Content-Length: 5. Tests cut bytes off its end to get a body shorter than promised.
QByteArray lengthResponse(const QByteArray& body)
{
    return okHead + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// Splits the body into chunks of 7 bytes, so even a short answer spans several of them: 100 bytes
// become 14 chunks of 7 and one of 2. An empty body skips the loop and leaves just the closing
// zero chunk.
QByteArray chunkedResponse(const QByteArray& body)
{
    QByteArray out = okHead + "Transfer-Encoding: chunked\r\n\r\n";
    for (qsizetype at = 0; at < body.size(); at += 7) {
        // mid() stops at the end of the data, so the last slice may be shorter, and its size line
        // must come from the slice and not from the step of 7.
        const QByteArray slice = body.mid(at, 7);
        out += QByteArray::number(slice.size(), 16) + "\r\n" + slice + "\r\n";
    }
    return out + "0\r\n\r\n";
}

// The result of one exchange run by the test's thread.
struct Outcome
{
    // Stays false, with code 0 and an empty payload, when the URL is refused before anything is
    // sent. After a failed exchange the code may still be 200, since the status line can be good
    // while the rest is not.
    bool ok = false;
    int code = 0;
    QByteArray payload;
    // Time spent in processRequest() alone. Tests compare it with the time-outs to tell a failure
    // that was noticed from one that was waited for.
    qint64 ms = 0;
};

// Runs one exchange on the calling thread and returns when it is over. The requester is new for
// each call, so whatever lasts from one exchange to the next lives in the connection passed in.
Outcome runExchange(Zt::TCPClientConnection& connection, const QByteArray& body = {},
                    Verb verb = Verb::Post)
{
    const Config c = connection.config();
    Zt::SimpleHTTPRequester requester;
    const QString url =
        u"%1://%2:%3/echo"_s
            .arg(c.useTls ? u"https"_s : u"http"_s, c.host.isEmpty() ? c.peerName : c.host)
            .arg(c.port);
    Outcome out;
    if (!requester.setURL(verb, url))
        return out;
    requester.setRequestPayload(body);
    requester.setResponder(connection);
    // Started after the set-up, so the time covers what processRequest() does, connecting and the
    // TLS handshake included.
    QElapsedTimer clock;
    clock.start();
    out.ok = requester.processRequest();
    out.ms = clock.elapsed();
    out.code = requester.responseCode();
    out.payload = requester.responsePayload();
    return out;
}

// Settings that tests start from and then narrow. The client connects to the numeric address,
// while under TLS the certificate is checked against "localhost". Only timeout is set here:
// connectTimeout keeps its default unless a test sets it.
Config clientConfig(quint16 port, bool tls)
{
    Config c;
    c.host = u"127.0.0.1"_s;
    c.peerName = tls ? u"localhost"_s : QString();
    c.port = port;
    c.useTls = tls;
    c.timeout = longTimeout;
    return c;
}

// A body whose bytes say where they stand, so that a lost or shifted block shows.
QByteArray patterned(qsizetype size)
{
    QByteArray out(size, Qt::Uninitialized);
    // Steps of 7 through 26 letters visit every letter before repeating, and i / 251 moves the
    // pattern on by one every 251 bytes, so that it does not simply repeat every 26. Byte 0 is
    // 'a', byte 1 'h', and byte 251 is 'q' where the plain steps would give 'p'. The loop must
    // reach every byte, as the array starts uninitialized.
    for (qsizetype i = 0; i < size; ++i)
        out[i] = char('a' + (i * 7 + i / 251) % 26);
    return out;
}

// Joins the errors of one category into a line for failure messages. It is empty exactly when
// there is nothing to join, or nothing but one empty text, and some tests use that as the sign
// that no error was logged.
QString errorFromLog(const LogCapture& log, int category)
{
    return log.texts(category, errorLevel).join(u" | "_s);
}

} // namespace

// Each network test sets up a peer on the loopback address, runs an exchange against it on the
// test's own thread and then checks three views of the result: the Outcome, the connection's
// errorMessage() and the captured log. initTestCase() must come first, because it makes the keys
// and certificates that the TLS rows share through the members. Handlers write what they saw into
// locals captured by reference, so a test reads those after server.join(). Time limits tell a
// client that noticed an event from one that sat out its time-out.
class TestZtTcpClientConnection : public QObject
{
    Q_OBJECT

private:
    // Working directory of the openssl runs and home of the files they make, which is why the
    // commands can use bare names. QTemporaryDir removes it when the test object goes.
    QTemporaryDir m_dir;
    // Signs the server and client certificates. The client side trusts it through the default
    // configuration, and clientCertificate() hands it to the server as well.
    QSslCertificate m_caCert;
    QSslCertificate m_serverCert;
    QSslKey m_serverKey;
    QSslCertificate m_clientCert;
    QSslKey m_clientKey;
    QSslCertificate m_rogueCert; // self-signed, trusted by nobody
    QSslKey m_rogueKey;

    // Runs the openssl program in m_dir and waits up to 30 seconds. A program that cannot be
    // started, runs too long, crashes or exits with a code other than 0 gives false, with its
    // error output in the log. The wait has to be tested first, since exit status and code mean
    // something only once the process has finished.
    bool openssl(const QStringList& arguments)
    {
        QProcess p;
        p.setWorkingDirectory(m_dir.path());
        p.start(u"openssl"_s, arguments);
        if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit ||
            p.exitCode() != 0) {
            qWarning().noquote() << "openssl" << arguments.join(u' ')
                                 << "failed:" << p.errorString() << p.readAllStandardError();
            return false;
        }
        return true;
    }

    // True only if every byte was accepted. The QFile closes on return, which flushes the text
    // before openssl is started to read it.
    bool writeFile(const QString& name, const QByteArray& text)
    {
        QFile f(m_dir.filePath(name));
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    }

    // A file that cannot be opened reads as empty. That turns into a null certificate or key,
    // which initTestCase() catches.
    QByteArray readFile(const QString& name)
    {
        QFile f(m_dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Arguments that make openssl req create a P-256 key along with the request. Because of -nodes
    // the key file is not encrypted, so key() can load it without a passphrase.
    static QStringList newKey()
    {
        return {u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s, u"ec_paramgen_curve:prime256v1"_s,
                u"-nodes"_s};
    }

    // A key and a certificate signed by the test CA.
    bool signCertificate(const QString& name, const QString& subject, const QByteArray& extensions)
    {
        // The steps depend on each other: the signing run reads the extension file and the request
        // made before it, and && stops at the first failure. ca.crt and ca.key must already be in
        // m_dir. The extensions go in through -extfile at signing, since they are not part of the
        // request. The serial number is derived from the name, so no serial file has to be kept.
        return writeFile(name + u".ext"_s, extensions) &&
               openssl(QStringList{u"req"_s} + newKey() +
                       QStringList{u"-keyout"_s, name + u".key"_s, u"-out"_s, name + u".csr"_s,
                                   u"-subj"_s, subject}) &&
               openssl({u"x509"_s, u"-req"_s, u"-in"_s, name + u".csr"_s, u"-CA"_s, u"ca.crt"_s,
                        u"-CAkey"_s, u"ca.key"_s, u"-set_serial"_s, u"%1"_s.arg(qHash(name)),
                        u"-days"_s, u"2"_s, u"-out"_s, name + u".crt"_s, u"-extfile"_s,
                        name + u".ext"_s});
    }

    QSslCertificate cert(const QString& name) { return QSslCertificate(readFile(name)); }
    // The algorithm must be stated for a key loaded from bytes and has to match what newKey() asks
    // for; with another one the key would come out null.
    QSslKey key(const QString& name) { return QSslKey(readFile(name), QSsl::Ec); }

private slots:
    void initTestCase()
    {
        // Sends QStandardPaths to test locations, so that nothing looked up through it touches the
        // user's own settings. It has to precede any such lookup.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        QVERIFY2(QSslSocket::supportsSsl(), "Qt has no TLS backend");

        // The certificate is valid for the name and for the address, so a client may verify it as
        // either. The name test therefore has to use a third name to get a mismatch.
        const QByteArray serverExt = "subjectAltName=DNS:localhost,IP:127.0.0.1\n"
                                     "extendedKeyUsage=serverAuth\nbasicConstraints=CA:FALSE\n";
        // The CA comes first because signCertificate() reads its certificate and key. It is marked
        // as a CA that may sign certificates; without that a chain ending in it would not verify.
        QVERIFY(openssl(QStringList{u"req"_s, u"-x509"_s} + newKey() +
                        QStringList{u"-keyout"_s, u"ca.key"_s, u"-out"_s, u"ca.crt"_s, u"-subj"_s,
                                    u"/CN=Brelvo Test CA"_s, u"-days"_s, u"2"_s, u"-addext"_s,
                                    u"basicConstraints=critical,CA:TRUE"_s, u"-addext"_s,
                                    u"keyUsage=critical,keyCertSign,cRLSign"_s}));
        QVERIFY(signCertificate(u"server"_s, u"/CN=localhost"_s, serverExt));
        QVERIFY(signCertificate(u"client"_s, u"/CN=Test Client"_s,
                                "extendedKeyUsage=clientAuth\nbasicConstraints=CA:FALSE\n"));
        // Carries the same names as the good server certificate but signs itself, so a client that
        // refuses it does so for lack of trust and not for a wrong name.
        QVERIFY(openssl(QStringList{u"req"_s, u"-x509"_s} + newKey() +
                        QStringList{u"-keyout"_s, u"rogue.key"_s, u"-out"_s, u"rogue.crt"_s,
                                    u"-subj"_s, u"/CN=localhost"_s, u"-days"_s, u"2"_s,
                                    u"-addext"_s, u"subjectAltName=DNS:localhost,IP:127.0.0.1"_s}));

        m_caCert = cert(u"ca.crt"_s);
        m_serverCert = cert(u"server.crt"_s);
        m_serverKey = key(u"server.key"_s);
        m_clientCert = cert(u"client.crt"_s);
        m_clientKey = key(u"client.key"_s);
        m_rogueCert = cert(u"rogue.crt"_s);
        m_rogueKey = key(u"rogue.key"_s);
        // Text that does not parse gives a null object and no error. Checked here, it stops the
        // whole run at its cause instead of showing up later as handshake failures in the TLS
        // rows.
        for (const QSslCertificate* c : {&m_caCert, &m_serverCert, &m_clientCert, &m_rogueCert})
            QVERIFY(!c->isNull());
        for (const QSslKey* k : {&m_serverKey, &m_clientKey, &m_rogueKey})
            QVERIFY(!k->isNull());

        // The client trusts the test CA, as it would a CA of the system's store.
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.addCaCertificates({m_caCert});
        // The default holds for the whole process and is taken up by sockets created afterwards,
        // so it must be set before the first connection. The rogue certificate is deliberately not
        // added.
        QSslConfiguration::setDefaultConfiguration(config);
    }

    void exchange_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QByteArray>("response"); // of the body patterned(100)
        QTest::addColumn<bool>("serverCloses");

        const QByteArray answer = patterned(100);
        // Has neither a length nor chunks, so only the server's close can end the body. The row
        // therefore needs serverCloses to be true.
        const QByteArray toClose = okHead + "Connection: close\r\n\r\n" + answer;
        // Runs the same three ways of ending a body without and with TLS, six rows in all.
        for (const bool tls : {false, true}) {
            const char* kind = tls ? "TLS" : "plain";
            QTest::addRow("%s, content length", kind) << tls << lengthResponse(answer) << false;
            QTest::addRow("%s, chunked", kind) << tls << chunkedResponse(answer) << false;
            QTest::addRow("%s, body up to the close", kind) << tls << toClose << true;
        }
    }

    void exchange()
    {
        QFETCH(bool, tls);
        QFETCH(QByteArray, response);
        QFETCH(bool, serverCloses);

        const QByteArray answer = patterned(100);
        // Declared before the server because its handler writes to them by reference: they must
        // outlive it, and they may be read only after join().
        QByteArray head;
        QByteArray body;
        // The first three options are TLS, certificate and key. The fourth takes CA certificates
        // for checking the client, and the fifth is how many connections to serve. Where the
        // handler holds the connection open, the client has to find the end of the body from the
        // length or the final chunk alone.
        LoopbackServer server({tls, m_serverCert, m_serverKey, {}, 1}, [&](QSslSocket& s) {
            head = Loopback::readHead(s);
            body = Loopback::readExactly(s, Loopback::contentLength(head));
            Loopback::send(s, response);
            if (serverCloses)
                Loopback::close(s);
            else
                Loopback::holdUntilClientCloses(s);
        });

        LogCapture log;
        Outcome out;
        QString transportError;
        {
            // The connection lives only inside this block and is gone before join() waits for the
            // server. Its error message has to be copied out while it still exists.
            Zt::TCPClientConnection connection(clientConfig(server.port(), tls));
            out = runExchange(connection, "ping");
            transportError = connection.errorMessage();
        }
        server.join();

        // Success is checked first, since its failure prints the logged reason, which a wrong code
        // or payload would not show.
        QVERIFY2(out.ok, qPrintable(errorFromLog(log, exceptionCategory)));
        QCOMPARE(out.code, 200);
        QCOMPARE(out.payload, answer);
        // The Host line must follow the request line directly and name the port, because it is not
        // the default one for the scheme.
        QVERIFY2(head.startsWith(QByteArray("POST /echo HTTP/1.1\r\nHost: 127.0.0.1:" +
                                            QByteArray::number(server.port()) + "\r\n")),
                 head.constData());
        QCOMPARE(body, QByteArray("ping"));
        // The transport reports a close as it does any end of the bytes; only the requester
        // knows that the close ended the body in good order.
        QCOMPARE(transportError.isEmpty(), !serverCloses);
        QCOMPARE(errorFromLog(log, connectionCategory).isEmpty(), !serverCloses);
    }

    // Responses as a server sends them, over a real connection that the server closes after
    // sending; the requester's own test holds the finer cases.
    void responseOverLoopback_data()
    {
        QTest::addColumn<QByteArray>("response");
        QTest::addColumn<QString>("message"); // "" for success
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("payload");

        // Starts with two line ends: the first closes the last header line of the row, the second
        // is the empty line that ends the head. Rows must therefore not end that header line
        // themselves.
        const QByteArray hello = "\r\n\r\nhello";
        const QString badLength = u"Error: Malformed content length reading response"_s;
        const QString badStatus = u"Error: Malformed status line reading response"_s;

        // An interim response has a head and no body. The client has to pass over it and report
        // the final 200, not 100.
        QTest::newRow("100 Continue before the response")
            << "HTTP/1.1 100 Continue\r\n\r\n" + lengthResponse("hello") << u""_s << 200
            << QByteArray("hello");
        QTest::newRow("103 Early Hints before the response")
            << "HTTP/1.1 103 Early Hints\r\nLink: </a.css>; rel=preload\r\n\r\n" +
                   chunkedResponse("hello")
            << u""_s << 200 << QByteArray("hello");
        QTest::newRow("body up to the close")
            << okHead + "\r\nhello" << u""_s << 200 << QByteArray("hello");
        // Repeated equal lengths are accepted, while the row with 5 and 3 is refused because the
        // end of the body would be ambiguous.
        QTest::newRow("the same length twice")
            << okHead + "Content-Length: 5\r\nContent-Length: 5" + hello << u""_s << 200
            << QByteArray("hello");
        QTest::newRow("length not a number")
            << okHead + "Content-Length: abc" + hello << badLength << 200 << QByteArray();
        QTest::newRow("length with a minus sign")
            << okHead + "Content-Length: -5" + hello << badLength << 200 << QByteArray();
        QTest::newRow("length with a plus sign")
            << okHead + "Content-Length: +5" + hello << badLength << 200 << QByteArray();
        // The number is ten times 2^64, so 64-bit arithmetic that wrapped around would end up at 0
        // and take the response for one with an empty body. It has to be refused as malformed.
        QTest::newRow("length that overflows")
            << okHead + "Content-Length: 184467440737095516160" + hello << badLength << 200
            << QByteArray();
        QTest::newRow("two different lengths")
            << okHead + "Content-Length: 5\r\nContent-Length: 3" + hello << badLength << 200
            << QByteArray();
        // A well-formed number this time, so the message differs from the malformed ones. Just 5
        // bytes follow, and still the error is about size and not about truncated data: the
        // announced length alone decides.
        QTest::newRow("length past the body bound")
            << okHead + "Content-Length: 100000000" + hello << u"Error: Response body too large"_s
            << 200 << QByteArray();
        // The chunks themselves are well formed. The order of the codings is what fails: chunked
        // has to be the last one applied for its final chunk to mark the end of the message.
        QTest::newRow("coding after chunked")
            << okHead + "Transfer-Encoding: chunked, gzip\r\n\r\n5\r\nhello\r\n0\r\n\r\n"
            << u"Error: Unsupported transfer coding reading response"_s << 200 << QByteArray();
        // With a bad status line no code is taken over, hence 0 here and in the next row, while
        // the rows with bad headers still report 200.
        QTest::newRow("status line of another protocol")
            << "ICY 200 OK\r\nContent-Length: 5" + hello << badStatus << 0 << QByteArray();
        QTest::newRow("status code that is no three digits")
            << "HTTP/1.1 99999999999 Big\r\nContent-Length: 5" + hello << badStatus << 0
            << QByteArray();
    }

    void responseOverLoopback()
    {
        QFETCH(QByteArray, response);
        QFETCH(QString, message);
        QFETCH(int, code);
        QFETCH(QByteArray, payload);

        LoopbackServer server(LoopbackServer::Options{}, [&](QSslSocket& s) {
            // A GET carries no body, so the head is the whole request. Nothing is left unread at
            // the close, which matters because closing a TCP socket with unread input can reset
            // the connection and lose the response.
            Loopback::readHead(s);
            Loopback::send(s, response);
            Loopback::close(s);
        });

        LogCapture log;
        Zt::TCPClientConnection connection(clientConfig(server.port(), false));
        const Outcome out = runExchange(connection, {}, Verb::Get);
        server.join();

        QCOMPARE(out.ok, message.isEmpty());
        QCOMPARE(out.code, code);
        QCOMPARE(out.payload, payload);
        // Compares the complete list, so a success must log no error at all and a failure exactly
        // one, with no second message for the same cause.
        QCOMPARE(log.texts(exceptionCategory, errorLevel),
                 message.isEmpty()
                     ? QStringList()
                     : QStringList{u"HTTPRequesterBase::I::processRequest() "_s + message});
    }

    void oneConnectionServesExchangesInTurn()
    {
        // Counts across connections, since the handler runs once for each. The server closes after
        // every answer, so the second exchange has to open a new socket from the same connection
        // object; "n2" shows that it reached the second run.
        int served = 0;
        LoopbackServer server({true, m_serverCert, m_serverKey, {}, 2}, [&](QSslSocket& s) {
            const QByteArray head = Loopback::readHead(s);
            Loopback::readExactly(s, Loopback::contentLength(head));
            Loopback::send(s, lengthResponse("n" + QByteArray::number(++served)));
            Loopback::close(s);
        });
        Zt::TCPClientConnection connection(clientConfig(server.port(), true));
        QCOMPARE(runExchange(connection).payload, QByteArray("n1"));
        QCOMPARE(runExchange(connection).payload, QByteArray("n2"));
    }

    void largeBodyIsWrittenInBlocks_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::newRow("plain") << false;
        QTest::newRow("TLS") << true;
    }

    void largeBodyIsWrittenInBlocks()
    {
        QFETCH(bool, tls);

        // Long enough for two full blocks and a rest, and patterned so that a block sent twice,
        // dropped or swapped changes the bytes received.
        const QByteArray sent = patterned(150000);
        QByteArray received;
        LoopbackServer server({tls, m_serverCert, m_serverKey, {}, 1}, [&](QSslSocket& s) {
            const QByteArray head = Loopback::readHead(s);
            received = Loopback::readExactly(s, Loopback::contentLength(head));
            Loopback::send(s, lengthResponse("ok"));
            Loopback::close(s);
        });

        LogCapture log;
        Zt::TCPClientConnection connection(clientConfig(server.port(), tls));
        const Outcome out = runExchange(connection, sent);
        server.join();

        QVERIFY(out.ok);
        // The size goes first, so lost bytes show up as two numbers; the comparison after it tells
        // only that the contents differ.
        QCOMPARE(received.size(), sent.size());
        QVERIFY(received == sent);
        // The head goes in one write, then the body in blocks of at most 65535 bytes.
        const QStringList writes = log.texts(connectionCategory, detailLevel);
        const QString w = u"TCPClientConnection::sendBytes() Writing %1 bytes"_s;
        QCOMPARE(writes.size(), 4);
        // 150000 bytes make two blocks of 65535 and a rest of 150000 - 131070 = 18930. The first
        // write is the head, whose size varies with the digits of the port, so it is counted above
        // but not compared.
        QCOMPARE(writes.mid(1), (QStringList{w.arg(65535), w.arg(65535), w.arg(18930)}));
    }

    void peerClosesEarly_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QByteArray>("partial");

        // Stops inside a header name, before any length is known.
        const QByteArray midHead = "HTTP/1.1 200 OK\r\nContent-Le";
        // Announces 10 bytes and delivers "012345", so the client knows that 4 are missing.
        const QByteArray midBody = lengthResponse("0123456789").chopped(4);
        // The 34 bytes after the status line are the 30 of the Transfer-Encoding line with the
        // empty line, then "7", its line end and "0": one byte of a chunk that promised seven.
        const QByteArray midChunk = chunkedResponse("0123456789").left(okHead.size() + 34);
        for (const bool tls : {false, true}) {
            const char* kind = tls ? "TLS" : "plain";
            QTest::addRow("%s, mid head", kind) << tls << midHead;
            QTest::addRow("%s, mid body", kind) << tls << midBody;
            QTest::addRow("%s, mid chunk", kind) << tls << midChunk;
        }
    }

    void peerClosesEarly()
    {
        QFETCH(bool, tls);
        QFETCH(QByteArray, partial);

        LoopbackServer server({tls, m_serverCert, m_serverKey, {}, 1}, [&](QSslSocket& s) {
            Loopback::readHead(s);
            Loopback::send(s, partial);
            Loopback::close(s);
        });

        LogCapture log;
        Zt::TCPClientConnection connection(clientConfig(server.port(), tls));
        const Outcome out = runExchange(connection);

        QVERIFY(!out.ok);
        // The connection waits up to 20 seconds, so a result within 10 means that the close itself
        // ended the exchange.
        QVERIFY2(out.ms < longTimeout / 2, qPrintable(u"took %1 ms"_s.arg(out.ms)));
        QCOMPARE(log.texts(exceptionCategory, errorLevel),
                 QStringList{u"HTTPRequesterBase::I::processRequest() Error: Truncated data "
                             "reading response"_s});
        // Only the start is compared, as the reason in the parentheses is left open. The
        // requester's message above is the same for all rows; the cause is told by the connection.
        QVERIFY2(errorFromLog(log, connectionCategory)
                     .startsWith(u"TCPClientConnection::I::readResponse Error reading ("_s),
                 qPrintable(errorFromLog(log, connectionCategory)));
        QVERIFY(!connection.errorMessage().isEmpty());
    }

    void answeredAtOnce_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<bool>("answerFirst");

        QTest::newRow("plain, answers and closes") << false << false;
        QTest::newRow("TLS, answers and closes") << true << false;
        QTest::newRow("plain, answers before reading the body") << false << true;
        QTest::newRow("TLS, answers before reading the body") << true << true;
    }

    // The whole response is already in hand when the request is sent: no wait for more.
    void answeredAtOnce()
    {
        QFETCH(bool, tls);
        QFETCH(bool, answerFirst);

        // The body is far more than the connection holds on its way, so the client is still
        // writing it when the answer comes.
        const QByteArray answer = patterned(3000);
        // 8 MiB when the answer comes first, 10 bytes otherwise. Both sizes are checked against
        // what the server read, so an early answer must not make the client drop the rest of its
        // request.
        const QByteArray body = patterned(answerFirst ? 8 * 1024 * 1024 : 10);
        qint64 bodyRead = 0;
        LoopbackServer server(
            {tls, m_serverCert, m_serverKey, {}, 1, 64 * 1024}, [&](QSslSocket& s) {
                const QByteArray head = Loopback::readHead(s);
                if (answerFirst) {
                    // The answer goes out before a single body byte is read here. The client may
                    // thus have received it all by the time it finishes writing, and waiting for
                    // further input would then last until the time-out, as the server sends no
                    // more.
                    Loopback::send(s, lengthResponse(answer));
                    bodyRead = Loopback::readExactly(s, Loopback::contentLength(head)).size();
                    Loopback::holdUntilClientCloses(s);
                } else {
                    bodyRead = Loopback::readExactly(s, Loopback::contentLength(head)).size();
                    Loopback::send(s, lengthResponse(answer));
                    Loopback::close(s);
                }
            });

        LogCapture log;
        Zt::TCPClientConnection connection(clientConfig(server.port(), tls));
        const Outcome out = runExchange(connection, body);
        server.join();

        QVERIFY2(out.ok, qPrintable(errorFromLog(log, exceptionCategory)));
        QVERIFY2(out.ms < longTimeout / 2, qPrintable(u"took %1 ms"_s.arg(out.ms)));
        QCOMPARE(out.payload, answer);
        QCOMPARE(bodyRead, body.size());
    }

    void slowServerFailsWithinTheTimeout_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QByteArray>("partial");

        QTest::newRow("plain, nothing") << false << QByteArray();
        QTest::newRow("TLS, nothing") << true << QByteArray();
        QTest::newRow("plain, half a head") << false << QByteArray("HTTP/1.1 200 OK\r\n");
        // Announces 10 bytes and sends 5, then stays silent with the connection open.
        QTest::newRow("TLS, half a body") << true << lengthResponse("0123456789").chopped(5);
        // Without a length only the close ends the body: a peer gone quiet has not ended it.
        QTest::newRow("plain, body without a length, never closed")
            << false << okHead + "\r\n0123456789";
        QTest::newRow("TLS, body without a length, never closed")
            << true << okHead + "\r\n0123456789";
    }

    void slowServerFailsWithinTheTimeout()
    {
        QFETCH(bool, tls);
        QFETCH(QByteArray, partial);

        LoopbackServer server({tls, m_serverCert, m_serverKey, {}, 1}, [&](QSslSocket& s) {
            Loopback::readHead(s);
            if (!partial.isEmpty())
                Loopback::send(s, partial);
            Loopback::holdUntilClientCloses(s);
        });

        LogCapture log;
        Config c = clientConfig(server.port(), tls);
        // Only the exchange time-out is short. With connectTimeout long, a slow connect or
        // handshake cannot be what ends the exchange.
        c.timeout = shortTimeout;
        c.connectTimeout = longTimeout;
        Zt::TCPClientConnection connection(c);
        const Outcome out = runExchange(connection);

        QVERIFY(!out.ok);
        // Accepts 225 to 3000 ms. The lower bound shows that the client did wait for the server
        // and leaves room for coarse timers; the upper one shows that its own time-out ended the
        // wait, not the server letting go.
        QVERIFY2(out.ms >= shortTimeout * 3 / 4 && out.ms < shortFailureLimit,
                 qPrintable(u"took %1 ms"_s.arg(out.ms)));
        QCOMPARE(log.texts(exceptionCategory, errorLevel),
                 QStringList{u"HTTPRequesterBase::I::processRequest() Error: Truncated data "
                             "reading response"_s});
    }

    void drippingServerEndsAtTheDeadline_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QByteArray>("atOnce");
        QTest::addColumn<QByteArray>("dripped");

        // Never gets the empty line that ends a head, so even all of it would leave the client
        // reading.
        const QByteArray longHead = okHead + "X-Slow: " + QByteArray(2000, 's');
        const QByteArray longBody = QByteArray(2000, 'b');
        for (const bool tls : {false, true}) {
            const char* kind = tls ? "TLS" : "plain";
            QTest::addRow("%s, head", kind) << tls << QByteArray() << longHead;
            // The length matches the dripped body exactly, so nothing is wrong with the response
            // but its pace.
            QTest::addRow("%s, body of a length", kind)
                << tls << okHead + "Content-Length: 2000\r\n\r\n"
                << longBody;
            QTest::addRow("%s, body up to the close", kind) << tls << okHead + "\r\n" << longBody;
        }
    }

    // Every byte comes well within the time-out, yet the exchange as a whole ends at it.
    void drippingServerEndsAtTheDeadline()
    {
        QFETCH(bool, tls);
        QFETCH(QByteArray, atOnce);
        QFETCH(QByteArray, dripped);

        LoopbackServer server({tls, m_serverCert, m_serverKey, {}, 1}, [&](QSslSocket& s) {
            Loopback::readHead(s);
            if (!atOnce.isEmpty())
                Loopback::send(s, atOnce);
            Loopback::drip(s, dripped, 50);
            Loopback::holdUntilClientCloses(s);
        });

        LogCapture log;
        Config c = clientConfig(server.port(), tls);
        // A limit that started anew with every byte would keep being pushed back by the drip. The
        // bounds of 750 and 5000 ms below hold only if the deadline is fixed once for the
        // exchange.
        c.timeout = 1000;
        c.connectTimeout = longTimeout;
        Zt::TCPClientConnection connection(c);
        const Outcome out = runExchange(connection, {}, Verb::Get);
        server.join();

        QVERIFY(!out.ok);
        QVERIFY2(out.ms >= 750 && out.ms < 5000, qPrintable(u"took %1 ms"_s.arg(out.ms)));
        QCOMPARE(log.texts(exceptionCategory, errorLevel),
                 QStringList{u"HTTPRequesterBase::I::processRequest() Error: Truncated data "
                             "reading response"_s});
    }

    void handshakeBoundedByConnectTimeout()
    {
        // A server that takes the connection and never answers the TLS greeting.
        LoopbackServer server(LoopbackServer::Options{},
                              [](QSslSocket& s) { Loopback::holdUntilClientCloses(s); });

        LogCapture log;
        Config c = clientConfig(server.port(), true);
        // The reverse of the slow-server test: here connectTimeout is the short one. The TCP
        // connection succeeds and the handshake hangs, so failing early shows that the handshake
        // counts as part of connecting and not of the exchange.
        c.timeout = longTimeout;
        c.connectTimeout = shortTimeout;
        Zt::TCPClientConnection connection(c);
        const Outcome out = runExchange(connection);

        QVERIFY(!out.ok);
        QVERIFY2(out.ms >= shortTimeout * 3 / 4 && out.ms < shortFailureLimit,
                 qPrintable(u"took %1 ms"_s.arg(out.ms)));
        QVERIFY2(connection.errorMessage().startsWith(
                     u"TCPClientConnection::I::run() Error connecting ("_s),
                 qPrintable(connection.errorMessage()));
    }

    void oversizeHeadFailsWithoutWaiting()
    {
        LoopbackServer server(LoopbackServer::Options{}, [](QSslSocket& s) {
            Loopback::readHead(s);
            QByteArray head = okHead;
            // Each filler line has 92 bytes, so 779 of them after the 17-byte status line give
            // 71685 bytes, just past 70 * 1024 = 71680. The empty line is left out and the
            // connection stays open, so the client has to give up on the size alone.
            while (head.size() < 70 * 1024)
                head += "X-Filler: " + QByteArray(80, 'f') + "\r\n";
            Loopback::send(s, head);
            Loopback::holdUntilClientCloses(s);
        });

        LogCapture log;
        Zt::TCPClientConnection connection(clientConfig(server.port(), false));
        const Outcome out = runExchange(connection, {}, Verb::Get);

        QVERIFY(!out.ok);
        QVERIFY2(out.ms < longTimeout / 2, qPrintable(u"took %1 ms"_s.arg(out.ms)));
        QCOMPARE(log.texts(exceptionCategory, errorLevel),
                 QStringList{u"HTTPRequesterBase::I::processRequest() Error: Response header too "
                             "large"_s});
    }

    void closedPort_data()
    {
        QTest::addColumn<bool>("ignoreConnectError");
        QTest::newRow("reported") << false;
        QTest::newRow("ignored") << true;
    }

    void closedPort()
    {
        QFETCH(bool, ignoreConnectError);

        // Port 0 lets the system pick a free port. The probe is closed at the end of its block,
        // which leaves a port number where nothing listens, unless another program takes it in
        // between.
        quint16 port = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            port = probe.serverPort();
        }

        LogCapture log;
        Config c = clientConfig(port, false);
        c.ignoreConnectError = ignoreConnectError;
        Zt::TCPClientConnection connection(c);
        const Outcome out = runExchange(connection);

        QVERIFY(!out.ok);
        QVERIFY(out.ms < longTimeout / 2);
        // Setting ignoreConnectError silences the connection, both its message and its log entry.
        // The exchange fails either way, and the requester reports in both rows that it could not
        // begin.
        const QString expected =
            u"TCPClientConnection::I::run() Error connecting (Connection refused)"_s;
        QCOMPARE(connection.errorMessage(), ignoreConnectError ? u""_s : expected);
        QCOMPARE(log.texts(connectionCategory, errorLevel),
                 ignoreConnectError ? QStringList() : QStringList{expected});
        QCOMPARE(log.texts(exceptionCategory, errorLevel),
                 QStringList{u"HTTPRequesterBase::I::processRequest() Error: Couldn't begin "
                             "request"_s});
    }

    void verification_data()
    {
        QTest::addColumn<bool>("trustedServer");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("peerName");
        QTest::addColumn<QString>("sslError"); // "" for success

        // The rows vary the address connected to and the name verified independently. Either may
        // be empty, and the other then serves for both purposes.
        QTest::newRow("address, verified as localhost")
            << true << u"127.0.0.1"_s << u"localhost"_s << u""_s;
        QTest::newRow("no host: connects to the peer name")
            << true << u""_s << u"localhost"_s << u""_s;
        QTest::newRow("no peer name: verifies the host")
            << true << u"localhost"_s << u""_s << u""_s;
        QTest::newRow("name that does not match")
            << true << u"127.0.0.1"_s << u"other.example"_s
            << u"The host name did not match any of the valid hosts for this certificate"_s;
        QTest::newRow("certificate nobody vouches for")
            << false << u"127.0.0.1"_s << u"localhost"_s
            << u"The certificate is self-signed, and untrusted"_s;
    }

    void verification()
    {
        QFETCH(bool, trustedServer);
        QFETCH(QString, host);
        QFETCH(QString, peerName);
        QFETCH(QString, sslError);

        // The certificate and its key have to be switched together, as a server cannot complete a
        // handshake with a key that does not belong to its certificate.
        LoopbackServer server({true,
                               trustedServer ? m_serverCert : m_rogueCert,
                               trustedServer ? m_serverKey : m_rogueKey,
                               {},
                               1},
                              [&](QSslSocket& s) {
                                  const QByteArray head = Loopback::readHead(s);
                                  Loopback::readExactly(s, Loopback::contentLength(head));
                                  Loopback::send(s, lengthResponse("secret"));
                                  Loopback::close(s);
                              });

        LogCapture log;
        Config c = clientConfig(server.port(), true);
        c.host = host;
        c.peerName = peerName;
        Zt::TCPClientConnection connection(c);
        const Outcome out = runExchange(connection);
        server.join();

        const QString errors = errorFromLog(log, connectionCategory);
        if (sslError.isEmpty()) {
            QVERIFY2(out.ok, qPrintable(errors));
            QCOMPARE(out.payload, QByteArray("secret"));
            return;
        }
        QVERIFY(!out.ok);
        QVERIFY(out.payload.isEmpty());
        // Looks for the text within the joined errors, because a failed verification may log more
        // than one line. The handshake error also has to surface as a connect error, which the
        // next check covers.
        QVERIFY2(errors.contains(u"TCPClientConnection::I::sslErrors() Error: "_s + sslError),
                 qPrintable(errors));
        QVERIFY2(connection.errorMessage().startsWith(
                     u"TCPClientConnection::I::run() Error connecting ("_s),
                 qPrintable(connection.errorMessage()));
    }

    void clientCertificate_data()
    {
        QTest::addColumn<bool>("withKey");
        QTest::addColumn<QString>("seenByServer");

        QTest::newRow("certificate and key") << true << u"Test Client"_s;
        QTest::newRow("certificate without key: neither is used") << false << u""_s;
    }

    void clientCertificate()
    {
        QFETCH(bool, withKey);
        QFETCH(QString, seenByServer);

        // Starts with a text no certificate here carries, so a handler that never ran differs from
        // a client that showed no certificate, which gives an empty name.
        QString seen = u"<no exchange>"_s;
        LoopbackServer server({true, m_serverCert, m_serverKey, {m_caCert}, 1}, [&](QSslSocket& s) {
            seen = s.peerCertificate().subjectInfo(QSslCertificate::CommonName).join(u',');
            const QByteArray head = Loopback::readHead(s);
            Loopback::readExactly(s, Loopback::contentLength(head));
            Loopback::send(s, lengthResponse("hi"));
            Loopback::close(s);
        });

        Config c = clientConfig(server.port(), true);
        // A certificate is of use only with its private key. Without one the client must still
        // complete the exchange, just without presenting itself, so both rows expect success.
        c.certificate = m_clientCert;
        if (withKey)
            c.privateKey = m_clientKey;
        Zt::TCPClientConnection connection(c);
        const Outcome out = runExchange(connection);
        server.join();

        QVERIFY(out.ok);
        QCOMPARE(seen, seenByServer);
    }

    void destroyedWithoutComplete()
    {
        LoopbackServer server(LoopbackServer::Options{},
                              [](QSslSocket& s) { Loopback::holdUntilClientCloses(s); });

        LogCapture log;
        Zt::SimpleHTTPRequester requester;
        QVERIFY(requester.setURL(Verb::Get, u"http://127.0.0.1/"_s));
        {
            Zt::TCPClientConnection connection(clientConfig(server.port(), false));
            // Calls beginRequest() directly instead of going through processRequest(), so nothing
            // calls completeRequest() and the socket is still there when the block ends.
            QVERIFY(connection.beginRequest(requester));
            QCOMPARE(log.texts(connectionCategory, errorLevel), QStringList());
        }
        // The list was empty inside the block, so the single message comes from the destructor.
        // The capture has to outlive the connection to see it.
        QCOMPARE(log.texts(connectionCategory, errorLevel),
                 QStringList{u"TCPClientConnection::I::~I() Socket not deleted completeRequest() "
                             "not called"_s});
    }

    void infoSaysWhetherTlsIsUsed()
    {
        Zt::TCPClientConnection connection;
        QCOMPARE(connection.info().value(Zt::Responder::infoUseTls), QVariant(false));
        // Nothing is connected here, so the port does not matter: info() has to follow the
        // settings and not a live socket.
        connection.setConfig(clientConfig(1, true));
        QCOMPARE(connection.info().value(Zt::Responder::infoUseTls), QVariant(true));
    }

    // Settings replaced on one thread while another reads them: every copy is whole.
    void configReplacedFromAnotherThread()
    {
        // Host and port are checked as a pair, and the two settings differ in both, so a copy
        // mixing them matches neither.
        Zt::TCPClientConnection connection;
        Config a = clientConfig(1111, false);
        a.host = u"a.example"_s;
        Config b = clientConfig(2222, true);
        b.host = QString(200, u'b');

        // Lets the reader end the writer early once it has taken its 20000 copies, so that join()
        // does not wait for the remaining rounds.
        std::atomic<bool> stop = false;
        std::thread writer([&] {
            for (int i = 0; i < 20000 && !stop; ++i)
                connection.setConfig(i % 2 ? a : b);
        });
        int torn = 0;
        for (int i = 0; i < 20000; ++i) {
            const Config c = connection.config();
            // Besides the two settings a copy may hold the initial one, with an empty host and
            // port 0, as the reader can run before the first setConfig().
            if (!((c.host == a.host && c.port == a.port) ||
                  (c.host == b.host && c.port == b.port) || (c.host.isEmpty() && c.port == 0)))
                ++torn;
        }
        // Copies are counted in the loop and compared only after join(). A failing QCOMPARE
        // returns from the function, and destroying a std::thread that was not joined ends the
        // whole program.
        stop = true;
        writer.join();
        QCOMPARE(torn, 0);
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The moc file has to be
// included after it because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestZtTcpClientConnection)
#include "tst_zttcpclientconnection.moc"
