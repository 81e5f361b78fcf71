#pragma once

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>

#include <functional>
#include <future>
#include <thread>

// A server on 127.0.0.1 that runs in a thread of its own, so that a client may block the test's
// thread. It accepts a given number of connections one after another (each within a bounded
// wait), makes the TLS handshake when asked, and runs a script on each; the script must end by
// itself, in bounded waits. The thread ends when the last script returns or a wait runs out.
class LoopbackServer final
{
public:
    // Every wait of the server side; far above what a working exchange needs, far below the
    // test's own time limit.
    static constexpr int wait = 10000;

    struct Options
    {
        bool tls = false;
        QSslCertificate certificate = QSslCertificate();
        QSslKey key = QSslKey();
        // When set, the server asks the client for a certificate (without demanding one) and
        // checks it against these.
        QList<QSslCertificate> clientCas = {};
        int connections = 1;
        // Bytes the server's side holds unread (0: the system's choice). A small buffer makes
        // a large request wait for the server to read it.
        int receiveBuffer = 0;
    };
    using Script = std::function<void(QSslSocket& socket)>;

    LoopbackServer(Options options, Script script)
        : m_options(std::move(options))
        , m_script(std::move(script))
    {
        std::promise<quint16> port;
        std::future<quint16> portReady = port.get_future();
        m_thread = std::thread([this, p = std::move(port)]() mutable { run(p); });
        m_port = portReady.get();
    }
    ~LoopbackServer() { join(); }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    quint16 port() const { return m_port; }
    // Waits for the thread; what the script recorded may be read afterwards.
    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    class Acceptor final : public QTcpServer
    {
    public:
        qintptr descriptor = -1;

    protected:
        void incomingConnection(qintptr handle) override { descriptor = handle; }
    };

    void run(std::promise<quint16>& port)
    {
        Acceptor acceptor;
        if (!acceptor.listen(QHostAddress::LocalHost, 0)) {
            port.set_value(0);
            return;
        }
        port.set_value(acceptor.serverPort());
        for (int i = 0; i < m_options.connections; ++i) {
            acceptor.descriptor = -1;
            if (!acceptor.waitForNewConnection(wait) || acceptor.descriptor < 0)
                return;
            QSslSocket socket;
            if (!socket.setSocketDescriptor(acceptor.descriptor))
                return;
            if (m_options.receiveBuffer > 0)
                socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption,
                                       m_options.receiveBuffer);
            if (m_options.tls) {
                socket.setLocalCertificate(m_options.certificate);
                socket.setPrivateKey(m_options.key);
                if (!m_options.clientCas.isEmpty()) {
                    QSslConfiguration config = socket.sslConfiguration();
                    config.setCaCertificates(m_options.clientCas);
                    socket.setSslConfiguration(config);
                    socket.setPeerVerifyMode(QSslSocket::QueryPeer);
                } else {
                    socket.setPeerVerifyMode(QSslSocket::VerifyNone);
                }
                socket.startServerEncryption();
                if (!socket.waitForEncrypted(wait))
                    continue;
            }
            m_script(socket);
        }
    }

    Options m_options;
    Script m_script;
    quint16 m_port = 0;
    std::thread m_thread;
};

// Helpers for scripts; every one is bounded by LoopbackServer::wait.
namespace Loopback {

// Reads up to and including the empty line that ends a request head (at most 1 MiB).
inline QByteArray readHead(QSslSocket& socket)
{
    QByteArray head;
    const QDeadlineTimer deadline(LoopbackServer::wait);
    while (!head.contains("\r\n\r\n") && head.size() < (1 << 20) && !deadline.hasExpired()) {
        if (socket.bytesAvailable() <= 0 && !socket.waitForReadyRead(int(deadline.remainingTime())))
            break;
        // One byte at a time, so that nothing of the body is taken with the head.
        char c;
        if (socket.getChar(&c))
            head.append(c);
    }
    return head;
}

// Reads size bytes, or fewer when the peer stops sending.
inline QByteArray readExactly(QSslSocket& socket, qint64 size)
{
    QByteArray data;
    const QDeadlineTimer deadline(LoopbackServer::wait);
    while (data.size() < size && !deadline.hasExpired()) {
        if (socket.bytesAvailable() <= 0 && !socket.waitForReadyRead(int(deadline.remainingTime())))
            break;
        data += socket.read(size - data.size());
    }
    return data;
}

// Writes and waits until the bytes have left.
inline void send(QSslSocket& socket, const QByteArray& data)
{
    socket.write(data);
    const QDeadlineTimer deadline(LoopbackServer::wait);
    while (socket.bytesToWrite() > 0 && !deadline.hasExpired() &&
           socket.waitForBytesWritten(int(deadline.remainingTime()))) {
    }
}

// Closes the connection after what was written has left.
inline void close(QSslSocket& socket)
{
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(LoopbackServer::wait);
}

// Keeps the connection open, reading and dropping whatever comes, until the client closes it.
inline void holdUntilClientCloses(QSslSocket& socket)
{
    const QDeadlineTimer deadline(LoopbackServer::wait);
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        socket.waitForReadyRead(int(deadline.remainingTime()));
        socket.readAll();
    }
}

// Sends data a byte at a time, one every interval milliseconds, until all is sent or the client
// closes the connection.
inline void drip(QSslSocket& socket, const QByteArray& data, int interval)
{
    const QDeadlineTimer deadline(LoopbackServer::wait);
    for (qsizetype i = 0; i < data.size() && socket.state() == QAbstractSocket::ConnectedState &&
                          !deadline.hasExpired();
         ++i) {
        send(socket, data.mid(i, 1));
        // The wait for the client's bytes paces the drip and ends at once when it closes.
        socket.waitForReadyRead(interval);
        socket.readAll();
    }
}

// The value of the Content-Length header of a request head, 0 when there is none.
inline qint64 contentLength(const QByteArray& head)
{
    for (const QByteArray& line : head.split('\n')) {
        if (line.toLower().startsWith("content-length:"))
            return line.mid(15).trimmed().toLongLong();
    }
    return 0;
}

} // namespace Loopback
