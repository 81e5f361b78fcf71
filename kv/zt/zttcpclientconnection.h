#pragma once

#include "ztresponder.h"

#include <QSslCertificate>
#include <QSslKey>
#include <QString>

#include <memory>

namespace Zt {

// The transport of the HTTP client: a blocking TCP connection, with or without TLS, made anew
// for each exchange. beginRequest connects and sends the request, readResponse returns what
// has arrived, completeRequest closes the connection. A connection serves any number of
// exchanges one after another.
//
// With TLS the server's certificate is always verified against the default CA certificates
// (the system's store, unless the process's default QSslConfiguration says otherwise) and must
// carry the verify name; TLS errors are logged and end the handshake, never ignored.
//
// Threads: the settings may be replaced from any thread while an exchange runs; an exchange
// takes a copy of them when it starts and keeps to it. Everything else belongs to the thread
// that runs the exchange.
class TCPClientConnection final : public Responder
{
public:
    struct Config
    {
        // Client certificate and its key for TLS; used only when both are set.
        QSslCertificate certificate = QSslCertificate();
        QSslKey privateKey = QSslKey();
        // Where to connect: host, or peerName when host is empty.
        QString host;
        // The name the server's certificate must carry: peerName, or host when it is empty.
        QString peerName;
        quint16 port = 0;
        bool useTls = false;
        // A failed connection ends the request quietly: no error message, no log entry.
        bool ignoreConnectError = false;
        // Milliseconds allowed for the whole exchange, from beginRequest on: the connection
        // (unless connectTimeout is set), sending the request and every read of the response,
        // however slowly its bytes come. A negative value waits for ever.
        int timeout = 60000;
        // Milliseconds allowed for the connection and the TLS handshake, counted apart from
        // timeout, which then starts once connected; 0: the connection counts against timeout.
        int connectTimeout = 0;
        // The largest number of bytes handed to one write; each block is confirmed written
        // before the next.
        qint64 blockSize = 65535;
    };

    TCPClientConnection();
    explicit TCPClientConnection(const Config& config);
    // Closes a connection still open (logging that completeRequest was not called).
    ~TCPClientConnection() override;

    // Replaces every setting; the next beginRequest or readResponse uses them.
    void setConfig(const Config& config);
    // A copy of the current settings.
    Config config() const;

    // Sets the exchange's deadline, connects and sends the whole request before it. False on
    // failure, with errorMessage() saying why ("TCPClientConnection::I::run() Error
    // connecting (...)" or "... Error sending data (...)"), logged at level 1; with
    // ignoreConnectError a failed connection leaves both alone. The connection stays until
    // completeRequest.
    bool beginRequest(Requester& requester) override;
    // Closes the connection of the exchange; harmless when there is none.
    void completeRequest() override;
    // The bytes already received, or else the next bytes to arrive before the exchange's
    // deadline. A null block when nothing came in time or the peer closed with nothing left;
    // errorMessage() then holds the socket's error text. The block stays valid until the next
    // call.
    BlockRef readResponse() override;
    // infoUseTls: whether the settings ask for TLS. infoPeerClosed: whether the last
    // readResponse found the connection closed by the peer.
    QVariantMap info() const override;
    // The last error; "" after a successful start.
    QString errorMessage() const;

private:
    class I;
    std::unique_ptr<I> m_i; // owned private state
};

} // namespace Zt
