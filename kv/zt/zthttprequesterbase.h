#pragma once

#include "ztblockref.h"
#include "zthttp.h"
#include "ztrequester.h"

#include <QString>

#include <memory>
#include <unordered_map>

namespace Zt {

class Responder;

// The requester side of one blocking HTTP/1.1 exchange. It builds the request from a URL, the
// caller's headers and the payload a subclass supplies, lets a Responder connect and send it,
// then reads the response through the responder: the status code, the headers, and the body,
// handed to writeResponsePayload block by block.
//
// What is accepted as a response: a head (status line, header lines, an empty line, all ended
// by CR LF) of at most maxResponseHead bytes and maxResponseHeaderLines header lines; header
// names in any letter case, with or without a blank after the colon. The body is exactly the
// Content-Length bytes (bytes after them are not passed on), or chunked when the last coding
// of Transfer-Encoding is "chunked" (which then wins over a Content-Length). A response to HEAD
// and a 1xx, 204 or 304 response have no body; so has one with neither framing. Redirects are
// not followed: a 3xx comes back as the response code.
//
// Failures are logged as Kv::Exception (where "HTTPRequesterBase::I::processRequest()") and end
// the exchange: processRequest then returns false. The code and headers read before the failure
// remain.
//
// One object serves one exchange: make a new requester for the next one. Not thread-safe: one
// thread at a time; processRequest blocks it until the exchange ends.
class HTTPRequesterBase : public Requester
{
public:
    using Headers = std::unordered_map<QString, QString>;

    static constexpr qint64 defaultMaxResponsePayload = 64 * 1024 * 1024;
    static constexpr qint64 maxResponseHead = 64 * 1024;
    static constexpr int maxResponseHeaderLines = 100;

    // maxResponsePayload bounds the body: a chunk that would carry it past the bound is
    // malformed (so no more than that is ever held for one chunk). A subclass's
    // writeResponsePayload may refuse earlier.
    explicit HTTPRequesterBase(qint64 maxResponsePayload = defaultMaxResponsePayload);
    ~HTTPRequesterBase() override;

    // Takes the method and a URL "http://" or "https://" (scheme in any letter case, found
    // anywhere in the text), a host, and an optional path, query and fragment. The host ends
    // at the first "/", "?" or "#" and must be a host name, an IPv4 address or a bracketed
    // IPv6 address, with an optional port 1..65535; anything else (a user part, blanks,
    // control characters) is refused. The path and query are sent percent-encoded, "/" at
    // least; the fragment is never sent. An https URL demands a responder that speaks TLS.
    // False, with nothing changed, when the URL is refused. The log entry leaves out a user
    // part.
    bool setURL(HTTP::Verb verb, const QString& url);
    // Sets a request header; a later call with the same name replaces the value. The names
    // "Host" and "Content-Length" (any letter case) are replaced by the requester's own; an
    // "Accept" of "*/*" is sent when none is given. A name that is not an HTTP token, or a
    // value holding CR, LF or NUL, makes processRequest fail before anything is sent. The log
    // entry of an Authorization, Proxy-Authorization or Cookie header hides its value.
    void addRequestHeader(const QString& name, const QString& value);
    // The transport; not owned, it must outlive processRequest.
    void setResponder(Responder& responder);

    // First call: the request line, "Host" and the headers, sorted by name, with
    // "Content-Length" set to requestPayloadSize() (also 0). Later calls: readRequestPayload().
    BlockRef readRequest() override;
    // Runs the exchange. False on any failure: no responder, an https URL over a responder
    // without TLS, a bad request header, a failed connection, a truncated, oversized or
    // malformed response, or a block refused by writeResponsePayload. The responder's
    // completeRequest is called before it returns, whatever happened.
    bool processRequest();

    // The status code read, 0 when none was read or it does not fit an int.
    int responseCode() const;
    // Every response header under its name as received, trimmed; the last of equal names wins.
    const Headers& responseHeaders() const;
    // The value of the header of exactly that name (case-sensitive); "" when there is none.
    QString responseHeader(const QString& name) const;
    qint64 maxResponsePayload() const;

    // The size of the body to send (0 for none).
    virtual qint64 requestPayloadSize() const = 0;
    // The next block of the body to send; size 0 when it is complete.
    virtual BlockRef readRequestPayload() = 0;
    // Takes the next block of the response body; false refuses it and fails the exchange.
    // The bytes are valid during the call only.
    virtual bool writeResponsePayload(BlockRef block) = 0;

private:
    class I;
    std::unique_ptr<I> m_i; // owned private state
};

} // namespace Zt
