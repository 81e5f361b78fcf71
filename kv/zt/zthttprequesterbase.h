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
// What is accepted as a response: a head (a status line "HTTP/1.x" with a status code from 100
// to 599, header lines, an empty line, all ended by CR LF) of at most maxResponseHead bytes and
// maxResponseHeaderLines header lines. A header line is a name (an HTTP token, in any letter
// case), a colon right after it, and the value, with or without a blank after the colon; any
// other line (no colon, a blank before it, a folded line), or a line of the head that holds a
// CR or a NUL besides its line end, fails the response. Interim responses (1xx but 101) are
// passed over, their header lines checked alike, and the next head is read; their heads count
// together with the final one against maxResponseHead. A 101 is final and fails the exchange
// unless the request asked for an upgrade (an "Upgrade" header, any letter case). The body is:
// - chunked, when Transfer-Encoding is given (it then wins over a Content-Length); its codings
//   must end in "chunked", else the response fails, for nothing else marks the body's end. A
//   chunk-size line is hex digits at its start, blanks allowed after them, then perhaps chunk
//   extensions (";name=value", quoted or not), which are skipped; control characters in them
//   fail the response;
// - else exactly the Content-Length bytes (bytes after them are not passed on). A length past
//   maxResponsePayload fails before any of the body is read;
// - else everything up to the peer's orderly close (Responder::infoPeerClosed), at most
//   maxResponsePayload bytes; a read that ends without such a close fails as truncated.
// A Content-Length must be plain decimal digits, and fields (or list items) of it must agree;
// else the response fails, also when it is chunked. A response to HEAD and a 101, 204 or 304
// response have no body, whatever their framing says.
// Redirects are not followed: a 3xx comes back as the response code.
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

    // maxResponsePayload bounds the body: a declared length past it, or a chunk or block that
    // would carry the body past it, fails the exchange (so no more than that is ever held for
    // one chunk). A subclass's writeResponsePayload may refuse earlier.
    explicit HTTPRequesterBase(qint64 maxResponsePayload = defaultMaxResponsePayload);
    ~HTTPRequesterBase() override;

    // Takes the method and a URL "http://" or "https://" (scheme in any letter case, found
    // anywhere in the text), a host, and an optional path, query and fragment. The host ends
    // at the first "/", "?" or "#" and must be a host name, an IPv4 address or a bracketed
    // IPv6 address, with an optional port 1..65535; anything else (a user part, blanks,
    // control characters) is refused. The path and query are sent percent-encoded, "/" at
    // least; the fragment is never sent. A path that does not parse as one (such as "//[x") is
    // refused. An https URL demands a responder that speaks TLS. False, with nothing changed,
    // when the URL is refused. The log entry leaves out a user part, the query and the fragment.
    bool setURL(HTTP::Verb verb, const QString& url);
    // Sets a request header; a later call with the same name replaces the value. The names
    // "Host" and "Content-Length" (any letter case) are replaced by the requester's own; an
    // "Accept" of "*/*" is sent when none is given. A name that is not an HTTP token, or a
    // value holding CR, LF or NUL, makes processRequest fail before anything is sent. The log
    // entry names the header only, never its value.
    void addRequestHeader(const QString& name, const QString& value);
    // The transport; not owned, it must outlive processRequest.
    void setResponder(Responder& responder);

    // First call: the request line, "Host" and the headers, sorted by name, with
    // "Content-Length" set to requestPayloadSize() (also 0). Later calls: readRequestPayload().
    BlockRef readRequest() override;
    // Runs the exchange. False on any failure: no responder, an https URL over a responder
    // without TLS, a bad request header, a failed connection, a truncated, oversized or
    // malformed response (framing included), or a block refused by writeResponsePayload. The
    // responder's completeRequest is called before it returns, whatever happened. How long it
    // may take is the responder's to bound.
    bool processRequest();

    // The status code of the final response, 0 until one was read.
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
