#include "zttcpclientconnection.h"

#include "kvexception.h"
#include "ztlog_p.h"
#include "ztrequester.h"

#include <QDeadlineTimer>
#include <QSslError>
#include <QSslSocket>

#include <algorithm>
#include <climits>
#include <mutex>
#include <utility>

using namespace Qt::StringLiterals;
using Level = Kv::Logger::Level;

namespace Zt {

namespace {

constexpr int category = 0;

void trace(Level level, std::function<QString()> text)
{
    logEntry(category, level, std::move(text));
}

// The milliseconds left for one wait; -1 (for ever) stays -1.
int remaining(const QDeadlineTimer& deadline)
{
    return int(std::min<qint64>(deadline.remainingTime(), INT_MAX));
}

} // namespace

class TCPClientConnection::I final
{
public:
    explicit I(const Config& config)
        : config(config)
    {
        trace(Level::Info, [] { return u"TCPClientConnection::I::I()"_s; });
    }

    ~I()
    {
        trace(Level::Info, [] { return u"TCPClientConnection::I::~I()"_s; });
        if (socket) {
            trace(Level::Error, [] {
                return u"TCPClientConnection::I::~I() Socket not deleted completeRequest() not "
                       "called"_s;
            });
            socket.reset();
        }
    }

    // Returns a copy, so the lock is held only while copying and a setConfig from another thread
    // never waits for network traffic.
    Config current() const
    {
        std::lock_guard lock(mutex);
        return config;
    }

    // Connects and sends; throws Kv::Exception on failure. False: the connection failed and
    // ignoreConnectError asked for quiet.
    bool run(Requester& requester);
    bool sendBytes(const BlockRef& block, QTcpSocket& socket, const Config& config);
    bool recvBytes(QByteArray& buffer, QTcpSocket& socket);
    void sslErrors(const QList<QSslError>& errors) const;

    mutable std::mutex mutex;
    Config config; // guarded by mutex
    // Backs the block that readResponse returns; refilling it invalidates the block handed out
    // before.
    QByteArray buffer;
    QString errorMessage;
    std::unique_ptr<QSslSocket> socket; // owned; the connection of the current exchange
    // When the current exchange must be over. One deadline for all its waits, so that a peer
    // that sends a byte now and then cannot stretch the exchange without end.
    QDeadlineTimer deadline;
    bool peerClosed = false; // the last read found the connection closed by the peer
};

bool TCPClientConnection::I::run(Requester& requester)
{
    static const QString where = u"TCPClientConnection::I::run()"_s;
    const Config c = current();
    deadline = QDeadlineTimer(c.timeout);
    // Replacing the pointer also destroys a socket left by an exchange that was not completed.
    socket = std::make_unique<QSslSocket>();
    errorMessage.clear();
    buffer.clear();
    peerClosed = false;

    const QString connectName = c.host.isEmpty() ? c.peerName : c.host;
    // With timeout 60000 and connectTimeout 0, a connection that takes 2000 ms leaves 58000 for
    // the rest. With connectTimeout 5000 the connection may take up to 5000, and the deadline is
    // then set anew to the full 60000.
    const int connectWait = c.connectTimeout != 0 ? c.connectTimeout : remaining(deadline);
    bool connected = false;
    if (c.useTls) {
        // The certificate, key, verify mode and verify name must be in place before connecting,
        // because the handshake runs inside waitForEncrypted.
        if (!c.certificate.isNull() && !c.privateKey.isNull()) {
            socket->setLocalCertificate(c.certificate);
            socket->setPrivateKey(c.privateKey);
        }
        socket->setPeerVerifyMode(QSslSocket::VerifyPeer);
        socket->setPeerVerifyName(c.peerName.isEmpty() ? c.host : c.peerName);
        QObject::connect(
            socket.get(), &QSslSocket::sslErrors, socket.get(),
            [this](const QList<QSslError>& errors) { sslErrors(errors); }, Qt::DirectConnection);
        socket->connectToHostEncrypted(connectName, c.port, QIODevice::ReadWrite,
                                       QAbstractSocket::AnyIPProtocol);
        connected = socket->waitForEncrypted(connectWait);
    } else {
        socket->setPeerVerifyMode(QSslSocket::VerifyNone);
        socket->connectToHost(connectName, c.port, QIODevice::ReadWrite,
                              QAbstractSocket::AnyIPProtocol);
        connected = socket->waitForConnected(connectWait);
    }
    if (!connected) {
        // Returns instead of throwing, so errorMessage stays empty as cleared above.
        if (c.ignoreConnectError)
            return false;
        throw Kv::Exception(where, u"Error connecting (%1)"_s.arg(socket->errorString()), category,
                            Level::Error);
    }
    // A connection with a time-out of its own is not counted against the exchange.
    if (c.connectTimeout != 0)
        deadline = QDeadlineTimer(c.timeout);

    for (;;) {
        // The block is valid only until the next readRequest, so sendBytes must finish with it
        // before the loop comes round.
        const BlockRef block = requester.readRequest();
        if (block.size <= 0 || !block.data)
            return true;
        if (!sendBytes(block, *socket, c))
            throw Kv::Exception(where, u"Error sending data (%1)"_s.arg(socket->errorString()),
                                category, Level::Error);
    }
}

bool TCPClientConnection::I::sendBytes(const BlockRef& block, QTcpSocket& socket,
                                       const Config& config)
{
    trace(Level::Info, [] { return u"TCPClientConnection::I::sendBytes()"_s; });
    qint64 sent = 0;
    while (sent < block.size) {
        // A block of 150000 bytes with blockSize 65535 goes out as 65535, 65535 and 18930. Since
        // sent advances by what write accepted, a short write is continued from the right byte.
        const qint64 n = std::min(block.size - sent, config.blockSize);
        trace(Level::Detail,
              [n] { return u"TCPClientConnection::sendBytes() Writing %1 bytes"_s.arg(n); });
        const qint64 written = socket.write(block.data + sent, n);
        if (written <= 0)
            return false;
        // Confirmed written before the next block.
        while (socket.bytesToWrite() > 0) {
            // One wait may flush only part of the data, hence the loop; checking the deadline each
            // round keeps slow progress from extending the exchange.
            if (deadline.hasExpired() || !socket.waitForBytesWritten(remaining(deadline))) {
                trace(Level::Error, [timeout = config.timeout] {
                    return u"TCPClientConnection::sendBytes() Error: timeout waiting for bytes "
                           "written (%1)"_s.arg(timeout);
                });
                return false;
            }
        }
        sent += written;
    }
    return true;
}

bool TCPClientConnection::I::recvBytes(QByteArray& buffer, QTcpSocket& socket)
{
    trace(Level::Info, [] { return u"TCPClientConnection::I::recvBytes()"_s; });
    peerClosed = false;
    // Bytes that came while the request was being written, or just before the peer closed,
    // are already here: they are handed out before any wait.
    while (socket.bytesAvailable() <= 0) {
        // A successful wait is not taken as proof of data: the loop looks at bytesAvailable again,
        // and waits once more if there is still nothing to read.
        if (deadline.hasExpired() || !socket.waitForReadyRead(remaining(deadline)))
            break;
    }
    // Looked at again because the loop also ends on a failed wait, and bytes that came in with it
    // must be delivered before a close is reported.
    if (socket.bytesAvailable() <= 0) {
        // A time-out leaves a different error and a connected socket, so a slow peer is not
        // mistaken for one that closed.
        peerClosed = socket.error() == QAbstractSocket::RemoteHostClosedError &&
                     socket.state() != QAbstractSocket::ConnectedState;
        return false;
    }
    buffer = socket.readAll();
    return !buffer.isEmpty();
}

void TCPClientConnection::I::sslErrors(const QList<QSslError>& errors) const
{
    for (const QSslError& error : errors) {
        trace(Level::Error, [text = error.errorString()] {
            return u"TCPClientConnection::I::sslErrors() Error: %1"_s.arg(text);
        });
    }
}

TCPClientConnection::TCPClientConnection()
    : TCPClientConnection(Config())
{
}

TCPClientConnection::TCPClientConnection(const Config& config)
    : m_i(std::make_unique<I>(config))
{
}

TCPClientConnection::~TCPClientConnection() = default;

void TCPClientConnection::setConfig(const Config& config)
{
    trace(Level::Info, [] { return u"TCPClientConnection::I::setConfig()"_s; });
    std::lock_guard lock(m_i->mutex);
    m_i->config = config;
}

TCPClientConnection::Config TCPClientConnection::config() const
{
    trace(Level::Info, [] { return u"TCPClientConnection::I::config()"_s; });
    return m_i->current();
}

bool TCPClientConnection::beginRequest(Requester& requester)
{
    trace(Level::Info, [] { return u"TCPClientConnection::I::beginRequest()"_s; });
    try {
        // Exceptions thrown by the requester's readRequest are caught here too, so callers see
        // only false.
        return m_i->run(requester);
    } catch (const Kv::Exception& e) {
        m_i->errorMessage = e.where() + u' ' + e.what();
    } catch (...) {
        m_i->errorMessage = u"Unknown Error"_s;
    }
    return false;
}

void TCPClientConnection::completeRequest()
{
    trace(Level::Info, [] { return u"TCPClientConnection::I::completeRequest()"_s; });
    // errorMessage and peerClosed are kept outside the socket and remain readable afterwards.
    m_i->socket.reset();
}

BlockRef TCPClientConnection::readResponse()
{
    trace(Level::Info, [] { return u"TCPClientConnection::I::readResponse()"_s; });
    // Before beginRequest or after completeRequest there is nothing to read; errorMessage and
    // peerClosed keep their values.
    if (!m_i->socket)
        return {};
    if (!m_i->recvBytes(m_i->buffer, *m_i->socket)) {
        // A close by the peer also comes this way; the caller tells it from a failure by
        // infoPeerClosed.
        m_i->errorMessage = m_i->socket->errorString();
        trace(Level::Error, [text = m_i->errorMessage] {
            return u"TCPClientConnection::I::readResponse Error reading (%1)"_s.arg(text);
        });
        return {};
    }
    return {m_i->buffer.constData(), m_i->buffer.size()};
}

QVariantMap TCPClientConnection::info() const
{
    // useTls comes from the settings, so it can be asked before any connection exists. peerClosed
    // is read without the lock and belongs to the exchange's thread.
    return {{QString(infoUseTls), m_i->current().useTls},
            {QString(infoPeerClosed), m_i->peerClosed}};
}

QString TCPClientConnection::errorMessage() const
{
    return m_i->errorMessage;
}

} // namespace Zt
