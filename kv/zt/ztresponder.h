#pragma once

#include "ztblockref.h"

#include <QLatin1StringView>
#include <QVariantMap>

namespace Zt {

class Requester;

// The transport of an exchange: it connects, sends what a Requester hands it and returns the
// response as it arrives.
class Responder
{
public:
    // Key of info(): a bool, true when the transport speaks TLS. A responder that leaves it
    // out is taken to send in plain text.
    static constexpr QLatin1StringView infoUseTls{"useTls"};
    // Key of info(): a bool, true when the last readResponse came back empty because the peer
    // closed the connection in good order, after all it sent had been handed out. This is what
    // ends a response body that has neither a length nor chunks; a responder that leaves it out
    // makes such a body fail as truncated, never end early.
    static constexpr QLatin1StringView infoPeerClosed{"peerClosed"};

    Responder() = default;
    virtual ~Responder();
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;

    // Connects and sends the whole request: calls requester.readRequest() and sends each
    // block until a block of size 0 comes. False when connecting or sending failed; the
    // exchange must still be ended with completeRequest.
    virtual bool beginRequest(Requester& requester) = 0;
    // Ends the exchange and releases the connection. Harmless when no exchange is open.
    virtual void completeRequest() = 0;
    // The next bytes received, bytes already received first; a block of size 0 on failure
    // (nothing arrived within the wait, or the peer closed and nothing is left). The bytes
    // stay valid until the next readResponse or completeRequest.
    virtual BlockRef readResponse() = 0;
    // Facts about the transport (see infoUseTls and infoPeerClosed); empty here.
    virtual QVariantMap info() const;
};

} // namespace Zt
